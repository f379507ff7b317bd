// The card prompt shown offscreen against the simulated reader: what it shows and hands
// back, how every way of ending it leaves the reader, and readers that misbehave.
#include "engine/windows/CardPromptWindow.h"
#include "engine/windows/QtCardWindows.h"

#include "windows/WindowTest.h"

#include <cstring>
#include <functional>
#include <string>

namespace {

using namespace windowtest;

// A hex output block is filled with '0' characters to its full width.
std::string Zeros(std::size_t n) { return std::string(n, '0'); }

class CardPromptWindowTest : public WindowTest {
protected:
    // The driver in scope acts on the window from the routine's own event loop.
    EWindowResult Prompt(const char* type) { return m_windows.ShowCardPrompt(kPort, type, "50000", '0', '0', " ", m_out); }

    // m_out is not cleared between the cases of one test. A later expectation, such as an empty
    // block4Hex for cash IC after the credit case filled it, therefore holds only if the prompt
    // rewrites its outputs.
    CQtCardWindows m_windows;
    SCardOutputs m_out;
};

struct SCardCase {
    const char* name;
    const char* type;
    const char* card;   // readersim card
    const char* title;  // shown
    const char* message;
    // Checks the outputs for one card type after the prompt returned Ok.
    std::function<void(const SCardOutputs&)> check;
};

TEST_F(CardPromptWindowTest, CardDataEndsThePromptWithTheOutputsOfItsType)
{
    const SCardCase cases[] = {
        {"IC credit card", "01",
         R"({"kind": "credit", "identification": "RZ-ID-0001", "cardNumber": "941012******5678=2812",
             "keySerialHex": "FFFF9876543210E00001", "encDataHex": "A1", "chipDataHex": "9F26",
             "block9": "NINE", "pinCount": "01", "block10": "TEN", "delayMs": 300})",
         "[신용IC]", "카드를 삽입해주세요",
         [](const SCardOutputs& out) {
             // Text blocks are padded with spaces to a fixed width. Here that is 10 + 22 = 32
             // characters, block2 gets 21 + 19 = 40, and block9, block10 and each field get 16.
             EXPECT_EQ(std::string(out.block1), "RZ-ID-0001" + std::string(22, ' '));
             EXPECT_EQ(std::string(out.block2), "941012******5678=2812" + std::string(19, ' '));
             EXPECT_STREQ(out.block3Hex, "FFFF9876543210E00001");
             // Hex blocks are padded with '0': 2 + 94 = 96 characters for block4Hex, and 4 + 404 =
             // 408 for block5Hex.
             EXPECT_EQ(std::string(out.block4Hex), "A1" + Zeros(94));
             EXPECT_EQ(std::string(out.block5Hex), "9F26" + Zeros(404));
             EXPECT_STREQ(out.resultCode, "00");
             EXPECT_EQ(std::string(out.block9), "NINE" + std::string(12, ' '));
             EXPECT_EQ(std::string(out.block10), "TEN" + std::string(13, ' '));
             EXPECT_EQ(out.block4[0], 0);  // raw blocks only for the cash IC type
             EXPECT_EQ(out.fields[0][0], '\0');
         }},
        {"RF card answered after a prompt of the reader", "08",
         R"({"kind": "credit", "pinCount": "00", "prompt": true, "delayMs": 300})", "[RF]", "카드를 대주세요",
         [](const SCardOutputs& out) {
             EXPECT_EQ(std::string(out.block10), "01" + std::string(14, ' '));  // the prompt was answered
             EXPECT_EQ(std::strlen(out.block5Hex), 408u);
         }},
        {"chip failure of a union card", "02",
         R"({"kind": "fallback", "fields": ["F1", "F2", "F3", "F4", "F5"], "delayMs": 300})", "[은련IC]",
         "카드를 삽입해주세요",
         [](const SCardOutputs& out) {
             EXPECT_STREQ(out.resultCode, "01");
             EXPECT_EQ(std::string(out.fields[0]), "F1" + std::string(14, ' '));
             EXPECT_EQ(std::string(out.fields[4]), "F5" + std::string(14, ' '));
             // On the fallback result the hex key serial is 20 zeros rather than data.
             EXPECT_EQ(std::string(out.block3Hex), Zeros(20));
         }},
        {"cash IC card data", "03",
         R"({"kind": "cashic", "statuses": ["00"], "cashBlock1Hex": "C1C2", "cashBlock2Hex": "D1", "delayMs": 300})",
         "[현금IC]", "카드를 삽입해주세요",
         [](const SCardOutputs& out) {
             EXPECT_STREQ(out.resultCode, "00");
             EXPECT_EQ(out.block4[0], 0xC1);  // as received, not as hexadecimal text
             EXPECT_EQ(out.block4[1], 0xC2);
             EXPECT_EQ(out.block5[0], 0xD1);
             // For cash IC the hex text outputs stay empty, and the data is in the raw blocks.
             EXPECT_STREQ(out.block4Hex, "");
             EXPECT_STREQ(out.block5Hex, "");
         }},
        {"cash IC account list", "03",
         R"({"kind": "cashic", "accounts": ["110-123-456789", "220-987-654321", "", "", "", "", "", "", "", "LAST"],
             "delayMs": 300})",
         "[현금IC]", "카드를 삽입해주세요",
         [](const SCardOutputs& out) {
             // An account list is reported as result "10", with each account padded to 16
             // characters (here 14 + 2 spaces).
             EXPECT_STREQ(out.resultCode, "10");
             EXPECT_EQ(std::string(out.fields[0]), "110-123-456789  ");
             EXPECT_EQ(std::string(out.fields[1]), "220-987-654321  ");
             EXPECT_EQ(std::string(out.fields[9]), "LAST" + std::string(12, ' '));
         }},
        {"cash receipt", "09", R"({"kind": "msr", "delayMs": 300})", "[현금영수증]", "자진발급",
         [](const SCardOutputs& out) { EXPECT_STREQ(out.resultCode, "00"); }},
    };
    for (const SCardCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A scratch prefix for this case alone, set up before the popup setting and dropped at the
        // end of the iteration.
        CTempPrefix casePrefix;
        // "30" leaves the card time to arrive, while the ending cases below use "1" so that the
        // limit can end the prompt.
        SetPopup("30");
        StartReader(std::string(R"({"cards": [)") + c.card + "]}");
        // The driver is created before the blocking Prompt, and it records what the window showed.
        CWindowDriver driver;
        EXPECT_EQ(Prompt(c.type), EWindowResult::Ok);
        c.check(m_out);

        const CWindowDriver::SSeen& seen = driver.Seen();
        EXPECT_EQ(seen.caption, "ZEZER");
        EXPECT_EQ(seen.lines, (QStringList{Shown(c.title), Shown(c.message)}));
        EXPECT_EQ(seen.buttons, QStringList{Shown("취 소")});
        EXPECT_TRUE(seen.topmost);
        EXPECT_TRUE(seen.unclipped);

        // Frames() lists what the reader received, in order.
        const std::vector<Bytes> frames = Frames();
        ASSERT_GE(frames.size(), 2u);
        EXPECT_EQ(frames[0], (Bytes{0x02, 0x00, 0x04, 0xA0, 0x39, 0x39, 0x03, 0xA7}));  // the reset first
        EXPECT_EQ(Code(frames[1]), 0x10);
        // The card-read data starts with the type and then the amount padded with zeros to 10
        // digits, for example "01" + "0000050000".
        EXPECT_EQ(Data(frames[1]).substr(0, 12), std::string(c.type) + "0000050000");
        for (int code : CodesAfter(0x10))
            EXPECT_NE(code, kResetCode);  // a card that was read is not reset away
        // Whatever the outcome, the port must be free and no window worker may be left.
        EXPECT_TRUE(PortReleased());
        EXPECT_TRUE(WindowWorkers().empty());
        // Hanging up ends this simulated reader, so the next case starts its own.
        m_reader.HangUp();
    }
}

