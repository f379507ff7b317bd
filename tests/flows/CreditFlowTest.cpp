// The credit flow with scripted customer windows against the hostsim program, and the
// readersim program where the flow talks to the reader itself (the second generation).
#include "engine/api/RoderOZ.h"
#include "engine/api/TransactionWorkArea.h"
#include "engine/flows/CreditFlow.h"
#include "engine/flows/ReaderOps.h"
#include "platform/Cp949.h"
#include "support/ReadersimProcess.h"
#include "support/FlowHost.h"
#include "support/ScriptedWindows.h"
#include "support/TempPrefix.h"
#include "support/WorkAreaChecks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kReaderPort = 7;
constexpr int kPadPort = 8;
const std::string kNow = CFlowHost::kNow;

std::string Blanks(std::size_t n) { return std::string(n, ' '); }
// The record holds host text in CP949, so expected Korean text is converted from the UTF-8 literal
// before comparison.
std::string Cp949(const char* utf8) { return CCp949::FromUtf8(utf8); }

// Reads a scenario file kept under tools/ in the source tree given by RZ_SOURCE_DIR.
std::string ShippedScenario(const std::string& path)
{
    return CProgramRun::ReadFile(std::string(RZ_SOURCE_DIR "/tools/") + path);
}

// A chip card as the card prompt hands it back.
SScriptedCard ChipCard(const std::string& status = "00")
{
    // Each field lands in the approval request. The first 16 characters of identification start
    // certNo, and the first six of cardNumber become bin ("9410-1"). The 20 hex digits of
    // keySerialHex are sent as 10 raw bytes, encDataHex (96 characters) is sent as text, and
    // chipDataHex followed by a NUL fills the EMV field.
    SScriptedCard card;
    card.status = status;
    card.identification = "RZSIM-SECURE-READER-0001        ";
    card.cardNumber = "9410-12**-****-4321";
    card.keySerialHex = "0123456789ABCDEF0123";
    card.encDataHex = "A1B2C3D4A1B2C3D4A1B2C3D4A1B2C3D4A1B2C3D4A1B2C3D4A1B2C3D4A1B2C3D4A1B2C3D4A1B2C3D4A1B2C3D4A1B2C3D4";
    // Unlike the "20..." data below, this chip data makes the flow hand the host's answer back to
    // the reader afterwards (the second generation).
    card.chipDataHex = "9F2608C1C2C3C4C5C6C7C8";
    // Becomes signKey in the request once a signature is taken.
    card.block9 = "SIGNATUREKEY0001";
    // A blank block10 brings no PIN window; tests that want the CardPin window set it to "01"
    // followed by blanks.
    card.block10 = Blanks(16);
    return card;
}

// A chip card whose chip data needs no second generation ("20..."), for cases about
// what comes before the host.
SScriptedCard ChipCardWithoutSecondGeneration()
{
    SScriptedCard card = ChipCard();
    card.chipDataHex = "2000C1C2";
    return card;
}

// Sixteen raw bytes the CardPin window returns; the request carries them unchanged in the PIN
// field.
const std::string kPinBlock = "\x3A\x91\x5C\x07\xE2\x48\xB6\x1D\x73\x0F\xA5\x29\xC8\x64\x1B\xD0";
// Nine bytes with an embedded NUL and 0xFF, built with an explicit length so the NUL stays in. The
// request must carry all nine, and signLength reads "9   ".
const std::string kSignature("SIG\0\xFF" "DATA", 9);

// The approval request as the host must receive it, spelled out piece by piece; the
// defaults are those of the chip card above.
struct SApprovalBytes {
    std::string type = "F1";
    std::string certNo = "RZSIM-SECURE-REA##RIVARUVERO1009";
    std::string bin = "9410-1";
    std::string keySn = "\x01\x23\x45\x67\x89\xAB\xCD\xEF\x01\x23";
    std::string encData = ChipCard().encDataHex;
    std::string entry = "I";
    std::string amount = "000000051000";
    std::string service = "000000000";
    std::string tax = "000000000";
    std::string pin = Blanks(16);
    std::string orgAuNo = Blanks(12);
    std::string orgDate = Blanks(8);
    std::string reason = " ";
    std::string signKey = Blanks(16);
    std::string signFlag = "2";
    std::string signLength = Blanks(4);
    std::string signData = Blanks(1086);
    std::string taxFree = "000000000";
    // 408 bytes: the 22 hex characters, a NUL and 385 blanks.
    std::string emv = "9F2608C1C2C3C4C5C6C7C8" + std::string(1, '\0') + Blanks(408 - 23);
    std::string cardResult = "00";
    std::string receipt = Blanks(2);

