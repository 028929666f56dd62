#include "foundation/util/NormalizeText.h"

#include "foundation/util/TextFormat.h"
#include "foundation/util/TextScan.h"

#include <algorithm>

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

bool NormalizeTimeText(std::string& text, std::string_view format) {
    text = std::string(textscan::Trimmed(text));
    if (text.empty()) {
        return false;
    }
    const std::string_view view = text;
    long hour = 0;
    long minute = 0;
    std::string suffix;
    bool hasSuffix = false;

    std::size_t marked = npos;
    for (char kind : std::string_view(".: ")) {
        if (view.find(kind) != npos) {
            marked = view.rfind(kind);
            break;
        }
    }
    std::size_t blank = npos;
    for (std::size_t pos = view.find(' '); pos != npos; pos = view.find(' ', pos + 1)) {
        if (pos != marked) {
            blank = pos;
            break;
        }
    }
    const std::size_t colon = view.find(':');
    const bool plainClock = colon != npos && colon > 0 && colon + 1 < view.size() && view.find(':', colon + 1) == npos &&
                            view.find_first_not_of("0123456789:") == npos;
    if (marked != npos && blank != npos) {
        std::size_t first = std::min(marked, blank);
        std::size_t second = std::max(marked, blank);
        hour = textscan::LeadingLong(view.substr(0, first));
        minute = textscan::LeadingLong(view.substr(first + 1, second - first - 1));
        suffix = std::string(view.substr(second + 1));
        hasSuffix = true;
    } else if (plainClock) {
        // Hours, one colon and minutes with nothing after them: a time on the 24-hour clock.
        hour = textscan::LeadingLong(view.substr(0, colon));
        minute = textscan::LeadingLong(view.substr(colon + 1));
    } else {
        const long n = textscan::LeadingLong(view);
        const long c = n >= 1000000 ? 1000000 : 100;
        hour = n / c;
        minute = (n % c) / (c / 100);
        if (LetterAt(format, 4) == 'A') {
            for (char letter : std::string_view("aApP")) {
                std::size_t pos = view.find(letter);
                if (pos != npos) {
                    suffix = std::string(view.substr(pos));
                    hasSuffix = true;
                    break;
                }
            }
        }
    }

    bool accepted = false;
    if (hasSuffix) {
        accepted = hour >= 1 && hour <= 12 && minute >= 0 && minute <= 59;
    } else if (hour >= 0 && hour <= 23 && minute >= 0 && minute <= 59) {
        accepted = true;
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
    // A time typed as hours:minutes keeps its two-digit minutes ("14:05" is "2:05 pm"); the other forms are
    // written as they always were, since stored and imported texts in that form are read back elsewhere.
    text = FormatText(plainClock ? "%ld:%02ld %s" : "%ld:%ld %s", hour, minute, suffix.c_str());
    return true;
}
