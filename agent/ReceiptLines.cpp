/*
 * Builds the printable lines of one receipt in CP949 from a fixed-size approval reply record, the
 * dialog's typed inputs and the shop details stored under the DOWN profile key. Format picks one
 * of four trade types from the record, then appends labelled lines in print order, with each value
 * cut to a CP949 byte limit and rule lines between the groups. Card trades add their extra lines.
 * The index of the card number line is remembered so that the line can be wiped in place before
 * the next Format and on destruction.
 */
#include "agent/ReceiptLines.h"

#include "agent/Cp949LimitValidator.h"
#include "agent/PosLayouts.h"
#include "config/ConfigStore.h"
#include "platform/Cp949.h"
#include "platform/SecureWipe.h"

#include <array>
#include <string_view>

namespace {

using L = CPosLayouts;

// The fixed texts of a receipt, in the sources' UTF-8; CP949 once, on first use.
enum ELabel : std::size_t {
    kTitleCardApproval, kTitleCardCancel, kTitleCashApproval, kTitleCashCancel,
    kShopName, kBusinessNo, kAddress, kRepresentative, kTelephone, kTermId,
    kCardKind, kCardNumber, kTradeDate, kAuNo,
    kInstallment, kAmount, kTax, kServiceCharge, kTaxFree,
    kSerialNo, kMerchantNo, kMessage, kMonths, kWon,
    kLabelCount
};
constexpr std::array<const char*, kLabelCount> kUtf8Labels = {
    "카드승인", "카드취소", "현금승인", "현금취소",
    "[매장명] : ", "[사업자] : ", "[주  소] : ", "[대표자] : ", "[전  화] : ", "[단말기ID] : ",
    "[카드종류] : ", "[카드번호] : ", "[거래일시] : ", "[승인번호] : ",
    "[할  부] : ", "[금  액] : ", "[세  금] : ", "[봉사료] : ", "[비과세] : ",
    "[일련번호] : ", "[가맹점번호] : ", "[메세지] : ", "개월", "원",
};

const std::string& Label(ELabel label)
{
    // Converted on the first call only; later calls return references into this static array, so
    // the references stay valid for the rest of the program.
    static const std::array<std::string, kLabelCount> cp949 = [] {
        std::array<std::string, kLabelCount> texts;
        for (std::size_t i = 0; i < kLabelCount; ++i)
            texts[i] = CCp949::FromUtf8(kUtf8Labels[i]);
        return texts;
    }();
    return cp949[label];
}

constexpr std::string_view kRule = "------------------------------------------";
// The rule line is fixed at 42 characters, and the assertion stops an edit from changing that
// width unnoticed.
static_assert(kRule.size() == 42);

// The card text of the record: the BIN and the card area after it.
constexpr SWireField kCardText{"CardText", 135, 40};
// Only the first 20 of up to 40 card text bytes reach the receipt: text "1234567890123456=rest"
// shows its 16 characters before '=', and text with no '=' is cut at 20.
constexpr std::size_t kCardTextShown = 20;

struct STradeType {
    std::string_view code;
    ELabel title;
    bool card;
};
constexpr STradeType kTradeTypes[] = {
    {"F1", kTitleCardApproval, true},
    {"F2", kTitleCardCancel, true},
    {"H3", kTitleCashApproval, false},
    {"H4", kTitleCashCancel, false},
};

// "label : value suffix" with the value cut to `precision` CP949 bytes (up to its first
// zero byte), never in the middle of a two-byte character.
std::string Line(ELabel label, std::string_view value, std::size_t precision, std::string_view suffix = {})
{
    // Stops at the first zero byte, so a zero-padded field or a short value adds no zero bytes to
    // the printed line.
    value = CWireLayout::UpToZero(value);
    // Cut never splits a two-byte character: with a limit of 20, nineteen one-byte characters
    // followed by a Korean character keep only the nineteen bytes.
    return Label(label) + CCp949LimitValidator::Cut(std::string(value), precision) + std::string(suffix);
}

} // namespace

SShopDetails SShopDetails::ReadFromDownKey()
{
    // The brace list follows SShopDetails' member order, so SHPNM fills shopName and SHPTEL fills
    // telephone; reordering either side swaps the fields.
    auto down = [](const char* name) { return CConfigStore::ReadProfileString("DOWN", name); };
    return {down("SHPNM"), down("BSNNO"), down("SHPADE"), down("PRENM"), down("SHPTEL")};
}

