#include "agent/EnterEscFilter.h"

#include <QKeyEvent>
#include <QPushButton>
#include <QWidget>

void CEnterEscFilter::InstallOn(QWidget& window)
{
    window.installEventFilter(new CEnterEscFilter(&window));
    for (QPushButton* button : window.findChildren<QPushButton*>()) {
        button->setAutoDefault(false);
        button->setDefault(false);
    }
}

bool CEnterEscFilter::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        switch (static_cast<QKeyEvent*>(event)->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Escape:
            return true;
        default:
            break;
        }
    }
    return QObject::eventFilter(watched, event);
}
