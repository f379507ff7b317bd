#pragma once
#include "wire/WireLayout.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

// Reads a received frame (or a request, code byte first) through a field table. Every read
// stays inside the bytes it was given: a field the frame does not reach reads short, and
// is copied as zero bytes where the frame ends.
class CReaderFieldReader {
public:
    // `layout` placed `offset` bytes after its own base: the part of a frame that follows a
    // field of variable length.
    CReaderFieldReader(std::span<const std::uint8_t> frame, const CWireLayout& layout, std::size_t offset = 0);

    // The same frame through `tail`, placed `offset` bytes after this table's base.
    CReaderFieldReader Then(const CWireLayout& tail, std::size_t offset) const;

    // The frame holds the first `end` bytes of the table (all of them: Covers()).
    bool Reaches(std::size_t end) const;
    bool Covers() const { return Reaches(m_layout.Length()); }
    bool Has(const SWireField& field) const { return Reaches(field.End()); }

    // The field's bytes as far as the frame goes (text fields end at a zero byte).
    std::string_view Bytes(const SWireField& field) const { return m_layout.Read(m_frame, field); }
    // The field's width in bytes into `out`; zero bytes where the frame ends.
    void Copy(const SWireField& field, void* out) const { CopyRun(field.offset, field.width, out); }
    // The same, then a terminating zero byte (`out` holds width + 1).
    void CopyText(const SWireField& field, char* out) const;
    // A two-byte big-endian number; 0 when the frame does not hold it.
    std::size_t Number16(const SWireField& field) const;
    // `width` bytes from `offset` of the table (a block of variable length), as Copy().
    void CopyRun(std::size_t offset, std::size_t width, void* out) const;

    // The code byte of a request table (its first field, a constant).
    static constexpr std::uint8_t RequestCode(const CWireLayout& request)
    {
        return static_cast<std::uint8_t>(request.Fields().front().fixed.front());
    }

private:
    std::string_view m_frame;
    CWireLayout m_layout;
};
