// Returns filed late: the due date the form prints (moved off a weekend or a holiday), the months late its
// formulas count from the filing date, each month's interest factor by its year, the interest on the
// jurisdictions owed and the penalty, on the shared U.S. return, the states' layouts and a Canadian base's return.
#include "tax/BookFormSheet.h"
#include "tax/DV_TaxCalcs.h"
#include "tax/DV_TaxFormWindow.h"
#include "tax/FleetReturnsFixture.h"
#include "tax/IftaReturn.h"
#include "tax/TaxFixture.h"
#include "tax/TaxTemplatesFixture.h"

#include "platform/spreadsheet/Book.h"
#include "platform/spreadsheet/DateSerial.h"

#include <gmock/gmock.h>

#include <cctype>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

using taxtest::Leg;
using taxtest::Stop;
using taxtest::Unit;

namespace {

using taxtest::FleetReturnsTest;
using taxtest::TaxTemplatesTest;

// The jurisdiction a state's form is filled for: "kyifta02" is Kentucky's.
std::string JurisdictionOf(const char* form) {
    return {static_cast<char>(std::toupper(form[0])), static_cast<char>(std::toupper(form[1]))};
}

struct Filing {
    int year, month, day;
    int monthsLate;
    double factor = 0.0075;  // the average of the months' factors; 0 when a month's year has none in the table
};

// The interest and penalty cells of a filled return, filed on each day of the table in turn. The interest factor
// is the return's own where it looks it up (a U.S. base), else typed as a clerk would.
void CheckFilings(platform::ss::Book& book, const DV_TaxCalcs& calcs, const std::vector<Filing>& filings,
                  bool factorLookedUp) {
    BookFormSheet sheet(book);
    std::vector<IftaFuelSummary> fuels;
    std::vector<IftaLineInput> inputs;
    CollectIftaInputs(calcs, fuels, inputs);
    if (!factorLookedUp) sheet.WriteNumber("InterestFactor", 0.0075);
    for (const Filing& f : filings) {
        SCOPED_TRACE(testing::Message() << f.month << "/" << f.day << "/" << f.year);
        sheet.WriteNumber("CurrentDate", platform::ss::DateToSerial(f.year, f.month, f.day));
        EXPECT_DOUBLE_EQ(sheet.Number("MonthsLate"), f.monthsLate);
        EXPECT_DOUBLE_EQ(sheet.Number("InterestFactor"), factorLookedUp ? f.factor : 0.0075);
        EXPECT_DOUBLE_EQ(sheet.Number("ReturnPenalty"), f.monthsLate > 0 ? 50 : 0);
        if (!factorLookedUp) continue;  // kilometres and litres: the exact figures are those of a U.S. base
        const IftaReturnFigures exact = ComputeIftaReturn(fuels, inputs, f.monthsLate, std::llround(f.factor * 1e6));
        EXPECT_EQ(std::llround(sheet.Number("ReturnInterest") * 100), exact.interestCents);
        EXPECT_EQ(std::llround(sheet.Number("ReturnTotal") * 100), exact.TotalDueCents());
    }
}

// The fourth quarter of 2025 was due on Saturday 31 January 2026, so a return filed on Monday 2 February is on
// time; a later one is late from 1 February as if the date had not moved: filed on 1 or 2 March it is two months
// late (February and part of March), not one. Texas is owed tax, Oklahoma gives a credit (no interest on it), and
// the net tax is small, so the penalty is the $50 floor.
TEST_P(TaxTemplatesTest, AReturnDueOnAWeekendCountsItsMonthsLateFromTheLastDayOfTheMonth) {
    AddCompany("Lone Star Haulers", "Dallas", "TX");
    AddUnit({.id = "W1"});
    AddTrip("W1", "W1");
    AddLeg({.trip = "W1", .jurisdiction = "TX", .date = "2025-11-03", .nonToll = 1000});
    AddLeg({.trip = "W1", .jurisdiction = "OK", .date = "2025-11-04", .nonToll = 1000});
    AddStop({.trip = "W1", .jurisdiction = "TX", .date = "2025-11-03", .gallons = 100});
    AddStop({.trip = "W1", .jurisdiction = "OK", .date = "2025-11-04", .gallons = 300});
    auto calcs = std::make_shared<DV_TaxCalcs>(4, 2025, false);
    calcs->ReadBusinessData();
    ASSERT_TRUE(calcs->Compute());
    const std::vector<Filing> filings = {
        {2026, 2, 2, 0},  {2026, 2, 3, 1},  {2026, 2, 28, 1}, {2026, 3, 1, 2},
        {2026, 3, 2, 2},  {2026, 3, 3, 2},  {2026, 4, 1, 3},  {2027, 2, 1, 13, 0},  // a year late, into 2027 (no factor yet)
    };
    struct Layout {
        const char* form;
        const char* jurisdiction;
        bool factorLookedUp;
    } const layouts[] = {
        {"txifta01", "TX", true},   // the shared U.S. return
        {"kyifta02", "KY", true},   // a state's layout with a continuation page
        {"ksifta01", "KS", true},   // a state's layout of one page
        {"onifta01", "ON", false},  // a Canadian base's return
    };
    for (const Layout& layout : layouts) {
        SCOPED_TRACE(layout.form);
        auto window = Filled(Form(layout.form, layout.form), layout.jurisdiction, calcs);
        platform::ss::Book& book = *window->GetBook();
        EXPECT_EQ(BookFormSheet(book).Number("DueDate"), platform::ss::DateToSerial(2026, 2, 2));
        CheckFilings(book, *calcs, filings, layout.factorLookedUp);
    }
}

// A due date that is no month's last day (a date typed into the form) counts the months late from its own day: due
// on 15 February, a return filed on 14 or 15 March is one month late, on 16 March two.
TEST_P(TaxTemplatesTest, ATypedDueDateCountsItsMonthsLateFromItsOwnDay) {
    AddCompany("Lone Star Haulers", "Dallas", "TX");
    AddUnit({.id = "W1"});
    AddTrip("W1", "W1");
    AddLeg({.trip = "W1", .jurisdiction = "TX", .date = "2025-11-03", .nonToll = 1000});
    AddStop({.trip = "W1", .jurisdiction = "TX", .date = "2025-11-03", .gallons = 100});
    auto calcs = std::make_shared<DV_TaxCalcs>(4, 2025, false);
    calcs->ReadBusinessData();
    ASSERT_TRUE(calcs->Compute());
    const std::pair<const char*, const char*> layouts[] = {
        {"txifta01", "TX"}, {"kyifta02", "KY"}, {"ksifta01", "KS"}, {"onifta01", "ON"}};
    for (const auto& [form, jurisdiction] : layouts) {
        SCOPED_TRACE(form);
        auto window = Filled(Form(form, form), jurisdiction, calcs);
        BookFormSheet sheet(*window->GetBook());
        sheet.WriteNumber("DueDate", platform::ss::DateToSerial(2026, 2, 15));
        for (const auto& [day, months] : {std::pair{14, 1}, std::pair{15, 1}, std::pair{16, 2}}) {
            sheet.WriteNumber("CurrentDate", platform::ss::DateToSerial(2026, 3, day));
            EXPECT_DOUBLE_EQ(sheet.Number("MonthsLate"), months) << "filed 3/" << day;
        }
    }
}

// Nevada Day, the last Friday of October, fell on 31 October 2025: a Nevada base's third quarter was due on
// Monday 3 November. Filed on 1 or 2 December it is two months late (November and part of December); filed on
// 4 November, one.
TEST_P(TaxTemplatesTest, AReturnDueOnAHolidayCountsItsMonthsLateFromTheLastDayOfTheMonth) {
    AddCompany("Silver State Freight", "Reno", "NV");
    AddUnit({.id = "N1"});
    AddTrip("N1", "N1");
    AddLeg({.trip = "N1", .jurisdiction = "NV", .date = "2025-08-04", .nonToll = 1000});
    AddLeg({.trip = "N1", .jurisdiction = "CA", .date = "2025-08-05", .nonToll = 1000});
    AddStop({.trip = "N1", .jurisdiction = "NV", .date = "2025-08-04", .gallons = 100});
    AddStop({.trip = "N1", .jurisdiction = "CA", .date = "2025-08-05", .gallons = 300});
    Exec("delete from TaxRates where Year=2025 and Quarter=3");
    AddRate(2025, 3, "NV", "D", 0.27);
    AddRate(2025, 3, "CA", "D", 0.971);
    auto calcs = std::make_shared<DV_TaxCalcs>(3, 2025, false);
    calcs->ReadBusinessData();
    ASSERT_TRUE(calcs->Compute());
    auto window = Filled(Form("nvifta01", "nvifta01"), "NV", calcs);
    platform::ss::Book& book = *window->GetBook();
    EXPECT_EQ(BookFormSheet(book).Number("DueDate"), platform::ss::DateToSerial(2025, 11, 3));
    CheckFilings(book, *calcs,
                 {{2025, 11, 3, 0}, {2025, 11, 4, 1}, {2025, 11, 30, 1}, {2025, 12, 1, 2}, {2025, 12, 3, 2},
                  {2026, 1, 1, 3}},
                 true);
}

// A return more than a few months late is charged each month (or part of one) at the monthly factor of the year
// the month falls in: 0.6667% in 2023, 0.8333% in 2024, 0.75% in 2025. The third quarter of 2023 (due Tuesday
// 31 October) of a Texas base: Texas owes 226.60 and Arkansas 114.00, Oklahoma gives a credit of 291.27 that
// earns no interest and offsets no one's; the net tax 49.33 makes the penalty the $50 floor. Interest by hand,
// ROUND(tax x the sum of the months' factors, 2) per jurisdiction owed:
//   1 month (November 2023):                     0.006667: 1.51 + 0.76
//   3 months (Nov, Dec 2023, Jan 2024):          0.021667: 4.91 + 2.47 (one year's factor gave 4.53 + 2.28)
//   13 months (Nov 2023 to Nov 2024):            0.104997: 23.79 + 11.97
//   25 months (Nov 2023 to Nov 2025):            0.195830: 44.38 + 22.32
TEST_P(TaxTemplatesTest, ALateReturnChargesEachMonthAtTheFactorOfItsOwnYear) {
    AddCompany("Lone Star Haulers", "Dallas", "TX");
    AddUnit({.id = "Y1"});
    AddTrip("Y1", "Y1");
    AddLeg({.trip = "Y1", .jurisdiction = "TX", .date = "2023-08-01", .nonToll = 10000});
    AddLeg({.trip = "Y1", .jurisdiction = "OK", .date = "2023-08-02", .nonToll = 2000});
    AddLeg({.trip = "Y1", .jurisdiction = "AR", .date = "2023-08-03", .nonToll = 3000});
    AddStop({.trip = "Y1", .jurisdiction = "TX", .date = "2023-08-01", .gallons = 200});
    AddStop({.trip = "Y1", .jurisdiction = "OK", .date = "2023-08-02", .gallons = 1800});
    Exec("delete from TaxRates where Year=2023 and Quarter=3");
    AddRate(2023, 3, "TX", "D", 0.20);
    AddRate(2023, 3, "OK", "D", 0.19);
    AddRate(2023, 3, "AR", "D", 0.285);
    auto calcs = std::make_shared<DV_TaxCalcs>(3, 2023, false);
    calcs->ReadBusinessData();
    ASSERT_TRUE(calcs->Compute());
    std::vector<IftaFuelSummary> fuels;
    std::vector<IftaLineInput> inputs;
    CollectIftaInputs(*calcs, fuels, inputs);
    ASSERT_EQ(ComputeIftaReturn(fuels, inputs, 0, 0).taxCents, 4933);

    struct Case {
        int year, month, day;
        std::vector<int64_t> factors;  // of each month late, in millionths
        int64_t interestCents;
    };
    const std::vector<int64_t> y2023(2, 6667), y2024(12, 8333), y2025(11, 7500);
    auto join = [](std::initializer_list<std::vector<int64_t>> parts) {
        std::vector<int64_t> all;
        for (const auto& part : parts) all.insert(all.end(), part.begin(), part.end());
        return all;
    };
    const Case cases[] = {
        {2023, 10, 31, {}, 0},
        {2023, 11, 15, {6667}, 151 + 76},
        {2024, 1, 2, {6667, 6667, 8333}, 491 + 247},
        {2024, 11, 20, join({y2023, std::vector<int64_t>(11, 8333)}), 2379 + 1197},
        {2025, 11, 3, join({y2023, y2024, y2025}), 4438 + 2232},
    };
    for (const char* form : {"txifta01", "kyifta02", "ksifta01", "vtifta01", "njifta02"}) {
        SCOPED_TRACE(form);
        auto window = Filled(Form(form, form), JurisdictionOf(form).c_str(), calcs);
        BookFormSheet sheet(*window->GetBook());
        EXPECT_EQ(sheet.Number("DueDate"), platform::ss::DateToSerial(2023, 10, 31));
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << c.month << "/" << c.day << "/" << c.year);
            sheet.WriteNumber("CurrentDate", platform::ss::DateToSerial(c.year, c.month, c.day));
            ASSERT_DOUBLE_EQ(sheet.Number("MonthsLate"), static_cast<double>(c.factors.size()));
            const IftaReturnFigures exact = ComputeIftaReturn(fuels, inputs, c.factors);
            EXPECT_EQ(exact.interestCents, c.interestCents);
            EXPECT_EQ(std::llround(sheet.Number("ReturnInterest") * 100), c.interestCents);
            EXPECT_EQ(std::llround(sheet.Number("ReturnPenalty") * 100), c.factors.empty() ? 0 : 5000);
            EXPECT_EQ(std::llround(sheet.Number("ReturnTotal") * 100), exact.TotalDueCents());
        }
        // Months typed over are charged from the first month late on: two months are November and December 2023.
        sheet.WriteNumber("CurrentDate", platform::ss::DateToSerial(2024, 1, 2));
        sheet.WriteNumber("MonthsLate", 2);
        EXPECT_NEAR(sheet.Number("InterestFactor"), 0.006667, 1e-12);
        EXPECT_EQ(std::llround(sheet.Number("ReturnInterest") * 100),
                  ComputeIftaReturn(fuels, inputs, 2, 6667).interestCents);
    }
}

