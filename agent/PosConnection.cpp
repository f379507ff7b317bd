/*
 * Wraps one accepted POS socket with a read notifier and offers checks on the peer's state.
 */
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
    // Pausing first stops the notifier from reporting the shutdown as readable.
    connection->Pause();
    ::shutdown(connection->Fd(), SHUT_RDWR);
    connection.release()->deleteLater();
}

bool CPosConnection::PeerStoppedSending() const
{
    pollfd watch{Fd(), POLLRDHUP, 0};
    // A zero timeout only samples the state, and no event or a poll error reads as still sending.
    if (::poll(&watch, 1, 0) <= 0)
        return false;
    return (watch.revents & (POLLRDHUP | POLLHUP | POLLERR | POLLNVAL)) != 0;
}

bool CPosConnection::AwaitReset(int ms) const
{
    // No events asked for: only a hang-up or an error ends the wait early.
    pollfd watch{Fd(), 0, 0};
    return ::poll(&watch, 1, ms) > 0 && (watch.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0;
}
