#include "agent/PosLayouts.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace {

constexpr CPosField kApprovalRequest[] = {
    {"code", "code", 0, 2, false},
    {"mch-data", "merchant data", 2, 20, false},
    {"entry-mode", "entry mode", 22, 1, false},
    {"installment", "installment months", 23, 2, true},
    {"amount", "amount", 25, 12, true},
    {"service-charge", "service charge", 37, 9, true},
    {"tax", "tax", 46, 9, true},
    {"org-au-no", "approval number to cancel", 55, 12, false},
    {"org-date", "approval date to cancel", 67, 8, false},
    {"tax-free", "tax-free amount", 75, 9, true},
    {"purpose", "cash receipt purpose", 84, 1, false},
    {"id-number", "cash receipt identification number", 85, 13, false},
    {"cancel-reason", "cash receipt cancellation reason", 98, 1, false},
    {"unused1", "not used", 99, 2, false},
    {"unused2", "not used", 101, 2, false},
    {"unused3", "not used", 103, 2, false},
};

constexpr CPosField kCashICRequest[] = {
    {"code", "code", 0, 2, false},
    {"mch-data", "merchant data", 2, 20, false},
    {"amount", "amount", 22, 12, true},
    {"service-charge", "service charge", 34, 9, true},
    {"tax", "tax", 43, 9, true},
    {"tax-free", "tax-free amount", 52, 9, true},
    {"option1", "first one-character field", 61, 1, false},
    {"option2", "second one-character field", 62, 1, false},
    {"field8", "eight-character field", 63, 8, false},
    {"field13", "thirteen-character field", 71, 13, false},
};

constexpr CPosField kChequeRequest[] = {
    {"code", "code", 0, 2, false},
    {"mch-data", "merchant data", 2, 20, false},
    {"bill1", "cheque field 1", 22, 1, false},
    {"bill2", "cheque field 2", 23, 8, false},
    {"bill3", "cheque field 3", 31, 6, false},
    {"bill4", "cheque field 4", 37, 2, false},
    {"bill5", "cheque field 5", 39, 8, false},
    {"bill6", "cheque field 6", 47, 6, false},
    {"bill7", "cheque field 7", 53, 14, false},
};

constexpr CPosField kDownloadRequest[] = {
    {"code", "code", 0, 2, false},
    {"term-id", "terminal ID", 2, 10, false},
    {"mch-data", "merchant data", 12, 20, false},
    {"version", "software version", 32, 5, false},
    {"serial-no", "serial number", 37, 20, false},
    {"business-no", "business registration number", 57, 10, false},
};

constexpr CPosField kCardRequest[] = {
    {"code", "code", 0, 2, false},
};

#define RZ_HEADER_FIELDS                                   \
    {"appr-ver", "ApprVer", 0, 2, false},                  \
    {"svc-type", "SvcType", 2, 2, false},                  \
    {"trd-type", "TrdType", 4, 2, false},                  \
    {"snd-type", "SndType", 6, 1, false},                  \
    {"term-id", "TermID", 7, 10, false},                   \
    {"trd-date", "TrdDate", 17, 14, false},                \
    {"trd-no", "TrdNo", 31, 10, false},                    \
    {"mch-data", "MchData", 41, 20, false},                \
    {"ans-code", "AnsCode", 61, 4, false}

constexpr CPosField kApprovalReply[] = {
    RZ_HEADER_FIELDS,
    {"trade-no", "TradeNo", 65, 12, false},
    {"au-no", "AuNo", 77, 12, false},
    {"trade-date", "TradeDate", 89, 14, false},
    {"message", "Message", 103, 32, false},
    {"bin", "Bin", 135, 6, false},
    {"card-area", "(card number area, always spaces)", 141, 34, false},
    {"card-kind", "CardKind", 175, 12, false},
    {"ord-cd", "OrdCd", 187, 4, false},
    {"ord-nm", "OrdNm", 191, 12, false},
    {"inp-cd", "InpCd", 203, 4, false},
    {"inp-nm", "InpNm", 207, 8, false},
    {"mch-no", "MchNo", 215, 16, false},
    {"pt-card-cd", "PtCardCd", 231, 2, false},
    {"pt-card-nm", "PtCardNm", 233, 8, false},
    {"juk-point", "JukPoint", 241, 9, false},
    {"gay-point", "GayPoint", 250, 9, false},
    {"nuj-point", "NujPoint", 259, 9, false},
    {"sale-rate", "SaleRate", 268, 9, false},
    {"pt-au-no", "PtAuNo", 277, 20, false},
    {"pt-mch-no", "PtMchNo", 297, 15, false},
    {"pt-answer-cd", "PtAnswerCd", 312, 4, false},
    {"pt-message", "PtMessage", 316, 48, false},
    {"ddc-yn", "DDCYN", 364, 1, false},
    {"edi-yn", "EDIYN", 365, 1, false},
    {"card-type", "CardType", 366, 1, false},
    {"trd-key", "TrdKey", 367, 12, false},
    {"key-renewal", "KeyRenewal", 379, 2, false},
    {"filler", "Filler", 381, 50, false},
    {"end", "(space)", 431, 1, false},
};

