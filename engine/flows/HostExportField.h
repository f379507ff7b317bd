#pragma once
#include <cstddef>
#include <cstring>
#include <string_view>

// A fixed-width text argument of a host export: `width` bytes or up to an earlier zero
// byte, never read further; a null pointer reads as empty.
class CHostExportField {
public:
    static std::string_view View(const char* field, std::size_t width)
    {
        return field == nullptr ? std::string_view() : std::string_view(field, ::strnlen(field, width));
    }
};
