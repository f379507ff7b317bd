// The signature drawn on the PC screen: drawn with mouse or touch events, coded and
// decoded back to the picture; an empty picture asks again; keys and timers end it.
#include "engine/windows/TouchSignCanvas.h"
#include "engine/windows/TouchSignDialog.h"
#include "engine/windows/TouchSignWindow.h"

#include "windows/SignatureWindowHarness.h"

#include <QLabel>
#include <QPointingDevice>
#include <QPushButton>

namespace {

using namespace signtest;

// Which kind of events Stroke sends, so each drawing test can run once per input kind.
enum class EInput { Mouse, Touch };

// dynamic_cast on a reference throws std::bad_cast if the shown window is not a CTouchSignDialog,
// failing the test.
CTouchSignDialog& TouchWindow(QDialog& window)
{
    return dynamic_cast<CTouchSignDialog&>(window);
}

// Looks the button up by object name, not caption; null if the window has no child of that name.
QPushButton* Button(QDialog& window, const char* name)
{
    return window.findChild<QPushButton*>(QLatin1String(name));
}

// One stroke through `points` (drawing-area coordinates).
void Stroke(QWidget* area, const std::vector<QPoint>& points, EInput input)
{
    // Press at the first point, move through the rest, release at the last; a one-point list
    // presses and releases on the same spot.
    if (input == EInput::Mouse) {
        QTest::mousePress(area, Qt::LeftButton, {}, points.front());
        for (std::size_t i = 1; i < points.size(); ++i)
            QTest::mouseMove(area, points[i]);
        QTest::mouseRelease(area, Qt::LeftButton, {}, points.back());
        return;
    }
    // One touch device for the whole process, made on first use; touch point 0 is pressed, moved
    // and released in the area's own coordinates.
    static QPointingDevice* screen = QTest::createTouchDevice();
    QTest::touchEvent(area, screen).press(0, points.front(), area);
    for (std::size_t i = 1; i < points.size(); ++i)
        QTest::touchEvent(area, screen).move(0, points[i], area);
    QTest::touchEvent(area, screen).release(0, points.back(), area);
}

class TouchSignWindowTest : public CWindowTest {
protected:
    CTouchSignWindow m_window;
    // Receives the coded record from Run; the drawing test wipes it before each input kind.
    SSignatureOutputs m_out;
};

TEST_F(TouchSignWindowTest, ADrawnSignatureIsCodedAndDecodesToThePictureDrawn)
{
    // 640 x 480: a drawing area of 640 x 290 becomes 128 x 64, x / 5 and y * 64 / 290.
    SetSettings({{"POPUP", "30"}, {"AUTOSIGN", "30"}, {"XPOINT", "640"}, {"YPOINT", "480"}, {"SDUALMONITOR", "사용안함"}});
    // Output and sign file are cleared at the start of each round, so the touch round cannot pass
    // on what the mouse round left.
    for (EInput input : {EInput::Mouse, EInput::Touch}) {
        SCOPED_TRACE(input == EInput::Mouse ? "mouse" : "touch");
        m_out.Wipe();
        std::filesystem::remove(SignFilePath());
        // The driver runs this while Run's modal window is open, so every check sees the live
        // window.
        CWindowDriver driver([&](QDialog& window, int) {
            QWidget& area = TouchWindow(window).Canvas();
            EXPECT_EQ(window.size(), QSize(640, 480));
            // At 640 x 480 the drawing area starts 50 down and is 290 high; both buttons sit 100
            // above the bottom, OK 175 in from the right edge.
            EXPECT_EQ(area.geometry(), QRect(0, 50, 640, 290));
            EXPECT_EQ(window.findChild<QLabel*>(QStringLiteral("textLine"))->text(), QString::fromUtf8("서명을 해주세요"));
            EXPECT_EQ(Button(window, "okButton")->pos(), QPoint(640 - 175, 480 - 100));
            EXPECT_EQ(Button(window, "cancelButton")->pos(), QPoint(0, 480 - 100));
            EXPECT_FALSE(Button(window, "okButton")->isEnabled());

            // A horizontal stroke at y 100 and a vertical one at x 320; scaled by x / 5 and y * 64
            // / 290 they become row 22 (100 * 64 / 290) from x 20 to 100, and column 64 from about
            // row 6 to 57.
            Stroke(&area, {{100, 100}, {300, 100}, {500, 100}}, input);
            Stroke(&area, {{320, 30}, {320, 150}, {320, 260}}, input);
            ASSERT_TRUE(Button(window, "okButton")->isEnabled());
            Button(window, "okButton")->click();
        });

        // Run returns the record's length, which must equal m_out.length.
        const int length = m_window.Run(m_out, kSignFile);
        ASSERT_GT(length, 0);
        EXPECT_EQ(static_cast<std::size_t>(length), m_out.length);
        EXPECT_EQ(length % 8, 0) << "an encrypted record";
        // The record decoded back and the bitmap written to the sign file must both show the drawn
        // strokes.
        for (const CSignatureImage& picture : {DecodeRecord(m_out), ReadBitmap(SignFilePath())}) {
            EXPECT_TRUE(picture.Ink(20, 22));
            EXPECT_TRUE(picture.Ink(60, 22));
            EXPECT_TRUE(picture.Ink(99, 22));
            EXPECT_TRUE(picture.Ink(64, 40));
            // (10, 60) lies below both strokes and (110, 40) right of the horizontal one's end at
            // x 100, so both must stay blank.
            EXPECT_FALSE(picture.Ink(10, 60));
            EXPECT_FALSE(picture.Ink(110, 40));
        }
    }
}

TEST_F(TouchSignWindowTest, APictureWithoutInkShowsTheWindowAgain)
{
    SetSettings({{"POPUP", "30"}, {"AUTOSIGN", "30"}, {"XPOINT", "640"}, {"YPOINT", "480"}});
    // Index counts the times the window has been shown: the first showing confirms an empty
    // picture, the second cancels with Escape.
    CWindowDriver driver([&](QDialog& window, int index) {
        if (index == 0) {
            // A tap without a move starts the signature but draws nothing; Enter confirms it.
            QTest::mouseClick(&TouchWindow(window).Canvas(), Qt::LeftButton, {}, QPoint(200, 100));
            EXPECT_FALSE(Button(window, "okButton")->isEnabled());
            QTest::keyClick(&window, Qt::Key_Return);
            return;
        }
        QTest::keyClick(&window, Qt::Key_Escape);
    });
    // Confirming an empty picture reopens the window instead of ending Run; only the later Escape
    // ends it with -5 and no record.
    EXPECT_EQ(m_window.Run(m_out, kSignFile), -5);
    EXPECT_EQ(driver.Shown(), 2);
    EXPECT_EQ(m_out.length, 0u);
}

TEST_F(TouchSignWindowTest, KeysAndTimersEndTheWindow)
{
    enum class EAct { None, Draw, Esc, EnterUntouched, CancelButton };
    const struct {
        const char* name;
        const char* popup;
        const char* autoSign;
        EAct act;
        int result; // -5, or 1 for a signature
    } cases[] = {
        {"untouched for the time limit", "1", "1", EAct::None, -5},
        {"Esc", "30", "30", EAct::Esc, -5},
        {"the cancel button", "30", "30", EAct::CancelButton, -5},
        {"Enter before anything was touched does nothing", "1", "30", EAct::EnterUntouched, -5},
        {"the pen lifted confirms after the auto-confirm time", "30", "0", EAct::Draw, 1},
    };
    // POPUP 1 with nothing done lets the time limit end the window; Enter before any touch leaves
    // it open, so the 1 second limit ends it; AUTOSIGN 0 lets a finished stroke confirm by itself.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SetSettings({{"POPUP", c.popup}, {"AUTOSIGN", c.autoSign}, {"XPOINT", "500"}, {"YPOINT", "400"}});
        CWindowDriver driver([&](QDialog& window, int) {
            switch (c.act) {
            case EAct::Draw:
                Stroke(&TouchWindow(window).Canvas(), {{50, 50}, {300, 150}}, EInput::Mouse);
                break;
            case EAct::Esc:
                QTest::keyClick(&window, Qt::Key_Escape);
                break;
            case EAct::EnterUntouched:
                QTest::keyClick(&window, Qt::Key_Return);
                EXPECT_TRUE(window.isVisible());
                break;
            case EAct::CancelButton:
                Button(window, "cancelButton")->click();
                break;
            case EAct::None:
                break;
            }
        });
        const int result = m_window.Run(m_out, kSignFile);
        // A signature's length is not fixed, so only its sign is checked; every ending without a
        // signature must give exactly -5.
        if (c.result < 0)
            EXPECT_EQ(result, c.result);
        else
            EXPECT_GT(result, 0);
        // Each case shows the window once: none of these endings opens it again.
        EXPECT_EQ(driver.Shown(), 1);
    }
}

} // namespace
