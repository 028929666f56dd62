// The rules that decide what the trip and fuel details, the conflict reports and the truck and trailer work
// tables list, on both engines, over the fixture quarters: the selected trips and legs, the conflict thresholds
// in the report's distance unit, the next trip outside the selection, the conversions and the part boundary.
#include "reports/DV_Report.h"
#include "reports/ReportFixture.h"

#include "foundation/db/DB_General.h"
#include "foundation/db/DB_Record.h"
#include "foundation/report/RPT_Style.h"
#include "platform/window/Application.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <string>
#include <tuple>
#include <vector>

using namespace reports::test;

namespace {

class DetailAndConflictRulesTest : public RulesTest {
protected:
    static std::string RowStyle(const RPT_Report& report, unsigned row) {
        const auto* style = report.GetRowStyle(row);
        return style == nullptr ? std::string() : style->GetName();
    }
    // (trip, other trip, reason) of every line of a TCN chain.
    static std::vector<std::tuple<std::string, std::string, std::string>> Conflicts(const DV_Report& first) {
        std::vector<std::tuple<std::string, std::string, std::string>> lines;
        for (const DV_Report* part = &first; part != nullptr; part = part->next) {
            for (unsigned row = 0; row < part->GetRowCount(); ++row) {
                const auto cells = Cells(*part, row);
                if (cells.size() == 13) lines.emplace_back(cells[1], cells[7], cells[12]);
            }
        }
        return lines;
    }
    static double Number(const std::string& cell) { return std::atof(cell.c_str()); }
};

using Conflict = std::tuple<std::string, std::string, std::string>;

// The unit's next trip decides a gap or an overlap by at least 0.1 between this trip's last odometer and its start.
TEST_P(DetailAndConflictRulesTest, TheNextTripsStartOdometerGivesAGapAnOverlapOrNothing) {
    SetQuarterOptions(*this, "TCN", 3, 2026, false);
    struct Case {
        const char* nextStart;  // C2's start odometer; C1 ends at 1250.05
        const char* reason;     // C1's line with C2, or none
    } cases[] = {{"1250.05", nullptr},
                 {"1250.1", nullptr},  // 0.05 beyond: within the tolerance
                 {"1253.05", "Gap in odometer readings"},
                 {"1247.05", "Odometer readings overlap"},
                 // Exactly 0.1 either way, however near the doubles hold it.
                 {"1250.15", "Gap in odometer readings"},
                 {"1249.95", "Odometer readings overlap"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.nextStart);
        Exec(std::string("update Trips set StartOdometer=") + c.nextStart + " where Number='C2'");
        DV_Report report("TCN", 1);
        report.Generate();
        ASSERT_TRUE(report.success);
        std::vector<Conflict> ofC1;
        for (const Conflict& line : Conflicts(report)) {
            if (std::get<0>(line) == "C1") ofC1.push_back(line);
        }
        if (c.reason == nullptr) {
            EXPECT_TRUE(ofC1.empty());
        } else {
            EXPECT_EQ(ofC1, (std::vector<Conflict>{{"C1", "C2", c.reason}}));
        }
    }
    // Of two trips that start at the same moment the one with the lower start odometer is the next one: C2X,
    // numbered after C2, starts where C1 ends, and C1 has no line.
    Exec("update Trips set StartOdometer=1253 where Number='C2'");
    Exec("insert into Trips (Number, UnitID, FleetID, StartDate, EndDate, StartOdometer) values "
         "('C2X', 'U6', 'North', '2026-07-06 08:00:00', '2026-07-06 08:00:00', 1250.05)");
    Exec("insert into TripLegs (TripNumber, LegSequence, Jurisdiction, EnterDate, TollMiles, NonTollMiles, "
         "ExitOdometer) values ('C2X', 1, 'OH', '2026-07-06 08:00:00', 0, 0, 1250.05)");
    {
        DV_Report report("TCN", 1);
        report.Generate();
        ASSERT_TRUE(report.success);
        for (const Conflict& line : Conflicts(report)) EXPECT_NE(std::get<0>(line), "C1");
    }
    // A next trip without legs is no trip of the report: C1 has no line with C2, which starts 2.95 beyond.
    Exec("delete from TripLegs where TripNumber in ('C2', 'C2X')");
    Exec("delete from Trips where Number='C2X'");
    DV_Report report("TCN", 1);
    report.Generate();
    ASSERT_TRUE(report.success);
    for (const Conflict& line : Conflicts(report)) EXPECT_NE(std::get<0>(line), "C1");
}

// The 0.1 tolerance applies in the report's distance unit: 0.08 miles is 0.129 kilometres.
TEST_P(DetailAndConflictRulesTest, TheOdometerToleranceIsInTheReportsDistanceUnit) {
    SetQuarterOptions(*this, "TCN", 3, 2026, false);
    struct Case {
        const char* units;
        const char* exit;  // C5 starts at 5000 and its one leg is 250 miles
        bool listed;
    } cases[] = {{"M", "5250.2", true}, {"M", "5250.08", false}, {"K", "5250.08", true}, {"K", "5250.05", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.units) + " " + c.exit);
        Options("TCN", std::string("DistUnitsReport='") + c.units + "'");
        Exec(std::string("update TripLegs set ExitOdometer=") + c.exit + " where TripNumber='C5'");
        DV_Report report("TCN", 1);
        report.Generate();
        int lines = 0;
        for (const Conflict& line : Conflicts(report)) {
            if (std::get<0>(line) != "C5") continue;
            ++lines;
            EXPECT_EQ(std::get<2>(line), "Odometers don't match total distance");
        }
        EXPECT_EQ(lines, c.listed ? 1 : 0);
    }
    // In kilometres the trip's columns are kilometres too.
    DV_Report report("TCN", 1);
    report.Generate();
    ASSERT_GT(report.GetRowCount(), 0u);
    EXPECT_EQ(Cells(report.ColumnHeadings(), 1).at(6), "KMs");
}

