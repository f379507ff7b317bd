#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "engine/host/SignatureImage.h"

// The block form of a signature inside a record. The image is cut into 4 bands of 16 rows
// and each band into blocks (narrow: 8 of 16 columns, wide: 4 of 32 columns). Only blocks
// with ink are stored, in block order (band by band, left to right); the block map has one
// bit per block, most significant bit of the first map byte = block 0. Inside a block every
// row is a run of bytes, most significant bit = leftmost pixel. In half-height form a block
// keeps 8 coded rows, coded row r being the OR of rows 2r and 2r+1.
class CSignatureBlocks {
public:
    struct Layout {
        bool wide = false;
        bool halfHeight = true;

        int BlocksAcross() const noexcept { return wide ? 4 : 8; }
        int BlockCount() const noexcept { return BlocksAcross() * kBands; }
        std::size_t RowBytes() const noexcept { return wide ? 4 : 2; }
        int CodedRows() const noexcept { return halfHeight ? kBandRows / 2 : kBandRows; }
        std::size_t BlockBytes() const noexcept { return RowBytes() * static_cast<std::size_t>(CodedRows()); }
        std::size_t MapBytes() const noexcept { return wide ? 2 : 4; }
        // Block data when every block holds ink.
        std::size_t MaxDataBytes() const noexcept { return BlockBytes() * static_cast<std::size_t>(BlockCount()); }
    };

    static constexpr int kBands = 4;
    static constexpr int kBandRows = 16;
    static constexpr std::size_t kMaxMapBytes = 4;
    static constexpr std::size_t kMaxDataBytes = CSignatureImage::kSize;

    struct Data {
        std::array<std::uint8_t, kMaxMapBytes> map{};   // MapBytes() of them are used
        std::array<std::uint8_t, kMaxDataBytes> bytes{};  // the first `size` are the block data
        std::size_t size = 0;                           // block data length D
    };

    static Data Build(const CSignatureImage& image, Layout layout) noexcept;
    // The same from the image's row-major form (ink = 1), which the encoder makes once.
    static Data Build(std::span<const std::uint8_t, CSignatureImage::kSize> rows, Layout layout) noexcept;

    // Number of blocks the map calls for.
    static int MappedBlocks(Layout layout, std::span<const std::uint8_t> map) noexcept;

    // Sets the ink of every mapped block onto `image` (never clears a pixel). Returns false
    // and paints nothing when `data` holds fewer bytes than the map calls for.
    static bool Paint(Layout layout, std::span<const std::uint8_t> map, std::span<const std::uint8_t> data,
                      CSignatureImage& image) noexcept;
};
