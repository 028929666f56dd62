// Ping files as the routing server reads them: lines (any line end, lines across the reader's blocks), the
// fixed-column fields of each, the date and time of a line, the position in its common form, the trip clock and
// the lines put in time order; besides, the route library's position texts and the state-mileage lines. Checks,
// besides the sanitizers: the lines are those of a plain split of the same bytes; a position read in the common
// form is the one the general reader finds; the lines in time order are each line once at most, every line without
// a time among them; a state-mileage line is one the file's own check takes for one.
#include "platform/routing/LatLongText.h"
#include "routeserver/PingOrder.h"
#include "routeserver/StateMileageFile.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

namespace {

void Require(bool condition, const char* what) {
    if (!condition) {
        std::fprintf(stderr, "check failed: %s\n", what);
        std::abort();
    }
}

// The lines the server's reader should give: ended by "\n" (a "\r" before it kept) or a lone "\r"; the last one
// only when it is not empty.
std::vector<std::string> PlainSplit(std::string_view bytes) {
    std::vector<std::string> lines;
    std::string line;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const char c = bytes[i];
        if (c == '\n' || (c == '\r' && (i + 1 == bytes.size() || bytes[i + 1] != '\n'))) {
            lines.push_back(line);
            line.clear();
        } else {
            line += c;
        }
    }
    if (!line.empty()) lines.push_back(line);
    return lines;
}

std::vector<std::string> ServerLines(const std::string& bytes, bool readAhead) {
    std::vector<std::string> lines;
    std::FILE* file = fmemopen(const_cast<char*>(bytes.data()), bytes.size(), "r");
    if (!file) return PlainSplit(bytes);  // fmemopen refuses an empty buffer
    {
        tkvs::LineReader reader(file, readAhead);
        std::string_view line;
        while (reader.Next(line)) lines.emplace_back(line);
        Require(!reader.Failed(), "a memory file reads whole");
    }
    std::fclose(file);
    return lines;
}

void CheckPosition(std::string_view text) {
    std::int32_t longitude = 0, latitude = 0;
    if (tkvs::PlainDecimalPosition(text, longitude, latitude)) {
        const auto general = routing::ParseLatLongText(text);
        Require(general.has_value(), "a common-form position reads in general too");
        Require(std::llround(general->lat * 1e6) == latitude && std::llround(general->lon * 1e6) == longitude,
                "the same position both ways");
    }
    if (const auto p = routing::ParseLatLongText(text)) {
        Require(std::fabs(p->lat) <= 90 && std::fabs(p->lon) <= 180, "a position on the globe");
        const auto again = routing::ParseLatLongText(routing::FormatLatLong(*p));
        Require(again && std::fabs(again->lat - p->lat) < 1e-6 && std::fabs(again->lon - p->lon) < 1e-6,
                "a written position reads back");
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    // The first byte: its high bit puts the rest across the reader's first block's end (of 1 MiB), its low bits
    // say how far before it the rest starts.
    const bool acrossBlocks = (data[0] & 0x80) != 0;
    std::string bytes;
    if (acrossBlocks) bytes.assign((std::size_t{1} << 20) - (data[0] & 0x0F) - 1, 'x');
    bytes.append(reinterpret_cast<const char*>(data + 1), size - 1);

    const std::vector<std::string> expected = PlainSplit(bytes);
    Require(ServerLines(bytes, acrossBlocks) == expected, "the server's lines are the file's lines");
    if (acrossBlocks) return 0;

    // The fields as TKVSReduceTrip cuts them: vehicle 1-4, date 6-15, time 17-24, position 26 on.
    const tkvs::PingColumns vehicle{1, 4}, date{6, 10}, time{17, 8}, position{26, 40};
    tkvs::PingClock clock;
    tkvs::TripClock trip;
    std::vector<tkvs::TimedLine> lines;
    for (const std::string& line : expected) {
        (void)tkvs::FieldOf(line, vehicle);
        const auto second = clock.Second(tkvs::FieldOf(line, date), tkvs::FieldOf(line, time));
        const auto direct = tkvs::PingSecond(tkvs::FieldOf(line, date), tkvs::FieldOf(line, time));
        Require(second == direct, "the clock's second is the line's own");
        tkvs::TimedLine& timed = lines.emplace_back();
        if (second) {
            bool shifted = false;
            timed.second = trip.Place(*second, shifted);
            timed.timed = true;
        }
        const std::string_view where = tkvs::FieldOf(line, position);
        timed.hasPosition = tkvs::PlainDecimalPosition(where, timed.longitude, timed.latitude);
        CheckPosition(line);
        if (const auto mileage = tkvs::JurisdictionLine(line))
            Require(tkvs::LooksLikeStateMileageText(*mileage + "\n"), "a jurisdiction line is a state-mileage line");
        (void)tkvs::ParseStopLine(line, [](const std::string& text) { return text; });
    }
    const std::vector<std::size_t> order = tkvs::LinesInTimeOrder(lines);
    std::set<std::size_t> seen;
    for (const std::size_t index : order) {
        Require(index < lines.size() && seen.insert(index).second, "each line once at most");
    }
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (!lines[i].timed || !lines[i].hasPosition)
            Require(seen.count(i) == 1, "a line without a time or a position is never left out");
    }
    return 0;
}
