#include "agent/AgentMessageBoxes.h"

#include "agent/AgentTexts.h"
#include "engine/windows/QtMessagePresenter.h"
#include "engine/windows/StderrPresenter.h"
#include "platform/Cp949.h"

#include <QMessageBox>
#include <QPushButton>

int CAgentMessageBoxes::Show(const std::string& text, const std::string& caption)
{
    if (!CQtMessagePresenter::CanShowWindows())
        return CStderrPresenter().Show(text, caption);
    const std::string utf8 = CCp949::ToUtf8(text);
    const std::string utf8Caption = CCp949::ToUtf8(caption);
    const bool asks = CAgentTexts::AsksToConfirm(utf8.c_str());
    const QMessageBox::Icon icon = utf8Caption == CAgentTexts::kErrorCaption ? QMessageBox::Critical
                                   : asks                                      ? QMessageBox::Warning
                                                                               : QMessageBox::Information;
    // The system's texts break lines with a lone carriage return in places.
    QString shown = QString::fromStdString(utf8);
    shown.replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    QMessageBox box(icon, QString::fromStdString(utf8Caption), shown);
    QPushButton* ok = box.addButton(QString::fromUtf8("확인"), QMessageBox::AcceptRole);
    if (asks)
        box.addButton(QString::fromUtf8("취소"), QMessageBox::RejectRole);
    box.setDefaultButton(ok);
    box.exec();
    return box.clickedButton() == ok ? kOk : kCancel;
}
