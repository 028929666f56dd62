// printf-style composition into a growing string, with the arguments' types kept, so that a format that does not
// match its arguments (a string-table text, for one) can never read past them or write past a buffer.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>

// One argument of a composed text: an integer, a real number, a text or a pointer.
class FormatArg {
public:
    enum class Kind { Signed, Unsigned, Real, Text, Pointer };

    template <typename T>
        requires(std::is_integral_v<T> && std::is_signed_v<T>)
    FormatArg(T value) : kind_(Kind::Signed), signed_(value) {}
    template <typename T>
        requires(std::is_integral_v<T> && std::is_unsigned_v<T> && !std::is_same_v<T, bool>)
    FormatArg(T value) : kind_(Kind::Unsigned), unsigned_(value) {}
    FormatArg(bool value) : kind_(Kind::Signed), signed_(value ? 1 : 0) {}
    FormatArg(double value) : kind_(Kind::Real), real_(value) {}
    FormatArg(const char* text) : kind_(text ? Kind::Text : Kind::Pointer), text_(text ? text : "") {}
    FormatArg(std::string_view text) : kind_(Kind::Text), text_(text) {}
    FormatArg(const std::string& text) : kind_(Kind::Text), text_(text) {}
    FormatArg(const void* pointer) : kind_(Kind::Pointer), pointer_(pointer) {}

    Kind kind() const { return kind_; }
    long long AsSigned() const;
    unsigned long long AsUnsigned() const;
    double AsReal() const;
    std::string AsText() const;
    const void* AsPointer() const { return kind_ == Kind::Pointer ? pointer_ : nullptr; }

private:
    Kind kind_;
    long long signed_ = 0;
    unsigned long long unsigned_ = 0;
    double real_ = 0;
    std::string_view text_;
    const void* pointer_ = nullptr;
};

// Composes a text from a printf-style format ("%s", "%5.2f", "%ld", "%%" ...). Each conversion takes the next
// argument, converted to the kind the conversion needs; a conversion without an argument gives nothing, extra
// arguments are ignored, and "%n" is never honoured.
std::string FormatTextArgs(std::string_view format, std::span<const FormatArg> args);

template <typename... Args>
std::string FormatText(std::string_view format, const Args&... args) {
    const std::array<FormatArg, sizeof...(Args)> list{FormatArg(args)...};
    return FormatTextArgs(format, list);
}
