// The signature on the separate customer pad, against readersim: the pad lines, the
// mirrored strokes, the keys, timers and buttons, retry and the faults of a bad pad.
#include "engine/windows/PadSignWindow.h"
#include "engine/windows/PadStrokeDialog.h"
#include "engine/windows/PadStrokeView.h"

#include "windows/SignatureWindowHarness.h"

#include <QPushButton>

#include <cstring>

namespace {

using namespace signtest;
// Simulator port for these tests; the loops over cases pre-increment a copy of it, so their first
// case uses port 22, the next 23, and so on.
constexpr int kPort = 21;
// Code bytes compared against the frames the simulated pad received, as listed by Codes().
constexpr std::uint8_t kReset = 0xA0, kStart = 0xA1, kRequest = 0xA2, kEot = 0x04;

// Two strokes along row 10 with a gap between them: (10..40) and (60..90).
const char* kTwoStrokes = R"("strokes": [[[10, 10], [25, 10], [40, 10]], [[60, 10], [75, 10], [90, 10]]])";

// Wraps the given signature objects in a "signatures" array and adds `extra` as a further
// top-level member only when it is non-empty. For example, Scenario("{\"strokes\": []}") gives
// {"signatures": [{"strokes": []}]}.
std::string Scenario(const std::string& signatures, const std::string& extra = "")
{
    return "{\"signatures\": [" + signatures + "]" + (extra.empty() ? "" : ", " + extra) + "}";
}

// A reference dynamic_cast throws std::bad_cast rather than yielding null, so a window of another
// type ends the step with an exception.
CPadStrokeDialog& PadWindow(QDialog& window)
{
    return dynamic_cast<CPadStrokeDialog&>(window);
}

// Finds the button by its object name among the window's descendants.
QPushButton* Button(QDialog& window, const char* name)
{
    return window.findChild<QPushButton*>(QLatin1String(name));
}

// The tests read an enabled OK as the sign that a stroke ended with a pen lift, which is when the
// stroke state makes the signature confirmable.
bool OkEnabled(QDialog& window)
{
    return Button(window, "okButton")->isEnabled();
}

// The 16-byte pad line `index` (0..3) of a signature start request's data.
std::string PadLine(const Bytes& startData, int index)
{
    const std::size_t at = 19 + static_cast<std::size_t>(index) * 17 - 1; // data offsets: request offset - 1
    return std::string(startData.begin() + static_cast<std::ptrdiff_t>(at),
                       startData.begin() + static_cast<std::ptrdiff_t>(at + 16));
}

// Each test gets a fresh window and fresh outputs on top of CWindowTest's fresh prefix.
class PadSignWindowTest : public CWindowTest {
protected:
    // Returns the length of the signature record on success, which must match m_out.length, or a
    // negative result such as -5 when the window is cancelled.
    int Sign(const std::string& amount = "50000")
    {
        return m_window.Run(kPort, CPadSignWindow::kBaud, amount, m_out, kSignFile);
    }

    CPadSignWindow m_window;
    SSignatureOutputs m_out;
};

TEST_F(PadSignWindowTest, AmountLineRightAlignsTheAmountInTenColumns)
{
    // In CP949 the two-character label takes 4 bytes and the unit 2, which leaves 10 columns for
    // the amount in a 16-byte line. A 12-digit amount fills 4 + 12 = 16 bytes, so the unit is
    // dropped.
    const struct {
        const char* amount;
        const char* line;
    } cases[] = {
        {"1", "금액         1원"},
        {"1234567890", "금액1234567890원"},
        {"", "금액          원"},
        {"123456789012", "금액123456789012"}, // too long for the line: no room for the unit
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.amount);
        const std::string line = CPadSignWindow::AmountLine(c.amount);
        // AmountLine yields CP949 bytes, so the expected texts are converted before comparing.
        EXPECT_EQ(line, CCp949::FromUtf8(c.line));
        EXPECT_EQ(line.size(), 16u);
    }
}

