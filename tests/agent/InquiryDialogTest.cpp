/*
 * Drives the inquiry dialog, the command that opens it, and the settings dialog's inquiry button
 * against a recording engine, a fixed clock and a recording presenter. Each test clears the
 * recorded engine calls in SetUp. Modal dialogs are answered by a CModalAction callback, which
 * fills the day field and clicks a button while the blocking Open() or click waits. Results are
 * read from the recorded engine calls, the presenter's shown texts and captions, and the named
 * mutex that allows only one inquiry window.
 */
#include "agent/InquiryCommand.h"
#include "agent/InquiryDialog.h"
#include "agent/SettingsDialog.h"
#include "engine/windows/WindowApplication.h"
#include "platform/NamedMutex.h"

#include "agent/DialogTestSupport.h"
#include "support/FixedClock.h"
#include "support/RecordingEngine.h"
#include "support/RecordingPresenter.h"
#include "support/TempPrefix.h"

#include <QGroupBox>
#include <QKeyEvent>
#include <QLineEdit>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace dialogtest;
using Texts = std::vector<std::string>;

class InquiryDialogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(CWindowApplication::Ensure());
        CRecordingEngine::Reset();
        // The dialog takes its default day from this clock, so 2026-03-09 gives the expected text
        // "20260309".
        clock.Set(2026, 3, 9, 23, 59, 0, 0);
    }
    static QLineEdit* DayOf(QWidget& d) { return Named<QLineEdit>(d, "day"); }
    // Sends one KeyPress per character, carrying the character as the event text. Filtering of
    // typed keys then applies, which setText would skip because it does not go through key
    // handling.
    static void Type(QLineEdit* edit, const QString& text)
    {
        for (const QChar ch : text) {
            QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(ch));
            QApplication::sendEvent(edit, &press);
        }
    }
    // Formats each recorded call as name(first argument), with empty parentheses when there are no
    // arguments, for example "ScrViewRequest(20261130)".
    static Texts Calls()
    {
        Texts calls;
        for (const CRecordingEngine::Call& call : CRecordingEngine::calls)
            calls.push_back(call.name + "(" + (call.args.empty() ? "" : call.args[0]) + ")");
        return calls;
    }

    CTempPrefix prefix;
    CFixedClock clock;
    CRecordingPresenter presenter;
    CEngineCalls table = CRecordingEngine::Table();
};

TEST_F(InquiryDialogTest, OpensOnTodayAndTakesAtMostEightAsciiDigits)
{
    CInquiryDialog dialog(clock);
    EXPECT_EQ(dialog.windowTitle(), Shown("검증조회"));
    QGroupBox* group = dialog.findChild<QGroupBox*>();
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->title(), Shown("조회일자 입력 (YYYYMMDD)"));
    EXPECT_EQ(DayOf(dialog)->text(), "20260309");

    // The letter and the dash are dropped, so "2026a12-07" keeps 20261207. Nine digits are cut to
    // eight. Full-width and Arabic-Indic digits are not ASCII, so none of them is kept.
    const std::pair<const char*, const char*> typed[] = {
        {"2026a12-07", "20261207"}, {"123456789", "12345678"}, {"２０２６١٢", ""}, {"", ""},
    };
    for (const auto& [keys, kept] : typed) {
        DayOf(dialog)->clear();
        Type(DayOf(dialog), Shown(keys));
        EXPECT_EQ(dialog.Day(), kept) << keys;
    }
}

TEST_F(InquiryDialogTest, OkAsksTheEngineForThatDayAndCancelForNothing)
{
    for (const char* button : {"OK", "Cancel"}) {
        CRecordingEngine::Reset();
        CModalAction press([button](QDialog& d) {
            DayOf(d)->setText("20261130");
            Labelled<QPushButton>(d, button)->click();
        });
        // Open blocks on the modal dialog while the callback runs inside it. Done confirms the
        // callback ran, and Open returns true only after OK.
        const bool asked = CInquiryCommand(table, presenter, clock).Open();
        ASSERT_TRUE(press.Done());
        EXPECT_EQ(asked, std::string(button) == "OK");
        EXPECT_EQ(Calls(), std::string(button) == "OK" ? Texts{"ScrViewRequest(20261130)"} : Texts{}) << button;
    }
    EXPECT_TRUE(presenter.shown.empty());
    // Both Opens have returned, so this fresh acquisition shows the mutex was released after OK
    // and after Cancel alike.
    EXPECT_TRUE(CNamedMutex("RIVARUVERO_SCRVIEW_MUTEX").Acquired());
}

TEST_F(InquiryDialogTest, AShortDateReachesTheEngineAsTyped)
{
    CModalAction press([](QDialog& d) {
        // A four-digit day is not checked for length and reaches ScrViewRequest unchanged.
        DayOf(d)->setText("2026");
        Labelled<QPushButton>(d, "OK")->click();
    });
    CInquiryCommand(table, presenter, clock).Open();
    ASSERT_EQ(CRecordingEngine::calls.size(), 1u);
    EXPECT_EQ(CRecordingEngine::calls[0].args, Texts{"2026"});
}

TEST_F(InquiryDialogTest, ASecondInquiryWindowIsRefused)
{
    // Holding the mutex here stands for an inquiry window already open, so Open refuses with an
    // error box and calls no engine function.
    CNamedMutex firstWindow("RIVARUVERO_SCRVIEW_MUTEX");
    ASSERT_TRUE(firstWindow.Acquired());
    EXPECT_FALSE(CInquiryCommand(table, presenter, clock).Open());
    EXPECT_EQ(presenter.shown, Texts{"현재 검증조회창이 열려 있습니다."});
    EXPECT_EQ(presenter.captions, Texts{"Error"});
    EXPECT_TRUE(CRecordingEngine::calls.empty());
}

TEST_F(InquiryDialogTest, TheSettingsDialogStaysOpenAcrossAnInquiry)
{
    CSettingsDialog settings(table, presenter, clock);
    settings.show();
    CModalAction press([](QDialog& d) { Labelled<QPushButton>(d, "OK")->click(); });
    Labelled<QPushButton>(settings, "검증조회")->click();
    ASSERT_TRUE(press.Done());
    EXPECT_EQ(Calls(), Texts{"ScrViewRequest(20260309)"});
    EXPECT_TRUE(settings.isVisible());
    // The inquiry leaves the action code at 0, which RunAfterSettings maps to the terminal
    // information query alone.
    EXPECT_EQ(settings.ActionCode(), 0);
}

}  // namespace
