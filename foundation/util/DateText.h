// Day numbers and calendar dates read from the date texts that sheets, dialogs and the database write.
#pragma once

#include <compare>
#include <string>
#include <string_view>

// A calendar date as the texts give it; fields are not checked for range.
struct TDate {
    int year = 0;
    int month = 0;
    int day = 0;
    friend auto operator<=>(const TDate&, const TDate&) = default;
};

// Day numbers are the spreadsheet's 1900-based date serial of DateToSerial (foundation/db/DBHelpers.h):
// 1 January 1900 is 1, 1 January 1980 is 29221; equal to the spreadsheet's for every date from 1901 on.

// The calendar date of a day number (the inverse of DateToSerial from 1901 on); returns the year.
int SplitDayNumber(int dayNumber, int& month, int& day, int& year);

// Day number of a month/day/year text split at '/'; 0 when a part is missing. Years below 1900 get 1900 added.
int ParseDateMDY(std::string_view text);
// Day number of a year-month-day text split at '-' (the database's form); 0 when a part is missing.
int ParseDateYMD(std::string_view text);
// ParseDateMDY when it reads the text, else ParseDateYMD; 0 when neither does.
int ParseDate(std::string_view text);

// Whether ParseDate of the text lies within first and last day, both included.
bool IsDateInRange(std::string_view text, int firstDay, int lastDay);

// The date of a month/day/year text. The year is taken as written, except that a two-digit year (as the import
// normaliser leaves for the 1990s) is read as 19xx.
void TextToTDate(std::string_view text, TDate& date);

// A quarter of a year as a notice names it: "the 3rd quarter of 2026".
std::string QuarterOfYearText(int quarter, int year);

// The first number of a year-month-day text whose parts are separated by '-', '/' or ':'; 0 when there is none.
int YearOfDate(std::string_view text);
// The second number of such a text; 0 when there is none.
int MonthOfDate(std::string_view text);
// The quarter of the second number, (month + 2) / 3; 0 when there is none.
int QuarterOfDate(std::string_view text);
// The latest quarter that has ended by a day of the month of that year (the quarter a return is filed for):
// the one before the month's own quarter, the fourth of the year before in January to March.
void LastEndedQuarter(int year, int month, int& quarter, int& quarterYear);
