// The returns of whole fleets filled from the real main window's Tax Forms on both engines, every figure computed
// by hand from the public tables: Oregon's weight-mile tax by weight group and axles, New York's highway use tax
// by table and weight band, New Mexico's weight-distance tax at each vehicle's rate, Quebec and Newfoundland legs
// typed with the old codes, a Tennessee and a British Columbia base's own line, a due date on a Saturday, and miles
// without fuel; and every layout of the IFTA return and the weight-distance schedules cross-footed cell by cell.
#include "tax/DV_TaxFormsDlg.h"

#include "foundation/db/DB_General.h"
#include "platform/spreadsheet/Book.h"
#include "platform/spreadsheet/DateSerial.h"
#include "platform/window/Application.h"
#include "platform/window/ModalScript.h"
#include "platform/window/Notifications.h"
#include "shell/DV_MainWindow.h"
#include "shell/DV_AppServices.h"
#include "shell/DV_Application.h"
#include "shell/DV_IniSearch.h"
#include "shell/DV_MainMenu.h"
#include "shell/DV_QtAppWindows.h"
#include "shell/MainWinMDIChild.h"
#include "shell/MainWinMDIClient.h"
#include "tax/BookFormSheet.h"
#include "tax/DV_TaxFormWindow.h"
#include "tax/FleetReturnsFixture.h"
#include "tax/TaxCommands.h"
#include "tax/TaxFixture.h"
#include "tax/TaxFormsDialogFixture.h"

#include <gmock/gmock.h>

#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <fstream>
#include <map>

using taxtest::Leg;
using taxtest::Stop;
using taxtest::FleetReturnsTest;
using taxtest::Unit;

