// Responses: where each named field lies (offsets written here from the message
// descriptions), building them for a stand-in host, reading them at any length,
// and the response checks.
#include "engine/host/HostMessageBuilder.h"
#include "engine/host/HostMessageChecks.h"
#include "engine/host/HostMessageLayouts.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>

using namespace std::string_literals;
using C = CHostMessageLayouts;

namespace {

// One named field of a response layout with the offset and width it must have.
struct SPlace {
    const CWireLayout& layout;
    std::string_view name;
    std::size_t offset;
    std::size_t width;
};

const SPlace kPlaces[] = {
    {C::kApprovalResponse, "TermID", 7, 10},
    {C::kApprovalResponse, "TrdDate", 17, 14},
    {C::kApprovalResponse, "AnsCode", 61, 4},
    {C::kApprovalResponse, "TradeNo", 65, 12},
    {C::kApprovalResponse, "AuNo", 77, 12},
    {C::kApprovalResponse, "TradeDate", 89, 14},
    {C::kApprovalResponse, "Message", 105, 32},
    {C::kApprovalResponse, "CardKind", 137, 12},
    {C::kApprovalResponse, "OrdCd", 149, 4},
    {C::kApprovalResponse, "OrdNm", 153, 12},
    {C::kApprovalResponse, "InpCd", 165, 4},
    {C::kApprovalResponse, "InpNm", 169, 8},
    {C::kApprovalResponse, "MchNo", 177, 16},
    {C::kApprovalResponse, "PtCardCd", 211, 2},
    {C::kApprovalResponse, "PtCardNm", 213, 8},
    {C::kApprovalResponse, "JukPoint", 221, 9},
    {C::kApprovalResponse, "GayPoint", 230, 9},
    {C::kApprovalResponse, "NujPoint", 239, 9},
    {C::kApprovalResponse, "SaleRate", 248, 9},
    {C::kApprovalResponse, "PtAuNo", 257, 20},
    {C::kApprovalResponse, "PtMchNo", 277, 15},
    {C::kApprovalResponse, "PtAnswerCd", 292, 4},
    {C::kApprovalResponse, "PtMessage", 296, 48},
    {C::kApprovalResponse, "DDCYN", 344, 1},
    {C::kApprovalResponse, "EDIYN", 345, 1},
    {C::kApprovalResponse, "CardType", 346, 1},
    {C::kApprovalResponse, "TrdKey", 487, 12},
    {C::kApprovalResponse, "IssuerData", 499, 596},
    {C::kApprovalResponse, "KeyRenewal", 1267, 2},
    {C::kApprovalResponse, "Filler", 1269, 50},
    {C::kDownloadResponse, "Serial", 65, 20},
    {C::kDownloadResponse, "MsgA01", 85, 40},
    {C::kDownloadResponse, "SftVer", 125, 5},
    {C::kDownloadResponse, "ShpNm", 130, 40},
    {C::kDownloadResponse, "BsnNo", 170, 10},
    {C::kDownloadResponse, "PreNm", 180, 20},
    {C::kDownloadResponse, "ShpAdr", 200, 50},
    {C::kDownloadResponse, "ShpTel", 250, 15},
    {C::kDownloadResponse, "EsnNo", 265, 15},
    {C::kDownloadResponse, "WrkIdx", 280, 2},
    {C::kDownloadResponse, "WrkKey", 282, 16},
    {C::kDownloadResponse, "WrkMst", 298, 16},
    {C::kDownloadResponse, "PtcNm1", 314, 14},
    {C::kDownloadResponse, "PtcNm2", 328, 14},
    {C::kDownloadResponse, "PtcNm19", 566, 14},
    {C::kDownloadResponse, "PtcNm20", 580, 14},
    {C::kCashResponse, "AccountData", 257, 32},
    {C::kKeyRenewalResponse, "KeyData", 97, 96},
    {C::kKeyRenewalResponse, "Message", 193, 32},
    {C::kTmsResponse, "CertNo", 65, 32},
    {C::kTmsResponse, "ReaderInfo", 97, 10},
    {C::kTmsResponse, "Message", 107, 80},
    {C::kTmsResponse, "ReaderData", 187, 96},
    {C::kTmsResponse, "FtpAddress", 548, 80},
    {C::kTmsResponse, "FtpPort", 628, 5},
    {C::kTmsResponse, "FtpUser", 633, 16},
    {C::kTmsResponse, "FtpPassword", 649, 16},
    {C::kTmsResponse, "FileName", 750, 256},
    {C::kTmsResponse, "ReaderData2", 1021, 64},
    {C::kTmsResponse, "ReaderData3", 1085, 32},
};

// Each response layout with the total length it must have, carriage return included.
const struct {
    const CWireLayout& layout;
    std::size_t length;
} kResponses[] = {
    {C::kDownloadResponse, 595}, {C::kApprovalResponse, 1320}, {C::kCashResponse, 308},
    {C::kKeyRenewalResponse, 276}, {C::kTmsResponse, 1118},    {C::kChequeResponse, 175},
};

// A value filling the whole field, different in every position.
std::string Pattern(std::size_t width)
{
    std::string value(width, ' ');
    // Letters repeat every 26 bytes, so a width of 28 ends in "YZAB". At 200 this puts 'G' at byte
    // 6, so no pattern is taken for a response.
    for (std::size_t i = 0; i < width; ++i)
        value[i] = static_cast<char>('A' + i % 26);
    return value;
}

TEST(HostMessageResponse, StandInHostBuildsEveryFieldAtItsPlace)
{
    // Each field is composed alone, so any byte outside it that is not blank shows a field written
    // at the wrong place.
    for (const SPlace& place : kPlaces) {
        SCOPED_TRACE(std::string(place.layout.Name()) + " " + std::string(place.name));
        const std::string value = Pattern(place.width);
        // The appended "overflow" must be cut off at the field width and must not reach the next
        // field.
        const std::string message = place.layout.Compose({{place.name, value + "overflow"}});
        // Asserted because the substr calls below rely on the message having the full layout
        // length.
        ASSERT_EQ(message.size(), place.layout.Length());
        EXPECT_EQ(message.substr(place.offset, place.width), value);
        // The first seven bytes hold the fixed header marks, so the blank check starts at offset
        // 7.
        EXPECT_EQ(message.substr(0, place.offset).find_first_not_of(' ', 7), std::string::npos);
        EXPECT_EQ(place.layout.Read(message, place.name), value);
    }
}

TEST(HostMessageResponse, EveryResponseHasItsLengthHeaderMarksAndCarriageReturn)
{
    for (const auto& r : kResponses) {
        SCOPED_TRACE(r.layout.Name());
        // Asserted first because the slices below are computed from the expected length.
        ASSERT_EQ(r.layout.Length(), r.length);
        const std::string message = r.layout.Compose({{"SvcType", "TF"}, {"TrdType", "F1"}, {"TermID", "12345"},
                                                      {"TrdDate", "20261212103000"}, {"TrdNo", "42"},
                                                      {"MchData", "RIVARUVERO"}, {"AnsCode", "0000"}});
        // "A1", SvcType "TF", TrdType "F1", then 'R'. TermID "12345" is right-aligned in 10 bytes,
        // TrdNo "42" and MchData are left-aligned in 10 and 20 bytes, and AnsCode follows, giving
        // 7+10+14+10+20+4 = 65 bytes.
        const std::string header = "A1TFF1R     1234520261212103000" "42        " "RIVARUVERO          " "0000";
        EXPECT_EQ(message.substr(0, 65), header);
        // length - 66 counts every byte after the 65-byte header except the final CR. All of them
        // stay blank when no other field is given.
        EXPECT_EQ(message.substr(65, r.length - 66), std::string(r.length - 66, ' '));
        EXPECT_EQ(message.back(), '\r');
        EXPECT_TRUE(CHostMessageChecks::IsResponse(message));
        // Accepted because AnsCode "0000" was written at offset 61.
        EXPECT_TRUE(CHostMessageChecks::IsAccepted(message));
    }
}

// Every field of every response read from messages of every length up to one past
// the full length, each in a buffer of exactly that size (the sanitiser build sees
// any read past it).
TEST(HostMessageResponse, ReadsAtEveryLengthStayInsideTheMessage)
{
    for (const auto& r : kResponses) {
        SCOPED_TRACE(r.layout.Name());
        // One byte longer than the layout, so the last length tried also covers a message that
        // runs past its full size.
        const std::string full = Pattern(r.length + 1);
        for (std::size_t length = 0; length <= r.length + 1; ++length) {
            auto exact = std::make_unique<char[]>(length + 1);
            std::copy(full.begin(), full.begin() + length, exact.get());
            // The view stops at `length`, so a Read that looks past the view touches memory beyond
            // the copied bytes.
            const std::string_view message(exact.get(), length);
            for (const SWireField& field : r.layout.Fields()) {
                const std::string_view read = r.layout.Read(message, field.name);
                // For example, a field at offset 65 and width 20 read from a 70-byte message must
                // give 5 bytes, and nothing once the message ends at or before byte 65.
                const std::size_t expected =
                    length <= field.offset ? 0 : std::min(field.width, length - field.offset);
                ASSERT_EQ(read.size(), expected) << field.name << " at length " << length;
                if (expected != 0) {
                    // The read must point into the message itself, at the field's offset, and not
                    // at a copy.
                    ASSERT_EQ(read.data(), message.data() + field.offset);
                }
            }
            ASSERT_EQ(CHostMessageChecks::IsResponse(message), false);  // byte 6 of the pattern is 'G'
        }
    }
}

TEST(HostMessageResponse, TextValuesStopAtAZeroByteRawBlocksDoNot)
{
    // Compose with no values gives a message that is blank apart from its header marks and CR.
    std::string tms = C::kTmsResponse.Compose({});
    // The zero byte ends the address text, so "zz!" after it is not part of the value.
    tms.replace(548, 12, "10.0.0.1\0zz!"s);
    EXPECT_EQ(C::kTmsResponse.Read(tms, "FtpAddress"), "10.0.0.1");

    std::string approval = C::kApprovalResponse.Compose({});
    // IssuerData is a raw block, so its zero bytes are kept and the read keeps the full 596-byte
    // width.
    approval.replace(499, 4, "\x9F\0\x02\x00"s);
    const std::string_view issuer = C::kApprovalResponse.Read(approval, "IssuerData");
    ASSERT_EQ(issuer.size(), 596u);
    // The fifth byte is the blank that Compose left after the four bytes replaced.
    EXPECT_EQ(issuer.substr(0, 5), "\x9F\0\x02\0 "s);
}

TEST(HostMessageResponse, StandInHostReadsRequestsWithTheSameTables)
{
    const CHostMessageBuilder builder([] { return std::string("20261212103000"); });
    // Value-initialised, so every field not set here starts empty.
    CHostMessageBuilder::SApproval in{};
    in.header = {"F1", "0000012345", "RIVARUVERO"};
    in.amount = "1000";
    in.signFlag = "0";
    std::string request(C::kApprovalRequestLength, ' ');
    ASSERT_EQ(builder.BuildApproval(request.data(), request.size(), in), 0);
    EXPECT_EQ(C::kApprovalRequest.Read(request, "TrdType"), "F1");
    // The request tables zero-pad the amount to 12 digits, so "1000" becomes "000000001000".
    EXPECT_EQ(C::kApprovalRequest.Read(request, "Amount"), "000000001000");
    EXPECT_EQ(C::kApprovalRequest.Read(request, "TermID"), "0000012345");
}

// ---------------------------------------------------------------- checks

TEST(HostMessageChecks, TradeTypesOfTheDownloadCheck)
{
    // "T1xyz" passes because only the first two bytes are judged.
    for (const char* code : {"H3", "H4", "T1", "T2", "P1", "F1", "F2", "FC", "F3", "F4", "F5", "F6", "F7", "F8", "F9",
                             "M1", "T1xyz"})
        EXPECT_TRUE(CHostMessageChecks::IsKnownTradeType(code)) << code;
    // The check is case-sensitive. A leading blank, a single byte, an empty string and codes
    // outside the list all fail.
    for (const char* code : {"t1", "F0", "C1", "H5", "T", "", " T1", "M2"})
        EXPECT_FALSE(CHostMessageChecks::IsKnownTradeType(code)) << code;
    // A zero byte in the second position counts as a wrong code, even though the view has two
    // bytes.
    EXPECT_FALSE(CHostMessageChecks::IsKnownTradeType(std::string_view("F\0", 2)));
}

TEST(HostMessageChecks, TerminalIdMustStartWithTenDigits)
{
    // Only the first ten bytes must be digits, so longer text passes. Nine digits, a letter, a
    // zero byte or the empty string all fail.
    EXPECT_TRUE(CHostMessageChecks::IsValidTermId("0000012345"));
    EXPECT_TRUE(CHostMessageChecks::IsValidTermId("1234567890 and more"));
    EXPECT_FALSE(CHostMessageChecks::IsValidTermId("     12345"));  // "12345" as formatted for the header
    EXPECT_FALSE(CHostMessageChecks::IsValidTermId("12345"));
    EXPECT_FALSE(CHostMessageChecks::IsValidTermId("123456789"));
    EXPECT_FALSE(CHostMessageChecks::IsValidTermId("12345678A0"));
    EXPECT_FALSE(CHostMessageChecks::IsValidTermId(std::string_view("123456789\0", 10)));
    EXPECT_FALSE(CHostMessageChecks::IsValidTermId(""));
}

TEST(HostMessageChecks, CertNoPresentWhenItsFirstByteIsNotZero)
{
    // Only the first byte is judged, so a single blank counts as present. An empty view or a
    // leading zero byte does not.
    EXPECT_TRUE(CHostMessageChecks::HasCertNo("ID"));
    EXPECT_TRUE(CHostMessageChecks::HasCertNo(" "));
    EXPECT_FALSE(CHostMessageChecks::HasCertNo(std::string_view("\0ID", 3)));
    EXPECT_FALSE(CHostMessageChecks::HasCertNo(""));
}

TEST(HostMessageChecks, ResponseKindAndAcceptance)
{
    std::string response = C::kApprovalResponse.Compose({{"AnsCode", "0000"}});
    EXPECT_TRUE(CHostMessageChecks::IsResponse(response));
    EXPECT_TRUE(CHostMessageChecks::IsAccepted(response));

    std::string request = response;
    request[6] = 'S';  // a request echoed back is not a response
    EXPECT_FALSE(CHostMessageChecks::IsResponse(request));

    struct {
        std::string message;
        bool response, accepted;
    } const cases[] = {
        {response.substr(0, 65), true, true},
        {response.substr(0, 64), true, false},     // answer code cut short
        {response.substr(0, 7), true, false},
        {response.substr(0, 6), false, false},
        {"", false, false},
        {C::kApprovalResponse.Compose({{"AnsCode", "8001"}}), true, false},
        {C::kApprovalResponse.Compose({{"AnsCode", "000"}}), true, false},
        {std::string(1320, '\0'), false, false},
        {std::string(1320, '0'), false, true},     // garbage: acceptance alone is only bytes 61 to 64
    };
    for (const auto& k : cases) {
        EXPECT_EQ(CHostMessageChecks::IsResponse(k.message), k.response) << k.message.size();
        EXPECT_EQ(CHostMessageChecks::IsAccepted(k.message), k.accepted) << k.message.size();
    }
}

}  // namespace
