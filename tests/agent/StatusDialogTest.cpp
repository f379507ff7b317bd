// The agent's status window in this process, against a recording engine (and once against
// the real engine with the simulated reader): its start, its texts and buttons, the tray
// menu's stand-in window and the keys it ignores. Tests run offscreen, where the desktop
// has no notification area.
#include "agent/AboutBox.h"
#include "agent/EngineCalls.h"
#include "agent/StatusDialog.h"
#include "agent/TrayFallbackWindow.h"
#include "agent/TrayMenu.h"
#include "config/ConfigStore.h"
#include "engine/windows/WindowApplication.h"
#include "platform/Prefix.h"

#include "agent/DialogTestSupport.h"
#include "support/FixedClock.h"
#include "support/ListeningSockets.h"
#include "support/ReadersimInProcess.h"
#include "support/RecordingEngine.h"
#include "support/RecordingPresenter.h"
#include "support/TempPrefix.h"

#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QToolButton>
#include <QTest>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

using namespace dialogtest;
namespace fs = std::filesystem;
using Texts = std::vector<std::string>;

class StatusDialogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(CWindowApplication::Ensure());
        CRecordingEngine::Reset();
        CPrefix::EnsureLayout();
        fs::create_directories(CPrefix::DriveC() / "Zezer");
        // SPORT1 set to COM3 is what the start-up tests later expect to reach the engine as the
        // reader-port argument "3" and to appear in Settings().ports.readerPort.
        ASSERT_TRUE(CConfigStore::WriteProfileString("CONFIG", "SPORT1", "COM3"));
        // A fixed clock keeps every time-dependent result of the dialog the same on each run.
        clock.Set(2026, 12, 7, 9, 0, 0, 0);
    }

    // The first hook stands in for running a trade: it records the widget the trade was opened
    // over and reports success. The second counts exit requests, so the exit menu item can be
    // checked without the process quitting.
    CStatusDialog::SHooks Hooks()
    {
        return {[this](QWidget& parent, CActivityLog&) {
                    tradeParents.push_back(&parent);
                    return true;
                },
                [this] { ++exits; }};
    }

    // Returns the recorded engine call names in the order the dialog made them. The order matters
    // to the start-up test, which checks terminal information comes before the self-protection
    // check.
    std::vector<std::string> CallNames() const
    {
        std::vector<std::string> names;
        for (const auto& call : CRecordingEngine::calls)
            names.push_back(call.name);
        return names;
    }

    static QString StatusLine(CStatusDialog& dialog) { return Named<QLabel>(dialog, "status")->text(); }
    static QPushButton* Trade(CStatusDialog& dialog) { return Named<QPushButton>(dialog, "trade"); }

    CTempPrefix prefix;
    CFixedClock clock;
    CRecordingPresenter presenter;
    // Points the dialog's engine calls at the recording engine, so each call lands in
    // CRecordingEngine::calls with its arguments and returns CRecordingEngine::result.
    CEngineCalls engine = CRecordingEngine::Table();
    // One entry per trade the hook started, holding the parent widget; it stays empty when no
    // trade was pressed.
    std::vector<QWidget*> tradeParents;
    int exits = 0;
};

TEST_F(StatusDialogTest, ShowsItsTitleTextsAndButtonsAndStaysHidden)
{
    // Texts and button states are checked straight after construction, before Start. Trading is
    // disabled because no reader has answered yet, while the settings button is enabled.
    CStatusDialog dialog(engine, presenter, clock, Hooks());
    EXPECT_EQ(dialog.windowTitle(), Shown("RivarUVEro 1.0.0.9"));
    EXPECT_EQ(dialog.findChild<QGroupBox*>()->title(), Shown("단말정보"));
    EXPECT_EQ(StatusLine(dialog), Shown("패드 연결 실패"));
    EXPECT_EQ(Named<QLabel>(dialog, "softwareId")->text(), Shown("##RIVARUVERO1009"));
    EXPECT_EQ(Trade(dialog)->text(), Shown("거래"));
    EXPECT_FALSE(Trade(dialog)->isEnabled());
    EXPECT_EQ(Named<QPushButton>(dialog, "settings")->text(), Shown("환경설정"));
    EXPECT_TRUE(Named<QPushButton>(dialog, "settings")->isEnabled());
    EXPECT_FALSE(dialog.windowIcon().isNull());

    // Offscreen there is no notification area. Even so, Start leaves the status window hidden and
    // never creates its native window (WA_WState_Created stays unset).
    dialog.Start();
    EXPECT_FALSE(dialog.isVisible()) << "never shown at start";
    EXPECT_FALSE(dialog.testAttribute(Qt::WA_WState_Created)) << "not even created as a window";
}

