#include "import/ImportDateTime.h"

#include "platform/sql/DateText.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdlib>
#include <ctime>
#include <optional>


namespace {

std::string_view TrimmedView(std::string_view text) {
    const auto first = text.find_first_not_of(' ');
    if (first == std::string_view::npos) return {};
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// The number at a position as a text-to-long conversion reads it: blanks, an optional sign, then digits (0 without
// digits; large values stop growing rather than overflow).
long NumberAt(std::string_view text, size_t position) {
    while (position < text.size() && std::isspace(static_cast<unsigned char>(text[position]))) ++position;
    bool negative = false;
    if (position < text.size() && (text[position] == '-' || text[position] == '+')) {
        negative = text[position] == '-';
        ++position;
    }
    long value = 0;
    for (; position < text.size() && std::isdigit(static_cast<unsigned char>(text[position])); ++position) {
        if (value < 100000000000L) value = value * 10 + (text[position] - '0');
    }
    return negative ? -value : value;
}

char LetterAt(std::string_view format, size_t position) {
    if (position >= format.size()) return '\0';
    return static_cast<char>(std::toupper(static_cast<unsigned char>(format[position])));
}

bool HasDigit(std::string_view text) {
    for (char c : text) {
        if (std::isdigit(static_cast<unsigned char>(c))) return true;
    }
    return false;
}

constexpr char kDateSeparators[] = {'.', '-', '/', ':', ' '};

// The last separator of a date: the last '.', else '-', else '/', else ':', else blank.
std::optional<size_t> LastDateSeparator(std::string_view text) {
    for (char kind : kDateSeparators) {
        const auto at = text.rfind(kind);
        if (at != std::string_view::npos) return at;
    }
    return std::nullopt;
}

// The other separator of a date, looked for in the whole text but the last one (set aside): the first '.', else
// '-', else '/', else ':', else blank. It may stand after the last one when it is of another kind ("05.03/2004").
std::optional<size_t> OtherDateSeparator(std::string_view text, size_t setAside) {
    for (char kind : kDateSeparators) {
        for (size_t at = text.find(kind); at != std::string_view::npos; at = text.find(kind, at + 1)) {
            if (at != setAside) return at;
        }
    }
    return std::nullopt;
}

// A year-first format reads month before day when its third letter is M, or its third is Y and its fifth M.
bool MonthBeforeDay(std::string_view format) {
    const char third = LetterAt(format, 2);
    return third == 'M' || (third == 'Y' && LetterAt(format, 4) == 'M');
}

// The present year, read from the clock at most once a minute (the reading takes the time zone's lock).
int CurrentYear() {
    static std::time_t readAt = 0;
    static int year = 0;
    const std::time_t now = std::time(nullptr);
    if (year == 0 || now - readAt > 60 || now < readAt) {
        std::tm local{};
        localtime_r(&now, &local);
        year = local.tm_year + 1900;
        readAt = now;
    }
    return year;
}

int DaysInMonth(long month, long year) {
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (year < 100) year += 1900; // two-digit years stand for the 1990s
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leap ? 29 : kDays[month - 1];
}

// "%ld:%02ld %s".
std::string ClockText(long hour, long minute, std::string_view suffix) {
    std::string text = std::to_string(hour);
    text += ':';
    text += static_cast<char>('0' + minute / 10);
    text += static_cast<char>('0' + minute % 10);
    text += ' ';
    text += suffix;
    return text;
}

// month/day/year without leading zeros.
void WriteDate(long month, long day, long year, std::string& text) {
    char written[40];
    char* at = written;
    const auto put = [&at](long value) {
        char digits[20];
        int n = 0;
        do digits[n++] = static_cast<char>('0' + value % 10);
        while ((value /= 10) != 0);
        while (n > 0) *at++ = digits[--n];
    };
    put(month);
    *at++ = '/';
    put(day);
    *at++ = '/';
    put(year);
    text.assign(written, at);
}

// The years NormalizeImportDate accepts, once a year has its four digits.
bool YearInWindow(long year) { return year > 70 && year <= (CurrentYear() / 10) * 10 + 19; }

} // namespace

bool NormalizeImportDate(std::string& text, std::string_view format) {
    const std::string copy = std::move(text);
    const std::string_view work = TrimmedView(copy);
    text.clear();
    if (work.empty() || !HasDigit(work)) {
        return false;
    }
    long day = 0, month = 0, year = 0;
    const char order = LetterAt(format, 0);
    const auto lastFound = LastDateSeparator(work);
    const auto otherFound = lastFound ? OtherDateSeparator(work, *lastFound) : std::nullopt;
    if (lastFound && otherFound) {
        // The middle part follows the earlier of the two separators, the last part the later one.
        const size_t earlier = std::min(*lastFound, *otherFound);
        const size_t later = std::max(*lastFound, *otherFound);
        const long first = NumberAt(work, 0);
        const long middle = NumberAt(work, earlier + 1);
        const long last = NumberAt(work, later + 1);
        if (order == 'D') {
            day = first, month = middle, year = last;
        } else if (order == 'Y') {
            year = first;
            if (MonthBeforeDay(format)) month = middle, day = last;
            else day = middle, month = last;
        } else {
            month = first, day = middle, year = last;
        }
    } else {
        const long run = NumberAt(work, 0);
        const long c = run >= 1000000 ? 1000000 : 10000;
        const long c2 = c / 100;
        if (order == 'D') {
            day = run / c, month = (run % c) / c2, year = (run % c) % c2;
        } else if (order == 'Y') {
            year = run / 10000;
            const long p = (run / 100) % 100, q = run % 100;
            if (MonthBeforeDay(format)) month = p, day = q;
            else day = p, month = q;
        } else {
            month = run / c, day = (run % c) / c2, year = (run % c) % c2;
        }
    }
    if (year >= 0 && year < 90) {
        year += 2000;
    }
    // The window reaches to the end of the next decade, so that dates of the present are read whatever the year.
    if (!YearInWindow(year) || month < 1 || month > 12 || day < 1 || day > DaysInMonth(month, year)) {
        return false;
    }
    WriteDate(month, day, year, text);
    return true;
}

bool NormalizeImportTime(std::string& text, std::string_view format) {
    (void)format;
    const std::string copy = std::move(text);
    std::string_view work = TrimmedView(copy);
    text.clear();
    if (work.empty() || !HasDigit(work)) {
        return false;
    }
    // The am/pm text begins at the first letter and must be one of the suffixes a clock time carries.
    std::string_view suffix;
    size_t letter = 0;
    while (letter < work.size() && !std::isalpha(static_cast<unsigned char>(work[letter]))) ++letter;
    if (letter < work.size()) {
        suffix = TrimmedView(work.substr(letter));
        char bare[3] = {};
        size_t letters = 0;
        for (char c : suffix) {
            if (c == '.' || c == ' ') continue;
            if (letters == 2) return false;
            bare[letters++] = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        }
        const std::string_view b(bare, letters);
        if (b != "a" && b != "am" && b != "p" && b != "pm") {
            return false;
        }
        work = TrimmedView(work.substr(0, letter));
        // A separator left between the digits and the suffix ("7:30 .pm" is no time, "7:30." is 7:30).
        while (!work.empty() && (work.back() == '.' || work.back() == ':')) work.remove_suffix(1);
        work = TrimmedView(work);
    }
    // Hours, minutes and seconds: groups of digits between separators (their values and digit counts).
    std::array<long, 3> values{};
    std::array<int, 3> digits{};
    size_t groups = 1;
    for (char c : work) {
        if (std::isdigit(static_cast<unsigned char>(c))) {
            if (++digits[groups - 1] > 6) return false;
            values[groups - 1] = values[groups - 1] * 10 + (c - '0');
        } else if (c == ':' || c == '.' || c == ' ') {
            if (digits[groups - 1] != 0) {
                if (++groups > 3) return false;
            } else if (groups > 1 || c != ' ') {
                return false; // two separators in a row
            }
        } else {
            return false;
        }
    }
    if (digits[groups - 1] == 0) {
        return false;
    }
    long hour = 0, minute = 0, second = 0;
    if (groups == 1) {
        const long value = values[0];
        if (digits[0] <= 2) {
            // With a suffix the number is the hour ("7 pm"); alone it is a four-digit time written without its
            // leading zeros, as a spreadsheet writes 0019 ("19" is 12:19 am, as "730" is 7:30 am).
            if (suffix.empty()) {
                minute = value;
            } else {
                hour = value;
            }
        } else if (digits[0] <= 4) {
            hour = value / 100, minute = value % 100;
        } else {
            hour = value / 10000, minute = (value / 100) % 100, second = value % 100;
        }
    } else {
        if (digits[0] > 2 || digits[1] > 2 || (groups == 3 && digits[2] > 2)) {
            return false;
        }
        hour = values[0];
        minute = values[1];
        if (groups == 3) second = values[2];
    }
    if (minute < 0 || minute > 59 || second < 0 || second > 59) {
        return false;
    }
    if (!suffix.empty()) {
        if (hour < 1 || hour > 12) return false;
        // Kept as written but for blanks inside it ("a m"), which no stored time carries.
        std::string written;
        for (char c : suffix) {
            if (c != ' ') written += c;
        }
        text = ClockText(hour, minute, written);
        return true;
    }
    if (hour < 0 || hour > 23) {
        return false;
    }
    const char* half = hour < 12 ? "am" : "pm";
    const long clock = hour % 12 == 0 ? 12 : hour % 12;
    text = ClockText(clock, minute, half);
    return true;
}

bool ImportDateTimeOfMoment(std::int64_t moment, std::string& date, std::string& time) {
    long year = static_cast<long>(moment / 10000000000);
    if (year >= 0 && year < 90) year += 2000; // as NormalizeImportDate reads a short year
    const long month = static_cast<long>(moment / 100000000 % 100),
               day = static_cast<long>(moment / 1000000 % 100), hour = static_cast<long>(moment / 10000 % 100),
               minute = static_cast<long>(moment / 100 % 100), second = static_cast<long>(moment % 100);
    if (!YearInWindow(year) || month < 1 || month > 12 || day < 1 || day > DaysInMonth(month, year) || hour > 23 ||
        minute > 59 || second > 59) {
        date.clear();
        time.clear();
        return false;
    }
    WriteDate(month, day, year, date);
    time = ClockText(hour % 12 == 0 ? 12 : hour % 12, minute, hour < 12 ? "am" : "pm");
    return true;
}

int ImportDayNumber(std::string_view date) {
    long parts[3] = {0, 0, 0};
    int part = 0, digits = 0;
    for (char c : date) {
        if (c == '/') {
            if (digits == 0 || ++part > 2) return 0;
            digits = 0;
        } else if (c >= '0' && c <= '9' && ++digits <= 4) {
            parts[part] = parts[part] * 10 + (c - '0');
        } else {
            return 0;
        }
    }
    const long month = parts[0], day = parts[1], year = parts[2];
    if (part != 2 || digits != 4 || year < 1900 || month < 1 || month > 12 || day < 1 ||
        day > DaysInMonth(month, year)) {
        return 0;
    }
    return static_cast<int>(year * 10000 + month * 100 + day);
}

int ImportMinutes(std::string_view time) {
    const std::size_t colon = time.find(':');
    const auto digit = [time](std::size_t at) { return time[at] >= '0' && time[at] <= '9'; };
    if ((colon != 1 && colon != 2) || time.size() != colon + 6 || !digit(0) || !digit(colon - 1) ||
        !digit(colon + 1) || !digit(colon + 2) || time[colon + 3] != ' ' ||
        (time[colon + 5] != 'm' && time[colon + 5] != 'M')) {
        return -1;
    }
    const char half = time[colon + 4];
    const bool pm = half == 'p' || half == 'P';
    const int hour = colon == 1 ? time[0] - '0' : (time[0] - '0') * 10 + (time[1] - '0');
    const int minute = (time[colon + 1] - '0') * 10 + (time[colon + 2] - '0');
    if ((!pm && half != 'a' && half != 'A') || hour < 1 || hour > 12 || minute > 59) {
        return -1;
    }
    return (hour == 12 ? 0 : hour * 60) + minute + (pm ? 720 : 0);
}

bool StorableMoment(std::string_view text) { return platform::sql::NormalizeDateTime(text).has_value(); }
