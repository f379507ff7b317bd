/*
 * Runs the operator's maintenance operations against the engine and turns their outcomes into log
 * sections, message boxes, stored merchant data and the status line. Each operation reloads
 * CMaintenanceSettings and calls the engine with a reply buffer that a CWipeGuard clears on
 * return. It then sets the log file for today and appends its section heading before any report,
 * so the report and the record land under that heading. Reply records are read through the
 * CMaintenanceLayouts tables. RunAfterSettings chains the operations after the settings dialog
 * closes.
 */
#include "agent/MaintenanceCommands.h"

#include "agent/ActivityLog.h"
#include "agent/AgentTexts.h"
#include "agent/DownloadReply.h"
#include "agent/MaintenanceLayouts.h"
#include "agent/MaintenanceSettings.h"
#include "agent/ResultTexts.h"
#include "config/ConfigStore.h"
#include "engine/windows/MessagePresenter.h"
#include "platform/Cp949.h"
#include "platform/WipeGuard.h"

#include <cstring>
#include <string_view>

namespace {

using L = CMaintenanceLayouts;

constexpr const char* kMerchantData = "RIVARUVERO";
constexpr const char* kUpgradeVersion = "0001";
constexpr const char* kAccepted = "0000";

// Every result code between the two bounds, both included, counts as a reader failure.
bool IsReaderFailure(int result) { return result >= RZ_CANCELLED && result <= RZ_PORT_NOT_OPENED; }
bool IsHostFailure(int result) { return result == RZ_HOST_ERROR || result == RZ_HOST_TIMEOUT; }

// An engine reply buffer as the engine expects it: blanks, and a zero after the record.
template <std::size_t N>
void Blank(char (&reply)[N])
{
    // Every byte but the last becomes a space and the last a zero. A 98-byte key renewal buffer
    // thus holds 97 spaces and then the terminator, so fields the engine leaves alone read as
    // blanks.
    std::memset(reply, ' ', N - 1);
    reply[N - 1] = '\0';
}

std::string TrimmedRight(std::string_view text)
{
    // Only trailing spaces go, not other whitespace: "ABC  " gives "ABC", and an all-space field
    // gives an empty string.
    while (!text.empty() && text.back() == ' ')
        text.remove_suffix(1);
    return std::string(text);
}

// Where the merchant data of an accepted download goes in DOWN, each cut at its width.
struct SMerchantValue {
    const char* name;
    const SWireField& field;
};
constexpr SMerchantValue kMerchantValues[] = {
    {"SHPNM", L::kDownloadRecord.At("ShpNm")},   {"PRENM", L::kDownloadRecord.At("PreNm")},
    {"SHPTEL", L::kDownloadRecord.At("ShpTel")}, {"SHPADE", L::kDownloadRecord.At("ShpAdr")},
    {"BSNNO", L::kDownloadRecord.At("BsnNo")},
};

// The download record as the log gets it: up to its first zero byte, the working keys
// masked (no key is ever written to a log).
std::string LoggedDownloadRecord(const char* record)
{
    // The copy stops at the first zero byte or after 595 bytes, whichever comes first.
    std::string text(record, strnlen(record, L::kDownloadBufferSize));
    for (const char* key : {"WrkKey", "WrkMst"}) {
        const SWireField* field = L::kDownloadRecord.Find(key);
        // This masks bytes 282 to 313 (both keys) only where the copy reaches them. A record cut
        // off before byte 282 has nothing to mask.
        for (std::size_t i = field->offset; i < field->End() && i < text.size(); ++i)
            text[i] = '*';
    }
    return text;
}

} // namespace

CMaintenanceCommands::CMaintenanceCommands(const CEngineCalls& calls, CMessagePresenter& presenter, CActivityLog& log)
    : m_calls(calls), m_presenter(presenter), m_log(log)
{
}

