/*
 * Drives CSettingsDialog and CSettingsCommand in a temporary prefix. SetUp creates the prefix
 * layout, a Zezer directory on drive C and three COM port links to /dev/null, and fixes the clock,
 * so the port lists and stored values are predictable. Settings are seeded and read back through
 * the CONFIG section of CConfigStore. The dialog is driven by finding widgets by object name or
 * label, by clicks and by key presses. CRecordingPresenter records each message box text and
 * caption and supplies queued answers. The tests cover how stored values are shown, typing limits,
 * corrections on OK, unlock warnings, each button's action code, the registration download call
 * and the named mutex that lets only one settings window open.
 */
#include "agent/ActivityLog.h"
#include "agent/SettingsDialog.h"
#include "agent/SettingsCommand.h"
#include "config/ConfigConversions.h"
#include "config/ConfigStore.h"
#include "engine/windows/WindowApplication.h"
#include "platform/Cp949.h"
#include "platform/NamedMutex.h"
#include "platform/Prefix.h"

#include "agent/DialogTestSupport.h"
#include "support/FixedClock.h"
#include "support/RecordingEngine.h"
#include "support/RecordingPresenter.h"
#include "support/TempPrefix.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using namespace dialogtest;
namespace fs = std::filesystem;
using Texts = std::vector<std::string>;

// The store keeps text as CP949 bytes, so expected Korean values are converted before they are
// compared with what Stored returns.
std::string Cp949(const char* utf8) { return CCp949::FromUtf8(utf8); }

class SettingsDialogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Dialogs need a widget application to exist before any of them is constructed.
        ASSERT_TRUE(CWindowApplication::Ensure());
        CRecordingEngine::Reset();
        CPrefix::EnsureLayout();
        fs::create_directories(CPrefix::DriveC() / "Zezer");
        // Three ports for the dialog to list. Sorted as text they are COM1, COM10, COM3, so index
        // 0 is COM1 and index 2 is COM3.
        for (const char* port : {"com1", "com3", "com10"})
            fs::create_symlink("/dev/null", CPrefix::DosDevices() / port);
        clock.Set(2026, 12, 7, 10, 0, 0, 0);
    }

    // Every CONFIG value the dialog shows, as a user who set it up once left them.
    static void SeedEverySetting()
    {
        const std::pair<const char*, const char*> strings[] = {
            {"IP", "127.0.0.1"}, {"TERMID", "3148995292"}, {"AUTOSIGN", "15"}, {"POPUP", "30"},
            {"XPOINT", "800"},   {"YPOINT", "600"},        {"NOCVM", "5"},
        };
        for (const auto& [name, value] : strings)
            ASSERT_TRUE(CConfigStore::WriteProfileString("CONFIG", name, value));
        // The port numbers are list indices. PORT1 = 2 selects COM3, PORT2 = 1 selects COM10 and
        // PRINTPORT = 0 selects COM1, as the first test expects.
        const std::pair<const char*, int> numbers[] = {
            {"NETPORT", 9100}, {"PORT1", 2},     {"PORT2", 1},       {"PRINTPORT", 0},
            {"ICPADYN", 1},    {"TOUCHSIGN", 0}, {"DUALMONITOR", 1}, {"LNETPORT", 2},
        };
        for (const auto& [name, value] : numbers)
            ASSERT_TRUE(CConfigStore::WriteProfileInt("CONFIG", name, value));
    }
    static std::string Stored(const char* name) { return CConfigStore::ReadProfileString("CONFIG", name); }
    static int StoredNumber(const char* name) { return CConfigStore::ReadProfileInt("CONFIG", name); }

    static QLineEdit* EditOf(QWidget& d, const char* name) { return Named<QLineEdit>(d, name); }
    static QComboBox* ListOf(QWidget& d, const char* name) { return Named<QComboBox>(d, name); }
    static void Click(QWidget& d, const char* text) { Labelled<QPushButton>(d, text)->click(); }
    // Types `text` as key presses carrying each character (Korean included), so the
    // edit's limits apply as they do to a person typing.
    static void Retype(QLineEdit* edit, const QString& text)
    {
        edit->clear();
        for (const QChar ch : text) {
            QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(ch));
            QApplication::sendEvent(edit, &press);
        }
    }

    CTempPrefix prefix;
    CFixedClock clock;
    CRecordingPresenter presenter;
    CEngineCalls table = CRecordingEngine::Table();
};

