// The reader of the adapter's own latitude/longitude texts.
#include "engineadapter/PositionText.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

namespace adapter {
namespace {

enum class Axis { None, Latitude, Longitude };

struct Token {
    double value = 0;
    Axis axis = Axis::None;
};

// One token's value and what its last letter marks it as; false when it holds no number.
bool ReadToken(std::string token, Token& out) {
    const auto first = token.find_first_not_of(' ');
    token = first == std::string::npos ? "" : token.substr(first);
    if (token.empty())
        return false;
    const char mark = static_cast<char>(std::toupper(static_cast<unsigned char>(token.back())));
    out.axis = mark == 'N' || mark == 'S' ? Axis::Latitude : mark == 'E' || mark == 'W' ? Axis::Longitude : Axis::None;
    if (token.find('.') == std::string::npos && token.size() == 8) {
        for (int i = 0; i < 7; ++i)
            if (!std::isdigit(static_cast<unsigned char>(token[static_cast<std::size_t>(i)])))
                return false;
        const auto digits = [&](int at, int count) { return std::atoi(token.substr(at, count).c_str()); };
        const double value = digits(0, 3) + digits(3, 2) / 60.0 + digits(5, 2) / 3600.0;
        out.value = mark == 'N' || mark == 'E' ? value : -value;
        return true;
    }
    const char* begin = token.c_str() + (token[0] == '+' ? 1 : 0);
    const auto read = std::from_chars(begin, token.c_str() + token.size(), out.value);
    if (read.ec != std::errc{} || (token[0] == '+' && (begin[0] == '-' || begin[0] == '+')))
        return false;
    if (mark == 'S' || mark == 'W')
        out.value = -std::fabs(out.value);
    return true;
}

} // namespace

bool ReadPositionText(const char* text, double& latitude, double& longitude) {
    latitude = 0;
    longitude = 0;
    if (!text)
        return false;
    const std::string used(text, strnlen(text, 50));
    static constexpr const char* kSeparators = " ,/-;:";
    Token tokens[2];
    int count = 0;
    for (std::size_t at = used.find_first_not_of(kSeparators); at != std::string::npos && count < 2;) {
        const std::size_t end = used.find_first_of(kSeparators, at);
        if (!ReadToken(used.substr(at, end == std::string::npos ? std::string::npos : end - at), tokens[count++]))
            return false;
        at = end == std::string::npos ? end : used.find_first_not_of(kSeparators, end);
    }
    if (count == 0)
        return false;
    if (count == 1) {
        (tokens[0].axis == Axis::Longitude ? longitude : latitude) = tokens[0].value;
        return true;
    }
    const bool alike = tokens[0].axis != Axis::None && tokens[0].axis == tokens[1].axis;
    const bool swap = !alike && (tokens[0].axis == Axis::Longitude || tokens[1].axis == Axis::Latitude);
    latitude = tokens[swap ? 1 : 0].value;
    longitude = tokens[swap ? 0 : 1].value;
    return true;
}

double LeadingNumber(const char* text) {
    if (!text)
        return 0;
    while (*text == ' ' || *text == '\t' || *text == '\n' || *text == '\r' || *text == '\f' || *text == '\v')
        ++text;
    if (*text == '+' && text[1] != '-' && text[1] != '+')
        ++text;
    double value = 0;
    const auto read = std::from_chars(text, text + std::strlen(text), value);
    return read.ec == std::errc{} ? value : 0;
}

std::string FixedDecimal(double value, int decimals) {
    char number[400]; // any double with up to a few dozen places
    const auto written = std::to_chars(number, number + sizeof number, value, std::chars_format::fixed, decimals);
    return written.ec == std::errc{} ? std::string(number, written.ptr) : std::string();
}

} // namespace adapter
