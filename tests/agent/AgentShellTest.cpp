// The agent program as a user starts it: one instance per prefix, its start order (the
// reader's information, its self-protection check, then the POS port), the status window
// never shown at start, and its end through the menu's "종료" or the end of the session.
#include "config/ConfigStore.h"
#include "platform/Cp949.h"
#include "platform/Prefix.h"
#include "platform/Tcp.h"

#include "support/ListeningSockets.h"
#include "support/ProgramRun.h"
#include "support/ReadersimInProcess.h"
#include "support/ReadersimProcess.h"
#include "support/TempPrefix.h"
#include "support/VirtualDisplay.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Texts = std::vector<std::string>;

constexpr const char* kAgent = RZ_BINARY_DIR "/agent/RivarUVEro";
constexpr int kReaderPort = 3;

std::unique_ptr<CProgramRun> StartAgent(const fs::path& output)
{
    return std::make_unique<CProgramRun>(std::vector<std::string>{kAgent}, output);
}

// The answer to a card-state request ("C2"), or "" when none comes.
std::string CardState(int port)
{
    CUniqueFd pos = CTcp::Connect("127.0.0.1", port, 2000);
    if (!pos.Valid())
        return "";
    CTcp::SendAll(pos.Get(), "C2", 2, 1000);
    char reply[16];
    const long n = CTcp::RecvSome(pos.Get(), reply, sizeof(reply), 10000);
    return n > 0 ? std::string(reply, static_cast<std::size_t>(n)) : "";
}

// The entries of every activity log in the prefix (UTF-8), stamps left out.
Texts LogEntries()
{
    Texts entries;
    std::error_code ec;
    for (const auto& file : fs::directory_iterator(CPrefix::DriveC() / "Zezer" / "Log", ec)) {
        std::istringstream in(CProgramRun::ReadFile(file.path()));
        for (std::string stamp, text; std::getline(in, stamp) && std::getline(in, text);)
            entries.push_back(CCp949::ToUtf8(text));
    }
    return entries;
}

// A command's standard output.
std::string Output(const std::string& command)
{
    std::string out;
    if (FILE* pipe = ::popen(command.c_str(), "r")) {
        char buffer[1024];
        for (std::size_t n; (n = std::fread(buffer, 1, sizeof(buffer), pipe)) > 0;)
            out.append(buffer, n);
        ::pclose(pipe);
    }
    return out;
}

bool HasXdotool()
{
    return std::system("command -v xdotool >/dev/null 2>&1") == 0;
}

// The agent with a healthy simulated reader on COM3, so that its start shows no box.
class AgentShellTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(CConfigStore::WriteProfileString("CONFIG", "SPORT1", "COM3")); }

    CTempPrefix prefix;
};

TEST_F(AgentShellTest, ASecondStartIsRefusedAndTheFirstKeepsServing)
{
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    CReadersimInProcess reader(kReaderPort, R"({"cardState": "01"})");
    auto first = StartAgent(prefix.Path() / "first.txt");
    const int port = first->AwaitPort();
    ASSERT_GT(port, 0) << first->Output();
    const Texts logBefore = LogEntries();

    CProgramRun second({kAgent}, prefix.Path() / "second.txt");
    EXPECT_EQ(second.AwaitExit(10000), 1) << second.Output();
    EXPECT_NE(second.Output().find("[Error] 이미 실행중인 프로세스가 있습니다."), std::string::npos) << second.Output();
    EXPECT_EQ(second.Output().find("listening"), std::string::npos);

    EXPECT_EQ(first->AwaitExit(0), CProgramRun::kRunning);
    EXPECT_EQ(CardState(port), "01") << "the first instance still answers the POS";
    EXPECT_EQ(LogEntries(), logBefore) << "the refused start asked the reader nothing";
    EXPECT_EQ(reader.DataOf(0x58).size(), 1u);
}

