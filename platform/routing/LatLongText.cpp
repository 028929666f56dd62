#include "platform/routing/LatLongText.h"

#include <array>
#include <cctype>
#include <charconv>
#include <cmath>
#include <iomanip>
#include <locale>
#include <sstream>
#include <vector>

namespace routing {

namespace {

struct Token {
    double value = 0;
    char mark = 0;  // 'N', 'S', 'E', 'W' or 0
};

bool IsHemisphere(char c) {
    const char up = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return up == 'N' || up == 'S' || up == 'E' || up == 'W';
}

// A number with its hemisphere letter: the token's own last letter, or `separateMark` (a lone letter that followed
// it); a token with both is no number.
std::optional<Token> ReadToken(std::string_view t, char separateMark = 0) {
    Token tok;
    if (!t.empty() && IsHemisphere(t.back())) {
        if (separateMark) return std::nullopt;
        tok.mark = static_cast<char>(std::toupper(static_cast<unsigned char>(t.back())));
        t.remove_suffix(1);
    } else if (separateMark) {
        tok.mark = static_cast<char>(std::toupper(static_cast<unsigned char>(separateMark)));
    }
    if (t.empty()) return std::nullopt;
    bool negative = false;
    if (t.front() == '+' || t.front() == '-') {
        negative = t.front() == '-';
        t.remove_prefix(1);
    }
    if (t.empty() || t.find_first_not_of("0123456789.") != std::string_view::npos) return std::nullopt;
    if (t.find('.') == std::string_view::npos && t.size() == 7) {
        // DDDMMSS
        const int d = (t[0] - '0') * 100 + (t[1] - '0') * 10 + (t[2] - '0');
        const int m = (t[3] - '0') * 10 + (t[4] - '0');
        const int s = (t[5] - '0') * 10 + (t[6] - '0');
        if (m > 59 || s > 60) return std::nullopt;
        tok.value = d + m / 60.0 + s / 3600.0;
    } else {
        const auto r = std::from_chars(t.data(), t.data() + t.size(), tok.value);
        if (r.ec != std::errc{} || r.ptr != t.data() + t.size()) return std::nullopt;
    }
    if (negative) tok.value = -tok.value;
    if (tok.mark == 'S' || tok.mark == 'W') tok.value = -std::fabs(tok.value);
    return tok;
}

bool IsSeparator(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == ',' || c == '/' || c == ';';
}

}  // namespace

std::optional<LatLon> ParseLatLongText(std::string_view text) {
    // Two numbers between separators, read in place; a lone hemisphere letter belongs to the number before it
    // ("41.8 N 87.6 W").
    struct Word {
        std::string_view text;
        char mark = 0;
    };
    std::array<Word, 2> joined{};
    size_t count = 0;
    size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && IsSeparator(text[i])) ++i;
        const size_t start = i;
        while (i < text.size() && !IsSeparator(text[i])) ++i;
        if (i == start) continue;
        const std::string_view word = text.substr(start, i - start);
        if (word.size() == 1 && IsHemisphere(word[0]) && count > 0) {
            if (joined[count - 1].mark) return std::nullopt;
            joined[count - 1].mark = word[0];
            continue;
        }
        if (count == joined.size()) return std::nullopt;
        joined[count++].text = word;
    }
    if (count != 2) return std::nullopt;
    auto a = ReadToken(joined[0].text, joined[0].mark);
    auto b = ReadToken(joined[1].text, joined[1].mark);
    if (!a || !b) return std::nullopt;
    auto axis = [](char m) { return m == 'N' || m == 'S' ? 1 : (m == 'E' || m == 'W' ? 2 : 0); };
    const int aAxis = axis(a->mark), bAxis = axis(b->mark);
    if (aAxis != 0 && aAxis == bAxis) return std::nullopt;  // two latitudes or two longitudes
    LatLon p{a->value, b->value};
    if (aAxis == 2 || bAxis == 1) p = {b->value, a->value};
    if (!(std::fabs(p.lat) <= 90 && std::fabs(p.lon) <= 180)) return std::nullopt;  // also refuses "nan"
    return p;
}

std::string FormatLatLong(LatLon p) {
    std::ostringstream out;
    out.imbue(std::locale::classic());  // the comma parts latitude from longitude: the numbers keep their point
    out << std::fixed << std::setprecision(6) << std::fabs(p.lat) << (p.lat >= 0 ? 'N' : 'S') << ','
        << std::fabs(p.lon) << (p.lon >= 0 ? 'E' : 'W');
    return out.str();
}

}  // namespace routing