    // With the default widths the pieces fall at fixed offsets, which the tests' substr calls rely
    // on. They are bin 97, encData 147, entry 243, installment "00" 244, pin 281, orgAuNo 379,
    // orgDate 391, reason 445, signature fields 459 to 1565, taxFree 1743, emv 1752, cardResult
    // 2160 and receipt 2254, followed by four blanks to 2259. A width change shifts every later
    // offset.
    std::string Bytes() const
    {
        return "A1TF" + type + "S3148995292" + kNow + "0000000001" + "RIVARUVERO          " + "    " + certNo + bin +
               Blanks(34) + keySn + encData + entry + "00" + amount + service + tax + "410" + "AA" + pin + Blanks(82) +
               orgAuNo + orgDate + "  " + Blanks(44) + reason + "01" + Blanks(11) + signKey + signFlag + signLength +
               signData + Blanks(177) + taxFree + emv + cardResult + Blanks(58) + Blanks(18) + Blanks(16) + receipt +
               Blanks(4) + Blanks(44) + "\r";
    }
    // The fields a signature on the pad puts in.
    SApprovalBytes& Signed()
    {
        // The signature key comes from the card's block9. Returning *this lets a test chain a
        // further change, as in Signed().pin = kPinBlock.
        signKey = "SIGNATUREKEY0001";
        signFlag = "1";
        signLength = "9   ";
        signData = kSignature + Blanks(1086 - kSignature.size());
        return *this;
    }
};

// One credit trade: scripted windows, a hostsim (unless there is no host), the flow's
// own host and reader objects, and an F1 of 51,000 won above a 50,000 limit with a pad.
struct SRig {
    // A trade of 51,000 with no service charge or tax against a no-signature limit of 50,000, so
    // the default case needs a signature.
    explicit SRig(const std::string& hostScenario = "", bool withHost = true) : host(hostScenario, withHost)
    {
        std::memset(record, ' ', sizeof(record));
        in.readerPort = kReaderPort;
        in.padPort = kPadPort;
        in.hostIp = "127.0.0.1";
        in.hostPort = host.Port();
        in.tradeCode = "F1";
        in.inputMode = "0";
        in.termId = "3148995292";
        in.mchData = "RIVARUVERO          ";
        in.entryMode = "I";
        in.installment = "00";
        in.amount = "000000051000";
        in.serviceCharge = "000000000";
        in.tax = "000000000";
        in.taxFree = "000000000";
        in.orgAuNo = " ";
        in.orgTradeDate = " ";
        in.receiptKind = " ";
        in.customerNo = " ";
        // One-space values where the trade carries no such data.
        in.extra1 = in.extra2 = in.extra3 = in.extra4 = " ";
        in.signFile = "./outfile.bmp";
        in.touchSign = 0;
        // Amount, service charge and tax are summed and compared with this limit; tax-free is not
        // counted.
        in.noCvmLimit = 50000;
    }

    // The scripted windows object serves as both window interfaces. readerOps is the flow's own
    // reader link, used for the second generation.
    int Run() { return CCreditFlow(windows, windows, host.trade, readerOps, work, in).Run(record); }
    std::vector<std::string> Requests() const { return host.Requests(); }
    std::string Record(std::size_t offset, std::size_t width) const { return std::string(record + offset, width); }
    // True when the flow wrote nothing into the 432-byte record.
    bool RecordUntouched() const { return std::string(record, sizeof(record)) == Blanks(sizeof(record)); }

    CTempPrefix prefix;
    CScriptedWindows windows;
    CFlowHost host;
    CReaderOps readerOps;
    CTransactionWorkArea work;
    SCreditRequest in;
    char record[432];
};

// Reader port 7, mode 01 and the total 0000051000.
const std::string kCardPrompt = "CardPrompt 7 01 0000051000 0 0 [ ]";