TEST_F(SettingsDialogTest, ShowsEveryStoredSettingWithTheLockedFieldsLocked)
{
    SeedEverySetting();
    CSettingsDialog dialog(table, presenter, clock);

    EXPECT_EQ(dialog.windowTitle(), Shown("환경설정"));
    EXPECT_FALSE(dialog.windowFlags().testFlag(Qt::WindowCloseButtonHint));
    const std::pair<const char*, const char*> edits[] = {
        {"IP", "127.0.0.1"}, {"NETPORT", "9100"}, {"TERMID", "3148995292"}, {"AUTOSIGN", "15"},
        {"POPUP", "30"},     {"XPOINT", "800"},   {"YPOINT", "600"},        {"NOCVM", "5"},
        {"version", ""},     {"serial", ""},      {"business", ""},
    };
    for (const auto& [name, text] : edits)
        EXPECT_EQ(EditOf(dialog, name)->text(), Shown(text)) << name;
    // The port lists hold the machine's ports sorted as text.
    const std::pair<const char*, const char*> lists[] = {
        {"PORT1", "COM3"}, {"PORT2", "COM10"}, {"PRINTPORT", "COM1"}, {"ICPADYN", "사용"},
        {"TOUCHSIGN", "사용안함"}, {"DUALMONITOR", "사용"}, {"LNETPORT", "03"},
    };
    for (const auto& [name, text] : lists)
        EXPECT_EQ(ListOf(dialog, name)->currentText(), Shown(text)) << name;
    // One entry for each of the three links made in SetUp.
    EXPECT_EQ(ListOf(dialog, "PORT1")->count(), 3);

    for (const char* locked : {"IP", "NETPORT", "TERMID", "version", "serial", "business"})
        EXPECT_FALSE(EditOf(dialog, locked)->isEnabled()) << locked;
    EXPECT_FALSE(Labelled<QPushButton>(dialog, "등록 다운로드")->isEnabled());
    EXPECT_FALSE(ListOf(dialog, "PRINTPORT")->isEnabled());
    EXPECT_TRUE(ListOf(dialog, "PRINTPORT")->isHidden());
    EXPECT_TRUE(Labelled<QLabel>(dialog, "프린트")->isHidden());
    EXPECT_EQ(EditOf(dialog, "NOCVM")->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignRight);
}

TEST_F(SettingsDialogTest, OkStoresEverySettingAsShown)
{
    SeedEverySetting();
    CSettingsDialog dialog(table, presenter, clock);
    // Index 0 of PORT1 is COM1, stored as SPORT1 "COM1" and PORT1 0. Index 0 of ICPADYN is "사용안함",
    // stored as SICPADYN "사용안함" and ICPADYN 0.
    ListOf(dialog, "PORT1")->setCurrentIndex(0);
    ListOf(dialog, "ICPADYN")->setCurrentIndex(0);
    Retype(EditOf(dialog, "XPOINT"), "1024");
    Click(dialog, "OK");

    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.ActionCode(), 0);
    // Each list is stored twice, as its index under its own name and as its text under the name
    // with an S prefix; for example LNETPORT 2 is stored with SLNETPORT "03".
    const std::pair<const char*, const char*> strings[] = {
        {"IP", "127.0.0.1"},  {"TERMID", "3148995292"}, {"SPORT1", "COM1"},       {"SPORT2", "COM10"},
        {"SPRINTPORT", "COM1"}, {"SNETPORT", "9100"},   {"SICPADYN", "사용안함"}, {"STOUCHSIGN", "사용안함"},
        {"SDUALMONITOR", "사용"}, {"AUTOSIGN", "15"},   {"POPUP", "30"},          {"XPOINT", "1024"},
        {"YPOINT", "600"},    {"SLNETPORT", "03"},      {"NOCVM", "5"},
    };
    for (const auto& [name, value] : strings)
        EXPECT_EQ(Stored(name), Cp949(value)) << name;
    const std::pair<const char*, int> numbers[] = {
        {"NETPORT", 9100}, {"PORT1", 0},     {"PORT2", 1},       {"PRINTPORT", 0},
        {"ICPADYN", 0},    {"TOUCHSIGN", 0}, {"DUALMONITOR", 1}, {"LNETPORT", 2},
    };
    for (const auto& [name, value] : numbers)
        EXPECT_EQ(StoredNumber(name), value) << name;
    EXPECT_TRUE(presenter.shown.empty());
}

