/*
 * Converts between a signature image and its block form: a bit map of blocks that hold ink, plus
 * their packed bytes. BlockLeft and BlockTop place a block by its index. Build scans every block
 * and keeps only those with ink. Paint walks the same block order and consumes the data in the
 * same order, so the two agree only when both use the same Layout.
 */
#include "engine/host/SignatureBlocks.h"

namespace {

// A block whose bit lies beyond the map reads as empty. For block 10 this is map byte 1 with shift
// 5, mask 0x20.
bool MapBit(std::span<const std::uint8_t> map, int block) noexcept
{
    const auto index = static_cast<std::size_t>(block / 8);
    return index < map.size() && ((map[index] >> (7 - block % 8)) & 1);
}

// The block's first pixel column. Narrow blocks are 16 pixels wide, so block 9 (9 % 8 = 1) starts
// at column 16.
int BlockLeft(CSignatureBlocks::Layout layout, int block) noexcept
{
    return (block % layout.BlocksAcross()) * static_cast<int>(layout.RowBytes()) * 8;
}

// Narrow block 9 lies in band 1, starting at row 16.
int BlockTop(CSignatureBlocks::Layout layout, int block) noexcept
{
    return (block / layout.BlocksAcross()) * CSignatureBlocks::kBandRows;
}

} // namespace

CSignatureBlocks::Data CSignatureBlocks::Build(const CSignatureImage& image, Layout layout) noexcept
{
    return Build(image.ToRows(/*inkIsZero=*/false), layout);
}

CSignatureBlocks::Data CSignatureBlocks::Build(std::span<const std::uint8_t, CSignatureImage::kSize> rows, Layout layout) noexcept
{
    Data out;
    // In half-height form, two image rows are ORed into each coded row.
    const int rowsPerCodedRow = layout.halfHeight ? 2 : 1;
    for (int block = 0; block < layout.BlockCount(); ++block) {
        const auto leftByte = static_cast<std::size_t>(BlockLeft(layout, block) / 8);
        const int top = BlockTop(layout, block);
        // Each block is written at the current end of the data. An empty block does not advance
        // `size`, so the next block overwrites it. Even a full image fits: 512 bytes half-height,
        // 1024 full height.
        std::uint8_t* coded = out.bytes.data() + out.size;
        std::uint8_t ink = 0;
        for (int row = 0; row < layout.CodedRows(); ++row) {
            for (std::size_t i = 0; i < layout.RowBytes(); ++i) {
                std::uint8_t byte = 0;
                for (int sub = 0; sub < rowsPerCodedRow; ++sub)
                    byte |= rows[static_cast<std::size_t>(top + row * rowsPerCodedRow + sub) * CSignatureImage::kRowBytes + leftByte + i];
                coded[static_cast<std::size_t>(row) * layout.RowBytes() + i] = byte;
                ink |= byte;
            }
        }
        if (ink != 0) {
            // Block 0 is the first map byte's most significant bit.
            out.map[static_cast<std::size_t>(block / 8)] |= static_cast<std::uint8_t>(0x80 >> (block % 8));
            out.size += layout.BlockBytes();
        }
    }
    return out;
}

int CSignatureBlocks::MappedBlocks(Layout layout, std::span<const std::uint8_t> map) noexcept
{
    int count = 0;
    for (int block = 0; block < layout.BlockCount(); ++block)
        count += MapBit(map, block) ? 1 : 0;
    return count;
}

bool CSignatureBlocks::Paint(Layout layout, std::span<const std::uint8_t> map, std::span<const std::uint8_t> data,
                             CSignatureImage& image) noexcept
{
    // Checked before any pixel is set, so short data leaves the image untouched.
    if (static_cast<std::size_t>(MappedBlocks(layout, map)) * layout.BlockBytes() > data.size())
        return false;
    const int rowsPerCodedRow = layout.halfHeight ? 2 : 1;
    const int widthBits = static_cast<int>(layout.RowBytes()) * 8;
    std::size_t offset = 0;
    for (int block = 0; block < layout.BlockCount(); ++block) {
        if (!MapBit(map, block))
            continue;
        const int left = BlockLeft(layout, block);
        const int top = BlockTop(layout, block);
        for (int row = 0; row < layout.CodedRows(); ++row) {
            for (int bit = 0; bit < widthBits; ++bit) {
                const std::uint8_t byte = data[offset + static_cast<std::size_t>(row) * layout.RowBytes() + static_cast<std::size_t>(bit / 8)];
                // The most significant bit is the leftmost pixel, matching the byte order of the
                // image rows that Build reads.
                if ((byte >> (7 - bit % 8)) & 1) {
                    // In half-height form, one coded bit inks both image rows it was made from.
                    for (int sub = 0; sub < rowsPerCodedRow; ++sub)
                        image.SetInk(left + bit, top + row * rowsPerCodedRow + sub);
                }
            }
        }
        // Advances only for mapped blocks, matching Build's packing of blocks with ink only.
        offset += layout.BlockBytes();
    }
    return true;
}
