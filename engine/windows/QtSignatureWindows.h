#pragma once
#include "engine/flows/SignatureWindows.h"
#include "engine/windows/PadReadSignWindow.h"
#include "engine/windows/PadSignWindow.h"
#include "engine/windows/TouchSignWindow.h"

// The signature windows as the flows call them: modal Qt windows on the caller's thread.
// Without an application object that can show widgets every window counts as cancelled.
class CQtSignatureWindows final : public CSignatureWindows {
public:
    EWindowResult PadReadSign(int readerPort, char (&readerMode)[3], std::string_view totalText, std::string_view inputMode,
                              SCardOutputs& card, SSignatureOutputs& signature, std::string_view signFile) override;
    EWindowResult PadSign(int padPort, int baud, std::string_view amountText, SSignatureOutputs& signature,
                          std::string_view signFile) override;
    EWindowResult TouchSign(SSignatureOutputs& signature, std::string_view signFile) override;

private:
    // A window routine's length-or-code as the flows see it: Ok with the length in the
    // output, or the window's negative code.
    static EWindowResult Outcome(int routineResult, SSignatureOutputs& signature);

    CPadReadSignWindow m_padReadSign;
    CPadSignWindow m_padSign;
    CTouchSignWindow m_touchSign;
};
