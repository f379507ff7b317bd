// The signature windows as the customer sees them: the pad windows once the pad's strokes
// are mirrored and OK is enabled, the touch window with a signature drawn on it.
#include "config/ConfigStore.h"
#include "engine/windows/PadStrokeDialog.h"
#include "engine/windows/PadStrokeView.h"
#include "engine/windows/QtSignatureWindows.h"
#include "engine/windows/TouchSignCanvas.h"
#include "engine/windows/TouchSignDialog.h"
#include "platform/Cp949.h"
#include "tools/windowshots/WindowShot.h"

#include <QApplication>
#include <QDialog>
#include <QMouseEvent>
#include <QPushButton>

#include <cmath>

namespace {

constexpr const char* kSignFile = "C:\\sign.bmp";

CQtSignatureWindows& Windows()
{
    static CQtSignatureWindows windows;
    return windows;
}

void PadReadSign(int port, const char* type)
{
    char mode[3] = {type[0], type[1], '\0'};
    SCardOutputs card;
    SSignatureOutputs signature;
    Windows().PadReadSign(port, mode, "0000050000", "1", card, signature, kSignFile);
}

// The pad's strokes are on the window (readersim's default signature crosses pad pixel
// (110, 33)) and OK is enabled.
bool PadStrokesShown(QDialog& window)
{
    auto* ok = window.findChild<QPushButton*>(QStringLiteral("okButton"));
    return dynamic_cast<CPadStrokeDialog&>(window).StrokeView().InkAt(110, 33) && ok != nullptr && ok->isEnabled();
}

void Mouse(QWidget& area, QEvent::Type type, QPoint at)
{
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, at, area.mapToGlobal(at), button, held, Qt::NoModifier);
    QCoreApplication::sendEvent(&area, &event);
}

// A hand-written-looking signature across the touch window's drawing area: a wave and a
// stroke under it.
void DrawSignature(QDialog& window)
{
    QWidget& area = dynamic_cast<CTouchSignDialog&>(window).Canvas();
    const double w = area.width(), h = area.height();
    auto at = [&](double x, double y) { return QPoint(static_cast<int>(x * w), static_cast<int>(y * h)); };
    Mouse(area, QEvent::MouseButtonPress, at(0.12, 0.62));
    for (int i = 1; i <= 60; ++i) {
        const double t = i / 60.0;
        Mouse(area, QEvent::MouseMove, at(0.12 + 0.5 * t, 0.55 - 0.25 * std::sin(t * 9.0) * (1.0 - 0.4 * t)));
    }
    Mouse(area, QEvent::MouseButtonRelease, at(0.62, 0.5));
    Mouse(area, QEvent::MouseButtonPress, at(0.58, 0.72));
    for (int i = 1; i <= 20; ++i)
        Mouse(area, QEvent::MouseMove, at(0.58 + 0.3 * i / 20.0, 0.72 - 0.05 * i / 20.0));
    Mouse(area, QEvent::MouseButtonRelease, at(0.88, 0.67));
}

const CWindowShotRegistration kShots({
    {"pad-sign", "signature on the separate pad", R"({"signatures": [{}]})",
     [](int port) {
         SSignatureOutputs signature;
         Windows().PadSign(port, CPadSignWindow::kBaud, "50000", signature, kSignFile);
     },
     {}, PadStrokesShown},
    // Credit IC, and the longest text line (PIN first, then the signature).
    {"pad-read-sign-01", "card read and signature on the IC pad", R"({"cards": [{"replace": "silence"}]})",
     [](int port) { PadReadSign(port, "01"); }, {}, PadStrokesShown},
    {"pad-read-sign-02", "card read and signature on the IC pad, longest text", R"({"cards": [{"replace": "silence"}]})",
     [](int port) { PadReadSign(port, "02"); }, {}, PadStrokesShown},
    {"touch-sign", "signature drawn on the PC's screen", "",
     [](int) {
         for (const auto& [name, value] : {std::pair{"XPOINT", "640"}, {"YPOINT", "480"}, {"SDUALMONITOR", "사용안함"}})
             CConfigStore::WriteProfileString("CONFIG", name, CCp949::FromUtf8(value));
         SSignatureOutputs signature;
         Windows().TouchSign(signature, kSignFile);
     },
     DrawSignature, [](QDialog& window) { return dynamic_cast<CTouchSignDialog&>(window).Canvas().HasInk(); }},
});

}  // namespace
