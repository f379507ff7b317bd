#include "engine/host/HostLink.h"

#include "platform/Cp949.h"
#include "platform/SecureWipe.h"
#include "platform/Tcp.h"
#include "platform/WipedBuffer.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

std::int64_t SteadyNowMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// The peer's address: a dotted IPv4 address first, a host name otherwise.
bool ResolveIpv4(const char* address, int port, sockaddr_in* out)
{
    if (port <= 0 || port > 65535 || address[0] == '\0')
        return false;
    std::memset(out, 0, sizeof(*out));
    out->sin_family = AF_INET;
    out->sin_port = htons(static_cast<std::uint16_t>(port));
    if (::inet_pton(AF_INET, address, &out->sin_addr) == 1)
        return true;
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* result = nullptr;
    if (::getaddrinfo(address, nullptr, &hints, &result) != 0 || result == nullptr)
        return false;
    out->sin_addr = reinterpret_cast<const sockaddr_in*>(result->ai_addr)->sin_addr;
    ::freeaddrinfo(result);
    return true;
}

} // namespace

CHostLink::CHostLink() : m_clock(SteadyNowMs) {}

CHostLink::~CHostLink() { Close(); }

void CHostLink::SetServer(const char* address, int port)
{
    std::memset(m_address, 0, sizeof(m_address));
    if (address != nullptr)
        std::strncpy(m_address, address, kAddressMax);
    m_port = port;
}

void CHostLink::SetTrace(CHostTrace* trace) { m_trace = trace; }

void CHostLink::SetClock(Clock clock) { m_clock = clock ? std::move(clock) : Clock(SteadyNowMs); }

void CHostLink::TraceText(const std::string& text) const
{
    if (m_trace != nullptr)
        m_trace->Text(text);
}

void CHostLink::TraceUtf8(const char* utf8) const { TraceText(CCp949::FromUtf8(utf8)); }

void CHostLink::Close()
{
    if (!m_socket.Valid())
        return;
    ::shutdown(m_socket.Get(), SHUT_WR);
    m_socket.Reset();
}

CHostLink::EConnect CHostLink::Connect()
{
    Close();
    m_responseTaken = false;
    const std::int64_t start = m_clock();
    m_socket = CUniqueFd(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (!m_socket.Valid()) {
        TraceUtf8("소켓 생성 실패 확인");
        return EConnect::Failed;
    }
    char setting[160];
    std::snprintf(setting, sizeof(setting), "서버 설정[ %s : %d ]", m_address, m_port);
    TraceUtf8(setting);

    sockaddr_in peer{};
    if (!ResolveIpv4(m_address, m_port, &peer)) {
        TraceUtf8("서버 연결 실패");
        Close();
        return EConnect::Unreachable;
    }
    return ConnectSocket(&peer, sizeof(peer), start);
}

CHostLink::EConnect CHostLink::ConnectSocket(const void* address, std::size_t addressSize, std::int64_t start)
{
    const int fd = m_socket.Get();
    const int flags = ::fcntl(fd, F_GETFL, 0);
    if (flags < 0 || ::fcntl(fd, F_SETFL, flags | O_NONBLOCK) != 0) {
        TraceUtf8("소켓 생성 실패 확인");
        Close();
        return EConnect::Failed;
    }
    // The attempt is bounded so that an unreachable host never holds a trade for the
    // system's default of minutes; the bound is longer than the rule checked below.
    int rc = ::connect(fd, static_cast<const sockaddr*>(address), static_cast<socklen_t>(addressSize));
    if (rc != 0 && errno != EINPROGRESS) {
        TraceUtf8("서버 연결 실패");
        Close();
        return EConnect::Unreachable;
    }
    if (rc != 0) {
        const std::int64_t left = m_connectBoundMs - (m_clock() - start);
        if (CTcp::WaitWritable(fd, static_cast<int>(std::max<std::int64_t>(left, 1))) == CTcp::Wait::Timeout) {
            TraceUtf8("서버 연결 시간 초과 (5초)");
            Close();
            return EConnect::Failed;
        }
        int soError = 0;
        socklen_t len = sizeof(soError);
        if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &soError, &len) != 0 || soError != 0) {
            TraceUtf8("서버 연결 실패");
            Close();
            return EConnect::Unreachable;
        }
    }
    ::fcntl(fd, F_SETFL, flags);
    int yes = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof(yes));

    TraceUtf8("서버 연결 성공");
    if (m_clock() - start > kConnectRuleMs) {
        TraceUtf8("서버 연결 시간 초과 (5초)");
        Close();
        return EConnect::Failed;
    }
    return EConnect::Connected;
}

