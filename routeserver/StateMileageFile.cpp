#include "routeserver/StateMileageFile.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <locale>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace tkvs {

std::string TrimBlanks(std::string_view text) {
    const std::size_t first = text.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos)
        return {};
    const std::size_t last = text.find_last_not_of(" \t\r\n");
    return std::string(text.substr(first, last - first + 1));
}

namespace {

bool IsDigit(char c) {
    return static_cast<unsigned char>(c - '0') < 10;
}

// Three integers separated by `separator`, each of at most 9 digits (leading blanks and a sign allowed).
bool ThreeNumbers(std::string_view text, char separator, long values[3]) {
    std::size_t at = 0;
    for (int i = 0; i < 3; ++i) {
        while (at < text.size() && text[at] == ' ')
            ++at;
        bool negative = false;
        if (at < text.size() && (text[at] == '-' || text[at] == '+'))
            negative = text[at++] == '-';
        const std::size_t digits = at;
        long value = 0;
        while (at < text.size() && text[at] >= '0' && text[at] <= '9' && at - digits < 9)
            value = value * 10 + (text[at++] - '0');
        if (at == digits || (at < text.size() && text[at] >= '0' && text[at] <= '9'))
            return false;
        values[i] = negative ? -value : value;
        if (i < 2) {
            if (at >= text.size() || text[at] != separator)
                return false;
            ++at;
        }
    }
    return true;
}

std::optional<std::int64_t> DayOf(std::string_view date) {
    long d[3] = {};
    if (!ThreeNumbers(date, '/', d) || d[0] < 1 || d[1] < 1 || d[2] < -32767 || d[2] > 32767)
        return std::nullopt;
    using namespace std::chrono;
    const year_month_day day{year{static_cast<int>(d[2])}, month{static_cast<unsigned>(d[0])},
                             std::chrono::day{static_cast<unsigned>(d[1])}};
    if (!day.ok())
        return std::nullopt;
    return static_cast<std::int64_t>(sys_days{day}.time_since_epoch().count());
}

// The second of the day of a time text. Minutes and seconds beyond 59 count as 59: they only order the pings of
// one hour, and the hour stays the one written.
std::optional<std::int64_t> SecondOfDay(std::string_view time) {
    // "hh:mm:ss", the form nearly every ping file writes, read at once; any other text by its numbers.
    const char* c = time.data();
    long t[3] = {};
    if (time.size() == 8 && c[2] == ':' && c[5] == ':' && IsDigit(c[0]) && IsDigit(c[1]) && IsDigit(c[3]) &&
        IsDigit(c[4]) && IsDigit(c[6]) && IsDigit(c[7])) {
        t[0] = (c[0] - '0') * 10 + (c[1] - '0');
        t[1] = (c[3] - '0') * 10 + (c[4] - '0');
        t[2] = (c[6] - '0') * 10 + (c[7] - '0');
    } else if (!ThreeNumbers(time, ':', t) || t[0] < 0) {
        return std::nullopt;
    }
    if (t[0] > 24)
        return std::nullopt;
    return std::int64_t{t[0]} * 3600 + std::clamp(t[1], 0L, 59L) * 60 + std::clamp(t[2], 0L, 59L);
}

} // namespace

std::optional<std::int64_t> PingSecond(std::string_view date, std::string_view time) {
    const auto day = DayOf(date);
    const auto second = SecondOfDay(time);
    if (!day || !second)
        return std::nullopt;
    return *day * 86400 + *second;
}

std::optional<std::int64_t> PingHour(std::string_view date, std::string_view time) {
    const auto second = PingSecond(date, time);
    if (!second)
        return std::nullopt;
    return HourOfSecond(*second);
}

std::optional<std::int64_t> PingClock::Second(std::string_view date, std::string_view time) {
    if (!known_ || !EqualShortTexts(date, lastDate_)) {
        lastDate_.assign(date);
        lastDay_ = DayOf(date);
        known_ = true;
    }
    const auto second = SecondOfDay(time);
    if (!lastDay_ || !second)
        return std::nullopt;
    return *lastDay_ * 86400 + *second;
}

