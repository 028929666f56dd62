// Whole quarters' IFTA returns of fleets that burn more than diesel, worked out by hand from the agreement's public
// rules and filed through the real main window's Tax Forms with the shipped rates (the 1st and 3rd quarter 2026
// matrices, tools/taxrows/data/ifta_1Q2026.json and ifta_3Q2026.json), every line compared to the cent.
//
// Besides the rules of HandWorkedReturns_test.cpp:
// - each fuel type is a return of its own within the return: its miles per gallon are its own units' miles over
//   their gallons, and each of its lines takes the rate the matrix gives that fuel type in the jurisdiction;
// - a jurisdiction whose matrix cell for a fuel type is "$-" (no rate) gets no line for it: "If you traveled in a
//   jurisdiction using a fuel that has '—' as its fuel tax rate, those miles must be included in the 'OM' total"
//   (Illinois' instructions to its IFTA return, the rate sheet's notes), so they still count in the miles per
//   gallon, and fuel of that type bought there earns no credit;
// - natural gas is reported in gallon equivalents: the matrix gives compressed natural gas per gasoline gallon
//   equivalent and the program's "Natural Gas" takes that column, so the purchases are entered in GGE;
// - a Canadian base files in kilometres, litres and C$ per litre (the matrix's Canadian row), each jurisdiction's
//   miles and gallons converted and rounded to the whole kilometre and litre.
// The figures were worked with exact decimals, not the program.
#include "tax/HandWorkedReturnsFixture.h"

#include "tax/BookFormSheet.h"

#include <gmock/gmock.h>

#include <string>
#include <vector>

using taxtest::HandLine;
using taxtest::Leg;
using taxtest::Stop;
using taxtest::Unit;

