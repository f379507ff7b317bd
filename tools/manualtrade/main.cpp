// manualtrade: runs the agent's manual trade once without a person, for demos and
// integrators. It opens the agent's own trade dialog, fills it from the command line,
// presses "신용" or "현금" and lets the agent's result handling run: message boxes (on
// stderr when offscreen), the activity log, and the receipt on the printer port of the
// settings. Everything happens in the prefix the agent uses ($RIVARUVERO_PREFIX).
#include "agent/ActivityLog.h"
#include "agent/AgentMessageBoxes.h"
#include "agent/EngineCalls.h"
#include "agent/TradeCommand.h"
#include "platform/Prefix.h"
#include "tools/manualtrade/ManualTradeOptions.h"
#include "tools/manualtrade/ManualTradeScript.h"

#include <QApplication>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace {

constexpr int kTradeDone = 0;
constexpr int kTradeFailed = 1;
constexpr int kUsage = 2;
constexpr int kWindowOpen = 3;

} // namespace

int main(int argc, char** argv)
{
    std::string error;
    const auto options = SManualTradeOptions::Parse(argc, argv, error);
    if (!options) {
        std::fprintf(stderr, "manualtrade: %s\n%s", error.c_str(), SManualTradeOptions::Usage());
        return kUsage;
    }
    if (options->offscreen)
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);

    // The folders the agent makes on its start; the log needs C:\Zezer.
    CPrefix::EnsureLayout();
    std::error_code ec;
    std::filesystem::create_directories(CPrefix::DriveC() / "Zezer", ec);

    CAgentMessageBoxes boxes;
    CActivityLog log;
    const CEngineCalls calls = CEngineCalls::Linked();
    CTradeCommand command(calls, boxes, log);
    CManualTradeScript script(*options);
    if (!command.Open())
        return kWindowOpen;
    if (!script.Traded() || !command.LastResult()) {
        std::fprintf(stderr, "manualtrade: the trade dialog refused the input\n");
        return kTradeFailed;
    }
    const int result = *command.LastResult();
    std::printf("manualtrade: engine result %d\n", result);
    return result == 0 ? kTradeDone : kTradeFailed;
}
