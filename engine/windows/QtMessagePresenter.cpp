/*
 * Shows a message box through Qt only when a widget application exists on a platform a person can
 * see. Otherwise the message goes to the stderr presenter. Texts are converted from CP949 to UTF-8
 * before they reach Qt.
 */
#include "engine/windows/QtMessagePresenter.h"

#include "engine/windows/StderrPresenter.h"
#include "platform/Cp949.h"

#include <QApplication>
#include <QMessageBox>
#include <QString>

bool CQtMessagePresenter::CanShowWindows()
{
    // qobject_cast yields null for a QCoreApplication or QGuiApplication without widgets.
    return qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr
           && QGuiApplication::platformName() != QLatin1String("offscreen");
}

int CQtMessagePresenter::Show(const std::string& text, const std::string& caption)
{
    if (!CanShowWindows())
        return CStderrPresenter().Show(text, caption);
    QMessageBox box(QMessageBox::Information, QString::fromStdString(CCp949::ToUtf8(caption)),
                    QString::fromStdString(CCp949::ToUtf8(text)), QMessageBox::Ok);
    // The box has only an Ok button, so closing it any other way gives kCancel.
    return box.exec() == QMessageBox::Ok ? kOk : kCancel;
}
