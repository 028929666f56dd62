// Schedules of tax forms on both engines: the IFTA return of a two-fuel quarter that runs onto a second page with
// page subtotals computed by hand, and the lists, pages and lines of small templates kept in memory (generated
// list, the template's own list, country lists, Missouri's Mexican line, Quebec's page headers, continuation
// pages, Texas and Florida page subtotals, New Mexico's weight classes).
#include "platform/spreadsheet/Book.h"
#include "platform/window/Application.h"
#include "tax/BookFormSheet.h"
#include "tax/DV_TaxFormWindow.h"
#include "tax/IftaReturn.h"
#include "tax/TaxFixture.h"
#include "tax/TaxFormFill.h"
#include "tax/TaxSchedule.h"
#include "tax/TaxScheduleFixture.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <gmock/gmock.h>
#include <memory>

using taxtest::Leg;
using taxtest::Stop;
using taxtest::Unit;

namespace fs = std::filesystem;

namespace {

// The gasoline unit's lines of the two-fuel quarter, computed by hand: 4,500 miles on 750 gallons, 6.00 miles
// per gallon; taxable gallons = miles / 6.00 rounded; tax = net x rate half-up to the cent.
struct GasLine {
    const char* jurisdiction;
    double miles, bought, rate, surcharge;
    double taxableGallons, tax, surchargeDue;
};
const GasLine kGasLines[] = {
    {"IL", 450, 0, 0.392, 0, 75, 29.40, 0},       {"IN", 300, 0, 0.33, 0, 50, 16.50, 0},
    {"KY", 350, 0, 0.26, 0.05, 58, 15.08, 2.90},  {"MD", 100, 0, 0.427, 0, 17, 7.26, 0},
    {"MI", 325, 0, 0.286, 0, 54, 15.44, 0},       {"NJ", 125, 0, 0.414, 0, 21, 8.69, 0},
    {"NY", 600, 300, 0.255, 0, 100, -51.00, 0},   {"OH", 500, 250, 0.386, 0, 83, -64.46, 0},
    {"ON", 450, 0, 0.33, 0, 75, 24.75, 0},        {"PA", 400, 200, 0.576, 0, 67, -76.61, 0},
    {"QC", 300, 0, 0.45, 0, 50, 22.50, 0},        {"TN", 250, 0, 0.27, 0, 42, 11.34, 0},
    {"VA", 200, 0, 0.302, 0.143, 33, 9.97, 4.72}, {"WV", 150, 0, 0.357, 0, 25, 8.93, 0}, // 8.925 rounds up
};

double Cents(double value) {
    return std::round(value * 100);
}

class TaxScheduleTest : public TaxScheduleFixture {
protected:
    // The return quarter with a gasoline unit through the same jurisdictions: 14 lines of each fuel type and a
    // surcharge line of each in Kentucky and Virginia, 32 lines.
    void AddTwoFuelQuarter() {
        AddReturnQuarter();
        AddUnit({.id = "RG1", .fuel = "Gasoline"});
        AddTrip("RG1", "RG1");
        int day = 1;
        for (const GasLine& line : kGasLines) {
            const std::string date = std::string("2026-03-") + (day < 10 ? "0" : "") + std::to_string(day);
            ++day;
            AddLeg({.trip = "RG1", .jurisdiction = line.jurisdiction, .date = date, .nonToll = line.miles});
            if (line.bought > 0) {
                AddStop({.trip = "RG1", .jurisdiction = line.jurisdiction, .date = date, .gallons = line.bought});
            }
            AddRate(2026, 1, line.jurisdiction, "G", line.rate);
            if (line.surcharge > 0)
                AddRate(2026, 1, line.jurisdiction, "G", line.surcharge, 'Y');
        }
    }
    // The return of the two-fuel quarter for a base jurisdiction, checked against the hand figures.
    void CheckTwoFuelReturn(const std::shared_ptr<DV_TaxCalcs>& calcs, const std::string& j);
};

// The shared return keeps its own pages on the forms of jurisdictions whose own forms page otherwise (Florida,
// Texas, Utah), and prints them.
TEST_P(TaxScheduleTest, ATwoFuelReturnContinuesOnASecondPageWithPageSubtotals) {
    AddTwoFuelQuarter();
    auto calcs = Computed();
    for (const char* j : {"NY", "FL", "TX", "UT"}) {
        SCOPED_TRACE(j);
        CheckTwoFuelReturn(calcs, j);
    }
}

void TaxScheduleTest::CheckTwoFuelReturn(const std::shared_ptr<DV_TaxCalcs>& calcs, const std::string& j) {
    TaxForm form;
    std::string id = j + "ifta01";
    for (char& c : id) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    form.FormID = id;
    form.FormName = j + " IFTA Quarterly Fuel Tax Return";
    form.StatesInAlpha = true;
    DV_TaxFormWindow window(j, form, "");
    ASSERT_TRUE(window.OpenTemplate(TAXFORM_DIR));
    ASSERT_EQ(window.FillForm(calcs), 1);
    platform::ss::Book& book = *window.GetBook();
    BookFormSheet sheet(book);
    taxtest::FiledOnTheDueDate(sheet);
    EXPECT_DOUBLE_EQ(sheet.Number("AvgDPF1"), 5.37);
    EXPECT_DOUBLE_EQ(sheet.Number("AvgDPF2"), 6.00);
    EXPECT_DOUBLE_EQ(sheet.Number("NumVehicles"), 2);

    // 30 lines on the first page (Illinois to Virginia), Virginia's two lines on the second.
    const std::vector<int> subtotals = RowsWith(book, "Page subtotal");
    ASSERT_EQ(subtotals.size(), 2u);
    const int first = RowsWith(book, "IL").front();
    EXPECT_EQ(subtotals[0], first + 30);
    EXPECT_EQ(book.NextRowPageBreak(1), subtotals[0] + 1);
    EXPECT_EQ(book.GetTextRC(subtotals[0] + 1, 1), "Juris-diction"); // the headings again
    EXPECT_EQ(book.GetTextRC(subtotals[0] + 3, 1), "WV");
    EXPECT_EQ(book.GetTextRC(subtotals[0] + 4, 1), "WV");
    EXPECT_EQ(subtotals[1], subtotals[0] + 5);

    // Gasoline lines of the hand computation.
    for (const GasLine& line : kGasLines) {
        SCOPED_TRACE(line.jurisdiction);
        int row = 0, surcharge = 0;
        for (int r : RowsWith(book, line.jurisdiction)) {
            if (book.GetTextRC(r, 2) != "G")
                continue;
            const std::string dist = book.GetTextRC(r, 3);  // Texas marks its surcharge lines so
            (dist == "Surcharge" || dist == "XXXXXX" ? surcharge : row) = r;
        }
        ASSERT_GT(row, 0);
        EXPECT_DOUBLE_EQ(book.GetNumberRC(row, 3), line.miles);
        EXPECT_DOUBLE_EQ(book.GetNumberRC(row, 5), line.taxableGallons);
        EXPECT_DOUBLE_EQ(book.GetNumberRC(row, 7), line.taxableGallons - line.bought);
        EXPECT_EQ(Cents(book.GetNumberRC(row, 9)), Cents(line.tax));
        EXPECT_EQ(surcharge > 0, line.surcharge > 0);
        if (surcharge > 0) {
            EXPECT_EQ(Cents(book.GetNumberRC(surcharge, 9)), Cents(line.surchargeDue));
        }
    }

    // Page subtotals by hand. Second page: West Virginia's 300 + 150 miles, 56 + 25 taxable gallons, no fuel
    // bought, tax 19.99 + 8.93. First page: the rest, without the surcharge lines' gallons (13,500 - 450 miles;
    // 1,676 + 750 - 81 gallons; 2,426 bought; tax -29.66 - 28.92).
    struct Expected {
        int row;
        double miles, taxable, gallons, bought, net, tax;
    } pages[] = {{subtotals[0], 13050, 13050, 2345, 2426, -81, -58.58}, {subtotals[1], 450, 450, 81, 0, 81, 28.92}};
    for (const Expected& page : pages) {
        SCOPED_TRACE(page.row);
        EXPECT_DOUBLE_EQ(book.GetNumberRC(page.row, 3), page.miles);
        EXPECT_DOUBLE_EQ(book.GetNumberRC(page.row, 4), page.taxable);
        EXPECT_DOUBLE_EQ(book.GetNumberRC(page.row, 5), page.gallons);
        EXPECT_DOUBLE_EQ(book.GetNumberRC(page.row, 6), page.bought);
        EXPECT_DOUBLE_EQ(book.GetNumberRC(page.row, 7), page.net);
        EXPECT_EQ(Cents(book.GetNumberRC(page.row, 9)), Cents(page.tax));
        EXPECT_EQ(Cents(book.GetNumberRC(page.row, 11)), Cents(page.tax));
    }
    // The totals count every line once: 13,500 miles, 2,426 taxable gallons, tax -15.07 - 14.59.
    EXPECT_DOUBLE_EQ(sheet.Number("SubTotalDist"), 13500);
    EXPECT_DOUBLE_EQ(sheet.Number("SubTotalCalcFuel"), 2426);
    EXPECT_DOUBLE_EQ(sheet.Number("SubTotalFuel"), 2426);
    EXPECT_DOUBLE_EQ(sheet.Number("SubTotalNetFuel"), 0);
    EXPECT_EQ(Cents(sheet.Number("ReturnTax")), -2966);
    EXPECT_EQ(Cents(sheet.Number("ReturnTotal")), -2966);

    // Late: interest per jurisdiction and fuel type on the tax and surcharge owed together, as the exact
    // computation gives it.
    std::vector<IftaFuelSummary> fuels;
    std::vector<IftaLineInput> lines;
    CollectIftaInputs(*calcs, fuels, lines);
    const IftaReturnFigures exact = ComputeIftaReturn(fuels, lines, 2, 7500);
    sheet.WriteNumber("MonthsLate", 2);
    sheet.WriteNumber("InterestFactor", 0.0075);
    EXPECT_EQ(Cents(sheet.Number("ReturnInterest")), exact.interestCents);
    EXPECT_EQ(Cents(sheet.Number("ReturnTotal")), exact.TotalDueCents());
    sheet.WriteNumber("MonthsLate", 0);
    if (j != "NY") return;

    const fs::path pdf = Database().Folder() / (id + ".pdf");
    ASSERT_TRUE(window.PrintToPdf(pdf.string()));
    FILE* pipe = ::popen(("pdftotext -layout '" + pdf.string() + "' -").c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string text;
    char buffer[4096];
    for (size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;)
        text.append(buffer, n);
    ::pclose(pipe);
    const size_t second = text.find('\f');
    ASSERT_NE(second, std::string::npos);
    EXPECT_THAT(text.substr(second), ::testing::ContainsRegex("WV +G +150 +150 +25 +25 +\\$\\.357 +8.93"));
    EXPECT_THAT(text.substr(second), ::testing::ContainsRegex("Page subtotal +450 +450 +81 +81 +28.92"));
    if (const char* dir = std::getenv("DERVANE_GRAB_DIR"); dir && j == "NY") {
        fs::create_directories(dir);
        fs::copy_file(pdf, fs::path(dir) / "ifta-two-fuel.pdf", fs::copy_options::overwrite_existing);
        const std::string png = (fs::path(dir) / "ifta-schedule-page").string();
        std::system(("pdftoppm -png -r 90 '" + pdf.string() + "' '" + png + "'").c_str());
    }
}

TEST_P(TaxScheduleTest, ListsChooseTheJurisdictionsAndTheirOrder) {
    AddReturnQuarter();
    AddLeg({.trip = "RQ1", .jurisdiction = "MX", .date = "2026-02-20", .nonToll = 120});
    AddLeg({.trip = "RQ1", .jurisdiction = "DC", .date = "2026-02-21", .nonToll = 30});
    AddLeg({.trip = "RQ1", .jurisdiction = "NT", .date = "2026-02-22", .nonToll = 40});
    AddRate(2026, 1, "NT", "D", 0.3);
    AddRate(2026, 1, "MX", "D", 0);
    AddRate(2026, 1, "DC", "D", 0);
    auto calcs = Computed();
    const std::vector<std::string> alphabetical = {"IL", "IN", "KY", "KY", "MD", "MI", "NJ", "NY",
                                                   "OH", "ON", "PA", "QC", "TN", "VA", "VA", "WV"};
    struct Case {
        const char* j;
        bool statesInAlpha;
        std::vector<std::string> codes;
    } cases[] = {
        // The agreement's members in code order; the base's own lines first unless the form lists it in order.
        {"AR", true, alphabetical},
        {"NY", false, {"NY", "IL", "IN", "KY", "KY", "MD", "MI", "NJ", "OH", "ON", "PA", "QC", "TN", "VA", "VA", "WV"}},
        // "XX": every jurisdiction driven in, members or not, Indiana aside.
        {"XX",
         true,
         {"DC", "IL", "KY", "KY", "MD", "MI", "MX", "NJ", "NT", "NY", "OH", "ON", "PA", "QC", "TN", "VA", "VA", "WV"}},
        // Kansas: the United States by name (Kentucky's surcharge after its line), then Canada by code, no NT.
        {"KS", true, {"IL", "IN", "KY", "KY", "MD", "MI", "NJ", "NY", "OH", "PA", "TN", "VA", "VA", "WV", "ON", "QC"}},
        // Missouri: a non-member of the United States gets its line; Mexico goes on the "MX" line.
        {"MO", true, {"DC", "IL", "IN", "KY", "KY", "MD", "MI", "NJ", "NY",
                      "OH", "PA", "TN", "VA", "VA", "WV", "MX", "",   "CANADIAN JURISDICTIONS",
                      "NT", "ON", "QC"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.j);
        SmallTemplate t;
        TaxForm form;
        form.FormID = std::string(c.j) + "ifta01";
        form.StatesInAlpha = c.statesInAlpha;
        TaxFormFill fill(*calcs, form, "", false);
        TaxSchedule schedule(t.book, *calcs, form, "", false, fill);
        BookFormSheet sheet(t.book);
        fill.FillSchedule = [&](std::string_view j) { schedule.FillSchedule(j); };
        ASSERT_TRUE(fill.Fill(sheet, c.j));
        std::vector<std::string> codes;
        for (int row = 3; row < 3 + static_cast<int>(c.codes.size()); ++row)
            codes.push_back(t.book.GetTextRC(row, 1));
        EXPECT_EQ(codes, c.codes);
        // The template's line below the list is still there, right after it.
        EXPECT_EQ(t.book.GetTextRC(3 + static_cast<int>(c.codes.size()) + 1, 1), "BELOW");
        EXPECT_TRUE(fill.HasData());
    }
}

// Arizona's own lines come first, each followed by a line at its 2-cent rate without distance; Manitoba's form
// lists the members by name (Maine before Maryland), where the others list them by code.
TEST_P(TaxScheduleTest, ArizonasExtraLineAndManitobasOrderByName) {
    AddReturnQuarter();
    AddLeg({.trip = "RQ1", .jurisdiction = "AZ", .date = "2026-02-20", .toll = 10, .nonToll = 90});
    AddLeg({.trip = "RQ1", .jurisdiction = "ME", .date = "2026-02-21", .nonToll = 50});
    AddRate(2026, 1, "AZ", "D", 0.26);
    AddRate(2026, 1, "ME", "D", 0.312);
    auto calcs = Computed();
    struct Case {
        const char* j;
        std::vector<std::string> codes;
    } cases[] = {
        {"AZ", {"AZ", "AZ", "IL", "IN", "KY", "KY", "MD", "ME", "MI", "NJ", "NY", "OH", "ON", "PA", "QC", "TN", "VA",
                "VA", "WV"}},
        {"MB", {"AZ", "IL", "IN", "KY", "KY", "ME", "MD", "MI", "NJ", "NY", "OH", "ON", "PA", "QC", "TN", "VA", "VA",
                "WV"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.j);
        SmallTemplate t;
        TaxForm form;
        form.FormID = std::string(c.j) + "ifta01";
        TaxFormFill fill(*calcs, form, "", false);
        TaxSchedule schedule(t.book, *calcs, form, "", false, fill);
        BookFormSheet sheet(t.book);
        fill.FillSchedule = [&](std::string_view j) { schedule.FillSchedule(j); };
        ASSERT_TRUE(fill.Fill(sheet, c.j));
        EXPECT_EQ(Codes(t.book, 3), c.codes);
        if (std::string(c.j) == "AZ") {
            EXPECT_DOUBLE_EQ(t.book.GetNumberRC(3, 3), 100);
            EXPECT_DOUBLE_EQ(t.book.GetNumberRC(3, 8), 0.26);
            EXPECT_DOUBLE_EQ(t.book.GetNumberRC(4, 3), 0);
            EXPECT_DOUBLE_EQ(t.book.GetNumberRC(4, 8), 0.02);
        }
    }
}

TEST_P(TaxScheduleTest, MissouriCountsMexicoOnItsOwnLineAndShadesNonMembers) {
    AddReturnQuarter();
    AddLeg({.trip = "RQ1", .jurisdiction = "MX", .date = "2026-02-20", .nonToll = 120});
    AddLeg({.trip = "RQ1", .jurisdiction = "DC", .date = "2026-02-21", .nonToll = 30});
    AddRate(2026, 1, "MX", "D", 0);
    AddRate(2026, 1, "DC", "D", 0);
    auto calcs = Computed();
    SmallTemplate t;
    TaxForm form;
    form.FormID = "moifta01";
    TaxFormFill fill(*calcs, form, "", false);
    TaxSchedule schedule(t.book, *calcs, form, "", false, fill);
    BookFormSheet sheet(t.book);
    fill.FillSchedule = [&](std::string_view j) { schedule.FillSchedule(j); };
    ASSERT_TRUE(fill.Fill(sheet, "MO"));
    const int mx = RowsWith(t.book, "MX").at(0);
    EXPECT_DOUBLE_EQ(t.book.GetNumberRC(mx, 3), 120);
    EXPECT_DOUBLE_EQ(t.book.GetNumberRC(mx, 4), 120);
    const int dc = RowsWith(t.book, "DC").at(0);
    EXPECT_DOUBLE_EQ(t.book.GetNumberRC(dc, 3), 30);
    EXPECT_EQ(t.book.GetWorkbook().GetFormat(t.book.CurrentSheet(), dc, 1).pattern, 17);
    EXPECT_EQ(t.book.GetWorkbook().GetFormat(t.book.CurrentSheet(), dc, 2).pattern, 0);
}

// Missouri's gasoline form lists every state driven in on gasoline, members with their rate and non-members of
// the United States or Canada shaded; a non-member of another country gets no line, and no "MX" line follows.
TEST_P(TaxScheduleTest, MissourisGasolineFormListsNoJurisdictionOutsideTheUnitedStatesAndCanada) {
    AddReturnQuarter();
    AddUnit({.id = "RG1", .fuel = "Gasoline"});
    AddTrip("RG1", "RG1");
    AddLeg({.trip = "RG1", .jurisdiction = "MX", .date = "2026-02-20", .nonToll = 120});
    AddLeg({.trip = "RG1", .jurisdiction = "DC", .date = "2026-02-21", .nonToll = 30});
    AddLeg({.trip = "RG1", .jurisdiction = "KY", .date = "2026-02-22", .nonToll = 200});
    AddStop({.trip = "RG1", .jurisdiction = "KY", .date = "2026-02-22", .gallons = 40});
    AddRate(2026, 1, "KY", "G", 0.26);
    AddRate(2026, 1, "MX", "G", 0);
    AddRate(2026, 1, "DC", "G", 0);
    auto calcs = Computed();
    SmallTemplate t;
    TaxForm form;
    form.FormID = "moifta01";
    TaxFormFill fill(*calcs, form, "G", false);
    TaxSchedule schedule(t.book, *calcs, form, "G", false, fill);
    BookFormSheet sheet(t.book);
    fill.FillSchedule = [&](std::string_view j) { schedule.FillSchedule(j); };
    ASSERT_TRUE(fill.Fill(sheet, "MO"));
    EXPECT_EQ(Codes(t.book, 3), (std::vector<std::string>{"DC", "KY"}));
    EXPECT_EQ(t.book.GetTextRC(6, 1), "CANADIAN JURISDICTIONS");
    EXPECT_TRUE(RowsWith(t.book, "MX").empty());
    EXPECT_DOUBLE_EQ(t.book.GetNumberRC(4, 3), 200);
    EXPECT_EQ(t.book.GetWorkbook().GetFormat(t.book.CurrentSheet(), 3, 1).pattern, 17);
}

// Missouri's page subtotal comes after a jurisdiction's rows, never between a line and its surcharge line: 25
// lines before Virginia, whose line and surcharge line stay together, then the subtotal.
TEST_P(TaxScheduleTest, MissourisPageSubtotalFollowsAJurisdictionsLastLine) {
    AddReturnQuarter();
    int day = 1;
    for (const char* code : {"AL", "AR", "AZ", "CA", "CO", "CT", "DE", "FL", "GA", "IA", "ID", "KS", "LA", "MA"}) {
        AddLeg({.trip = "RQ1", .jurisdiction = code, .date = "2026-02-" + std::to_string(10 + day++), .nonToll = 10});
        AddRate(2026, 1, code, "D", 0.3);
    }
    auto calcs = Computed();
    SmallTemplate t;
    TaxForm form;
    form.FormID = "moifta01";
    TaxFormFill fill(*calcs, form, "", false);
    TaxSchedule schedule(t.book, *calcs, form, "", false, fill);
    BookFormSheet sheet(t.book);
    fill.FillSchedule = [&](std::string_view j) { schedule.FillSchedule(j); };
    ASSERT_TRUE(fill.Fill(sheet, "MO"));
    const std::vector<std::string> codes = Codes(t.book, 3);
    ASSERT_GE(codes.size(), 29u) << ::testing::PrintToString(codes);
    EXPECT_EQ(codes[24], "TN");
    EXPECT_EQ(codes[25], "VA");
    EXPECT_EQ(codes[26], "VA");
    // The subtotal line sums the page's 27 lines; West Virginia starts the next page.
    EXPECT_EQ(codes[27], "Subtotal");
    EXPECT_THAT(t.book.GetFormulaRC(3 + 27, 3), ::testing::HasSubstr("C3:C29"));
    EXPECT_EQ(codes[28], "WV");
}

TEST_P(TaxScheduleTest, TheTemplatesOwnListTakesItsCodes) {
    AddReturnQuarter();
    auto calcs = Computed();
    for (bool allStates : {false, true}) {
        SCOPED_TRACE(allStates);
        SmallTemplate t("IN");
        t.book.SetTextRC(4, 1, "KY");
        t.book.SetTextRC(5, 1, "");
        t.book.SetTextRC(5, 1, "AL"); // no data: kept as the template has it
        TaxForm form;
        form.FormID = "xxifta01";
        form.AllStates = allStates;
        TaxFormFill fill(*calcs, form, "", false);
        TaxSchedule schedule(t.book, *calcs, form, "", false, fill);
        BookFormSheet sheet(t.book);
        fill.FillSchedule = [&](std::string_view j) { schedule.FillSchedule(j); };
        ASSERT_TRUE(fill.Fill(sheet, "AR"));
        EXPECT_EQ(Codes(t.book, 3), (std::vector<std::string>{"IN", "KY", "AL"}));
        EXPECT_DOUBLE_EQ(t.book.GetNumberRC(3, 3), 600);
        EXPECT_DOUBLE_EQ(t.book.GetNumberRC(3, 8), 0.55);
        // Kentucky's surcharge row is written on its line after the rate: the surcharge rate stays.
        EXPECT_EQ(t.book.GetTextRC(4, 3), "Surcharge");
        EXPECT_DOUBLE_EQ(t.book.GetNumberRC(4, 8), 0.102);
        EXPECT_EQ(t.book.GetTextRC(5, 3), "");
    }
}

// A form's own jurisdiction's rows without distance or fuel get a line only on forms that list all states.
TEST_P(TaxScheduleTest, AJurisdictionWithoutFiguresIsListedOnlyWhenTheFormListsAllStates) {
    AddReturnQuarter();
    AddRate(2026, 1, "AL", "D", 0.29);
    auto calcs = Computed();
    const std::vector<std::string> driven = {"IL", "IN", "KY", "KY", "MD", "MI", "NJ", "NY",
                                             "OH", "ON", "PA", "QC", "TN", "VA", "VA", "WV"};
    for (bool allStates : {false, true}) {
        SCOPED_TRACE(allStates);
        SmallTemplate t;
        TaxForm form;
        form.FormID = "arifta01";
        form.StatesInAlpha = true;
        form.AllStates = allStates;
        TaxFormFill fill(*calcs, form, "", false);
        TaxSchedule schedule(t.book, *calcs, form, "", false, fill);
        BookFormSheet sheet(t.book);
        fill.FillSchedule = [&](std::string_view j) { schedule.FillSchedule(j); };
        ASSERT_TRUE(fill.Fill(sheet, "AR"));
        std::vector<std::string> codes = driven;
        if (allStates)
            codes.insert(codes.begin(), "AL");
        EXPECT_EQ(Codes(t.book, 3), codes);
    }
}

// A template whose first two lines lie two rows apart: the template's own list reads every second row, and the
// generated list keeps one row between the base's own line and the others.
TEST_P(TaxScheduleTest, LinesTwoRowsApartKeepTheirSpacing) {
    AddReturnQuarter();
    auto calcs = Computed();
    const auto make = [](platform::ss::Book& book, const std::string& first) {
        book.SetMaxRow(60);
        book.SetMaxCol(12);
        const char* names[] = {"Jurisdiction", "FuelType", "StateDist"};
        for (int col = 1; col <= 3; ++col)
            book.SetDefinedName(names[col - 1], "$" + std::string(1, static_cast<char>('A' + col - 1)) + "$3");
        book.SetDefinedName("Jurisdiction1", "$A$3");
        book.SetDefinedName("Jurisdiction2", "$A$5");
        book.SetTextRC(3, 1, first);
        book.SetTextRC(4, 1, "between");
        book.SetTextRC(6, 1, "BELOW");
    };
    TaxForm form;
    form.FormID = "nyifta01";
    {
        SCOPED_TRACE("generated list");
        platform::ss::Book book;
        make(book, "");
        TaxFormFill fill(*calcs, form, "", false);
        TaxSchedule schedule(book, *calcs, form, "", false, fill);
        BookFormSheet sheet(book);
        fill.FillSchedule = [&](std::string_view j) { schedule.FillSchedule(j); };
        ASSERT_TRUE(fill.Fill(sheet, "NY"));
        EXPECT_EQ(book.GetTextRC(3, 1), "NY");
        EXPECT_EQ(book.GetTextRC(4, 1), "between");
        EXPECT_EQ(Codes(book, 5), (std::vector<std::string>{"IL", "IN", "KY", "KY", "MD", "MI", "NJ", "OH", "ON",
                                                            "PA", "QC", "TN", "VA", "VA", "WV"}));
        EXPECT_EQ(book.GetTextRC(21, 1), "BELOW");
    }
    {
        SCOPED_TRACE("template's list");
        platform::ss::Book book;
        make(book, "IN");
        book.SetTextRC(5, 1, "OH");
        TaxFormFill fill(*calcs, form, "", false);
        TaxSchedule schedule(book, *calcs, form, "", false, fill);
        BookFormSheet sheet(book);
        fill.FillSchedule = [&](std::string_view j) { schedule.FillSchedule(j); };
        ASSERT_TRUE(fill.Fill(sheet, "AR"));
        EXPECT_DOUBLE_EQ(book.GetNumberRC(3, 3), 600);
        EXPECT_EQ(book.GetTextRC(4, 1), "between");  // not a code: left as it is
        EXPECT_EQ(book.GetTextRC(4, 3), "");
        EXPECT_DOUBLE_EQ(book.GetNumberRC(5, 3), 1000);
        EXPECT_EQ(book.GetTextRC(6, 1), "BELOW");
    }
}

// A template whose schedule names cannot place the lines gets no schedule; the sheet's end-of-recalculation
// notices are on again afterwards.
TEST_P(TaxScheduleTest, ASchedulelessTemplateBuildsNothing) {
    AddReturnQuarter();
    auto calcs = Computed();
    struct Case {
        const char* what;
        const char* second;     // the reference of "Jurisdiction2", "" for none
        bool jurisdictionName;  // the template names the line's "Jurisdiction" column
    } cases[] = {{"both first lines in one cell", "$A$3", true},
                 {"no second line", "", true},
                 {"no jurisdiction column", "$A$4", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        platform::ss::Book book;
        book.SetMaxRow(20);
        book.SetMaxCol(5);
        if (c.jurisdictionName)
            book.SetDefinedName("Jurisdiction", "$A$3");
        book.SetDefinedName("StateDist", "$C$3");
        book.SetDefinedName("Jurisdiction1", "$A$3");
        if (*c.second)
            book.SetDefinedName("Jurisdiction2", c.second);
        book.SetTextRC(4, 1, "BELOW");
        TaxForm form;
        form.FormID = "nyifta01";
        TaxFormFill fill(*calcs, form, "", false);
        TaxSchedule schedule(book, *calcs, form, "", false, fill);
        BookFormSheet sheet(book);
        fill.FillSchedule = [&](std::string_view j) { schedule.FillSchedule(j); };
        ASSERT_TRUE(fill.Fill(sheet, "NY"));
        EXPECT_EQ(book.GetTextRC(3, 1), "");
        EXPECT_EQ(book.GetTextRC(4, 1), "BELOW");
        EXPECT_EQ(book.GetMaxRow(), 20);
        EXPECT_FALSE(fill.HasData());
        EXPECT_TRUE(book.FireEventOn(platform::ss::kEventEndRecalc));
    }
}

TEST_P(TaxScheduleTest, FormsWithPagesOfTheirOwn) {
    AddTwoFuelQuarter();
    auto calcs = Computed();
    struct Case {
        const char* j;
        const char* formID;
    } cases[] = {{"QC", "qcifta01"}, {"NY", "nyifta02"}, {"TX", "txifta01"}, {"FL", "flifta01"}, {"UT", "utifta01"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.formID);
        // New York's and Florida's forms start their schedules lower, under the headings in rows 17 to 20.
        const bool low = std::string(c.j) == "NY" || std::string(c.j) == "FL";
        SmallTemplate t("", low ? 21 : 3);
        for (int row = 17; low && row <= 20; ++row)
            t.book.SetTextRC(row, 1, "Heading " + std::to_string(row));
        // Florida's totals of all pages, above the schedule.
        const char* flTotals[] = {"SubTotalNetDist", "SubTotalCalcFuel", "SubTotalFuel", "SubTotalNetFuel",
                                  "SubTotalTaxDue", "GrandTotalDue"};
        for (int i = 0; std::string(c.j) == "FL" && i < 6; ++i)
            t.book.SetDefinedName(flTotals[i], "$L$" + std::to_string(i + 1));
        TaxForm form;
        form.FormID = c.formID;
        form.StatesInAlpha = true;
        TaxFormFill fill(*calcs, form, "", false);
        TaxSchedule schedule(t.book, *calcs, form, "", false, fill);
        BookFormSheet sheet(t.book);
        fill.FillSchedule = [&](std::string_view j) { schedule.FillSchedule(j); };
        ASSERT_TRUE(fill.Fill(sheet, c.j));
        platform::ss::Book& book = t.book;
        const std::string j = c.j;
        if (j == "QC") {
            // The header after the 14th line, the next after 29 more.
            const std::vector<int> headers = RowsWith(book, "IFTA Number:");
            ASSERT_EQ(headers.size(), 1u);
            EXPECT_EQ(headers[0], 3 + 14 + 2);
            EXPECT_EQ(book.GetTextRC(headers[0], 4), "Name:");
            EXPECT_EQ(book.NextRowPageBreak(1), headers[0] - 1);
            EXPECT_EQ(book.GetTextRC(headers[0] + 1, 4), "Acme Freight");
        } else if (j == "NY") {
            // 18 lines on the first page (rows 21 to 38 once the model line is gone), the first page's nine
            // rows, then the headings copied onto the continuation page, its 14 lines and their subtotal.
            EXPECT_EQ(Codes(book, 21).size(), 18u);
            EXPECT_EQ(book.GetTextRC(39, 1), "");
            EXPECT_EQ(book.GetTextRC(40, 1), "BELOW");
            EXPECT_EQ(book.NextRowPageBreak(1), 48);
            EXPECT_EQ(book.GetTextRC(48, 1), "Heading 17");
            EXPECT_EQ(book.GetTextRC(51, 1), "Heading 20");
            EXPECT_EQ(Codes(book, 52).size(), 14u);
            // The page starts at its headings (text, which sums leave out).
            EXPECT_EQ(book.GetFormulaRC(66, 3), "SUM(C48:C65)");
            // The continuation's sums in the first page's rows, and their total.
            EXPECT_EQ(book.GetFormulaRC(41, 4), "SUM(D48:D65)");
            EXPECT_EQ(book.GetFormulaRC(42, 4), "SUM(D40:D41)");
            EXPECT_EQ(book.GetFormulaRC(41, 18), "SUM(R48:R65)");
        } else if (j == "TX") {
            const std::vector<int> page = RowsWith(book, "PAGE");
            ASSERT_EQ(page.size(), 1u);
            EXPECT_EQ(page[0], 3 + 18);
            EXPECT_EQ(book.GetTextRC(page[0], 3), "TOTALS");
            EXPECT_EQ(book.GetTextRC(page[0] + 1, 1), "Quorv (R)");
            EXPECT_EQ(book.NextRowPageBreak(1), page[0] + 1);
            EXPECT_EQ(RowsWith(book, "TOTALS").size(), 1u);
            EXPECT_EQ(book.GetFormulaRC(page[0], 9), "SUM(I3:I20)");
        } else if (j == "FL") {
            // A "TOTALS" and a "SUBTOTALS" line after every 10 lines; the later pages' sums add to the earlier.
            const std::vector<int> sums = RowsWith(book, "SUBTOTALS");
            ASSERT_EQ(sums.size(), 4u);
            EXPECT_EQ(sums[0], 21 + 10 + 1);
            EXPECT_EQ(book.GetTextRC(sums[0] - 1, 1), "TOTALS");
            EXPECT_EQ(book.GetFormulaRC(sums[0], 2), "SUM(B21:B30)");
            EXPECT_EQ(book.GetFormulaRC(sums[1], 2), "SUM(B21:B30)+SUM(B33:B42)");
            EXPECT_EQ(book.NextRowPageBreak(1), sums[0] + 1);
            EXPECT_EQ(sheet.Formula("SubTotalDist"), book.GetFormulaRC(sums.back(), 2));
            EXPECT_EQ(sheet.Formula("GrandTotalDue"), book.GetFormulaRC(sums.back(), 10));
        } else {
            // Utah: a page break after the 44th row past the lines.
            EXPECT_EQ(book.NextRowPageBreak(1), 32 + 44);
        }
        EXPECT_EQ(RowsWith(book, "BELOW").size(), 1u);
    }
}

TEST_P(TaxScheduleTest, NewMexicoListsItsWeightClassesWithDistance) {
    AddReturnQuarter();
    auto calcs = Computed();
    calcs->WDRateList = {{26001, 28000, 0.0122}, {28001, 30000, 0.0135}, {30001, 32000, 0.0149}};
    calcs->WDRateList[0].TaxedDist = 1200.4;
    calcs->WDRateList[2].TaxedDist = 800.6;
    calcs->WDJurisdiction = "NM";
    platform::ss::Book book;
    book.SetMaxRow(20);
    book.SetMaxCol(5);
    book.SetTextRC(2, 1, "Weight class");
    book.SetDefinedName("WeightClass", "$A$2");
    book.SetDefinedName("StateDist", "$C$2");
    book.SetDefinedName("TaxRate", "$D$2");
    book.SetFormulaRC(3, 5, "ROUND(C3*D3,2)");
    book.SetTextRC(4, 1, "Total");
    TaxForm form;
    form.FormID = "nmstat01";
    TaxFormFill fill(*calcs, form, "", false);
    TaxSchedule schedule(book, *calcs, form, "", false, fill);
    BookFormSheet sheet(book);
    fill.FillWeightClasses = [&] { schedule.FillWeightClasses(); };
    ASSERT_TRUE(fill.Fill(sheet, "NM"));
    EXPECT_DOUBLE_EQ(book.GetNumberRC(3, 1), 26001);
    EXPECT_DOUBLE_EQ(book.GetNumberRC(3, 3), 1200);
    EXPECT_DOUBLE_EQ(book.GetNumberRC(3, 4), 0.0122);
    EXPECT_DOUBLE_EQ(book.GetNumberRC(3, 5), 14.64);
    EXPECT_DOUBLE_EQ(book.GetNumberRC(4, 1), 30001);
    EXPECT_DOUBLE_EQ(book.GetNumberRC(4, 3), 801);
    EXPECT_EQ(book.GetTextRC(5, 1), "Total");
    EXPECT_TRUE(fill.HasData());
}

// One line's cells by the form's and the line's jurisdiction.
TEST_P(TaxScheduleTest, ALineFollowsTheRulesOfItsFormAndJurisdiction) {
    AddReturnQuarter();
    auto calcs = Computed();
    ScheduleLineData data{"D", 10, 490, 450, 20, 60};
    struct Case {
        const char* form;
        const char* line;
        double rate;
        bool surcharge;
        int number;
        std::vector<std::string> texts; // Jurisdiction, StateDist, StateNetDist, StateCalcFuel, StateFuel,
                                        // StateNetFuel, TaxRate as the sheet shows them ("" when not written)
    } cases[] = {
        {"WA", "OR", 0, false, 0, {"OR", "500", "0", "0", "80", "0", ""}},
        {"TN", "OR", 0, false, 0, {"OR", "500", "450", "", "80", "", ""}},
        {"NY", "OR", 0, false, 0, {"OR", "500", "0", "0", "0", "0", ""}},
        {"IN", "OR", 0, false, 0, {"OR", "500", "450", "", "80", "", ""}},
        {"IA", "KY", 0.102, true, 0, {"KZ", "", "0", "84", "0", "84", "$.102"}},
        {"IA", "GA", 0.1, true, 0, {"GA", "", "0", "", "0", "", "$.10"}},
        {"CO", "KY", 0.102, true, 0, {"KY2", "500", "0", "84", "0", "84", "$.102"}},
        {"KS", "KY", 0.102, true, 0, {"KY", "Surcharge", "0", "84", "0", "0", "$.102"}},
        {"MO", "MX", 0, false, 0, {"", "", "", "", "", "", ""}},
        {"MO", "MX", 0, false, 1, {"MX", "500", "450", "", "80", "", ""}},
        {"MO", "KY", 0.246, false, 0, {"KY", "500", "450", "", "80", "", "$.2460"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.form) + " " + c.line);
        SmallTemplate t;
        TaxForm form;
        form.FormID = "xxifta01";
        TaxFormFill fill(*calcs, form, "", false);
        BookFormSheet sheet(t.book);
        fill.Fill(sheet, c.form); // the averages: 5.37 miles per gallon of diesel
        TaxSchedule schedule(t.book, *calcs, form, "", false, fill);
        ASSERT_TRUE(schedule.LocateScheduleColumns());
        const ScheduleRate rate{{c.rate, 0, c.surcharge}, 0};
        schedule.WriteScheduleRow(3, c.line, &data, c.rate == 0 ? nullptr : &rate, c.form, c.number);
        std::vector<std::string> texts;
        for (int col : {1, 3, 4, 5, 6, 7, 8})
            texts.push_back(t.book.GetTextRC(3, col));
        EXPECT_EQ(texts, c.texts);
    }
}

// The codes of a line: the fuel-type code of the forms that spell it their own way, the caller's number on
// Pennsylvania's, the rate's format per form, the state and rate codes of a line without a rate (Oklahoma, Kansas,
// a form kept for gasohol or natural gas, any other), Oregon's line without a rate on British Columbia's and
// Alberta's forms, Arizona's line at its 2-cent rate without net gallons when its miles need no more fuel than
// was bought, and the whole gallons bought in bulk and at the pump.
TEST_P(TaxScheduleTest, ALinesCodesRatesAndGallonsFollowItsForm) {
    AddReturnQuarter();
    auto calcs = Computed();
    struct Case {
        const char* form;
        const char* line;
        const char* fuel;          // the line's fuel type
        const char* formFuel;      // the fuel type of a form kept per fuel type, "" for none
        double rate;               // 0: the line has no rate
        std::vector<std::string> texts;  // FuelType, StateNetFuel, TaxRate, TaxDue (the template's formula
                                         // unless written), RateCode, StateCode, NumberJurisdiction,
                                         // StateBulkFuel, StateDirectFuel; an entry " 0" reads as the number
    } cases[] = {
        {"VA", "TX", "NG", "", 0.2, {"CNG-CN", "", "$.20", "0", "", "", "", "21", "59"}},
        {"VA", "TX", "E85", "", 0.2, {"DI", "", "$.20", "0", "", "", "", "21", "59"}},
        {"WI", "TX", "NG", "", 0.2, {"NG", "", "$.20", "0", "", "", "", "21", "59"}},
        {"WV", "TX", "P", "", 0.2, {"LP", "", "$.20", "0", "", "", "", "21", "59"}},
        {"WV", "TX", "G", "", 0.2, {"GA", "", "$.20", "0", "", "", "", "21", "59"}},
        {"OH", "TX", "P", "", 0.2, {"P", "", "$.20", "0", "", "", "", "21", "59"}},
        {"PA", "TX", "D", "", 0.2, {"D", "", "$.20", "0", "", "", "7", "21", "59"}},
        {"IL", "TX", "D", "", 0.246, {"D", "", ".2460", "0", "", "", "", "21", "59"}},
        {"MI", "TX", "D", "", 0.246, {"D", "", ".246", "0", "", "", "", "21", "59"}},
        {"OK", "TX", "D", "", 0, {"D", "", "", "0", "", "38", "", "21", "59"}},
        {"KS", "TX", "NG", "NG", 0, {"NG", "", "", "0", "050", "36", "", "21", "59"}},
        {"MO", "TX", "GH", "GH", 0, {"GH", "", "", "0", "050", "", "", "21", "59"}},
        {"KS", "TX", "D", "", 0, {"D", "", "", "0", "062", "36", "", "21", "59"}},
        {"WA", "TX", "D", "", 0, {"D", "", "", "0", "062", "", "", "21", "59"}},
        {"BC", "OR", "D", "", 0, {"D", "", "$.00", "0", "", "", "", "21", "59"}},
        {"AB", "OR", "D", "", 0, {"D", "0", "N/A", "0.00", "062", "", "", "21", "59"}},
        {"AZ", "AZ", "D", "", 0.02, {"D", "0", "$.02", "0", "", "", "", "21", "59"}},
        {"AZ", "AZ", "D", "", 0.26, {"D", "", "$.26", "0", "", "", "", "21", "59"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.form) + " " + c.line + " " + c.fuel);
        SmallTemplate t;
        t.book.SetMaxCol(16);
        const char* more[] = {"RateCode", "StateCode", "NumberJurisdiction", "StateBulkFuel", "StateDirectFuel"};
        for (int i = 0; i < 5; ++i)
            t.book.SetDefinedName(more[i], "$" + std::string(1, static_cast<char>('L' + i)) + "$3");
        TaxForm form;
        form.FormID = "xxifta01";
        form.FuelSeparated = *c.formFuel != '\0';
        TaxFormFill fill(*calcs, form, "", false);
        BookFormSheet sheet(t.book);
        fill.Fill(sheet, c.form);  // the averages: 5.37 miles per gallon of diesel
        TaxSchedule schedule(t.book, *calcs, form, c.formFuel, false, fill);
        ASSERT_TRUE(schedule.LocateScheduleColumns());
        // 450 taxable miles need 84 gallons at 5.37; 20.5 + 59.4 bought.
        ScheduleLineData data{c.fuel, 10, 490, 450, 20.5, 59.4};
        const ScheduleRate rate{{c.rate, 0, false}, 0};
        schedule.WriteScheduleRow(3, c.line, &data, c.rate == 0 ? nullptr : &rate, c.form, 7);
        std::vector<std::string> texts;
        for (int col : {2, 7, 8, 9, 12, 13, 14, 15, 16})
            texts.push_back(t.book.GetTextRC(3, col));
        EXPECT_EQ(texts, c.texts);
    }
}

// Forms of Canadian jurisdictions show kilometres, litres and Canadian dollars a litre; a form "QC" names the
// jurisdiction beside its code, and Kansas writes its rate codes with five digits.
TEST_P(TaxScheduleTest, MetricFormsAndCodes) {
    AddReturnQuarter();
    Exec("delete from ConversionRates");
    Exec("insert into ConversionRates (Year, Quarter, Rate) values (2026, 1, 1.25)");
    auto calcs = Computed();
    ScheduleLineData data{"D", 0, 100, 100, 10, 0};
    SmallTemplate t;
    t.book.SetMaxCol(14);
    t.book.SetDefinedName("Jurisdiction", "$B$3");
    t.book.SetDefinedName("FuelType", "$M$3");
    t.book.SetDefinedName("RateCode", "$L$3");
    t.book.SetDefinedName("StateBulkFuel", "$N$3");
    TaxForm form;
    form.FormID = "qcifta01";
    TaxFormFill fill(*calcs, form, "", true);
    TaxSchedule schedule(t.book, *calcs, form, "", true, fill);
    ASSERT_TRUE(schedule.LocateScheduleColumns());
    const ScheduleRate wisconsin{{0.275, 0, false}, 0};
    schedule.WriteScheduleRow(3, "WI", &data, &wisconsin, "QC", 0);
    EXPECT_EQ(t.book.GetTextRC(3, 1), "Wisconsin");
    EXPECT_EQ(t.book.GetTextRC(3, 2), "WI");
    EXPECT_DOUBLE_EQ(t.book.GetNumberRC(3, 3), 161); // 100 miles
    EXPECT_DOUBLE_EQ(t.book.GetNumberRC(3, 6), 38);  // 10 gallons
    EXPECT_DOUBLE_EQ(t.book.GetNumberRC(3, 14), 38); // all of them bulk
    EXPECT_DOUBLE_EQ(t.book.GetNumberRC(3, 8), 0.1011);
    const ScheduleRate ohio{{0.47, 123, false}, 0};
    schedule.WriteScheduleRow(4, "OH", &data, &ohio, "QC", 0);
    // US$ 0.47 a gallon is 0.1242 a litre (0.47 / 3.785, to four places), at the quarter's rate of 1.25 0.0994.
    EXPECT_DOUBLE_EQ(t.book.GetNumberRC(4, 8), 0.0994);
    EXPECT_EQ(t.book.GetTextRC(4, 12), "123");
    schedule.WriteScheduleRow(5, "OH", &data, &ohio, "KS", 0);
    EXPECT_EQ(t.book.GetTextRC(5, 12), "00123");
    // Quebec's own line on its form adds its bulk and its retail litres each made whole: 10.7 gallons are 40.504
    // litres, so 41 + 41, where the 21.4 gallons together would be 81.
    const ScheduleLineData quebecFuel{"D", 0, 100, 100, 10.7, 10.7};
    const ScheduleRate quebec{{0.202, 0, false}, 0};
    schedule.WriteScheduleRow(6, "QC", &quebecFuel, &quebec, "QC", 0);
    EXPECT_DOUBLE_EQ(t.book.GetNumberRC(6, 6), 82);
}


// A U.S. rate on a Canadian form is the one the IFTA rate matrix of the quarter prints in C$ a litre: US$ a gallon
// over 3.785 to four places, then over the quarter's US$ value of a Canadian dollar to four places (1Q2026:
// 0.7265). Indiana's 0.2219 and New Hampshire's 0.0808 are a ten-thousandth lower when rounded only once.
TEST_P(TaxScheduleTest, UnitedStatesRatesInCanadianDollarsALitreAsTheMatrixPrintsThem) {
    AddReturnQuarter();
    auto calcs = Computed();
    ScheduleLineData data{"D", 0, 100, 100, 10, 0};
    SmallTemplate t;
    t.book.SetMaxCol(14);
    TaxForm form;
    form.FormID = "onifta01";
    TaxFormFill fill(*calcs, form, "", true);
    TaxSchedule schedule(t.book, *calcs, form, "", true, fill);
    ASSERT_TRUE(schedule.LocateScheduleColumns());
    const struct {
        const char* jurisdiction;
        double usdPerGallon, cadPerLitre;
    } rows[] = {{"OH", 0.47, 0.1710}, {"IN", 0.61, 0.2219}, {"NH", 0.222, 0.0808}, {"PA", 0.741, 0.2695},
                {"AZ", 0.26, 0.0946}, {"FL", 0.4027, 0.1465}};
    int row = 3;
    for (const auto& r : rows) {
        const ScheduleRate rate{{r.usdPerGallon, 0, false}, 0};
        schedule.WriteScheduleRow(row, r.jurisdiction, &data, &rate, "ON", 0);
        EXPECT_DOUBLE_EQ(t.book.GetNumberRC(row, 8), r.cadPerLitre) << r.jurisdiction;
        ++row;
    }
}

DERVANE_DB_TEST_SUITE(TaxScheduleTest);

} // namespace
