#include "foundation/util/NumberText.h"

#include "foundation/util/TextScan.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>

double RoundDecimal(double value, int decimals) {
    if (value == 0) {
        return 0;
    }
    const double scale = std::pow(10.0, decimals);
    double scaled = value * scale;
    scaled += scaled >= 0 ? 0.501 : -0.501;
    // Truncation in floating point: the same as the 32-bit truncation for every amount of ordinary size, and
    // defined beyond it. Adding 0 turns a negative zero into zero.
    return std::trunc(scaled) / scale + 0.0;
}

double RoundHalfUp(double value, int decimals) {
    if (!std::isfinite(value) || value == 0) {
        return value == 0 ? 0 : value;
    }
    // The shortest text that reads back as the value, in scientific form: digits d.ddd and a power of ten.
    char text[64];
    const auto written = std::to_chars(text, text + sizeof text, std::fabs(value), std::chars_format::scientific);
    const std::string_view shortest(text, static_cast<std::size_t>(written.ptr - text));
    const std::size_t e = shortest.find('e');
    int exponent = 0;
    std::from_chars(shortest.data() + e + 1 + (shortest[e + 1] == '+' ? 1 : 0), shortest.data() + shortest.size(),
                    exponent);
    std::string digits;
    for (char c : shortest.substr(0, e)) {
        if (c != '.') {
            digits += c;
        }
    }
    // digits[i] has the weight 10^(exponent - i); keep those down to 10^-decimals.
    const long keep = static_cast<long>(exponent) + decimals + 1;
    if (keep < 0) {
        return 0;
    }
    if (keep >= static_cast<long>(digits.size())) {
        return value;
    }
    std::string kept = "0" + digits.substr(0, static_cast<std::size_t>(keep));
    if (digits[static_cast<std::size_t>(keep)] >= '5') {
        for (std::size_t i = kept.size(); i-- > 0;) {
            if (kept[i] == '9') {
                kept[i] = '0';
            } else {
                ++kept[i];
                break;
            }
        }
    }
    const std::string result = kept + "e" + std::to_string(exponent + 1 - keep);
    double rounded = 0;
    std::from_chars(result.data(), result.data() + result.size(), rounded);
    return (value < 0 ? -rounded : rounded) + 0.0;
}

double ParseDecimal(std::string_view text) {
    std::string digits;
    digits.reserve(text.size());
    for (char c : text) {
        if (c != ',') {
            digits += c;
        }
    }
    std::size_t i = 0;
    while (i < digits.size() && textscan::IsSpace(digits[i])) {
        ++i;
    }
    const bool plus = i < digits.size() && digits[i] == '+';
    if (plus) {
        ++i;
    }
    // Only a decimal number reads: an optional sign, then a digit, or a point and a digit. A word such as "nan" or
    // "inf" (a value no amount can have) and a second sign read as nothing.
    std::size_t lead = !plus && i < digits.size() && digits[i] == '-' ? i + 1 : i;
    if (lead < digits.size() && digits[lead] == '.') {
        ++lead;
    }
    if (lead >= digits.size() || !textscan::IsDigit(digits[lead])) {
        return 0;
    }
    double value = 0;
    // from_chars reads the C locale's form whatever locale the program runs in.
    auto result = std::from_chars(digits.data() + i, digits.data() + digits.size(), value);
    if (result.ec == std::errc::invalid_argument) {
        return 0;
    }
    return value;
}

bool CommasOnlyBetweenThousands(std::string_view text) {
    constexpr std::string_view kDigits = "0123456789";
    if (text.find(',') == std::string_view::npos) {
        return true;
    }
    // The whole part: the run of digits and commas from the first digit, with no point or comma before it.
    const size_t start = text.find_first_of(kDigits);
    if (start == std::string_view::npos || text.find_first_of(".,") < start) {
        return false;
    }
    const size_t end = std::min(text.find_first_not_of("0123456789,", start), text.size());
    if (text.find(',', end) != std::string_view::npos) {
        return false;
    }
    const std::string_view whole = text.substr(start, end - start);
    const size_t first = whole.find(',');
    if (first > 3 || whole[0] == '0') {
        return false;
    }
    for (size_t at = first; at < whole.size(); at += 4) {
        if (whole[at] != ',' || at + 4 > whole.size() || whole.find_first_not_of(kDigits, at + 1) < at + 4) {
            return false;
        }
    }
    return true;
}

