// What the distance, summary, late-data and IRP reports list at their edges: vehicles without distance, purchases of
// no fuel, filing stamps of 0, a list of no jurisdictions, and where long reports go on in a new part. On both
// engines.
#include "reports/DV_Report.h"
#include "reports/ReportFixture.h"
#include "reports/ReportTexts.h"

#include "foundation/db/DB_General.h"
#include "foundation/report/RPT_RWFStyle.h"
#include "platform/window/Application.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace reports::test;

namespace {

class ReportBoundariesTest : public testsupport::DbTest {
protected:
    static void SetUpTestSuite() { platform::Application::Ensure(); }
    void SetUp() override {
        DbTest::SetUp();
        if (IsSkipped()) return;
        InsertQuarterFixture(*this);
    }
    // Makes `count` more one-day trips of `unit` (numbered prefix 1 .. prefix count) on the day T2 starts, each
    // with one leg of one mile in `jurisdiction`; with `ownUnits` each trip has a unit of its own (the unit's ID
    // followed by the number) in `unit`'s fleet.
    void AddTrips(const std::string& prefix, int count, const std::string& unit, bool ownUnits = false,
                  const std::string& jurisdiction = "OH") {
        const std::string n = "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " +
                              std::to_string(count) + ") ";
        if (ownUnits) {
            Exec(n + "INSERT INTO Units (ID, FleetID, FuelType, GWeight, CGWeight, AxleCount) SELECT '" + unit +
                 "' || n.i, u.FleetID, u.FuelType, 80000, 80000, 3 FROM n, Units u WHERE u.ID = '" + unit + "'");
        }
        Exec(n + "INSERT INTO Trips (Number, UnitID, FleetID, StartDate, EndDate) SELECT '" + prefix +
             "' || n.i, " + (ownUnits ? "'" + unit + "' || n.i" : "'" + unit + "'") +
             ", u.FleetID, t.StartDate, t.EndDate FROM n, Trips t, Units u WHERE t.Number = 'T2' AND u.ID = '" +
             unit + "'");
        Exec("INSERT INTO TripLegs (TripNumber, LegSequence, Jurisdiction, EnterDate, TollMiles, NonTollMiles) "
             "SELECT Number, 1, '" + jurisdiction + "', StartDate, 0, 1 FROM Trips WHERE Number LIKE '" + prefix +
             "%'");
    }
};

std::vector<std::string> Rows(const RPT_Report& report) {
    std::vector<std::string> rows;
    for (unsigned row = 0; row < report.GetRowCount(); ++row) rows.push_back(*report.GetRowText(row));
    return rows;
}

std::string RowStyle(const RPT_Report& report, unsigned row) {
    const auto* style = report.GetRowStyle(row);
    return style == nullptr ? std::string() : style->GetName();
}

std::vector<unsigned> PartRows(const DV_Report& first) {
    std::vector<unsigned> rows;
    for (const DV_Report* part = &first; part != nullptr; part = part->next) rows.push_back(part->GetRowCount());
    return rows;
}

// A vehicle's line is worth writing for its distance or its taxable fuel; a vehicle with neither adds nothing to
// the subtotal, not even its fuel. Categories split one vehicle's distance; fuel shows in litres, once per vehicle
// and jurisdiction; the sort option changes nothing.
TEST_P(ReportBoundariesTest, TruckLinesNeedDistanceOrTaxableFuel) {
    Exec("insert into Trips (Number, UnitID, FleetID, StartDate, EndDate) values "
         "('J1', 'U1', 'North', '2027-01-04 08:00:00', '2027-01-04 18:00:00'), "
         "('J2', 'U1', 'North', '2027-01-05 08:00:00', '2027-01-05 18:00:00'), "
         "('J3', 'U2', 'North', '2027-01-04 08:00:00', '2027-01-04 18:00:00'), "
         "('J4', 'U5', 'South', '2027-01-04 08:00:00', '2027-01-04 18:00:00')");
    Exec("insert into TripLegs (TripNumber, LegSequence, Jurisdiction, EnterDate, TollMiles, NonTollMiles, Loaded, "
         "Taxable, PermitNumber) values "
         "('J1', 1, 'OH', '2027-01-04 08:00:00', 20, 80, 'Y', 'Y', 'P-1'), "
         "('J1', 2, 'OH', '2027-01-04 12:00:00', 0, 50, 'n', 'N', ''), "
         "('J2', 1, 'OH', '2027-01-05 08:00:00', 0, 30, 'y', 'y', ''), "
         "('J3', 1, 'OH', '2027-01-04 08:00:00', 0, 0, 'Y', 'Y', ''), "
         "('J4', 1, 'OH', '2027-01-04 08:00:00', 0, 0, 'Y', 'Y', '')");
    // U1: 10 taxable and 5 other gallons over two trips; U2: 7 gallons, none taxable; U5: 20 taxable gallons.
    Exec("insert into TripStops (TripNumber, StopSequence, Jurisdiction, StopDate, Gallons, Taxable) values "
         "('J1', 1, 'OH', '2027-01-04 09:00:00', 10, 'Y'), ('J2', 1, 'OH', '2027-01-05 09:00:00', 5, 'N'), "
         "('J3', 1, 'OH', '2027-01-04 09:00:00', 7, 'N'), ('J4', 1, 'OH', '2027-01-04 09:00:00', 20, 'Y')");
    SetQuarterOptions(*this, "JTR", 1, 2027, false);
    for (const char* sort : {"", "JUR"}) {
        Exec(std::string("update SelectionOptions set FuelUnitsReport='L', SortCode='") + sort +
             "' where SelectionCode='JTR'");
        DV_Report report("JTR", 1);
        report.Generate();
        const std::vector<std::string> expected{
            "",
            "Jurisdiction: OH",
            "",
            // toll, non-toll, taxable, permit, loaded, unloaded, total, taxable fuel, fuel
            " U1\t20.000000\t160.000000\t130.000000\t100.000000\t130.000000\t50.000000\t180.000000\t37.854118\t"
            "56.781177",
            " U5\t0.000000\t0.000000\t0.000000\t0.000000\t0.000000\t0.000000\t0.000000\t75.708236\t75.708236",
            " Total for OH\t20.000000\t160.000000\t130.000000\t100.000000\t130.000000\t50.000000\t180.000000\t"
            "113.562354\t132.489413",
            "Total\t20.000000\t160.000000\t130.000000\t100.000000\t130.000000\t50.000000\t180.000000\t"
            "113.562354\t132.489413"};
        EXPECT_EQ(Rows(report), expected) << sort;
        EXPECT_EQ(RowStyle(report, 6), "Total");
        EXPECT_EQ(Cells(report.ColumnHeadings(), 1).back(), "Liters");
    }

    // Only Pennsylvania, where nobody drove: the headings and "No data".
    Exec("update SelectionOptions set RestrictByJuris='Y' where SelectionCode='JTR'");
    Exec("insert into SelectedStates (SelectionCode, Jurisdiction) values ('JTR', 'PA')");
    DV_Report elsewhere("JTR", 1);
    elsewhere.Generate();
    EXPECT_EQ(Rows(elsewhere), (std::vector<std::string>{"No data"}));
    EXPECT_EQ(elsewhere.ColumnHeadings().GetRowCount(), 2u);
}

// The truck report tests its part's size once per row it reads, and adds the lines of that row to the part even
// past 16,000: the close of one jurisdiction and the opening of the next (six lines) stay together.
TEST_P(ReportBoundariesTest, TruckReportTestsThePartOncePerRowRead) {
    Exec("delete from TripLegs");
    Exec("insert into Units (ID, FleetID, FuelType, GWeight, CGWeight, AxleCount) values "
         "('VO', 'North', 'Diesel', 80000, 80000, 3), ('VP', 'North', 'Diesel', 80000, 80000, 3)");
    // With three heading lines, Ohio's 15,997 trucks bring the part to 15,999 lines as Pennsylvania's first is read.
    AddTrips("JO", 15997, "VO", true, "OH");
    AddTrips("JP", 2, "VP", true, "PA");
    SetQuarterOptions(*this, "JTR", 2, 2026, false);
    DV_Report report("JTR", 1);
    report.Generate();
    ASSERT_EQ(PartRows(report), (std::vector<unsigned>{16005, 4}));
    EXPECT_EQ(Cells(report, 16000)[0], " Total for OH");
    EXPECT_EQ(RowStyle(report, 16001), "BottomLine");
    EXPECT_EQ(*report.GetRowText(16003), "Jurisdiction: PA");
    const DV_Report& second = *report.next;
    EXPECT_EQ(second.title, report.title + " 2");
    std::vector<std::string> first;
    for (unsigned row = 0; row < second.GetRowCount(); ++row) first.push_back(Cells(second, row)[0]);
    EXPECT_EQ(first, (std::vector<std::string>{" VP1", " VP2", " Total for PA", "Total"}));
    EXPECT_EQ(RowStyle(second, 3), "Total");
    EXPECT_EQ(Rows(second.ColumnHeadings()), Rows(report.ColumnHeadings()));
    report.DeleteNextParts();
}

// A trip whose only purchase is of no fuel still has its line with zero fuel in the trip summary, and its unit in
// the unit summary; a range without anything leaves the unit summary empty but for its headings.
TEST_P(ReportBoundariesTest, APurchaseOfNoFuelStillGivesItsTripAndUnitALine) {
    Exec("insert into Trips (Number, UnitID, FleetID, StartDate, EndDate) values "
         "('Z1', 'U2', 'North', '2027-01-04 08:00:00', '2027-01-04 18:00:00')");
    Exec("insert into TripStops (TripNumber, StopSequence, Jurisdiction, StopDate, Gallons) values "
         "('Z1', 1, 'OH', '2027-01-04 09:00:00', 0)");
    SetQuarterOptions(*this, "TSM", 1, 2027, false);
    DV_Report trips("TSM", 1);
    trips.Generate();
    ASSERT_EQ(trips.GetRowCount(), 2u);
    const auto line = Cells(trips, 0);
    ASSERT_EQ(line.size(), 9u);
    EXPECT_EQ(line[0], " Z1");
    EXPECT_EQ(line[1], " U2");
    EXPECT_EQ(line[8], "0.000000");
    EXPECT_EQ(Cells(trips, 1)[0], "Total");

    // Only the stop: the trip has no leg, so the unit summary's line comes from the purchase.
    SetQuarterOptions(*this, "EQP", 1, 2027, false);
    DV_Report units("EQP", 1);
    units.Generate();
    EXPECT_EQ(Rows(units), (std::vector<std::string>{" U2\tDiesel\t0.000000\t0.000000\t0.000000\t0.000000\t",
                                                      " Total\t\t0.000000\t0.000000\t0.000000\t0.000000\t"}));

    SetQuarterOptions(*this, "EQP", 3, 2027, false);
    DV_Report empty("EQP", 1);
    empty.Generate();
    EXPECT_EQ(empty.GetRowCount(), 0u);
    EXPECT_EQ(empty.ColumnHeadings().GetRowCount(), 2u);
    ASSERT_NE(empty.ColumnHeadings().GetColumnStyle(6), nullptr);
    EXPECT_EQ(empty.ColumnHeadings().GetColumnStyle(6)->GetName(), "ColFuel");
}

// The trip summary holds 16,000 rows a part: 15,999 trips and the total fit in one; one trip more sends the
// total alone into part 2, with the headings, the column layout and the total's style.
TEST_P(ReportBoundariesTest, TheTripSummarysTotalGoesOnInPartTwoOnlyAfterSixteenThousandRows) {
    SetQuarterOptions(*this, "TSM", 2, 2026, false);  // T1, T2, T3 and T5 start in the quarter
    AddTrips("L", 15995, "U2");
    DV_Report full("TSM", 1);
    full.Generate();
    EXPECT_EQ(PartRows(full), (std::vector<unsigned>{16000}));
    EXPECT_EQ(Cells(full, 15999)[0], "Total");
    EXPECT_EQ(RowStyle(full, 15999), "Total");

    AddTrips("M", 1, "U2");
    DV_Report over("TSM", 1);
    over.Generate();
    ASSERT_EQ(PartRows(over), (std::vector<unsigned>{16000, 1}));
    const DV_Report& second = *over.next;
    EXPECT_EQ(Cells(second, 0)[0], "Total");
    EXPECT_EQ(RowStyle(second, 0), "Total");
    EXPECT_EQ(second.title, over.title + " 2");
    EXPECT_EQ(Rows(second.ColumnHeadings()), Rows(over.ColumnHeadings()));
    ASSERT_NE(second.GetColumnStyle(8), nullptr);
    EXPECT_EQ(second.GetColumnStyle(8)->GetName(), "ColFuel");
    EXPECT_EQ(RowStyle(over, 15999), "");
    over.DeleteNextParts();
}

// Filed means a quarter stamp other than 0; a leg without distance and a purchase without fuel are never listed;
// amounts in kilometres and litres are written to six significant digits.
TEST_P(ReportBoundariesTest, LateDataSortsLegsAndPurchasesByTheirQuarterStamp) {
    Exec("insert into Trips (Number, UnitID, FleetID, StartDate, EndDate) values "
         "('A1', 'U1', 'North', '2011-02-01 08:00:00', '2011-02-02 18:00:00')");
    Exec("insert into TripLegs (TripNumber, LegSequence, Jurisdiction, EnterDate, TollMiles, NonTollMiles, "
         "CloseOutQuarter, CloseOutYear, CloseOutWDMonth) values "
         "('A1', 1, 'OH', '2011-02-01 08:00:00', 0, 100, 2, 2011, NULL), "
         "('A1', 2, 'PA', '2011-02-01 12:00:00', 10, 40, 0, 0, 0), "
         "('A1', 3, 'NY', '2011-02-02 08:00:00', 0, 0, NULL, NULL, NULL), "
         "('A1', 4, 'IN', '2011-02-02 12:00:00', 0, 20, NULL, NULL, 2)");
    Exec("insert into TripStops (TripNumber, StopSequence, Jurisdiction, StopDate, Gallons, CloseOutQuarter, "
         "CloseOutYear) values "
         "('A1', 1, 'PA', '2011-02-01 13:00:00', 0, NULL, NULL), ('A1', 2, 'IN', '2011-02-02 13:00:00', 10, 0, 0), "
         "('A1', 3, 'OH', '2011-02-01 09:00:00', 4, 1, 2011)");
    SetQuarterOptions(*this, "LAT", 1, 2011, false);
    Exec("update SelectionOptions set DistUnitsReport='K', FuelUnitsReport='L' where SelectionCode='LAT'");
    DV_Report report("LAT", 1);
    report.GenerateLAT(true, true, true);
    const std::vector<std::string> expected{
        "",
        reports::Text(325),
        reports::Text(326),
        " A1\t U1\t2011-02-01 08:00:00 am\tOH\t160.934\t\t2 Qtr 2011",
        " A1\t U1\t2011-02-01 09:00:00 am\tOH\t\t15.1416\t1 Qtr 2011",
        "",
        reports::Text(327),
        reports::Text(338),
        " A1\t U1\t2011-02-02 12:00:00 pm\tIN\t32.1869",
        " A1\t U1\t2011-02-01 12:00:00 pm\tPA\t80.4672",
        " A1\t U1\t2011-02-02 01:00:00 pm\tIN\t\t37.8541",
        "",
        reports::Text(329),
        reports::Text(330),
        " A1\t U1\t2011-02-01 08:00:00 am\tOH\t160.934",
        " A1\t U1\t2011-02-01 12:00:00 pm\tPA\t80.4672"};
    EXPECT_EQ(Rows(report), expected);
    EXPECT_EQ(*report.ColumnHeadings().GetRowText(0),
              "Trip\tUnit\tDate\tJurisdiction\tKms\tLiters\tReporting Period");

    // A quarter without legs or purchases: each section's title and its own "no data" row.
    SetQuarterOptions(*this, "LAT", 4, 2011, false);
    DV_Report empty("LAT", 1);
    empty.GenerateLAT(true, true, true);
    EXPECT_EQ(Rows(empty), (std::vector<std::string>{"", reports::Text(325), reports::Text(326),
                                                     "No data\t\t\t\t\t\t", "", reports::Text(327),
                                                     reports::Text(338), "No late data\t\t\t\t\t\t", "",
                                                     reports::Text(329), reports::Text(330),
                                                     "No late data\t\t\t\t\t\t"}));
    EXPECT_EQ(RowStyle(empty, 9), "HeaderSection");

    // No section chosen: the heading row alone, with the columns laid out.
    DV_Report none("LAT", 1);
    none.GenerateLAT(false, false, false);
    EXPECT_EQ(none.GetRowCount(), 0u);
    EXPECT_EQ(none.ColumnHeadings().GetRowCount(), 1u);
    ASSERT_NE(none.ColumnHeadings().GetColumnStyle(6), nullptr);
    EXPECT_EQ(none.ColumnHeadings().GetColumnStyle(6)->GetName(), "ColFuel");
    EXPECT_EQ(none.ColumnHeadings().GetColumnWidth(0), 17u);
}

// A section's title rows and its "no late data" row stay together in the part where the title starts, even past
// 16,000 rows; the next section with rows starts part 2 with its title.
TEST_P(ReportBoundariesTest, LateDataKeepsASectionsTitleWithItsRows) {
    Exec("insert into Trips (Number, UnitID, FleetID, StartDate, EndDate) values "
         "('B1', 'U1', 'North', '2027-01-04 08:00:00', '2027-01-04 18:00:00')");
    // 15,994 legs filed with the first quarter of 2027 and with no weight-distance return.
    Exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 15994) "
         "INSERT INTO TripLegs (TripNumber, LegSequence, Jurisdiction, EnterDate, TollMiles, NonTollMiles, "
         "CloseOutQuarter, CloseOutYear) SELECT t.Number, n.i, 'OH', t.StartDate, 0, 1, 1, 2027 FROM n, Trips t "
         "WHERE t.Number = 'B1'");
    SetQuarterOptions(*this, "LAT", 1, 2027, false);
    DV_Report report("LAT", 1);
    report.GenerateLAT(true, true, true);
    // Part 1: the first section (3 + 15,994 rows) and the second's title and "no late data" (4 rows).
    ASSERT_EQ(PartRows(report), (std::vector<unsigned>{16001, 15997}));
    EXPECT_EQ(*report.GetRowText(15997), "");
    EXPECT_EQ(*report.GetRowText(15998), reports::Text(327));
    EXPECT_EQ(*report.GetRowText(16000), "No late data\t\t\t\t\t\t");
    const DV_Report& second = *report.next;
    EXPECT_EQ(second.title, report.title + " 2");
    EXPECT_EQ(*second.GetRowText(0), "");
    EXPECT_EQ(*second.GetRowText(1), reports::Text(329));
    EXPECT_EQ(RowStyle(second, 1), "HeaderSection");
    EXPECT_EQ(second.ColumnHeadings().GetRowCount(), 1u);
    ASSERT_NE(report.GetColumnStyle(0), nullptr);
    EXPECT_EQ(report.GetColumnStyle(0)->GetName(), "ColTrip");
    report.DeleteNextParts();
}

