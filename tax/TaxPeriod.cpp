#include "tax/TaxPeriod.h"

#include "foundation/db/DB_Query.h"
#include "platform/sql/DateText.h"

#include <cstdio>
#include <optional>

namespace {

// The stored form of a date text, or the text itself when the layer does not read it (the engine then judges).
std::string Stored(std::string_view text) {
    if (auto stored = platform::sql::NormalizeDateTime(text)) return *stored;
    return std::string(text);
}

}  // namespace

std::string QuarterDayText(int year, std::string_view monthDay) {
    unsigned m = 0, d = 0;
    std::string text(monthDay);
    if (std::sscanf(text.c_str(), "%u/%u", &m, &d) != 2 || m < 1 || m > 12 || d < 1 || d > 31) return "";
    char out[16];
    std::snprintf(out, sizeof out, "%04d-%02u-%02u", year, m, d);
    return out;
}

std::string PeriodCondition(std::string_view column, std::string_view start, std::string_view end) {
    std::string low = Stored(start), high = Stored(end);
    std::string out(column);
    if (end.find(':') == std::string_view::npos) {
        if (auto dayEnd = high.size() == 10 ? platform::sql::EndOfWholeDay(high) : std::nullopt)
            return out + " >= " + DBQuote(low) + " AND " + out + " " + dayEnd->comparison + " " +
                   DBQuote(dayEnd->bound);
    }
    return out + " BETWEEN " + DBQuote(low) + " AND " + DBQuote(high);
}