struct SEndingCase {
    const char* name;
    const char* popup;  // nullptr: no setting at all
    const char* card;
    std::function<void(CWindowDriver&)> drive;
};

TEST_F(CardPromptWindowTest, CancelTimeLimitAndReaderFailuresEndWithAResetBeforeThePortCloses)
{
    // The reader never answers this card, so only the driver, the time limit or a reader fault can
    // end the prompt.
    const char* silent = R"({"kind": "credit", "replace": "silence"})";
    // Three user actions, two time limits and five reader faults must all end the same way.
    const SEndingCase cases[] = {
        {"cancel button", "30", silent,
         [](CWindowDriver& d) { d.At(100, [](QDialog& w) { CWindowDriver::Click(w, "취 소"); }); }},
        {"Esc key", "30", silent,
         [](CWindowDriver& d) { d.At(100, [](QDialog& w) { CWindowDriver::Press(w, Qt::Key_Escape); }); }},
        {"close box", "30", silent, [](CWindowDriver& d) { d.At(100, [](QDialog& w) { w.close(); }); }},
        {"time limit", "1", silent, [](CWindowDriver&) {}},
        {"no time limit set: expires at once", nullptr, silent, [](CWindowDriver&) {}},
        {"reader refuses with NAK", "1", R"({"kind": "credit", "replace": "nak", "delayMs": 200})",
         [](CWindowDriver&) {}},
        {"reader cancels with ESC", "1", R"({"kind": "credit", "replace": "esc", "delayMs": 200})",
         [](CWindowDriver&) {}},
        {"broken frames", "1", R"({"kind": "credit", "badFrames": 3, "replace": "silence", "delayMs": 200})",
         [](CWindowDriver&) {}},
        {"garbage and a frame that never ends", "1",
         R"({"kind": "credit", "before": ["garbage", "hex:0200FF1101"], "replace": "silence", "delayMs": 200})",
         [](CWindowDriver&) {}},
        {"status flood", "1", R"({"kind": "credit", "statusFloodMs": 4000, "replace": "silence", "delayMs": 200})",
         [](CWindowDriver&) {}},
    };
    for (const SEndingCase& c : cases) {
        SCOPED_TRACE(c.name);
        CTempPrefix casePrefix;
        if (c.popup != nullptr)
            SetPopup(c.popup);
        StartReader(std::string(R"({"cards": [)") + c.card + "]}");
        CWindowDriver driver;
        c.drive(driver);
        EXPECT_EQ(Prompt("01"), EWindowResult::Cancelled);
        EXPECT_TRUE(c.popup == nullptr || driver.Seen().shown);  // a limit of 0 may end it before a look
        // The reset must be the last code after 0x10, sent before the port is released.
        EXPECT_TRUE(EndsWithResetAfter(0x10));
        EXPECT_TRUE(PortReleased());
        EXPECT_TRUE(WindowWorkers().empty());
        EXPECT_STREQ(m_out.resultCode, "");  // nothing handed back
        m_reader.HangUp();
    }
}

