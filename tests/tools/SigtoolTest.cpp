// sigtool as integrators run it: its files, its exit codes and its messages.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "support/TempPrefix.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
namespace fs = std::filesystem;

const std::string kSigtool = RZ_BINARY_DIR "/tools/sigtool/sigtool";

// Each test gets its own fixture, so m_dir is a fresh folder and no output file passes from one
// test to the next. Run overwrites m_errors on every call, so a check of m_errors always refers to
// the latest run.
class SigtoolTest : public testing::Test {
protected:
    // Runs sigtool with `args`; returns its exit status, stderr in m_errors.
    int Run(const std::string& args)
    {
        const fs::path errors = Path("stderr.txt");
        // The command goes through the shell as one string. Stdout is discarded, and stderr lands
        // in stderr.txt in the scratch folder, which each run replaces. The arguments are not
        // quoted, so the words of args reach sigtool split on spaces.
        const std::string command = kSigtool + " " + args + " >/dev/null 2>" + errors.string();
        const int status = std::system(command.c_str());
        m_errors = ReadText(errors);
        // A normal exit gives its status (0, 1 or 2 in these tests). A run ended by a signal gives
        // -1, which matches none of the expected codes.
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    fs::path Path(const std::string& name) const { return m_dir.Path() / name; }
    // String form of Path, used to build command lines.
    std::string P(const std::string& name) const { return Path(name).string(); }

    static Bytes Read(const fs::path& path)
    {
        std::ifstream in(path, std::ios::binary);
        // The extra parentheses keep this a variable definition rather than a function
        // declaration. A file that cannot be opened reads as an empty vector, so a missing output
        // compares unequal to any expected bytes.
        return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }
    static std::string ReadText(const fs::path& path)
    {
        const Bytes bytes = Read(path);
        return std::string(bytes.begin(), bytes.end());
    }
    void Write(const std::string& name, const Bytes& bytes) const
    {
        std::ofstream out(Path(name), std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }

    CTempPrefix m_dir;   // a scratch folder of its own
    std::string m_errors;
};

// A 128 x 64 image, row-major, 1 = ink. Strokes are drawn on row pairs so that a
// half-height record gives the same image back.
struct Image {
    // Indexed ink[y][x] and value-initialised to all false, so Image() is a blank page.
    std::array<std::array<bool, 128>, 64> ink{};

    void Set(int x, int y)
    {
        // Points off the page are dropped. Setting y marks both rows of its pair, y & ~1 and y |
        // 1: y = 5 sets rows 4 and 5, and y = 58 sets rows 58 and 59.
        if (x >= 0 && x < 128 && y >= 0 && y < 64)
            ink[y & ~1][x] = ink[y | 1][x] = true;
    }
    Bytes Pbm() const
    {
        // The comment line in the header is why the tests compare only the raster, never the
        // header.
        const std::string header = "P4\n# signature\n128 64\n";
        Bytes out(header.begin(), header.end());
        // Each 128-pixel row packs into 16 bytes, leftmost pixel in the high bit, with 1 for ink
        // as P4 has it. The 64 rows make the 1024 raster bytes that the tests slice off the end.
        for (const auto& row : ink)
            for (int byte = 0; byte < 16; ++byte) {
                std::uint8_t value = 0;
                for (int bit = 0; bit < 8; ++bit)
                    value = static_cast<std::uint8_t>(value << 1 | (row[byte * 8 + bit] ? 1 : 0));
                out.push_back(value);
            }
        return out;
    }
};

Image Strokes()
{
    Image image;
    for (int x = 4; x < 124; ++x) {
        // A zigzag. When x % 24 is below 12, x % 12 climbs from 0 to 11; otherwise 12 - x % 12
        // falls from 12 to 1. Doubled and offset by 30, y runs from 30 to 54. For example, x = 4
        // gives y = 38, and x = 16 gives 12 - 4 = 8, so y = 46.
        image.Set(x, 30 + (x % 24 < 12 ? x % 12 : 12 - x % 12) * 2);
        // A baseline on rows 58 and 59 across x = 4..123.
        image.Set(x, 58);
    }
    for (int y = 6; y < 50; ++y)
        image.Set(20 + y / 3, y);
    return image;
}

TEST_F(SigtoolTest, EncodeThenDecodeGivesTheSignatureBitmap)
{
    const Image image = Strokes();
    Write("sign.pbm", image.Pbm());
    ASSERT_EQ(Run("encode " + P("sign.pbm") + " " + P("sign.rec")), 0) << m_errors;

    const Bytes record = Read(Path("sign.rec"));
    ASSERT_GE(record.size(), 10u);
    // The first two bytes hold the body length, high byte first.
    const std::size_t body = std::size_t{record[0]} << 8 | record[1];
    // The record is two length bytes, then the body, then one check byte.
    ASSERT_EQ(record.size(), body + 3);
    EXPECT_EQ(record[2] & 0x01, 0x01);   // half-height
    EXPECT_EQ(record[2] & 0x80, 0x80);   // strokes always compress
    std::uint8_t check = 0;
    // The check is the XOR of the body from the flag byte at index 2 up to index body + 1. With
    // body 7 that covers indices 2..8, and the check sits at index 9.
    for (std::size_t i = 2; i < body + 2; ++i)
        check ^= record[i];
    EXPECT_EQ(record.back(), check);

    ASSERT_EQ(Run("decode " + P("sign.rec") + " " + P("sign.bmp")), 0) << m_errors;
    const Bytes bitmap = Read(Path("sign.bmp"));
    // 62 header bytes plus 64 rows of 16 bytes make 1086.
    ASSERT_EQ(bitmap.size(), 1086u);
    EXPECT_EQ(bitmap[0], 'B');
    EXPECT_EQ(bitmap[1], 'M');
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 128; ++x) {
            // Rows are stored bottom-up, so image row y = 0 is the last one, at offset 62 + 63 *
            // 16 = 1070.
            const std::uint8_t byte = bitmap[62 + (63 - y) * 16 + x / 8];
            // The polarity is the reverse of the PBM: a 0 bit is black ink.
            const bool black = ((byte >> (7 - x % 8)) & 1) == 0;
            ASSERT_EQ(black, image.ink[y][x]) << x << "," << y;
        }

    // The PBM form comes back unchanged.
    ASSERT_EQ(Run("decode-pbm " + P("sign.rec") + " " + P("back.pbm")), 0) << m_errors;
    const Bytes pbm = image.Pbm();
    const Bytes back = Read(Path("back.pbm"));
    ASSERT_GE(back.size(), 1024u);
    // Only the last 1024 bytes, the raster, are compared, so the header that decode-pbm writes may
    // differ from the one Pbm makes.
    EXPECT_TRUE(std::equal(back.end() - 1024, back.end(), pbm.end() - 1024));
}

TEST_F(SigtoolTest, BlankImageAndRefusedRecords)
{
    Write("blank.pbm", Image().Pbm());
    ASSERT_EQ(Run("encode " + P("blank.pbm") + " " + P("blank.rec")), 0) << m_errors;
    // A blank page encodes to this one fixed 10-byte record, which must also meet the length and
    // check rules traced in the test above.
    EXPECT_EQ(Read(Path("blank.rec")), (Bytes{0x00, 0x07, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01}));

    // Wrong check byte, and a record longer than the file: exit 1 and no bitmap.
    Write("bad.rec", {0x00, 0x07, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00});
    // bad.rec differs from the blank record only in its last byte, so only the check fails.
    EXPECT_EQ(Run("decode " + P("bad.rec") + " " + P("bad.bmp")), 1);
    EXPECT_FALSE(fs::exists(Path("bad.bmp")));
    EXPECT_NE(m_errors.find("refused"), std::string::npos) << m_errors;
    // By the length rule, the first two bytes declare a 256-byte body inside a 4-byte file.
    Write("short.rec", {0x01, 0x00, 0x01, 0x00});
    EXPECT_EQ(Run("decode " + P("short.rec") + " " + P("short.bmp")), 1);
    EXPECT_FALSE(fs::exists(Path("short.bmp")));

    // An image of the wrong size is refused too.
    const std::string small = "P4\n16 16\n" + std::string(32, '\0');
    Write("small.pbm", Bytes(small.begin(), small.end()));
    EXPECT_EQ(Run("encode " + P("small.pbm") + " " + P("small.rec")), 1);
    EXPECT_NE(m_errors.find("128x64"), std::string::npos) << m_errors;
}

TEST_F(SigtoolTest, ImageFilesOfEveryShape)
{
    // One dot at the top left; its half-height record worked by hand: narrow layout,
    // method 1 of the swapped block 80 FF x15.
    Image dot;
    dot.ink[0][0] = true;
    const Bytes pbm = dot.Pbm();
    // The dot's raster is reused under each case's header. rasterBytes can cut it short, for
    // example to 1000 bytes for the short raster or to 0 for a header alone.
    const Bytes raster(pbm.end() - 1024, pbm.end());
    const Bytes dotRecord = {0x00, 0x0A, 0x95, 0x80, 0x00, 0x00, 0x00, 0x00, 0x10, 0x80, 0xFF, 0x0F, 0x75};
    auto file = [&](const std::string& header, std::size_t rasterBytes = 1024) {
        Bytes out(header.begin(), header.end());
        out.insert(out.end(), raster.begin(), raster.begin() + static_cast<std::ptrdiff_t>(rasterBytes));
        return out;
    };
    const struct {
        const char* name;
        Bytes pbm;
        int exit;
        std::string says;
    } cases[] = {
        {"comments and CR LF", file("P4\r\n# by hand\r\n128 # width\r\n64\r"), 0, ""},
        {"comment right after the height", file("P4 128 64# comment\n"), 0, ""},
        {"wrong size", file("P4\n64 128\n"), 1, "64x128"},
        {"size too large", file("P4\n128 6400000000\n"), 1, "too large"},
        {"raster cut short", file("P4\n128 64\n", 1000), 1, "shorter than 1024"},
        {"header only", file("P4\n128 64", 0), 1, "white space"},
        {"no height", file("P4\n128\n", 0), 1, "width and height"},
        {"greymap", file("P5\n128 64\n255\n"), 1, "not a portable bitmap"},
        {"empty", {}, 1, "not a portable bitmap"},
    };
    // Every accepted header must still give exactly dotRecord, so comments, CR LF and a comment
    // right after the height must not shift the raster.
    for (const auto& c : cases) {
        Write("in.pbm", c.pbm);
        // Removing out.rec first keeps a success in an earlier case from hiding a failing case
        // that wrongly leaves an output.
        fs::remove(Path("out.rec"));
        EXPECT_EQ(Run("encode " + P("in.pbm") + " " + P("out.rec")), c.exit) << c.name << ": " << m_errors;
        if (c.exit == 0) {
            EXPECT_EQ(Read(Path("out.rec")), dotRecord) << c.name;
        } else {
            EXPECT_FALSE(fs::exists(Path("out.rec"))) << c.name;
            EXPECT_NE(m_errors.find(c.says), std::string::npos) << c.name << ": " << m_errors;
        }
    }
}

TEST_F(SigtoolTest, EncryptPadsToEightAndDecryptChecksTheLength)
{
    // The 13 bytes are padded with three zero bytes to 16, which is two 8-byte blocks, so the
    // ciphertext is 16 bytes.
    const std::string text = "0123456789ABC";   // 13 bytes
    Write("plain", Bytes(text.begin(), text.end()));
    ASSERT_EQ(Run("encrypt " + P("plain") + " " + P("cipher")), 0) << m_errors;
    // DES-ECB under the signature working key of "0123456789ABC" 00 00 00.
    EXPECT_EQ(Read(Path("cipher")), (Bytes{0x4C, 0xEC, 0x98, 0xA8, 0x13, 0x6D, 0xC4, 0x94,
                                           0x8E, 0xCF, 0xB9, 0x7E, 0xAB, 0x96, 0x7E, 0x8D}));

    ASSERT_EQ(Run("decrypt " + P("cipher") + " " + P("back")), 0) << m_errors;
    Bytes expected(text.begin(), text.end());
    // Decrypt keeps the padding, so the text comes back with the three zeros still on the end.
    expected.resize(16, 0x00);
    EXPECT_EQ(Read(Path("back")), expected);

    // 12 is not a multiple of 8, so decrypt exits 1 and writes nothing.
    Write("twelve", Bytes(12, 0x33));
    EXPECT_EQ(Run("decrypt " + P("twelve") + " " + P("twelve.out")), 1);
    EXPECT_FALSE(fs::exists(Path("twelve.out")));
    EXPECT_NE(m_errors.find("multiple of 8"), std::string::npos) << m_errors;
}

TEST_F(SigtoolTest, UsageErrorsExplainThemselves)
{
    const struct {
        std::string args;
        std::string says;
    } cases[] = {
        {"", "no command"},
        {"frobnicate a b", "unknown command"},
        {"encode only-one", "wrong number of arguments"},
        {"decrypt a b c", "wrong number of arguments"},
        {"encode-as diagonal 1 a b", "unknown layout"},
        {"encode " + P("missing.pbm") + " " + P("out.rec"), "missing.pbm"},
    };
    // Usage errors and an unreadable input exit 2, which sets them apart from the exit 1 for
    // refused content. The message names the problem or, for a missing input, the file.
    for (const auto& c : cases) {
        EXPECT_EQ(Run(c.args), 2) << c.args;
        EXPECT_NE(m_errors.find(c.says), std::string::npos) << c.args << ": " << m_errors;
    }
    // --help is not an error and exits 0.
    EXPECT_EQ(Run("--help"), 0);
}

} // namespace
