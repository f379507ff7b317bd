#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

// The four compression methods of signature block data. All of them shorten runs of 0xFF
// (blank block bytes become 0xFF once 0x00 and 0xFF are swapped):
//   1: 0xFF n = n bytes 0xFF (n up to 255); any other byte is itself.
//   2: 0x80+n = n bytes 0xFF (n up to 126); 0xFF x = x; 0x00..0x7F are themselves.
//   3: 0x80+n = n bytes 0xFF (n up to 14); 0x40+v = v (1..15); 0x20+h = h << 4;
//      0xFF x = x; any other byte is itself with bit 4 cleared.
//   4: output length T (2 bytes), then per group of maskBytes*8 output bytes a mask, most
//      significant bit first: 1 = the next literal byte follows, 0 = 0xFF.
class CSignatureCompression {
public:
    static constexpr int kFirstMethod = 1;
    static constexpr int kLastMethod = 4;

    // Room that Compress may need for `inputSize` bytes (any method).
    static constexpr std::size_t MaxCompressedSize(std::size_t inputSize) noexcept
    {
        return 2 + 2 * inputSize;
    }

    // Compresses `in` into `out`. Returns the compressed length, or nothing when the method
    // is unknown or `out` is too small. maskBytes (2, 4 or 8) is used by method 4 only.
    static std::optional<std::size_t> Compress(int method, std::span<const std::uint8_t> in, std::size_t maskBytes,
                                               std::span<std::uint8_t> out) noexcept;

    // Expands `in` into `out`. Returns the expanded length, or nothing when the method is
    // unknown, the input ends inside a code, or the output would not fit `out`.
    static std::optional<std::size_t> Decompress(int method, std::span<const std::uint8_t> in, std::size_t maskBytes,
                                                 std::span<std::uint8_t> out) noexcept;
    // The same, but output past the end of `out` is dropped instead of refused: returns the
    // bytes kept. The whole input is still read, so a code cut short is refused all the same.
    static std::optional<std::size_t> DecompressPrefix(int method, std::span<const std::uint8_t> in,
                                                       std::size_t maskBytes, std::span<std::uint8_t> out) noexcept;

    // Swaps every 0x00 with 0xFF and every 0xFF with 0x00.
    static void SwapZeroAndFull(std::span<std::uint8_t> data) noexcept;
    // The encoder swaps when 0x00 bytes are at least as many as 0xFF bytes.
    static bool ShouldSwap(std::span<const std::uint8_t> data) noexcept;
};