TEST_F(PadSignWindowTest, StrokesAreMirroredWithPenLiftsAndTheSignatureComesBack)
{
    // Thirty-second timers keep the window open until the step clicks OK.
    SetSettings({{"POPUP", "30"}, {"AUTOSIGN", "30"}});
    CInProcessReadersim pad(kPort, Scenario(std::string("{") + kTwoStrokes + "}"));
    bool mirrored = false;
    CWindowDriver driver([&](QDialog& window, int) {
        const CPadStrokeView& view = PadWindow(window).StrokeView();
        // (90, 10) is the last point of the second stroke. Waiting for it and for OK means both
        // strokes and the final lift have arrived.
        ASSERT_TRUE(WaitUntil([&] { return view.InkAt(90, 10) && OkEnabled(window); }));
        mirrored = view.InkAt(10, 10) && view.InkAt(25, 10) && view.InkAt(40, 10) && view.InkAt(60, 10);
        // x 50 lies in the gap between the first stroke's end at 40 and the second stroke's start
        // at 60.
        EXPECT_FALSE(view.InkAt(50, 10)) << "the pen was lifted between the strokes";
        // Row 20 is off the strokes' row, so no ink there shows that lines are drawn only where
        // the pad reported them.
        EXPECT_FALSE(view.InkAt(25, 20));
        Button(window, "okButton")->click();
    });

    const int length = Sign();
    EXPECT_TRUE(mirrored);
    ASSERT_GT(length, 0);
    EXPECT_EQ(static_cast<std::size_t>(length), m_out.length);
    // The simulator's record starts with this 14-byte marker.
    EXPECT_EQ(std::string(m_out.header, 14), "RZSIM-SIGN-HDR");
    // The decrypted record and the bitmap file written to kSignFile must hold the same strokes.
    // Points 25 and 75 lie between the reported points, so the segments were joined; 50 shows the
    // gap survived.
    for (const CSignatureImage& picture : {DecodeRecord(m_out), ReadBitmap(SignFilePath())}) {
        EXPECT_TRUE(picture.Ink(25, 10));
        EXPECT_TRUE(picture.Ink(75, 10));
        EXPECT_FALSE(picture.Ink(50, 10));
    }
    // Codes(4) waits for four frames because the closing EOT may still be on the line when Sign
    // returns.
    EXPECT_EQ(pad.Codes(4), (std::vector<int>{kReset, kStart, kRequest, kEot}));
    EXPECT_EQ(driver.Shown(), 1);
}

TEST_F(PadSignWindowTest, AutoSignConfirmsOnceThePenLiftsEvenAfterAStrokeLongerThanThePopupTime)
{
    // The stroke lasts about 3 s; an untouched-window timer still running would cancel
    // after 2 s. Strokes stop it; the lift starts the auto-confirm countdown.
    SetSettings({{"POPUP", "2"}, {"AUTOSIGN", "0"}});
    // Eight points 400 ms apart give 7 × 400 = 2800 ms of stroke. A window without a step is left
    // to its timers, so only the auto-confirm can return a signature here.
    CInProcessReadersim pad(kPort, Scenario(R"({"strokes": [[[10, 30], [20, 30], [30, 30], [40, 30], [50, 30],
                                                              [60, 30], [70, 30], [80, 30]]], "pointDelayMs": 400})"));
    CWindowDriver driver;
    const int length = Sign();
    ASSERT_GT(length, 0);
    // (80, 30) is the stroke's last point, so the confirm came after the whole stroke was drawn.
    EXPECT_TRUE(DecodeRecord(m_out).Ink(80, 30));
    EXPECT_EQ(driver.Shown(), 1);
}

TEST_F(PadSignWindowTest, EnterAndEscFollowTheStrokeState)
{
    // ByKeys expects the keys themselves to close the window. ByCancelButton expects the window to
    // stay open after the keys, and the step then clicks Cancel.
    enum class EEnd { ByKeys, ByCancelButton };
    const struct {
        const char* name;
        const char* signature;
        bool waitForLift;
        std::vector<Qt::Key> keys;
        EEnd end;
        int result; // -5, or 1 for a signature
    } cases[] = {
        {"Esc before any stroke cancels", R"({"strokes": []})", false, {Qt::Key_Escape}, EEnd::ByKeys, -5},
        {"Enter before any stroke does nothing", R"({"strokes": []})", false, {Qt::Key_Return},
         EEnd::ByCancelButton, -5},
        {"Esc and Enter do nothing while the pen is down",
         R"({"strokes": [{"points": [[10, 10], [40, 10]], "lift": false}]})", false,
         {Qt::Key_Escape, Qt::Key_Return}, EEnd::ByCancelButton, -5},
        {"Enter confirms once the pen lifted", R"({"strokes": [[[10, 10], [40, 10]]]})", true, {Qt::Key_Return},
         EEnd::ByKeys, 1},
        {"Esc cancels once the pen lifted", R"({"strokes": [[[10, 10], [40, 10]]]})", true, {Qt::Key_Escape},
         EEnd::ByKeys, -5},
    };
    SetSettings({{"POPUP", "30"}, {"AUTOSIGN", "30"}});
    int port = kPort;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case opens its own simulator on the next port.
        CInProcessReadersim pad(++port, Scenario(c.signature));
        CWindowDriver driver([&](QDialog& window, int) {
            const CPadStrokeView& view = PadWindow(window).StrokeView();
            // Keys are sent only once the state under test holds: after the lift when OK is
            // enabled, or while the pen is down once the held stroke's end (40, 10) is drawn.
            // Cases with no strokes send them at once.
            if (c.waitForLift) {
                ASSERT_TRUE(WaitUntil([&] { return OkEnabled(window); }));
            } else if (std::string(c.signature).find("points") != std::string::npos) {
                ASSERT_TRUE(WaitUntil([&] { return view.InkAt(40, 10); }));
            }
            for (Qt::Key key : c.keys)
                QTest::keyClick(&window, key);
            if (c.end == EEnd::ByCancelButton) {
                EXPECT_TRUE(window.isVisible()) << "the keys must not have closed the window";
                Button(window, "cancelButton")->click();
            }
        });
        const int result = m_window.Run(port, CPadSignWindow::kBaud, "50000", m_out, kSignFile);
        if (c.result < 0) {
            EXPECT_EQ(result, c.result);
            // Codes() here does not wait for a count; it relies on the reset having arrived before
            // Run returns.
            EXPECT_EQ(pad.Codes().back(), kReset) << "a cancel resets the pad";
        } else {
            EXPECT_GT(result, 0);
        }
    }
}

