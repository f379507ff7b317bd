// The whole terminal on one machine: the agent program serving a POS, the engine library
// it loads, the host simulator and the reader simulator.
#include "config/ConfigStore.h"
#include "platform/Cp949.h"
#include "platform/Tcp.h"
#include "support/ProgramRun.h"
#include "support/TempPrefix.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

// Sends the whole request, then reads until `expected` bytes have come or a read returns zero or
// an error. The first read waits `ms` (30 s by default) because the agent may still be talking to
// the host. Later reads wait only 500 ms, so a short reply comes back as it is instead of hanging.
// Callers check the size themselves.
std::string Exchange(int fd, const std::string& request, std::size_t expected, int ms = 30000)
{
    CTcp::SendAll(fd, request.data(), request.size(), 1000);
    std::string reply;
    char buffer[4096];
    while (reply.size() < expected) {
        const long n = CTcp::RecvSome(fd, buffer, sizeof(buffer), reply.empty() ? ms : 500);
        if (n <= 0)
            break;
        reply.append(buffer, static_cast<std::size_t>(n));
    }
    return reply;
}

// Also cuts `s` down when it is longer than `width`, so each field keeps its fixed width.
std::string Pad(std::string s, std::size_t width)
{
    s.resize(width, ' ');
    return s;
}

class AgentTerminalTest : public ::testing::Test {
protected:
    // The host and reader members are already running when this runs. Their port and "ready" line
    // are awaited before the settings are written, and the agent is started only after that, so at
    // start it reads the host's actual port in SNETPORT. A failed ASSERT here ends the test before
    // its body runs.
    void SetUp() override
    {
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
        const int hostPort = host.AwaitPort();
        ASSERT_GT(hostPort, 0);
        ASSERT_FALSE(reader.AwaitLine("ready").empty());
        const std::pair<const char*, std::string> settings[] = {
            {"IP", "127.0.0.1"}, {"SNETPORT", std::to_string(hostPort)}, {"TERMID", "3148995292"},
            {"SPORT1", "COM1"}, {"SICPADYN", CCp949::FromUtf8("사용안함")}, {"NOCVM", "5"},
        };
        for (const auto& [name, value] : settings)
            ASSERT_TRUE(CConfigStore::WriteProfileString("CONFIG", name, value));
        agent = std::make_unique<CProgramRun>(std::vector<std::string>{RZ_BINARY_DIR "/agent/RivarUVEro"},
                                              prefix.Path() / "agent.txt");
        const int agentPort = agent->AwaitPort();
        ASSERT_GT(agentPort, 0);
        pos = CTcp::Connect("127.0.0.1", agentPort, 2000);
        ASSERT_TRUE(pos.Valid());
    }

    CTempPrefix prefix;
    // Declared after `prefix`, so `prefix` is constructed first and its Path() can be used in
    // these initialisers.
    CProgramRun host{{RZ_BINARY_DIR "/tools/hostsim/hostsim", "--port", "0", "--quiet"}, prefix.Path() / "hostsim.txt"};
    CProgramRun reader{{RZ_BINARY_DIR "/tools/readersim/readersim", "--port", "1", "--quiet"}, prefix.Path() / "readersim.txt"};
    // A pointer because the agent can only start in SetUp, once its settings are stored.
    std::unique_ptr<CProgramRun> agent;
    CUniqueFd pos;
};

TEST_F(AgentTerminalTest, DownloadAndChequeInquiryReachTheHost)
{
    // Request fields: "T1", a 10-digit terminal ID, a 20-byte merchant field, version "1009 ", a
    // 20-byte serial and 10 digits. The reply is read up to its full 266 bytes.
    const std::string download = Exchange(pos.Get(),
        "T1" + std::string("1234567890") + Pad("POS-0001", 20) + "1009 " + Pad("SERIAL-1", 20) + "1238112345", 266);
    ASSERT_EQ(download.size(), 266u);
    // Reply offsets: trade type at 4, terminal ID at 7, merchant data at 41 and answer code at 61.
    EXPECT_EQ(download.substr(4, 2), "T1");
    EXPECT_EQ(download.substr(7, 10), "1234567890");
    EXPECT_EQ(download.substr(41, 20), Pad("POS-0001", 20));
    EXPECT_EQ(download.substr(61, 4), "0000");
    // The engine keeps the downloaded terminal ID.
    EXPECT_EQ(CConfigStore::ReadProfileString("DOWN", "TERMID"), "1234567890");
    EXPECT_EQ(CConfigStore::ReadProfileString("CONFIG", "TERMID"), "1234567890");

    const std::string cheque = Exchange(pos.Get(),
        "CB" + Pad("POS-0002", 20) + "1" + "12345678" + "123456" + "11" + "00050000" + "654321" + "12345678901234", 126);
    ASSERT_EQ(cheque.size(), 126u);
    EXPECT_EQ(cheque.substr(41, 20), Pad("POS-0002", 20));
    EXPECT_EQ(cheque.substr(61, 4), "0000");
    // The last byte of the 126-byte cheque reply is a space.
    EXPECT_EQ(cheque[125], ' ');
}

TEST_F(AgentTerminalTest, CardRequestsReachTheReader)
{
    // Each card request gets a 2-byte reply.
    EXPECT_EQ(Exchange(pos.Get(), "C1", 2), "00");
    const std::string state = Exchange(pos.Get(), "C2", 2);
    ASSERT_EQ(state.size(), 2u);
    EXPECT_NE(state[0], '9') << "a reader is there: the answer is its card state, " << state;
    EXPECT_EQ(Exchange(pos.Get(), "C3", 2), "00");
}

TEST_F(AgentTerminalTest, HostAwayGivesTheErrorReply)
{
    host.Stop();
    const std::string reply = Exchange(pos.Get(),
        "T1" + std::string("1234567890") + Pad("POS-0003", 20) + "1009 " + Pad("SERIAL-1", 20) + "1238112345", 266);
    // With the host stopped, the reply is 61 spaces, answer code "9999", 20 spaces, then the CP949
    // error text.
    EXPECT_EQ(reply, std::string(61, ' ') + "9999" + std::string(20, ' ') + CCp949::FromUtf8("승인요구 에러"));
}

} // namespace
