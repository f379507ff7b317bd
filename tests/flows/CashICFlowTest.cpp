// The cash IC flow with scripted customer windows against the hostsim program.
#include "engine/api/RoderOZ.h"
#include "engine/api/TransactionWorkArea.h"
#include "engine/flows/CashICFlow.h"
#include "support/ProgramRun.h"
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

// The fixed time CFlowHost supplies; it appears in every expected request right after the terminal
// id, so requests can be compared byte for byte.
const std::string kNow = CFlowHost::kNow;
// What hostsim's "F8" answer hands the card read.
const std::string kCardReadValue = "01110-123-456789      0000000000";

std::string Blanks(std::size_t n) { return std::string(n, ' '); }

// A card's answer: its status, and for a ready card the two blocks the trade carries.
SScriptedCard CashCard(const std::string& status, const std::string& tag = "")
{
    SScriptedCard card;
    card.status = status;
    // Without a tag the two blocks keep SScriptedCard's defaults. With tag "X" they become
    // "CASHCARD-X" and "ENCRYPTED-X", which shows which card answer ended up in the trade.
    if (!tag.empty()) {
        card.cashBlock1 = "CASHCARD-" + tag;
        card.cashBlock2 = "ENCRYPTED-" + tag;
    }
    return card;
}

// Status "10" with two accounts, which the flow offers in the AccountSelection window on the pad.
SScriptedCard AccountList()
{
    SScriptedCard card = CashCard("10");
    card.fields = {"110-123-456789", "220-987-654321"};
    return card;
}

// The cash IC request as the host must receive it.
std::string CashRequest(const std::string& type, const std::string& cardField, const std::string& encData,
                        const std::string& option1, const std::string& option2, const std::string& orgDate,
                        const std::string& orgNo)
{
    // Fields in host order, with this rig's fixed amount of 51,000 and service charge of 1,000.
    // cardField must be 30 characters and encData 151: "CASHCARD-AFTER-PIN" (18) takes 12 blanks
    // and "ENCRYPTED-AFTER-PIN" (19) takes 132.
    return "A1TF" + type + "S3148995292" + kNow + "0000000001" + "RIVARUVERO          " + "    " + cardField +
           "000000051000" + "000001000" + "000000000" + "000000000" + "0000" + encData + option1 + option2 + " " +
           orgDate + orgNo + Blanks(50) + "\r";
}

// The F8 preparation has blank card fields, options "00" and "0", and no original trade. Every run
// that reaches the host sends it first, before any card window.
const std::string kPreparation = CashRequest("F8", Blanks(30), Blanks(151), "00", "0", Blanks(8), Blanks(13));

// One cash IC trade "F3" of 51,000 won with 1,000 service charge, on a reader and a pad.
struct SRig {
    // withHost false gives a hostsim that does not listen, for the no-host case. The record starts
    // as spaces so untouched bytes can be recognised.
    explicit SRig(const std::string& hostScenario = "", bool withHost = true) : host(hostScenario, withHost)
    {
        std::memset(record, ' ', sizeof(record));
        in.readerPort = 7;
        in.padPort = 8;
        in.hostIp = "127.0.0.1";
        in.hostPort = host.Port();
        in.tradeCode = "F3";
        in.inputMode = "0";
        in.termId = "3148995292";
        in.mchData = "RIVARUVERO          ";
        // For these inputs the F3 request carries option1 as "01" and option2 as "2".
        in.cashOption1 = "1";
        in.cashOption2 = "2";
        in.amount = "000000051000";
        in.serviceCharge = "000001000";
        in.tax = "000000000";
        in.taxFree = "000000000";
        // The original trade date and number go into the F3 only; the F8 leaves them blank.
        in.orgTradeDate = "20261211";
        in.orgTradeNo = "0000000012345";
    }

    // Builds a new flow for each call over the rig's windows, host link, work area and input; the
    // answer goes into record.
    int Run() { return CCashICFlow(windows, host.trade, work, in).Run(record); }
    std::vector<std::string> Requests() const { return host.Requests(); }
    std::string Record(std::size_t offset, std::size_t width) const { return std::string(record + offset, width); }

    CTempPrefix prefix;
    CScriptedWindows windows;
    CFlowHost host;
    CTransactionWorkArea work;
    SCashICRequest in;
    // 308 bytes; a host answer ends with "\r" in the last byte, at 307.
    char record[308];
};

// Reader port 7, mode 03 and the total 0000052000 (51,000 plus the 1,000 service charge); the
// bracketed text is the card read value from the F8 answer.
const std::string kCardPrompt = "CardPrompt 7 03 0000052000 0 1 [" + kCardReadValue + "]";

