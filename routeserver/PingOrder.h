// A trip's pings in the order they were taken, without the ones that cannot be where they say they are. GPS feeds
// send pings late and out of order, twice with one time, and now and then a position hundreds of miles off (a
// glitch) or a time hours off (a clock that jumped): routed in the file's order such pings send the trip back and
// forth, counting miles twice and in states the truck never entered.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace tkvs {

// The clock of a vehicle's ping lines read one after the other: the second each line is placed at in its trip.
// A line stamped before the line before it is placed by its own time (a ping sent late), unless it is stamped
// more than an hour before the trip's first line: then the clock has jumped back, and the line and the lines after
// it are placed as far later as the clock jumped, until the clock catches up again.
class TripClock {
public:
    // Begins a trip.
    void Reset() { known_ = false; offset_ = 0; }
    // The second the line is placed at, from the line's own second (none: the line before's).
    // `shifted` tells that the line's own time is not the one it is placed at.
    std::int64_t Place(std::int64_t own, bool& shifted);
    bool Known() const { return known_; }
    // The earliest and the latest second placed in the trip so far.
    std::int64_t First() const { return first_; }
    std::int64_t Latest() const { return latest_; }

    static constexpr std::int64_t kLateSeconds = 3600;

private:
    bool known_ = false;
    std::int64_t first_ = 0, latest_ = 0, offset_ = 0;
};

// One line of a trip: the second it is placed at (`timed` false: the line's time could not be read) and its
// position, if it has one, in millionths of a degree.
struct TimedLine {
    std::int64_t second = 0;
    bool timed = false;
    bool hasPosition = false;
    std::int32_t latitude = 0, longitude = 0;
};

// The fastest a truck is taken to move between two pings, in a straight line, and the distance two pings of one
// moment may lie apart (the receivers' error).
constexpr double kMostMilesPerHour = 100.0;
constexpr double kSameMomentMiles = 2.0;

// The lines of a trip (in the file's order) in the order they were taken, equal seconds in the file's order,
// without the pings that cannot be where they say they are: a ping out of reach of both the ping before and the
// ping after, where those two are within reach of each other (at an end of the trip: of the next two, which are
// within reach of each other). A line without a time is never left out, nor judged against. Answers indices into
// `lines`; lines without a position stay among them.
std::vector<std::size_t> LinesInTimeOrder(const std::vector<TimedLine>& lines);

// The straight-line miles between two positions in millionths of a degree.
double MilesBetween(std::int32_t latitude1, std::int32_t longitude1, std::int32_t latitude2, std::int32_t longitude2);

} // namespace tkvs