namespace {


TEST_P(FleetReturnsTest, OregonListsEachWeightGroupWithItsTableAndAxles) {
    Company("OR");
    // Declared combined weights: 80,000 lb on 5 axles (Table A), 88,000 lb on 6 and 105,500 lb on 7 (Table B), a
    // 90,000 lb unit on 10 axles (the column of 9 or more) and one of 90,000 lb on 4 axles (the five-axle column).
    AddUnit({.id = "O5", .gross = 80000, .combined = 80000, .axles = 5});
    AddUnit({.id = "O6", .gross = 88000, .combined = 88000, .axles = 6});
    AddUnit({.id = "O7", .gross = 105500, .combined = 105500, .axles = 7});
    AddUnit({.id = "OX", .gross = 90000, .combined = 90000, .axles = 10});
    AddUnit({.id = "O4", .gross = 90000, .combined = 90000, .axles = 4});
    for (const char* unit : {"O5", "O6", "O7", "OX", "O4"}) AddTrip(unit, unit);
    AddLeg({.trip = "O5", .jurisdiction = "OR", .date = "2026-02-02", .nonToll = 1000});
    AddLeg({.trip = "O5", .jurisdiction = "OR", .date = "2026-02-03", .nonToll = 50, .taxable = 'N'});  // private road
    AddLeg({.trip = "O6", .jurisdiction = "OR", .date = "2026-02-02", .nonToll = 500.4});
    AddLeg({.trip = "O7", .jurisdiction = "OR", .date = "2026-02-02", .nonToll = 300});
    AddLeg({.trip = "O7", .jurisdiction = "WA", .date = "2026-02-02", .nonToll = 400});
    AddLeg({.trip = "OX", .jurisdiction = "OR", .date = "2026-02-02", .nonToll = 200});
    AddLeg({.trip = "O4", .jurisdiction = "OR", .date = "2026-02-02", .nonToll = 100});
    AddStop({.trip = "O5", .jurisdiction = "WA", .date = "2026-02-02", .gallons = 400});
    OpenForms(0, "2026", {"OR"});
    EXPECT_TRUE(boxes.Shown().empty());
    platform::ss::Book* book = Form("Oregon Weight-Mile Tax Report");
    ASSERT_NE(book, nullptr);
    const int first = Row(*book, "WeightClass") + 1;
    const Line lines[] = {
        {"A", 78001, "", 1000, 0.2512, 251.20},        // the private-road miles are not taxed
        {"B", 86001, "6", 500, 0.2520, 126.00},
        {"B", 88001, "5", 100, 0.2962, 29.62},         // four axles take the five-axle column
        {"B", 88001, "9 or more", 200, 0.2107, 42.14},
        {"B", 104001, "7", 300, 0.2777, 83.31},
    };
    for (int n = 0; n < 5; ++n) {
        SCOPED_TRACE(n);
        EXPECT_EQ(book->GetTextRC(first + n, 1), lines[n].table);
        EXPECT_DOUBLE_EQ(book->GetNumberRC(first + n, 2), lines[n].from);
        EXPECT_EQ(book->GetTextRC(first + n, 4), lines[n].axles);
        EXPECT_DOUBLE_EQ(book->GetNumberRC(first + n, 5), lines[n].miles);
        EXPECT_DOUBLE_EQ(book->GetNumberRC(first + n, 6), lines[n].rate);
        EXPECT_DOUBLE_EQ(book->GetNumberRC(first + n, 7), lines[n].tax);
    }
    BookFormSheet sheet(*book);
    EXPECT_DOUBLE_EQ(sheet.Number("StateDist1"), 2150);
    EXPECT_DOUBLE_EQ(sheet.Number("StateNetDist1"), 2100);
    EXPECT_DOUBLE_EQ(sheet.Number("WeightMileTax"), 532.27);
    // Oregon's IFTA return labels the box its miles land in.
    platform::ss::Book* ifta = Form("Oregon IFTA Quarterly Fuel Tax Return");
    ASSERT_NE(ifta, nullptr);
    EXPECT_EQ(BookFormSheet(*ifta).Text("TotalOtherDistLabel"), "Oregon miles and miles outside IFTA (non-members)");
}

TEST_P(FleetReturnsTest, OregonMilesKeepTheirTenthsAfterAGroupWithoutOregonMiles) {
    Company("OR");
    AddUnit({.id = "A1", .gross = 80000, .combined = 80000, .axles = 5});
    AddTrip("A1", "A1");
    // The unladen leg in Washington makes a group of its own without Oregon miles, read before the laden one.
    AddLeg({.trip = "A1", .jurisdiction = "WA", .date = "2026-02-02", .nonToll = 400, .loaded = 'N'});
    AddLeg({.trip = "A1", .jurisdiction = "OR", .date = "2026-02-03", .nonToll = 300.6});
    AddStop({.trip = "A1", .jurisdiction = "WA", .date = "2026-02-02", .gallons = 100});
    OpenForms(0, "2026", {"OR"});
    EXPECT_TRUE(boxes.Shown().empty());
    platform::ss::Book* book = Form("Oregon Weight-Mile Tax Report");
    ASSERT_NE(book, nullptr);
    // 300.6 miles are 301 on the return, not the 300 of a sum read as a whole number: 301 x 0.2512 = 75.61.
    EXPECT_DOUBLE_EQ(book->GetNumberRC(Row(*book, "WeightClass") + 1, 5), 301);
    EXPECT_DOUBLE_EQ(BookFormSheet(*book).Number("WeightMileTax"), 75.61);
}

TEST_P(FleetReturnsTest, AnOregonUnitWithoutARateIsNamed) {
    Company("OR");
    AddUnit({.id = "HEAVY", .gross = 100000, .combined = 100000, .axles = 5});  // Table B has no five-axle rate
    AddTrip("H", "HEAVY");
    AddLeg({.trip = "H", .jurisdiction = "OR", .date = "2026-02-02", .nonToll = 100});
    AddStop({.trip = "H", .jurisdiction = "WA", .date = "2026-02-02", .gallons = 20});
    OpenForms(0, "2026", {"OR"});
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_THAT(boxes.Shown().front().text, ::testing::HasSubstr("HEAVY (100000 lb, 5 axles)"));
}

// A vehicle whose deciding weight was never entered (0) is named, never left off the return in silence as if it
// were too light to owe: Oregon's unit without a weight, and New York's tractor of 80,000 lb whose unloaded weight,
// which its unladen miles are taxed by, is missing. A truck known to be too light stays unnamed.
TEST_P(FleetReturnsTest, AUnitWhoseWeightIsMissingIsNamed) {
    Company("NY");
    AddUnit({.id = "NOWEIGHT", .gross = 0, .combined = 0, .axles = 3, .unloaded = 0});
    AddUnit({.id = "TR", .gross = 80000, .combined = 80000, .unloaded = 0, .type = "Tractor"});
    AddUnit({.id = "VAN", .gross = 16000, .combined = 16000, .axles = 2, .unloaded = 0, .type = "Straight Truck"});
    AddTrip("A", "NOWEIGHT");
    AddTrip("B", "TR");
    Exec("update Trips set Trailer='TRL1' where Number='B'");
    AddTrip("V", "VAN");
    for (const char* j : {"NY", "OR"}) {
        AddLeg({.trip = "A", .jurisdiction = j, .date = "2026-02-02", .nonToll = 100});
        AddLeg({.trip = "B", .jurisdiction = j, .date = "2026-02-02", .nonToll = 200});
        AddLeg({.trip = "B", .jurisdiction = j, .date = "2026-02-03", .nonToll = 50, .loaded = 'N'});
        AddLeg({.trip = "V", .jurisdiction = j, .date = "2026-02-02", .nonToll = 30, .loaded = 'N'});
    }
    AddStop({.trip = "B", .jurisdiction = "NY", .date = "2026-02-02", .gallons = 60});
    OpenForms(0, "2026", {"NY", "OR"});
    std::map<std::string, std::string> named;  // the notice of each return
    for (const auto& box : boxes.Shown()) {
        for (const char* j : {"NY", "OR"})
            if (box.text.find(std::string("No weight-distance rate of ") + j + " ") == 0) named[j] = box.text;
    }
    ASSERT_EQ(named.size(), 2u);
    for (const auto& [j, text] : named) {
        SCOPED_TRACE(j);
        EXPECT_THAT(text, ::testing::HasSubstr("NOWEIGHT (0 lb, 3 axles)"));
        // New York taxes the tractor's empty miles by its unloaded weight; Oregon at its declared weight.
        if (j == "NY") EXPECT_THAT(text, ::testing::HasSubstr("TR (0 lb, 5 axles)"));
        else EXPECT_THAT(text, ::testing::Not(::testing::HasSubstr("TR (")));
        EXPECT_THAT(text, ::testing::Not(::testing::HasSubstr("VAN")));
    }
}

TEST_P(FleetReturnsTest, NewYorkScheduleOneRowsPerTableAndWeightBand) {
    Company("NY");
    AddUnit({.id = "TR", .gross = 80000, .combined = 80000, .unloaded = 20500, .type = "Tractor"});
    AddUnit({.id = "LT", .gross = 24000, .combined = 24000, .axles = 2, .unloaded = 12000, .type = "Straight Truck"});
    AddUnit({.id = "VAN", .gross = 16000, .combined = 16000, .axles = 2, .unloaded = 9000, .type = "Straight Truck"});
    AddTrip("A", "TR");
    Exec("update Trips set Trailer='TRL1' where Number='A'");
    AddTrip("B", "TR");  // bobtail: no trailer
    AddTrip("L", "LT");
    AddTrip("V", "VAN");
    AddLeg({.trip = "A", .jurisdiction = "NY", .date = "2026-02-02", .toll = 200, .nonToll = 1000});  // Thruway 200
    AddLeg({.trip = "A", .jurisdiction = "NY", .date = "2026-02-03", .nonToll = 100, .loaded = 'N'});
    AddLeg({.trip = "B", .jurisdiction = "NY", .date = "2026-02-04", .nonToll = 80, .loaded = 'N'});
    AddLeg({.trip = "L", .jurisdiction = "NY", .date = "2026-02-02", .nonToll = 400});
    AddLeg({.trip = "V", .jurisdiction = "NY", .date = "2026-02-02", .nonToll = 300});  // 16,000 lb: not subject
    AddStop({.trip = "A", .jurisdiction = "NY", .date = "2026-02-02", .gallons = 300});
    OpenForms(0, "2026", {"NY"});
    EXPECT_TRUE(boxes.Shown().empty());
    platform::ss::Book* book = Form("New York Highway Use Tax Return (MT-903)");
    ASSERT_NE(book, nullptr);
    const int first = Row(*book, "WeightClass") + 1;
    const Line lines[] = {
        {"1", 22001, "", 400, 0.0112, 4.48},    // the light straight truck, laden
        {"1", 78001, "", 1000, 0.0546, 54.60},  // laden, Thruway miles apart
        {"2", 20001, "", 100, 0.0154, 1.54},    // unladen tractor with its trailer
        {"3", 20001, "", 80, 0.0098, 0.78},     // the tractor without trailer: 0.784
    };
    for (int n = 0; n < 4; ++n) {
        SCOPED_TRACE(n);
        EXPECT_EQ(book->GetTextRC(first + n, 1), lines[n].table);
        EXPECT_DOUBLE_EQ(book->GetNumberRC(first + n, 3), lines[n].from);
        EXPECT_DOUBLE_EQ(book->GetNumberRC(first + n, 5), lines[n].miles);
        EXPECT_DOUBLE_EQ(book->GetNumberRC(first + n, 6), lines[n].rate);
        EXPECT_DOUBLE_EQ(book->GetNumberRC(first + n, 7), lines[n].tax);
    }
    EXPECT_EQ(book->GetTextRC(first + 4, 1), "");
    BookFormSheet sheet(*book);
    // Every vehicle over 18,000 lb, the light straight truck among them; the van is not subject.
    EXPECT_DOUBLE_EQ(sheet.Number("StateDist1"), 1780);
    EXPECT_DOUBLE_EQ(sheet.Number("StateTollDist1"), 200);
    EXPECT_DOUBLE_EQ(sheet.Number("TaxableMiles"), 1580);
    EXPECT_DOUBLE_EQ(sheet.Number("Schedule1Tax"), 61.40);
    EXPECT_DOUBLE_EQ(sheet.Number("WDTaxDue1"), 61.40);
}

TEST_P(FleetReturnsTest, NewYorksUnloadedWeightMethodIsElectedPerVehicle) {
    Company("NY");
    AddUnit({.id = "ST", .gross = 30000, .combined = 30000, .axles = 2, .unloaded = 14500, .type = "Straight Truck"});
    AddUnit({.id = "GW", .gross = 30000, .combined = 30000, .axles = 2, .unloaded = 14500, .type = "Straight Truck"});
    AddFeature("ST", "Weight Distance NY Unloaded Weight");
    AddTrip("S", "ST");
    AddTrip("G", "GW");
    AddLeg({.trip = "S", .jurisdiction = "NY", .date = "2026-02-02", .nonToll = 500});
    AddLeg({.trip = "G", .jurisdiction = "NY", .date = "2026-02-02", .nonToll = 500});
    OpenForms(0, "2026", {"NY"});
    platform::ss::Book* book = Form("New York Highway Use Tax Return (MT-903)");
    ASSERT_NE(book, nullptr);
    const int first = Row(*book, "WeightClass") + 1;
    EXPECT_EQ(book->GetTextRC(first, 1), "1");  // the other truck by gross weight: 28,001 to 30,000 lb
    EXPECT_DOUBLE_EQ(book->GetNumberRC(first, 7), 7.00);  // 500 x 0.0140
    EXPECT_EQ(book->GetTextRC(first + 1, 1), "4");  // unloaded 14,001 to 15,000 lb
    EXPECT_DOUBLE_EQ(book->GetNumberRC(first + 1, 7), 7.70);  // 500 x 0.0154
}

TEST_P(FleetReturnsTest, NewMexicoTaxesEachVehicleAtItsOwnRate) {
    Company("NM");
    AddUnit({.id = "M1"});
    AddUnit({.id = "M2"});
    AddUnit({.id = "M3", .gross = 55000, .combined = 55000});
    AddFeature("M2", "Weight Distance NM One-Way Haul");
    for (const char* unit : {"M1", "M2", "M3"}) AddTrip(unit, unit);
    AddLeg({.trip = "M1", .jurisdiction = "NM", .date = "2026-02-02", .nonToll = 700});
    // Paid for at a port of entry under a trip permit: not on the return.
    AddLeg({.trip = "M1", .jurisdiction = "NM", .date = "2026-02-03", .nonToll = 200, .permit = "POE-1"});
    AddLeg({.trip = "M2", .jurisdiction = "NM", .date = "2026-02-02", .nonToll = 300});
    AddLeg({.trip = "M3", .jurisdiction = "NM", .date = "2026-02-02", .nonToll = 125});
    OpenForms(0, "2026", {"NM"});
    platform::ss::Book* book = Form("New Mexico Weight Distance Tax Return");
    ASSERT_NE(book, nullptr);
    const int first = Row(*book, "WeightClass") + 1;
    struct NMLine {
        const char* rate;
        double from, miles, perMile, tax;
    } lines[] = {
        {"Full rate", 54001, 125, 0.02729, 3.41},     // 3.41125
        {"Full rate", 78001, 700, 0.04378, 30.65},    // 30.646
        {"One-way haul", 78001, 300, 0.0291867, 8.76}, // two thirds of 13.134
    };
    for (int n = 0; n < 3; ++n) {
        SCOPED_TRACE(n);
        EXPECT_EQ(book->GetTextRC(first + n, 6), lines[n].rate);
        EXPECT_DOUBLE_EQ(book->GetNumberRC(first + n, 2), lines[n].from);
        EXPECT_DOUBLE_EQ(book->GetNumberRC(first + n, 4), lines[n].miles);
        EXPECT_DOUBLE_EQ(book->GetNumberRC(first + n, 5), lines[n].perMile);
        EXPECT_DOUBLE_EQ(book->GetNumberRC(first + n, 7), lines[n].tax);
    }
    BookFormSheet sheet(*book);
    EXPECT_DOUBLE_EQ(sheet.Number("TotalMiles"), 1125);
    EXPECT_DOUBLE_EQ(sheet.Number("WeightDistanceTax"), 42.82);
}

// The line of a jurisdiction on an IFTA return's schedule: total miles, or -1 when it has no line.
double LineMiles(platform::ss::Book& book, int codeColumn, int milesColumn, const char* code) {
    for (int row = 1; row < 200; ++row) {
        if (book.GetTextRC(row, codeColumn) == code) return book.GetNumberRC(row, milesColumn);
    }
    return -1;
}

TEST_P(FleetReturnsTest, QuebecLegsTypedWithTheOldCodeAndATennesseeBasesOwnLine) {
    Company("TN");
    AddUnit({.id = "U1"});
    AddTrip("T", "U1");
    AddLeg({.trip = "T", .jurisdiction = "TN", .date = "2026-02-02", .nonToll = 600});
    AddLeg({.trip = "T", .jurisdiction = "KY", .date = "2026-02-02", .nonToll = 200});
    AddLeg({.trip = "T", .jurisdiction = "QC", .date = "2026-02-03", .nonToll = 100});
    AddLeg({.trip = "T", .jurisdiction = "PQ", .date = "2026-02-03", .nonToll = 150});  // Quebec by its old code
    AddLeg({.trip = "T", .jurisdiction = "NF", .date = "2026-02-04", .nonToll = 80});   // Newfoundland's old code
    AddStop({.trip = "T", .jurisdiction = "PQ", .date = "2026-02-03", .gallons = 40});
    AddStop({.trip = "T", .jurisdiction = "TN", .date = "2026-02-02", .gallons = 160});
    OpenForms(0, "2026", {"TN"});
    platform::ss::Book* book = Form("Tennessee IFTA Quarterly Fuel Tax Return");
    ASSERT_NE(book, nullptr);
    const int code = 1, miles = 3, fuel = 6;  // the schedule's columns of the shared return
    EXPECT_DOUBLE_EQ(LineMiles(*book, code, miles, "TN"), 600);  // the base's own line
    EXPECT_DOUBLE_EQ(LineMiles(*book, code, miles, "QC"), 250);
    EXPECT_DOUBLE_EQ(LineMiles(*book, code, fuel, "QC"), 40);
    EXPECT_DOUBLE_EQ(LineMiles(*book, code, miles, "PQ"), -1);
    EXPECT_DOUBLE_EQ(LineMiles(*book, code, miles, "NL"), 80);
    EXPECT_DOUBLE_EQ(BookFormSheet(*book).Number("TotalOtherDist"), 0);  // nothing left outside the lines
}

TEST_P(FleetReturnsTest, ABritishColumbiaBaseListsItsOwnLineInKilometres) {
    Company("BC");
    AddUnit({.id = "U1"});
    AddTrip("T", "U1");
    AddLeg({.trip = "T", .jurisdiction = "BC", .date = "2026-02-02", .nonToll = 600});
    AddLeg({.trip = "T", .jurisdiction = "WA", .date = "2026-02-02", .nonToll = 200});
    AddStop({.trip = "T", .jurisdiction = "BC", .date = "2026-02-02", .gallons = 150});
    OpenForms(0, "2026", {"BC"});
    platform::ss::Book* book = Form("British Columbia IFTA Quarterly Fuel Tax Return");
    ASSERT_NE(book, nullptr);
    EXPECT_DOUBLE_EQ(LineMiles(*book, 1, 3, "BC"), 966);  // 600 miles
    EXPECT_DOUBLE_EQ(LineMiles(*book, 1, 3, "WA"), 322);  // 200 miles
}

TEST_P(FleetReturnsTest, AQuarterDueOnASaturdayIsOnTimeTheMondayAfter) {
    // The fourth quarter of 2025 is due on Saturday 31 January 2026: the return is due Monday 2 February.
    Company("KY");
    AddUnit({.id = "U1"});
    AddTrip("T", "U1");
    AddLeg({.trip = "T", .jurisdiction = "KY", .date = "2025-11-02", .nonToll = 600});
    AddStop({.trip = "T", .jurisdiction = "KY", .date = "2025-11-02", .gallons = 50});
    OpenForms(3, "2025", {"KY"});
    platform::ss::Book* book = Form("Kentucky IFTA Quarterly Fuel Tax Return");
    ASSERT_NE(book, nullptr);
    BookFormSheet sheet(*book);
    EXPECT_EQ(sheet.Number("DueDate"), platform::ss::DateToSerial(2026, 2, 2));
    sheet.WriteNumber("CurrentDate", platform::ss::DateToSerial(2026, 2, 2));
    EXPECT_DOUBLE_EQ(sheet.Number("MonthsLate"), 0);
    EXPECT_DOUBLE_EQ(sheet.Number("ReturnPenalty"), 0);
    EXPECT_DOUBLE_EQ(sheet.Number("ReturnInterest"), 0);
    sheet.WriteNumber("CurrentDate", platform::ss::DateToSerial(2026, 2, 3));  // a day late
    EXPECT_DOUBLE_EQ(sheet.Number("MonthsLate"), 1);
    EXPECT_DOUBLE_EQ(sheet.Number("ReturnPenalty"), 50);
}

TEST_P(FleetReturnsTest, MilesWithoutFuelAreToldWithTheirUnits) {
    Company("KY");
    AddUnit({.id = "D1"});
    AddUnit({.id = "G1", .fuel = "Gasoline"});
    AddUnit({.id = "G2", .fuel = "Gasoline"});
    for (const char* unit : {"D1", "G1", "G2"}) AddTrip(unit, unit);
    AddLeg({.trip = "D1", .jurisdiction = "KY", .date = "2026-02-02", .nonToll = 500});
    AddStop({.trip = "D1", .jurisdiction = "KY", .date = "2026-02-02", .gallons = 80});
    AddLeg({.trip = "G1", .jurisdiction = "KY", .date = "2026-02-02", .nonToll = 300});
    AddLeg({.trip = "G2", .jurisdiction = "OH", .date = "2026-02-02", .nonToll = 120.4});
    OpenForms(0, "2026", {"KY"});
    ASSERT_EQ(boxes.Shown().size(), 1u);
    const std::string text = boxes.Shown().front().text;
    EXPECT_THAT(text, ::testing::StartsWith("Gasoline: 420 miles in the quarter and no fuel"));
    EXPECT_THAT(text, ::testing::EndsWith("G1, G2."));
    EXPECT_THAT(text, ::testing::Not(::testing::HasSubstr("Diesel")));
}


// The column of the schedule heading that reads one of these texts on the row of the "Juris-diction" heading; 0 when
// there is none.
int HeadingColumn(platform::ss::Book& book, std::initializer_list<const char*> headings) {
    for (int r = 1; r <= book.GetLastRow(); ++r) {
        if (book.GetTextRC(r, 1) != "Juris-diction") continue;
        for (int c = 1; c <= book.GetLastCol(); ++c)
            for (const char* heading : headings)
                if (book.GetTextRC(r, c) == heading) return c;
        return 0;
    }
    return 0;
}

double Cents(double value) { return std::round(value * 100) / 100; }

// Reads every line of an IFTA return's schedule, on every page, and cross-foots it: each line's total due is its
// tax and interest; the "Totals" row of each column is the sum of the lines (a surcharge line's miles and gallons are
// its jurisdiction's again and count once, its tax counts); each page's subtotal is the sum of that page's lines;
// the summary's tax, interest, penalty and total due are the lines' own, and the fleet's miles are the schedule's
// and the miles outside the agreement.
void CrossFootSchedule(platform::ss::Book& book) {
    const int last = book.GetLastRow();
    const auto text = [&book](int r, int c) { return book.GetTextRC(r, c); };
    const auto isLine = [&](int r) {
        const std::string code = text(r, 1), fuel = text(r, 2);
        return code.size() == 2 && std::isupper(static_cast<unsigned char>(code[0])) && (fuel == "D" || fuel == "G");
    };
    const auto isSurcharge = [&](int r) {
        for (int c = 3; c <= 5; ++c)
            if (text(r, c) == "Surcharge" || text(r, c) == "XXXXXX") return true;
        return false;
    };
    int totals = 0;
    for (int r = 1; r <= last && totals == 0; ++r)
        if (text(r, 1) == "Totals") totals = r;
    ASSERT_GT(totals, 0);
    struct Column {
        const char* name;
        bool money;
        int col;
    };
    std::vector<Column> columns;
    const struct {
        const char* name;
        bool money;
        const char *miles, *kilometres;
    } headings[] = {
        {"StateDist", false, "Total miles", "Total kilometres"},
        {"StateNetDist", false, "Taxable miles", "Taxable kilometres"},
        {"StateCalcFuel", false, "Taxable gallons", "Taxable litres"},
        {"StateFuel", false, "Tax-paid gallons", "Tax-paid litres"},
        {"StateNetFuel", false, "Net taxable gallons", "Net taxable litres"},
        {"TaxDue", true, "Tax (credit)", "Tax (credit)"},
        {"InterestDue", true, "Interest", "Interest"},
        {"TotalDue", true, "Total due", "Total due"},
    };
    for (const auto& h : headings) {
        const int col = HeadingColumn(book, {h.miles, h.kilometres});
        ASSERT_GT(col, 0) << h.name;
        columns.push_back({h.name, h.money, col});
    }
    const int tax = columns[5].col, interest = columns[6].col, due = columns[7].col;
    const auto sum = [&](const Column& column, int from, int to) {
        double total = 0;
        for (int r = from; r <= to; ++r)
            if (isLine(r) && (column.money || !isSurcharge(r))) total += book.GetNumberRC(r, column.col);
        return column.money ? Cents(total) : total;
    };
    int lines = 0, pageStart = 1;
    double lineTax = 0, lineInterest = 0;
    for (int r = 1; r <= last; ++r) {
        if (isLine(r)) {
            ++lines;
            SCOPED_TRACE("line of row " + std::to_string(r));
            EXPECT_DOUBLE_EQ(book.GetNumberRC(r, due), Cents(book.GetNumberRC(r, tax) + book.GetNumberRC(r, interest)));
            lineTax += book.GetNumberRC(r, tax);
            lineInterest += book.GetNumberRC(r, interest);
        }
        const std::string label = text(r, 1);
        if (label == "Page subtotal" || label == "Lines of page 1") {
            SCOPED_TRACE(label + " of row " + std::to_string(r));
            for (const Column& column : columns) {
                if (!book.GetFormulaRC(r, column.col).empty()) {
                    EXPECT_DOUBLE_EQ(book.GetNumberRC(r, column.col), sum(column, pageStart, r)) << column.name;
                }
            }
            pageStart = r + 1;
        }
    }
    EXPECT_GT(lines, 40);  // the schedule runs past its first page
    BookFormSheet sheet(book);
    EXPECT_FALSE(book.GetFormulaRC(totals, due).empty());
    for (const Column& column : columns) {
        SCOPED_TRACE(column.name);
        if (book.GetFormulaRC(totals, column.col).empty()) continue;  // a form that totals only the total due
        double total = book.GetNumberRC(totals, column.col);
        // A form that totals its surcharges apart takes them off the tax column.
        if (column.col == tax && sheet.HasName("SubTotalSurchargeDue")) total += sheet.Number("SubTotalSurchargeDue");
        EXPECT_DOUBLE_EQ(Cents(total), Cents(sum(column, 1, last)));
    }
    EXPECT_DOUBLE_EQ(sheet.Number("ReturnTax"), Cents(lineTax));
    EXPECT_DOUBLE_EQ(sheet.Number("ReturnInterest"), Cents(lineInterest));
    const double late = sheet.Number("MonthsLate");
    EXPECT_DOUBLE_EQ(sheet.Number("ReturnPenalty"), late > 0 ? std::max(50.0, Cents(std::max(lineTax, 0.0) / 10)) : 0);
    EXPECT_DOUBLE_EQ(sheet.Number("ReturnTotal"),
                     Cents(sheet.Number("ReturnTax") + sheet.Number("ReturnInterest") + sheet.Number("ReturnPenalty")));
    // In miles the fleet's total is the schedule's and the miles outside the agreement. (A form in kilometres
    // converts each figure from its miles on its own, so its kilometres may differ by the rounding.)
    if (sheet.HasName("TotalOtherDist") && HeadingColumn(book, {"Total kilometres"}) == 0) {
        double fleet = 0;
        for (int n = 1; sheet.HasName("FleetDist" + std::to_string(n)); ++n) fleet += sheet.Number("FleetDist" + std::to_string(n));
        EXPECT_DOUBLE_EQ(fleet, book.GetNumberRC(totals, columns[0].col) + sheet.Number("TotalOtherDist"));
    }
}

// Every layout of the IFTA return, filled through the real main window: the shared U.S. return over three pages,
// a state's return with its continuation page, New Jersey's that sums only the total due of its continuation
// page, Kansas's with the surcharges totalled apart, and the Canadian base's in kilometres and litres.
TEST_P(FleetReturnsTest, EveryIftaReturnCrossFootsOnEveryPage) {
    const struct {
        const char* base;
        const char* form;
    } returns[] = {
        {"TX", "Texas IFTA Quarterly Fuel Tax Return"},
        {"KY", "Kentucky IFTA Quarterly Fuel Tax Return"},
        {"NJ", "New Jersey IFTA Quarterly Fuel Tax Return"},
        {"KS", "Kansas IFTA Quarterly Fuel Tax Return"},
        {"ON", "Ontario IFTA Quarterly Fuel Tax Return"},
    };
    // A fleet of two units, a diesel and a gasoline one, through thirty-two jurisdictions and the base: fuel bought in
    // Illinois and the base makes credits, Kentucky's and Virginia's surcharges add lines of their own, California's,
    // Idaho's and Maine's gasoline lie outside the agreement, and the schedule runs onto further pages.
    AddUnit({.id = "D1"});
    AddUnit({.id = "G1", .fuel = "Gasoline"});
    AddTrip("D1", "D1");
    AddTrip("G1", "G1");
    double miles = 101.3;
    for (const char* j : {"AL", "AR", "AZ", "CA", "CO", "CT", "DE", "FL", "GA", "IA", "ID", "IL", "IN", "KS", "KY", "LA",
                          "MA", "MD", "ME", "MI", "MN", "MO", "NJ", "NY", "ON", "QC", "TX", "VA", "WV", "TN", "PA", "OH"}) {
        AddLeg({.trip = "D1", .jurisdiction = j, .date = "2026-02-02", .nonToll = miles});
        AddLeg({.trip = "G1", .jurisdiction = j, .date = "2026-02-02", .nonToll = miles / 2});
        miles += 37.7;
    }
    AddLeg({.trip = "D1", .jurisdiction = "TX", .date = "2026-02-02", .nonToll = 700});
    AddStop({.trip = "D1", .jurisdiction = "IL", .date = "2026-02-02", .gallons = 900});
    AddStop({.trip = "D1", .jurisdiction = "TX", .date = "2026-02-02", .gallons = 300});
    AddStop({.trip = "G1", .jurisdiction = "TX", .date = "2026-02-02", .gallons = 150});
    AddStop({.trip = "G1", .jurisdiction = "ON", .date = "2026-02-02", .gallons = 50});
    Company("TX");
    for (const auto& r : returns) {
        SCOPED_TRACE(r.base);
        Exec(std::string("update Company set Jurisdiction='") + r.base + "'");
        OpenForms(0, "2026", {r.base});
        platform::ss::Book* book = Form(r.form);
        ASSERT_NE(book, nullptr);
        CrossFootSchedule(*book);
        // A jurisdiction's lines of one kind come in one order on both engines: by their fuels' abbreviations.
        std::string code, fuel;
        for (int r = 1; r <= book->GetLastRow(); ++r) {
            const std::string c = book->GetTextRC(r, 1), f = book->GetTextRC(r, 2);
            bool surcharge = false;
            for (int col = 3; col <= 5; ++col)
                surcharge = surcharge || book->GetTextRC(r, col) == "Surcharge" || book->GetTextRC(r, col) == "XXXXXX";
            if (c.size() != 2 || (f != "D" && f != "G") || surcharge)
                continue;
            if (c == code) {
                EXPECT_LT(fuel, f) << c << " at row " << r;
            }
            code = c;
            fuel = f;
        }
    }
}

// The column of a defined name's cell.
int NameColumn(platform::ss::Book& book, const char* name) {
    std::string ref;
    book.GetDefinedName(name, ref);
    int col = 0;
    for (char c : ref.substr(ref.find('!') + 1))
        if (c >= 'A' && c <= 'Z') col = col * 26 + (c - 'A' + 1);
        else if (c != '$') break;
    return col;
}

// The weight-class lines of a weight-distance return (below the row of "WeightClass", while they name a weight):
// each line's tax is its whole miles at its rate to the cent; answers the sums of the miles and of the taxes.
std::pair<double, double> FootWeightClasses(platform::ss::Book& book) {
    std::string ref;
    book.GetDefinedName("WeightClass", ref);
    const int heading = std::stoi(ref.substr(ref.rfind('$') + 1));
    const int from = NameColumn(book, "WeightClass"), miles = NameColumn(book, "StateDist"),
              rate = NameColumn(book, "TaxRate");
    const int tax = 7;  // column G on each of the three forms
    double sumMiles = 0, sumTax = 0;
    int lines = 0;
    for (int r = heading + 1; book.GetNumberRC(r, from) > 0; ++r, ++lines) {
        SCOPED_TRACE("line of row " + std::to_string(r));
        const double m = book.GetNumberRC(r, miles);
        EXPECT_DOUBLE_EQ(m, std::round(m));
        EXPECT_DOUBLE_EQ(book.GetNumberRC(r, tax), Cents(m * book.GetNumberRC(r, rate) + 1e-9));
        sumMiles += m;
        sumTax += book.GetNumberRC(r, tax);
    }
    EXPECT_GE(lines, 2);
    return {sumMiles, Cents(sumTax)};
}

// Oregon's, New York's and New Mexico's returns of one fleet with miles in tenths, filled through the real main
// window: the schedules' totals are the sums of their lines as printed, New York's carries to line 1a and its two
// "of which" boxes add up to it, and every total due is the form's own sum.
TEST_P(FleetReturnsTest, WeightDistanceSchedulesCrossFoot) {
    Company("OR");
    AddUnit({.id = "A5", .gross = 80000, .combined = 80000, .axles = 5});
    AddUnit({.id = "B6", .gross = 88000, .combined = 88000, .axles = 6});
    AddUnit({.id = "C5", .gross = 60000, .combined = 60000, .axles = 5});
    AddFeature("C5", "Weight Distance NM One-Way Haul");
    for (const char* unit : {"A5", "B6", "C5"}) AddTrip(unit, unit);
    Exec("update Trips set Trailer='TRL1' where Number='A5'");
    for (const char* j : {"OR", "NY", "NM"}) {
        AddLeg({.trip = "A5", .jurisdiction = j, .date = "2026-02-02", .toll = 100.4, .nonToll = 200.4});
        AddLeg({.trip = "A5", .jurisdiction = j, .date = "2026-02-03", .nonToll = 50.4, .loaded = 'N'});
        AddLeg({.trip = "B6", .jurisdiction = j, .date = "2026-02-02", .nonToll = 300.5});
        AddLeg({.trip = "C5", .jurisdiction = j, .date = "2026-02-02", .nonToll = 100.4});
    }
    AddStop({.trip = "A5", .jurisdiction = "OR", .date = "2026-02-02", .gallons = 300});
    OpenForms(0, "2026", {"OR", "NY", "NM"});
    EXPECT_TRUE(boxes.Shown().empty());

    platform::ss::Book* oregon = Form("Oregon Weight-Mile Tax Report");
    ASSERT_NE(oregon, nullptr);
    {
        SCOPED_TRACE("OR");
        const auto [miles, tax] = FootWeightClasses(*oregon);
        BookFormSheet sheet(*oregon);
        EXPECT_DOUBLE_EQ(oregon->GetNumberRC(Row(*oregon, "WeightMileTax"), 5), miles);
        EXPECT_DOUBLE_EQ(sheet.Number("WeightMileTax"), tax);
        EXPECT_DOUBLE_EQ(sheet.Number("TotalDue"), Cents(tax - sheet.Number("FuelTaxCredit") +
                                                         sheet.Number("PenaltyDue") + sheet.Number("InterestDue")));
    }
    platform::ss::Book* newYork = Form("New York Highway Use Tax Return (MT-903)");
    ASSERT_NE(newYork, nullptr);
    {
        SCOPED_TRACE("NY");
        const auto [miles, tax] = FootWeightClasses(*newYork);
        BookFormSheet sheet(*newYork);
        EXPECT_DOUBLE_EQ(newYork->GetNumberRC(Row(*newYork, "Schedule1Total"), 5), miles);
        EXPECT_DOUBLE_EQ(sheet.Number("Schedule1Total"), tax);
        EXPECT_DOUBLE_EQ(sheet.Number("Schedule1Tax"), tax);
        EXPECT_DOUBLE_EQ(Cents(sheet.Number("WDTaxDue1") + sheet.Number("WDTaxDue2")), tax);
        EXPECT_DOUBLE_EQ(sheet.Number("TotalHighwayUseTax"), Cents(tax + sheet.Number("Schedule2Tax")));
        EXPECT_DOUBLE_EQ(sheet.Number("TotalDue"), Cents(sheet.Number("TotalHighwayUseTax") - sheet.Number("Overpayments") +
                                                         sheet.Number("PenaltyInterest")));
    }
    platform::ss::Book* newMexico = Form("New Mexico Weight Distance Tax Return");
    ASSERT_NE(newMexico, nullptr);
    {
        SCOPED_TRACE("NM");
        const auto [miles, tax] = FootWeightClasses(*newMexico);
        BookFormSheet sheet(*newMexico);
        EXPECT_DOUBLE_EQ(sheet.Number("TotalMiles"), miles);
        EXPECT_DOUBLE_EQ(sheet.Number("WeightDistanceTax"), tax);
        EXPECT_DOUBLE_EQ(sheet.Number("TotalDue"),
                         Cents(tax + sheet.Number("PenaltyDue") + sheet.Number("InterestDue")));
    }
}

DERVANE_DB_TEST_SUITE(FleetReturnsTest);

}  // namespace
