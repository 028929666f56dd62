// A quarter with each trip and fuel fault put in once, beside clean trips that come as near each rule's limit as
// they may, through the program's main window on both engines: the trip conflicts and the fuel purchase
// conflicts list each fault once, under its trip and unit, and no clean trip; the trips of the quarter before are
// not looked at.
#include "app/quarter/QuarterProgram.h"

#include "foundation/db/DBTrace.h"
#include "foundation/db/DB_General.h"
#include "foundation/db/DB_Query.h"
#include "foundation/report/RPT_Report.h"
#include "testsupport/TestDatabase.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using namespace quarter;
using testsupport::Engine;

namespace {

bool Run(const std::string& sql) {
    DB_Query q;
    q.SetStatement(sql);
    return q.RunStatement() && DBSqlCode() >= 0;
}

struct Leg {
    const char* jurisdiction;
    double toll, nonToll, exit;
};

struct Trip {
    const char* number;
    const char* unit;
    const char* start;
    const char* end;
    double startOdometer;
    std::vector<Leg> legs;
};

struct Purchase {
    const char* trip;
    int sequence;
    const char* jurisdiction;
    const char* date;
    double gallons;
    const char* taxable;
};

// Third quarter of 2026. Unit T1 drives three clean trips: the first's odometers 0.05 beyond its distance, the
// second starting 0.05 beyond the first's end at the very moment the first ends, through Quebec under its new code.
const std::vector<Trip> kTrips = {
    {"A1", "T1", "2026-07-01 08:00:00", "2026-07-01 18:00:00", 1000,
     {{"IL", 0, 100, 1100}, {"IN", 0, 150, 1250.05}}},
    {"A2", "T1", "2026-07-01 18:00:00", "2026-07-02 06:00:00", 1250.1, {{"QC", 0, 300, 1550.1}}},
    {"A3", "T1", "2026-07-03 08:00:00", "2026-07-03 20:00:00", 1550.1,
     {{"ON", 0, 200, 1750.1}, {"PQ", 0, 50, 1800.1}}},
    // A negative toll distance whose odometers still agree with the trip's distance.
    {"N1", "T2", "2026-07-04 08:00:00", "2026-07-04 20:00:00", 1000,
     {{"IL", 0, 100, 1100}, {"IN", -5, 50, 1145}}},
    // Odometers 0.1 beyond the distance: the least difference that is a conflict.
    {"M1", "T3", "2026-07-05 08:00:00", "2026-07-05 20:00:00", 2000, {{"IL", 0, 250, 2250.1}}},
    // The next trip starts 3 below this one's end.
    {"O1", "T4", "2026-07-05 08:00:00", "2026-07-06 08:00:00", 3000, {{"IL", 0, 300, 3300}}},
    {"O2", "T4", "2026-07-08 08:00:00", "2026-07-09 08:00:00", 3297, {{"IL", 0, 100, 3397}}},
    // The next trip starts 3 beyond this one's end.
    {"G1", "T5", "2026-07-10 08:00:00", "2026-07-11 08:00:00", 4000, {{"IL", 0, 200, 4200}}},
    {"G2", "T5", "2026-07-12 08:00:00", "2026-07-13 08:00:00", 4203, {{"IL", 0, 100, 4303}}},
    // The second trip starts before the first ends.
    {"D1", "T6", "2026-07-15 08:00:00", "2026-07-17 08:00:00", 5000, {{"IL", 0, 500, 5500}}},
    {"D2", "T6", "2026-07-16 08:00:00", "2026-07-18 08:00:00", 5500, {{"IL", 0, 200, 5700}}},
    // The quarter before, with a fault of every kind, never looked at.
    {"Q1", "T2", "2026-06-20 08:00:00", "2026-06-21 08:00:00", 0, {{"IL", -5, 100, 90}}},
};

const std::vector<Purchase> kPurchases = {
    {"A1", 1, "IN", "2026-07-01 18:00:00", 80, "Y"},  // at the trip's last moment, where it drives
    {"A2", 1, "PQ", "2026-07-01 20:00:00", 60, "Y"},  // Quebec under its old code, the leg under its new
    {"A3", 1, "QC", "2026-07-03 12:00:00", 40, "Y"},  // and the other way round
    {"A3", 2, "OH", "2026-07-03 14:00:00", 50, "y"},  // no leg in Ohio
    {"A3", 3, "MI", "2026-07-03 15:00:00", 0, "Y"},   // nothing bought
    {"G1", 1, "ZZ", "2026-07-10 12:00:00", 25, "N"},  // a code no jurisdiction has
    {"Q1", 1, "OH", "2026-06-20 12:00:00", 30, "Y"},  // the quarter before
};

std::string Number(double value) {
    std::ostringstream text;
    text.precision(15);
    text << value;
    return text.str();
}

bool Seed() {
    if (!Run("insert into Company (Name, Address1, City, Jurisdiction, ZipCode) values "
             "('Prairie Freight', '1 Main St', 'Springfield', 'IL', '62701')"))
        return false;
    for (const char* unit : {"T1", "T2", "T3", "T4", "T5", "T6"}) {
        if (!Run(std::string("insert into Units (ID) values ('") + unit + "')"))
            return false;
    }
    for (const Trip& trip : kTrips) {
        if (!Run(std::string("insert into Trips (Number, UnitID, StartDate, EndDate, StartOdometer) values ('") +
                 trip.number + "', '" + trip.unit + "', '" + trip.start + "', '" + trip.end + "', " +
                 Number(trip.startOdometer) + ")"))
            return false;
        int sequence = 0;
        for (const Leg& leg : trip.legs) {
            if (!Run(std::string("insert into TripLegs (TripNumber, LegSequence, Jurisdiction, EnterDate, "
                                 "ExitOdometer, TollMiles, NonTollMiles) values ('") +
                     trip.number + "', " + std::to_string(++sequence) + ", '" + leg.jurisdiction + "', '" +
                     trip.start + "', " + Number(leg.exit) + ", " + Number(leg.toll) + ", " + Number(leg.nonToll) +
                     ")"))
                return false;
        }
    }
    for (const Purchase& p : kPurchases) {
        if (!Run(std::string("insert into TripStops (TripNumber, StopSequence, Jurisdiction, StopDate, Gallons, "
                             "Taxable) values ('") +
                 p.trip + "', " + std::to_string(p.sequence) + ", '" + p.jurisdiction + "', '" + p.date + "', " +
                 Number(p.gallons) + ", '" + p.taxable + "')"))
            return false;
    }
    return gDatabase.CommitWork();
}

std::string Trimmed(const std::string& text) {
    const auto first = text.find_first_not_of(' ');
    const auto last = text.find_last_not_of(' ');
    return first == std::string::npos ? "" : text.substr(first, last - first + 1);
}

// The body lines of a report, their cells trimmed and joined by "|"; lines of one cell (titles) as they are.
std::vector<std::string> Lines(const RPT_Report* report) {
    std::vector<std::string> lines;
    for (unsigned row = 0; report != nullptr && row < report->GetRowCount(); ++row) {
        std::string line;
        const auto cells = ReportCells(*report, row);
        for (std::size_t i = 0; i < cells.size(); ++i)
            line += (i == 0 ? "" : "|") + Trimmed(cells[i]);
        if (!line.empty())
            lines.push_back(line);
    }
    return lines;
}

class QuarterConflictsTest : public ::testing::TestWithParam<Engine> {};

TEST_P(QuarterConflictsTest, EachPlantedFaultIsListedOnceAndNoCleanTrip) {
    if (GetParam() == Engine::PostgreSQL)
        setenv("PGPASSWORD", Env("DERVANE_PG_PASSWORD").c_str(), 1);
    const fs::path root = fs::temp_directory_path() / ("dervane-conflicts-" + std::to_string(getpid()) + "-" +
                                                      testsupport::EngineName(GetParam()));
    fs::remove_all(root);
    testsupport::TestDatabase database(GetParam());
    if (database.ClusterMissing())
        GTEST_SKIP() << database.Problem();
    ASSERT_TRUE(database.Ready()) << database.Problem();
    WriteSettings(root, database.SettingsKeys(), false);
    {
        Program program(root);
        ASSERT_TRUE(program.Ok()) << program.Problem();
        ASSERT_TRUE(Seed());

        const std::vector<std::string> trips = Lines(program.Report("Trip Conflicts", 3, 2026));
        const std::vector<std::string> expectedTrips = {
            "T2|N1|1000.000000|1145.000000|2026-07-04 08:00:00 am|2026-07-04 08:00:00 pm|145.000000||||||"
            "Trip contains negative distances",
            "T3|M1|2000.000000|2250.100000|2026-07-05 08:00:00 am|2026-07-05 08:00:00 pm|250.000000||||||"
            "Odometers don't match total distance",
            "T4|O1|3000.000000|3300.000000|2026-07-05 08:00:00 am|2026-07-06 08:00:00 am|300.000000|"
            "O2|3297.000000|3397.000000|2026-07-08 08:00:00 am|2026-07-09 08:00:00 am|"
            "Odometer readings overlap",
            "T5|G1|4000.000000|4200.000000|2026-07-10 08:00:00 am|2026-07-11 08:00:00 am|200.000000|"
            "G2|4203.000000|4303.000000|2026-07-12 08:00:00 am|2026-07-13 08:00:00 am|"
            "Gap in odometer readings",
            "T6|D1|5000.000000|5500.000000|2026-07-15 08:00:00 am|2026-07-17 08:00:00 am|500.000000|"
            "D2|5500.000000|5700.000000|2026-07-16 08:00:00 am|2026-07-18 08:00:00 am|"
            "Date conflict",
        };
        EXPECT_EQ(trips, expectedTrips) << program.BoxTexts();

        const std::vector<std::string> fuel = Lines(program.Report("Fuel Purchase Conflicts", 3, 2026));
        const std::vector<std::string> expectedFuel = {
            "Fuel purchases by trucks in jurisdictions",
            "|where the truck has no Miles",
            "A3|T1|OH|50.000000|50.000000",
            "G1|T5|ZZ|0.000000|25.000000",
            "Fuel purchases by trucks in invalid states",
            "G1|T5|ZZ|0.000000|25.000000",
        };
        EXPECT_EQ(fuel, expectedFuel) << program.BoxTexts();
        program.CloseAll();
    }
    unsetenv("PGPASSWORD");
    std::error_code ec;
    fs::remove_all(root, ec);
}

INSTANTIATE_TEST_SUITE_P(Engines, QuarterConflictsTest, ::testing::Values(Engine::SQLite, Engine::PostgreSQL),
                         [](const ::testing::TestParamInfo<Engine>& info) {
                             return testsupport::EngineName(info.param);
                         });

} // namespace