struct SCorrectionCase {
    const char* noSignature;
    const char* popup;
    const char* storedNoSignature;
    const char* storedPopup;
    Texts boxes;
};

class CorrectionTest : public SettingsDialogTest, public ::testing::WithParamInterface<SCorrectionCase> {};

TEST_P(CorrectionTest, OutOfRangeValuesAreCorrectedWithTheirMessage)
{
    const SCorrectionCase& c = GetParam();
    CSettingsDialog dialog(table, presenter, clock);
    Retype(EditOf(dialog, "NOCVM"), Shown(c.noSignature));
    Retype(EditOf(dialog, "POPUP"), Shown(c.popup));
    Click(dialog, "OK");
    EXPECT_EQ(Stored("NOCVM"), c.storedNoSignature);
    EXPECT_EQ(Stored("POPUP"), c.storedPopup);
    EXPECT_EQ(presenter.shown, c.boxes);
}

// NOCVM accepts up to 5. A value of 6 or 9 is stored as "0" with the 5만원 message, while an empty
// or non-numeric NOCVM becomes "0" without any message. POPUP below 10, empty or non-numeric
// becomes "10" with its message, and 99 is kept. When both values are wrong, the NOCVM message
// comes first.
INSTANTIATE_TEST_SUITE_P(Values, CorrectionTest, ::testing::Values(
    SCorrectionCase{"5", "10", "5", "10", {}},
    SCorrectionCase{"6", "10", "0", "10", {"5만원 이상 설정 불가."}},
    SCorrectionCase{"0", "99", "0", "99", {}},
    SCorrectionCase{"", "9", "0", "10", {"팝업대기 시간\n10초 이하 설정 불가."}},
    SCorrectionCase{"x", "", "0", "10", {"팝업대기 시간\n10초 이하 설정 불가."}},
    SCorrectionCase{"9", "1x", "0", "10", {"5만원 이상 설정 불가.", "팝업대기 시간\n10초 이하 설정 불가."}}));

TEST_F(SettingsDialogTest, EditsTakeNoMoreBytesThanTheirLimit)
{
    CSettingsDialog dialog(table, presenter, clock);
    // Checking TID unlocks TERMID and the version, serial and business edits, so their limits can
    // be tested by typing.
    Labelled<QCheckBox>(dialog, "TID")->click();
    const std::pair<const char*, int> limits[] = {
        {"TERMID", 10}, {"version", 5}, {"serial", 10}, {"business", 10}, {"XPOINT", 4},
        {"YPOINT", 4},  {"POPUP", 2},   {"AUTOSIGN", 2}, {"NOCVM", 1},
    };
    for (const auto& [name, limit] : limits) {
        Retype(EditOf(dialog, name), "123456789012345");
        EXPECT_EQ(EditOf(dialog, name)->text(), QString("123456789012345").left(limit)) << name;
    }
    // A Korean syllable takes two of the terminal ID's ten bytes.
    Retype(EditOf(dialog, "TERMID"), Shown("가나다라마바"));
    EXPECT_EQ(EditOf(dialog, "TERMID")->text(), Shown("가나다라마"));
}

