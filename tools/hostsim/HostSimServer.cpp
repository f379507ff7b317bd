/*
 * Runs the simulated host's accept loop and plays one request and response exchange on each
 * accepted connection. Run accepts a connection, hands it to Serve, then shuts it down. Serve
 * reads the header, classifies it with CHostSimResponder::KindOf and reads the rest of the
 * request. It then asks the scenario for this connection's behaviour, builds the response and
 * applies the behaviour's fault: a delay, a partial or trickled send, a close or a reset, or,
 * after a full response, waiting for "CTACK\r" and answering with an end mark. ReadUpTo, Pause and
 * Hold split every wait into steps of at most kStepMs and recheck the stop flag that Run stores,
 * so they must only run from inside Run.
 */
#include "tools/hostsim/HostSimServer.h"

#include "engine/host/HostMessageLayouts.h"
#include "platform/Cp949.h"
#include "platform/Tcp.h"
#include "tools/hostsim/HostSimResponder.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <poll.h>
#include <sys/socket.h>

namespace {

// Longest single wait in any loop here. Each loop rechecks the stop flag at least this often,
// which gives five checks a second.
constexpr long kStepMs = 200;
// The acknowledgement expected after a full response, compared byte for byte. Its length without
// the terminating zero, 6 bytes, is exactly how much Serve waits for.
constexpr char kAck[] = "CTACK\r";

// Monotonic milliseconds, used only to compute deadlines, so changes to the wall clock neither
// stretch nor shorten a wait.
std::int64_t NowMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Renders received bytes for the log notes. A carriage return becomes the two characters \r, and
// any other byte below 0x20 or from 0x7F up becomes '.'. CP949 text therefore shows as dots.
std::string Printable(const std::string& bytes)
{
    std::string out;
    for (unsigned char c : bytes) {
        if (c == '\r')
            out += "\\r";
        else if (c < 0x20 || c >= 0x7F)
            out += '.';
        else
            out += static_cast<char>(c);
    }
    return out;
}

} // namespace

CHostSimServer::CHostSimServer(const CHostSimScenario& scenario, CHostSimRecorder& recorder)
    : m_scenario(scenario), m_recorder(recorder)
{
}

// Binds to the loopback address with a backlog of 16. On success it records the actual port, which
// differs from `port` when 0 asked the system to choose one.
bool CHostSimServer::Listen(std::uint16_t port, std::string* error)
{
    m_listen = CTcp::ListenLoopback(port, 16, error);
    if (!m_listen.Valid())
        return false;
    m_port = CTcp::LocalPort(m_listen.Get());
    return true;
}

// Stores the stop flag for the helpers, then polls the listener in kStepMs slices, so a set flag
// is seen within 200 ms even with no client. Connections are served one after another on this
// thread, so a slow client delays the next accept. A maxConnections of 0 means no limit.
std::size_t CHostSimServer::Run(std::size_t maxConnections, const std::atomic<bool>& stop)
{
    m_stop = &stop;
    std::size_t served = 0;
    while (!stop && (maxConnections == 0 || served < maxConnections)) {
        if (CTcp::WaitReadable(m_listen.Get(), kStepMs) != CTcp::Wait::Ready)
            continue;
        // SOCK_CLOEXEC keeps the accepted socket out of any program started by exec.
        CUniqueFd conn(::accept4(m_listen.Get(), nullptr, nullptr, SOCK_CLOEXEC));
        if (!conn.Valid()) {
            // Out of descriptors or similar: do not spin on a listener that stays readable.
            if (errno != EAGAIN && errno != EINTR && errno != ECONNABORTED)
                ::poll(nullptr, 0, static_cast<int>(kStepMs));
            continue;
        }
        // Connections are numbered from 1. That number goes to the recorder, and the number less
        // one goes to the scenario.
        ++served;
        // Serve never closes the socket itself, even where it returns early to simulate a close.
        // This shutdown ends both directions, so the client sees the end of the connection.
        Serve(conn.Get(), served);
        ::shutdown(conn.Get(), SHUT_RDWR);
    }
    return served;
}

// Collects up to n bytes before a single deadline fixed at the start, so the waitMs budget is
// shared by all partial reads rather than renewed for each. Each receive asks only for what is
// still missing and waits at most one step, so the stop flag is rechecked. A result of -2 is
// treated as "nothing yet" and retried; any other result of zero or less is treated as the peer
// gone.
std::string CHostSimServer::ReadUpTo(int fd, std::size_t n, long waitMs, bool* closed)
{
    std::string got;
    *closed = false;
    const std::int64_t end = NowMs() + waitMs;
    char buffer[4096];
    // When the stop flag is set, it returns what it has at once and leaves closed false.
    while (got.size() < n && !*m_stop) {
        const std::int64_t left = end - NowMs();
        if (left <= 0)
            break;
        const long r = CTcp::RecvSome(fd, buffer, std::min(sizeof(buffer), n - got.size()),
                                      static_cast<int>(std::min<std::int64_t>(left, kStepMs)));
        if (r == -2)
            continue;
        if (r <= 0) {
            *closed = true;
            break;
        }
        got.append(buffer, static_cast<std::size_t>(r));
    }
    return got;
}

