#pragma once
#include "agent/EngineCalls.h"

#include <string>

class CActivityLog;
class CMessagePresenter;
struct CDownloadReply;

// The operator's maintenance operations against the engine: each reloads the settings,
// calls the engine, writes its section to the activity log and reports failures in a
// message box. Reply buffers are wiped before an operation returns.
class CMaintenanceCommands {
public:
    // What the settings dialog hands back when it closes (its action code).
    enum EAction { kPlainOk = 0, kDownload = 1, kKeyRenewal = 2, kSelfProtection = 3, kReaderUpgrade = 4 };

    // The terminal information's outcome for the status window: the reader was reached
    // (the trade button may be used) and the text line to show.
    struct STerminalInfo {
        int result = 0;
        bool readerReached = false;
        std::string statusText; // CP949
    };

    CMaintenanceCommands(const CEngineCalls& calls, CMessagePresenter& presenter, CActivityLog& log);

    // The registration download ran in the settings dialog; this reports it and, when the
    // host accepted it, keeps the merchant data. Wipes the reply afterwards.
    void ReportDownload(CDownloadReply& reply);
    void RenewKeys();
    void CheckSelfProtection();
    STerminalInfo QueryTerminalInfo();
    void UpgradeReader();

    // After the settings dialog closed: the operations its action code asks for, in their
    // fixed order, with the terminal information always.
    STerminalInfo RunAfterSettings(int actionCode, CDownloadReply& download);

private:
    // Appends the text of an engine result to the log and shows it; false when the
    // result has no text (it is not a reader or host failure).
    bool Report(int result);
    void ReportText(const char* utf8);
    void Show(const std::string& cp949);
    void StoreMerchantData(const char* record);

    const CEngineCalls& m_calls;
    CMessagePresenter& m_presenter;
    CActivityLog& m_log;
};