TEST_F(CardPromptWindowTest, ReaderHangingUpDuringTheWaitEndsWithTheTimeLimit)
{
    SetPopup("1");
    StartReader(R"({"cards": [{"kind": "credit", "replace": "silence"}]})");
    CWindowDriver driver;
    // Losing the reader at 150 does not end the wait. The prompt runs out its "1" limit, returns
    // Cancelled and leaves no worker behind.
    driver.At(150, [this](QDialog&) { m_reader.HangUp(); });
    EXPECT_EQ(Prompt("01"), EWindowResult::Cancelled);
    EXPECT_TRUE(WindowWorkers().empty());
}

TEST_F(CardPromptWindowTest, CardDataCompletingDuringACancelWins)
{
    SetPopup("30");
    StartReader(R"({"cards": [{"kind": "credit", "delayMs": 700}]})");
    CWindowDriver driver;
    // The cancel comes at once, yet the card answer due after 700 still wins: the result is Ok
    // with full outputs.
    driver.At(0, [](QDialog& w) { CWindowDriver::Click(w, "취 소"); });
    EXPECT_EQ(Prompt("01"), EWindowResult::Ok);
    EXPECT_STREQ(m_out.resultCode, "00");
    EXPECT_EQ(std::strlen(m_out.block5Hex), 408u);
    EXPECT_TRUE(CodesAfter(0x10).empty());  // no reset: the card was read
}

TEST_F(CardPromptWindowTest, ANakToTheCardReadLeavesTheWindowUpUntilItIsEnded)
{
    SetPopup("30");
    StartReader(R"({"cards": [{"kind": "credit", "replace": "nak", "delayMs": 200}]})");
    CWindowDriver driver;
    bool upAfterTheWorkerEnded = false;
    // When acts once its condition holds. Here that is after the reader's NAK ended the worker,
    // which shows the window is still up before Enter ends it.
    driver.When([] { return WindowWorkers().empty(); },
                [&](QDialog& w) {
                    upAfterTheWorkerEnded = w.isVisible();
                    CWindowDriver::Press(w, Qt::Key_Return);
                });
    EXPECT_EQ(Prompt("01"), EWindowResult::EndedOtherwise);  // Enter
    EXPECT_TRUE(upAfterTheWorkerEnded);
    EXPECT_TRUE(CodesAfter(0x10).empty());  // Enter closes the port without a reset
    EXPECT_TRUE(PortReleased());
}

TEST_F(CardPromptWindowTest, NoWindowWhenThePortTheResetOrTheCardReadFails)
{
    // A failure before the window maps to its own result for the port, the reset and the card
    // read, and nothing is shown.
    struct SCase {
        const char* name;
        const char* reader;  // nullptr: nothing on the port
        EWindowResult result;
    } cases[] = {
        {"no reader", nullptr, EWindowResult::PortNotOpened},
        {"reset refused", R"({"faults": [{"command": "A0", "times": 0, "reply": "nak"}]})", EWindowResult::ResetFailed},
        {"card read refused", R"({"faults": [{"command": "10", "times": 0, "reply": "nak"}]})", EWindowResult::StartFailed},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        CTempPrefix casePrefix;
        SetPopup("30");
        if (c.reader != nullptr)
            StartReader(c.reader);
        CWindowDriver driver;
        EXPECT_EQ(Prompt("01"), c.result);
        EXPECT_FALSE(driver.Seen().shown);
        // With no reader the port is never opened, so release is checked only when a reader ran.
        EXPECT_TRUE(c.reader == nullptr || PortReleased());
        m_reader.HangUp();
    }
}

