/*
 * Drives a termios serial port through opening with exclusive locking, raw setup, bounded waits
 * and reads, and writes of up to kMaxPieces pieces sent as one unit. Each call records its result
 * in m_lastError through Fail(), which also returns it, so callers may use either. Open() must
 * succeed first; on a closed port the other operations fail with EBADF. Deadlines use the steady
 * clock, so wall-clock changes do not stretch a wait.
 */
#include "platform/SerialDevice.h"

#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/uio.h>
#include <termios.h>
#include <unistd.h>

namespace {

// Only these five rates map to a termios speed; any other makes Setup() return EINVAL.
bool SpeedOf(int baud, speed_t* speed)
{
    switch (baud) {
    case 9600: *speed = B9600; return true;
    case 19200: *speed = B19200; return true;
    case 38400: *speed = B38400; return true;
    case 57600: *speed = B57600; return true;
    case 115200: *speed = B115200; return true;
    default: return false;
    }
}

// Modem-line calls that a pseudo-terminal does not support are not failures.
bool IsUnsupportedLineCall(int error)
{
    return error == ENOTTY || error == EINVAL;
}

// Moves past `written` bytes of the parts from `*next` on, trimming a part written in part.
void SkipWritten(iovec* parts, std::size_t count, std::size_t* next, std::size_t written)
{
    // Example: parts of 3 and 5 bytes with 4 written leave next at 1, with that part advanced by 1
    // and shortened to 4 bytes.
    while (*next < count && written >= parts[*next].iov_len)
        written -= parts[(*next)++].iov_len;
    if (*next < count) {
        parts[*next].iov_base = static_cast<std::uint8_t*>(parts[*next].iov_base) + written;
        parts[*next].iov_len -= written;
    }
}

int RemainingMs(std::chrono::steady_clock::time_point deadline)
{
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    // Clamps to 0 once the deadline has passed, since a negative poll timeout would wait without
    // end.
    return left.count() > 0 ? static_cast<int>(left.count()) : 0;
}

} // namespace

CSerialDevice::~CSerialDevice()
{
    Close();
}

int CSerialDevice::Fail(int error)
{
    m_lastError = error;
    return error;
}

int CSerialDevice::Open(const std::filesystem::path& device)
{
    if (IsOpen())
        return Fail(EBUSY);
    // O_NONBLOCK keeps open from waiting on the modem lines and keeps later reads and writes from
    // blocking.
    CUniqueFd fd(::open(device.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC));
    if (!fd.Valid())
        return Fail(errno);
    // flock first: it also covers holders that are root, whom TIOCEXCL lets through.
    if (::flock(fd.Get(), LOCK_EX | LOCK_NB) != 0)
        return Fail(errno == EWOULDBLOCK ? EBUSY : errno);
    if (::ioctl(fd.Get(), TIOCEXCL) != 0 && !IsUnsupportedLineCall(errno))
        return Fail(errno);
    // The descriptor is moved into m_fd only after locking succeeded, so a failed Open leaves the
    // port closed.
    m_fd = std::move(fd);
    m_baud = 0;
    return Fail(0);
}

int CSerialDevice::Close()
{
    if (IsOpen()) {
        ::ioctl(m_fd.Get(), TIOCNXCL);
        m_fd.Reset(); // closing also drops the flock
    }
    // Close always succeeds, even on a closed port, and clears the recorded speed.
    m_baud = 0;
    return Fail(0);
}

int CSerialDevice::Setup(int baud)
{
    if (!IsOpen())
        return Fail(EBADF);
    speed_t speed;
    if (!SpeedOf(baud, &speed))
        return Fail(EINVAL);
    termios tio{};
    if (::tcgetattr(m_fd.Get(), &tio) != 0)
        return Fail(errno);
    ::cfmakeraw(&tio);
    tio.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB | CSTOPB | CRTSCTS);
    tio.c_cflag |= CS8 | CREAD | CLOCAL;
    tio.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF | IXANY);
    // With VMIN and VTIME both 0 a read returns at once with whatever is buffered, possibly
    // nothing.
    tio.c_cc[VMIN] = 0;
    tio.c_cc[VTIME] = 0;
    if (::cfsetispeed(&tio, speed) != 0 || ::cfsetospeed(&tio, speed) != 0)
        return Fail(errno);
    if (::tcsetattr(m_fd.Get(), TCSANOW, &tio) != 0)
        return Fail(errno);
    // The speed is recorded only once tcsetattr succeeded; after Open it stays 0 until then.
    m_baud = baud;
    return Fail(0);
}

