#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <vector>

#include "engine/host/SignatureBitmapFile.h"
#include "engine/host/SignatureCipher.h"
#include "engine/host/SignatureCoding.h"
#include "engine/host/SignatureCodec.h"
#include "host/SignatureStrokes.h"
#include "support/TempPrefix.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes Code(const CSignatureImage& image)
{
    Bytes out(CSignatureCoding::kMaxEncryptedSize);
    out.resize(CSignatureCoding::CodeImage(image, out));
    return out;
}

TEST(SignatureCoding, ScreenCaptureToEncryptedRecordAndBack)
{
    const CSignatureImage strokes = MakeSignatureStrokes();
    const auto screen = strokes.ToRows(/*inkIsZero=*/true);
    Bytes coded(CSignatureCoding::kMaxEncryptedSize);
    coded.resize(CSignatureCoding::CodeScreenCapture(screen, coded));
    ASSERT_GT(coded.size(), 16u);
    EXPECT_EQ(coded.size() % 8, 0u);
    EXPECT_EQ(coded, Code(strokes));

    // The host (or the pad) decrypts with the same working key and finds the chosen record.
    Bytes plain(coded.size());
    ASSERT_EQ(CSignatureCipher::Decrypt(coded.data(), static_cast<std::uint16_t>(coded.size()), plain.data(),
                                        static_cast<std::uint16_t>(plain.size())),
              coded.size());
    Bytes record(CSignatureCodec::kMaxRecordSize);
    record.resize(CSignatureCodec::Encode(strokes, true, record));
    ASSERT_LE(record.size(), plain.size());
    EXPECT_TRUE(std::equal(record.begin(), record.end(), plain.begin()));
    EXPECT_TRUE(std::all_of(plain.begin() + static_cast<std::ptrdiff_t>(record.size()), plain.end(),
                            [](std::uint8_t b) { return b == 0; }));

    CSignatureImage decoded;
    EXPECT_EQ(CSignatureCoding::DecodePadRecord(coded, decoded), 1024);
    EXPECT_EQ(decoded, HalfHeightOf(strokes));
}

TEST(SignatureCoding, BlankPictureAndTooSmallOutput)
{
    std::array<std::uint8_t, 1024> white;
    white.fill(0xFF);
    Bytes out(64);
    EXPECT_EQ(CSignatureCoding::CodeScreenCapture(white, out), 16);   // the 10-byte blank record
    Bytes tiny(8);
    EXPECT_EQ(CSignatureCoding::CodeImage(MakeSignatureStrokes(), tiny), 0);
}

TEST(SignatureCoding, PadRecordsThatCannotBeDecodedGiveABlankBitmap)
{
    CTempPrefix prefix;
    const Bytes coded = Code(MakeSignatureStrokes());
    const auto file = prefix.Path() / "drive_c" / "sign.bmp";
    std::filesystem::create_directories(file.parent_path());
    auto readFile = [&] {
        std::ifstream in(file, std::ios::binary);
        return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    };

    int decoded = -1;
    ASSERT_EQ(CSignatureCoding::WritePadSignatureFile(coded, "C:\\sign.bmp", &decoded), 0);
    EXPECT_EQ(decoded, 1024);
    const auto expected = CSignatureBitmapFile::Build(HalfHeightOf(MakeSignatureStrokes()));
    EXPECT_EQ(readFile(), Bytes(expected.begin(), expected.end()));

    const auto blank = CSignatureBitmapFile::Build(CSignatureImage());
    Bytes tooLong(1544, 0x00);
    std::copy(coded.begin(), coded.end(), tooLong.begin());
    const Bytes notWholeBlocks(coded.begin(), coded.end() - 1);
    Bytes corrupted = coded;
    corrupted[0] ^= 0x01;
    for (const Bytes& bad : {tooLong, notWholeBlocks, corrupted, Bytes{}}) {
        ASSERT_EQ(CSignatureCoding::WritePadSignatureFile(bad, "C:\\sign.bmp", &decoded), 0);
        EXPECT_EQ(decoded, 0);
        EXPECT_EQ(readFile(), Bytes(blank.begin(), blank.end()));   // the earlier signature is gone
    }
}

} // namespace
