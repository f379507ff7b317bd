/*
 * Builds and runs a modal customer dialog with the two notice lines, one close button and a time
 * limit of kShowMs, and returns once it closes.
 */
#include "engine/windows/NoticeWindow.h"

#include "engine/windows/CustomerDialog.h"
#include "engine/windows/WindowApplication.h"
#include "engine/windows/WindowTexts.h"
#include "wire/WireLayout.h"

namespace {

constexpr int kWidthDlu = 140;
constexpr int kHeightDlu = 62;

}  // namespace

void CNoticeWindow::Show(std::string_view firstLine, std::string_view secondLine)
{
    // Without a window application there is nothing to show the notice on, so it is skipped
    // without a sign.
    if (!CWindowApplication::Ensure())
        return;
    CCustomerDialog dialog(kWidthDlu, kHeightDlu);
    dialog.AddLine(CWireLayout::UpToZero(firstLine));
    dialog.AddLine(CWireLayout::UpToZero(secondLine));
    dialog.AddButton(CWindowTexts::Close(), false);
    dialog.SetTimeLimit(kShowMs);  // closes as the close button would
    dialog.exec();
}
