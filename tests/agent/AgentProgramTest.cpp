// The real program, started as a POS integrator would, answering over a real socket.
#include "platform/Tcp.h"
#include "support/ProgramRun.h"
#include "support/TempPrefix.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string Exchange(int fd, const std::string& request, int ms)
{
    CTcp::SendAll(fd, request.data(), request.size(), 1000);
    std::string reply;
    char buffer[4096];
    for (long n; (n = CTcp::RecvSome(fd, buffer, sizeof(buffer), reply.empty() ? ms : 100)) > 0;)
        reply.append(buffer, static_cast<std::size_t>(n));
    return reply;
}

} // namespace

TEST(AgentProgram, ServesThePosOnLoopback)
{
    CTempPrefix prefix;
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    CProgramRun agent({RZ_BINARY_DIR "/agent/RivarUVEro"}, prefix.Path() / "agent.txt");
    const int port = agent.AwaitPort();
    ASSERT_GT(port, 0);
    CUniqueFd pos = CTcp::Connect("127.0.0.1", port, 2000);
    ASSERT_TRUE(pos.Valid());
    EXPECT_EQ(Exchange(pos.Get(), "ZZ", 300), "");
    // No reader is configured in a fresh prefix: the card-state answer is a reader error.
    const std::string reply = Exchange(pos.Get(), "C2", 10000);
    ASSERT_EQ(reply.size(), 2u);
    EXPECT_EQ(reply[0], '9');
    EXPECT_TRUE(std::filesystem::is_directory(prefix.Path() / "drive_c/Zezer"));
}
