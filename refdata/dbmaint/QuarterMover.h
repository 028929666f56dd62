// Moves one quarter of trips, with their legs and stops, from the trip tables of one database (or schema) into
// those of another through the target's staging tables (Trips1, TripLegs1, TripStops1), renumbering the trips
// whose number the target already holds; and the counts and totals that every move compares.
#pragma once

#include "platform/sql/Engine.h"

#include <string>
#include <utility>
#include <vector>

// Trip count, stop gallons and leg miles (toll + non-toll) of a quarter.
struct QuarterTotals {
    long trips = 0;
    double gallons = 0;
    double miles = 0;
    // The same count and the same gallons and miles after rounding to `decimals`.
    bool Matches(const QuarterTotals& other, int decimals) const;
};

// The step of a copy that failed: loading the staging tables (or reading what to copy, or summing what arrived),
// the comparison of what arrived with what was to be copied, or the merge into the target's trip tables (an insert
// or a renumbering the target refuses).
enum class CopyFailure { None, Load, Comparison, Merge };

class QuarterMover {
public:
    // `low` and `high` bound the trips' EndDate (QuarterTable::Range). Table names are written after a prefix such
    // as "main." or "arch." (SQLite) or "public." and "arch2024." (PostgreSQL); the prefixes are the program's own.
    QuarterMover(std::string low, std::string high) : low_(std::move(low)), high_(std::move(high)) {}

    platform::sql::Result Totals(const std::string& prefix, QuarterTotals& out) const;

    // Copies the quarter of `from` into `to`. When `to` holds none of its trip numbers the rows go straight into
    // the trip tables (`log` lists each trip copied); otherwise they are staged in `to`'s staging tables, clashing
    // trips renumbered (a number above the highest numeric trip number of both; each change is written to `log`)
    // and the staging rows copied. Either way the count and totals of what arrived must equal `expected` (to one
    // decimal), else the copy fails; a quarter without trips is refused by the merge. A stops or
    // legs insert that the target refuses is named in `log`. Nothing is committed.
    // `failure` tells which step failed; `arrived`, when given, receives what arrived; `renames`, when given, each
    // trip number changed on the way (the number it had, the number it was given).
    platform::sql::Result Copy(const std::string& from, const std::string& to, const QuarterTotals& expected,
                               std::string& log, bool& renumbered, CopyFailure& failure,
                               QuarterTotals* arrived = nullptr,
                               std::vector<std::pair<std::string, std::string>>* renames = nullptr) const;

    // Empties the staging tables.
    static platform::sql::Result EmptyStagingTrips(const std::string& prefix);
    // Deletes the quarter's trips with their legs and stops.
    platform::sql::Result DeleteQuarterTrips(const std::string& prefix) const;

    // Whether the database holds no trip at all.
    static platform::sql::Result HasNoTrips(const std::string& prefix, bool& empty);

    // The highest trip number of the texts that are whole numbers (others count 0).
    static long HighestNumber(const std::vector<std::string>& numbers);

private:
    // `r`, with `line` added to `log` when it failed.
    static platform::sql::Result Logged(platform::sql::Result r, const char* line, std::string& log);
    static platform::sql::Result Compared(const QuarterTotals& expected, const QuarterTotals& copied,
                                          std::string& log, CopyFailure& failure);

    std::string low_;
    std::string high_;
};
