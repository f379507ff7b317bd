#pragma once
#include "wire/JoinFields.h"
#include "wire/WireLayout.h"

#include <string_view>

// The fixed layouts of the POS protocol: one table per request and reply, shared by the
// request server and the POS client. Offsets count from the first byte (the code).
//
// A request field's name is the POS client's option for it and its label says what it
// holds; amounts are zero-filled numbers. Reply fields carry the names of the engine
// record they are copied from; Blank fields stay spaces in every reply.
class CPosLayouts {
public:
    enum class Kind { None, Card, Approval, CashIC, Cheque, Download };

    static Kind KindOf(std::string_view code);

    // The layouts of a request code, or nullptr for a code outside the protocol.
    static const CWireLayout* RequestFor(std::string_view code);
    static const CWireLayout* ReplyFor(std::string_view code);

    // The approval, cash IC and cheque inquiry requests start with the code and the
    // merchant data the host echoes back.
    static constexpr SWireField kRequestHeadFields[] = {
        {.name = "code", .offset = 0, .width = 2, .label = "code"},
        {.name = "mch-data", .offset = 2, .width = 20, .label = "merchant data"},
    };

    // "F1" "F2" "H3" "H4"
    static constexpr auto kApprovalRequestFields = JoinFields(kRequestHeadFields, {
        {.name = "entry-mode", .offset = 22, .width = 1, .label = "entry mode"},
        {.name = "installment", .offset = 23, .width = 2, .fill = EWireFill::Zero, .label = "installment months"},
        {.name = "amount", .offset = 25, .width = 12, .fill = EWireFill::Zero, .label = "amount"},
        {.name = "service-charge", .offset = 37, .width = 9, .fill = EWireFill::Zero, .label = "service charge"},
        {.name = "tax", .offset = 46, .width = 9, .fill = EWireFill::Zero, .label = "tax"},
        {.name = "org-au-no", .offset = 55, .width = 12, .label = "approval number to cancel"},
        {.name = "org-date", .offset = 67, .width = 8, .label = "approval date to cancel"},
        {.name = "tax-free", .offset = 75, .width = 9, .fill = EWireFill::Zero, .label = "tax-free amount"},
        {.name = "purpose", .offset = 84, .width = 1, .label = "cash receipt purpose"},
        {.name = "id-number", .offset = 85, .width = 13, .label = "cash receipt identification number"},
        {.name = "cancel-reason", .offset = 98, .width = 1, .label = "cash receipt cancellation reason"},
        {.name = "unused1", .offset = 99, .width = 2, .label = "not used"},
        {.name = "unused2", .offset = 101, .width = 2, .label = "not used"},
        {.name = "unused3", .offset = 103, .width = 2, .label = "not used"},
    });
    static constexpr CWireLayout kApprovalRequest{"approval request", 105, kApprovalRequestFields};

    // "F3" to "F7"; the engine gives the four option fields their meaning.
    static constexpr auto kCashICRequestFields = JoinFields(kRequestHeadFields, {
        {.name = "amount", .offset = 22, .width = 12, .fill = EWireFill::Zero, .label = "amount"},
        {.name = "service-charge", .offset = 34, .width = 9, .fill = EWireFill::Zero, .label = "service charge"},
        {.name = "tax", .offset = 43, .width = 9, .fill = EWireFill::Zero, .label = "tax"},
        {.name = "tax-free", .offset = 52, .width = 9, .fill = EWireFill::Zero, .label = "tax-free amount"},
        {.name = "option1", .offset = 61, .width = 1, .label = "first one-character field"},
        {.name = "option2", .offset = 62, .width = 1, .label = "second one-character field"},
        {.name = "field8", .offset = 63, .width = 8, .label = "eight-character field"},
        {.name = "field13", .offset = 71, .width = 13, .label = "thirteen-character field"},
    });
    static constexpr CWireLayout kCashICRequest{"cash IC request", 84, kCashICRequestFields};

    // "CB": seven cheque fields passed to the engine in this order.
    static constexpr auto kChequeRequestFields = JoinFields(kRequestHeadFields, {
        {.name = "bill1", .offset = 22, .width = 1, .label = "cheque field 1"},
        {.name = "bill2", .offset = 23, .width = 8, .label = "cheque field 2"},
        {.name = "bill3", .offset = 31, .width = 6, .label = "cheque field 3"},
        {.name = "bill4", .offset = 37, .width = 2, .label = "cheque field 4"},
        {.name = "bill5", .offset = 39, .width = 8, .label = "cheque field 5"},
        {.name = "bill6", .offset = 47, .width = 6, .label = "cheque field 6"},
        {.name = "bill7", .offset = 53, .width = 14, .label = "cheque field 7"},
    });
    static constexpr CWireLayout kChequeRequest{"cheque inquiry request", 67, kChequeRequestFields};

    // "T1": the download uses the terminal ID of the request.
    static constexpr SWireField kDownloadRequestFields[] = {
        {.name = "code", .offset = 0, .width = 2, .label = "code"},
        {.name = "term-id", .offset = 2, .width = 10, .label = "terminal ID"},
        {.name = "mch-data", .offset = 12, .width = 20, .label = "merchant data"},
        {.name = "version", .offset = 32, .width = 5, .label = "software version"},
        {.name = "serial-no", .offset = 37, .width = 20, .label = "serial number"},
        {.name = "business-no", .offset = 57, .width = 10, .label = "business registration number"},
    };
    static constexpr CWireLayout kDownloadRequest{"download request", 67, kDownloadRequestFields};

