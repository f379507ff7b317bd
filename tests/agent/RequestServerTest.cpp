/*
 * Drives CRequestServer over loopback TCP while the tests pump the Qt event loop themselves, with
 * the engine calls table taken from CRecordingEngine. Each test sets that engine's static
 * `result`, `fill` or `inside` hook, sends requests and reads what comes back. SetUp resets the
 * recorded calls and starts the server before each test. Connect and Exchange interleave event
 * processing with socket reads, because the server accepts and answers only while events are
 * processed. The cases cover replies on one connection, a newer connection replacing the current
 * one, requests split across reads, nested event loops during an engine call, random bytes and a
 * port already in use.
 */
#include "agent/RequestServer.h"
#include "platform/Tcp.h"
#include "support/RecordingEngine.h"
#include "support/RecordingPresenter.h"
#include "support/TempPrefix.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <random>
#include <string>

namespace {

class RequestServerTest : public ::testing::Test {
protected:
    // Runs once per suite and creates the QCoreApplication only if none exists yet, since another
    // suite in the same binary may already have made one. `argc` and `argv` are static because
    // QCoreApplication keeps references to them for as long as it lives.
    static void SetUpTestSuite()
    {
        static int argc = 1;
        static char name[] = "test";
        static char* argv[] = {name, nullptr};
        if (QCoreApplication::instance() == nullptr)
            new QCoreApplication(argc, argv);
    }

    void SetUp() override
    {
        // Tests count `CRecordingEngine::calls` from zero and rely on its hooks being unset, so
        // this shared static state is reset before each test.
        CRecordingEngine::Reset();
        // Port 0 lets the system choose a free port, which Port() then reports to Connect.
        ASSERT_TRUE(server.Start(0));
    }

    CUniqueFd Connect()
    {
        CUniqueFd fd = CTcp::Connect("127.0.0.1", server.Port(), 2000);
        // Pumping after the connect lets the server accept this connection now.
        // NewestConnectionReplacesTheCurrentOne depends on the first connection being accepted
        // before the second one arrives.
        Pump(50);
        return fd;
    }

    // Runs the agent's event loop for about `ms` milliseconds.
    static void Pump(int ms)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        // WaitForMoreEvents with a 10 ms limit blocks while the loop is idle instead of spinning,
        // and the loop still ends within about 10 ms of the deadline.
        while (std::chrono::steady_clock::now() < end)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
    }

    // Sends `request` and collects what comes back within `ms` of event-loop time.
    static std::string Exchange(int fd, const std::string& request, int ms = 300)
    {
        // An empty request only listens. Tests use this to collect a reply to a request that was
        // sent earlier from inside a nested loop.
        if (!request.empty())
            CTcp::SendAll(fd, request.data(), request.size(), 1000);
        std::string reply;
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        while (std::chrono::steady_clock::now() < end) {
            // Events are processed between reads because the server reads and writes only from the
            // event loop; without this no reply would ever arrive.
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
            char buffer[8192];
            // A 5 ms wait per read. A positive count is appended. Zero means the peer closed, so
            // collection stops early. A negative value, as when nothing arrived in time, keeps
            // polling until the deadline.
            const long n = CTcp::RecvSome(fd, buffer, sizeof(buffer), 5);
            if (n > 0)
                reply.append(buffer, static_cast<std::size_t>(n));
            else if (n == 0)
                break;
        }
        // Everything received before the deadline, so a reply that arrives over several reads
        // comes back joined. An unanswered request gives an empty string.
        return reply;
    }

    // What a message box or a customer window does while it is open: a nested event loop.
    static void RunNestedLoop(int ms)
    {
        // Timers and socket events are dispatched inside this loop until the single-shot quits it,
        // as they would be under an open modal window.
        QEventLoop loop;
        QTimer::singleShot(ms, &loop, &QEventLoop::quit);
        loop.exec();
    }

