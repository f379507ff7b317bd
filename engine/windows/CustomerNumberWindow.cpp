/*
 * Collects a customer's identification number, either typed on the pad or typed into the PC
 * window's field. ShowCustomerNumberEntry wipes both holders, runs the shared pad window, and
 * picks the source by how it ended. The WindowEnded override copies a confirmed field's text into
 * m_typed as CP949 and wipes every temporary copy of it. The number reaches the caller as 40
 * bytes, and both holders are wiped again before returning.
 */
#include "engine/windows/CustomerNumberWindow.h"

#include "engine/windows/CustomerDialog.h"
#include "engine/windows/WindowTexts.h"
#include "platform/Cp949.h"
#include "platform/SecureWipe.h"

#include <QLineEdit>

#include <algorithm>
#include <cstring>
#include <string>

namespace {

constexpr int kWidthDlu = 124;
constexpr int kHeightDlu = 63;
constexpr int kIdentificationNumber = 1;

}  // namespace

CCustomerNumberWindow::CCustomerNumberWindow() : CPadEntryWindow(kWidthDlu, kHeightDlu, "rz-number-entry") {}

EWindowResult CCustomerNumberWindow::ShowCustomerNumberEntry(int port, int baud, std::span<char, 40> out)
{
    m_answer.Wipe();
    CSecureWipe::Wipe(m_typed);
    EEnding ending = EEnding::Cancelled;
    const EWindowResult result = Run(port, baud, ending);
    if (result == EWindowResult::Ok) {
        // The pad's answer area: the c bytes, a zero byte, zeros.
        const void* number = ending == EEnding::Confirmed ? static_cast<const void*>(m_typed) : m_answer.bytes;
        // All 40 bytes are copied. m_typed was wiped before Run, so a typed number is followed by
        // zeros.
        std::memcpy(out.data(), number, out.size());
    }
    m_answer.Wipe();
    CSecureWipe::Wipe(m_typed);
    return result;
}

EReaderResult CCustomerNumberWindow::SendStart(CReaderTransactionCommands& reader)
{
    return reader.StartPinEntry(kIdentificationNumber, CWindowTexts::NumberPad());
}

EReaderResult CCustomerNumberWindow::ReceiveAnswer(CReaderTransactionCommands& reader)
{
    return reader.ReceivePinEntry(m_answer);
}

void CCustomerNumberWindow::BuildWindow(CCustomerDialog& dialog)
{
    static const std::string kPrompt = CCp949::FromUtf8("고객번호를 입력해주세요");
    dialog.AddLine(kPrompt);
    dialog.AddEdit(kMaxTyped);
    dialog.AddButton(CWindowTexts::Confirm(), true);
    dialog.AddButton(CWindowTexts::Cancel(), false);
}

void CCustomerNumberWindow::WindowEnded(CCustomerDialog& dialog, EEnding ending)
{
    // BuildWindow adds exactly one edit field, so the first QLineEdit found is that field.
    auto* edit = dialog.findChild<QLineEdit*>();
    if (edit == nullptr)
        return;
    // The field lets go of its text first, so that the copy taken here is the last one
    // and can be wiped in place.
    QString shown = edit->text();
    edit->clear();
    if (ending == EEnding::Confirmed) {
        // At most 13 characters are taken, then converted UTF-8 to CP949. For example, 13 Hangul
        // characters at 2 bytes each give 26 bytes.
        QByteArray utf8 = QStringView(shown).left(kMaxTyped).toUtf8();
        std::string typed = CCp949::FromUtf8(std::string_view(utf8.data(), static_cast<std::size_t>(utf8.size())));
        // At most 40 bytes are copied into m_typed, and whatever it already held past the copy
        // stays zero.
        std::memcpy(m_typed, typed.data(), std::min(typed.size(), sizeof(m_typed)));
        CSecureWipe::Wipe(utf8.data(), static_cast<std::size_t>(utf8.size()));
        CSecureWipe::Wipe(typed.data(), typed.size());
    }
    if (!shown.isEmpty())
        CSecureWipe::Wipe(shown.data(), static_cast<std::size_t>(shown.size()) * sizeof(QChar));
}
