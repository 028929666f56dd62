#include "refdata/dbmaint/QuarterMover.h"

#include "foundation/util/NumberText.h"
#include "foundation/util/TextFormat.h"
#include "refdata/dbmaint/MaintSql.h"

#include <cctype>
#include <cstdlib>
#include <vector>

namespace sql = platform::sql;
using dbmaint::Exec;
using dbmaint::QueryColumn;
using dbmaint::QueryDouble;

bool QuarterTotals::Matches(const QuarterTotals& other, int decimals) const {
    return trips == other.trips && RoundDecimal(gallons, decimals) == RoundDecimal(other.gallons, decimals) &&
           RoundDecimal(miles, decimals) == RoundDecimal(other.miles, decimals);
}

namespace {

// Count, gallons and miles of the trips of `trips` (as t) that meet the condition on t.
sql::Result TotalsWhere(const std::string& trips, const std::string& legs, const std::string& stops,
                        const std::string& condition, const dbmaint::SqlValues& values, QuarterTotals& out) {
    out = {};
    double count = 0, gallons = 0, toll = 0, nonToll = 0;
    sql::Result r = QueryDouble("select count(*) from " + trips + " t where " + condition, count, values);
    if (!r.IsError())
        r = QueryDouble("select sum(s.Gallons) from " + stops + " s join " + trips +
                            " t on t.Number = s.TripNumber where " + condition,
                        gallons, values);
    if (!r.IsError()) {
        std::vector<std::vector<std::string>> sums;
        r = dbmaint::QueryRows("select sum(l.TollMiles), sum(l.NonTollMiles) from " + legs + " l join " + trips +
                                   " t on t.Number = l.TripNumber where " + condition,
                               sums, values);
        if (!r.IsError() && !sums.empty()) {
            toll = std::atof(sums[0][0].c_str());
            nonToll = std::atof(sums[0][1].c_str());
        }
    }
    out.trips = static_cast<long>(count);
    out.gallons = gallons;
    out.miles = toll + nonToll;
    return r;
}

sql::Result TotalsOf(const std::string& trips, const std::string& legs, const std::string& stops,
                     const std::string& low, const std::string& high, QuarterTotals& out) {
    return TotalsWhere(trips, legs, stops, "t.EndDate between ? and ?", {low, high}, out);
}

} // namespace

sql::Result QuarterMover::Totals(const std::string& prefix, QuarterTotals& out) const {
    return TotalsOf(prefix + "Trips", prefix + "TripLegs", prefix + "TripStops", low_, high_, out);
}

long QuarterMover::HighestNumber(const std::vector<std::string>& numbers) {
    long highest = 0;
    for (const auto& n : numbers) {
        if (n.empty() || n.size() > 18)
            continue;
        bool digits = true;
        for (char c : n)
            digits = digits && std::isdigit(static_cast<unsigned char>(c));
        if (digits)
            highest = std::max(highest, std::atol(n.c_str()));
    }
    return highest;
}

