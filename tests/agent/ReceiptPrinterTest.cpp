// Receipts from an accepted trade's record to the bytes the printer gets: the lines of
// card and cash trades, the card text rule, the command texts, and printing into the
// printer capture on a pseudo-terminal (exact bytes, a printer that goes away, no port).
#include "agent/PosLayouts.h"
#include "agent/ReceiptLines.h"
#include "agent/ReceiptPrinter.h"
#include "config/ConfigStore.h"
#include "platform/Cp949.h"
#include "tools/printercap/PrinterCapture.h"

#include "support/TempPrefix.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The same port serves the printer capture and the printer in every test.
// `PortThatCannotOpenOrIsOpenAlreadyGivesMinusOne` relies on nothing listening there until it
// starts the capture.
constexpr int kPort = 5;

// A card sale by default. The card text holds an "=" so that the receipt's cut at that sign is
// exercised.
struct STrade {
    std::string trdType = "F1";
    std::string cardText = "9409121234567890=2912";
    std::string message = "APPROVED";
};

// Composes an approval reply record, then writes the card text raw at offset 135. `replace` with a
// count equal to the text's size keeps the record's length unchanged. For example, a 40-byte text
// fills offsets 135 to 174.
std::string Record(const STrade& trade)
{
    std::string record = CPosLayouts::kApprovalReply.Compose({
        {"ApprVer", "01"}, {"TrdType", trade.trdType}, {"TermID", "3148995292"}, {"AnsCode", "0000"},
        {"AuNo", "30012345"}, {"TradeDate", "20261213141530"}, {"Message", trade.message},
        {"CardKind", "TESTCARD"}, {"MchNo", "0012345678"}, {"TrdKey", "000000123456"},
    });
    record.replace(135, trade.cardText.size(), trade.cardText);
    return record;
}

// Of these inputs, the installment "03", amount 50000 and tax 4545 appear on the receipts below;
// the other two show as 0.
const SReceiptInputs kInputs{"03", "50000", "0", "4545", "0"};
// The shop fields, in the order the receipt prints them: name, business number, address,
// representative, telephone.
const SShopDetails kShop{"SHOP ONE", "1234567890", "SEOUL", "HONG", "02-1234-5678"};

// Receipt lines are CP949, so they are converted to UTF-8 for readable comparisons.
std::vector<std::string> Utf8Lines(const CReceiptLines& lines)
{
    std::vector<std::string> out;
    for (const std::string& line : lines.Lines())
        out.push_back(CCp949::ToUtf8(line));
    return out;
}

const std::string kRule(42, '-');

TEST(ReceiptPrinter, PortNamesAsTheSystemWritesThem)
{
    // Ports below 10 keep the plain "COMn" name. Ports from 10 up use the `\\.\COMn` device form,
    // written here with escaped backslashes.
    const std::pair<int, const char*> cases[] = {{3, "COM3"}, {9, "COM9"}, {10, "\\\\.\\COM10"}, {12, "\\\\.\\COM12"}};
    for (const auto& [port, name] : cases)
        EXPECT_EQ(CReceiptPrinter::PortName(port), name);
}

TEST(ReceiptLines, CashReceiptHasNoCardKindInstallmentSerialOrMerchantLine)
{
    // With no "=" in "01012345678", the number field shows the record's first 20 bytes from offset
    // 135. That gives the 11 digits plus the 9 record spaces that follow them.
    STrade cash;
    cash.trdType = "H3";
    cash.cardText = "01012345678";
    CReceiptLines lines;
    ASSERT_TRUE(lines.Format(Record(cash).c_str(), kInputs, kShop));
    EXPECT_FALSE(lines.IsCardTrade());
    EXPECT_EQ(Utf8Lines(lines), (std::vector<std::string>{
                                    "현금승인",
                                    "[매장명] : SHOP ONE",
                                    "[사업자] : 1234567890",
                                    "[주  소] : SEOUL",
                                    "[대표자] : HONG",
                                    "[전  화] : 02-1234-5678",
                                    "[단말기ID] : 3148995292",
                                    kRule,
                                    "[카드번호] : 01012345678         ",
                                    "[거래일시] : 20261213141530",
                                    "[승인번호] : 30012345    ",
                                    kRule,
                                    "[금  액] : 50000원",
                                    "[세  금] : 4545원",
                                    "[봉사료] : 0원",
                                    "[비과세] : 0원",
                                    kRule,
                                    "[메세지] : APPROVED                        ",
                                    kRule,
                                }));
}

