/*
 * Fills fixed-layout request messages for the host and rewrites a sent approval request into its
 * cancellation. Each Build method first checks that the output is at least the layout's length. It
 * then lets the layout Prepare the buffer, writes the common header through WriteHeader and writes
 * each field by name through CWireLayout::Write, returning 0, or -1 without writing when the check
 * fails. WriteHeader stamps the trade date from the date source chosen at construction, so tests
 * can fix it. MakeAutoCancel works in place on an approval request already built: it reads the
 * original fields through a view of the same bytes before overwriting them, and takes the approval
 * number and date from the host's approval response.
 */
#include "engine/host/HostMessageBuilder.h"

#include "platform/HexText.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>

#include "engine/host/HostMessageLayouts.h"
#include "platform/TimeStamp.h"
#include "platform/WipedBuffer.h"

namespace {

using C = CHostMessageLayouts;

// Only a to z change; every other byte passes through, so "f1" becomes "F1" and "9a" becomes "9A".
char Upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

// The caller's trade type, at most two characters, upper-cased.
std::string UpperCode(std::string_view code)
{
    // At most two characters survive, e.g. "fcx" gives "FC".
    std::string upper(CWireLayout::UpToZero(code).substr(0, 2));
    for (char& c : upper)
        c = Upper(c);
    return upper;
}

// First character of a text value, or empty when there is none.
std::string_view FirstChar(std::string_view value)
{
    value = CWireLayout::UpToZero(value);
    // An empty value stays empty; "2ab" gives "2".
    return value.substr(0, std::min<std::size_t>(value.size(), 1));
}

bool IsBlankFlag(std::string_view flag)
{
    flag = FirstChar(flag);
    // Both "" and " 1" count as blank, since only the first character is looked at.
    return flag.empty() || flag == " ";
}

// Plain decimal conversion of a fixed-width amount: leading blanks and zeros allowed, in
// any mix (a short value with blanks goes out as e.g. "0000000 1"), stops at the first
// other character.
std::uint64_t DecimalValue(std::string_view text)
{
    std::size_t i = 0;
    // Example: "0000000 1" skips "0000000 " and reads 1; "  12a3" stops at "a" and gives 12; all
    // blanks give 0.
    while (i < text.size() && (text[i] == ' ' || text[i] == '0'))
        ++i;
    std::uint64_t value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
        value = value * 10 + static_cast<std::uint64_t>(text[i] - '0');
    return value;
}

}  // namespace

CHostMessageBuilder::CHostMessageBuilder() : m_dateSource(&CTimeStamp::LocalNow) {}

// An empty function falls back to CTimeStamp::LocalNow, so m_dateSource can always be called.
CHostMessageBuilder::CHostMessageBuilder(TDateSource dateSource)
    : m_dateSource(dateSource ? std::move(dateSource) : TDateSource(&CTimeStamp::LocalNow))
{
}

void CHostMessageBuilder::WriteHeader(char* out, std::size_t size, std::string_view svcType,
                                      const SHeader& header) const
{
    constexpr const CWireLayout& layout = C::kRequestHeader;
    layout.Write(out, size, layout.At("SvcType"), svcType);
    layout.Write(out, size, layout.At("TrdType"), UpperCode(header.tradeType));
    layout.Write(out, size, layout.At("TermID"), header.termId);
    // The date source is called on every build, so two builds can carry different dates.
    layout.Write(out, size, layout.At("TrdDate"), m_dateSource());
    layout.Write(out, size, layout.At("MchData"), header.mchData);
}

int CHostMessageBuilder::BuildDownload(char* out, std::size_t size, const SDownload& in) const
{
    constexpr const CWireLayout& layout = C::kDownloadRequest;
    // On a null or short buffer nothing is written and -1 comes back.
    if (out == nullptr || size < layout.Length())
        return -1;
    // Prepare runs before any field write, so fields a build skips keep what Prepare put there.
    layout.Prepare(out, size);
    WriteHeader(out, size, "DN", in.header);
    layout.Write(out, size, layout.At("DownField1"), in.downField1);
    layout.Write(out, size, layout.At("DownField2"), in.downField2);
    layout.Write(out, size, layout.At("DownField3"), in.downField3);
    return 0;
}