// Waits out ms in steps while watching the socket. It returns true when the time runs out or the
// client has sent data, and false when the client closed or failed, or when the stop flag ended
// the wait.
bool CHostSimServer::Pause(int fd, long ms)
{
    const std::int64_t end = NowMs() + ms;
    while (!*m_stop) {
        const std::int64_t left = end - NowMs();
        if (left <= 0)
            return true;
        pollfd p{fd, POLLIN, 0};
        const int rc = ::poll(&p, 1, static_cast<int>(std::min<std::int64_t>(left, kStepMs)));
        if (rc > 0) {
            char c;
            // MSG_PEEK tells data (n > 0) apart from end of stream (n == 0) without consuming the
            // byte, so a later ReadUpTo still sees it. EAGAIN and EINTR just loop again.
            const ssize_t n = ::recv(fd, &c, 1, MSG_PEEK | MSG_DONTWAIT);
            if (n <= 0 && !(n < 0 && (errno == EAGAIN || errno == EINTR)))
                return false; // the client has gone
            if (n > 0)
                return true;  // the client sent something: stop pausing, let the caller read it
        }
    }
    return false;
}

// Reads whatever arrives for up to ms, at most 64 KiB, and logs it as an "extra" event. It then
// notes whether the client closed or the time ran out. Run's shutdown follows once Serve returns.
void CHostSimServer::Hold(int fd, std::size_t connection, long ms)
{
    bool closed = false;
    const std::string extra = ReadUpTo(fd, 65536, ms, &closed);
    if (!extra.empty())
        m_recorder.Event(connection, "extra", extra);
    m_recorder.Note(connection, closed ? "client closed" : "connection dropped after holding it");
}

