// Number-format texts of the common spreadsheets ("#,##0.00", "$#.00##", "m/d/yy", "[Red]0.0;[Color10](0.0);.")
// turned into the text a cell shows, and typed entries turned into numbers, dates, logicals or text.
#pragma once

#include "platform/spreadsheet/CellFormat.h"
#include "platform/spreadsheet/Value.h"

#include <optional>
#include <string>

namespace platform::ss {

struct FormattedText {
    std::string text;
    std::optional<Color> color; // from a [Red] or [ColorN] part of the chosen section
};

// The text of a value under a number format. Texts go through the fourth section (or '@') when there is one;
// logicals and errors show as TRUE, FALSE and the error text.
FormattedText FormatValue(const Value& value, const std::string& format);

// A number in the General format: up to ten significant digits, scientific beyond eleven characters.
std::string GeneralNumber(double d);

// True when the format shows dates or times (it has d, m, y, h or s outside quotes and brackets).
bool IsDateFormat(const std::string& format);

// What typing `text` into a cell means: a formula (starting with '='), a number (with the format it suggests for a
// cell in the General format: dates, percents, money), a logical, an error value, or plain text.
struct Entry {
    enum class Kind { Empty, Formula, Number, Bool, Error, Text } kind = Kind::Empty;
    double number = 0;
    bool flag = false;
    ErrorCode error = ErrorCode::Value;
    std::string text;            // formula text without '=', or the text
    std::string suggestedFormat; // empty: keep the cell's format
};
Entry ParseEntry(const std::string& text);

// A number typed as text ("1,234.5", "$12", "50%", "(3)") or a date or time ("1/2/03", "2003-01-02", "3:15 pm"),
// as a number; none when it is neither.
std::optional<double> ParseNumberText(const std::string& text, std::string* suggestedFormat = nullptr);

} // namespace platform::ss