TEST_F(PadSignWindowTest, RetrySendsTheFourLinesAgainAndShowsAFreshWindow)
{
    SetSettings({{"POPUP", "30"}, {"AUTOSIGN", "30"}});
    // Two signatures: the step retries on the first window and confirms the second.
    CInProcessReadersim pad(kPort, Scenario(R"({"strokes": [[[10, 50], [40, 50]]]}, {"strokes": [[[70, 20], [100, 20]]]})"));
    bool freshWindow = false;
    CWindowDriver driver([&](QDialog& window, int index) {
        const CPadStrokeView& view = PadWindow(window).StrokeView();
        ASSERT_TRUE(WaitUntil([&] { return OkEnabled(window); }));
        if (index == 0) {
            Button(window, "retryButton")->click();
            return;
        }
        // The second window must show the second stroke, ending at (100, 20), and none of the
        // first, whose middle is (25, 50).
        ASSERT_TRUE(WaitUntil([&] { return view.InkAt(100, 20); }));
        freshWindow = !view.InkAt(25, 50);
        Button(window, "okButton")->click();
    });

    ASSERT_GT(Sign("1234567890"), 0);
    EXPECT_EQ(driver.Shown(), 2);
    EXPECT_TRUE(freshWindow) << "the first signature's strokes must be gone";
    const CSignatureImage picture = DecodeRecord(m_out);
    EXPECT_TRUE(picture.Ink(85, 20));
    EXPECT_FALSE(picture.Ink(25, 50));

    // A retry repeats the reset and the start. The request and the EOT come only once, for the
    // confirmed signature.
    EXPECT_EQ(pad.Codes(6), (std::vector<int>{kReset, kStart, kReset, kStart, kRequest, kEot}));
    const std::vector<Bytes> starts = pad.DataOf(kStart);
    ASSERT_EQ(starts.size(), 2u);
    // Both start requests carry identical data, so the four pad lines are sent again unchanged.
    EXPECT_EQ(starts[0], starts[1]);
    EXPECT_EQ(PadLine(starts[1], 0), CCp949::FromUtf8("금액1234567890원"));
    EXPECT_EQ(PadLine(starts[1], 1), CCp949::FromUtf8("  서명해주세요  "));
    EXPECT_EQ(PadLine(starts[1], 2), std::string(16, ' '));
    EXPECT_EQ(PadLine(starts[1], 3), std::string(16, ' '));
}

TEST_F(PadSignWindowTest, AnUntouchedWindowCancelsAndResetsThePad)
{
    // With a one-second untouched-window timer and no strokes, the window closes by itself.
    SetSettings({{"POPUP", "1"}, {"AUTOSIGN", "1"}});
    CInProcessReadersim pad(kPort, Scenario(R"({"strokes": []})"));
    CWindowDriver driver;
    EXPECT_EQ(Sign("1"), -5);
    EXPECT_EQ(m_out.length, 0u);
    // No request follows the start: the cancel resets the pad instead.
    EXPECT_EQ(pad.Codes(3), (std::vector<int>{kReset, kStart, kReset}));
    EXPECT_EQ(PadLine(pad.DataOf(kStart).at(0), 0), CCp949::FromUtf8("금액         1원"));
    // Checks the data carried by the reset that the cancel sends.
    EXPECT_EQ(pad.DataOf(kReset).back(), (Bytes{'9', '9'}));
}

