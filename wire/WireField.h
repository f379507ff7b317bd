#pragma once
#include <cstddef>
#include <string_view>

// How the bytes of a fixed-width field are produced from a value.
enum class EWireFill : unsigned char {
    Left,   // text, then the pad byte up to the width (blanks unless stated)
    Right,  // the pad byte, then the text (blanks unless stated)
    Zero,   // text right-aligned with '0' on the left; the value is text, never converted
    Raw,    // exactly the given bytes, never looked at (zero bytes included)
    Hex,    // the value is hexadecimal text, written as the bytes it spells, then the pad byte
    Fixed,  // a constant of the table (e.g. "A1", "410", the final carriage return)
    Blank,  // always the pad byte
};

// One field of a fixed-layout message, frame or record: its name, its offset from the
// layout's start, its width in bytes, how a value fills it, the constant of a Fixed field
// and the byte that pads it. `label` is an optional description for people (the POS
// client lists it); nothing on the wire depends on it.
struct SWireField {
    std::string_view name;
    std::size_t offset = 0;
    std::size_t width = 0;
    EWireFill fill = EWireFill::Left;
    std::string_view fixed = {};
    char pad = ' ';
    std::string_view label = {};

    constexpr std::size_t End() const { return offset + width; }
};
