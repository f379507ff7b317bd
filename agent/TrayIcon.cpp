/*
 * Wraps a QSystemTrayIcon that opens the shared menu on a context click and runs the menu's
 * default command on a double-click. Add shows the icon only when the desktop has a notification
 * area, and the destructor hides it again.
 */
#include "agent/TrayIcon.h"

#include "agent/TrayMenu.h"

CTrayIcon::CTrayIcon(CTrayMenu& menu) : m_menu(menu)
{
    QObject::connect(&m_icon, &QSystemTrayIcon::activated, [this](QSystemTrayIcon::ActivationReason reason) {
        OnActivated(reason);
    });
}

CTrayIcon::~CTrayIcon()
{
    Delete();
}

bool CTrayIcon::Add(const QString& tip, const QIcon& icon)
{
    if (!QSystemTrayIcon::isSystemTrayAvailable())
        return false;
    m_icon.setToolTip(tip);
    m_icon.setIcon(icon);
    m_icon.setContextMenu(&m_menu);
    m_icon.show();
    return true;
}

void CTrayIcon::SetIcon(const QIcon& icon)
{
    m_icon.setIcon(icon);
}

void CTrayIcon::Delete()
{
    m_icon.hide();
}

void CTrayIcon::OnActivated(QSystemTrayIcon::ActivationReason reason)
{
    // The context click opens the menu by itself; a single click does nothing.
    if (reason == QSystemTrayIcon::DoubleClick)
        m_menu.RunDefault();
}
