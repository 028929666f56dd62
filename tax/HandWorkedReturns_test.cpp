// Whole quarters' IFTA returns worked out by hand from the agreement's public rules and filed through the real main
// window's Tax Forms with the shipped rates, compared line by line to the cent: a U.S. base in miles and gallons
// with two fuel types, and a Canadian base in kilometres, litres and Canadian dollars that drives in U.S. states.
//
// The rules, as the agreement (Articles R1200-R1230) and the base jurisdictions' return instructions give them:
// - the fleet's miles per gallon of each fuel type are its miles in every jurisdiction, members or not, over all
//   its gallons, rounded to two decimals before use (the Kentucky return's column E, "2 decimal places");
// - taxable gallons of a jurisdiction are its taxable miles over that figure, to whole gallons; net taxable gallons
//   are taxable less tax-paid gallons (negative: a credit, carried and set against the tax owed elsewhere);
// - tax is net gallons times the jurisdiction's rate for that fuel type, each line to the cent, halves up;
// - a surcharge (Kentucky's, Virginia's) is on the taxable gallons, without credit for fuel bought there;
// - a late return owes interest for each month or part of a month after the due date, on the tax due to each
//   jurisdiction (its tax and surcharge), never on a credit, at the monthly factor of the year (2026: 0.75%, the
//   IRS underpayment rate of 7% plus two points over twelve), and a penalty of $50 or 10% of the net tax,
//   whichever is greater, $50 when the return shows a credit.
// Rates are those of IFTA's matrix of the 1st quarter 2026 (tools/taxrows/data/ifta_1Q2026.json): the U.S. row in
// US$ per gallon, the Canadian row in C$ per litre. The figures were worked with exact decimals, not the program.
#include "tax/HandWorkedReturnsFixture.h"

#include "platform/spreadsheet/DateSerial.h"
#include "tax/BookFormSheet.h"

#include <gmock/gmock.h>

#include <cmath>
#include <string>
#include <vector>

using taxtest::HandLine;
using taxtest::HandWorkedReturnsTest;
using taxtest::Leg;
using taxtest::Stop;
using taxtest::Unit;

