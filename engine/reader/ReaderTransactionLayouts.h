#pragma once
#include "engine/reader/ReaderFrame.h"
#include "wire/WireLayout.h"

#include <cstdint>
#include <string_view>

// The field tables of the reader's payment commands and their answers, shared by the
// engine's commands, its answer readers and the reader simulator. Requests and answers
// are laid out as in CReaderCommandLayouts (requests from the code byte, answers in data
// offsets with the frame head as base; answer fields Raw).
//
// A part that follows a field of variable length has a table of its own, placed at run
// time: the card PIN request after the card number, the account selection's last field
// after the account fields, the fields after the IC data of a card answer, the trailer
// after the signature data.
class CReaderTransactionLayouts {
public:
    using F = EWireFill;
    static constexpr std::size_t kAnswerBase = CReaderFrame::DataOffset;
    static constexpr std::string_view kFs = "\x1C";
    // Fixed engine constant sent with the card read, the card PIN and the signature start.
    static constexpr std::string_view kReaderKey = "5E1A09C3D47B28F6";

    // Four display lines of a pad request (16 bytes of CP949 text each), FS between them.
    static constexpr SWireField kDisplayLinesFields[] = {
        {"Line1", 0, 16, F::Raw}, {"Fs1", 16, 1, F::Fixed, kFs},
        {"Line2", 17, 16, F::Raw}, {"Fs2", 33, 1, F::Fixed, kFs},
        {"Line3", 34, 16, F::Raw}, {"Fs3", 50, 1, F::Fixed, kFs},
        {"Line4", 51, 16, F::Raw},
    };
    static constexpr CWireLayout kDisplayLines{"display lines", 67, kDisplayLinesFields};

    // ---- requests ----
    static constexpr SWireField kCardReadFields[] = {
        {"Code", 0, 1, F::Fixed, "\x10"},
        {"Type", 1, 2, F::Left},
        {"Amount", 3, 10, F::Zero},
        {"DateTime", 13, 14, F::Left},
        {"EntryMode", 27, 1, F::Raw},
        {"Option", 28, 1, F::Raw},
        {"Fixed00011", 29, 5, F::Fixed, "00011"},
        {"Fixed0", 34, 1, F::Fixed, "0"},
        {"Kind", 35, 3, F::Raw},  // "140" for type "06", otherwise "006"
        {"Fixed01", 38, 2, F::Fixed, "01"},
        {"Key", 40, 16, F::Fixed, kReaderKey},
        {"Text", 56, 32, F::Left},
    };
    static constexpr CWireLayout kCardRead{"card read", 88, kCardReadFields};

    // The answer to a 0x16 frame during the card-data wait.
    static constexpr SWireField kPromptAnswerFields[] = {
        {"Code", 0, 1, F::Fixed, "\x17"},
        {"Answer", 1, 2, F::Fixed, "00"},
    };
    static constexpr CWireLayout kPromptAnswer{"prompt answer", 3, kPromptAnswerFields};

    static constexpr SWireField kPinContinueFields[] = {
        {"Code", 0, 1, F::Fixed, "\x18"},
        {"First", 1, 4, F::Raw},
        {"Second", 5, 2, F::Raw},
    };
    static constexpr CWireLayout kPinContinue{"continue with PIN", 7, kPinContinueFields};

    static constexpr SWireField kAccountContinueFields[] = {
        {"Code", 0, 1, F::Fixed, "\x32"},
        {"Account", 1, 16, F::Raw, {}, '\0'},
    };
    static constexpr CWireLayout kAccountContinue{"continue with account", 17, kAccountContinueFields};

    static constexpr SWireField kPinEntryFields[] = {
        {"Code", 0, 1, F::Fixed, "\xA3"},
        {"Kind", 1, 1, F::Raw},
        {"Fixed13", 2, 2, F::Fixed, "13"},
        {"Lines", 4, 67, F::Raw},  // kDisplayLines
        {"Fs", 71, 1, F::Fixed, kFs},
        {"Fixed03", 72, 2, F::Fixed, "03"},
    };
    static constexpr CWireLayout kPinEntry{"PIN entry", 74, kPinEntryFields};

    // The card number (L bytes, at most 40) follows the code; kCardPinEntryTail follows it.
    static constexpr std::size_t kCardNumberCapacity = 40;
    static constexpr SWireField kCardPinEntryFields[] = {
        {"Code", 0, 1, F::Fixed, "\xA4"},
        {"Number", 1, kCardNumberCapacity, F::Raw},
    };
    static constexpr CWireLayout kCardPinEntry{"card PIN entry", 1 + kCardNumberCapacity, kCardPinEntryFields};
    static constexpr SWireField kCardPinEntryTailFields[] = {
        {"Fs", 0, 1, F::Fixed, kFs},
        {"Fixed01", 1, 2, F::Fixed, "01"},
        {"Key", 3, 16, F::Fixed, kReaderKey},
        {"Fixed0006", 19, 4, F::Fixed, "0006"},
        {"Lines", 23, 67, F::Raw},  // kDisplayLines
        {"FsLast", 90, 1, F::Fixed, kFs},
        {"Fixed03", 91, 2, F::Fixed, "03"},
    };
    static constexpr CWireLayout kCardPinEntryTail{"card PIN entry after the number", 93, kCardPinEntryTailFields};

