#pragma once
#include "engine/flows/CardWindows.h"
#include "engine/flows/SignatureWindows.h"

// Customer windows for an engine built without them: every window ends at once as if its
// port had not opened, so a flow that needs the customer ends with -1 before it reads a
// card or contacts the host. The notice and the reader reset do nothing.
class CNoCustomerWindows final : public CCardWindows, public CSignatureWindows {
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

    EWindowResult PadReadSign(int readerPort, char (&readerMode)[3], std::string_view totalText,
                              std::string_view inputMode, SCardOutputs& card, SSignatureOutputs& signature,
                              std::string_view signFile) override;
    EWindowResult PadSign(int padPort, int baud, std::string_view amountText, SSignatureOutputs& signature,
                          std::string_view signFile) override;
    EWindowResult TouchSign(SSignatureOutputs& signature, std::string_view signFile) override;
};
