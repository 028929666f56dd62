/*
 * Turns a typed date into "yyyy-mm-dd" text by character position. The form is checked first,
 * because reading the digits does no checking of its own; then the year is completed, and month
 * and day are held against the calendar.
 */
#include "refdata/AssignmentDate.h"

#include <cstdio>

namespace refdata {

namespace {

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

bool IsSeparator(char c) {
    return c == '/' || c == '-' || c == ':' || c == '.';
}

// The caller vouches that the range lies inside the text and holds digits only.
int Number(std::string_view text, std::size_t at, std::size_t count) {
    int value = 0;
    for (std::size_t i = at; i < at + count; ++i) {
        value = value * 10 + (text[i] - '0');
    }
    return value;
}

// The month must be 1 to 12, as it indexes the table. 2000 is a leap year, 1900 is not.
int DaysInMonth(int month, int year) {
    static constexpr int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leap ? 29 : days[month - 1];
}

} // namespace

bool MatchesDatePicture(std::string_view text) {
    if (text.size() != 8 && text.size() != 10) {
        return false;
    }
    for (std::size_t i = 0; i < text.size(); ++i) {
        const bool separator = i == 2 || i == 5;
        if (separator ? !IsSeparator(text[i]) : !IsDigit(text[i])) {
            return false;
        }
    }
    return true;
}

std::optional<std::string> ParseAssignmentDate(std::string_view text) {
    if (!MatchesDatePicture(text)) {
        return std::nullopt;
    }
    const int month = Number(text, 0, 2);
    const int day = Number(text, 3, 2);
    int year = Number(text, 6, text.size() - 6);
    if (text.size() == 8) {
        // The century window of the database layer, which reads the same text typed anywhere else (the trip
        // list's start dates, an import's file): below 90 in the 2000s.
        year += year < 90 ? 2000 : 1900;
    }
    // The month is tested before DaysInMonth is called, so its table is not read out of range.
    // "02/29/23" becomes 2023, whose February has 28 days, and gives nothing.
    if (year < 1900 || month < 1 || month > 12 || day < 1 || day > DaysInMonth(month, year)) {
        return std::nullopt;
    }
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02d", year, month, day);
    return std::string(buffer);
}

} // namespace refdata
