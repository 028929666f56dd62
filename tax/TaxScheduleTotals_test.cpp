// The totals of a schedule on both engines: the formulas that a surcharge line takes off the form's totals, the
// "SUBTOTALS" lines that carry their sums from page to page, and the copying of a model line.
#include "platform/spreadsheet/Book.h"
#include "tax/BookFormSheet.h"
#include "tax/TaxFormFill.h"
#include "tax/TaxSchedule.h"
#include "tax/TaxScheduleFixture.h"

#include <gmock/gmock.h>
#include <string>
#include <string_view>
#include <vector>

namespace {

class TaxScheduleTotalsTest : public TaxScheduleFixture {};

// Colorado's surcharge line counts its miles apart: its cells come off the form's distance and fuel totals. The
// "SUBTOTALS" lines carry their sums from page to page once the schedule starts below row 19 and start anew at
// or above it; the calculated and net gallons take the surcharge lines' gallons off only when there are some.
TEST_P(TaxScheduleTotalsTest, SurchargeLinesAndPageSubtotalsKeepTheTotalFormulas) {
    AddReturnQuarter();
    auto calcs = Computed();
    SmallTemplate t;
    const char* totals[] = {"TotalOtherDist", "SubTotalNetDist", "SubTotalCalcFuel", "SubTotalFuel",
                            "SubTotalNetFuel", "SubTotalTaxDue", "GrandTotalDue"};
    for (int i = 0; i < 7; ++i) {
        t.book.SetDefinedName(totals[i], "$L$" + std::to_string(70 + i));
        t.book.SetFormulaRC(70 + i, 12, "SUM(C3:C4)");
    }
    TaxForm form;
    form.FormID = "coifta01";
    TaxFormFill fill(*calcs, form, "", false);
    BookFormSheet sheet(t.book);
    fill.Fill(sheet, "CO");  // the averages: 5.37 miles per gallon of diesel
    TaxSchedule schedule(t.book, *calcs, form, "", false, fill);
    ASSERT_TRUE(schedule.LocateScheduleColumns());
    ScheduleLineData data{"D", 10, 490, 450, 20, 60};
    const ScheduleRate surcharge{{0.102, 0, true}, 0};
    schedule.WriteScheduleRow(3, "KY", &data, &surcharge, "CO", 0);
    EXPECT_EQ(t.book.GetFormulaRC(70, 12), "SUM(C3:C4)-C3");   // TotalOtherDist
    EXPECT_EQ(t.book.GetFormulaRC(71, 12), "SUM(C3:C4)-D3");   // SubTotalNetDist
    EXPECT_EQ(t.book.GetFormulaRC(72, 12), "SUM(C3:C4)-E3");   // SubTotalCalcFuel
    EXPECT_EQ(t.book.GetFormulaRC(74, 12), "SUM(C3:C4)-G3");   // SubTotalNetFuel
    EXPECT_EQ(t.book.GetFormulaRC(73, 12), "SUM(C3:C4)");      // the gallons bought stay
    EXPECT_EQ(t.book.GetFormulaRC(6, 3), "SUM(C3:C4)-C3");     // SubTotalDist
    EXPECT_EQ(schedule.SurchargeCalcFuel, 84);                  // 450 miles at 5.37

    // The sums of the "SUBTOTALS" lines, column by column (B, D and J of the seven).
    platform::ss::Book book;
    book.SetMaxRow(120);
    book.SetMaxCol(12);
    const char* columns[] = {"Jurisdiction", "FuelType", "StateDist", "StateNetDist", "StateCalcFuel",
                             "StateFuel", "StateNetFuel", "TaxRate", "TaxDue", "InterestDue", "TotalDue"};
    for (int col = 1; col <= 11; ++col) {
        book.SetDefinedName(columns[col - 1], "$" + std::string(1, static_cast<char>('A' + col - 1)) + "$2");
    }
    const char* sums[] = {"SubTotalDist", "SubTotalNetDist", "SubTotalCalcFuel", "SubTotalFuel",
                          "SubTotalNetFuel", "SubTotalTaxDue", "GrandTotalDue"};
    for (int i = 0; i < 7; ++i) book.SetDefinedName(sums[i], "$L$" + std::to_string(100 + i));
    TaxSchedule pages(book, *calcs, form, "", false, fill);
    ASSERT_TRUE(pages.LocateScheduleColumns());
    struct Case {
        int first, line;
        long surchargeFuel;
        const char *b, *d, *j;
    } cases[] = {
        {20, 25, 0, "SUM(B20:B24)", "SUM(D20:D24)", "SUM(J20:J24)"},
        {30, 35, 12, "SUM(B20:B24)+SUM(B30:B34)", "SUM(D20:D24)+SUM(D30:D34)-12", "SUM(J20:J24)+SUM(J30:J34)"},
        {19, 22, 12, "SUM(B19:B21)", "SUM(D19:D21)-12", "SUM(J19:J21)"},
        {40, 44, 0, "SUM(B19:B21)+SUM(B40:B43)", "SUM(D19:D21)-12+SUM(D40:D43)", "SUM(J19:J21)+SUM(J40:J43)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.first);
        pages.SurchargeCalcFuel = c.surchargeFuel;
        pages.InsertTotalRows(c.first, c.line);
        const int row = c.line + 1;
        EXPECT_EQ(book.GetTextRC(row, 1), "SUBTOTALS");
        EXPECT_EQ(book.GetFormulaRC(row, 2), c.b);
        EXPECT_EQ(book.GetFormulaRC(row, 4), c.d);
        EXPECT_EQ(book.GetFormulaRC(row, 10), c.j);
        EXPECT_EQ(BookFormSheet(book).Formula("GrandTotalDue"), c.j);
        EXPECT_EQ(book.NextRowPageBreak(row), row + 1);  // a new page after the "SUBTOTALS" line
    }

    // A template that lacks a named total: the sums stop at that column and the page goes on.
    platform::ss::Book lacking;
    lacking.SetMaxRow(120);
    lacking.SetMaxCol(12);
    for (int col = 1; col <= 11; ++col) {
        lacking.SetDefinedName(columns[col - 1], "$" + std::string(1, static_cast<char>('A' + col - 1)) + "$2");
    }
    for (int i = 0; i < 7; ++i) {
        if (std::string_view(sums[i]) != "SubTotalFuel") lacking.SetDefinedName(sums[i], "$L$" + std::to_string(100 + i));
    }
    TaxSchedule cut(lacking, *calcs, form, "", false, fill);
    ASSERT_TRUE(cut.LocateScheduleColumns());
    cut.InsertTotalRows(20, 25);
    EXPECT_EQ(lacking.GetFormulaRC(26, 5), "SUM(E20:E24)");  // the column is summed before its named cell is sought
    EXPECT_EQ(lacking.GetFormulaRC(26, 6), "");
    EXPECT_EQ(lacking.NextRowPageBreak(25), 0);
}

TEST_P(TaxScheduleTotalsTest, ModelLinesCopyDownOrAcross) {
    AddReturnQuarter();
    auto calcs = Computed();
    TaxForm form;
    TaxFormFill fill(*calcs, form, "", false);
    platform::ss::Book book;
    book.SetMaxRow(10);
    book.SetMaxCol(10);
    book.SetNumberRC(2, 2, 5);
    book.SetFormulaRC(2, 3, "B2*2");
    book.SetFormulaRC(2, 4, "$B$2");
    TaxSchedule down(book, *calcs, form, "", false, fill);
    down.InsertScheduleLine(2, 3, true, false);
    EXPECT_EQ(book.GetMaxRow(), 11);
    EXPECT_EQ(book.GetFormulaRC(3, 3), "B3*2");
    EXPECT_EQ(book.GetFormulaRC(3, 4), "$B$2");
    EXPECT_DOUBLE_EQ(book.GetNumberRC(3, 3), 10);
    down.InsertScheduleLine(2, 0, false, true);
    EXPECT_EQ(book.GetFormulaRC(2, 3), "B2*2");

    TaxSchedule across(book, *calcs, form, "", false, fill);
    across.ScheduleAcross = true;
    across.InsertScheduleLine(3, 4, true, false); // column C onto a new column D
    EXPECT_EQ(book.GetMaxCol(), 11);
    EXPECT_EQ(book.GetFormulaRC(2, 4), "C2*2");
}

// The "XX" list of every jurisdiction driven in comes in the same order on both engines: in Kentucky the gasoline
// without a rate (no surcharge flag) before diesel and its surcharge, and the Northwest Territories' untaxed miles
// before its taxed ones.
TEST_P(TaxScheduleTotalsTest, TheListOfEveryJurisdictionDrivenInBreaksItsTiesAlike) {
    AddReturnQuarter();
    AddUnit({.id = "RG1", .fuel = "Gasoline"});
    AddTrip("RG1", "RG1");
    AddLeg({.trip = "RG1", .jurisdiction = "KY", .date = "2026-03-02", .nonToll = 77});
    AddLeg({.trip = "RQ1", .jurisdiction = "NT", .date = "2026-02-22", .nonToll = 40, .taxable = 'N'});
    AddLeg({.trip = "RQ1", .jurisdiction = "NT", .date = "2026-02-23", .nonToll = 70});
    AddRate(2026, 1, "NT", "D", 0.3);
    auto calcs = Computed();
    SmallTemplate t;
    TaxForm form;
    form.FormID = "xxifta01";
    form.StatesInAlpha = true;
    TaxFormFill fill(*calcs, form, "", false);
    TaxSchedule schedule(t.book, *calcs, form, "", false, fill);
    BookFormSheet sheet(t.book);
    fill.FillSchedule = [&](std::string_view j) { schedule.FillSchedule(j); };
    ASSERT_TRUE(fill.Fill(sheet, "XX"));
    std::vector<std::string> lines;
    for (int row = 3; row <= t.book.GetLastRow(); ++row) {
        const std::string code = t.book.GetTextRC(row, 1);
        if (code == "KY" || code == "NT")
            lines.push_back(code + " " + t.book.GetTextRC(row, 2) + " " + t.book.GetTextRC(row, 3));
    }
    EXPECT_EQ(lines, (std::vector<std::string>{"KY G 77", "KY D 700", "KY D Surcharge", "NT D 40", "NT D 70"}));
}

DERVANE_DB_TEST_SUITE(TaxScheduleTotalsTest);

} // namespace
