#include "foundation/util/NormalizeText.h"

#include "foundation/util/TextFormat.h"
#include "foundation/util/TextScan.h"

#include <algorithm>
#include <vector>

namespace {

constexpr std::size_t npos = std::string::npos;

char LetterAt(std::string_view format, std::size_t index) { return index < format.size() ? format[index] : '\0'; }

// The format's third letter is 'M', or its third is 'Y' and its fifth 'M': month before day.
bool MonthBeforeDay(std::string_view format) {
    return LetterAt(format, 2) == 'M' || (LetterAt(format, 2) == 'Y' && LetterAt(format, 4) == 'M');
}

// The two separator positions of a three-part text: the last occurrence of the first separator kind found,
// and the first occurrence of the first kind found elsewhere. Returns false unless both exist.
bool FindSeparators(std::string_view text, std::string_view kinds, std::size_t& first, std::size_t& second) {
    std::size_t marked = npos;
    for (char kind : kinds) {
        if (text.find(kind) != npos) {
            marked = text.rfind(kind);
            break;
        }
    }
    if (marked == npos) {
        return false;
    }
    std::size_t other = npos;
    for (char kind : kinds) {
        for (std::size_t pos = text.find(kind); pos != npos; pos = text.find(kind, pos + 1)) {
            if (pos != marked) {
                other = pos;
                break;
            }
        }
        if (other != npos) {
            break;
        }
    }
    if (other == npos) {
        return false;
    }
    first = std::min(marked, other);
    second = std::max(marked, other);
    return true;
}

} // namespace

bool NormalizeDateText(std::string& text, std::string_view format) {
    text = std::string(textscan::Trimmed(text));
    if (text.empty()) {
        return false;
    }
    const std::string_view view = text;
    const char kind = LetterAt(format, 0);
    long month = 0;
    long day = 0;
    long year = 0;
    std::size_t first = 0;
    std::size_t second = 0;
    if (FindSeparators(view, ".-/: ", first, second)) {
        long p1 = textscan::LeadingLong(view.substr(0, first));
        long p2 = textscan::LeadingLong(view.substr(first + 1, second - first - 1));
        long p3 = textscan::LeadingLong(view.substr(second + 1));
        if (kind == 'D') {
            day = p1, month = p2, year = p3;
        } else if (kind == 'Y') {
            year = p1;
            if (MonthBeforeDay(format)) {
                month = p2, day = p3;
            } else {
                day = p2, month = p3;
            }
        } else {
            month = p1, day = p2, year = p3;
        }
    } else {
        const long n = textscan::LeadingLong(view);
        const long c = n >= 1000000 ? 1000000 : 10000;
        const long d = c / 100;
        if (kind == 'D') {
            day = n / c, month = (n % c) / d, year = (n % c) % d;
        } else if (kind == 'Y') {
            year = n / 10000;
            long a = (n / 100) % 100;
            long b = n % 100;
            if (MonthBeforeDay(format)) {
                month = a, day = b;
            } else {
                day = a, month = b;
            }
        } else {
            month = n / c, day = (n % c) / d, year = (n % c) % d;
        }
    }
    if (year < 90) {
        year += 2000;
    }
    if (year > 70 && year <= 2069 && day >= 1 && day <= 31 && month >= 1 && month <= 12) {
        text = FormatText("%ld/%ld/%ld", month, day, year);
        return true;
    }
    text.clear();
    return false;
}

