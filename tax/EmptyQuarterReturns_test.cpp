// Quarters with nothing to report, filed from the real main window's Tax Forms on both engines: no trips at all,
// fuel bought but no miles driven, and miles driven only where they are not taxed. No figure divides by zero, no
// failure is told, and a return without figures says so rather than opening empty.
#include "tax/FleetReturnsFixture.h"

#include "shell/MainWinMDIChild.h"
#include "tax/BookFormSheet.h"
#include "tax/DV_TaxFormWindow.h"

#include <gmock/gmock.h>

#include <cmath>
#include <string>
#include <vector>

using taxtest::Leg;
using taxtest::Stop;
using taxtest::Unit;

namespace {

class EmptyQuarterTest : public taxtest::FleetReturnsTest {
protected:
    std::vector<std::string> OpenTitles() {
        std::vector<std::string> titles;
        for (MainWinMDIChild* child : windows_.MDIClient()->TaxFormChildren())
            titles.push_back(child->windowTitle().toStdString());
        return titles;
    }
    // Every number the open forms show is a number: no division by zero left an infinity or an error value.
    void ExpectOnlyFiniteFigures() {
        for (MainWinMDIChild* child : windows_.MDIClient()->TaxFormChildren()) {
            platform::ss::Book& book = *dynamic_cast<DV_TaxFormWindow*>(child->ClientWindow())->GetBook();
            for (int r = 1; r <= 120; ++r) {
                for (int c = 1; c <= 30; ++c) {
                    const std::string text = book.GetTextRC(r, c);
                    SCOPED_TRACE(child->windowTitle().toStdString() + " row " + std::to_string(r) + " column " +
                                 std::to_string(c));
                    EXPECT_TRUE(std::isfinite(book.GetNumberRC(r, c)));
                    EXPECT_THAT(text, ::testing::Not(::testing::AnyOf(::testing::StartsWith("#"),
                                                                      ::testing::HasSubstr("inf"),
                                                                      ::testing::HasSubstr("nan"))));
                }
            }
        }
    }
    void FileFuelWithoutTaxableMiles(double untaxedMiles, double milesPerGallon) {
        Company("KY");
        AddUnit({.id = "D1"});
        AddTrip("D1", "D1");
        if (untaxedMiles != 0)
            AddLeg({.trip = "D1", .jurisdiction = "KY", .date = "2026-02-02", .nonToll = untaxedMiles, .taxable = 'N'});
        AddStop({.trip = "D1", .jurisdiction = "KY", .date = "2026-02-02", .gallons = 80});
        OpenForms(0, "2026", {"KY"});
        EXPECT_TRUE(boxes.Shown().empty());
        platform::ss::Book* book = Form("Kentucky IFTA Quarterly Fuel Tax Return");
        ASSERT_NE(book, nullptr);
        BookFormSheet sheet(*book);
        taxtest::FiledOnTheDueDate(sheet);
        EXPECT_DOUBLE_EQ(sheet.Number("FleetDist1"), untaxedMiles);
        EXPECT_DOUBLE_EQ(sheet.Number("FleetFuel1"), 80);
        EXPECT_DOUBLE_EQ(sheet.Number("AvgDPF1"), milesPerGallon);
        EXPECT_DOUBLE_EQ(sheet.Number("ReturnTax"), -17.60);
        EXPECT_DOUBLE_EQ(sheet.Number("ReturnTotal"), -17.60);
        ExpectOnlyFiniteFigures();
    }
};

TEST_P(EmptyQuarterTest, AQuarterWithoutTripsTellsEachReturnHasNoDataAndNothingFailed) {
    Company("KY");
    AddUnit({.id = "D1"});  // a unit that sat all quarter
    OpenForms(0, "2026", {"KY", "NM", "NY", "OR"});
    std::vector<std::string> told;
    for (const auto& box : boxes.Shown()) told.push_back(box.title + ": " + box.text);
    EXPECT_THAT(told, ::testing::ElementsAre(
                          "No Data On Form: The tax form Kentucky IFTA Quarterly Fuel Tax Return for Jurisdiction KY "
                          "has no data.",
                          "No Data On Form: The tax form New Mexico IFTA Quarterly Fuel Tax Return for Jurisdiction "
                          "NM has no data.",
                          "No Data On Form: The tax form New York IFTA Quarterly Fuel Tax Return for Jurisdiction NY "
                          "has no data.",
                          "No Data On Form: The tax form Oregon IFTA Quarterly Fuel Tax Return for Jurisdiction OR "
                          "has no data."));
    // Kentucky's and New York's weight-distance returns are kept with nothing due; no IFTA return is left open
    // empty.
    EXPECT_THAT(OpenTitles(), ::testing::UnorderedElementsAre("Kentucky Weight Distance Tax Return (KYU) for Acme, 2026",
                                                              "New York Highway Use Tax Return (MT-903) for Acme, 2026"));
    EXPECT_DOUBLE_EQ(BookFormSheet(*Form("Kentucky Weight Distance Tax Return (KYU)")).Number("TotalDue"), 0);
    BookFormSheet newYork(*Form("New York Highway Use Tax Return (MT-903)"));
    EXPECT_DOUBLE_EQ(newYork.Number("WDTaxDue1"), 0);
    EXPECT_DOUBLE_EQ(newYork.Number("StateDist1"), 0);
    EXPECT_DOUBLE_EQ(newYork.Number("TotalDue"), 0);
    ExpectOnlyFiniteFigures();
}

// Fuel bought in Kentucky with no taxable miles: no gallon is taxable, and the tax paid at the pump (80 gallons at
// Kentucky's 0.22 of the quarter) comes back as a credit. Without any miles the fleet's miles per gallon are 0.
TEST_P(EmptyQuarterTest, FuelWithoutMilesIsACreditAtNoMilesPerGallon) {
    FileFuelWithoutTaxableMiles(0, 0);
}

// Miles off the public roads count in the fleet's total miles and its miles per gallon, but tax nothing.
TEST_P(EmptyQuarterTest, FuelWithMilesOffThePublicRoadsOnlyIsACredit) {
    FileFuelWithoutTaxableMiles(500, 6.25);
}

// Miles in Ohio and no fuel at all: the notice tells the miles per gallon are undefined, and the returns show no
// taxable gallon and no tax rather than a division by zero.
TEST_P(EmptyQuarterTest, MilesWithoutAnyFuelTaxNothingAndDivideByNothing) {
    Company("KY");
    AddUnit({.id = "D1"});
    AddTrip("D1", "D1");
    AddLeg({.trip = "D1", .jurisdiction = "OH", .date = "2026-02-02", .nonToll = 500});
    OpenForms(0, "2026", {"KY", "OH"});
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_THAT(boxes.Shown().front().text, ::testing::StartsWith("Diesel: 500 miles in the quarter and no fuel"));
    for (const char* form : {"Kentucky IFTA Quarterly Fuel Tax Return", "Ohio IFTA Quarterly Fuel Tax Return"}) {
        SCOPED_TRACE(form);
        platform::ss::Book* book = Form(form);
        ASSERT_NE(book, nullptr);
        BookFormSheet sheet(*book);
        taxtest::FiledOnTheDueDate(sheet);
        EXPECT_DOUBLE_EQ(sheet.Number("FleetDist1"), 500);
        EXPECT_DOUBLE_EQ(sheet.Number("AvgDPF1"), 0);
        EXPECT_DOUBLE_EQ(sheet.Number("ReturnTax"), 0);
    }
    ExpectOnlyFiniteFigures();
}

DERVANE_DB_TEST_SUITE(EmptyQuarterTest);

}  // namespace
