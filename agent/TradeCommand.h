#pragma once
#include "agent/EngineCalls.h"

class CActivityLog;
class CMessagePresenter;
class QWidget;

// The status window's "거래": the manual trade dialog once at a time (named mutex
// "RIVARUVERO_TRADE_MUTEX"), the trade it asked for, its result (message box, log entry
// without the card text) and, for an accepted trade with a printer port set, the receipt.
// The caller clears its start-up flag when Open() returns true.
class CTradeCommand {
public:
    CTradeCommand(const CEngineCalls& calls, CMessagePresenter& presenter, CActivityLog& log)
        : m_calls(calls), m_presenter(presenter), m_log(log)
    {
    }

    // False when another trade window is open (its message was shown); true once the
    // dialog was shown, whatever became of the trade.
    bool Open(QWidget* parent = nullptr);

private:
    const CEngineCalls& m_calls;
    CMessagePresenter& m_presenter;
    CActivityLog& m_log;
};
