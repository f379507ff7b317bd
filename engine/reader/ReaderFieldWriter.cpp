/*
 * Writes fields of a wire layout into a caller's buffer, with the layout's base moved by an
 * offset. Construction lays the table out once, and Put, PutEach and Within then write into that
 * same buffer, bounded by its size.
 */
#include "engine/reader/ReaderFieldWriter.h"

namespace {

CWireLayout Placed(const CWireLayout& layout, std::size_t offset)
{
    return CWireLayout(layout.Name(), layout.Length(), layout.Fields(), layout.Base() + offset);
}

}  // namespace

CReaderFieldWriter::CReaderFieldWriter(std::uint8_t* buffer, std::size_t size, const CWireLayout& layout,
                                       std::size_t offset)
    : m_buffer(buffer), m_size(size), m_layout(Placed(layout, offset))
{
    m_layout.Prepare(Chars(), m_size);
    for (const SWireField& field : m_layout.Fields()) {
        // A Raw field whose pad is not a space is written once as a Blank copy with an empty
        // value, which lays its pad across the field.
        if (field.fill == EWireFill::Raw && field.pad != ' ') {
            SWireField padding = field;
            padding.fill = EWireFill::Blank;
            m_layout.Write(Chars(), m_size, padding, {});
        }
    }
}

void CReaderFieldWriter::Put(const SWireField& field, std::string_view value) const
{
    m_layout.Write(Chars(), m_size, field, value);
}

void CReaderFieldWriter::Put(const SWireField& field, std::span<const std::uint8_t> bytes) const
{
    Put(field, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

void CReaderFieldWriter::PutEach(std::string_view prefix, std::span<const std::string_view> values) const
{
    std::size_t next = 0;
    // Values beyond the matching fields are dropped; matching fields beyond the values keep their
    // laid-out bytes.
    for (const SWireField& field : m_layout.Fields())
        if (field.name.starts_with(prefix) && next < values.size())
            Put(field, values[next++]);
}

CReaderFieldWriter CReaderFieldWriter::Within(const SWireField& field, const CWireLayout& inner) const
{
    // Uses the constructor's base arithmetic, so inner's base lands on the field's place and inner
    // is laid out there anew.
    return CReaderFieldWriter(m_buffer, m_size, inner, m_layout.Base() + field.offset - inner.Base());
}
