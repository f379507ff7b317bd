#include "agent/SerialPort.h"

#include "agent/SerialReceiveRing.h"
#include "platform/Prefix.h"
#include "platform/SerialDevice.h"
#include "platform/UniqueFd.h"

#include <cerrno>
#include <charconv>
#include <filesystem>
#include <chrono>
#include <cstdint>
#include <iostream>
#include <poll.h>
#include <sys/eventfd.h>
#include <system_error>
#include <termios.h>
#include <thread>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

constexpr std::size_t kChunkSize = 2048;  // one read of the receive thread
constexpr int kWatchBoundMs = 1000;       // the receive thread's longest wait between looks at its stop
constexpr long kWriteMsPerByteAt1Baud = 230400;

// The speed text as a plain decimal number; 0 for anything else.
int SpeedOf(const std::string& text)
{
    int speed = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), speed);
    return error == std::errc() && end == text.data() + text.size() && speed > 0 ? speed : 0;
}

int RemainingMs(Clock::time_point deadline)
{
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left <= 0 ? 0 : left > 60000 ? 60000 : static_cast<int>(left);
}

} // namespace

struct CSerialPort::SState {
    CSerialDevice device;
    std::string name;
    std::atomic<bool> open{false};
    long writeMsPerByte = 0;
    CUniqueFd wake;  // eventfd: tells the receive thread to look at its stop
    CSerialReceiveRing ring;
    FNotice notice;
    std::jthread watch;

    void Notify(const std::string& text) const
    {
        if (notice)
            notice(text);
        else
            std::cerr << text << "\n";
    }

    void WatchComm(std::stop_token stop);
    // Reads chunks while bytes wait; false once the line is gone (hang-up, read error).
    bool DrainIntoRing();
};

CSerialPort::CSerialPort() : m_state(std::make_unique<SState>()) {}

CSerialPort::~CSerialPort()
{
    Close();
}

void CSerialPort::SetNotice(FNotice notice)
{
    m_state->notice = std::move(notice);
}

int CSerialPort::Open(const std::string& portName, const std::string& speedText)
{
    SState& s = *m_state;
    if (s.open)
        return 0;
    const std::filesystem::path link = CPrefix::SerialPortLinkOf(portName);
    const int speed = SpeedOf(speedText);
    if (link.empty() || speed == 0)
        return 0;
    CUniqueFd wake(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK));
    if (!wake.Valid() || s.device.Open(link) != 0)
        return 0;
    // Nothing from before this opening is sent or kept.
    ::tcflush(s.device.Fd(), TCIOFLUSH);
    if (s.device.Setup(speed) != 0 || s.device.DropModemLines() != 0) {
        s.device.Close();
        return 0;
    }
    s.name = portName;
    s.wake = std::move(wake);
    s.writeMsPerByte = kWriteMsPerByteAt1Baud / speed;
    s.ring.Clear();
    s.open = true;
    try {
        s.watch = std::jthread([&s](std::stop_token stop) { s.WatchComm(stop); });
    } catch (const std::system_error&) {
        s.Notify("Error while creating ThreadWatchComm, " + portName);
        s.open = false;
        s.device.Close();
        return 0;
    }
    return 1;
}

void CSerialPort::Close()
{
    SState& s = *m_state;
    s.open = false;
    if (s.watch.joinable()) {
        s.watch.request_stop();
        const std::uint64_t one = 1;
        [[maybe_unused]] const ssize_t n = ::write(s.wake.Get(), &one, sizeof(one));
        s.watch.join();
    }
    s.wake.Reset();
    s.device.Close();
}

bool CSerialPort::IsOpen() const
{
    return m_state->open;
}

std::size_t CSerialPort::Write(const void* bytes, std::size_t count)
{
    SState& s = *m_state;
    if (!s.open || bytes == nullptr)
        return 0;
    // The whole write is bounded by its length at the line's speed, as a stalled line
    // must never hold the caller longer.
    const auto deadline = Clock::now() + std::chrono::milliseconds(static_cast<std::int64_t>(count) * s.writeMsPerByte);
    const auto* next = static_cast<const std::uint8_t*>(bytes);
    std::size_t written = 0;
    while (written < count) {
        const ssize_t n = ::write(s.device.Fd(), next + written, count - written);
        if (n > 0) {
            written += static_cast<std::size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK)
            return 0;
        pollfd pfd{s.device.Fd(), POLLOUT, 0};
        const int ready = ::poll(&pfd, 1, RemainingMs(deadline));
        if (ready == 0)
            return written;  // the time is up: what went out so far
        if (ready < 0 && errno != EINTR)
            return 0;
        if (ready > 0 && !(pfd.revents & POLLOUT))
            return 0;  // hang-up or line error
    }
    return written;
}

std::size_t CSerialPort::Read(void* buffer, std::size_t maximum)
{
    SState& s = *m_state;
    std::size_t got = 0;
    if (!s.open || buffer == nullptr || s.device.Read(buffer, maximum, &got) != 0)
        return 0;
    return got;
}

std::size_t CSerialPort::QueuedCount() const
{
    return m_state->ring.Count();
}

// ThreadWatchComm: collects what the far end sends until the port closes. After a
// hang-up it only waits for its stop, so a vanished peer neither spins nor ends the port.
void CSerialPort::SState::WatchComm(std::stop_token stop)
{
    bool lineGone = false;
    while (!stop.stop_requested() && open) {
        pollfd fds[2] = {{wake.Get(), POLLIN, 0}, {lineGone ? -1 : device.Fd(), POLLIN, 0}};
        const int ready = ::poll(fds, 2, kWatchBoundMs);
        if (ready < 0 && errno != EINTR)
            return;
        if (ready <= 0 || fds[0].revents != 0)
            continue;
        const short line = fds[1].revents;
        if (line & POLLIN)
            lineGone = !DrainIntoRing();
        if (line & (POLLHUP | POLLERR | POLLNVAL))
            lineGone = true;
    }
}

bool CSerialPort::SState::DrainIntoRing()
{
    std::uint8_t chunk[kChunkSize];
    for (;;) {
        const ssize_t n = ::read(device.Fd(), chunk, sizeof(chunk));
        if (n < 0 && errno == EINTR)
            continue;
        // A raw line without a minimum count reads 0 (or EAGAIN) once it is empty; a
        // hang-up shows in the poll result.
        if (n == 0 || (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)))
            return true;
        if (n < 0)
            return false;  // read error: the far end is gone
        if (!ring.PutChunk(chunk, static_cast<std::size_t>(n)))
            Notify("m_QueueRead FULL!");
    }
}
