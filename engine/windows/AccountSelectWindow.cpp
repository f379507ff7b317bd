/*
 * Runs the pad's account choice. ShowAccountSelection keeps the card's fields and last field in
 * members while Run drives the exchange, which calls SendStart to send the 0xC3 request and
 * ReceiveAnswer to read the chosen account into m_answer. The answer is wiped before and after,
 * and copied out only on Ok.
 */
#include "engine/windows/AccountSelectWindow.h"

#include "engine/windows/CustomerDialog.h"
#include "engine/windows/WindowTexts.h"
#include "platform/Cp949.h"

#include <array>
#include <cstring>

namespace {

constexpr int kWidthDlu = 120;
constexpr int kHeightDlu = 47;
constexpr std::size_t kFieldCount = 10;

}  // namespace

CAccountSelectWindow::CAccountSelectWindow() : CPadEntryWindow(kWidthDlu, kHeightDlu, "rz-account") {}

EWindowResult CAccountSelectWindow::ShowAccountSelection(int port, int baud, const char (&fields)[10][17],
                                               std::string_view lastField, std::span<char, 16> account)
{
    // SendStart reads these members during Run, so they must be set first.
    m_fields = fields;
    m_lastField = lastField;
    m_answer.Wipe();
    EEnding ending = EEnding::Cancelled;
    const EWindowResult result = Run(port, baud, ending);
    if (result == EWindowResult::Ok)
        std::memcpy(account.data(), m_answer.account, account.size());
    // Wiped whatever the result, so no chosen account stays in the window between calls.
    m_answer.Wipe();
    m_fields = nullptr;
    m_lastField = {};
    return result;
}

EReaderResult CAccountSelectWindow::SendStart(CReaderTransactionCommands& reader)
{
    std::array<std::string_view, kFieldCount> offered;
    for (std::size_t i = 0; i < kFieldCount; ++i)
        offered[i] = std::string_view(m_fields[i], strnlen(m_fields[i], sizeof(m_fields[i])));
    return reader.StartAccountSelection(CWindowTexts::AccountPadTitle(), offered, m_lastField);
}

EReaderResult CAccountSelectWindow::ReceiveAnswer(CReaderTransactionCommands& reader)
{
    return reader.ReceiveAccountSelection(m_answer);
}

void CAccountSelectWindow::BuildWindow(CCustomerDialog& dialog)
{
    static const std::string kPrompt = CCp949::FromUtf8("계좌번호를 선택하세요");
    dialog.AddLine(kPrompt);
    dialog.AddButton(CWindowTexts::Cancel(), false);
}

EWindowResult CAccountSelectWindow::ConfirmedResult() const
{
    // A confirmation on the PC ends without an account, which the header gives as -4.
    return EWindowResult::EndedOtherwise;
}
