// The packed return templates filled for a fleet of several fuel types: each fuel type's miles per gallon from its
// own units, each line at its own fuel type's average and rate, the miles of a fuel type without a rate in a
// jurisdiction among the miles without a line, and the jurisdictions outside the agreement named whatever fuel
// their units burn.
#include "tax/IftaReturn.h"
#include "tax/TaxTemplatesFixture.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

using taxtest::Leg;
using taxtest::Stop;
using taxtest::Unit;

namespace {

using taxtest::TaxTemplatesTest;

// A diesel, a propane and a natural-gas unit: diesel 1,600 miles on 200 gallons (8.00), propane 1,000 on 250
// (4.00), natural gas 1,000 on 400 (2.50). Indiana has no propane rate, so the propane miles there have no line
// and join Alaska's among the miles without one.
TEST_P(TaxTemplatesTest, AReturnOfThreeFuelTypesTakesEachLineAtItsOwnFuelsAverageAndRate) {
    Exec("delete from TaxRates where Year=2026 and Quarter=1");
    AddCompany("Acme Freight", "Springfield", "IL");
    AddUnit({.id = "D1"});
    AddUnit({.id = "P1", .fuel = "Propane"});
    AddUnit({.id = "N1", .fuel = "Natural Gas"});
    AddTrip("TD", "D1");
    AddTrip("TP", "P1");
    AddTrip("TN", "N1");
    AddLeg({.trip = "TD", .jurisdiction = "IL", .date = "2026-02-02", .nonToll = 1000});
    AddLeg({.trip = "TD", .jurisdiction = "OH", .date = "2026-02-02", .nonToll = 600});
    AddStop({.trip = "TD", .jurisdiction = "IL", .date = "2026-02-02", .gallons = 200});
    AddLeg({.trip = "TP", .jurisdiction = "IL", .date = "2026-02-03", .nonToll = 500});
    AddLeg({.trip = "TP", .jurisdiction = "IN", .date = "2026-02-03", .nonToll = 300});
    AddLeg({.trip = "TP", .jurisdiction = "OH", .date = "2026-02-03", .nonToll = 200});
    AddStop({.trip = "TP", .jurisdiction = "OH", .date = "2026-02-03", .gallons = 250});
    AddLeg({.trip = "TN", .jurisdiction = "IN", .date = "2026-02-04", .nonToll = 900});
    AddLeg({.trip = "TN", .jurisdiction = "AK", .date = "2026-02-04", .nonToll = 100});
    AddStop({.trip = "TN", .jurisdiction = "IN", .date = "2026-02-04", .gallons = 400});
    for (const char* fuel : {"D", "P", "NG"}) {
        AddRate(2026, 1, "IL", fuel, fuel == std::string("D") ? 0.50 : fuel == std::string("P") ? 0.40 : 0.30);
        AddRate(2026, 1, "OH", fuel, 0.47);
    }
    AddRate(2026, 1, "IN", "D", 0.55);
    AddRate(2026, 1, "IN", "NG", 0.35);
    auto calcs = Quarter();

    struct Line {
        const char *code, *fuel;
        double miles, taxable, bought, net, tax;
    } const lines[] = {
        {"IL", "D", 1000, 125, 200, -75, -37.50},  // 1,000 / 8.00
        {"IL", "P", 500, 125, 0, 125, 50.00},      // 500 / 4.00
        {"IN", "NG", 900, 360, 400, -40, -14.00},  // 900 / 2.50
        {"OH", "D", 600, 75, 0, 75, 35.25},
        {"OH", "P", 200, 50, 250, -200, -94.00},
    };
    DV_TaxFormWindow window("IL", Form("ilifta01", "ilifta01"), "");
    ASSERT_TRUE(window.OpenTemplate(TAXFORM_DIR));
    platform::ss::Book& book = *window.GetBook();
    const int jc = ColumnOf(book, "Jurisdiction"), fc = ColumnOf(book, "FuelType"), dist = ColumnOf(book, "StateDist"),
              calc = ColumnOf(book, "StateCalcFuel"), paid = ColumnOf(book, "StateFuel"),
              net = ColumnOf(book, "StateNetFuel"), tax = ColumnOf(book, "TaxDue");
    ASSERT_TRUE(jc && fc && dist && calc && paid && net && tax);
    ASSERT_EQ(window.FillForm(calcs), 1);
    BookFormSheet sheet(book);
    taxtest::FiledOnTheDueDate(sheet);

    // The fleet summary, one row per fuel type in abbreviation order: D, G, GH, NG, P.
    const double miles[] = {1600, 0, 0, 1000, 1000}, gallons[] = {200, 0, 0, 400, 250}, mpg[] = {8, 0, 0, 2.5, 4};
    for (int n = 1; n <= 5; ++n) {
        SCOPED_TRACE(n);
        const std::string i = std::to_string(n);
        EXPECT_DOUBLE_EQ(sheet.Number("FleetDist" + i), miles[n - 1]);
        EXPECT_DOUBLE_EQ(sheet.Number("FleetFuel" + i), gallons[n - 1]);
        EXPECT_DOUBLE_EQ(sheet.Number("AvgDPF" + i), mpg[n - 1]);
    }

    int listed = 0;
    double linesMiles = 0;
    for (int row = 1; row < 160; ++row) {
        const std::string code = book.GetTextRC(row, jc), fuel = book.GetTextRC(row, fc);
        const auto line = std::find_if(std::begin(lines), std::end(lines),
                                       [&](const Line& l) { return code == l.code && fuel == l.fuel; });
        if (line == std::end(lines)) {
            // No other line of a jurisdiction and fuel type: Indiana's propane, Illinois' natural gas.
            EXPECT_FALSE((code == "IN" && fuel == "P") || (code == "IL" && fuel == "NG") || code == "AK") << row;
            continue;
        }
        SCOPED_TRACE(std::string(line->code) + " " + line->fuel);
        ++listed;
        linesMiles += book.GetNumberRC(row, dist);
        EXPECT_DOUBLE_EQ(book.GetNumberRC(row, dist), line->miles);
        EXPECT_DOUBLE_EQ(book.GetNumberRC(row, calc), line->taxable);
        EXPECT_DOUBLE_EQ(book.GetNumberRC(row, paid), line->bought);
        EXPECT_DOUBLE_EQ(book.GetNumberRC(row, net), line->net);
        EXPECT_EQ(Cents(book.GetNumberRC(row, tax)), Cents(line->tax));
    }
    EXPECT_EQ(listed, 5);
    // Every mile of the fleet is on a line or among the miles without one: Indiana's propane and Alaska.
    EXPECT_DOUBLE_EQ(sheet.Number("TotalOtherDist"), 300 + 100);
    EXPECT_DOUBLE_EQ(linesMiles + sheet.Number("TotalOtherDist"), 1600 + 1000 + 1000);
    EXPECT_EQ(Cents(sheet.Number("ReturnTax")), -6025);

    // The exact computation agrees, line by line and in total.
    std::vector<IftaFuelSummary> fuels;
    std::vector<IftaLineInput> inputs;
    CollectIftaInputs(*calcs, fuels, inputs);
    const IftaReturnFigures exact = ComputeIftaReturn(fuels, inputs, 0, 7500);
    EXPECT_EQ(exact.lines.size(), 5u);
    EXPECT_EQ(exact.taxCents, -6025);
}

// Quebec's return names beside its kilometres outside the agreement the jurisdictions of every fuel type: a
// gasoline unit in Alaska and a diesel unit in the District of Columbia.
TEST_P(TaxTemplatesTest, QuebecsReturnNamesTheOutsideJurisdictionsOfEveryFuelType) {
    AddCompany("Laurentides Transport", "Montreal", "QC");
    AddUnit({.id = "D1"});
    AddUnit({.id = "G1", .fuel = "Gasoline"});
    AddTrip("TD", "D1");
    AddTrip("TG", "G1");
    AddLeg({.trip = "TD", .jurisdiction = "QC", .date = "2026-02-02", .nonToll = 1000});
    AddLeg({.trip = "TD", .jurisdiction = "DC", .date = "2026-02-02", .nonToll = 50});
    AddStop({.trip = "TD", .jurisdiction = "QC", .date = "2026-02-02", .gallons = 200});
    AddLeg({.trip = "TG", .jurisdiction = "QC", .date = "2026-02-03", .nonToll = 500});
    AddLeg({.trip = "TG", .jurisdiction = "AK", .date = "2026-02-03", .nonToll = 100});
    AddStop({.trip = "TG", .jurisdiction = "QC", .date = "2026-02-03", .gallons = 100});
    auto calcs = Quarter();
    TaxForm form;
    ASSERT_TRUE(calcs->ReadTaxForms(&form, "QC"));
    ASSERT_EQ(form.FormID, "qcifta05");
    auto window = Filled(form, "QC", calcs);
    BookFormSheet sheet(*window->GetBook());
    EXPECT_DOUBLE_EQ(sheet.Number("TotalOtherDist1"), 80 + 161);  // 50 and 100 miles in kilometres
    const std::string names = sheet.Text("NonMemJuris1");
    EXPECT_THAT(names, ::testing::HasSubstr("DC"));
    EXPECT_THAT(names, ::testing::HasSubstr("AK"));
}

}  // namespace
