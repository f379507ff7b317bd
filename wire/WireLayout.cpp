/*
 * Implements the run-time half of CWireLayout. WriteField and ReadField work on one field at base
 * plus offset, and the member Write and Read overloads add m_base, plus a Find lookup for names.
 * Prepare blanks the layout's bytes and stamps constants. Compose builds a full-length string with
 * Prepare, then one Write per pair, so a later value overwrites an earlier one or a constant.
 */
#include "wire/WireLayout.h"

#include "platform/HexText.h"

#include <algorithm>
#include <cstring>

std::string_view CWireLayout::UpToZero(std::string_view text)
{
    const std::size_t zero = text.find('\0');
    return zero == std::string_view::npos ? text : text.substr(0, zero);
}

std::string_view CWireLayout::TrimBlanks(std::string_view text)
{
    const std::size_t first = text.find_first_not_of(' ');
    if (first == std::string_view::npos)
        return {};
    const std::size_t last = text.find_last_not_of(' ');
    return text.substr(first, last - first + 1);
}

bool CWireLayout::WriteField(char* buffer, std::size_t size, const SWireField& field, std::string_view value,
                             std::size_t base)
{
    const std::size_t at = base + field.offset;
    // `at < base` catches base plus offset wrapping past the top of size_t; a field starting at or
    // after size writes nothing.
    if (buffer == nullptr || at >= size || at < base)
        return false;
    // Everything goes straight into the field (no staging copy of card data), cut to the
    // part of the field that lies inside the buffer.
    const std::size_t room = std::min(field.width, size - at);
    char* out = buffer + at;

    switch (field.fill) {
    case EWireFill::Raw:
        if (const std::size_t n = std::min(value.size(), room); n != 0)
            std::memcpy(out, value.data(), n);
        return room == field.width;
    case EWireFill::Hex:
        // The pad goes in first so bytes the decoded text does not reach keep the pad byte.
        std::memset(out, field.pad, room);
        CHexText::Decode(value, reinterpret_cast<std::uint8_t*>(out), room);
        return room == field.width;
    case EWireFill::Blank:
        // The caller's value is ignored; the shared path below then fills the whole field with the
        // pad byte.
        value = {};
        break;
    case EWireFill::Fixed:
        // Only an empty value falls back to the table's constant; any other value replaces it.
        if (value.empty())
            value = field.fixed;
        break;
    default:
        break;
    }
    value = UpToZero(value);
    // Cutting to the width first keeps `width - size` below from wrapping.
    value = value.substr(0, std::min(value.size(), field.width));

    // Left-aligned text (and constants, blanks): value then pad bytes. Right-aligned text
    // and numbers: pad bytes then the value.
    const bool leftAligned = field.fill != EWireFill::Right && field.fill != EWireFill::Zero;
    const std::size_t pad = field.width - value.size();
    // Example: Zero fill, width 6, value "42" gives pad 4, value at 4, bytes "000042"; Left fill
    // puts "42" at 0 and the pad bytes from 2.
    const std::size_t valueAt = leftAligned ? 0 : pad;
    const std::size_t padAt = leftAligned ? value.size() : 0;
    const char padChar = field.fill == EWireFill::Zero ? '0' : field.pad;
    if (padAt < room)
        std::memset(out + padAt, padChar, std::min(pad, room - padAt));
    if (valueAt < room && !value.empty())
        std::memcpy(out + valueAt, value.data(), std::min(value.size(), room - valueAt));
    return room == field.width;
}

std::string_view CWireLayout::ReadField(std::string_view message, const SWireField& field, std::size_t base)
{
    const std::size_t at = base + field.offset;
    // Same wrap guard as writing; substr then clips the width to the bytes that remain.
    if (at >= message.size() || at < base)
        return {};
    const std::string_view bytes = message.substr(at, field.width);
    return field.fill == EWireFill::Raw || field.fill == EWireFill::Hex ? bytes : UpToZero(bytes);
}

bool CWireLayout::Prepare(char* buffer, std::size_t size) const
{
    if (buffer == nullptr || size <= m_base)
        return false;
    std::memset(buffer + m_base, ' ', std::min(size - m_base, m_length));
    for (const SWireField& field : m_fields)
        if (field.fill == EWireFill::Fixed || (field.fill == EWireFill::Blank && field.pad != ' '))
            WriteField(buffer, size, field, field.fixed, m_base);
    return size - m_base >= m_length;
}

bool CWireLayout::Write(char* buffer, std::size_t size, const SWireField& field, std::string_view value) const
{
    return WriteField(buffer, size, field, value, m_base);
}

bool CWireLayout::Write(char* buffer, std::size_t size, std::string_view name, std::string_view value) const
{
    const SWireField* field = Find(name);
    return field != nullptr && WriteField(buffer, size, *field, value, m_base);
}

std::string_view CWireLayout::Read(std::string_view message, const SWireField& field) const
{
    return ReadField(message, field, m_base);
}

std::string_view CWireLayout::Read(std::string_view message, std::string_view name) const
{
    const SWireField* field = Find(name);
    return field == nullptr ? std::string_view{} : ReadField(message, *field, m_base);
}

std::string CWireLayout::Compose(std::initializer_list<std::pair<std::string_view, std::string_view>> values) const
{
    // Sized to m_base plus m_length, so Prepare fills every layout byte; bytes before m_base stay
    // blanks, and Write's results are not checked.
    std::string message(m_base + m_length, ' ');
    Prepare(message.data(), message.size());
    for (const auto& [name, value] : values)
        Write(message.data(), message.size(), name, value);
    return message;
}