// The host scenario fills IssuerData with 596 '7' characters, and the chip frame carries them as
// 298 bytes of 0x77, one byte per hex pair.
TEST(CreditFlow, SaleAboveTheLimitTakesPinAndSignatureThenHandsTheAnswerToTheChip)
{
    SRig rig(R"({"default": {"fields": {"IssuerData": ")" + std::string(596, '7') + R"("}}})");
    CReadersimProcess reader(kReaderPort);
    ASSERT_TRUE(reader.Ready()) << reader.Output();
    SScriptedCard card = ChipCard();
    card.block10 = "01" + Blanks(14);
    rig.windows.cards = {card};
    // With block10 "01" the flow asks for the PIN through CardPin, which shows the masked card
    // number.
    rig.windows.cardPins = {{EWindowResult::Ok, kPinBlock}};
    rig.windows.signatures = {{EWindowResult::Ok, kSignature}};

    ASSERT_EQ(rig.Run(), RZ_OK);

    EXPECT_EQ(rig.windows.calls, (std::vector<std::string>{kCardPrompt, "CardPin [9410-12**-****-4321] 8 38400",
                                                           "PadSign 8 38400 51000 [./outfile.bmp]"}));
    SApprovalBytes expected;
    expected.Signed().pin = kPinBlock;
    const std::vector<std::string> requests = rig.Requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0], expected.Bytes());

    // The chip got the approval's date and time, the issuer data and "approved".
    const std::vector<CReadersimProcess::Bytes> frames = reader.Frames(1);
    ASSERT_EQ(frames.size(), 1u);
    const CReadersimProcess::Bytes& answer = frames[0];
    // The frame has four leading bytes, then 14 bytes of date and time (4 to 17), 298 bytes of
    // issuer data (18 to 315), and a two-character decision at 316.
    ASSERT_GE(answer.size(), 4u + 14 + 298 + 2);
    EXPECT_EQ(answer[3], 0x20);
    // The date and time are the same 14 characters the record holds at 89.
    EXPECT_EQ(std::string(answer.begin() + 4, answer.begin() + 18), rig.Record(89, 14));
    EXPECT_TRUE(std::all_of(answer.begin() + 18, answer.begin() + 316, [](std::uint8_t b) { return b == 0x77; }));
    // "00" tells the chip the sale was approved; a refused sale sends "01".
    EXPECT_EQ(std::string(answer.begin() + 316, answer.begin() + 318), "00");

    // The record: the host's answer, the card number text as the reader masked it.
    EXPECT_EQ(rig.Record(0, 7), "A1TFF1R");
    EXPECT_EQ(rig.Record(61, 4), "0000");
    EXPECT_EQ(rig.Record(77, 12), "30000001    ");
    // The answer message in CP949, padded to 32 bytes.
    EXPECT_EQ(rig.Record(103, 32), Cp949("정상승인") + Blanks(24));
    // The card number field takes the masked text from the card answer, padded to 40.
    EXPECT_EQ(rig.Record(135, 40), "9410-12**-****-4321" + Blanks(21));
    EXPECT_EQ(rig.Record(366, 1), "1");
    EXPECT_EQ(rig.Record(431, 1), " ");
    ExpectWorkAreaWiped(rig.work);
    // The reader link's saved second-generation card data is cleared as well.
    EXPECT_EQ(rig.readerOps.SecondGenerationFields().cardData[0], '\0');
}