// A next trip or an overlapping trip outside the selection is not looked past: C1's next trip (C2) and the trip
// C3's end falls into (C4) are not selected, so only C3's negative leg is listed.
TEST_P(DetailAndConflictRulesTest, TripsOutsideTheSelectionAreNeitherNextTripsNorDateConflicts) {
    SetQuarterOptions(*this, "TCN", 3, 2026, false);
    Options("TCN", "RestrictByTrips='Y'");
    Exec("insert into SelectedTrips (SelectionCode, TripNumber) values ('TCN', 'C1'), ('TCN', 'C3')");
    DV_Report report("TCN", 1);
    report.Generate();
    EXPECT_TRUE(report.success);
    EXPECT_EQ(Conflicts(report), (std::vector<Conflict>{{"C3", "", "Trip contains negative distances"}}));

    // With C4 selected too, C3's end falls into it.
    Exec("insert into SelectedTrips (SelectionCode, TripNumber) values ('TCN', 'C4')");
    DV_Report withC4("TCN", 1);
    withC4.Generate();
    EXPECT_EQ(Conflicts(withC4), (std::vector<Conflict>{{"C3", "", "Trip contains negative distances"},
                                                        {"C3", "C4", "Date conflict"}}));

    // A negative non-toll distance is as negative as a toll one.
    Exec("update TripLegs set TollMiles=105, NonTollMiles=-5 where TripNumber='C3'");
    DV_Report nonToll("TCN", 1);
    nonToll.Generate();
    EXPECT_EQ(Conflicts(nonToll), Conflicts(withC4));
}

