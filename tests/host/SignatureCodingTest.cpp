/*
 * Checks the path from a signature picture to an encrypted pad record and back. The picture is
 * coded as a half-height codec record, zero-padded to whole 8-byte blocks and DES-encrypted under
 * the working key. Decoding decrypts and expands such a record again. Pad records are also written
 * as bitmap files, and a record that cannot be decoded leaves a blank bitmap.
 */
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
    // The buffer is trimmed to the length the coder reports.
    out.resize(CSignatureCoding::CodeImage(image, out));
    return out;
}

TEST(SignatureCoding, ScreenCaptureToEncryptedRecordAndBack)
{
    const CSignatureImage strokes = MakeSignatureStrokes();
    // Ink as zero bits, row-major, is the screen capture's form.
    const auto screen = strokes.ToRows(/*inkIsZero=*/true);
    Bytes coded(CSignatureCoding::kMaxEncryptedSize);
    coded.resize(CSignatureCoding::CodeScreenCapture(screen, coded));
    ASSERT_GT(coded.size(), 16u);
    // Encryption works on whole 8-byte blocks.
    EXPECT_EQ(coded.size() % 8, 0u);
    EXPECT_EQ(coded, Code(strokes));

    // The host (or the pad) decrypts with the same working key and finds the chosen record.
    Bytes plain(coded.size());
    ASSERT_EQ(CSignatureCipher::Decrypt(coded.data(), static_cast<std::uint16_t>(coded.size()), plain.data(),
                                        static_cast<std::uint16_t>(plain.size())),
              coded.size());
    Bytes record(CSignatureCodec::kMaxRecordSize);
    // The plaintext starts with the half-height record, and only zero padding follows it.
    record.resize(CSignatureCodec::Encode(strokes, true, record));
    ASSERT_LE(record.size(), plain.size());
    EXPECT_TRUE(std::equal(record.begin(), record.end(), plain.begin()));
    EXPECT_TRUE(std::all_of(plain.begin() + static_cast<std::ptrdiff_t>(record.size()), plain.end(),
                            [](std::uint8_t b) { return b == 0; }));

    CSignatureImage decoded;
    // The decoded image has half the height because the record was coded half-height.
    EXPECT_EQ(CSignatureCoding::DecodePadRecord(coded, decoded), 1024);
    EXPECT_EQ(decoded, HalfHeightOf(strokes));
}

TEST(SignatureCoding, BlankPictureAndTooSmallOutput)
{
    std::array<std::uint8_t, 1024> white;
    white.fill(0xFF);
    Bytes out(64);
    // The 10-byte blank record 00 07 01 00 00 00 00 00 00 01, zero-padded, DES-ECB under the
    // working key 63 64 65 0F 18 03 61 C5 (worked out outside the system).
    ASSERT_EQ(CSignatureCoding::CodeScreenCapture(white, out), 16);
    EXPECT_EQ(Bytes(out.begin(), out.begin() + 16), (Bytes{0xEE, 0x37, 0xFB, 0x92, 0xF1, 0xE9, 0x0F, 0xE3,
                                                           0x4D, 0xCD, 0xE5, 0x85, 0x5B, 0x74, 0x81, 0x77}));
    EXPECT_TRUE(CSignatureCoding::IsBlankScreenCapture(white));
    // One dot at the top left codes to 16 bytes as well (the 13-byte record
    // 00 0A 95 80 00 00 00 00 10 80 FF 0F 75): only the picture tells it is not empty.
    auto dot = white;
    // 0x7F clears the leftmost bit of row 0, which marks the top-left pixel as ink.
    dot[0] = 0x7F;
    ASSERT_EQ(CSignatureCoding::CodeScreenCapture(dot, out), 16);
    EXPECT_EQ(Bytes(out.begin(), out.begin() + 16), (Bytes{0xDD, 0xFA, 0xBD, 0xC5, 0x64, 0x97, 0x27, 0xCD,
                                                           0xC8, 0x67, 0xBF, 0x27, 0xCA, 0x13, 0x2E, 0x24}));
    EXPECT_FALSE(CSignatureCoding::IsBlankScreenCapture(dot));
    Bytes tiny(8);
    // Eight bytes cannot hold even the 16 bytes of a blank picture, so the result is 0.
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
    // The Windows path lands under the prefix's drive_c. The return value 0 means the file was
    // written, and decoded receives the decoder's result.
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
    // Four inputs are tried: an oversized buffer, a length that is not whole blocks, a flipped
    // byte that garbles the first decrypted block, and empty input. Each still writes a file,
    // reports 0 decoded bytes and replaces the file with the blank bitmap.
    for (const Bytes& bad : {tooLong, notWholeBlocks, corrupted, Bytes{}}) {
        ASSERT_EQ(CSignatureCoding::WritePadSignatureFile(bad, "C:\\sign.bmp", &decoded), 0);
        EXPECT_EQ(decoded, 0);
        EXPECT_EQ(readFile(), Bytes(blank.begin(), blank.end()));   // the earlier signature is gone
    }
}

} // namespace
