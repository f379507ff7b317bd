// The agent's shell: the status window once the simulated reader has named itself, the
// about box, and the stand-in for the tray icon on a desktop without a notification area.
// (The tray menu itself is taken by scripts/tray-screenshot.sh, under a real tray host.)
#include "agent/AboutBox.h"
#include "agent/EngineCalls.h"
#include "agent/ShellTexts.h"
#include "agent/StatusDialog.h"
#include "agent/TrayFallbackWindow.h"
#include "agent/TrayMenu.h"
#include "config/ConfigStore.h"
#include "engine/windows/StderrPresenter.h"
#include "platform/Clock.h"
#include "platform/Prefix.h"
#include "tools/windowshots/WindowShot.h"

#include <QIcon>
#include <QTimer>

#include <filesystem>

namespace {

// Neither window can be cancelled; each is closed once the driver has its picture.
constexpr int kCloseAfterMs = 2000;

QIcon ProgramIcon() { return QIcon(QString::fromUtf8(CShellTexts::kIconResource)); }

void CloseLater(QDialog& window)
{
    QTimer::singleShot(kCloseAfterMs, &window, [&window] { window.done(QDialog::Accepted); });
}

// The status window after a start against the simulated reader on `port`.
void ShowStatus(int port)
{
    CPrefix::EnsureLayout();
    std::error_code ec;
    std::filesystem::create_directories(CPrefix::DriveC() / "Zezer", ec);
    CConfigStore::WriteProfileString("CONFIG", "SPORT1", "COM" + std::to_string(port));
    const CEngineCalls engine = CEngineCalls::Linked();
    CStderrPresenter presenter;
    CStatusDialog status(engine, presenter, CClock::System(), {{}, {}});
    status.Start();
    if (CTrayFallbackWindow* fallback = status.FallbackWindow())
        fallback->hide();
    CloseLater(status);
    status.exec();
}

void ShowFallback()
{
    CTrayMenu menu({[] {}, [] {}, [] {}});
    CTrayFallbackWindow window(menu, ProgramIcon());
    CloseLater(window);
    window.exec();
}

const CWindowShotRegistration kShots({
    {"status", "the agent's status window, the reader named", R"({"cardState": "01"})",
     [](int port) { ShowStatus(port); }},
    {"about", "the agent's about box", "", [](int) { CAboutBox(ProgramIcon()).exec(); }},
    {"tray-fallback", "the tray menu's stand-in window (no notification area)", "", [](int) { ShowFallback(); }},
});

}  // namespace