// The total is amount plus service charge plus tax: 45,000 + 3,000 + 2,000 = 50,000 is at the
// limit and signs nothing (flag "2"), while 50,001 signs on the pad (flag "1"). Without a pad a
// touch screen signs, and with neither the flag is "0". Input mode 1 with a pad reads and signs in
// one PadReadSign on the reader port.
TEST(CreditFlow, SignatureRulesAroundTheNoSignatureLimit)
{
    struct SCase {
        const char* name;
        const char* amount;
        const char* serviceCharge;
        const char* tax;
        int padPort;
        const char* inputMode;
        int touchSign;
        std::vector<std::string> calls;
        std::string signFlag;
        bool signed_;
    };
    const std::string readSign = "PadReadSign 7 01 0000051000 1 [./outfile.bmp]";
    const std::string padSign = "PadSign 8 38400 51000 [./outfile.bmp]";
    const SCase cases[] = {
        {"total equal to the limit", "000000050000", "0", "0", kPadPort, "0", 0, {"CardPrompt 7 01 0000050000 0 0 [ ]"}, "2", false},
        {"service charge and tax count", "45000", "3000", "2000", kPadPort, "0", 0, {"CardPrompt 7 01 0000050000 0 0 [ ]"}, "2", false},
        {"one won above the limit", "50001", "0", "0", kPadPort, "0", 0,
         {"CardPrompt 7 01 0000050001 0 0 [ ]", "PadSign 8 38400 50001 [./outfile.bmp]"}, "1", true},
        {"amount, service charge and tax above", "50000", "500", "500", kPadPort, "0", 0,
         {"CardPrompt 7 01 0000051000 0 0 [ ]", padSign}, "1", true},
        {"touch screen without a pad", "51000", "0", "0", 0, "0", 1, {kCardPrompt, "TouchSign [./outfile.bmp]"}, "1", true},
        {"no pad, no touch screen", "51000", "0", "0", 0, "0", 0, {kCardPrompt}, "0", false},
        {"read and sign on the IC pad", "51000", "0", "0", kPadPort, "1", 0, {readSign}, "1", true},
        {"IC pad at the limit reads only", "50000", "0", "0", 0, "1", 0, {"CardPrompt 7 01 0000050000 0 0 [ ]"}, "2", false},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        SRig rig;
        rig.in.amount = c.amount;
        rig.in.serviceCharge = c.serviceCharge;
        rig.in.tax = c.tax;
        rig.in.taxFree = "9000"; // never part of the total
        rig.in.padPort = c.padPort;
        rig.in.inputMode = c.inputMode;
        rig.in.touchSign = c.touchSign;
        // Chip data without a second generation keeps the reader out of these cases.
        rig.windows.cards = {ChipCardWithoutSecondGeneration()};
        rig.windows.signatures = {{EWindowResult::Ok, kSignature}};

        EXPECT_EQ(rig.Run(), RZ_OK);
        EXPECT_EQ(rig.windows.calls, c.calls);
        const std::vector<std::string> requests = rig.Requests();
        ASSERT_EQ(requests.size(), 1u);
        SApprovalBytes sign;
        sign.signFlag = c.signFlag;
        if (c.signed_)
            sign.Signed();
        // The 1,107 bytes from 459: key 16, flag 1, length 4 and data 1,086.
        EXPECT_EQ(requests[0].substr(459, 1107), sign.signKey + sign.signFlag + sign.signLength + sign.signData);
    }
}

// Status "03" from the chip prompt makes the flow prompt again in mode 07 and take the stripe. The
// saved status goes out as the card result at 2160, and bin comes from the stripe number as
// "941012".
TEST(CreditFlow, ChipFailureReadsTheStripeAndSendsTheSavedReason)
{
    SRig rig; // no reader: a second generation would fail and send a cancel
    SScriptedCard stripe = ChipCard("00");
    stripe.cardNumber = "9410123456784321=2612";
    rig.windows.cards = {ChipCard("03"), stripe};
    // At the limit, so no signature window joins the calls.
    rig.in.amount = "000000050000";

    EXPECT_EQ(rig.Run(), RZ_OK);
    EXPECT_EQ(rig.windows.calls,
              (std::vector<std::string>{"CardPrompt 7 01 0000050000 0 0 [ ]", "CardPrompt 7 07 0000050000 0 0 [ ]"}));
    const std::vector<std::string> requests = rig.Requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].substr(2160, 2), "03");
    EXPECT_EQ(requests[0].substr(97, 6), "941012");
    EXPECT_EQ(rig.Record(61, 4), "0000");
}

// Status "09" brings a notice and the same mode-01 prompt again; the card result sent is then the
// second answer's "00".
TEST(CreditFlow, SwipedChipCardIsAskedForTheChipInTheSameMode)
{
    SRig rig;
    rig.windows.cards = {ChipCard("09"), ChipCardWithoutSecondGeneration()};
    rig.in.amount = "000000050000";

    EXPECT_EQ(rig.Run(), RZ_OK);
    EXPECT_EQ(rig.windows.calls,
              (std::vector<std::string>{"CardPrompt 7 01 0000050000 0 0 [ ]",
                                        "Notice [IC 카드 거래가 우선입니다] [IC 카드 거래를 시도하세요]",
                                        "CardPrompt 7 01 0000050000 0 0 [ ]"}));
    ASSERT_EQ(rig.Requests().size(), 1u);
    EXPECT_EQ(rig.Requests()[0].substr(2160, 2), "00");
}

