#pragma once
#include "engine/windows/PadEntryWindow.h"

#include <cstddef>
#include <span>

// The customer's PIN for a cash IC card, typed on the pad. The window waits "POPUP"
// seconds at most; reader errors while it waits do not end it (the pad is asked again).
class CPinEntryWindow final : public CPadEntryWindow {
public:
    CPinEntryWindow();

    // 0 with the entered bytes in `out` (as many as the pad counted, at most the area) and
    // their count in `entered`; -2 the reset failed (also for a port that did not open),
    // -3 the pad refused the start, -5 cancelled or timed out. Confirmed on the PC without
    // an answer from the pad: 0 with nothing entered and `out` cleared.
    EWindowResult ShowPinEntry(int port, int baud, std::span<char> out, std::size_t& entered);

private:
    EReaderResult SendStart(CReaderTransactionCommands& reader) override;
    EReaderResult ReceiveAnswer(CReaderTransactionCommands& reader) override;
    void BuildWindow(CCustomerDialog& dialog) override;
    bool ChecksOpen() const override { return false; }
    CWindowWorker::EFailures Failures() const override { return CWindowWorker::EFailures::Retry; }

    int m_limitMs = 0;
    CReaderTransactionCommands::SEntryAnswer m_answer;
};
