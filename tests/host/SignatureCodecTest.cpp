#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <vector>

#include "engine/host/SignatureCodec.h"
#include "host/SignatureStrokes.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes Encode(const CSignatureImage& image, bool halfHeight = true)
{
    Bytes record(CSignatureCodec::kMaxRecordSize);
    record.resize(CSignatureCodec::Encode(image, halfHeight, record));
    return record;
}

Bytes EncodeAs(const CSignatureImage& image, bool halfHeight, CSignatureCodec::Choice choice)
{
    Bytes record(CSignatureCodec::kMaxRecordSize + 200);
    record.resize(CSignatureCodec::EncodeAs(image, halfHeight, choice, record));
    return record;
}

Bytes Cat(Bytes head, const Bytes& tail)
{
    head.insert(head.end(), tail.begin(), tail.end());
    return head;
}

// Finishes a hand-made record: body length from the size, check byte appended.
Bytes Seal(const Bytes& body)
{
    Bytes record(body.size() + 3);
    record[0] = static_cast<std::uint8_t>(body.size() >> 8);
    record[1] = static_cast<std::uint8_t>(body.size());
    std::uint8_t check = 0;
    for (std::size_t i = 0; i < body.size(); ++i) {
        record[2 + i] = body[i];
        check ^= body[i];
    }
    record.back() = check;
    return record;
}

TEST(SignatureImage, PageLayoutAndScreenRows)
{
    CSignatureImage image;
    image.SetInk(3, 10);   // page 1, column 3, bit 2
    EXPECT_EQ(image.Pages()[128 + 3], 0x04);
    EXPECT_TRUE(image.Ink(3, 10));

    // The screen capture marks ink with 0 bits, row-major, most significant bit leftmost.
    std::array<std::uint8_t, 1024> rows;
    rows.fill(0xFF);
    rows[10 * 16 + 0] = 0xEF;   // x = 3, y = 10
    EXPECT_EQ(CSignatureImage::FromRows(rows, /*inkIsZero=*/true), image);
    EXPECT_EQ(image.ToRows(true), rows);
}

TEST(SignatureCodec, BlankImageIsTenBytes)
{
    const Bytes record = Encode(CSignatureImage());
    EXPECT_EQ(record, (Bytes{0x00, 0x07, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01}));

    std::array<std::uint8_t, 1024> image;
    image.fill(0xAA);
    ASSERT_EQ(CSignatureCodec::Decode(record, image), 1024);
    EXPECT_EQ(CSignatureImage(image), CSignatureImage());   // the decoder gives the whole image
}

TEST(SignatureCodec, WrongCheckByteLeavesTheImageBlank)
{
    Bytes record = Encode(MakeSignatureStrokes());
    ASSERT_GT(record.size(), 10u);
    record.back() ^= 0x01;
    std::array<std::uint8_t, 1024> image{};
    EXPECT_EQ(CSignatureCodec::Decode(record, image), 0);
    EXPECT_EQ(CSignatureImage(image), CSignatureImage());
}

TEST(SignatureCodec, WideHalfHeightRecordsUseFourByteMasks)
{
    // One pixel at the top left, wide layout, method 4: block 0 is 80 00 .. 00 (32 bytes),
    // swapped to 80 FF .. FF, then T = 0x0020 and one 4-byte mask with one literal.
    CSignatureImage dot;
    dot.SetInk(0, 0);
    EXPECT_EQ(EncodeAs(dot, true, {true, 4}),
              (Bytes{0x00, 0x0C, 0xC7, 0x80, 0x00, 0x00, 0x20, 0x00, 0x20, 0x80, 0x00, 0x00, 0x00, 0x80, 0x47}));

    // A hand-made record of blocks 0 and 1: the mask of block 1 calls its last byte a
    // literal (01: coded row 7, rightmost pixel of the block); every other byte is FF,
    // swapped back to blank.
    const Bytes record = Seal({0xC7, 0xC0, 0x00, 0x00, 0x40,                     // flags, map, D = 64
                               0x00, 0x40, 0x80, 0x00, 0x00, 0x00, 0x80,         // T, block 0
                               0x00, 0x00, 0x00, 0x01, 0x01});                   // block 1
    CSignatureImage image;
    ASSERT_EQ(CSignatureCodec::Decode(record, image), 1024);
    CSignatureImage expected;
    for (auto [x, y] : {std::pair{0, 0}, {0, 1}, {63, 14}, {63, 15}})
        expected.SetInk(x, y);
    EXPECT_EQ(image, expected);
}

TEST(SignatureCodec, StrokesRoundTripThroughEveryLayoutAndMethod)
{
    const CSignatureImage strokes = MakeSignatureStrokes();
    for (bool halfHeight : {true, false}) {
        const CSignatureImage expected = halfHeight ? HalfHeightOf(strokes) : strokes;
        for (bool wide : {false, true}) {
            for (int method = CSignatureCodec::kStored; method <= 4; ++method) {
                SCOPED_TRACE(testing::Message() << "half " << halfHeight << " wide " << wide << " method " << method);
                const Bytes record = EncodeAs(strokes, halfHeight, {wide, method});
                ASSERT_GE(record.size(), 10u);
                if (halfHeight) {
                    EXPECT_LE(record.size(), CSignatureCodec::kMaxHalfHeightRecordSize);
                }
                const auto header = CSignatureCodec::ReadHeader(record);
                ASSERT_TRUE(header);
                EXPECT_EQ(header->wide, wide);
                EXPECT_EQ(header->halfHeight, halfHeight);
                EXPECT_EQ(header->method, method);
                EXPECT_EQ(header->bodyLength + 3, record.size());
                CSignatureImage decoded;
                ASSERT_EQ(CSignatureCodec::Decode(record, decoded), 1024);
                EXPECT_EQ(decoded, expected);
            }
        }
    }
}

