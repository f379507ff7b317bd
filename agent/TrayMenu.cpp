/*
 * Builds the three-item menu, whose actions call the supplied commands. RunDefault triggers the
 * show action that the constructor marks as the default.
 */
#include "agent/TrayMenu.h"

#include "agent/ShellTexts.h"

CTrayMenu::CTrayMenu(SCommands commands, QWidget* parent) : QMenu(parent), m_commands(std::move(commands))
{
    QAction* show = addAction(QString::fromUtf8(CShellTexts::kShow), [this] { m_commands.show(); });
    addAction(QString::fromUtf8(CShellTexts::kHide), [this] { m_commands.hide(); });
    addAction(QString::fromUtf8(CShellTexts::kExit), [this] { m_commands.exit(); });
    setDefaultAction(show);
}

void CTrayMenu::RunDefault()
{
    defaultAction()->trigger();
}