TEST_F(PadSignWindowTest, ASignatureThatCannotBeReceivedShowsTheWindowAgain)
{
    SetSettings({{"POPUP", "30"}, {"AUTOSIGN", "0"}});
    // The fault makes the pad answer the signature request with EOT. The window shows again, and
    // with AUTOSIGN 0 the second signature is confirmed without a step, so the fault does not hit
    // the second request.
    CInProcessReadersim pad(kPort, Scenario(R"({"strokes": [[[10, 10], [40, 10]]]})",
                                            R"("faults": [{"command": "A2", "reply": "eot"}])"));
    CWindowDriver driver;
    ASSERT_GT(Sign(), 0);
    EXPECT_EQ(driver.Shown(), 2);
    EXPECT_TRUE(DecodeRecord(m_out).Ink(25, 10));
}

TEST_F(PadSignWindowTest, StrokesOutsideThePadAreClippedToIt)
{
    SetSettings({{"POPUP", "30"}, {"AUTOSIGN", "30"}});
    // (100, 30) to (200, 30), then (10, 50) to (10, 70) and (250, 239) alone.
    CInProcessReadersim pad(kPort, Scenario(R"({"strokes": [], "before": ["status:B1:64:1E", "status:B1:C8:1E",
        "status:B1:EF:EF", "status:B1:0A:32", "status:B1:0A:46", "status:B1:EF:EF", "status:B1:FA:EF",
        "status:B1:EF:EF"]})"));
    CWindowDriver driver([&](QDialog& window, int) {
        const CPadStrokeView& view = PadWindow(window).StrokeView();
        // (10, 63) is the bottom end of the vertical stroke after clipping, since y 70 lies past
        // the last row, 63.
        ASSERT_TRUE(WaitUntil([&] { return view.InkAt(10, 63); }));
        // The horizontal stroke is cut at x 127, the last column. x 114 lies between its start and
        // the edge.
        EXPECT_TRUE(view.InkAt(127, 30));
        EXPECT_TRUE(view.InkAt(114, 30));
        // y 57 lies inside the clipped vertical stroke, between 50 and 63.
        EXPECT_TRUE(view.InkAt(10, 57));
        Button(window, "cancelButton")->click();
    });
    EXPECT_EQ(Sign(), -5);
    EXPECT_EQ(driver.Shown(), 1);
}

TEST_F(PadSignWindowTest, ABadPadNeverHoldsTheWindowNorLeavesItsWorkerBehind)
{
    std::string flood;
    // Builds 3000 status items with coordinates cycling through (i * 7) % 256 and (i * 13) % 256;
    // only the first item has no leading comma. For example, i = 1 gives "status:B1:07:0D".
    for (int i = 0; i < 3000; ++i) {
        char item[32];
        std::snprintf(item, sizeof(item), "%s\"status:B1:%02X:%02X\"", i == 0 ? "" : ",", (i * 7) % 256, (i * 13) % 256);
        flood += item;
    }
    enum class EEnd { ByItself, ByCancelButton, HangUpThenItself };
    const struct {
        const char* name;
        std::string signature;
        EEnd end;
        int result; // -5, or 1 for a signature
    } cases[] = {
        {"garbage and a frame that never ends before the strokes",
         R"({"strokes": [{"points": [], "lift": false, "pauseMs": 300}, [[10, 10], [40, 10]]],
             "before": ["garbage", "hex:02FFFF0102", "garbage"]})", EEnd::ByItself, 1},
        {"a flood of status frames", R"({"strokes": [], "before": [)" + flood + "]}", EEnd::ByCancelButton, -5},
        {"a silent pad", R"({"strokes": []})", EEnd::ByItself, -5},
        {"a pad that hangs up", R"({"strokes": []})", EEnd::HangUpThenItself, -5},
    };
    SetSettings({{"POPUP", "2"}, {"AUTOSIGN", "0"}});
    int port = kPort;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CInProcessReadersim pad(++port, Scenario(c.signature));
        // Counted before Run starts its stroke worker, so the count after Run shows whether the
        // worker ended with its window.
        const int threadsBefore = ThreadCount();
        CWindowDriver driver([&](QDialog& window, int) {
            if (c.end == EEnd::ByCancelButton) {
                const CPadStrokeView& view = PadWindow(window).StrokeView();
                // Some flood points land on the pad, so ink appears before the step cancels.
                ASSERT_TRUE(WaitUntil([&] { return view.HasInk(); }));
                Button(window, "cancelButton")->click();
            } else if (c.end == EEnd::HangUpThenItself) {
                // After the hang-up the step returns, leaving the window to its timers.
                pad.HangUp();
            }
        });
        const int result = m_window.Run(port, CPadSignWindow::kBaud, "50000", m_out, kSignFile);
        if (c.result < 0)
            EXPECT_EQ(result, c.result);
        else
            EXPECT_GT(result, 0);
        const int readerThreads = c.end == EEnd::HangUpThenItself ? 1 : 0; // a hung-up reader ended its own
        EXPECT_EQ(ThreadCount(), threadsBefore - readerThreads) << "the stroke worker ends with its window";
    }
}

} // namespace
