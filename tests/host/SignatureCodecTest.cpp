#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <initializer_list>
#include <utility>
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

CSignatureImage WithInk(std::initializer_list<std::pair<int, int>> pixels)
{
    CSignatureImage image;
    for (auto [x, y] : pixels)
        image.SetInk(x, y);
    return image;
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

TEST(SignatureCodec, EncoderChoiceWorkedByHand)
{
    // Half-height records. The narrow candidates come first and win ties; candidate sizes
    // are data sizes, so the 2 extra narrow map bytes do not count.
    CSignatureImage topLine;
    for (int x = 0; x < 32; ++x)
        topLine.SetInk(x, 0);
    CSignatureImage fullInk;
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 128; ++x)
            fullInk.SetInk(x, y);
    const struct {
        const char* name;
        CSignatureImage image;
        Bytes record;
    } cases[] = {
        // Block 0 = 80 00 x15, swapped 80 FF x15. Sizes: narrow 16/3/3/3/5, wide 32/3/3/4/7.
        {"one dot: narrow method 1", WithInk({{0, 0}}),
         {0x00, 0x0A, 0x95, 0x80, 0x00, 0x00, 0x00, 0x00, 0x10, 0x80, 0xFF, 0x0F, 0x75}},
        // Blocks 0 and 1: narrow methods 1-3 and wide method 1 all take 6 bytes.
        {"tie: narrow method 1", WithInk({{0, 0}, {16, 0}}),
         {0x00, 0x0D, 0x95, 0xC0, 0x00, 0x00, 0x00, 0x00, 0x20, 0x80, 0xFF, 0x0F, 0x80, 0xFF, 0x0F, 0x75}},
        // Narrow swapped: FF 80 FF x14 | 80 FF x15; method 3 = 81 28 8E 28 8E 81 (6), wide 6 too.
        {"narrow method 3", WithInk({{8, 0}, {16, 0}}),
         {0x00, 0x0D, 0xB5, 0xC0, 0x00, 0x00, 0x00, 0x00, 0x20, 0x81, 0x28, 0x8E, 0x28, 0x8E, 0x81, 0x55}},
        // Wide block 0 swapped: 00 00 00 00 FF x28; method 2 = 00 00 00 00 9C (5), narrow best 6.
        {"wide method 2", topLine,
         {0x00, 0x0A, 0xA7, 0x80, 0x00, 0x00, 0x20, 0x00, 0x00, 0x00, 0x00, 0x9C, 0x9B}},
        // 512 bytes FF, no swap: method 2 = FE FE FE FE 88 (5) beats method 1 (6).
        {"all ink: narrow method 2", fullInk,
         {0x00, 0x0C, 0xA1, 0xFF, 0xFF, 0xFF, 0xFF, 0x02, 0x00, 0xFE, 0xFE, 0xFE, 0xFE, 0x88, 0x2B}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Encode(c.image), c.record) << c.name;
        CSignatureImage decoded;
        ASSERT_EQ(CSignatureCodec::Decode(c.record, decoded), 1024) << c.name;
        EXPECT_EQ(decoded, HalfHeightOf(c.image)) << c.name;
    }
}

TEST(SignatureCodec, CompressedDataIsTakenAsItExpandsWhateverDSays)
{
    // The one-dot record with D = 0: the decoder expands the data, not D bytes of it.
    const Bytes record = Seal({0x95, 0x80, 0x00, 0x00, 0x00, 0x00, 0x00, 0x80, 0xFF, 0x0F});
    CSignatureImage decoded;
    ASSERT_EQ(CSignatureCodec::Decode(record, decoded), 1024);
    CSignatureImage expected;
    expected.SetInk(0, 0);
    expected.SetInk(0, 1);
    EXPECT_EQ(decoded, expected);
}

