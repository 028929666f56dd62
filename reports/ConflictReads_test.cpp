// The conflict reports over a fleet larger than the few hundred trips and units each of their statements names:
// conflicts planted in every slice, trips across the quarter's first and last day, a trip without legs, a unit
// without trips and purchases on trips outside the quarter, on both engines.
#include "reports/DV_Report.h"
#include "reports/ReportFixture.h"
#include "tax/RowNumberRuns.h"
#include "tax/TripChunks.h"

#include "foundation/db/DB_General.h"
#include "platform/sql/Engine.h"
#include "platform/window/Application.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <map>
#include <set>
#include <string_view>
#include <string>
#include <vector>

using namespace reports::test;

namespace {

constexpr int kUnits = 600;  // two trips each: more trips and more units than one statement names

class ConflictReadsTest : public testsupport::DbTest {
protected:
    static void SetUpTestSuite() { platform::Application::Ensure(); }
    void SetUp() override {
        DbTest::SetUp();
        if (IsSkipped()) return;
        InsertFleet();
        for (const char* code : {"TCN", "FCN"}) SetQuarterOptions(*this, code, 3, 2026, false);
        Exec("update SelectionOptions set SortCode='TRP' where SelectionCode='TCN'");
        gDatabase.CommitWork();
    }

    // Rows of one table, a few hundred a statement.
    void Insert(const std::string& head, const std::vector<std::string>& rows) {
        for (std::size_t first = 0; first < rows.size(); first += 300) {
            std::string sql = head + " values ";
            for (std::size_t i = first; i < rows.size() && i < first + 300; ++i) sql += (i == first ? "" : ", ") + rows[i];
            Exec(sql);
        }
    }

    // Unit Vnnn drives trip Annn in July (IL then IN, 1000 to 1150) and Bnnn in August (IL, 1150 to 1350), buying
    // fuel in Illinois on each; the plants below change a few of them.
    void InsertFleet() {
        std::vector<std::string> units, trips, legs, stops;
        auto text = [](const char* format, auto... values) {
            char buffer[256];
            std::snprintf(buffer, sizeof buffer, format, values...);
            return std::string(buffer);
        };
        for (int i = 0; i <= kUnits; ++i) units.push_back(text("('V%03d', 'North', 'Diesel', 80000, 80000, 3)", i));
        for (int i = 0; i < kUnits; ++i) {
            const int day = 1 + i % 28;
            double bStart = 1150, bExit = 1350;
            std::string aEnd = text("2026-07-%02d 18:00:00", day), bDates = text("'2026-08-%02d 08:00:00', '2026-08-%02d 18:00:00'", day, day);
            std::string aSecond = "IN";
            double aToll = 0, aNonToll = 50;
            if (i == 7) bStart = 1160, bExit = 1360;                    // a gap after A007
            if (i == 555) bStart = 1140, bExit = 1340;                  // B555 starts below where A555 ended
            if (i == 300) aToll = -5, aNonToll = 55;                    // a negative distance, the total still right
            if (i == 450) bExit = 1340;                                 // B450's odometers 10 miles short
            if (i == 520) aEnd = text("2026-08-%02d 10:00:00", day);    // A520 still under way as B520 starts
            if (i == 510) aSecond = "PQ";                               // a purchase in QC is where the trip is
            if (i == 599) bDates = "'2026-09-30 20:00:00', '2026-10-01 06:00:00'";  // across the quarter's end
            trips.push_back(text("('A%03d', 'V%03d', 'North', '2026-07-%02d 08:00:00', '%s', 1000)", i, i, day, aEnd.c_str()));
            trips.push_back(text("('B%03d', 'V%03d', 'North', %s, %.1f)", i, i, bDates.c_str(), bStart));
            legs.push_back(text("('A%03d', 1, 'IL', '2026-07-%02d 08:00:00', 0, 100, 1100)", i, day));
            legs.push_back(text("('A%03d', 2, '%s', '2026-07-%02d 12:00:00', %.1f, %.1f, 1150)", i, aSecond.c_str(), day, aToll,
                                aNonToll));
            legs.push_back(text("('B%03d', 1, 'IL', '2026-08-%02d 08:00:00', 0, 200, %.1f)", i, day, bExit));
            stops.push_back(text("('A%03d', 1, 'IL', '2026-07-%02d 09:00:00', 50)", i, day));
            stops.push_back(text("('B%03d', 1, 'IL', '2026-08-%02d 09:00:00', 60)", i, day));
        }
        // Before the quarter, into its first day, 100 miles short of A598's start: neither listed nor in the way.
        trips.push_back("('P598', 'V598', 'North', '2026-06-30 20:00:00', '2026-07-01 06:00:00', 500)");
        legs.push_back("('P598', 1, 'IL', '2026-06-30 20:00:00', 0, 400, 900)");
        // After the quarter: B599's next trip starts 150 miles on, but is not in the report; its ZZ purchase is not.
        trips.push_back("('C599', 'V599', 'North', '2026-10-02 08:00:00', '2026-10-02 18:00:00', 1500)");
        legs.push_back("('C599', 1, 'IL', '2026-10-02 08:00:00', 0, 100, 1600)");
        stops.push_back("('C599', 1, 'ZZ', '2026-10-02 09:00:00', 40)");
        // A trip without legs: never a trip conflict, each of its purchases one without a leg.
        trips.push_back("('N400', 'V400', 'North', '2026-09-15 08:00:00', '2026-09-15 18:00:00', 1350)");
        stops.push_back("('N400', 1, 'IL', '2026-09-15 09:00:00', 30)");
        stops.push_back("('B010', 2, 'OH', '2026-08-11 10:00:00', 20)");  // no leg in Ohio
        stops.push_back("('A510', 2, 'QC', '2026-07-07 13:00:00', 25)");  // the PQ leg counts
        stops.push_back("('A590', 2, 'ZZ', '2026-07-03 13:00:00', 15)");  // no leg, no such code
        stops.push_back("('A011', 2, 'OH', '2026-07-12 13:00:00', 0)");   // nothing bought
        Insert("insert into Units (ID, FleetID, FuelType, GWeight, CGWeight, AxleCount)", units);
        Insert("insert into Trips (Number, UnitID, FleetID, StartDate, EndDate, StartOdometer)", trips);
        Insert("insert into TripLegs (TripNumber, LegSequence, Jurisdiction, EnterDate, TollMiles, NonTollMiles, "
               "ExitOdometer)",
               legs);
        Insert("insert into TripStops (TripNumber, StopSequence, Jurisdiction, StopDate, Gallons)", stops);
    }

