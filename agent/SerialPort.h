#pragma once
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

// The agent's own serial port (the receipt printer's): opened exclusively at the
// requested speed, 8N1; writes bounded per byte by the speed; a receive thread collects
// whatever the far end sends into a ring of 8196 bytes that holds at most 8195.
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

private:
    struct SState;
    std::unique_ptr<SState> m_state;
};
