/*
 * Turns a closed trade dialog's outcome into messages, a receipt and a log section. Handle reloads
 * the printer port, picks today's log file and writes the section heading. React then decides what
 * the user sees or what is printed. Only after that is the record's card text blanked for the log
 * and the outcome wiped, so the receipt printer still gets the full record.
 */
#include "agent/TradeResult.h"

#include "agent/ActivityLog.h"
#include "agent/AgentTexts.h"
#include "agent/MaintenanceSettings.h"
#include "agent/PosLayouts.h"
#include "agent/ResultTexts.h"
#include "agent/TradeOutcome.h"
#include "agent/TradeTexts.h"
#include "engine/api/RoderOZ.h"
#include "engine/windows/MessagePresenter.h"
#include "platform/Cp949.h"
#include "platform/WipeGuard.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string_view>

namespace {

using L = CPosLayouts;

constexpr const char* kAccepted = "0000";

// The BIN and the card text after it: what the record must not take into the log.
constexpr std::size_t kCardTextOffset = L::kApprovalReply.At("Bin").offset;
// The span runs from the start of Bin to the end of CardArea, and the assertion pins it at 135 and
// 40 bytes, so offsets 135 to 174 are blanked.
constexpr std::size_t kCardTextWidth = L::kApprovalReply.At("CardArea").End() - kCardTextOffset;
static_assert(kCardTextOffset == 135 && kCardTextWidth == 40);
// Field reads exactly kRecordSize bytes, so the reply layout must be as long as the record.
static_assert(L::kApprovalReply.Length() == STradeOutcome::kRecordSize);

std::string_view Field(const STradeOutcome& outcome, std::string_view name)
{
    return L::kApprovalReply.Read(std::string_view(outcome.record, STradeOutcome::kRecordSize), name);
}

// The trades a receipt is printed for.
bool IsReceiptTrade(std::string_view tradeType)
{
    return tradeType == "F1" || tradeType == "F2" || tradeType == "H3" || tradeType == "H4";
}

} // namespace

void CTradeResult::Handle(STradeOutcome& outcome)
{
    CMaintenanceSettings settings;
    settings.Read();
    m_log.SetFileForToday();
    m_log.Append(CCp949::FromUtf8(CTradeTexts::kSection));
    React(outcome, settings.printerPort);
    LogWithoutCardText(outcome);
    outcome.Wipe();
}

void CTradeResult::React(const STradeOutcome& outcome, int printerPort)
{
    // A non-null text means the engine call itself failed, so the host's answer code is not read;
    // a cancel is logged but shows no box.
    if (const char* failure = CResultTexts::TradeMessage(outcome.result)) {
        const std::string text = CCp949::FromUtf8(failure);
        m_log.Append(text);
        if (outcome.result != RZ_CANCELLED)
            Show(text);
        return;
    }
    const bool accepted = Field(outcome, "AnsCode") == kAccepted;
    // With no printer port set (below 1), every trade type gets a box: the accepted text or the
    // host's message.
    if (printerPort < 1) {
        if (accepted)
            Show(CCp949::FromUtf8(CTradeTexts::kAccepted));
        else
            ShowHostMessage(outcome);
        return;
    }
    // With a printer set, only F1, F2, H3 and H4 go on; any other trade type shows nothing and
    // prints nothing.
    if (!IsReceiptTrade(Field(outcome, "TrdType")))
        return;
    if (!accepted) {
        ShowHostMessage(outcome);
        return;
    }
    if (m_printReceipt(printerPort, outcome.record, outcome.inputs) == -1)
        m_log.Append(CCp949::FromUtf8(CTradeTexts::kPrintFailed));
}

void CTradeResult::ShowHostMessage(const STradeOutcome& outcome)
{
    const std::string_view field = Field(outcome, "Message");
    char message[33] = {};
    char text[64] = {};
    const CWipeGuard wipeMessage(message);
    const CWipeGuard wipeText(text);
    // At most 32 bytes are copied, which leaves message[32] as the terminator; both guards wipe
    // their buffers on leaving scope.
    std::memcpy(message, field.data(), std::min(field.size(), sizeof(message) - 1));
    std::snprintf(text, sizeof(text), CTradeTexts::kHostMessageFormat, message);
    Show(text);
}

void CTradeResult::LogWithoutCardText(STradeOutcome& outcome)
{
    // This blanks the record in place, so it must run after React, which has already passed the
    // whole record to the receipt printer.
    std::memset(outcome.record + kCardTextOffset, ' ', kCardTextWidth);
    m_log.Append(std::string_view(outcome.record, strnlen(outcome.record, STradeOutcome::kRecordSize)));
}

void CTradeResult::Show(const std::string& cp949)
{
    m_presenter.Show(cp949, CCp949::FromUtf8(CAgentTexts::kCaption));
}
