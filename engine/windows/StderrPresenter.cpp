/*
 * Writes the caption in brackets, followed by the text, as one UTF-8 line to stderr, and always
 * answers kOk.
 */
#include "engine/windows/StderrPresenter.h"

#include "platform/Cp949.h"

#include <cstdio>

int CStderrPresenter::Show(const std::string& text, const std::string& caption)
{
    std::fprintf(stderr, "[%s] %s\n", CCp949::ToUtf8(caption).c_str(), CCp949::ToUtf8(text).c_str());
    return kOk;
}