// An F2 carries the original approval number and date at 379 and a blank reason byte at 445; the
// flow resets the reader on port 7 after the card prompt.
TEST(CreditFlow, CancelEndsWithTheReaderReset)
{
    SRig rig;
    rig.in.tradeCode = "F2";
    rig.in.amount = "000000050000";
    rig.in.orgAuNo = "30000001    ";
    rig.in.orgTradeDate = "20261211";
    rig.windows.cards = {ChipCard()};

    EXPECT_EQ(rig.Run(), RZ_OK);
    EXPECT_EQ(rig.windows.calls, (std::vector<std::string>{"CardPrompt 7 01 0000050000 0 0 [ ]", "Reset 7"}));
    const std::vector<std::string> requests = rig.Requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].substr(4, 2), "F2");
    EXPECT_EQ(requests[0].substr(379, 20), "30000001    20261211");
    EXPECT_EQ(requests[0].substr(445, 1), " ");
    EXPECT_EQ(rig.Record(4, 2), "F2");
}

// In an H3 keyed at the POS the customer number stands in for the card fields: bin "010123" is its
// first six characters and encData its ten digits. No window opens, and the chip and signature
// fields stay empty (flag "0").
TEST(CreditFlow, CashReceiptWithTheNumberTypedAtThePosReadsNoCard)
{
    SRig rig;
    rig.in.tradeCode = "H3";
    rig.in.entryMode = "K";
    rig.in.receiptKind = "1";
    rig.in.customerNo = "0101234567   ";
    rig.in.installment = " ";

    EXPECT_EQ(rig.Run(), RZ_OK);
    EXPECT_TRUE(rig.windows.calls.empty());
    SApprovalBytes expected;
    expected.type = "H3";
    expected.certNo = Blanks(32);
    expected.bin = "010123";
    expected.keySn = Blanks(10);
    expected.encData = "0101234567" + Blanks(86);
    expected.entry = "K";
    expected.pin = std::string(16, '\0'); // no card was read: the PIN field is empty
    expected.signFlag = "0";
    expected.emv = Blanks(408);
    expected.cardResult = Blanks(2);
    // Receipt kind "1" fills the first of the two receipt bytes.
    expected.receipt = "1 ";
    const std::vector<std::string> requests = rig.Requests();
    ASSERT_EQ(requests.size(), 1u);
    std::string bytes = expected.Bytes();
    bytes.replace(244, 2, "0 "); // the installment text " ", zero-filled as text
    EXPECT_EQ(requests[0], bytes);
    // The customer number takes the record's card number field.
    EXPECT_EQ(rig.Record(135, 40), "0101234567" + Blanks(30));
}

// With a pad the customer types the number there (entry K). Without a pad the card is read in mode
// 06, and an "=" within the first 20 bytes means S ("9410123456784321=2612" has it at index 16);
// at index 20 it stays K. Receipt kind 3 reads the card in mode 09 even with a pad.
TEST(CreditFlow, CashReceiptWithoutANumberAsksThePadOrReadsTheCard)
{
    struct SCase {
        const char* name;
        int padPort;
        const char* receiptKind;
        std::string cardNumber; // of the card read, when one is read
        std::vector<std::string> calls;
        std::string entryMode;
        std::string encData;
    };
    const SCase cases[] = {
        {"pad asks for the number", kPadPort, "1", "", {"CustomerNumber 8 38400"}, "K", "01098765432"},
        {"no pad: a swiped card", 0, "1", "9410123456784321=2612", {"CardPrompt 7 06 0000051000 0 0 [ ]"}, "S", ChipCard().encDataHex},
        {"no pad: a keyed card", 0, "1", "9410-12**-****-4321", {"CardPrompt 7 06 0000051000 0 0 [ ]"}, "K", ChipCard().encDataHex},
        {"\"=\" after the first 20 bytes", 0, "1", "01234567890123456789=", {"CardPrompt 7 06 0000051000 0 0 [ ]"}, "K", ChipCard().encDataHex},
        {"receipt kind 3 reads in mode 09", kPadPort, "3", "9410123456784321=2612", {"CardPrompt 7 09 0000051000 0 0 [ ]"}, "S", ChipCard().encDataHex},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        SRig rig;
        rig.in.tradeCode = "H3";
        rig.in.entryMode = "K";
        rig.in.padPort = c.padPort;
        rig.in.receiptKind = c.receiptKind;
        SScriptedCard card = ChipCard();
        card.cardNumber = c.cardNumber;
        rig.windows.cards = {card};
        rig.windows.customerNumbers = {{EWindowResult::Ok, "01098765432"}};

        EXPECT_EQ(rig.Run(), RZ_OK);
        EXPECT_EQ(rig.windows.calls, c.calls);
        const std::vector<std::string> requests = rig.Requests();
        ASSERT_EQ(requests.size(), 1u);
        EXPECT_EQ(requests[0].substr(243, 1), c.entryMode);
        // encData at 147 holds the typed number or the card's enc data, padded to 96.
        EXPECT_EQ(requests[0].substr(147, 96), c.encData + Blanks(96 - c.encData.size()));
    }
}

