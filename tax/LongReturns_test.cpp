// A quarter that fills more lines than a return's page holds: three units of three fuel types (diesel, gasoline, natural gas) through every
// member jurisdiction, fuel bought in a few of them, on the shipped rates (Kentucky's and Virginia's surcharges,
// the provinces). Each form lists every jurisdiction and fuel type on exactly one line (and its surcharge on one
// more), whatever page it falls on, and its page subtotals, its totals and its return's tax are those of its
// lines and of the exact computation.
#include "tax/IftaReturn.h"
#include "tax/TaxTemplatesFixture.h"

#include "foundation/db/DB_Query.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <sstream>
#include <set>
#include <string>
#include <tuple>
#include <vector>

using taxtest::Leg;
using taxtest::Stop;
using taxtest::Unit;

namespace {

using taxtest::TaxTemplatesTest;

class LongReturnsTest : public TaxTemplatesTest {
protected:
    // Every member but the old codes, in abbreviation order.
    std::vector<std::string> Members() {
        std::vector<std::string> members;
        for (const std::string& row : Rows("Jurisdictions", "Abbreviation",
                                           "TaxMember = 'IFTA' and Abbreviation <> 'PQ' and Abbreviation <> 'NF'",
                                           "Abbreviation"))
            members.push_back(row);
        return members;
    }
    // Diesel, gasoline and natural-gas units each through every member, miles varying by jurisdiction; fuel bought in
    // a few, so that those lines are credits.
    void AddLongQuarter(const char* base) {
        AddCompany("Acme Freight", "Anywhere", base);
        const struct {
            const char *unit, *fuel;
            double gallons;
        } units[] = {{"D1", "Diesel", 1900}, {"G1", "Gasoline", 1500}, {"N1", "Natural Gas", 1700}};
        const std::vector<std::string> members = Members();
        ASSERT_GE(members.size(), 55u);
        for (const auto& u : units) {
            AddUnit({.id = u.unit, .fuel = u.fuel});
            AddTrip(u.unit, u.unit);
            for (size_t i = 0; i < members.size(); ++i)
                AddLeg({.trip = u.unit, .jurisdiction = members[i], .date = "2026-02-02",
                        .nonToll = 100.0 + 13.0 * static_cast<double>(i % 11)});
            for (const char* where : {"IL", "ON", "KY", "TX"})
                AddStop({.trip = u.unit, .jurisdiction = where, .date = "2026-02-03", .gallons = u.gallons / 4});
        }
    }
};

struct Seen {
    int lines = 0;
    int surcharges = 0;
    double tax = 0;  // the line's and its surcharge line's
};

struct Scan {
    std::map<std::pair<std::string, std::string>, Seen> lines;  // (jurisdiction, fuel type)
    double tax = 0;             // every line's tax, surcharge lines included
    double pageSubtotalTax = 0;  // the "Page subtotal" lines' tax
    int pageSubtotals = 0;
};

// Every line of the filled form between the first row and the last: jurisdiction codes of the members in the
// jurisdiction column.
Scan ScanLines(platform::ss::Book& book, int jc, int fc, int dist, int tax, const std::set<std::string>& members) {
    Scan scan;
    const int last = book.GetMaxRow();
    for (int row = 1; row <= last; ++row) {
        const std::string code = book.GetTextRC(row, jc);
        if (code == "Page subtotal") {
            ++scan.pageSubtotals;
            scan.pageSubtotalTax += book.GetNumberRC(row, tax);
            continue;
        }
        if (!members.count(code)) continue;
        const std::string miles = book.GetTextRC(row, dist);
        Seen& seen = scan.lines[{code, fc ? book.GetTextRC(row, fc) : std::string()}];
        if (miles == "Surcharge" || miles == "XXXXXX")  // Texas marks a surcharge line so
            ++seen.surcharges;
        else
            ++seen.lines;
        seen.tax += book.GetNumberRC(row, tax);
        scan.tax += book.GetNumberRC(row, tax);
    }
    return scan;
}

// U.S. bases, each schedule paged its own way: the template's own pages of 30 lines (Illinois), a continuation
// page (California, Kentucky, New Jersey's total due only), page subtotals (Texas, Indiana), the members and the
// jurisdictions outside the agreement in one alphabetical list (Tennessee), and a form kept per fuel type.
TEST_P(LongReturnsTest, EveryJurisdictionAndFuelTypeIsOnOneLineOfALongReturn) {
    AddLongQuarter("IL");
    auto calcs = Quarter();
    std::vector<IftaFuelSummary> fuels;
    std::vector<IftaLineInput> inputs;
    CollectIftaInputs(*calcs, fuels, inputs);
    const IftaReturnFigures exact = ComputeIftaReturn(fuels, inputs, 0, 7500);
    ASSERT_GT(exact.lines.size(), 150u);
    std::set<std::string> members;
    for (const std::string& m : Members()) members.insert(m);

    struct Case {
        const char *form, *jurisdiction, *fuel;
    } const cases[] = {{"ilifta01", "IL", ""},  {"caifta02", "CA", ""}, {"kyifta02", "KY", ""},
                       {"njifta02", "NJ", ""},  {"txifta01", "TX", ""}, {"inifta01", "IN", ""},
                       {"tnifta01", "TN", ""},  {"ilifta01", "IL", "G"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.form) + " " + c.fuel);
        DV_TaxFormWindow window(c.jurisdiction, Form(c.form, c.form), c.fuel);
        ASSERT_TRUE(window.OpenTemplate(TAXFORM_DIR));
        platform::ss::Book& book = *window.GetBook();
        const int jc = ColumnOf(book, "Jurisdiction"), fc = ColumnOf(book, "FuelType"),
                  dist = ColumnOf(book, "StateDist"), tax = ColumnOf(book, "TaxDue");
        ASSERT_TRUE(jc && dist && tax);
        ASSERT_EQ(window.FillForm(calcs), 1);
        BookFormSheet sheet(book);
        taxtest::FiledOnTheDueDate(sheet);
        const Scan scan = ScanLines(book, jc, fc, dist, tax, members);

        // The exact lines of the form's fuel type (all of them on a form of every fuel type).
        std::map<std::pair<std::string, std::string>, const IftaLine*> expected;
        int64_t cents = 0;
        for (const IftaLine& line : exact.lines) {
            if (*c.fuel && line.input.fuelType != c.fuel) continue;
            // Oregon's line is listed without a rate; a fuel type without one elsewhere has no line.
            if (line.input.rate == 0 && line.input.surchargeRate == 0 && line.input.jurisdiction != "OR") continue;
            expected[{line.input.jurisdiction, fc ? line.input.fuelType : std::string()}] = &line;
            cents += line.taxCents + line.surchargeCents;
        }
        for (const auto& [key, line] : expected) {
            SCOPED_TRACE(key.first + " " + key.second);
            const auto found = scan.lines.find(key);
            ASSERT_NE(found, scan.lines.end());
            if (fc) {
                EXPECT_EQ(std::llround(found->second.tax * 100), line->taxCents + line->surchargeCents);
                EXPECT_EQ(found->second.lines, 1);
                EXPECT_EQ(found->second.surcharges, line->surchargeCents != 0 ? 1 : 0);
            }
        }
        for (const auto& [key, seen] : scan.lines)
            EXPECT_TRUE(expected.count(key)) << key.first << " " << key.second;
        EXPECT_EQ(std::llround(scan.tax * 100), cents);
        EXPECT_EQ(std::llround(sheet.Number("ReturnTax") * 100), cents);
        if (scan.pageSubtotals > 0) {
            EXPECT_GE(scan.pageSubtotals, 2);
            EXPECT_EQ(std::llround(scan.pageSubtotalTax * 100), cents);
        }
        if (!fc || std::string(c.form) != "ilifta01" || *c.fuel) continue;

        // The printed form carries every page and every line: each jurisdiction and fuel type starts as many
        // printed lines as the form has (its line and its surcharge line), and each page subtotal is printed.
        const std::string pdf = (Database().Folder() / "long-return.pdf").string();
        ASSERT_TRUE(window.PrintToPdf(pdf));
        FILE* pipe = ::popen(("pdftotext -layout '" + pdf + "' -").c_str(), "r");
        ASSERT_NE(pipe, nullptr);
        std::string text;
        char buffer[4096];
        for (size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) text.append(buffer, n);
        ::pclose(pipe);
        std::map<std::pair<std::string, std::string>, int> printed;
        int printedSubtotals = 0, pages = 1;
        std::istringstream lines(text);
        for (std::string row; std::getline(lines, row);) {
            pages += static_cast<int>(std::count(row.begin(), row.end(), '\f'));
            std::istringstream words(row);
            std::string code, fuel;
            words >> code >> fuel;
            if (!code.empty() && code.front() == '\f') code.erase(0, 1);
            if (code == "Page" && fuel == "subtotal") ++printedSubtotals;
            if (members.count(code)) ++printed[{code, fuel}];
        }
        for (const auto& [key, seen] : scan.lines)
            EXPECT_EQ(printed[key], seen.lines + seen.surcharges) << key.first << " " << key.second;
        EXPECT_EQ(printedSubtotals, scan.pageSubtotals);
        EXPECT_GT(pages, scan.pageSubtotals);
    }
}

