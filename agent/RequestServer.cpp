#include "agent/RequestServer.h"

#include "agent/PosConnection.h"
#include "engine/windows/MessagePresenter.h"
#include "platform/SecureWipe.h"
#include "platform/Tcp.h"

#include <QSocketNotifier>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <sys/socket.h>
#include <utility>

namespace {
constexpr std::size_t kReceiveSize = 4096;
const char* const kCaption = "RivarUVEro";
} // namespace

CRequestServer::CRequestServer(const CEngineCalls& calls, CMessagePresenter& presenter)
    : CRequestServer(calls, presenter, CClock::System())
{
}

CRequestServer::CRequestServer(const CEngineCalls& calls, CMessagePresenter& presenter, const CClock& clock)
    : m_dispatcher(calls, presenter), m_presenter(presenter),
      m_keeper(clock, CLostReplyStore::DefaultFile().parent_path())
{
    m_keptReplyTimer.setSingleShot(true);
    QObject::connect(&m_keptReplyTimer, &QTimer::timeout, [this] {
        m_keeper.DropIfExpired();
        WatchKeptReply();
    });
}

CRequestServer::~CRequestServer() = default;

bool CRequestServer::Start(std::uint16_t port)
{
    m_keeper.Load();
    WatchKeptReply();
    std::string failedStep;
    m_listener = CTcp::ListenLoopback(port, kBacklog, &failedStep);
    if (!m_listener.Valid()) {
        // A socket that could not be made cannot listen either: both messages, in turn.
        if (failedStep == "create")
            m_presenter.Show("Fail to create socket", kCaption);
        m_presenter.Show("Fail to Listen Socket", kCaption);
        return false;
    }
    m_port = CTcp::LocalPort(m_listener.Get());
    m_acceptNotifier = std::make_unique<QSocketNotifier>(m_listener.Get(), QSocketNotifier::Read);
    QObject::connect(m_acceptNotifier.get(), &QSocketNotifier::activated, [this] { OnAccept(); });
    return true;
}

void CRequestServer::OnAccept()
{
    for (;;) {
        int fd = ::accept4(m_listener.Get(), nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) {
            if (errno == EINTR)
                continue;
            return; // nothing pending (EAGAIN) or a transient accept error
        }
        auto newest = std::make_unique<CPosConnection>(fd, [this] { OnReadable(); });
        // Its bytes wait until the engine call in progress has returned.
        if (m_asking != nullptr)
            newest->Pause();
        Replace(std::move(newest));
    }
}

void CRequestServer::Replace(std::unique_ptr<CPosConnection> newest)
{
    std::unique_ptr<CPosConnection> previous = std::exchange(m_current, std::move(newest));
    if (previous == nullptr)
        return;
    // Closing the connection whose request is inside the engine would throw its reply
    // away (an approved sale the POS would believe failed): it is closed after the reply.
    if (previous.get() == m_asking) {
        m_replacedWhileAsking = std::move(previous);
        return;
    }
    CPosConnection::Release(std::move(previous));
}

void CRequestServer::OnReadable()
{
    // The engine is not re-entrant and the dispatcher's buffers are shared.
    if (m_current == nullptr || m_asking != nullptr)
        return;
    char request[kReceiveSize] = {};
    const long received = CTcp::RecvSome(m_current->Fd(), request, sizeof(request), 0);
    if (received == -2)
        return; // spurious wake-up: nothing to read yet
    if (received <= 0) {
        CPosConnection::Release(std::move(m_current)); // the POS closed the connection, or it failed
        return;
    }
    char reply[CRequestDispatcher::kReplyAreaSize] = {};
    m_asking = m_current.get();
    m_asking->Pause();
    const std::string_view asked(request, static_cast<std::size_t>(received));
    // The retry of a sale whose reply was lost is answered without charging again.
    if (!m_keeper.GiveBack(asked, reply, sizeof(reply)))
        m_dispatcher.Dispatch(request, asked.size(), reply);
    const std::size_t length = ::strnlen(reply, sizeof(reply));
    if (length > 0 && !Deliver(reply, length))
        m_keeper.KeepUndelivered(asked, std::string_view(reply, length));
    WatchKeptReply();
    // Both held amounts and trade data of the POS.
    CSecureWipe::Wipe(request, sizeof(request));
    CSecureWipe::Wipe(reply, sizeof(reply));
    m_asking = nullptr;
    CPosConnection::Release(std::move(m_replacedWhileAsking));
    // The current connection, the one that asked or a newer one whose bytes have waited,
    // is read again; pending bytes raise the notification at once.
    if (m_current != nullptr)
        m_current->Resume();
}

bool CRequestServer::Deliver(const char* reply, std::size_t length)
{
    // The reply goes to the connection that asked, even when a newer one replaced it.
    const bool peerStopped = m_asking->PeerStoppedSending();
    if (CTcp::SendAll(m_asking->Fd(), reply, length, kReplySendTimeoutMs) != length)
        return false;
    // A POS that only stopped sending still reads its reply. One that closed the
    // connection never will, though the send seemed to work: its system answers the
    // reply with a reset, on this machine at once.
    return !peerStopped || !m_asking->AwaitReset(kClosedPeerResetWaitMs);
}

void CRequestServer::WatchKeptReply()
{
    const std::optional<std::chrono::milliseconds> left = m_keeper.TimeLeft();
    if (!left) {
        m_keptReplyTimer.stop();
        return;
    }
    // The window is read afresh when the timer fires; at least a second apart.
    constexpr std::chrono::milliseconds kLeast{1000};
    constexpr std::chrono::milliseconds kMost{std::chrono::hours(24)};
    m_keptReplyTimer.start(std::clamp(*left, kLeast, kMost));
}
