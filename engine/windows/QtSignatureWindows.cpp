/*
 * Adapts the three signature window routines to the flows' interface. Each entry first makes sure
 * a widget application exists and answers Cancelled without it. The routine's int result then goes
 * through Outcome: a negative value becomes the window code, and a non-negative value becomes the
 * signature length with Ok.
 */
#include "engine/windows/QtSignatureWindows.h"

#include "engine/windows/WindowApplication.h"

EWindowResult CQtSignatureWindows::Outcome(int routineResult, SSignatureOutputs& signature)
{
    // Example: -5 becomes EWindowResult -5 and leaves signature.length untouched, while 1234 sets
    // the length to 1234 and returns Ok.
    if (routineResult < 0)
        return static_cast<EWindowResult>(routineResult);
    signature.length = static_cast<std::size_t>(routineResult);
    return EWindowResult::Ok;
}

EWindowResult CQtSignatureWindows::PadReadSign(int readerPort, char (&readerMode)[3], std::string_view totalText,
                                     std::string_view inputMode, SCardOutputs& card, SSignatureOutputs& signature,
                                     std::string_view signFile)
{
    // Without an application the routine never runs and the outputs stay untouched.
    if (!CWindowApplication::Ensure())
        return EWindowResult::Cancelled;
    return Outcome(m_padReadSign.Run(readerPort, readerMode, totalText, inputMode, card, signature, signFile), signature);
}

EWindowResult CQtSignatureWindows::PadSign(int padPort, int baud, std::string_view amountText, SSignatureOutputs& signature,
                                 std::string_view signFile)
{
    if (!CWindowApplication::Ensure())
        return EWindowResult::Cancelled;
    return Outcome(m_padSign.Run(padPort, baud, amountText, signature, signFile), signature);
}

EWindowResult CQtSignatureWindows::TouchSign(SSignatureOutputs& signature, std::string_view signFile)
{
    if (!CWindowApplication::Ensure())
        return EWindowResult::Cancelled;
    return Outcome(m_touchSign.Run(signature, signFile), signature);
}
