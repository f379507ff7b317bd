#pragma once
#include <QDialog>

class CTrayMenu;
class QIcon;

// Stands in for the tray icon on a desktop without a notification area: a small window
// with the program's icon and name that offers the same menu (its button, or a context
// click anywhere on it) and shows the status window on a double-click, so that the agent
// still runs and serves the POS there. Enter and Esc do nothing, and its close box only
// minimises it: the program ends through the menu's "종료".
class CTrayFallbackWindow final : public QDialog {
public:
    CTrayFallbackWindow(CTrayMenu& menu, const QIcon& icon, QWidget* parent = nullptr);

    // Shown at the bottom right of the screen, where a notification area would be.
    void ShowInCorner();

    void reject() override {}

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    CTrayMenu& m_menu;
};
