#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

// The flows' view of an export's arguments: fixed-width text fields that need not be
// terminated, and amounts in plain decimal.
class CFlowArgument {
public:
    // The field's width or up to an earlier zero byte, never further; null reads as empty.
    static std::string_view Text(const char* field, std::size_t width)
    {
        return field == nullptr ? std::string_view() : std::string_view(field, ::strnlen(field, width));
    }
    // A terminated text of no fixed width (a path, an address); null reads as empty.
    static std::string_view Terminated(const char* text)
    {
        return text == nullptr ? std::string_view() : std::string_view(text);
    }
    // The first character, or `none` for an empty field.
    static char First(std::string_view field, char none = '\0') { return field.empty() ? none : field[0]; }
    // Plain decimal conversion: leading blanks and zeros allowed, stops at the first other
    // character, so a blank field is 0. Fields are at most 12 digits, far inside the range.
    static std::int64_t Decimal(std::string_view field)
    {
        std::size_t i = 0;
        while (i < field.size() && field[i] == ' ')
            ++i;
        std::int64_t value = 0;
        for (; i < field.size() && i < 18 && field[i] >= '0' && field[i] <= '9'; ++i)
            value = value * 10 + (field[i] - '0');
        return value;
    }
};
