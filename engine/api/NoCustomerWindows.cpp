/*
 * Implements both the card and the signature window interfaces with windows that end at once with
 * PortNotOpened. A flow that needs a card, a PIN, an account or a signature therefore stops before
 * the host is contacted. The output structures and buffers are never written, apart from the PIN
 * count. ResetReaderAfterCancel and ShowNotice are no-ops, so cleanup and informational paths
 * still run without error.
 */
#include "engine/api/NoCustomerWindows.h"

EWindowResult CNoCustomerWindows::ShowCardPrompt(int, std::string_view, std::string_view, char, char, std::string_view,
                                                 SCardOutputs&)
{
    return EWindowResult::PortNotOpened;
}

EWindowResult CNoCustomerWindows::ContinueAfterPin(int, std::string_view, char, std::string_view, SCardOutputs&)
{
    return EWindowResult::PortNotOpened;
}

EWindowResult CNoCustomerWindows::ContinueAfterAccount(int, std::string_view, char, std::string_view, SCardOutputs&)
{
    return EWindowResult::PortNotOpened;
}

void CNoCustomerWindows::ResetReaderAfterCancel(int) {}

// The buffer stays untouched while the entered count is cleared.
EWindowResult CNoCustomerWindows::ShowPinEntry(int, int, std::span<char>, std::size_t& entered)
{
    // Cleared so that a caller checking the count sees zero digits rather than a stale value.
    entered = 0;
    return EWindowResult::PortNotOpened;
}

EWindowResult CNoCustomerWindows::ShowCustomerNumberEntry(int, int, std::span<char, 40>)
{
    return EWindowResult::PortNotOpened;
}

EWindowResult CNoCustomerWindows::ShowCardPinEntry(std::string_view, int, int, std::span<char, 16>)
{
    return EWindowResult::PortNotOpened;
}

EWindowResult CNoCustomerWindows::ShowAccountSelection(int, int, const char (&)[10][17], std::string_view,
                                                       std::span<char, 16>)
{
    return EWindowResult::PortNotOpened;
}

void CNoCustomerWindows::ShowNotice(std::string_view, std::string_view) {}

// The reader mode array and the card and signature outputs are left unwritten; only the result
// tells the flow that nothing was read.
EWindowResult CNoCustomerWindows::PadReadSign(int, char (&)[3], std::string_view, std::string_view, SCardOutputs&,
                                              SSignatureOutputs&, std::string_view)
{
    return EWindowResult::PortNotOpened;
}

// The pad signature fails the same way whatever port and baud are given, so no signature file is
// written.
EWindowResult CNoCustomerWindows::PadSign(int, int, std::string_view, SSignatureOutputs&, std::string_view)
{
    return EWindowResult::PortNotOpened;
}

// The touch signature also fails at once, so the touchSign option gives no way around the missing
// windows.
EWindowResult CNoCustomerWindows::TouchSign(SSignatureOutputs&, std::string_view)
{
    return EWindowResult::PortNotOpened;
}
