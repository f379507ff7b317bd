/*
 * Guards the inquiry with a named mutex, runs the date dialog, and passes the typed day to the
 * engine's scrViewRequest.
 */
#include "agent/InquiryCommand.h"

#include "agent/AgentTexts.h"
#include "agent/InquiryDialog.h"
#include "engine/windows/MessagePresenter.h"
#include "platform/Cp949.h"
#include "platform/NamedMutex.h"

#include <algorithm>
#include <cstring>
#include <string>

bool CInquiryCommand::Open(QWidget* parent)
{
    // The mutex is held until Open returns, so through the dialog and the engine call.
    CNamedMutex open("RIVARUVERO_SCRVIEW_MUTEX");
    if (!open.Acquired()) {
        m_presenter.Show(CCp949::FromUtf8(CAgentTexts::kInquiryOpen), CCp949::FromUtf8(CAgentTexts::kErrorCaption));
        return false;
    }
    CInquiryDialog dialog(m_clock, parent);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    // Eight bytes for the engine, zeros after a shorter date.
    const std::string typed = dialog.Day();
    // A typed "1234" leaves day as those four digits and five zeros.
    char day[9] = {};
    std::memcpy(day, typed.data(), std::min(typed.size(), sizeof(day) - 1));
    m_calls.scrViewRequest(day);
    return true;
}
