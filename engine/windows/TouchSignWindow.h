#pragma once
#include "engine/flows/SignatureWindows.h"

#include <string_view>

// The signature drawn on the PC's (second) screen. The picture is coded into an encrypted
// signature record for the approval request and written as the bitmap file. A picture
// without ink is no signature: the window shows again (with the settings read afresh).
//
// Results: the coded length; 0 when the window closed without a signature; -5 cancelled,
// Esc or untouched for "POPUP" seconds.
class CTouchSignWindow {
public:
    int Run(SSignatureOutputs& out, std::string_view signFile);
};
