/*
 * Opens the settings dialog under a named mutex, then runs the maintenance operations whose code
 * the dialog's closing button chose.
 */
#include "agent/SettingsCommand.h"

#include "agent/AgentTexts.h"
#include "agent/SettingsDialog.h"
#include "engine/windows/MessagePresenter.h"
#include "platform/Cp949.h"
#include "platform/NamedMutex.h"

std::optional<CMaintenanceCommands::STerminalInfo> CSettingsCommand::Open(QWidget* parent)
{
    // The guard lives until Open returns, so it covers both the dialog and the operations run
    // after it.
    CNamedMutex open("RIVARUVERO_CONFIG_MUTEX");
    if (!open.Acquired()) {
        m_presenter.Show(CCp949::FromUtf8(CAgentTexts::kSettingsOpen), CCp949::FromUtf8(CAgentTexts::kErrorCaption));
        return std::nullopt;
    }
    CSettingsDialog dialog(m_calls, m_presenter, m_clock, parent);
    dialog.exec();
    return CMaintenanceCommands(m_calls, m_presenter, m_log).RunAfterSettings(dialog.ActionCode(), dialog.Download());
}
