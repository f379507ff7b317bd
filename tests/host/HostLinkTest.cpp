// The host link against a scripted peer: the wire sequence, every failure the link
// distinguishes, and peers that send too little, too much, garbage or one byte at a time.
#include "engine/host/HostLink.h"
#include "platform/Tcp.h"
#include "support/RecordingTrace.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <functional>
#include <future>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;

constexpr std::size_t kRequestLength = 101;
constexpr std::size_t kResponseLength = 595;

using EConnect = CHostLink::EConnect;

const SHostTraceTexts& Texts()
{
    static const SHostTraceTexts texts = SHostTraceTexts::ForTransaction("요청 송신", "요청 송신 실패", "응답 수신",
                                                                         "응답 수신 실패", "응답 수신 실패 Timeout");
    return texts;
}

// Reads exactly n bytes, or fewer if the peer closes or nothing comes within waitMs.
std::string ReadUpTo(int fd, std::size_t n, int waitMs)
{
    std::string got;
    char buffer[4096];
    while (got.size() < n) {
        const long r = CTcp::RecvSome(fd, buffer, std::min(sizeof(buffer), n - got.size()), waitMs);
        if (r <= 0)
            break;
        got.append(buffer, static_cast<std::size_t>(r));
    }
    return got;
}

void Send(int fd, const std::string& bytes) { CTcp::SendAll(fd, bytes.data(), bytes.size(), 2000); }

// Blocks until the client has closed its side (bounded).
void AwaitClientClose(int fd)
{
    char c;
    while (CTcp::RecvSome(fd, &c, 1, 5000) > 0) {
    }
}

void Reset(int fd)
{
    linger l{1, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &l, sizeof(l));
}

// A host on 127.0.0.1 that serves one connection with a script, on its own thread.
class CScriptedHost {
public:
    using Script = std::function<void(int fd)>;

    explicit CScriptedHost(Script script) : m_listen(CTcp::ListenLoopback(0, 4))
    {
        m_port = CTcp::LocalPort(m_listen.Get());
        m_thread = std::thread([this, script] {
            if (CTcp::WaitReadable(m_listen.Get(), 10000) != CTcp::Wait::Ready)
                return;
            CUniqueFd conn(::accept4(m_listen.Get(), nullptr, nullptr, SOCK_CLOEXEC));
            if (conn.Valid())
                script(conn.Get());
        });
    }
    ~CScriptedHost() { Join(); }
    void Join()
    {
        if (m_thread.joinable())
            m_thread.join();
    }
    int Port() const { return m_port; }

private:
    CUniqueFd m_listen;
    int m_port = 0;
    std::thread m_thread;
};

std::string Request()
{
    std::string request(kRequestLength, ' ');
    request.replace(0, 7, "A1DNT1S");
    request.back() = '\r';
    return request;
}

std::string Response(char sendType = 'R', std::size_t length = kResponseLength)
{
    std::string response(length, ' ');
    const std::string head = std::string("A1DNT1") + sendType + "3148995292";
    response.replace(0, std::min(head.size(), length), head.substr(0, std::min(head.size(), length)));
    if (length > 65)
        response.replace(61, 4, "0000");
    if (length > 0)
        response.back() = '\r';
    return response;
}

struct SOutcome {
    EConnect connect = EConnect::Connected;
    EHostResult exchange = EHostResult::Ok;
    std::string request;  // the caller's request buffer afterwards
    std::string response; // the caller's response buffer afterwards
    CRecordingTrace trace;
};

// Connects a link to the scripted host and runs one exchange.
void RunExchange(CScriptedHost& host, int waitMs, SOutcome* out)
{
    CHostLink link;
    link.SetServer("127.0.0.1", host.Port());
    link.SetTrace(&out->trace);
    link.SetResponseWaitMs(waitMs);
    std::string request = Request();
    std::string response(kResponseLength, '.');
    out->connect = link.Connect();
    if (out->connect == EConnect::Connected)
        out->exchange = link.Exchange(response.data(), response.size(), request.data(), request.size(), Texts());
    EXPECT_FALSE(link.IsConnected());
    out->request = request;
    out->response = response;
    host.Join();
}