namespace {

// The parts of a clock time as typed or imported: one run of digits, or hours, minutes and seconds separated by
// ':', '.' or a blank, then an optional am/pm suffix ("pm", "p", "p.m.", any case), blanks allowed before it.
struct ClockText {
    std::vector<std::string_view> fields; // the digit runs
    char half = '\0';                     // 'a', 'p', 'A' or 'P' as written; '\0' without a suffix
};

bool ReadClockText(std::string_view text, ClockText& clock) {
    std::size_t i = 0;
    while (true) {
        std::size_t start = i;
        while (i < text.size() && textscan::IsDigit(text[i])) {
            ++i;
        }
        if (i == start) {
            return false;
        }
        clock.fields.push_back(text.substr(start, i - start));
        if (clock.fields.size() < 3 && i + 1 < text.size() && (text[i] == ':' || text[i] == '.' || text[i] == ' ') &&
            textscan::IsDigit(text[i + 1])) {
            ++i;
            continue;
        }
        break;
    }
    std::string_view rest = textscan::Trimmed(text.substr(i));
    if (rest.empty()) {
        return true;
    }
    const char half = rest[0];
    if (half != 'a' && half != 'A' && half != 'p' && half != 'P') {
        return false;
    }
    rest.remove_prefix(1);
    if (!rest.empty() && rest[0] == '.') {
        rest.remove_prefix(1);
    }
    if (!rest.empty() && (rest[0] == 'm' || rest[0] == 'M')) {
        rest.remove_prefix(1);
    }
    if (!rest.empty() && rest[0] == '.') {
        rest.remove_prefix(1);
    }
    clock.half = half;
    return rest.empty();
}

// The number of a run of at most `digits` digits; false for a longer run.
bool SmallNumber(std::string_view run, std::size_t digits, long& value) {
    if (run.size() > digits) {
        return false;
    }
    value = textscan::LeadingLong(run);
    return true;
}

} // namespace

bool NormalizeTimeText(std::string& text, std::string_view /*timeFormat*/) {
    text = std::string(textscan::Trimmed(text));
    ClockText clock;
    long hour = 0;
    long minute = 0;
    long second = 0;
    bool accepted = !text.empty() && ReadClockText(text, clock);
    const bool separated = accepted && clock.fields.size() > 1;
    if (accepted && separated) {
        // Hours and minutes (and seconds, which the program's times do not keep) as written.
        accepted = SmallNumber(clock.fields[0], 2, hour) && SmallNumber(clock.fields[1], 2, minute) &&
                   (clock.fields.size() < 3 || (clock.fields[2].size() == 2 && SmallNumber(clock.fields[2], 2, second)));
    } else if (accepted) {
        // One run of digits: "930", "1030", "103015"; a run of one or two digits is the hour when a suffix
        // follows ("9pm"), else the minutes after midnight of an import that lost its leading zeros ("5" = 0:05).
        const std::string_view run = clock.fields[0];
        long n = 0;
        accepted = SmallNumber(run, 8, n);
        if (run.size() <= 2 && clock.half) {
            hour = n;
        } else if (run.size() <= 4) {
            hour = n / 100;
            minute = n % 100;
        } else if (run.size() <= 6) {
            hour = n / 10000;
            minute = (n / 100) % 100;
            second = n % 100;
        } else {
            hour = n / 1000000;
            minute = (n % 1000000) / 10000;
        }
    }
    if (accepted && second > 59) {
        accepted = false;
    }
    std::string suffix;
    if (accepted && clock.half) {
        accepted = hour >= 1 && hour <= 12 && minute >= 0 && minute <= 59;
        const bool upper = clock.half == 'A' || clock.half == 'P';
        suffix = std::string(1, clock.half) + (upper ? "M" : "m");
    } else if (accepted) {
        accepted = hour >= 0 && hour <= 23 && minute >= 0 && minute <= 59;
        suffix = hour >= 12 ? "pm" : "am";
        if (hour == 0) {
            hour = 12;
        } else if (hour > 12) {
            hour -= 12;
        }
    }
    if (!accepted) {
        text.clear();
        return false;
    }
    // A time typed with separators and no suffix ("14:05", "10.30") keeps its two-digit minutes; the other forms
    // are written as they always were ("9:5 am"), since stored and imported texts in that form are read back
    // elsewhere.
    text = FormatText(separated && !clock.half ? "%ld:%02ld %s" : "%ld:%ld %s", hour, minute, suffix.c_str());
    return true;
}
