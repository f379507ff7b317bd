// A POS that gives up on a card sale while the customer is at the pad, through the agent
// program, readersim and hostsim: the approval it never got is kept, and its retry gets
// it without a second charge, also after the agent was restarted.
#include "engine/host/HostMessageLayouts.h"
#include "platform/Cp949.h"
#include "platform/Tcp.h"
#include "support/SaleTerminal.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;

std::string Blank(std::string text, std::size_t width)
{
    text.resize(width, ' ');
    return text;
}

// The sale as the POS sends it: 15,000 won, below the no-signature limit.
const std::string kSale = "F1" + Blank("SHOP-0001", 20) + "I" + "00" + "000000015000" + "000000000" + "000000000" +
                          Blank("", 20) + "000000000" + Blank("", 21);

// The sale scenario's cards, each arriving a while after the card prompt opened.
std::string SlowCardScenario()
{
    std::string scenario = CProgramRun::ReadFile(CSaleTerminal::kScenario);
    for (std::size_t at = 0; (at = scenario.find("{\"kind\": ", at)) != std::string::npos; at += 10)
        scenario.insert(at + 1, "\"delayMs\": 1500, ");
    return scenario;
}

std::string Exchange(int port, const std::string& request, std::size_t expected)
{
    CUniqueFd pos = CTcp::Connect("127.0.0.1", port, 2000);
    CTcp::SendAll(pos.Get(), request.data(), request.size(), 1000);
    std::string reply;
    char buffer[4096];
    while (reply.size() < expected) {
        const long n = CTcp::RecvSome(pos.Get(), buffer, sizeof(buffer), reply.empty() ? 60000 : 500);
        if (n <= 0)
            break;
        reply.append(buffer, static_cast<std::size_t>(n));
    }
    return reply;
}

// The agent's activity log of the day, all files of the log folder together.
std::string LogBytes(const CSaleTerminal& terminal)
{
    std::string bytes;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(terminal.Prefix() / "drive_c/Zezer/Log", ec))
        bytes += CProgramRun::ReadFile(entry.path());
    return bytes;
}

