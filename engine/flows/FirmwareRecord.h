#pragma once
#include "engine/host/HostMessageLayouts.h"
#include "wire/WireLayout.h"

// The record the firmware renewal hands back (145 bytes): only the host's answer code and
// its 80-character message are written; every other byte keeps the caller's content.
class CFirmwareRecord {
public:
    static constexpr std::size_t kLength = 145;
    static constexpr const SWireField& kAnswerCode = CHostMessageLayouts::kResponseHeader.At("AnsCode");
    static constexpr std::size_t kMessageWidth = CHostMessageLayouts::kTmsResponse.At("Message").width;
    static constexpr SWireField kFields[] = {
        {"AnsCode", kAnswerCode.offset, kAnswerCode.width, EWireFill::Raw},
        {"Message", CHostMessageLayouts::kHeaderLength, kMessageWidth, EWireFill::Raw},
    };
    static constexpr CWireLayout kLayout{"firmware record", kLength, kFields};
};

static_assert(CFirmwareRecord::kLayout.IsOrdered() && CFirmwareRecord::kLayout.At("AnsCode").offset == 61
              && CFirmwareRecord::kLayout.At("Message").End() == CFirmwareRecord::kLength);
