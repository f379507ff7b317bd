#pragma once
#include "engine/host/HostMessageLayouts.h"
#include "wire/WireLayout.h"

// The record the key renewal export hands back: the header of the host's answer, then the
// answer's message to the operator.
class CKeyRenewalRecord {
public:
    static constexpr std::size_t kMessageWidth = CHostMessageLayouts::kKeyRenewalResponse.At("Message").width;
    static constexpr SWireField kFields[] = {
        {"Header", 0, CHostMessageLayouts::kHeaderLength, EWireFill::Raw},
        {"Message", CHostMessageLayouts::kHeaderLength, kMessageWidth, EWireFill::Raw},
    };
    static constexpr CWireLayout kLayout{"key renewal record", CHostMessageLayouts::kHeaderLength + kMessageWidth,
                                         kFields};
};

static_assert(CKeyRenewalRecord::kLayout.IsTiled() && CKeyRenewalRecord::kLayout.Length() == 97);