int CHostMessageBuilder::BuildApproval(char* out, std::size_t size, const SApproval& in) const
{
    constexpr const CWireLayout& layout = C::kApprovalRequest;
    if (out == nullptr || size < layout.Length())
        return -1;
    layout.Prepare(out, size);
    WriteHeader(out, size, "TF", in.header);
    const std::string type = UpperCode(in.header.tradeType);
    // chipType is worked out from the trade type as the caller gave it, so an "FC" request never
    // writes the chip block or card result.
    const bool chipType = type == "F1" || type == "F2";
    const auto put = [&](const SWireField& field, std::string_view value) { layout.Write(out, size, field, value); };

    put(layout.At("CertNo"), in.certNo);
    put(layout.At("Bin"), in.cardNo);  // raw: as much of the number's start as the field holds

    // Card block 3: twenty hexadecimal digits packed into ten bytes; a block whose
    // first byte packs to zero is sent as blanks.
    CWipedBuffer<10> keySn;
    // Each byte packs two hex digits, high nibble first, and digits past the end of keySn count as
    // 0: "1A2" gives bytes 0x1A, 0x20, then zeros.
    for (std::size_t i = 0; i < keySn.size(); ++i) {
        const int high = 2 * i < in.keySn.size() ? CHexText::DigitValue(in.keySn[2 * i]) : 0;
        const int low = 2 * i + 1 < in.keySn.size() ? CHexText::DigitValue(in.keySn[2 * i + 1]) : 0;
        keySn.data()[i] = static_cast<char>((high << 4) | low);
    }
    // Only the first byte is tested: "00FF..." packs to a zero first byte, so the whole field
    // keeps its prepared content even though later bytes are not zero.
    if (keySn.data()[0] != 0)
        put(layout.At("KeySn"), std::string_view(keySn.data(), keySn.size()));

    put(layout.At("EncData"), in.encData);
    const std::string_view entry = FirstChar(in.entryMode);
    if (!entry.empty()) {
        const char upper = Upper(entry[0]);  // e.g. "i" goes out as "I"
        put(layout.At("EntryMode"), std::string_view(&upper, 1));
    }
    put(layout.At("Installment"), in.installment);
    put(layout.At("Amount"), in.amount);
    put(layout.At("ServiceCharge"), in.serviceCharge);
    put(layout.At("Tax"), in.tax);
    put(layout.At("PinBlock"), in.pinBlock);
    put(layout.At("OrgAuNo"), in.orgAuNo);
    put(layout.At("OrgTradeDate"), in.orgTradeDate);
    put(layout.At("Extra4"), in.extra4);
    if (type == "FC")
        put(layout.At("CancelReason"), "3");

    const std::string_view flag = FirstChar(in.signFlag);
    put(layout.At("SignFlag"), flag);
    // The signature length is the smallest of the first four digits of signLength, 1086 and the
    // data present: "0500" with 800 bytes sends 500, and "9999" with 2000 bytes sends 1086.
    if (flag == "1") {
        put(layout.At("SignKey"), in.signKey);
        put(layout.At("SignLength"), in.signLength);
        const std::size_t length = std::min<std::uint64_t>(
            {DecimalValue(CWireLayout::UpToZero(in.signLength).substr(0, 4)), 1086, in.signData.size()});
        put(layout.At("SignData"), in.signData.substr(0, length));
    } else if (flag != "0" && flag != "2") {
        // An unknown flag sends no length: the length field starts with a zero byte.
        out[layout.At("SignLength").offset] = '\0';
    }

    put(layout.At("TaxFree"), in.taxFree);
    if (chipType) {
        constexpr const SWireField& emv = layout.At("EmvData");
        const std::string_view text = CWireLayout::UpToZero(in.emvData);
        // Example: 40 characters of chip text put a zero byte at offset + 40.
        put(emv, text);
        // A shorter chip block is terminated by a zero byte; the rest stays blank.
        if (text.size() < emv.width)
            out[emv.offset + text.size()] = '\0';
        put(layout.At("CardResult"), in.cardResult);
    }

    put(layout.At("OptionFlagA"), FirstChar(in.optionFlagA));
    // Option A fields go out only for flag "2", whereas groups B and C go out for any first
    // character that is not blank.
    if (FirstChar(in.optionFlagA) == "2") {
        put(layout.At("OptionA1"), in.optionA1);
        put(layout.At("OptionA2"), in.optionA2);
        put(layout.At("OptionA3"), in.optionA3);
    }
    put(layout.At("OptionFlagB"), FirstChar(in.optionFlagB));
    if (!IsBlankFlag(in.optionFlagB)) {
        put(layout.At("OptionB1"), in.optionB1);
        put(layout.At("OptionB2"), in.optionB2);
    }
    put(layout.At("OptionFlagC"), FirstChar(in.optionFlagC));
    if (!IsBlankFlag(in.optionFlagC)) {
        put(layout.At("OptionC1"), in.optionC1);
        put(layout.At("OptionC2"), in.optionC2);
        put(layout.At("OptionC3"), in.optionC3);
    }

    // The cash receipt option and Extra1 belong only to H3 and H4; Extra2 and Extra3 only to P1.
    if (type == "H3" || type == "H4") {
        put(layout.At("CashReceiptOption"), FirstChar(in.cashReceiptOption));
        put(layout.At("Extra1"), FirstChar(in.extra1));
    }
    if (type == "P1") {
        put(layout.At("Extra2"), in.extra2);
        put(layout.At("Extra3"), in.extra3);
    }

    // A cancellation of an approval that the card refused goes out as an "F2" with
    // reason "3" and without the encrypted card data.
    if (type == "FC") {
        // This comes last so that it overrides the header's "FC" written by WriteHeader and the
        // encrypted data written earlier.
        put(layout.At("TrdType"), "F2");
        put(layout.At("CancelReason"), "3");
        put(layout.At("EncData"), "");
    }
    return 0;
}

