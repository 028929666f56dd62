// Date texts of tax periods: a quarter's days from the "MM/DD" texts of TaxPeriods, and the condition that puts a
// date column inside a period on both engines.
#pragma once

#include <string>
#include <string_view>

// "yyyy-mm-dd" of a year and a "MM/DD" text (TaxPeriods.StartDay, EndDay); "" when the text holds no month and day.
std::string QuarterDayText(int year, std::string_view monthDay);

// "column >= start AND column < the day after end" when the end is a date without a time, so that the whole last
// day is in (up to its last second for 9999-12-31, which has no day after it); "column BETWEEN start AND end" when it has a time. The bounds are date texts in any form the
// database layer reads ("2026-03-31", "3/31/2026", "2026-03-31 11:59 pm") and go in quoted.
std::string PeriodCondition(std::string_view column, std::string_view start, std::string_view end);
