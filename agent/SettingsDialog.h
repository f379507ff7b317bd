#pragma once
#include "agent/DownloadReply.h"
#include "agent/EngineCalls.h"

#include <QDialog>

#include <string>

class CClock;
class CMessagePresenter;
class CPortListBox;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

// The settings dialog "환경설정": the one editor of the CONFIG settings, and where the
// operator picks a maintenance action. It is left only through OK or an action button,
// which all save; it has no cancel button, no close box, and Enter and Esc do nothing.
// ActionCode() tells the caller what to run after it closed; a registration download
// has already run and left its reply in Download().
//
// Controls are named after the setting they show ("IP", "NETPORT", "TERMID", "PORT1",
// ...), the download fields "version", "serial", "business".
class CSettingsDialog final : public QDialog {
public:
    CSettingsDialog(const CEngineCalls& calls, CMessagePresenter& presenter, const CClock& clock,
                    QWidget* parent = nullptr);
    ~CSettingsDialog() override;

    int ActionCode() const { return m_actionCode; }
    CDownloadReply& Download() { return m_download; }

    // Esc and the window's close request do not close this dialog.
    void reject() override {}

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    enum class EUnlock { Ip, Port, TermId };

    void BuildLayout();
    QWidget* BuildServerGroup();
    QWidget* BuildPortGroup();
    QWidget* BuildTerminalGroup();
    QWidget* BuildDownloadGroup();
    QWidget* BuildPadGroup();
    QWidget* BuildTouchGroup();
    QWidget* BuildOtherGroup();
    QWidget* BuildButtons();

    void Load();
    void Save();
    void ToggleUnlock(EUnlock which);
    void SetDownloadFieldsEnabled(bool enabled);
    void CloseWithAction(int actionCode);
    void RunRegistrationDownload();
    void Show(const char* utf8);

    std::string Cp949Text(const QLineEdit* edit) const;
    std::string Cp949Text(const QComboBox* list) const;

    const CEngineCalls& m_calls;
    CMessagePresenter& m_presenter;
    const CClock& m_clock;
    int m_actionCode = 0;
    CDownloadReply m_download;

    QCheckBox* m_ipUnlock = nullptr;
    QCheckBox* m_portUnlock = nullptr;
    QCheckBox* m_termIdUnlock = nullptr;
    QLineEdit* m_ip = nullptr;
    QLineEdit* m_port = nullptr;
    QComboBox* m_localPort = nullptr;
    CPortListBox* m_readerPort = nullptr;
    CPortListBox* m_padPort = nullptr;
    CPortListBox* m_printerPort = nullptr;
    QLabel* m_printerLabel = nullptr;
    QLineEdit* m_termId = nullptr;
    QLineEdit* m_version = nullptr;
    QLineEdit* m_serial = nullptr;
    QLineEdit* m_business = nullptr;
    QPushButton* m_downloadButton = nullptr;
    QComboBox* m_multiPad = nullptr;
    QComboBox* m_touchSign = nullptr;
    QComboBox* m_dualMonitor = nullptr;
    QLineEdit* m_xPoint = nullptr;
    QLineEdit* m_yPoint = nullptr;
    QLineEdit* m_popup = nullptr;
    QLineEdit* m_autoSign = nullptr;
    QLineEdit* m_noCvm = nullptr;
};