TEST_F(SettingsDialogTest, AnyStoredBytesAreShownWithinTheLimitsAndCorrectedOnOk)
{
    // Stored values outside every rule: 3000 bytes of 0xFF, eight syllables followed by a stray
    // lead byte, letters where digits belong, invalid bytes, list indices out of range and the
    // largest int.
    ASSERT_TRUE(CConfigStore::WriteProfileString("CONFIG", "IP", std::string(3000, '\xFF')));
    ASSERT_TRUE(CConfigStore::WriteProfileString("CONFIG", "TERMID", Cp949("가나다라마바사아") + "\x81"));
    ASSERT_TRUE(CConfigStore::WriteProfileString("CONFIG", "NOCVM", "abc"));
    ASSERT_TRUE(CConfigStore::WriteProfileString("CONFIG", "POPUP", "\x80\x81\x82"));
    ASSERT_TRUE(CConfigStore::WriteProfileInt("CONFIG", "PORT1", 99));
    ASSERT_TRUE(CConfigStore::WriteProfileInt("CONFIG", "ICPADYN", -5));
    ASSERT_TRUE(CConfigStore::WriteProfileInt("CONFIG", "NETPORT", INT32_MAX));
    CSettingsDialog dialog(table, presenter, clock);

    EXPECT_EQ(EditOf(dialog, "TERMID")->text(), Shown("가나다라마"));
    EXPECT_EQ(EditOf(dialog, "NOCVM")->text(), "a");
    // An index outside the list shows no selection, -1, instead of being clamped.
    EXPECT_EQ(ListOf(dialog, "PORT1")->currentIndex(), -1);
    EXPECT_EQ(ListOf(dialog, "ICPADYN")->currentIndex(), -1);
    EXPECT_EQ(EditOf(dialog, "NETPORT")->text(), QString::number(INT32_MAX));
    Click(dialog, "OK");
    // On OK, the shown "a" for NOCVM is stored as "0" and the unreadable POPUP as "10", the same
    // corrections as in CorrectionTest.
    EXPECT_EQ(Stored("NOCVM"), "0");
    EXPECT_EQ(Stored("POPUP"), "10");
    EXPECT_EQ(StoredNumber("NETPORT"), INT32_MAX);
}

TEST_F(SettingsDialogTest, APortListOpenedAndClosedWithoutAChoiceStoresNoPort)
{
    SeedEverySetting();
    CSettingsDialog dialog(table, presenter, clock);
    dialog.show();
    fs::create_symlink("/dev/null", CPrefix::DosDevices() / "com7");
    QComboBox* reader = ListOf(dialog, "PORT1");
    // Opening the popup rescans the ports, so the link made after construction is listed and the
    // previous selection is lost.
    reader->showPopup();
    EXPECT_EQ(reader->count(), 4);  // the port added meanwhile is offered
    EXPECT_EQ(reader->currentIndex(), -1);
    reader->hidePopup();
    Click(dialog, "OK");

    EXPECT_EQ(Stored("SPORT1"), "");
    EXPECT_EQ(CConfigConversions::PortNumberFromName(Stored("SPORT1")), 0);
    // With nothing chosen, PORT1 is stored as -1 and SPORT1 as an empty name, which
    // PortNumberFromName turns into 0.
    EXPECT_EQ(StoredNumber("PORT1"), -1);
    EXPECT_EQ(Stored("SPORT2"), "COM10");  // the other lists keep their choice
}

TEST_F(SettingsDialogTest, ChangingTheLocalPortAsksForARestart)
{
    SeedEverySetting();
    // LNETPORT is seeded as 2 ("03"). Choosing 2 again changes nothing and shows nothing, while
    // choosing 0 stores "01" and shows the restart message.
    for (const int choice : {2, 0}) {
        presenter.shown.clear();
        CSettingsDialog dialog(table, presenter, clock);
        ListOf(dialog, "LNETPORT")->setCurrentIndex(choice);
        Click(dialog, "OK");
        EXPECT_EQ(presenter.shown, choice == 2 ? Texts{} : Texts{"로컬포트 변경시\n프로그램을 종료 후 다시 실행하세요."});
        EXPECT_EQ(Stored("SLNETPORT"), choice == 2 ? "03" : "01");
    }
}

struct SUnlockCase {
    const char* box;
    const char* edit;
    const char* typed;
    const char* warning;
};

class UnlockTest : public SettingsDialogTest, public ::testing::WithParamInterface<SUnlockCase> {};

