// The form templates of the state IFTA returns of their own layout and of the Canadian-based IFTA returns, packed
// by the build: each filled from a small quarter, every filled line and every figure the form's formulas compute checked against
// the figures computed by hand (whole miles or kilometres and gallons or litres, tax half-up to the cent). With
// DERVANE_GRAB_DIR set, each form is left there as a PNG.
#include "tax/BookFormSheet.h"
#include "tax/CanadianTaxRates.h"
#include "tax/DV_TaxCalcs.h"
#include "tax/DV_TaxFormWindow.h"
#include "tax/IftaReturn.h"
#include "tax/TaxFixture.h"
#include "tax/TaxFormFill.h"
#include "tax/TaxTemplatesFixture.h"

#include "foundation/db/DB_General.h"

#include "foundation/util/ConversionRates.h"
#include "foundation/util/Conversions.h"
#include "foundation/util/NumberText.h"
#include "platform/spreadsheet/Book.h"
#include "platform/spreadsheet/DateSerial.h"
#include "platform/window/Application.h"
#include "shell/testing/WindowTesting.h"

#include <gmock/gmock.h>

#include <QCoreApplication>

#include <cctype>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>

using taxtest::Leg;
using taxtest::Stop;
using taxtest::Unit;

namespace fs = std::filesystem;