// On a desktop the refusal is a box titled "Error"; the program ends once it is closed.
TEST_F(AgentShellTest, ASecondStartShowsItsErrorBoxThenEnds)
{
    CVirtualDisplay display(prefix.Path() / "xvfb.txt");
    if (!display.Ready())
        GTEST_SKIP() << "no X server (Xvfb)";
    CReadersimInProcess reader(kReaderPort, "");
    auto first = StartAgent(prefix.Path() / "first.txt");
    ASSERT_GT(first->AwaitPort(), 0) << first->Output();

    CProgramRun second({kAgent}, prefix.Path() / "second.txt");
    const xcb_window_t box = display.AwaitDialog("Error", 10000);
    ASSERT_NE(box, 0u) << second.Output();
    EXPECT_EQ(second.AwaitExit(0), CProgramRun::kRunning) << "it waits for the box";
    display.Close(box);
    EXPECT_EQ(second.AwaitExit(10000), 1);
    EXPECT_EQ(first->AwaitExit(0), CProgramRun::kRunning);
}

// The reader is asked for its information, then checked, and only then does the POS port
// open: while the reader holds back its self-check answer, nothing of the agent listens.
TEST_F(AgentShellTest, StartQueriesTheReaderChecksItAndThenListens)
{
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    CReadersimProcess reader(kReaderPort, R"({"faults": [{"command": "50", "delayMs": 3000}]})");
    ASSERT_TRUE(reader.Ready()) << reader.Output();
    auto agent = StartAgent(prefix.Path() / "agent.txt");

    std::vector<int> seen = reader.Codes();
    for (int i = 0; i < 1000 && std::count(seen.begin(), seen.end(), 0x50) == 0; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        seen = reader.Codes();
    }
    ASSERT_NE(std::find(seen.begin(), seen.end(), 0x50), seen.end()) << agent->Output();
    EXPECT_LT(std::find(seen.begin(), seen.end(), 0x58), std::find(seen.begin(), seen.end(), 0x50))
        << "the information before the check";
    EXPECT_TRUE(ListeningPorts(agent->Pid()).empty()) << "listening while the check runs";

    const int port = agent->AwaitPort();
    ASSERT_GT(port, 0) << agent->Output();
    EXPECT_EQ(ListeningPorts(agent->Pid()), std::vector<int>{port});
    const Texts entries = LogEntries();
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0], "-----단말정보-----");
    EXPECT_EQ(entries[1].rfind("RZSIM-SECURE-READER-0001", 0), 0u) << entries[1];
    EXPECT_EQ(entries[2], "-----자체보호-----");
}

// The end of the session (SIGTERM, SIGHUP) ends the agent as "종료" does: status 0, the
// POS port closed, the lock released for the next start.
TEST_F(AgentShellTest, TheEndOfTheSessionEndsItCleanly)
{
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    CReadersimInProcess reader(kReaderPort, R"({"cardState": "01"})");
    for (int signal : {SIGTERM, SIGHUP}) {
        SCOPED_TRACE(signal);
        auto agent = StartAgent(prefix.Path() / "agent.txt");
        const int port = agent->AwaitPort();
        ASSERT_GT(port, 0) << agent->Output();
        ::kill(agent->Pid(), signal);
        EXPECT_EQ(agent->AwaitExit(10000), 0) << agent->Output();
        EXPECT_FALSE(CTcp::Connect("127.0.0.1", port, 1000).Valid()) << "the POS port is closed";
    }
    auto again = StartAgent(prefix.Path() / "again.txt");
    const int port = again->AwaitPort();
    ASSERT_GT(port, 0) << again->Output();
    EXPECT_EQ(CardState(port), "01");
}

