#pragma once
#include "engine/reader/ReaderFrame.h"
#include "wire/WireLayout.h"

#include <cstdint>

// The field tables of the reader's maintenance commands and their answers, shared by the
// engine's commands and the reader simulator.
//
// Requests: offsets in the frame buffer, offset 0 being the code byte (the table's first
// field, a constant). Prepare() writes blanks, the code and the other constants.
// Answers: data offsets (data offset k is frame offset 4 + k): the tables have the frame
// head as their base and are read from the whole received frame. Answer fields are Raw,
// kept as the reader sent them; their pad byte is the one the reader fills a short value
// with (blanks for text, zero bytes for binary blocks).
class CReaderCommandLayouts {
public:
    using F = EWireFill;
    static constexpr std::size_t kAnswerBase = CReaderFrame::DataOffset;

    // ---- requests ----
    static constexpr SWireField kResetFields[] = {
        {"Code", 0, 1, F::Fixed, "\xA0"},
        {"Argument", 1, 2, F::Fixed, "99"},
    };
    static constexpr CWireLayout kReset{"reset", 3, kResetFields};

    static constexpr SWireField kAcceptCardFields[] = {{"Code", 0, 1, F::Fixed, "\x22"}};
    static constexpr CWireLayout kAcceptCard{"card accept", 1, kAcceptCardFields};
    static constexpr SWireField kEjectCardFields[] = {{"Code", 0, 1, F::Fixed, "\x24"}};
    static constexpr CWireLayout kEjectCard{"card eject", 1, kEjectCardFields};
    static constexpr SWireField kCardStateRequestFields[] = {{"Code", 0, 1, F::Fixed, "\x26"}};
    static constexpr CWireLayout kCardStateRequest{"card state request", 1, kCardStateRequestFields};
    static constexpr SWireField kSelfCheckRequestFields[] = {{"Code", 0, 1, F::Fixed, "\x50"}};
    static constexpr CWireLayout kSelfCheckRequest{"self-check request", 1, kSelfCheckRequestFields};
    static constexpr SWireField kKeyRenewalDataRequestFields[] = {{"Code", 0, 1, F::Fixed, "\x30"}};
    static constexpr CWireLayout kKeyRenewalDataRequest{"key renewal data request", 1, kKeyRenewalDataRequestFields};

    static constexpr SWireField kReaderInfoRequestFields[] = {
        {"Code", 0, 1, F::Fixed, "\x58"},
        {"DateTime", 1, 14, F::Raw},
    };
    static constexpr CWireLayout kReaderInfoRequest{"reader information request", 15, kReaderInfoRequestFields};

    static constexpr SWireField kKeyRenewalAnswerFields[] = {
        {"Code", 0, 1, F::Fixed, "\x40"},
        {"TradeId", 1, 14, F::Raw},
        {"Key", 15, 48, F::Hex},  // 96 hexadecimal characters, blanks after a shorter key
    };
    static constexpr CWireLayout kKeyRenewalAnswer{"key renewal answer", 63, kKeyRenewalAnswerFields};

    static constexpr SWireField kUpdateDataRequestFields[] = {
        {"Code", 0, 1, F::Fixed, "\x52"},
        {"Value", 1, 4, F::Raw},
    };
    static constexpr CWireLayout kUpdateDataRequest{"update data request", 5, kUpdateDataRequestFields};

    // The host's answer for the reader: two hexadecimal blocks each take half of their
    // area, zero bytes after them.
    static constexpr SWireField kUpdateAnswerRequestFields[] = {
        {"Code", 0, 1, F::Fixed, "\x54"},
        {"TradeId", 1, 14, F::Raw},
        {"CertNo", 15, 32, F::Raw},
        {"Field10", 47, 10, F::Raw},
        {"AnswerCode", 57, 4, F::Raw},
        {"Blank61", 61, 80, F::Blank},
        {"Block48", 141, 48, F::Hex},
        {"Blank189", 189, 480, F::Blank},
        {"Blank669", 669, 2, F::Blank},
        {"Block32", 671, 32, F::Hex, {}, '\0'},
        {"Zero703", 703, 32, F::Blank, {}, '\0'},
        {"Block16", 735, 16, F::Hex, {}, '\0'},
        {"Zero751", 751, 16, F::Blank, {}, '\0'},
    };
    static constexpr CWireLayout kUpdateAnswerRequest{"update answer", 767, kUpdateAnswerRequestFields};

    static constexpr SWireField kApprovalAnswerFields[] = {
        {"Code", 0, 1, F::Fixed, "\x20"},
        {"TradeId", 1, 14, F::Raw},
        {"IssuerData", 15, 298, F::Hex, {}, '\0'},
        {"Indicator", 313, 2, F::Raw},
    };
    static constexpr CWireLayout kApprovalAnswer{"approval answer", 315, kApprovalAnswerFields};

