#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Hexadecimal text as the system writes it: two upper-case digits per byte, no
// separators. Reading accepts either case; any other character counts as 0.
//
// The printer's command texts use the spaced form ("1B 64 03"): the digit pairs stand at
// characters 0-1, 3-4, 6-7 ..., whatever stands between them is skipped unread.
class CHexText {
public:
    static int DigitValue(char c) noexcept;

    // Writes the digits of as many whole bytes as fit in outSize; returns the characters written.
    static std::size_t Encode(const void* bytes, std::size_t size, char* out, std::size_t outSize) noexcept;
    static std::string Encode(const void* bytes, std::size_t size);
    static std::string Encode(std::string_view bytes) { return Encode(bytes.data(), bytes.size()); }

    // Reads digit pairs into at most outSize bytes; returns the bytes written.
    static std::size_t Decode(std::string_view text, std::uint8_t* out, std::size_t outSize) noexcept;

    // Spaced texts of this many characters or more are refused.
    static constexpr std::size_t kSpacedTextLimit = 150000;
    // Bytes a spaced text stands for: its length / 3, one more when two characters remain
    // (a lone last character is no byte); 0 for a refused text.
    static std::size_t SpacedSize(std::string_view text) noexcept;
    // Reads a spaced text into at most outSize bytes; returns the bytes written (0 for a
    // refused text).
    static std::size_t DecodeSpaced(std::string_view text, std::uint8_t* out, std::size_t outSize) noexcept;
    static std::vector<std::uint8_t> DecodeSpaced(std::string_view text);
};
