#pragma once
#include "engine/windows/PadEntryWindow.h"

#include <span>
#include <string>
#include <string_view>

// The PIN for the card of a credit read: the card number goes to the pad, the pad answers
// with a 16-byte PIN block. No time limit.
class CCardPinWindow final : public CPadEntryWindow {
public:
    CCardPinWindow();

    // 0 with the PIN block; confirmed on the PC before the pad answered: 0 with a block of
    // zeros. -1 port, -2 reset, -3 the pad refused the start, -5 cancelled.
    EWindowResult ShowCardPinEntry(std::string_view cardNumberText, int port, int baud, std::span<char, 16> pinBlock);

private:
    EReaderResult SendStart(CReaderTransactionCommands& reader) override;
    EReaderResult ReceiveAnswer(CReaderTransactionCommands& reader) override;
    void BuildWindow(CCustomerDialog& dialog) override;

    std::string_view m_cardNumber;  // during a call only
    CReaderTransactionCommands::SCardPinAnswer m_answer;
};
