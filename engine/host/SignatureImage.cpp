/*
 * Converts a 128 x 64 signature between the pad's page layout, held in m_pages, and row-major
 * bitmaps, and reads or sets single pixels. FromRows tests each row-major bit and calls SetInk;
 * ToRows scatters each nonzero page byte back into rows. Ink and SetInk share one index: byte
 * (y/8)*128 + x, bit y%8.
 */
#include "engine/host/SignatureImage.h"

#include <algorithm>

CSignatureImage::CSignatureImage(std::span<const std::uint8_t, kSize> pages) noexcept
{
    std::copy(pages.begin(), pages.end(), m_pages.begin());
}

CSignatureImage CSignatureImage::FromRows(std::span<const std::uint8_t, kSize> rows, bool inkIsZero) noexcept
{
    CSignatureImage image;
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            // Row-major pixel (x, y) is byte y*16 + x/8, bit 7 - x%8; for x = 10, y = 3 that is
            // byte 49, bit 5.
            const bool bit = (rows[static_cast<std::size_t>(y) * kRowBytes + x / 8] >> (7 - x % 8)) & 1;
            // Ink is a 1 bit when inkIsZero is false and a 0 bit when it is true.
            if (bit != inkIsZero)
                image.SetInk(x, y);
        }
    }
    return image;
}

std::array<std::uint8_t, CSignatureImage::kSize> CSignatureImage::ToRows(bool inkIsZero) const noexcept
{
    // Signatures are sparse: walk the page bytes and skip the blank ones.
    std::array<std::uint8_t, kSize> rows{};
    // kSize / kWidth gives the 8 pages.
    for (std::size_t page = 0; page < kSize / kWidth; ++page) {
        for (std::size_t column = 0; column < static_cast<std::size_t>(kWidth); ++column) {
            const std::uint8_t bits = m_pages[page * kWidth + column];
            if (bits == 0)
                continue;
            // Column 10 gives mask 0x80 >> 2 = 0x20 in row byte 10/8 = 1.
            const auto mask = static_cast<std::uint8_t>(0x80 >> (column % 8));
            for (std::size_t k = 0; k < 8; ++k) {
                if ((bits >> k) & 1)
                    rows[(page * 8 + k) * kRowBytes + column / 8] |= mask;
            }
        }
    }
    // Rows start zeroed, so inverting them turns every blank pixel into a 1 bit and every ink
    // pixel into a 0 bit.
    if (inkIsZero) {
        for (std::uint8_t& byte : rows)
            byte = static_cast<std::uint8_t>(~byte);
    }
    return rows;
}

bool CSignatureImage::Ink(int x, int y) const noexcept
{
    if (x < 0 || x >= kWidth || y < 0 || y >= kHeight)
        return false;
    return (m_pages[static_cast<std::size_t>(y / 8) * kWidth + x] >> (y % 8)) & 1;
}

void CSignatureImage::SetInk(int x, int y, bool ink) noexcept
{
    if (x < 0 || x >= kWidth || y < 0 || y >= kHeight)
        return;
    std::uint8_t& byte = m_pages[static_cast<std::size_t>(y / 8) * kWidth + x];
    const auto bit = static_cast<std::uint8_t>(1u << (y % 8));
    byte = ink ? static_cast<std::uint8_t>(byte | bit) : static_cast<std::uint8_t>(byte & ~bit);
}

bool CSignatureImage::IsBlank() const noexcept
{
    return std::all_of(m_pages.begin(), m_pages.end(), [](std::uint8_t b) { return b == 0; });
}
