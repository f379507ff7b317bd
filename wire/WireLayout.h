#pragma once
#include "wire/WireField.h"

#include <cstddef>
#include <initializer_list>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>

// A fixed layout described by one table of fields: a host message, a POS request or
// reply, a reader frame's command or data. `base` is where the table's offsets start in
// the buffer the layout is applied to (a reader answer's data start after the frame
// head), so the offsets of the table are the ones the documentation of the format gives.
//
// The table is checked at compile time: IsTiled() for layouts whose fields cover every
// byte, IsOrdered() for those with gaps; At() resolves a name while compiling, so a
// misspelt field name fails the build.
//
// Writing never leaves the field or the buffer; a value longer than its field keeps its
// first `width` bytes; text values end at their first zero byte. Reading never looks past
// the end of the bytes it is given: a short or damaged message reads as short or empty
// fields.
class CWireLayout {
public:
    constexpr CWireLayout(std::string_view name, std::size_t length, std::span<const SWireField> fields,
                          std::size_t base = 0)
        : m_name(name), m_length(length), m_fields(fields), m_base(base) {}

    constexpr std::string_view Name() const { return m_name; }
    constexpr std::size_t Length() const { return m_length; }
    constexpr std::size_t Base() const { return m_base; }
    constexpr std::span<const SWireField> Fields() const { return m_fields; }

    // Null when the table has no field of that name (for names that arrive at run time,
    // such as the POS client's options).
    constexpr const SWireField* Find(std::string_view name) const
    {
        for (const SWireField& field : m_fields)
            if (field.name == name)
                return &field;
        return nullptr;
    }

    // The named field, resolved while compiling: an unknown name is not a constant
    // expression and stops the build.
    consteval const SWireField& At(std::string_view name) const
    {
        for (const SWireField& field : m_fields)
            if (field.name == name)
                return field;
        throw std::logic_error("no such field");
    }

    // True when the fields cover [0, Length()) in order without gap or overlap and every
    // Fixed constant fits its field.
    constexpr bool IsTiled() const
    {
        std::size_t next = 0;
        for (const SWireField& field : m_fields) {
            if (field.offset != next || !Fits(field))
                return false;
            next = field.End();
        }
        return next == m_length;
    }

    // True when the fields are in offset order, do not overlap and end inside the layout
    // (for layouts whose gaps are separators or bytes nobody reads).
    constexpr bool IsOrdered() const
    {
        std::size_t next = 0;
        for (const SWireField& field : m_fields) {
            if (field.offset < next || !Fits(field))
                return false;
            next = field.End();
        }
        return next <= m_length;
    }

    // Fills the layout's bytes (from Base(), at most size) with blanks and writes every
    // Fixed constant. False when the buffer is shorter than the layout.
    bool Prepare(char* buffer, std::size_t size) const;

    // Writes `value` into a field of this layout (one of Fields(), or one found by Find()).
    // False when the buffer does not hold the whole field (what fits is still written).
    bool Write(char* buffer, std::size_t size, const SWireField& field, std::string_view value) const;
    bool Write(char* buffer, std::size_t size, std::string_view name, std::string_view value) const;

    // A field of `message`, clipped to the message; text fields end at their first zero
    // byte, Raw and Hex fields are returned whole. Empty for an unknown name.
    std::string_view Read(std::string_view message, const SWireField& field) const;
    std::string_view Read(std::string_view message, std::string_view name) const;

    // A whole layout: blanks, Fixed constants, then the named values in order. Unknown
    // names are ignored (the result still has the full length).
    std::string Compose(std::initializer_list<std::pair<std::string_view, std::string_view>> values) const;

    // The field primitives behind the above; `base` is added to the field's offset.
    static bool WriteField(char* buffer, std::size_t size, const SWireField& field, std::string_view value,
                           std::size_t base = 0);
    static std::string_view ReadField(std::string_view message, const SWireField& field, std::size_t base = 0);

    // Text up to its first zero byte.
    static std::string_view UpToZero(std::string_view text);
    // Without leading and trailing blanks.
    static std::string_view TrimBlanks(std::string_view text);

private:
    static constexpr bool Fits(const SWireField& field)
    {
        return field.width != 0 && (field.fill != EWireFill::Fixed || field.fixed.size() <= field.width);
    }

    std::string_view m_name;
    std::size_t m_length;
    std::span<const SWireField> m_fields;
    std::size_t m_base;
};
