#pragma once
#include <QSystemTrayIcon>

class CTrayMenu;
class QIcon;
class QString;

// The agent's icon in the desktop's notification area: its tip, its icon, the tray menu on
// the context click and the menu's default command on a double-click.
class CTrayIcon {
public:
    explicit CTrayIcon(CTrayMenu& menu);
    ~CTrayIcon();
    CTrayIcon(const CTrayIcon&) = delete;
    CTrayIcon& operator=(const CTrayIcon&) = delete;

    // Puts the icon in the notification area; false when the desktop has none.
    bool Add(const QString& tip, const QIcon& icon);
    void SetIcon(const QIcon& icon);
    void Delete();
    bool Added() const { return m_icon.isVisible(); }

    // The icon's reaction to a mouse event, as the notification area reports it.
    void OnActivated(QSystemTrayIcon::ActivationReason reason);

private:
    CTrayMenu& m_menu;
    QSystemTrayIcon m_icon;
};
