#include "platform/spreadsheet/NumberFormat.h"

#include "platform/spreadsheet/DateSerial.h"
#include "platform/spreadsheet/Evaluator.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <strings.h>
#include <vector>

namespace platform::ss {
namespace {

std::string Lower(std::string s) {
    for (char& c : s)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// Splits a format into its ';' sections, honouring quotes, brackets and backslash escapes.
std::vector<std::string> Sections(const std::string& f) {
    std::vector<std::string> out(1);
    bool quote = false, bracket = false;
    for (size_t i = 0; i < f.size(); ++i) {
        char c = f[i];
        if (c == '\\' && !quote && i + 1 < f.size()) {
            out.back() += c;
            out.back() += f[++i];
            continue;
        }
        if (c == '"')
            quote = !quote;
        else if (!quote && c == '[')
            bracket = true;
        else if (!quote && c == ']')
            bracket = false;
        else if (c == ';' && !quote && !bracket) {
            out.emplace_back();
            continue;
        }
        out.back() += c;
    }
    return out;
}

std::optional<Color> ColorName(const std::string& name) {
    static const struct {
        const char* name;
        Color color;
    } kNames[] = {{"black", kBlack},          {"white", kWhite},          {"red", Rgb(255, 0, 0)},
                  {"green", Rgb(0, 255, 0)},  {"blue", Rgb(0, 0, 255)},   {"yellow", Rgb(255, 255, 0)},
                  {"magenta", Rgb(255, 0, 255)}, {"cyan", Rgb(0, 255, 255)}};
    std::string n = Lower(name);
    for (const auto& e : kNames)
        if (n == e.name)
            return e.color;
    if (n.rfind("color", 0) == 0) {
        // The 56 colours of the classic palette; the first sixteen cover what templates use.
        static const Color kPalette[] = {kBlack,           kWhite,           Rgb(255, 0, 0),   Rgb(0, 255, 0),
                                         Rgb(0, 0, 255),   Rgb(255, 255, 0), Rgb(255, 0, 255), Rgb(0, 255, 255),
                                         Rgb(128, 0, 0),   Rgb(0, 128, 0),   Rgb(0, 0, 128),   Rgb(128, 128, 0),
                                         Rgb(128, 0, 128), Rgb(0, 128, 128), Rgb(192, 192, 192), Rgb(128, 128, 128)};
        long idx = std::strtol(n.c_str() + 5, nullptr, 10); // saturates on absurd numbers
        if (idx >= 1 && idx <= 16)
            return kPalette[idx - 1];
        return kBlack;
    }
    return std::nullopt;
}

// One section with its colour and condition brackets taken off.
struct Section {
    std::string body;
    std::optional<Color> color;
};

Section Clean(const std::string& s) {
    Section sec;
    bool quote = false;
    for (size_t i = 0; i < s.size(); ++i) {
        char c = s[i];
        if (c == '"')
            quote = !quote;
        if (!quote && c == '[') {
            size_t end = s.find(']', i);
            if (end == std::string::npos)
                break;
            std::string inside = s.substr(i + 1, end - i - 1);
            if (auto color = ColorName(inside))
                sec.color = color;
            else if (!inside.empty() && inside[0] != '<' && inside[0] != '>' && inside[0] != '=' && inside[0] != '$')
                sec.body += "[" + inside + "]"; // elapsed-time parts such as [h]
            else if (!inside.empty() && inside[0] == '$') {
                // [$symbol-locale]: the currency symbol is shown
                size_t dash = inside.find('-');
                sec.body += "\"" + inside.substr(1, dash == std::string::npos ? std::string::npos : dash - 1) + "\"";
            }
            i = end;
            continue;
        }
        sec.body += c;
    }
    return sec;
}

bool HasDateCodes(const std::string& body) {
    bool quote = false;
    for (size_t i = 0; i < body.size(); ++i) {
        char c = body[i];
        if (c == '\\') {
            ++i;
            continue;
        }
        if (c == '"') {
            quote = !quote;
            continue;
        }
        if (quote)
            continue;
        char l = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (l == 'd' || l == 'm' || l == 'y' || l == 'h' || l == 's')
            return true;
        if (c == '_' || c == '*')
            ++i;
    }
    return false;
}

const char* kMonths[] = {"January", "February", "March",     "April",   "May",      "June",
                         "July",    "August",   "September", "October", "November", "December"};
const char* kDays[] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};

std::string FormatDate(double value, const std::string& body) {
    int y = 0, mo = 0, d = 0;
    // A negative day number or one beyond 9999 is no date: it shows as ####, as in the common spreadsheets.
    if (!(value >= 0 && value <= 2958465) || !SerialToDate(value < 1 ? 1 : value, y, mo, d))
        return std::string(11, '#');
    double frac = value - std::floor(value);
    long secs = std::lround(frac * 86400.0);
    if (secs >= 86400)
        secs = 86399;
    int hh = static_cast<int>(secs / 3600), mi = static_cast<int>(secs / 60 % 60), ss = static_cast<int>(secs % 60);
    bool ampm = Lower(body).find("am/pm") != std::string::npos || Lower(body).find("a/p") != std::string::npos;
    std::string out;
    bool lastWasHour = false;
    for (size_t i = 0; i < body.size();) {
        char c = body[i];
        char l = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (c == '"') {
            size_t end = body.find('"', i + 1);
            out += body.substr(i + 1, end == std::string::npos ? std::string::npos : end - i - 1);
            i = end == std::string::npos ? body.size() : end + 1;
            continue;
        }
        if (c == '\\' && i + 1 < body.size()) {
            out += body[i + 1];
            i += 2;
            continue;
        }
        if (c == '_' || c == '*') {
            if (c == '_')
                out += ' ';
            i += 2;
            continue;
        }
        if (strncasecmp(body.c_str() + i, "am/pm", 5) == 0) {
            out += hh < 12 ? "AM" : "PM";
            i += 5;
            continue;
        }
        if (strncasecmp(body.c_str() + i, "a/p", 3) == 0) {
            out += hh < 12 ? "A" : "P";
            i += 3;
            continue;
        }
        size_t n = 1;
        while (i + n < body.size() && std::tolower(static_cast<unsigned char>(body[i + n])) == l)
            ++n;
        char buf[32];
        if (l == 'y') {
            std::snprintf(buf, sizeof buf, n <= 2 ? "%02d" : "%04d", n <= 2 ? y % 100 : y);
            out += buf;
        } else if (l == 'd') {
            if (n == 1)
                std::snprintf(buf, sizeof buf, "%d", d);
            else if (n == 2)
                std::snprintf(buf, sizeof buf, "%02d", d);
            else
                std::snprintf(buf, sizeof buf, "%.*s", n == 3 ? 3 : 20, kDays[SerialWeekday(value) - 1]);
            out += buf;
        } else if (l == 'h') {
            int h = ampm ? (hh % 12 == 0 ? 12 : hh % 12) : hh;
            std::snprintf(buf, sizeof buf, n == 1 ? "%d" : "%02d", h);
            out += buf;
            lastWasHour = true;
            i += n;
            continue;
        } else if (l == 'm') {
            // Minutes right after hours or right before seconds; months otherwise.
            size_t j = i + n;
            while (j < body.size() && !std::isalpha(static_cast<unsigned char>(body[j])))
                ++j;
            bool minutes = lastWasHour || (j < body.size() && std::tolower(static_cast<unsigned char>(body[j])) == 's');
            if (minutes && n <= 2)
                std::snprintf(buf, sizeof buf, n == 1 ? "%d" : "%02d", mi);
            else if (n == 1)
                std::snprintf(buf, sizeof buf, "%d", mo);
            else if (n == 2)
                std::snprintf(buf, sizeof buf, "%02d", mo);
            else if (n == 3)
                std::snprintf(buf, sizeof buf, "%.3s", kMonths[mo - 1]);
            else if (n == 5)
                std::snprintf(buf, sizeof buf, "%.1s", kMonths[mo - 1]);
            else
                std::snprintf(buf, sizeof buf, "%s", kMonths[mo - 1]);
            out += buf;
        } else if (l == 's') {
            std::snprintf(buf, sizeof buf, n == 1 ? "%d" : "%02d", ss);
            out += buf;
        } else {
            out.append(n, c);
        }
        if (std::isalpha(static_cast<unsigned char>(c)))
            lastWasHour = false;
        i += n;
    }
    return out;
}

// Numeric sections: digit placeholders 0 # ?, one decimal point, ',' grouping or scaling, '%', E+ exponent.
std::string FormatNumber(double value, const std::string& body, bool& usedSign) {
    // First pass: the layout of the placeholders.
    int intDigits = 0, intZeros = 0, fracDigits = 0, fracZeros = 0, expZeros = 0;
    bool point = false, grouping = false, percent = false, exponent = false, expPlus = false;
    int scaleCommas = 0;
    bool quote = false;
    for (size_t i = 0; i < body.size(); ++i) {
        char c = body[i];
        if (c == '"') {
            quote = !quote;
            continue;
        }
        if (quote)
            continue;
        if (c == '\\' || c == '_' || c == '*') {
            ++i;
            continue;
        }
        if ((c == 'E' || c == 'e') && i + 1 < body.size() && (body[i + 1] == '+' || body[i + 1] == '-')) {
            exponent = true;
            expPlus = body[i + 1] == '+';
            ++i;
            continue;
        }
        if (c == '0' || c == '#' || c == '?') {
            if (exponent)
                ++expZeros;
            else if (point) {
                ++fracDigits;
                if (c != '#')
                    fracZeros = fracDigits;
            } else {
                ++intDigits;
                if (c != '#')
                    ++intZeros;
            }
            scaleCommas = 0;
        } else if (c == '.' && !point && !exponent) {
            point = true;
        } else if (c == ',') {
            if (intDigits > 0 && !point) {
                size_t j = i + 1;
                if (j < body.size() && (body[j] == '0' || body[j] == '#' || body[j] == '?'))
                    grouping = true;
                else
                    ++scaleCommas;
            }
        } else if (c == '%') {
            percent = true;
        }
    }
    double v = std::fabs(value);
    if (percent)
        v *= 100;
    for (int i = 0; i < scaleCommas; ++i)
        v /= 1000;
    int exp10 = 0;
    if (exponent && v != 0) {
        exp10 = static_cast<int>(std::floor(std::log10(v)));
        int shift = intDigits > 0 ? intDigits - 1 : 0;
        exp10 -= shift;
        v /= std::pow(10.0, exp10);
    }
    // Halves round away from zero on the value as its fifteen digits read, as ROUND does: printf alone would take
    // 2.5 to 2 and 2.675 (held a hair below) to 2.67, so a cell could show another figure than ROUND makes of it.
    // A value near the largest a double holds keeps its digits: scaled up for rounding it would overflow.
    if (const double rounded = RoundHalfAway(v, fracDigits); std::isfinite(rounded))
        v = rounded;
    char buf[400];
    std::snprintf(buf, sizeof buf, "%.*f", fracDigits, v);
    std::string digits = buf;
    std::string intPart = digits.substr(0, digits.find('.'));
    std::string fracPart = point && fracDigits ? digits.substr(digits.find('.') + 1) : "";
    while (static_cast<int>(fracPart.size()) > fracZeros && !fracPart.empty() && fracPart.back() == '0')
        fracPart.pop_back();
    if (intPart == "0" && intZeros == 0)
        intPart.clear();
    while (static_cast<int>(intPart.size()) < intZeros)
        intPart.insert(intPart.begin(), '0');
    if (grouping) {
        std::string g;
        int count = 0;
        for (size_t i = intPart.size(); i-- > 0;) {
            g.insert(g.begin(), intPart[i]);
            if (++count % 3 == 0 && i > 0)
                g.insert(g.begin(), ',');
        }
        intPart = g;
    }
    // Second pass: literals in place, the digits where the placeholders are.
    std::string out;
    bool intDone = false, fracStarted = false;
    size_t fracPos = 0;
    quote = false;
    bool inExp = false;
    for (size_t i = 0; i < body.size(); ++i) {
        char c = body[i];
        if (c == '"') {
            size_t end = body.find('"', i + 1);
            out += body.substr(i + 1, end == std::string::npos ? std::string::npos : end - i - 1);
            i = end == std::string::npos ? body.size() : end;
            continue;
        }
        if (c == '\\' && i + 1 < body.size()) {
            out += body[++i];
            continue;
        }
        if (c == '_') {
            out += ' ';
            ++i;
            continue;
        }
        if (c == '*') {
            ++i;
            continue;
        }
        if ((c == 'E' || c == 'e') && i + 1 < body.size() && (body[i + 1] == '+' || body[i + 1] == '-')) {
            if (!intDone) {
                out += intPart;
                intDone = true;
            }
            out += 'E';
            out += exp10 < 0 ? "-" : (expPlus ? "+" : "");
            std::snprintf(buf, sizeof buf, "%0*d", std::min(expZeros > 0 ? expZeros : 1, 9), std::abs(exp10) % 1000);
            out += buf;
            inExp = true;
            ++i;
            continue;
        }
        if (c == '0' || c == '#' || c == '?') {
            if (inExp)
                continue;
            if (!fracStarted) {
                if (!intDone) {
                    out += intPart;
                    intDone = true;
                }
            } else {
                if (fracPos < fracPart.size())
                    out += fracPart[fracPos];
                else if (c == '?')
                    out += ' ';
                ++fracPos;
            }
            continue;
        }
        if (c == ',' && (intDone || fracStarted))
            continue;
        if (c == ',' && !intDone)
            continue;
        if (c == '.' && !fracStarted && !inExp) {
            if (!intDone) {
                out += intPart;
                intDone = true;
            }
            out += '.';
            fracStarted = true;
            continue;
        }
        if (c == '-' || c == '(')
            usedSign = usedSign || c == '-';
        out += c;
    }
    if (!intDone && intDigits == 0 && !point && !exponent)
        return out; // a section of literals only, such as "."
    return out;
}

} // namespace

std::string GeneralNumber(double d) {
    if (d == 0)
        return "0";
    char buf[64];
    double a = std::fabs(d);
    if (a >= 1e11 || a < 1e-9) {
        std::snprintf(buf, sizeof buf, "%.5E", d);
        std::string s = buf;
        size_t e = s.find('E');
        std::string mant = s.substr(0, e), ex = s.substr(e + 1);
        while (mant.find('.') != std::string::npos && (mant.back() == '0' || mant.back() == '.'))
            mant.pop_back();
        int expValue = std::atoi(ex.c_str());
        std::snprintf(buf, sizeof buf, "%sE%c%02d", mant.c_str(), expValue < 0 ? '-' : '+', std::abs(expValue));
        return buf;
    }
    int intLen = a >= 1 ? static_cast<int>(std::floor(std::log10(a))) + 1 : 1;
    int decimals = 10 - intLen;
    if (decimals < 0)
        decimals = 0;
    std::snprintf(buf, sizeof buf, "%.*f", decimals, d);
    std::string s = buf;
    if (s.find('.') != std::string::npos) {
        while (s.back() == '0')
            s.pop_back();
        if (s.back() == '.')
            s.pop_back();
    }
    if (s == "-0")
        s = "0";
    return s;
}

bool IsDateFormat(const std::string& format) {
    std::vector<std::string> secs = Sections(format);
    return HasDateCodes(Clean(secs[0]).body);
}

FormattedText FormatValue(const Value& value, const std::string& format) {
    FormattedText out;
    switch (value.type()) {
    case Value::Type::Empty: return out;
    case Value::Type::Bool: out.text = value.boolean() ? "TRUE" : "FALSE"; return out;
    case Value::Type::Error: out.text = ErrorText(value.error()); return out;
    case Value::Type::Text: {
        std::vector<std::string> secs = Sections(format);
        std::string textSec;
        if (secs.size() >= 4)
            textSec = secs[3];
        else if (secs.size() == 1 && secs[0].find('@') != std::string::npos)
            textSec = secs[0];
        if (textSec.empty()) {
            out.text = value.text();
            return out;
        }
        Section sec = Clean(textSec);
        out.color = sec.color;
        bool quote = false;
        for (size_t i = 0; i < sec.body.size(); ++i) {
            char c = sec.body[i];
            if (c == '"') {
                quote = !quote;
                continue;
            }
            if (!quote && c == '@')
                out.text += value.text();
            else if (!quote && c == '\\' && i + 1 < sec.body.size())
                out.text += sec.body[++i];
            else if (!quote && (c == '_' || c == '*'))
                out.text += c == '_' ? (++i, " ") : (++i, "");
            else
                out.text += c;
        }
        return out;
    }
    case Value::Type::Number: break;
    }
    double d = value.number();
    if (!std::isfinite(d)) {
        out.text = "#NUM!";
        return out;
    }
    std::vector<std::string> secs = Sections(format.empty() ? "General" : format);
    size_t index = 0;
    bool negSection = false;
    if (d < 0 && secs.size() >= 2 && !secs[1].empty()) {
        index = 1;
        negSection = true;
    } else if (d == 0 && secs.size() >= 3) {
        index = 2;
    }
    Section sec = Clean(secs[index]);
    out.color = sec.color;
    std::string body = sec.body;
    if (strcasecmp(body.c_str(), "General") == 0 || body.empty() ||
        Lower(body).find("general") != std::string::npos) {
        std::string g = GeneralNumber(negSection ? std::fabs(d) : d);
        if (body.empty() && index == 2) // an empty zero section shows nothing
            g.clear();
        std::string lower = Lower(body);
        size_t at = lower.find("general");
        out.text = at == std::string::npos ? g : body.substr(0, at) + g + body.substr(at + 7);
        return out;
    }
    if (HasDateCodes(body)) {
        out.text = FormatDate(d, body);
        return out;
    }
    bool usedSign = false;
    std::string text = FormatNumber(d, body, usedSign);
    // One section for both signs: the minus goes in front, unless the rounded value is zero.
    if (d < 0 && !negSection) {
        bool allZero = true;
        for (char c : text)
            if (c >= '1' && c <= '9')
                allZero = false;
        if (!allZero)
            text = "-" + text;
    }
    out.text = text;
    return out;
}

} // namespace platform::ss
