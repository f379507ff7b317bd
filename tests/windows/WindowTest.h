#pragma once
// What the window tests share: a fresh prefix with the simulated reader on one port, the
// "POPUP" setting, a driver that acts on the modal window from inside the routine's own
// event loop, and checks on the reader's record, the port and the worker threads.
#include "config/ConfigStore.h"
#include "engine/reader/ReaderLink.h"
#include "engine/windows/WindowApplication.h"
#include "platform/Cp949.h"
#include "tools/readersim/ReaderSimScenarioParser.h"
#include "tools/readersim/ReaderSimThread.h"

#include "support/TempPrefix.h"

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <sys/file.h>
#include <unistd.h>
#include <vector>

namespace windowtest {

using Bytes = CReaderSimThread::Bytes;
constexpr int kPort = 4;
constexpr std::uint8_t kResetCode = 0xA0;

inline QString Shown(const char* utf8) { return QString::fromUtf8(utf8); }
inline std::string Cp949(const char* utf8) { return CCp949::FromUtf8(utf8); }
inline std::string Text(const Bytes& bytes) { return std::string(bytes.begin(), bytes.end()); }

// A frame's code byte and its data (between the code and ETX).
inline int Code(const Bytes& frame) { return frame.size() > 3 ? frame[3] : -1; }
inline std::string Data(const Bytes& frame)
{
    return frame.size() > 6 ? std::string(frame.begin() + 4, frame.end() - 2) : std::string();
}

// This process's customer-window workers (threads named "rz-...") that are still alive.
inline std::vector<std::string> WindowWorkers()
{
    std::vector<std::string> names;
    std::error_code ec;
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task", ec)) {
        std::ifstream comm(task.path() / "comm");
        std::string name;
        if (std::getline(comm, name) && name.rfind("rz-", 0) == 0)
            names.push_back(name);
    }
    return names;
}

// Acts on the modal window a routine shows, from inside the routine's own event loop:
// each step runs once, when its time (since the window opened) has come or its
// condition holds. It also notes what the window showed when it opened.
class CWindowDriver {
public:
    using FAction = std::function<void(QDialog&)>;
    struct SSeen {
        bool shown = false;
        QString caption;
        QStringList lines;
        QStringList buttons;
        bool topmost = false;
        bool unclipped = true;  // every text fits its control
    };

    CWindowDriver()
    {
        m_timer.setInterval(10);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { Tick(); });
        m_timer.start();
    }

    CWindowDriver& At(int afterMs, FAction action)
    {
        m_steps.push_back({[afterMs](qint64 elapsed) { return elapsed >= afterMs; }, std::move(action)});
        return *this;
    }
    CWindowDriver& When(std::function<bool()> ready, FAction action)
    {
        m_steps.push_back({[ready = std::move(ready)](qint64) { return ready(); }, std::move(action)});
        return *this;
    }
    const SSeen& Seen() const { return m_seen; }

    static void Click(QDialog& dialog, const char* utf8)
    {
        for (QPushButton* button : dialog.findChildren<QPushButton*>())
            if (button->text() == Shown(utf8)) {
                button->click();
                return;
            }
        ADD_FAILURE() << "no button " << utf8;
    }
    // A key as the customer presses it: to the control that has the focus, if any.
    static void Press(QDialog& dialog, Qt::Key key)
    {
        QWidget* focus = dialog.focusWidget();
        QTest::keyClick(focus != nullptr ? focus : &dialog, key);
    }
    static void Type(QDialog& dialog, const QString& text)
    {
        QLineEdit* edit = dialog.findChild<QLineEdit*>();
        ASSERT_NE(edit, nullptr);
        QTest::keyClicks(edit, text);
    }

private:
    struct SStep {
        std::function<bool(qint64)> due;
        FAction action;
        bool done = false;
    };

    void Tick()
    {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (dialog == nullptr || !dialog->isVisible())
            return;
        if (dialog != m_dialog) {
            m_dialog = dialog;
            m_clock.start();
            Note(*dialog);
        }
        for (SStep& step : m_steps) {
            if (!step.done && step.due(m_clock.elapsed())) {
                step.done = true;
                step.action(*dialog);
                return;  // one step per tick: the action may have ended the window
            }
        }
    }

    void Note(QDialog& dialog)
    {
        m_seen.shown = true;
        m_seen.caption = dialog.windowTitle();
        m_seen.topmost = dialog.windowFlags().testFlag(Qt::WindowStaysOnTopHint);
        for (QLabel* label : dialog.findChildren<QLabel*>()) {
            m_seen.lines << label->text();
            m_seen.unclipped = m_seen.unclipped && label->width() >= label->sizeHint().width();
        }
        for (QPushButton* button : dialog.findChildren<QPushButton*>()) {
            m_seen.buttons << button->text();
            m_seen.unclipped = m_seen.unclipped && button->width() >= button->sizeHint().width();
        }
    }

    QTimer m_timer;
    QPointer<QDialog> m_dialog;
    QElapsedTimer m_clock;
    std::vector<SStep> m_steps;
    SSeen m_seen;
};

class WindowTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(CWindowApplication::Ensure()); }

    void StartReader(const std::string& scenarioJson)
    {
        CReaderSimScenario scenario = CReaderSimScenario::Default();
        std::string error;
        ASSERT_TRUE(CReaderSimScenarioParser::Parse(scenarioJson, scenario, error)) << error;
        ASSERT_TRUE(m_reader.Start(kPort, std::move(scenario), error)) << error;
    }
    static void SetPopup(const char* seconds)
    {
        ASSERT_TRUE(CConfigStore::WriteProfileString("CONFIG", "POPUP", seconds));
    }

    std::vector<Bytes> Frames() const { return m_reader.Received(); }
    std::vector<int> Codes() const
    {
        std::vector<int> codes;
        for (const Bytes& frame : Frames())
            codes.push_back(Code(frame));
        return codes;
    }
    // The frames that came after the first one with `code`.
    std::vector<int> CodesAfter(int code) const
    {
        std::vector<int> codes = Codes();
        const auto at = std::find(codes.begin(), codes.end(), code);
        return at == codes.end() ? std::vector<int>{} : std::vector<int>(at + 1, codes.end());
    }
    // The reader's last frame is the reset (0xA0 "99") and came after the frame `code`.
    ::testing::AssertionResult EndsWithResetAfter(int code) const
    {
        const std::vector<Bytes> frames = Frames();
        const std::vector<int> after = CodesAfter(code);
        if (frames.empty() || after.empty() || Code(frames.back()) != kResetCode || Data(frames.back()) != "99")
            return ::testing::AssertionFailure() << "frames after it: " << ::testing::PrintToString(after);
        return ::testing::AssertionSuccess();
    }
    // The port is closed again: another holder can take it exclusively.
    static ::testing::AssertionResult PortReleased()
    {
        const int fd = ::open(CReaderLink::DevicePath(kPort).c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
        if (fd < 0)
            return ::testing::AssertionFailure() << "cannot open the port";
        const bool free = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
        ::close(fd);
        return free ? ::testing::AssertionSuccess() : ::testing::AssertionFailure() << "the port is still held";
    }

    CTempPrefix m_prefix;  // before the reader: its link lives in the prefix
    CReaderSimThread m_reader;
};

}  // namespace windowtest