TEST_P(UnlockTest, UnlockingWarnsAndLockingAgainStoresAtOnce)
{
    const SUnlockCase& c = GetParam();
    SeedEverySetting();
    CSettingsDialog dialog(table, presenter, clock);
    QCheckBox* box = Labelled<QCheckBox>(dialog, c.box);
    QLineEdit* edit = EditOf(dialog, c.edit);

    // Checking the box shows the warning once and enables the edit. The download button is enabled
    // only for TID.
    box->click();
    EXPECT_EQ(presenter.shown, Texts{c.warning});
    EXPECT_TRUE(edit->isEnabled());
    EXPECT_TRUE(box->isChecked());
    EXPECT_EQ(Labelled<QPushButton>(dialog, "등록 다운로드")->isEnabled(), std::string(c.box) == "TID");

    Retype(edit, c.typed);
    // Unchecking stores the edit's value at once, without OK, and locks the fields again. For PORT
    // only the numeric NETPORT is written here.
    box->click();
    EXPECT_FALSE(edit->isEnabled());
    EXPECT_FALSE(box->isChecked());
    EXPECT_FALSE(Labelled<QPushButton>(dialog, "등록 다운로드")->isEnabled());
    EXPECT_EQ(presenter.shown.size(), 1u);  // locking asks nothing
    if (std::string(c.edit) == "NETPORT") {
        EXPECT_EQ(StoredNumber("NETPORT"), 9200);
        EXPECT_EQ(Stored("SNETPORT"), "");  // its text twin waits for OK
    } else {
        EXPECT_EQ(Stored(c.edit), c.typed);
    }
}

INSTANTIATE_TEST_SUITE_P(Boxes, UnlockTest, ::testing::Values(
    SUnlockCase{"IP", "IP", "10.1.2.3",
                "접속 아이피를 변경하면 거래를 할 수 없습니다.\r작업을 계속 진행하시려면 \"확인\"을 누르세요."},
    SUnlockCase{"PORT", "NETPORT", "9200",
                "접속 포트를 변경하면 거래를 할 수 없습니다.\r작업을 계속 진행하시려면 \"확인\"을 누르세요."},
    SUnlockCase{"TID", "TERMID", "1234567890",
                "단말기 ID를 변경하면 거래를 할 수 없습니다.\r작업을 계속 진행하시려면 \"확인\"을 누르세요."}),
    [](const auto& info) { return std::string(info.param.box); });

TEST_F(SettingsDialogTest, ACancelledTidWarningLeavesEveryDownloadFieldLocked)
{
    CSettingsDialog dialog(table, presenter, clock);
    // The presenter answers the warning with kCancel, so the click is undone and the box stays
    // unchecked.
    presenter.answers = {CMessagePresenter::kCancel};
    QCheckBox* box = Labelled<QCheckBox>(dialog, "TID");
    box->click();
    EXPECT_FALSE(box->isChecked());
    for (const char* locked : {"TERMID", "version", "serial", "business"})
        EXPECT_FALSE(EditOf(dialog, locked)->isEnabled()) << locked;
    EXPECT_FALSE(Labelled<QPushButton>(dialog, "등록 다운로드")->isEnabled());
}

TEST_F(SettingsDialogTest, ActionButtonsSaveCloseAndTellWhatToRun)
{
    const std::pair<const char*, int> actions[] = {{"OK", 0}, {"키갱신", 2}, {"무결성검증", 3}, {"카드리더기 업그레이드", 4}};
    for (const auto& [button, code] : actions) {
        // AUTOSIGN is emptied before each button, so its stored "20" shows that this particular
        // button saved the settings.
        ASSERT_TRUE(CConfigStore::WriteProfileString("CONFIG", "AUTOSIGN", ""));
        CSettingsDialog dialog(table, presenter, clock);
        dialog.show();
        Retype(EditOf(dialog, "AUTOSIGN"), "20");
        Click(dialog, button);
        EXPECT_FALSE(dialog.isVisible()) << button;
        EXPECT_EQ(dialog.result(), QDialog::Accepted) << button;
        EXPECT_EQ(dialog.ActionCode(), code) << button;
        EXPECT_EQ(Stored("AUTOSIGN"), "20") << button;
    }
    // The action buttons only report a code through ActionCode; none of them calls the engine from
    // the dialog.
    EXPECT_TRUE(CRecordingEngine::calls.empty());
}