void CMaintenanceCommands::Show(const std::string& cp949)
{
    m_presenter.Show(cp949, CCp949::FromUtf8(CAgentTexts::kCaption));
}

void CMaintenanceCommands::ReportText(const char* utf8)
{
    const std::string text = CCp949::FromUtf8(utf8);
    m_log.Append(text);
    Show(text);
}

bool CMaintenanceCommands::Report(int result)
{
    const char* message = CResultTexts::MaintenanceMessage(result);
    if (message == nullptr)
        return false;
    ReportText(message);
    return true;
}

void CMaintenanceCommands::ReportDownload(CDownloadReply& reply)
{
    std::string logged;
    CWipeGuard wipeText{&logged};
    logged = LoggedDownloadRecord(reply.record);
    m_log.SetFileForToday();
    m_log.Append(CCp949::FromUtf8(CAgentTexts::kDownloadSection));
    // Only host failures show the result's text. Every other outcome, a reader failure included,
    // takes the else branch.
    if (IsHostFailure(reply.result)) {
        Report(reply.result);
        m_log.Append(logged);
    } else {
        // Merchant data is stored only for RZ_OK with answer "0000", and that success shows no
        // message box. Any other result or answer shows the generic download failure.
        if (reply.result == RZ_OK && L::kDownloadRecord.Read(reply.Record(), "AnsCode") == kAccepted)
            StoreMerchantData(reply.record);
        else
            ReportText(CAgentTexts::kDownloadFailed);
        m_log.Append(logged);
    }
    reply.Wipe();
}

void CMaintenanceCommands::StoreMerchantData(const char* record)
{
    // This reads a fixed 594-byte view, so the record must hold the whole layout even when a zero
    // byte cut the logged copy short.
    const std::string_view bytes(record, L::kDownloadRecord.Length());
    // A field of all spaces trims to empty and is stored as an empty string.
    for (const SMerchantValue& value : kMerchantValues)
        CConfigStore::WriteProfileString("DOWN", value.name, TrimmedRight(L::kDownloadRecord.Read(bytes, value.field)));
}

void CMaintenanceCommands::RenewKeys()
{
    CMaintenanceSettings settings;
    settings.Read();
    // The buffer has one byte beyond the 97-byte record for the terminator that Blank puts there.
    char reply[L::kKeyRenewalReply.Length() + 1];
    CWipeGuard wipeReply(reply);
    Blank(reply);
    const int result = m_calls.verifyRequest(reply, settings.readerPort, settings.ip, settings.hostPort,
                                             settings.termId, kMerchantData);
    m_log.SetFileForToday();
    m_log.Append(CCp949::FromUtf8(CAgentTexts::kKeyRenewalSection));
    // On a reader or host failure the reply is neither logged nor read; only the result's text is
    // reported.
    if (IsReaderFailure(result) || IsHostFailure(result)) {
        Report(result);
        return;
    }
    const std::string_view record(reply, L::kKeyRenewalReply.Length());
    // The raw record is logged before it is judged, up to its first zero byte; Blank's terminator
    // bounds it at 97 bytes.
    m_log.Append(std::string_view(reply, strnlen(reply, sizeof(reply))));
    // A refusal is not a completed renewal: the host's own message says why.
    if (L::kKeyRenewalReply.Read(record, "AnsCode") == kAccepted) {
        Show(CCp949::FromUtf8(CAgentTexts::kKeyRenewalDone));
        return;
    }
    // An all-space message trims to empty, and the generic failure text is shown in its place.
    const std::string message = TrimmedRight(L::kKeyRenewalReply.Read(record, "Message"));
    Show(message.empty() ? CCp949::FromUtf8(CAgentTexts::kKeyRenewalFailed) : message);
}

