#pragma once
#include "engine/host/HostMessageLayouts.h"
#include "wire/WireLayout.h"

#include <cstddef>
#include <string_view>

// The credit flow's output record (431 bytes of the caller's 432): every field copied
// from the approval response field of the same name, except CardNo, the card number
// text as the reader returned it (blank-padded).
class CAuthICRecord {
    static constexpr EWireFill W = EWireFill::Raw;
    static constexpr EWireFill L = EWireFill::Left;

public:
    static constexpr std::size_t kLength = 431;

    static constexpr SWireField kFields[] = {
        {"ApprVer", 0, 2, W},     {"SvcType", 2, 2, W},     {"TrdType", 4, 2, W},     {"SndType", 6, 1, W},
        {"TermID", 7, 10, W},     {"TrdDate", 17, 14, W},   {"TrdNo", 31, 10, W},     {"MchData", 41, 20, W},
        {"AnsCode", 61, 4, W},    {"TradeNo", 65, 12, W},   {"AuNo", 77, 12, W},      {"TradeDate", 89, 14, W},
        {"Message", 103, 32, W},  {"CardNo", 135, 40, L},   {"CardKind", 175, 12, W}, {"OrdCd", 187, 4, W},
        {"OrdNm", 191, 12, W},    {"InpCd", 203, 4, W},     {"InpNm", 207, 8, W},     {"MchNo", 215, 16, W},
        {"PtCardCd", 231, 2, W},  {"PtCardNm", 233, 8, W},  {"JukPoint", 241, 9, W},  {"GayPoint", 250, 9, W},
        {"NujPoint", 259, 9, W},  {"SaleRate", 268, 9, W},  {"PtAuNo", 277, 20, W},   {"PtMchNo", 297, 15, W},
        {"PtAnswerCd", 312, 4, W}, {"PtMessage", 316, 48, W}, {"DDCYN", 364, 1, W},   {"EDIYN", 365, 1, W},
        {"CardType", 366, 1, W},  {"TrdKey", 367, 12, W},   {"KeyRenewal", 379, 2, W}, {"Filler", 381, 50, W},
    };
    static constexpr CWireLayout kLayout{"approval output record", kLength, kFields};

    // Fills the record from the approval response and the card number text.
    static void Fill(char* record, std::string_view response, std::string_view cardNumberText);
    // An accepted network cancel: AnsCode "P060" and Message "망상취소" (blank-padded).
    static void MarkNetworkCancel(char* record);

    // Every field but CardNo has a response field of its name and width.
    static constexpr bool MatchesResponse()
    {
        for (const SWireField& field : kFields) {
            if (field.name == "CardNo")
                continue;
            bool found = false;
            for (const SWireField& from : CHostMessageLayouts::kApprovalResponse.Fields())
                found = found || (from.name == field.name && from.width == field.width);
            if (!found)
                return false;
        }
        return true;
    }
};

static_assert(CAuthICRecord::kLayout.IsTiled());
static_assert(CAuthICRecord::MatchesResponse());
