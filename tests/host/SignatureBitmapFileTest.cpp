#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <vector>

#include "engine/host/SignatureBitmapFile.h"
#include "support/TempPrefix.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

TEST(SignatureBitmapFile, HeaderPaletteAndBottomUpRows)
{
    CSignatureImage image;
    image.SetInk(0, 0);     // top left: last stored row, first byte, most significant bit
    image.SetInk(127, 63);  // bottom right: first stored row, last byte, least significant bit
    const auto file = CSignatureBitmapFile::Build(image);

    const Bytes header = {
        'B', 'M', 0x3E, 0x04, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x3E, 0x00, 0x00, 0x00,   // file header
        0x28, 0x00, 0x00, 0x00, 0x80, 0x00, 0x00, 0x00, 0x40, 0x00, 0x00, 0x00,             // size, 128 x 64
        0x01, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x04, 0x00, 0x00,             // planes, bpp, BI_RGB, 1024
        0xC4, 0x0E, 0x00, 0x00, 0xC4, 0x0E, 0x00, 0x00,                                     // 3780 ppm
        0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,                                     // colours
        0x00, 0x00, 0x00, 0x00, 0xFF, 0xFF, 0xFF, 0x00,                                     // black, white
    };
    EXPECT_EQ(Bytes(file.begin(), file.begin() + 62), header);
    for (std::size_t i = 62; i < file.size(); ++i) {
        std::uint8_t expected = 0xFF;   // paper is white (1)
        if (i == 62 + 15)
            expected = 0xFE;            // bottom right
        if (i == 62 + 63 * 16)
            expected = 0x7F;            // top left
        ASSERT_EQ(file[i], expected) << i;
    }
}

TEST(SignatureBitmapFile, WritesWindowsPathsUnderThePrefix)
{
    CTempPrefix prefix;
    std::filesystem::create_directories(prefix.Path() / "drive_c" / "Zezer");
    CSignatureImage image;
    image.SetInk(5, 5);
    ASSERT_EQ(CSignatureBitmapFile::WriteWindowsPath("C:\\Zezer\\sign.bmp", image), 0);

    std::ifstream in(prefix.Path() / "drive_c" / "Zezer" / "sign.bmp", std::ios::binary);
    const Bytes written((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const auto expected = CSignatureBitmapFile::Build(image);
    EXPECT_EQ(written, Bytes(expected.begin(), expected.end()));

    // A longer file is truncated to the bitmap.
    ASSERT_EQ(CSignatureBitmapFile::Write(prefix.Path() / "big.bmp", CSignatureImage()), 0);
    EXPECT_EQ(std::filesystem::file_size(prefix.Path() / "big.bmp"), 1086u);
    std::filesystem::resize_file(prefix.Path() / "big.bmp", 5000);
    ASSERT_EQ(CSignatureBitmapFile::Write(prefix.Path() / "big.bmp", image), 0);
    EXPECT_EQ(std::filesystem::file_size(prefix.Path() / "big.bmp"), 1086u);

    // A folder that does not exist: nothing is written, the writer reports 1.
    EXPECT_EQ(CSignatureBitmapFile::WriteWindowsPath("C:\\Missing\\sign.bmp", image), 1);
    EXPECT_FALSE(std::filesystem::exists(prefix.Path() / "drive_c" / "Missing"));
}

} // namespace