// Another trip of the unit is a date conflict when it starts before this trip's end and ends at that moment or
// later, whichever of the two is listed: C3 runs from 7/7 8:00 am to 7/8 6:00 pm, C4 is moved about on 7/8.
TEST_P(DetailAndConflictRulesTest, ATripUnderWayAtAnotherTripsEndIsADateConflict) {
    SetQuarterOptions(*this, "TCN", 3, 2026, false);
    const Conflict c3 = {"C3", "C4", "Date conflict"}, c4 = {"C4", "C3", "Date conflict"};
    struct Case {
        const char* c4Start;
        const char* c4End;
        std::vector<Conflict> lines;
    } cases[] = {{"2026-07-08 08:00:00", "2026-07-08 20:00:00", {c3}},
                 {"2026-07-08 08:00:00", "2026-07-08 18:00:00", {c3, c4}},  // both end at once: each under way
                 {"2026-07-08 08:00:00", "2026-07-08 17:59:00", {c4}},      // C4 is over before C3's end
                 {"2026-07-08 18:00:00", "2026-07-08 20:00:00", {}},        // C4 starts at C3's end
                 {"2026-07-08 17:59:00", "2026-07-08 20:00:00", {c3}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.c4Start) + " - " + c.c4End);
        Exec(std::string("update Trips set StartDate='") + c.c4Start + "', EndDate='" + c.c4End +
             "' where Number='C4'");
        DV_Report report("TCN", 1);
        report.Generate();
        std::vector<Conflict> dateConflicts;
        for (const Conflict& line : Conflicts(report)) {
            if (std::get<2>(line) == "Date conflict") dateConflicts.push_back(line);
        }
        EXPECT_EQ(dateConflicts, c.lines);
    }
}

// A trip's lines never straddle two parts, and a trip without lines after a full part starts no part of its own.
TEST_P(DetailAndConflictRulesTest, TripConflictsGoOnInAPartOnlyForATripWithLines) {
    // 16,000 trips of one leg each with a negative toll distance (one line each, their odometers agree and they
    // have no end date to follow), then one with a negative leg and odometers that disagree (two lines), then one
    // without a conflict.
    Exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 16000) "
         "INSERT INTO Trips (Number, UnitID, FleetID, StartDate, StartOdometer) "
         "SELECT 'N' || (100000 + n.i), t.UnitID, t.FleetID, t.StartDate, 0 FROM n, Trips t WHERE t.Number = 'T2'");
    Exec("insert into Trips (Number, UnitID, FleetID, StartDate, StartOdometer) values "
         "('P1', 'U2', 'North', '2026-05-01 08:00:00', 0), ('P2', 'U2', 'North', '2026-05-01 08:00:00', 0)");
    Exec("INSERT INTO TripLegs (TripNumber, LegSequence, Jurisdiction, EnterDate, TollMiles, NonTollMiles, "
         "ExitOdometer) SELECT Number, 1, 'OH', StartDate, -1, 0, -1 FROM Trips WHERE Number LIKE 'N%'");
    Exec("insert into TripLegs (TripNumber, LegSequence, Jurisdiction, EnterDate, TollMiles, NonTollMiles, "
         "ExitOdometer) values ('P1', 1, 'OH', '2026-05-01 08:00:00', -1, 0, 5), "
         "('P2', 1, 'OH', '2026-05-01 08:00:00', 0, 10, 10)");
    SetQuarterOptions(*this, "TCN", 4, 2025, false);
    Exec("update SelectionOptions set RestrictByDate='N', RestrictByTrips='Y', SortCode='TRP' "
         "where SelectionCode='TCN'");
    Exec("INSERT INTO SelectedTrips (SelectionCode, TripNumber) SELECT 'TCN', Number FROM Trips "
         "WHERE Number LIKE 'N%' OR Number LIKE 'P%'");
    DV_Report report("TCN", 1);
    report.Generate();
    EXPECT_TRUE(report.success);
    ASSERT_EQ(report.GetRowCount(), 16000u);
    ASSERT_NE(report.next, nullptr);
    const DV_Report& second = *report.next;
    EXPECT_EQ(second.next, nullptr);  // P2 has no lines and starts no third part
    ASSERT_EQ(second.GetRowCount(), 2u);
    EXPECT_EQ(Cells(second, 0)[1], "P1");
    EXPECT_EQ(Cells(second, 0)[12], "Trip contains negative distances");
    EXPECT_EQ(Cells(second, 1)[12], "Odometers don't match total distance");
    EXPECT_EQ(second.ColumnHeadings().GetRowCount(), 2u);
    ASSERT_NE(second.GetColumnStyle(12), nullptr);
    EXPECT_EQ(second.GetColumnStyle(12)->GetName(), "ColReason");

    // Without P1 the first part is full when P2 comes, and no second part is made.
    Exec("delete from SelectedTrips where SelectionCode='TCN' and TripNumber='P1'");
    report.DeleteNextParts();
    DV_Report full("TCN", 1);
    full.Generate();
    EXPECT_EQ(full.GetRowCount(), 16000u);
    EXPECT_EQ(full.next, nullptr);
}

