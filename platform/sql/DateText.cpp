#include "platform/sql/DateText.h"

#include <cctype>
#include <chrono>
#include <cstdio>

namespace platform::sql {
namespace {

// Reads up to maxDigits digits; false when there is none.
bool Number(std::string_view s, size_t& pos, int maxDigits, int& value) {
    size_t start = pos;
    value = 0;
    while (pos < s.size() && pos - start < static_cast<size_t>(maxDigits) && std::isdigit(static_cast<unsigned char>(s[pos]))) {
        value = value * 10 + (s[pos] - '0');
        ++pos;
    }
    return pos > start;
}

void SkipBlanks(std::string_view s, size_t& pos) {
    while (pos < s.size() && (s[pos] == ' ' || s[pos] == '\t')) ++pos;
}

bool ValidDate(int y, int m, int d) {
    static const int days[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (y < 1 || y > 9999 || m < 1 || m > 12 || d < 1) return false;
    if (d > days[m - 1]) return false;
    bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
    return !(m == 2 && d == 29 && !leap);
}

int Digits2(std::string_view s, size_t at) { return (s[at] - '0') * 10 + (s[at + 1] - '0'); }

// A year written with one or two digits is of the program's own century window, the one the import's date reader
// keeps: below 90 in the 2000s, 90 to 99 in the 1990s (a file's "3/5/95" is 1995, never the year 95).
int WindowedYear(int year, size_t digits) {
    if (digits > 2) return year;
    return year < 90 ? 2000 + year : 1900 + year;
}

}  // namespace

std::optional<std::string> NormalizeDateTime(std::string_view s) {
    size_t pos = 0;
    SkipBlanks(s, pos);
    int a = 0, b = 0, c = 0, y = 0, m = 0, d = 0;
    const size_t firstAt = pos;
    if (!Number(s, pos, 4, a) || pos >= s.size()) return std::nullopt;
    const size_t firstDigits = pos - firstAt;
    char sep = s[pos];
    if (sep != '/' && sep != '-') return std::nullopt;
    ++pos;
    if (!Number(s, pos, 2, b) || pos >= s.size() || s[pos] != sep) return std::nullopt;
    ++pos;
    const size_t thirdAt = pos;
    if (!Number(s, pos, 4, c)) return std::nullopt;
    if (sep == '/') {
        m = a, d = b, y = WindowedYear(c, pos - thirdAt);
    } else {
        y = WindowedYear(a, firstDigits), m = b, d = c;
    }
    if (!ValidDate(y, m, d)) return std::nullopt;

    int hour = 0, minute = 0, second = 0;
    SkipBlanks(s, pos);
    if (pos < s.size()) {
        if (!Number(s, pos, 2, hour) || pos >= s.size() || s[pos] != ':') return std::nullopt;
        ++pos;
        if (!Number(s, pos, 2, minute)) return std::nullopt;
        if (pos < s.size() && s[pos] == ':') {
            ++pos;
            if (!Number(s, pos, 2, second)) return std::nullopt;
            if (pos < s.size() && s[pos] == '.') {
                ++pos;
                while (pos < s.size() && std::isdigit(static_cast<unsigned char>(s[pos]))) ++pos;
            }
        }
        SkipBlanks(s, pos);
        if (pos < s.size()) {
            char half = static_cast<char>(std::tolower(static_cast<unsigned char>(s[pos])));
            if (half != 'a' && half != 'p') return std::nullopt;
            ++pos;
            if (pos < s.size() && s[pos] == '.') ++pos;  // "p.m."
            if (pos < s.size() && std::tolower(static_cast<unsigned char>(s[pos])) == 'm') ++pos;
            if (pos < s.size() && s[pos] == '.') ++pos;
            if (hour < 1 || hour > 12) return std::nullopt;
            if (half == 'a' && hour == 12) hour = 0;
            if (half == 'p' && hour != 12) hour += 12;
            SkipBlanks(s, pos);
            if (pos != s.size()) return std::nullopt;
        }
        if (hour > 23 || minute > 59 || second > 59) return std::nullopt;
    }
    // Every value is in range here: the digits are written directly (an import normalises several a line).
    std::string stored = "0000-00-00 00:00:00";
    const auto put = [&stored](size_t at, int value, int digits) {
        for (int i = digits - 1; i >= 0; --i, value /= 10) {
            stored[at + static_cast<size_t>(i)] = static_cast<char>('0' + value % 10);
        }
    };
    put(0, y, 4);
    put(5, m, 2);
    put(8, d, 2);
    if (hour == 0 && minute == 0 && second == 0) {
        // Midnight is stored as the date alone: it sorts before every other time of the day, and it equals a
        // date written without a time.
        stored.resize(10);
    } else {
        put(11, hour, 2);
        put(14, minute, 2);
        put(17, second, 2);
    }
    return stored;
}

namespace {

// Appends "hh:mm:ss aa" for "HH:MM:SS"; false when the text is not of that form.
bool AppendTime(std::string_view t, std::string& out) {
    if (t.size() < 8 || t[2] != ':' || t[5] != ':' || !std::isdigit(static_cast<unsigned char>(t[0])) ||
        !std::isdigit(static_cast<unsigned char>(t[1]))) {
        return false;
    }
    int hour = Digits2(t, 0);
    const char* half = hour >= 12 ? " pm" : " am";
    hour %= 12;
    if (hour == 0) hour = 12;
    out += static_cast<char>('0' + hour / 10);
    out += static_cast<char>('0' + hour % 10);
    out.append(t.substr(2, 6));
    out += half;
    return true;
}

}  // namespace

void FormatTime(std::string_view t, std::string& out) {
    out.clear();
    if (!AppendTime(t, out)) out.assign(t);
}

void FormatTimestamp(std::string_view stored, std::string& out) {
    out.clear();
    if (stored.size() == 10 && stored[4] == '-' && stored[7] == '-') {  // midnight, stored as the date alone
        out.append(stored);
        out.append(" 12:00:00 am");
        return;
    }
    if (stored.size() < 19 || stored[4] != '-' || stored[10] != ' ') {
        out.assign(stored);
        return;
    }
    out.append(stored.substr(0, 11));
    if (!AppendTime(stored.substr(11, 8), out)) out.assign(stored);
}

void FormatDate(std::string_view stored, std::string& out) {
    if (stored.size() > 10 && stored[4] == '-' && stored[10] == ' ') {
        out.assign(stored.substr(0, 10));
    } else {
        out.assign(stored);
    }
}

std::optional<WholeDayEnd> EndOfWholeDay(std::string_view stored) {
    int y = 0;
    unsigned m = 0, d = 0;
    if (std::sscanf(std::string(stored.substr(0, 10)).c_str(), "%d-%u-%u", &y, &m, &d) != 3) return std::nullopt;
    const std::chrono::year_month_day day{std::chrono::year{y}, std::chrono::month{m}, std::chrono::day{d}};
    if (!day.ok()) return std::nullopt;
    if (y == 9999 && m == 12 && d == 31) return WholeDayEnd{"<=", "9999-12-31 23:59:59"};
    const std::chrono::year_month_day after{std::chrono::sys_days{day} + std::chrono::days{1}};
    char text[16];
    std::snprintf(text, sizeof text, "%04d-%02u-%02u", static_cast<int>(after.year()),
                  static_cast<unsigned>(after.month()), static_cast<unsigned>(after.day()));
    return WholeDayEnd{"<", text};
}

}  // namespace platform::sql
