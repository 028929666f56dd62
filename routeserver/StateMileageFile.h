// The pieces of GPS ping reduction that are plain text work: cutting a ping line into its fields, the hour of a
// ping, the state-mileage file's name, its lines, and writing it whole or not at all.
#pragma once

#include <cstdint>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>
#include <optional>
#include <string>
#include <string_view>

namespace tkvs {

// A field of a ping line: 1-based first column and length, as the caller gives them.
struct PingColumns {
    std::int32_t first = 0;
    std::int32_t length = 0;
    // A usable field: first column from 1, length from 1.
    bool Valid() const { return first >= 1 && length >= 1; }
};

// The text of the field on `line` (without its line end); shorter when the line ends inside it, empty when the
// line ends before it. Inline: every line of a ping file is cut into four fields.
inline std::string_view FieldOf(std::string_view line, PingColumns columns) {
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
        line.remove_suffix(1);
    if (!columns.Valid())
        return {};
    const auto from = static_cast<std::size_t>(columns.first - 1);
    if (from >= line.size())
        return {};
    return line.substr(from, static_cast<std::size_t>(columns.length));
}
inline std::string CutField(std::string_view line, PingColumns columns) {
    return std::string(FieldOf(line, columns));
}

// Whether two short texts are equal, without a call for the common lengths (every line of a ping file compares
// its vehicle and date with the line before).
inline bool EqualShortTexts(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    const std::size_t n = a.size();
    if (n >= 8 && n <= 16) {
        // The first and the last eight bytes, overlapping in between.
        std::uint64_t a1, a2, b1, b2;
        std::memcpy(&a1, a.data(), 8);
        std::memcpy(&b1, b.data(), 8);
        std::memcpy(&a2, a.data() + n - 8, 8);
        std::memcpy(&b2, b.data() + n - 8, 8);
        return ((a1 ^ b1) | (a2 ^ b2)) == 0;
    }
    return a == b;
}

// The hour a ping was taken, counted from a fixed day: days of the real calendar (month lengths and leap years),
// times 24, plus the hour. Date "m/d/y", time "h:m:s" (minutes and seconds do not count). Nothing when either text
// does not hold its numbers or the date is no real day.
std::optional<std::int64_t> PingHour(std::string_view date, std::string_view time);
// The second a ping was taken, counted from the same day; its hour is HourOfSecond of it. Minutes and seconds
// beyond 59 count as 59.
std::optional<std::int64_t> PingSecond(std::string_view date, std::string_view time);
inline std::int64_t HourOfSecond(std::int64_t second) {
    return second >= 0 ? second / 3600 : -((-second + 3599) / 3600);
}

// PingHour and PingSecond for the lines of one file, where the date changes once a day: the day of the last date
// text is kept.
class PingClock {
public:
    std::optional<std::int64_t> Hour(std::string_view date, std::string_view time);
    std::optional<std::int64_t> Second(std::string_view date, std::string_view time);

private:
    std::string lastDate_;
    std::optional<std::int64_t> lastDay_;
    bool known_ = false;
};

// The lines of a file of any size and line length, read in large blocks; each line without its "\n" (a "\r" before it
// is left to FieldOf; a lone "\r" ends a line too). A line's text stays where it is until the reader reuses its room: a
// caller that keeps views into the line before is told just before that happens (SetBeforeReuse), so that it copies
// what it keeps only then. With `readAhead` a thread of the reader's own reads the next block while the lines of this
// one are cut.
class LineReader {
public:
    explicit LineReader(std::FILE* file, bool readAhead = false);
    ~LineReader();
    LineReader(const LineReader&) = delete;
    LineReader& operator=(const LineReader&) = delete;
    // The next line; false at the end of the file (or when reading failed: Failed()).
    bool Next(std::string_view& line);
    bool Failed() const { return failed_; }
    void SetBeforeReuse(std::function<void()> beforeReuse) { beforeReuse_ = std::move(beforeReuse); }

private:
    void BeforeReuse() {
        if (beforeReuse_)
            beforeReuse_();
    }
    // The file's next block into block_ (end_ its size; at the end of the file eof_, and failed_ when reading
    // failed).
    void Fill();
    void ReadAhead();

