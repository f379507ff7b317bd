#pragma once
#include <cstddef>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <utility>

// How a fixed-width field of a host message is filled.
enum class EFieldFill : unsigned char {
    Left,   // text, blank-padded on the right
    Right,  // text, blank-padded on the left
    Zero,   // text right-aligned with '0' on the left; the value is never converted, so its blanks stay
    Raw,    // exactly the given bytes, never looked at (zero bytes included)
    Fixed,  // a constant given by the table (e.g. "A1", "410", the final carriage return)
    Blank,  // always blanks
};

// One field of a message: name, zero-based offset, width in bytes, fill, and the
// constant text for Fixed fields.
struct SMessageField {
    std::string_view name;
    std::size_t offset;
    std::size_t width;
    EFieldFill fill;
    std::string_view fixed = {};
};

// A fixed-length message described by one table of fields. The table tiles the
// message: fields are in offset order, each starts where the previous one ends and
// the last one ends at the message length (checked at compile time with IsTiled()).
//
// Writing: Compose() or Prepare() + Write(). Every write stays inside the field and
// inside the buffer; values longer than the field keep their first `width` bytes;
// text values end at their first zero byte.
// Reading: Read() never looks past the end of the message it is given, so a short
// or damaged message reads as short or empty fields.
class CMessageLayout {
public:
    constexpr CMessageLayout(std::string_view name, std::size_t length, std::span<const SMessageField> fields)
        : m_name(name), m_length(length), m_fields(fields) {}

    constexpr std::string_view Name() const { return m_name; }
    constexpr std::size_t Length() const { return m_length; }
    constexpr std::span<const SMessageField> Fields() const { return m_fields; }

    // Null when the table has no field of that name.
    constexpr const SMessageField* Find(std::string_view name) const
    {
        for (const SMessageField& field : m_fields)
            if (field.name == name)
                return &field;
        return nullptr;
    }

    // True when the fields cover [0, Length()) in order without gap or overlap and
    // every Fixed constant fits its field.
    constexpr bool IsTiled() const
    {
        std::size_t next = 0;
        for (const SMessageField& field : m_fields) {
            if (field.offset != next || field.width == 0)
                return false;
            if (field.fill == EFieldFill::Fixed && field.fixed.size() > field.width)
                return false;
            next = field.offset + field.width;
        }
        return next == m_length;
    }

    // Fills the first Length() bytes (at most size) with blanks and writes every Fixed
    // field's constant. Returns false when the buffer is shorter than the message.
    bool Prepare(char* buffer, std::size_t size) const;

    // Writes `value` into the named field. Returns false for an unknown name or a
    // buffer that does not hold the whole field (what fits is still written).
    bool Write(char* buffer, std::size_t size, std::string_view name, std::string_view value) const;

    // The named field of `message`, clipped to the message; text fields end at their
    // first zero byte, Raw fields are returned whole. Empty for an unknown name.
    std::string_view Read(std::string_view message, std::string_view name) const;

    // A whole message: blanks, Fixed constants, then the named values in order.
    // Unknown names are ignored (the result still has the full length).
    std::string Compose(std::initializer_list<std::pair<std::string_view, std::string_view>> values) const;

    // The field primitives behind the above.
    static bool WriteField(char* buffer, std::size_t size, const SMessageField& field, std::string_view value);
    static std::string_view ReadField(std::string_view message, const SMessageField& field);

    // Text up to its first zero byte.
    static std::string_view UpToZero(std::string_view text);
    // Without leading and trailing blanks.
    static std::string_view TrimBlanks(std::string_view text);

private:
    std::string_view m_name;
    std::size_t m_length;
    std::span<const SMessageField> m_fields;
};
