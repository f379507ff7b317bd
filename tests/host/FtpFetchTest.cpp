// The firmware file transfer against a file server in the test: the dialogue on the wire,
// the local file, and every way the server can fail it.
#include "engine/host/FirmwareFile.h"
#include "engine/host/FtpFetch.h"

#include "support/RecordingPresenter.h"
#include "support/ScriptedFtpServer.h"
#include "support/TempPrefix.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sys/stat.h>

namespace {

namespace fs = std::filesystem;
using SScript = CScriptedFtpServer::SScript;

// The commands of one full fetch, in order; the failure cases compare what the server saw against
// a prefix of this list.
const std::vector<std::string> kDialogue = {"USER zezer", "PASS secret", "PASV", "TYPE I",
                                            "TMS2 ZEZER_FIRMWARE.BIN", "QUIT"};

// Precondition: width is at least text.size(). Example: Padded("zezer", 16) gives the name
// followed by 11 blanks.
std::string Padded(const std::string& text, std::size_t width) { return text + std::string(width - text.size(), ' '); }

std::string LocalFile()
{
    std::ifstream in(CFirmwareFile::Path(), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

class FtpFetchTest : public ::testing::Test {
protected:
    FtpFetchTest()
    {
        // Short waits, so that a server that stops answering ends the test soon.
        m_fetch.SetWaits({.connectMs = 2000, .replyMs = 500, .dataSilenceMs = 500, .transferMs = 5000});
    }
    // The fields as the host's answer carries them: blank-padded to their widths.
    EFtpResult Fetch(int port)
    {
        // Every field arrives blank-padded, so each fetch here also checks that the fetch cuts
        // every field at its first blank.
        return m_fetch.Fetch(Padded("127.0.0.1", 80), Padded(std::to_string(port), 5), Padded("zezer", 16),
                             Padded("secret", 16), Padded("ZEZER_FIRMWARE.BIN", 256));
    }
    // Runs before each fetch, so a success must replace this stale content and a failure must
    // delete it; a check for absence alone would not show that.
    static void LeaveOldFile()
    {
        fs::create_directories(CFirmwareFile::Directory());
        std::ofstream(CFirmwareFile::Path()) << "from an earlier run";
    }

    CTempPrefix m_prefix;
    CRecordingPresenter m_presenter;
    CFtpFetch m_fetch{m_presenter};
};

TEST_F(FtpFetchTest, DialoguesThatFetchTheFile)
{
    // The explicit length 14 keeps the leading NUL; the bytes mix NUL, 0xFF and a CRLF, so any
    // text-mode conversion or stop at NUL would change the file.
    const std::string file = std::string("\x00\x01\xFF firmware\r\n", 14) + std::string(20000, 'x');
    // Each script changes one part of an otherwise plain server; a refused login or a superfluous
    // PASS reply must not stop the fetch, and a missing preliminary reply to the file request must
    // still count as a transfer.
    const struct {
        const char* name;
        SScript script;
    } cases[] = {
        {"single-line replies", {.file = file}},
        {"multi-line greeting and login replies",
         {.greeting = "220-Welcome\r\n220-second line\r\n220 ready",
          .replies = {{"USER", "331-Password\r\n331 please"}, {"PASS", "230-Hello\r\n 230 is not the end\r\n230 in"}},
          .file = file}},
        {"login refused, the server serves anyway", {.replies = {{"PASS", "530 Login incorrect"}}, .file = file}},
        {"user needs no password", {.replies = {{"USER", "230 in"}, {"PASS", "202 superfluous"}}, .file = file}},
        {"completion reply without a preliminary one", {.replies = {{"completion", "250 done"}}, .file = file}},
    };
    for (const auto& c : cases) {
        // A new server per case keeps one command log for both fetches, which is why the expected
        // list below is kDialogue twice.
        CScriptedFtpServer server(c.script);
        LeaveOldFile();
        // Twice in a row, as the renewal does: each fetch uses the data port of its own "227".
        for (int fetch = 0; fetch < 2; ++fetch) {
            ASSERT_EQ(Fetch(server.Port()), EFtpResult::Ok) << c.name;
            EXPECT_EQ(LocalFile(), file) << c.name;
        }
        std::vector<std::string> twice = kDialogue;
        twice.insert(twice.end(), kDialogue.begin(), kDialogue.end());
        EXPECT_EQ(server.Commands(), twice) << c.name;
        EXPECT_EQ(m_fetch.PassiveAddress(), "127.0.0.1") << c.name;
        // ReplyClass is the first digit of the last reply: 2 for the closing "221 bye".
        EXPECT_EQ(m_fetch.ReplyClass(), 2) << c.name;
        EXPECT_EQ(m_fetch.LastReply(), "221 bye") << c.name;
        EXPECT_TRUE(m_presenter.shown.empty()) << c.name;
        // The fetched file must be readable and writable by its owner only, mode 0600.
        struct stat info {};
        ASSERT_EQ(::stat(CFirmwareFile::Path().c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 0777, 0600u) << c.name;
    }
}

TEST_F(FtpFetchTest, FailuresShowTheirMessageAndLeaveNoFile)
{
    // Each case names the box the presenter must show and how many commands of kDialogue the
    // server received before the fetch stopped.
    const struct {
        const char* name;
        SScript script;
        const char* message;  // nullptr: no box
        std::size_t commands; // how far the dialogue went
    } cases[] = {
        {"silent server", {.greeting = ""}, "CtrlSocket Connect Error", 0},
        {"endless greeting line", {.greeting = std::string(5000, 'x')}, "CtrlSocket Connect Error", 0},
        {"USER unanswered", {.replies = {{"USER", ""}}}, "USER Reply Error", 1},
        {"PASS unanswered", {.replies = {{"PASS", ""}}}, "Pass Reply Error", 2},
        {"PASV refused", {.replies = {{"PASV", "502 no passive mode"}}}, "Data ReadStr Error", 3},
        {"227 without parentheses", {.replies = {{"PASV", "227 Entering Passive Mode 127,0,0,1,{p1},{p2}"}}},
         "Data ReadStr Error", 3},
        {"227 address out of range", {.replies = {{"PASV", "227 x (127,0,0,256,{p1},{p2})"}}}, "Data ReadStr Error", 3},
        {"227 with five numbers", {.replies = {{"PASV", "227 x (127,0,1,{p1},{p2})"}}}, "Data ReadStr Error", 3},
        {"227 naming a port nobody listens on", {.replies = {{"PASV", "227 x (127,0,0,1,0,1)"}}}, "Data Channel Error",
         4},
        {"PASV unanswered", {.replies = {{"PASV", ""}}}, "Data ReadStr Error", 3},
        {"garbage for a reply", {.replies = {{"PASV", "\x01\x02garbage"}}}, "Data ReadStr Error", 3},
        {"binary type refused", {.replies = {{"TYPE", "504 no"}}}, nullptr, 4},
        {"file refused", {.replies = {{"TMS2", "550 no such file"}}}, nullptr, 5},
        {"file request unanswered", {.replies = {{"TMS2", ""}}}, "Data ReadStr Error", 5},
        {"data connection never closes", {.dataSilent = true}, "Data Channel Error", 5},
        {"data larger than any firmware", {.file = std::string(CFirmwareFile::kMaxBytes + 1, 'f')},
         "Data Channel Error", 5},
        {"transfer aborted", {.replies = {{"completion", "426 aborted"}}}, nullptr, 5},
        {"QUIT refused", {.replies = {{"QUIT", "500 what"}}}, nullptr, 6},
        {"QUIT unanswered", {.replies = {{"QUIT", ""}}}, nullptr, 6},
    };
    for (const auto& c : cases) {
        CScriptedFtpServer server(c.script);
        LeaveOldFile();
        // The presenter belongs to the fixture and is shared by every case, so it is emptied first
        // to see just this case's box.
        m_presenter.shown.clear();
        EXPECT_EQ(Fetch(server.Port()), EFtpResult::Failed) << c.name;
        // LeaveOldFile ran first, so absence proves a failed fetch removes the earlier file rather
        // than leaving it in place.
        EXPECT_FALSE(fs::exists(CFirmwareFile::Path())) << c.name;
        EXPECT_EQ(m_presenter.shown, c.message ? std::vector<std::string>{c.message} : std::vector<std::string>{})
            << c.name;
        const std::vector<std::string> sent = server.Commands();
        // Example: "227 naming a port nobody listens on" has 4, so the server saw USER, PASS, PASV
        // and TYPE I, and the data connection failed before the TMS2 request was sent.
        EXPECT_EQ(sent, std::vector<std::string>(kDialogue.begin(), kDialogue.begin() + c.commands)) << c.name;
    }
}

TEST_F(FtpFetchTest, NobodyListening)
{
    int closedPort = 0;
    {
        // Port 0 lets the system pick a free port; the probe closes at the end of the block, so
        // nothing listens on that port afterwards.
        const CUniqueFd probe = CTcp::ListenLoopback(0, 1);
        closedPort = CTcp::LocalPort(probe.Get());
    }
    EXPECT_EQ(Fetch(closedPort), EFtpResult::Failed);
    EXPECT_EQ(m_presenter.shown, std::vector<std::string>{"CtrlSocket Connect Error"});
    // An empty host fails too; only the result is checked here, not the boxes.
    EXPECT_EQ(m_fetch.Fetch("", "21", "u", "p", "f"), EFtpResult::Failed);
}

TEST(FtpFetchFields, TextsEndAtTheirFirstBlankAndThePortIsDecimal)
{
    EXPECT_EQ(CFtpFetch::UpToBlank("127.0.0.1     "), "127.0.0.1");
    // A NUL ends the text like a blank: the view's five bytes give "ab".
    EXPECT_EQ(CFtpFetch::UpToBlank(std::string_view("ab\0cd", 5)), "ab");
    EXPECT_EQ(CFtpFetch::UpToBlank("user name"), "user");
    // Leading blanks are skipped, trailing blanks end the number, and a leading zero still reads
    // as decimal ("02121" is 2121); values over 65535, non-digits and empty text give 0.
    const struct {
        const char* text;
        int port;
    } ports[] = {{"02121", 2121}, {"21   ", 21}, {"  990", 990}, {"65535", 65535},
                 {"65536", 0},    {"99999", 0},  {"abc", 0},     {"", 0}};
    for (const auto& p : ports)
        EXPECT_EQ(CFtpFetch::PortNumber(p.text), p.port) << p.text;
}

}  // namespace