TEST(SignatureCodec, EncoderTakesTheSmallestCandidateEarliestFirst)
{
    CSignatureImage fullInk;
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 128; ++x)
            fullInk.SetInk(x, y);
    CSignatureImage dot;
    dot.SetInk(100, 50);
    for (const CSignatureImage& image : {MakeSignatureStrokes(), fullInk, dot, CSignatureImage()}) {
        for (bool halfHeight : {true, false}) {
            std::size_t best = SIZE_MAX;
            CSignatureCodec::Choice bestChoice;
            for (bool wide : {false, true}) {
                for (int method = CSignatureCodec::kStored; method <= 4; ++method) {
                    const std::size_t size = EncodeAs(image, halfHeight, {wide, method}).size();
                    if (size - (wide ? 0 : 2) < best) {   // compare data sizes: the narrow map is 2 bytes longer
                        best = size - (wide ? 0 : 2);
                        bestChoice = {wide, method};
                    }
                }
            }
            const Bytes record = Encode(image, halfHeight);
            EXPECT_EQ(record, EncodeAs(image, halfHeight, bestChoice));
            const auto chosen = CSignatureCodec::Choose(image, halfHeight);
            EXPECT_EQ(chosen.wide, bestChoice.wide);
            EXPECT_EQ(chosen.method, bestChoice.method);
        }
    }
}

TEST(SignatureCodec, SwapOnlyWhenZeroBytesDominate)
{
    CSignatureImage fullInk;
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 128; ++x)
            fullInk.SetInk(x, y);
    const auto inked = CSignatureCodec::ReadHeader(Encode(fullInk));
    ASSERT_TRUE(inked);
    EXPECT_TRUE(inked->compressed);
    EXPECT_FALSE(inked->swapped);
    EXPECT_EQ(inked->dataLength, 512u);

    const auto strokes = CSignatureCodec::ReadHeader(Encode(MakeSignatureStrokes()));
    ASSERT_TRUE(strokes);
    EXPECT_TRUE(strokes->compressed);
    EXPECT_TRUE(strokes->swapped);
    // A stored record never claims a swap.
    const auto stored = CSignatureCodec::ReadHeader(EncodeAs(MakeSignatureStrokes(), true, {false, CSignatureCodec::kStored}));
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->flags, CSignatureCodec::kFlagHalfHeight);
}

TEST(SignatureCodec, RecordsThatDoNotFitAreRefused)
{
    const Bytes good = Encode(MakeSignatureStrokes());
    const Bytes truncated(good.begin(), good.end() - 1);
    Bytes longer(good.size() + 1, 0x00);   // extra bytes after the record are not part of it
    std::copy(good.begin(), good.end(), longer.begin());

    struct Case {
        const char* name;
        Bytes record;
        int result;
    };
    const Case cases[] = {
        {"whole record", good, 1024},
        {"trailing bytes after the record", longer, 1024},
        {"one byte short", truncated, 0},
        {"empty", {}, 0},
        {"length only", {0x00, 0x00}, 0},
        {"body shorter than the narrow header", Seal({0x01, 0x00, 0x00, 0x00, 0x00}), 0},
        {"body shorter than the wide header", Seal({0x03, 0x00, 0x00, 0x00}), 0},
        {"stored data shorter than D", Seal({0x01, 0x80, 0x00, 0x00, 0x00, 0x00, 0x10, 0x01}), 0},
        {"map calls for more blocks than D", Seal(Cat({0x01, 0xC0, 0x00, 0x00, 0x00, 0x00, 0x10}, Bytes(16, 0x81))), 0},
        {"D beyond every block inked", Seal(Cat({0x03, 0x00, 0x00, 0x02, 0x01}, Bytes(513, 0x81))), 0},
        {"compressed method 0", Seal({0x81, 0x80, 0x00, 0x00, 0x00, 0x00, 0x10, 0x00}), 0},
        {"compressed method 5", Seal({0xD1, 0x80, 0x00, 0x00, 0x00, 0x00, 0x10, 0x00}), 0},
        {"expands past D", Seal({0x91, 0x80, 0x00, 0x00, 0x00, 0x00, 0x10, 0xFF, 0x11}), 0},
        {"method 4 length past D", Seal({0xC1, 0x80, 0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x11, 0x00, 0x00, 0x00, 0x00}), 0},
        {"map bits beyond the expanded data", Seal({0x91, 0xC0, 0x00, 0x00, 0x00, 0x00, 0x20, 0xFF, 0x10}), 0},
        {"stored block", Seal(Cat({0x01, 0x80, 0x00, 0x00, 0x00, 0x00, 0x10}, Bytes(16, 0x81))), 1024},
    };
    for (const Case& c : cases) {
        std::array<std::uint8_t, 1024> image{};
        EXPECT_EQ(CSignatureCodec::Decode(c.record, image), c.result) << c.name;
        if (c.result == 0) {
            EXPECT_EQ(CSignatureImage(image), CSignatureImage()) << c.name;
        }
    }

    // An image buffer smaller than the page image is refused before anything is read.
    std::array<std::uint8_t, 1023> small{};
    EXPECT_EQ(CSignatureCodec::Decode(good, small), 0);
}

} // namespace
