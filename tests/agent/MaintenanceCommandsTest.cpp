/*
 * Checks the maintenance commands (key renewal, self-protection check, terminal information,
 * reader upgrade and the download report) against a recording engine. Their outcomes go to the
 * dated activity log and to the presenter's message boxes. A case table pairs each operation and
 * engine answer with the expected engine call, the log lines after its section line, and the boxes
 * shown. Download tests pass a CDownloadReply as the settings dialog leaves it, then check the
 * DOWN profile section, the masked log record and the wiped buffer. RunAfterSettings is checked
 * for which operations each action code runs, and in what order.
 */
#include "agent/ActivityLog.h"
#include "agent/DownloadReply.h"
#include "agent/MaintenanceCommands.h"
#include "agent/MaintenanceLayouts.h"
#include "config/ConfigStore.h"
#include "platform/Cp949.h"
#include "platform/Prefix.h"

#include "agent/ActivityLogFiles.h"
#include "support/FixedClock.h"
#include "support/RecordingEngine.h"
#include "support/RecordingPresenter.h"
#include "support/TempPrefix.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using L = CMaintenanceLayouts;
using Texts = std::vector<std::string>;
using Op = CMaintenanceCommands::STerminalInfo (*)(CMaintenanceCommands&);

// The IP, NETPORT and TERMID written in SetUp reappear among these expected VerifyRequest
// arguments.
const Texts kTerminalArgs = {"out", "3", "127.0.0.1", "9100", "3148995292", "RIVARUVERO"};

std::string Utf8(const std::string& cp949) { return CCp949::ToUtf8(cp949); }

class MaintenanceCommandsTest : public ::testing::Test {
protected:
    // The Zezer folder is created because the activity log is written there. One test removes it
    // to check that operations still report.
    void SetUp() override
    {
        CRecordingEngine::Reset();
        CPrefix::EnsureLayout();
        fs::create_directories(CPrefix::DriveC() / "Zezer");
        clock.Set(2026, 12, 7, 10, 0, 0, 0);
        for (const auto& [name, value] : {std::pair{"IP", "127.0.0.1"}, {"TERMID", "3148995292"}, {"SPORT1", "COM3"},
                                          {"SPORT2", "COM12"}, {"SPRINTPORT", "COM5"}})
            ASSERT_TRUE(CConfigStore::WriteProfileString("CONFIG", name, value));
        ASSERT_TRUE(CConfigStore::WriteProfileInt("CONFIG", "NETPORT", 9100));
    }

    static Texts Entries(const char* date) { return logfiles::Entries(date); }
    static std::string LogBytes(const char* date) { return logfiles::Bytes(date); }

    CTempPrefix prefix;
    CFixedClock clock;
    // Declared after clock and before commands, so the log exists when commands is constructed
    // with it.
    CActivityLog log{clock};
    CRecordingPresenter presenter;
    CEngineCalls table = CRecordingEngine::Table();
    CMaintenanceCommands commands{table, presenter, log};
};

// What the engine answers with: its result and, on success, the record it writes.
struct SEngineAnswer {
    int result;
    std::string record;
};

struct SOperationCase {
    const char* name;
    Op run;
    SEngineAnswer answer;
    CRecordingEngine::Call call;
    Texts logged;  // after the section line
    Texts boxes;
};

// These adapters give all four operations the Op signature so they fit one case table. Those with
// no result return an empty STerminalInfo.
CMaintenanceCommands::STerminalInfo RenewKeys(CMaintenanceCommands& c) { c.RenewKeys(); return {}; }
CMaintenanceCommands::STerminalInfo SelfProtection(CMaintenanceCommands& c) { c.CheckSelfProtection(); return {}; }
CMaintenanceCommands::STerminalInfo TerminalInfo(CMaintenanceCommands& c) { return c.QueryTerminalInfo(); }
CMaintenanceCommands::STerminalInfo Upgrade(CMaintenanceCommands& c) { c.UpgradeReader(); return {}; }

const std::string kKeysAccepted = L::kKeyRenewalReply.Compose({{"TrdType", "F9"}, {"AnsCode", "0000"}, {"Message", "OK"}});
const std::string kKeysRefused = L::kKeyRenewalReply.Compose({{"TrdType", "F9"}, {"AnsCode", "8000"}, {"Message", "KEY REFUSED"}});
// With result -8, key renewal logs 97 blanks: the record area as the engine left it.
const std::string kUntouched97(97, ' ');
const std::string kUpgradeDone = L::kUpgradeReply.Compose({{"AnsCode", "0000"}, {"Message", "DONE"}});
const std::string kUpgradeRefused = L::kUpgradeReply.Compose({{"AnsCode", "9001"}, {"Message", "NO NEW VERSION"}});

