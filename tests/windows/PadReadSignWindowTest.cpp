// The card read and signature in one exchange on the IC pad, against readersim: the
// strokes mirrored, the card data that ends the signature, the outputs by transaction
// type, and the cancel and failure paths with their reset.
#include "engine/windows/PadReadSignWindow.h"
#include "engine/windows/PadStrokeDialog.h"
#include "engine/windows/PadStrokeView.h"

#include "windows/SignatureWindowHarness.h"

#include <QLabel>
#include <QPushButton>

#include <cstring>

namespace {

using namespace signtest;
// Tests CPadReadSignWindow::Run, which reads the card and takes the signature in one exchange with
// the IC pad, against an in-process readersim on a new port for each case. The first test checks
// the prompt per transaction type, the strokes mirrored in the dialog's stroke view, and the
// reset, card read and request frames. It also checks the card and signature outputs. The second
// test covers cancel, time limit, an entry mode without strokes and a refused request, each
// returning a negative code and ending with a reset.
constexpr int kPort = 31;
// Command codes compared with the first frames and the last frame the reader received.
constexpr std::uint8_t kReset = 0xA0, kCardRead = 0x10, kRequest = 0xA2;

// The shown dialog is expected to be a CPadStrokeDialog; a reference dynamic_cast throws
// std::bad_cast otherwise.
CPadStrokeDialog& PadWindow(QDialog& window)
{
    return dynamic_cast<CPadStrokeDialog&>(window);
}

class PadReadSignWindowTest : public CWindowTest {
protected:
    // Copies two mode characters so m_mode keeps its zero terminator. Returns what Run gives: the
    // signature length, 0 when the type's data is not handed back, or a negative code on cancel or
    // failure.
    int ReadAndSign(int port, const char* mode, const char* inputMode = "1")
    {
        std::memcpy(m_mode, mode, sizeof(m_mode) - 1);
        return m_window.Run(port, m_mode, "0000050000", inputMode, m_card, m_signature, kSignFile);
    }

    CPadReadSignWindow m_window;
    char m_mode[3] = {};
    SCardOutputs m_card;
    SSignatureOutputs m_signature;
};

TEST_F(PadReadSignWindowTest, TheCardDataEndsTheSignatureAndIsHandedBackByType)
{
    const struct {
        const char* mode;
        const char* text;
        bool handedBack;
    } cases[] = {
        {"01", "(신용IC) 서명해주세요", true},
        {"08", "(RF) 서명해주세요", true},
        {"09", "서명해주세요", false}, // a type whose data this window does not take
    };
    SetSettings({{"POPUP", "30"}, {"AUTOSIGN", "30"}});
    int port = kPort;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        m_card.Wipe();
        m_signature.Wipe();
        // The port is advanced before each reader, so the cases use 32, 33 and 34 and no reader
        // reuses a port.
        CInProcessReadersim reader(++port, R"({"cards": [{"kind": "credit", "keySerialHex": "FFFF9876543210E00001"}]})");
        QString shownText;
        bool mirrored = false;
        CWindowDriver driver([&](QDialog& window, int) {
            shownText = window.findChild<QLabel*>(QStringLiteral("textLine"))->text();
            const CPadStrokeView& view = PadWindow(window).StrokeView();
            // Waits until both stroke points of the simulated signature show ink in the view;
            // mirrored stays false if they never do.
            mirrored = WaitUntil([&] { return view.InkAt(20, 40) && view.InkAt(110, 33); });
        });

        const int length = ReadAndSign(port, c.mode);
        EXPECT_EQ(shownText, QString::fromUtf8(c.text));
        EXPECT_TRUE(mirrored);
        EXPECT_EQ(driver.Shown(), 1);
        EXPECT_EQ(reader.Codes(3), (std::vector<int>{kReset, kCardRead, kRequest}));
        EXPECT_EQ(std::string(m_card.replyType), c.mode);
        // Type 09 still reports its reply type, but the length is 0 and no card block or signature
        // is written.
        if (!c.handedBack) {
            EXPECT_EQ(length, 0);
            EXPECT_EQ(m_signature.length, 0u);
            EXPECT_EQ(m_card.block1[0], '\0');
            continue;
        }
        ASSERT_GT(length, 0);
        EXPECT_EQ(static_cast<std::size_t>(length), m_signature.length);
        EXPECT_EQ(std::string(m_card.block1, 5), "RZSIM");
        EXPECT_EQ(std::string(m_card.block2, 6), "941012");
        EXPECT_EQ(std::string(m_card.block3Hex), "FFFF9876543210E00001");
        // Hex text of 96 and 408 characters, that is 48 and 204 bytes.
        EXPECT_EQ(std::strlen(m_card.block4Hex), 96u);
        EXPECT_EQ(std::string(m_card.block5Hex).substr(0, 6), "9FA6AD");
        EXPECT_EQ(std::strlen(m_card.block5Hex), 408u);
        EXPECT_EQ(std::string(m_card.block7Hex), std::string(20, '0'));
        EXPECT_EQ(std::string(m_card.resultCode), "00");
        EXPECT_EQ(std::string(m_card.block9, 12), "RZSIM-BLOCK9");
        // The IC data is the pad's signature record, and the bitmap file shows it.
        for (const CSignatureImage& picture : {DecodeRecord(m_signature), ReadBitmap(SignFilePath())}) {
            EXPECT_TRUE(picture.Ink(20, 40));
            EXPECT_TRUE(picture.Ink(110, 33));
            EXPECT_FALSE(picture.Ink(65, 5));
        }
    }
}

TEST_F(PadReadSignWindowTest, CancelTimeLimitAndAMissingReplyEndWithAReset)
{
    enum class EAct { None, CancelButton, Esc };
    const struct {
        const char* name;
        const char* scenario;
        const char* inputMode;
        const char* popup;
        EAct act;
        int result;
    } cases[] = {
        {"cancelled", R"({"cards": [{"replace": "silence"}], "signatures": [{"strokes": []}]})", "1", "30",
         EAct::CancelButton, -5},
        {"untouched for the time limit", R"({"cards": [{"replace": "silence"}], "signatures": [{"strokes": []}]})",
         "3", "1", EAct::None, -5},
        {"an entry mode without strokes: nothing is read, Esc cancels", R"({})", "0", "30", EAct::Esc, -5},
        {"the card data cannot be received", R"({"faults": [{"command": "A2", "reply": "nak"}]})", "1", "30",
         EAct::None, -4},
    };
    int port = kPort;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SetSettings({{"POPUP", c.popup}, {"AUTOSIGN", "1"}});
        CInProcessReadersim reader(++port, c.scenario);
        CWindowDriver driver([&](QDialog& window, int) {
            if (c.act == EAct::CancelButton)
                window.findChild<QPushButton*>(QStringLiteral("cancelButton"))->click();
            else if (c.act == EAct::Esc)
                QTest::keyClick(&window, Qt::Key_Escape);
        });
        // -5 for cancel, time limit or Esc and -4 when the 0xA2 request is refused; each ends with
        // a reset and no signature.
        EXPECT_EQ(ReadAndSign(port, "01", c.inputMode), c.result);
        EXPECT_EQ(reader.Codes().back(), kReset);
        EXPECT_EQ(m_signature.length, 0u);
    }
}

} // namespace