    std::FILE* file_;
    std::vector<char> block_;
    std::size_t at_ = 0, end_ = 0;
    std::string carry_;
    bool eof_ = false, failed_ = false;
    bool afterReturn_ = false;  // the last line ended at a "\r" that was its block's last byte
    std::function<void()> beforeReuse_;

    // The block read ahead: the thread fills `next_` while `ready_` is false, the reader takes it when true.
    std::thread ahead_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<char> next_;
    std::size_t nextSize_ = 0;
    bool ready_ = false, nextFailed_ = false, stop_ = false;
};

// The common form of a GPS position, signed decimal degrees of latitude and longitude ("41.87810,-87.62980"),
// read in place into millionths of a degree, rounded as the geocoder rounds them. False for any other form (a
// hemisphere letter, degrees-minutes-seconds, another separator) and for a position off the globe: such texts are
// the geocoder's to read.
bool PlainDecimalPosition(std::string_view text, std::int32_t& longitude, std::int32_t& latitude);

// The state-mileage file of a ping file: the input's file name with its extension replaced by ".sta" (a name
// without one gets ".sta" appended; dots in folder names do not count).
std::string StateMileagePath(const std::string& pingPath);

// A stop line of a trip's state report as the header names it: the place (at most 31 characters) and its state
// (at most 2). A line without a comma, or starting with one, gives empty texts: never the place of the trip written
// before, which would name a place this trip was never at. With a second comma the place is found through
// `lookup`, which gets the text before it and answers the place's own text (empty: none found, for the same reason).
struct HeaderPlace {
    std::string place;
    std::string state;
};
template <typename Lookup>
HeaderPlace ParseStopLine(std::string_view line, Lookup&& lookup);

// One jurisdiction line of the file from a state line of the report ("IL 292.3 0.0 292.3 4.50 292.3 0.0": state,
// total, toll, non-toll, hours, loaded, empty): "IL,0.000000,292.300000,L"; nothing for a line that is not one.
std::optional<std::string> JurisdictionLine(std::string_view reportLine);

// True when `text` holds only lines this library writes into a state-mileage file (so replacing it loses nothing
// of anybody else's).
bool LooksLikeStateMileageText(std::string_view text);

// Writes `text` as the file at `path`, whole or not at all: a new file beside it, flushed, renamed over it, the
// folder flushed. Refuses (false, with the reason) when `path` exists and is not a regular file, is the file
// `inputPath` names, or holds anything but a state-mileage file.
[[nodiscard]] bool WriteStateMileageFile(const std::string& path, const std::string& inputPath, const std::string& text,
                           std::string& error);

// ------------------------------------------------------------------------------------------------------------------

std::string TrimBlanks(std::string_view text);

template <typename Lookup>
HeaderPlace ParseStopLine(std::string_view line, Lookup&& lookup) {
    HeaderPlace out;
    const std::size_t comma = line.find(',');
    if (comma == std::string_view::npos || comma == 0)
        return out;
    auto stateAfter = [&](std::size_t at) {
        // The state begins two positions after the comma (the blank after it is skipped).
        const std::size_t from = at + 2;
        return from < line.size() ? TrimBlanks(line.substr(from, 2)) : std::string();
    };
    const std::size_t second = line.find(',', comma + 1);
    if (second == std::string_view::npos) {
        out.place = TrimBlanks(line.substr(0, comma)).substr(0, 31);
        out.state = stateAfter(comma);
    } else {
        out.place = std::string(lookup(TrimBlanks(line.substr(0, second)))).substr(0, 31);
        out.state = stateAfter(second);
    }
    return out;
}

} // namespace tkvs
