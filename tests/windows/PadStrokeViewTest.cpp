// The pad window's drawing area: strokes from the pad's 128 x 64 space, clipped to it.
#include "engine/windows/PadStrokeView.h"
#include "engine/windows/WindowApplication.h"

#include <gtest/gtest.h>

namespace {

using SSegment = CPadStrokeView::SSegment;

// Clip changes the segment in place and returns whether any part lies within columns 0..127 and
// rows 0..63. On the diagonal y = x, the bottom row 63 is reached before column 127, so
// (-10,-10)-(200,200) becomes (0,0)-(63,63).
TEST(PadStrokeViewTest, ClipKeepsThePartInsideThePad)
{
    struct SCase {
        const char* name;
        SSegment in;
        bool inside;
        SSegment out;
    };
    const SCase cases[] = {
        {"inside stays as it is", {10, 10, 100, 50}, true, {10, 10, 100, 50}},
        {"a dot inside", {127, 63, 127, 63}, true, {127, 63, 127, 63}},
        {"past the right edge", {100, 30, 200, 30}, true, {100, 30, 127, 30}},
        {"past the bottom edge", {10, 50, 10, 70}, true, {10, 50, 10, 63}},
        {"from far outside across the pad", {-100, 10, 300, 10}, true, {0, 10, 127, 10}},
        {"a diagonal cut at both ends", {-10, -10, 200, 200}, true, {0, 0, 63, 63}},
        {"wholly outside", {130, 0, 250, 60}, false, {}},
        {"a dot outside", {239, 5, 239, 5}, false, {}},
        {"below the pad, parallel to it", {0, 64, 127, 64}, false, {}},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        SSegment s = c.in;
        ASSERT_EQ(CPadStrokeView::Clip(s), c.inside);
        if (c.inside) {
            EXPECT_EQ(s.x0, c.out.x0);
            EXPECT_EQ(s.y0, c.out.y0);
            EXPECT_EQ(s.x1, c.out.x1);
            EXPECT_EQ(s.y1, c.out.y1);
        }
    }
}

TEST(PadStrokeViewTest, DrawsInPadPixelsAndClearsToWhite)
{
    // A widget needs the application object first.
    ASSERT_TRUE(CWindowApplication::Ensure());
    CPadStrokeView view;
    // Each pad pixel covers kScale × kScale widget pixels.
    EXPECT_EQ(view.size(), QSize(128 * CPadStrokeView::kScale, 64 * CPadStrokeView::kScale));
    EXPECT_FALSE(view.HasInk());

    // The segment is clipped to (100,30)-(127,30) before drawing. The dot at 239 is wholly outside
    // and draws nothing.
    view.Draw({100, 30, 300, 30}); // runs off the right edge
    view.Draw({239, 239, 239, 239}); // nowhere on the pad
    EXPECT_TRUE(view.InkAt(100, 30));
    EXPECT_TRUE(view.InkAt(127, 30));
    EXPECT_FALSE(view.InkAt(99, 30));
    // Row 31 sits one row below the line, so the line is one pad pixel thick.
    EXPECT_FALSE(view.InkAt(110, 31)); // one pad pixel wide
    // Columns run from 0 to 127.
    EXPECT_FALSE(view.InkAt(128, 30)); // there is no such pixel

    view.Clear();
    EXPECT_FALSE(view.HasInk());
}

} // namespace