namespace {

using taxtest::TaxTemplatesTest;

// The IFTA return of a state whose form holds a first page of lines and a continuation page: the return quarter's
// lines (figures by hand in kReturnLines), the surcharges on lines of their own.
TEST_P(TaxTemplatesTest, AStateReturnOfItsOwnLayoutEqualsTheHandFigures) {
    AddReturnQuarter();
    auto calcs = Quarter();
    auto window = Filled(Form("caifta02", "California IFTA Quarterly Fuel Tax Return"), "CA", calcs);
    platform::ss::Book& book = *window->GetBook();
    BookFormSheet sheet(book);
    EXPECT_DOUBLE_EQ(sheet.Number("AvgDPF1"), 5.37);
    auto rowOf = [&book](const char* code, bool surcharge) { return LineRow(book, 80, 1, 4, code, surcharge); };
    for (const taxtest::ReturnLine& line : taxtest::kReturnLines) {
        SCOPED_TRACE(line.jurisdiction);
        const int row = rowOf(line.jurisdiction, false);
        ASSERT_GT(row, 0);
        EXPECT_DOUBLE_EQ(book.GetNumberRC(row, 4), line.miles);
        EXPECT_DOUBLE_EQ(book.GetNumberRC(row, 5), line.miles);
        EXPECT_DOUBLE_EQ(book.GetNumberRC(row, 8), line.taxableGallons);
        EXPECT_DOUBLE_EQ(book.GetNumberRC(row, 9), line.gallonsBought);
        EXPECT_DOUBLE_EQ(book.GetNumberRC(row, 12), line.netGallons);
        EXPECT_EQ(Cents(book.GetNumberRC(row, 14)), Cents(line.tax));
        const int surcharge = rowOf(line.jurisdiction, true);
        EXPECT_EQ(surcharge > 0, line.surcharge > 0);
        if (surcharge > 0) {
            EXPECT_EQ(Cents(book.GetNumberRC(surcharge, 14)), Cents(line.surchargeDue));
        }
    }
    // Filed on the due date: no interest, no penalty.
    sheet.WriteNumber("CurrentDate", platform::ss::DateToSerial(2026, 4, 30));
    EXPECT_DOUBLE_EQ(sheet.Number("MonthsLate"), 0);
    EXPECT_DOUBLE_EQ(sheet.Number("ReturnTax"), -15.07);
    EXPECT_DOUBLE_EQ(sheet.Number("ReturnPenalty"), 0);
    EXPECT_DOUBLE_EQ(sheet.Number("ReturnTotal"), -15.07);
    // The gallons totals count each jurisdiction's gallons once: the surcharge lines (KY 130, VA 74 taxable
    // gallons) are not added again. Taxable 1,676 = tax-paid 1,676, net 0.
    double taxable = 0, paid = 0, miles = 0;
    for (const taxtest::ReturnLine& line : taxtest::kReturnLines) {
        taxable += line.taxableGallons;
        paid += line.gallonsBought;
        miles += line.miles;
    }
    int totals = 1;
    while (totals < 120 && book.GetTextRC(totals, 1) != "Totals") ++totals;
    EXPECT_DOUBLE_EQ(book.GetNumberRC(totals, 4), miles);
    EXPECT_DOUBLE_EQ(book.GetNumberRC(totals, 5), miles);
    EXPECT_DOUBLE_EQ(book.GetNumberRC(totals, 8), taxable);
    EXPECT_DOUBLE_EQ(book.GetNumberRC(totals, 9), paid);
    EXPECT_DOUBLE_EQ(book.GetNumberRC(totals, 12), taxable - paid);
    std::vector<IftaFuelSummary> fuels;
    std::vector<IftaLineInput> inputs;
    CollectIftaInputs(*calcs, fuels, inputs);
    // A day late is a month late at 2026's factor, and a refund still owes the $50 penalty; two months and a day
    // are three months.
    for (const auto& [day, months] : {std::pair{platform::ss::DateToSerial(2026, 5, 1), 1},
                                      std::pair{platform::ss::DateToSerial(2026, 7, 1), 3}}) {
        SCOPED_TRACE(months);
        sheet.WriteNumber("CurrentDate", day);
        EXPECT_DOUBLE_EQ(sheet.Number("MonthsLate"), months);
        EXPECT_DOUBLE_EQ(sheet.Number("InterestFactor"), 0.0075);
        const IftaReturnFigures late = ComputeIftaReturn(fuels, inputs, months, 7500);
        EXPECT_EQ(Cents(sheet.Number("ReturnInterest")), late.interestCents);
        EXPECT_DOUBLE_EQ(sheet.Number("ReturnPenalty"), 50);
        EXPECT_EQ(Cents(sheet.Number("ReturnTotal")), late.TotalDueCents());
    }
    // Typed over, as for a return filed on another day. Two months late at 0.75% a month: interest per
    // jurisdiction owed, on its tax and surcharge together, as the exact computation gives it; the $50 penalty.
    sheet.WriteNumber("MonthsLate", 2);
    sheet.WriteNumber("InterestFactor", 0.0075);
    const IftaReturnFigures exact = ComputeIftaReturn(fuels, inputs, 2, 7500);
    EXPECT_EQ(Cents(sheet.Number("ReturnInterest")), exact.interestCents);
    EXPECT_EQ(Cents(book.GetNumberRC(rowOf("KY", false), 16)), 0);  // (-17.22 + 13.26) owes nothing
    EXPECT_EQ(Cents(book.GetNumberRC(rowOf("VA", false), 16)), 49);  // (22.20 + 10.58) x 0.015 = 0.4917
    EXPECT_DOUBLE_EQ(sheet.Number("ReturnPenalty"), 50);
    EXPECT_EQ(Cents(sheet.Number("ReturnTotal")), exact.TotalDueCents());
    Grab(*window, "california-return.png");
}

// Lines beyond the first page go onto a continuation page under a copy of the schedule's headings; the page's
// subtotal and the continuation pages' sums add up to the totals of every line.
TEST_P(TaxTemplatesTest, StateReturnsCarryTheirLinesOntoAContinuationPage) {
    AddCompany("Acme Freight", "Albany", "NY");
    AddUnit({.id = "C1"});
    AddTrip("C1", "C1");
    const char* states[] = {"AL", "AR", "AZ", "CA", "CO", "CT", "DE", "FL", "GA", "IA", "ID", "IL",
                            "IN", "KS", "LA", "MA", "MD", "ME", "MI", "MN", "MO", "MS"};
    for (const char* state : states) AddLeg({.trip = "C1", .jurisdiction = state, .date = "2026-02-02", .nonToll = 100});
    AddStop({.trip = "C1", .jurisdiction = "AL", .date = "2026-02-02", .gallons = 400});
    auto calcs = Quarter();
    struct Case {
        const char* form;
        const char* jurisdiction;
        int firstPage;  // lines on the first page
        bool allColumns;  // the continuation sums of every column, else of the total due only
    } cases[] = {{"caifta02", "CA", 18, true}, {"kyifta02", "KY", 16, true}, {"njifta02", "NJ", 16, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.form);
        auto window = Filled(Form(c.form, c.form), c.jurisdiction, calcs);
        platform::ss::Book& book = *window->GetBook();
        BookFormSheet sheet(book);
        double miles = 0, tax = 0, due = 0;
        std::vector<int> lines, headings;
        for (int row = 1; row < 120; ++row) {
            if (book.GetTextRC(row, 1) == "C. Jurisdiction schedule") headings.push_back(row);
            if (book.GetTextRC(row, 2) != "D") continue;
            lines.push_back(row);
            miles += book.GetNumberRC(row, 4);
            tax += book.GetNumberRC(row, 14);
            due += book.GetNumberRC(row, 18);
        }
        ASSERT_EQ(lines.size(), 22u);
        ASSERT_EQ(headings.size(), 2u);
        EXPECT_LT(lines[c.firstPage - 1], headings[1]);
        EXPECT_GT(lines[c.firstPage], headings[1]);
        int totals = 1;
        while (totals < 120 && book.GetTextRC(totals, 1) != "Totals") ++totals;
        EXPECT_EQ(Cents(book.GetNumberRC(totals, 18)), Cents(due));
        EXPECT_EQ(Cents(sheet.Number("ReturnTotal")), Cents(due));
        if (c.allColumns) {
            EXPECT_DOUBLE_EQ(book.GetNumberRC(totals, 4), miles);
        }
        // The return's tax is that of every line, on whichever page; late, so is its interest.
        EXPECT_EQ(Cents(sheet.Number("ReturnTax")), Cents(tax));
        sheet.WriteNumber("MonthsLate", 2);
        sheet.WriteNumber("InterestFactor", 0.0075);
        double interest = 0;
        due = 0;
        for (int row : lines) {
            interest += book.GetNumberRC(row, 16);
            due += book.GetNumberRC(row, 18);
        }
        EXPECT_GT(interest, 0);
        EXPECT_EQ(Cents(sheet.Number("ReturnTax")), Cents(tax));
        EXPECT_EQ(Cents(sheet.Number("ReturnInterest")), Cents(interest));
        EXPECT_EQ(Cents(book.GetNumberRC(totals, 18)), Cents(due));
        if (c.allColumns) {
            EXPECT_EQ(Cents(book.GetNumberRC(totals, 16)), Cents(interest));
        }
    }
}

// A surcharge line carries its jurisdiction's taxable gallons for the surcharge only: on the first page and on the
// continuation page the gallons totals count them once. 24 lines of 100 miles on 400 gallons: 6.00 miles per
// gallon, 17 taxable gallons a line (16.67), 408 in all, 400 tax-paid, 8 net; Kentucky's surcharge line is on the
// first page, Virginia's on the continuation page.
TEST_P(TaxTemplatesTest, StateReturnsCountASurchargeLinesGallonsOnceOnEveryPage) {
    AddCompany("Acme Freight", "Albany", "NY");
    AddUnit({.id = "C1"});
    AddTrip("C1", "C1");
    const char* states[] = {"AL", "AR", "AZ", "CA", "CO", "CT", "DE", "FL", "GA", "IA", "ID", "IL",
                            "IN", "KS", "KY", "LA", "MA", "MD", "ME", "MI", "MN", "MO", "MS", "VA"};
    for (const char* state : states) AddLeg({.trip = "C1", .jurisdiction = state, .date = "2026-02-02", .nonToll = 100});
    AddStop({.trip = "C1", .jurisdiction = "AL", .date = "2026-02-02", .gallons = 400});
    auto calcs = Quarter();
    for (const char* form : {"caifta02", "kyifta02", "alifta02"}) {
        SCOPED_TRACE(form);
        auto window = Filled(Form(form, form), "CA", calcs);
        platform::ss::Book& book = *window->GetBook();
        int totals = 1, surcharges = 0;
        for (int row = 1; row < 140; ++row) {
            if (book.GetTextRC(row, 4) == "Surcharge") {
                ++surcharges;
                EXPECT_DOUBLE_EQ(book.GetNumberRC(row, 8), 17) << row;
            }
        }
        EXPECT_EQ(surcharges, 2);
        // Late, each jurisdiction owes interest on its tax and surcharge together, on whichever page they are.
        BookFormSheet sheet(book);
        sheet.WriteNumber("MonthsLate", 2);
        sheet.WriteNumber("InterestFactor", 0.0075);
        for (int row = 1; row < 140; ++row) {
            if (book.GetTextRC(row, 2) != "D" || book.GetTextRC(row, 4) == "Surcharge") continue;
            double owed = book.GetNumberRC(row, 14);
            for (int other = 1; other < 140; ++other) {
                if (book.GetTextRC(other, 4) == "Surcharge" && book.GetTextRC(other, 1) == book.GetTextRC(row, 1))
                    owed += book.GetNumberRC(other, 14);
            }
            EXPECT_EQ(Cents(book.GetNumberRC(row, 16)), owed > 0 ? Cents(RoundHalfUp(owed * 0.015, 2)) : 0)
                << book.GetTextRC(row, 1);
        }
        while (totals < 140 && book.GetTextRC(totals, 1) != "Totals") ++totals;
        EXPECT_DOUBLE_EQ(book.GetNumberRC(totals, 4), 2400);
        EXPECT_DOUBLE_EQ(book.GetNumberRC(totals, 8), 408);
        EXPECT_DOUBLE_EQ(book.GetNumberRC(totals, 9), 400);
        EXPECT_DOUBLE_EQ(book.GetNumberRC(totals, 12), 8);
    }
}

// Every U.S.-based return's layout against the rules of the agreement, on one quarter whose figures test each rule
// (hand figures): 10,000 miles on 1,503 gallons is 6.65 miles per gallon, rounded before use (IL's 4,000 miles are
// 602 gallons at 6.65 and would be 601 at 6.6534); taxable gallons rounded whole; net = taxable - tax-paid; tax =
// net x rate half-up to the cent (PA 150 x 0.5767 = 86.505 is 86.51, ON on the U.S. row 150 x 0.4165 = 62.475 is
// 62.48), credits negative; Kentucky's and Virginia's surcharges on the taxable gallons with no credit (KY 301 x
// 0.105 = 31.605 is 31.61); two months late at 0.75% a month, interest on each jurisdiction owed (its tax and
// surcharge together; KY and VA are credits and owe none): 8.62 + 1.30 + 0.94 + 0.53 = 11.39, not 1.5% of the net
// tax; penalty 10% of 568.19 = 56.82 over $50; due the last day of the month after the quarter.
TEST_P(TaxTemplatesTest, EveryUSReturnLayoutFollowsTheRulesOfTheAgreement) {
    Exec("delete from TaxRates where Year=2026 and Quarter=1");
    AddCompany("Acme Freight", "Albany", "NY");
    AddUnit({.id = "R1"});
    AddTrip("R1", "R1");
    struct Line {
        const char* code;
        double miles, bought, rate, surcharge;
        double taxable, net, tax, surchargeDue, interest;
    } const lines[] = {
        {"IL", 4000, 0, 0.955, 0, 602, 602, 574.91, 0, 8.62},        // 574.91 x 0.015 = 8.62365
        {"KY", 2000, 1003, 0.246, 0.105, 301, -702, -172.69, 31.61, 0},  // -702 x 0.246 = -172.692
        {"OH", 500, 0, 0.47, 0, 75, 75, 35.25, 0, 0.53},             // 0.52875
        {"ON", 1000, 0, 0.4165, 0, 150, 150, 62.48, 0, 0.94},         // 0.9372
        {"PA", 1000, 0, 0.5767, 0, 150, 150, 86.51, 0, 1.30},         // 1.29765
        {"VA", 1500, 500, 0.30, 0.143, 226, -274, -82.20, 32.32, 0},  // 226 x 0.143 = 32.318
    };
    for (const Line& line : lines) {
        AddLeg({.trip = "R1", .jurisdiction = line.code, .date = "2026-02-02", .nonToll = line.miles});
        if (line.bought > 0) AddStop({.trip = "R1", .jurisdiction = line.code, .date = "2026-02-02", .gallons = line.bought});
        AddRate(2026, 1, line.code, "D", line.rate);
        if (line.surcharge > 0) AddRate(2026, 1, line.code, "D", line.surcharge, 'Y');
    }
    auto calcs = Quarter();
    std::vector<IftaFuelSummary> fuels;
    std::vector<IftaLineInput> inputs;
    CollectIftaInputs(*calcs, fuels, inputs);
    // The return's own source (two bases), the two forms of their own with rate columns, and one form of each
    // continuation layout.
    const char* forms[] = {"ilifta01", "txifta01", "ksifta01", "vtifta01", "alifta02", "caifta02",
                           "ctifta02", "deifta02", "kyifta02", "mdifta02", "miifta02", "njifta02"};
    for (const char* id : forms) {
        SCOPED_TRACE(id);
        const std::string base = {static_cast<char>(std::toupper(id[0])), static_cast<char>(std::toupper(id[1]))};
        DV_TaxFormWindow window(base, Form(id, id), "");
        ASSERT_TRUE(window.OpenTemplate(TAXFORM_DIR));
        platform::ss::Book& book = *window.GetBook();
        // The columns of the schedule, as the template's model line names them.
        auto column = [&book](const char* name) { return ColumnOf(book, name); };
        const int jc = column("Jurisdiction"), dist = column("StateDist"), netDist = column("StateNetDist"),
                  calc = column("StateCalcFuel"), paid = column("StateFuel"), net = column("StateNetFuel"),
                  tax = column("TaxDue"), interest = column("InterestDue");
        ASSERT_TRUE(jc && dist && netDist && calc && paid && net && tax && interest);
        ASSERT_EQ(window.FillForm(calcs), 1);
        BookFormSheet sheet(book);
        EXPECT_DOUBLE_EQ(sheet.Number("AvgDPF1"), 6.65);
        EXPECT_DOUBLE_EQ(sheet.Number("DueDate"), platform::ss::DateToSerial(2026, 4, 30));
        // The form counts the months late from the due date (April 30) and the filing date, and takes 2026's
        // factor, 0.75% a month. Interest on IL, OH, ON and PA (KY and VA owe nothing with their surcharges):
        // one month 4.31 + 0.26 + 0.47 + 0.65; two months 8.62 + 0.53 + 0.94 + 1.30; three months (0.0225)
        // 12.94 + 0.79 + 1.41 + 1.95. Late, the penalty is 10% of 568.19 (more than $50).
        struct Filing {
            unsigned month, day;
            int months;
            int64_t interest, penalty;
        } const filings[] = {{4, 30, 0, 0, 0},       {5, 1, 1, 569, 5682},   // on time; a day late
                             {5, 31, 1, 569, 5682},  {6, 1, 2, 1139, 5682},  // May whole, June begun
                             {7, 1, 3, 1709, 5682}};                         // two months and a day
        for (const Filing& filing : filings) {
            SCOPED_TRACE(std::to_string(filing.month) + "/" + std::to_string(filing.day));
            sheet.WriteNumber("CurrentDate", platform::ss::DateToSerial(2026, filing.month, filing.day));
            EXPECT_DOUBLE_EQ(sheet.Number("MonthsLate"), filing.months);
            EXPECT_DOUBLE_EQ(sheet.Number("InterestFactor"), 0.0075);
            EXPECT_EQ(Cents(sheet.Number("ReturnInterest")), filing.interest);
            EXPECT_EQ(Cents(sheet.Number("ReturnPenalty")), filing.penalty);
            EXPECT_EQ(Cents(sheet.Number("ReturnTotal")), 56819 + filing.interest + filing.penalty);
            const std::string filed = "2026-0" + std::to_string(filing.month) + "-" + (filing.day < 10 ? "0" : "") +
                                      std::to_string(filing.day);
            EXPECT_EQ(MonthsLate("2026-04-30", filed), filing.months);
            EXPECT_EQ(ComputeIftaReturn(fuels, inputs, filing.months, 7500).interestCents, filing.interest);
        }
        // The factor is that of the year the month late falls in: 2024's 10% a year for a return due then and
        // filed a day late.
        sheet.WriteNumber("DueDate", platform::ss::DateToSerial(2024, 4, 30));
        sheet.WriteNumber("CurrentDate", platform::ss::DateToSerial(2024, 5, 1));
        EXPECT_DOUBLE_EQ(sheet.Number("InterestFactor"), 0.008333);
        sheet.WriteNumber("DueDate", platform::ss::DateToSerial(2026, 4, 30));
        // Typed over, as for a return filed on another day.
        sheet.WriteNumber("MonthsLate", 2);
        sheet.WriteNumber("InterestFactor", 0.0075);
        auto rowOf = [&](const char* code, bool surcharge) { return LineRow(book, 160, jc, dist, code, surcharge); };
        for (const Line& line : lines) {
            SCOPED_TRACE(line.code);
            const int row = rowOf(line.code, false);
            ASSERT_GT(row, 0);
            EXPECT_DOUBLE_EQ(book.GetNumberRC(row, dist), line.miles);
            EXPECT_DOUBLE_EQ(book.GetNumberRC(row, netDist), line.miles);
            EXPECT_DOUBLE_EQ(book.GetNumberRC(row, calc), line.taxable);
            EXPECT_DOUBLE_EQ(book.GetNumberRC(row, paid), line.bought);
            EXPECT_DOUBLE_EQ(book.GetNumberRC(row, net), line.net);
            EXPECT_EQ(Cents(book.GetNumberRC(row, tax)), Cents(line.tax));
            EXPECT_EQ(Cents(book.GetNumberRC(row, interest)), Cents(line.interest));
            const int surcharge = rowOf(line.code, true);
            EXPECT_EQ(surcharge > 0, line.surcharge > 0);
            if (surcharge > 0) {
                EXPECT_DOUBLE_EQ(book.GetNumberRC(surcharge, calc), line.taxable);
                EXPECT_EQ(Cents(book.GetNumberRC(surcharge, tax)), Cents(line.surchargeDue));
                EXPECT_EQ(Cents(book.GetNumberRC(surcharge, interest)), 0);
            }
        }
        // Gallons totals: each jurisdiction once, 1,504 taxable, 1,503 tax-paid, 1 net.
        if (sheet.HasName("SubTotalCalcFuel")) {
            EXPECT_DOUBLE_EQ(sheet.Number("SubTotalCalcFuel"), 1504);
            EXPECT_DOUBLE_EQ(sheet.Number("SubTotalFuel"), 1503);
            EXPECT_DOUBLE_EQ(sheet.Number("SubTotalNetFuel"), 1);
            EXPECT_DOUBLE_EQ(sheet.Number("SubTotalDist"), 10000);
        } else if (std::string(id) != "njifta02") {
            int totals = 1;
            while (totals < 160 && book.GetTextRC(totals, 1) != "Totals") ++totals;
            EXPECT_DOUBLE_EQ(book.GetNumberRC(totals, calc), 1504);
            EXPECT_DOUBLE_EQ(book.GetNumberRC(totals, paid), 1503);
            EXPECT_DOUBLE_EQ(book.GetNumberRC(totals, net), 1);
            EXPECT_DOUBLE_EQ(book.GetNumberRC(totals, dist), 10000);
        }
        EXPECT_EQ(Cents(sheet.Number("ReturnTax")), 56819);
        EXPECT_EQ(Cents(sheet.Number("ReturnInterest")), 1139);
        EXPECT_EQ(Cents(sheet.Number("ReturnPenalty")), 5682);
        EXPECT_EQ(Cents(sheet.Number("ReturnTotal")), 63640);
        // The exact computation agrees.
        EXPECT_EQ(ComputeIftaReturn(fuels, inputs, 2, 7500).TotalDueCents(), 63640);
        // Every text and figure of the filled form shows whole in its cell ("1st Quarter", "Natural gas" and the
        // "to" between the period's dates were cut).
        window.show();
        QCoreApplication::processEvents();
        std::vector<std::string> cut;
        for (int row = 1; row <= book.GetLastRow(); ++row)
            for (const std::string& cell : shelltest::CutOffCells(window, row)) cut.push_back(cell);
        const int periodRow = shelltest::NamedCell(window, "TaxPeriod").first;
        for (const char* period : {"2nd Quarter", "3rd Quarter", "4th Quarter"}) {
            sheet.WriteText("TaxPeriod", period);
            for (const std::string& cell : shelltest::CutOffCells(window, periodRow)) cut.push_back(cell);
        }
        EXPECT_EQ(cut, std::vector<std::string>{});
    }
}

// The Canadian-based returns against the same rules in kilometres, litres and C$ per litre (the matrix's
// Canadian row for every jurisdiction, U.S. ones too): a Montreal carrier drove 1,000 mi in QC (1,609 km), 600 in
// ON (966), 400 in NY (644), 500 in KY (805) and 300 in VA (483) and bought 300 gal (1,136 L) in QC and 100 (379 L)
// in ON: 2.97 km a litre rounded before use (QC's 1,609 km are 542 L at 2.97, 541 at 2.9749); surcharges on the
// taxable litres; two months late at 0.75%: interest on NY 30.01, KY 21.68 + 10.33 and VA 19.38 + 8.48 = 0.45 +
// 0.48 + 0.42 = 1.35; the return a credit of 34.97, so the penalty is $50.
TEST_P(TaxTemplatesTest, CanadianBaseReturnLayoutsFollowTheRulesOfTheAgreement) {
    AddCompany("Laurentides Transport", "Montreal", "QC");
    AddUnit({.id = "Q1"});
    AddTrip("Q1", "Q1");
    struct Line {
        const char* code;
        double miles, gallons;
        double km, litres, taxable, net, tax, surchargeDue, interest;
    } const lines[] = {
        {"KY", 500, 0, 805, 0, 271, 271, 21.68, 10.33, 0.48},       // 271 x 0.0381 = 10.3251
        {"NY", 400, 0, 644, 0, 217, 217, 30.01, 0, 0.45},           // 217 x 0.1383 = 30.0111
        {"ON", 600, 100, 966, 379, 325, -54, -4.86, 0, 0},
        {"QC", 1000, 300, 1609, 1136, 542, -594, -119.99, 0, 0},    // -119.988
        {"VA", 300, 0, 483, 0, 163, 163, 19.38, 8.48, 0.42},        // 19.3807; 163 x 0.0520 = 8.476
    };
    for (const Line& line : lines) {
        AddLeg({.trip = "Q1", .jurisdiction = line.code, .date = "2026-02-02", .nonToll = line.miles});
        if (line.gallons > 0) AddStop({.trip = "Q1", .jurisdiction = line.code, .date = "2026-02-02", .gallons = line.gallons});
    }
    auto calcs = Quarter();
    for (const char* id : {"qcifta05", "onifta01"}) {
        SCOPED_TRACE(id);
        const std::string base = {static_cast<char>(std::toupper(id[0])), static_cast<char>(std::toupper(id[1]))};
        DV_TaxFormWindow window(base, Form(id, id), "");
        ASSERT_TRUE(window.OpenTemplate(TAXFORM_DIR));
        platform::ss::Book& book = *window.GetBook();
        auto column = [&book](const char* name) { return ColumnOf(book, name); };
        const int jc = column("Jurisdiction"), dist = column("StateDist"), calc = column("StateCalcFuel"),
                  paid = column("StateFuel"), net = column("StateNetFuel"), tax = column("TaxDue"),
                  interest = column("InterestDue");
        ASSERT_TRUE(jc && dist && calc && paid && net && tax && interest);
        ASSERT_EQ(window.FillForm(calcs), 1);
        BookFormSheet sheet(book);
        EXPECT_DOUBLE_EQ(sheet.Number("AvgDPF1"), 2.97);
        EXPECT_DOUBLE_EQ(sheet.Number("DueDate"), platform::ss::DateToSerial(2026, 4, 30));
        sheet.WriteNumber("MonthsLate", 2);
        sheet.WriteNumber("InterestFactor", 0.0075);
        auto rowOf = [&](const char* code, bool surcharge) { return LineRow(book, 160, jc, dist, code, surcharge); };
        for (const Line& line : lines) {
            SCOPED_TRACE(line.code);
            const int row = rowOf(line.code, false);
            ASSERT_GT(row, 0);
            EXPECT_DOUBLE_EQ(book.GetNumberRC(row, dist), line.km);
            EXPECT_DOUBLE_EQ(book.GetNumberRC(row, calc), line.taxable);
            EXPECT_DOUBLE_EQ(book.GetNumberRC(row, paid), line.litres);
            EXPECT_DOUBLE_EQ(book.GetNumberRC(row, net), line.net);
            EXPECT_EQ(Cents(book.GetNumberRC(row, tax)), Cents(line.tax));
            EXPECT_EQ(Cents(book.GetNumberRC(row, interest)), Cents(line.interest));
            const int surcharge = rowOf(line.code, true);
            EXPECT_EQ(surcharge > 0, line.surchargeDue > 0);
            if (surcharge > 0) {
                EXPECT_DOUBLE_EQ(book.GetNumberRC(surcharge, calc), line.taxable);
                EXPECT_EQ(Cents(book.GetNumberRC(surcharge, tax)), Cents(line.surchargeDue));
            }
        }
        // Litres totals: each jurisdiction once, 1,518 taxable, 1,515 tax-paid, 3 net.
        EXPECT_DOUBLE_EQ(sheet.Number("SubTotalCalcFuel"), 1518);
        EXPECT_DOUBLE_EQ(sheet.Number("SubTotalFuel"), 1515);
        EXPECT_DOUBLE_EQ(sheet.Number("SubTotalNetFuel"), 3);
        EXPECT_EQ(Cents(sheet.Number("ReturnTax")), -3497);
        EXPECT_EQ(Cents(sheet.Number("ReturnInterest")), 135);
        EXPECT_EQ(Cents(sheet.Number("ReturnPenalty")), 5000);
        EXPECT_EQ(Cents(sheet.Number("ReturnTotal")), 1638);
    }
}

// An Alberta base: Oregon's line (weight-mile tax, no fuel tax) shows the texts of Alberta's form and no tax; the
// other lines and the totals stay numbers.
TEST_P(TaxTemplatesTest, AnAlbertaReturnShowsOregonsLineWithoutTax) {
    AddCompany("Foothills Haulage", "Calgary", "AB");
    AddUnit({.id = "A1"});
    AddTrip("A1", "A1");
    AddLeg({.trip = "A1", .jurisdiction = "AB", .date = "2026-02-02", .nonToll = 500});
    AddLeg({.trip = "A1", .jurisdiction = "OR", .date = "2026-02-03", .nonToll = 300});
    AddLeg({.trip = "A1", .jurisdiction = "WA", .date = "2026-02-04", .nonToll = 200});
    AddStop({.trip = "A1", .jurisdiction = "AB", .date = "2026-02-02", .gallons = 100});
    auto calcs = Quarter();
    TaxForm form;
    ASSERT_TRUE(calcs->ReadTaxForms(&form, "AB"));
    auto window = Filled(form, "AB", calcs);
    platform::ss::Book& book = *window->GetBook();
    BookFormSheet sheet(book);
    EXPECT_DOUBLE_EQ(sheet.Number("FleetDist1"), 1610);  // 805 + 483 + 322 km
    EXPECT_DOUBLE_EQ(sheet.Number("FleetFuel1"), 379);
    EXPECT_DOUBLE_EQ(sheet.Number("AvgDPF1"), 4.25);
    int first = 1;
    while (first < 100 && book.GetTextRC(first, 1) != "AB") ++first;
    struct Line {
        const char* code;
        double km, taxableLitres, tax;
    } lines[] = {{"AB", 805, 189, -24.70}, {"OR", 483, 0, 0}, {"WA", 322, 76, 16.14}};  // -190 x 0.13; 76 x 0.2124
    for (int n = 0; n < 3; ++n) {
        SCOPED_TRACE(lines[n].code);
        EXPECT_EQ(book.GetTextRC(first + n, 1), lines[n].code);
        EXPECT_DOUBLE_EQ(book.GetNumberRC(first + n, 3), lines[n].km);
        EXPECT_EQ(Cents(book.GetNumberRC(first + n, 9)), Cents(lines[n].tax));
    }
    EXPECT_EQ(book.GetTextRC(first + 1, 6), "In Box 10");
    EXPECT_EQ(book.GetTextRC(first + 1, 8), "N/A");
    EXPECT_DOUBLE_EQ(book.GetNumberRC(first + 2, 5), 76);
    EXPECT_DOUBLE_EQ(sheet.Number("SubTotalDist"), 1610);
    EXPECT_DOUBLE_EQ(sheet.Number("ReturnTax"), -8.56);
    EXPECT_DOUBLE_EQ(sheet.Number("ReturnTotal"), -8.56);
}

// A Canadian base's return of more lines than a page holds: a page subtotal, the headings again, and totals that
// count every line once.
TEST_P(TaxTemplatesTest, AnOntarioReturnOfManyLinesRunsOntoASecondPage) {
    AddCompany("Lakeshore Freight", "Toronto", "ON");
    AddUnit({.id = "T1"});
    AddTrip("T1", "T1");
    const char* states[] = {"AL", "AR", "AZ", "CA", "CO", "CT", "DE", "FL", "GA", "IA", "ID", "IL", "IN", "KS", "LA",
                            "MA", "MD", "ME", "MI", "MN", "MO", "MS", "MT", "NC", "ND", "NE", "NH", "NJ", "NM", "NV",
                            "NY", "OH", "ON"};
    for (const char* state : states) AddLeg({.trip = "T1", .jurisdiction = state, .date = "2026-02-02", .nonToll = 100});
    AddStop({.trip = "T1", .jurisdiction = "ON", .date = "2026-02-02", .gallons = 800});
    auto calcs = Quarter();
    TaxForm form;
    ASSERT_TRUE(calcs->ReadTaxForms(&form, "ON"));
    auto window = Filled(form, "ON", calcs);
    platform::ss::Book& book = *window->GetBook();
    BookFormSheet sheet(book);
    double km = 0, tax = 0;
    int lines = 0, subtotals = 0, headings = 0;
    for (int row = 1; row < 120; ++row) {
        if (book.GetTextRC(row, 1) == "B. Jurisdiction schedule") ++headings;
        if (book.GetTextRC(row, 1).find("subtotal") != std::string::npos) ++subtotals;
        if (headings == 0 || book.GetTextRC(row, 2) != "D") continue;  // the fleet summary's rows come first
        ++lines;
        km += book.GetNumberRC(row, 3);
        tax += book.GetNumberRC(row, 9);
    }
    EXPECT_EQ(lines, 33);
    EXPECT_EQ(headings, 2);
    EXPECT_GE(subtotals, 1);
    EXPECT_DOUBLE_EQ(sheet.Number("SubTotalDist"), km);
    EXPECT_DOUBLE_EQ(sheet.Number("FleetDist1"), km);
    EXPECT_EQ(Cents(sheet.Number("ReturnTax")), Cents(tax));
    Grab(*window, "ontario-return-two-pages.png");
}

// Kansas totals the surcharges of its lines apart from the fuel tax: the return's tax is the sum of both.
TEST_P(TaxTemplatesTest, KansasReturnTotalsItsSurchargesApart) {
    // 2,010 miles on 400 gallons bought in Kansas: 5.025, so 5.03 miles per gallon (half-up).
    AddCompany("Prairie Lines", "Wichita", "KS");
    AddUnit({.id = "K1"});
    AddTrip("K1", "K1");
    AddLeg({.trip = "K1", .jurisdiction = "KS", .date = "2026-02-02", .nonToll = 1000});
    AddLeg({.trip = "K1", .jurisdiction = "KY", .date = "2026-02-03", .nonToll = 600});
    AddLeg({.trip = "K1", .jurisdiction = "MO", .date = "2026-02-04", .nonToll = 410});
    AddStop({.trip = "K1", .jurisdiction = "KS", .date = "2026-02-02", .gallons = 400});
    auto calcs = Quarter();
    TaxForm form;
    ASSERT_TRUE(calcs->ReadTaxForms(&form, "KS"));
    ASSERT_EQ(form.FormID, "ksifta01");
    auto window = Filled(form, "KS", calcs);
    platform::ss::Book& book = *window->GetBook();
    BookFormSheet sheet(book);
    EXPECT_DOUBLE_EQ(sheet.Number("AvgDPF1"), 5.03);
    int first = 1;
    while (first < 100 && book.GetTextRC(first, 1) != "KS") ++first;
    struct Line {
        const char* code;
        const char* distance;  // the total miles as shown
        double taxable, paid, net, rate, tax;
    } lines[] = {
        {"KS", "1,000", 199, 400, -201, 0.26, -52.26},
        {"KY", "600", 119, 0, 119, 0.22, 26.18},
        {"KY", "Surcharge", 119, 0, 0, 0.105, 12.50},  // no net on Kansas's form: 119 x 0.105 = 12.495, half-up
        {"MO", "410", 82, 0, 82, 0.295, 24.19},
    };
    for (int n = 0; n < 4; ++n) {
        const Line& line = lines[n];
        SCOPED_TRACE(n);
        const int row = first + n;
        EXPECT_EQ(book.GetTextRC(row, 1), line.code);
        EXPECT_EQ(book.GetTextRC(row, 5), line.distance);
        EXPECT_DOUBLE_EQ(book.GetNumberRC(row, 7), line.taxable);
        EXPECT_DOUBLE_EQ(book.GetNumberRC(row, 8), line.paid);
        EXPECT_DOUBLE_EQ(book.GetNumberRC(row, 9), line.net);
        EXPECT_DOUBLE_EQ(book.GetNumberRC(row, 10), line.rate);
        EXPECT_EQ(Cents(book.GetNumberRC(row, 11)), Cents(line.tax));
    }
    EXPECT_DOUBLE_EQ(sheet.Number("ReturnFuelTax"), -1.89);
    EXPECT_DOUBLE_EQ(sheet.Number("ReturnSurcharge"), 12.50);
    EXPECT_DOUBLE_EQ(sheet.Number("ReturnTax"), 10.61);
    EXPECT_DOUBLE_EQ(sheet.Number("ReturnTotal"), 10.61);
    Grab(*window, "kansas-return.png");
}

// On Vermont's form a surcharge line shows no net gallons: its surcharge is still due on its taxable gallons.
TEST_P(TaxTemplatesTest, VermontReturnKeepsTheSurchargeOfALineWithoutNetGallons) {
    AddCompany("Green Mountain Freight", "Barre", "VT");
    AddUnit({.id = "V1"});
    AddTrip("V1", "V1");
    AddLeg({.trip = "V1", .jurisdiction = "VT", .date = "2026-02-02", .nonToll = 500});
    AddLeg({.trip = "V1", .jurisdiction = "KY", .date = "2026-02-03", .nonToll = 500});
    AddStop({.trip = "V1", .jurisdiction = "VT", .date = "2026-02-02", .gallons = 200});
    auto calcs = Quarter();
    TaxForm form;
    ASSERT_TRUE(calcs->ReadTaxForms(&form, "VT"));
    auto window = Filled(form, "VT", calcs);
    platform::ss::Book& book = *window->GetBook();
    BookFormSheet sheet(book);
    int surcharge = 1;
    while (surcharge < 100 && book.GetTextRC(surcharge, 5) != "Surcharge") ++surcharge;
    EXPECT_EQ(book.GetTextRC(surcharge, 1), "KY");
    EXPECT_DOUBLE_EQ(book.GetNumberRC(surcharge, 7), 100);  // 500 miles at 5.00 miles per gallon
    EXPECT_DOUBLE_EQ(book.GetNumberRC(surcharge, 9), 0);
    EXPECT_DOUBLE_EQ(book.GetNumberRC(surcharge, 11), 10.50);  // 100 x 0.105
    // KY 100 x 0.22 = 22.00; VT (100 - 200) x 0.31 = -31.00; the surcharge 10.50.
    EXPECT_DOUBLE_EQ(sheet.Number("ReturnTax"), 1.50);
}

// A carrier based in Quebec: legs in Quebec, Ontario, New York, Pennsylvania and the District of Columbia (not a
// member), diesel bought in Quebec and Ontario. Its return is in kilometres, litres and Canadian dollars at the
// matrix's Canadian row.
TEST_P(TaxTemplatesTest, QuebecReturnOfACanadianBaseInLitresAndCanadianDollars) {
    AddCanadianQuarter();
    auto calcs = Quarter();
    TaxForm form;
    ASSERT_TRUE(calcs->ReadTaxForms(&form, "QC"));  // the catalogue's: jurisdictions in code order
    ASSERT_EQ(form.FormID, "qcifta05");
    auto window = Filled(form, "QC", calcs);
    platform::ss::Book& book = *window->GetBook();
    BookFormSheet sheet(book);
    EXPECT_EQ(sheet.Text("CompanyName"), "Laurentides Transport");
    EXPECT_EQ(sheet.Text("CityStateZip"), "Montreal, QC  00000");
    // Kilometres per jurisdiction are whole: 1,609 + 966 + 644 + 66 + 80; litres per purchase: 1,136 + 379.
    EXPECT_DOUBLE_EQ(sheet.Number("FleetDist1"), 3365);
    EXPECT_DOUBLE_EQ(sheet.Number("FleetFuel1"), 1515);
    EXPECT_DOUBLE_EQ(sheet.Number("AvgDPF1"), 2.22);  // 2.2211 rounded before use
    EXPECT_DOUBLE_EQ(sheet.Number("TotalOtherDist1"), 80);
    EXPECT_THAT(sheet.Text("NonMemJuris1"), ::testing::HasSubstr("DC"));

    // One line per member jurisdiction in code order, the jurisdiction's name beside its code, the rate in C$ per
    // litre (the matrix's Canadian row); the form computes taxable litres = km / 2.22, net, tax half-up.
    int first = 1;
    while (first < 100 && book.GetTextRC(first, 2) != "NY") ++first;  // the model line has given way to the lines
    int row = first;
    for (const taxtest::CanadianLine& line : taxtest::kCanadianLines) {
        SCOPED_TRACE(line.jurisdiction);
        EXPECT_EQ(book.GetTextRC(row, 2), line.jurisdiction);
        EXPECT_THAT(book.GetTextRC(row, 1), ::testing::StartsWith(line.name));
        EXPECT_EQ(book.GetTextRC(row, 3), "D");
        EXPECT_DOUBLE_EQ(book.GetNumberRC(row, 4), line.km);
        EXPECT_DOUBLE_EQ(book.GetNumberRC(row, 5), line.km);
        EXPECT_DOUBLE_EQ(book.GetNumberRC(row, 6), line.taxableLitres);
        EXPECT_DOUBLE_EQ(book.GetNumberRC(row, 7), line.litresBought);
        EXPECT_DOUBLE_EQ(book.GetNumberRC(row, 8), line.netLitres);
        EXPECT_DOUBLE_EQ(book.GetNumberRC(row, 9), line.rate);
        EXPECT_EQ(CanadianTaxRate(calcs->Database(), 2026, 1, line.jurisdiction, "D", false), line.rate);
        EXPECT_EQ(Cents(book.GetNumberRC(row, 10)), Cents(line.tax));
        EXPECT_EQ(Cents(book.GetNumberRC(row, 12)), Cents(line.tax));
        ++row;
    }
    EXPECT_EQ(book.GetTextRC(row, 2), "");
    EXPECT_DOUBLE_EQ(sheet.Number("SubTotalDist"), 3285);
    EXPECT_DOUBLE_EQ(sheet.Number("SubTotalCalcFuel"), 1480);
    EXPECT_DOUBLE_EQ(sheet.Number("SubTotalFuel"), 1515);
    EXPECT_DOUBLE_EQ(sheet.Number("SubTotalNetFuel"), -35);
    EXPECT_DOUBLE_EQ(sheet.Number("TotalOtherDist"), 80);  // the kilometres of jurisdictions without a line
    EXPECT_DOUBLE_EQ(sheet.Number("ReturnTax"), -29.78);
    EXPECT_DOUBLE_EQ(sheet.Number("ReturnTotal"), -29.78);
    // Two months late at 0.75% a month: interest on the lines owed (0.60 + 0.08 + 0.12) and the $50 penalty.
    sheet.WriteNumber("MonthsLate", 2);
    sheet.WriteNumber("InterestFactor", 0.0075);
    EXPECT_DOUBLE_EQ(sheet.Number("ReturnInterest"), 0.80);
    EXPECT_DOUBLE_EQ(sheet.Number("ReturnPenalty"), 50);
    EXPECT_DOUBLE_EQ(sheet.Number("ReturnTotal"), 21.02);
    Grab(*window, "quebec-return.png");

    // Printed, the lines read as on the screen.
    const fs::path pdf = Database().Folder() / "quebec.pdf";
    ASSERT_TRUE(window->PrintToPdf(pdf.string()));
    if (const char* dir = std::getenv("DERVANE_GRAB_DIR")) {
        fs::copy_file(pdf, fs::path(dir) / "quebec-return.pdf", fs::copy_options::overwrite_existing);
    }
    FILE* pipe = ::popen(("pdftotext -layout '" + pdf.string() + "' -").c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string text;
    char buffer[4096];
    for (size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) text.append(buffer, n);
    ::pclose(pipe);
    EXPECT_THAT(text, ::testing::HasSubstr("Quebec IFTA Quarterly Fuel Tax Return"));
    EXPECT_THAT(text, ::testing::ContainsRegex("Pennsylvania +PA +D +66 +66 +30 +30 +.2695 +8.09"));
    EXPECT_THAT(text, ::testing::ContainsRegex("Quebec +QC +D +1,609 +1,609 +725 +1,136 +\\(411\\) +.202 +\\(83.02\\)"));
}

// Quebec's return takes a page header (the licensee's number and name) after its 14th line; the lines around it
// still add up to the totals.
TEST_P(TaxTemplatesTest, AQuebecReturnOfManyLinesTakesAPageHeader) {
    AddCompany("Laurentides Transport", "Montreal", "QC");
    AddUnit({.id = "Q1"});
    AddTrip("Q1", "Q1");
    const char* states[] = {"AL", "AR", "AZ", "CA", "CO", "CT", "DE", "FL", "GA", "IA", "ID", "IL",
                            "IN", "KS", "MD", "MI", "MN", "MO"};
    for (const char* state : states) {
        AddLeg({.trip = "Q1", .jurisdiction = state, .date = "2026-02-02", .nonToll = 100});
    }
    AddStop({.trip = "Q1", .jurisdiction = "AL", .date = "2026-02-02", .gallons = 400});
    auto calcs = Quarter();
    TaxForm form;
    ASSERT_TRUE(calcs->ReadTaxForms(&form, "QC"));
    auto window = Filled(form, "QC", calcs);
    platform::ss::Book& book = *window->GetBook();
    BookFormSheet sheet(book);
    int first = 1;
    while (first < 100 && book.GetTextRC(first, 2) != "AL") ++first;
    double km = 0, tax = 0;
    int lines = 0, header = 0;
    for (int row = first; row < first + 40; ++row) {
        if (book.GetTextRC(row, 1) == "IFTA Number:") header = row;
        if (book.GetTextRC(row, 3) != "D") continue;
        ++lines;
        km += book.GetNumberRC(row, 4);
        tax += book.GetNumberRC(row, 10);
        EXPECT_DOUBLE_EQ(book.GetNumberRC(row, 4), 161) << row;  // 100 miles
    }
    EXPECT_EQ(lines, 18);
    EXPECT_EQ(header, first + 16);  // after 14 lines: a closing blank line, the header box and its labels
    EXPECT_EQ(book.GetTextRC(header + 1, 4), "Laurentides Transport");
    EXPECT_EQ(book.GetTextRC(header + 2, 2), "MD");  // the 15th line follows the header
    EXPECT_DOUBLE_EQ(sheet.Number("SubTotalDist"), km);
    EXPECT_EQ(Cents(sheet.Number("SubTotalTaxDue")), Cents(tax));
    EXPECT_EQ(Cents(sheet.Number("ReturnTax")), Cents(tax));
}

// A Quebec return of more lines than two pages hold: the first page header follows the 14th line, the next one
// the 29 lines after it.
TEST_P(TaxTemplatesTest, AQuebecReturnTakesAPageHeaderEvery29LinesAfterTheFirst14) {
    AddCompany("Laurentides Transport", "Montreal", "QC");
    AddUnit({.id = "Q1"});
    AddTrip("Q1", "Q1");
    const std::vector<std::string> members =
        Rows("Jurisdictions", "Abbreviation",
             "TaxMember='IFTA' and Abbreviation not in ('QC', 'PQ', 'NF', 'KY', 'IN', 'VA')", "Abbreviation");
    ASSERT_GE(members.size(), 46u);
    for (size_t i = 0; i < 46; ++i) {
        AddLeg({.trip = "Q1", .jurisdiction = members[i], .date = "2026-02-02", .nonToll = 100});
    }
    AddStop({.trip = "Q1", .jurisdiction = members[0], .date = "2026-02-02", .gallons = 400});
    auto calcs = Quarter();
    TaxForm form;
    ASSERT_TRUE(calcs->ReadTaxForms(&form, "QC"));
    auto window = Filled(form, "QC", calcs);
    platform::ss::Book& book = *window->GetBook();
    int first = 1;
    while (first < 100 && book.GetTextRC(first, 2) != members[0]) ++first;
    std::vector<int> lines, headers;
    for (int row = first; row < first + 80; ++row) {
        if (book.GetTextRC(row, 1) == "IFTA Number:") headers.push_back(row - first);
        if (book.GetTextRC(row, 3) == "D") lines.push_back(row - first);
    }
    ASSERT_EQ(lines.size(), 46u);
    // Each header takes four rows: a closing blank line, the box, its labels and their values.
    EXPECT_THAT(headers, ::testing::ElementsAre(16, 16 + 4 + 29));
    EXPECT_EQ(lines[13], 13);
    EXPECT_EQ(lines[14], 18);
    EXPECT_EQ(lines[42], 18 + 28);
    EXPECT_EQ(lines[43], 18 + 29 + 4);
}

// The Canadian row of the rate matrix is what a Canadian base files with; the forms convert the U.S. row the way
// the matrix does (US$ per gallon over 3.785 litres, to four places, at the quarter's exchange rate, to four
// places), and the two agree for every shipped rate of the program's fuel types.
TEST_P(TaxTemplatesTest, CanadianRowOfTheRateMatrix) {
    DB_General& db = gDatabase;
    EXPECT_EQ(CanadianTaxRate(db, 2026, 1, "QC", "D", false), 0.2020);
    EXPECT_EQ(CanadianTaxRate(db, 2026, 2, "QC", "D", false), 0.2020);  // the latest period before
    EXPECT_EQ(CanadianTaxRate(db, 2026, 1, "KY", "D", true), 0.0381);   // a surcharge
    EXPECT_EQ(CanadianTaxRate(db, 2024, 4, "QC", "D", false), std::nullopt);
    EXPECT_EQ(CanadianTaxRate(db, 2026, 1, "QC", "XX", false), std::nullopt);
    const std::vector<std::string> us = Rows("TaxRates", "Year, Quarter, Jurisdiction, FuelAbbrev, Surcharge, TaxRate",
                                             "Jurisdiction <> 'OR'", "Year, Quarter, Jurisdiction, FuelAbbrev, Surcharge");
    const std::vector<std::string> cdn = Rows("CanadianTaxRates", "Year, Quarter, Jurisdiction, FuelAbbrev, Surcharge",
                                              "Jurisdiction <> 'OR'", "Year, Quarter, Jurisdiction, FuelAbbrev, Surcharge");
    ASSERT_EQ(us.size(), cdn.size());
    int compared = 0;
    for (const std::string& row : us) {
        char jurisdiction[8] = {}, fuel[4] = {}, surcharge[2] = {};
        int year = 0, quarter = 0;
        double rate = 0;
        ASSERT_EQ(std::sscanf(row.c_str(), "%d|%d|%7[^|]|%3[^|]|%1[^|]|%lf", &year, &quarter, jurisdiction, fuel,
                              surcharge, &rate), 6) << row;
        const std::vector<std::string> country =
            Rows("Jurisdictions", "Country", std::string("Abbreviation='") + jurisdiction + "'");
        ASSERT_EQ(country.size(), 1u) << row;
        const double converted = RoundDecimal(ConvertFuelPrice(rate, 'U', 'C', GetConversionRate(quarter, year), country[0]), 4);
        EXPECT_EQ(CanadianTaxRate(db, year, quarter, jurisdiction, fuel, surcharge[0] == 'Y'), converted) << row;
        ++compared;
    }
    EXPECT_GT(compared, 700);
}

TEST_P(TaxTemplatesTest, EveryFormOfTheCatalogueHasAPackedTemplate) {
    const std::vector<std::string> forms = Rows("TaxForms", "FormID");
    ASSERT_GT(forms.size(), 60u);
    // The build checked that each reads as a workbook; opening one takes the archive's key derivation, so only
    // the kinds below are opened.
    for (const std::string& id : forms) EXPECT_TRUE(fs::exists(fs::path(TAXFORM_DIR) / (id + ".tft"))) << id;
    // A Canadian base's return is the metric one, a U.S. base's the one in miles and gallons.
    struct Case {
        const char* form;
        const char* title;
    } cases[] = {{"abifta01", "Canadian base"}, {"onifta01", "Canadian base"}, {"qcifta05", "Quebec"},
                 {"nyifta01", "IFTA Quarterly Fuel Tax Return"}};
    for (const Case& c : cases) {
        DV_TaxFormWindow window("", Form(c.form, c.form));
        ASSERT_TRUE(window.OpenTemplate(TAXFORM_DIR));
        EXPECT_THAT(window.GetBook()->GetTextRC(1, 1), ::testing::HasSubstr(c.title)) << c.form;
        EXPECT_TRUE(BookFormSheet(*window.GetBook()).HasName("Jurisdiction1")) << c.form;
    }
}

DERVANE_DB_TEST_SUITE(TaxTemplatesTest);

}  // namespace