// Canadian bases, in kilometres, litres and C$: the template's own pages of 30 lines (Ontario) and Quebec's page
// headers. Each member and fuel type with a rate is on one line, and the return's tax is that of its lines.
TEST_P(LongReturnsTest, ACanadianBasesLongReturnListsEveryJurisdictionOnce) {
    AddLongQuarter("ON");
    auto calcs = std::make_shared<DV_TaxCalcs>(1, 2026, false);
    calcs->ReadBusinessData();
    ASSERT_TRUE(calcs->Compute());
    std::vector<IftaFuelSummary> fuels;
    std::vector<IftaLineInput> inputs;
    CollectIftaInputs(*calcs, fuels, inputs);
    std::set<std::string> members;
    for (const std::string& m : Members()) members.insert(m);
    for (const auto& [form, jurisdiction] : {std::pair{"onifta01", "ON"}, std::pair{"qcifta05", "QC"}}) {
        SCOPED_TRACE(form);
        DV_TaxFormWindow window(jurisdiction, Form(form, form), "");
        ASSERT_TRUE(window.OpenTemplate(TAXFORM_DIR));
        platform::ss::Book& book = *window.GetBook();
        const int jc = ColumnOf(book, "Jurisdiction"), fc = ColumnOf(book, "FuelType"),
                  dist = ColumnOf(book, "StateDist"), tax = ColumnOf(book, "TaxDue");
        ASSERT_TRUE(jc && fc && dist && tax);
        ASSERT_EQ(window.FillForm(calcs), 1);
        BookFormSheet sheet(book);
        taxtest::FiledOnTheDueDate(sheet);
        const Scan scan = ScanLines(book, jc, fc, dist, tax, members);
        size_t expected = 0;
        for (const IftaLineInput& line : inputs) {
            if (line.rate == 0 && line.surchargeRate == 0 && line.jurisdiction != "OR") continue;
            ++expected;
            SCOPED_TRACE(line.jurisdiction + " " + line.fuelType);
            const auto found = scan.lines.find({line.jurisdiction, line.fuelType});
            ASSERT_NE(found, scan.lines.end());
            EXPECT_EQ(found->second.lines, 1);
            EXPECT_EQ(found->second.surcharges, line.surchargeRate != 0 ? 1 : 0);
        }
        EXPECT_GT(expected, 150u);
        EXPECT_EQ(scan.lines.size(), expected);
        EXPECT_EQ(std::llround(sheet.Number("ReturnTax") * 100), std::llround(scan.tax * 100));
        if (scan.pageSubtotals > 0) {
            EXPECT_GE(scan.pageSubtotals, 2);
            EXPECT_EQ(std::llround(scan.pageSubtotalTax * 100), std::llround(scan.tax * 100));
        }
    }
}

}  // namespace

DERVANE_DB_TEST_SUITE(LongReturnsTest);
