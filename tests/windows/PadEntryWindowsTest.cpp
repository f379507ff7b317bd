// The PIN, customer number, card PIN and account windows shown offscreen against the
// simulated reader: answers from the pad and from the PC, every way of ending them, and
// readers that misbehave while the customer is asked.
#include "engine/windows/QtCardWindows.h"

#include "windows/WindowTest.h"

#include <array>
#include <cstring>
#include <functional>
#include <string>

namespace {

using namespace windowtest;

// Tests the four entry windows of CQtCardWindows (PIN, customer number, card PIN and account
// selection), called through the CCardWindows interface against a simulated reader. Show() presets
// the output to 0xEE bytes and the PIN count to 99, so a test can tell what a window wrote.
// Scenario() and StartCode() map each window to its simulated answer list and to the command that
// starts it on the pad. The tests check the result, the answer bytes, the command codes received,
// the dialog's texts and buttons, and that port and worker are released, also when the reader
// misbehaves or goes away.
constexpr int kBaud = 38400;
// Separator byte 0x1C that follows each pad text line and each account.
const std::string kFs = "\x1C";

// The four pad lines of the PIN request, each 16 bytes in CP949 (7 Hangul and 2 spaces, 6 and 4, 3
// and 10, then 8 Hangul) and each followed by kFs; the card PIN request ends with the same lines.
std::string PinPadLines()
{
    return Cp949(" 고객비밀번호를 ") + kFs + Cp949("  입력해주세요  ") + kFs + Cp949("     처리중     ") + kFs
        + Cp949("잠시만기다리세요") + kFs;
}

enum class EWindow { Pin, Number, CardPin, Account };

// Label for SCOPED_TRACE, so a failing looped case names its window.
const char* Name(EWindow window)
{
    switch (window) {
    case EWindow::Pin: return "PIN";
    case EWindow::Number: return "customer number";
    case EWindow::CardPin: return "card PIN";
    case EWindow::Account: return "account";
    }
    return "";
}

class PadEntryWindowsTest : public WindowTest {
protected:
    // Shows `window` through the flows' interface; its answer goes to m_answer (and
    // m_entered for the PIN). The driver in scope acts on it.
    EWindowResult Show(EWindow window)
    {
        // 0xEE marks bytes the window did not write, and 99 a count it did not set; the account
        // case that ends otherwise expects its 16 bytes still 0xEE.
        m_answer.fill('\xEE');
        m_entered = 99;
        // Called through the CCardWindows reference the flows hold, not through the concrete type.
        CCardWindows& windows = m_windows;
        switch (window) {
        case EWindow::Pin:
            return windows.ShowPinEntry(kPort, kBaud, m_answer, m_entered);
        case EWindow::Number:
            return windows.ShowCustomerNumberEntry(kPort, kBaud, m_answer);
        case EWindow::CardPin:
            // Only the first 16 bytes of m_answer are handed over for the card PIN and the
            // account, as the span type requires.
            return windows.ShowCardPinEntry("1*2=9", kPort, kBaud, std::span<char, 16>(m_answer.data(), 16));
        case EWindow::Account:
            return windows.ShowAccountSelection(kPort, kBaud, m_accounts, "00", std::span<char, 16>(m_answer.data(), 16));
        }
        // Reached only for a value outside the four enumerators.
        ADD_FAILURE() << "no such window";
        return EWindowResult::Cancelled;
    }
    // Raw bytes including zeros, so padding after an answer is compared too.
    std::string Answer(std::size_t n) const { return std::string(m_answer.data(), n); }

    // The readersim list that answers `window`.
    static std::string Scenario(EWindow window, const std::string& answer)
    {
        switch (window) {
        case EWindow::Pin: return R"({"pinEntries": [)" + answer + "]}";
        case EWindow::Number: return R"({"customerNumbers": [)" + answer + "]}";
        case EWindow::CardPin: return R"({"cardPins": [)" + answer + "]}";
        case EWindow::Account: return R"({"accountChoices": [)" + answer + "]}";
        }
        return "{}";
    }
    // The command that starts each window on the pad: 0xA4 for the card PIN, 0xC3 for the account
    // choice, and 0xA3 for both the PIN and the customer number.
    static int StartCode(EWindow window)
    {
        return window == EWindow::CardPin ? 0xA4 : window == EWindow::Account ? 0xC3 : 0xA3;
    }