TEST_F(SettingsDialogTest, RegistrationDownloadSavesThenCallsTheEngineWithTheDialogsFields)
{
    SeedEverySetting();
    // The engine writes "A1T1 R" into the first six bytes of its output; the check at the end
    // expects two spaces after them in the dialog's 8-byte record.
    CRecordingEngine::fill = [](char* out) { std::memcpy(out, "A1T1 R", 6); };
    CSettingsDialog dialog(table, presenter, clock);
    Labelled<QCheckBox>(dialog, "TID")->click();
    Retype(EditOf(dialog, "TERMID"), "9999999999");
    Retype(EditOf(dialog, "version"), "V1009");
    Retype(EditOf(dialog, "serial"), "SN00000001");
    Retype(EditOf(dialog, "business"), "2148612345");
    Click(dialog, "등록 다운로드");

    EXPECT_EQ(dialog.ActionCode(), 1);
    EXPECT_EQ(Stored("TERMID"), "9999999999");  // saved as OK does, before the call
    ASSERT_EQ(CRecordingEngine::calls.size(), 1u);
    EXPECT_EQ(CRecordingEngine::calls[0].name, "DownLoadRequest");
    // Arguments in order: the output buffer, IP and NETPORT as text, the typed terminal ID, a
    // fixed "RIVARUVERO", then version, serial and business as typed.
    EXPECT_EQ(CRecordingEngine::calls[0].args,
              (Texts{"out", "127.0.0.1", "9100", "9999999999", "RIVARUVERO", "V1009", "SN00000001", "2148612345"}));
    EXPECT_TRUE(dialog.Download().ran);
    EXPECT_EQ(dialog.Download().result, 0);
    EXPECT_EQ(std::string(dialog.Download().record, 8), "A1T1 R  ");
}

TEST_F(SettingsDialogTest, EnterEscAndTheCloseRequestDoNotCloseIt)
{
    CSettingsDialog dialog(table, presenter, clock);
    dialog.show();
    EditOf(dialog, "POPUP")->setFocus();
    // Each key goes to the focused edit and to the dialog itself, and none of them closes the
    // dialog.
    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Escape}) {
        QTest::keyClick(EditOf(dialog, "POPUP"), key);
        QTest::keyClick(&dialog, key);
    }
    // close() reports false because the dialog refuses the close request, and it stays visible.
    EXPECT_FALSE(dialog.close());
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(Stored("POPUP"), "");  // nothing was saved
}

// ---- opening through the status window's command ----

TEST_F(SettingsDialogTest, ASecondSettingsWindowIsRefused)
{
    CActivityLog log(clock);
    // Holding the mutex stands for an open settings window. Open then returns nothing and shows
    // the "already open" text under the caption "Error", without calling the engine.
    CNamedMutex firstWindow("RIVARUVERO_CONFIG_MUTEX");
    ASSERT_TRUE(firstWindow.Acquired());
    EXPECT_FALSE(CSettingsCommand(table, presenter, log, clock).Open().has_value());
    EXPECT_EQ(presenter.shown, Texts{"현재 환경설정창이 열려 있습니다."});
    EXPECT_EQ(presenter.captions, Texts{"Error"});
    EXPECT_TRUE(CRecordingEngine::calls.empty());
}

TEST_F(SettingsDialogTest, OkRunsTheChosenOperationsThenFreesTheWindowForTheNextOpening)
{
    SeedEverySetting();
    CActivityLog log(clock);
    // CModalAction clicks the upgrade button once the settings dialog runs modally inside Open.
    CModalAction pressUpgrade([](QDialog& d) { Click(d, "카드리더기 업그레이드"); });
    const auto info = CSettingsCommand(table, presenter, log, clock).Open();
    ASSERT_TRUE(pressUpgrade.Done());
    ASSERT_TRUE(info.has_value());
    EXPECT_TRUE(info->readerReached);
    Texts calls;
    for (const CRecordingEngine::Call& call : CRecordingEngine::calls)
        calls.push_back(call.name);
    // The engine is called with RequestInfo first and then Firmware for the chosen upgrade.
    EXPECT_EQ(calls, (Texts{"RequestInfo", "Firmware"}));
    // Open released the named mutex, so a fresh acquire succeeds and the next opening is allowed.
    EXPECT_TRUE(CNamedMutex("RIVARUVERO_CONFIG_MUTEX").Acquired());
}

}  // namespace
