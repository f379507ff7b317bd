#include "engine/windows/QtSignatureWindows.h"

#include "engine/windows/WindowApplication.h"

namespace {

constexpr int kCancelled = -5;

} // namespace

int CQtSignatureWindows::PadReadSign(int readerPort, char (&readerMode)[3], std::string_view totalText,
                                     std::string_view inputMode, SCardOutputs& card, SSignatureOutputs& signature,
                                     std::string_view signFile)
{
    if (!CWindowApplication::Ensure())
        return kCancelled;
    return m_padReadSign.Run(readerPort, readerMode, totalText, inputMode, card, signature, signFile);
}

int CQtSignatureWindows::PadSign(int padPort, int baud, std::string_view amountText, SSignatureOutputs& signature,
                                 std::string_view signFile)
{
    if (!CWindowApplication::Ensure())
        return kCancelled;
    return m_padSign.Run(padPort, baud, amountText, signature, signFile);
}

int CQtSignatureWindows::TouchSign(SSignatureOutputs& signature, std::string_view signFile)
{
    if (!CWindowApplication::Ensure())
        return kCancelled;
    return m_touchSign.Run(signature, signFile);
}
