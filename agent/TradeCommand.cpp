/*
 * Opens the manual trade dialog under a named mutex so that only one is open at a time. It keeps
 * the engine's result and hands an accepted dialog's outcome to CTradeResult.
 */
#include "agent/TradeCommand.h"

#include "agent/AgentTexts.h"
#include "agent/TradeDialog.h"
#include "agent/TradeResult.h"
#include "agent/TradeTexts.h"
#include "engine/windows/MessagePresenter.h"
#include "platform/Cp949.h"
#include "platform/NamedMutex.h"

bool CTradeCommand::Open(QWidget* parent)
{
    m_lastResult.reset();
    // Held until the result has been handled: the trade window is "open" until then.
    CNamedMutex open("RIVARUVERO_TRADE_MUTEX");
    if (!open.Acquired()) {
        m_presenter.Show(CCp949::FromUtf8(CTradeTexts::kAlreadyOpen), CCp949::FromUtf8(CAgentTexts::kErrorCaption));
        return false;
    }
    CTradeDialog dialog(m_calls, m_presenter, parent);
    // A dialog closed with "닫기" leaves LastResult empty but still counts as shown.
    if (dialog.exec() != QDialog::Accepted)
        return true;
    m_lastResult = dialog.Outcome().result;
    CTradeResult(m_presenter, m_log, m_printReceipt).Handle(dialog.Outcome());
    return true;
}
