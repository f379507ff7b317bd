#pragma once
#include <cstddef>
#include <cstring>
#include <string_view>

// The work area's text fields: fixed arrays that hold their text and a zero byte.
class CFlowText {
public:
    // Copies `text` (at most N - 1 bytes) and zero-fills the rest of the field.
    template <std::size_t N>
    static void Set(char (&field)[N], std::string_view text)
    {
        const std::size_t n = text.size() < N - 1 ? text.size() : N - 1;
        std::memcpy(field, text.data(), n);
        std::memset(field + n, 0, N - n);
    }
    // The field's text: up to its zero byte, never past N - 1 bytes.
    template <std::size_t N>
    static std::string_view Of(const char (&field)[N])
    {
        return std::string_view(field, ::strnlen(field, N - 1));
    }
};