TEST_F(CardPromptWindowTest, CashIcContinuationsAfterAccountAndPinKeepThePromptsOutputs)
{
    SetPopup("30");
    // The reader answers the account step with "02" and the PIN step with "00", in that order, and
    // sends the cash blocks E1 and E2.
    StartReader(R"({"cards": [{"kind": "cashic", "accounts": ["110-123-456789"], "statuses": ["02", "00"],
                               "cashBlock1Hex": "E1", "cashBlock2Hex": "E2", "delayMs": 300}]})");
    CWindowDriver driver;
    // The continuations need the prompt's "10" account-list answer first, and they keep writing
    // into the same m_out.
    ASSERT_EQ(Prompt("03"), EWindowResult::Ok);
    ASSERT_STREQ(m_out.resultCode, "10");
    // Copied, because each continuation rewrites m_out and block1 must come through both
    // unchanged.
    const std::string block1 = m_out.block1;

    const std::string account = "110-123-456789  ";
    // The account reaches the reader as the data of a 0x32 frame, the same 16-character text.
    EXPECT_EQ(m_windows.ContinueAfterAccount(kPort, "03", '0', account, m_out), EWindowResult::Ok);
    EXPECT_STREQ(m_out.resultCode, "02");  // PIN needed
    EXPECT_EQ(m_out.block4[0], 0xE1);
    EXPECT_EQ(m_out.block5[0], 0xE2);
    EXPECT_EQ(std::string(m_out.block1), block1);
    EXPECT_EQ(Code(Frames().back()), 0x32);
    EXPECT_EQ(Data(Frames().back()), account);

    // The PIN is sent in a 0x18 frame, padded with spaces to 6 characters.
    EXPECT_EQ(m_windows.ContinueAfterPin(kPort, "03", '0', "1234", m_out), EWindowResult::Ok);
    EXPECT_STREQ(m_out.resultCode, "00");
    EXPECT_EQ(Code(Frames().back()), 0x18);
    EXPECT_EQ(Data(Frames().back()), "1234  ");
    EXPECT_EQ(std::string(m_out.block1), block1);
    EXPECT_TRUE(PortReleased());
}

TEST_F(CardPromptWindowTest, ContinuationWithoutAnAnswerOrPortFails)
{
    // No reader has been started yet, so the port cannot be opened.
    EXPECT_EQ(m_windows.ContinueAfterPin(kPort, "03", '0', "123456", m_out), EWindowResult::PortNotOpened);
    // The reader never answers 0x18, so the continuation ends as EndedOtherwise and still releases
    // the port.
    StartReader(R"({"faults": [{"command": "18", "reply": "silence"}]})");
    EXPECT_EQ(m_windows.ContinueAfterPin(kPort, "03", '0', "123456", m_out), EWindowResult::EndedOtherwise);
    EXPECT_TRUE(PortReleased());
}

TEST_F(CardPromptWindowTest, ResetAfterCancelReachesTheReader)
{
    StartReader("{}");
    // With no prompt before it, the reset is the only command sent.
    m_windows.ResetReaderAfterCancel(kPort);
    EXPECT_EQ(Codes(), std::vector<int>{kResetCode});
    EXPECT_TRUE(PortReleased());
}

TEST(CardPromptTexts, EveryTypeHasItsTitleAndMessage)
{
    // Type "05" has an empty title but the insert message.
    const char* const table[][3] = {
        {"01", "[신용IC]", "카드를 삽입해주세요"},       {"02", "[은련IC]", "카드를 삽입해주세요"},
        {"03", "[현금IC]", "카드를 삽입해주세요"},       {"04", "[멤버쉽/포인트]", "카드를 읽혀주세요"},
        {"06", "[현금]", "카드리딩 또는 번호입력"},      {"07", "[IC오류 MSR]", "카드를 읽혀주세요"},
        {"08", "[RF]", "카드를 대주세요"},               {"09", "[현금영수증]", "자진발급"},
        {"10", "[은련IC오류 MSR]", "카드를 읽혀주세요"}, {"05", "", "카드를 삽입해주세요"},
    };
    for (const auto& row : table) {
        SCOPED_TRACE(row[0]);
        // The expected texts go through Cp949 so that they compare with what PromptText returns.
        EXPECT_EQ(CCardPromptWindow::PromptText(row[0]).title, Cp949(row[1]));
        EXPECT_EQ(CCardPromptWindow::PromptText(row[0]).message, Cp949(row[2]));
    }
}

}  // namespace
