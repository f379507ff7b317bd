#pragma once
#include <cstddef>
#include <cstring>
#include <string_view>

// A fixed-width argument of a host export; a null pointer reads as empty.
class CHostExportField {
public:
    // Text: `width` bytes or up to an earlier zero byte, never read further.
    static std::string_view View(const char* field, std::size_t width)
    {
        return field == nullptr ? std::string_view() : std::string_view(field, ::strnlen(field, width));
    }
    // Raw bytes: all `width` of them, zero bytes included.
    static std::string_view Raw(const char* field, std::size_t width)
    {
        return field == nullptr ? std::string_view() : std::string_view(field, width);
    }
};
