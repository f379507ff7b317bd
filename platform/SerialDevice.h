#pragma once
#include "platform/UniqueFd.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>

// A serial port on termios. Opened exclusively (flock on the descriptor and TIOCEXCL),
// raw 8N1 at the requested speed, no flow control, DTR and RTS dropped, non-blocking
// reads. Waits are poll() with a millisecond bound; nothing here busy-waits.
//
// Every operation returns 0 or an errno value and keeps it as the last error. An
// operation on a closed port returns EBADF. A pseudo-terminal is accepted: the modem-line
// calls that it does not support (ENOTTY, EINVAL) are ignored, and only those.
// The port is closed by Close() or the destructor.
class CSerialDevice {
public:
    // What ended a wait.
    enum class EEvent {
        Character,  // bytes are ready to read
        Timeout,    // the bound passed without an event
        LineEvent,  // hang-up or line error: not a received character
        Failed,     // the wait itself failed (port closed, poll error)
    };

    CSerialDevice() = default;
    virtual ~CSerialDevice();
    CSerialDevice(const CSerialDevice&) = delete;
    CSerialDevice& operator=(const CSerialDevice&) = delete;

    // Opens the device (a dosdevices link is followed) for reading and writing, without
    // becoming its controlling terminal, non-blocking, and takes it exclusively: a port
    // that another holder has locked gives EBUSY.
    int Open(const std::filesystem::path& device);
    int Close();
    bool IsOpen() const { return m_fd.Valid(); }

    // Raw mode, `baud` (9600, 19200, 38400, 57600 or 115200), 8 data bits, no parity,
    // 1 stop bit, receiver on, no flow control of any kind.
    int Setup(int baud);
    // DTR and RTS inactive.
    int DropModemLines();

    // Waits up to `timeoutMs` for a received character or a line event.
    EEvent WaitEvent(int timeoutMs);
    // Reads what is buffered now, at most `size` bytes; `*got` may be 0.
    int Read(void* data, std::size_t size, std::size_t* got);
    // Writes the pieces in order as one unit, all of them within `limitMs` (ETIMEDOUT
    // otherwise; at most kMaxPieces). A write that fails drops the port's unsent output,
    // so that no fragment of it reaches the line when a stalled line frees up.
    static constexpr std::size_t kMaxPieces = 4;
    int WritePieces(std::span<const std::span<const std::uint8_t>> pieces, int limitMs = 5000);
    int Write(const void* data, std::size_t size, int limitMs = 5000);

    int LastError() const { return m_lastError; }
    int Baud() const { return m_baud; }
    int Fd() const { return m_fd.Get(); }

private:
    int Fail(int error);
    int DropOutput(int error);

    CUniqueFd m_fd;
    int m_lastError = 0;
    int m_baud = 0;
};