// P1 prompts in mode 04; T5 has no mode, so the prompt shows a blank there, and it is still sent
// as it stands.
TEST(CreditFlow, PointTradesAndOtherCodesReadInTheirModes)
{
    struct SCase {
        const char* tradeCode;
        std::string call;
        std::string tail; // bytes 2254 to 2259 of the request
        int result;
    };
    const SCase cases[] = {
        // One byte of each reserved one-byte field, never more.
        {"P1", "CardPrompt 7 04 0000051000 0 0 [ ]", "  " "1 3 ", RZ_OK},
        // Sent unchanged; the stand-in host knows no such trade and hangs up.
        {"T5", "CardPrompt 7  0000051000 0 0 [ ]", Blanks(6), RZ_HOST_TIMEOUT},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.tradeCode);
        SRig rig;
        rig.in.tradeCode = c.tradeCode;
        rig.in.extra2 = "1";
        rig.in.extra3 = "3";
        rig.windows.cards = {ChipCard()};

        EXPECT_EQ(rig.Run(), c.result);
        EXPECT_EQ(rig.windows.calls, std::vector<std::string>{c.call});
        const std::vector<std::string> requests = rig.Requests();
        ASSERT_EQ(requests.size(), 1u);
        EXPECT_EQ(requests[0].substr(4, 2), c.tradeCode);
        // Bytes 2254 to 2259 cover the two receipt bytes and four one-byte reserved fields, with
        // extra2 and extra3 set to "1" and "3" in both cases.
        EXPECT_EQ(requests[0].substr(2254, 6), c.tail);
        EXPECT_EQ(requests[0].substr(1752, 408), Blanks(408)); // chip data goes with F1 and F2 only
    }
}

// The shipped readersim scenario makes the chip decline what the host approved. The flow then
// sends one F2 network cancel and returns RZ_OK with answer P060.
TEST(CreditFlow, ChipThatRefusesAnApprovedSaleIsCancelledOnTheNetworkOnce)
{
    SRig rig(ShippedScenario("hostsim/scenario-network-cancel.json"));
    CReadersimProcess reader(kReaderPort, ShippedScenario("readersim/scenario-chip-declines.json"));
    ASSERT_TRUE(reader.Ready()) << reader.Output();
    SScriptedCard card = ChipCard();
    card.block10 = "01" + Blanks(14);
    rig.windows.cards = {card};
    rig.windows.cardPins = {{EWindowResult::Ok, kPinBlock}};
    rig.windows.signatures = {{EWindowResult::Ok, kSignature}};
    rig.in.amount = "000000050000";
    rig.in.serviceCharge = "000001000";
    rig.in.tax = "000005000";

    ASSERT_EQ(rig.Run(), RZ_OK);

    const std::vector<std::string> requests = rig.Requests();
    ASSERT_EQ(requests.size(), 2u);
    SApprovalBytes sale;
    sale.Signed().pin = kPinBlock;
    sale.amount = "000000050000";
    sale.service = "000001000";
    sale.tax = "000005000";
    // The cancel starts from the sale and keeps its PIN and signature fields. The total 50,000 +
    // 1,000 + 5,000 = 56,000 becomes the amount with service and tax zero. Enc data is blank, the
    // scenario host's approval number and date serve as the original, the reason is "3", and there
    // is no chip data or card result.
    SApprovalBytes cancel = sale;
    cancel.type = "F2";
    cancel.encData = Blanks(96);
    cancel.amount = "000000056000";
    cancel.service = cancel.tax = "000000000";
    cancel.orgAuNo = "77665544    ";
    cancel.orgDate = "20261211";
    cancel.reason = "3";
    cancel.emv = Blanks(408);
    cancel.cardResult = Blanks(2);
    sale.amount = "000000050000";
    EXPECT_EQ(requests[0], sale.Bytes());
    EXPECT_EQ(requests[1], cancel.Bytes());

    // The record holds the cancel's answer, code P060.
    EXPECT_EQ(rig.Record(61, 4), "P060");
    EXPECT_EQ(rig.Record(103, 32), Cp949("망상취소") + Blanks(24));
    EXPECT_EQ(rig.Record(135, 40), "9410-12**-****-4321" + Blanks(21));
    ExpectWorkAreaWiped(rig.work);
}

