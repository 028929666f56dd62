// A trip's pings as GPS feeds send them: late and out of order, twice with one time, a position hundreds of miles
// off, a clock that jumps back hours, a unit off for hours. The trip's lines come out in the order they were taken,
// without the pings that cannot be where they say they are, and nothing else is left out.
#include "routeserver/PingOrder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace tkvs;

namespace {

// A drive east along 41.8N from Chicago, about eight miles every ten minutes: ping n at minute 10 n.
TimedLine Drive(int n, std::int64_t second) {
    TimedLine line;
    line.second = second;
    line.timed = true;
    line.hasPosition = true;
    line.latitude = 41800000;
    line.longitude = -87650000 + n * 150000;
    return line;
}
TimedLine At(int n) {
    return Drive(n, n * 600);
}
// A ping at `n`'s time that lies elsewhere.
TimedLine Elsewhere(int n, std::int32_t latitude, std::int32_t longitude) {
    TimedLine line = At(n);
    line.latitude = latitude;
    line.longitude = longitude;
    return line;
}
// A line whose time could not be read: it is placed at the second of the line before.
TimedLine Untimed(TimedLine line, std::int64_t before) {
    line.timed = false;
    line.second = before;
    return line;
}
TimedLine NoPosition(std::int64_t second) {
    TimedLine line;
    line.second = second;
    line.timed = true;
    return line;
}

} // namespace

TEST(PingOrder, LinesComeInTheOrderTakenWithoutPingsThatCannotBeThere) {
    const TimedLine desMoines = Elsewhere(0, 41590000, -93620000);  // some 270 miles west
    const struct Case {
        const char* name;
        std::vector<TimedLine> lines;
        std::vector<std::size_t> kept;
    } cases[] = {
        {"in order", {At(0), At(1), At(2), At(3)}, {0, 1, 2, 3}},
        {"sent late", {At(0), At(1), At(3), At(2), At(4)}, {0, 1, 3, 2, 4}},
        {"the first sent last", {At(1), At(2), At(3), At(0)}, {3, 0, 1, 2}},
        {"two with one time keep the file's order", {At(0), At(1), Drive(2, 600), At(3)}, {0, 1, 2, 3}},
        {"one time, one place, twice", {At(0), At(1), At(1), At(2)}, {0, 1, 2, 3}},
        {"a glitch between two pings", {At(0), At(1), Elsewhere(2, 41590000, -93620000), At(3), At(4)},
         {0, 1, 3, 4}},
        {"a glitch with the time of the ping before", {At(0), At(1), Elsewhere(1, 39000000, -87650000), At(2)},
         {0, 1, 3}},
        {"a glitch first", {desMoines, At(1), At(2), At(3)}, {1, 2, 3}},
        {"a glitch last", {At(0), At(1), At(2), Elsewhere(3, 41590000, -93620000)}, {0, 1, 2}},
        // Off for five hours, on again 250 miles on: the truck drove there.
        {"a long gap", {At(0), At(1), Drive(32, 1200 + 5 * 3600), Drive(33, 1800 + 5 * 3600)}, {0, 1, 2, 3}},
        {"two pings only", {At(0), Elsewhere(1, 41590000, -93620000)}, {0, 1}},
        {"three pings, the middle one off", {At(0), Elsewhere(1, 41590000, -93620000), At(2)}, {0, 2}},
        // Some 25 miles north of the road in ten minutes each way: out of reach, if not by far.
        {"a glitch just out of reach", {At(0), At(1), Elsewhere(2, 42150000, -87350000), At(3), At(4)},
         {0, 1, 3, 4}},
        // Fixes of one second half a mile apart: GPS wander, none of them is out of reach.
        {"one second, half a mile apart",
         {At(0), At(1), Elsewhere(1, 41800000, -87490000), At(1), At(2)}, {0, 1, 2, 3, 4}},
        // Pings that do not agree with each other at all: none is taken for the stray.
        {"no two agree",
         {At(0), Elsewhere(1, 45000000, -80000000), Elsewhere(2, 35000000, -100000000), At(3)},
         {0, 1, 2, 3}},
        {"a ping without a time is not judged", {At(0), At(1), Untimed(desMoines, 600), At(3)}, {0, 1, 2, 3}},
        {"nor judged against", {At(0), Untimed(At(1), 0), Elsewhere(2, 41590000, -93620000), At(3)}, {0, 1, 2, 3}},
        {"lines without a position keep their place", {At(0), NoPosition(900), At(1), At(2), NoPosition(60)},
         {0, 4, 2, 1, 3}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LinesInTimeOrder(c.lines), c.kept) << c.name;
}

TEST(PingOrder, AClockThatJumpsBackKeepsItsLinesInPlaceUntilItCatchesUp) {
    constexpr std::int64_t h = 3600, m = 60;
    const struct Case {
        const char* name;
        std::vector<std::int64_t> own;
        std::vector<std::int64_t> placed;
        std::vector<bool> shifted;
    } cases[] = {
        {"in order", {0, 10 * m, 20 * m}, {0, 10 * m, 20 * m}, {false, false, false}},
        {"sent late within the trip", {0, 10 * m, 30 * m, 20 * m, 40 * m}, {0, 10 * m, 30 * m, 20 * m, 40 * m},
         {false, false, false, false, false}},
        {"sent late, before the trip's first", {h, h + 10 * m, 20 * m}, {h, h + 10 * m, 20 * m},
         {false, false, false}},
        {"a long gap", {0, 10 * m, 5 * h + 10 * m}, {0, 10 * m, 5 * h + 10 * m}, {false, false, false}},
        // Back five hours at 10:20, ticking on from there, then right again at 10:50.
        {"back five hours",
         {10 * h, 10 * h + 10 * m, 5 * h + 20 * m, 5 * h + 30 * m, 5 * h + 40 * m, 10 * h + 50 * m},
         {10 * h, 10 * h + 10 * m, 10 * h + 10 * m, 10 * h + 20 * m, 10 * h + 30 * m, 10 * h + 50 * m},
         {false, false, true, true, true, false}},
        {"back a day, one ping", {30 * h, 30 * h + 10 * m, 6 * h + 20 * m, 30 * h + 30 * m},
         {30 * h, 30 * h + 10 * m, 30 * h + 10 * m, 30 * h + 30 * m}, {false, false, true, false}},
        // Caught up on the very second the shifted lines reached: right again from there.
        {"caught up to the second", {10 * h, 10 * h + 10 * m, 5 * h + 20 * m, 5 * h + 30 * m, 10 * h + 20 * m},
         {10 * h, 10 * h + 10 * m, 10 * h + 10 * m, 10 * h + 20 * m, 10 * h + 20 * m},
         {false, false, true, true, false}},
    };
    for (const Case& c : cases) {
        TripClock clock;
        clock.Reset();
        std::vector<std::int64_t> placed;
        std::vector<bool> shifted;
        for (std::int64_t own : c.own) {
            bool moved = false;
            placed.push_back(clock.Place(own, moved));
            shifted.push_back(moved);
        }
        EXPECT_EQ(placed, c.placed) << c.name;
        EXPECT_EQ(shifted, c.shifted) << c.name;
    }
    // The trip's span counts from its earliest placed second to its latest.
    TripClock clock;
    bool moved = false;
    for (std::int64_t own : {2 * h, 3 * h, 90 * m, 1 * m, 4 * h})
        clock.Place(own, moved);
    EXPECT_EQ(clock.First(), 90 * m);
    EXPECT_EQ(clock.Latest(), 4 * h);
}