// The purchases sort by their own date when the sort option names the legs' date, and the report still runs.
TEST_P(DetailAndConflictRulesTest, FuelConflictsSortedByDate) {
    SetQuarterOptions(*this, "FCN", 3, 2026, false);
    Options("FCN", "SortCode='DTE'");
    Exec("update TripStops set StopDate='2026-07-10 09:00:00' where TripNumber='C1' and Jurisdiction='ON'");
    DV_Report report("FCN", 1);
    report.Generate();
    EXPECT_TRUE(report.success);
    ASSERT_EQ(report.GetRowCount(), 9u);
    EXPECT_EQ(Cells(report, 3)[2], "NL");  // C2's purchase of July 6th before C1's, now of the 10th
    EXPECT_EQ(Cells(report, 4)[2], "ON");
    EXPECT_EQ(Cells(report, 5)[2], "ZZ");

    // A purchase without a date comes first on both engines (the server would put it last by itself).
    Exec("update TripStops set StopDate=NULL where TripNumber='C1' and Jurisdiction='ON'");
    DV_Report undated("FCN", 1);
    undated.Generate();
    EXPECT_TRUE(undated.success);
    ASSERT_EQ(undated.GetRowCount(), 9u);
    EXPECT_EQ(Cells(undated, 3)[2], "ON");
    EXPECT_EQ(Cells(undated, 4)[2], "NL");
    EXPECT_EQ(Cells(undated, 5)[2], "ZZ");
}

// The selected trips restrict the fuel conflicts: with C5 alone, its ZZ purchase in both sections and nothing else.
TEST_P(DetailAndConflictRulesTest, FuelConflictsListOnlyTheSelectedTrips) {
    SetQuarterOptions(*this, "FCN", 3, 2026, false);
    Options("FCN", "RestrictByTrips='Y'");
    Exec("insert into SelectedTrips (SelectionCode, TripNumber) values ('FCN', 'C5')");
    DV_Report report("FCN", 1);
    report.Generate();
    EXPECT_TRUE(report.success);
    std::vector<std::string> purchases;
    for (unsigned row = 0; row < report.GetRowCount(); ++row) {
        const auto cells = Cells(report, row);
        if (cells.size() == 5) purchases.push_back(cells[0] + " " + cells[2]);
    }
    EXPECT_EQ(purchases, (std::vector<std::string>{" C5 ZZ", " C5 ZZ"}));
}

TEST_P(DetailAndConflictRulesTest, FuelDetailsConvertVolumesAndCostsAndListNothingWithoutStops) {
    SetQuarterOptions(*this, "FDT", 2, 2026, true);

    // Canadian dollars without any conversion rate: a rate of 1, costs unchanged.
    Exec("delete from ConversionRates");
    Options("FDT", "CurrencyUnitsRpt='CDN'");
    {
        DV_Report report("FDT", 1);
        report.Generate();
        ASSERT_GT(report.GetRowCount(), 0u);
        EXPECT_EQ(Cells(report, 0)[8], "90.000000");
        EXPECT_EQ(Cells(report, 0)[9], "3.000000");
    }

    // Litres, and a unit whose fuel type is none of the five: its purchases add no volume and have no price.
    Options("FDT", "CurrencyUnitsRpt='US', FuelUnitsReport='L'");
    Exec("update Units set FuelType='Kerosene' where ID='U2'");
    {
        DV_Report report("FDT", 1);
        report.Generate();
        ASSERT_EQ(report.GetRowCount(), 7u);
        EXPECT_NEAR(Number(Cells(report, 0)[7]), 30 * 3.7854118, 1e-6);
        EXPECT_NEAR(Number(Cells(report, 0)[9]), 90 / (30 * 3.7854118), 1e-6);
        bool sawU2 = false;
        for (unsigned row = 0; row + 1 < report.GetRowCount(); ++row) {
            const auto cells = Cells(report, row);
            if (cells[2] != "U2") continue;
            sawU2 = true;
            EXPECT_EQ(cells[7], "0.000000");
            EXPECT_EQ(cells[9], "");
        }
        EXPECT_TRUE(sawU2);
        const auto total = Cells(report, 6);
        EXPECT_EQ(total[0], "Total");
        EXPECT_NEAR(Number(total[7]), 87 * 3.7854118, 1e-6);  // 187 gallons less U2's 100
        EXPECT_EQ(Cells(report.ColumnHeadings(), 1).at(9), "Liters");
    }

    // A quarter without stops: the headings and no line, not even a total.
    SetQuarterOptions(*this, "FDT", 4, 2026, false);
    DV_Report none("FDT", 1);
    none.Generate();
    EXPECT_EQ(none.GetRowCount(), 0u);
    EXPECT_EQ(none.ColumnHeadings().GetRowCount(), 2u);
}

