// Date and timestamp texts between the program and the engines. The program writes dates month/day/year or
// year-month-day, with or without a time on the 12- or 24-hour clock; the engines store one sortable form
// ("yyyy-mm-dd HH:MM:SS", or "yyyy-mm-dd" alone for midnight) so that comparisons agree on both, as text on
// SQLite and as dates on PostgreSQL; the program reads "yyyy-mm-dd hh:mm:ss aa".
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace platform::sql {

// The stored form of a date or timestamp text, or nullopt when the text is not one (it is then passed on as it
// stands and the engine judges it). Accepts "m/d/yyyy", "yyyy-mm-dd", each optionally followed by a time
// "h:mm", "h:mm:ss" or with fractions, with an optional "am"/"pm" (also "a"/"p", any case). A year of one or two
// digits is below 90 in the 2000s and from 90 in the 1990s.
std::optional<std::string> NormalizeDateTime(std::string_view text);

// The end of a range that takes the day a stored text begins with ("yyyy-mm-dd", a time may follow) whole: the
// comparison and the bound that follow the column, "< 'the day after'"; nothing when the text begins with no date.
// The last day the engines store, 9999-12-31, has no day after it that both order after it ("10000-01-01" sorts
// first as SQLite's text): its end is "<= '9999-12-31 23:59:59'", which holds every moment stored on it (whole
// seconds) in a date column and a timestamp column alike, on both engines.
struct WholeDayEnd {
    const char* comparison;  // "<" or "<="
    std::string bound;       // unquoted
};
std::optional<WholeDayEnd> EndOfWholeDay(std::string_view stored);

// How the program reads a timestamp: "yyyy-mm-dd hh:mm:ss aa" (12-hour clock, "am"/"pm") from the stored form.
// Texts of another form come back unchanged.
void FormatTimestamp(std::string_view stored, std::string& out);
// How the program reads a date: "yyyy-mm-dd" from the stored form.
void FormatDate(std::string_view stored, std::string& out);
// How the program reads a time: "hh:mm:ss aa" from "HH:MM:SS".
void FormatTime(std::string_view stored, std::string& out);

}  // namespace platform::sql
