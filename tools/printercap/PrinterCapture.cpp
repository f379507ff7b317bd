/*
 * Plays the receipt printer on a pseudo-terminal: Start opens it and runs Run on a thread that
 * reads the line and appends each chunk to a shared buffer and, when one is set, to a record file.
 * One mutex guards the flags, the buffer and the record stream, and a condition variable wakes the
 * bounded waits after each chunk. SetPaused and HangUp change a flag, then signal an eventfd so
 * the thread's poll returns at once. HangUp joins the thread before it drops the terminal.
 */
#include "tools/printercap/PrinterCapture.h"

#include "tools/printercap/PrinterStream.h"
#include "tools/readersim/ReaderSimPty.h"

#include <cerrno>
#include <chrono>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

namespace {
constexpr int kWaitBoundMs = 1000;  // longest sleep of the capture thread between looks at its flags
constexpr int kRestMs = 100;        // pause after a line error before looking again
}

// A nonblocking eventfd with a count of zero; if it cannot be made, m_wake stays negative and
// Start refuses to run.
CPrinterCapture::CPrinterCapture() : m_wake(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}

CPrinterCapture::~CPrinterCapture()
{
    // The thread polls m_wake, so it is joined here before that descriptor is closed.
    HangUp();
    if (m_wake >= 0)
        ::close(m_wake);
}

bool CPrinterCapture::SetRecordFile(const std::filesystem::path& path, std::string& error)
{
    std::lock_guard lock(m_mutex);
    // Closing the stream and clearing its flags lets a stream that failed or was open before take
    // the new path; trunc empties an existing file.
    m_record.close();
    m_record.clear();
    m_record.open(path, std::ios::binary | std::ios::trunc);
    if (!m_record) {
        error = "cannot write " + path.string();
        return false;
    }
    return true;
}

bool CPrinterCapture::Start(int port, std::string& error)
{
    // Any earlier thread is stopped and its terminal dropped first; m_pty is only replaced once
    // Open succeeds.
    HangUp();
    if (m_wake < 0) {
        error = "no event descriptor";
        return false;
    }
    auto pty = std::make_unique<CReaderSimPty>();
    if (!pty->Open(port, error))
        return false;
    m_pty = std::move(pty);
    {
        std::lock_guard lock(m_mutex);
        // Reset so a capture that was hung up can be started again.
        m_stop = false;
    }
    m_thread = std::thread([this] { Run(); });
    return true;
}

void CPrinterCapture::Wake()
{
    const std::uint64_t one = 1;
    // Adds one to the eventfd count; the result is ignored because any nonzero count already makes
    // poll report the descriptor.
    [[maybe_unused]] const ssize_t n = ::write(m_wake, &one, sizeof(one));
}

void CPrinterCapture::SetPaused(bool paused)
{
    {
        std::lock_guard lock(m_mutex);
        m_paused = paused;
    }
    Wake();
}

void CPrinterCapture::HangUp()
{
    if (m_thread.joinable()) {
        {
            std::lock_guard lock(m_mutex);
            m_stop = true;
        }
        Wake();
        m_thread.join();
    }
    m_pty.reset();  // closes both ends held here and removes the link
}

void CPrinterCapture::Run()
{
    const int line = m_pty->MasterFd();
    for (;;) {
        bool paused;
        {
            std::lock_guard lock(m_mutex);
            if (m_stop)
                return;
            paused = m_paused;
        }
        // Poll ignores a negative descriptor, so while paused only the wake descriptor is watched
        // and the bytes stay in the terminal, where they fill it and stall the sender.
        pollfd fds[2] = {{m_wake, POLLIN, 0}, {paused ? -1 : line, POLLIN, 0}};
        if (::poll(fds, 2, kWaitBoundMs) < 0 && errno != EINTR)
            return;
        if (fds[0].revents & POLLIN) {
            std::uint64_t count;
            // Reading resets the eventfd count to zero, so the next poll blocks again.
            [[maybe_unused]] const ssize_t n = ::read(m_wake, &count, sizeof(count));
        }
        const bool lineError = fds[1].revents & (POLLHUP | POLLERR | POLLNVAL);
        if (!(fds[1].revents & POLLIN) && !lineError)
            continue;
        std::uint8_t chunk[4096];
        const ssize_t n = ::read(line, chunk, sizeof(chunk));
        if (n <= 0) {
            // A line in error keeps reporting itself: rest instead of spinning on it.
            if (lineError || (n < 0 && errno != EAGAIN && errno != EINTR)) {
                pollfd wake{m_wake, POLLIN, 0};
                ::poll(&wake, 1, kRestMs);
            }
            continue;
        }
        {
            std::lock_guard lock(m_mutex);
            m_received.insert(m_received.end(), chunk, chunk + n);
            // Each chunk is flushed, so the file holds every byte received so far.
            if (m_record.is_open())
                m_record.write(reinterpret_cast<const char*>(chunk), n).flush();
        }
        // Wakes WaitForBytes and WaitForReceipts, which recheck their conditions under the mutex.
        m_arrived.notify_all();
    }
}

CPrinterCapture::Bytes CPrinterCapture::Received() const
{
    std::lock_guard lock(m_mutex);
    return m_received;
}

bool CPrinterCapture::WaitForBytes(std::size_t count, int limitMs) const
{
    std::unique_lock lock(m_mutex);
    return m_arrived.wait_for(lock, std::chrono::milliseconds(limitMs), [&] { return m_received.size() >= count; });
}

bool CPrinterCapture::WaitForReceipts(std::size_t count, int limitMs) const
{
    std::unique_lock lock(m_mutex);
    return m_arrived.wait_for(lock, std::chrono::milliseconds(limitMs),
                              [&] { return CPrinterStream::CountReceipts(m_received) >= count; });
}

std::filesystem::path CPrinterCapture::LinkPath() const
{
    return m_pty ? m_pty->LinkPath() : std::filesystem::path();
}
