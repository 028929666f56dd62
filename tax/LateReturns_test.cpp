// Returns filed late whose due date fell on a weekend or a holiday: the due date the form prints, the months late
// its formulas count from the filing date, the interest on the jurisdictions owed and the penalty, on the shared
// U.S. return, a state layout with a continuation page and a Canadian base's return.
#include "tax/BookFormSheet.h"
#include "tax/DV_TaxCalcs.h"
#include "tax/DV_TaxFormWindow.h"
#include "tax/IftaReturn.h"
#include "tax/TaxFixture.h"
#include "tax/TaxTemplatesFixture.h"

#include "platform/spreadsheet/Book.h"
#include "platform/spreadsheet/DateSerial.h"

#include <gmock/gmock.h>

#include <cmath>
#include <memory>
#include <vector>

using taxtest::Leg;
using taxtest::Stop;
using taxtest::Unit;

namespace {

using taxtest::TaxTemplatesTest;

struct Filing {
    int year, month, day;
    int monthsLate;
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
        EXPECT_DOUBLE_EQ(sheet.Number("InterestFactor"), 0.0075);
        EXPECT_DOUBLE_EQ(sheet.Number("ReturnPenalty"), f.monthsLate > 0 ? 50 : 0);
        if (!factorLookedUp) continue;  // kilometres and litres: the exact figures are those of a U.S. base
        const IftaReturnFigures exact = ComputeIftaReturn(fuels, inputs, f.monthsLate, 7500);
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
        {2026, 3, 2, 2},  {2026, 3, 3, 2},  {2026, 4, 1, 3},  {2027, 2, 1, 13},  // a year late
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

}  // namespace
