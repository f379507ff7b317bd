// The real program, started as a POS integrator would, answering over a real socket.
#include "platform/Tcp.h"
#include "support/TempPrefix.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <poll.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace {

class CAgentProcess {
public:
    CAgentProcess()
    {
        int out[2];
        if (::pipe(out) != 0)
            return;
        m_pid = ::fork();
        if (m_pid == 0) {
            ::dup2(out[1], STDOUT_FILENO);
            ::close(out[0]);
            ::close(out[1]);
            ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
            ::execl(RZ_BINARY_DIR "/agent/RivarUVEro", "RivarUVEro", nullptr);
            ::_exit(127);
        }
        ::close(out[1]);
        m_out.Reset(out[0]);
    }
    ~CAgentProcess()
    {
        if (m_pid > 0) {
            ::kill(m_pid, SIGTERM);
            ::waitpid(m_pid, nullptr, 0);
        }
    }

    // The port the agent says it listens on, or 0 within 10 s.
    int Port()
    {
        std::string text;
        for (int i = 0; i < 100 && text.find('\n') == std::string::npos; ++i) {
            char buffer[256];
            const long n = CTcp::WaitReadable(m_out.Get(), 100) == CTcp::Wait::Ready
                               ? ::read(m_out.Get(), buffer, sizeof(buffer)) : -2;
            if (n == 0 || n == -1)
                break;
            if (n > 0)
                text.append(buffer, static_cast<std::size_t>(n));
        }
        const std::size_t colon = text.rfind(':');
        return colon == std::string::npos ? 0 : std::atoi(text.c_str() + colon + 1);
    }

private:
    pid_t m_pid = -1;
    CUniqueFd m_out;
};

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
    CAgentProcess agent;
    const int port = agent.Port();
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