int CHostMessageBuilder::BuildCash(char* out, std::size_t size, const SCash& in) const
{
    constexpr const CWireLayout& layout = C::kCashRequest;
    if (out == nullptr || size < layout.Length())
        return -1;
    layout.Prepare(out, size);
    WriteHeader(out, size, "TF", in.header);
    layout.Write(out, size, layout.At("CardField"), in.cardField);
    layout.Write(out, size, layout.At("Amount"), in.amount);
    layout.Write(out, size, layout.At("ServiceCharge"), in.serviceCharge);
    layout.Write(out, size, layout.At("Tax"), in.tax);
    layout.Write(out, size, layout.At("TaxFree"), in.taxFree);
    layout.Write(out, size, layout.At("CashCode"), in.cashCode);
    layout.Write(out, size, layout.At("EncData"), in.encData);
    layout.Write(out, size, layout.At("CashOption1"), in.cashOption1);
    layout.Write(out, size, layout.At("CashOption2"), in.cashOption2);
    layout.Write(out, size, layout.At("OrgTradeDate"), in.orgTradeDate);
    layout.Write(out, size, layout.At("OrgTradeNo"), in.orgTradeNo);
    return 0;
}

int CHostMessageBuilder::BuildKeyRenewal(char* out, std::size_t size, const SKeyRenewal& in) const
{
    constexpr const CWireLayout& layout = C::kKeyRenewalRequest;
    if (out == nullptr || size < layout.Length())
        return -1;
    layout.Prepare(out, size);
    WriteHeader(out, size, "TF", in.header);
    layout.Write(out, size, layout.At("CertNo"), in.certNo);
    layout.Write(out, size, layout.At("KeyRenewalData"), in.keyRenewalData);
    return 0;
}

int CHostMessageBuilder::BuildTms(char* out, std::size_t size, const STms& in) const
{
    constexpr const CWireLayout& layout = C::kTmsRequest;
    if (out == nullptr || size < layout.Length())
        return -1;
    layout.Prepare(out, size);
    WriteHeader(out, size, "TF", in.header);
    layout.Write(out, size, layout.At("CertNo"), in.certNo);
    layout.Write(out, size, layout.At("UpdateBlock1"), in.updateBlock1);
    layout.Write(out, size, layout.At("UpdateValue"), in.updateValue);
    layout.Write(out, size, layout.At("UpdateData"), in.updateData);
    layout.Write(out, size, layout.At("UpdateBlock2"), in.updateBlock2);
    return 0;
}

