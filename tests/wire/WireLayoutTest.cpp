/*
 * Tests a fixed-width message layout: a table of named fields with offsets, widths and fill kinds,
 * checked at compile time for tiling and order. Compose builds a whole message from name and value
 * pairs. Prepare fills a buffer with blanks and the Fixed constants, Write then puts single fields
 * in, and Read takes a field back out, clipped to the bytes the message holds. A layout with a
 * base offset places its fields after a frame head.
 */
#include "wire/WireLayout.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace std::string_literals;

// Widths 2+5+5+6+4+3+1 cover the 26 bytes end to end; Fixed fields carry their own constant.
constexpr SWireField kFields[] = {
    {"Ver", 0, 2, EWireFill::Fixed, "A1"},
    {"Left", 2, 5, EWireFill::Left},
    {"Right", 7, 5, EWireFill::Right},
    {"Zero", 12, 6, EWireFill::Zero},
    {"Raw", 18, 4, EWireFill::Raw},
    {"Gap", 22, 3, EWireFill::Blank},
    {"End", 25, 1, EWireFill::Fixed, "\r"},
};
constexpr CWireLayout kLayout{"sample", 26, kFields};
// Tiled: the fields cover every byte of the length with no gap, no overlap and no constant longer
// than its field.
static_assert(kLayout.IsTiled());
static_assert(kLayout.At("Zero").offset == 12 && kLayout.At("End").End() == 26);

// Field B starts at 3, leaving byte 2 uncovered: not tiled, yet ordered; with length 4, B ends at
// 5, past the end, so not ordered.
constexpr SWireField kGapFields[] = {{"A", 0, 2}, {"B", 3, 2}};
static_assert(!CWireLayout("gap", 5, kGapFields).IsTiled());
static_assert(CWireLayout("gap", 5, kGapFields).IsOrdered());
static_assert(!CWireLayout("short", 4, kGapFields).IsOrdered());
constexpr SWireField kOverlap[] = {{"A", 0, 3}, {"B", 2, 2}};
static_assert(!CWireLayout("overlap", 5, kOverlap).IsOrdered());
// The two-byte constant does not fit its one-byte field, which breaks tiling.
constexpr SWireField kLongConstant[] = {{"A", 0, 1, EWireFill::Fixed, "AB"}};
static_assert(!CWireLayout("constant", 1, kLongConstant).IsTiled());

// A reader-style layout: data after a four-byte frame head, zero-padded and hexadecimal
// fields.
constexpr SWireField kDataFields[] = {
    {"Amount", 0, 6, EWireFill::Zero},
    {"Account", 6, 4, EWireFill::Left, {}, '\0'},
    {"Key", 10, 4, EWireFill::Hex, {}, '\0'},
};
// Base 4: field offsets count from byte 4, so the 14 data bytes follow a four-byte head; a '\0'
// pad fills with zero bytes instead of blanks.
constexpr CWireLayout kData{"data", 14, kDataFields, 4};
static_assert(kData.IsTiled());

TEST(WireLayout, ComposesEveryFillKind)
{
    const std::string message = kLayout.Compose({{"Left", "ab"}, {"Right", "12"}, {"Zero", "1000"}, {"Raw", "x\0y"s}});
    // Left pads after the text, Right before it, Zero with leading '0's; Raw keeps its zero byte
    // and pads with a blank; unset fields are blank.
    EXPECT_EQ(message, "A1ab      1200100" "0x\0y "s "   \r");
}

TEST(WireLayout, CutsLongValuesAndStopsTextAtZeroByte)
{
    const std::string message =
        kLayout.Compose({{"Left", "abcdefgh"}, {"Right", "1\0" "99"s}, {"Raw", "RAWBYTES"}, {"Gap", "xyz"}});
    // Values are cut to the field width (abcde, RAWB); the Right text ends at its zero byte, so
    // only 1 is right-aligned; the Gap value is ignored.
    EXPECT_EQ(message, "A1abcde    1      RAWB   \r");
}

TEST(WireLayout, ZeroFillPadsTheTextAsGiven)
{
    // The value is text, never a number: its blanks stay where they are.
    EXPECT_EQ(kLayout.Compose({{"Zero", " 42"}}), "A1" + std::string(10, ' ') + "000 42" + std::string(7, ' ') + "\r");
}

