#pragma once
#include "agent/ActivityLog.h"
#include "agent/EngineCalls.h"
#include "agent/MaintenanceCommands.h"
#include "agent/StatusSettings.h"

#include <QDialog>
#include <QIcon>
#include <QTimer>

#include <cstdint>
#include <functional>
#include <memory>

class CClock;
class CMessagePresenter;
class CRequestServer;
class CTrayFallbackWindow;
class CTrayIcon;
class CTrayMenu;
class QLabel;
class QMenu;
class QPushButton;

// The agent's status window "RivarUVEro 1.0.0.9": the reader's name (or "패드 연결 실패"),
// the software identifier, and the buttons "거래" and "환경설정". It is never shown at
// start; the tray menu shows and hides it, and its close box only hides it.
//
// For the whole run it owns the tray icon (or the stand-in window where the desktop has
// no notification area), the activity log, the settings snapshot and the POS request
// server. Its start queries the reader, runs the self-protection check and only then
// opens the POS port.
class CStatusDialog final : public QDialog {
public:
    // What the program hands in besides the engine: the manual trade ("거래"; true once
    // its window was shown) and the end of the program ("종료").
    struct SHooks {
        std::function<bool(QWidget& parent, CActivityLog& log)> trade;
        std::function<void()> exit;
    };

    CStatusDialog(const CEngineCalls& calls, CMessagePresenter& presenter, const CClock& clock, SHooks hooks);
    ~CStatusDialog() override;

    // The start: the tray icon (or its stand-in window), the settings snapshot, the
    // start-up flag, the terminal information, the self-protection check, the POS server.
    void Start();

    // The POS port once the server listens, else 0.
    std::uint16_t ListeningPort() const;
    bool Starting() const { return m_starting; }
    const CStatusSettings& Settings() const { return m_settings; }
    CTrayMenu& TrayMenu() { return *m_trayMenu; }
    bool InTray() const;
    // The stand-in for the tray icon while the desktop has no notification area, else null.
    CTrayFallbackWindow* FallbackWindow() const;

    // The commands of the tray menu, the buttons and the window menu.
    void ShowStatus();
    void HideStatus();
    void ExitProgram();
    void ShowAbout();
    void OpenSettings();
    void OpenTrade();

    // Esc does not close this window.
    void reject() override {}

protected:
    void closeEvent(QCloseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void BuildLayout();
    void AddTrayIcon();
    void RetryTrayIcon();
    void Apply(const CMaintenanceCommands::STerminalInfo& info);

    const CEngineCalls& m_calls;
    CMessagePresenter& m_presenter;
    const CClock& m_clock;
    SHooks m_hooks;
    QIcon m_icon;
    CActivityLog m_log;
    CStatusSettings m_settings;
    bool m_starting = false;
    bool m_exiting = false;

    QLabel* m_statusLine = nullptr;
    QPushButton* m_tradeButton = nullptr;
    QMenu* m_windowMenu = nullptr;
    std::unique_ptr<CTrayMenu> m_trayMenu;
    std::unique_ptr<CTrayIcon> m_tray;
    std::unique_ptr<CTrayFallbackWindow> m_fallback;
    QTimer m_trayRetry;
    int m_trayRetriesLeft = 0;
    std::unique_ptr<CRequestServer> m_server;
    bool m_listening = false;
};
