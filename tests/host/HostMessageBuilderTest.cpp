// Requests byte for byte. The expected bytes are written here from the message
// descriptions (offsets and literal texts), never taken from the builder's own tables.
#include "engine/host/HostMessageBuilder.h"
#include "engine/host/HostMessageLayouts.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

using namespace std::string_literals;
using namespace std::string_view_literals;

namespace {

constexpr std::string_view kDate = "20261212103000";

CHostMessageBuilder Builder()
{
    // Every builder here gets a date source that returns the fixed kDate, so the 14 date bytes
    // after the terminal field are known and whole requests can be compared byte for byte.
    return CHostMessageBuilder([] { return std::string(kDate); });
}

// Blank message of `length` bytes with the carriage return at the end.
std::string Blank(std::size_t length)
{
    // length must be at least one, because back() on an empty string is undefined.
    std::string message(length, ' ');
    message.back() = '\r';
    return message;
}

void Put(std::string& message, std::size_t offset, std::string_view bytes)
{
    // ASSERT_LE returns from this void helper on failure, so an expected layout that overruns its
    // message stops the test and is not silently extended by replace.
    ASSERT_LE(offset + bytes.size(), message.size());
    message.replace(offset, bytes.size(), bytes);
}

// Common header as sent: "A1", service, type, "S", terminal, date, "0000000001", merchant data, four blanks.
std::string Header(std::string_view svc, std::string_view type, std::string_view termId10, std::string_view mch20)
{
    // The header comes to 65 bytes: 2 + 2 + 2 + 1 + 10 + 14 + 10 + 20 + 4, so the terminal sits at
    // 7, the date at 17, the merchant data at 41 and the four blanks at 61.
    std::string header = "A1" + std::string(svc) + std::string(type) + "S" +
                         std::string(termId10) + std::string(kDate) + "0000000001" + std::string(mch20) + "    ";
    EXPECT_EQ(header.size(), 65u);
    return header;
}

const std::string kMch = "RIVARUVERO          ";  // merchant data left-aligned in 20

// ---------------------------------------------------------------- download

TEST(HostMessageDownload, WholeRequest)
{
    const CHostMessageBuilder builder = Builder();
    // The buffer starts as 'x' so that any byte the builder leaves unwritten would show up in the
    // comparison.
    std::string out(101, 'x');
    ASSERT_EQ(builder.BuildDownload(out.data(), out.size(),
                                    {{"T1", "12345", "RIVARUVERO"}, "A\0B\x01Z"sv, "SHOP-SERIAL", "V1"}),
              0);
    // Worked size: 65 header + 5 raw bytes + 20 serial + 10 version + 1 carriage return = 101. The
    // embedded zero byte is copied as it is, and the terminal "12345" is right-aligned in its 10
    // bytes.
    const std::string expected = Header("DN", "T1", "     12345", kMch) + "A\0B\x01Z"s +
                                 "SHOP-SERIAL         " + "V1        " + "\r";
    ASSERT_EQ(expected.size(), 101u);
    EXPECT_EQ(out, expected);
}

TEST(HostMessageDownload, LowerCaseTypeIsUpperCasedAndRightAligned)
{
    const CHostMessageBuilder builder = Builder();
    std::string out(101, ' ');
    // A one-letter type "t" is expected as " T", upper-cased and right-aligned in two bytes. The
    // terminal fills its ten bytes exactly.
    ASSERT_EQ(builder.BuildDownload(out.data(), out.size(), {{"t", "0123456789", ""}, "", "", ""}), 0);
    EXPECT_EQ(out.substr(0, 17), "A1DN TS0123456789");
    // Bytes 41 to 64 are the 20-byte merchant field and the four trailing blanks, so an empty
    // merchant leaves all 24 blank.
    EXPECT_EQ(out.substr(41, 24), std::string(24, ' '));
}

TEST(HostMessageDownload, RefusesAShortBufferAndWritesNothing)
{
    const CHostMessageBuilder builder = Builder();
    // 100 bytes is one short of the 101-byte download request. The '#' fill shows that a refusal
    // returns -1 without touching the buffer.
    std::string out(100, '#');
    EXPECT_EQ(builder.BuildDownload(out.data(), out.size(), {{"T1", "1", ""}, "", "", ""}), -1);
    EXPECT_EQ(out, std::string(100, '#'));
}

// ---------------------------------------------------------------- approval

struct SApprovalCase {
    // Twenty hex characters pack into ten bytes at 137. Lower-case a to f are read as digits, and
    // the letters X and Y count as 0.
    std::string keySn = "0123456789abcdefXY12";
    std::string encData = std::string(48, 'E') + std::string(48, 'F');
    std::string pin = "PIN\0BLOCK-16BYTE"s;
    std::string signKey = "SIGN\0KEY-16BYTES"s;
    // Only the first 20 characters are expected on the wire, because the signature length is "20"
    // and the builder cuts "TAIL" off.
    std::string signData = std::string(20, 'S') + "TAIL";
    std::string emv = std::string(200, '9');
    std::string signFlag = "1";
    std::string signLength = "20";