namespace {

class AlternativeFuelReturnsTest : public taxtest::HandWorkedReturnsTest {};

// An Ohio-based carrier, 1st quarter 2026: a diesel tractor, a propane straight truck and a tractor on compressed
// natural gas.
//
// Diesel: Ohio 3,000, Indiana 1,000, Kentucky 500 miles on 600 gallons bought in Ohio: 7.50 miles per gallon.
//   OH D  3,000   400 - 600 = -200 x 0.47 = -94.00
//   IN D  1,000   133 -   0 =  133 x 0.61 =  81.13
//   KY D    500    67 -   0 =   67 x 0.22 =  14.74, surcharge 67 x 0.105 = 7.035 -> 7.04 (a half cent, up)
// Propane: Ohio 1,200, Tennessee 800, Florida 400, Kentucky 300, Indiana 260 miles on 590 gallons (Ohio 300,
// Tennessee 150, Florida 100, Indiana 40): 5.016949... rounded to 5.02. Florida has no propane rate ("$-"): its
// 400 miles have no line and go to the miles outside the lines, and the 100 gallons bought there earn no credit,
// but both count in the miles per gallon (at 2,560 / 490 = 5.22 every line would be wrong). The matrix gives
// Indiana's propane no fuel-tax rate, only 0.61 in the row it heads "INDIANA (IN) 07/01/25 (Surcharge)": the
// surcharge line alone, on the taxable gallons and without credit for the 40 gallons bought there, and the 260
// miles, without a fuel-tax line, among the miles outside the lines.
//   OH P  1,200   239 - 300 =  -61 x 0.47 = -28.67
//   TN P    800   159 - 150 =    9 x 0.22 =   1.98
//   KY P    300    60 -   0 =   60 x 0.25 =  15.00, surcharge 60 x 0.045 = 2.70
//   IN P    260    52 (surcharge only)     surcharge 52 x 0.61 = 31.72
// Natural gas: Ohio 1,000, New York 500 (no rate for natural gas), Texas 900, Oklahoma 600 miles on 500 gallon
// equivalents (Oklahoma 400, Texas 100): 6.00.
//   OH NG 1,000   167 -   0 =  167 x 0.47 =  78.49
//   TX NG   900   150 - 100 =   50 x 0.15 =   7.50
//   OK NG   600   100 - 400 = -300 x 0.05 = -15.00
// Miles without a line: Florida's propane 400, Indiana's 260 and New York's natural gas 500. Tax and surcharges
// 102.63.
// Virginia's, Wisconsin's and West Virginia's forms write propane "LP" and natural gas "CNG-CN" (Virginia) or "NG";
// each line still takes its fuel type's miles per gallon.
TEST_P(AlternativeFuelReturnsTest, AUnitedStatesBasesReturnOfThreeFuelTypes) {
    Company("OH");
    AddUnit({.id = "D1"});
    AddUnit({.id = "P1", .gross = 33000, .combined = 0, .axles = 3, .fuel = "Propane", .type = "Straight Truck"});
    AddUnit({.id = "N1", .fuel = "Natural Gas"});
    AddTrip("D1", "D1");
    AddTrip("P1", "P1");
    AddTrip("N1", "N1");
    const struct {
        const char *trip, *jurisdiction;
        double miles;
    } legs[] = {{"D1", "OH", 3000}, {"D1", "IN", 1000}, {"D1", "KY", 500},  {"P1", "OH", 1200},
                {"P1", "TN", 800},  {"P1", "FL", 400},  {"P1", "KY", 300},  {"P1", "IN", 260},
                {"N1", "OH", 1000}, {"N1", "NY", 500},  {"N1", "TX", 900},  {"N1", "OK", 600}};
    for (const auto& l : legs)
        AddLeg({.trip = l.trip, .jurisdiction = l.jurisdiction, .date = "2026-02-10", .nonToll = l.miles});
    const struct {
        const char *trip, *jurisdiction;
        double gallons;
    } stops[] = {{"D1", "OH", 600}, {"P1", "OH", 300}, {"P1", "TN", 150}, {"P1", "FL", 100},
                 {"P1", "IN", 40},  {"N1", "OK", 400}, {"N1", "TX", 100}};
    for (const auto& s : stops)
        AddStop({.trip = s.trip, .jurisdiction = s.jurisdiction, .date = "2026-02-11", .gallons = s.gallons});
    const std::vector<HandLine> hand = {
        {"OH", "D", false, 3000, 3000, 400, 600, -200, 0.47, -94.00},
        {"IN", "D", false, 1000, 1000, 133, 0, 133, 0.61, 81.13},
        {"KY", "D", false, 500, 500, 67, 0, 67, 0.22, 14.74},
        {"KY", "D", true, 0, 0, 67, 0, 67, 0.105, 7.04},
        {"OH", "P", false, 1200, 1200, 239, 300, -61, 0.47, -28.67},
        {"TN", "P", false, 800, 800, 159, 150, 9, 0.22, 1.98},
        {"KY", "P", false, 300, 300, 60, 0, 60, 0.25, 15.00},
        {"KY", "P", true, 0, 0, 60, 0, 60, 0.045, 2.70},
        {"IN", "P", true, 0, 0, 52, 0, 52, 0.61, 31.72},
        {"OH", "NG", false, 1000, 1000, 167, 0, 167, 0.47, 78.49},
        {"TX", "NG", false, 900, 900, 150, 100, 50, 0.15, 7.50},
        {"OK", "NG", false, 600, 600, 100, 400, -300, 0.05, -15.00},
    };
    const struct {
        const char *base, *form, *diesel, *propane, *naturalGas;
    } bases[] = {
        {"OH", "Ohio IFTA Quarterly Fuel Tax Return", "D", "P", "NG"},
        {"VA", "Virginia IFTA Quarterly Fuel Tax Return", "DI", "LP", "CNG-CN"},
        {"WI", "Wisconsin IFTA Quarterly Fuel Tax Return", "DI", "LP", "NG"},
        {"WV", "West Virginia IFTA Quarterly Fuel Tax Return", "DI", "LP", "NG"},
    };
    for (const auto& base : bases) {
        SCOPED_TRACE(base.base);
        Exec(std::string("update Company set Jurisdiction='") + base.base + "'");
        platform::ss::Book* book = FiledReturn(0, base.base, base.form);
        ASSERT_NE(book, nullptr);
        BookFormSheet sheet(*book);

        // The fleet summary, a row per fuel type in abbreviation order: D, G, GH, NG, P.
        const struct {
            double miles, gallons, mpg;
        } summary[] = {{4500, 600, 7.50}, {0, 0, 0}, {0, 0, 0}, {3000, 500, 6.00}, {2960, 590, 5.02}};
        for (int n = 1; n <= 5; ++n) {
            SCOPED_TRACE(n);
            const std::string i = std::to_string(n);
            EXPECT_DOUBLE_EQ(sheet.Number("FleetDist" + i), summary[n - 1].miles);
            EXPECT_DOUBLE_EQ(sheet.Number("FleetFuel" + i), summary[n - 1].gallons);
            EXPECT_DOUBLE_EQ(sheet.Number("AvgDPF" + i), summary[n - 1].mpg);
        }
        EXPECT_DOUBLE_EQ(sheet.Number("TotalOtherDist"), 400 + 260 + 500);

        std::vector<HandLine> lines = hand;
        for (HandLine& line : lines) {
            const std::string fuel = line.fuel;
            line.fuel = fuel == "P" ? base.propane : fuel == "NG" ? base.naturalGas : base.diesel;
        }
        ExpectLines(*book, lines);
        EXPECT_EQ(Cents(sheet.Number("ReturnTax")), 10263);
        EXPECT_EQ(Cents(sheet.Number("ReturnTotal")), 10263);
    }
}

// A Manitoba-based carrier, 1st quarter 2026, a diesel tractor and a propane straight truck, its trips kept in
// miles and gallons, its return in kilometres, litres and C$ per litre.
//
// Diesel: Manitoba 1,500 miles (2,414 km), Saskatchewan 600 (966), Ontario 700 (1,127), North Dakota 200 (322):
// 4,829 km on 500 gallons bought in Manitoba (1,893 litres): 2.550977 rounded to 2.55 km a litre.
//   MB D  2,414   947 - 1,893 = -946 x 0.1250 = -118.25
//   SK D    966   379 -     0 =  379 x 0.1500 =   56.85
//   ON D  1,127   442 -     0 =  442 x 0.0900 =   39.78
//   ND D    322   126 -     0 =  126 x 0.0837 =   10.5462 -> 10.55
// Propane: Manitoba 1,000 miles (1,609 km), Ontario 400 (644), Saskatchewan 300 (483), North Dakota 100 (161):
// 2,897 km on 350 gallons (Manitoba 300, 1,136 litres; Ontario 50, 189 litres): 2.186415 rounded to 2.19. Ontario
// has no propane rate since July 2025: its 644 km have no line, its 189 litres no credit.
//   MB P  1,609   735 - 1,136 = -401 x 0.0300 = -12.03
//   SK P    483   221 -     0 =  221 x 0.0900 =  19.89
//   ND P    161    74 -     0 =   74 x 0.0837 =   6.1938 -> 6.19
// Tax C$2.98.
TEST_P(AlternativeFuelReturnsTest, ACanadianBasesReturnOfDieselAndPropane) {
    Company("MB");
    AddUnit({.id = "C1"});
    AddUnit({.id = "C2", .gross = 33000, .combined = 0, .axles = 3, .fuel = "Propane", .type = "Straight Truck"});
    AddTrip("C1", "C1");
    AddTrip("C2", "C2");
    const struct {
        const char *trip, *jurisdiction;
        double miles;
    } legs[] = {{"C1", "MB", 1500}, {"C1", "SK", 600}, {"C1", "ON", 700}, {"C1", "ND", 200},
                {"C2", "MB", 1000}, {"C2", "ON", 400}, {"C2", "SK", 300}, {"C2", "ND", 100}};
    for (const auto& l : legs)
        AddLeg({.trip = l.trip, .jurisdiction = l.jurisdiction, .date = "2026-03-02", .nonToll = l.miles});
    AddStop({.trip = "C1", .jurisdiction = "MB", .date = "2026-03-02", .gallons = 500});
    AddStop({.trip = "C2", .jurisdiction = "MB", .date = "2026-03-02", .gallons = 300});
    AddStop({.trip = "C2", .jurisdiction = "ON", .date = "2026-03-03", .gallons = 50});
    const std::vector<HandLine> hand = {
        {"MB", "D", false, 2414, 2414, 947, 1893, -946, 0.1250, -118.25},
        {"SK", "D", false, 966, 966, 379, 0, 379, 0.1500, 56.85},
        {"ON", "D", false, 1127, 1127, 442, 0, 442, 0.0900, 39.78},
        {"ND", "D", false, 322, 322, 126, 0, 126, 0.0837, 10.55},
        {"MB", "P", false, 1609, 1609, 735, 1136, -401, 0.0300, -12.03},
        {"SK", "P", false, 483, 483, 221, 0, 221, 0.0900, 19.89},
        {"ND", "P", false, 161, 161, 74, 0, 74, 0.0837, 6.19},
    };
    platform::ss::Book* book = FiledReturn(0, "MB", "Manitoba IFTA Quarterly Fuel Tax Return");
    ASSERT_NE(book, nullptr);
    BookFormSheet sheet(*book);
    EXPECT_DOUBLE_EQ(sheet.Number("FleetDist1"), 4829);
    EXPECT_DOUBLE_EQ(sheet.Number("FleetFuel1"), 1893);
    EXPECT_DOUBLE_EQ(sheet.Number("AvgDPF1"), 2.55);
    EXPECT_DOUBLE_EQ(sheet.Number("FleetDist5"), 2897);
    EXPECT_DOUBLE_EQ(sheet.Number("FleetFuel5"), 1325);
    EXPECT_DOUBLE_EQ(sheet.Number("AvgDPF5"), 2.19);
    EXPECT_DOUBLE_EQ(sheet.Number("TotalOtherDist"), 644);
    ExpectLines(*book, hand);
    EXPECT_EQ(Cents(sheet.Number("ReturnTax")), 298);
    EXPECT_EQ(Cents(sheet.Number("ReturnTotal")), 298);
}

// A Quebec-based carrier, 3rd quarter 2026 (its matrix, tools/taxrows/data/ifta_3Q2026.json, at 0.7151 US$ to the
// Canadian dollar), on its province's own layout: a diesel tractor in Quebec only and a
// propane straight truck in Quebec, Ontario, New York and Alaska. Neither Quebec nor Ontario has a propane rate, so
// the base's own propane kilometres have no line either, and the propane bought in Quebec earns no credit.
//
// Diesel: Quebec 1,000 miles (1,609 km) on 200 gallons (757 litres): 2.125495 rounded to 2.13 km a litre.
//   QC D  1,609   755 - 757 =   -2 x 0.2020 =  -0.404 -> -0.40
// Propane: Quebec 1,000 miles (1,609 km), Ontario 300 (483), New York 200 (322), Alaska 100 (161): 2,575 km on
// 300 gallons (Quebec 200, 757 litres; New York 100, 379 litres): 2.266725 rounded to 2.27.
//   NY P    322   142 - 379 = -237 x 0.0887 = -21.0219 -> -21.02
// Kilometres without a line: Quebec's 1,609 and Ontario's 483 of propane and Alaska's 161 (2,253); of them
// Alaska's are outside the agreement, the form's kilometres in non-member jurisdictions. Tax C$-21.42.
TEST_P(AlternativeFuelReturnsTest, AQuebecBasesPropaneWithoutARateInItsOwnProvince) {
    Company("QC");
    AddUnit({.id = "D1"});
    AddUnit({.id = "P1", .gross = 33000, .combined = 0, .axles = 3, .fuel = "Propane", .type = "Straight Truck"});
    AddTrip("D1", "D1");
    AddTrip("P1", "P1");
    const struct {
        const char *trip, *jurisdiction;
        double miles;
    } legs[] = {{"D1", "QC", 1000}, {"P1", "QC", 1000}, {"P1", "ON", 300}, {"P1", "NY", 200}, {"P1", "AK", 100}};
    for (const auto& l : legs)
        AddLeg({.trip = l.trip, .jurisdiction = l.jurisdiction, .date = "2026-08-10", .nonToll = l.miles});
    AddStop({.trip = "D1", .jurisdiction = "QC", .date = "2026-08-10", .gallons = 200});
    AddStop({.trip = "P1", .jurisdiction = "QC", .date = "2026-08-10", .gallons = 200});
    AddStop({.trip = "P1", .jurisdiction = "NY", .date = "2026-08-11", .gallons = 100});
    platform::ss::Book* book = FiledReturn(2, "QC", "Quebec IFTA Quarterly Fuel Tax Return");
    ASSERT_NE(book, nullptr);
    BookFormSheet sheet(*book);
    EXPECT_DOUBLE_EQ(sheet.Number("FleetDist1"), 1609);
    EXPECT_DOUBLE_EQ(sheet.Number("FleetFuel1"), 757);
    EXPECT_DOUBLE_EQ(sheet.Number("AvgDPF1"), 2.13);
    EXPECT_DOUBLE_EQ(sheet.Number("FleetDist5"), 2575);
    EXPECT_DOUBLE_EQ(sheet.Number("FleetFuel5"), 1136);
    EXPECT_DOUBLE_EQ(sheet.Number("AvgDPF5"), 2.27);
    EXPECT_DOUBLE_EQ(sheet.Number("TotalOtherDist"), 2253);
    EXPECT_DOUBLE_EQ(sheet.Number("TotalOtherDist1"), 161);
    EXPECT_THAT(sheet.Text("NonMemJuris1"), ::testing::HasSubstr("AK"));
    ExpectLines(*book, {{"QC", "D", false, 1609, 1609, 755, 757, -2, 0.2020, -0.40},
                        {"NY", "P", false, 322, 322, 142, 379, -237, 0.0887, -21.02}});
    EXPECT_EQ(Cents(sheet.Number("ReturnTax")), -2142);
    EXPECT_EQ(Cents(sheet.Number("ReturnTotal")), -2142);
}

DERVANE_DB_TEST_SUITE(AlternativeFuelReturnsTest);

}  // namespace
