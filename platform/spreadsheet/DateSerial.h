// Day numbers of the spreadsheet date system: 1 January 1900 is 1, 1 January 1980 is 29221; like the common
// spreadsheets, the system counts a 29 February 1900 (day 60), so days from 1 March 1900 on match theirs.
#pragma once

namespace platform::ss {

// Day number of a date; 0 when the date is invalid or before 1900. Months and days out of range roll over as the
// DATE function does (month 13 is January of the next year); absurd ones (beyond any year) give 0.
long DateToSerial(int year, int month, int day);

// Splits a day number (fraction ignored) into year, month and day; false for numbers below 1.
bool SerialToDate(double serial, int& year, int& month, int& day);

// Day of the week of a day number: 1 Sunday .. 7 Saturday.
int SerialWeekday(double serial);

} // namespace platform::ss
