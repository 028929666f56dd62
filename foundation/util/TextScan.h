// Small text-scanning tools shared by the date, time and number readers (C-library reading rules, no buffers).
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace textscan {

// The text cut to at most `limit` characters, as the fixed-size readers of the program saw it.
std::string_view Cut(std::string_view text, std::size_t limit);

// The runs of characters between separators, empty runs skipped (the C library's token rule).
std::vector<std::string_view> Tokens(std::string_view text, std::string_view separators);

// The leading integer of a text as the C library reads it: blanks skipped, an optional sign, then digits; 0 when
// nothing fits; saturates instead of overflowing.
long LeadingLong(std::string_view text);

// Whether a character is white space as the C library counts it (blank, tab, line feed, vertical tab, form feed,
// carriage return).
bool IsSpace(char c);
bool IsDigit(char c);

// The text without white space at either end.
std::string_view Trimmed(std::string_view text);

// Whether two texts are equal without regard to the case of ASCII letters.
bool EqualsNoCase(std::string_view a, std::string_view b);

} // namespace textscan