int CSerialDevice::DropModemLines()
{
    if (!IsOpen())
        return Fail(EBADF);
    int lines = TIOCM_DTR | TIOCM_RTS;
    if (::ioctl(m_fd.Get(), TIOCMBIC, &lines) != 0 && !IsUnsupportedLineCall(errno))
        return Fail(errno);
    return Fail(0);
}

CSerialDevice::EEvent CSerialDevice::WaitEvent(int timeoutMs)
{
    if (!IsOpen()) {
        Fail(EBADF);
        return EEvent::Failed;
    }
    // A negative timeout counts as 0, making the wait a single check; a retry after EINTR polls
    // only for the time left.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs < 0 ? 0 : timeoutMs);
    for (;;) {
        pollfd pfd{m_fd.Get(), POLLIN, 0};
        const int n = ::poll(&pfd, 1, RemainingMs(deadline));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            Fail(errno);
            return EEvent::Failed;
        }
        Fail(0);
        if (n == 0)
            return EEvent::Timeout;
        // A hang-up also reports the line readable; bytes that came before it are
        // still read by the caller's reads, which do not depend on this event.
        if (pfd.revents & (POLLHUP | POLLERR | POLLNVAL))
            return EEvent::LineEvent;
        return EEvent::Character;
    }
}

int CSerialDevice::Read(void* data, std::size_t size, std::size_t* got)
{
    *got = 0;
    if (!IsOpen())
        return Fail(EBADF);
    for (;;) {
        const ssize_t n = ::read(m_fd.Get(), data, size);
        if (n >= 0) {
            *got = static_cast<std::size_t>(n);
            return Fail(0);
        }
        if (errno == EINTR)
            continue;
        // Nothing buffered is not an error: 0 comes back with *got 0, just as for a read of 0
        // bytes.
        if (errno == EAGAIN || errno == EWOULDBLOCK)
            return Fail(0);
        return Fail(errno);
    }
}

int CSerialDevice::Write(const void* data, std::size_t size, int limitMs)
{
    const std::span<const std::uint8_t> piece(static_cast<const std::uint8_t*>(data), size);
    return WritePieces(std::span<const std::span<const std::uint8_t>>(&piece, 1), limitMs);
}

int CSerialDevice::WritePieces(std::span<const std::span<const std::uint8_t>> pieces, int limitMs)
{
    if (!IsOpen())
        return Fail(EBADF);
    if (pieces.size() > kMaxPieces)
        return Fail(EINVAL);
    iovec parts[kMaxPieces];
    std::size_t count = 0;
    for (const auto& piece : pieces) {
        // Empty pieces are left out, so count may be below pieces.size(), and input of only empty
        // pieces returns 0 at once.
        if (!piece.empty())
            parts[count++] = iovec{const_cast<std::uint8_t*>(piece.data()), piece.size()};
    }
    // One deadline covers the whole unit, not each writev call.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMs < 0 ? 0 : limitMs);
    std::size_t next = 0;
    while (next < count) {
        const ssize_t n = ::writev(m_fd.Get(), parts + next, static_cast<int>(count - next));
        if (n > 0) {
            SkipWritten(parts, count, &next, static_cast<std::size_t>(n));
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK)
            return DropOutput(errno);
        // Reached on EAGAIN or a zero-byte write: waits for room until the deadline, and a poll
        // that wakes without POLLOUT, as on a hang-up, gives EIO.
        pollfd pfd{m_fd.Get(), POLLOUT, 0};
        const int ready = ::poll(&pfd, 1, RemainingMs(deadline));
        if (ready == 0)
            return DropOutput(ETIMEDOUT);
        if (ready < 0 && errno != EINTR)
            return DropOutput(errno);
        if (ready > 0 && !(pfd.revents & POLLOUT))
            return DropOutput(EIO);
    }
    return Fail(0);
}

int CSerialDevice::DropOutput(int error)
{
    ::tcflush(m_fd.Get(), TCOFLUSH);
    return Fail(error);
}
