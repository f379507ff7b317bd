#include "agent/StatusDialog.h"

#include "agent/AboutBox.h"
#include "agent/AgentTexts.h"
#include "agent/EnterEscFilter.h"
#include "agent/RequestServer.h"
#include "agent/SettingsCommand.h"
#include "agent/ShellTexts.h"
#include "agent/TrayFallbackWindow.h"
#include "agent/TrayIcon.h"
#include "agent/TrayMenu.h"
#include "platform/Cp949.h"

#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// A desktop session may start the agent before its notification area is up: the stand-in
// window gives way to the tray icon when one appears within the first two minutes.
constexpr int kTrayRetryMs = 5000;
// With kTrayRetryMs this is 24 × 5000 ms = 120 s of retries.
constexpr int kTrayRetries = 24;

QString Shown(const char* utf8) { return QString::fromUtf8(utf8); }

}  // namespace

CStatusDialog::CStatusDialog(const CEngineCalls& calls, CMessagePresenter& presenter, const CClock& clock,
                             SHooks hooks)
    : m_calls(calls), m_presenter(presenter), m_clock(clock), m_hooks(std::move(hooks)),
      m_icon(Shown(CShellTexts::kIconResource)), m_log(clock)
{
    setWindowTitle(Shown(CShellTexts::kStatusTitle));
    setWindowIcon(m_icon);
    BuildLayout();
    CEnterEscFilter::InstallOn(*this);
    m_trayMenu = std::make_unique<CTrayMenu>(CTrayMenu::SCommands{[this] { ShowStatus(); }, [this] { HideStatus(); },
                                                                  [this] { ExitProgram(); }});
    // The interval is set here, but the timer only starts when AddTrayIcon finds no notification
    // area.
    m_trayRetry.setInterval(kTrayRetryMs);
    connect(&m_trayRetry, &QTimer::timeout, this, [this] { RetryTrayIcon(); });
}

CStatusDialog::~CStatusDialog() = default;

void CStatusDialog::BuildLayout()
{
    auto* layout = new QVBoxLayout(this);
    auto* group = new QGroupBox(Shown(CShellTexts::kTerminalGroup), this);
    auto* lines = new QVBoxLayout(group);
    m_statusLine = new QLabel(Shown(CAgentTexts::kPadNotConnected), group);
    m_statusLine->setObjectName(QStringLiteral("status"));
    auto* softwareId = new QLabel(Shown(CShellTexts::kSoftwareId), group);
    softwareId->setObjectName(QStringLiteral("softwareId"));
    for (QLabel* line : {m_statusLine, softwareId}) {
        line->setAlignment(Qt::AlignCenter);
        line->setMinimumWidth(240);
        lines->addWidget(line);
    }
    layout->addWidget(group);

    auto* buttons = new QHBoxLayout;
    m_tradeButton = new QPushButton(Shown(CShellTexts::kTradeButton), this);
    m_tradeButton->setObjectName(QStringLiteral("trade"));
    // Disabled until Apply reports that the reader was reached.
    m_tradeButton->setEnabled(false);
    auto* settings = new QPushButton(Shown(CShellTexts::kSettingsButton), this);
    settings->setObjectName(QStringLiteral("settings"));
    connect(m_tradeButton, &QPushButton::clicked, this, [this] { OpenTrade(); });
    connect(settings, &QPushButton::clicked, this, [this] { OpenSettings(); });
    buttons->addStretch();
    buttons->addWidget(m_tradeButton);
    buttons->addWidget(settings);
    layout->addLayout(buttons);
    // The window takes the size of its contents and cannot be resized.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // Where the home desktop has the window's system menu: a window manager's menu cannot
    // be extended by a program, so the about item is on the window's context menu.
    m_windowMenu = new QMenu(this);
    m_windowMenu->setObjectName(QStringLiteral("windowMenu"));
    m_windowMenu->addAction(Shown(CShellTexts::kAboutItem), this, [this] { ShowAbout(); });
}