// The label of a return's interest factor (left of the factor, on its row).
std::string FactorLabel(platform::ss::Book& book) {
    std::string ref;
    book.GetDefinedName("InterestFactor", ref);
    const int row = std::stoi(ref.substr(ref.rfind('$') + 1));
    for (int col = 1; col <= 30; ++col) {
        const std::string text = book.GetTextRC(row, col);
        if (text.rfind("Monthly interest factor", 0) == 0) return text;
    }
    return {};
}

// A month late in a year the factor table lacks leaves the factor 0, to be typed, rather than charging the whole
// lateness at an earlier year's factor, and the factor's label says which year's factor the program lacks (a
// return showing no interest without a word would go out wrong): the third quarter of 2026 (due Saturday
// 31 October, shown as Monday 2 November) filed in December is charged 2026's 0.75% for two months; filed in
// January 2027 it has no factor and says so until one is typed.
TEST_P(TaxTemplatesTest, ALateReturnRunningIntoAYearWithoutAFactorSaysSoUntilOneIsTyped) {
    AddCompany("Lone Star Haulers", "Dallas", "TX");
    AddUnit({.id = "Z1"});
    AddTrip("Z1", "Z1");
    AddLeg({.trip = "Z1", .jurisdiction = "TX", .date = "2026-08-03", .nonToll = 1000});
    AddLeg({.trip = "Z1", .jurisdiction = "OK", .date = "2026-08-04", .nonToll = 1000});
    AddStop({.trip = "Z1", .jurisdiction = "TX", .date = "2026-08-03", .gallons = 100});
    AddStop({.trip = "Z1", .jurisdiction = "OK", .date = "2026-08-04", .gallons = 300});
    auto calcs = std::make_shared<DV_TaxCalcs>(3, 2026, false);
    calcs->ReadBusinessData();
    ASSERT_TRUE(calcs->Compute());
    std::vector<IftaFuelSummary> fuels;
    std::vector<IftaLineInput> inputs;
    CollectIftaInputs(*calcs, fuels, inputs);
    const std::string missing2027 = "Monthly interest factor: none for 2027 in the program; type it";
    for (const char* form : {"txifta01", "kyifta02", "ksifta01", "vtifta01"}) {
        SCOPED_TRACE(form);
        auto window = Filled(Form(form, form), JurisdictionOf(form).c_str(), calcs);
        platform::ss::Book& book = *window->GetBook();
        BookFormSheet sheet(book);
        const std::string label = FactorLabel(book);
        EXPECT_EQ(label, "Monthly interest factor (each month at its year's)");
        EXPECT_EQ(sheet.Number("DueDate"), platform::ss::DateToSerial(2026, 11, 2));
        sheet.WriteNumber("CurrentDate", platform::ss::DateToSerial(2026, 12, 1));
        EXPECT_DOUBLE_EQ(sheet.Number("MonthsLate"), 2);
        EXPECT_DOUBLE_EQ(sheet.Number("InterestFactor"), 0.0075);
        EXPECT_DOUBLE_EQ(sheet.Number("InterestFactorMissingYear"), 0);
        EXPECT_EQ(FactorLabel(book), label);
        sheet.WriteNumber("CurrentDate", platform::ss::DateToSerial(2027, 1, 4));
        EXPECT_DOUBLE_EQ(sheet.Number("MonthsLate"), 3);
        EXPECT_DOUBLE_EQ(sheet.Number("InterestFactor"), 0);
        EXPECT_DOUBLE_EQ(sheet.Number("InterestFactorMissingYear"), 2027);
        EXPECT_EQ(FactorLabel(book), missing2027);
        EXPECT_EQ(sheet.Number("ReturnInterest"), 0);
        // The clerk types the factor (the months' average): the label is the factor's again and interest is owed.
        sheet.WriteNumber("InterestFactor", 0.0075);
        EXPECT_DOUBLE_EQ(sheet.Number("InterestFactorMissingYear"), 0);
        EXPECT_EQ(FactorLabel(book), label);
        EXPECT_EQ(std::llround(sheet.Number("ReturnInterest") * 100),
                  ComputeIftaReturn(fuels, inputs, 3, 7500).interestCents);
        EXPECT_GT(sheet.Number("ReturnInterest"), 0);
    }
}

