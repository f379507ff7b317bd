#include "agent/PosConnection.h"

#include <poll.h>
#include <sys/socket.h>

CPosConnection::CPosConnection(int fd, std::function<void()> onReadable)
    : m_fd(fd), m_notifier(fd, QSocketNotifier::Read)
{
    QObject::connect(&m_notifier, &QSocketNotifier::activated, this, [read = std::move(onReadable)] { read(); });
}

void CPosConnection::Release(std::unique_ptr<CPosConnection> connection)
{
    if (connection == nullptr)
        return;
    connection->Pause();
    ::shutdown(connection->Fd(), SHUT_RDWR);
    connection.release()->deleteLater();
}

bool CPosConnection::PeerClosed() const
{
    pollfd watch{Fd(), POLLRDHUP, 0};
    if (::poll(&watch, 1, 0) <= 0)
        return false;
    return (watch.revents & (POLLRDHUP | POLLHUP | POLLERR | POLLNVAL)) != 0;
}
