#include "engine/windows/QtMessagePresenter.h"

#include "platform/Cp949.h"

#include <QApplication>
#include <QMessageBox>
#include <QString>

#include <cstdio>

bool CQtMessagePresenter::CanShowWindows()
{
    return qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr
           && QGuiApplication::platformName() != QLatin1String("offscreen");
}

int CQtMessagePresenter::Show(const std::string& text, const std::string& caption)
{
    const std::string utf8Caption = CCp949::ToUtf8(caption);
    const std::string utf8Text = CCp949::ToUtf8(text);
    if (!CanShowWindows()) {
        std::fprintf(stderr, "[%s] %s\n", utf8Caption.c_str(), utf8Text.c_str());
        return kOk;
    }
    QMessageBox box(QMessageBox::Information, QString::fromStdString(utf8Caption), QString::fromStdString(utf8Text),
                    QMessageBox::Ok);
    return box.exec() == QMessageBox::Ok ? kOk : kCancel;
}
