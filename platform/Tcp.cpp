/*
 * Thin IPv4 socket calls in which every wait is a poll bounded by timeoutMs. ConnectWithin makes
 * the socket non-blocking only for the connect, then makes it blocking again. SendAll and RecvSome
 * still pass MSG_DONTWAIT on each call, so any waiting they do happens only in the bounded polls
 * between attempts.
 */
#include "platform/Tcp.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// Turns one poll result into Ready, Timeout or Error. An EINTR restarts the poll with the full
// timeoutMs, so repeated signals can stretch the total wait.
CTcp::Wait PollFor(int fd, short events, int timeoutMs)
{
    pollfd pfd{fd, events, 0};
    for (;;) {
        int rc = ::poll(&pfd, 1, timeoutMs);
        // POLLHUP counts as ready so that a peer that hung up shows up as recv returning 0;
        // POLLERR or POLLNVAL on their own give Error.
        if (rc > 0)
            return (pfd.revents & (events | POLLHUP)) ? CTcp::Wait::Ready : CTcp::Wait::Error;
        if (rc == 0)
            return CTcp::Wait::Timeout;
        if (errno != EINTR)
            return CTcp::Wait::Error;
    }
}

bool SetNonBlocking(int fd, bool on)
{
    int flags = ::fcntl(fd, F_GETFL, 0);
    if (flags < 0)
        return false;
    flags = on ? (flags | O_NONBLOCK) : (flags & ~O_NONBLOCK);
    return ::fcntl(fd, F_SETFL, flags) == 0;
}

} // namespace

CUniqueFd CTcp::ListenLoopback(std::uint16_t port, int backlog, std::string* error)
{
    CUniqueFd fd(::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
    if (!fd.Valid()) {
        if (error) *error = "create";
        return {};
    }
    int yes = 1;
    ::setsockopt(fd.Get(), SOL_SOCKET, SO_REUSEADDR, &yes, sizeof(yes));
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(port);
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::bind(fd.Get(), reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) != 0) {
        if (error) *error = "create";
        return {};
    }
    if (::listen(fd.Get(), backlog) != 0) {
        if (error) *error = "listen";
        return {};
    }
    return fd;
}

std::uint16_t CTcp::LocalPort(int fd)
{
    sockaddr_in addr{};
    socklen_t len = sizeof(addr);
    if (::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) != 0)
        return 0;
    return ntohs(addr.sin_port);
}

CUniqueFd CTcp::Connect(const std::string& host, int port, int timeoutMs)
{
    CUniqueFd fd = Stream();
    if (!fd.Valid() || !ConnectWithin(fd.Get(), host, port, timeoutMs))
        return {};
    return fd;
}

CUniqueFd CTcp::Stream()
{
    return CUniqueFd(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
}

bool CTcp::ConnectWithin(int fd, const std::string& host, int port, int timeoutMs)
{
    if (fd < 0 || port <= 0 || port > 65535 || host.empty())
        return false;
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* result = nullptr;
    const std::string service = std::to_string(port);
    // Only the first IPv4 address the lookup returns is tried.
    if (::getaddrinfo(host.c_str(), service.c_str(), &hints, &result) != 0 || result == nullptr)
        return false;
    if (!SetNonBlocking(fd, true)) {
        ::freeaddrinfo(result);
        return false;
    }
    int rc = ::connect(fd, result->ai_addr, result->ai_addrlen);
    ::freeaddrinfo(result);
    if (rc != 0) {
        // EINPROGRESS is the usual answer of a non-blocking connect; the outcome is known once the
        // socket becomes writable.
        if (errno != EINPROGRESS)
            return false;
        if (WaitWritable(fd, timeoutMs) != Wait::Ready)
            return false;
        // Writable alone does not mean connected: SO_ERROR holds the connect's result, for example
        // ECONNREFUSED when nothing listens.
        int soError = 0;
        socklen_t len = sizeof(soError);
        if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &soError, &len) != 0 || soError != 0)
            return false;
    }
    if (!SetNonBlocking(fd, false))
        return false;
    // TCP_NODELAY sends short requests such as two-byte codes at once; a failure to set it is
    // ignored.
    int yes = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof(yes));
    return true;
}

CTcp::Wait CTcp::WaitReadable(int fd, int timeoutMs) { return PollFor(fd, POLLIN, timeoutMs); }
CTcp::Wait CTcp::WaitWritable(int fd, int timeoutMs) { return PollFor(fd, POLLOUT, timeoutMs); }

std::size_t CTcp::SendAll(int fd, const void* data, std::size_t size, int timeoutMs)
{
    const char* p = static_cast<const char*>(data);
    std::size_t sent = 0;
    while (sent < size) {
        // MSG_NOSIGNAL turns a write to a closed peer into EPIPE instead of SIGPIPE; MSG_DONTWAIT
        // keeps a blocking socket from stalling past the bounded poll.
        ssize_t n = ::send(fd, p + sent, size - sent, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n > 0) {
            sent += static_cast<std::size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        // A full send buffer waits for room; a time-out or poll error ends the loop with the
        // partial count, for example 3 of 10 bytes.
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            if (WaitWritable(fd, timeoutMs) != Wait::Ready)
                break;
            continue;
        }
        break;
    }
    return sent;
}

long CTcp::RecvSome(int fd, void* data, std::size_t size, int timeoutMs)
{
    // Polling first keeps recv from blocking; a hung-up peer passes as ready and then reads 0.
    Wait w = WaitReadable(fd, timeoutMs);
    if (w == Wait::Timeout)
        return -2;
    if (w == Wait::Error)
        return -1;
    for (;;) {
        ssize_t n = ::recv(fd, data, size, MSG_DONTWAIT);
        if (n >= 0)
            return static_cast<long>(n);
        if (errno == EINTR)
            continue;
        if (errno == EAGAIN || errno == EWOULDBLOCK)
            return -2;
        return -1;
    }
}