std::optional<std::int64_t> PingClock::Hour(std::string_view date, std::string_view time) {
    const auto second = Second(date, time);
    if (!second)
        return std::nullopt;
    return HourOfSecond(*second);
}

LineReader::LineReader(std::FILE* file, bool readAhead) : file_(file), block_(1 << 20) {
    if (readAhead) {
        next_.resize(block_.size());
        ahead_ = std::thread([this] { ReadAhead(); });
    }
}

LineReader::~LineReader() {
    if (ahead_.joinable()) {
        {
            std::lock_guard hold(mutex_);
            stop_ = true;
        }
        changed_.notify_all();
        ahead_.join();
    }
}

void LineReader::ReadAhead() {
    for (;;) {
        {
            std::unique_lock hold(mutex_);
            changed_.wait(hold, [&] { return !ready_ || stop_; });
            if (stop_)
                return;
        }
        const std::size_t size = std::fread(next_.data(), 1, next_.size(), file_);
        const bool failed = size == 0 && std::ferror(file_) != 0;
        {
            std::lock_guard hold(mutex_);
            nextSize_ = size;
            nextFailed_ = failed;
            ready_ = true;
        }
        changed_.notify_all();
        if (size == 0)
            return;
    }
}

void LineReader::Fill() {
    at_ = 0;
    if (!ahead_.joinable()) {
        end_ = std::fread(block_.data(), 1, block_.size(), file_);
        if (end_ == 0) {
            eof_ = true;
            failed_ = std::ferror(file_) != 0;
        }
        return;
    }
    {
        std::unique_lock hold(mutex_);
        changed_.wait(hold, [&] { return ready_; });
        block_.swap(next_);  // the block just cut is the one read into next
        end_ = nextSize_;
        if (end_ == 0) {
            eof_ = true;
            failed_ = nextFailed_;
        }
        ready_ = false;
    }
    changed_.notify_all();
}

bool LineReader::Next(std::string_view& line) {
    if (!carry_.empty()) {
        BeforeReuse();
        carry_.clear();
    }
    for (;;) {
        if (at_ < end_ && afterReturn_) {
            // The line before ended at a block's last byte, a "\r": a "\n" after it is part of that line end.
            afterReturn_ = false;
            if (block_[at_] == '\n') {
                ++at_;
                continue;
            }
        }
        if (at_ < end_) {
            const char* start = block_.data() + at_;
            const char* const stop = block_.data() + end_;
            const char* newline = static_cast<const char*>(std::memchr(start, '\n', end_ - at_));
            // A "\r" before "\n" stays with its line (FieldOf passes over it); a lone one ends the line, as in
            // the files of old Macintosh programs, which would otherwise be one line of the whole file.
            const auto* ret = static_cast<const char*>(std::memchr(start, '\r', (newline ? newline : stop) - start));
            if (ret && ret + 1 != newline) {
                newline = ret;
                afterReturn_ = ret + 1 == stop;
            }
            if (newline) {
                const auto length = static_cast<std::size_t>(newline - start);
                at_ += length + 1;
                if (carry_.empty()) {
                    line = std::string_view(start, length);
                } else {
                    carry_.append(start, length);
                    line = carry_;
                }
                return true;
            }
            carry_.append(start, end_ - at_);  // a line that goes on in the next block
            at_ = end_;
        }
        if (eof_) {
            line = carry_;
            return !carry_.empty();
        }
        BeforeReuse();
        Fill();
    }
}

