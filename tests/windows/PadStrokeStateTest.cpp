// The pad window's stroke state: which lines a run of pad events draws, and when the
// signature counts as finished and OK as enabled.
#include "engine/windows/PadStrokeState.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// In the cases an x of kLift marks a non-drawing event: a lift when y is kLift too, otherwise a
// point passed to OnOtherPoint.
constexpr int kLift = CPadStrokeState::kPenLifted;

struct SEvent {
    int x, y;
};

// A segment as "x0,y0-x1,y1".
std::string Segment(const CPadStrokeState::SPenReaction& r)
{
    return std::to_string(r.from.x) + "," + std::to_string(r.from.y) + "-" + std::to_string(r.to.x) + ","
           + std::to_string(r.to.y);
}

// stopDrawingFirst calls StopDrawing before the events. segments lists the drawn segments in
// order, and the three flags are the expected marks after the last event.
struct SCase {
    const char* name;
    std::vector<SEvent> events;
    bool stopDrawingFirst;
    std::vector<std::string> segments;
    bool finished, confirmable, started;
};

TEST(PadStrokeStateTest, EventsDrawTheirSegmentsAndSetTheMarks)
{
    // A stroke's first point draws a dot from itself to itself, and each further point draws from
    // the previous one. After a lift, the next point starts a new dot, whether it comes after a
    // true lift or after a point with x 239 alone.
    const SCase cases[] = {
        {"a stroke starts at its first point and joins the next", {{10, 10}, {20, 12}, {30, 14}}, false,
         {"10,10-10,10", "10,10-20,12", "20,12-30,14"}, false, false, true},
        {"a lift finishes it and enables OK", {{10, 10}, {20, 12}, {kLift, kLift}}, false,
         {"10,10-10,10", "10,10-20,12"}, true, true, true},
        {"after a lift the next stroke starts afresh, not from the last point",
         {{10, 10}, {kLift, kLift}, {50, 40}, {60, 40}}, false, {"10,10-10,10", "50,40-50,40", "50,40-60,40"}, false,
         false, true},
        {"239 in x alone breaks the stroke as well", {{10, 10}, {kLift, 5}, {50, 40}}, false,
         {"10,10-10,10", "50,40-50,40"}, false, false, true},
        {"a point at x 0 after a lift keeps OK", {{10, 10}, {kLift, kLift}, {0, 20}}, false,
         {"10,10-10,10", "0,20-0,20"}, false, true, true},
        {"any other point after a lift takes OK away", {{10, 10}, {kLift, kLift}, {1, 20}}, false,
         {"10,10-10,10", "1,20-1,20"}, false, false, true},
        {"once drawing stopped nothing is drawn and a lift enables nothing", {{10, 10}, {20, 10}, {kLift, kLift}},
         true, {}, true, false, true},
        {"no event: nothing started", {}, false, {}, false, false, false},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        CPadStrokeState state;
        if (c.stopDrawingFirst)
            state.StopDrawing();
        std::vector<std::string> drawn;
        for (const SEvent& e : c.events) {
            if (e.x != kLift) {
                // Only reactions with draw set produce a segment; this is how the stopped-drawing
                // case records none.
                const auto reaction = state.OnPenAt(e.x, e.y);
                if (reaction.draw)
                    drawn.push_back(Segment(reaction));
            } else if (e.y == kLift) {
                state.OnPenLifted();
            } else {
                state.OnOtherPoint(e.x, e.y);
            }
        }
        EXPECT_EQ(drawn, c.segments);
        EXPECT_EQ(state.Finished(), c.finished);
        EXPECT_EQ(state.Confirmable(), c.confirmable);
        EXPECT_EQ(state.Started(), c.started);
    }
}

// Card data finishes the signature without enabling OK. Reset then clears the finished, started,
// retry and stopped marks together.
TEST(PadStrokeStateTest, CardDataFinishesTheSignatureAndResetClearsEverything)
{
    CPadStrokeState state;
    state.OnPenAt(10, 10);
    state.OnCardData();
    EXPECT_TRUE(state.Finished());
    EXPECT_FALSE(state.Confirmable()); // the pen never lifted

    state.StopDrawing();
    state.RequestRetry();
    state.Reset();
    EXPECT_FALSE(state.Finished() || state.Started() || state.RetryRequested() || state.DrawingStopped());
    // A first point after Reset draws a dot, not a line from (10, 10).
    EXPECT_EQ(Segment(state.OnPenAt(5, 6)), "5,6-5,6"); // no stroke goes on from before the reset
}

} // namespace