const CRecordingEngine::Call kVerifyCall{"VerifyRequest", kTerminalArgs};
const CRecordingEngine::Call kSelfCall{"RequestSelfScr", {"3"}};
const CRecordingEngine::Call kInfoCall{"RequestInfo", {"3"}};
const CRecordingEngine::Call kFirmwareCall{"Firmware", {"out", "0001", "3", "127.0.0.1", "9100", "3148995292", "RIVARUVERO"}};

// A failed self-check logs its reason but shows no box. A passed one and an unlisted information
// result log only the section line. The upgrade logs nothing after its section and reports only in
// a box.
const SOperationCase kOperationCases[] = {
    {"KeysPortFailed", RenewKeys, {-1, ""}, kVerifyCall, {"포트 연결 실패"}, {"포트 연결 실패"}},
    {"KeysCancelled", RenewKeys, {-5, ""}, kVerifyCall, {"취소"}, {"취소"}},
    {"KeysHostTimeout", RenewKeys, {-102, ""}, kVerifyCall, {"승인요구 Timeout"}, {"승인요구 Timeout"}},
    {"KeysAccepted", RenewKeys, {0, kKeysAccepted}, kVerifyCall, {kKeysAccepted}, {"키갱신을 완료 하였습니다."}},
    {"KeysRefusedByHost", RenewKeys, {0, kKeysRefused}, kVerifyCall, {kKeysRefused}, {"KEY REFUSED"}},
    {"KeysOtherResult", RenewKeys, {-8, ""}, kVerifyCall, {kUntouched97}, {"키갱신을 실패 하였습니다."}},
    {"SelfCheckReaderFailed", SelfProtection, {-2, ""}, kSelfCall, {"초기화 실패"}, {"초기화 실패"}},
    {"SelfCheckFailed", SelfProtection, {-7, ""}, kSelfCall, {"보안 리더기 오류"}, {}},
    {"SelfCheckPassed", SelfProtection, {0, ""}, kSelfCall, {}, {}},
    {"InfoRead", TerminalInfo, {0, ""}, kInfoCall, {"READER-NAME V1.00 INFO2 I3"}, {}},
    {"InfoNoReply", TerminalInfo, {-4, ""}, kInfoCall, {"얻기 실패"}, {"얻기 실패"}},
    {"InfoOtherResult", TerminalInfo, {-8, ""}, kInfoCall, {}, {}},
    {"UpgradeNotSent", Upgrade, {-3, ""}, kFirmwareCall, {"요청 실패"}, {"요청 실패"}},
    {"UpgradeHostError", Upgrade, {-101, ""}, kFirmwareCall, {"승인요구 에러"}, {"승인요구 에러"}},
    {"UpgradeDone", Upgrade, {0, kUpgradeDone}, kFirmwareCall, {}, {"TMS 업그레이드 완료"}},
    {"UpgradeRefused", Upgrade, {0, kUpgradeRefused}, kFirmwareCall, {}, {"NO NEW VERSION"}},
};

class OperationTest : public MaintenanceCommandsTest, public ::testing::WithParamInterface<SOperationCase> {};

TEST_P(OperationTest, CallsTheEngineLogsItsSectionAndShowsItsBoxes)
{
    const SOperationCase& c = GetParam();
    CRecordingEngine::result = c.answer.result;
    // The engine's output is written only when a record is given. Otherwise it is left as it was.
    if (!c.answer.record.empty())
        CRecordingEngine::fill = [record = c.answer.record](char* out) { std::memcpy(out, record.data(), record.size()); };
    // The section line is picked by comparing the case's function pointer against the four
    // adapters.
    const char* section = c.run == RenewKeys ? "-----키갱신-----"
                          : c.run == SelfProtection ? "-----자체보호-----"
                          : c.run == TerminalInfo ? "-----단말정보-----"
                                                  : "-----TMS-----";
    c.run(commands);

    ASSERT_EQ(CRecordingEngine::calls.size(), 1u);
    EXPECT_EQ(CRecordingEngine::calls[0].name, c.call.name);
    EXPECT_EQ(CRecordingEngine::calls[0].args, c.call.args);
    Texts logged{section};
    logged.insert(logged.end(), c.logged.begin(), c.logged.end());
    EXPECT_EQ(Entries("20261207"), logged);
    EXPECT_EQ(presenter.shown, c.boxes);
}

