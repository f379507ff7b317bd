#include "agent/PosAgentApp.h"

#include "agent/AgentMessageBoxes.h"
#include "agent/AgentTexts.h"
#include "agent/EngineCalls.h"
#include "agent/ShellTexts.h"
#include "agent/StatusDialog.h"
#include "agent/TradeCommand.h"
#include "agent/TerminationSignals.h"
#include "platform/Clock.h"
#include "platform/Cp949.h"
#include "platform/NamedMutex.h"
#include "platform/Prefix.h"

#include <QApplication>
#include <QIcon>
#include <QTimer>

#include <cstdio>
#include <filesystem>
#include <system_error>

namespace {

void PrepareThePrefix()
{
    CPrefix::EnsureLayout();
    // drive_c/Zezer stands for the folder the installer makes; what lies below follows the
    // system's own rules.
    std::error_code ec;
    std::filesystem::create_directories(CPrefix::DriveC() / "Zezer", ec);
    CPrefix::LinkSerialPortsOnFirstStart();
}

void ReportListening(std::uint16_t port)
{
    // Integrators and scripts read the port from this line (it is the only way to learn a
    // port the system chose).
    if (port != 0)
        std::printf("RivarUVEro listening on 127.0.0.1:%u\n", static_cast<unsigned>(port));
    else
        std::printf("RivarUVEro runs without a POS port\n");
    std::fflush(stdout);
}

}  // namespace

int CPosAgentApp::Run(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QString::fromUtf8(CShellTexts::kProgram));
    QApplication::setApplicationVersion(QString::fromUtf8(CShellTexts::kVersion));
    QApplication::setWindowIcon(QIcon(QString::fromUtf8(CShellTexts::kIconResource)));
    // The agent lives in the tray: hiding or closing its windows never ends it.
    app.setQuitOnLastWindowClosed(false);

    CAgentMessageBoxes presenter;
    CNamedMutex running(CShellTexts::kRunMutex);
    if (!running.Acquired()) {
        presenter.Show(CCp949::FromUtf8(CShellTexts::kAlreadyRunning), CCp949::FromUtf8(CAgentTexts::kErrorCaption));
        return kAlreadyRunningStatus;
    }
    PrepareThePrefix();

    const CEngineCalls calls = CEngineCalls::Linked();
    const auto exitProgram = [] { QMetaObject::invokeMethod(qApp, [] { QCoreApplication::exit(0); }, Qt::QueuedConnection); };
    const auto trade = [&calls, &presenter](QWidget& parent, CActivityLog& log) {
        return CTradeCommand(calls, presenter, log).Open(&parent);
    };
    CStatusDialog status(calls, presenter, CClock::System(), {trade, exitProgram});
    CTerminationSignals endOfSession([&status] { status.ExitProgram(); });
    // The start runs inside the event loop: its message boxes and the engine's windows
    // find a running application.
    QTimer::singleShot(0, &status, [&status] {
        status.Start();
        ReportListening(status.ListeningPort());
    });
    return QApplication::exec();
}