namespace {

// The common form read at once: a signed decimal of at most 15 digits and six decimals is its digits times a
// power of ten in millionths, without a double. That is the figure rounding the correctly rounded double times a
// million gives (the value is at most 180, so the double's error is far below half a millionth), and it lies
// beyond a limit exactly when the double does.
enum class Read { Done, NotPlain, Long };

[[gnu::always_inline]] inline Read ShortDecimal(const char*& p, const char* end, std::int64_t limit,
                                                std::int32_t& out) {
    static constexpr std::int64_t kScale[] = {1000000, 100000, 10000, 1000, 100, 10, 1};
    while (p < end && *p == ' ')
        ++p;
    bool negative = false;
    if (p < end && (*p == '-' || *p == '+'))
        negative = *p++ == '-';
    std::uint64_t digits = 0;
    const char* const start = p;
    for (unsigned d; p < end && (d = static_cast<unsigned char>(*p) - unsigned{'0'}) < 10; ++p)
        digits = digits * 10 + d;
    const auto whole = p - start;
    if (p >= end || *p != '.')
        return Read::NotPlain;
    const char* const point = ++p;
    for (unsigned d; p < end && (d = static_cast<unsigned char>(*p) - unsigned{'0'}) < 10; ++p)
        digits = digits * 10 + d;
    const auto fraction = p - point;
    if (whole + fraction == 0)
        return Read::NotPlain;
    if (whole + fraction > 15 || fraction > 6)
        return Read::Long;
    // Compared before it is scaled: fifteen digits times a million would not fit the product.
    if (digits > static_cast<std::uint64_t>(limit * 1000000 / kScale[fraction]))
        return Read::NotPlain;
    const auto m = static_cast<std::int64_t>(digits) * kScale[fraction];
    out = static_cast<std::int32_t>(negative ? -m : m);
    while (p < end && *p == ' ')
        ++p;
    return Read::Done;
}

// One signed decimal of any length with a decimal point, blanks around it; `p` moves past it.
bool LongDecimal(const char*& p, const char* end, double& value) {
    while (p < end && *p == ' ')
        ++p;
    bool negative = false;
    if (p < end && (*p == '-' || *p == '+'))
        negative = *p++ == '-';
    const char* const start = p;
    while (p < end && IsDigit(*p))
        ++p;
    if (p >= end || *p != '.')
        return false;
    ++p;
    while (p < end && IsDigit(*p))
        ++p;
    if (p - start < 2)  // the point alone
        return false;
    const auto read = std::from_chars(start, p, value);
    if (read.ec != std::errc{} || read.ptr != p)
        return false;
    if (negative)
        value = -value;
    while (p < end && *p == ' ')
        ++p;
    return true;
}

// The position through the full decimal conversion, for numbers with more digits than the common form.
[[gnu::noinline]] bool LongPosition(std::string_view text, std::int32_t& longitude, std::int32_t& latitude) {
    const char* p = text.data();
    const char* const end = p + text.size();
    double lat = 0, lon = 0;
    if (!LongDecimal(p, end, lat) || p >= end || *p != ',')
        return false;
    ++p;
    if (!LongDecimal(p, end, lon) || p != end)
        return false;
    if (!(std::fabs(lat) <= 90 && std::fabs(lon) <= 180))
        return false;
    latitude = static_cast<std::int32_t>(std::lround(lat * 1e6));
    longitude = static_cast<std::int32_t>(std::lround(lon * 1e6));
    return true;
}

} // namespace

bool PlainDecimalPosition(std::string_view text, std::int32_t& longitude, std::int32_t& latitude) {
    const char* p = text.data();
    const char* const end = p + text.size();
    std::int32_t lat = 0, lon = 0;
    Read read = ShortDecimal(p, end, 90, lat);
    if (read == Read::Done) {
        if (p >= end || *p != ',')
            return false;
        ++p;
        read = ShortDecimal(p, end, 180, lon);
        if (read == Read::Done) {
            if (p != end)
                return false;
            latitude = lat;
            longitude = lon;
            return true;
        }
    }
    return read == Read::Long && LongPosition(text, longitude, latitude);
}

std::string StateMileagePath(const std::string& pingPath) {
    const std::size_t slash = pingPath.find_last_of('/');
    const std::size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
    const std::size_t dot = pingPath.find_last_of('.');
    // A dot that starts the name (".pings") names a hidden file, not an extension.
    if (dot != std::string::npos && dot > nameStart)
        return pingPath.substr(0, dot) + ".sta";
    return pingPath + ".sta";
}

