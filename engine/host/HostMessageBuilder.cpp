#include "engine/host/HostMessageBuilder.h"

#include "platform/HexText.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <ctime>

#include "engine/host/HostMessageLayouts.h"
#include "engine/host/MessageLayout.h"
#include "platform/SecureWipe.h"

namespace {

using C = CHostMessageLayouts;

char Upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

// The caller's trade type, at most two characters, upper-cased.
std::string UpperCode(std::string_view code)
{
    std::string upper(CMessageLayout::UpToZero(code).substr(0, 2));
    for (char& c : upper)
        c = Upper(c);
    return upper;
}

// First character of a text value, or empty when there is none.
std::string_view FirstChar(std::string_view value)
{
    value = CMessageLayout::UpToZero(value);
    return value.substr(0, std::min<std::size_t>(value.size(), 1));
}

bool IsBlankFlag(std::string_view flag)
{
    flag = FirstChar(flag);
    return flag.empty() || flag == " ";
}

// Plain decimal conversion of a fixed-width amount: leading blanks and zeros allowed, in
// any mix (a short value with blanks goes out as e.g. "0000000 1"), stops at the first
// other character.
std::uint64_t DecimalValue(std::string_view text)
{
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '0'))
        ++i;
    std::uint64_t value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
        value = value * 10 + static_cast<std::uint64_t>(text[i] - '0');
    return value;
}

}  // namespace

CHostMessageBuilder::CHostMessageBuilder() : m_dateSource(&CHostMessageBuilder::LocalDateText) {}

CHostMessageBuilder::CHostMessageBuilder(TDateSource dateSource)
    : m_dateSource(dateSource ? std::move(dateSource) : TDateSource(&CHostMessageBuilder::LocalDateText))
{
}

std::string CHostMessageBuilder::LocalDateText()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[32];
    const std::size_t n = std::strftime(text, sizeof text, "%Y%m%d%H%M%S", &local);
    return std::string(text, n);
}

void CHostMessageBuilder::WriteHeader(char* out, std::size_t size, std::string_view svcType,
                                      const SHeader& header) const
{
    const CMessageLayout& layout = C::RequestHeader();
    layout.Write(out, size, "SvcType", svcType);
    layout.Write(out, size, "TrdType", UpperCode(header.tradeType));
    layout.Write(out, size, "TermID", header.termId);
    layout.Write(out, size, "TrdDate", m_dateSource());
    layout.Write(out, size, "MchData", header.mchData);
}

int CHostMessageBuilder::BuildDownload(char* out, std::size_t size, const SDownload& in) const
{
    const CMessageLayout& layout = C::DownloadRequest();
    if (out == nullptr || size < layout.Length())
        return -1;
    layout.Prepare(out, size);
    WriteHeader(out, size, "DN", in.header);
    layout.Write(out, size, "DownField1", in.downField1);
    layout.Write(out, size, "DownField2", in.downField2);
    layout.Write(out, size, "DownField3", in.downField3);
    return 0;
}

