/*
 * Table tests of the config text conversions: port numbers read from names, listening ports from
 * two-character codes, pad and touch flags from CP949 text, and the no-signature amount.
 * PortNumberFromName needs an upper-case COM, for example "com12" gives 0.
 * PortNumberSkippingPrefix reads the digits after any three characters, so "XYZ7" gives 7. Both
 * saturate at 2147483647.
 */
#include "config/ConfigConversions.h"
#include "platform/Cp949.h"

#include <gtest/gtest.h>

TEST(ConfigConversions, PortNumbers)
{
    struct Case { const char* name; int port; int skipping; } const cases[] = {
        {"COM12", 12, 12}, {"com12", 0, 12}, {"", 0, 0}, {"COM", 0, 0}, {"COM3", 3, 3}, {"XYZ7", 0, 7},
        {"COM99999999999", 2147483647, 2147483647},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CConfigConversions::PortNumberFromName(c.name), c.port) << c.name;
        EXPECT_EQ(CConfigConversions::PortNumberSkippingPrefix(c.name), c.skipping) << c.name;
    }
}

TEST(ConfigConversions, ListeningPort)
{
    // Only "01" to "04" map to 10001 to 10004. Characters after the first two are ignored, and
    // anything else gives 0.
    struct Case { const char* text; int port; } const cases[] = {
        {"01", 10001}, {"02", 10002}, {"03", 10003}, {"04", 10004}, {"04 extra", 10004},
        {"3", 0}, {"", 0}, {"05", 0}, {"1", 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CConfigConversions::ListeningPort(c.text), c.port) << c.text;
}

TEST(ConfigConversions, PadAndTouchFlags)
{
    // The flags are compared against CP949 bytes, the form the settings hold.
    const std::string off = CCp949::FromUtf8("사용안함");
    const std::string on = CCp949::FromUtf8("사용");
    EXPECT_EQ(CConfigConversions::PadFlag(off), '0');
    EXPECT_EQ(CConfigConversions::PadFlag(on), '1');
    EXPECT_EQ(CConfigConversions::PadFlag(""), ' ');
    EXPECT_EQ(CConfigConversions::PadFlag("yes"), ' ');
    EXPECT_EQ(CConfigConversions::PadFlag(CCp949::FromUtf8("사")), ' ');

    EXPECT_EQ(CConfigConversions::TouchFlag(off, 1), 0);
    EXPECT_EQ(CConfigConversions::TouchFlag(on, 0), 1);
    EXPECT_EQ(CConfigConversions::TouchFlag("", 1), 1) << "other text keeps the previous value";
    EXPECT_EQ(CConfigConversions::TouchFlag("x", 0), 0);
}

TEST(ConfigConversions, NoSignatureAmount)
{
    // The stored digit is multiplied by 10000: "5" gives 50000.
    EXPECT_EQ(CConfigConversions::NoSignatureAmount("5"), 50000);
    EXPECT_EQ(CConfigConversions::NoSignatureAmount("0"), 0);
    EXPECT_EQ(CConfigConversions::NoSignatureAmount(""), 0);
    EXPECT_EQ(CConfigConversions::NoSignatureAmount("99999999999"), 2147483647) << "saturates, never overflows";
}
