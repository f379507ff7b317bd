#pragma once
#include "engine/flows/SignatureWindows.h"
#include "engine/reader/ReaderLink.h"

#include <string>
#include <string_view>

// The signature on the separate customer pad. The pad shows the amount and "서명해주세요"
// while the PC window mirrors the strokes; after OK the pad's signature record is
// received, written as the bitmap file and handed back with its header and trailer.
//
// Results: the signature length; -1 the pad port did not open, -2 the reset failed, -3
// the signature start failed, -5 cancelled, Esc or no stroke within "POPUP" seconds.
// Retry, and a signature that cannot be received after OK, show the window again.
class CPadSignWindow {
public:
    static constexpr int kBaud = 38400;

    CPadSignWindow() = default;
    CPadSignWindow(const CPadSignWindow&) = delete;
    CPadSignWindow& operator=(const CPadSignWindow&) = delete;

    int Run(int padPort, int baud, std::string_view amountText, SSignatureOutputs& out, std::string_view signFile);

    // The pad's first line (CP949, 16 bytes): "금액", the amount right-aligned in ten
    // columns, "원". An amount of more than ten digits fills the line with its first
    // twelve characters (no room is left for "원").
    static std::string AmountLine(std::string_view amountText);

private:
    CReaderLink m_link;
};
