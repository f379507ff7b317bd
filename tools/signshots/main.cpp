// signshots OUTDIR: shows each signature window in a private prefix, the way a customer
// sees it (the pads' strokes mirrored by readersim, a signature drawn on the touch
// window), and saves it as a PNG. Run under a display (scripts/signature-screenshots.sh).
#include "config/ConfigStore.h"
#include "engine/flows/SignatureWindows.h"
#include "engine/windows/PadReadSignWindow.h"
#include "engine/windows/PadSignWindow.h"
#include "engine/windows/PadStrokeDialog.h"
#include "engine/windows/PadStrokeView.h"
#include "engine/windows/TouchSignCanvas.h"
#include "engine/windows/TouchSignDialog.h"
#include "engine/windows/TouchSignWindow.h"
#include "platform/Cp949.h"
#include "platform/Prefix.h"
#include "tools/readersim/ReaderSimPty.h"
#include "tools/readersim/ReaderSimScenarioParser.h"
#include "tools/readersim/ReaderSimulator.h"

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QThread>
#include <QTimer>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>

namespace {

namespace fs = std::filesystem;
// The same number goes to the pseudo-terminal and to every window's Run, so both ends meet on
// COM9.
constexpr int kPort = 9;
// Longest wait for a window to become ready before its shot counts as failed: ten seconds.
constexpr int kWaitMs = 10000;

// Polls the condition while running the Qt event loop in 10 ms slices, so windows can repaint and
// take in line data. It returns false once more than kWaitMs has passed.
bool WaitUntil(const std::function<bool()>& condition)
{
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        if (timer.elapsed() > kWaitMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(10);
    }
    return true;
}

// readersim with `scenario` on the port for as long as the object lives.
class CReader {
public:
    // The scenario text is parsed over the default scenario. A parse or port failure ends the
    // whole program with 1, since no shot can be taken without the reader.
    explicit CReader(const std::string& scenarioJson)
    {
        CReaderSimScenario scenario = CReaderSimScenario::Default();
        std::string error;
        if (!CReaderSimScenarioParser::Parse(scenarioJson, scenario, error) || !m_pty.Open(kPort, error)) {
            std::fprintf(stderr, "signshots: readersim: %s\n", error.c_str());
            std::exit(1);
        }
        m_simulator = std::make_unique<CReaderSimulator>(m_pty.MasterFd(), std::move(scenario));
        // Run goes on its own thread, because the windows' modal loops hold the main thread.
        m_thread = std::thread([this] { m_simulator->Run(); });
    }
    // Stop is asked first so the thread can leave Run. join then waits for it, before the
    // simulator and the pseudo-terminal members are destroyed.
    ~CReader()
    {
        m_simulator->Stop();
        m_thread.join();
    }

private:
    CReaderSimPty m_pty;
    std::unique_ptr<CReaderSimulator> m_simulator;
    std::thread m_thread;
};

// Calls `shoot` with the first dialog shown, inside its modal loop.
class CFirstDialog : public QObject {
public:
    explicit CFirstDialog(std::function<void(QDialog&)> shoot) : m_shoot(std::move(shoot))
    {
        // Filters every object's events application-wide, so a dialog created inside a window's
        // Run is seen too.
        qApp->installEventFilter(this);
    }
    ~CFirstDialog() override { qApp->removeEventFilter(this); }

protected:
    bool eventFilter(QObject* object, QEvent* event) override
    {
        // Only a Show event on a QDialog counts, and m_done makes sure only the first such dialog
        // is shot.
        auto* dialog = event->type() == QEvent::Show ? qobject_cast<QDialog*>(object) : nullptr;
        if (dialog != nullptr && !m_done) {
            m_done = true;
            QPointer<QDialog> shown(dialog);
            // A zero-time timer runs shoot from inside the dialog's modal loop, after Show has
            // been handled. The QPointer skips the call if the dialog was deleted in the meantime.
            QTimer::singleShot(0, this, [this, shown] {
                if (shown)
                    m_shoot(*shown);
            });
        }
        // Events are never swallowed; the dialog still gets every one.
        return QObject::eventFilter(object, event);
    }

private:
    std::function<void(QDialog&)> m_shoot;
    bool m_done = false;
};

// Called after every shot, including failed ones, so each window is left through its own cancel
// button and its Run can return.
void Cancel(QDialog& window)
{
    window.findChild<QPushButton*>(QStringLiteral("cancelButton"))->click();
}

// Builds a synthetic event: a press carries the left button, a move carries none with left held,
// and a release carries left with nothing held. The global position is mapped from the widget
// point.
void Mouse(QWidget* area, QEvent::Type type, QPoint at)
{
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, at, area->mapToGlobal(at), button, held, Qt::NoModifier);
    QCoreApplication::sendEvent(area, &event);
}

