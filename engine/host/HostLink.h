#pragma once
#include "engine/host/HostMessageLayouts.h"
#include "engine/host/HostResult.h"
#include "engine/host/HostTrace.h"
#include "platform/UniqueFd.h"

#include <cstddef>
#include <cstdint>
#include <functional>

// The engine's TCP client for the host. One connection carries one transaction:
// SetServer, SetTrace, Connect, then Exchange (send the request, take the fixed-length
// response, send "CTACK\r", wait for "CTEOT\r"); every Exchange return closes the
// connection. The link knows only the response's send-type byte and the lengths.
class CHostLink {
public:
    static constexpr int kResponseWaitMs = 15000;   // bounds each receive phase
    static constexpr int kConnectRuleMs = 5000;     // a connection that took longer is dropped
    static constexpr int kConnectBoundMs = 10000;   // the connect attempt itself never takes longer
    static constexpr std::size_t kAddressMax = 79;
    static constexpr std::size_t kReceiveBufferSize = 2048;
    // A response is looked at once the whole header and one more byte are in.
    static constexpr std::size_t kResponseCheckBytes = CHostMessageLayouts::kHeaderLength + 1;
    static constexpr std::size_t kSendTypeOffset = CHostMessageLayouts::kResponseHeader.At("SndType").offset;
    static constexpr char kAck[] = "CTACK\r";
    static constexpr char kEndMark[] = "CTEOT\r";
    static constexpr std::size_t kMarkLength = 6;

    // Milliseconds from an arbitrary start; monotonic, so a clock change never ends a wait.
    using Clock = std::function<std::int64_t()>;

    // What Connect() ended with; callers treat both failures alike.
    enum class EConnect : int {
        Connected = 0,
        Failed = -1,       // no socket, or the connection took too long
        Unreachable = -2,  // refused, unreachable, or the name did not resolve
    };

    CHostLink();
    ~CHostLink();
    CHostLink(const CHostLink&) = delete;
    CHostLink& operator=(const CHostLink&) = delete;

    // Copies at most kAddressMax characters of the address; a null address counts as empty.
    void SetServer(const char* address, int port);
    void SetTrace(CHostTrace* trace);
    CHostTrace* Trace() const { return m_trace; }

    EConnect Connect();

    // Ok complete (the request buffer is then wiped), Failed, or TimedOut. Always
    // closes. A response whose header passed the send-type check stays in `response`
    // even when a later step fails. responseLength must lie in [66, 2048].
    EHostResult Exchange(char* response, std::size_t responseLength, char* request, std::size_t requestLength,
                         const SHostTraceTexts& texts);

    bool IsConnected() const { return m_socket.Valid(); }
    // Whether the last Exchange took a response (its header passed the send-type check).
    bool ResponseTaken() const { return m_responseTaken; }
    void Close();

    // For tests: shorter waits and a controllable clock.
    void SetResponseWaitMs(int ms) { m_responseWaitMs = ms; }
    int ResponseWaitMs() const { return m_responseWaitMs; }
    void SetConnectBoundMs(int ms) { m_connectBoundMs = ms; }
    void SetClock(Clock clock);

    const char* Address() const { return m_address; }
    int Port() const { return m_port; }

private:
    enum class Phase { Response, EndMark };

    EHostResult ReceivePhase(Phase phase, char* response, std::size_t responseLength, const SHostTraceTexts& texts);
    EConnect ConnectSocket(const void* address, std::size_t addressSize, std::int64_t start);
    void TraceText(const std::string& text) const;
    void TraceUtf8(const char* utf8) const;

    CHostTrace* m_trace = nullptr;
    char m_address[kAddressMax + 1] = {};
    int m_port = 0;
    int m_responseWaitMs = kResponseWaitMs;
    int m_connectBoundMs = kConnectBoundMs;
    Clock m_clock;
    CUniqueFd m_socket;
    bool m_responseTaken = false;
};
