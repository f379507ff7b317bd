#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "engine/host/SignatureBlocks.h"
#include "engine/host/SignatureImage.h"

// The signature record: a 128 x 64 image as block data (CSignatureBlocks), stored or
// compressed (CSignatureCompression). Layout (numbers big-endian):
//
//   offset          width   field
//   0               2       body length B (bytes 2 .. B+1)
//   2               1       flags
//   3               4 | 2   block map (narrow | wide)
//   7 | 5           2       block data length D before compression
//   9 | 7           rest    block data, stored or compressed, up to byte B+1
//   B+2             1       check byte: XOR of bytes 2 .. B+1
//
// Flags: bit 7 compressed, bits 4-6 method (1-4), bit 2 0x00/0xFF swapped before
// compression, bit 1 wide layout, bit 0 half-height blocks.
class CSignatureCodec {
public:
    static constexpr std::uint8_t kFlagCompressed = 0x80;
    static constexpr int kMethodShift = 4;
    static constexpr std::uint8_t kMethodMask = 0x70;
    static constexpr std::uint8_t kFlagSwapped = 0x04;
    static constexpr std::uint8_t kFlagWide = 0x02;
    static constexpr std::uint8_t kFlagHalfHeight = 0x01;

    // The largest record the encoder writes (full height, stored, every block inked).
    static constexpr std::size_t kMaxRecordSize = 2 + 1 + 4 + 2 + CSignatureBlocks::kMaxDataBytes + 1;
    // The largest half-height record (every block inked, stored).
    static constexpr std::size_t kMaxHalfHeightRecordSize = 2 + 1 + 4 + 2 + CSignatureBlocks::kMaxDataBytes / 2 + 1;
    static constexpr int kStored = 0;   // "method" of a stored candidate

    // One of the ten candidates: a layout and a method (kStored or 1..4).
    struct Choice {
        bool wide = false;
        int method = kStored;
    };

    // What a record's header says (nothing is decompressed).
    struct Header {
        std::size_t bodyLength = 0;   // B
        std::uint8_t flags = 0;
        bool wide = false;
        bool halfHeight = false;
        bool compressed = false;
        int method = kStored;
        bool swapped = false;
        std::uint32_t map = 0;        // map bytes, first byte most significant
        std::size_t dataLength = 0;   // D
        std::size_t dataOffset = 0;
        std::size_t storedBytes = 0;  // bytes from the data offset to the end of the body
    };

    // Encodes `image` with the smallest of the ten candidates (narrow stored, narrow 1-4,
    // wide stored, wide 1-4; an earlier candidate wins a tie). Returns the record length,
    // or 0 when `record` is too small.
    static std::size_t Encode(const CSignatureImage& image, bool halfHeight, std::span<std::uint8_t> record) noexcept;

    // Encodes with one given candidate (for tools and tests of every method).
    static std::size_t EncodeAs(const CSignatureImage& image, bool halfHeight, Choice choice,
                                std::span<std::uint8_t> record) noexcept;

    // The candidate Encode picks for `image`.
    static Choice Choose(const CSignatureImage& image, bool halfHeight) noexcept;

    // Decodes a record of which `record.size()` bytes are available into `image` (which is
    // replaced). Returns 1024, or 0 (image untouched) when the record is refused: shorter
    // than it claims, wrong check byte, unknown method, compressed data that is cut short,
    // stored data shorter than D, or fewer block bytes than the map calls for. Block data
    // beyond what the map calls for is accepted and ignored, whatever its length: compressed
    // data is used as it expands (whatever D says), up to the layout's largest block data.
    // `image` of fewer than 1024 bytes is refused too. Never reads or writes outside
    // `record` and `image`.
    static int Decode(std::span<const std::uint8_t> record, std::span<std::uint8_t> image) noexcept;
    static int Decode(std::span<const std::uint8_t> record, CSignatureImage& image) noexcept;

    // Reads and checks the header and the check byte.
    static std::optional<Header> ReadHeader(std::span<const std::uint8_t> record) noexcept;
};
