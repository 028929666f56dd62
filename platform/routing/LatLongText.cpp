#include "platform/routing/LatLongText.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <iomanip>
#include <sstream>
#include <vector>

namespace routing {

namespace {

struct Token {
    double value = 0;
    char mark = 0;  // 'N', 'S', 'E', 'W' or 0
};

std::optional<Token> ReadToken(std::string_view t) {
    Token tok;
    if (!t.empty()) {
        const char last = static_cast<char>(std::toupper(static_cast<unsigned char>(t.back())));
        if (last == 'N' || last == 'S' || last == 'E' || last == 'W') {
            tok.mark = last;
            t.remove_suffix(1);
        }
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

}  // namespace

std::optional<LatLon> ParseLatLongText(std::string_view text) {
    std::vector<std::string_view> parts;
    size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && std::string_view(" \t\r\n,/;").find(text[i]) != std::string_view::npos) ++i;
        const size_t start = i;
        while (i < text.size() && std::string_view(" \t\r\n,/;").find(text[i]) == std::string_view::npos) ++i;
        if (i > start) parts.push_back(text.substr(start, i - start));
    }
    // "41.8 N 87.6 W": a lone hemisphere letter belongs to the number before it.
    std::vector<std::string> joined;
    for (const auto p : parts) {
        if (p.size() == 1 && std::string_view("NSEWnsew").find(p[0]) != std::string_view::npos && !joined.empty())
            joined.back() += p;
        else
            joined.emplace_back(p);
    }
    if (joined.size() != 2) return std::nullopt;
    auto a = ReadToken(joined[0]);
    auto b = ReadToken(joined[1]);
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
    out << std::fixed << std::setprecision(6) << std::fabs(p.lat) << (p.lat >= 0 ? 'N' : 'S') << ','
        << std::fabs(p.lon) << (p.lon >= 0 ? 'E' : 'W');
    return out.str();
}

}  // namespace routing