namespace {

// An Ohio-based carrier, 1st quarter 2026, two diesel tractors and a gasoline straight truck.
//
// Diesel: 11,689 miles (Ohio 4,210.4 taxable, entered as two legs of 2,105.2, and 150 on private roads, not
// taxable; Kentucky 1,234; Virginia 812; Illinois 2,905; Indiana 640.5; Pennsylvania 1,200; Oklahoma 500; the
// District of Columbia 37, outside the agreement) on 1,710 gallons (Oklahoma 1,400, Ohio 200.4, Virginia 50,
// Indiana 60): 6.835672... rounded to 6.84 miles per gallon. At the unrounded figure Ohio's, Kentucky's and
// Pennsylvania's taxable gallons would be 616, 181 and 176 instead of 615, 180 and 175.
// Gasoline: 2,123 miles (Ohio 1,000, Illinois 800, Kentucky 200, Pennsylvania 123) on 301 gallons (Ohio 150,
// Illinois 80.5, Oklahoma 70 with no gasoline miles there): 7.053156... rounded to 7.05.
// Whole miles and gallons are rounded half up (Indiana's 640.5 miles are 641, Illinois' 80.5 gallons 81).
//
// Line by line (taxable gallons = taxable miles / MPG, whole; net = taxable - tax-paid; tax = net x rate):
//   OH D  4,360 / 4,210  615 - 200 =  415 x 0.47  = 195.05
//   KY D  1,234          180 -   0 =  180 x 0.22  =  39.60, surcharge 180 x 0.105 = 18.90
//   VA D    812          119 -  50 =   69 x 0.327 =  22.563  -> 22.56, surcharge 119 x 0.143 = 17.017 -> 17.02
//   IL D  2,905          425 -   0 =  425 x 0.738 = 313.65
//   IN D    641           94 -  60 =   34 x 0.61  =  20.74
//   PA D  1,200          175 -   0 =  175 x 0.741 = 129.675  -> 129.68 (a half cent, up)
//   OK D    500           73 - 1,400 = -1,327 x 0.19 = -252.13 (a credit)
//   OH G  1,000          142 - 150 =   -8 x 0.385 =  -3.08
//   IL G    800          113 -  81 =   32 x 0.653 =  20.896  -> 20.90 (Illinois taxes diesel at 0.738)
//   KY G    200           28 -   0 =   28 x 0.25  =   7.00, surcharge 28 x 0.045 = 1.26
//   PA G    123           17 -   0 =   17 x 0.576 =   9.792  -> 9.79
//   OK G      0            0 -  70 =  -70 x 0.19  = -13.30 (fuel bought where the truck did not drive)
// Tax and surcharges 527.64. Due Thursday 30 April 2026; filed 15 July 2026 it is three months late (May, June,
// July), 3 x 0.0075 = 0.0225 on what each line owes, to the cent:
//   OH D 195.05 -> 4.39; KY D 58.50 -> 1.32; VA D 39.58 -> 0.89; IL D 313.65 -> 7.06; IN D 20.74 -> 0.47;
//   PA D 129.68 -> 2.92; IL G 20.90 -> 0.47; KY G 8.26 -> 0.19; PA G 9.79 -> 0.22; none on the credits: 17.93.
// Penalty: 10% of 527.64 is 52.76, more than $50. Total due 527.64 + 17.93 + 52.76 = 598.33.
// A Virginia base's return is the same: its form writes the fuel types as Virginia's codes ("DI", "GA"), and each
// line still takes its fuel type's miles per gallon (they once found none and taxed no gallon at all).
TEST_P(HandWorkedReturnsTest, AUnitedStatesBasesReturnAgreesWithTheRulesToTheCent) {
    Company("OH");
    AddTwoFuelFleet();
    const std::vector<HandLine> hand = {
        {"OH", "D", false, 4360, 4210, 615, 200, 415, 0.47, 195.05},
        {"KY", "D", false, 1234, 1234, 180, 0, 180, 0.22, 39.60},
        {"KY", "D", true, 0, 0, 180, 0, 180, 0.105, 18.90},
        {"VA", "D", false, 812, 812, 119, 50, 69, 0.327, 22.56},
        {"VA", "D", true, 0, 0, 119, 0, 119, 0.143, 17.02},
        {"IL", "D", false, 2905, 2905, 425, 0, 425, 0.738, 313.65},
        {"IN", "D", false, 641, 641, 94, 60, 34, 0.61, 20.74},
        {"PA", "D", false, 1200, 1200, 175, 0, 175, 0.741, 129.68},
        {"OK", "D", false, 500, 500, 73, 1400, -1327, 0.19, -252.13},
        {"OH", "G", false, 1000, 1000, 142, 150, -8, 0.385, -3.08},
        {"IL", "G", false, 800, 800, 113, 81, 32, 0.653, 20.90},
        {"KY", "G", false, 200, 200, 28, 0, 28, 0.25, 7.00},
        {"KY", "G", true, 0, 0, 28, 0, 28, 0.045, 1.26},
        {"PA", "G", false, 123, 123, 17, 0, 17, 0.576, 9.79},
        {"OK", "G", false, 0, 0, 0, 70, -70, 0.19, -13.30},
    };
    const struct {
        const char* line;  // code and fuel type
        double interest;
    } interestOf[] = {
        {"OH D", 4.39}, {"KY D", 1.32}, {"VA D", 0.89}, {"IL D", 7.06}, {"IN D", 0.47}, {"PA D", 2.92},
        {"OK D", 0},    {"OH G", 0},    {"IL G", 0.47}, {"KY G", 0.19}, {"PA G", 0.22}, {"OK G", 0},
    };
    // The same return from a base whose form names the fuel types by its own codes: Virginia's, Wisconsin's and
    // West Virginia's diesel "DI" and gasoline "GA" still take the fleet's miles per gallon of diesel and gasoline.
    // And from two other layouts that list the lines as Ohio's does: New Jersey's, with a continuation page of which
    // it sums only the total due, and the shared return with Indiana's own column sums.
    const struct {
        const char *base, *form, *diesel, *gasoline;
    } bases[] = {
        {"OH", "Ohio IFTA Quarterly Fuel Tax Return", "D", "G"},
        {"VA", "Virginia IFTA Quarterly Fuel Tax Return", "DI", "GA"},
        {"WI", "Wisconsin IFTA Quarterly Fuel Tax Return", "DI", "GA"},
        {"WV", "West Virginia IFTA Quarterly Fuel Tax Return", "DI", "GA"},
        {"NJ", "New Jersey IFTA Quarterly Fuel Tax Return", "D", "G"},
        {"IN", "Indiana IFTA Quarterly Fuel Tax Return", "D", "G"},
    };
    for (const auto& base : bases) {
        SCOPED_TRACE(base.base);
        Exec(std::string("update Company set Jurisdiction='") + base.base + "'");
        platform::ss::Book* book = FiledReturn(0, base.base, base.form);
        ASSERT_NE(book, nullptr);
        BookFormSheet sheet(*book);

        // The fleet summary: diesel first, then gasoline (fuel types in abbreviation order).
        EXPECT_DOUBLE_EQ(sheet.Number("FleetDist1"), 11689);
        EXPECT_DOUBLE_EQ(sheet.Number("FleetFuel1"), 1710);
        EXPECT_DOUBLE_EQ(sheet.Number("AvgDPF1"), 6.84);
        EXPECT_DOUBLE_EQ(sheet.Number("FleetDist2"), 2123);
        EXPECT_DOUBLE_EQ(sheet.Number("FleetFuel2"), 301);
        EXPECT_DOUBLE_EQ(sheet.Number("AvgDPF2"), 7.05);
        std::string other;  // the continuation layouts have no box of the miles outside the agreement
        book->GetDefinedName("TotalOtherDist", other);
        if (!other.empty()) {
            EXPECT_DOUBLE_EQ(sheet.Number("TotalOtherDist"), 37);  // the District of Columbia
        }

        std::vector<HandLine> lines = hand;
        for (HandLine& line : lines) line.fuel = std::string(line.fuel) == "D" ? base.diesel : base.gasoline;
        const std::vector<int> rows = ExpectLines(*book, lines);
        EXPECT_EQ(Cents(sheet.Number("ReturnTax")), 52764);
        EXPECT_EQ(Cents(sheet.Number("ReturnInterest")), 0);
        EXPECT_EQ(Cents(sheet.Number("ReturnPenalty")), 0);
        EXPECT_EQ(Cents(sheet.Number("ReturnTotal")), 52764);

        // Filed late.
        EXPECT_EQ(sheet.Number("DueDate"), platform::ss::DateToSerial(2026, 4, 30));
        sheet.WriteNumber("CurrentDate", platform::ss::DateToSerial(2026, 7, 15));
        EXPECT_DOUBLE_EQ(sheet.Number("MonthsLate"), 3);
        EXPECT_DOUBLE_EQ(sheet.Number("InterestFactor"), 0.0075);
        for (const auto& i : interestOf) {
            const std::string code(i.line, 2);
            const char* fuel = i.line[3] == 'D' ? base.diesel : base.gasoline;
            EXPECT_EQ(Cents(LineInterest(*book, lines, rows, code.c_str(), fuel)), Cents(i.interest)) << i.line;
        }
        EXPECT_EQ(Cents(sheet.Number("ReturnTax")), 52764);
        EXPECT_EQ(Cents(sheet.Number("ReturnInterest")), 1793);
        EXPECT_EQ(Cents(sheet.Number("ReturnPenalty")), 5276);
        EXPECT_EQ(Cents(sheet.Number("ReturnTotal")), 59833);
    }
}

// An Ontario-based carrier, 1st quarter 2026, one diesel tractor in Ontario, Quebec, New York, Michigan and
// Kentucky. Its trips are kept in miles and gallons; the return is in kilometres and litres (1 mile = 1.609344 km,
// 1 US gallon = 3.785411784 litres), each jurisdiction's figure converted from its whole miles or gallons and
// rounded to the whole kilometre or litre, and in C$ per litre: the Canadian row of the quarter's matrix.
//
// Kilometres: Ontario 1,800 taxable miles (2,897 km) and 62 on private roads, 1,862 miles in all (2,997 km);
// Quebec 450 (724); New York 375 (604); Michigan 290 (467); Kentucky 120 (193): 4,985 km.
// Litres: Ontario 400 gallons (1,514.16 -> 1,514), New York 45.3 (171.48 -> 171), Michigan 30 (113.56 -> 114):
// 1,799 litres. 4,985 / 1,799 = 2.770984 rounded to 2.77 km a litre (at the unrounded figure Ontario's taxable
// litres would be 1,045).
//   ON  2,997 / 2,897  1,046 - 1,514 = -468 x 0.0900 = -42.12
//   QC    724            261 -     0 =  261 x 0.2020 =  52.722 -> 52.72
//   NY    604            218 -   171 =   47 x 0.1383 =   6.5001 -> 6.50
//   MI    467            169 -   114 =   55 x 0.1905 =  10.4775 -> 10.48
//   KY    193             70 -     0 =   70 x 0.0800 =   5.60, surcharge 70 x 0.0381 = 2.667 -> 2.67
// Tax and surcharge C$35.85. Filed 15 July 2026, three months late, at a monthly factor of 0.75% typed (the form
// leaves a Canadian base's factor to be typed): QC 52.72 -> 1.19, NY 6.50 -> 0.15, MI 10.48 -> 0.24, KY 8.27 ->
// 0.19, none on Ontario's credit: 1.77. Penalty: 10% of 35.85 is 3.59, so $50. Total due 87.62.
TEST_P(HandWorkedReturnsTest, ACanadianBasesReturnInKilometresLitresAndCanadianDollars) {
    Company("ON");
    AddUnit({.id = "C1"});
    AddTrip("C1", "C1");
    AddLeg({.trip = "C1", .jurisdiction = "ON", .date = "2026-01-12", .nonToll = 1800});
    AddLeg({.trip = "C1", .jurisdiction = "ON", .date = "2026-01-12", .nonToll = 62, .taxable = 'N'});
    AddLeg({.trip = "C1", .jurisdiction = "QC", .date = "2026-01-13", .nonToll = 450});
    AddLeg({.trip = "C1", .jurisdiction = "NY", .date = "2026-01-14", .nonToll = 375});
    AddLeg({.trip = "C1", .jurisdiction = "MI", .date = "2026-02-10", .nonToll = 290});
    AddLeg({.trip = "C1", .jurisdiction = "KY", .date = "2026-02-11", .nonToll = 120});
    AddStop({.trip = "C1", .jurisdiction = "ON", .date = "2026-01-12", .gallons = 400});
    AddStop({.trip = "C1", .jurisdiction = "NY", .date = "2026-01-14", .gallons = 45.3});
    AddStop({.trip = "C1", .jurisdiction = "MI", .date = "2026-02-10", .gallons = 30});
    const std::vector<HandLine> hand = {
        {"ON", "D", false, 2997, 2897, 1046, 1514, -468, 0.0900, -42.12},
        {"QC", "D", false, 724, 724, 261, 0, 261, 0.2020, 52.72},
        {"NY", "D", false, 604, 604, 218, 171, 47, 0.1383, 6.50},
        {"MI", "D", false, 467, 467, 169, 114, 55, 0.1905, 10.48},
        {"KY", "D", false, 193, 193, 70, 0, 70, 0.0800, 5.60},
        {"KY", "D", true, 0, 0, 70, 0, 70, 0.0381, 2.67},
    };
    // The same carrier based in every other province files the same return on its base's form (Alberta's
    // surcharge lines once had no taxable litres and so no surcharge).
    const struct {
        const char *base, *form;
    } bases[] = {{"ON", "Ontario IFTA Quarterly Fuel Tax Return"},
                 {"AB", "Alberta IFTA Quarterly Fuel Tax Return"},
                 {"BC", "British Columbia IFTA Quarterly Fuel Tax Return"},
                 {"MB", "Manitoba IFTA Quarterly Fuel Tax Return"},
                 {"NB", "New Brunswick IFTA Quarterly Fuel Tax Return"},
                 {"NL", "Newfoundland and Labrador IFTA Quarterly Fuel Tax Return"},
                 {"NS", "Nova Scotia IFTA Quarterly Fuel Tax Return"},
                 {"PE", "Prince Edward Island IFTA Quarterly Fuel Tax Return"},
                 {"QC", "Quebec IFTA Quarterly Fuel Tax Return"},
                 {"SK", "Saskatchewan IFTA Quarterly Fuel Tax Return"}};
    for (const auto& base : bases) {
        SCOPED_TRACE(base.base);
        Exec(std::string("update Company set Jurisdiction='") + base.base + "'");
        platform::ss::Book* book = FiledReturn(0, base.base, base.form);
        ASSERT_NE(book, nullptr);
        BookFormSheet sheet(*book);

        EXPECT_DOUBLE_EQ(sheet.Number("FleetDist1"), 4985);
        EXPECT_DOUBLE_EQ(sheet.Number("FleetFuel1"), 1799);
        EXPECT_DOUBLE_EQ(sheet.Number("AvgDPF1"), 2.77);
        const std::vector<int> rows = ExpectLines(*book, hand);
        EXPECT_EQ(Cents(sheet.Number("ReturnTax")), 3585);
        EXPECT_EQ(Cents(sheet.Number("ReturnTotal")), 3585);

        EXPECT_EQ(sheet.Number("DueDate"), platform::ss::DateToSerial(2026, 4, 30));
        sheet.WriteNumber("CurrentDate", platform::ss::DateToSerial(2026, 7, 15));
        sheet.WriteNumber("InterestFactor", 0.0075);
        EXPECT_DOUBLE_EQ(sheet.Number("MonthsLate"), 3);
        const struct {
            const char* code;
            double interest;
        } interest[] = {{"ON", 0}, {"QC", 1.19}, {"NY", 0.15}, {"MI", 0.24}, {"KY", 0.19}};
        for (const auto& i : interest)
            EXPECT_EQ(Cents(LineInterest(*book, hand, rows, i.code, "D")), Cents(i.interest)) << i.code;
        EXPECT_EQ(Cents(sheet.Number("ReturnInterest")), 177);
        EXPECT_EQ(Cents(sheet.Number("ReturnPenalty")), 5000);
        EXPECT_EQ(Cents(sheet.Number("ReturnTotal")), 8762);
    }
}

// Rounding at the halves, on a Kentucky base's own layout of the return, 2nd quarter 2026. The halves are those a
// binary fraction misses: 10,110 / 2,000 = 5.055 and 101 x 0.385 = 38.885 are both held a little below the half,
// and the rules round them up.
// Diesel: Kentucky 5,000, Ohio 3,000, Indiana 2,110 miles on 2,000 gallons (Kentucky 1,200, Ohio 800): 5.055 is
// 5.06 miles per gallon (at 5.05 Kentucky, Ohio and Indiana would take 990, 594 and 418 gallons).
//   KY D  5,000   988 - 1,200 = -212 x 0.22 = -46.64, surcharge 988 x 0.105 = 103.74: on every taxable gallon,
//                 bought in Kentucky or not, so Kentucky is owed 57.10 though its fuel tax is a credit
//   OH D  3,000   593 -   800 = -207 x 0.47 = -97.29
//   IN D  2,110   417 -     0 =  417 x 0.61 = 254.37
// Gasoline: Ohio 804 and Kentucky 796 miles on 200 gallons, all in Kentucky: 150 bought at the pump with the tax
// paid and 50 drawn from the carrier's own untaxed tank, which count in the miles per gallon but earn no credit:
// 8.00 miles per gallon, and each state's taxable gallons come to a half: Ohio 100.5 is 101, Kentucky 99.5 is 100.
//   OH G    804   101 -     0 =  101 x 0.385 = 38.885 -> 38.89
//   KY G    796   100 -   150 =  -50 x 0.25  = -12.50, surcharge 100 x 0.045 = 4.50
// Tax and surcharges 245.07. Due Friday 31 July 2026; filed on Saturday 1 August, a day late, it is a month late:
// 0.75% of what each jurisdiction and fuel type owes, KY D 57.10 -> 0.43, IN D 254.37 -> 1.91, OH G 38.89 -> 0.29,
// none on Kentucky's gasoline (-8.00 with its surcharge) or Ohio's diesel: 2.63. Penalty: 10% is 24.51, so $50.
// Total due 297.70.
TEST_P(HandWorkedReturnsTest, HalvesRoundUpWhereABinaryFractionFallsShort) {
    Company("KY");
    AddUnit({.id = "D1"});
    AddUnit({.id = "G1", .fuel = "Gasoline"});
    AddTrip("D1", "D1");
    AddTrip("G1", "G1");
    AddLeg({.trip = "D1", .jurisdiction = "KY", .date = "2026-04-06", .nonToll = 5000});
    AddLeg({.trip = "D1", .jurisdiction = "OH", .date = "2026-05-04", .nonToll = 3000});
    AddLeg({.trip = "D1", .jurisdiction = "IN", .date = "2026-06-01", .nonToll = 2110});
    AddStop({.trip = "D1", .jurisdiction = "KY", .date = "2026-04-06", .gallons = 1200});
    AddStop({.trip = "D1", .jurisdiction = "OH", .date = "2026-05-04", .gallons = 800});
    AddLeg({.trip = "G1", .jurisdiction = "OH", .date = "2026-04-07", .nonToll = 804});
    AddLeg({.trip = "G1", .jurisdiction = "KY", .date = "2026-04-08", .nonToll = 796});
    AddStop({.trip = "G1", .jurisdiction = "KY", .date = "2026-04-08", .gallons = 150});
    AddStop({.trip = "G1", .jurisdiction = "KY", .date = "2026-04-09", .gallons = 50, .taxPaid = 'N', .bulk = 'Y'});
    platform::ss::Book* book = FiledReturn(1, "KY", "Kentucky IFTA Quarterly Fuel Tax Return");
    ASSERT_NE(book, nullptr);
    BookFormSheet sheet(*book);

    EXPECT_DOUBLE_EQ(sheet.Number("AvgDPF1"), 5.06);
    EXPECT_DOUBLE_EQ(sheet.Number("AvgDPF2"), 8.00);
    const std::vector<HandLine> hand = {
        {"KY", "D", false, 5000, 5000, 988, 1200, -212, 0.22, -46.64},
        {"KY", "D", true, 0, 0, 988, 0, 988, 0.105, 103.74},
        {"OH", "D", false, 3000, 3000, 593, 800, -207, 0.47, -97.29},
        {"IN", "D", false, 2110, 2110, 417, 0, 417, 0.61, 254.37},
        {"OH", "G", false, 804, 804, 101, 0, 101, 0.385, 38.89},
        {"KY", "G", false, 796, 796, 100, 150, -50, 0.25, -12.50},
        {"KY", "G", true, 0, 0, 100, 0, 100, 0.045, 4.50},
    };
    const std::vector<int> rows = ExpectLines(*book, hand);
    EXPECT_DOUBLE_EQ(sheet.Number("FleetFuel2"), 200);
    EXPECT_EQ(Cents(sheet.Number("ReturnTax")), 24507);

    EXPECT_EQ(sheet.Number("DueDate"), platform::ss::DateToSerial(2026, 7, 31));
    sheet.WriteNumber("CurrentDate", platform::ss::DateToSerial(2026, 8, 1));
    EXPECT_DOUBLE_EQ(sheet.Number("MonthsLate"), 1);
    const struct {
        const char *code, *fuel;
        double interest;
    } interest[] = {{"KY", "D", 0.43}, {"OH", "D", 0}, {"IN", "D", 1.91}, {"OH", "G", 0.29}, {"KY", "G", 0}};
    for (const auto& i : interest)
        EXPECT_EQ(Cents(LineInterest(*book, hand, rows, i.code, i.fuel)), Cents(i.interest)) << i.code << " " << i.fuel;
    EXPECT_EQ(Cents(sheet.Number("ReturnInterest")), 263);
    EXPECT_EQ(Cents(sheet.Number("ReturnPenalty")), 5000);
    EXPECT_EQ(Cents(sheet.Number("ReturnTotal")), 29770);
}

// A weight-distance schedule's line as worked by hand: its table (Oregon's "A" or "B", New York's table number,
// New Mexico's "Full rate" or "One-way haul"), the first weight of its class, Oregon's axle column, the whole miles,
// the rate per mile and the tax.
struct WeightLine {
    std::string table;
    double from;
    std::string axles;
    double miles, rate, tax;
};

// The weight-class lines of a weight-distance return (below the row of "WeightClass", while they name a weight),
// each compared to the hand line of its table, weight and axles; the form has no other line. The table is in
// the column of "WeightClassTable", the axles in that of "WeightClassAxles" (Oregon's only); the tax in column G.
void ExpectWeightLines(platform::ss::Book& book, const std::vector<WeightLine>& hand) {
    const auto column = [&book](const char* name) {
        std::string ref;
        book.GetDefinedName(name, ref);
        if (ref.empty()) return 0;
        int col = 0;
        for (char c : ref.substr(ref.find('!') + 1))
            if (c >= 'A' && c <= 'Z') col = col * 26 + (c - 'A' + 1);
            else if (c != '$') break;
        return col;
    };
    std::string ref;
    book.GetDefinedName("WeightClass", ref);
    ASSERT_FALSE(ref.empty());
    const int heading = std::stoi(ref.substr(ref.rfind('$') + 1));
    const int table = column("WeightClassTable"), from = column("WeightClass"), axles = column("WeightClassAxles"),
              miles = column("StateDist"), rate = column("TaxRate"), tax = 7;
    std::vector<bool> seen(hand.size(), false);
    for (int row = heading + 1; book.GetNumberRC(row, from) > 0; ++row) {
        const std::string t = book.GetTextRC(row, table), a = axles ? book.GetTextRC(row, axles) : "";
        const double f = book.GetNumberRC(row, from);
        const std::string key = t + " " + std::to_string(static_cast<long>(f)) + " " + a;
        size_t n = 0;
        while (n < hand.size() && !(hand[n].table == t && hand[n].from == f && hand[n].axles == a)) ++n;
        if (n == hand.size()) {
            ADD_FAILURE() << "a line not worked by hand: " << key << " at row " << row;
            continue;
        }
        SCOPED_TRACE(key);
        EXPECT_FALSE(seen[n]) << "listed twice";
        seen[n] = true;
        EXPECT_DOUBLE_EQ(book.GetNumberRC(row, miles), hand[n].miles);
        EXPECT_DOUBLE_EQ(book.GetNumberRC(row, rate), hand[n].rate);
        EXPECT_EQ(std::llround(book.GetNumberRC(row, tax) * 100), std::llround(hand[n].tax * 100));
    }
    for (size_t n = 0; n < hand.size(); ++n)
        EXPECT_TRUE(seen[n]) << hand[n].table << " " << hand[n].from << " " << hand[n].axles << " is not on the return";
}

// One fleet's weight-distance returns of the 1st quarter 2026, worked by hand from the states' rules and filed
// from a Kentucky base's main window with the shipped rates (tools/taxrows/data/or_wmt.json, ny_hut.json,
// nm_wdt.json, kyu.json), every line of each form compared.
//
// The fleet:
//   T1  tractor, declared 80,000 lb gross and combined, 5 axles, 17,500 lb unloaded, drawing a trailer
//   T2  tractor, 84,500 lb gross and combined, 6 axles, 19,000 lb unloaded; one trip with a trailer, one without
//   S1  straight truck, 33,000 lb gross (no combined weight), 3 axles, 16,000 lb unloaded
//   S2  straight truck, 40,000 lb gross, 2 axles, 12,500 lb unloaded; New York's unloaded weight method and New
//       Mexico's one-way haul
//   K60, K59  tractors of 60,000 and 59,999 lb combined, in Kentucky only
// Miles (laden unless said): Oregon T1 600, 150 empty and 40 on a private road; T2 700 and 100 empty; S1 300;
// S2 250. New York T1 400 and 150 on the toll-paid Thruway, 120 empty with its trailer; T2 450, and 60 empty
// without a trailer; S1 200 and 80 empty; S2 300 and 100 empty. New Mexico T1 500, and 90 under a trip permit
// paid at a port of entry; T2 250; S1 150; S2 400. Kentucky T1 300, T2 500, S1 100, K60 200, K59 250. Texas T1
// 200. Gallons: T1 100 in Kentucky and 150 in Texas, T2 200 in Oregon, S1 30, K60 40 and K59 60 in Kentucky.
//
// Oregon weight-mile tax (ORS 825.476 Tables A and B from 1 January 2024; ODOT's instructions, form 735-9915 and
// the rate sheet): every mile on Oregon's public roads, loaded or empty, at the rate of the declared weight (empty
// miles "use the same declared weight and rate as when loaded"); a truck drawing nothing declares its gross
// weight; Table A to 80,000 lb, Table B above it by axles. Private-road miles are not taxed.
//   A 32,001-34,000       S1  300 x 0.0884 =  26.52
//   A 38,001-40,000       S2  250 x 0.1002 =  25.05
//   A 78,001-80,000       T1  750 x 0.2512 = 188.40
//   B 84,001-86,000 6 ax  T2  800 x 0.2466 = 197.28
// 2,100 taxable of 2,140 Oregon miles; tax 437.25. Quarterly reports are due on the last day of the second month
// after the quarter (form 735-9915: the first quarter by 31 May), which in 2026 is a Sunday: Monday 1 June (the
// report was once dated due 30 April, as the IFTA return is).
//
// New York highway use tax, gross weight method (Form MT-903 and its instructions MT-903-I; Schedule 1 rates, Tax
// Law 503 and 503-b, 20 NYCRR 481): laden miles by the maximum gross weight (Table 1; above 80,000 lb $0.0028 more
// for each ton or part of a ton), empty miles by the unloaded weight, a tractor drawing a trailer in Table 2 and a
// truck or a tractor without one in Table 3 (a truck of 18,000 lb or less unloaded owes nothing on its empty miles,
// 481.6 example 2); a vehicle under the unloaded weight method in Table 4 on all its miles. "Do not report
// mileage traveled on the toll-paid portion of the New York State Thruway."
//   1 32,001-34,000  S1  200 x 0.0154 =  3.08
//   1 78,001-80,000  T1  400 x 0.0546 = 21.84    (the 150 Thruway miles apart)
//   1 84,001-86,000  T2  450 x 0.0630 = 28.35    (4,500 lb over 80,000: three tons, 0.0546 + 3 x 0.0028)
//   2 16,001-18,000  T1  120 x 0.0140 =  1.68
//   3 18,001-20,000  T2   60 x 0.0084 =  0.504 -> 0.50
//   4 12,001-13,000  S2  400 x 0.0126 =  5.04
// Schedule 1: 1,630 miles, 60.49. Miles in New York, Thruway included, 1,860, of which 150 on the Thruway; the
// return's taxable miles are Schedule 1's 1,630, without S1's 80 empty miles (once taken as 1,710: all the miles
// less the Thruway's).
//
// New Mexico weight-distance tax (NMSA 7-15A-6 by gross vehicle weight, 7-15A-8; the Taxation and Revenue
// Department: miles paid for at a port of entry are deducted): a vehicle classified for one-way haul pays two
// thirds of the tax (7-15A-6 B).
//   Full rate    32,001-34,000  S1         150 x 0.01364   =  2.046  -> 2.05
//   Full rate    78,001 and up  T1 and T2  750 x 0.04378   = 32.835  -> 32.84 (a half, up)
//   One-way haul 38,001-40,000  S2         400 x 0.0111533 =  4.46132 -> 4.46 (two thirds of 400 x 0.01673)
// 1,300 miles, 39.35.
//
// Kentucky KYU (KRS 138.660(3), 138.655(2); the Transportation Cabinet's KYU page): $0.0285 a mile on Kentucky's
// public highways for each vehicle of more than 59,999 lb combined licensed weight: T1, T2 and K60.
//   line 1  all their miles, every jurisdiction: T1 2,550, T2 2,060, K60 200 = 4,810
//   line 2  the gallons they bought: 250 + 200 + 40 = 490
//   line 3  the gallons bought in Kentucky, by the whole fleet (the form's own line, for reference; the KYU
//           return taxes miles, not fuel): 100 + 30 + 40 + 60 = 230
//   line 4  1,000 Kentucky miles x 0.0285 = 28.50
// All four returns are due on the last day of the month after the quarter but Oregon's (above): 30 April 2026.
// None of the forms computes late charges: their penalty and interest lines are typed, and the total adds them.
TEST_P(HandWorkedReturnsTest, WeightDistanceReturnsAgreeWithTheStatesRules) {
    Company("KY");
    AddUnit({.id = "T1", .gross = 80000, .combined = 80000, .axles = 5, .unloaded = 17500});
    AddUnit({.id = "T2", .gross = 84500, .combined = 84500, .axles = 6, .unloaded = 19000});
    AddUnit({.id = "S1", .gross = 33000, .combined = 0, .axles = 3, .unloaded = 16000, .type = "Straight Truck"});
    AddUnit({.id = "S2", .gross = 40000, .combined = 0, .axles = 2, .unloaded = 12500, .type = "Straight Truck"});
    AddUnit({.id = "K60", .gross = 60000, .combined = 60000, .unloaded = 17000});
    AddUnit({.id = "K59", .gross = 59999, .combined = 59999, .unloaded = 17000});
    AddFeature("S2", "Weight Distance NY Unloaded Weight");
    AddFeature("S2", "Weight Distance NM One-Way Haul");
    AddTrip("T1", "T1");
    AddTrip("T2A", "T2");
    AddTrip("T2B", "T2");  // bobtail
    Exec("update Trips set Trailer='TRL1' where Number in ('T1', 'T2A')");
    for (const char* unit : {"S1", "S2", "K60", "K59"}) AddTrip(unit, unit);
    const struct {
        const char* trip;
        const char* jurisdiction;
        double toll, nonToll;
        char taxable, loaded;
        const char* permit;
    } legs[] = {
        {"T1", "OR", 0, 600, 'Y', 'Y', ""},   {"T1", "OR", 0, 150, 'Y', 'N', ""},  {"T1", "OR", 0, 40, 'N', 'Y', ""},
        {"T1", "NY", 150, 400, 'Y', 'Y', ""}, {"T1", "NY", 0, 120, 'Y', 'N', ""},  {"T1", "NM", 0, 500, 'Y', 'Y', ""},
        {"T1", "NM", 0, 90, 'Y', 'Y', "POE-7"}, {"T1", "KY", 0, 300, 'Y', 'Y', ""}, {"T1", "TX", 0, 200, 'Y', 'Y', ""},
        {"T2A", "OR", 0, 700, 'Y', 'Y', ""},  {"T2A", "OR", 0, 100, 'Y', 'N', ""}, {"T2A", "NY", 0, 450, 'Y', 'Y', ""},
        {"T2B", "NY", 0, 60, 'Y', 'N', ""},   {"T2A", "NM", 0, 250, 'Y', 'Y', ""}, {"T2A", "KY", 0, 500, 'Y', 'Y', ""},
        {"S1", "OR", 0, 300, 'Y', 'Y', ""},   {"S1", "NY", 0, 200, 'Y', 'Y', ""},  {"S1", "NY", 0, 80, 'Y', 'N', ""},
        {"S1", "NM", 0, 150, 'Y', 'Y', ""},   {"S1", "KY", 0, 100, 'Y', 'Y', ""},  {"S2", "OR", 0, 250, 'Y', 'Y', ""},
        {"S2", "NY", 0, 300, 'Y', 'Y', ""},   {"S2", "NY", 0, 100, 'Y', 'N', ""},  {"S2", "NM", 0, 400, 'Y', 'Y', ""},
        {"K60", "KY", 0, 200, 'Y', 'Y', ""},  {"K59", "KY", 0, 250, 'Y', 'Y', ""},
    };
    for (const auto& l : legs)
        AddLeg({.trip = l.trip, .jurisdiction = l.jurisdiction, .date = "2026-02-10", .toll = l.toll,
                .nonToll = l.nonToll, .taxable = l.taxable, .loaded = l.loaded, .permit = l.permit});
    AddStop({.trip = "T1", .jurisdiction = "KY", .date = "2026-02-10", .gallons = 100});
    AddStop({.trip = "T1", .jurisdiction = "TX", .date = "2026-02-11", .gallons = 150});
    AddStop({.trip = "T2A", .jurisdiction = "OR", .date = "2026-02-10", .gallons = 200});
    AddStop({.trip = "S1", .jurisdiction = "KY", .date = "2026-02-10", .gallons = 30});
    AddStop({.trip = "K60", .jurisdiction = "KY", .date = "2026-02-10", .gallons = 40});
    AddStop({.trip = "K59", .jurisdiction = "KY", .date = "2026-02-10", .gallons = 60});
    OpenForms(0, "2026", {"KY", "OR", "NY", "NM"});
    EXPECT_TRUE(boxes.Shown().empty());

    platform::ss::Book* oregon = Form("Oregon Weight-Mile Tax Report");
    ASSERT_NE(oregon, nullptr);
    {
        SCOPED_TRACE("OR");
        ExpectWeightLines(*oregon, {{"A", 32001, "", 300, 0.0884, 26.52},
                                    {"A", 38001, "", 250, 0.1002, 25.05},
                                    {"A", 78001, "", 750, 0.2512, 188.40},
                                    {"B", 84001, "6", 800, 0.2466, 197.28}});
        BookFormSheet sheet(*oregon);
        EXPECT_DOUBLE_EQ(sheet.Number("StateDist1"), 2140);
        EXPECT_DOUBLE_EQ(sheet.Number("StateNetDist1"), 2100);
        EXPECT_DOUBLE_EQ(oregon->GetNumberRC(Row(*oregon, "WeightMileTax"), 5), 2100);
        EXPECT_EQ(Cents(sheet.Number("WeightMileTax")), 43725);
        EXPECT_EQ(Cents(sheet.Number("TotalDue")), 43725);
        EXPECT_EQ(sheet.Number("DueDate"), platform::ss::DateToSerial(2026, 6, 1));
        sheet.WriteNumber("PenaltyDue", 43.73);  // typed: ODOT's late fee of 10%
        EXPECT_EQ(Cents(sheet.Number("TotalDue")), 48098);
    }
    platform::ss::Book* newYork = Form("New York Highway Use Tax Return (MT-903)");
    ASSERT_NE(newYork, nullptr);
    {
        SCOPED_TRACE("NY");
        ExpectWeightLines(*newYork, {{"1", 32001, "", 200, 0.0154, 3.08},
                                     {"1", 78001, "", 400, 0.0546, 21.84},
                                     {"1", 84001, "", 450, 0.0630, 28.35},
                                     {"2", 16001, "", 120, 0.0140, 1.68},
                                     {"3", 18001, "", 60, 0.0084, 0.50},
                                     {"4", 12001, "", 400, 0.0126, 5.04}});
        BookFormSheet sheet(*newYork);
        EXPECT_DOUBLE_EQ(sheet.Number("StateDist1"), 1860);
        EXPECT_DOUBLE_EQ(sheet.Number("StateTollDist1"), 150);
        EXPECT_DOUBLE_EQ(sheet.Number("TaxableMiles"), 1630);
        EXPECT_DOUBLE_EQ(newYork->GetNumberRC(Row(*newYork, "Schedule1Total"), 5), 1630);
        EXPECT_EQ(Cents(sheet.Number("Schedule1Total")), 6049);
        EXPECT_EQ(Cents(sheet.Number("Schedule1Tax")), 6049);
        EXPECT_EQ(Cents(sheet.Number("WDTaxDue1")), 6049);
        EXPECT_EQ(Cents(sheet.Number("TotalHighwayUseTax")), 6049);
        EXPECT_EQ(Cents(sheet.Number("BalanceDue")), 6049);
        EXPECT_EQ(Cents(sheet.Number("TotalDue")), 6049);
        EXPECT_EQ(sheet.Number("DueDate"), platform::ss::DateToSerial(2026, 4, 30));
    }
    platform::ss::Book* newMexico = Form("New Mexico Weight Distance Tax Return");
    ASSERT_NE(newMexico, nullptr);
    {
        SCOPED_TRACE("NM");
        ExpectWeightLines(*newMexico, {{"Full rate", 32001, "", 150, 0.01364, 2.05},
                                       {"Full rate", 78001, "", 750, 0.04378, 32.84},
                                       {"One-way haul", 38001, "", 400, 0.0111533, 4.46}});
        BookFormSheet sheet(*newMexico);
        EXPECT_DOUBLE_EQ(sheet.Number("TotalMiles"), 1300);
        EXPECT_EQ(Cents(sheet.Number("WeightDistanceTax")), 3935);
        EXPECT_EQ(Cents(sheet.Number("TotalDue")), 3935);
        EXPECT_EQ(sheet.Number("DueDate"), platform::ss::DateToSerial(2026, 4, 30));
    }
    platform::ss::Book* kentucky = Form("Kentucky Weight Distance Tax Return (KYU)");
    ASSERT_NE(kentucky, nullptr);
    {
        SCOPED_TRACE("KY");
        BookFormSheet sheet(*kentucky);
        EXPECT_DOUBLE_EQ(sheet.Number("Overweight"), 60000);
        EXPECT_DOUBLE_EQ(sheet.Number("OWFleetDist1"), 4810);
        EXPECT_DOUBLE_EQ(sheet.Number("OWFleetFuel1"), 490);
        EXPECT_DOUBLE_EQ(sheet.Number("StateNetFuel1"), 230);
        EXPECT_DOUBLE_EQ(sheet.Number("OWStateDist1"), 1000);
        EXPECT_DOUBLE_EQ(sheet.Number("OWTaxRate1"), 0.0285);
        EXPECT_EQ(Cents(sheet.Number("WeightDistanceTax")), 2850);
        EXPECT_EQ(Cents(sheet.Number("TotalDue")), 2850);
        EXPECT_EQ(sheet.Number("DueDate"), platform::ss::DateToSerial(2026, 4, 30));
        sheet.WriteNumber("InterestDue", 0.25);
        EXPECT_EQ(Cents(sheet.Number("TotalDue")), 2875);
    }
}

DERVANE_DB_TEST_SUITE(HandWorkedReturnsTest);

}  // namespace