TEST(HostLink, CompleteExchangeFollowsTheWireSequenceAndWipesTheRequest)
{
    std::string gotRequest, gotAck, afterEot;
    CScriptedHost host([&](int fd) {
        gotRequest = ReadUpTo(fd, kRequestLength, 5000);
        Send(fd, Response());
        gotAck = ReadUpTo(fd, 6, 5000);
        Send(fd, "CTEOT\r");
        afterEot = ReadUpTo(fd, 1, 5000); // the client shuts down sending: end of stream
    });
    SOutcome out;
    RunExchange(host, 2000, &out);

    EXPECT_EQ(out.connect, EConnect::Connected);
    EXPECT_EQ(out.exchange, EHostResult::Ok);
    EXPECT_EQ(gotRequest, Request());
    EXPECT_EQ(gotAck, "CTACK\r");
    EXPECT_EQ(afterEot, "");
    EXPECT_EQ(out.response, Response());
    EXPECT_EQ(out.request, std::string(kRequestLength, '\0'));
    const std::vector<std::string> expected = {
        "서버 설정[ 127.0.0.1 : " + std::to_string(host.Port()) + " ]",
        "서버 연결 성공",
        "요청 송신",
        "응답 수신",
        "ACK 송신",
        "EOT 수신",
    };
    EXPECT_EQ(out.trace.texts, expected);
    ASSERT_EQ(out.trace.blocks.size(), 1u);
    EXPECT_EQ(out.trace.blocks[0], Response());
}

TEST(HostLink, ResponseInPiecesAndEndMarkInPiecesAreJoined)
{
    CScriptedHost host([&](int fd) {
        ReadUpTo(fd, kRequestLength, 5000);
        const std::string response = Response();
        const std::size_t cuts[] = {0, 3, 65, 66, 300, response.size()};
        for (std::size_t i = 0; i + 1 < std::size(cuts); ++i) {
            Send(fd, response.substr(cuts[i], cuts[i + 1] - cuts[i]));
            std::this_thread::sleep_for(20ms);
        }
        ReadUpTo(fd, 6, 5000);
        Send(fd, "CTE");
        std::this_thread::sleep_for(20ms);
        Send(fd, "OT\r");
        AwaitClientClose(fd);
    });
    SOutcome out;
    RunExchange(host, 2000, &out);
    EXPECT_EQ(out.exchange, EHostResult::Ok);
    EXPECT_EQ(out.response, Response());
}

// Whatever arrives in the same read as the response belongs to the response phase and is
// dropped; the end mark is looked for only in what comes after the acknowledgement.
TEST(HostLink, BytesThatCameWithTheResponseAreDropped)
{
    const std::string trailers[] = {"\n", "\r\n", std::string(2048 - kResponseLength, 'x')};
    for (const std::string& trailer : trailers) {
        SCOPED_TRACE(trailer.size());
        std::string gotAck;
        CScriptedHost host([&](int fd) {
            ReadUpTo(fd, kRequestLength, 5000);
            Send(fd, Response() + trailer); // one write: one read takes both
            gotAck = ReadUpTo(fd, 6, 5000);
            Send(fd, "CTEOT\r");
            AwaitClientClose(fd);
        });
        SOutcome out;
        RunExchange(host, 2000, &out);
        EXPECT_EQ(out.exchange, EHostResult::Ok);
        EXPECT_EQ(gotAck, "CTACK\r");
        EXPECT_EQ(out.response, Response());
        EXPECT_EQ(out.trace.texts.back(), "EOT 수신");
        ASSERT_EQ(out.trace.blocks.size(), 1u);
        EXPECT_EQ(out.trace.blocks[0], Response());
    }
}

// Every way an exchange can fail after the connection was made.
struct SFailureCase {
    const char* name;
    std::function<void(int fd)> script;
    EHostResult result;
    const char* lastTrace;  // the trace the failure ends with ("" for none after "응답 수신"/"요청 송신")
    bool responseKept;      // the caller's buffer holds the host's response afterwards
    bool ackExpected;       // the host received "CTACK\r"
};

class HostLinkFailure : public ::testing::TestWithParam<SFailureCase> {};

TEST_P(HostLinkFailure, EndsWithItsResultTraceAndBuffers)
{
    const SFailureCase& c = GetParam();
    std::string gotAfterResponse;
    CScriptedHost host([&](int fd) { c.script(fd); });
    SOutcome out;
    RunExchange(host, 400, &out);

    EXPECT_EQ(out.connect, EConnect::Connected);
    EXPECT_EQ(out.exchange, c.result);
    ASSERT_FALSE(out.trace.texts.empty());
    if (std::string(c.lastTrace).empty())
        EXPECT_EQ(out.trace.texts.back(), "요청 송신");
    else
        EXPECT_EQ(out.trace.texts.back(), c.lastTrace);
    // A failed exchange leaves the request alone; its owner decides what to do with it.
    EXPECT_EQ(out.request, Request());
    if (c.responseKept)
        EXPECT_EQ(out.response.substr(0, 66), Response().substr(0, 66));
    else
        EXPECT_EQ(out.response, std::string(kResponseLength, '.'));
    EXPECT_EQ(out.trace.Has("ACK 송신"), c.ackExpected);
}