// Terminal information, then the self-protection check, and only then the POS port: while
// the engine works at start no socket of this process listens.
TEST_F(StatusDialogTest, StartQueriesTheReaderThenChecksItThenListens)
{
    CStatusDialog dialog(engine, presenter, clock, Hooks());
    std::vector<std::vector<int>> listeningDuringCalls;
    // The callback runs inside each recorded engine call and snapshots this process's listening
    // ports. An empty list at both calls proves the POS socket is opened only after both engine
    // calls return.
    CRecordingEngine::inside = [&] { listeningDuringCalls.push_back(ListeningPorts(::getpid())); };
    dialog.Start();
    EXPECT_EQ(CallNames(), (Texts{"RequestInfo", "RequestSelfScr"}));
    EXPECT_EQ(CRecordingEngine::calls[0].args, Texts{"3"}) << "the reader port of SPORT1";
    EXPECT_EQ(CRecordingEngine::calls[1].args, Texts{"3"});
    EXPECT_EQ(listeningDuringCalls, (std::vector<std::vector<int>>{{}, {}}));
    // After Start returns, exactly one port of this process is listening, and it is the one the
    // dialog reports.
    ASSERT_NE(dialog.ListeningPort(), 0);
    EXPECT_EQ(ListeningPorts(::getpid()), std::vector<int>{dialog.ListeningPort()});
    // Starting() stays true after Start; the settings test shows that opening the settings ends
    // it.
    EXPECT_TRUE(dialog.Starting());
    EXPECT_EQ(dialog.Settings().ports.readerPort, 3);
}

// The first terminal-information value replaces the status line and opens trades; a reader
// failure keeps "패드 연결 실패" and trades closed, and is reported.
TEST_F(StatusDialogTest, TerminalInformationSetsTheStatusLineAndTheTradeButton)
{
    // Each case gives the engine result, the expected status line, whether trading is enabled, and
    // the presenter texts in order.
    struct SCase {
        int result;
        const char* line;
        bool tradeEnabled;
        Texts shown;
    };
    // Result 0 expects the first info value with its trailing spaces trimmed. Because the
    // recording engine returns the same result to both start-up calls, -1, -3 and -5 expect their
    // text twice. -7 adds no text at all.
    const SCase cases[] = {
        {0, "READER-NAME", true, {}},
        {-1, "패드 연결 실패", false, {"포트 연결 실패", "포트 연결 실패"}},
        {-3, "패드 연결 실패", false, {"요청 실패", "요청 실패"}},
        {-5, "패드 연결 실패", false, {"취소", "취소"}},
        {-7, "패드 연결 실패", false, {}},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.result);
        // The recording engine's state is static, so it is reset for each case; otherwise the
        // calls and results of one case would reach the next.
        CRecordingEngine::Reset();
        CRecordingEngine::result = c.result;
        CRecordingEngine::info = {"READER-NAME   ", "V1.00", "INFO2", "I3"};
        // The presenter is a fixture member shared by all cases, so it is cleared to keep each
        // case's texts apart.
        presenter.shown.clear();
        CStatusDialog dialog(engine, presenter, clock, Hooks());
        dialog.Start();
        EXPECT_EQ(StatusLine(dialog), Shown(c.line));
        EXPECT_EQ(Trade(dialog)->isEnabled(), c.tradeEnabled);
        EXPECT_EQ(presenter.shown, c.shown);
        EXPECT_NE(dialog.ListeningPort(), 0) << "the POS is served whatever the reader said";
    }
}