// Each case's name becomes the suffix of its generated test name.
INSTANTIATE_TEST_SUITE_P(Results, OperationTest, ::testing::ValuesIn(kOperationCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(MaintenanceCommandsTest, TerminalInformationTellsTheStatusWindowWhatToShow)
{
    // On success the status text is the reader name. With result -1 it is the CP949 failure text,
    // converted here to UTF-8 for the comparison.
    const CMaintenanceCommands::STerminalInfo read = commands.QueryTerminalInfo();
    EXPECT_TRUE(read.readerReached);
    EXPECT_EQ(read.statusText, "READER-NAME");

    CRecordingEngine::result = -1;
    const CMaintenanceCommands::STerminalInfo failed = commands.QueryTerminalInfo();
    EXPECT_FALSE(failed.readerReached);
    EXPECT_EQ(Utf8(failed.statusText), "패드 연결 실패");
}

// ---- the download report ----

const std::string kShopName40 = CCp949::FromUtf8("가나다라마바사아자차카타파하상점이름끝!!");  // 40 bytes, no blank
const std::string kAccepted = L::kDownloadRecord.Compose({
    {"TrdType", "T1"}, {"AnsCode", "0000"}, {"MsgA01", "DOWNLOAD OK"}, {"ShpNm", kShopName40},
    {"BsnNo", "1234567890"}, {"PreNm", CCp949::FromUtf8("홍길동")}, {"ShpAdr", CCp949::FromUtf8("서울시 중구 1-2")},
    {"ShpTel", "02-123-4567"}, {"WrkIdx", "01"}, {"WrkKey", "0123456789ABCDEF"}, {"WrkMst", "FEDCBA9876543210"},
});

class DownloadReportTest : public MaintenanceCommandsTest {
protected:
    void SetUp() override
    {
        MaintenanceCommandsTest::SetUp();
        // Refused downloads must leave this earlier name in place.
        ASSERT_TRUE(CConfigStore::WriteProfileString("DOWN", "SHPNM", "EARLIER SHOP"));
    }
    // The reply the settings dialog leaves: the engine's result and its record.
    void Answer(int result, const std::string& record)
    {
        // Copies at most one byte less than the buffer holds, so its last byte is never
        // overwritten by the record.
        reply.Prepare();
        std::memcpy(reply.record, record.data(), std::min(record.size(), sizeof(reply.record) - 1));
        reply.result = result;
        reply.ran = true;
    }
    static std::string Down(const char* name) { return CConfigStore::ReadProfileString("DOWN", name); }
    // The log is expected to show 32 asterisks from offset 282, the span the next test requires to
    // be free of both key values, and to end with one blank.
    static std::string Masked(std::string record)
    {
        record.replace(282, 32, std::string(32, '*'));
        return Utf8(record + " ");  // the host's carriage return stays a blank in the buffer
    }

    CDownloadReply reply;
};

TEST_F(DownloadReportTest, AnAcceptedDownloadKeepsTheMerchantDataCutAtTheirWidths)
{
    ASSERT_EQ(kShopName40.size(), 40u);
    Answer(0, kAccepted);
    commands.ReportDownload(reply);

    EXPECT_EQ(Down("SHPNM"), kShopName40);
    EXPECT_EQ(Down("BSNNO"), "1234567890");
    EXPECT_EQ(Utf8(Down("PRENM")), "홍길동");
    // The key is read as "SHPADE", as it is written.
    EXPECT_EQ(Utf8(Down("SHPADE")), "서울시 중구 1-2");
    EXPECT_EQ(Down("SHPTEL"), "02-123-4567");
    EXPECT_EQ(Entries("20261207"), (Texts{"-----다운로드-----", Masked(kAccepted)}));
    EXPECT_TRUE(presenter.shown.empty());
}

TEST_F(DownloadReportTest, NoKeyOfTheRecordReachesTheLogAndTheReplyIsWiped)
{
    Answer(0, kAccepted);
    commands.ReportDownload(reply);
    const std::string logged = LogBytes("20261207");
    EXPECT_EQ(logged.find("0123456789ABCDEF"), std::string::npos);
    EXPECT_EQ(logged.find("FEDCBA9876543210"), std::string::npos);
    // After the report, every byte of the record buffer is zero.
    EXPECT_EQ(std::string(reply.record, sizeof(reply.record)), std::string(sizeof(reply.record), '\0'));
}

struct SRefusedCase {
    const char* name;
    int result;
    const char* ansCode;
    Texts loggedBeforeRecord;
};

class DownloadRefusedTest : public DownloadReportTest, public ::testing::WithParamInterface<SRefusedCase> {};

TEST_P(DownloadRefusedTest, ShowsWhyAndLeavesTheMerchantDataAlone)
{
    const SRefusedCase& c = GetParam();
    const std::string record = L::kDownloadRecord.Compose({{"AnsCode", c.ansCode}, {"ShpNm", "NEW SHOP"}});
    // A record is passed only when the engine result is 0. Failing results leave the buffer empty.
    Answer(c.result, c.result == 0 ? record : std::string());
    commands.ReportDownload(reply);

    EXPECT_EQ(Down("SHPNM"), "EARLIER SHOP");
    EXPECT_EQ(Down("BSNNO"), "");
    Texts logged{"-----다운로드-----"};
    logged.insert(logged.end(), c.loggedBeforeRecord.begin(), c.loggedBeforeRecord.end());
    const Texts entries = Entries("20261207");
    // The log holds the section, the reason lines, then one final entry for the record, which is
    // not compared.
    ASSERT_EQ(entries.size(), logged.size() + 1);
    EXPECT_EQ(Texts(entries.begin(), entries.end() - 1), logged);
    EXPECT_EQ(presenter.shown, c.loggedBeforeRecord);
}

// Result 0 with an answer code other than "0000" and an unlisted negative result both give the
// generic failure text. Results -101 and -102 give their own host messages.
const SRefusedCase kRefusedCases[] = {
    {"OtherAnswerCode", 0, "8001", {"다운로드를 실패 하였습니다."}},
    {"HostError", -101, "", {"승인요구 에러"}},
    {"HostTimeout", -102, "", {"승인요구 Timeout"}},
    {"OtherResult", -3, "", {"다운로드를 실패 하였습니다."}},
};
INSTANTIATE_TEST_SUITE_P(Answers, DownloadRefusedTest, ::testing::ValuesIn(kRefusedCases),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- after the settings dialog ----

struct SAfterSettingsCase {
    int actionCode;
    Texts calls;
    Texts sections;
};

class AfterSettingsTest : public DownloadReportTest, public ::testing::WithParamInterface<SAfterSettingsCase> {};

// Action 1 reports the download already in the reply without calling the engine. Actions 2 and 3
// run before the information query, while action 4 runs its upgrade after it.
TEST_P(AfterSettingsTest, RunsWhatTheActionAsksForAndTheTerminalInformationAlways)
{
    Answer(0, kAccepted);
    commands.RunAfterSettings(GetParam().actionCode, reply);
    Texts calls;
    for (const CRecordingEngine::Call& call : CRecordingEngine::calls)
        calls.push_back(call.name);
    EXPECT_EQ(calls, GetParam().calls);
    Texts sections;
    for (const std::string& entry : Entries("20261207"))
        if (entry.rfind("-----", 0) == 0)
            sections.push_back(entry);
    EXPECT_EQ(sections, GetParam().sections);
}

INSTANTIATE_TEST_SUITE_P(ActionCodes, AfterSettingsTest,
                         ::testing::Values(SAfterSettingsCase{0, {"RequestInfo"}, {"-----단말정보-----"}},
                                           SAfterSettingsCase{1, {"RequestInfo"}, {"-----다운로드-----", "-----단말정보-----"}},
                                           SAfterSettingsCase{2, {"VerifyRequest", "RequestInfo"}, {"-----키갱신-----", "-----단말정보-----"}},
                                           SAfterSettingsCase{3, {"RequestSelfScr", "RequestInfo"}, {"-----자체보호-----", "-----단말정보-----"}},
                                           SAfterSettingsCase{4, {"RequestInfo", "Firmware"}, {"-----단말정보-----", "-----TMS-----"}}));

TEST_F(MaintenanceCommandsTest, OperationsOnTwoDaysWriteTwoFiles)
{
    commands.CheckSelfProtection();
    // The second check runs on the next day, so its lines go to the file for 20261208 while the
    // first day's file keeps only its section line.
    clock.Set(2026, 12, 8, 0, 0, 1, 0);
    CRecordingEngine::result = -7;
    commands.CheckSelfProtection();
    EXPECT_EQ(Entries("20261207"), (Texts{"-----자체보호-----"}));
    EXPECT_EQ(Entries("20261208"), (Texts{"-----자체보호-----", "보안 리더기 오류"}));
}

TEST_F(MaintenanceCommandsTest, WithoutALogFolderTheOperationStillReports)
{
    // Without the log folder the message box still appears, and the folder is not created again.
    fs::remove_all(CPrefix::DriveC() / "Zezer");
    CRecordingEngine::result = -1;
    commands.RenewKeys();
    EXPECT_EQ(presenter.shown, (Texts{"포트 연결 실패"}));
    EXPECT_FALSE(fs::exists(CPrefix::DriveC() / "Zezer"));
}

}  // namespace
