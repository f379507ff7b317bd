// The maintenance operations with the real engine against the simulated reader and host.
#include "agent/ActivityLog.h"
#include "agent/EngineCalls.h"
#include "agent/MaintenanceCommands.h"
#include "agent/SettingsDialog.h"
#include "config/ConfigStore.h"
#include "engine/windows/WindowApplication.h"
#include "platform/Cp949.h"
#include "platform/Prefix.h"

#include "agent/ActivityLogFiles.h"
#include "support/FixedClock.h"
#include "support/ReadersimInProcess.h"
#include "support/RecordingPresenter.h"
#include "support/TempPrefix.h"
#include "tests/tools/HostsimProcess.h"

#include <QCheckBox>
#include <QPushButton>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Texts = std::vector<std::string>;

// Fixture for the maintenance commands. Members initialise in declaration order, so the log is
// built after the clock and the commands after the engine, presenter and log they are given;
// moving `commands` above any of them would hand it unconstructed objects.
class MaintenanceWithEngineTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Everything below needs the window application. The SPORT1 setting of COM3 matches the
        // simulated reader that the tests open on port 3.
        ASSERT_TRUE(CWindowApplication::Ensure());
        fs::create_directories(CPrefix::DriveC() / "Zezer");
        ASSERT_TRUE(CConfigStore::WriteProfileString("CONFIG", "SPORT1", "COM3"));
        // The clock's day is the one whose log file `Entries` reads, so each entry lands in the
        // file the tests inspect.
        clock.Set(2026, 12, 7, 9, 0, 0, 0);
    }
    // Returns the activity log's entries for the fixed clock's day.
    static Texts Entries() { return logfiles::Entries("20261207"); }

    CTempPrefix prefix;
    CFixedClock clock;
    CActivityLog log{clock};
    CRecordingPresenter presenter;
    CEngineCalls engine = CEngineCalls::Linked();
    CMaintenanceCommands commands{engine, presenter, log};
};

TEST_F(MaintenanceWithEngineTest, TerminalInformationNamesTheReader)
{
    // The reader simulator runs on port 3 with an empty scenario. It answers the terminal query
    // with its name and version record, and that record is logged below the heading.
    CReadersimInProcess reader(3, "");
    const CMaintenanceCommands::STerminalInfo info = commands.QueryTerminalInfo();
    EXPECT_TRUE(info.readerReached);
    EXPECT_EQ(info.statusText, "RZSIM-SECURE-READER-0001");
    EXPECT_EQ(Entries(), (Texts{"-----단말정보-----", "RZSIM-SECURE-READER-0001         1009RZSM01 V01000 01"}));
    EXPECT_TRUE(presenter.shown.empty());
}

TEST_F(MaintenanceWithEngineTest, NoReaderLeavesThePadTextAndReportsThePort)
{
    // With no reader on the configured port, the returned status text and the message shown and
    // logged are different texts. The status text is CP949, so it is converted before it is
    // compared.
    const CMaintenanceCommands::STerminalInfo info = commands.QueryTerminalInfo();
    EXPECT_FALSE(info.readerReached);
    EXPECT_EQ(CCp949::ToUtf8(info.statusText), "패드 연결 실패");
    EXPECT_EQ(presenter.shown, Texts{"포트 연결 실패"});
    EXPECT_EQ(Entries(), (Texts{"-----단말정보-----", "포트 연결 실패"}));
}

TEST_F(MaintenanceWithEngineTest, AFailedSelfProtectionCheckIsLoggedWithoutABox)
{
    // A self-check answer with result "01" is only logged; the presenter stays empty.
    CReadersimInProcess reader(3, R"({"selfCheck": {"result": "01", "detail": "INTEGRITY FAILED"}})");
    commands.CheckSelfProtection();
    EXPECT_EQ(Entries(), (Texts{"-----자체보호-----", "보안 리더기 오류"}));
    EXPECT_TRUE(presenter.shown.empty());
}

// The registration download runs from the settings dialog against the host; its report
// keeps the merchant data of an accepted answer and nothing of a refused one.
TEST_F(MaintenanceWithEngineTest, TheRegistrationDownloadReportKeepsTheHostsMerchantData)
{
    // The refused answer runs first. The same prefix lasts for both passes, so the empty SHPNM
    // check can only pass before the accepted answer has stored the merchant data.
    for (const char* answer : {"8001", "0000"}) {
        // Each pass starts its own host simulator, whose port can differ, so NETPORT is written
        // again from `host.Port()`.
        CHostsimProcess host(std::string(R"({"default": {"answer": ")") + answer + "\"}}");
        ASSERT_GT(host.Port(), 0);
        ASSERT_TRUE(CConfigStore::WriteProfileString("CONFIG", "IP", "127.0.0.1"));
        ASSERT_TRUE(CConfigStore::WriteProfileInt("CONFIG", "NETPORT", host.Port()));
        ASSERT_TRUE(CConfigStore::WriteProfileString("CONFIG", "TERMID", "3148995292"));

        CSettingsDialog dialog(engine, presenter, clock);
        // The buttons and the checkbox are found by their visible texts. The TID box is ticked
        // before the download button is clicked.
        for (QPushButton* button : dialog.findChildren<QPushButton*>())
            if (button->text() == QString::fromUtf8("등록 다운로드")) {
                for (QCheckBox* box : dialog.findChildren<QCheckBox*>())
                    if (box->text() == "TID")
                        box->click();
                button->click();
            }
        // Both passes expect action code 1 and download result 0, even for the refused answer.
        // Only `ReportDownload` differs between them.
        ASSERT_EQ(dialog.ActionCode(), 1);
        ASSERT_EQ(dialog.Download().result, 0);
        // Only the boxes that `ReportDownload` raises count for the checks below.
        presenter.shown.clear();  // the dialog's own boxes
        commands.ReportDownload(dialog.Download());

        // Reads a DOWN value and converts it from CP949, so an unset name compares as "".
        const auto down = [](const char* name) { return CCp949::ToUtf8(CConfigStore::ReadProfileString("DOWN", name)); };
        if (std::string(answer) == "0000") {
            EXPECT_TRUE(presenter.shown.empty());
            EXPECT_EQ(down("SHPNM"), "리바르 모의상점");
            EXPECT_EQ(down("BSNNO"), "1238112345");
            EXPECT_EQ(down("PRENM"), "홍길동");
            EXPECT_EQ(down("SHPADE"), "서울특별시 중구 세종대로 110");
            EXPECT_EQ(down("SHPTEL"), "02-1234-5678");
        } else {
            EXPECT_EQ(presenter.shown, Texts{"다운로드를 실패 하였습니다."});
            EXPECT_EQ(down("SHPNM"), "");
        }
    }
}

}  // namespace
