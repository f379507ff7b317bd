/*
 * Checks the signature codec through its static interface. Fixed cases pin the exact packed bytes
 * for each of the four methods in both directions. A seeded random run round-trips block-like data
 * through every method and mask width, malformed or oversized packed input must be refused, and
 * the zero/full swap rule is checked. The Compress and Decompress helpers wrap the codec's
 * output-buffer calls so each test compares whole vectors and sees an empty optional for a
 * refusal.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <random>
#include <vector>

#include "engine/host/SignatureCompression.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes Repeat(std::uint8_t byte, std::size_t count) { return Bytes(count, byte); }

// Joins the pieces in the order given, so a case input can be written as literal bytes around
// generated runs.
Bytes Concat(std::initializer_list<Bytes> parts)
{
    Bytes out;
    for (const Bytes& part : parts)
        out.insert(out.end(), part.begin(), part.end());
    return out;
}

// Sizes the output with MaxCompressedSize so a short buffer cannot be the reason for a failure,
// then trims it to the length the codec reports; a refusal comes back as nullopt.
std::optional<Bytes> Compress(int method, const Bytes& in, std::size_t maskBytes = 2)
{
    Bytes out(CSignatureCompression::MaxCompressedSize(in.size()));
    const auto size = CSignatureCompression::Compress(method, in, maskBytes, out);
    if (!size)
        return std::nullopt;
    out.resize(*size);
    return out;
}

// Capacity is the only output room the decoder gets; the tests pass the exact plain size, or less
// to provoke a refusal, and the result is trimmed to the reported length.
std::optional<Bytes> Decompress(int method, const Bytes& in, std::size_t capacity, std::size_t maskBytes = 2)
{
    Bytes out(capacity);
    const auto size = CSignatureCompression::Decompress(method, in, maskBytes, out);
    if (!size)
        return std::nullopt;
    out.resize(*size);
    return out;
}

// Only the method 4 cases set maskBytes to anything but the default of 2.
struct Case {
    const char* name;
    int method;
    Bytes plain;
    Bytes packed;
    std::size_t maskBytes = 2;
};

// A function-local static, built on the first call and shared by every later call.
const std::vector<Case>& Cases()
{
    static const std::vector<Case> cases = {
        {"m1 long run splits at 255", 1, Repeat(0xFF, 300), {0xFF, 0xFF, 0xFF, 0x2D}},
        {"m1 literals", 1, {0x01, 0xFF, 0x02, 0x00, 0xFE}, {0x01, 0xFF, 0x01, 0x02, 0x00, 0xFE}},
        {"m2 130 x FF", 2, Repeat(0xFF, 130), {0xFE, 0x84}},
        {"m2 high bytes escaped", 2, {0x80, 0xFE, 0x7F, 0x00}, {0xFF, 0x80, 0xFF, 0xFE, 0x7F, 0x00}},
        {"m3 examples", 3, {0x30, 0x05}, {0x23, 0x45}},
        {"m3 every byte class", 3, {0x00, 0x0F, 0xF0, 0x81, 0xEF, 0x11, 0xFE},
         {0x00, 0x4F, 0x2F, 0x91, 0xFF, 0xEF, 0xFF, 0x11, 0xFF, 0xFE}},
        {"m3 run splits at 14", 3, Repeat(0xFF, 15), {0x8E, 0x81}},
        {"m4 two-byte masks, short last group", 4, Concat({{0x01}, Repeat(0xFF, 15), {0x02, 0xFF}}),
         {0x00, 0x12, 0x80, 0x00, 0x01, 0x80, 0x00, 0x02}},
        {"m4 four-byte masks", 4, Concat({Repeat(0xFF, 31), {0x42}}), {0x00, 0x20, 0x00, 0x00, 0x00, 0x01, 0x42}, 4},
        {"m4 eight-byte masks", 4, Concat({{0x10}, Repeat(0xFF, 63)}),
         {0x00, 0x40, 0x80, 0, 0, 0, 0, 0, 0, 0, 0x10}, 8},
        {"empty m1", 1, {}, {}},
        {"empty m4", 4, {}, {0x00, 0x00}},
    };
    return cases;
}

// Each case is checked both ways: compressing plain must give exactly packed, and decompressing
// packed into the plain size must restore plain, so the empty cases also fix what an empty input
// encodes to.
TEST(SignatureCompression, LiteralCodesBothWays)
{
    for (const Case& c : Cases()) {
        EXPECT_EQ(Compress(c.method, c.plain, c.maskBytes), c.packed) << c.name;
        EXPECT_EQ(Decompress(c.method, c.packed, c.plain.size(), c.maskBytes), c.plain) << c.name;
    }
}

TEST(SignatureCompression, RandomBlockDataRoundTrips)
{
    // The fixed seed makes all 200 rounds the same on every run, so a failure can be reproduced;
    // lengths run from 0 to 1024 because of the modulo.
    std::mt19937 random(7);
    for (int round = 0; round < 200; ++round) {
        // Mostly 0xFF runs and 0x00 with some arbitrary bytes, like swapped block data.
        Bytes plain(random() % 1025);
        for (auto& byte : plain) {
            // Picks 0 to 4 give 0xFF, 5 to 7 give 0x00 and 8 to 9 a random byte, a mix of about
            // 5:3:2.
            const auto pick = random() % 10;
            byte = pick < 5 ? 0xFF : pick < 8 ? 0x00 : static_cast<std::uint8_t>(random());
        }
        for (int method = 1; method <= 4; ++method) {
            for (std::size_t maskBytes : {2u, 4u, 8u}) {
                const auto packed = Compress(method, plain, maskBytes);
                // ASSERT ends the test at the first refused input, because the lines below
                // dereference the optional.
                ASSERT_TRUE(packed);
                ASSERT_LE(packed->size(), CSignatureCompression::MaxCompressedSize(plain.size()));
                EXPECT_EQ(Decompress(method, *packed, plain.size(), maskBytes), plain) << method << "/" << maskBytes;
            }
        }
    }
}

TEST(SignatureCompression, MalformedOrOversizedInputIsRefused)
{
    struct Bad {
        const char* name;
        int method;
        Bytes packed;
        std::size_t capacity;
    };
    // Each packed input is cut off in the middle, would produce more bytes than capacity, or names
    // a method outside 1 to 4; every one must give nullopt.
    const Bad cases[] = {
        {"m1 escape without count", 1, {0x01, 0xFF}, 16},
        {"m2 escape without byte", 2, {0xFF}, 16},
        {"m3 escape without byte", 3, {0x23, 0xFF}, 16},
        {"m4 without length", 4, {0x00}, 16},
        {"m4 mask missing", 4, {0x00, 0x04}, 16},
        {"m4 literal missing", 4, {0x00, 0x04, 0xC0, 0x00, 0x11}, 16},
        {"m1 run past the output", 1, {0xFF, 0xFF}, 254},
        {"m2 run past the output", 2, {0xFE}, 125},
        {"m3 literal past the output", 3, {0x23, 0x23, 0x23}, 2},
        {"m4 length past the output", 4, {0x00, 0x11, 0x00, 0x00, 0x00, 0x00}, 16},
        {"unknown method 0", 0, {0x00}, 16},
        {"unknown method 5", 5, {0x00}, 16},
    };
    for (const Bad& c : cases)
        EXPECT_FALSE(Decompress(c.method, c.packed, c.capacity)) << c.name;
}

TEST(SignatureCompression, SwapRule)
{
    // Two zero bytes against one full byte asks for a swap; after the swap it is one against two,
    // so the second check is false, while a one-to-one tie and an empty buffer at zero-to-zero
    // both still ask for a swap.
    Bytes data = {0x00, 0xFF, 0x12, 0x00};
    EXPECT_TRUE(CSignatureCompression::ShouldSwap(data));
    // Only 0x00 and 0xFF trade places; 0x12 keeps its value and position.
    CSignatureCompression::SwapZeroAndFull(data);
    EXPECT_EQ(data, (Bytes{0xFF, 0x00, 0x12, 0xFF}));
    EXPECT_FALSE(CSignatureCompression::ShouldSwap(data));
    EXPECT_TRUE(CSignatureCompression::ShouldSwap(Bytes{0x00, 0xFF}));   // a tie swaps
    EXPECT_TRUE(CSignatureCompression::ShouldSwap(Bytes{}));
}

} // namespace
