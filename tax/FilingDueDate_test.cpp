// Due dates moved off weekends and legal holidays, by the base's country.
#include "tax/FilingDueDate.h"

#include <gtest/gtest.h>

namespace {

using namespace std::chrono;

TEST(FilingDueDate, ADueDateOnAWeekendOrHolidayMovesToTheNextBusinessDay) {
    struct Case {
        const char* country;
        const char* base;
        year_month_day due, filed;
    } cases[] = {
        {"USA", "KY", 2026y / 1 / 31, 2026y / 2 / 2},    // Saturday
        {"USA", "KY", 2026y / 4 / 30, 2026y / 4 / 30},   // a Thursday stays
        {"USA", "KY", 2026y / 5 / 25, 2026y / 5 / 26},   // Memorial Day
        {"USA", "OR", 2027y / 5 / 31, 2027y / 6 / 1},    // Memorial Day on May's fifth Monday (Oregon's due date)
        {"USA", "NY", 2027y / 7 / 3, 2027y / 7 / 6},     // Saturday, then Independence Day kept on Monday the 5th
        {"USA", "TX", 2026y / 10 / 31, 2026y / 11 / 2},  // Saturday
        {"USA", "TX", 2027y / 1 / 1, 2027y / 1 / 4},     // New Year's Day on a Friday, then the weekend
        {"USA", "NV", 2025y / 10 / 31, 2025y / 11 / 3},  // Nevada Day, then the weekend
        {"USA", "KY", 2025y / 10 / 31, 2025y / 10 / 31}, // an ordinary Friday elsewhere
        {"USA", "KY", 2026y / 7 / 3, 2026y / 7 / 6},     // Independence Day on a Saturday is kept on the Friday
        {"USA", "KY", 2029y / 10 / 8, 2029y / 10 / 9},   // Columbus Day, the second Monday of October
        {"USA", "MS", 2029y / 4 / 30, 2029y / 5 / 1},    // the last Monday of April in Mississippi
        {"Canada", "ON", 2027y / 7 / 31, 2027y / 8 / 3}, // Saturday, then the civic holiday
        {"Canada", "QC", 2027y / 7 / 31, 2027y / 8 / 2}, // Quebec keeps no August holiday
        {"Canada", "BC", 2027y / 12 / 25, 2027y / 12 / 29},  // Christmas kept on Monday, Boxing Day on Tuesday
        {"Canada", "AB", 2026y / 4 / 3, 2026y / 4 / 6},  // Good Friday
        {"Canada", "ON", 2026y / 5 / 18, 2026y / 5 / 19},  // Victoria Day: the Monday before Monday 25 May
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.base) + " " + std::to_string(static_cast<int>(c.due.year())) + "-" +
                     std::to_string(static_cast<unsigned>(c.due.month())) + "-" +
                     std::to_string(static_cast<unsigned>(c.due.day())));
        EXPECT_EQ(NextBusinessDay(c.due, c.country, c.base), c.filed);
    }
}

}  // namespace