std::optional<std::string> JurisdictionLine(std::string_view reportLine) {
    // The numbers are read as doubles, not single floats: the file carries the report's distances to six decimals,
    // and a float would print 292.3 as 292.299988, a distance the report never gave, into the mileage import.
    // Read and written with a decimal point whatever locale the host program runs under: the report's numbers and
    // the mileage import's are always in that form.
    std::istringstream in{std::string(reportLine)};
    in.imbue(std::locale::classic());
    std::string state;
    double value[6] = {};
    if (!(in >> state) || state.size() > 31)
        return std::nullopt;
    for (double& v : value)
        if (!(in >> v))
            return std::nullopt;
    std::string line = state;
    for (const double v : {value[1], value[2]}) {
        char number[400];  // six decimals of any double
        const auto written = std::to_chars(number, number + sizeof number, v, std::chars_format::fixed, 6);
        if (written.ec != std::errc{})
            return std::nullopt;
        line += ',';
        line.append(number, written.ptr);
    }
    line += ',';
    line += value[4] > 0 ? 'L' : 'E';
    return line;
}

bool LooksLikeStateMileageText(std::string_view text) {
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t end = text.find('\n', at);
        if (end == std::string_view::npos)
            end = text.size();
        const std::string_view line = text.substr(at, end - at);
        at = end + 1;
        if (line.empty())
            continue;
        // A jurisdiction line: a word, two decimals, and L or E.
        const bool jurisdiction = line.size() >= 4 && (line.back() == 'L' || line.back() == 'E') &&
                                  line[line.size() - 2] == ',' &&
                                  std::count(line.begin(), line.end(), ',') == 3 &&
                                  line.find(' ') == std::string_view::npos;
        // A trip header: vehicle, origin, destination, first and last ping, separated by ", ".
        std::size_t separators = 0;
        for (std::size_t p = line.find(", "); p != std::string_view::npos; p = line.find(", ", p + 2))
            ++separators;
        if (!jurisdiction && separators < 4)
            return false;
    }
    return true;
}

namespace {

bool WriteAll(int fd, const std::string& text) {
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

std::string Reason(const std::string& what, const std::string& path) {
    return what + " " + path + ": " + std::strerror(errno);
}

} // namespace

bool WriteStateMileageFile(const std::string& path, const std::string& inputPath, const std::string& text,
                           std::string& error) {
    struct stat target {};
    if (::stat(path.c_str(), &target) == 0) {
        struct stat input {};
        if (!S_ISREG(target.st_mode)) {
            error = path + " is not a regular file";
            return false;
        }
        if (::stat(inputPath.c_str(), &input) == 0 && input.st_dev == target.st_dev && input.st_ino == target.st_ino) {
            error = path + " is the ping file itself";
            return false;
        }
        std::FILE* existing = std::fopen(path.c_str(), "rb");
        if (!existing) {
            error = Reason("Cannot read", path);
            return false;
        }
        std::string old;
        char chunk[65536];
        std::size_t n = 0;
        while ((n = std::fread(chunk, 1, sizeof chunk, existing)) > 0)
            old.append(chunk, n);
        std::fclose(existing);
        if (!LooksLikeStateMileageText(old)) {
            error = path + " exists and is not a state-mileage file";
            return false;
        }
    }
    const std::size_t slash = path.find_last_of('/');
    const std::string folder = slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash));
    std::string temporary = path + ".XXXXXX";
    const int fd = ::mkstemp(temporary.data());
    if (fd < 0) {
        error = Reason("Cannot create a file beside", path);
        return false;
    }
    bool ok = WriteAll(fd, text) && ::fchmod(fd, 0644) == 0 && ::fsync(fd) == 0;
    if (!ok)
        error = Reason("Cannot write", temporary);
    if (::close(fd) != 0 && ok) {
        ok = false;
        error = Reason("Cannot write", temporary);
    }
    if (ok && ::rename(temporary.c_str(), path.c_str()) != 0) {
        ok = false;
        error = Reason("Cannot replace", path);
    }
    if (!ok) {
        ::unlink(temporary.c_str());
        return false;
    }
    const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return true;
}

} // namespace tkvs