    // The head of a firmware block; the block's bytes follow it. The identifier and the two
    // numbers (decimal text) have zero bytes after them.
    static constexpr SWireField kFirmwareBlockFields[] = {
        {"Code", 0, 1, F::Fixed, "\x56"},
        {"UpdateId", 1, 4, F::Left, {}, '\0'},
        {"ImageLength", 5, 10, F::Left, {}, '\0'},
        {"SentCount", 15, 10, F::Left, {}, '\0'},
    };
    static constexpr CWireLayout kFirmwareBlock{"firmware block", 25, kFirmwareBlockFields};

    // ---- answers (data offsets) ----
    static constexpr std::uint8_t kCardStateCode = 0x19;
    static constexpr SWireField kCardStateFields[] = {{"State", 0, 2, F::Raw}};
    static constexpr CWireLayout kCardState{"card state", 2, kCardStateFields, kAnswerBase};

    static constexpr std::uint8_t kReaderInfoCode = 0x59;
    static constexpr SWireField kReaderInfoFields[] = {
        {"Identification", 0, 32, F::Raw},
        {"Version", 32, 10, F::Raw},  // 4 + 4 + 2
        {"Info2", 42, 5, F::Raw},     // 4 + 1
        {"Info3", 47, 2, F::Raw},
    };
    static constexpr CWireLayout kReaderInfo{"reader information", 49, kReaderInfoFields, kAnswerBase};

    static constexpr std::uint8_t kSelfCheckCode = 0x51;
    static constexpr SWireField kSelfCheckFields[] = {
        {"Result", 0, 2, F::Raw},  // "00" passed
        {"Detail", 2, 20, F::Raw},
    };
    static constexpr CWireLayout kSelfCheck{"self-check result", 22, kSelfCheckFields, kAnswerBase};

    static constexpr std::uint8_t kKeyRenewalDataCode = 0x41;
    static constexpr SWireField kKeyRenewalDataFields[] = {
        {"Identification", 0, 32, F::Raw},
        {"Block", 32, 128, F::Raw, {}, '\0'},
        {"ReaderCode", 160, 2, F::Raw},
    };
    static constexpr CWireLayout kKeyRenewalData{"key renewal data", 162, kKeyRenewalDataFields, kAnswerBase};

    static constexpr std::uint8_t kUpdateDataCode = 0x53;
    static constexpr SWireField kUpdateDataFields[] = {
        {"Identification", 0, 32, F::Raw},
        {"Version", 32, 10, F::Raw},  // 4 + 4 + 2
        {"Value", 42, 4, F::Raw},
        {"Block", 46, 128, F::Raw, {}, '\0'},
        {"Tail", 174, 10, F::Raw},    // 4 + 4 + 2
    };
    static constexpr CWireLayout kUpdateData{"update data", 184, kUpdateDataFields, kAnswerBase};

    static constexpr std::uint8_t kUpdateAnswerCode = 0x55;
    static constexpr SWireField kUpdateAnswerFields[] = {
        {"Result", 0, 2, F::Raw},
        {"Message", 2, 20, F::Raw},
        {"Block32", 22, 32, F::Raw},
        {"Version", 54, 10, F::Raw},  // 4 + 4 + 2
        {"Block", 64, 128, F::Raw, {}, '\0'},
    };
    static constexpr CWireLayout kUpdateAnswer{"update answer result", 192, kUpdateAnswerFields, kAnswerBase};

    static constexpr std::uint8_t kApprovalResultCode = 0x21;
    static constexpr SWireField kApprovalResultFields[] = {
        {"Decision", 0, 1, F::Raw},
        {"Block", 1, 20, F::Raw},
    };
    static constexpr CWireLayout kApprovalResult{"approval result", 21, kApprovalResultFields, kAnswerBase};

    static constexpr std::uint8_t kFirmwareBlockAnswerCode = 0x57;
    static constexpr SWireField kFirmwareBlockAnswerFields[] = {
        {"Result", 0, 2, F::Raw},
        {"Message", 2, 20, F::Raw},
    };
    static constexpr CWireLayout kFirmwareBlockAnswer{"firmware block answer", 22, kFirmwareBlockAnswerFields,
                                                      kAnswerBase};
};

namespace ReaderCommandLayoutChecks {
using L = CReaderCommandLayouts;
static_assert(L::kReset.IsTiled() && L::kReaderInfoRequest.IsTiled() && L::kKeyRenewalAnswer.IsTiled());
static_assert(L::kUpdateDataRequest.IsTiled() && L::kUpdateAnswerRequest.IsTiled() && L::kApprovalAnswer.IsTiled());
static_assert(L::kFirmwareBlock.IsTiled() && L::kCardState.IsTiled() && L::kReaderInfo.IsTiled());
static_assert(L::kSelfCheck.IsTiled() && L::kKeyRenewalData.IsTiled() && L::kUpdateData.IsTiled());
static_assert(L::kUpdateAnswer.IsTiled() && L::kApprovalResult.IsTiled() && L::kFirmwareBlockAnswer.IsTiled());
}  // namespace ReaderCommandLayoutChecks
