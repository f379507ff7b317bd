#pragma once
#include "agent/EngineCalls.h"
#include "agent/TradeReceipt.h"

#include <optional>

class CActivityLog;
class CMessagePresenter;
class QWidget;

// The status window's "거래": the manual trade dialog once at a time (named mutex
// "RIVARUVERO_TRADE_MUTEX"), the trade it asked for, its result (message box, log entry
// without the card text) and, for an accepted trade with a printer port set, the receipt.
// The caller clears its start-up flag when Open() returns true.
class CTradeCommand {
public:
    // The receipt goes to the printer of the settings.
    CTradeCommand(const CEngineCalls& calls, CMessagePresenter& presenter, CActivityLog& log)
        : CTradeCommand(calls, presenter, log, &CTradeReceipt::Print)
    {
    }
    // The receipt goes to `printReceipt` instead.
    CTradeCommand(const CEngineCalls& calls, CMessagePresenter& presenter, CActivityLog& log,
                  CTradeReceipt::Printer printReceipt)
        : m_calls(calls), m_presenter(presenter), m_log(log), m_printReceipt(std::move(printReceipt))
    {
    }

    // False when another trade window is open (its message was shown); true once the
    // dialog was shown, whatever became of the trade.
    bool Open(QWidget* parent = nullptr);

    // The engine's result of the trade the last Open() ran; nothing when its dialog
    // closed without a trade.
    std::optional<int> LastResult() const { return m_lastResult; }

private:
    const CEngineCalls& m_calls;
    CMessagePresenter& m_presenter;
    CActivityLog& m_log;
    CTradeReceipt::Printer m_printReceipt;
    std::optional<int> m_lastResult;
};