TEST_P(DetailAndConflictRulesTest, TripDetailsInKilometresAndInTheFirstSelectedJurisdiction) {
    SetQuarterOptions(*this, "TDT", 2, 2026, true);
    Options("TDT", "DistUnitsReport='K', SortCode='TRP'");
    {
        DV_Report report("TDT", 1);
        report.Generate();
        const auto heading = Cells(report.ColumnHeadings(), 1);
        EXPECT_EQ(std::vector<std::string>(heading.end() - 4, heading.end()),
                  (std::vector<std::string>{"KMs", "KMs", "KMs", "KMs"}));
        const auto first = Cells(report, 0);  // T1's Ohio leg: 10 toll and 90 non-toll miles
        EXPECT_EQ(first[0], " T1");
        EXPECT_NEAR(Number(first[8]), 10 * 1.609344, 1e-6);
        EXPECT_NEAR(Number(first[10]), 100 * 1.609344, 1e-6);
        EXPECT_NEAR(Number(Cells(report, 2)[11]), 350 * 1.609344, 1e-6);  // T1's distance so far, after three legs
    }

    // Only the first selected jurisdiction's legs (the selection page stores one; a second row is not read).
    Options("TDT", "DistUnitsReport='M', RestrictByJuris='Y'");
    Exec("insert into SelectedStates (SelectionCode, Jurisdiction) values ('TDT', 'PA'), ('TDT', 'OH')");
    DV_Report report("TDT", 1);
    report.Generate();
    std::multiset<std::string> jurisdictions;
    for (unsigned row = 0; row + 1 < report.GetRowCount(); ++row) jurisdictions.insert(Cells(report, row)[6]);
    // Which row an engine returns first is its own: PA's leg (T3's) or OH's three (T1 twice, T2), never both.
    EXPECT_TRUE(jurisdictions == std::multiset<std::string>{"PA"} ||
                jurisdictions == (std::multiset<std::string>{"OH", "OH", "OH"}))
        << ::testing::PrintToString(jurisdictions);
    EXPECT_EQ(Cells(report, report.GetRowCount() - 1)[0], "Total");
}

