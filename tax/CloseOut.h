// Close-out of a quarter's late data: every leg and stop of the quarter and of the one before it that carries no
// close-out stamp yet gets the quarter and year of the close-out, and the moment of the close-out is recorded in
// CloseOutDates. Rows stamped before keep their stamp, so a second close-out takes in only what arrived since.
#pragma once

#include <optional>
#include <string>
#include <string_view>

class DB_General;
extern DB_General gDatabase;

// The close-out moment typed by the user, "m/d/yy[yy] h:mm:ss am|pm" (tokens split at '/', '-', ':' and blanks;
// a year of 89 or less is 20xx, one of two digits from 90 is 19xx), as the database's date and time text "yyyy-mm-dd HH:MM:SS"; none when it is not a
// real date and time.
std::optional<std::string> ParseCloseOutMoment(std::string_view text);

// Stamps the unstamped rows of one table whose date column lies from the first day of the quarter before to the
// last day of the quarter; false on a database error (reported by the database layer).
bool StampTable(const char* table, const char* dateColumn, int year, int quarter, DB_General& db = gDatabase);
// Stamps TripLegs, then TripStops; false when the quarter or the one before has no TaxPeriods row, or on an error.
bool StampLateData(int year, int quarter, DB_General& db = gDatabase);
// Stamps the late data, then records the moment (a parsed "yyyy-mm-dd HH:MM:SS") for the quarter. Nothing is
// committed: the caller's transaction takes it.
[[nodiscard]] bool SaveCloseOutDate(int year, int quarter, const std::string& moment, DB_General& db = gDatabase);
// The recorded close-out moment of the quarter as the user reads it ("04/15/2004 09:05:03 am"); none when the
// quarter was never closed out.
std::optional<std::string> CloseOutMoment(int year, int quarter, DB_General& db = gDatabase);
