#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <mutex>

// The serial port's receive ring: 8196 bytes with head and tail, holding at most 8195
// (a full ring keeps one byte free so that head == tail always means empty). A chunk
// goes in whole or not at all. Safe to use from the receive thread and the owner at once.
class CSerialReceiveRing {
public:
    static constexpr std::size_t kSize = 8196;
    static constexpr std::size_t kCapacity = kSize - 1;

    // False, and nothing stored, when the chunk does not fit beside what is held.
    bool PutChunk(const std::uint8_t* bytes, std::size_t count);
    // Takes up to `maximum` of the oldest bytes; returns how many.
    std::size_t Take(std::uint8_t* out, std::size_t maximum);
    std::size_t Count() const;
    void Clear();

private:
    std::size_t CountLocked() const { return (m_tail + kSize - m_head) % kSize; }

    mutable std::mutex m_mutex;
    std::array<std::uint8_t, kSize> m_bytes{};
    std::size_t m_head = 0;
    std::size_t m_tail = 0;
};