int CompareNumericText(std::string_view a, std::string_view b) {
    std::size_t i = 0;
    std::size_t j = 0;
    while (i < a.size() && j < b.size()) {
        if (textscan::IsDigit(a[i]) && textscan::IsDigit(b[j])) {
            std::size_t endA = i;
            while (endA < a.size() && textscan::IsDigit(a[endA])) {
                ++endA;
            }
            std::size_t endB = j;
            while (endB < b.size() && textscan::IsDigit(b[endB])) {
                ++endB;
            }
            if (endA - i != endB - j) {
                return endA - i > endB - j ? 1 : -1;
            }
            for (; i < endA; ++i, ++j) {
                if (a[i] != b[j]) {
                    return a[i] > b[j] ? 1 : -1;
                }
            }
            continue;
        }
        if (a[i] != b[j]) {
            return static_cast<unsigned char>(a[i]) > static_cast<unsigned char>(b[j]) ? 1 : -1;
        }
        ++i;
        ++j;
    }
    if (i < a.size()) {
        return 1;
    }
    if (j < b.size()) {
        return -1;
    }
    return 0;
}

namespace {

constexpr std::size_t npos = std::string::npos;

bool AllDigits(std::string_view text) {
    for (char c : text) {
        if (!textscan::IsDigit(c)) {
            return false;
        }
    }
    return true;
}

// One side (latitude or longitude) with its point at `point` (npos for none): the point may not be the side's
// first character, has at most 3 digits before and after it, and everything else is a digit.
bool SideReads(std::string_view side, std::size_t point) {
    if (point == npos) {
        return AllDigits(side);
    }
    return point > 0 && point <= 3 && side.size() - point - 1 <= 3 && AllDigits(side.substr(0, point)) &&
           AllDigits(side.substr(point + 1));
}

} // namespace

bool IsLatLongText(std::string_view input) {
    std::string text(textscan::Trimmed(textscan::Cut(input, 99)));
    for (char& c : text) {
        if (c >= 'a' && c <= 'z') {
            c = static_cast<char>(c - 'a' + 'A');
        }
    }
    const std::size_t comma = text.find(',');
    const std::size_t north = text.find('N');
    if (comma == npos || north == npos || north + 1 != comma) {
        return false;
    }
    const std::size_t west = text.find('W');
    if (west == npos || west < comma) {
        return false;
    }
    // Everything after the first 'W' is ignored.
    const std::string_view used = std::string_view(text).substr(0, west + 1);
    const std::string_view latitude = used.substr(0, north);
    const std::string_view longitude = used.substr(comma + 1, west - comma - 1);

    std::size_t firstPoint = used.find('.');
    std::size_t lastPoint = used.rfind('.');
    std::size_t latPoint = npos;
    std::size_t lonPoint = npos;
    if (firstPoint != npos) {
        if (firstPoint == lastPoint) {
            (firstPoint < comma ? latPoint : lonPoint) = firstPoint;
        } else {
            latPoint = firstPoint;
            lonPoint = lastPoint;
        }
        if ((latPoint != npos && latPoint > north) || (lonPoint != npos && lonPoint < comma)) {
            return false;
        }
    }
    if (latPoint == npos && lonPoint == npos && north > 3 && west - comma - 1 > 3) {
        return north == 7 && comma == 8 && west == 16 && AllDigits(latitude) && AllDigits(longitude);
    }
    return SideReads(latitude, latPoint) && SideReads(longitude, lonPoint == npos ? npos : lonPoint - comma - 1);
}