void CStatusDialog::Start()
{
    // The icon comes first, so the tray menu and its "종료" can be reached while the terminal query
    // below waits.
    AddTrayIcon();
    m_settings.Read();
    // The flag is set before the query. If a settings change or a trade made during a nested
    // message box clears it, the self-protection check is skipped.
    m_starting = true;
    CMaintenanceCommands maintenance(m_calls, m_presenter, m_log);
    Apply(maintenance.QueryTerminalInfo());
    // The program may be asked to end while a reader query waits in a message box.
    if (m_exiting)
        return;
    if (m_starting)
        maintenance.CheckSelfProtection();
    if (m_exiting)
        return;
    // The server is created only after both checks. ListeningPort relies on m_listening staying
    // false until then.
    m_server = std::make_unique<CRequestServer>(m_calls, m_presenter);
    m_listening = m_server->Start(m_settings.listeningPort);
}

void CStatusDialog::AddTrayIcon()
{
    m_tray = std::make_unique<CTrayIcon>(*m_trayMenu);
    // Add reports whether the icon was placed in a notification area.
    if (m_tray->Add(Shown(CShellTexts::kProgram), m_icon)) {
        m_tray->SetIcon(m_icon);
        return;
    }
    // No notification area: the same menu on a small window of its own, and the start
    // goes on, so that the POS is still served.
    m_fallback = std::make_unique<CTrayFallbackWindow>(*m_trayMenu, m_icon);
    m_fallback->ShowInCorner();
    m_trayRetriesLeft = kTrayRetries;
    m_trayRetry.start();
}

void CStatusDialog::RetryTrayIcon()
{
    if (--m_trayRetriesLeft <= 0)
        m_trayRetry.stop();
    if (!m_tray->Add(Shown(CShellTexts::kProgram), m_icon))
        return;
    m_trayRetry.stop();
    m_fallback.reset();
}

bool CStatusDialog::InTray() const
{
    // m_tray is null until Start has run.
    return m_tray != nullptr && m_tray->Added();
}

CTrayFallbackWindow* CStatusDialog::FallbackWindow() const
{
    return m_fallback.get();
}

std::uint16_t CStatusDialog::ListeningPort() const
{
    // Returns 0 before Start, and also when the server failed to listen.
    return m_listening ? m_server->Port() : 0;
}

void CStatusDialog::Apply(const CMaintenanceCommands::STerminalInfo& info)
{
    // The engine's status text is CP949 and is converted to UTF-8 for the label.
    m_statusLine->setText(QString::fromStdString(CCp949::ToUtf8(info.statusText)));
    m_tradeButton->setEnabled(info.readerReached);
}

void CStatusDialog::ShowStatus()
{
    show();
    raise();
    activateWindow();
}

void CStatusDialog::HideStatus()
{
    hide();
}

void CStatusDialog::ExitProgram()
{
    // Set before the hook, so a Start waiting in a nested message box returns once the query ends.
    m_exiting = true;
    if (m_hooks.exit)
        m_hooks.exit();
}

void CStatusDialog::ShowAbout()
{
    CAboutBox(m_icon, this).exec();
}

void CStatusDialog::OpenSettings()
{
    // Only when Open yields terminal information are the start-up flag cleared and the status line
    // and trade button refreshed. Otherwise nothing changes.
    if (const auto info = CSettingsCommand(m_calls, m_presenter, m_log, m_clock).Open(this)) {
        m_starting = false;
        Apply(*info);
    }
}

void CStatusDialog::OpenTrade()
{
    // The flag is cleared only when a hook exists and reports that its window was shown.
    if (m_hooks.trade && m_hooks.trade(*this, m_log))
        m_starting = false;
}

void CStatusDialog::closeEvent(QCloseEvent* event)
{
    // The close is ignored so the window survives, and is only hidden.
    event->ignore();
    hide();
}

void CStatusDialog::contextMenuEvent(QContextMenuEvent* event)
{
    m_windowMenu->popup(event->globalPos());
}
