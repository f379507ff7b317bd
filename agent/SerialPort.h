#pragma once
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

// The agent's own serial port (the receipt printer's): opened exclusively at the
// requested speed, 8N1; writes bounded per byte by the speed; a receive thread collects
// whatever the far end sends into a ring of 8196 bytes that holds at most 8195.
//
// Writes and reads belong to one owner thread; the receive thread only fills the ring.
// A far end that hangs up makes writes and reads return 0; the receive thread then only
// waits for Close.
class CSerialPort {
public:
    static constexpr std::size_t kRingSize = 8196;

    CSerialPort();
    ~CSerialPort();  // closes the port and joins the receive thread
    CSerialPort(const CSerialPort&) = delete;
    CSerialPort& operator=(const CSerialPort&) = delete;

    // 1 on success, 0 on failure. `portName` is the system's name ("COM3", "\\.\COM12").
    int Open(const std::string& portName, const std::string& speedText);
    void Close();
    bool IsOpen() const;

    // Bytes written, 0 when the port is closed or the write fails.
    std::size_t Write(const void* bytes, std::size_t count);
    // Bytes read from the port, 0 when nothing waits.
    std::size_t Read(void* buffer, std::size_t maximum);

    // Bytes the receive thread has collected (at most kRingSize - 1).
    std::size_t QueuedCount() const;

    // Where the port's notices go ("m_QueueRead FULL!", "Error while creating
    // ThreadWatchComm, " and the port name): standard error unless set. Called on the
    // receive thread, so it must not show a window; set it before Open.
    using FNotice = std::function<void(const std::string& text)>;
    void SetNotice(FNotice notice);

private:
    struct SState;
    std::unique_ptr<SState> m_state;
};
