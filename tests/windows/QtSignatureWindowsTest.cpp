// The signature windows through the interface the flows call: each call reaches its
// window, and the reader's refusals before any window shows give their own results.
#include "engine/windows/QtSignatureWindows.h"

#include "windows/SignatureWindowHarness.h"

#include <cstring>

namespace {

using namespace signtest;
constexpr int kPort = 41;
// Used when a case starts no simulator, so the call fails to open its port and returns -1.
constexpr int kNoSuchPort = 99;
constexpr std::uint8_t kReset = 0xA0;

class QtSignatureWindowsTest : public CWindowTest {
protected:
    // The mode is passed as a writable char array. The two string arguments are given as they
    // stand.
    int PadReadSign(int port)
    {
        char mode[3] = "01";
        return static_cast<int>(m_windows.PadReadSign(port, mode, "0000050000", "1", m_card, m_signature, kSignFile));
    }
    // Opens the pad at 38400 baud.
    int PadSign(int port) { return static_cast<int>(m_windows.PadSign(port, 38400, "50000", m_signature, kSignFile)); }

    CQtSignatureWindows m_windows;
    SCardOutputs m_card;
    SSignatureOutputs m_signature;
};

TEST_F(QtSignatureWindowsTest, AReaderThatCannotStartEndsTheCallBeforeAnyWindow)
{
    // Each refusal gives its own result: -1 when no port opens, -2 when the reset is refused, and
    // -3 when the card read or signature start is refused. A refused signature start is followed
    // by a reset; a refused card read is not.
    const struct {
        const char* name;
        const char* scenario;
        bool readAndSign;
        int result;
        bool resetLast; // the reader was reset after the refusal
    } cases[] = {
        {"read-and-sign: no port", nullptr, true, -1, false},
        {"pad: no port", nullptr, false, -1, false},
        {"read-and-sign: the reset is refused", R"({"faults": [{"command": "A0", "times": 0, "reply": "nak"}]})", true,
         -2, true},
        {"pad: the reset is refused", R"({"faults": [{"command": "A0", "times": 0, "reply": "nak"}]})", false, -2,
         true},
        {"read-and-sign: the card read is refused", R"({"faults": [{"command": "10", "times": 0, "reply": "esc"}]})",
         true, -3, false},
        {"pad: the signature start is refused", R"({"faults": [{"command": "A1", "times": 0, "reply": "esc"}]})",
         false, -3, true},
    };
    int port = kPort;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ++port;
        std::unique_ptr<CInProcessReadersim> reader;
        if (c.scenario != nullptr)
            reader = std::make_unique<CInProcessReadersim>(port, c.scenario);
        CWindowDriver driver;
        // Cases with no scenario start no simulator and target kNoSuchPort.
        const int target = reader ? port : kNoSuchPort;
        EXPECT_EQ(c.readAndSign ? PadReadSign(target) : PadSign(target), c.result);
        // Every refusal comes before any window shows.
        EXPECT_EQ(driver.Shown(), 0);
        if (reader) {
            EXPECT_EQ(reader->Codes().back() == kReset, c.resetLast);
        }
    }
}

TEST_F(QtSignatureWindowsTest, EachCallShowsItsWindow)
{
    // One-second timers let each untouched window close by itself; the card read is answered with
    // silence.
    SetSettings({{"POPUP", "1"}, {"AUTOSIGN", "1"}});
    CInProcessReadersim reader(kPort, R"({"cards": [{"replace": "silence"}], "signatures": [{"strokes": []}]})");
    CWindowDriver driver;
    EXPECT_EQ(PadReadSign(kPort), -5);
    EXPECT_EQ(PadSign(kPort), -5);
    // TouchSign reports the cancel as EWindowResult::Cancelled, where the pad calls return -5.
    EXPECT_EQ(m_windows.TouchSign(m_signature, kSignFile), EWindowResult::Cancelled);
    // One window for each of the three calls.
    EXPECT_EQ(driver.Shown(), 3);
}

} // namespace
