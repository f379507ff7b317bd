#pragma once
#include "wire/WireLayout.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

// Lays a field table out in a frame buffer and writes its fields: a request the engine
// sends, or an answer the reader simulator sends. Laying out writes blanks, the table's
// constants (a request's code byte among them) and fills every Raw field with its pad byte,
// so a shorter value leaves blanks or zero bytes after it as the table says. Nothing is
// written past the buffer's size.
class CReaderFieldWriter {
public:
    // `layout` placed `offset` bytes after its own base: the part of a frame that follows a
    // field of variable length.
    CReaderFieldWriter(std::uint8_t* buffer, std::size_t size, const CWireLayout& layout, std::size_t offset = 0);

    // Writes a value as the field's fill says; a Raw value is copied as it is.
    void Put(const SWireField& field, std::string_view value) const;
    void Put(const SWireField& field, std::span<const std::uint8_t> bytes) const;
    // The fields whose name starts with `prefix`, in table order, take `values` in turn.
    void PutEach(std::string_view prefix, std::span<const std::string_view> values) const;
    // `inner` laid out in the place of `field` (the display lines of a pad request).
    CReaderFieldWriter Within(const SWireField& field, const CWireLayout& inner) const;

    // Where the table ends in the buffer: the length of a request.
    std::size_t End() const { return m_layout.Base() + m_layout.Length(); }

private:
    char* Chars() const { return reinterpret_cast<char*>(m_buffer); }

    std::uint8_t* m_buffer;
    std::size_t m_size;
    CWireLayout m_layout;
};