void CMaintenanceCommands::CheckSelfProtection()
{
    CMaintenanceSettings settings;
    settings.Read();
    const int result = m_calls.requestSelfScr(settings.readerPort);
    m_log.SetFileForToday();
    m_log.Append(CCp949::FromUtf8(CAgentTexts::kSelfProtectionSection));
    // Results outside the reader-failure range show nothing. Only RZ_SELF_CHECK_FAILED adds a log
    // line.
    if (IsReaderFailure(result))
        Report(result);
    else if (result == RZ_SELF_CHECK_FAILED)
        m_log.Append(CCp949::FromUtf8(CAgentTexts::kSecureReaderFault));
}

CMaintenanceCommands::STerminalInfo CMaintenanceCommands::QueryTerminalInfo()
{
    CMaintenanceSettings settings;
    settings.Read();
    // The engine writes 33, 11, 6 and 3 bytes; the buffers leave room and a zero after.
    char name[36] = {};
    char info1[12] = {};
    char info2[8] = {};
    char info3[4] = {};
    const int result = m_calls.requestInfo(settings.readerPort, name, info1, info2, info3);
    m_log.SetFileForToday();
    m_log.Append(CCp949::FromUtf8(CAgentTexts::kTerminalInfoSection));
    STerminalInfo info;
    info.result = result;
    if (result != RZ_OK) {
        // The buffers hold nothing the engine vouched for: the status line keeps its
        // start-up text and trades stay closed.
        info.statusText = CCp949::FromUtf8(CAgentTexts::kPadNotConnected);
        // Only reader failures raise a message box; other failures change just the status text.
        if (IsReaderFailure(result))
            Report(result);
        return info;
    }
    const auto text = [](const char* buffer, std::size_t size) { return std::string(buffer, strnlen(buffer, size)); };
    info.readerReached = true;
    // The status line gets the name trimmed. The log line keeps it untrimmed, joined to the three
    // info fields by single spaces.
    info.statusText = TrimmedRight(text(name, sizeof(name)));
    m_log.Append(text(name, sizeof(name)) + ' ' + text(info1, sizeof(info1)) + ' ' + text(info2, sizeof(info2)) + ' ' +
                 text(info3, sizeof(info3)));
    return info;
}

void CMaintenanceCommands::UpgradeReader()
{
    CMaintenanceSettings settings;
    settings.Read();
    char reply[L::kUpgradeReply.Length() + 1];
    CWipeGuard wipeReply(reply);
    // Blanking matters here: the engine writes only the answer code and the message, so the rest
    // of the 145 bytes stay spaces.
    Blank(reply);
    const int result = m_calls.firmware(reply, kUpgradeVersion, settings.readerPort, settings.ip, settings.hostPort,
                                        settings.termId, kMerchantData);
    m_log.SetFileForToday();
    m_log.Append(CCp949::FromUtf8(CAgentTexts::kUpgradeSection));
    if (IsReaderFailure(result) || IsHostFailure(result)) {
        Report(result);
        return;
    }
    const std::string_view record(reply, L::kUpgradeReply.Length());
    if (L::kUpgradeReply.Read(record, "AnsCode") == kAccepted)
        Show(CCp949::FromUtf8(CAgentTexts::kUpgradeDone));
    else
        Show(TrimmedRight(L::kUpgradeReply.Read(record, "Message")));
}

CMaintenanceCommands::STerminalInfo CMaintenanceCommands::RunAfterSettings(int actionCode, CDownloadReply& download)
{
    // These are separate ifs, but the action codes are distinct, so at most one operation runs
    // besides the terminal information. kPlainOk and unknown codes run none.
    if (actionCode == kDownload)
        ReportDownload(download);
    if (actionCode == kKeyRenewal)
        RenewKeys();
    if (actionCode == kSelfProtection)
        CheckSelfProtection();
    // The query runs after a download, renewal or self-check but before an upgrade, so for code 4
    // the info returned predates UpgradeReader.
    STerminalInfo info = QueryTerminalInfo();
    if (actionCode == kReaderUpgrade)
        UpgradeReader();
    return info;
}