// A part of the trip details holds 15,100 lines: a trip of exactly that many legs fills the first part, and the
// total line alone goes on in a second part with its own headings and columns.
TEST_P(DetailAndConflictRulesTest, TheTotalOfAFullTripDetailsPartGoesOnInTheNextPart) {
    Exec("insert into Trips (Number, UnitID, FleetID, StartDate, EndDate) values "
         "('BIG', 'U1', 'North', '2026-10-05 08:00:00', '2026-10-20 08:00:00')");
    Exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 15100) "
         "INSERT INTO TripLegs (TripNumber, LegSequence, Jurisdiction, EnterDate, TollMiles, NonTollMiles) "
         "SELECT 'BIG', n.i, 'OH', t.StartDate, 0, 1 FROM n, Trips t WHERE t.Number = 'BIG'");
    SetQuarterOptions(*this, "TDT", 4, 2026, false);
    Options("TDT", "SortCode='TRP'");
    DV_Report report("TDT", 1);
    report.Generate();
    ASSERT_EQ(report.GetRowCount(), 15100u);
    EXPECT_EQ(Cells(report, 0)[0], " BIG");
    EXPECT_EQ(Number(Cells(report, 15099)[11]), 15100);
    ASSERT_NE(report.next, nullptr);
    const DV_Report& second = *report.next;
    EXPECT_EQ(second.next, nullptr);
    ASSERT_EQ(second.GetRowCount(), 1u);
    EXPECT_EQ(Cells(second, 0)[0], "Total");
    EXPECT_EQ(Number(Cells(second, 0)[10]), 15100);
    EXPECT_EQ(RowStyle(second, 0), "Total");
    EXPECT_EQ(second.ColumnHeadings().GetRowCount(), 2u);
    ASSERT_NE(second.GetColumnStyle(0), nullptr);
    EXPECT_EQ(second.GetColumnStyle(0)->GetName(), "ColTrip");
    EXPECT_EQ(second.title, "Trip Details 2");
    report.DeleteNextParts();
}

// JTR's distances follow the trip selection; its fuel counts every stop of the unit's trips in the range.
TEST_P(DetailAndConflictRulesTest, TruckDistancesOfTheSelectedTripsWithTheFuelOfAllTheUnitsTrips) {
    SetQuarterOptions(*this, "JTR", 3, 2026, false);
    Options("JTR", "RestrictByTrips='Y'");
    Exec("insert into SelectedTrips (SelectionCode, TripNumber) values ('JTR', 'C1')");
    Exec("insert into TripStops (TripNumber, StopSequence, Jurisdiction, StopDate, Gallons, Taxable) values "
         "('C2', 2, 'OH', '2026-07-06 10:00:00', 12, 'N')");
    DV_Report report("JTR", 1);
    ASSERT_TRUE(report.FillTruckDistances());
    ASSERT_TRUE(report.FillTruckGallons());
    EXPECT_EQ(DBCountRows("TempTripFuelDist"), 2);  // C1's Ohio and Pennsylvania legs only
    DB_Record oh("TempTripFuelDist", "*", "UnitID='U6' and Jurisdiction='OH'");
    ASSERT_TRUE(oh.Read());
    double value = 0;
    oh.GetDouble("NonTollMiles", value);
    EXPECT_EQ(value, 100);  // not C2's, C3's or C4's Ohio legs
    oh.GetDouble("Gallons", value);
    EXPECT_EQ(value, 42);  // C1's 30 and C2's 12
    oh.GetDouble("TaxableGallons", value);
    EXPECT_EQ(value, 30);  // C2's stop is not taxable
    EXPECT_EQ(DBCountRows("TempTripFuelDist", "UnitID='U6' and Jurisdiction='PA' and Gallons is null"), 1);
}

// JTL without a trailer restriction joins the trailers: a trip whose trailer no Trailers row has is left out.
TEST_P(DetailAndConflictRulesTest, TrailerDistancesLeaveOutTripsOfUnknownTrailers) {
    SetQuarterOptions(*this, "JTL", 3, 2026, false);
    Exec("update Trips set Trailer='TR9' where Number='C5'");
    DV_Report report("JTL", 1);
    ASSERT_TRUE(report.FillTrailerDistances());
    EXPECT_EQ(DBCountRows("TempTripFuelDist", "UnitID in ('TR2', 'TR9')"), 0);
    EXPECT_GT(DBCountRows("TempTripFuelDist", "UnitID='TR1'"), 0);
    DB_Query oh("TempTripFuelDist", "SUM(NonTollMiles)");
    oh.SetWhere("Jurisdiction='OH'");
    ASSERT_TRUE(oh.RunSelect());
    ASSERT_TRUE(oh.FetchNext());
    double miles = 0;
    oh.GetDouble(0, miles);
    EXPECT_EQ(miles, 150);  // C1's 100 and C4's 50, not C5's 250
}

DERVANE_DB_TEST_SUITE(DetailAndConflictRulesTest);

} // namespace