    // "C1" "C2" "C3": the code only.
    static constexpr SWireField kCardRequestFields[] = {{.name = "code", .offset = 0, .width = 2, .label = "code"}};
    static constexpr CWireLayout kCardRequest{"card request", 2, kCardRequestFields};

    // Every reply but the card reply starts like the engine records: the 61-byte header,
    // then the answer code.
    static constexpr SWireField kReplyHeaderFields[] = {
        {"ApprVer", 0, 2}, {"SvcType", 2, 2},   {"TrdType", 4, 2},  {"SndType", 6, 1},  {"TermID", 7, 10},
        {"TrdDate", 17, 14}, {"TrdNo", 31, 10}, {"MchData", 41, 20}, {"AnsCode", 61, 4},
    };
    static constexpr CWireLayout kReplyHeader{"reply header", 65, kReplyHeaderFields};

    // The approval record without the card number: its first six bytes are the BIN.
    static constexpr auto kApprovalReplyFields = JoinFields(kReplyHeaderFields, {
        {"TradeNo", 65, 12},
        {"AuNo", 77, 12},
        {"TradeDate", 89, 14},
        {"Message", 103, 32},
        {"Bin", 135, 6},
        {.name = "CardArea", .offset = 141, .width = 34, .fill = EWireFill::Blank, .label = "(card number area, always spaces)"},
        {"CardKind", 175, 12},
        {"OrdCd", 187, 4},
        {"OrdNm", 191, 12},
        {"InpCd", 203, 4},
        {"InpNm", 207, 8},
        {"MchNo", 215, 16},
        {"PtCardCd", 231, 2},
        {"PtCardNm", 233, 8},
        {"JukPoint", 241, 9},
        {"GayPoint", 250, 9},
        {"NujPoint", 259, 9},
        {"SaleRate", 268, 9},
        {"PtAuNo", 277, 20},
        {"PtMchNo", 297, 15},
        {"PtAnswerCd", 312, 4},
        {"PtMessage", 316, 48},
        {"DDCYN", 364, 1},
        {"EDIYN", 365, 1},
        {"CardType", 366, 1},
        {"TrdKey", 367, 12},
        {"KeyRenewal", 379, 2},
        {"Filler", 381, 50},
        {.name = "End", .offset = 431, .width = 1, .fill = EWireFill::Blank, .label = "(space)"},
    });
    static constexpr CWireLayout kApprovalReply{"approval reply", 432, kApprovalReplyFields};

    // The host's cash IC response record as the engine received it, unchanged.
    static constexpr auto kCashICReplyFields = JoinFields(kReplyHeaderFields, {
        {.name = "Record1", .offset = 65, .width = 70, .label = "record bytes 65-134"},
        {"Message", 135, 64},
        {.name = "Record2", .offset = 199, .width = 109, .label = "record bytes 199-307"},
    });
    static constexpr CWireLayout kCashICReply{"cash IC reply", 308, kCashICReplyFields};

    static constexpr auto kChequeReplyFields = JoinFields(kReplyHeaderFields, {
        {"Message", 65, 40},
        {.name = "ChequeData", .offset = 105, .width = 20, .label = "cheque data"},
        {.name = "End", .offset = 125, .width = 1, .fill = EWireFill::Blank, .label = "(space)"},
    });
    static constexpr CWireLayout kChequeReply{"cheque inquiry reply", 126, kChequeReplyFields};

    // Where the cheque reply's fields stand in the engine's cheque inquiry record.
    static constexpr auto kChequeRecordFields = JoinFields(kReplyHeaderFields, {
        {"Message", 114, 40},
        {"ChequeData", 154, 20},
    });
    static constexpr CWireLayout kChequeRecord{"cheque inquiry record", 175, kChequeRecordFields};

    // The part of the download record the POS gets; key material and the partner list
    // stay in the agent.
    static constexpr auto kDownloadReplyFields = JoinFields(kReplyHeaderFields, {
        {.name = "SerialNo", .offset = 65, .width = 20, .label = "serial number"},
        {"Message", 85, 40},
        {.name = "Version", .offset = 125, .width = 5, .label = "software version"},
        {.name = "ShopName", .offset = 130, .width = 40, .label = "merchant name"},
        {.name = "BusinessNo", .offset = 170, .width = 10, .label = "business registration number"},
        {.name = "OwnerName", .offset = 180, .width = 20, .label = "representative name"},
        {.name = "Address", .offset = 200, .width = 50, .label = "address"},
        {.name = "Telephone", .offset = 250, .width = 15, .label = "telephone"},
        {.name = "End", .offset = 265, .width = 1, .fill = EWireFill::Blank, .label = "(space)"},
    });
    static constexpr CWireLayout kDownloadReply{"download reply", 266, kDownloadReplyFields};

    static constexpr SWireField kCardReplyFields[] = {{"Answer", 0, 2}};
    static constexpr CWireLayout kCardReply{"card reply", 2, kCardReplyFields};
};

static_assert(CPosLayouts::kApprovalRequest.IsTiled());
static_assert(CPosLayouts::kCashICRequest.IsTiled());
static_assert(CPosLayouts::kChequeRequest.IsTiled());
static_assert(CPosLayouts::kDownloadRequest.IsTiled());
static_assert(CPosLayouts::kCardRequest.IsTiled());
static_assert(CPosLayouts::kReplyHeader.IsTiled());
static_assert(CPosLayouts::kApprovalReply.IsTiled());
static_assert(CPosLayouts::kCashICReply.IsTiled());
static_assert(CPosLayouts::kChequeReply.IsTiled());
static_assert(CPosLayouts::kChequeRecord.IsOrdered());
static_assert(CPosLayouts::kDownloadReply.IsTiled());
static_assert(CPosLayouts::kCardReply.IsTiled());