// The cash IC reply is the host's cash IC response record as the engine received it.
constexpr CPosField kCashICReply[] = {
    RZ_HEADER_FIELDS,
    {"record1", "record bytes 65-134", 65, 70, false},
    {"message", "Message", 135, 64, false},
    {"record2", "record bytes 199-307", 199, 109, false},
};

constexpr CPosField kChequeReply[] = {
    RZ_HEADER_FIELDS,
    {"message", "Message", 65, 40, false},
    {"cheque-data", "cheque data", 105, 20, false},
    {"end", "(space)", 125, 1, false},
};

constexpr CPosField kDownloadReply[] = {
    RZ_HEADER_FIELDS,
    {"serial-no", "serial number", 65, 20, false},
    {"message", "Message", 85, 40, false},
    {"version", "software version", 125, 5, false},
    {"shop-name", "merchant name", 130, 40, false},
    {"business-no", "business registration number", 170, 10, false},
    {"owner-name", "representative name", 180, 20, false},
    {"address", "address", 200, 50, false},
    {"telephone", "telephone", 250, 15, false},
    {"end", "(space)", 265, 1, false},
};

constexpr CPosField kCardReply[] = {
    {"answer", "answer", 0, 2, false},
};

#undef RZ_HEADER_FIELDS

} // namespace

const CPosField* CPosLayout::Find(std::string_view key) const
{
    for (const CPosField& f : fields)
        if (key == f.key)
            return &f;
    return nullptr;
}

CPosLayouts::Kind CPosLayouts::KindOf(std::string_view code)
{
    code = code.substr(0, 2);
    if (code == "C1" || code == "C2" || code == "C3") return Kind::Card;
    if (code == "F1" || code == "F2" || code == "H3" || code == "H4") return Kind::Approval;
    if (code == "F3" || code == "F4" || code == "F5" || code == "F6" || code == "F7") return Kind::CashIC;
    if (code == "CB") return Kind::Cheque;
    if (code == "T1") return Kind::Download;
    return Kind::None;
}

const CPosLayout& CPosLayouts::ApprovalRequest() { static const CPosLayout l{"approval request", 105, kApprovalRequest}; return l; }
const CPosLayout& CPosLayouts::CashICRequest() { static const CPosLayout l{"cash IC request", 84, kCashICRequest}; return l; }
const CPosLayout& CPosLayouts::ChequeRequest() { static const CPosLayout l{"cheque inquiry request", 67, kChequeRequest}; return l; }
const CPosLayout& CPosLayouts::DownloadRequest() { static const CPosLayout l{"download request", 67, kDownloadRequest}; return l; }
const CPosLayout& CPosLayouts::CardRequest() { static const CPosLayout l{"card request", 2, kCardRequest}; return l; }
const CPosLayout& CPosLayouts::ApprovalReply() { static const CPosLayout l{"approval reply", 432, kApprovalReply}; return l; }
const CPosLayout& CPosLayouts::CashICReply() { static const CPosLayout l{"cash IC reply", 308, kCashICReply}; return l; }
const CPosLayout& CPosLayouts::ChequeReply() { static const CPosLayout l{"cheque inquiry reply", 126, kChequeReply}; return l; }
const CPosLayout& CPosLayouts::DownloadReply() { static const CPosLayout l{"download reply", 266, kDownloadReply}; return l; }
const CPosLayout& CPosLayouts::CardReply() { static const CPosLayout l{"card reply", 2, kCardReply}; return l; }

const CPosLayout* CPosLayouts::RequestFor(std::string_view code)
{
    switch (KindOf(code)) {
    case Kind::Card: return &CardRequest();
    case Kind::Approval: return &ApprovalRequest();
    case Kind::CashIC: return &CashICRequest();
    case Kind::Cheque: return &ChequeRequest();
    case Kind::Download: return &DownloadRequest();
    case Kind::None: break;
    }
    return nullptr;
}

const CPosLayout* CPosLayouts::ReplyFor(std::string_view code)
{
    switch (KindOf(code)) {
    case Kind::Card: return &CardReply();
    case Kind::Approval: return &ApprovalReply();
    case Kind::CashIC: return &CashICReply();
    case Kind::Cheque: return &ChequeReply();
    case Kind::Download: return &DownloadReply();
    case Kind::None: break;
    }
    return nullptr;
}

std::string CPosLayouts::Read(const char* record, std::size_t size, const CPosField& field)
{
    if (record == nullptr || field.offset >= size)
        return {};
    const std::size_t width = std::min(field.width, size - field.offset);
    const char* start = record + field.offset;
    const void* zero = std::memchr(start, '\0', width);
    return std::string(start, zero != nullptr ? static_cast<const char*>(zero) - start : width);
}
