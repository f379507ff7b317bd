/*
 * Checks a fixed-width message layout whose fields are named by offset, width and fill kind.
 * Compose builds a whole message from name/value pairs. Prepare fills a caller's buffer with
 * blanks and fixed text, and Write then sets single fields. Both stop at the buffer length they
 * are given. Read returns a field clipped to the message, and TrimBlanks strips the padding.
 */
#include "engine/host/MessageLayout.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The fields tile bytes 0 to 26 with no gap: 0+2=2, 2+5=7, 7+5=12, 12+6=18, 18+4=22, 22+3=25,
// 25+1=26.
constexpr SMessageField kFields[] = {
    {"Ver", 0, 2, EFieldFill::Fixed, "A1"},
    {"Left", 2, 5, EFieldFill::Left},
    {"Right", 7, 5, EFieldFill::Right},
    {"Zero", 12, 6, EFieldFill::Zero},
    {"Raw", 18, 4, EFieldFill::Raw},
    {"Gap", 22, 3, EFieldFill::Blank},
    {"End", 25, 1, EFieldFill::Fixed, "\r"},
};
constexpr CMessageLayout kLayout{"sample", 26, kFields};
static_assert(kLayout.IsTiled());

// Field A covers bytes 0–1 and field B covers bytes 3–4, so byte 2 belongs to no field.
constexpr SMessageField kGapFields[] = {{"A", 0, 2, EFieldFill::Left}, {"B", 3, 2, EFieldFill::Left}};
static_assert(!CMessageLayout("gap", 5, kGapFields).IsTiled());
// A length of 6 also leaves byte 5 uncovered, on top of the gap at byte 2.
static_assert(!CMessageLayout("short", 6, kGapFields).IsTiled());

TEST(MessageLayout, ComposesEveryFillKind)
{
    using namespace std::string_literals;
    const std::string message = kLayout.Compose({{"Left", "ab"}, {"Right", "12"}, {"Zero", "1000"}, {"Raw", "x\0y"s}});
    // Each field is padded to its width: Left "ab   ", Right "   12", Zero "001000", Raw "x\0y "
    // (zero byte kept, space pad), Gap "   ", then the fixed "\r".
    EXPECT_EQ(message, "A1ab      1200100" "0x\0y "s "   \r");
}

TEST(MessageLayout, CutsLongValuesAndStopsTextAtZeroByte)
{
    using namespace std::string_literals;
    const std::string message = kLayout.Compose(
        {{"Left", "abcdefgh"}, {"Right", "1\0" "99"s}, {"Zero", " 42"}, {"Raw", "RAWBYTES"}, {"Gap", "xyz"}});
    // "abcdefgh" is cut to 5 bytes. Right stops at the zero byte, giving "    1". Zero pads " 42"
    // to "000 42", keeping the space. Raw is cut to "RAWB", and Gap ignores its value.
    EXPECT_EQ(message, "A1abcde    1000 42RAWB   \r");
}

TEST(MessageLayout, FixedFieldCanBeOverwrittenAndUnknownNameIsRefused)
{
    std::string message(kLayout.Length(), '\0');
    ASSERT_TRUE(kLayout.Prepare(message.data(), message.size()));
    EXPECT_TRUE(kLayout.Write(message.data(), message.size(), "Ver", "B2"));
    EXPECT_FALSE(kLayout.Write(message.data(), message.size(), "Nope", "zz"));
    // Prepare left Zero and Raw as spaces, and the refused write changed nothing.
    EXPECT_EQ(message, "B2" + std::string(23, ' ') + "\r");
}

TEST(MessageLayout, WritesNeverLeaveTheBuffer)
{
    std::string guard = std::string(10, '#') + "GUARD";  // the layout wants 26 bytes
    EXPECT_FALSE(kLayout.Prepare(guard.data(), 10));
    // Prepare still wrote "A1" and spaces into the 10 bytes. "12345" fills the field exactly, but
    // only "123" lands at bytes 7–9, so Write reports false.
    EXPECT_FALSE(kLayout.Write(guard.data(), 10, "Right", "12345"));  // offset 7, width 5: 3 fit
    EXPECT_FALSE(kLayout.Write(guard.data(), 10, "Zero", "1"));       // starts past the end
    EXPECT_EQ(guard, "A1     123GUARD");
}

TEST(MessageLayout, ReadsAreClippedToTheMessage)
{
    using namespace std::string_literals;
    const std::string message = kLayout.Compose({{"Left", "ab"}, {"Raw", "\0\1\0\2"s}});
    EXPECT_EQ(kLayout.Read(message, "Left"), "ab   ");
    EXPECT_EQ(kLayout.Read(message, "Raw"), "\0\1\0\2"s);
    EXPECT_EQ(kLayout.Read(message, "Missing"), "");
    // Right starts at 7, so a 9-byte message gives only its first 2 bytes.
    EXPECT_EQ(kLayout.Read(std::string_view(message).substr(0, 9), "Right"), "  ");
    EXPECT_EQ(kLayout.Read(std::string_view(message).substr(0, 5), "Zero"), "");
    // Left stops at the zero byte, while Raw keeps zero bytes.
    EXPECT_EQ(kLayout.Read("A1ab\0zz"s, "Left"), "ab");
    EXPECT_EQ(kLayout.Read({}, "Ver"), "");
}

TEST(MessageLayout, TrimBlanks)
{
    // Only outer blanks go, and inner spaces stay.
    EXPECT_EQ(CMessageLayout::TrimBlanks("  a b  "), "a b");
    EXPECT_EQ(CMessageLayout::TrimBlanks("    "), "");
    EXPECT_EQ(CMessageLayout::TrimBlanks(""), "");
}

}  // namespace
