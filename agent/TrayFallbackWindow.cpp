/*
 * Builds a fixed-size window with the icon, the program's name and a menu button bound to the
 * shared tray menu. Context clicks and left double-clicks go to that menu, and the close box only
 * minimises the window. ShowInCorner places the window before showing it.
 */
#include "agent/TrayFallbackWindow.h"

#include "agent/EnterEscFilter.h"
#include "agent/ShellTexts.h"
#include "agent/TrayMenu.h"

#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QScreen>
#include <QToolButton>

namespace {
constexpr int kIconSize = 32;
constexpr int kCornerMargin = 16;
}  // namespace

CTrayFallbackWindow::CTrayFallbackWindow(CTrayMenu& menu, const QIcon& icon, QWidget* parent)
    : QDialog(parent, Qt::Window | Qt::WindowTitleHint | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint),
      m_menu(menu)
{
    setWindowTitle(QString::fromUtf8(CShellTexts::kProgram));
    setWindowIcon(icon);
    auto* layout = new QHBoxLayout(this);
    auto* picture = new QLabel(this);
    picture->setPixmap(icon.pixmap(kIconSize, kIconSize));
    layout->addWidget(picture);
    auto* name = new QLabel(QString::fromUtf8(CShellTexts::kProgram), this);
    name->setToolTip(QString::fromUtf8(CShellTexts::kProgram));
    layout->addWidget(name, 1);
    auto* menuButton = new QToolButton(this);
    menuButton->setObjectName(QStringLiteral("menu"));
    menuButton->setArrowType(Qt::DownArrow);
    menuButton->setAutoRaise(true);
    menuButton->setPopupMode(QToolButton::InstantPopup);
    menuButton->setMenu(&m_menu);
    layout->addWidget(menuButton);
    // The size is fixed once all three widgets are in the layout, so width() and height() are
    // settled when ShowInCorner uses them.
    setFixedSize(sizeHint());
    CEnterEscFilter::InstallOn(*this);
}

void CTrayFallbackWindow::ShowInCorner()
{
    if (const QScreen* screen = this->screen(); screen != nullptr) {
        const QRect area = screen->availableGeometry();
        // This places the window 16 pixels inside the bottom-right corner of the screen's
        // available area; without a screen, it shows wherever it already is.
        move(area.right() - width() - kCornerMargin, area.bottom() - height() - kCornerMargin);
    }
    show();
}

void CTrayFallbackWindow::contextMenuEvent(QContextMenuEvent* event)
{
    m_menu.popup(event->globalPos());
}

void CTrayFallbackWindow::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        m_menu.RunDefault();
}

void CTrayFallbackWindow::closeEvent(QCloseEvent* event)
{
    // Ignoring the event keeps the window alive, so it is only minimised.
    event->ignore();
    showMinimized();
}
