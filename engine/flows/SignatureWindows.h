#pragma once
#include "engine/flows/CardWindows.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

// The signature as a signature window hands it back: the record the flow sends to the
// host (1087 bytes at most) and, from the separate pad, its 16-byte header and the 32
// bytes that follow the data. Wiped when built and when it goes.
struct SSignatureOutputs : CWipedArea<SSignatureOutputs> {
    static constexpr std::size_t kCapacity = 1087;

    std::uint8_t record[kCapacity];
    std::size_t length;
    char header[17];
    char trailer[33];

    SSignatureOutputs() { Wipe(); }
    ~SSignatureOutputs() { Wipe(); }
};

// The three ways the customer signs, as the credit flow calls them. Each writes the
// signature bitmap file `signFile` through the signature codec. On Ok the signature's
// length is in `signature.length` (0 for a touch window closed without a signature);
// the flow's result is then that length.
class CSignatureWindows {
public:
    virtual ~CSignatureWindows() = default;

    // Card read and signature in one exchange on the IC pad. `readerMode` comes back as
    // the transaction type the reader answered with.
    virtual EWindowResult PadReadSign(int readerPort, char (&readerMode)[3], std::string_view totalText,
                            std::string_view inputMode, SCardOutputs& card, SSignatureOutputs& signature,
                            std::string_view signFile) = 0;
    // Signature on the separate customer pad, showing the amount (plain decimal text).
    virtual EWindowResult PadSign(int padPort, int baud, std::string_view amountText, SSignatureOutputs& signature,
                        std::string_view signFile) = 0;
    // Signature drawn on the PC's (second) screen with the mouse or a touch screen.
    virtual EWindowResult TouchSign(SSignatureOutputs& signature, std::string_view signFile) = 0;
};