TEST(CashICFlow, AccountAndPinThenTheTradeWithTheLastCardAnswer)
{
    SRig rig;
    // Card answers are used in order. The list (status "10") leads to the account window, "02"
    // leads to the PIN window, and "00" ends the reads; its blocks go into the F3.
    rig.windows.cards = {AccountList(), CashCard("02", "AFTER-ACCOUNT"), CashCard("00", "AFTER-PIN")};
    // The chosen account keeps its padding to 16 characters and reaches ContinueAccount unchanged.
    rig.windows.accounts = {{EWindowResult::Ok, "220-987-654321  "}};
    rig.windows.pinEntries = {{EWindowResult::Ok, "123456"}};

    ASSERT_EQ(rig.Run(), RZ_OK);

    EXPECT_EQ(rig.windows.calls,
              (std::vector<std::string>{kCardPrompt, "AccountSelection 8 38400 [110-123-456789] [220-987-654321] 00",
                                        "ContinueAccount 7 03 0 [220-987-654321  ]", "PinEntry 8 38400",
                                        "ContinuePin 7 03 0 [123456]"}));
    const std::vector<std::string> requests = rig.Requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0], kPreparation);
    // Only the last card answer's blocks are sent; the earlier answers' tags never appear.
    EXPECT_EQ(requests[1], CashRequest("F3", "CASHCARD-AFTER-PIN" + Blanks(12), "ENCRYPTED-AFTER-PIN" + Blanks(132),
                                       "01", "2", "20261211", "0000000012345"));
    // The record is the trade's answer as the host sent it.
    EXPECT_EQ(rig.Record(0, 7), "A1TFF3R");
    // Answer code "0000"; the refused scenario puts "8001" here.
    EXPECT_EQ(rig.Record(61, 4), "0000");
    EXPECT_EQ(rig.Record(307, 1), "\r");
    // The work area holds no card data once the run returns.
    ExpectWorkAreaWiped(rig.work);
}

// The first answer "02" asks for the PIN. Each of "04" to "07" after a wrong PIN brings a notice
// with 4, 3, 2, then 1 tries left and another PIN window, and "08" ends the flow with
// RZ_CARD_REFUSED. Six card answers feed one prompt and five PIN confirmations.
TEST(CashICFlow, WrongPinsAreAnnouncedUntilTheCardGivesUp)
{
    SRig rig;
    rig.windows.cards = {CashCard("02"), CashCard("04"), CashCard("05"), CashCard("06"), CashCard("07"), CashCard("08")};
    rig.windows.pinEntries.assign(5, {EWindowResult::Ok, "000000"});

    EXPECT_EQ(rig.Run(), RZ_CARD_REFUSED);

    std::vector<std::string> expected = {kCardPrompt, "PinEntry 8 38400", "ContinuePin 7 03 0 [000000]"};
    for (const char* left : {"4", "3", "2", "1"}) {
        expected.push_back(std::string("Notice [비밀번호 오류] [비빌번호 입력횟수 ") + left + "회 남았습니다]");
        expected.push_back("PinEntry 8 38400");
        expected.push_back("ContinuePin 7 03 0 [000000]");
    }
    EXPECT_EQ(rig.windows.calls, expected);
    // The refusal comes before the trade, so only the preparation is sent and the record holds its
    // F8 answer.
    EXPECT_EQ(rig.Requests(), std::vector<std::string>{kPreparation});
    EXPECT_EQ(rig.Record(4, 2), "F8");
    ExpectWorkAreaWiped(rig.work);
}

// Mode 2 only reads and never sends F3. Mode 1 sends it only for a ready card ("00") and refuses
// one asking for a PIN. Status "01" is refused, and an unknown status ends without a trade. No
// case opens a window beyond the card prompt.
TEST(CashICFlow, InputModeAndStatusDecideWhetherTheTradeIsSent)
{
    struct SCase {
        const char* name;
        const char* inputMode;
        std::string status;
        int result;
        std::string recordType; // the answer in the record
    };
    const SCase cases[] = {
        {"mode 2 reads only", "2", "00", RZ_OK, "F8"},
        {"mode 2 reads a card that asks for its PIN", "2", "02", RZ_OK, "F8"},
        {"mode 1 with a ready card", "1", "00", RZ_OK, "F3"},
        {"mode 1 with a card asking for its PIN", "1", "02", RZ_CARD_REFUSED, "F8"},
        {"card that cannot be used", "0", "01", RZ_CARD_REFUSED, "F8"},
        {"status the flow has no answer for", "0", "99", RZ_OK, "F8"},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        SRig rig;
        rig.in.inputMode = c.inputMode;
        rig.windows.cards = {CashCard(c.status, "READ")};

        EXPECT_EQ(rig.Run(), c.result);
        EXPECT_EQ(rig.windows.calls, std::vector<std::string>{kCardPrompt});
        // An F3 follows the preparation only in the case whose record type is F3.
        EXPECT_EQ(rig.Requests().size(), c.recordType == "F3" ? 2u : 1u);
        EXPECT_EQ(rig.Record(4, 2), c.recordType);
        ExpectWorkAreaWiped(rig.work);
    }
}

