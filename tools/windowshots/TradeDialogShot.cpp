// The agent's manual trade dialog as it opens, on a terminal with its reader set up.
#include "agent/EngineCalls.h"
#include "agent/TradeDialog.h"
#include "config/ConfigStore.h"
#include "engine/windows/StderrPresenter.h"
#include "tools/windowshots/WindowShot.h"

namespace {

void ShowTrade()
{
    CConfigStore::WriteProfileString("CONFIG", "SPORT1", "COM1");
    const CEngineCalls noEngine; // the picture is taken before any button is pressed
    CStderrPresenter presenter;
    CTradeDialog(noEngine, presenter).exec();
}

const CWindowShotRegistration kShots({
    {"trade", "the agent's manual trade dialog with its initial values", "", [](int) { ShowTrade(); }},
});

}  // namespace
