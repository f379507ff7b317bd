/*
 * Shows CP949 text and caption in a modal Qt information box, converting both to UTF-8, and
 * reports Ok, or cancel for any other way the box closes.
 */
#include "agent/QtMessagePresenter.h"

#include "platform/Cp949.h"

#include <QMessageBox>
#include <QString>

int CQtMessagePresenter::Show(const std::string& text, const std::string& caption)
{
    QMessageBox box(QMessageBox::Information, QString::fromStdString(CCp949::ToUtf8(caption)),
                    QString::fromStdString(CCp949::ToUtf8(text)), QMessageBox::Ok);
    return box.exec() == QMessageBox::Ok ? kOk : kCancel;
}
