/*
 * Chooses a box's icon and buttons from its CP949 text and caption, then shows it modally. When no
 * window can be shown, it hands the box to the stderr presenter instead.
 */
#include "agent/AgentMessageBoxes.h"

#include "agent/AgentTexts.h"
#include "engine/windows/QtMessagePresenter.h"
#include "engine/windows/StderrPresenter.h"
#include "platform/Cp949.h"

#include <QPushButton>

CAgentMessageBoxes::SForm CAgentMessageBoxes::FormOf(const std::string& text, const std::string& caption)
{
    // The caption is checked first: an "Error" box gets the critical icon even when its text is an
    // unlock warning.
    if (CCp949::ToUtf8(caption) == CAgentTexts::kErrorCaption)
        return {QMessageBox::Critical, false};
    if (CAgentTexts::AsksToConfirm(CCp949::ToUtf8(text).c_str()))
        return {QMessageBox::Warning, true};
    return {QMessageBox::Information, false};
}

int CAgentMessageBoxes::Show(const std::string& text, const std::string& caption)
{
    if (!CQtMessagePresenter::CanShowWindows())
        return CStderrPresenter().Show(text, caption);
    const SForm form = FormOf(text, caption);
    // The system's texts break lines with a lone carriage return in places.
    QString shown = QString::fromStdString(CCp949::ToUtf8(text));
    // Pairs are replaced first, so a CRLF becomes one line feed rather than two.
    shown.replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    QMessageBox box(form.icon, QString::fromStdString(CCp949::ToUtf8(caption)), shown);
    QPushButton* ok = box.addButton(QString::fromUtf8("확인"), QMessageBox::AcceptRole);
    if (form.offersCancel)
        box.addButton(QString::fromUtf8("취소"), QMessageBox::RejectRole);
    box.setDefaultButton(ok);
    box.exec();
    // Cancel, and closing the box any other way, both give kCancel.
    return box.clickedButton() == ok ? kOk : kCancel;
}
