#include "agent/RequestServer.h"

#include "platform/MessagePresenter.h"
#include "platform/SecureWipe.h"
#include "platform/Tcp.h"

#include <QSocketNotifier>

#include <cerrno>
#include <cstring>
#include <string>
#include <sys/socket.h>

namespace {
constexpr std::size_t kReceiveSize = 4096;
const char* const kCaption = "RivarUVEro";
} // namespace

CRequestServer::CRequestServer(const CEngineCalls& calls, CMessagePresenter& presenter)
    : m_dispatcher(calls, presenter), m_presenter(presenter)
{
}

CRequestServer::~CRequestServer()
{
    // Notifiers go before the descriptors they watch.
    m_readNotifier.reset();
    m_acceptNotifier.reset();
}

bool CRequestServer::Start(std::uint16_t port)
{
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
        // The newest connection becomes the current one; the one it replaces is closed
        // at once, so no released connection is ever used.
        CloseConnection();
        m_connection.Reset(fd);
        ++m_generation;
        m_readNotifier = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Read);
        QObject::connect(m_readNotifier.get(), &QSocketNotifier::activated, [this] { OnReadable(); });
    }
}

void CRequestServer::CloseConnection()
{
    // The notifier may be the one whose signal is running: delete it later.
    if (m_readNotifier != nullptr) {
        m_readNotifier->setEnabled(false);
        m_readNotifier.release()->deleteLater();
    }
    if (m_connection.Valid())
        ::shutdown(m_connection.Get(), SHUT_RDWR);
    m_connection.Reset();
}

void CRequestServer::OnReadable()
{
    if (!m_connection.Valid())
        return;
    char request[kReceiveSize] = {};
    const long received = CTcp::RecvSome(m_connection.Get(), request, sizeof(request), 0);
    if (received == -2)
        return; // spurious wake-up: nothing to read yet
    if (received <= 0) {
        CloseConnection(); // the POS closed the connection, or it failed
        return;
    }
    char reply[CRequestDispatcher::kReplyAreaSize] = {};
    // While the engine runs, this connection must not be read again re-entrantly (a
    // message box spins the event loop).
    m_readNotifier->setEnabled(false);
    const std::uint64_t generation = m_generation;
    m_dispatcher.Dispatch(request, static_cast<std::size_t>(received), reply);
    // The reply goes on the connection that asked, unless a newer one replaced it meanwhile.
    const bool same = m_connection.Valid() && m_generation == generation;
    const std::size_t length = ::strnlen(reply, sizeof(reply));
    if (same && length > 0)
        CTcp::SendAll(m_connection.Get(), reply, length, kReplySendTimeoutMs);
    // Both held amounts and trade data of the POS.
    CSecureWipe::Wipe(request, sizeof(request));
    CSecureWipe::Wipe(reply, sizeof(reply));
    if (same && m_readNotifier != nullptr)
        m_readNotifier->setEnabled(true);
}
