#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// Hexadecimal text as the system writes it: two upper-case digits per byte, no
// separators. Reading accepts either case; any other character counts as 0.
class CHexText {
public:
    static int DigitValue(char c) noexcept;

    // Writes the digits of as many whole bytes as fit in outSize; returns the characters written.
    static std::size_t Encode(const void* bytes, std::size_t size, char* out, std::size_t outSize) noexcept;
    static std::string Encode(const void* bytes, std::size_t size);
    static std::string Encode(std::string_view bytes) { return Encode(bytes.data(), bytes.size()); }

    // Reads digit pairs into at most outSize bytes; returns the bytes written.
    static std::size_t Decode(std::string_view text, std::uint8_t* out, std::size_t outSize) noexcept;
};
