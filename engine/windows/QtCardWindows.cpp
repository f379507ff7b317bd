/*
 * Routes each card window call of the flows to the window object that handles that step, passing
 * the arguments unchanged and returning its result as is. The card prompt object serves the
 * prompt, both continuations and the reset after a cancel. PIN entry, customer number, card PIN,
 * account selection and notice each go to their own member, so any state a window keeps between
 * calls stays in these long-lived objects.
 */
#include "engine/windows/QtCardWindows.h"

EWindowResult CQtCardWindows::ShowCardPrompt(int port, std::string_view type, std::string_view amount, char entryMode,
                                   char option, std::string_view readerText, SCardOutputs& out)
{
    return m_cardPrompt.ShowCardPrompt(port, type, amount, entryMode, option, readerText, out);
}

EWindowResult CQtCardWindows::ContinueAfterPin(int port, std::string_view type, char entryMode, std::string_view pinAnswer,
                                     SCardOutputs& out)
{
    // The continuation goes to the same card prompt object that served ShowCardPrompt.
    return m_cardPrompt.ContinueAfterPin(port, type, entryMode, pinAnswer, out);
}

EWindowResult CQtCardWindows::ContinueAfterAccount(int port, std::string_view type, char entryMode, std::string_view account,
                                         SCardOutputs& out)
{
    return m_cardPrompt.ContinueAfterAccount(port, type, entryMode, account, out);
}

void CQtCardWindows::ResetReaderAfterCancel(int port)
{
    // The reset after a cancel is also handled by the card prompt object.
    m_cardPrompt.ResetReaderAfterCancel(port);
}

EWindowResult CQtCardWindows::ShowPinEntry(int port, int baud, std::span<char> out, std::size_t& entered)
{
    return m_pinEntry.ShowPinEntry(port, baud, out, entered);
}

// The fixed extent of 40 is checked at compile time, so callers must pass exactly a 40-char area.
EWindowResult CQtCardWindows::ShowCustomerNumberEntry(int port, int baud, std::span<char, 40> out)
{
    return m_customerNumber.ShowCustomerNumberEntry(port, baud, out);
}

EWindowResult CQtCardWindows::ShowCardPinEntry(std::string_view cardNumberText, int port, int baud, std::span<char, 16> pinBlock)
{
    // The PIN block area is a fixed 16 chars, checked by the span type.
    return m_cardPin.ShowCardPinEntry(cardNumberText, port, baud, pinBlock);
}

EWindowResult CQtCardWindows::ShowAccountSelection(int port, int baud, const char (&fields)[10][17], std::string_view lastField,
                                         std::span<char, 16> account)
{
    // fields is ten rows of 17 chars each, passed by reference without copying.
    return m_accountSelect.ShowAccountSelection(port, baud, fields, lastField, account);
}

void CQtCardWindows::ShowNotice(std::string_view firstLine, std::string_view secondLine)
{
    // The notice gives no result; Show is called with the two lines as given.
    m_notice.Show(firstLine, secondLine);
}
