/*
 * Reads and writes fixed-width fields of a message described by a table of SMessageField. Prepare
 * blanks the message and writes the Fixed constants. Write and Read look a field up by name and
 * hand it to WriteField or ReadField, which clip every access to the buffer or message they are
 * given. Compose runs Prepare and then Write over a string of the layout's length.
 */
#include "engine/host/MessageLayout.h"

#include <algorithm>
#include <cstring>

std::string_view CMessageLayout::UpToZero(std::string_view text)
{
    const std::size_t zero = text.find('\0');
    return zero == std::string_view::npos ? text : text.substr(0, zero);
}

std::string_view CMessageLayout::TrimBlanks(std::string_view text)
{
    // All blanks, or empty text, give an empty view. For "  ab " first is 2 and last is 3, giving
    // "ab".
    const std::size_t first = text.find_first_not_of(' ');
    if (first == std::string_view::npos)
        return {};
    const std::size_t last = text.find_last_not_of(' ');
    return text.substr(first, last - first + 1);
}

bool CMessageLayout::WriteField(char* buffer, std::size_t size, const SMessageField& field, std::string_view value)
{
    // An offset at or past the buffer's end writes nothing. Otherwise the part of the field inside
    // the buffer is still written.
    if (buffer == nullptr || field.offset >= size)
        return false;
    // Everything goes straight into the field (no staging copy of card data), cut to
    // the part of the field that lies inside the buffer.
    const std::size_t room = std::min(field.width, size - field.offset);
    char* out = buffer + field.offset;

    // Raw bytes are neither cut at a zero byte nor padded. A short value leaves the rest of the
    // field as it was, which is blanks after Prepare.
    if (field.fill == EFieldFill::Raw) {
        const std::size_t n = std::min(value.size(), room);
        if (n != 0)
            std::memcpy(out, value.data(), n);
        return room == field.width;
    }

    if (field.fill == EFieldFill::Blank)
        value = {};
    else if (field.fill == EFieldFill::Fixed && value.empty())
        value = field.fixed;
    // Applied after the Fixed substitution, so a constant is cut at a zero byte too. The value is
    // then cut to the field width, which keeps `pad` from going negative.
    value = UpToZero(value);
    value = value.substr(0, std::min(value.size(), field.width));

    // Left-aligned text (and constants, blanks): value then blanks. Right-aligned text
    // and numbers: pad characters then the value.
    const bool leftAligned = field.fill != EFieldFill::Right && field.fill != EFieldFill::Zero;
    // A Zero field of width 5 with "42" gives pad 3 and the value at offset 3: "00042". A Left
    // field of width 5 with "ab" gives "ab   ".
    const std::size_t pad = field.width - value.size();
    const std::size_t valueAt = leftAligned ? 0 : pad;
    const std::size_t padAt = leftAligned ? value.size() : 0;
    const char padChar = field.fill == EFieldFill::Zero ? '0' : ' ';
    if (padAt < room)
        std::memset(out + padAt, padChar, std::min(pad, room - padAt));
    if (valueAt < room && !value.empty())
        std::memcpy(out + valueAt, value.data(), std::min(value.size(), room - valueAt));
    return room == field.width;
}

std::string_view CMessageLayout::ReadField(std::string_view message, const SMessageField& field)
{
    // A field starting past the message reads as empty, and substr cuts a field that runs past the
    // end.
    if (field.offset >= message.size())
        return {};
    const std::string_view bytes = message.substr(field.offset, field.width);
    return field.fill == EFieldFill::Raw ? bytes : UpToZero(bytes);
}

bool CMessageLayout::Prepare(char* buffer, std::size_t size) const
{
    if (buffer == nullptr)
        return false;
    // Only the bytes that exist are blanked. The Fixed writes below are clipped the same way, and
    // the false result reports the short buffer.
    std::memset(buffer, ' ', std::min(size, m_length));
    for (const SMessageField& field : m_fields)
        if (field.fill == EFieldFill::Fixed)
            WriteField(buffer, size, field, field.fixed);
    return size >= m_length;
}

bool CMessageLayout::Write(char* buffer, std::size_t size, std::string_view name, std::string_view value) const
{
    const SMessageField* field = Find(name);
    return field != nullptr && WriteField(buffer, size, *field, value);
}

std::string_view CMessageLayout::Read(std::string_view message, std::string_view name) const
{
    const SMessageField* field = Find(name);
    return field == nullptr ? std::string_view{} : ReadField(message, *field);
}

std::string CMessageLayout::Compose(std::initializer_list<std::pair<std::string_view, std::string_view>> values) const
{
    std::string message(m_length, ' ');
    Prepare(message.data(), message.size());
    // Write's result is dropped, so unknown names and values are simply skipped.
    for (const auto& [name, value] : values)
        Write(message.data(), message.size(), name, value);
    return message;
}
