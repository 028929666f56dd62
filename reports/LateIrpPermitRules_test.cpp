// The late data, IRP and trip permits reports at the rules that pick their rows: whose date decides (a leg's or
// purchase's own, or the trip's start), which selections apply, the units the figures are shown in, and the
// order of the lines. On both engines, over a small fixture of two units in two fleets.
#include "reports/DV_Report.h"
#include "reports/ReportFixture.h"
#include "reports/ReportTexts.h"

#include "foundation/db/DB_General.h"
#include "foundation/report/RPT_Style.h"
#include "platform/os/MessageBox.h"
#include "platform/sql/FaultInjection.h"
#include "platform/window/Application.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

using namespace reports::test;

namespace {

// A report's rows, their cells joined by "|", with the cell at `dropped` left out (the date cells, whose display
// form other tests pin).
std::vector<std::string> RowsWithout(const RPT_Report& report, unsigned dropped) {
    std::vector<std::string> rows;
    for (unsigned row = 0; row < report.GetRowCount(); ++row) {
        const std::vector<std::string> cells = Cells(report, row);
        std::string text;
        bool first = true;
        for (unsigned cell = 0; cell < cells.size(); ++cell) {
            if (cell == dropped) continue;
            if (!first) text += '|';
            text += cells[cell];
            first = false;
        }
        rows.push_back(text);
    }
    return rows;
}

std::vector<std::string> Rows(const RPT_Report& report) {
    std::vector<std::string> rows;
    for (unsigned row = 0; row < report.GetRowCount(); ++row) rows.push_back(*report.GetRowText(row));
    return rows;
}

// The IRP rows without the summary lines of jurisdictions that have no distance.
std::vector<std::string> IrpRows(const RPT_Report& report) {
    std::vector<std::string> rows;
    for (const std::string& text : Rows(report)) {
        if (text.find("\t0.00\t0.0000") == std::string::npos) rows.push_back(text);
    }
    return rows;
}

class LateIrpPermitRulesTest : public testsupport::DbTest {
protected:
    static void SetUpTestSuite() { platform::Application::Ensure(); }
    void SetUp() override {
        DbTest::SetUp();
        if (IsSkipped()) return;
        // U1 belongs to North, U2 to South; U2's trip S1 was driven for North.
        Exec("insert into Fleets (FleetName) values ('North'), ('South')");
        Exec("insert into Units (ID, FleetID, FuelType, GWeight, CGWeight, AxleCount) values "
             "('U1', 'North', 'Diesel', 80000, 80000, 3), ('U2', 'South', 'Diesel', 80000, 80000, 3)");
    }
    void Options(const std::string& code, const std::string& assignments) {
        Exec("update SelectionOptions set " + assignments + " where SelectionCode='" + code + "'");
    }
    platform::ScriptedBoxes boxes;
};

// LAT takes a leg by its own enter date and a purchase by its stop date, whatever the trip's dates, the whole last
// day of the quarter included; it lists every unit's rows although the report selects a fleet, a unit and a trip.
TEST_P(LateIrpPermitRulesTest, LateDataTakesRowsByTheirOwnDatesAndIgnoresTheSelection) {
    Exec("insert into Trips (Number, UnitID, FleetID, StartDate, EndDate) values "
         "('L1', 'U1', 'North', '2010-12-30 08:00:00', '2011-04-01 10:00:00'), "
         "('L2', 'U2', 'South', '2011-03-31 08:00:00', '2011-03-31 18:00:00')");
    Exec("insert into TripLegs (TripNumber, LegSequence, Jurisdiction, EnterDate, TollMiles, NonTollMiles) values "
         "('L1', 1, 'OH', '2010-12-31 23:00:00', 0, 1), ('L1', 2, 'PA', '2011-01-01 00:00:00', 4, 6), "
         "('L1', 3, 'NY', '2011-04-01 00:00:00', 0, 2), ('L2', 1, 'KY', '2011-03-31 10:00:00', 0, 5)");
    Exec("insert into TripStops (TripNumber, StopSequence, Jurisdiction, StopDate, Gallons) values "
         "('L1', 1, 'IN', '2011-03-31 23:59:30', 7), ('L1', 2, 'OH', '2010-12-31 23:30:00', 3)");
    SetQuarterOptions(*this, "LAT", 1, 2011, true);
    Options("LAT", "RestrictByUnits='Y', RestrictByTrips='Y'");
    Exec("insert into SelectedUnits (SelectionCode, UnitID) values ('LAT', 'U1')");
    Exec("insert into SelectedTrips (SelectionCode, TripNumber) values ('LAT', 'L1')");
    DV_Report report("LAT", 1);
    report.GenerateLAT(false, true, false);
    const std::vector<std::string> rows = Rows(report);
    ASSERT_EQ(rows.size(), 6u);
    EXPECT_EQ((std::vector<std::string>(rows.begin(), rows.begin() + 3)),
              (std::vector<std::string>{"", reports::Text(327), reports::Text(338)}));
    const std::vector<std::string> lines = RowsWithout(report, 2);
    EXPECT_EQ((std::vector<std::string>(lines.begin() + 3, lines.end())),
              (std::vector<std::string>{" L1| U1|PA|10", " L2| U2|KY|5", " L1| U1|IN||7"}));
    EXPECT_EQ(Cells(report, 3).at(2).rfind("2011-01-01", 0), 0u);
    EXPECT_EQ(Cells(report, 5).at(2).rfind("2011-03-31", 0), 0u);
}

// IRP in kilometres: the heading names KMs, every distance is converted, the shares stay as in miles, and legs
// outside the range count nowhere.
TEST_P(LateIrpPermitRulesTest, IrpShowsKilometresWithTheSharesOfMiles) {
    Exec("insert into Trips (Number, UnitID, FleetID, StartDate, EndDate) values "
         "('K1', 'U1', 'North', '2011-04-05 08:00:00', '2011-04-06 18:00:00'), "
         "('K2', 'U1', 'North', '2011-07-01 08:00:00', '2011-07-01 18:00:00')");
    Exec("insert into TripLegs (TripNumber, LegSequence, Jurisdiction, EnterDate, TollMiles, NonTollMiles) values "
         "('K1', 1, 'OH', '2011-04-05 08:00:00', 20, 80), ('K1', 2, 'PA', '2011-04-05 12:00:00', 0, 300), "
         "('K2', 1, 'OH', '2011-07-01 08:00:00', 0, 500)");
    SetQuarterOptions(*this, "IRP", 2, 2011, false);
    Options("IRP", "DistUnitsReport='K'");
    struct Case {
        const char* what;
        const char* options;
        std::vector<std::string> rows;
    } cases[] = {
        {"the unit", "RestrictByUnits='Y'",
         {"", "Unit: U1\t\t\t", "OH\t160.93\t25.0000", "PA\t482.80\t75.0000", "Total\t643.74\t100.00\t"}},
        {"the company", "RestrictByUnits='N'",
         {"", "Entire company \t\t", "OH\t160.93\t25.0000", "PA\t482.80\t75.0000", "Total\t643.74\t100.00\t", "",
          "Unit: U1\t\t", "OH\t160.93\t25.0000", "PA\t482.80\t75.0000", "Total\t643.74\t"}},
    };
    Exec("insert into SelectedUnits (SelectionCode, UnitID) values ('IRP', 'U1')");
    for (const Case& c : cases) {
        Options("IRP", c.options);
        DV_Report report("IRP", 1);
        report.Generate();
        EXPECT_EQ(IrpRows(report), c.rows) << c.what;
        EXPECT_EQ(Rows(report.ColumnHeadings()), (std::vector<std::string>{"\tDistance", "State\tKMs\t % of Total"}))
            << c.what;
    }
}

// IRP's fleets take a trip by the fleet it was driven for, not by its unit's fleet; the selected trips restrict the
// summary and the detail alike; with a page per unit every unit of a fleet's detail starts a page, the fleet's
// heading does not.
TEST_P(LateIrpPermitRulesTest, IrpFleetsTakeTripsByTheirFleetAndOnlyTheSelectedTrips) {
    Exec("insert into Trips (Number, UnitID, FleetID, StartDate, EndDate) values "
         "('N1', 'U1', 'North', '2011-04-05 08:00:00', '2011-04-05 18:00:00'), "
         "('S1', 'U2', 'North', '2011-04-06 08:00:00', '2011-04-06 18:00:00'), "
         "('S2', 'U2', 'South', '2011-04-07 08:00:00', '2011-04-07 18:00:00'), "
         "('S3', 'U2', 'South', '2011-04-08 08:00:00', '2011-04-08 18:00:00')");
    Exec("insert into TripLegs (TripNumber, LegSequence, Jurisdiction, EnterDate, TollMiles, NonTollMiles) values "
         "('N1', 1, 'OH', '2011-04-05 08:00:00', 0, 300), ('S1', 1, 'PA', '2011-04-06 08:00:00', 0, 100), "
         "('S2', 1, 'KY', '2011-04-07 08:00:00', 0, 40), ('S3', 1, 'KY', '2011-04-08 08:00:00', 0, 1000)");
    SetQuarterOptions(*this, "IRP", 2, 2011, false);
    Options("IRP", "RestrictByFleets='Y', RestrictByTrips='Y', UnitPageBreak='Y'");
    Exec("insert into SelectedFleets (SelectionCode, FleetID, MainFleet) values ('IRP', 'North', 'Y'), "
         "('IRP', 'South', 'N')");
    Exec("insert into SelectedTrips (SelectionCode, TripNumber) values ('IRP', 'N1'), ('IRP', 'S1'), "
         "('IRP', 'S2')");
    DV_Report report("IRP", 1);
    report.Generate();
    const std::vector<std::string> expected{
        "", "Fleet: North\t\t", "OH\t300.00\t75.0000", "PA\t100.00\t25.0000", "Total\t400.00\t100.00\t",
        "", "Unit: U1\t\t", "OH\t300.00\t100.0000", "Total\t300.00\t",
        "", "Unit: U2\t\t", "PA\t100.00\t100.0000", "Total\t100.00\t",
        "", "Fleet: South\t\t", "KY\t40.00\t100.0000", "Total\t40.00\t100.00\t",
        "", "Unit: U2\t\t", "KY\t40.00\t100.0000", "Total\t40.00\t"};
    EXPECT_EQ(IrpRows(report), expected);
    EXPECT_EQ(*report.Title().GetRowText(report.Title().GetRowCount() - 1), "Report for selected fleets.");
    std::vector<std::string> atBreaks;
    for (unsigned i = 0; i < report.GetPageBreakCount(); ++i) {
        const std::int32_t at = report.GetPageBreak(i);
        ASSERT_GE(at, 0);
        ASSERT_LT(static_cast<unsigned>(at) + 1, report.GetRowCount());
        EXPECT_EQ(*report.GetRowText(static_cast<unsigned>(at)), "");
        atBreaks.push_back(*report.GetRowText(static_cast<unsigned>(at) + 1));
    }
    EXPECT_EQ(atBreaks, (std::vector<std::string>{"Unit: U1\t\t", "Unit: U2\t\t", "Unit: U2\t\t"}));
}

// TPM takes the legs of the trips that start in the range (a permit entered after the range's end too, none of a
// trip that started before it), of the selected units only, in the order the sort option names, and writes the
// cost as stored.
TEST_P(LateIrpPermitRulesTest, PermitsFollowTheTripsStartTheSelectionAndTheSortOrder) {
    Exec("insert into Trips (Number, UnitID, FleetID, StartDate, EndDate) values "
         "('P0', 'U1', 'North', '2011-03-31 20:00:00', '2011-04-01 10:00:00'), "
         "('P2', 'U1', 'North', '2011-06-30 20:00:00', '2011-07-01 10:00:00'), "
         "('P1', 'U1', 'North', '2011-05-02 08:00:00', '2011-05-02 18:00:00'), "
         "('P4', 'U1', 'North', '2011-05-04 08:00:00', '2011-05-04 18:00:00'), "
         "('P3', 'U2', 'South', '2011-05-03 08:00:00', '2011-05-03 18:00:00')");
    Exec("insert into TripLegs (TripNumber, LegSequence, Jurisdiction, EnterDate, PermitNumber, PermitCost) values "
         "('P0', 1, 'OH', '2011-04-01 08:00:00', 'OLD', 1), ('P2', 1, 'AZ', '2011-07-01 02:00:00', 'LATE', 12.5), "
         "('P1', 1, 'OH', '2011-05-02 08:00:00', 'B-1', 0), ('P1', 2, 'PA', '2011-05-02 12:00:00', '', 9), "
         "('P4', 1, 'KY', '2011-05-04 12:00:00', 'A-1', 7.25), "
         "('P3', 1, 'IN', '2011-05-03 08:00:00', 'U2-1', 3)");
    struct Case {
        const char* sort;
        const char* units;
        std::vector<std::string> rows;  // without the date cell
    } cases[] = {
        {"TRP", "N",
         {"P1|U1|OH|B-1|0.000000", "P2|U1|AZ|LATE|12.500000", "P3|U2|IN|U2-1|3.000000", "P4|U1|KY|A-1|7.250000"}},
        {"JUR", "N",
         {"P2|U1|AZ|LATE|12.500000", "P3|U2|IN|U2-1|3.000000", "P4|U1|KY|A-1|7.250000", "P1|U1|OH|B-1|0.000000"}},
        {"DTE", "Y", {"P1|U1|OH|B-1|0.000000", "P4|U1|KY|A-1|7.250000", "P2|U1|AZ|LATE|12.500000"}},
    };
    SetQuarterOptions(*this, "TPM", 2, 2011, false);
    Exec("insert into SelectedUnits (SelectionCode, UnitID) values ('TPM', 'U1')");
    for (const Case& c : cases) {
        Options("TPM", std::string("SortCode='") + c.sort + "', RestrictByUnits='" + c.units + "'");
        DV_Report report("TPM", 1);
        report.Generate();
        ASSERT_GE(report.GetRowCount(), 2u) << c.sort;
        EXPECT_EQ(*report.GetRowText(1), "\t\t\tAll Trip Permits") << c.sort;
        std::vector<std::string> lines = RowsWithout(report, 3);
        lines.erase(lines.begin(), lines.begin() + 2);
        EXPECT_EQ(lines, c.rows) << c.sort;
    }
}

// A read that breaks off ends the report where it stands, as a statement that cannot be opened does: the database
// layer's box tells, and the report holds no row that a whole run would not have there; never a "no data" row for
// rows it could not read, nor a share or total of a partial sum (IRP's "No Data" is its answer for a summary
// whose statement failed).
TEST_P(LateIrpPermitRulesTest, AReadThatBreaksOffEndsTheReportWithoutMadeUpRows) {
    Exec("insert into Trips (Number, UnitID, FleetID, StartDate, EndDate) values "
         "('F1', 'U1', 'North', '2011-04-05 08:00:00', '2011-04-06 18:00:00'), "
         "('F2', 'U2', 'South', '2011-04-07 08:00:00', '2011-04-07 18:00:00')");
    Exec("insert into TripLegs (TripNumber, LegSequence, Jurisdiction, EnterDate, TollMiles, NonTollMiles, "
         "PermitNumber, PermitCost, CloseOutQuarter, CloseOutYear) values "
         "('F1', 1, 'OH', '2011-04-05 08:00:00', 0, 100, 'X-1', 5, 2, 2011), "
         "('F1', 2, 'PA', '2011-04-05 12:00:00', 0, 300, 'X-2', 6, NULL, NULL), "
         "('F2', 1, 'KY', '2011-04-07 08:00:00', 0, 50, '', 0, NULL, NULL)");
    Exec("insert into TripStops (TripNumber, StopSequence, Jurisdiction, StopDate, Gallons, CloseOutQuarter, "
         "CloseOutYear) values ('F1', 1, 'OH', '2011-04-05 09:00:00', 20, 2, 2011), "
         "('F2', 1, 'KY', '2011-04-07 09:00:00', 30, NULL, NULL)");
    for (const char* code : {"LAT", "IRP", "TPM"}) SetQuarterOptions(*this, code, 2, 2011, false);
    Exec("insert into SelectedUnits (SelectionCode, UnitID) values ('IRP', 'U1')");
    gDatabase.CommitWork();

    enum class Check { Prefix, KnownRows };
    struct Case {
        const char* what;
        const char* code;
        const char* options;
        std::function<void(DV_Report&)> run;
        Check check;
    } cases[] = {
        {"late data", "LAT", "", [](DV_Report& r) { r.GenerateLAT(true, true, true); }, Check::Prefix},
        {"permits", "TPM", "", [](DV_Report& r) { r.GenerateTPM(); }, Check::Prefix},
        {"IRP of a unit", "IRP", "RestrictByUnits='Y'", [](DV_Report& r) { r.GenerateIRP(); }, Check::KnownRows},
        {"IRP of the company", "IRP", "RestrictByUnits='N'", [](DV_Report& r) { r.GenerateIRP(); },
         Check::KnownRows},
    };
    for (const Case& c : cases) {
        if (*c.options) Options(c.code, c.options);
        gDatabase.CommitWork();
        std::vector<std::string> whole;
        long calls = 0;
        {
            DV_Report report(c.code, 1);
            const long before = platform::sql::EngineCalls();
            c.run(report);
            calls = platform::sql::EngineCalls() - before;
            whole = Rows(report);
            report.DeleteNextParts();
        }
        ASSERT_GT(calls, 3) << c.what;
        for (long step = 1; step <= calls; ++step) {
            DV_Report report(c.code, 1);
            boxes.Clear();
            platform::sql::InjectFault(step);
            c.run(report);
            const bool delivered = platform::sql::FaultDelivered();
            platform::sql::InjectFault(0);
            ASSERT_TRUE(delivered) << c.what << ", step " << step;
            EXPECT_FALSE(boxes.Shown().empty()) << c.what << ", step " << step;
            const std::vector<std::string> rows = Rows(report);
            if (c.check == Check::Prefix) {
                EXPECT_TRUE(rows.size() <= whole.size() && std::equal(rows.begin(), rows.end(), whole.begin()))
                    << c.what << ", step " << step << ": " << ::testing::PrintToString(rows);
            } else {
                for (const std::string& row : rows) {
                    EXPECT_TRUE(row == "  No Data\t\t" || std::find(whole.begin(), whole.end(), row) != whole.end())
                        << c.what << ", step " << step << ": " << ::testing::PrintToString(row);
                }
            }
            report.DeleteNextParts();
            gDatabase.RollbackWork();
        }
    }
}

} // namespace

DERVANE_DB_TEST_SUITE(LateIrpPermitRulesTest);
