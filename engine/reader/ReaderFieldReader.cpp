/*
 * Reads fields of a frame through a layout copy shifted by an offset, checking each access against
 * the frame's size and zero-filling what lies past its end.
 */
#include "engine/reader/ReaderFieldReader.h"

#include <algorithm>
#include <cstring>

CReaderFieldReader::CReaderFieldReader(std::span<const std::uint8_t> frame, const CWireLayout& layout,
                                       std::size_t offset)
    : m_frame(reinterpret_cast<const char*>(frame.data()), frame.size()),
      m_layout(layout.Name(), layout.Length(), layout.Fields(), layout.Base() + offset)
{
}

CReaderFieldReader CReaderFieldReader::Then(const CWireLayout& tail, std::size_t offset) const
{
    const std::span<const std::uint8_t> frame(reinterpret_cast<const std::uint8_t*>(m_frame.data()), m_frame.size());
    // Subtracting tail.Base() cancels the constructor's addition, so the new base is this base
    // plus offset: base 4 and offset 10 give 14, whatever the tail's own base.
    return CReaderFieldReader(frame, tail, m_layout.Base() + offset - tail.Base());
}

bool CReaderFieldReader::Reaches(std::size_t end) const
{
    // Testing the base first keeps the subtraction from wrapping.
    return m_layout.Base() <= m_frame.size() && end <= m_frame.size() - m_layout.Base();
}

void CReaderFieldReader::CopyText(const SWireField& field, char* out) const
{
    Copy(field, out);
    // Writes at out[width], so out must hold width + 1 bytes.
    out[field.width] = '\0';
}

std::size_t CReaderFieldReader::Number16(const SWireField& field) const
{
    if (!Reaches(field.offset + 2))
        return 0;
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(m_frame.data() + m_layout.Base() + field.offset);
    return static_cast<std::size_t>(bytes[0]) << 8 | bytes[1];
}

void CReaderFieldReader::CopyRun(std::size_t offset, std::size_t width, void* out) const
{
    std::memset(out, 0, width);
    const std::size_t at = m_layout.Base() + offset;
    // at >= offset rejects a sum that wrapped; the copy stops at the frame's end, leaving the
    // memset zeros beyond it.
    if (at < m_frame.size() && at >= offset)
        std::memcpy(out, m_frame.data() + at, std::min(width, m_frame.size() - at));
}
