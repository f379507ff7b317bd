/*
 * Runs the pad's PIN entry for a card and hands back the 16-byte PIN block. ShowCardPinEntry keeps
 * the trimmed card number and clears the answer area, then runs the shared pad window. The three
 * overrides give that window its start command, its answer receive and its contents. The card
 * number is a view that is held only during the call, and the answer area is wiped before and
 * after the call so that no PIN block stays in the object.
 */
#include "engine/windows/CardPinWindow.h"

#include "engine/windows/CustomerDialog.h"
#include "engine/windows/WindowTexts.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr int kWidthDlu = 124;
constexpr int kHeightDlu = 50;
constexpr std::size_t kCardNumberWidth = 40;

}  // namespace

CCardPinWindow::CCardPinWindow() : CPadEntryWindow(kWidthDlu, kHeightDlu, "rz-card-pin") {}

EWindowResult CCardPinWindow::ShowCardPinEntry(std::string_view cardNumberText, int port, int baud, std::span<char, 16> pinBlock)
{
    // At most 40 characters reach the pad. For example, a 45-character number is sent as its first
    // 40, and a shorter one is sent whole. The view points into the caller's text, so it is valid
    // only until this call returns.
    m_cardNumber = cardNumberText.substr(0, std::min(cardNumberText.size(), kCardNumberWidth));
    m_answer.Wipe();
    EEnding ending = EEnding::Cancelled;
    const EWindowResult result = Run(port, baud, ending);
    if (result == EWindowResult::Ok) {
        // Only an answer from the pad holds a PIN block; a window confirmed before it
        // hands back an empty one.
        std::fill(pinBlock.begin(), pinBlock.end(), '\0');
        if (Answered())
            std::memcpy(pinBlock.data(), m_answer.pinBlock, pinBlock.size());
    }
    // This wipe runs on every result, so the PIN block never stays in the member after the call.
    m_answer.Wipe();
    // Dropping the view means no reference to the caller's text outlives the call.
    m_cardNumber = {};
    return result;
}

EReaderResult CCardPinWindow::SendStart(CReaderTransactionCommands& reader)
{
    return reader.StartCardPinEntry(m_cardNumber, CWindowTexts::PinPad());
}

EReaderResult CCardPinWindow::ReceiveAnswer(CReaderTransactionCommands& reader)
{
    return reader.ReceiveCardPinEntry(m_answer);
}

void CCardPinWindow::BuildWindow(CCustomerDialog& dialog)
{
    dialog.AddLine(CWindowTexts::EnterPin());
    dialog.AddButton(CWindowTexts::Cancel(), false);
}
