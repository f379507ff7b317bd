// The real program, started as a POS integrator would, answering over a real socket.
#include "platform/Tcp.h"
#include "support/ProgramRun.h"
#include "support/TempPrefix.h"
#include "support/VirtualDisplay.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// A reply: what arrives within `ms`, and whatever follows it closely.
std::string Receive(int fd, int ms)
{
    std::string reply;
    char buffer[4096];
    for (long n; (n = CTcp::RecvSome(fd, buffer, sizeof(buffer), reply.empty() ? ms : 100)) > 0;)
        reply.append(buffer, static_cast<std::size_t>(n));
    return reply;
}

std::string Exchange(int fd, const std::string& request, int ms)
{
    CTcp::SendAll(fd, request.data(), request.size(), 1000);
    return Receive(fd, ms);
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

TEST(AgentProgram, RequestWhoseMessageBoxIsOpenKeepsItsReplyAndTheNextWaits)
{
    CTempPrefix prefix;
    CVirtualDisplay display(prefix.Path() / "xvfb.txt");
    if (!display.Ready())
        GTEST_SKIP() << "no X server (Xvfb) to show message boxes on";
    CProgramRun agent({RZ_BINARY_DIR "/agent/RivarUVEro"}, prefix.Path() / "agent.txt");
    // No reader is configured: the start's terminal information and self-protection check
    // each report the port in a box, and the POS port opens once both were closed.
    for (int i = 0; i < 2; ++i) {
        const xcb_window_t startBox = display.AwaitDialog("RivarUVEro", 10000);
        ASSERT_NE(startBox, 0u) << agent.Output();
        display.Close(startBox);
        ASSERT_TRUE(display.AwaitGone(startBox, 10000));
    }
    const int port = agent.AwaitPort();
    ASSERT_GT(port, 0);

    // No reader is configured: locking the card fails and the box stays open until closed.
    CUniqueFd first = CTcp::Connect("127.0.0.1", port, 2000);
    CTcp::SendAll(first.Get(), "C1", 2, 1000);
    const xcb_window_t box = display.AwaitDialog("RivarUVEro", 10000);
    ASSERT_NE(box, 0u) << agent.Output();

    // The POS gives up waiting and asks again on a new connection.
    CUniqueFd second = CTcp::Connect("127.0.0.1", port, 2000);
    CTcp::SendAll(second.Get(), "C2", 2, 1000);
    char byte;
    EXPECT_EQ(CTcp::RecvSome(second.Get(), &byte, 1, 500), -2) << "answered while the box is open";
    EXPECT_EQ(CTcp::RecvSome(first.Get(), &byte, 1, 0), -2) << "closed under its open box";

    display.Close(box);
    EXPECT_EQ(Receive(first.Get(), 10000), "00") << "its reply once the box is closed";
    EXPECT_EQ(CTcp::RecvSome(first.Get(), &byte, 1, 1000), 0) << "replaced: it ends after its reply";
    const std::string state = Receive(second.Get(), 10000);
    ASSERT_FALSE(state.empty());
    EXPECT_EQ(state[0], '9') << "the waiting request is answered next, a reader error, " << state;
}