TEST(ReceiptLines, TitlesByTradeTypeAndNoReceiptForOtherTypes)
{
    // F types give card receipts of 23 lines and H types give cash receipts of 19. The cash
    // receipt lacks the card kind, installment, serial and merchant lines.
    const std::pair<const char*, const char*> titles[] = {
        {"F1", "카드승인"}, {"F2", "카드취소"}, {"H3", "현금승인"}, {"H4", "현금취소"}};
    for (const auto& [type, title] : titles) {
        STrade trade;
        trade.trdType = type;
        CReceiptLines lines;
        ASSERT_TRUE(lines.Format(Record(trade).c_str(), kInputs, kShop)) << type;
        EXPECT_EQ(CCp949::ToUtf8(lines.Lines().front()), title);
        EXPECT_EQ(lines.Lines().size(), type[0] == 'F' ? 23u : 19u) << type;
    }
    // Any other type, blanks included, makes `Format` return false and leaves no lines behind.
    for (const char* type : {"F3", "T1", "  "}) {
        STrade trade;
        trade.trdType = type;
        CReceiptLines lines;
        EXPECT_FALSE(lines.Format(Record(trade).c_str(), kInputs, kShop)) << type;
        EXPECT_TRUE(lines.Lines().empty());
    }
}

TEST(ReceiptLines, CardNumberEndsAtTheFirstEqualsSignAndShowsAtMost20)
{
    // With "=" as the first byte, the shown number is empty. Without an "=", at most 20 bytes
    // show.
    const std::pair<std::string, std::string> cases[] = {
        {"9409121234567890=2912", "9409121234567890"},
        {"12345=67890", "12345"},
        {std::string(40, '7'), std::string(20, '7')},  // no "=": the first 20
        {"=1234", ""},
    };
    for (const auto& [cardText, shown] : cases) {
        STrade trade;
        trade.cardText = cardText;
        CReceiptLines lines;
        ASSERT_TRUE(lines.Format(Record(trade).c_str(), kInputs, kShop));
        EXPECT_EQ(CCp949::ToUtf8(lines.Lines()[9]), "[카드번호] : " + shown) << cardText;
    }
}

TEST(ReceiptLines, TextsAreCutToTheirBytesWithoutSplittingAKoreanCharacter)
{
    SShopDetails shop = kShop;
    // A 20-byte cut would end on the first half of the tenth Korean character. That character is
    // dropped instead, leaving 19 bytes: "A" plus nine characters.
    shop.shopName = CCp949::FromUtf8("A가나다라마바사아자차카");  // 23 bytes: byte 20 is a first half
    // A 20-byte telephone is cut to its first 15 bytes, and the 3-digit installment to 2 digits.
    shop.telephone = "02-1234-5678-999-000";
    SReceiptInputs inputs = kInputs;
    inputs.installment = "123";
    CReceiptLines lines;
    ASSERT_TRUE(lines.Format(Record(STrade{}).c_str(), inputs, shop));
    EXPECT_EQ(CCp949::ToUtf8(lines.Lines()[1]), "[매장명] : A가나다라마바사아자");
    EXPECT_EQ(CCp949::ToUtf8(lines.Lines()[5]), "[전  화] : 02-1234-5678-99");
    EXPECT_EQ(CCp949::ToUtf8(lines.Lines()[13]), "[할  부] : 12개월");
}

TEST(ReceiptLines, ShopDetailsComeFromTheDownKey)
{
    CTempPrefix prefix;
    ASSERT_TRUE(CConfigStore::WriteProfileString("DOWN", "SHPNM", CCp949::FromUtf8("리바르 모의상점")));
    ASSERT_TRUE(CConfigStore::WriteProfileString("DOWN", "BSNNO", "1234567890"));
    // A SHPTEL stored under CONFIG is not read; the telephone comes only from DOWN and stays empty
    // here.
    ASSERT_TRUE(CConfigStore::WriteProfileString("CONFIG", "SHPTEL", "not this one"));
    const SShopDetails shop = SShopDetails::ReadFromDownKey();
    EXPECT_EQ(CCp949::ToUtf8(shop.shopName), "리바르 모의상점");
    EXPECT_EQ(shop.businessNumber, "1234567890");
    EXPECT_EQ(shop.telephone, "");
    EXPECT_EQ(shop.address, "");
}

// A card sale's receipt lines and the printer capture on the printer's port.
class ReceiptOnCapture : public testing::Test {
protected:
    // An ASSERT failing in SetUp ends the test, so no test body runs without the capture listening
    // or the lines formatted.
    void SetUp() override
    {
        std::string error;
        ASSERT_TRUE(printer.Start(kPort, error)) << error;
        ASSERT_TRUE(lines.Format(Record(STrade{}).c_str(), kInputs, kShop));
    }

    CTempPrefix prefix;
    CPrinterCapture printer;
    CReceiptLines lines;
};