// A reader that accepts leaves one request. With no reader an approval is cancelled on the network
// (two requests, P060), while a refusal ends with RZ_PORT_NOT_OPENED and 8001 in the record. An
// unanswered cancel ends with RZ_HOST_TIMEOUT and an untouched record.
TEST(CreditFlow, WhatFollowsTheSecondGeneration)
{
    struct SCase {
        const char* name;
        const char* readerScenario; // nullptr: no reader on the port
        std::string hostScenario;
        std::size_t requests;
        int result;
        std::string answerCode;
    };
    const SCase cases[] = {
        {"chip accepts", "{}", "", 1, RZ_OK, "0000"},
        {"reader gone after an approval", nullptr, "", 2, RZ_OK, "P060"},
        {"chip refuses a refused sale", R"({"approval": {"decision": "1"}})", ShippedScenario("hostsim/scenario-refused.json"), 1, RZ_OK, "8001"},
        {"reader gone after a refusal", nullptr, ShippedScenario("hostsim/scenario-refused.json"), 1, RZ_PORT_NOT_OPENED, "8001"},
        {"cancel not answered", R"({"approval": {"decision": "1"}})",
         R"({"connections": [{}, {"fault": "close-before-response"}]})", 2, RZ_HOST_TIMEOUT, ""},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        SRig rig(c.hostScenario);
        // Created only for cases with a scenario; otherwise nothing listens on port 7.
        std::unique_ptr<CReadersimProcess> reader;
        if (c.readerScenario != nullptr)
            reader = std::make_unique<CReadersimProcess>(kReaderPort, c.readerScenario);
        rig.windows.cards = {ChipCard()};
        rig.in.amount = "000000050000";

        EXPECT_EQ(rig.Run(), c.result);
        EXPECT_EQ(rig.Requests().size(), c.requests);
        if (c.answerCode.empty()) {
            EXPECT_TRUE(rig.RecordUntouched());
        } else {
            EXPECT_EQ(rig.Record(61, 4), c.answerCode);
        }
        if (reader != nullptr) {
            // The chip hears "refused" for a refused sale.
            const auto frames = reader->Frames(1);
            ASSERT_EQ(frames.size(), 1u);
            ASSERT_GE(frames[0].size(), 318u);
            // "01" appears only where the host refused; every other case with a reader, the
            // unanswered cancel included, told the chip "00".
            EXPECT_EQ(std::string(frames[0].begin() + 316, frames[0].begin() + 318),
                      c.answerCode == "8001" ? "01" : "00");
        }
        ExpectWorkAreaWiped(rig.work);
    }
}

// Statuses "10" and "11" refuse the card right after the prompt, with no request and no record.
TEST(CreditFlow, CardsThatCannotBeUsedEndTheTradeBeforeTheHost)
{
    for (const char* status : {"10", "11"}) {
        SCOPED_TRACE(status);
        SRig rig;
        rig.windows.cards = {ChipCard(status)};
        EXPECT_EQ(rig.Run(), RZ_CARD_REFUSED);
        EXPECT_EQ(rig.windows.calls, std::vector<std::string>{kCardPrompt});
        EXPECT_TRUE(rig.Requests().empty());
        EXPECT_TRUE(rig.RecordUntouched());
        ExpectWorkAreaWiped(rig.work);
    }
}

