/*
 * Routes message boxes to the installed presenter or, when none is installed, to a fallback that
 * writes them on stderr.
 */
#include "platform/MessagePresenter.h"

#include "platform/Cp949.h"

#include <cstdio>

namespace {

class CStderrPresenter final : public CMessagePresenter {
public:
    int Show(const std::string& text, const std::string& caption) override
    {
        // Caption and text are CP949, so both become UTF-8 for the terminal; the answer is always
        // OK.
        std::fprintf(stderr, "[%s] %s\n", CCp949::ToUtf8(caption).c_str(), CCp949::ToUtf8(text).c_str());
        return kOk;
    }
};

CStderrPresenter g_default;
CMessagePresenter* g_current = nullptr;

} // namespace

CMessagePresenter& CMessagePresenter::Current()
{
    return g_current != nullptr ? *g_current : static_cast<CMessagePresenter&>(g_default);
}

void CMessagePresenter::Install(CMessagePresenter* presenter)
{
    g_current = presenter;
}
