/*
 * Answers every card window at once with PortNotOpened and never touches a port. Because it reads
 * no card and takes no entry, a flow that needs one stops before the host is contacted. The output
 * arguments are left as they were, except that ShowPinEntry sets its count to zero.
 * ResetReaderAfterCancel and ShowNotice do nothing.
 */
#include "engine/api/NoCardWindows.h"

EWindowResult CNoCardWindows::ShowCardPrompt(int, std::string_view, std::string_view, char, char, std::string_view,
                                                 SCardOutputs&)
{
    return EWindowResult::PortNotOpened;
}

EWindowResult CNoCardWindows::ContinueAfterPin(int, std::string_view, char, std::string_view, SCardOutputs&)
{
    return EWindowResult::PortNotOpened;
}

EWindowResult CNoCardWindows::ContinueAfterAccount(int, std::string_view, char, std::string_view, SCardOutputs&)
{
    return EWindowResult::PortNotOpened;
}

void CNoCardWindows::ResetReaderAfterCancel(int) {}

// The PIN buffer is not written; only the count is set.
EWindowResult CNoCardWindows::ShowPinEntry(int, int, std::span<char>, std::size_t& entered)
{
    // Zeroed so that a caller reading the count together with the result sees no digits entered,
    // rather than whatever the variable held before.
    entered = 0;
    return EWindowResult::PortNotOpened;
}

EWindowResult CNoCardWindows::ShowCustomerNumberEntry(int, int, std::span<char, 40>)
{
    return EWindowResult::PortNotOpened;
}

EWindowResult CNoCardWindows::ShowCardPinEntry(std::string_view, int, int, std::span<char, 16>)
{
    return EWindowResult::PortNotOpened;
}

EWindowResult CNoCardWindows::ShowAccountSelection(int, int, const char (&)[10][17], std::string_view,
                                                       std::span<char, 16>)
{
    return EWindowResult::PortNotOpened;
}

// The notice shows nothing and returns nothing, so a flow that only informs the customer carries
// on unaffected.
void CNoCardWindows::ShowNotice(std::string_view, std::string_view) {}
