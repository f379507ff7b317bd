#include "engine/windows/NoticeWindow.h"

#include "engine/windows/CustomerDialog.h"
#include "engine/windows/WindowApplication.h"
#include "engine/windows/WindowTexts.h"

namespace {

constexpr int kWidthDlu = 140;
constexpr int kHeightDlu = 62;

std::string_view UpToZero(std::string_view text)
{
    return text.substr(0, text.find('\0'));
}

}  // namespace

void CNoticeWindow::Show(std::string_view firstLine, std::string_view secondLine)
{
    if (!CWindowApplication::Ensure())
        return;
    CCustomerDialog dialog(kWidthDlu, kHeightDlu);
    dialog.AddLine(UpToZero(firstLine));
    dialog.AddLine(UpToZero(secondLine));
    dialog.AddButton(CWindowTexts::Close(), false);
    dialog.SetTimeLimit(kShowMs);  // closes as the close button would
    dialog.exec();
}