// A late return whose lateness lies wholly in a year after the table, or wholly before it, names that year: the
// first quarter of 2027 filed in June 2027, the third quarter of 2013 filed in November 2013 (the table begins
// with 2014).
TEST_P(TaxTemplatesTest, ALateReturnOutsideTheFactorTableNamesTheYearOfItsFirstMonthLate) {
    AddCompany("Lone Star Haulers", "Dallas", "TX");
    AddUnit({.id = "Z1"});
    AddTrip("Z1", "Z1");
    struct Case {
        int year, quarter;
        const char* date;
        int filedYear, filedMonth;
        double missing;
    } const cases[] = {{2027, 1, "2027-02-03", 2027, 6, 2027}, {2013, 3, "2013-08-05", 2013, 11, 2013}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.year);
        Exec("delete from TripLegs");
        Exec("delete from TripStops");
        AddLeg({.trip = "Z1", .jurisdiction = "TX", .date = c.date, .nonToll = 1000});
        AddStop({.trip = "Z1", .jurisdiction = "TX", .date = c.date, .gallons = 100});
        AddRate(c.year, c.quarter, "TX", "D", 0.20);
        auto calcs = std::make_shared<DV_TaxCalcs>(c.quarter, c.year, false);
        calcs->ReadBusinessData();
        ASSERT_TRUE(calcs->Compute());
        for (const char* form : {"txifta01", "kyifta02", "ksifta01"}) {
            SCOPED_TRACE(form);
            auto window = Filled(Form(form, form), JurisdictionOf(form).c_str(), calcs);
            platform::ss::Book& book = *window->GetBook();
            BookFormSheet sheet(book);
            sheet.WriteNumber("CurrentDate", platform::ss::DateToSerial(c.filedYear, c.filedMonth, 15));
            EXPECT_GT(sheet.Number("MonthsLate"), 0);
            EXPECT_DOUBLE_EQ(sheet.Number("InterestFactorMissingYear"), c.missing);
            EXPECT_EQ(FactorLabel(book), "Monthly interest factor: none for " + std::to_string(c.year) +
                                             " in the program; type it");
        }
    }
}

