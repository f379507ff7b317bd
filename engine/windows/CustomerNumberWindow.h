#pragma once
#include "engine/windows/PadEntryWindow.h"

#include <span>

// The customer's identification number for a cash receipt: typed on the pad, or on the
// PC into the window's field (at most 13 characters) and confirmed there. No time limit.
class CCustomerNumberWindow final : public CPadEntryWindow {
public:
    static constexpr int kMaxTyped = 13;

    CCustomerNumberWindow();

    // 0 with 40 bytes in `out`: the number (from the pad or typed), then zeros;
    // -1 the port did not open, -2 reset failed, -3 the pad refused the start, -5 cancelled.
    EWindowResult ShowCustomerNumberEntry(int port, int baud, std::span<char, 40> out);

private:
    EReaderResult SendStart(CReaderTransactionCommands& reader) override;
    EReaderResult ReceiveAnswer(CReaderTransactionCommands& reader) override;
    void BuildWindow(CCustomerDialog& dialog) override;
    void WindowEnded(CCustomerDialog& dialog, EEnding ending) override;

    CReaderTransactionCommands::SEntryAnswer m_answer;
    char m_typed[40] = {};  // the confirmed field's text, CP949, then zeros
};
