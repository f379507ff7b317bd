#pragma once
#include "engine/windows/PadEntryWindow.h"

#include <span>
#include <string>
#include <string_view>

// The choice among the accounts a cash IC card offered, made on the pad. The pad is not
// reset before the choice is shown; no time limit. Enter on the PC ends it with -4.
class CAccountSelectWindow final : public CPadEntryWindow {
public:
    CAccountSelectWindow();

    // `fields`: the card's ten 16-byte fields (each zero-terminated), offered in order;
    // `lastField`: the 2 characters that close the request. 0 with the chosen 16-byte
    // account; -1 port, -3 the pad refused the choice, -4 Enter, -5 cancelled.
    EWindowResult ShowAccountSelection(int port, int baud, const char (&fields)[10][17], std::string_view lastField,
                             std::span<char, 16> account);

private:
    EReaderResult SendStart(CReaderTransactionCommands& reader) override;
    EReaderResult ReceiveAnswer(CReaderTransactionCommands& reader) override;
    void BuildWindow(CCustomerDialog& dialog) override;
    bool ResetsBeforeStart() const override { return false; }
    EWindowResult ConfirmedResult() const override;

    const char (*m_fields)[17] = nullptr;  // during a call only
    std::string_view m_lastField;
    CReaderTransactionCommands::SAccountAnswer m_answer;
};