TEST_F(ReceiptOnCapture, CardReceiptReachesThePrinterByteForByte)
{
    // A result of 0 means the receipt was written. The wait is only a bound on how long the
    // capture may take.
    ASSERT_EQ(CReceiptPrinter::PrintReceipt(kPort, lines), 0);
    ASSERT_TRUE(printer.WaitForReceipts(1, 10000));

    const std::string rule = "------------------------------------------\r\n";
    // The command bytes are split into separate literals because "d" is a hex digit: "\x1Bd" would
    // be read as one escape.
    const std::string expected =
        "\xC4\xAB\xB5\xE5\xBD\xC2\xC0\xCE\r\n"                       // 카드승인
        "[\xB8\xC5\xC0\xE5\xB8\xED] : SHOP ONE\r\n"                  // [매장명]
        "[\xBB\xE7\xBE\xF7\xC0\xDA] : 1234567890\r\n"                // [사업자]
        "[\xC1\xD6  \xBC\xD2] : SEOUL\r\n"                           // [주  소]
        "[\xB4\xEB\xC7\xA5\xC0\xDA] : HONG\r\n"                      // [대표자]
        "[\xC0\xFC  \xC8\xAD] : 02-1234-5678\r\n"                    // [전  화]
        "[\xB4\xDC\xB8\xBB\xB1\xE2" "ID] : 3148995292\r\n"           // [단말기ID]
        + rule +
        "[\xC4\xAB\xB5\xE5\xC1\xBE\xB7\xF9] : TESTCARD    \r\n"      // [카드종류]
        "[\xC4\xAB\xB5\xE5\xB9\xF8\xC8\xA3] : 9409121234567890\r\n"  // [카드번호]
        "[\xB0\xC5\xB7\xA1\xC0\xCF\xBD\xC3] : 20261213141530\r\n"    // [거래일시]
        "[\xBD\xC2\xC0\xCE\xB9\xF8\xC8\xA3] : 30012345    \r\n"      // [승인번호]
        + rule +
        "[\xC7\xD2  \xBA\xCE] : 03\xB0\xB3\xBF\xF9\r\n"              // [할  부] 개월
        "[\xB1\xDD  \xBE\xD7] : 50000\xBF\xF8\r\n"                   // [금  액] 원
        "[\xBC\xBC  \xB1\xDD] : 4545\xBF\xF8\r\n"                    // [세  금]
        "[\xBA\xC0\xBB\xE7\xB7\xE1] : 0\xBF\xF8\r\n"                 // [봉사료]
        "[\xBA\xF1\xB0\xFA\xBC\xBC] : 0\xBF\xF8\r\n"                 // [비과세]
        + rule +
        "[\xC0\xCF\xB7\xC3\xB9\xF8\xC8\xA3] : 000000123456\r\n"      // [일련번호]
        "[\xB0\xA1\xB8\xCD\xC1\xA1\xB9\xF8\xC8\xA3] : 0012345678      \r\n"  // [가맹점번호]
        "[\xB8\xDE\xBC\xBC\xC1\xF6] : APPROVED                        \r\n"  // [메세지]
        + rule +
        "\x1B" "d" "\x03" "\x1B" "i" "\x1B" "d" "\x03";              // feed 3, cut, feed 3
    // The whole byte stream is compared at once, so a missing or extra byte anywhere fails the
    // test.
    const CPrinterCapture::Bytes received = printer.Received();
    EXPECT_EQ(std::string(received.begin(), received.end()), expected);
}

TEST(ReceiptPrinter, PortThatCannotOpenOrIsOpenAlreadyGivesMinusOne)
{
    CTempPrefix prefix;
    CReceiptLines lines;
    ASSERT_TRUE(lines.Format(Record(STrade{}).c_str(), kInputs, kShop));
    // No capture is listening yet, so opening the port fails with -1.
    EXPECT_EQ(CReceiptPrinter::PrintReceipt(kPort, lines), -1) << "no such port";

    CPrinterCapture printer;
    std::string error;
    ASSERT_TRUE(printer.Start(kPort, error)) << error;
    // One printer object holds the port. A second `Open` on it, and the static `PrintReceipt`,
    // both get -1 until `Close` releases it.
    CReceiptPrinter first;
    ASSERT_EQ(first.Open(kPort, 9600), 0);
    EXPECT_EQ(first.Open(kPort, 9600), -1) << "open already";
    EXPECT_EQ(CReceiptPrinter::PrintReceipt(kPort, lines), -1) << "held by another printer object";
    first.Close();
    EXPECT_EQ(CReceiptPrinter::PrintReceipt(kPort, lines), 0);
}

TEST_F(ReceiptOnCapture, PrinterThatGoesAwayMidReceiptLosesTheRestQuietly)
{
    CReceiptPrinter receipt;
    ASSERT_EQ(receipt.Open(kPort, 9600), 0);
    receipt.PrintLine(lines.Lines()[0]);
    // Waits for the first line plus its CR LF, 2 bytes more than the line, before hanging up the
    // capture.
    ASSERT_TRUE(printer.WaitForBytes(lines.Lines()[0].size() + 2, 10000));
    printer.HangUp();
    // The remaining lines and `Finish` run against the vanished printer without an error being
    // checked. The capture keeps only what arrived before the hang-up.
    for (std::size_t i = 1; i < lines.Lines().size(); ++i)
        receipt.PrintLine(lines.Lines()[i]);
    receipt.Finish();
    receipt.Close();
    const CPrinterCapture::Bytes received = printer.Received();
    EXPECT_EQ(std::string(received.begin(), received.end()), lines.Lines()[0] + "\r\n");
}

}  // namespace
