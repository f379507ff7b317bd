#pragma once
#include "agent/RequestDispatcher.h"
#include "platform/UniqueFd.h"

#include <cstdint>
#include <memory>

class QSocketNotifier;
class CMessagePresenter;

// The agent's POS service: one listening socket on the loopback address and one current
// connection, the newest accepted, which replaces (and closes) the one before. All
// notifications run on the thread of the Qt event loop; nothing polls on a timer.
class CRequestServer {
public:
    static constexpr int kBacklog = 5;
    static constexpr int kReplySendTimeoutMs = 5000;

    CRequestServer(const CEngineCalls& calls, CMessagePresenter& presenter);
    ~CRequestServer();
    CRequestServer(const CRequestServer&) = delete;
    CRequestServer& operator=(const CRequestServer&) = delete;

    // Opens the listening socket on `port` (0: the system chooses). Failures are shown
    // through the presenter ("Fail to create socket", "Fail to Listen Socket"); the
    // agent runs on without a server. Returns true when listening.
    bool Start(std::uint16_t port);
    std::uint16_t Port() const { return m_port; }
    bool HasConnection() const { return m_connection.Valid(); }

    // One read notification's work: receive once, dispatch, reply. Public for tests.
    void OnReadable();

private:
    void OnAccept();
    void CloseConnection();

    CRequestDispatcher m_dispatcher;
    CMessagePresenter& m_presenter;
    CUniqueFd m_listener;
    CUniqueFd m_connection;
    std::unique_ptr<QSocketNotifier> m_acceptNotifier;
    std::unique_ptr<QSocketNotifier> m_readNotifier;
    std::uint16_t m_port = 0;
    std::uint64_t m_generation = 0; // counts accepted connections
};
