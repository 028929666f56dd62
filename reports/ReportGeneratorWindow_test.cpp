// The trip, unit, detail, conflict, permit, truck and trailer, late-data, IRP, unit-history, weight-distance and
// archive reports generated from the main window's report selection sheet, on both engines, compared with figures
// worked out by hand from the fixture quarter.
#include "reports/ReportWindowFixture.h"

#include "reports/DisplayLateDataDialog.h"
#include "reports/ReportCommands.h"

#include "foundation/report/RPT_RWFStyle.h"

#include <QCheckBox>

#include <functional>
#include <map>

using namespace reports::test;

namespace {

class ReportGeneratorWindowTest : public ReportWindowTest {
protected:
    void SetUp() override {
        ReportWindowTest::SetUp();
        if (IsSkipped()) return;
        InsertRulesFixture(*this);
        gDatabase.CommitWork();
    }
    // The one window of the report, or null.
    const RPT_RptWFtrs* Only(const std::string& title, int quarter = 2) {
        auto windows = GenerateForNorth(title, quarter, "2026");
        EXPECT_FALSE(windows.empty()) << title;
        return windows.empty() ? nullptr : Framed(windows.back());
    }
    // The report the newest window of that title shows.
    static const RPT_RptWFtrs* Framed(RPT_Win* window) {
        return dynamic_cast<const RPT_RptWFtrs*>(window->GetReport());
    }
    static std::string RowStyle(const RPT_Report& report, unsigned row) {
        const auto* style = report.GetRowStyle(row);
        return style == nullptr ? std::string() : style->GetName();
    }
    static std::string ColumnStyle(const RPT_Report& report, unsigned column) {
        const auto* style = report.GetColumnStyle(column);
        return style == nullptr ? std::string() : style->GetName();
    }
};

// Compares amounts to the six decimals the rows carry.
void ExpectAmounts(const std::vector<double>& actual, const std::vector<double>& expected, int row) {
    ASSERT_EQ(actual.size(), expected.size()) << "row " << row;
    for (std::size_t i = 0; i < actual.size(); ++i) EXPECT_NEAR(actual[i], expected[i], 5e-7) << "row " << row;
}

// The cells from `first` on, read as numbers.
std::vector<double> Amounts(const RPT_Report& report, unsigned row, std::size_t first, std::size_t last) {
    const auto cells = Cells(report, row);
    std::vector<double> amounts;
    for (std::size_t i = first; i <= last && i < cells.size(); ++i) amounts.push_back(std::atof(cells[i].c_str()));
    return amounts;
}

using Line = std::vector<double>;

TEST_P(ReportGeneratorWindowTest, TripSummaryListsTheFleetsTripsByStartWithATotal) {
    const RPT_RptWFtrs* r = Only("Trip Summary");
    ASSERT_NE(r, nullptr);
    ASSERT_EQ(r->GetRowCount(), 4u);  // T1, T2, T3 (T4 started in March, T5 is South's) and the total
    const char* trips[] = {" T1", " T2", " T3", "Total"};
    const Line lines[] = {{10, 340, 350, 70}, {0, 1000, 1000, 100}, {0, 75, 75, 17}, {10, 1415, 1425, 187}};
    for (unsigned row = 0; row < 4; ++row) {
        EXPECT_EQ(Cells(*r, row)[0], trips[row]);
        EXPECT_EQ(Amounts(*r, row, 5, 8), lines[row]) << row;
    }
    EXPECT_EQ(Cells(*r, 0)[1], " U1");
    EXPECT_EQ(Cells(*r, 0)[2], "Diesel");
    EXPECT_EQ(Cells(*r, 2)[3].substr(0, 10), "2026-06-30");  // T3 started on the quarter's last evening
    EXPECT_EQ(RowStyle(*r, 3), "Total");
    EXPECT_EQ(RowStyle(*r, 0), "");
    EXPECT_EQ(Cells(r->ColumnHeadings(), 0).back(), "Gallons");
    EXPECT_EQ(Cells(r->ColumnHeadings(), 1).at(5), "Miles");
    EXPECT_EQ(RowStyle(r->ColumnHeadings(), 1), "BottomLine");
    EXPECT_EQ(ColumnStyle(*r, 0), "ColTrip");
    EXPECT_EQ(ColumnStyle(*r, 8), "ColFuel");

    // A quarter without trips: one row "No data" and no total.
    r = Only("Trip Summary", 4);
    ASSERT_NE(r, nullptr);
    ASSERT_EQ(r->GetRowCount(), 1u);
    EXPECT_EQ(*r->GetRowText(0), "No data");
}

TEST_P(ReportGeneratorWindowTest, UnitSummaryGivesDistancePerFuelInTheReportsUnits) {
    const RPT_RptWFtrs* r = Only("Unit Summary");
    ASSERT_NE(r, nullptr);
    ASSERT_EQ(r->GetRowCount(), 4u);
    const char* units[] = {" U1", " U2", " U3", " Total"};
    const Line lines[] = {{10, 340, 350, 70, 5}, {0, 1000, 1000, 100, 10}, {0, 75, 75, 17}, {10, 1415, 1425, 187}};
    for (unsigned row = 0; row < 4; ++row) {
        EXPECT_EQ(Cells(*r, row)[0], units[row]);
        auto amounts = Amounts(*r, row, 2, 6);
        if (row >= 2) amounts.pop_back();
        EXPECT_EQ(amounts, lines[row]) << row;
    }
    EXPECT_NEAR(std::atof(Cells(*r, 2)[6].c_str()), 75.0 / 17, 1e-6);
    EXPECT_NEAR(std::atof(Cells(*r, 3)[6].c_str()), 1425.0 / 187, 1e-6);
    EXPECT_EQ(RowStyle(*r, 3), "Total");
    EXPECT_EQ(Cells(r->ColumnHeadings(), 1).back(), "MPG");
    EXPECT_EQ(ColumnStyle(*r, 6), "ColDPF");
    EXPECT_EQ(ColumnStyle(r->ColumnHeadings(), 6), "ColFuel");

    // Kilometres and litres: KPL, and the same distance per fuel in those units.
    Exec("update SelectionOptions set DistUnitsReport='K', FuelUnitsReport='L' where SelectionCode='EQP'");
    gDatabase.CommitWork();
    auto windows = GenerateForNorth("Unit Summary", 2, "2026");
    ASSERT_FALSE(windows.empty());
    r = Framed(windows.back());
    EXPECT_EQ(Cells(r->ColumnHeadings(), 1).back(), "KPL");
    EXPECT_NEAR(std::atof(Cells(*r, 0)[4].c_str()), 350 * 1.609344, 1e-4);
    EXPECT_NEAR(std::atof(Cells(*r, 0)[6].c_str()), 350 * 1.609344 / (70 * 3.7854118), 1e-6);
}

TEST_P(ReportGeneratorWindowTest, TripDetailsGroupLegsByTripShadeEverySecondTripAndRunTheDistance) {
    const RPT_RptWFtrs* r = Only("Trip Details");
    ASSERT_NE(r, nullptr);
    ASSERT_EQ(r->GetRowCount(), 8u);  // T1's three legs, T2's one, T3's three, the total
    auto first = Cells(*r, 0);
    ASSERT_EQ(first.size(), 12u);
    EXPECT_EQ(first[0], " T1");
    EXPECT_EQ(first[1], " U1");
    EXPECT_EQ(first[2], " Dana");
    EXPECT_EQ(first[3], "120000");
    EXPECT_EQ(first[4], " 2020");
    EXPECT_EQ(first[5], " Y");
    EXPECT_EQ(first[6], "OH");
    EXPECT_EQ(Amounts(*r, 0, 8, 11), (Line{10, 90, 100, 100}));
    auto second = Cells(*r, 1);
    EXPECT_EQ(std::vector<std::string>(second.begin(), second.begin() + 6), std::vector<std::string>(6));
    EXPECT_EQ(second[6], "PA");
    EXPECT_EQ(Amounts(*r, 1, 8, 11), (Line{0, 200, 200, 300}));
    EXPECT_EQ(Amounts(*r, 2, 8, 11), (Line{0, 50, 50, 350}));  // the trip's total
    const char* styles[] = {"", "", "", "LightShade", "", "", "", "Total"};
    for (unsigned row = 0; row < 8; ++row) EXPECT_EQ(RowStyle(*r, row), styles[row]) << row;
    EXPECT_EQ(Cells(*r, 7)[0], "Total");
    EXPECT_EQ(Amounts(*r, 7, 8, 10), (Line{10, 1415, 1425}));
    EXPECT_EQ(Cells(r->ColumnHeadings(), 1).back(), "Miles");
    EXPECT_EQ(ColumnStyle(*r, 3), "ColWeight");

    // Only the legs of the jurisdictions picked on the sheet.
    platform::ScriptedModals modals;
    modals.OnDialog([&](QDialog& d) {
        auto& sheet = dynamic_cast<DV_ReportDialog&>(d);
        PickReport(sheet, 0, "Trip Details");
        ChooseQuarterAndNorth(sheet, 2, "2026");
        auto& states = *sheet.ReportPage(3);
        Click(states, DV_ReportPage4Dlg::kSelectedJurisdictions);
        auto* codes = states.ControlAs<QListWidget>(DV_ReportPage4Dlg::kJurisdictions);
        codes->clearSelection();
        codes->setCurrentItem(codes->findItems("OH", Qt::MatchExactly).front());
        Generate(modals, sheet, nullptr);
        sheet.Dispatch(DB_DialogCore::kClose);
    });
    ASSERT_TRUE(ChooseReports());
    EXPECT_EQ(DBCountRows("SelectedStates", "SelectionCode='TDT' and Jurisdiction='OH'"), 1);
    auto windows = ReportWindows("Trip Details");
    ASSERT_FALSE(windows.empty());
    r = Framed(windows.back());
    ASSERT_EQ(r->GetRowCount(), 4u);  // T1, T2 and T3 in OH, the total
    EXPECT_EQ(Cells(*r, 1)[0], " T2");
    EXPECT_EQ(RowStyle(*r, 1), "LightShade");
    EXPECT_EQ(Cells(*r, 2)[6], "OH");
    EXPECT_EQ(Amounts(*r, 2, 8, 11), (Line{0, 40, 40, 40}));
    EXPECT_EQ(Amounts(*r, 3, 8, 10), (Line{10, 1130, 1140}));

    // No legs: the headings and "No Data".
    r = Only("Trip Details", 4);
    ASSERT_NE(r, nullptr);
    ASSERT_EQ(r->GetRowCount(), 1u);
    EXPECT_EQ(*r->GetRowText(0), "No Data");
}

TEST_P(ReportGeneratorWindowTest, FuelDetailsListEveryPurchaseWithCostsInCanadianDollars) {
    const RPT_RptWFtrs* r = Only("Fuel Purchase Details");
    ASSERT_NE(r, nullptr);
    ASSERT_EQ(r->GetRowCount(), 7u);  // every stop of T1, T2 and T3, two of them in OH on one trip, the total
    auto first = Cells(*r, 0);
    ASSERT_EQ(first.size(), 11u);
    EXPECT_EQ(first[0], "OH");
    EXPECT_EQ(first[1], "T1");
    EXPECT_EQ(first[5], "Fuel Stop");
    EXPECT_EQ(first[6], "Toledo");
    EXPECT_EQ(first[10], " INV1");
    EXPECT_EQ(Amounts(*r, 0, 7, 9), (Line{30, 90, 3}));
    EXPECT_EQ(Cells(*r, 1)[0], "OH");
    EXPECT_EQ(Amounts(*r, 1, 7, 7), Line{20});
    EXPECT_EQ(Cells(*r, 6)[0], "Total");
    ExpectAmounts(Amounts(*r, 6, 7, 9), {187, 90, 90.0 / 187}, 6);
    EXPECT_EQ(RowStyle(*r, 6), "Total");
    EXPECT_EQ(ColumnStyle(*r, 10), "ColInvoice");
    EXPECT_EQ(ColumnStyle(r->ColumnHeadings(), 10), "ColFuelType");

    // Canadian dollars: no rate for the quarter, so the latest quarter's (0.75 US dollars a Canadian dollar), which
    // the user is told.
    Exec("update SelectionOptions set CurrencyUnitsRpt='CDN' where SelectionCode='FDT'");
    gDatabase.CommitWork();
    boxes.Clear();
    auto windows = GenerateForNorth("Fuel Purchase Details", 2, "2026");
    ASSERT_FALSE(windows.empty());
    r = Framed(windows.back());
    EXPECT_NEAR(Amounts(*r, 0, 8, 8)[0], 120, 1e-9);
    EXPECT_NEAR(Amounts(*r, 0, 9, 9)[0], 4, 1e-9);
    std::vector<std::string> told;
    for (const platform::BoxRequest& box : boxes.Shown())
        if (box.icon == platform::BoxIcon::Warning) told.push_back(box.text);
    EXPECT_EQ(told, (std::vector<std::string>{
                        "There is no U.S./Canada exchange rate for the 2nd quarter of 2026 in the database: the report "
                        "converts costs at the rate of the 1st quarter of 2026 (0.7500 U.S. dollars for one Canadian "
                        "dollar)."}));

    // The same purchase paid in Canadian dollars is already in them.
    Exec("update TripStops set Currency='CDN' where TripNumber='T1' and StopSequence=1");
    gDatabase.CommitWork();
    windows = GenerateForNorth("Fuel Purchase Details", 2, "2026");
    ASSERT_FALSE(windows.empty());
    r = Framed(windows.back());
    EXPECT_NEAR(Amounts(*r, 0, 8, 8)[0], 90, 1e-9);
    EXPECT_NEAR(Amounts(*r, 0, 9, 9)[0], 3, 1e-9);
}

TEST_P(ReportGeneratorWindowTest, TripConflictsListEachKindWithTheOtherTrip) {
    const RPT_RptWFtrs* r = Only("Trip Conflicts", 3);
    ASSERT_NE(r, nullptr);
    struct Expected {
        const char* trip;
        const char* other;
        const char* reason;
    } expected[] = {{"C1", "C2", "Gap in odometer readings"},
                    {"C2", "C3", "Odometer readings overlap"},
                    {"C3", "", "Trip contains negative distances"},
                    {"C3", "C4", "Date conflict"},
                    {"C5", "", "Odometers don't match total distance"}};
    ASSERT_EQ(r->GetRowCount(), std::size(expected));
    for (unsigned row = 0; row < std::size(expected); ++row) {
        const auto cells = Cells(*r, row);
        ASSERT_EQ(cells.size(), 13u) << row;
        EXPECT_EQ(cells[1], expected[row].trip) << row;
        EXPECT_EQ(cells[7], expected[row].other) << row;
        EXPECT_EQ(cells[12], expected[row].reason) << row;
    }
    const auto gap = Cells(*r, 0);
    EXPECT_EQ(gap[0], "U6");
    ExpectAmounts({std::atof(gap[2].c_str()), std::atof(gap[3].c_str()), std::atof(gap[6].c_str()),
                   std::atof(gap[8].c_str()), std::atof(gap[9].c_str())},
                  {1000, 1250.05, 250, 1253, 1353}, 0);
    EXPECT_EQ(ColumnStyle(*r, 12), "ColReason");
    EXPECT_EQ(Cells(r->ColumnHeadings(), 1).at(6), "Miles");

    // Nothing to show: a box says so and no window opens.
    boxes.Clear();
    const auto before = ReportWindows("Trip Conflicts").size();
    EXPECT_EQ(GenerateForNorth("Trip Conflicts", 4, "2026").size(), before);
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_EQ(boxes.Shown()[0].text, "No trip conflicts found in the database.");
}

TEST_P(ReportGeneratorWindowTest, FuelConflictsListPurchasesWithoutALegAndInUnknownCodes) {
    const RPT_RptWFtrs* r = Only("Fuel Purchase Conflicts", 3);
    ASSERT_NE(r, nullptr);
    ASSERT_EQ(r->GetRowCount(), 9u);
    EXPECT_EQ(*r->GetRowText(0), "");
    EXPECT_EQ(*r->GetRowText(1), "Fuel purchases by trucks in jurisdictions");
    EXPECT_EQ(*r->GetRowText(2), "\twhere the truck has no Miles");
    EXPECT_EQ(RowStyle(*r, 1), "HeaderSectionFuel");
    // ON (taxable written "y"), NL (no NF or NL leg), ZZ; QC is left out (C4 has a PQ leg), and so are OH and 0.
    EXPECT_EQ(Cells(*r, 3), (std::vector<std::string>{" C1", " U6", "ON", "40.000000", "40.000000"}));
    EXPECT_EQ(Cells(*r, 4), (std::vector<std::string>{" C2", " U6", "NL", "0.000000", "15.000000"}));
    EXPECT_EQ(Cells(*r, 5)[2], "ZZ");
    EXPECT_EQ(*r->GetRowText(7), "Fuel purchases by trucks in invalid states");
    EXPECT_EQ(Cells(*r, 8), (std::vector<std::string>{" C5", " U7", "ZZ", "10.000000", "10.000000"}));
    EXPECT_EQ(ColumnStyle(*r, 2), "ColJurisAbbrev");

    // Without a purchase in conflict a box says so.
    boxes.Clear();
    GenerateForNorth("Fuel Purchase Conflicts", 4, "2026");
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_EQ(boxes.Shown()[0].text, "No fuel conflicts found in the database.");
}

TEST_P(ReportGeneratorWindowTest, TripPermitsListTheLegsWithAPermitNumber) {
    const RPT_RptWFtrs* r = Only("Trip Permits", 3);
    ASSERT_NE(r, nullptr);
    ASSERT_EQ(r->GetRowCount(), 3u);  // C2's cost without a permit number is not listed
    EXPECT_EQ(*r->GetRowText(0), " ");
    EXPECT_EQ(*r->GetRowText(1), "\t\t\tAll Trip Permits");
    EXPECT_EQ(RowStyle(*r, 1), "HeaderSection");
    const auto permit = Cells(*r, 2);
    ASSERT_EQ(permit.size(), 6u);
    EXPECT_EQ(permit[0], "C1");
    EXPECT_EQ(permit[1], "U6");
    EXPECT_EQ(permit[2], "OH");
    EXPECT_EQ(permit[3].substr(0, 10), "2026-07-05");
    EXPECT_EQ(permit[4], "P-77");
    EXPECT_EQ(permit[5], "45.000000");
    EXPECT_EQ(ColumnStyle(*r, 4), "ColPermitNumber");
    EXPECT_EQ(Cells(r->ColumnHeadings(), 1).at(4), "Number");

    r = Only("Trip Permits", 2);
    ASSERT_NE(r, nullptr);
    ASSERT_EQ(r->GetRowCount(), 3u);
    EXPECT_EQ(*r->GetRowText(2), "No data\t\t\t\t\t");
}

// The cells of a vehicle report from the second on, as numbers, per first cell ("Jurisdiction: ..." lines
// start a block whose lines are keyed "<jurisdiction> <first cell>").
std::map<std::string, Line> VehicleLines(const RPT_Report& report) {
    std::map<std::string, Line> lines;
    std::string block;
    for (unsigned row = 0; row < report.GetRowCount(); ++row) {
        const auto cells = Cells(report, row);
        if (cells.empty() || cells[0].empty()) continue;
        if (cells[0].rfind("Jurisdiction: ", 0) == 0) {
            block = cells[0].substr(14);
            continue;
        }
        lines[cells[0] == "Total" ? "Total" : block + cells[0]] = Amounts(report, row, 1, cells.size() - 1);
    }
    return lines;
}

TEST_P(ReportGeneratorWindowTest, DistanceByJurisdictionAndTruckHasBlocksSubtotalsAndATotal) {
    const RPT_RptWFtrs* r = Only("Distance by Jurisdiction and Truck", 3);
    ASSERT_NE(r, nullptr);
    // toll, non-toll, taxable, permit, loaded, unloaded, total, taxable fuel, fuel
    const std::map<std::string, Line> expected{
        {"OH U6", {-5, 355, 350, 100, 350, 0, 350, 30, 30}},  // C1's permit leg, C3's negative toll
        {"OH U7", {0, 250, 0, 0, 250, 0, 250, 0, 0}},          // not taxable
        {"OH Total for OH", {-5, 605, 350, 100, 600, 0, 600, 30, 30}},
        {"PA U6", {0, 150, 150, 0, 0, 150, 150, 0, 0}},        // empty through PA
        {"PA Total for PA", {0, 150, 150, 0, 0, 150, 150, 0, 0}},
        // C4's leg under the old code PQ, with its Quebec purchase
        {"QC U6", {0, 10, 10, 0, 10, 0, 10, 25, 25}},
        {"QC Total for QC", {0, 10, 10, 0, 10, 0, 10, 25, 25}},
        {"Total", {-5, 765, 510, 100, 610, 150, 760, 55, 55}}};
    EXPECT_EQ(VehicleLines(*r), expected);
    ASSERT_EQ(r->GetRowCount(), 19u);
    EXPECT_EQ(*r->GetRowText(1), "Jurisdiction: OH");
    EXPECT_EQ(Cells(*r, 5)[0], " Total for OH");
    EXPECT_EQ(RowStyle(*r, 6), "BottomLine");
    EXPECT_EQ(RowStyle(*r, 18), "Total");
    EXPECT_EQ(Cells(r->ColumnHeadings(), 1), (std::vector<std::string>{"Truck", "Miles", "Miles", "Miles", "Miles",
                                                                        "Miles", "Miles", "Miles", "Gallons",
                                                                        "Gallons"}));
    EXPECT_EQ(ColumnStyle(*r, 9), "ColFuel");
}

TEST_P(ReportGeneratorWindowTest, DistanceByJurisdictionAndTrailerFollowsATrailerThroughThreeJurisdictions) {
    const RPT_RptWFtrs* r = Only("Distance by Jurisdiction and Trailer", 3);
    ASSERT_NE(r, nullptr);
    const std::map<std::string, Line> expected{
        {"OH TR1", {0, 150, 150, 100, 150, 0, 150}},
        {"OH TR2", {0, 250, 0, 0, 250, 0, 250}},
        {"OH Total for OH", {0, 400, 150, 100, 400, 0, 400}},
        {"PA TR1", {0, 150, 150, 0, 0, 150, 150}},
        {"PA Total for PA", {0, 150, 150, 0, 0, 150, 150}},
        {"QC TR1", {0, 10, 10, 0, 10, 0, 10}},  // C4's leg under the old code PQ
        {"QC Total for QC", {0, 10, 10, 0, 10, 0, 10}},
        {"Total", {0, 560, 310, 100, 410, 150, 560}}};
    EXPECT_EQ(VehicleLines(*r), expected);
    EXPECT_EQ(Cells(r->ColumnHeadings(), 1).at(0), "Trailer");
    EXPECT_EQ(Cells(r->ColumnHeadings(), 1).size(), 8u);

    r = Only("Distance by Jurisdiction and Trailer", 4);
    ASSERT_NE(r, nullptr);
    ASSERT_EQ(r->GetRowCount(), 1u);
    EXPECT_EQ(*r->GetRowText(0), "No data");
}

TEST_P(ReportGeneratorWindowTest, LateDataShowsFiledPeriodsAndWhatWasNotFiled) {
    auto sections = [](bool first, bool second, bool third) {
        return [=](QDialog& d) {
            auto& dialog = dynamic_cast<DisplayLateDataDialog&>(d);
            dialog.ControlAs<QCheckBox>(DisplayLateDataDialog::kActualPeriods)->setChecked(first);
            dialog.ControlAs<QCheckBox>(DisplayLateDataDialog::kNotFiled)->setChecked(second);
            dialog.ControlAs<QCheckBox>(DisplayLateDataDialog::kNotFiledWeightDistance)->setChecked(third);
            dialog.Dispatch(platform::IDOK);
        };
    };
    auto windows = GenerateForNorth("Late Data", 3, "2026", sections(true, true, true));
    ASSERT_EQ(windows.size(), 1u);
    const RPT_RptWFtrs* r = Framed(windows[0]);
    // The quarter's legs and purchases of every fleet, T3's July leg and purchase too.
    const std::vector<std::string> expected{
        "",
        "\t\tActual reporting periods of the trips",
        "\t\tand fuel purchases for this quarter",
        " C1\t U6\t2026-07-05 08:00:00 am\tOH\t100\t\t2 Qtr 2026",  // a July leg filed with the second quarter
        " C1\t U6\t2026-07-05 12:00:00 pm\tPA\t150\t\t2 Qtr 2026",
        " C1\t U6\t2026-07-05 09:00:00 am\tON\t\t40\t3 Qtr 2026",
        "",
        "\t\tTrips and fuel ",
        "\t\tpurchases that were not filed",
        " C2\t U6\t2026-07-06 08:00:00 am\tOH\t100",
        " C3\t U6\t2026-07-07 08:00:00 am\tOH\t100",
        " C4\t U6\t2026-07-08 08:00:00 am\tOH\t50",
        " C4\t U6\t2026-07-08 07:00:00 pm\tPQ\t10",
        " C5\t U7\t2026-08-01 08:00:00 am\tOH\t250",
        " T3\t U3\t2026-07-01 01:00:00 am\tOH\t40",
        " C1\t U6\t2026-07-05 10:00:00 am\tOH\t\t30",
        " C2\t U6\t2026-07-06 09:00:00 am\tNL\t\t15",
        " C4\t U6\t2026-07-08 07:30:00 pm\tQC\t\t25",
        " C5\t U7\t2026-08-01 09:00:00 am\tZZ\t\t10",  // not the purchase of 0 gallons
        " T3\t U3\t2026-07-01 02:00:00 am\tOH\t\t7",
        "",
        "\t\tTrips that were not filed for",
        "\t\tthe Weight-Distance report",
        " C1\t U6\t2026-07-05 08:00:00 am\tOH\t100",
        " C1\t U6\t2026-07-05 12:00:00 pm\tPA\t150",
        " C3\t U6\t2026-07-07 08:00:00 am\tOH\t100",
        " C4\t U6\t2026-07-08 08:00:00 am\tOH\t50",
        " C4\t U6\t2026-07-08 07:00:00 pm\tPQ\t10",
        " C5\t U7\t2026-08-01 08:00:00 am\tOH\t250",
        " T3\t U3\t2026-07-01 01:00:00 am\tOH\t40"};
    std::vector<std::string> rows;
    for (unsigned row = 0; row < r->GetRowCount(); ++row) rows.push_back(*r->GetRowText(row));
    EXPECT_EQ(rows, expected);
    EXPECT_EQ(RowStyle(*r, 1), "HeaderSection");
    EXPECT_EQ(*r->ColumnHeadings().GetRowText(0), "Trip\tUnit\tDate\tJurisdiction\tMiles\tGallons\tReporting Period");
    EXPECT_EQ(ColumnStyle(*r, 6), "ColFuel");

    // The second section alone for a quarter without data, in kilometres and litres.
    Exec("update SelectionOptions set DistUnitsReport='K', FuelUnitsReport='L' where SelectionCode='LAT'");
    gDatabase.CommitWork();
    windows = GenerateForNorth("Late Data", 4, "2026", sections(false, true, false));
    ASSERT_EQ(windows.size(), 2u);
    r = Framed(windows[1]);
    ASSERT_EQ(r->GetRowCount(), 4u);
    EXPECT_EQ(*r->GetRowText(3), "No late data\t\t\t\t\t\t");
    EXPECT_EQ(*r->ColumnHeadings().GetRowText(0), "Trip\tUnit\tDate\tJurisdiction\tKms\tLiters\tReporting Period");
}

TEST_P(ReportGeneratorWindowTest, IrpCountsOldQuebecLegsUnderQcInLinesAndTotals) {
    auto windows = GenerateForNorth("IRP Distance Percentages", 2, "2026", {}, "East");
    ASSERT_EQ(windows.size(), 1u);
    const RPT_RptWFtrs* r = Framed(windows[0]);
    std::vector<std::string> rows;
    for (unsigned row = 0; row < r->GetRowCount(); ++row) {
        const std::string& text = *r->GetRowText(row);
        // The summary's lines of jurisdictions without distance are left out here.
        if (text.find("\t0.00\t0.0000") == std::string::npos) rows.push_back(text);
    }
    const std::vector<std::string> expected{
        "", "Fleet: East\t\t",
        "ON\t300.00\t51.7241", "QC\t280.00\t48.2759", "Total\t580.00\t100.00\t",  // PQ and QC: 100%
        "", "Unit: U8\t\t", "ON\t300.00\t60.0000", "QC\t200.00\t40.0000", "Total\t500.00\t",
        "", "Unit: U9\t\t", "QC\t80.00\t100.0000", "Total\t80.00\t"};  // PQ legs only, not lost
    EXPECT_EQ(rows, expected);
    for (unsigned row = 0; row < r->GetRowCount(); ++row) {
        EXPECT_NE(*r->GetRowText(row), "PQ\t0.00\t0.0000");
        if (r->GetRowText(row)->rfind("Total", 0) == 0) {
            EXPECT_EQ(RowStyle(*r, row), "Total");
        }
        if (r->GetRowText(row)->rfind("Unit: ", 0) == 0) {
            EXPECT_EQ(RowStyle(*r, row), "BottomLine");
        }
    }
    EXPECT_EQ(*r->Title().GetRowText(r->Title().GetRowCount() - 1), "Report for selected fleets.");
    EXPECT_EQ(*r->ColumnHeadings().GetRowText(1), "State\tMiles\t % of Total");
    EXPECT_EQ(ColumnStyle(*r, 2), "ColDPF");
}

// IRP over a registration year (July to June) picked as a range of dates: the distance outside the members (Yukon,
// Mexico, Alaska) counts in the total every share divides by, a leg in the range's last minute counts and the
// minutes either side do not, NF legs count under NL; the units' own sections show the same figures as the fleet's
// detail; a jurisdiction restriction lists that one share of the whole, in kilometres alike.
TEST_P(ReportGeneratorWindowTest, IrpSharesOfARegistrationYearCountEveryJurisdictionInTheTotal) {
    Exec("insert into Fleets (FleetName) values ('Far')");
    Exec("insert into Units (ID, FleetID, FuelType, GWeight, CGWeight, AxleCount) values "
         "('F1', 'Far', 'Diesel', 80000, 80000, 3), ('F2', 'Far', 'Diesel', 80000, 80000, 3)");
    Exec("insert into Trips (Number, UnitID, FleetID, StartDate, EndDate) values "
         "('Y1', 'F1', 'Far', '2025-06-30 20:00:00', '2026-07-01 02:00:00'), "
         "('Y2', 'F2', 'Far', '2025-08-01 08:00:00', '2025-08-03 18:00:00')");
    // F1: 1,000 miles in the year, of which 500 outside the members; F2: 1,000 miles, Quebec under both codes.
    Exec("insert into TripLegs (TripNumber, LegSequence, Jurisdiction, EnterDate, TollMiles, NonTollMiles) values "
         "('Y1', 1, 'OH', '2025-06-30 23:59:00', 0, 1000), ('Y1', 2, 'PA', '2025-07-01 00:00:00', 50, 350), "
         "('Y1', 3, 'NF', '2025-09-10 08:00:00', 0, 100), ('Y1', 4, 'YT', '2025-10-01 08:00:00', 0, 200), "
         "('Y1', 5, 'MX', '2026-01-05 08:00:00', 0, 100), ('Y1', 6, 'AK', '2026-06-30 23:59:30', 0, 200), "
         "('Y1', 7, 'OH', '2026-07-01 00:00:00', 0, 700), "
         "('Y2', 1, 'QC', '2025-08-01 08:00:00', 0, 300), ('Y2', 2, 'PQ', '2025-08-02 08:00:00', 0, 100), "
         "('Y2', 3, 'ON', '2025-08-03 08:00:00', 0, 600)");
    gDatabase.CommitWork();
    // Generates IRP for the year with what `choose` sets on the sheet; the report of the newest window.
    using Choice = std::function<void(DV_ReportDialog&, platform::ScriptedModals&)>;
    auto generate = [&](const Choice& choose) -> const RPT_RptWFtrs* {
        platform::ScriptedModals modals;
        modals.OnDialog([&](QDialog& d) {
            auto& sheet = dynamic_cast<DV_ReportDialog&>(d);
            PickReport(sheet, 0, "IRP Distance Percentages");
            auto& dates = *sheet.ReportPage(0);
            Click(dates, DV_ReportPage1Dlg::kRange);
            Type(dates, DV_ReportPage1Dlg::kFrom, "2025-07-01");
            Type(dates, DV_ReportPage1Dlg::kTo, "2026-06-30");
            choose(sheet, modals);
            Generate(modals, sheet, nullptr);
            sheet.Dispatch(DB_DialogCore::kClose);
        });
        EXPECT_TRUE(ChooseReports());
        auto windows = ReportWindows("IRP Distance Percentages");
        return windows.empty() ? nullptr : Framed(windows.back());
    };
    // The rows, without the summary lines of jurisdictions without distance unless `all`.
    auto rows = [](const RPT_Report& r, bool all = false) {
        std::vector<std::string> texts;
        for (unsigned row = 0; row < r.GetRowCount(); ++row) {
            const std::string& text = *r.GetRowText(row);
            if (all || text.find("\t0.00\t0.0000") == std::string::npos) texts.push_back(text);
        }
        return texts;
    };
    const std::vector<std::string> f1{"AK\t200.00\t20.0000", "MX\t100.00\t10.0000", "NL\t100.00\t10.0000",
                                      "PA\t400.00\t40.0000", "YT\t200.00\t20.0000"};
    const std::vector<std::string> f2{"ON\t600.00\t60.0000", "QC\t400.00\t40.0000"};
    auto concat = [](std::vector<std::string> a, const std::vector<std::string>& b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };

    // Fleet Far: its summary over both units, then each unit's detail.
    const RPT_RptWFtrs* r = generate([](DV_ReportDialog& sheet, platform::ScriptedModals&) {
        auto& fleets = *sheet.ReportPage(1);
        Click(fleets, DV_ReportPage2Dlg::kSelectedFleet);
        auto* list = fleets.ControlAs<QListWidget>(DV_ReportPage2Dlg::kFleets);
        list->setCurrentItem(list->findItems("Far", Qt::MatchExactly).front());
    });
    ASSERT_NE(r, nullptr);
    std::vector<std::string> expected{"", "Fleet: Far\t\t", "AK\t200.00\t10.0000", "MX\t100.00\t5.0000",
                                      "NL\t100.00\t5.0000", "ON\t600.00\t30.0000", "PA\t400.00\t20.0000",
                                      "QC\t400.00\t20.0000", "YT\t200.00\t10.0000", "Total\t2000.00\t100.00\t",
                                      "", "Unit: F1\t\t"};
    expected = concat(concat(expected, f1), {"Total\t1000.00\t", "", "Unit: F2\t\t"});
    expected = concat(concat(expected, f2), {"Total\t1000.00\t"});
    EXPECT_EQ(rows(*r), expected);

    // The two units picked: each section the same lines as in the fleet's detail, the summary total at 100.
    r = generate([](DV_ReportDialog& sheet, platform::ScriptedModals& modals) {
        auto& units = *sheet.ReportPage(1);
        Click(units, DV_ReportPage2Dlg::kEntireCompany);
        Click(units, DV_ReportPage2Dlg::kSelectedUnits);
        modals.OnDialog([](QDialog& p) {
            auto& pick = dynamic_cast<DV_PickUnitDlg&>(p);
            auto* list = pick.ControlAs<QListWidget>(DV_PickListDlg::kList);
            list->clearSelection();
            for (const char* unit : {"F1", "F2"}) list->findItems(unit, Qt::MatchExactly).front()->setSelected(true);
            pick.Dispatch(platform::IDOK);
        });
        units.Dispatch(DV_ReportPage2Dlg::kPickUnits);
    });
    ASSERT_NE(r, nullptr);
    expected = concat(concat({"", "Unit: F1\t\t\t"}, f1), {"Total\t1000.00\t100.00\t", "", "Unit: F2\t\t\t"});
    expected = concat(concat(expected, f2), {"Total\t1000.00\t100.00\t"});
    EXPECT_EQ(rows(*r), expected);
    EXPECT_EQ(*r->Title().GetRowText(r->Title().GetRowCount() - 1), "Report for selected units.");

    // Quebec alone, in kilometres: its share of each unit's whole distance, and a total of that share only.
    r = generate([](DV_ReportDialog& sheet, platform::ScriptedModals&) {
        auto& states = *sheet.ReportPage(3);
        Click(states, DV_ReportPage4Dlg::kSelectedJurisdictions);
        auto* codes = states.ControlAs<QListWidget>(DV_ReportPage4Dlg::kJurisdictions);
        codes->clearSelection();
        codes->setCurrentItem(codes->findItems("QC", Qt::MatchExactly).front());
        Click(*sheet.ReportPage(4), DV_ReportPage5Dlg::kKilometers);
    });
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(rows(*r, true), (std::vector<std::string>{"", "Unit: F1\t\t\t", "QC\t0.00\t0.0000", "Total\t0.00\t0.00\t",
                                                  "", "Unit: F2\t\t\t", "QC\t643.74\t40.0000",
                                                  "Total\t643.74\t40.00\t"}));
    EXPECT_EQ(*r->ColumnHeadings().GetRowText(1), "State\tKMs\t % of Total");
}

// The body rows' texts.
std::vector<std::string> Rows(const RPT_Report& report) {
    std::vector<std::string> rows;
    for (unsigned row = 0; row < report.GetRowCount(); ++row) rows.push_back(*report.GetRowText(row));
    return rows;
}

TEST_P(ReportGeneratorWindowTest, UnitHistoryShowsAssignmentsMovesAndRemovals) {
    // The whole company: a removal names the fleet the unit left, when it joined it within the range.
    platform::ScriptedModals modals;
    modals.OnDialog([&](QDialog& d) {
        auto& sheet = dynamic_cast<DV_ReportDialog&>(d);
        PickReport(sheet, 0, "Unit Fleet History");
        ChooseQuarterAndNorth(sheet, 2, "2026");
        Click(*sheet.ReportPage(1), DV_ReportPage2Dlg::kEntireCompany);
        Generate(modals, sheet, nullptr);
        sheet.Dispatch(DB_DialogCore::kClose);
    });
    ASSERT_TRUE(ChooseReports());
    auto windows = ReportWindows("Unit Fleet History");
    ASSERT_EQ(windows.size(), 1u);
    const RPT_RptWFtrs* r = Framed(windows[0]);
    const std::vector<std::string> all{"U8\tEast\t2026-04-02", "U8\tNorth\t2026-05-01",
                                       "U8\tRemoved from North\t2026-06-01"};  // U9's removal: South before
    EXPECT_EQ(Rows(*r), all);
    EXPECT_EQ(RowStyle(*r, 2), "BottomLine");
    EXPECT_EQ(*r->ColumnHeadings().GetRowText(0), "Unit ID\tFleet Name\tAssignment Date");
    EXPECT_EQ(ColumnStyle(*r, 1), "ColFuel");

    // Fleet East: its assignment only, no removal.
    windows = GenerateForNorth("Unit Fleet History", 2, "2026", {}, "East");
    ASSERT_EQ(windows.size(), 2u);
    EXPECT_EQ(Rows(*Framed(windows[1])), std::vector<std::string>{"U8\tEast\t2026-04-02"});

    // A quarter without history.
    windows = GenerateForNorth("Unit Fleet History", 4, "2026", {}, "East");
    ASSERT_EQ(windows.size(), 3u);
    EXPECT_EQ(Rows(*Framed(windows[2])), std::vector<std::string>{"No Data\t\t"});
}

// The report's quarters are offered in their order though the first one is stored last (written again, or edited on
// a server, where an edited row moves to the table's end).
TEST_P(ReportGeneratorWindowTest, TheQuartersAreOfferedInTheirOrderWhereverTheyAreStored) {
    Exec("delete from TaxPeriods where Quarter = 1");
    Exec("insert into TaxPeriods (Quarter, Description, StartDay, EndDay) values (1, '1st Quarter', '01/01', '03/31')");
    Exec("update TaxPeriods set EndDay = '06/30' where Quarter = 2");
    std::vector<std::string> offered;
    platform::ScriptedModals modals;
    modals.OnDialog([&](QDialog& d) {
        auto& sheet = dynamic_cast<DV_ReportDialog&>(d);
        auto* periods = sheet.ReportPage(0)->ControlAs<QComboBox>(DV_ReportPage1Dlg::kQuarter);
        for (int i = 0; i < periods->count(); ++i) offered.push_back(periods->itemText(i).toStdString());
        sheet.Dispatch(DB_DialogCore::kClose);
    });
    ASSERT_TRUE(ChooseReports());
    EXPECT_EQ(offered, (std::vector<std::string>{"1st Quarter", "2nd Quarter", "3rd Quarter", "4th Quarter"}));
}

TEST_P(ReportGeneratorWindowTest, WeightDistanceHasASectionPerTaxingJurisdictionOfTheYear) {
    // The jurisdictions whose sections a report holds, in order, from the sections' title rows.
    auto sectionsOf = [](const RPT_RptWFtrs& r) {
        std::vector<std::string> codes;
        for (const std::string& row : Rows(r))
            if (row.rfind("Jurisdiction: ", 0) == 0) codes.push_back(row.substr(14, 2));
        codes.erase(std::unique(codes.begin(), codes.end()), codes.end());  // New York's two groups
        return codes;
    };
    auto windows = GenerateForNorth("Weight-Distance Tax", 2, "2026");
    ASSERT_FALSE(windows.empty());
    std::vector<std::string> sections;
    for (size_t w = 0; w < windows.size(); ++w) {
        const auto codes = sectionsOf(*Framed(windows[w]));
        sections.insert(sections.end(), codes.begin(), codes.end());
    }
    EXPECT_EQ(sections, (std::vector<std::string>{"KY", "NM", "NY", "OR"}));
    EXPECT_EQ(Cells(Framed(windows[0])->ColumnHeadings(), 1),
              (std::vector<std::string>{"ID", "LBS", "Miles", "", "US Dollars/Miles", "US Dollars"}));

    // Idaho's tax still ran in 2000: five sections, each an error row, as no rates are kept for that year (the
    // 2026 report's window stays open beside it).
    windows = GenerateForNorth("Weight-Distance Tax", 2, "2000");
    ASSERT_EQ(windows.size(), 2u);
    std::vector<std::string> rows;
    for (const std::string& row : Rows(*Framed(windows[1])))
        if (!row.empty()) rows.push_back(row);
    EXPECT_EQ(rows, std::vector<std::string>(5, "Error"));
}

TEST_P(ReportGeneratorWindowTest, ArchiveHistoryListsEveryOperationOnAQuarter) {
    auto windows = GenerateForNorth("Archive History", 2, "2026");
    ASSERT_EQ(windows.size(), 1u);
    EXPECT_EQ(Rows(*Framed(windows[0])), std::vector<std::string>{"No data"});

    Exec("insert into Archives (FileName, Year, Quarter, NumberOfTrips, TotalFuel, TotalMiles, ArchiveRestore, "
         "ArchiveRestoreDate, DatabaseVersion, ByteCount) values "
         "('q1-2025.db', 2025, 1, 120, 5000.5, 30000, 'D', '2026-03-02 09:00:00', '16.3', 0), "
         "('q1-2025.db', 2025, 1, 120, 5000.5, 30000, 'A', '2026-01-05 09:00:00', '16.3', 8192), "
         "('q1-2025.db', 2025, 1, 120, 5000.5, 30000, 'R', '2026-02-01 09:00:00', '16.3', 8192), "
         "('q2-2025.db', 2025, 2, 3, 10, 20, 'X', '2026-01-06 09:00:00', '16.2', 100)");
    gDatabase.CommitWork();
    windows = GenerateForNorth("Archive History", 2, "2026");
    ASSERT_EQ(windows.size(), 2u);
    const RPT_RptWFtrs* r = Framed(windows[1]);
    ASSERT_EQ(r->GetRowCount(), 4u);
    auto cells = Cells(*r, 0);
    ASSERT_EQ(cells.size(), 10u);
    EXPECT_EQ(std::vector<std::string>(cells.begin(), cells.begin() + 7),
              (std::vector<std::string>{"q1-2025.db", "2025", "1", "120", "5000.500000", "30000.000000", "Archived"}));
    EXPECT_EQ(cells[7].substr(0, 10), "2026-01-05");
    EXPECT_EQ(cells[9], "8192");
    EXPECT_EQ(Cells(*r, 1)[6], "Restored");
    cells = Cells(*r, 2);
    EXPECT_EQ(std::vector<std::string>(cells.begin() + 3, cells.begin() + 7),
              (std::vector<std::string>{" ", " ", " ", "Deleted"}));
    EXPECT_EQ(Cells(*r, 3)[6], "Deleted");  // any other mark reads as a deletion
    EXPECT_EQ(ColumnStyle(*r, 4), "ColDist");
    EXPECT_EQ(Cells(r->ColumnHeadings(), 0).at(0), "File");

    // Database maintenance opens the same report without the sheet.
    ASSERT_TRUE(OpenArchiveHistory());
    windows = ReportWindows("Archive History");
    ASSERT_EQ(windows.size(), 3u);
    EXPECT_EQ(Framed(windows[2])->GetRowCount(), 4u);
}

// A local yearly archive file past 2 GiB: the history shows its size whole, not cut to 32 bits into a negative
// number. A server's column holds 32 bits (its archives are schemas, with no file size to keep): the largest size it
// holds shows whole as well.
TEST_P(ReportGeneratorWindowTest, ArchiveHistoryShowsAnArchiveFileOfMoreThanTwoGigabytes) {
    const std::vector<std::string> sizes = IsPostgres() ? std::vector<std::string>{"2147483647"}
                                                        : std::vector<std::string>{"6442450944", "2147483648"};
    short quarter = 0;
    for (const std::string& size : sizes)
        Exec("insert into Archives (FileName, Year, Quarter, ArchiveRestore, ArchiveRestoreDate, DatabaseVersion, "
             "ByteCount) values ('Arch2025.cdb', 2025, " + std::to_string(++quarter) + ", 'A', '2026-01-05 09:00:00', "
             "'16.3', " + size + ")");
    ASSERT_TRUE(gDatabase.CommitWork());
    const auto windows = GenerateForNorth("Archive History", 2, "2026");
    ASSERT_EQ(windows.size(), 1u);
    const RPT_RptWFtrs* r = Framed(windows[0]);
    ASSERT_EQ(r->GetRowCount(), sizes.size());
    for (size_t row = 0; row < sizes.size(); ++row)
        EXPECT_EQ(Cells(*r, row).at(9), sizes[row]);
}

DERVANE_DB_TEST_SUITE(ReportGeneratorWindowTest);

} // namespace
