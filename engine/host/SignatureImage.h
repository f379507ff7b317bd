#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

// A 128 x 64 one-bit signature in the pad's page layout: 8 pages of 128 bytes; page p holds
// rows 8p to 8p+7, byte p*128 + c is column c, bit k (least significant first) is row 8p+k.
// A set bit is ink.
class CSignatureImage {
public:
    static constexpr int kWidth = 128;
    static constexpr int kHeight = 64;
    static constexpr std::size_t kSize = 1024;
    // Row-major form: 16 bytes per row, most significant bit = leftmost pixel.
    static constexpr std::size_t kRowBytes = kWidth / 8;

    CSignatureImage() = default;
    explicit CSignatureImage(std::span<const std::uint8_t, kSize> pages) noexcept;

    // From a row-major capture. The screen capture marks ink with 0 bits (inkIsZero).
    static CSignatureImage FromRows(std::span<const std::uint8_t, kSize> rows, bool inkIsZero) noexcept;
    // To row-major form, with ink as 0 or 1 bits.
    std::array<std::uint8_t, kSize> ToRows(bool inkIsZero) const noexcept;

    bool Ink(int x, int y) const noexcept;
    // Coordinates outside the image are ignored.
    void SetInk(int x, int y, bool ink = true) noexcept;
    bool IsBlank() const noexcept;

    std::span<const std::uint8_t, kSize> Pages() const noexcept { return m_pages; }
    std::span<std::uint8_t, kSize> Pages() noexcept { return m_pages; }

    bool operator==(const CSignatureImage&) const = default;

private:
    std::array<std::uint8_t, kSize> m_pages{};
};