    // Each line's cells `columns` joined by spaces, from every part of the report.
    static std::vector<std::string> Lines(DV_Report& report, std::vector<unsigned> columns) {
        std::vector<std::string> lines;
        for (const DV_Report* part = &report; part != nullptr; part = part->next) {
            for (unsigned row = 0; row < part->GetRowCount(); ++row) {
                const auto cells = Cells(*part, row);
                std::string line;
                for (unsigned column : columns) {
                    if (column < cells.size()) line += (line.empty() ? "" : "|") + cells[column];
                }
                lines.push_back(line);
            }
        }
        return lines;
    }
};

TEST_P(ConflictReadsTest, TripConflictsAcrossManySlicesOfTrips) {
    static_assert(2 * kUnits > 2 * tripreads::kTripsEach && kUnits > 500);
    DV_Report report("TCN", 1);
    report.Generate();
    EXPECT_TRUE(report.success);
    EXPECT_EQ(Lines(report, {0, 1, 7, 12}),
              (std::vector<std::string>{"V007|A007|B007|Gap in odometer readings",
                                        "V300|A300||Trip contains negative distances",
                                        "V520|A520|B520|Date conflict",
                                        "V555|A555|B555|Odometer readings overlap",
                                        "V450|B450||Odometers don't match total distance"}));
    const auto gap = Cells(report, 0);
    EXPECT_EQ(std::vector<std::string>(gap.begin() + 2, gap.begin() + 4),
              (std::vector<std::string>{"1000.000000", "1150.000000"}));
    EXPECT_EQ(gap[6], "150.000000");
    EXPECT_EQ(gap[8], "1160.000000");

    // A few units, one without trips.
    Exec("update SelectionOptions set RestrictByUnits='Y' where SelectionCode='TCN'");
    Exec("insert into SelectedUnits (SelectionCode, UnitID) values ('TCN', 'V007'), ('TCN', 'V599'), "
         "('TCN', 'V600')");
    gDatabase.CommitWork();
    DV_Report few("TCN", 1);
    few.Generate();
    EXPECT_EQ(Lines(few, {1, 7, 12}), (std::vector<std::string>{"A007|B007|Gap in odometer readings"}));
}

// A unit's trips in their order (start date, then start odometer, then number) whether every unit is read or a few
// selected ones: two more trips of V100 start as B100 does, C100 and D100 at 1140 (written D100 first), so A100's
// next trip is C100.
TEST_P(ConflictReadsTest, NextTripAlikeWhicheverWayTheUnitsTripsAreRead) {
    Exec("insert into Trips (Number, UnitID, FleetID, StartDate, EndDate, StartOdometer) values "
         "('D100', 'V100', 'North', '2026-08-17 08:00:00', '2026-08-17 18:00:00', 1140), "
         "('C100', 'V100', 'North', '2026-08-17 08:00:00', '2026-08-17 18:00:00', 1140), "
         "('Z100', 'V100', 'North', null, null, 0)");
    Exec("insert into TripLegs (TripNumber, LegSequence, Jurisdiction, EnterDate, TollMiles, NonTollMiles, ExitOdometer) "
         "values ('D100', 1, 'IL', '2026-08-17 08:00:00', 0, 200, 1340), "
         "('C100', 1, 'IL', '2026-08-17 08:00:00', 0, 200, 1340), ('Z100', 1, 'IL', null, 0, 10, 10)");
    gDatabase.CommitWork();
    auto unitLines = [](DV_Report& report) {
        std::vector<std::string> lines;
        for (const std::string& line : Lines(report, {0, 1, 7, 12})) {
            if (line.rfind("V100|", 0) == 0) lines.push_back(line);
        }
        return lines;
    };
    DV_Report all("TCN", 1);
    all.Generate();
    const auto whole = unitLines(all);
    ASSERT_FALSE(whole.empty());
    EXPECT_EQ(whole.front(), "V100|A100|C100|Odometer readings overlap");

    Exec("update SelectionOptions set RestrictByUnits='Y' where SelectionCode='TCN'");
    Exec("insert into SelectedUnits (SelectionCode, UnitID) values ('TCN', 'V100'), ('TCN', 'V007')");
    gDatabase.CommitWork();
    DV_Report few("TCN", 1);
    few.Generate();
    EXPECT_EQ(unitLines(few), whole);
}

TEST_P(ConflictReadsTest, FuelConflictsAcrossManySlicesOfTrips) {
    DV_Report report("FCN", 1);
    report.Generate();
    EXPECT_TRUE(report.success);
    const auto lines = Lines(report, {0, 1, 2, 4});
    EXPECT_EQ(std::vector<std::string>(lines.begin() + 3, lines.end()),
              (std::vector<std::string>{" A590| V590|ZZ|15.000000", " B010| V010|OH|20.000000",
                                        " N400| V400|IL|30.000000", "", "Fuel purchases by trucks in invalid states",
                                        " A590| V590|ZZ|15.000000"}));

    Exec("update SelectionOptions set RestrictByUnits='Y' where SelectionCode='FCN'");
    Exec("insert into SelectedUnits (SelectionCode, UnitID) values ('FCN', 'V010'), ('FCN', 'V599'), "
         "('FCN', 'V600')");
    gDatabase.CommitWork();
    DV_Report few("FCN", 1);
    few.Generate();
    const auto some = Lines(few, {0, 2});
    ASSERT_EQ(some.size(), 6u);
    EXPECT_EQ(some[3], " B010|OH");
    EXPECT_EQ(some[5], "Fuel purchases by trucks in invalid states");
}

// Each asked-for trip's rows reach the reader once, and no other trip's, whether a slice is read as one range of
// the key (most trips between its ends asked for) or by naming its trips.
TEST_P(ConflictReadsTest, ReadsTheRowsOfTheTripsAskedForOnly) {
    auto name = [](char letter, int i) {
        char buffer[16];
        std::snprintf(buffer, sizeof buffer, "%c%03d", letter, i);
        return std::string(buffer);
    };
    std::vector<std::string> quarter, everyOther, everyThird;
    for (char letter : {'A', 'B'}) {
        for (int i = 0; i < kUnits; ++i) quarter.push_back(name(letter, i));
    }
    quarter.push_back("N400");
    for (int i = 0; i < kUnits; i += 2) everyOther.push_back(name('B', i));
    for (int i = 0; i < kUnits; i += 3) everyThird.push_back(name('B', i));
    everyOther.push_back("C599");
    everyThird.push_back("C599");
    const struct {
        const char* what;
        std::vector<std::string> numbers;
    } cases[] = {
        {"the quarter's trips, the ones outside it between them", quarter},
        {"every other trip of a slice", everyOther},
        {"every third trip of a slice", everyThird},
        {"a few trips far apart, twice over", {"B599", "A007", "A007", "P598", "B599"}},
        {"numbers of no trip beside one", {"A0070", "B6000", "A5", "B300"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::map<std::string, int> seen;  // legs by trip
        ASSERT_TRUE(tripreads::ReadByTrips(c.numbers, "SELECT TripLegs.TripNumber, TripLegs.LegSequence FROM TripLegs WHERE ",
                                         "TripLegs.TripNumber", " ORDER BY TripLegs.TripNumber, TripLegs.LegSequence",
                                         [&](const platform::sql::Statement& s) {
                                             std::string_view trip;
                                             ASSERT_TRUE(s.TryText(0, trip));
                                             ++seen[std::string(trip)];
                                         }));
        std::map<std::string, int> expected;
        for (const std::string& number : c.numbers) {
            if (number == "N400" || number.size() != 4) continue;  // no legs, or no trip
            expected[number] = number[0] == 'A' ? 2 : 1;
        }
        EXPECT_EQ(seen, expected);
    }
}

// Each asked-for row reaches the reader with its place in the list (twice when asked twice) and its own columns, and
// no other row, whether the numbers lie close together (one walk along the table) or far apart, across rows deleted
// between them; rows that fail the condition are left out. On a file only: the server has no row numbers.
TEST_P(ConflictReadsTest, ReadsTheRowsOfTheRowNumbersAskedForOnly) {
    if (IsPostgres()) GTEST_SKIP() << "row numbers are the file's";
    // The stops were written unit after unit (A then B of each), so their numbers follow no trip order.
    Exec("delete from TripStops where TripNumber like 'A1%' or TripNumber like 'B2%'");
    gDatabase.CommitWork();
    std::vector<std::int64_t> all;
    ASSERT_TRUE(tripreads::ReadRowNumbers("SELECT TripStops.rowid FROM TripStops", all));
    std::map<std::int64_t, std::string> stops;  // every row, by number
    ASSERT_TRUE(tripreads::ReadByRowNumbers(all, "TripStops", "TripStops.TripNumber, TripStops.StopSequence", "",
                                          [&](std::size_t i, const platform::sql::Statement& s) {
                                              std::string_view trip;
                                              std::int64_t number = 0, sequence = 0;
                                              ASSERT_TRUE(s.TryInt(0, number) && s.TryText(1, trip) &&
                                                          s.TryInt(2, sequence));
                                              EXPECT_EQ(number, all[i]);
                                              stops[number] = std::string(trip) + "/" + std::to_string(sequence);
                                          }));
    std::set<std::string> written;
    for (const auto& [number, stop] : stops) written.insert(stop);
    EXPECT_EQ(stops.size(), all.size());
    EXPECT_EQ(written.size(), 2u * kUnits - 200 + 6);
    for (const char* stop : {"A000/1", "B599/1", "N400/1", "A011/2", "C599/1", "A200/1", "B100/1"}) {
        EXPECT_TRUE(written.count(stop)) << stop;
    }
    for (const char* stop : {"A100/1", "A199/1", "B200/1", "B299/1"}) EXPECT_FALSE(written.count(stop)) << stop;

    auto pick = [&](std::size_t step) {
        std::vector<std::int64_t> rows;
        for (std::size_t i = 0; i < all.size(); i += step) rows.push_back(all[i]);
        return rows;
    };
    const struct {
        const char* what;
        std::vector<std::int64_t> rows;
        std::string filter;
    } cases[] = {
        {"every other row", pick(2), ""},
        {"every fiftieth row", pick(50), ""},
        {"a few far apart, one asked twice", {all[3], all[3], all[600], all.back()}, ""},
        {"numbers across deleted rows", {all[99], all[100], all[101], all[199], all[200]}, ""},
        {"numbers of no row beside rows", {0, all[10], all.back() + 5}, ""},
        {"only the purchases of more than 55", pick(1), "TripStops.Gallons > 55"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> seen;
        ASSERT_TRUE(tripreads::ReadByRowNumbers(c.rows, "TripStops", "TripStops.Gallons", c.filter,
                                              [&](std::size_t i, const platform::sql::Statement& s) {
                                                  std::int64_t number = 0;
                                                  ASSERT_TRUE(s.TryInt(0, number));
                                                  EXPECT_EQ(number, c.rows[i]);
                                                  seen.push_back(stops[number]);
                                              }));
        std::vector<std::string> expected;
        for (std::int64_t row : c.rows) {
            const auto found = stops.find(row);
            if (found == stops.end()) continue;
            const std::string& stop = found->second;
            // The B trips' first purchases are of 60 gallons; every other of 50 or less.
            if (!c.filter.empty() && !(stop[0] == 'B' && stop.substr(4) == "/1")) continue;
            expected.push_back(stop);
        }
        EXPECT_EQ(seen, expected);
    }
}

DERVANE_DB_TEST_SUITE(ConflictReadsTest);

} // namespace