int CHostMessageBuilder::BuildCheque(char* out, std::size_t size, const SCheque& in) const
{
    constexpr const CWireLayout& layout = C::kChequeRequest;
    if (out == nullptr || size < layout.Length())
        return -1;
    layout.Prepare(out, size);
    // Cheque requests always use service "HK" and trade type "C1", whatever the caller's other
    // requests carry.
    WriteHeader(out, size, "HK", SHeader{"C1", in.termId, in.mchData});
    constexpr const SWireField& kind = layout.At("Cheque2");
    // Only the first character of field1 is used.
    layout.Write(out, size, layout.At("Cheque1"), in.field1.substr(0, std::min<std::size_t>(in.field1.size(), 1)));
    layout.Write(out, size, kind, in.field2);
    layout.Write(out, size, layout.At("Cheque3"), in.field3);
    layout.Write(out, size, layout.At("Cheque4"), in.field4);
    layout.Write(out, size, layout.At("Cheque5"), in.field5);
    layout.Write(out, size, layout.At("Cheque6"), in.field6);
    // The 14-character field goes out only for the cheque kinds that carry it, decided
    // by the first two characters as written into the request.
    const std::string_view kindCode(out + kind.offset, 2);
    // The kind is read back from the request, so it is what Write actually placed, e.g. field2
    // "11..." sends field7, while "05" sends fourteen zeros.
    if (kindCode == "07" || kindCode == "11" || kindCode == "16")
        layout.Write(out, size, layout.At("Cheque7"), in.field7);
    else
        layout.Write(out, size, layout.At("Cheque7"), "00000000000000");
    return 0;
}

int CHostMessageBuilder::MakeAutoCancel(char* request, std::size_t requestSize, std::string_view response)
{
    constexpr const CWireLayout& layout = C::kApprovalRequest;
    if (request == nullptr || requestSize < layout.Length())
        return -1;
    // sent views the same bytes that put rewrites, so every read of an original value must come
    // before the write to that field.
    const std::string_view sent(request, layout.Length());
    const auto put = [&](const SWireField& field, std::string_view value) {
        layout.Write(request, requestSize, field, value);
    };

    const std::string type(layout.Read(sent, layout.At("TrdType")));
    // F1 becomes F2, H3 becomes H4 with Extra1 "1", and P1 maps point code 01 to 02 and 03 to 04;
    // any other type keeps its trade type.
    if (type == "F1") {
        put(layout.At("TrdType"), "F2");
    } else if (type == "H3") {
        put(layout.At("TrdType"), "H4");
        put(layout.At("Extra1"), "1");
    } else if (type == "P1") {
        const std::string_view point = layout.Read(sent, layout.At("Extra2"));
        if (point == "01")
            put(layout.At("Extra2"), "02");
        else if (point == "03")
            put(layout.At("Extra2"), "04");
    }

    constexpr const CWireLayout& answer = C::kApprovalResponse;
    // The approval number and at most the first eight characters of the response's trade date
    // become the original-trade references.
    put(layout.At("OrgAuNo"), answer.Read(response, answer.At("AuNo")));
    const std::string_view date = answer.Read(response, answer.At("TrdDate"));
    put(layout.At("OrgTradeDate"), date.substr(0, std::min<std::size_t>(date.size(), 8)));

    // The cancel carries the whole charged amount; read before any of the three is rewritten.
    std::uint64_t total = DecimalValue(layout.Read(sent, layout.At("Amount")))
                          + DecimalValue(layout.Read(sent, layout.At("ServiceCharge")))
                          + DecimalValue(layout.Read(sent, layout.At("Tax")));
    total = std::min<std::uint64_t>(total, 999999999999ULL);  // the field holds 12 digits
    CWipedBuffer<24> amount;
    // Example: Amount "000000010000", ServiceCharge "000001000" and Tax "000000900" give 11900,
    // written as "000000011900".
    std::snprintf(amount.data(), amount.size(), "%012llu", static_cast<unsigned long long>(total));
    put(layout.At("Amount"), amount.data());
    // Service charge and tax go out as zeros because their sums are already in Amount; the reason
    // becomes "1" and the encrypted card data is cleared.
    put(layout.At("ServiceCharge"), "000000000");
    put(layout.At("Tax"), "000000000");
    put(layout.At("CancelReason"), "1");
    put(layout.At("EncData"), "");
    return 0;
}