// A Canadian base's factor is always typed (the program holds no Canadian figure): a late return whose factor is
// still 0 says so, naming the year of its first month late; on time, or once the factor is typed, it does not.
// The fourth quarter of 2026 of an Ontario base, due Sunday 31 January 2027 and moved to Monday 1 February.
TEST_P(TaxTemplatesTest, ACanadianBasesLateReturnWithoutATypedFactorSaysSo) {
    AddCompany("Lakeshore Cartage", "Toronto", "ON");
    AddUnit({.id = "C1"});
    AddTrip("C1", "C1");
    AddLeg({.trip = "C1", .jurisdiction = "ON", .date = "2026-11-02", .nonToll = 1000});
    AddLeg({.trip = "C1", .jurisdiction = "MI", .date = "2026-11-03", .nonToll = 1000});
    AddStop({.trip = "C1", .jurisdiction = "MI", .date = "2026-11-03", .gallons = 100});
    AddRate(2026, 4, "ON", "D", 0.4334);
    AddRate(2026, 4, "MI", "D", 0.5);
    auto calcs = std::make_shared<DV_TaxCalcs>(4, 2026, false);
    calcs->ReadBusinessData();
    ASSERT_TRUE(calcs->Compute());
    for (const auto& [form, jurisdiction] : {std::pair{"onifta01", "ON"}, std::pair{"qcifta05", "QC"}}) {
        SCOPED_TRACE(form);
        auto window = Filled(Form(form, form), jurisdiction, calcs);
        platform::ss::Book& book = *window->GetBook();
        BookFormSheet sheet(book);
        EXPECT_EQ(sheet.Number("DueDate"), platform::ss::DateToSerial(2027, 2, 1));
        sheet.WriteNumber("CurrentDate", platform::ss::DateToSerial(2027, 2, 1));
        EXPECT_DOUBLE_EQ(sheet.Number("MonthsLate"), 0);
        EXPECT_DOUBLE_EQ(sheet.Number("InterestFactorMissingYear"), 0);
        EXPECT_EQ(FactorLabel(book), "Monthly interest factor of the year");
        sheet.WriteNumber("CurrentDate", platform::ss::DateToSerial(2027, 2, 2));
        EXPECT_DOUBLE_EQ(sheet.Number("MonthsLate"), 1);
        EXPECT_DOUBLE_EQ(sheet.Number("InterestFactorMissingYear"), 2027);
        EXPECT_EQ(FactorLabel(book), "Monthly interest factor: none for 2027 in the program; type it");
        sheet.WriteNumber("InterestFactor", 0.0075);
        EXPECT_DOUBLE_EQ(sheet.Number("InterestFactorMissingYear"), 0);
        EXPECT_EQ(FactorLabel(book), "Monthly interest factor of the year");
        EXPECT_GT(sheet.Number("ReturnInterest"), 0);
    }
}