// IRP: a fleet's unit detail goes on in part 2 only before a detail line, so part 2 may open with the total of the
// unit before, in its style; the summary and headings never start a part, and the units mode never continues.
TEST_P(ReportBoundariesTest, IrpStartsAPartOnlyBeforeADetailLine) {
    const long listed = DBCountRows("Jurisdictions", "Abbreviation <> 'PQ' AND Abbreviation <> 'NF'");
    Exec("insert into Fleets (FleetName) values ('Big')");
    Exec("insert into Units (ID, FleetID, FuelType, GWeight, CGWeight, AxleCount) values "
         "('B', 'Big', 'Diesel', 80000, 80000, 3)");
    const int units = 4002;
    AddTrips("BT", units, "B", true);
    SetQuarterOptions(*this, "IRP", 2, 2026, false);
    Exec("update SelectionOptions set RestrictByFleets='Y' where SelectionCode='IRP'");
    Exec("insert into SelectedFleets (SelectionCode, FleetID, MainFleet) values ('IRP', 'Big', 'Y')");
    DV_Report fleets("IRP", 1);
    fleets.Generate();
    // Heading (2 rows), summary (the listed jurisdictions and a total), then four rows per unit, the first unit's
    // total coming with the second unit's line; a part ends once a line finds 16,000 rows or more before it.
    const unsigned summary = 2 + static_cast<unsigned>(listed) + 1;
    unsigned rows = summary + 3;  // the first unit: empty row, heading and line
    int unit = 1;
    while (rows < 16000) rows += 4, ++unit;
    const unsigned rest = 4 * static_cast<unsigned>(units - unit) + 1;
    ASSERT_EQ(PartRows(fleets), (std::vector<unsigned>{rows, rest}));
    const DV_Report& second = *fleets.next;
    EXPECT_EQ(*second.GetRowText(0), "Total\t1.00\t");
    EXPECT_EQ(RowStyle(second, 0), "Total");
    EXPECT_EQ(*second.GetRowText(1), "");
    EXPECT_EQ(Cells(second, 2)[0].rfind("Unit: B", 0), 0u);
    EXPECT_EQ(RowStyle(second, 2), "BottomLine");
    EXPECT_EQ(*second.GetRowText(3), "OH\t1.00\t100.0000");
    EXPECT_EQ(Rows(second.ColumnHeadings()), Rows(fleets.ColumnHeadings()));
    ASSERT_NE(second.GetColumnStyle(2), nullptr);
    EXPECT_EQ(second.GetColumnStyle(2)->GetName(), "ColDPF");
    // Unit B, without legs, has no detail.
    for (const DV_Report* part = &fleets; part != nullptr; part = part->next) {
        for (const std::string& row : Rows(*part)) EXPECT_NE(row, "Unit: B\t\t");
    }
    fleets.DeleteNextParts();

    // 170 selected units with legs and unit B without (more than 16,000 rows): one part, and B's summary reads
    // "No Data".
    Exec("update SelectionOptions set RestrictByUnits='Y' where SelectionCode='IRP'");
    Exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 170) "
         "INSERT INTO SelectedUnits (SelectionCode, UnitID) SELECT 'IRP', 'B' || n.i FROM n");
    Exec("insert into SelectedUnits (SelectionCode, UnitID) values ('IRP', 'B')");
    DV_Report selected("IRP", 1);
    selected.Generate();
    EXPECT_EQ(selected.next, nullptr);
    const auto rowsOfUnits = Rows(selected);
    EXPECT_EQ(rowsOfUnits.size(), 170 * summary + 3);
    const auto b = std::find(rowsOfUnits.begin(), rowsOfUnits.end(), "Unit: B\t\t\t");
    ASSERT_NE(b, rowsOfUnits.end());
    ASSERT_NE(b + 1, rowsOfUnits.end());
    EXPECT_EQ(*(b + 1), "  No Data\t\t");
}

// A list of no jurisdictions and a range without trips: no line, not even a total, and so no total styles.
TEST_P(ReportBoundariesTest, WithoutJurisdictionsOrTripsTheTaxReportIsEmpty) {
    for (const char* table : {"TaxRates", "CanadianTaxRates", "DueDates", "Jurisdictions"}) {
        Exec(std::string("delete from ") + table);
    }
    for (const char* code : {"TXD", "JSM"}) {
        SetQuarterOptions(*this, code, 1, 2030, false);
        DV_Report report(code, 1);
        report.Generate();
        EXPECT_EQ(report.GetRowCount(), 0u) << code;
        EXPECT_EQ(report.ColumnHeadings().GetRowCount(), 2u) << code;
    }
}

} // namespace

DERVANE_DB_TEST_SUITE(ReportBoundariesTest);
