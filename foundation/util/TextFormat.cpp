#include "foundation/util/TextFormat.h"

#include <cmath>
#include <cstdio>
#include <limits>

namespace {

// Widths and precisions above this are cut: a format from a table must not make the program allocate at will.
constexpr int kMaxWidth = 4096;

// Runs snprintf with one conversion and one argument of the right type, growing the string to fit.
template <typename T>
void AppendOne(std::string& out, const std::string& spec, T value) {
    int size = std::snprintf(nullptr, 0, spec.c_str(), value);
    if (size <= 0) {
        return;
    }
    std::string piece(static_cast<std::size_t>(size) + 1, '\0');
    std::snprintf(piece.data(), piece.size(), spec.c_str(), value);
    piece.resize(static_cast<std::size_t>(size));
    out += piece;
}

long long ClampToLongLong(double value) {
    if (std::isnan(value)) {
        return 0;
    }
    if (value >= 9.2e18) {
        return std::numeric_limits<long long>::max();
    }
    if (value <= -9.2e18) {
        return std::numeric_limits<long long>::min();
    }
    return static_cast<long long>(value);
}

} // namespace

long long FormatArg::AsSigned() const {
    switch (kind_) {
    case Kind::Signed: return signed_;
    case Kind::Unsigned: return static_cast<long long>(unsigned_);
    case Kind::Real: return ClampToLongLong(real_);
    case Kind::Text:
    case Kind::Pointer: break;
    }
    return 0;
}

unsigned long long FormatArg::AsUnsigned() const {
    return kind_ == Kind::Unsigned ? unsigned_ : static_cast<unsigned long long>(AsSigned());
}

double FormatArg::AsReal() const {
    switch (kind_) {
    case Kind::Signed: return static_cast<double>(signed_);
    case Kind::Unsigned: return static_cast<double>(unsigned_);
    case Kind::Real: return real_;
    case Kind::Text:
    case Kind::Pointer: break;
    }
    return 0;
}

std::string FormatArg::AsText() const {
    switch (kind_) {
    case Kind::Text: return std::string(text_);
    case Kind::Signed: return std::to_string(signed_);
    case Kind::Unsigned: return std::to_string(unsigned_);
    case Kind::Real: {
        std::string out;
        AppendOne(out, "%g", real_);
        return out;
    }
    case Kind::Pointer: break;
    }
    return pointer_ ? "?" : "(null)";
}

std::string FormatTextArgs(std::string_view format, std::span<const FormatArg> args) {
    std::string out;
    std::size_t next = 0;
    auto take = [&]() -> const FormatArg* { return next < args.size() ? &args[next++] : nullptr; };

    std::size_t i = 0;
    while (i < format.size()) {
        char c = format[i];
        if (c != '%') {
            out += c;
            ++i;
            continue;
        }
        std::size_t start = i++;
        if (i < format.size() && format[i] == '%') {
            out += '%';
            ++i;
            continue;
        }
        // Flags, width, precision; the length modifiers are read and replaced by the argument's own.
        std::string spec = "%";
        while (i < format.size() && std::string_view("-+ #0").find(format[i]) != std::string_view::npos) {
            spec += format[i++];
        }
        auto number = [&]() {
            if (i < format.size() && format[i] == '*') {
                ++i;
                const FormatArg* arg = take();
                long long v = arg ? arg->AsSigned() : 0;
                return std::to_string(std::min<long long>(std::max<long long>(v, -kMaxWidth), kMaxWidth));
            }
            long long v = 0;
            bool any = false;
            while (i < format.size() && format[i] >= '0' && format[i] <= '9') {
                v = std::min<long long>(v * 10 + (format[i++] - '0'), kMaxWidth);
                any = true;
            }
            return any ? std::to_string(v) : std::string();
        };
        spec += number();
        if (i < format.size() && format[i] == '.') {
            ++i;
            std::string precision = number();
            spec += '.';
            spec += precision.empty() ? "0" : precision;
        }
        while (i < format.size() && std::string_view("hlLqjzt").find(format[i]) != std::string_view::npos) {
            ++i;
        }
        if (i >= format.size()) {
            out.append(format.substr(start));
            break;
        }
        char conversion = format[i++];
        switch (conversion) {
        case 'd':
        case 'i':
            if (const FormatArg* arg = take()) {
                if (arg->kind() == FormatArg::Kind::Text) {
                    AppendOne(out, spec + "s", arg->AsText().c_str());
                } else {
                    AppendOne(out, spec + "lld", arg->AsSigned());
                }
            }
            break;
        case 'u':
        case 'o':
        case 'x':
        case 'X':
            if (const FormatArg* arg = take()) {
                AppendOne(out, spec + "ll" + conversion, arg->AsUnsigned());
            }
            break;
        case 'c':
            if (const FormatArg* arg = take()) {
                AppendOne(out, spec + "c", static_cast<int>(static_cast<unsigned char>(arg->AsSigned())));
            }
            break;
        case 'e':
        case 'E':
        case 'f':
        case 'F':
        case 'g':
        case 'G':
        case 'a':
        case 'A':
            if (const FormatArg* arg = take()) {
                AppendOne(out, spec + conversion, arg->AsReal());
            }
            break;
        case 's':
            if (const FormatArg* arg = take()) {
                AppendOne(out, spec + "s", arg->AsText().c_str());
            }
            break;
        case 'p':
            if (const FormatArg* arg = take()) {
                AppendOne(out, spec + "p", arg->AsPointer());
            }
            break;
        case 'n':
            take(); // never writes through an argument
            break;
        default:
            out.append(format.substr(start, i - start));
            break;
        }
    }
    return out;
}
