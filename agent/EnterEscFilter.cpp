/*
 * Installs a key filter that swallows Return, Enter and Escape presses on a window, and strips
 * default status from the window's buttons.
 */
#include "agent/EnterEscFilter.h"

#include <QKeyEvent>
#include <QPushButton>
#include <QWidget>

void CEnterEscFilter::InstallOn(QWidget& window)
{
    window.installEventFilter(new CEnterEscFilter(&window));
    // Only buttons that exist at install time are changed; buttons added later keep their own
    // settings.
    for (QPushButton* button : window.findChildren<QPushButton*>()) {
        button->setAutoDefault(false);
        button->setDefault(false);
    }
}

bool CEnterEscFilter::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Escape)
            return true;
    }
    return QObject::eventFilter(watched, event);
}