void AnswerThen(int fd, const std::function<void(int)>& then)
{
    ReadUpTo(fd, kRequestLength, 5000);
    Send(fd, Response());
    then(fd);
}

const SFailureCase kFailureCases[] = {
    {"SendTypeNotR",
     [](int fd) {
         ReadUpTo(fd, kRequestLength, 5000);
         Send(fd, Response('S'));
         AwaitClientClose(fd);
     },
     EHostResult::Failed, "응답 수신 실패", false, false},
    {"ClosedBeforeResponse",
     [](int fd) { ReadUpTo(fd, kRequestLength, 5000); },
     EHostResult::Failed, "The connection has been closed", false, false},
    {"ClosedMidResponse",
     [](int fd) {
         ReadUpTo(fd, kRequestLength, 5000);
         Send(fd, Response().substr(0, 300));
     },
     EHostResult::Failed, "The connection has been closed", true, false},
    {"ShortHeaderThenSilence",
     [](int fd) {
         ReadUpTo(fd, kRequestLength, 5000);
         Send(fd, Response().substr(0, 65));
         AwaitClientClose(fd);
     },
     EHostResult::TimedOut, "응답 수신 실패 Timeout", false, false},
    {"NoAnswerAtAll",
     [](int fd) { AwaitClientClose(fd); },
     EHostResult::TimedOut, "", false, false},
    // The host ends its side after the response; it keeps reading, so the acknowledgement
    // never meets a reset and the link sees the close itself.
    {"ClosedAfterResponse",
     [](int fd) {
         AnswerThen(fd, [](int f) {
             ::shutdown(f, SHUT_WR);
             AwaitClientClose(f);
         });
     },
     EHostResult::Failed, "The connection has been closed", true, true},
    {"NoEndMark",
     [](int fd) { AnswerThen(fd, [](int f) { AwaitClientClose(f); }); },
     EHostResult::TimedOut, "EOT 수신 실패 Timeout ", true, true},
    {"EndMarkWithoutCarriageReturn",
     [](int fd) {
         AnswerThen(fd, [](int f) {
             ReadUpTo(f, 6, 5000);
             Send(f, "CTEOT");
             AwaitClientClose(f);
         });
     },
     EHostResult::TimedOut, "EOT 수신 실패 Timeout ", true, true},
    {"WrongEndMark",
     [](int fd) {
         AnswerThen(fd, [](int f) {
             ReadUpTo(f, 6, 5000);
             Send(f, "CTNAK\r");
             AwaitClientClose(f);
         });
     },
     EHostResult::Failed, "EOT 수신 실패", true, true},
    {"ResetAfterEndMarkRequest",
     [](int fd) {
         AnswerThen(fd, [](int f) {
             ReadUpTo(f, 6, 5000);
             Reset(f);
         });
     },
     EHostResult::Failed, "Socket error", true, true},
};