    // The approval inputs are string views into this object's strings, so the returned SApproval
    // must not outlive the SApprovalCase that made it.
    CHostMessageBuilder::SApproval Input(std::string_view type) const
    {
        CHostMessageBuilder::SApproval in{};
        in.header = {type, "12345", "RIVARUVERO"};
        in.certNo = "CERT0123456789";
        in.cardNo = "9410123456789012";
        in.keySn = keySn;
        in.encData = encData;
        in.entryMode = "i";
        in.installment = "3";
        in.amount = "1000";
        in.serviceCharge = "100";
        in.tax = "0";
        in.taxFree = "50";
        in.pinBlock = pin;
        in.orgAuNo = "AU1";
        in.orgTradeDate = "20261201";
        in.signFlag = signFlag;
        in.signKey = signKey;
        in.signLength = signLength;
        in.signData = signData;
        in.emvData = emv;
        in.cardResult = "00";
        in.cashReceiptOption = "2X";
        in.extra1 = "7";
        in.extra2 = "01";
        in.extra3 = "03";
        in.extra4 = "4";
        return in;
    }
};

// What every approval of SApprovalCase carries, for `type` as written in the header.
std::string ExpectedApproval(std::string_view type)
{
    // The approval request is 2305 bytes. Only the fields named below are non-blank; everything
    // else, including the chip block at 1752 and the card result at 2160, stays blank unless a
    // test adds it.
    std::string m = Blank(2305);
    Put(m, 0, Header("TF", type, "     12345", kMch));
    Put(m, 65, "CERT0123456789");
    // Only the first six digits of the card number are expected at 97, and the rest of that field
    // stays blank.
    Put(m, 97, "941012");
    Put(m, 137, "\x01\x23\x45\x67\x89\xAB\xCD\xEF\x00\x12"s);  // X and Y count as 0
    Put(m, 147, std::string(48, 'E') + std::string(48, 'F'));
    // The entry mode "i" is upper-cased. The installment "3" is zero-filled to two bytes, the
    // amount to 12 and the service charge and tax to 9.
    Put(m, 243, "I");
    Put(m, 244, "03");
    Put(m, 246, "000000001000");
    Put(m, 258, "000000100");
    Put(m, 267, "000000000");
    Put(m, 276, "410AA");
    Put(m, 281, "PIN\0BLOCK-16BYTE"s);
    Put(m, 379, "AU1");
    Put(m, 391, "20261201");
    Put(m, 399, "4");
    Put(m, 446, "01");
    Put(m, 459, "SIGN\0KEY-16BYTES"s);
    Put(m, 475, "1");
    // The signature length "20" is left-aligned in four bytes from 476, and the data at 480 is cut
    // at those 20 bytes.
    Put(m, 476, "20");
    Put(m, 480, std::string(20, 'S'));
    Put(m, 1743, "000000050");
    return m;
}

TEST(HostMessageApproval, IcCreditSaleWholeRequest)
{
    const SApprovalCase c;
    std::string out(2305, ' ');
    ASSERT_EQ(Builder().BuildApproval(out.data(), out.size(), c.Input("F1")), 0);

    std::string expected = ExpectedApproval("F1");
    // For F1 the 200-byte chip block is copied at 1752 and the card result "00" at 2160. These are
    // the two bytes right after the 408-byte chip field.
    Put(expected, 1752, std::string(200, '9'));
    Put(expected, 1952, "\0"s);  // a shorter chip block is followed by one zero byte
    Put(expected, 2160, "00");
    EXPECT_EQ(out, expected);
}

TEST(HostMessageApproval, TypeSpecificBlocks)
{
    const SApprovalCase c;
    struct {
        const char* type;
        std::size_t offset;
        std::string bytes;  // besides the common part
    } const cases[] = {
        {"H3", 2254, "27"},     // cash-receipt option and first reserved field, first characters
        {"H4", 2254, "27"},
        {"P1", 2256, "0103"},   // second and third reserved fields, two bytes each
        {"F2", 1752, std::string(200, '9') + "\0"s},
    };
    // Each type adds its own block on top of the common part: H3 and H4 take the first
    // cash-receipt option character "2" and extra1 "7" at 2254, P1 takes extra2 and extra3 at
    // 2256, and F2 takes the chip block and card result like F1.
    for (const auto& k : cases) {
        SCOPED_TRACE(k.type);
        std::string out(2305, ' ');
        ASSERT_EQ(Builder().BuildApproval(out.data(), out.size(), c.Input(k.type)), 0);
        std::string expected = ExpectedApproval(k.type);
        Put(expected, k.offset, k.bytes);
        if (std::string_view(k.type) == "F2")
            Put(expected, 2160, "00");
        EXPECT_EQ(out, expected);
    }
}

TEST(HostMessageApproval, RefusedByCardGoesOutAsCancelWithReasonThree)
{
    const SApprovalCase c;
    std::string out(2305, ' ');
    // A lower-case "fc" type goes out as an F2 cancel. The encrypted card data is dropped and
    // reason "3" is written at 445.
    ASSERT_EQ(Builder().BuildApproval(out.data(), out.size(), c.Input("fc")), 0);

    std::string expected = ExpectedApproval("F2");
    Put(expected, 147, std::string(96, ' '));  // no encrypted card data
    Put(expected, 445, "3");
    EXPECT_EQ(out, expected);  // the chip block and card result stay blank for "FC"
}

TEST(HostMessageApproval, CardBlockThreeStartingWithZeroByteIsSentAsBlanks)
{
    SApprovalCase c;
    // A key serial that starts with a zero byte, here "00...", makes all ten packed bytes at 137
    // go out as blanks.
    c.keySn = "00FFFFFFFFFFFFFFFFFF";
    std::string out(2305, ' ');
    ASSERT_EQ(Builder().BuildApproval(out.data(), out.size(), c.Input("H3")), 0);
    EXPECT_EQ(out.substr(137, 10), std::string(10, ' '));

    // "0" packs to a first byte of zero once its missing digits are taken as 0, so it is also sent
    // as ten blanks.
    c.keySn = "0";  // too short: the missing digits count as 0
    ASSERT_EQ(Builder().BuildApproval(out.data(), out.size(), c.Input("H3")), 0);
    EXPECT_EQ(out.substr(137, 10), std::string(10, ' '));
}

TEST(HostMessageApproval, SignatureFlags)
{
    SApprovalCase c;
    c.signFlag = "0";
    std::string out(2305, ' ');
    ASSERT_EQ(Builder().BuildApproval(out.data(), out.size(), c.Input("H3")), 0);
    std::string expected = ExpectedApproval("H3");
    Put(expected, 2254, "27");
    // With flag "0" the sign key at 459, the length at 476 and the data at 480 all stay blank.
    // That is 16 + 1 + 4 + 1086 = 1107 bytes from 459, with the flag itself at 475.
    Put(expected, 459, std::string(16, ' ') + "0" + std::string(1090, ' '));
    EXPECT_EQ(out, expected);

    // A flag that is neither "0", "1" nor "2" sends no length: a zero byte at 476.
    c.signFlag = " ";
    ASSERT_EQ(Builder().BuildApproval(out.data(), out.size(), c.Input("H3")), 0);
    // With flag " " the sign key and the data stay blank as for "0", but byte 476 becomes a zero
    // byte instead of a blank.
    Put(expected, 475, " \0"s);
    EXPECT_EQ(out, expected);
}

TEST(HostMessageApproval, SignatureDataIsCutAtItsLengthAndAtTheField)
{
    SApprovalCase c;
    // 1200 bytes of data against length 9999. The four-byte length field takes "9999", and the
    // data is cut at the field end: 480 + 1086 = 1566. Bytes 1566 to 1742 stay blank up to the
    // tax-free field at 1743.
    c.signData = std::string(1200, 'D');
    c.signLength = "9999";
    std::string out(2305, ' ');
    ASSERT_EQ(Builder().BuildApproval(out.data(), out.size(), c.Input("F1")), 0);
    EXPECT_EQ(out.substr(476, 4), "9999");
    EXPECT_EQ(out.substr(480, 1086), std::string(1086, 'D'));
    EXPECT_EQ(out.substr(1566, 177), std::string(177, ' '));

    // A length beyond the data given copies only the data given.
    c.signData = "SHORT";
    c.signLength = "500";
    ASSERT_EQ(Builder().BuildApproval(out.data(), out.size(), c.Input("F1")), 0);
    // "500" is left-aligned as "500 ", and only the five given bytes are copied from 480, with no
    // padding to 500.
    EXPECT_EQ(out.substr(476, 10), "500 SHORT ");
    EXPECT_EQ(out.substr(485, 1081), std::string(1081, ' '));
}

TEST(HostMessageApproval, ChipBlockOfFullLengthHasNoZeroByteAndLongerIsCut)
{
    SApprovalCase c;
    c.emv = std::string(500, 'A');
    std::string out(2305, ' ');
    ASSERT_EQ(Builder().BuildApproval(out.data(), out.size(), c.Input("F1")), 0);
    // 500 bytes are cut to the 408-byte chip field, 1752 to 2159. Because the field is full, no
    // zero byte follows and "00" lands straight at 2160.
    EXPECT_EQ(out.substr(1752, 410), std::string(408, 'A') + "00");
}

TEST(HostMessageApproval, OptionalBlocksFollowTheirFlags)
{
    SApprovalCase c;
    CHostMessageBuilder::SApproval in = c.Input("F1");
    in.optionFlagA = "2";
    in.optionA1 = "AAAAAAAA";
    in.optionA2 = "BBBBBBBBBBBB";
    in.optionA3 = std::string_view("C\0C", 3);
    in.optionFlagB = "1";
    in.optionB1 = "DDDDDDDDDD";
    in.optionB2 = "EEEEEEE";
    in.optionFlagC = " ";
    in.optionC1 = "FFFFFF";
    std::string out(2305, ' ');
    ASSERT_EQ(Builder().BuildApproval(out.data(), out.size(), in), 0);
    // Block A is 58 bytes: flag 1 + 8 + 12 + 3 + 34 blanks. The zero byte inside optionA3 is
    // copied because the view carries an explicit length of 3.
    const std::string blockA = "2AAAAAAAABBBBBBBBBBBBC\0C"s + std::string(34, ' ');
    EXPECT_EQ(out.substr(2162, 58), blockA);
    // Block B, with flag "1", is 1 + 10 + 7 = 18 bytes. A blank flag C leaves the whole 16-byte
    // block C blank, flag byte included.
    EXPECT_EQ(out.substr(2220, 18), "1DDDDDDDDDDEEEEEEE");
    EXPECT_EQ(out.substr(2238, 16), std::string(16, ' '));  // blank flag C: no block

    in.optionFlagA = "1";  // only "2" sends block A
    ASSERT_EQ(Builder().BuildApproval(out.data(), out.size(), in), 0);
    // With flag A "1" only the flag byte is written at 2162, and the 57 bytes after it stay blank.
    EXPECT_EQ(out.substr(2162, 58), "1" + std::string(57, ' '));
}

// A zero-filled field takes the value as text: "0" characters go only to its left,
// blanks inside the value stay where they are.
TEST(HostMessageApproval, ZeroFilledFieldsPadTheTextAsGiven)
{
    struct {
        const char* name;
        std::string_view installment, amount, tax;
        std::string_view sent244;  // installment, amount, service charge, tax: 244 to 275
    } const cases[] = {
        {"digits", "3", "1000", "0", "03" "000000001000" "000000100" "000000000"},
        {"blank instalment of a cash receipt", " ", "1000", "0", "0 " "000000001000" "000000100" "000000000"},
        {"blanks kept inside", "  ", "  1000", " 1", "  " "000000  1000" "000000100" "0000000 1"},
        {"empty", "", "", "", "00" "000000000000" "000000100" "000000000"},
        {"full width", "12", "123456789012", "987654321", "12" "123456789012" "000000100" "987654321"},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        const SApprovalCase c;
        CHostMessageBuilder::SApproval in = c.Input("H3");
        in.installment = k.installment;
        in.amount = k.amount;
        in.tax = k.tax;
        std::string out(2305, ' ');
        ASSERT_EQ(Builder().BuildApproval(out.data(), out.size(), in), 0);
        EXPECT_EQ(out.substr(244, 32), k.sent244);
    }
}

// ---------------------------------------------------------------- automatic cancel

std::string ApprovalResponse()
{
    // The response is 1320 bytes. MakeAutoCancel reads the host date from 17 and the 12-byte
    // approval number from 77.
    std::string r = Blank(1320);
    Put(r, 0, "A1TFF1R     12345");
    Put(r, 17, "20261212103512");  // host date and time
    Put(r, 61, "0000");
    Put(r, 77, "87654321    ");    // AuNo
    return r;
}

TEST(HostMessageAutoCancel, SaleBecomesCancelOfTheWholeAmount)
{
    const SApprovalCase c;
    std::string request(2305, ' ');
    ASSERT_EQ(Builder().BuildApproval(request.data(), request.size(), c.Input("F1")), 0);
    // MakeAutoCancel rewrites the built request in place and needs only the response text, so it
    // is called without a builder.
    ASSERT_EQ(CHostMessageBuilder::MakeAutoCancel(request.data(), request.size(), ApprovalResponse()), 0);

    std::string expected = ExpectedApproval("F2");
    Put(expected, 1752, std::string(200, '9') + "\0"s);
    Put(expected, 2160, "00");
    Put(expected, 147, std::string(96, ' '));
    // The cancel sends the whole amount as one total: 1000 + 100 + 0 = 1100 in 12 digits at 246.
    // The 9-byte service charge and tax fields become zeros, 30 bytes in all.
    Put(expected, 246, "000000001100000000000000000000");
    // The approval number is copied from response 77 to request 379, and the first eight date
    // bytes, "20261212", from response 17 to request 391. Reason "1" goes to 445, and the chip
    // block and card result of the sale stay.
    Put(expected, 379, "87654321    20261212");
    Put(expected, 445, "1");
    EXPECT_EQ(request, expected);
}

TEST(HostMessageAutoCancel, CashReceiptAndPointTrades)
{
    const SApprovalCase c;
    std::string request(2305, ' ');
    ASSERT_EQ(Builder().BuildApproval(request.data(), request.size(), c.Input("H3")), 0);
    ASSERT_EQ(CHostMessageBuilder::MakeAutoCancel(request.data(), request.size(), ApprovalResponse()), 0);
    // The H3 cash receipt becomes H4, and the byte after the option at 2254 changes from "7" to
    // "1".
    EXPECT_EQ(request.substr(4, 2), "H4");
    EXPECT_EQ(request.substr(2254, 2), "21");
    EXPECT_EQ(request[445], '1');

    struct {
        std::string_view sent, cancelled;
    } const points[] = {{"01", "02"}, {"03", "04"}, {"05", "05"}};
    for (const auto& p : points) {
        SApprovalCase point;
        CHostMessageBuilder::SApproval in = point.Input("P1");
        in.extra2 = p.sent;
        ASSERT_EQ(Builder().BuildApproval(request.data(), request.size(), in), 0);
        ASSERT_EQ(CHostMessageBuilder::MakeAutoCancel(request.data(), request.size(), ApprovalResponse()), 0);
        EXPECT_EQ(request.substr(4, 2), "P1");
        EXPECT_EQ(request.substr(2256, 4), std::string(p.cancelled) + "03");
    }
}

TEST(HostMessageAutoCancel, ShortResponseAndShortRequest)
{
    const SApprovalCase c;
    std::string request(2305, ' ');
    ASSERT_EQ(Builder().BuildApproval(request.data(), request.size(), c.Input("F1")), 0);
    // A response cut inside its header: the approval number is blank, the date partial.
    const std::string response = ApprovalResponse().substr(0, 21);
    ASSERT_EQ(CHostMessageBuilder::MakeAutoCancel(request.data(), request.size(), response), 0);
    EXPECT_EQ(request.substr(379, 20), std::string(12, ' ') + "2026    ");

    // 2304 bytes is one short of a full approval request, so MakeAutoCancel returns -1 and leaves
    // the bytes as they were.
    std::string small = request.substr(0, 2304);
    const std::string before = small;
    EXPECT_EQ(CHostMessageBuilder::MakeAutoCancel(small.data(), small.size(), ApprovalResponse()), -1);
    EXPECT_EQ(small, before);
}

TEST(HostMessageAutoCancel, AmountsWithBlanksAndTheLargestTotal)
{
    const SApprovalCase c;
    CHostMessageBuilder::SApproval in = c.Input("F1");
    in.amount = "999999999999";
    in.serviceCharge = "999999999";
    // A tax of " 1" is sent zero-filled as "0000000 1". The total 999999999999 + 999999999 + 1
    // does not fit 12 digits and is sent as twelve nines.
    in.tax = " 1";
    std::string request(2305, ' ');
    ASSERT_EQ(Builder().BuildApproval(request.data(), request.size(), in), 0);
    EXPECT_EQ(request.substr(267, 9), "0000000 1");
    ASSERT_EQ(CHostMessageBuilder::MakeAutoCancel(request.data(), request.size(), ApprovalResponse()), 0);
    EXPECT_EQ(request.substr(246, 30), "999999999999000000000000000000");

    // Zeros and blanks before the digits are both leading: the tax above counts as 1.
    in.amount = "1000";
    in.serviceCharge = "100";
    ASSERT_EQ(Builder().BuildApproval(request.data(), request.size(), in), 0);
    ASSERT_EQ(CHostMessageBuilder::MakeAutoCancel(request.data(), request.size(), ApprovalResponse()), 0);
    // The tax field "0000000 1" is read as 1, so the total is 1000 + 100 + 1 = 1101.
    EXPECT_EQ(request.substr(246, 30), "000000001101000000000000000000");
}

// ---------------------------------------------------------------- cash IC, key renewal, TMS, cheque

TEST(HostMessageCash, PreliminaryInquiry)
{
    // Every field the cash request uses is set below, and the value-initialised SCash leaves the
    // rest empty.
    CHostMessageBuilder::SCash in{};
    in.header = {"F8", "0000012345", "RIVARUVERO"};
    in.cardField = " ";  // the cash flow passes single spaces for the card, chip and original-trade texts
    in.encData = " ";
    in.orgTradeDate = " ";
    in.orgTradeNo = " ";
    in.amount = "1000";
    in.serviceCharge = "0";
    in.tax = "0";
    in.taxFree = "0";
    in.cashCode = "0000";
    in.cashOption1 = "0";
    in.cashOption2 = "0";
    std::string out(365, ' ');
    ASSERT_EQ(Builder().BuildCash(out.data(), out.size(), in), 0);
    // Worked size: 65 + 30 card + 12 + 9 + 9 + 9 + 4 + 151 encrypted data + 2 option1 ("0"
    // zero-filled to "00") + 1 option2 + 1 blank + 8 date + 13 trade number + 50 blanks + 1 = 365.
    // The single-space texts come out as blanks.
    const std::string expected = Header("TF", "F8", "0000012345", kMch) + std::string(30, ' ') + "000000001000" +
                                 "000000000" "000000000" "000000000" "0000" + std::string(151, ' ') + "00" + "0" +
                                 std::string(1 + 8 + 13 + 50, ' ') + "\r";
    ASSERT_EQ(expected.size(), 365u);
    EXPECT_EQ(out, expected);
}

TEST(HostMessageCash, CancelTradeWithCardData)
{
    CHostMessageBuilder::SCash in{};
    in.header = {"f4", "0000012345", "MCH"};
    in.cardField = "CARD-FIELD";
    in.amount = "55000";
    in.serviceCharge = "500";
    in.tax = "5000";
    in.taxFree = "";
    in.cashCode = "0000";
    // The encrypted data view is 11 bytes long, but only "ENC" is expected. Option1 "1" becomes
    // "01", and the empty tax-free becomes nine zeros.
    in.encData = std::string_view("ENC\0IGNORED", 11);  // text ends at its zero byte
    in.cashOption1 = "1";
    in.cashOption2 = "2";
    in.orgTradeDate = "20261201";
    in.orgTradeNo = "1234567890123";
    std::string out(365, ' ');
    ASSERT_EQ(Builder().BuildCash(out.data(), out.size(), in), 0);
    const std::string expected = Header("TF", "F4", "0000012345", "MCH                 ") + "CARD-FIELD" +
                                 std::string(20, ' ') + "000000055000" "000000500" "000005000" "000000000" "0000" +
                                 "ENC" + std::string(148, ' ') + "01" "2" " " "20261201" "1234567890123" +
                                 std::string(50, ' ') + "\r";
    ASSERT_EQ(expected.size(), 365u);
    EXPECT_EQ(out, expected);
}

TEST(HostMessageKeyRenewal, WholeRequest)
{
    const std::string data(256, 'C');
    std::string out(404, ' ');
    ASSERT_EQ(Builder().BuildKeyRenewal(out.data(), out.size(), {{"F9", "1234567890", "RIVARUVERO"}, "READER-ID", data}),
              0);
    // 65 + 32 reader id + 256 data + 50 blanks + 1 = 404. The reader id is left-aligned and
    // blank-padded in 32 bytes.
    const std::string expected = Header("TF", "F9", "1234567890", kMch) + "READER-ID" + std::string(23, ' ') + data +
                                 std::string(50, ' ') + "\r";
    ASSERT_EQ(expected.size(), 404u);
    EXPECT_EQ(out, expected);
}

TEST(HostMessageTms, WholeRequest)
{
    const std::string data(256, '7');
    std::string out(418, ' ');
    ASSERT_EQ(Builder().BuildTms(out.data(), out.size(),
                                 {{"T2", "1234567890", "RIVARUVERO"}, std::string(40, 'I'), "VER1", "1009", data, "MODEL"}),
              0);
    // The 40-character id is cut to 32 bytes, the version and model are blank-padded to 10, and
    // the total is 65 + 32 + 10 + 4 + 256 + 10 + 40 + 1 = 418.
    const std::string expected = Header("TF", "T2", "1234567890", kMch) + std::string(32, 'I') + "VER1      " +
                                 "1009" + data + "MODEL     " + std::string(40, ' ') + "\r";
    ASSERT_EQ(expected.size(), 418u);
    EXPECT_EQ(out, expected);
}

TEST(HostMessageCheque, FourteenCharacterFieldOnlyForItsKinds)
{
    struct {
        const char* field2;
        std::string field7Sent;
    } const cases[] = {
        {"11223344", "98765432109876"},
        {"07000000", "98765432109876"},
        {"16", "98765432109876"},
        {"12345678", "00000000000000"},
        {"1", "00000000000000"},
        {"", "00000000000000"},
    };
    // The 14-character field is sent as given only for the rows whose field2 begins "11", "07" or
    // "16". The others send fourteen zeros.
    for (const auto& k : cases) {
        SCOPED_TRACE(k.field2);
        std::string out(175, ' ');
        ASSERT_EQ(Builder().BuildCheque(out.data(), out.size(),
                                        {"1234567890", "RIVARUVERO", "Kx", k.field2, "BANK01", "AB", "50000", "BR0001",
                                         "98765432109876"}),
                  0);
        // The amount keeps all eight digits (82 to 89); the second 6-character field
        // follows it at 90, right before the 14-character field at 96.
        std::string expected = Header("HK", "C1", "1234567890", kMch) + "K" + std::string(8, ' ') + "BANK01" + "AB" +
                               "00050000" + "BR0001" + k.field7Sent + std::string(64, ' ') + "\r";
        // field2 is written over the eight blanks at 66. Of the first field "Kx", only "K" is sent
        // at 65, and the header is always "HK" "C1" whatever the inputs.
        Put(expected, 66, k.field2);
        ASSERT_EQ(expected.size(), 175u);
        EXPECT_EQ(out, expected);
    }
}

TEST(HostMessageCheque, FirstFieldIsCopiedAsGiven)
{
    struct {
        std::string_view field1;
        std::string_view sent;
    } const cases[] = {{"\0"sv, "\0"sv}, {"\x01Z"sv, "\x01"sv}, {"", " "}};
    // Only the first byte of field1 is sent, a zero byte included. An empty field1 leaves byte 65
    // blank.
    for (const auto& k : cases) {
        std::string out(175, ' ');
        ASSERT_EQ(Builder().BuildCheque(out.data(), out.size(),
                                        {"1234567890", "RIVARUVERO", k.field1, "11223344", "BANK01", "AB", "50000",
                                         "BR0001", "98765432109876"}),
                  0);
        EXPECT_EQ(out.substr(65, 10), std::string(k.sent) + "11223344" + "B");
    }
}

}  // namespace