    // Unlike Connect, this does not pump. The server sees the connection and its request only when
    // some later event loop runs, which in these tests is the nested loop inside an engine call.
    CUniqueFd ConnectAndSend(const std::string& request)
    {
        CUniqueFd fd = CTcp::Connect("127.0.0.1", server.Port(), 2000);
        CTcp::SendAll(fd.Get(), request.data(), request.size(), 1000);
        return fd;
    }

    CTempPrefix prefix;
    CRecordingPresenter presenter;
    CEngineCalls table = CRecordingEngine::Table();
    // Declared after `table` and `presenter` because members are constructed in declaration order,
    // and the server is built from both.
    CRequestServer server{table, presenter};
};

TEST_F(RequestServerTest, AnswersEachRequestOnTheSameConnection)
{
    CUniqueFd pos = Connect();
    // With the default result "C2" is answered "01". With the result set to -3 the same request
    // gets "93". "ZZ" reaches no engine call, which leaves exactly two calls.
    EXPECT_EQ(Exchange(pos.Get(), "C2"), "01");
    CRecordingEngine::result = -3;
    EXPECT_EQ(Exchange(pos.Get(), "C2"), "93");
    EXPECT_EQ(Exchange(pos.Get(), "ZZ"), "") << "an unknown code gets no bytes back";
    EXPECT_EQ(CRecordingEngine::calls.size(), 2u);
}

TEST_F(RequestServerTest, NewestConnectionReplacesTheCurrentOne)
{
    CUniqueFd first = Connect();
    CUniqueFd second = Connect();
    char byte;
    // A receive that returns 0 within the second means the server closed the older connection when
    // the newer one arrived.
    EXPECT_EQ(CTcp::RecvSome(first.Get(), &byte, 1, 1000), 0) << "the replaced connection is closed";
    EXPECT_EQ(Exchange(second.Get(), "C2"), "01");
    // The POS closing its connection releases it; a new one is served.
    second.Reset();
    Pump(50);
    EXPECT_FALSE(server.HasConnection());
    CUniqueFd third = Connect();
    EXPECT_EQ(Exchange(third.Get(), "C2"), "01");
}

TEST_F(RequestServerTest, RequestSplitOverTwoReadsIsTwoRequests)
{
    CUniqueFd pos = Connect();
    // The request is 2 + 20 + 3 + 12 + 68 = 105 bytes. Its first 30 bytes end five digits into the
    // amount field, so the server treats that cut as a whole short approval request. It passes
    // "00000" as argument 11 and answers with 119 bytes. The remaining 75 bytes start with
    // "0000001000", which is no known code.
    const std::string request = "F1" + std::string(20, 'M') + "I00" + "000000001000" + std::string(68, ' ');
    CRecordingEngine::result = -102;
    const std::string reply = Exchange(pos.Get(), request.substr(0, 30));
    EXPECT_EQ(reply.size(), 119u) << "the first part is a whole (short) approval request";
    EXPECT_EQ(Exchange(pos.Get(), request.substr(30)), "") << "the rest begins with no known code";
    ASSERT_EQ(CRecordingEngine::calls.size(), 1u);
    EXPECT_EQ(CRecordingEngine::calls[0].args[11], "00000");
}