    // Ten account fields follow the head, each with its own length (at most 16) and FS;
    // kAccountSelectionTail follows them.
    static constexpr std::size_t kAccountFieldCount = 10;
    static constexpr std::size_t kAccountFieldCapacity = 16;
    static constexpr SWireField kAccountSelectionFields[] = {
        {"Code", 0, 1, F::Fixed, "\xC3"},
        {"Title", 1, 16, F::Raw},
        {"Fs", 17, 1, F::Fixed, kFs},
    };
    static constexpr CWireLayout kAccountSelection{"account selection", 18, kAccountSelectionFields};
    static constexpr SWireField kAccountSelectionTailFields[] = {{"Last", 0, 2, F::Raw}};
    static constexpr CWireLayout kAccountSelectionTail{"account selection end", 2, kAccountSelectionTailFields};

    static constexpr SWireField kSignatureStartFields[] = {
        {"Code", 0, 1, F::Fixed, "\xA1"},
        {"Fixed00", 1, 2, F::Fixed, "00"},
        {"Key", 3, 16, F::Fixed, kReaderKey},
        {"Lines", 19, 67, F::Raw},  // kDisplayLines
    };
    static constexpr CWireLayout kSignatureStart{"signature start", 86, kSignatureStartFields};

    static constexpr std::uint8_t kSignatureRequestCode = 0xA2;  // the code alone

    // ---- answers (data offsets) ----
    static constexpr std::uint8_t kPromptCode = 0x16;    // no data
    static constexpr std::uint8_t kProgressCode = 0x34;  // in progress
    static constexpr SWireField kProgressFields[] = {{"Stage", 0, 2, F::Raw}};
    static constexpr CWireLayout kProgress{"in progress", 2, kProgressFields, kAnswerBase};

    // IC card data; the IC data (IcLength bytes) starts where the table ends, and
    // kIcCardTail follows it.
    static constexpr std::uint8_t kIcCardCode = 0x11;
    static constexpr SWireField kIcCardFields[] = {
        {"Block1", 0, 32, F::Raw},               // the reader's identification block
        {"Block2", 32, 40, F::Raw},              // card number text
        {"Block3", 72, 10, F::Raw, {}, '\0'},    // key serial number
        {"Block4", 82, 48, F::Raw, {}, '\0'},    // encrypted card data
        {"Block5", 130, 204, F::Raw, {}, '\0'},  // IC chip data
        {"Block6", 334, 40, F::Raw},
        {"Block7", 374, 10, F::Raw, {}, '\0'},
        {"Block8", 384, 48, F::Raw, {}, '\0'},
        {"Result", 432, 2, F::Raw},
        {"Block9", 434, 16, F::Raw},
        {"IcLength", 450, 2, F::Raw},            // big-endian
    };
    static constexpr CWireLayout kIcCard{"IC card data", 452, kIcCardFields, kAnswerBase};
    // Block 10 counts only when the count is not "00".
    static constexpr SWireField kIcCardTailFields[] = {
        {"Fs", 0, 1, F::Fixed, kFs},
        {"Count", 1, 2, F::Raw},
        {"Unused", 3, 2, F::Raw},
        {"Block10", 5, 16, F::Raw},
    };
    static constexpr CWireLayout kIcCardTail{"IC card data after the IC data", 21, kIcCardTailFields, kAnswerBase};

    static constexpr std::uint8_t kFallbackCode = 0x13;
    static constexpr SWireField kFallbackFields[] = {
        {"Result", 0, 2, F::Raw},
        {"Field1", 2, 16, F::Raw}, {"Fs1", 18, 1, F::Fixed, kFs},
        {"Field2", 19, 16, F::Raw}, {"Fs2", 35, 1, F::Fixed, kFs},
        {"Field3", 36, 16, F::Raw}, {"Fs3", 52, 1, F::Fixed, kFs},
        {"Field4", 53, 16, F::Raw}, {"Fs4", 69, 1, F::Fixed, kFs},
        {"Field5", 70, 16, F::Raw}, {"Fs5", 86, 1, F::Fixed, kFs},
    };
    static constexpr CWireLayout kFallback{"fallback card data", 87, kFallbackFields, kAnswerBase};

    static constexpr std::uint8_t kCashCardCode = 0x31;
    static constexpr SWireField kCashCardFields[] = {
        {"Block1", 0, 30, F::Raw, {}, '\0'},
        {"Block2", 30, 151, F::Raw, {}, '\0'},
        {"Result", 181, 2, F::Raw},
    };
    static constexpr CWireLayout kCashCard{"cash IC card data", 183, kCashCardFields, kAnswerBase};