TEST(SignatureCodec, StoredBlockDataLongerThanTheImageNeedsIsAccepted)
{
    // A narrow half-height record with D = 600 of which only block 0 is mapped: the decoder
    // paints the 16 bytes the map calls for and leaves the rest of the data alone.
    Bytes block(16, 0x00);
    block[0] = 0x80;   // coded row 0, leftmost pixel
    block[15] = 0x01;  // coded row 7, rightmost pixel of the block
    const Bytes record = Seal(Cat(Cat({0x01, 0x80, 0x00, 0x00, 0x00, 0x02, 0x58}, block), Bytes(584, 0xFF)));
    ASSERT_EQ(record.size(), 2u + 7u + 600u + 1u);
    CSignatureImage decoded;
    ASSERT_EQ(CSignatureCodec::Decode(record, decoded), 1024);
    EXPECT_EQ(decoded, WithInk({{0, 0}, {0, 1}, {15, 14}, {15, 15}}));
}

TEST(SignatureCodec, WideHalfHeightRecordsUseFourByteMasks)
{
    // One pixel at the top left, wide layout, method 4: block 0 is 80 00 .. 00 (32 bytes),
    // swapped to 80 FF .. FF, then T = 0x0020 and one 4-byte mask with one literal.
    CSignatureImage dot;
    dot.SetInk(0, 0);
    EXPECT_EQ(EncodeAs(dot, true, {true, 4}),
              (Bytes{0x00, 0x0C, 0xC7, 0x80, 0x00, 0x00, 0x20, 0x00, 0x20, 0x80, 0x00, 0x00, 0x00, 0x80, 0x47}));
    // Full-height narrow blocks are 32 bytes too and carry 4-byte masks as well (no flag bit 0).
    EXPECT_EQ(EncodeAs(dot, false, {false, 4}),
              (Bytes{0x00, 0x0E, 0xC4, 0x80, 0x00, 0x00, 0x00, 0x00, 0x20, 0x00, 0x20, 0x80, 0x00, 0x00, 0x00, 0x80, 0x44}));

    // A hand-made record of blocks 0 and 1: the mask of block 1 calls its last byte a
    // literal (01: coded row 7, rightmost pixel of the block); every other byte is FF,
    // swapped back to blank.
    const Bytes record = Seal({0xC7, 0xC0, 0x00, 0x00, 0x40,                     // flags, map, D = 64
                               0x00, 0x40, 0x80, 0x00, 0x00, 0x00, 0x80,         // T, block 0
                               0x00, 0x00, 0x00, 0x01, 0x01});                   // block 1
    CSignatureImage image;
    ASSERT_EQ(CSignatureCodec::Decode(record, image), 1024);
    EXPECT_EQ(image, WithInk({{0, 0}, {0, 1}, {63, 14}, {63, 15}}));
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
        {"D beyond every block inked, all of it in the record", Seal(Cat({0x03, 0x00, 0x00, 0x02, 0x01}, Bytes(513, 0x81))), 1024},
        {"D beyond every block inked, one byte missing", Seal(Cat({0x03, 0x00, 0x00, 0x02, 0x01}, Bytes(512, 0x81))), 0},
        {"compressed method 0", Seal({0x81, 0x80, 0x00, 0x00, 0x00, 0x00, 0x10, 0x00}), 0},
        {"compressed method 5", Seal({0xD1, 0x80, 0x00, 0x00, 0x00, 0x00, 0x10, 0x00}), 0},
        {"expands to all 512 bytes of the layout", Seal({0x91, 0xFF, 0xFF, 0xFF, 0xFF, 0x02, 0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x02}), 1024},
        // Expanded bytes past what the image can take are never painted, so they do not count.
        {"expands past the layout", Seal({0x91, 0xFF, 0xFF, 0xFF, 0xFF, 0x02, 0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x03}), 1024},
        {"method 4 length past the layout", Seal(Cat({0xC1, 0x80, 0x00, 0x00, 0x00, 0x00, 0x10, 0x02, 0x01}, Bytes(66, 0x00))), 1024},
        {"method 4 length past the input", Seal(Cat({0xC1, 0x80, 0x00, 0x00, 0x00, 0x00, 0x10, 0x02, 0x01}, Bytes(65, 0x00))), 0},
        {"code cut short after the layout is full", Seal({0x91, 0xFF, 0xFF, 0xFF, 0xFF, 0x02, 0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x02, 0xFF}), 0},
        {"compressed data cut short", Seal({0x91, 0x80, 0x00, 0x00, 0x00, 0x00, 0x10, 0x80, 0xFF}), 0},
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