CReceiptLines::~CReceiptLines()
{
    WipeCardNumberLine();
}

void CReceiptLines::WipeCardNumberLine()
{
    // Lines are non-empty only after a successful Format, which sets this index to the card number
    // line; otherwise the vector is empty and nothing is wiped.
    if (m_cardNumberLine < m_lines.size()) {
        std::string& line = m_lines[m_cardNumberLine];
        CSecureWipe::Wipe(line.data(), line.size());
    }
}

bool CReceiptLines::Format(const char* record, const SReceiptInputs& inputs, const SShopDetails& shop)
{
    // The old card text is overwritten before clear releases its memory; clearing first would
    // leave the text behind in freed memory.
    WipeCardNumberLine();
    m_lines.clear();
    m_cardTrade = false;
    // A null record leaves the object in the same state as an unknown trade type: no lines, and
    // not a card trade.
    if (record == nullptr)
        return false;
    // Exactly kRecordSize bytes are viewed, so the caller must supply a record at least that long.
    const std::string_view reply(record, kRecordSize);
    const auto field = [&](const SWireField& f) { return L::kApprovalReply.Read(reply, f); };

    const STradeType* type = nullptr;
    for (const STradeType& candidate : kTradeTypes)
        if (field(L::kApprovalReply.At("TrdType")) == candidate.code)
            type = &candidate;
    if (type == nullptr)
        return false;
    m_cardTrade = type->card;
    const std::string won = Label(kWon);

    m_lines.reserve(24);  // no reallocation moves the card number line around
    m_lines.push_back(Label(type->title));
    m_lines.push_back(Line(kShopName, shop.shopName, 20));
    m_lines.push_back(Line(kBusinessNo, shop.businessNumber, 10));
    m_lines.push_back(Line(kAddress, shop.address, 50));
    m_lines.push_back(Line(kRepresentative, shop.representative, 20));
    m_lines.push_back(Line(kTelephone, shop.telephone, 15));
    m_lines.push_back(Line(kTermId, field(L::kApprovalReply.At("TermID")), 10));
    m_lines.emplace_back(kRule);
    if (m_cardTrade)
        m_lines.push_back(Line(kCardKind, field(L::kApprovalReply.At("CardKind")), 12));
    // Added for cash trades too, from the same card text area of the record.
    AddCardNumberLine(reply);
    m_lines.push_back(Line(kTradeDate, field(L::kApprovalReply.At("TradeDate")), 14));
    m_lines.push_back(Line(kAuNo, field(L::kApprovalReply.At("AuNo")), 12));
    m_lines.emplace_back(kRule);
    if (m_cardTrade)
        m_lines.push_back(Line(kInstallment, inputs.installment, 2, Label(kMonths)));
    m_lines.push_back(Line(kAmount, inputs.amount, 12, won));
    m_lines.push_back(Line(kTax, inputs.tax, 9, won));
    m_lines.push_back(Line(kServiceCharge, inputs.serviceCharge, 9, won));
    m_lines.push_back(Line(kTaxFree, inputs.taxFree, 9, won));
    m_lines.emplace_back(kRule);
    if (m_cardTrade) {
        m_lines.push_back(Line(kSerialNo, field(L::kApprovalReply.At("TrdKey")), 12));
        m_lines.push_back(Line(kMerchantNo, field(L::kApprovalReply.At("MchNo")), 16));
    }
    m_lines.push_back(Line(kMessage, field(L::kApprovalReply.At("Message")), 32));
    m_lines.emplace_back(kRule);
    return true;
}

// The card text up to its first "=" (at most 40 bytes), shown with its first 20. Built
// in place from the record, so no other buffer ever holds it.
void CReceiptLines::AddCardNumberLine(std::string_view reply)
{
    std::string_view card = CWireLayout::ReadField(reply, kCardText);
    card = card.substr(0, card.find('='));
    card = card.substr(0, kCardTextShown);
    const std::string& label = Label(kCardNumber);
    // The buffer is reserved at its exact size, so append never reallocates and never leaves a
    // partial copy of the card text in freed memory.
    std::string line;
    line.reserve(label.size() + card.size());
    line.append(label).append(card);
    // Taken before the push, so it equals the position of the new line.
    m_cardNumberLine = m_lines.size();
    m_lines.push_back(std::move(line));
}
