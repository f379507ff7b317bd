/*
 * Each operation holds the one mutex, so the receive thread's PutChunk never interleaves with the
 * owner's Take, Count or Clear.
 */
#include "agent/SerialReceiveRing.h"

bool CSerialReceiveRing::PutChunk(const std::uint8_t* bytes, std::size_t count)
{
    std::lock_guard lock(m_mutex);
    // A chunk fits only while count < kSize - held. For example, with 8000 held, 195 bytes fit and
    // fill the ring to 8195, while 196 are refused whole.
    if (count >= kSize - CountLocked())
        return false;
    for (std::size_t i = 0; i < count; ++i) {
        m_bytes[m_tail] = bytes[i];
        m_tail = (m_tail + 1) % kSize;
    }
    return true;
}

std::size_t CSerialReceiveRing::Take(std::uint8_t* out, std::size_t maximum)
{
    std::lock_guard lock(m_mutex);
    std::size_t taken = 0;
    for (; taken < maximum && m_head != m_tail; ++taken) {
        out[taken] = m_bytes[m_head];
        m_head = (m_head + 1) % kSize;
    }
    return taken;
}

std::size_t CSerialReceiveRing::Count() const
{
    std::lock_guard lock(m_mutex);
    return CountLocked();
}

void CSerialReceiveRing::Clear()
{
    std::lock_guard lock(m_mutex);
    // Resetting both indices empties the ring; the bytes stay but are unreachable.
    m_head = m_tail = 0;
}