TEST_F(StatusDialogTest, TheRealEngineNamesTheSimulatedReader)
{
    // The simulated reader sits on port 3, matching SPORT1 = COM3 from SetUp.
    CReadersimInProcess reader(3, "");
    // The linked table calls the real engine rather than the recording one.
    const CEngineCalls linked = CEngineCalls::Linked();
    CStatusDialog dialog(linked, presenter, clock, Hooks());
    dialog.Start();
    EXPECT_EQ(StatusLine(dialog), Shown("RZSIM-SECURE-READER-0001"));
    EXPECT_TRUE(Trade(dialog)->isEnabled());
    // gtest streams the message only when the check fails, so front() is never called on an empty
    // list.
    EXPECT_TRUE(presenter.shown.empty()) << presenter.shown.front();
    // Exactly one exchange was recorded for each of the two command bytes during Start.
    EXPECT_EQ(reader.DataOf(0x58).size(), 1u);
    EXPECT_EQ(reader.DataOf(0x50).size(), 1u);
}

// Trades open once a later terminal information succeeds (after the settings' OK); the
// trade runs over the status window and ends the start-up state.
TEST_F(StatusDialogTest, TradeOpensOnceTheReaderAnswersAfterTheSettings)
{
    // The first start fails with -1, so trading stays disabled until a later refresh succeeds.
    CRecordingEngine::result = -1;
    CStatusDialog dialog(engine, presenter, clock, Hooks());
    dialog.Start();
    ASSERT_FALSE(Trade(dialog)->isEnabled());

    // The result is switched before the settings are opened, so the terminal-information refresh
    // that follows OK succeeds.
    CRecordingEngine::result = 0;
    // The action clicks OK once the settings dialog is up. Done() confirms it ran before
    // OpenSettings returned.
    CModalAction pressOk([](QDialog& settings) { Labelled<QPushButton>(settings, "OK")->click(); });
    dialog.OpenSettings();
    EXPECT_TRUE(pressOk.Done());
    EXPECT_TRUE(Trade(dialog)->isEnabled());
    EXPECT_EQ(StatusLine(dialog), Shown("READER-NAME"));
    EXPECT_FALSE(dialog.Starting()) << "the settings were opened";

    Trade(dialog)->click();
    // The trade hook was called once, with the status window itself as the parent.
    EXPECT_EQ(tradeParents, std::vector<QWidget*>{&dialog});

    // A failing refresh after a second OK turns trading off again and restores the failure line.
    CRecordingEngine::result = -2;
    CModalAction pressOkAgain([](QDialog& settings) { Labelled<QPushButton>(settings, "OK")->click(); });
    dialog.OpenSettings();
    EXPECT_FALSE(Trade(dialog)->isEnabled()) << "the reader went away";
    EXPECT_EQ(StatusLine(dialog), Shown("패드 연결 실패"));
}

// Offscreen has no notification area: the stand-in window carries the tray menu.
TEST_F(StatusDialogTest, WithoutANotificationAreaTheStandInWindowCarriesTheMenu)
{
    CStatusDialog dialog(engine, presenter, clock, Hooks());
    dialog.Start();
    // With no tray available, the dialog creates and shows its fallback window instead.
    ASSERT_FALSE(dialog.InTray());
    CTrayFallbackWindow* fallback = dialog.FallbackWindow();
    ASSERT_NE(fallback, nullptr);
    EXPECT_TRUE(fallback->isVisible());
    EXPECT_EQ(fallback->windowTitle(), Shown("RivarUVEro"));

    CTrayMenu& menu = dialog.TrayMenu();
    QStringList items;
    for (QAction* action : menu.actions())
        items << action->text();
    EXPECT_EQ(items, (QStringList{Shown("보이기"), Shown("숨기기"), Shown("종료")}));
    // The first item is the menu's default action, the one triggered by index 0 below.
    EXPECT_EQ(menu.defaultAction(), menu.actions().at(0));
    // The fallback window's "menu" tool button carries the very same menu object, not a copy of
    // it.
    EXPECT_EQ(Named<QToolButton>(*fallback, "menu")->menu(), &menu);

    QTest::mouseDClick(fallback, Qt::LeftButton);
    EXPECT_TRUE(dialog.isVisible()) << "a double-click shows the status window";
    menu.actions().at(1)->trigger();
    EXPECT_FALSE(dialog.isVisible());
    menu.actions().at(0)->trigger();
    EXPECT_TRUE(dialog.isVisible());
    // Closing the status window only hides it; the exit hook is still not called.
    dialog.close();
    EXPECT_FALSE(dialog.isVisible()) << "the close box hides";
    fallback->close();
    // Closing the fallback window does not remove it: it is either still visible or only
    // minimized.
    EXPECT_TRUE(fallback->isVisible() || fallback->isMinimized()) << "the stand-in window stays";
    EXPECT_EQ(exits, 0);
    // Only the third item requests an exit, and exactly once.
    menu.actions().at(2)->trigger();
    EXPECT_EQ(exits, 1);
}