EHostResult CHostLink::Exchange(char* response, std::size_t responseLength, char* request, std::size_t requestLength,
                        const SHostTraceTexts& texts)
{
    m_responseTaken = false;
    if (!m_socket.Valid() || response == nullptr || request == nullptr || requestLength == 0
        || responseLength < kResponseCheckBytes || responseLength > kReceiveBufferSize) {
        TraceText(texts[SHostTraceTexts::kRequestNotSent]);
        Close();
        return EHostResult::Failed;
    }

    // Send request.
    if (CTcp::SendAll(m_socket.Get(), request, requestLength, m_responseWaitMs) < requestLength) {
        TraceText(texts[SHostTraceTexts::kRequestNotSent]);
        Close();
        return EHostResult::Failed;
    }
    TraceText(texts[SHostTraceTexts::kRequestSent]);

    // Await response, response taken.
    EHostResult rc = ReceivePhase(Phase::Response, response, responseLength, texts);
    if (rc != EHostResult::Ok)
        return rc;

    // Send acknowledgement.
    if (CTcp::SendAll(m_socket.Get(), kAck, kMarkLength, m_responseWaitMs) < kMarkLength) {
        TraceText(texts[SHostTraceTexts::kAckNotSent]);
        Close();
        return EHostResult::Failed;
    }
    TraceText(texts[SHostTraceTexts::kAckSent]);

    // Await end mark.
    rc = ReceivePhase(Phase::EndMark, nullptr, 0, texts);
    if (rc != EHostResult::Ok)
        return rc;

    Close();
    CSecureWipe::Wipe(request, requestLength);
    return EHostResult::Ok;
}

// One receive phase, with a fresh buffer. Each read takes whatever the socket holds, up
// to the room left in the buffer: bytes that arrive together with the response belong to
// the response phase and go when it ends, so the end mark is looked for only in what
// comes after the acknowledgement. Each wait is bounded by what is left of the phase, so
// a peer that trickles bytes cannot stretch the phase past its limit.
EHostResult CHostLink::ReceivePhase(Phase phase, char* response, std::size_t responseLength, const SHostTraceTexts& texts)
{
    const bool awaitResponse = phase == Phase::Response;
    const std::size_t target = awaitResponse ? responseLength : kMarkLength;
    const SHostTraceTexts::Slot timeoutSlot =
        awaitResponse ? SHostTraceTexts::kResponseTimeout : SHostTraceTexts::kEndMarkTimeout;

    CWipedBuffer<kReceiveBufferSize> received;
    char* const buffer = received.data();

    std::size_t count = 0;
    bool taken = false;
    const std::int64_t phaseStart = m_clock();
    while (count < target) {
        const std::int64_t elapsed = m_clock() - phaseStart;
        if (elapsed > m_responseWaitMs) {
            TraceText(texts[timeoutSlot]);
            Close();
            return EHostResult::TimedOut;
        }
        const int waitMs = static_cast<int>(std::max<std::int64_t>(m_responseWaitMs - elapsed, 1));
        const CTcp::Wait wait = CTcp::WaitReadable(m_socket.Get(), waitMs);
        if (wait == CTcp::Wait::Timeout) {
            // The wait covered the rest of the phase. Nothing at all in a whole wait is reported only in the end-mark phase.
            if (!awaitResponse || count > 0)
                TraceText(texts[timeoutSlot]);
            Close();
            return EHostResult::TimedOut;
        }
        // A failed wait counts as readable: the read below tells what happened.
        const ssize_t n = ::recv(m_socket.Get(), buffer + count, received.size() - count, MSG_DONTWAIT);
        if (n == 0) {
            TraceText(texts[SHostTraceTexts::kPeerClosed]);
            Close();
            return EHostResult::Failed;
        }
        if (n < 0) {
            if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)
                continue;
            TraceText(texts[SHostTraceTexts::kSocketError]);
            Close();
            return EHostResult::Failed;
        }
        count += static_cast<std::size_t>(n);

        if (!awaitResponse) {
            if (count >= kMarkLength) {
                if (std::memcmp(buffer, kEndMark, kMarkLength) == 0) {
                    TraceText(texts[SHostTraceTexts::kEndMarkReceived]);
                    return EHostResult::Ok;
                }
                TraceText(texts[SHostTraceTexts::kEndMarkWrong]);
                Close();
                return EHostResult::Failed;
            }
            continue;
        }
        if (!taken && count >= kResponseCheckBytes) {
            if (buffer[kSendTypeOffset] != 'R') {
                TraceText(texts[SHostTraceTexts::kResponseRejected]);
                Close();
                return EHostResult::Failed;
            }
            // Taken: the caller keeps what arrived so far even if a later step fails.
            std::memcpy(response, buffer, responseLength);
            taken = true;
            m_responseTaken = true;
            TraceText(texts[SHostTraceTexts::kResponseTaken]);
        }
    }
    if (!awaitResponse)
        return EHostResult::Failed; // not reached: the end mark is decided inside the loop
    // All of the response is in: hand the whole of it over.
    std::memcpy(response, buffer, responseLength);
    if (m_trace != nullptr)
        m_trace->Block(response, responseLength);
    return EHostResult::Ok;
}
