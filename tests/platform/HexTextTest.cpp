// The printer's spaced command texts ("1B 64 03"): digit pairs at characters 0-1, 3-4 ...,
// the count from the length, garbage read as 0, very long texts refused.
#include "platform/HexText.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

TEST(HexTextSpaced, CommandTextsAndTheirByteCounts)
{
    const struct {
        const char* text;
        Bytes bytes;
    } cases[] = {
        {"1B 64 03", {0x1B, 0x64, 0x03}},
        {"0D 0A", {0x0D, 0x0A}},
        {"1B 69", {0x1B, 0x69}},
        {"1b-64x03", {0x1B, 0x64, 0x03}},  // whatever stands between pairs is skipped
        {"", {}},
        {"1", {}},                      // a lone character is no byte
        {"1B", {0x1B}},                 // remainder 2: one more byte
        {"1B 6", {0x1B}},               // remainder 1: the half pair is dropped
        {"1B64 03", {0x1B, 0x40}},      // pairs are read where they should stand
        {"ZZ G1 ?f", {0x00, 0x01, 0x0F}},  // non-digits count as 0
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CHexText::SpacedSize(c.text), c.bytes.size()) << c.text;
        EXPECT_EQ(CHexText::DecodeSpaced(c.text), c.bytes) << c.text;
    }
}

TEST(HexTextSpaced, LongestTextFillsTheWorkAreaAndLongerIsRefused)
{
    std::string text;
    for (int i = 0; i < 50000; ++i)
        text += "AB ";
    text.pop_back();
    ASSERT_EQ(text.size(), 149999u);
    EXPECT_EQ(CHexText::SpacedSize(text), 50000u);
    EXPECT_EQ(CHexText::DecodeSpaced(text), Bytes(50000, 0xAB));

    text += ' ';
    EXPECT_EQ(CHexText::SpacedSize(text), 0u);
    EXPECT_TRUE(CHexText::DecodeSpaced(text).empty());
    std::uint8_t out[4] = {0x11, 0x11, 0x11, 0x11};
    EXPECT_EQ(CHexText::DecodeSpaced(text, out, sizeof(out)), 0u);
    EXPECT_EQ(out[0], 0x11);
}

TEST(HexTextSpaced, BoundedByTheOutput)
{
    std::uint8_t out[3] = {0, 0, 0x77};
    EXPECT_EQ(CHexText::DecodeSpaced("01 02 03 04", out, 2), 2u);
    EXPECT_EQ(out[1], 0x02);
    EXPECT_EQ(out[2], 0x77);
    EXPECT_EQ(CHexText::DecodeSpaced("01 02", nullptr, 2), 0u);
}

}  // namespace
