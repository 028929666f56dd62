// The packed templates of the weight-distance returns (Kentucky, New York, Oregon, New Mexico), each filled from a
// small quarter and every figure the form's formulas compute checked against the figures computed by hand. With
// DERVANE_GRAB_DIR set, each form is left there as a PNG.
#include "tax/TaxTemplatesFixture.h"

#include <gmock/gmock.h>

using taxtest::Leg;
using taxtest::Stop;
using taxtest::Unit;

namespace {

class WeightDistanceTemplatesTest : public taxtest::TaxTemplatesTest {};

TEST_P(WeightDistanceTemplatesTest, KentuckyWeightDistanceReturn) {
    // One unit of 80,000 lb: 1,230 miles in Kentucky and 770 in Ohio, 150 taxable gallons bought in Kentucky.
    AddCompany("Acme Freight", "Albany", "NY");
    AddUnit({.id = "K1"});
    AddTrip("K1", "K1");
    AddLeg({.trip = "K1", .jurisdiction = "KY", .date = "2026-02-02", .nonToll = 1230});
    AddLeg({.trip = "K1", .jurisdiction = "OH", .date = "2026-02-03", .nonToll = 770});
    AddStop({.trip = "K1", .jurisdiction = "KY", .date = "2026-02-02", .gallons = 150});
    auto calcs = Quarter();
    ASSERT_TRUE(calcs->CalcWeightDistance("KY", true));
    auto window = Filled(Form("kystat01", "Kentucky Weight Distance Tax Return (KYU)"), "KY", calcs);
    BookFormSheet sheet(*window->GetBook());
    EXPECT_EQ(sheet.Text("CompanyName"), "Acme Freight");
    EXPECT_EQ(sheet.Text("TaxPeriod"), calcs->Period.Description);
    EXPECT_EQ(sheet.Number("DueDate"), sheet.Number("LastDayOfPeriod") + 30);  // 30 April
    struct Line {
        const char* name;
        double value;
    } lines[] = {
        {"OWFleetDist1", 2000}, {"OWFleetFuel1", 150}, {"StateNetFuel1", 150}, {"OWStateDist1", 1230},
        {"OWTaxRate1", 0.0285},
        {"WeightDistanceTax", 35.06},  // 1,230 x 0.0285 = 35.055, half-up
        {"PenaltyDue", 0}, {"InterestDue", 0}, {"TotalDue", 35.06},
    };
    for (const Line& line : lines) EXPECT_DOUBLE_EQ(sheet.Number(line.name), line.value) << line.name;
    sheet.WriteNumber("PenaltyDue", 10);
    sheet.WriteNumber("InterestDue", 0.35);
    EXPECT_DOUBLE_EQ(sheet.Number("TotalDue"), 45.41);
    Grab(*window, "kyu-return.png");
}

TEST_P(WeightDistanceTemplatesTest, NewYorkHighwayUseTaxReturn) {
    // Gross weight method: 1,025 laden miles off the Thruway at 80,000 lb (0.0546 a mile), 100 laden miles on the
    // toll-paid Thruway (not taxed) and 125 unladen miles of the 28,500 lb tractor (0.0182 a mile). Both rows'
    // taxes end in a half cent: each rounds up on its own before they are added.
    AddCompany("Acme Freight", "Albany", "NY");
    AddUnit({.id = "N1", .unloaded = 28500});
    AddTrip("N1", "N1");
    Exec("update Trips set Trailer='TR1'");  // unladen with its trailer: Table 2
    AddLeg({.trip = "N1", .jurisdiction = "NY", .date = "2026-02-02", .toll = 100, .nonToll = 1000});
    AddLeg({.trip = "N1", .jurisdiction = "NY", .date = "2026-02-02", .nonToll = 25});
    AddLeg({.trip = "N1", .jurisdiction = "NY", .date = "2026-02-03", .nonToll = 125, .loaded = 'N'});
    auto calcs = Quarter();
    ASSERT_TRUE(calcs->CalcWeightDistance("NY", true));
    auto window = Filled(Form("nystat01", "New York Highway Use Tax Return (MT-903)"), "NY", calcs);
    BookFormSheet sheet(*window->GetBook());
    struct Line {
        const char* name;
        double value;
    } lines[] = {
        {"StateDist1", 1250}, {"StateTollDist1", 100}, {"TaxableMiles", 1150},
        {"WDTaxDue1", 58.25},  // 1,025 x 0.0546 = 55.965 -> 55.97, 125 x 0.0182 = 2.275 -> 2.28 (not 58.24)
        {"WDTaxDue2", 0},      // no class is taxed on toll miles
        {"Schedule1Tax", 58.25}, {"Schedule2Tax", 0}, {"TotalHighwayUseTax", 58.25}, {"BalanceDue", 58.25},
        {"TotalDue", 58.25},
    };
    for (const Line& line : lines) EXPECT_DOUBLE_EQ(sheet.Number(line.name), line.value) << line.name;
    // Schedule 1's rows: table, weight band, whole miles, rate and the row's tax to the cent.
    platform::ss::Book& book = *window->GetBook();
    const int first = RowOf(book, "WeightClass") + 1;
    EXPECT_EQ(book.GetTextRC(first, 1), "1");
    EXPECT_DOUBLE_EQ(book.GetNumberRC(first, 3), 78001);
    EXPECT_DOUBLE_EQ(book.GetNumberRC(first, 4), 80000);
    EXPECT_DOUBLE_EQ(book.GetNumberRC(first, 5), 1025);
    EXPECT_DOUBLE_EQ(book.GetNumberRC(first, 7), 55.97);
    EXPECT_EQ(book.GetTextRC(first + 1, 1), "2");
    EXPECT_DOUBLE_EQ(book.GetNumberRC(first + 1, 3), 28001);
    EXPECT_DOUBLE_EQ(book.GetNumberRC(first + 1, 6), 0.0182);
    EXPECT_DOUBLE_EQ(book.GetNumberRC(first + 1, 7), 2.28);
    EXPECT_DOUBLE_EQ(sheet.Number("Schedule1Total"), 58.25);
    sheet.WriteNumber("Schedule2Tax", 3.10);
    sheet.WriteNumber("Overpayments", 20);
    sheet.WriteNumber("PenaltyInterest", 1.01);
    EXPECT_DOUBLE_EQ(sheet.Number("TotalHighwayUseTax"), 61.35);
    EXPECT_DOUBLE_EQ(sheet.Number("BalanceDue"), 41.35);
    EXPECT_DOUBLE_EQ(sheet.Number("TotalDue"), 42.36);
    Grab(*window, "ny-hut-return.png");
}

TEST_P(WeightDistanceTemplatesTest, OregonWeightMileReport) {
    // 1,234 Oregon miles and 266 in Washington; declared 80,000 lb (Table A, 251.2 mills a mile).
    AddCompany("Acme Freight", "Albany", "NY");
    AddUnit({.id = "O1"});
    AddTrip("O1", "O1");
    AddLeg({.trip = "O1", .jurisdiction = "OR", .date = "2026-02-02", .nonToll = 1234});
    AddLeg({.trip = "O1", .jurisdiction = "WA", .date = "2026-02-03", .nonToll = 266});
    auto calcs = Quarter();
    ASSERT_TRUE(calcs->CalcWeightDistance("OR", true));
    auto window = Filled(Form("orstat01", "Oregon Weight-Mile Tax Report"), "OR", calcs);
    platform::ss::Book& book = *window->GetBook();
    BookFormSheet sheet(book);
    EXPECT_DOUBLE_EQ(sheet.Number("FleetDist1"), 1500);
    EXPECT_DOUBLE_EQ(sheet.Number("StateDist1"), 1234);
    EXPECT_DOUBLE_EQ(sheet.Number("StateNetDist1"), 1234);
    const int first = RowOf(book, "WeightClass") + 1;  // the weight group's line
    EXPECT_EQ(book.GetTextRC(first, 1), "A");
    EXPECT_DOUBLE_EQ(book.GetNumberRC(first, 2), 78001);
    EXPECT_DOUBLE_EQ(book.GetNumberRC(first, 5), 1234);
    EXPECT_DOUBLE_EQ(book.GetNumberRC(first, 6), 0.2512);
    EXPECT_DOUBLE_EQ(book.GetNumberRC(first, 7), 309.98);  // 1,234 x 0.2512 = 309.9808
    EXPECT_DOUBLE_EQ(sheet.Number("WeightMileTax"), 309.98);
    EXPECT_DOUBLE_EQ(sheet.Number("TotalDue"), 309.98);
    sheet.WriteNumber("FuelTaxCredit", 12.25);
    EXPECT_DOUBLE_EQ(sheet.Number("TotalDue"), 297.73);
    Grab(*window, "or-weight-mile-report.png");
}

TEST_P(WeightDistanceTemplatesTest, NewMexicoWeightDistanceReturnListsItsWeightClasses) {
    // 700 New Mexico miles at 80,000 lb and 125 at 55,000 lb; a leg under a trip permit is not taxed.
    AddCompany("Acme Freight", "Albany", "NY");
    AddUnit({.id = "M1"});
    AddUnit({.id = "M2", .gross = 55000, .combined = 55000});
    AddTrip("M1", "M1");
    AddTrip("M2", "M2");
    AddLeg({.trip = "M1", .jurisdiction = "NM", .date = "2026-02-02", .nonToll = 700});
    AddLeg({.trip = "M1", .jurisdiction = "NM", .date = "2026-02-03", .nonToll = 300, .permit = "P-7"});
    AddLeg({.trip = "M2", .jurisdiction = "NM", .date = "2026-02-02", .nonToll = 125});
    auto calcs = Quarter();
    ASSERT_TRUE(calcs->CalcWeightDistance("NM", true));
    auto window = Filled(Form("nmstat01", "New Mexico Weight Distance Tax Return"), "NM", calcs);
    platform::ss::Book& book = *window->GetBook();
    BookFormSheet sheet(book);
    EXPECT_EQ(sheet.Text("CompanyName"), "Acme Freight");
    // One line per weight class with miles, right below the heading: class, miles, rate and tax half-up.
    const int first = RowOf(book, "WeightClass") + 1;
    struct Line {
        double weightClass, miles, rate, tax;
    } lines[] = {{54001, 125, 0.02729, 3.41}, {78001, 700, 0.04378, 30.65}};  // 3.41125; 30.646
    for (int n = 0; n < 2; ++n) {
        SCOPED_TRACE(n);
        EXPECT_DOUBLE_EQ(book.GetNumberRC(first + n, 2), lines[n].weightClass);
        EXPECT_DOUBLE_EQ(book.GetNumberRC(first + n, 4), lines[n].miles);
        EXPECT_DOUBLE_EQ(book.GetNumberRC(first + n, 5), lines[n].rate);
        EXPECT_DOUBLE_EQ(book.GetNumberRC(first + n, 7), lines[n].tax);
    }
    EXPECT_EQ(book.GetTextRC(first + 2, 2), "");  // no third line
    EXPECT_EQ(book.GetTextRC(first + 1, 3), "and over");
    EXPECT_EQ(book.GetTextRC(first + 1, 6), "Full rate");
    EXPECT_DOUBLE_EQ(sheet.Number("TotalMiles"), 825);
    EXPECT_DOUBLE_EQ(sheet.Number("WeightDistanceTax"), 34.06);
    EXPECT_DOUBLE_EQ(sheet.Number("TotalDue"), 34.06);
    Grab(*window, "nm-weight-distance-return.png");
}

DERVANE_DB_TEST_SUITE(WeightDistanceTemplatesTest);

}  // namespace
