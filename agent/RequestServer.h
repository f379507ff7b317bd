#pragma once
#include "agent/LostReplyKeeper.h"
#include "agent/RequestDispatcher.h"
#include "platform/Clock.h"
#include "platform/UniqueFd.h"

#include <QTimer>

#include <cstdint>
#include <memory>

class CMessagePresenter;
class CPosConnection;
class QSocketNotifier;

// The agent's POS service: one listening socket on the loopback address and one current
// connection, the newest accepted, which replaces (and closes) the one before. All
// notifications run on the thread of the Qt event loop; nothing polls on a timer.
//
// Requests are handled strictly one at a time. A message box or customer window runs a
// nested event loop while the engine works: connections are still accepted then, but no
// connection is read until the engine call has returned. A connection replaced while its
// own request is inside the engine gets that request's reply first, then it is closed.
//
// A reply counts as delivered when it was sent whole to the connection that asked and
// the POS had not closed that connection by then (a POS that only stopped sending still
// reads). An accepted approval or cancel that was not delivered is kept, and the POS's
// identical retry gets it without a second charge (CLostReplyKeeper).
class CRequestServer {
public:
    static constexpr int kBacklog = 5;
    static constexpr int kReplySendTimeoutMs = 5000;
    // How long a reply sent to a POS that stopped sending waits for the reset that shows
    // the POS had closed the connection (the POS is on this machine).
    static constexpr int kClosedPeerResetWaitMs = 200;

    CRequestServer(const CEngineCalls& calls, CMessagePresenter& presenter);
    // The same with another clock for the kept replies' window (tests move time).
    CRequestServer(const CEngineCalls& calls, CMessagePresenter& presenter, const CClock& clock);
    ~CRequestServer();
    CRequestServer(const CRequestServer&) = delete;
    CRequestServer& operator=(const CRequestServer&) = delete;

    // Takes up a reply kept before a restart, then opens the listening socket on `port`
    // (0: the system chooses). Failures are shown through the presenter ("Fail to create
    // socket", "Fail to Listen Socket"); the agent runs on without a server. Returns true
    // when listening.
    bool Start(std::uint16_t port);
    std::uint16_t Port() const { return m_port; }
    bool HasConnection() const { return m_current != nullptr; }

private:
    void OnAccept();
    // One read notification's work: receive once, dispatch, reply.
    void OnReadable();
    void Replace(std::unique_ptr<CPosConnection> newest);
    // Sends the reply to the connection that asked; true when it went out whole and the
    // POS had not closed the connection.
    bool Deliver(const char* reply, std::size_t length);
    // Sets the timer that drops the kept reply when its window ends.
    void WatchKeptReply();

    CRequestDispatcher m_dispatcher;
    CMessagePresenter& m_presenter;
    CLostReplyKeeper m_keeper;
    QTimer m_keptReplyTimer;
    CUniqueFd m_listener;
    std::unique_ptr<QSocketNotifier> m_acceptNotifier;
    std::unique_ptr<CPosConnection> m_current;
    // While a request is inside the engine: the connection that sent it, and, once a newer
    // connection has replaced it, that connection kept until its reply has gone out.
    CPosConnection* m_asking = nullptr;
    std::unique_ptr<CPosConnection> m_replacedWhileAsking;
    std::uint16_t m_port = 0;
};
