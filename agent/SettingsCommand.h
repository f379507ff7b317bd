#pragma once
#include "agent/EngineCalls.h"
#include "agent/MaintenanceCommands.h"

#include <optional>

class CActivityLog;
class CClock;
class CMessagePresenter;
class QWidget;

// The status window's "환경설정": the settings dialog once at a time (named mutex
// "RIVARUVERO_CONFIG_MUTEX"), then the maintenance operations its closing asked for,
// with the terminal information always. The caller clears its start-up flag once the
// dialog was opened and shows the terminal information it gets back.
class CSettingsCommand {
public:
    CSettingsCommand(const CEngineCalls& calls, CMessagePresenter& presenter, CActivityLog& log, const CClock& clock)
        : m_calls(calls), m_presenter(presenter), m_log(log), m_clock(clock)
    {
    }

    // Nothing when another settings window is open (its message was shown).
    std::optional<CMaintenanceCommands::STerminalInfo> Open(QWidget* parent = nullptr);

private:
    const CEngineCalls& m_calls;
    CMessagePresenter& m_presenter;
    CActivityLog& m_log;
    const CClock& m_clock;
};
