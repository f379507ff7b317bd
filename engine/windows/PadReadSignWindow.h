#pragma once
#include "engine/flows/SignatureWindows.h"
#include "engine/reader/ReaderLink.h"

#include <QString>

#include <string_view>

// The card read and the signature in one exchange on the IC pad: the pad reads the card
// while the customer signs on it, and the PC window mirrors the strokes. The pad's card
// data ends the signature; its IC data is the signature record, which is also written as
// the bitmap file.
//
// Results: the signature length (0 when the reader answered a type whose data is not
// taken); -1 the port did not open, -2 the reset failed, -3 the card read request failed,
// -4 the card data was missing or wrong, -5 cancelled, Esc or the time limit.
class CPadReadSignWindow {
public:
    static constexpr int kBaud = 115200; // the link runs it at 38400

    CPadReadSignWindow() = default;
    CPadReadSignWindow(const CPadReadSignWindow&) = delete;
    CPadReadSignWindow& operator=(const CPadReadSignWindow&) = delete;

    int Run(int readerPort, char (&readerMode)[3], std::string_view totalText, std::string_view inputMode,
            SCardOutputs& card, SSignatureOutputs& signature, std::string_view signFile);

    // The window's text line for a transaction type.
    static QString WindowText(std::string_view readerMode);

private:
    CReaderLink m_link;
};