// Enter and Esc never close the status window nor press its buttons; the stand-in
// window ignores them too.
TEST_F(StatusDialogTest, EnterAndEscAreSwallowed)
{
    // A successful start enables the trade button, so a wrongly handled Enter would have something
    // to press.
    CRecordingEngine::result = 0;
    CStatusDialog dialog(engine, presenter, clock, Hooks());
    dialog.Start();
    // The window is shown so that key events reach it and its visibility can be checked.
    dialog.ShowStatus();
    QPushButton* trade = Trade(dialog);
    QPushButton* settings = Named<QPushButton>(dialog, "settings");
    // Should a key open the settings, the test closes them again rather than wait forever.
    QStringList opened;
    // Every 10 ms any modal dialog that opened is recorded by title and accepted. A key that
    // wrongly opened the settings is therefore reported rather than blocking the test.
    QTimer closeAnyWindow;
    QObject::connect(&closeAnyWindow, &QTimer::timeout, [&] {
        if (auto* window = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
            opened << window->windowTitle();
            window->done(QDialog::Accepted);
        }
    });
    closeAnyWindow.start(10);
    // Keys are sent with focus on the dialog and on each button in turn. A QDialog normally maps
    // Return and Enter to its default or focused auto-default button and Escape to reject, so each
    // focus target is checked separately.
    for (QWidget* focus : {static_cast<QWidget*>(&dialog), static_cast<QWidget*>(trade), static_cast<QWidget*>(settings)}) {
        focus->setFocus();
        for (Qt::Key key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Escape}) {
            SCOPED_TRACE(key);
            QTest::keyClick(focus, key);
            EXPECT_TRUE(dialog.isVisible());
        }
    }
    // The trade hook was never called, so no key pressed the trade button.
    EXPECT_TRUE(tradeParents.empty()) << "Enter pressed the trade button";
    EXPECT_TRUE(opened.isEmpty()) << "a key opened " << opened.join(',').toStdString();

    CTrayFallbackWindow* fallback = dialog.FallbackWindow();
    ASSERT_NE(fallback, nullptr);
    // Return and Escape sent to the fallback window must not close it either.
    for (Qt::Key key : {Qt::Key_Return, Qt::Key_Escape})
        QTest::keyClick(fallback, key);
    EXPECT_TRUE(fallback->isVisible());
}

TEST_F(StatusDialogTest, TheWindowMenuOpensTheAboutBox)
{
    CStatusDialog dialog(engine, presenter, clock, Hooks());
    auto* windowMenu = Named<QMenu>(dialog, "windowMenu");
    // The window menu holds exactly one action.
    ASSERT_EQ(windowMenu->actions().size(), 1);
    EXPECT_EQ(windowMenu->actions().at(0)->text(), Shown("RivarUVEro 정보(&A)..."));

    QString title;
    QStringList texts;
    bool hasIcon = false;
    // Collects the about box's title and every non-empty label text. Any label carrying a pixmap
    // counts as the icon. OK is then clicked, so that trigger() below returns.
    CModalAction readAndClose([&](QDialog& about) {
        title = about.windowTitle();
        for (QLabel* label : about.findChildren<QLabel*>()) {
            if (!label->text().isEmpty())
                texts << label->text();
            hasIcon = hasIcon || !label->pixmap().isNull();
        }
        Labelled<QPushButton>(about, "OK")->click();
    });
    windowMenu->actions().at(0)->trigger();
    ASSERT_TRUE(readAndClose.Done());
    EXPECT_EQ(title, Shown("정보"));
    // Exactly one non-empty text is shown; the icon label's text is empty and is not collected.
    EXPECT_EQ(texts, QStringList{Shown("RivarUVEro 버전 1.0.0.9")});
    EXPECT_TRUE(hasIcon);
}

}  // namespace
