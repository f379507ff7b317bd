#pragma once
// A scripted reader on a pseudo-terminal for tests. It links the pty's slave side as
// $PREFIX/dosdevices/comN (use inside a CTempPrefix), reads the frames the engine sends
// on the master side with CReaderFrame, records them, and answers each with the replies
// its handler returns (each after an optional delay). Bytes can also be pushed directly.
#include "engine/reader/ReaderFrame.h"
#include "platform/Prefix.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <mutex>
#include <poll.h>
#include <stdexcept>
#include <thread>
#include <unistd.h>
#include <vector>

class CPtyPeer {
public:
    using Bytes = std::vector<std::uint8_t>;
    struct SReply {
        Bytes bytes;
        int delayMs = 0; // before these bytes are written
    };
    // Called on the peer's thread for every frame received (malformed ones too).
    using Handler = std::function<std::vector<SReply>(const Bytes& frame)>;

    explicit CPtyPeer(int port, Handler handler = {}) : m_handler(std::move(handler))
    {
        m_master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
        if (m_master < 0 || ::grantpt(m_master) != 0 || ::unlockpt(m_master) != 0)
            throw std::runtime_error("no pseudo-terminal");
        m_slavePath = ::ptsname(m_master);
        // Holding the slave open keeps the master from reporting hang-ups between the
        // engine's opens. It takes no lock, so the engine's exclusive open still works.
        m_keepSlave = ::open(m_slavePath.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
        std::filesystem::create_directories(CPrefix::DosDevices());
        m_link = CPrefix::SerialPortLink(port);
        std::filesystem::remove(m_link);
        std::filesystem::create_symlink(m_slavePath, m_link);
        if (::pipe2(m_wake, O_CLOEXEC) != 0)
            throw std::runtime_error("no pipe");
        m_thread = std::thread([this] { Run(); });
    }

    ~CPtyPeer()
    {
        Stop();
        CloseMaster();
        if (m_keepSlave >= 0)
            ::close(m_keepSlave);
        ::close(m_wake[0]);
        ::close(m_wake[1]);
        std::error_code ec;
        std::filesystem::remove(m_link, ec);
    }
    CPtyPeer(const CPtyPeer&) = delete;
    CPtyPeer& operator=(const CPtyPeer&) = delete;

    const std::string& SlavePath() const { return m_slavePath; }

    void SetHandler(Handler handler)
    {
        std::lock_guard lock(m_mutex);
        m_handler = std::move(handler);
    }

    // Writes bytes now, from the caller's thread.
    void Write(const Bytes& bytes)
    {
        std::lock_guard lock(m_writeMutex);
        std::size_t done = 0;
        while (done < bytes.size() && m_master >= 0) {
            const ssize_t n = ::write(m_master, bytes.data() + done, bytes.size() - done);
            if (n > 0)
                done += static_cast<std::size_t>(n);
            else if (n < 0 && errno != EINTR && errno != EAGAIN)
                break;
        }
    }

    // The engine side hangs up: closes the master.
    void HangUp()
    {
        Stop();
        CloseMaster();
    }

    std::vector<Bytes> Received()
    {
        std::lock_guard lock(m_mutex);
        return m_received;
    }

    // Waits (bounded) until at least `count` frames have arrived.
    bool WaitForFrames(std::size_t count, int timeoutMs = 5000)
    {
        std::unique_lock lock(m_mutex);
        return m_arrived.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return m_received.size() >= count; });
    }

    // The code byte of every frame received so far (0 for a frame too short to carry one).
    std::vector<std::uint8_t> Codes()
    {
        std::vector<std::uint8_t> codes;
        for (const Bytes& frame : Received())
            codes.push_back(frame.size() > CReaderFrame::CodeOffset ? frame[CReaderFrame::CodeOffset] : 0);
        return codes;
    }

    static Bytes Frame(std::uint8_t code, const Bytes& data = {}) { return CReaderFrame::Build(code, data); }
    static Bytes Text(const std::string& text) { return Bytes(text.begin(), text.end()); }
    // The code and data of a recorded frame (empty for a frame too short to carry them).
    static Bytes Payload(const Bytes& frame)
    {
        if (frame.size() < CReaderFrame::Overhead + 1)
            return {};
        return Bytes(frame.begin() + CReaderFrame::HeaderSize, frame.end() - CReaderFrame::TrailerSize);
    }

private:
    void Stop()
    {
        m_stop = true;
        const char wake = 1;
        [[maybe_unused]] ssize_t n = ::write(m_wake[1], &wake, 1);
        if (m_thread.joinable())
            m_thread.join();
    }

    void CloseMaster()
    {
        std::lock_guard lock(m_writeMutex);
        if (m_master >= 0)
            ::close(m_master);
        m_master = -1;
    }

    void Run()
    {
        std::vector<std::uint8_t> buffer(CReaderFrame::BufferSize);
        CReaderFrame parser(buffer.data(), buffer.size());
        parser.Begin();
        while (!m_stop) {
            // Sleeps until the engine writes or the peer is stopped; never spins.
            pollfd pfd[2] = {{m_master, POLLIN, 0}, {m_wake[0], POLLIN, 0}};
            if (::poll(pfd, 2, 1000) <= 0)
                continue;
            if (!(pfd[0].revents & POLLIN)) {
                if (pfd[0].revents & (POLLHUP | POLLERR)) // no slave side open: wait for a stop
                    ::poll(&pfd[1], 1, 50);
                continue;
            }
            std::uint8_t chunk[512];
            const ssize_t n = ::read(m_master, chunk, sizeof(chunk));
            for (ssize_t i = 0; i < n; ++i) {
                if (parser.Feed(chunk[i]) == CReaderFrame::EFeed::NeedMore)
                    continue;
                Bytes frame(buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(parser.Stored()));
                parser.Begin();
                Handler handler;
                {
                    std::lock_guard lock(m_mutex);
                    m_received.push_back(frame);
                    handler = m_handler;
                }
                m_arrived.notify_all();
                if (!handler)
                    continue;
                for (const SReply& reply : handler(frame)) {
                    if (reply.delayMs > 0)
                        std::this_thread::sleep_for(std::chrono::milliseconds(reply.delayMs));
                    Write(reply.bytes);
                }
            }
        }
    }

    int m_master = -1;
    int m_keepSlave = -1;
    int m_wake[2] = {-1, -1}; // stop signal for the peer's thread
    std::string m_slavePath;
    std::filesystem::path m_link;
    Handler m_handler;
    std::mutex m_mutex;
    std::mutex m_writeMutex;
    std::condition_variable m_arrived;
    std::vector<Bytes> m_received;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};