// On a desktop without a notification area: the stand-in window is shown, the status
// window never is until asked for, and "종료" from the stand-in's menu ends the program
// with status 0 and the lock released.
TEST_F(AgentShellTest, OnADesktopTheStatusWindowStaysHiddenAndTheMenuEndsTheProgram)
{
    CVirtualDisplay display(prefix.Path() / "xvfb.txt");
    if (!display.Ready())
        GTEST_SKIP() << "no X server (Xvfb)";
    CReadersimInProcess reader(kReaderPort, R"({"cardState": "01"})");
    display.WatchMaps();
    auto agent = StartAgent(prefix.Path() / "agent.txt");
    const int port = agent->AwaitPort();
    ASSERT_GT(port, 0) << agent->Output();
    const Texts shown = display.MappedTitles();
    EXPECT_NE(std::find(shown.begin(), shown.end(), "RivarUVEro"), shown.end()) << "the stand-in window";
    EXPECT_EQ(std::find(shown.begin(), shown.end(), "RivarUVEro 1.0.0.9"), shown.end()) << "shown at start";
    if (!HasXdotool())
        GTEST_SKIP() << "no xdotool to click the stand-in window with";

    const std::string standIn = "xdotool search --sync --onlyvisible --name '^RivarUVEro$' ";
    ASSERT_EQ(std::system((standIn + "mousemove --window %1 16 16 click --repeat 2 1").c_str()), 0);
    const xcb_window_t status = display.AwaitDialog("RivarUVEro 1.0.0.9", 10000);
    EXPECT_NE(status, 0u) << "a double-click shows the status window";
    display.Close(status);
    EXPECT_TRUE(display.AwaitGone(status, 10000)) << "the close box hides it";
    EXPECT_EQ(agent->AwaitExit(0), CProgramRun::kRunning);

    // The context menu opens at the pointer; "종료" is its last item.
    const std::size_t before = display.MappedTitles().size();
    ASSERT_EQ(std::system((standIn + "mousemove --window %1 16 16 click 3").c_str()), 0);
    for (int i = 0; i < 500 && display.MappedTitles().size() == before; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_GT(display.MappedTitles().size(), before) << "no menu came up";
    ASSERT_EQ(std::system("xdotool key Up Return"), 0);
    EXPECT_EQ(agent->AwaitExit(10000), 0) << agent->Output();
    EXPECT_FALSE(CTcp::Connect("127.0.0.1", port, 1000).Valid()) << "the POS port is closed";

    auto again = StartAgent(prefix.Path() / "again.txt");
    EXPECT_GT(again->AwaitPort(), 0) << again->Output();
}

// A desktop session may start the agent before its notification area: the stand-in window
// gives way to the tray icon once a tray host (trayer) comes up.
TEST_F(AgentShellTest, TheStandInWindowGivesWayToALateNotificationArea)
{
    CVirtualDisplay display(prefix.Path() / "xvfb.txt");
    if (!display.Ready())
        GTEST_SKIP() << "no X server (Xvfb)";
    if (!HasXdotool() || std::system("command -v trayer >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "no trayer and xdotool";
    CReadersimInProcess reader(kReaderPort, "");
    auto agent = StartAgent(prefix.Path() / "agent.txt");
    ASSERT_GT(agent->AwaitPort(), 0) << agent->Output();
    const std::string standInShown = "xdotool search --onlyvisible --name '^RivarUVEro$' >/dev/null";
    ASSERT_EQ(std::system(standInShown.c_str()), 0) << "the stand-in window at start";

    CProgramRun tray({"/usr/bin/env", "trayer", "--edge", "top", "--widthtype", "request", "--height", "32"},
                     prefix.Path() / "trayer.txt");
    // The agent looks for a notification area every few seconds during its first minutes.
    bool gone = false;
    for (int i = 0; i < 300 && !gone; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        gone = std::system(standInShown.c_str()) != 0;
    }
    EXPECT_TRUE(gone) << "the stand-in window stays beside the tray icon";
    const std::string panel = Output("xdotool search --name '^panel$' getwindowgeometry");
    // An empty panel is two pixels wide; the icon widens it.
    EXPECT_EQ(panel.find("Geometry: 2x"), std::string::npos) << "nothing docked in the panel: " << panel;
    EXPECT_NE(panel.find("Geometry: "), std::string::npos) << panel;
    EXPECT_EQ(agent->AwaitExit(0), CProgramRun::kRunning);
}

}  // namespace