bool AwaitLog(const CSaleTerminal& terminal, const std::string& utf8Text)
{
    const std::string text = CCp949::FromUtf8(utf8Text);
    for (int waited = 0; waited < 60000; waited += 50) {
        if (LogBytes(terminal).find(text) != std::string::npos)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

// The POS sends the sale, waits until the card prompt is up (the reader was asked for
// the card), then closes its connection.
void GiveUpDuringTheCardPrompt(CSaleTerminal& terminal, const std::string& request)
{
    CUniqueFd pos = CTcp::Connect("127.0.0.1", terminal.AgentPort(), 2000);
    ASSERT_TRUE(pos.Valid());
    CTcp::SendAll(pos.Get(), request.data(), request.size(), 1000);
    constexpr int kCardRead = 0x10;
    for (int waited = 0; waited < 20000; waited += 20) {
        const std::vector<int> codes = terminal.Reader().Codes();
        if (std::find(codes.begin(), codes.end(), kCardRead) != codes.end())
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

std::size_t SalesTheHostApproved(CSaleTerminal& terminal)
{
    std::size_t sales = 0;
    for (const std::string& request : terminal.Host().Requests())
        sales += CHostMessageLayouts::kRequestHeader.Read(request, "TrdType") == "F1";
    return sales;
}

void ExpectTheLostApproval(const std::string& reply, const CSaleTerminal& terminal)
{
    ASSERT_EQ(reply.size(), 432u) << terminal.Outputs();
    EXPECT_EQ(reply.substr(4, 2), "F1");
    EXPECT_EQ(reply.substr(41, 20), Blank("SHOP-0001", 20));
    EXPECT_EQ(reply.substr(61, 4), "0000");
    EXPECT_NE(reply.substr(77, 12), std::string(12, ' ')) << "the approval number";
    EXPECT_EQ(reply.substr(135, 6), "941123");
    EXPECT_EQ(reply.substr(141, 34), std::string(34, ' '));
}

// Where the card's number could show: its BIN, the whole number, the reader's masked text.
void ExpectNoCardText(const std::string& where, const std::string& bytes)
{
    for (const char* card : {"941123", CSaleTerminal::kCardNumber, CSaleTerminal::kMaskedCardNumber})
        EXPECT_EQ(bytes.find(card), std::string::npos) << card << " in " << where;
}

TEST(LostReply, ASaleWhosePosGaveUpIsGivenToItsRetryAndChargedOnce)
{
    CSaleTerminal terminal(1, SlowCardScenario());
    ASSERT_TRUE(terminal.Started()) << terminal.Outputs();

    GiveUpDuringTheCardPrompt(terminal, kSale);
    ASSERT_TRUE(AwaitLog(terminal, "미전달 응답 보관 F1")) << terminal.Outputs();
    ExpectTheLostApproval(Exchange(terminal.AgentPort(), kSale, 432), terminal);
    EXPECT_EQ(SalesTheHostApproved(terminal), 1u) << "one sale, one charge";

    const std::string log = LogBytes(terminal);
    EXPECT_NE(log.find(CCp949::FromUtf8("미전달 응답 재전송 F1")), std::string::npos);
    ExpectNoCardText("the activity log", log);
    ExpectNoCardText("lostreply.db", CProgramRun::ReadFile(terminal.Prefix() / "lostreply.db"));
}

TEST(LostReply, ARestartBetweenTheLostReplyAndTheRetryKeepsIt)
{
    CSaleTerminal terminal(1, SlowCardScenario());
    ASSERT_TRUE(terminal.Started()) << terminal.Outputs();

    GiveUpDuringTheCardPrompt(terminal, kSale);
    ASSERT_TRUE(AwaitLog(terminal, "미전달 응답 보관 F1")) << terminal.Outputs();
    ASSERT_TRUE(terminal.RestartAgent()) << terminal.Outputs();
    ExpectTheLostApproval(Exchange(terminal.AgentPort(), kSale, 432), terminal);
    EXPECT_EQ(SalesTheHostApproved(terminal), 1u);
    ExpectNoCardText("lostreply.db", CProgramRun::ReadFile(terminal.Prefix() / "lostreply.db"));
}

TEST(LostReply, ADeliveredOrRefusedSaleIsNeverKept)
{
    {
        CSaleTerminal terminal;
        ASSERT_TRUE(terminal.Started()) << terminal.Outputs();
        EXPECT_EQ(Exchange(terminal.AgentPort(), kSale, 432).substr(61, 4), "0000") << terminal.Outputs();
        EXPECT_EQ(Exchange(terminal.AgentPort(), kSale, 432).substr(61, 4), "0000");
        EXPECT_EQ(SalesTheHostApproved(terminal), 2u) << "the POS had its reply: the same request is a new sale";
        EXPECT_FALSE(fs::exists(terminal.Prefix() / "lostreply.db"));
    }
    {
        CSaleTerminal terminal(1, SlowCardScenario(),
                               CProgramRun::ReadFile(RZ_SOURCE_DIR "/tools/hostsim/scenario-refused.json"));
        ASSERT_TRUE(terminal.Started()) << terminal.Outputs();
        GiveUpDuringTheCardPrompt(terminal, kSale);
        // Answered after the lost one: the agent takes one request at a time.
        EXPECT_EQ(Exchange(terminal.AgentPort(), kSale, 432).substr(61, 4), "8001") << terminal.Outputs();
        EXPECT_EQ(SalesTheHostApproved(terminal), 2u) << "a refusal is asked again";
        EXPECT_EQ(LogBytes(terminal).find(CCp949::FromUtf8("미전달")), std::string::npos);
    }
}

} // namespace