int CHostMessageBuilder::BuildApproval(char* out, std::size_t size, const SApproval& in) const
{
    const CMessageLayout& layout = C::ApprovalRequest();
    if (out == nullptr || size < layout.Length())
        return -1;
    layout.Prepare(out, size);
    WriteHeader(out, size, "TF", in.header);
    const std::string type = UpperCode(in.header.tradeType);
    const bool chipType = type == "F1" || type == "F2";
    const auto put = [&](std::string_view name, std::string_view value) { layout.Write(out, size, name, value); };

    put("CertNo", in.certNo);
    put("Bin", in.cardNo.substr(0, std::min<std::size_t>(in.cardNo.size(), 6)));

    // Card block 3: twenty hexadecimal digits packed into ten bytes; a block whose
    // first byte packs to zero is sent as blanks.
    char keySn[10];
    for (std::size_t i = 0; i < sizeof keySn; ++i) {
        const int high = 2 * i < in.keySn.size() ? CHexText::DigitValue(in.keySn[2 * i]) : 0;
        const int low = 2 * i + 1 < in.keySn.size() ? CHexText::DigitValue(in.keySn[2 * i + 1]) : 0;
        keySn[i] = static_cast<char>((high << 4) | low);
    }
    if (keySn[0] != 0)
        put("KeySn", std::string_view(keySn, sizeof keySn));
    CSecureWipe::Wipe(keySn);

    put("EncData", in.encData);
    const std::string_view entry = FirstChar(in.entryMode);
    if (!entry.empty()) {
        const char upper = Upper(entry[0]);  // e.g. "i" goes out as "I"
        put("EntryMode", std::string_view(&upper, 1));
    }
    put("Installment", in.installment);
    put("Amount", in.amount);
    put("ServiceCharge", in.serviceCharge);
    put("Tax", in.tax);
    put("PinBlock", in.pinBlock);
    put("OrgAuNo", in.orgAuNo);
    put("OrgTradeDate", in.orgTradeDate);
    put("Extra4", in.extra4);
    if (type == "FC")
        put("CancelReason", "3");

    const std::string_view flag = FirstChar(in.signFlag);
    put("SignFlag", flag);
    if (flag == "1") {
        put("SignKey", in.signKey);
        put("SignLength", in.signLength);
        const std::size_t length = std::min<std::uint64_t>(
            {DecimalValue(CMessageLayout::UpToZero(in.signLength).substr(0, 4)), 1086, in.signData.size()});
        put("SignData", in.signData.substr(0, length));
    } else if (flag != "0" && flag != "2") {
        // An unknown flag sends no length: the length field starts with a zero byte.
        out[layout.Find("SignLength")->offset] = '\0';
    }

    put("TaxFree", in.taxFree);
    if (chipType) {
        const SMessageField& emv = *layout.Find("EmvData");
        const std::string_view text = CMessageLayout::UpToZero(in.emvData);
        put("EmvData", text);
        // A shorter chip block is terminated by a zero byte; the rest stays blank.
        if (text.size() < emv.width)
            out[emv.offset + text.size()] = '\0';
        put("CardResult", in.cardResult);
    }

    put("OptionFlagA", FirstChar(in.optionFlagA));
    if (FirstChar(in.optionFlagA) == "2") {
        put("OptionA1", in.optionA1);
        put("OptionA2", in.optionA2);
        put("OptionA3", in.optionA3);
    }
    put("OptionFlagB", FirstChar(in.optionFlagB));
    if (!IsBlankFlag(in.optionFlagB)) {
        put("OptionB1", in.optionB1);
        put("OptionB2", in.optionB2);
    }
    put("OptionFlagC", FirstChar(in.optionFlagC));
    if (!IsBlankFlag(in.optionFlagC)) {
        put("OptionC1", in.optionC1);
        put("OptionC2", in.optionC2);
        put("OptionC3", in.optionC3);
    }

    if (type == "H3" || type == "H4") {
        put("CashReceiptOption", FirstChar(in.cashReceiptOption));
        put("Extra1", FirstChar(in.extra1));
    }
    if (type == "P1") {
        put("Extra2", in.extra2);
        put("Extra3", in.extra3);
    }

    // A cancellation of an approval that the card refused goes out as an "F2" with
    // reason "3" and without the encrypted card data.
    if (type == "FC") {
        put("TrdType", "F2");
        put("CancelReason", "3");
        put("EncData", "");
    }
    return 0;
}

int CHostMessageBuilder::BuildCash(char* out, std::size_t size, const SCash& in) const
{
    const CMessageLayout& layout = C::CashRequest();
    if (out == nullptr || size < layout.Length())
        return -1;
    layout.Prepare(out, size);
    WriteHeader(out, size, "TF", in.header);
    layout.Write(out, size, "CardField", in.cardField);
    layout.Write(out, size, "Amount", in.amount);
    layout.Write(out, size, "ServiceCharge", in.serviceCharge);
    layout.Write(out, size, "Tax", in.tax);
    layout.Write(out, size, "TaxFree", in.taxFree);
    layout.Write(out, size, "CashCode", in.cashCode);
    layout.Write(out, size, "EncData", in.encData);
    layout.Write(out, size, "CashOption1", in.cashOption1);
    layout.Write(out, size, "CashOption2", in.cashOption2);
    layout.Write(out, size, "OrgTradeDate", in.orgTradeDate);
    layout.Write(out, size, "OrgTradeNo", in.orgTradeNo);
    return 0;
}