// Every reader, window and host fault ends the trade with its code, resets the reader
// after a failed customer step, and leaves no card data behind.
TEST(CreditFlow, FaultsEndTheTradeWithTheirCode)
{
    // The defaults describe a card that needs a PIN and a signature (block10 "01", 51,000 above
    // the limit). requests defaults to 0 because reader and window faults end before the host.
    struct SCase {
        const char* name;
        EWindowResult read = EWindowResult::Ok;
        EWindowResult pin = EWindowResult::Ok;
        EWindowResult sign = EWindowResult::Ok;
        const char* amount = "000000051000";
        std::string hostScenario = "";
        bool hostListens = true;
        std::string identification = ChipCard().identification;
        int result = RZ_OK;
        bool reset = false;
        std::size_t requests = 0;
    };
    const std::string endless = ShippedScenario("hostsim/scenario-approval-no-end-mark.json");
    // Missing identification and a twelve-digit total (999,999,999,999 where the prompt carries
    // ten digits) both end as RZ_NOT_SENT with no request.
    const SCase cases[] = {
        {.name = "reader port", .read = EWindowResult::PortNotOpened, .result = RZ_PORT_NOT_OPENED},
        {.name = "reader reset", .read = EWindowResult::ResetFailed, .result = RZ_READER_FAILED},
        {.name = "card read not sent", .read = EWindowResult::StartFailed, .result = RZ_NOT_SENT},
        {.name = "prompt ended otherwise", .read = EWindowResult::EndedOtherwise, .result = RZ_REPLY_WRONG},
        {.name = "prompt cancelled", .read = EWindowResult::Cancelled, .result = RZ_CANCELLED},
        {.name = "PIN cancelled", .pin = EWindowResult::Cancelled, .result = RZ_CANCELLED, .reset = true},
        {.name = "PIN cancelled at the limit", .pin = EWindowResult::Cancelled, .amount = "000000050000",
         .result = RZ_CANCELLED, .reset = true},
        {.name = "PIN pad port", .pin = EWindowResult::PortNotOpened, .amount = "000000001000",
         .result = RZ_PORT_NOT_OPENED, .reset = true},
        {.name = "signature cancelled", .sign = EWindowResult::Cancelled, .result = RZ_CANCELLED, .reset = true},
        {.name = "nobody at the host", .hostListens = false, .result = RZ_HOST_ERROR},
        {.name = "host never ends the exchange", .hostScenario = endless, .result = RZ_HOST_TIMEOUT, .requests = 2},
        {.name = "host hangs up", .hostScenario = R"({"default": {"fault": "close-before-response"}})",
         .result = RZ_HOST_TIMEOUT, .requests = 1},
        {.name = "no identification block", .identification = "", .result = RZ_NOT_SENT},
        {.name = "total beyond ten digits", .amount = "999999999999", .result = RZ_NOT_SENT},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        SRig rig(c.hostScenario, c.hostListens);
        SScriptedCard card = ChipCard();
        card.result = c.read;
        // This makes the PIN window appear at any amount, even 1,000 in the PIN pad port case.
        card.block10 = "01" + Blanks(14);
        card.identification = c.identification;
        rig.windows.cards = {card};
        rig.windows.cardPins = {{c.pin, kPinBlock}};
        rig.windows.signatures = {{c.sign, kSignature}};
        rig.in.amount = c.amount;

        EXPECT_EQ(rig.Run(), c.result);
        EXPECT_EQ(!rig.windows.calls.empty() && rig.windows.calls.back() == "Reset 7", c.reset);
        EXPECT_EQ(rig.Requests().size(), c.requests);
        if (c.result != RZ_NOT_SENT) {
            EXPECT_TRUE(rig.RecordUntouched());
        }
        ExpectWorkAreaWiped(rig.work);
    }
}

// Without an identification the flow shows an error through the host's presenter and sends
// nothing, neither a request nor a frame to the reader on port 7.
TEST(CreditFlow, MissingIdentificationIsReportedAndNeverReachesTheChip)
{
    SRig rig;
    CReadersimProcess reader(kReaderPort);
    SScriptedCard card = ChipCard();
    card.identification = "";
    rig.windows.cards = {card};
    rig.in.amount = "000000050000";
    EXPECT_EQ(rig.Run(), RZ_NOT_SENT);
    EXPECT_EQ(rig.host.presenter.shown, std::vector<std::string>{"인증번호 오류"});
    EXPECT_TRUE(rig.Requests().empty());
    EXPECT_TRUE(reader.Frames().empty());
}

} // namespace