INSTANTIATE_TEST_SUITE_P(Table, HostLinkFailure, ::testing::ValuesIn(kFailureCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(HostLink, AcknowledgementRefusedByAResetKeepsTheResponse)
{
    CScriptedHost host([](int fd) {
        ReadUpTo(fd, kRequestLength, 5000);
        Send(fd, Response());
        Reset(fd); // closing now sends a reset instead of an orderly end
    });
    SOutcome out;
    RunExchange(host, 2000, &out);
    EXPECT_EQ(out.exchange, EHostResult::Failed);
    EXPECT_EQ(out.response, Response());
    // Depending on when the reset arrives the acknowledgement itself fails or the
    // end-mark read reports the broken connection; either way the trade failed.
    ASSERT_FALSE(out.trace.texts.empty());
    const std::string& last = out.trace.texts.back();
    EXPECT_TRUE(last == "ACK 송신 실패" || last == "Socket error" || last == "The connection has been closed") << last;
}

TEST(HostLink, RequestThatCannotBeSentIsReportedAndKept)
{
    std::promise<void> resetDone;
    CScriptedHost host([&](int fd) {
        Reset(fd);
        resetDone.set_value();
    });
    CRecordingTrace trace;
    CHostLink link;
    link.SetServer("127.0.0.1", host.Port());
    link.SetTrace(&trace);
    link.SetResponseWaitMs(400);
    ASSERT_EQ(link.Connect(), EConnect::Connected);
    resetDone.get_future().wait();
    host.Join();
    std::this_thread::sleep_for(50ms); // let the reset reach the client's socket
    std::string request = Request();
    std::string response(kResponseLength, '.');
    const EHostResult rc = link.Exchange(response.data(), response.size(), request.data(), request.size(), Texts());
    EXPECT_EQ(rc, EHostResult::Failed);
    EXPECT_EQ(trace.texts.back(), "요청 송신 실패");
    EXPECT_EQ(request, Request());
}

TEST(HostLink, PeerTricklingOneByteAtATimeIsCutAtThePhaseLimit)
{
    std::size_t sent = 0;
    CScriptedHost host([&](int fd) {
        ReadUpTo(fd, kRequestLength, 5000);
        const std::string response = Response();
        for (; sent < response.size(); ++sent) {
            if (CTcp::SendAll(fd, &response[sent], 1, 1000) != 1)
                break;
            pollfd p{fd, POLLIN, 0};
            if (::poll(&p, 1, 50) > 0) // the client closed: stop
                break;
        }
    });
    SOutcome out;
    RunExchange(host, 600, &out);
    EXPECT_EQ(out.exchange, EHostResult::TimedOut);
    EXPECT_EQ(out.trace.texts.back(), "응답 수신 실패 Timeout");
    EXPECT_LT(sent, kResponseLength); // the link gave up long before the whole response
}

// Responses of every length, good and bad headers, followed by the host closing.
TEST(HostLink, AnyLengthOfResponseEndsWithoutOverreadOrHang)
{
    struct SCase {
        std::size_t length;
        char sendType;
        EHostResult result;
        const char* lastTrace;
    };
    const SCase cases[] = {
        {0, 'R', EHostResult::Failed, "The connection has been closed"},
        {1, 'R', EHostResult::Failed, "The connection has been closed"},
        {6, 'R', EHostResult::Failed, "The connection has been closed"},
        {65, 'R', EHostResult::Failed, "The connection has been closed"},
        {66, 'R', EHostResult::Failed, "The connection has been closed"},
        {66, 'X', EHostResult::Failed, "응답 수신 실패"},
        {594, 'R', EHostResult::Failed, "The connection has been closed"},
        {595, 'R', EHostResult::Failed, "The connection has been closed"}, // whole, acknowledged, then closed
        // Bytes past the response in the same read are dropped: the end-mark phase then
        // sees only the close.
        {601, 'R', EHostResult::Failed, "The connection has been closed"},
        {2048, 'R', EHostResult::Failed, "The connection has been closed"},
        {5000, '\0', EHostResult::Failed, "EOT 수신 실패"},              // what one read could not take stands where the end mark belongs
        {5000, 'S', EHostResult::Failed, "응답 수신 실패"},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.length);
        CScriptedHost host([&](int fd) {
            ReadUpTo(fd, kRequestLength, 5000);
            std::string bytes = Response(c.sendType, c.length);
            if (c.sendType == '\0') // garbage: every byte value, header included
                for (std::size_t i = 0; i < bytes.size(); ++i)
                    bytes[i] = static_cast<char>(i * 7 + 3);
            if (c.sendType == '\0' && bytes.size() > 6)
                bytes[6] = 'R';
            Send(fd, bytes);
            // Take the acknowledgement, if one comes, so that closing is orderly: a whole
            // response is acknowledged (a wide margin for a loaded machine); a short one
            // never is, and the host must close before the link's 1 s phase ends.
            const bool acknowledged = c.length >= 595 && c.sendType != 'S';
            ReadUpTo(fd, 6, acknowledged ? 3000 : 300);
        });
        SOutcome out;
        RunExchange(host, 1000, &out);
        EXPECT_EQ(out.exchange, c.result);
        ASSERT_FALSE(out.trace.texts.empty());
        EXPECT_EQ(out.trace.texts.back(), c.lastTrace);
    }
}

TEST(HostLink, ResponseLengthOutsideTheReceiveBufferIsRefused)
{
    CScriptedHost host([](int fd) { AwaitClientClose(fd); });
    CHostLink link;
    link.SetServer("127.0.0.1", host.Port());
    ASSERT_EQ(link.Connect(), EConnect::Connected);
    std::string request = Request();
    std::vector<char> response(4096);
    EXPECT_EQ(link.Exchange(response.data(), 4096, request.data(), request.size(), Texts()), EHostResult::Failed);
    EXPECT_FALSE(link.IsConnected());
}

TEST(HostLink, ConnectRefusedOrUnresolvedIsMinusTwo)
{
    // A port that was just free: nothing listens there.
    int freePort;
    {
        CUniqueFd probe = CTcp::ListenLoopback(0, 1);
        freePort = CTcp::LocalPort(probe.Get());
    }
    struct SCase {
        const char* address;
        int port;
    };
    for (const SCase& c : {SCase{"127.0.0.1", freePort}, SCase{"", 10001}, SCase{"127.0.0.1", 0},
                           SCase{"127.0.0.1", 70000}, SCase{"name.invalid", 10001}}) {
        SCOPED_TRACE(c.address);
        CRecordingTrace trace;
        CHostLink link;
        link.SetServer(c.address, c.port);
        link.SetTrace(&trace);
        EXPECT_EQ(link.Connect(), EConnect::Unreachable);
        EXPECT_FALSE(link.IsConnected());
        ASSERT_FALSE(trace.texts.empty());
        EXPECT_EQ(trace.texts.back(), "서버 연결 실패");
    }
}

TEST(HostLink, ConnectionCompletedLaterThanFiveSecondsIsDropped)
{
    CScriptedHost host([](int fd) { AwaitClientClose(fd); });
    // The clock says 6 s passed between the start of the attempt and its completion.
    for (const auto& [late, expected] : {std::pair{6000, EConnect::Failed}, std::pair{5000, EConnect::Connected}}) {
        int calls = 0;
        CRecordingTrace trace;
        CHostLink link;
        link.SetServer("127.0.0.1", host.Port());
        link.SetTrace(&trace);
        link.SetClock([&calls, late = late] { return calls++ == 0 ? std::int64_t{1000} : std::int64_t{1000} + late; });
        EXPECT_EQ(link.Connect(), expected);
        EXPECT_EQ(trace.texts.back(), expected == EConnect::Connected ? "서버 연결 성공" : "서버 연결 시간 초과 (5초)");
        EXPECT_EQ(link.IsConnected(), expected == EConnect::Connected);
        link.Close();
    }
}

TEST(HostLink, ConnectAttemptThatNeverCompletesIsCutAtItsBound)
{
    // A listener whose accept queue is full drops new connection attempts unanswered.
    CUniqueFd listener = CTcp::ListenLoopback(0, 0);
    const int port = CTcp::LocalPort(listener.Get());
    std::vector<CUniqueFd> fillers;
    for (int i = 0; i < 2; ++i)
        fillers.push_back(CTcp::Connect("127.0.0.1", port, 200));
    CRecordingTrace trace;
    CHostLink link;
    link.SetServer("127.0.0.1", port);
    link.SetTrace(&trace);
    link.SetConnectBoundMs(300);
    EXPECT_EQ(link.Connect(), EConnect::Failed);
    EXPECT_FALSE(link.IsConnected());
    EXPECT_EQ(trace.texts.back(), "서버 연결 시간 초과 (5초)");
}

TEST(HostLink, AddressIsCutAtItsWidth)
{
    CHostLink link;
    const std::string longName(200, 'a');
    link.SetServer(longName.c_str(), 1);
    EXPECT_EQ(std::string(link.Address()), std::string(79, 'a'));
    link.SetServer(nullptr, 1);
    EXPECT_EQ(std::string(link.Address()), "");
}

TEST(HostLink, LinkConnectsAgainAfterAClose)
{
    for (int round = 0; round < 2; ++round) {
        CScriptedHost host([](int fd) {
            ReadUpTo(fd, kRequestLength, 5000);
            Send(fd, Response());
            ReadUpTo(fd, 6, 5000);
            Send(fd, "CTEOT\r");
            AwaitClientClose(fd);
        });
        SOutcome out;
        RunExchange(host, 2000, &out);
        EXPECT_EQ(out.exchange, EHostResult::Ok);
    }
}

// The one test that waits the real fifteen seconds of the end-mark phase.
TEST(HostLink, EndMarkThatNeverComesTimesOutAfterFifteenSeconds)
{
    CScriptedHost host([](int fd) {
        ReadUpTo(fd, kRequestLength, 5000);
        Send(fd, Response());
        ReadUpTo(fd, 6, 5000);
        AwaitClientClose(fd);
        AwaitClientClose(fd);
        AwaitClientClose(fd);
        AwaitClientClose(fd); // up to 20 s
    });
    SOutcome out;
    const auto start = std::chrono::steady_clock::now();
    RunExchange(host, CHostLink::kResponseWaitMs, &out);
    const auto seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_EQ(out.exchange, EHostResult::TimedOut);
    EXPECT_EQ(out.trace.texts.back(), "EOT 수신 실패 Timeout ");
    EXPECT_EQ(out.response, Response());
    RecordProperty("seconds", std::to_string(seconds));
    std::printf("end-mark phase ended after %.2f s\n", seconds);
}

} // namespace
