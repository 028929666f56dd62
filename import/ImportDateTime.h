// The import's date and time normalisers: the text of one date or time field, written in one of the many ways
// import files use (030504, 3/5/2004, 2004-03-05, 0730PM, 19:30), rewritten into the one form the rest of the
// import and the database read.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// Rewrites the text as "month/day/year" without leading zeros (3/5/2004) and answers true; or empties it and
// answers false. The format ("MMDDYY", "YYYYMMDD", "DDMMYY" ...) says the order of the parts: only its first
// letter, and for a year-first format its third and fifth, are read. Parts are separated by '.', '-', '/', ':' or
// a blank, or are read from one run of digits (six or eight). A year below 90 is 20xx; two-digit years from 90 stay
// as written (95). Accepted are years from 71 up to the end of the decade after the present one, months 1 to 12
// and days that the month has.
bool NormalizeImportDate(std::string& text, std::string_view format);

// Rewrites the text as "hour:minutes suffix" on the 12-hour clock (7:05 pm) and answers true; or empties it and
// answers false. Read are hours, minutes and optional seconds separated by '.', ':' or a blank, or one run of
// digits (730, 0730, 1930, 073015; a run of one or two is the minutes after midnight, "19" is 12:19 am, unless a
// suffix makes it the hour, "7 pm"); an "am"/"pm" suffix ("a", "p", "a.m.", "p.m." in any case) is kept as
// written, without blanks inside it ("a m" is "am"). With a suffix the hour is 1 to 12, without it 0 to 23. The
// format does not change how a time is read.
bool NormalizeImportTime(std::string& text, std::string_view format);

// The date and time the two above make of the stored text of a moment, yyyymmddHHMMSS as one number (see
// ImportMoment.h: 20260305193000 gives 3/5/2026 and 7:30 pm), written directly; false, both emptied, when
// NormalizeImportDate refuses its date.
bool ImportDateTimeOfMoment(std::int64_t moment, std::string& date, std::string& time);

// yyyymmdd of a date in NormalizeImportDate's form ("3/5/2026", a year of four digits), read directly; 0 for any
// other text or a day the month does not have.
int ImportDayNumber(std::string_view date);
// Minutes after midnight of a time in NormalizeImportTime's form without dots ("7:30 pm", "12:05 AM"), read
// directly; -1 for any other text.
int ImportMinutes(std::string_view time);

// Whether the text of a moment ("3/5/2026 7:30 pm", a date alone) is one the database stores as a date: a date
// field that did not read leaves the format's default date, and with none a time alone (" 7:30 pm").
bool StorableMoment(std::string_view text);