TEST(CashICFlow, RefusedPreparationEndsWithItsAnswer)
{
    // The shipped refused scenario answers the F8 with "8001". The flow stops there with RZ_OK,
    // shows no window, and leaves the refusal in the record.
    SRig rig(CProgramRun::ReadFile(RZ_SOURCE_DIR "/tools/hostsim/scenario-refused.json"));
    EXPECT_EQ(rig.Run(), RZ_OK);
    EXPECT_TRUE(rig.windows.calls.empty());
    EXPECT_EQ(rig.Requests(), std::vector<std::string>{kPreparation});
    EXPECT_EQ(rig.Record(0, 7), "A1TFF8R");
    EXPECT_EQ(rig.Record(61, 4), "8001");
}

// Every reader, window and host fault ends the trade with its code; a cancelled pad
// window resets the reader; no card data is left behind.
TEST(CashICFlow, FaultsEndTheTradeWithTheirCode)
{
    // Designated initializers must follow declaration order; fields left out keep these defaults,
    // so requests is 1 (the preparation alone) unless a case says otherwise.
    struct SCase {
        const char* name;
        std::string hostScenario = "";
        bool hostListens = true;
        EWindowResult read = EWindowResult::Ok;
        EWindowResult account = EWindowResult::Ok;
        EWindowResult pin = EWindowResult::Ok;
        EWindowResult afterPin = EWindowResult::Ok;
        int result = RZ_OK;
        bool reset = false;
        std::size_t requests = 1;
    };
    const SCase cases[] = {
        {.name = "nobody at the host", .hostListens = false, .result = RZ_HOST_ERROR, .requests = 0},
        {.name = "preparation never ended", .hostScenario = R"({"types": {"F8": {"fault": "no-end-mark"}}})",
         .result = RZ_HOST_TIMEOUT},
        {.name = "preparation hung up", .hostScenario = R"({"types": {"F8": {"fault": "close-before-response"}}})",
         .result = RZ_HOST_ERROR},
        {.name = "trade hung up", .hostScenario = R"({"types": {"F3": {"fault": "close-before-response"}}})",
         .result = RZ_HOST_ERROR, .requests = 2},
        {.name = "reader port", .read = EWindowResult::PortNotOpened, .result = RZ_PORT_NOT_OPENED},
        {.name = "card prompt cancelled", .read = EWindowResult::Cancelled, .result = RZ_CANCELLED},
        {.name = "account cancelled", .account = EWindowResult::Cancelled, .result = RZ_CANCELLED, .reset = true},
        {.name = "account ended by Enter", .account = EWindowResult::EndedOtherwise, .result = RZ_REPLY_WRONG},
        {.name = "PIN cancelled", .pin = EWindowResult::Cancelled, .result = RZ_CANCELLED, .reset = true},
        {.name = "PIN pad port", .pin = EWindowResult::ResetFailed, .result = RZ_READER_FAILED},
        {.name = "card silent after the PIN", .afterPin = EWindowResult::EndedOtherwise, .result = RZ_REPLY_WRONG},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        SRig rig(c.hostScenario, c.hostListens);
        // The case's read result fails the first prompt, and its afterPin result fails the card
        // answer that follows the PIN; the account and PIN windows take the case's results.
        SScriptedCard list = AccountList();
        list.result = c.read;
        SScriptedCard ready = CashCard("00", "READY");
        ready.result = c.afterPin;
        rig.windows.cards = {list, CashCard("02", "ASKS-PIN"), ready};
        rig.windows.accounts = {{c.account, "110-123-456789  "}};
        rig.windows.pinEntries = {{c.pin, "123456"}};

        EXPECT_EQ(rig.Run(), c.result);
        // Only cancelled pad windows leave "Reset 7", the reader port, as the last call.
        EXPECT_EQ(!rig.windows.calls.empty() && rig.windows.calls.back() == "Reset 7", c.reset);
        EXPECT_EQ(rig.Requests().size(), c.requests);
        ExpectWorkAreaWiped(rig.work);
    }
}

} // namespace
