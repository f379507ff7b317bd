/*
 * Builds and parses frames of the reader's serial protocol. The builders write STX and LEN before
 * a payload and ETX and LRC after it. The parser is a five-state machine fed one byte at a time;
 * it stores each byte at the next buffer position. It collects faults as flags and reports them
 * only once the LRC byte arrives, so the line stays in step with frame boundaries.
 */
#include "engine/reader/ReaderFrame.h"

#include <algorithm>
#include <cstring>

std::uint8_t CReaderFrame::Lrc(const std::uint8_t* bytes, std::uint16_t count)
{
    std::uint8_t lrc = 0;
    for (std::uint16_t i = 0; i < count; ++i)
        lrc ^= bytes[i];
    return lrc;
}

void CReaderFrame::Header(std::size_t n, std::uint8_t header[HeaderSize])
{
    // LEN counts the payload plus ETX: an ACK has n = 1, so LEN is 00 02.
    const std::size_t len = n + 1;
    header[0] = Stx;
    header[1] = static_cast<std::uint8_t>((len >> 8) & 0xFF);
    header[2] = static_cast<std::uint8_t>(len & 0xFF);
}

void CReaderFrame::Trailer(const std::uint8_t* payload, std::size_t n, std::uint8_t trailer[TrailerSize])
{
    std::uint8_t header[HeaderSize];
    Header(n, header);
    // XOR order does not matter; for ACK, 00^02^03^06 gives the LRC 07.
    std::uint8_t lrc = static_cast<std::uint8_t>(header[1] ^ header[2] ^ Etx);
    for (std::size_t i = 0; i < n; ++i)
        lrc ^= payload[i];
    trailer[0] = Etx;
    trailer[1] = lrc;
}

std::size_t CReaderFrame::Build(const std::uint8_t* payload, std::size_t n, std::uint8_t* out, std::size_t capacity)
{
    if (n == 0 || n > MaxPayload || capacity < n + Overhead)
        return 0;
    Header(n, out);
    // memmove, since the payload may already sit at out + HeaderSize.
    std::memmove(out + HeaderSize, payload, n);
    Trailer(out + HeaderSize, n, out + HeaderSize + n);
    return n + Overhead;
}

std::vector<std::uint8_t> CReaderFrame::Build(std::uint8_t code, std::span<const std::uint8_t> data)
{
    std::vector<std::uint8_t> payload;
    payload.reserve(data.size() + 1);
    payload.push_back(code);
    payload.insert(payload.end(), data.begin(), data.end());
    std::vector<std::uint8_t> frame(payload.size() + Overhead);
    // A failed Build returns 0, which shrinks the result to an empty vector.
    frame.resize(Build(payload.data(), payload.size(), frame.data(), frame.size()));
    return frame;
}

std::vector<std::uint8_t> CReaderFrame::BuildStatus(std::uint8_t marker, std::uint8_t status1, std::uint8_t status2)
{
    std::vector<std::uint8_t> frame{Stx, marker, status1, status2, Etx, 0};
    frame[5] = Lrc(frame.data() + 1, 4);
    return frame;
}

CReaderFrame::CReaderFrame(std::uint8_t* buffer, std::size_t capacity)
    : m_buffer(buffer), m_capacity(capacity)
{
}

void CReaderFrame::Begin()
{
    m_position = 0;
    m_state = 0;
    m_count = 0;
    m_check = 0;
    m_overflow = false;
    m_badLength = false;
    m_missingEtx = false;
}

void CReaderFrame::Store(std::uint8_t b)
{
    // Bytes past the capacity are dropped but still parsed, so an overlong frame is read to its
    // LRC.
    if (m_position < m_capacity)
        m_buffer[m_position++] = b;
    else
        m_overflow = true;
}

CReaderFrame::EFeed CReaderFrame::Feed(std::uint8_t b)
{
    Store(b);
    switch (m_state) {
    case 0:
        if (b == Stx) {
            m_overflow = m_badLength = m_missingEtx = false;
            m_state = 1;
        } else {
            // Noise before STX is overwritten, because the next byte is stored at offset 0 again.
            m_position = 0;
        }
        return EFeed::NeedMore;
    case 1:
        m_check = b;
        if (IsStatusMarker(b)) {
            m_count = 3;
            m_state = 3;
        } else {
            m_count = static_cast<std::uint32_t>(b) << 8;
            m_state = 2;
        }
        return EFeed::NeedMore;
    case 2:
        m_check ^= b;
        m_count |= b;
        // LEN 1 would hold only ETX and LEN 0 not even that; both are marked bad.
        if (m_count < 2)
            m_badLength = true;
        m_state = m_count > 0 ? 3 : 4;
        return EFeed::NeedMore;
    case 3:
        m_check ^= b;
        if (--m_count == 0) {
            if (b != Etx)
                m_missingEtx = true;
            m_state = 4;
        }
        return EFeed::NeedMore;
    default: {
        const bool bad = b != m_check || m_overflow || m_badLength || m_missingEtx;
        m_state = 0;
        return bad ? EFeed::Malformed : EFeed::Complete;
    }
    }
}

std::size_t CReaderFrame::DataLength() const
{
    if (IsStatus() || m_position < Overhead + 1)
        return 0;
    const std::size_t len = (static_cast<std::size_t>(m_buffer[1]) << 8) | m_buffer[2];
    if (len < 2)
        return 0;
    // LEN less the code and ETX, clamped to the data stored: ResetReader's LEN 4 gives 2, and with
    // 8 bytes stored, 8 - 6 = 2.
    return std::min(len - 2, m_position - (Overhead + 1));
}