// A hand-written-looking signature across the touch window's drawing area.
void DrawSignature(QWidget* area)
{
    // Points are fractions of the area. For example, at(0.12, 0.62) on a 400 x 200 area gives (48,
    // 124).
    const double w = area->width(), h = area->height();
    auto at = [&](double x, double y) { return QPoint(static_cast<int>(x * w), static_cast<int>(y * h)); };
    Mouse(area, QEvent::MouseButtonPress, at(0.12, 0.62));
    // First stroke: x runs from 0.12 to 0.62 in 60 moves, while y swings on a sine whose amplitude
    // shrinks from 0.25 to 0.15 (0.25 * 0.6 at t = 1).
    for (int i = 1; i <= 60; ++i) {
        const double t = i / 60.0;
        Mouse(area, QEvent::MouseMove, at(0.12 + 0.5 * t, 0.55 - 0.25 * std::sin(t * 9.0) * (1.0 - 0.4 * t)));
    }
    Mouse(area, QEvent::MouseButtonRelease, at(0.62, 0.5));
    Mouse(area, QEvent::MouseButtonPress, at(0.58, 0.72));
    // Second stroke: a nearly flat line from x 0.58 to 0.88, rising by 0.05 of the height.
    for (int i = 1; i <= 20; ++i)
        Mouse(area, QEvent::MouseMove, at(0.58 + 0.3 * i / 20.0, 0.72 - 0.05 * i / 20.0));
    Mouse(area, QEvent::MouseButtonRelease, at(0.88, 0.67));
}

} // namespace

int main(int argc, char** argv)
{
    // If the output directory cannot be created, the error is not reported here; it shows up later
    // as FAILED saves.
    const fs::path out = argc > 1 ? fs::path(argv[1]) : fs::path("build/screenshots");
    std::error_code ec;
    fs::create_directories(out, ec);
    // A private temporary prefix. RIVARUVERO_PREFIX points the configuration and the
    // pseudo-terminal link into it, and it is removed at the end.
    char pattern[] = "/tmp/signshots.XXXXXX";
    if (::mkdtemp(pattern) == nullptr)
        return 1;
    ::setenv("RIVARUVERO_PREFIX", pattern, 1);
    fs::create_directories(CPrefix::DriveC());
    // Settings written to the CONFIG section, each value converted from UTF-8 to CP949.
    const char* settings[][2] = {{"POPUP", "60"}, {"AUTOSIGN", "60"}, {"XPOINT", "640"}, {"YPOINT", "480"},
                                 {"SDUALMONITOR", "사용안함"}};
    for (const auto& [name, value] : settings)
        CConfigStore::WriteProfileString("CONFIG", name, CCp949::FromUtf8(value));

    QApplication app(argc, argv);
    int failures = 0;
    // Waits for ready, grabs the dialog and saves it. It prints "saved" or "FAILED", counts
    // failures, and always cancels so the window's Run returns.
    auto shot = [&](QDialog& window, const char* name, const std::function<bool()>& ready) {
        const bool ok = WaitUntil(ready) && window.grab().save(QString::fromStdString((out / name).string()));
        std::printf("%s %s\n", ok ? "saved" : "FAILED", (out / name).c_str());
        failures += ok ? 0 : 1;
        Cancel(window);
    };
    SSignatureOutputs signature;
    {
        // A pad with one default signature. Ready means the mirrored strokes have put ink at (110,
        // 33) and the OK button is enabled.
        CReader pad(R"({"signatures": [{}]})");
        CFirstDialog first([&](QDialog& window) {
            auto& dialog = dynamic_cast<CPadStrokeDialog&>(window);
            shot(window, "pad-sign-window.png", [&] {
                return dialog.StrokeView().InkAt(110, 33)
                       && window.findChild<QPushButton*>(QStringLiteral("okButton"))->isEnabled();
            });
        });
        CPadSignWindow().Run(kPort, CPadSignWindow::kBaud, "50000", signature, "C:\\sign.bmp");
    }
    // Credit IC, and the longest text line (UnionPay IC: PIN first, then the signature).
    for (const char* type : {"01", "02"}) {
        // Each card type gets a fresh reader, so the scenario's lists start again from their first
        // entry.
        CReader reader(R"({"cards": [{"replace": "silence"}]})");
        const std::string name = std::string("pad-read-sign-window-") + type + ".png";
        CFirstDialog first([&](QDialog& window) {
            auto& dialog = dynamic_cast<CPadStrokeDialog&>(window);
            shot(window, name.c_str(), [&] {
                return dialog.StrokeView().InkAt(110, 33)
                       && window.findChild<QPushButton*>(QStringLiteral("okButton"))->isEnabled();
            });
        });
        // A writable two-character mode with its terminator, copied from the card type.
        char mode[3] = {type[0], type[1], '\0'};
        SCardOutputs card;
        CPadReadSignWindow().Run(kPort, mode, "0000050000", "1", card, signature, "C:\\sign.bmp");
    }
    {
        CFirstDialog first([&](QDialog& window) {
            auto& dialog = dynamic_cast<CTouchSignDialog&>(window);
            // The signature is drawn before waiting, so the HasInk condition can become true.
            DrawSignature(&dialog.Canvas());
            shot(window, "touch-sign-window.png", [&] { return dialog.Canvas().HasInk(); });
        });
        CTouchSignWindow().Run(signature, "C:\\sign.bmp");
    }
    // Removes the private prefix. The exit status is 1 if any shot failed.
    fs::remove_all(pattern, ec);
    return failures == 0 ? 0 : 1;
}
