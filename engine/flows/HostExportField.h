#pragma once
#include <cstring>
#include <string_view>

#include "wire/WireField.h"

// A fixed-width argument of a host export, as wide as the request field it goes into;
// a null pointer reads as empty.
class CHostExportField {
public:
    // Text: the field's width or up to an earlier zero byte, never read further.
    static std::string_view View(const char* field, const SWireField& to)
    {
        return field == nullptr ? std::string_view() : std::string_view(field, ::strnlen(field, to.width));
    }
    // Raw bytes: the whole width, zero bytes included.
    static std::string_view Raw(const char* field, const SWireField& to)
    {
        return field == nullptr ? std::string_view() : std::string_view(field, to.width);
    }
};