void CHostSimServer::Serve(int fd, std::size_t connection)
{
    bool closed = false;
    // Only the header length is read first, because KindOf decides the request kind, and so the
    // full length, from these bytes. A requestLength of 0 marks a kind it does not know.
    std::string request = ReadUpTo(fd, CHostMessageLayouts::kHeaderLength, m_receiveWaitMs, &closed);
    const CHostSimResponder::SKind kind = CHostSimResponder::KindOf(request);
    if (kind.requestLength == 0) {
        // Not a request this host knows: take what else comes at once and hang up.
        if (!closed && !request.empty())
            request += ReadUpTo(fd, 65536, 500, &closed);
        m_recorder.Event(connection, "request", request);
        m_recorder.Note(connection, "unknown request of " + std::to_string(request.size()) + " bytes: closing");
        return;
    }
    if (!closed)
        request += ReadUpTo(fd, kind.requestLength - request.size(), m_receiveWaitMs, &closed);
    m_recorder.Event(connection, "request", request);

    constexpr const CWireLayout& header = CHostMessageLayouts::kRequestHeader;
    // These header fields are read only for the log note; TermID has its padding blanks removed.
    const std::string service(header.Read(request, header.At("SvcType")));
    const std::string type(header.Read(request, header.At("TrdType")));
    const std::string termId(CWireLayout::TrimBlanks(header.Read(request, header.At("TermID"))));
    m_recorder.Note(connection, std::string(kind.name) + " request " + service + " " + type + ", terminal " + termId +
                                    ", " + std::to_string(request.size()) + " bytes");
    // An incomplete request is logged, then dropped without any response.
    if (request.size() < kind.requestLength) {
        m_recorder.Note(connection, "request incomplete: closing");
        return;
    }

    // The scenario chooses the behaviour by zero-based connection index and trade type.
    SHostSimBehaviour behaviour = m_scenario.Resolve(connection - 1, type);
    // Only responses laid out as kTmsResponse get the file server's details, and only once a file
    // server port was set. emplace keeps any value the scenario's fields already hold, which is
    // how a scenario overrides these.
    if (kind.response == &CHostMessageLayouts::kTmsResponse && m_fileServerPort != 0) {
        const SHostSimFileSettings& files = m_scenario.FileServer();
        behaviour.fields.emplace("FtpPort", std::to_string(m_fileServerPort));
        behaviour.fields.emplace("FtpUser", files.user);
        behaviour.fields.emplace("FtpPassword", files.password);
        behaviour.fields.emplace("FileName", files.file);
    }
    const std::string response = CHostSimResponder::Build(request, behaviour, connection);
    // cut is where the partial-send faults stop. It is cutAt when that is not negative, capped at
    // the response length, and otherwise half the response. For example, a 300-byte response sends
    // 150 bytes with cutAt -1 and all 300 with cutAt 1000.
    const std::size_t cut = behaviour.cutAt >= 0 ? std::min<std::size_t>(behaviour.cutAt, response.size())
                                                 : response.size() / 2;
    m_recorder.Note(connection, std::string("answer ") + behaviour.answer + ", fault " +
                                    SHostSimBehaviour::FaultName(behaviour.fault) + ", " +
                                    std::to_string(response.size()) + "-byte response");

    // The delay comes before any fault, so even CloseBeforeResponse waits first. A client that
    // closes during the delay ends the transaction.
    if (behaviour.delayMs > 0 && !Pause(fd, behaviour.delayMs)) {
        m_recorder.Note(connection, "client closed while the host was thinking");
        return;
    }
    switch (behaviour.fault) {
    case EHostSimFault::CloseBeforeResponse:
        m_recorder.Note(connection, "closing before the response");
        return;
    case EHostSimFault::Silent:
        Hold(fd, connection, behaviour.holdMs);
        return;
    // Returning here leaves Run's shutdown to end the connection right after the partial send.
    case EHostSimFault::CloseMidResponse:
        CTcp::SendAll(fd, response.data(), cut, 5000);
        m_recorder.Note(connection, "closing after " + std::to_string(cut) + " bytes of the response");
        return;
    // Unlike CloseMidResponse, this keeps the connection open, so the client has to give up on its
    // own.
    case EHostSimFault::ShortResponse:
        CTcp::SendAll(fd, response.data(), cut, 5000);
        Hold(fd, connection, behaviour.holdMs);
        return;
    // Sends one byte at a time with a pause after each, including after the last byte. A failed
    // send or a client close stops it.
    case EHostSimFault::Trickle:
        for (std::size_t i = 0; i < response.size(); ++i) {
            if (CTcp::SendAll(fd, &response[i], 1, 5000) != 1 || !Pause(fd, behaviour.trickleMs)) {
                m_recorder.Note(connection, "client left after " + std::to_string(i + 1) + " trickled bytes");
                return;
            }
        }
        break;
    // Every other fault sends the whole response; the faults that remain act after it has been
    // sent.
    default:
        if (CTcp::SendAll(fd, response.data(), response.size(), 5000) != response.size()) {
            m_recorder.Note(connection, "response could not be sent whole");
            return;
        }
        break;
    }
    if (behaviour.fault == EHostSimFault::CloseAfterResponse) {
        m_recorder.Note(connection, "closing right after the response");
        return;
    }
    if (behaviour.fault == EHostSimFault::ResetAfterResponse) {
        // SO_LINGER on with a zero timeout makes closing the socket abort the connection with a
        // reset instead of a graceful close.
        linger l{1, 0};
        ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &l, sizeof(l));
        m_recorder.Note(connection, "resetting the connection after the response");
        return;
    }

    // Waits for exactly the six acknowledgement bytes. Anything else, including a partial
    // acknowledgement, fails the comparison below.
    const std::string ack = ReadUpTo(fd, sizeof(kAck) - 1, m_receiveWaitMs, &closed);
    if (!ack.empty())
        m_recorder.Event(connection, "ack", ack);
    m_recorder.Note(connection, ack.empty() ? "no acknowledgement" : "got \"" + Printable(ack) + "\"");
    // Without the exact acknowledgement no end mark is sent. The connection is held up to holdMs
    // unless the client already closed.
    if (ack != kAck) {
        if (!closed)
            Hold(fd, connection, behaviour.holdMs);
        return;
    }
    // A client that closes during this delay ends the transaction without an end mark.
    if (behaviour.endMarkDelayMs > 0 && !Pause(fd, behaviour.endMarkDelayMs))
        return;
    std::string endMark;
    // The end-mark faults change only this step; every other fault that reaches this point sends
    // the normal "CTEOT\r".
    switch (behaviour.fault) {
    case EHostSimFault::NoEndMark:
        break;
    case EHostSimFault::EndMarkWithoutCr:
        endMark = "CTEOT";
        break;
    case EHostSimFault::WrongEndMark:
        endMark = "CTNAK\r";
        break;
    default:
        endMark = "CTEOT\r";
        break;
    }
    if (!endMark.empty()) {
        CTcp::SendAll(fd, endMark.data(), endMark.size(), 5000);
        m_recorder.Note(connection, "sent \"" + Printable(endMark) + "\"");
    }
    // After the normal end mark the host waits at most 2 s for the client to close. After a
    // missing or altered one it waits holdMs.
    Hold(fd, connection, endMark == "CTEOT\r" ? 2000 : behaviour.holdMs);
}
