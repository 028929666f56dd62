// The owner-operator report's owners and their jurisdictions on both engines: owners whose names differ only by
// case or by a blank, an owner left blank, an owner whose unit has no data in the quarter, a retired unit, and
// Quebec and Newfoundland driven under their old codes with the rates kept under today's codes alone.
#include "reports/OOReport.h"

#include "reports/ReportFixture.h"

#include "platform/os/MessageBox.h"
#include "platform/window/Application.h"

#include <cstdio>

#include <gtest/gtest.h>

using namespace reports::test;

namespace {

class OwnerOperatorOwnersTest : public testsupport::DbTest {
protected:
    static void SetUpTestSuite() { platform::Application::Ensure(); }
    void SetUp() override {
        DbTest::SetUp();
        if (IsSkipped()) return;
        // Quebec and Newfoundland have rates under QC and NL only, as the shipped rates keep them.
        Exec("insert into TaxRates (Year, Quarter, Jurisdiction, FuelAbbrev, Surcharge, TaxRate) values "
             "(2027, 2, 'OH', 'D', 'N', 0.40), (2027, 2, 'IN', 'D', 'N', 0.20), (2027, 2, 'QC', 'D', 'N', 0.50), "
             "(2027, 2, 'NL', 'D', 'N', 0.40)");
        SetQuarterOptions(*this, "OOR", 2, 2027, false);
    }
    // A unit of the owner with one trip "T" + its ID (when it has data).
    void Unit(const std::string& id, const std::string& owner, const char* active = "Y") {
        Exec("insert into Units (ID, Driver, ActiveUnit, FuelType, GWeight, CGWeight, AxleCount) values ('" + id +
             "', '" + owner + "', '" + active + "', 'Diesel', 80000, 80000, 5)");
        Exec("insert into Trips (Number, UnitID) values ('T" + id + "', '" + id + "')");
    }
    void Leg(const std::string& unit, int sequence, const char* state, double miles) {
        Exec("insert into TripLegs (TripNumber, LegSequence, Jurisdiction, EnterDate, TollMiles, NonTollMiles, "
             "Taxable, Loaded) values ('T" + unit + "', " + std::to_string(sequence) + ", '" + state +
             "', '2027-05-01 10:00:00', 0, " + std::to_string(miles) + ", 'Y', 'Y')");
    }
    // Taxable and tax-paid fuel.
    void Stop(const std::string& unit, int sequence, const char* state, double gallons) {
        Exec("insert into TripStops (TripNumber, StopSequence, Jurisdiction, StopDate, Gallons, Taxable, TaxPaid) "
             "values ('T" + unit + "', " + std::to_string(sequence) + ", '" + state + "', '2027-05-01 12:00:00', " +
             std::to_string(gallons) + ", 'Y', 'Y')");
    }
    // Ohio miles on fuel bought in Indiana: at the unit's own average all of it is used in Ohio (taxed at 0.40)
    // and all bought in Indiana (a credit at 0.20).
    void OhioOnIndianaFuel(const std::string& unit, double miles, double gallons) {
        Leg(unit, 1, "OH", miles);
        Stop(unit, 1, "IN", gallons);
    }
    std::vector<std::string> Generate(bool details) {
        boxes.Answer(details ? platform::BoxAnswer::Yes : platform::BoxAnswer::No);
        boxes.Answer(platform::BoxAnswer::No);  // no page per owner
        OOReport report(1, "OOR");
        report.Generate();
        EXPECT_TRUE(report.success);
        std::vector<std::string> rows;
        for (unsigned row = 0; row < report.GetRowCount(); ++row) rows.push_back(*report.GetRowText(row));
        return rows;
    }
};

// A row of loaded distance only (nothing unloaded, no mileage tax): taxable = loaded distance, fuel used, fuel
// bought, then the net fuel and the tax it gives.
std::string Row(const char* label, double miles, double used, double bought, double tax) {
    char text[256];
    std::snprintf(text, sizeof text, "%s\t%f\t%f\t%f\t%f\t%f\t%f\t%f\t%f\t%f", label, miles, miles, 0.0, used,
                  bought, used - bought, tax, 0.0, tax);
    return text;
}

std::string Heading(const char* owner, const char* unit, double miles, double gallons) {
    char text[256];
    std::snprintf(text, sizeof text, "Owner: %s \tUnit: %s \tTotal Miles\t%f\tTotal Gallons\t%f\tAverage MPG\t= %6.4f",
                  owner, unit, miles, gallons, miles / gallons);
    return text;
}

TEST_P(OwnerOperatorOwnersTest, OwnersDifferingByCaseOrABlankAreOwnersOfTheirOwn) {
    // Each unit's Ohio tax less its Indiana credit: 500 miles on 100 gallons is 40.00 - 20.00.
    Unit("A1", "");
    OhioOnIndianaFuel("A1", 500, 100);
    Unit("B1", "Cole");
    OhioOnIndianaFuel("B1", 500, 100);
    Unit("B2", "Cole");
    OhioOnIndianaFuel("B2", 1000, 100);
    Unit("C1", "Cole ");
    OhioOnIndianaFuel("C1", 500, 100);
    Unit("D1", "Bly");  // no legs or fuel: not shown
    Unit("E1", "cole", "N");  // retired, its quarter still reported
    OhioOnIndianaFuel("E1", 500, 100);
    const std::vector<std::string> expected{
        Heading("", "A1", 500, 100), Row("UNIT TOTAL", 500, 100, 100, 20), "", "Owner: ",
        Row("OWNER TOTAL", 500, 100, 100, 20), "",
        Heading("Cole", "B1", 500, 100), Row("UNIT TOTAL", 500, 100, 100, 20), "",
        Heading("Cole", "B2", 1000, 100), Row("UNIT TOTAL", 1000, 100, 100, 20), "", "Owner: Cole",
        Row("OWNER TOTAL", 1500, 200, 200, 40), "",
        Heading("Cole ", "C1", 500, 100), Row("UNIT TOTAL", 500, 100, 100, 20), "", "Owner: Cole ",
        Row("OWNER TOTAL", 500, 100, 100, 20), "",
        Heading("cole", "E1", 500, 100), Row("UNIT TOTAL", 500, 100, 100, 20), "", "Owner: cole",
        Row("OWNER TOTAL", 500, 100, 100, 20), "", Row("GRAND TOTAL", 3000, 500, 500, 100)};
    EXPECT_EQ(Generate(false), expected);
}

TEST_P(OwnerOperatorOwnersTest, LegsAndFuelUnderTheOldCodesCountWithTodaysRates) {
    // Q1: 400 miles on 80 gallons, 5.0 MPG. Quebec 100 miles under QC and 50 under PQ with 20 gallons bought under
    // PQ: 30 used, 10 x 0.50. Newfoundland 40 miles under NF alone: 8 used, 8 x 0.40. Ohio 210 miles: 42 used, 60
    // bought, -18 x 0.40. Q2 drove in Quebec under PQ alone: 100 miles on 20 gallons bought there, even.
    Unit("Q1", "Roy");
    Leg("Q1", 1, "QC", 100);
    Leg("Q1", 2, "PQ", 50);
    Leg("Q1", 3, "NF", 40);
    Leg("Q1", 4, "OH", 210);
    Stop("Q1", 1, "PQ", 20);
    Stop("Q1", 2, "OH", 60);
    Unit("Q2", "Roy");
    Leg("Q2", 1, "PQ", 100);
    Stop("Q2", 1, "PQ", 20);
    const std::vector<std::string> expected{
        Heading("Roy", "Q1", 400, 80), Row("NL", 40, 8, 0, 3.2), Row("OH", 210, 42, 60, -7.2),
        Row("QC", 150, 30, 20, 5), Row("UNIT TOTAL", 400, 80, 80, 1), "",
        Heading("Roy", "Q2", 100, 20), Row("QC", 100, 20, 20, 0), Row("UNIT TOTAL", 100, 20, 20, 0), "",
        "Owner: Roy", Row("OWNER TOTAL", 500, 100, 100, 1), "", Row("GRAND TOTAL", 500, 100, 100, 1)};
    EXPECT_EQ(Generate(true), expected);
}

} // namespace

DERVANE_DB_TEST_SUITE(OwnerOperatorOwnersTest);
