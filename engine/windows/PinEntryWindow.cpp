/*
 * Asks the customer for a PIN on the pad through the pad entry window base. ShowPinEntry sets the
 * time limit, clears the answer and runs the base window. The overrides supply the start command,
 * the answer read and the dialog's line, button and limit. Only on Ok are the answered bytes
 * copied to the caller.
 */
#include "engine/windows/PinEntryWindow.h"

#include "engine/windows/CustomerDialog.h"
#include "engine/windows/WindowSettings.h"
#include "engine/windows/WindowTexts.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr int kWidthDlu = 120;
constexpr int kHeightDlu = 47;
constexpr int kCustomerPin = 0;

}  // namespace

CPinEntryWindow::CPinEntryWindow() : CPadEntryWindow(kWidthDlu, kHeightDlu, "rz-pin-entry") {}

EWindowResult CPinEntryWindow::ShowPinEntry(int port, int baud, std::span<char> out, std::size_t& entered)
{
    entered = 0;
    m_limitMs = CWindowSettings::PopupLimitMs();
    // The answer is wiped before the run and again after it, so no PIN bytes carry over from an
    // earlier call or remain afterwards.
    m_answer.Wipe();
    EEnding ending = EEnding::Cancelled;
    const EWindowResult result = Run(port, baud, ending);
    if (result == EWindowResult::Ok) {
        // The whole area is zeroed first, so bytes past the entered count are zero, and so is the
        // whole area when the pad gave no answer.
        std::fill(out.begin(), out.end(), '\0');
        if (Answered()) {
            // The copy is clipped to the area: 6 counted bytes with a 4-byte area copy 4 and
            // report 4.
            entered = std::min(m_answer.count, out.size());
            std::memcpy(out.data(), m_answer.bytes, entered);
        }
    }
    m_answer.Wipe();
    return result;
}

EReaderResult CPinEntryWindow::SendStart(CReaderTransactionCommands& reader)
{
    // Starts entry for PIN kind kCustomerPin (0) with the pad text from CWindowTexts.
    return reader.StartPinEntry(kCustomerPin, CWindowTexts::PinPad());
}

EReaderResult CPinEntryWindow::ReceiveAnswer(CReaderTransactionCommands& reader)
{
    return reader.ReceivePinEntry(m_answer);
}

void CPinEntryWindow::BuildWindow(CCustomerDialog& dialog)
{
    dialog.AddLine(CWindowTexts::EnterPin());
    dialog.AddButton(CWindowTexts::Cancel(), false);
    dialog.SetTimeLimit(m_limitMs);
}