sql::Result QuarterMover::Copy(const std::string& from, const std::string& to, const QuarterTotals& expected,
                               std::string& log, bool& renumbered, CopyFailure& failure,
                               QuarterTotals* arrivedOut,
                               std::vector<std::pair<std::string, std::string>>* renames) const {
    renumbered = false;
    if (renames)
        renames->clear();
    failure = CopyFailure::None;
    QuarterTotals unused;
    QuarterTotals& arrived = arrivedOut ? *arrivedOut : unused;
    arrived = {};
    // `r` when it succeeded; otherwise `r`, with `step` remembered as the one that failed.
    const auto failedAt = [&failure](CopyFailure step, sql::Result r) {
        if (r.IsError())
            failure = step;
        return r;
    };
    if (expected.trips == 0) {
        // Nothing to copy is no copy: the quarter's trips are not where they were looked for, and the merge finds
        // nothing to merge.
        log += "No data was found in the temporary tables\nNumber of trips in Trips1 0";
        failure = CopyFailure::Merge;
        return {sql::code::kCheckFailed, "The quarter to copy holds no trips"};
    }
    const std::string range = " where t.EndDate between ? and ?";
    double clashing = 0;
    sql::Result r = failedAt(CopyFailure::Load,
                             QueryDouble("select count(*) from " + to + "Trips where Number in (select t.Number from " +
                                             from + "Trips t" + range + ")",
                                         clashing, {low_, high_}));
    if (r.IsError())
        return r;
    if (clashing == 0) {
        // No number to change: the rows go straight into the trip tables (the merge), and what arrived (the trips
        // of those numbers) is compared with what was to be copied. The log names every trip copied.
        std::vector<std::string> numbers;
        r = failedAt(CopyFailure::Load, QueryColumn("select t.Number from " + from + "Trips t" + range +
                                                        " order by t.Number",
                                                    numbers, {low_, high_}));
        if (r.IsError())
            return r;
        for (const auto& number : numbers)
            log += "Trip Number " + number + " is in the Trips1 table\n";
        r = Exec("insert into " + to + "Trips select t.* from " + from + "Trips t" + range, {low_, high_});
        if (!r.IsError())
            r = Logged(Exec("insert into " + to + "TripStops select s.* from " + from + "TripStops s join " + from +
                                "Trips t on t.Number = s.TripNumber" + range,
                            {low_, high_}),
                       "\nfale insert stops", log);
        if (!r.IsError())
            r = Logged(Exec("insert into " + to + "TripLegs select l.* from " + from + "TripLegs l join " + from +
                                "Trips t on t.Number = l.TripNumber" + range,
                            {low_, high_}),
                       "\nfale insert legs", log);
        if (failedAt(CopyFailure::Merge, r).IsError())
            return r;
        r = failedAt(CopyFailure::Load,
                     TotalsWhere(to + "Trips", to + "TripLegs", to + "TripStops",
                                 "t.Number in (select m.Number from " + from +
                                     "Trips m where m.EndDate between ? and ?)",
                                 {low_, high_}, arrived));
        if (r.IsError())
            return r;
        return Compared(expected, arrived, log, failure);
    }
    r = EmptyStagingTrips(to);
    if (!r.IsError())
        r = Exec("insert into " + to + "Trips1 select t.* from " + from + "Trips t" + range, {low_, high_});
    if (!r.IsError())
        r = Exec("insert into " + to + "TripLegs1 select l.* from " + from + "TripLegs l join " + from +
                     "Trips t on t.Number = l.TripNumber" + range,
                 {low_, high_});
    if (!r.IsError())
        r = Exec("insert into " + to + "TripStops1 select s.* from " + from + "TripStops s join " + from +
                     "Trips t on t.Number = s.TripNumber" + range,
                 {low_, high_});
    if (failedAt(CopyFailure::Load, r).IsError())
        return r;

    // Trips whose number the target holds get numbers above the highest of both tables, in the staged order.
    std::vector<std::string> clashes;
    r = failedAt(CopyFailure::Merge, QueryColumn("select Number from " + to + "Trips1 where Number in (select "
                                                 "Number from " + to + "Trips) order by Number",
                                                 clashes));
    if (r.IsError())
        return r;
    if (!clashes.empty()) {
        std::vector<std::string> numbers, staged;
        r = QueryColumn("select Number from " + to + "Trips", numbers);
        if (!r.IsError())
            r = QueryColumn("select Number from " + to + "Trips1", staged);
        if (failedAt(CopyFailure::Merge, r).IsError())
            return r;
        numbers.insert(numbers.end(), staged.begin(), staged.end());
        long highest = HighestNumber(numbers);
        for (const auto& old : clashes) {
            const std::string number = std::to_string(++highest);
            r = failedAt(CopyFailure::Merge,
                         Exec("update " + to + "Trips1 set Number = ? where Number = ?", {number, old}));
            if (r.IsError())
                return r;
            log += FormatText("Trip name %s \tchanged to %s\n", old, number);
            if (renames)
                renames->emplace_back(old, number);
        }
        renumbered = true;
    }

    r = failedAt(CopyFailure::Load, TotalsOf(to + "Trips1", to + "TripLegs1", to + "TripStops1", low_, high_, arrived));
    if (r.IsError())
        return r;
    r = Compared(expected, arrived, log, failure);
    if (r.IsError())
        return r;
    r = Exec("insert into " + to + "Trips select * from " + to + "Trips1");
    if (!r.IsError())
        r = Logged(Exec("insert into " + to + "TripStops select * from " + to + "TripStops1"), "\nfale insert stops",
                   log);
    if (!r.IsError())
        r = Logged(Exec("insert into " + to + "TripLegs select * from " + to + "TripLegs1"), "\nfale insert legs", log);
    if (!r.IsError())
        r = EmptyStagingTrips(to);
    return failedAt(CopyFailure::Merge, r);
}

sql::Result QuarterMover::Logged(sql::Result r, const char* line, std::string& log) {
    if (r.IsError())
        log += line;
    return r;
}

sql::Result QuarterMover::Compared(const QuarterTotals& expected, const QuarterTotals& copied, std::string& log,
                                   CopyFailure& failure) {
    if (!copied.Matches(expected, 1)) {
        failure = CopyFailure::Comparison;
        log += FormatText("Trips to copy %ld, copied %ld\nGallons to copy %.1f, copied %.1f\n"
                          "Miles to copy %.1f, copied %.1f\n",
                          expected.trips, copied.trips, expected.gallons, copied.gallons, expected.miles,
                          copied.miles);
        return {sql::code::kCheckFailed, "The copied quarter does not match the quarter to copy"};
    }
    log += FormatText("Number of trips Copied %ld\n", copied.trips);
    return {};
}

sql::Result QuarterMover::EmptyStagingTrips(const std::string& prefix) {
    // The legs and stops first, as whole sets: what the cascade would do row by row.
    sql::Result r = Exec("delete from " + prefix + "TripLegs1");
    if (!r.IsError())
        r = Exec("delete from " + prefix + "TripStops1");
    if (!r.IsError())
        r = Exec("delete from " + prefix + "Trips1");
    return r;
}

sql::Result QuarterMover::DeleteQuarterTrips(const std::string& prefix) const {
    // The legs and stops as sets first; the trips' own deletion then finds no rows to cascade to.
    const std::string trips = "(select Number from " + prefix + "Trips where EndDate between ? and ?)";
    sql::Result r = Exec("delete from " + prefix + "TripLegs where TripNumber in " + trips, {low_, high_});
    if (!r.IsError())
        r = Exec("delete from " + prefix + "TripStops where TripNumber in " + trips, {low_, high_});
    if (!r.IsError())
        r = Exec("delete from " + prefix + "Trips where EndDate between ? and ?", {low_, high_});
    return r;
}

sql::Result QuarterMover::HasNoTrips(const std::string& prefix, bool& empty) {
    double n = 0;
    sql::Result r = QueryDouble("select count(*) from (select Number from " + prefix + "Trips limit 1) x", n);
    empty = n == 0;
    return r;
}