// From the main window's Tax Forms: an Ohio base's fourth quarter of 2026, its rates typed by the clerk (no
// matrix of the quarter ships), is due Sunday 31 January 2027, moved to Monday 1 February. Filed on
// 16 February it is a month late, in 2027, whose factor the program lacks: the return charges no interest and its
// factor's label says so, until the clerk types the factor. Kentucky's tax 150 gallons x 0.22 = 33.00 owes
// 33.00 x 0.0075 = 0.2475, 0.25 of interest; Ohio's credit (50 - 200) x 0.47 = -70.50 earns none; the net tax
// -37.50 makes the penalty the $50 floor.
TEST_P(FleetReturnsTest, AFourthQuarterReturnFiledLateInTheNewYearSaysItsFactorIsMissing) {
    Company("OH");
    AddUnit({.id = "D1"});
    AddTrip("D1", "D1");
    AddLeg({.trip = "D1", .jurisdiction = "OH", .date = "2026-11-02", .nonToll = 1000});
    AddLeg({.trip = "D1", .jurisdiction = "KY", .date = "2026-11-03", .nonToll = 3000});
    AddStop({.trip = "D1", .jurisdiction = "OH", .date = "2026-11-02", .gallons = 200});
    AddRate(2026, 4, "OH", "D", 0.47);
    AddRate(2026, 4, "KY", "D", 0.22);
    OpenForms(3, "2026", {"OH"});
    EXPECT_TRUE(boxes.Shown().empty());
    platform::ss::Book* book = Form("Ohio IFTA Quarterly Fuel Tax Return");
    ASSERT_NE(book, nullptr);
    BookFormSheet sheet(*book);
    EXPECT_EQ(sheet.Number("DueDate"), platform::ss::DateToSerial(2027, 2, 1));
    EXPECT_DOUBLE_EQ(sheet.Number("ReturnTax"), -37.50);

    sheet.WriteNumber("CurrentDate", platform::ss::DateToSerial(2027, 2, 1));
    EXPECT_DOUBLE_EQ(sheet.Number("MonthsLate"), 0);
    EXPECT_EQ(FactorLabel(*book), "Monthly interest factor (each month at its year's)");

    sheet.WriteNumber("CurrentDate", platform::ss::DateToSerial(2027, 2, 16));
    EXPECT_DOUBLE_EQ(sheet.Number("MonthsLate"), 1);
    EXPECT_DOUBLE_EQ(sheet.Number("InterestFactor"), 0);
    EXPECT_EQ(FactorLabel(*book), "Monthly interest factor: none for 2027 in the program; type it");
    EXPECT_DOUBLE_EQ(sheet.Number("ReturnInterest"), 0);
    EXPECT_DOUBLE_EQ(sheet.Number("ReturnPenalty"), 50);

    sheet.WriteNumber("InterestFactor", 0.0075);
    EXPECT_EQ(FactorLabel(*book), "Monthly interest factor (each month at its year's)");
    EXPECT_DOUBLE_EQ(sheet.Number("ReturnInterest"), 0.25);
    EXPECT_DOUBLE_EQ(sheet.Number("ReturnTotal"), 12.75);
}

}  // namespace
