#pragma once
#include "platform/UniqueFd.h"
#include "tools/hostsim/HostSimRecorder.h"
#include "tools/hostsim/HostSimScenario.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>

// The simulated host: listens on 127.0.0.1 only and serves one connection at a time,
// as the terminal makes them (one transaction per connection). Every wait is bounded
// and checks the stop flag at least five times a second.
class CHostSimServer {
public:
    CHostSimServer(const CHostSimScenario& scenario, CHostSimRecorder& recorder);

    // 0 lets the system choose the port.
    bool Listen(std::uint16_t port, std::string* error);
    std::uint16_t Port() const { return m_port; }

    // Serves connections until `stop` is set or, when maxConnections > 0, that many
    // were served. Returns the number served.
    std::size_t Run(std::size_t maxConnections, const std::atomic<bool>& stop);

    // The file server the firmware information answers name (its port and the scenario's
    // user, password and file), unless the scenario's fields say otherwise.
    void SetFileServer(std::uint16_t port) { m_fileServerPort = port; }

    // How long the host waits for a request or an acknowledgement to arrive.
    void SetReceiveWaitMs(int ms) { m_receiveWaitMs = ms; }

private:
    void Serve(int fd, std::size_t connection);
    // Reads up to n bytes within waitMs; fewer when the peer closes or the time is up.
    std::string ReadUpTo(int fd, std::size_t n, long waitMs, bool* closed);
    // Sleeps up to ms, ending early when the peer closes (returns false then).
    bool Pause(int fd, long ms);
    // Keeps the connection until the peer closes, at most ms; records anything that arrives.
    void Hold(int fd, std::size_t connection, long ms);

    const CHostSimScenario& m_scenario;
    CHostSimRecorder& m_recorder;
    const std::atomic<bool>* m_stop = nullptr;
    CUniqueFd m_listen;
    std::uint16_t m_port = 0;
    int m_receiveWaitMs = 20000;
    std::uint16_t m_fileServerPort = 0;
};