    // Zeros the ten 17-byte account rows and sets two of them; the second, at 16 characters, fills
    // its row up to the terminator, and the zero rows become empty fields in the account request.
    void SetUp() override
    {
        WindowTest::SetUp();
        std::memset(m_accounts, 0, sizeof(m_accounts));
        std::strcpy(m_accounts[0], "110-123-456789");
        std::strcpy(m_accounts[1], "220-987-6543210X");
    }

    CQtCardWindows m_windows;
    std::array<char, 40> m_answer{};
    std::size_t m_entered = 0;
    char m_accounts[10][17];
};

TEST_F(PadEntryWindowsTest, PinOfFourBytesFromThePad)
{
    SetPopup("30");
    StartReader(R"({"pinEntries": [{"text": "9876", "delayMs": 300}]})");
    CWindowDriver driver;
    EXPECT_EQ(Show(EWindow::Pin), EWindowResult::Ok);
    EXPECT_EQ(m_entered, 4u);
    EXPECT_EQ(Answer(4), "9876");

    const std::vector<Bytes> frames = Frames();
    // A reset, the PIN start and a closing reset, so frames[1] is the 0xA3 request whose text is
    // checked next.
    ASSERT_EQ(Codes(), (std::vector<int>{kResetCode, 0xA3, kResetCode}));
    EXPECT_EQ(Data(frames[1]), "013" + PinPadLines() + "03");
    EXPECT_EQ(driver.Seen().caption, "ZEZER");
    EXPECT_EQ(driver.Seen().lines, QStringList{Shown("비밀번호를 입력해주세요")});
    EXPECT_EQ(driver.Seen().buttons, QStringList{Shown("취 소")});
    EXPECT_TRUE(driver.Seen().topmost);
    EXPECT_TRUE(driver.Seen().unclipped);
    EXPECT_TRUE(PortReleased());
    EXPECT_TRUE(WindowWorkers().empty());
}

TEST_F(PadEntryWindowsTest, PinWithoutAKeyEndsWithThePopupLimitAndAReset)
{
    // With a popup limit of "1" and a pad that never sends the PIN, the window ends Cancelled,
    // sets no count and resets after the start.
    SetPopup("1");
    StartReader(R"({"pinEntries": [{"text": "1234", "replace": "silence"}]})");
    CWindowDriver driver;
    EXPECT_EQ(Show(EWindow::Pin), EWindowResult::Cancelled);
    EXPECT_EQ(m_entered, 0u);
    EXPECT_TRUE(EndsWithResetAfter(0xA3));
    EXPECT_TRUE(PortReleased());
}

TEST_F(PadEntryWindowsTest, CustomerNumberFromThePadComesWithZerosAfterIt)
{
    StartReader(R"({"customerNumbers": [{"text": "01012345678", "delayMs": 300}]})");
    CWindowDriver driver;
    EXPECT_EQ(Show(EWindow::Number), EWindowResult::Ok);
    // The 11 digits are followed by 29 zeros, so all 40 output bytes are written.
    EXPECT_EQ(Answer(40), "01012345678" + std::string(29, '\0'));
    EXPECT_EQ(Data(Frames()[1]).substr(0, 3), "113");  // kind "1": identification number
    EXPECT_EQ(Data(Frames()[1]).substr(3, 16), Cp949(" 고객식별번호를 "));
    EXPECT_EQ(driver.Seen().lines, QStringList{Shown("고객번호를 입력해주세요")});
    EXPECT_EQ(driver.Seen().buttons, (QStringList{Shown("확 인"), Shown("취 소")}));
    EXPECT_TRUE(EndsWithResetAfter(0xA3));
}

TEST_F(PadEntryWindowsTest, CustomerNumberTypedOnThePcWhileThePadWaits)
{
    struct SCase {
        const char* name;
        QString typed;
        bool byButton;  // otherwise Enter
        std::string expected;
    } cases[] = {
        {"ten digits and the confirm button", "0101234567", true, "0101234567"},
        {"fifteen digits and Enter: the field takes thirteen", "010123456789012", false, "0101234567890"},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        CTempPrefix casePrefix;
        SetPopup("1");  // not this window's limit: it has none
        StartReader(R"({"customerNumbers": [{"text": "01099998888", "replace": "silence"}]})");
        CWindowDriver driver;
        // The driver types on the PC while the pad stays silent, then confirms by button or by
        // Enter; the second case shows the field keeps 13 of 15 digits.
        driver.At(1500, [&](QDialog& w) {
            CWindowDriver::Type(w, c.typed);
            if (c.byButton) {
                CWindowDriver::Click(w, "확 인");
            } else {
                EXPECT_EQ(w.focusWidget(), w.findChild<QLineEdit*>());  // Enter goes through the field
                CWindowDriver::Press(w, Qt::Key_Return);
            }
        });
        EXPECT_EQ(Show(EWindow::Number), EWindowResult::Ok);
        EXPECT_EQ(Answer(40), c.expected + std::string(40 - c.expected.size(), '\0'));
        EXPECT_TRUE(EndsWithResetAfter(0xA3));
        EXPECT_TRUE(WindowWorkers().empty());
        // Drops this case's reader before the next case starts its own.
        m_reader.HangUp();
    }
}

TEST_F(PadEntryWindowsTest, CardPinBlockForTheCardNumber)
{
    StartReader(R"({"cardPins": [{"pinBlockHex": "00112233445566778899AABBCCDDEEFF", "delayMs": 300}]})");
    CWindowDriver driver;
    EXPECT_EQ(Show(EWindow::CardPin), EWindowResult::Ok);
    // The 32 hex digits of the scenario arrive as 16 raw bytes.
    EXPECT_EQ(std::string(m_answer.data(), 16),
              std::string("\x00\x11\x22\x33\x44\x55\x66\x77\x88\x99\xAA\xBB\xCC\xDD\xEE\xFF", 16));
    ASSERT_EQ(Codes(), (std::vector<int>{kResetCode, 0xA4, kResetCode}));
    const std::string request = Data(Frames()[1]);
    EXPECT_EQ(request.substr(0, 4), "102" + kFs);  // the number up to "=", "*" sent as "0"
    EXPECT_EQ(request.substr(26), PinPadLines() + "03");
    EXPECT_EQ(driver.Seen().lines, QStringList{Shown("비밀번호를 입력해주세요")});
}

TEST_F(PadEntryWindowsTest, AccountChosenOnThePadWithoutAResetBeforeTheChoice)
{
    StartReader(R"({"accountChoices": [{"account": "ACCOUNT-0000-016", "delayMs": 300}]})");
    CWindowDriver driver;
    EXPECT_EQ(Show(EWindow::Account), EWindowResult::Ok);
    EXPECT_EQ(Answer(16), "ACCOUNT-0000-016");
    // The account window starts with 0xC3 directly and resets only at the end.
    ASSERT_EQ(Codes(), (std::vector<int>{0xC3, kResetCode}));
    // The title line, the two accounts, 8 more separators for the 8 empty rows of the ten, then
    // the "00" passed to ShowAccountSelection.
    EXPECT_EQ(Data(Frames()[0]),
              Cp949("< 계좌선택 >    ") + kFs + "110-123-456789" + kFs + "220-987-6543210X" + kFs
                  + std::string(8, '\x1C') + "00");
    EXPECT_EQ(driver.Seen().lines, QStringList{Shown("계좌번호를 선택하세요")});
}

TEST_F(PadEntryWindowsTest, ConfirmingOnThePcBeforeThePadAnswered)
{
    struct SCase {
        EWindow window;
        EWindowResult result;
        bool resets;
        std::string answer;  // what the output then holds
    } cases[] = {
        {EWindow::Pin, EWindowResult::Ok, true, std::string(40, '\0')},
        {EWindow::CardPin, EWindowResult::Ok, true, std::string(16, '\0')},
        {EWindow::Account, EWindowResult::EndedOtherwise, false, std::string(16, '\xEE')},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(Name(c.window));
        CTempPrefix casePrefix;
        SetPopup("30");
        StartReader(Scenario(c.window, R"({"replace": "silence"})"));
        CWindowDriver driver;
        // Enter confirms before the silent pad answers. The PIN and card PIN end Ok with zeroed
        // outputs and a reset, while the account ends EndedOtherwise, leaves its output untouched
        // and has 0xC3 as the last command.
        driver.At(200, [](QDialog& w) { CWindowDriver::Press(w, Qt::Key_Enter); });
        EXPECT_EQ(Show(c.window), c.result);
        EXPECT_EQ(Answer(c.answer.size()), c.answer);
        if (c.resets) {
            EXPECT_TRUE(EndsWithResetAfter(StartCode(c.window)));
        } else {
            EXPECT_EQ(Codes().back(), StartCode(c.window));  // the port closes without a reset
        }
        EXPECT_TRUE(PortReleased());
        m_reader.HangUp();
    }
}

TEST_F(PadEntryWindowsTest, AReaderErrorWhileWaitingEndsTheWaitExceptForThePin)
{
    // An EOT comes first, then the answer: the PIN window asks again and takes it; the
    // others stop listening and stay up until the customer cancels.
    const std::pair<EWindow, const char*> cases[] = {
        {EWindow::Pin, R"({"text": "4321", "before": ["hex:0200020403 05"], "delayMs": 300})"},
        {EWindow::Number, R"({"text": "4321", "before": ["hex:0200020403 05"], "delayMs": 300})"},
        {EWindow::CardPin, R"({"before": ["hex:0200020403 05"], "delayMs": 300})"},
        {EWindow::Account, R"({"before": ["hex:0200020403 05"], "delayMs": 300})"},
    };
    for (const auto& [window, answer] : cases) {
        SCOPED_TRACE(Name(window));
        CTempPrefix casePrefix;
        SetPopup("30");
        StartReader(Scenario(window, answer));
        CWindowDriver driver;
        bool upAfterTheWorkerEnded = false;
        // Acts once no worker thread is left: for the three windows other than the PIN, the dialog
        // is expected still visible then, and the click cancels it.
        driver.When([] { return WindowWorkers().empty(); },
                    [&](QDialog& w) {
                        upAfterTheWorkerEnded = w.isVisible();
                        CWindowDriver::Click(w, "취 소");
                    });
        if (window == EWindow::Pin) {
            EXPECT_EQ(Show(window), EWindowResult::Ok);
            EXPECT_EQ(Answer(m_entered), "4321");
        } else {
            EXPECT_EQ(Show(window), EWindowResult::Cancelled);
            EXPECT_TRUE(upAfterTheWorkerEnded);
        }
        EXPECT_TRUE(EndsWithResetAfter(StartCode(window)));
        m_reader.HangUp();
    }
}

TEST_F(PadEntryWindowsTest, NoWindowWhenThePortTheResetOrTheStartFails)
{
    struct SCase {
        EWindow window;
        const char* fault;  // nullptr: nothing on the port
        EWindowResult result;
    } cases[] = {
        {EWindow::Pin, nullptr, EWindowResult::ResetFailed},  // the PIN window does not test the open
        {EWindow::Number, nullptr, EWindowResult::PortNotOpened},
        {EWindow::CardPin, nullptr, EWindowResult::PortNotOpened},
        {EWindow::Account, nullptr, EWindowResult::PortNotOpened},
        {EWindow::Number, R"({"command": "A0", "times": 0, "reply": "nak"})", EWindowResult::ResetFailed},
        {EWindow::CardPin, R"({"command": "A0", "times": 0, "reply": "nak"})", EWindowResult::ResetFailed},
        {EWindow::Pin, R"({"command": "A3", "times": 0, "reply": "esc"})", EWindowResult::StartFailed},
        {EWindow::CardPin, R"({"command": "A4", "times": 0, "reply": "nak"})", EWindowResult::StartFailed},
        {EWindow::Account, R"({"command": "C3", "times": 0, "reply": "nak"})", EWindowResult::StartFailed},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(std::string(Name(c.window)) + (c.fault ? c.fault : " without a reader"));
        CTempPrefix casePrefix;
        SetPopup("30");
        // Without a fault no reader is started; that ends every window but the PIN with
        // PortNotOpened.
        if (c.fault != nullptr)
            StartReader(std::string(R"({"faults": [)") + c.fault + "]}");
        CWindowDriver driver;
        EXPECT_EQ(Show(c.window), c.result);
        // None of these failures shows a dialog.
        EXPECT_FALSE(driver.Seen().shown);
        if (c.result == EWindowResult::StartFailed) {
            EXPECT_TRUE(EndsWithResetAfter(StartCode(c.window)));
        }
        // Port release is only checked when a reader was started.
        EXPECT_TRUE(c.fault == nullptr || PortReleased());
        m_reader.HangUp();
    }
}

TEST_F(PadEntryWindowsTest, MisbehavingReadersNeverHoldTheWindowOrItsWorker)
{
    struct SCase {
        EWindow window;
        const char* name;
        const char* answer;  // readersim answer; "hangup": the reader leaves the line
    } cases[] = {
        {EWindow::Pin, "status flood", R"({"statusFloodMs": 4000, "replace": "silence", "delayMs": 200})"},
        {EWindow::Pin, "garbage", R"({"before": ["garbage", "hex:0200FFB301"], "replace": "silence", "delayMs": 200})"},
        {EWindow::Pin, "broken frames", R"({"badFrames": 6, "replace": "silence", "delayMs": 200})"},
        {EWindow::Pin, "hang-up", "hangup"},
        {EWindow::Number, "broken frames", R"({"badFrames": 6, "replace": "silence", "delayMs": 200})"},
        {EWindow::Number, "hang-up", "hangup"},
        {EWindow::CardPin, "status flood", R"({"statusFloodMs": 4000, "replace": "silence", "delayMs": 200})"},
        {EWindow::CardPin, "garbage", R"({"before": ["garbage", "hex:0200FFB401"], "replace": "silence", "delayMs": 200})"},
        {EWindow::Account, "silence", R"({"replace": "silence"})"},
        {EWindow::Account, "hang-up", "hangup"},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(std::string(Name(c.window)) + ": " + c.name);
        CTempPrefix casePrefix;
        SetPopup("1");  // the PIN window's limit; the others are cancelled
        const bool hangUp = std::string(c.answer) == "hangup";
        // Hang-up cases start a silent reader and drop the line at 150 into the wait; the others
        // use the misbehaving answer as given.
        StartReader(Scenario(c.window, hangUp ? R"({"replace": "silence"})" : c.answer));
        CWindowDriver driver;
        if (hangUp)
            driver.At(150, [this](QDialog&) { m_reader.HangUp(); });
        if (c.window != EWindow::Pin)
            driver.At(1000, [](QDialog& w) { CWindowDriver::Click(w, "취 소"); });
        EXPECT_EQ(Show(c.window), EWindowResult::Cancelled);
        EXPECT_TRUE(driver.Seen().shown);
        // The worker thread must be gone after every case, hang-ups included.
        EXPECT_TRUE(WindowWorkers().empty());
        if (!hangUp) {  // a line that is gone takes no reset
            EXPECT_TRUE(EndsWithResetAfter(StartCode(c.window)));
            EXPECT_TRUE(PortReleased());
        }
        m_reader.HangUp();
    }
}

}  // namespace