TEST_F(RequestServerTest, ConnectionReplacedInsideTheEngineGetsItsReplyBeforeTheNewerOneIsRead)
{
    CUniqueFd first = Connect();
    CUniqueFd second;
    std::size_t callsWhileInside = 0;
    long firstWhileInside = 0;
    long secondWhileInside = 0;
    CRecordingEngine::fill = [](char* out) { std::memcpy(out + 61, "0000", 4); };
    CRecordingEngine::inside = [&] {
        // Only the first engine call runs the hook, so the later RequestCardState call does not
        // open another connection or another nested loop.
        if (CRecordingEngine::calls.size() != 1)
            return;
        // A newer connection arrives with its request while the approval's window is open.
        second = ConnectAndSend("C2");
        RunNestedLoop(300);
        char byte;
        // Zero-timeout polls. -2 on both sockets means each is still open and has nothing to read.
        firstWhileInside = CTcp::RecvSome(first.Get(), &byte, 1, 0);
        secondWhileInside = CTcp::RecvSome(second.Get(), &byte, 1, 0);
        callsWhileInside = CRecordingEngine::calls.size();
    };
    const std::string approval =
        Exchange(first.Get(), "F1" + std::string(20, 'M') + "I00" + "000000001000" + std::string(68, ' '), 2000);
    EXPECT_EQ(callsWhileInside, 1u) << "no request is dispatched while another is inside the engine";
    EXPECT_EQ(firstWhileInside, -2) << "the asking connection is not closed under its request";
    EXPECT_EQ(secondWhileInside, -2) << "the newer connection is not answered while the engine works";
    ASSERT_EQ(approval.size(), 432u) << "the approved sale's reply reaches the connection that asked";
    EXPECT_EQ(approval.substr(61, 4), "0000");
    char byte;
    EXPECT_EQ(CTcp::RecvSome(first.Get(), &byte, 1, 1000), 0) << "replaced: closed once its reply is out";
    // The "C2" sent inside the engine call has been waiting; an empty send only collects its
    // reply.
    EXPECT_EQ(Exchange(second.Get(), "", 300), "01") << "the newer connection's waiting request comes next";
    ASSERT_EQ(CRecordingEngine::calls.size(), 2u);
    EXPECT_EQ(CRecordingEngine::calls[1].name, "RequestCardState");
}

TEST_F(RequestServerTest, ConnectionReplacedWhileItsRequestWaitsIsClosedUnanswered)
{
    CUniqueFd first = Connect();
    CUniqueFd second;
    CUniqueFd third;
    CRecordingEngine::inside = [&] {
        if (CRecordingEngine::calls.size() != 1)
            return;
        // The second connection's "C3" is still queued when the third connection replaces it, so
        // the engine never sees "C3". The second socket is closed without a reply. The first
        // connection's "C1" gets "00", and the third connection's "C2" is served after it.
        second = ConnectAndSend("C3");
        RunNestedLoop(150);
        third = ConnectAndSend("C2");
        RunNestedLoop(150);
    };
    EXPECT_EQ(Exchange(first.Get(), "C1", 2000), "00");
    char byte;
    EXPECT_EQ(CTcp::RecvSome(second.Get(), &byte, 1, 1000), 0) << "its request never reached the engine";
    EXPECT_EQ(Exchange(third.Get(), "", 300), "01");
    ASSERT_EQ(CRecordingEngine::calls.size(), 2u);
    EXPECT_EQ(CRecordingEngine::calls[1].name, "RequestCardState");
}

TEST_F(RequestServerTest, AnyBytesNeverHurtTheServer)
{
    // A fixed seed gives the same noise on every run, so a failure can be repeated.
    std::mt19937 random(20261212);
    // Lengths cluster around the 105-byte approval request used above and around 4096, as well as
    // at the smallest sizes.
    const std::size_t lengths[] = {1, 2, 3, 84, 104, 105, 106, 4095, 4096, 4097, 9000};
    for (std::size_t length : lengths) {
        CUniqueFd pos = Connect();
        std::string bytes(length, '\0');
        for (char& c : bytes)
            c = static_cast<char>(random());
        // Even lengths start with the known code "F1", so the noise goes down the approval path
        // instead of being dropped as an unknown code.
        if (length % 2 == 0)
            bytes.replace(0, 2, "F1"); // a known code followed by noise
        // Replies to noise are not checked. Only the final "C2" answer shows that the server still
        // works.
        Exchange(pos.Get(), bytes, 100);
    }
    CUniqueFd pos = Connect();
    EXPECT_EQ(Exchange(pos.Get(), "C2"), "01");
}

TEST_F(RequestServerTest, PortInUseIsReportedAndTheAgentRunsOn)
{
    CRequestServer second(table, presenter);
    // A second server on a port that is already bound fails to start and shows two messages, in
    // this order, through the shared presenter.
    EXPECT_FALSE(second.Start(server.Port()));
    EXPECT_EQ(presenter.shown, (std::vector<std::string>{"Fail to create socket", "Fail to Listen Socket"}));
}

} // namespace
