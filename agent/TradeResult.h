#pragma once
#include "agent/TradeReceipt.h"

class CActivityLog;
class CMessagePresenter;
struct STradeOutcome;

// What the agent does with a manual trade's result once the dialog has closed: an
// engine failure reported (logged and shown; a cancel only logged), otherwise the
// host's answer shown, or the receipt of an accepted trade printed when a printer port
// is set. The record then goes to the log without its card text, and is wiped.
class CTradeResult {
public:
    CTradeResult(CMessagePresenter& presenter, CActivityLog& log, const CTradeReceipt::Printer& printReceipt)
        : m_presenter(presenter), m_log(log), m_printReceipt(printReceipt)
    {
    }

    // Reloads the settings (the printer port) and writes the trade's section of the log.
    void Handle(STradeOutcome& outcome);

private:
    void React(const STradeOutcome& outcome, int printerPort);
    void ShowHostMessage(const STradeOutcome& outcome);
    void LogWithoutCardText(STradeOutcome& outcome);
    void Show(const std::string& cp949);

    CMessagePresenter& m_presenter;
    CActivityLog& m_log;
    const CTradeReceipt::Printer& m_printReceipt;
};