TEST(WireLayout, BaseOffsetPadBytesAndHexadecimalFields)
{
    std::string frame = "HEAD" + std::string(14, '#');
    ASSERT_TRUE(kData.Prepare(frame.data(), frame.size()));
    EXPECT_TRUE(kData.Write(frame.data(), frame.size(), kData.At("Amount"), "1004"));
    EXPECT_TRUE(kData.Write(frame.data(), frame.size(), kData.At("Account"), "12"));
    // Hex turns digit pairs of either case into bytes, so 0aFF gives 0x0a 0xff, and the two unused
    // bytes get the field's zero pad.
    EXPECT_TRUE(kData.Write(frame.data(), frame.size(), kData.At("Key"), "0aFF"));
    EXPECT_EQ(frame, "HEAD" "001004" "12\0\0"s "\x0a\xff\0\0"s);
    // Text reads stop at the first zero byte, so the padded Account gives 12, while the Hex field
    // comes back as all four raw bytes.
    EXPECT_EQ(kData.Read(frame, kData.At("Account")), "12");
    EXPECT_EQ(kData.Read(frame, kData.At("Key")), "\x0a\xff\0\0"s);
    // The 12-byte view ends right after Account's two digits (4 + 6 + 2), and the clipped read
    // still returns them.
    EXPECT_EQ(kData.Read(std::string_view(frame).substr(0, 12), "Account"), "12");
}

TEST(WireLayout, FixedFieldCanBeOverwrittenAndUnknownNameIsRefused)
{
    std::string message(kLayout.Length(), '\0');
    ASSERT_TRUE(kLayout.Prepare(message.data(), message.size()));
    // Fixed fields can be overwritten; an unknown name returns false and changes nothing.
    EXPECT_TRUE(kLayout.Write(message.data(), message.size(), "Ver", "B2"));
    EXPECT_FALSE(kLayout.Write(message.data(), message.size(), "Nope", "zz"));
    EXPECT_EQ(message, "B2" + std::string(23, ' ') + "\r");
}

TEST(WireLayout, WritesNeverLeaveTheBuffer)
{
    std::string guard = std::string(10, '#') + "GUARD";  // the layout wants 26 bytes
    EXPECT_FALSE(kLayout.Prepare(guard.data(), 10));
    // Prepare and Write fill what lies in the first 10 bytes but return false; 12345 fills Right's
    // width, so its first three bytes land at 7 to 9 and GUARD stays untouched.
    EXPECT_FALSE(kLayout.Write(guard.data(), 10, "Right", "12345"));  // offset 7, width 5: 3 fit
    EXPECT_FALSE(kLayout.Write(guard.data(), 10, "Zero", "1"));       // starts past the end
    EXPECT_EQ(guard, "A1     123GUARD");

    std::string head = "HEA";  // a frame shorter than the data's base
    // Even the first data byte lies past the end of a 3-byte frame, so nothing is written.
    EXPECT_FALSE(kData.Prepare(head.data(), head.size()));
    EXPECT_FALSE(kData.Write(head.data(), head.size(), "Amount", "1"));
    EXPECT_EQ(head, "HEA");
}

TEST(WireLayout, ReadsAreClippedToTheMessage)
{
    const std::string message = kLayout.Compose({{"Left", "ab"}, {"Raw", "\0\1\0\2"s}});
    EXPECT_EQ(kLayout.Read(message, "Left"), "ab   ");
    EXPECT_EQ(kLayout.Read(message, "Raw"), "\0\1\0\2"s);
    EXPECT_EQ(kLayout.Read(message, "Missing"), "");
    // A 9-byte view holds only the first two bytes of Right (offset 7); Zero at offset 12 lies
    // wholly outside a 5-byte view and reads empty.
    EXPECT_EQ(kLayout.Read(std::string_view(message).substr(0, 9), "Right"), "  ");
    EXPECT_EQ(kLayout.Read(std::string_view(message).substr(0, 5), "Zero"), "");
    EXPECT_EQ(kLayout.Read("A1ab\0zz"s, "Left"), "ab");
    EXPECT_EQ(kLayout.Read({}, "Ver"), "");
}

TEST(WireLayout, TrimBlanks)
{
    // Blanks go from both ends only; the inner blank stays.
    EXPECT_EQ(CWireLayout::TrimBlanks("  a b  "), "a b");
    EXPECT_EQ(CWireLayout::TrimBlanks("    "), "");
    EXPECT_EQ(CWireLayout::TrimBlanks(""), "");
}

}  // namespace