    // Seven account fields, then three further fields; the engine sets the card result
    // code to kAccountListResult (account selection needed).
    static constexpr std::uint8_t kAccountListCode = 0x33;
    static constexpr std::string_view kAccountListResult = "10";
    static constexpr SWireField kAccountListFields[] = {
        {"Unused", 0, 2, F::Raw},
        {"Field1", 2, 16, F::Raw}, {"Fs1", 18, 1, F::Fixed, kFs},
        {"Field2", 19, 16, F::Raw}, {"Fs2", 35, 1, F::Fixed, kFs},
        {"Field3", 36, 16, F::Raw}, {"Fs3", 52, 1, F::Fixed, kFs},
        {"Field4", 53, 16, F::Raw}, {"Fs4", 69, 1, F::Fixed, kFs},
        {"Field5", 70, 16, F::Raw}, {"Fs5", 86, 1, F::Fixed, kFs},
        {"Field6", 87, 16, F::Raw}, {"Fs6", 103, 1, F::Fixed, kFs},
        {"Field7", 104, 16, F::Raw}, {"Fs7", 120, 1, F::Fixed, kFs},
        {"Field8", 121, 16, F::Raw}, {"Fs8", 137, 1, F::Fixed, kFs},
        {"Field9", 138, 16, F::Raw}, {"Fs9", 154, 1, F::Fixed, kFs},
        {"Field10", 155, 16, F::Raw}, {"Fs10", 171, 1, F::Fixed, kFs},
    };
    static constexpr CWireLayout kAccountList{"cash IC account list", 172, kAccountListFields, kAnswerBase};

    // The signature data (Length bytes) starts where the table ends; kSignatureTail
    // follows it, the trailer only when the frame goes on.
    static constexpr std::uint8_t kSignatureCode = 0xB2;
    static constexpr SWireField kSignatureFields[] = {
        {"Header", 0, 16, F::Raw},
        {"Length", 16, 2, F::Raw},  // big-endian
    };
    static constexpr CWireLayout kSignature{"signature", 18, kSignatureFields, kAnswerBase};
    static constexpr SWireField kSignatureTailFields[] = {
        {"Fs", 0, 1, F::Fixed, kFs},
        {"Trailer", 1, 32, F::Raw},
    };
    static constexpr CWireLayout kSignatureTail{"signature trailer", 33, kSignatureTailFields, kAnswerBase};

    // The entered bytes (Count of them) start where the table ends.
    static constexpr std::uint8_t kEntryAnswerCode = 0xB3;
    static constexpr SWireField kEntryAnswerFields[] = {{"Count", 0, 2, F::Raw}};
    static constexpr CWireLayout kEntryAnswer{"entry answer", 2, kEntryAnswerFields, kAnswerBase};

    static constexpr std::uint8_t kCardPinAnswerCode = 0xB4;
    static constexpr SWireField kCardPinAnswerFields[] = {
        {"Count", 0, 2, F::Raw},
        {"Extra", 2, 2, F::Raw},
        {"Block", 4, 16, F::Raw, {}, '\0'},
    };
    static constexpr CWireLayout kCardPinAnswer{"card PIN answer", 20, kCardPinAnswerFields, kAnswerBase};

    static constexpr std::uint8_t kAccountAnswerCode = 0xD3;
    static constexpr SWireField kAccountAnswerFields[] = {{"Account", 0, 16, F::Raw}};
    static constexpr CWireLayout kAccountAnswer{"account choice", 16, kAccountAnswerFields, kAnswerBase};
};

namespace ReaderTransactionLayoutChecks {
using L = CReaderTransactionLayouts;
static_assert(L::kDisplayLines.IsTiled() && L::kCardRead.IsTiled() && L::kPromptAnswer.IsTiled());
static_assert(L::kPinContinue.IsTiled() && L::kAccountContinue.IsTiled() && L::kPinEntry.IsTiled());
static_assert(L::kCardPinEntry.IsTiled() && L::kCardPinEntryTail.IsTiled() && L::kAccountSelection.IsTiled());
static_assert(L::kAccountSelectionTail.IsTiled() && L::kSignatureStart.IsTiled() && L::kProgress.IsTiled());
static_assert(L::kIcCard.IsTiled() && L::kIcCardTail.IsTiled() && L::kFallback.IsTiled() && L::kCashCard.IsTiled());
static_assert(L::kAccountList.IsTiled() && L::kSignature.IsTiled() && L::kSignatureTail.IsTiled());
static_assert(L::kEntryAnswer.IsTiled() && L::kCardPinAnswer.IsTiled() && L::kAccountAnswer.IsTiled());
// The display lines fill the place their requests keep for them.
static_assert(L::kPinEntry.At("Lines").width == L::kDisplayLines.Length());
static_assert(L::kCardPinEntryTail.At("Lines").width == L::kDisplayLines.Length());
static_assert(L::kSignatureStart.At("Lines").width == L::kDisplayLines.Length());
}  // namespace ReaderTransactionLayoutChecks
