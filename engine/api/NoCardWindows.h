#pragma once
#include "engine/flows/CardWindows.h"

// Card windows for an engine built without them: every window ends at once as if its
// port had not opened, so a flow that needs the card ends with -1 before it reads one or
// contacts the host. The notice and the reader reset do nothing.
class CNoCardWindows final : public CCardWindows {
public:
    EWindowResult ShowCardPrompt(int port, std::string_view type, std::string_view amount, char entryMode, char option,
                                 std::string_view readerText, SCardOutputs& out) override;
    EWindowResult ContinueAfterPin(int port, std::string_view type, char entryMode, std::string_view pinAnswer,
                                   SCardOutputs& out) override;
    EWindowResult ContinueAfterAccount(int port, std::string_view type, char entryMode, std::string_view account,
                                       SCardOutputs& out) override;
    void ResetReaderAfterCancel(int port) override;
    EWindowResult ShowPinEntry(int port, int baud, std::span<char> out, std::size_t& entered) override;
    EWindowResult ShowCustomerNumberEntry(int port, int baud, std::span<char, 40> out) override;
    EWindowResult ShowCardPinEntry(std::string_view cardNumberText, int port, int baud,
                                   std::span<char, 16> pinBlock) override;
    EWindowResult ShowAccountSelection(int port, int baud, const char (&fields)[10][17], std::string_view lastField,
                                       std::span<char, 16> account) override;
    void ShowNotice(std::string_view firstLine, std::string_view secondLine) override;
};