int CHostMessageBuilder::BuildKeyRenewal(char* out, std::size_t size, const SKeyRenewal& in) const
{
    const CMessageLayout& layout = C::KeyRenewalRequest();
    if (out == nullptr || size < layout.Length())
        return -1;
    layout.Prepare(out, size);
    WriteHeader(out, size, "TF", in.header);
    layout.Write(out, size, "CertNo", in.certNo);
    layout.Write(out, size, "KeyRenewalData", in.keyRenewalData);
    return 0;
}

int CHostMessageBuilder::BuildTms(char* out, std::size_t size, const STms& in) const
{
    const CMessageLayout& layout = C::TmsRequest();
    if (out == nullptr || size < layout.Length())
        return -1;
    layout.Prepare(out, size);
    WriteHeader(out, size, "TF", in.header);
    layout.Write(out, size, "CertNo", in.certNo);
    layout.Write(out, size, "UpdateBlock1", in.updateBlock1);
    layout.Write(out, size, "UpdateValue", in.updateValue);
    layout.Write(out, size, "UpdateData", in.updateData);
    layout.Write(out, size, "UpdateBlock2", in.updateBlock2);
    return 0;
}

int CHostMessageBuilder::BuildCheque(char* out, std::size_t size, const SCheque& in) const
{
    const CMessageLayout& layout = C::ChequeRequest();
    if (out == nullptr || size < layout.Length())
        return -1;
    layout.Prepare(out, size);
    WriteHeader(out, size, "HK", SHeader{"C1", in.termId, in.mchData});
    layout.Write(out, size, "Cheque1", in.field1.substr(0, std::min<std::size_t>(in.field1.size(), 1)));
    layout.Write(out, size, "Cheque2", in.field2);
    layout.Write(out, size, "Cheque3", in.field3);
    layout.Write(out, size, "Cheque4", in.field4);
    layout.Write(out, size, "Cheque5", in.field5);
    layout.Write(out, size, "Cheque6", in.field6);
    // The 14-character field goes out only for the cheque kinds that carry it, decided
    // by the first two characters as written into the request.
    const std::string_view kind(out + layout.Find("Cheque2")->offset, 2);
    if (kind == "07" || kind == "11" || kind == "16")
        layout.Write(out, size, "Cheque7", in.field7);
    else
        layout.Write(out, size, "Cheque7", "00000000000000");
    return 0;
}

int CHostMessageBuilder::MakeAutoCancel(char* request, std::size_t requestSize, std::string_view response)
{
    const CMessageLayout& layout = C::ApprovalRequest();
    if (request == nullptr || requestSize < layout.Length())
        return -1;
    const std::string_view sent(request, layout.Length());
    const auto put = [&](std::string_view name, std::string_view value) { layout.Write(request, requestSize, name, value); };

    const std::string type(layout.Read(sent, "TrdType"));
    if (type == "F1") {
        put("TrdType", "F2");
    } else if (type == "H3") {
        put("TrdType", "H4");
        put("Extra1", "1");
    } else if (type == "P1") {
        const std::string_view point = layout.Read(sent, "Extra2");
        if (point == "01")
            put("Extra2", "02");
        else if (point == "03")
            put("Extra2", "04");
    }

    const CMessageLayout& answer = C::ApprovalResponse();
    put("OrgAuNo", answer.Read(response, "AuNo"));
    const std::string_view date = answer.Read(response, "TrdDate");
    put("OrgTradeDate", date.substr(0, std::min<std::size_t>(date.size(), 8)));

    // The cancel carries the whole charged amount; read before any of the three is rewritten.
    std::uint64_t total = DecimalValue(layout.Read(sent, "Amount")) + DecimalValue(layout.Read(sent, "ServiceCharge")) +
                          DecimalValue(layout.Read(sent, "Tax"));
    total = std::min<std::uint64_t>(total, 999999999999ULL);  // the field holds 12 digits
    char amount[24];
    std::snprintf(amount, sizeof amount, "%012llu", static_cast<unsigned long long>(total));
    put("Amount", amount);
    CSecureWipe::Wipe(amount);
    put("ServiceCharge", "000000000");
    put("Tax", "000000000");
    put("CancelReason", "1");
    put("EncData", "");
    return 0;
}
