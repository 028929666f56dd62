// The IFTA return of a fleet that mixes vehicles in and out of the fuel-tax base: only vehicles above 26,000 lb
// gross or combined gross weight, or with more than two axles, bring their miles and fuel to the return (its
// fleet summary, its average and its lines), and the count of vehicles printed on the return says what it counts.
#include "tax/MilesWithoutFuel.h"
#include "tax/TaxTemplatesFixture.h"

#include <gmock/gmock.h>

#include <string>

using taxtest::Leg;
using taxtest::Stop;
using taxtest::Unit;

namespace {

using taxtest::TaxTemplatesTest;

class QualifiedFleetReturnTest : public TaxTemplatesTest {
protected:
    // Each unit drives 1,000 miles in its jurisdiction in February 2026 and buys its gallons there.
    void Drive(const Unit& unit, const char* jurisdiction, double gallons) {
        AddUnit(unit);
        const std::string trip = "T-" + unit.id;
        AddTrip(trip, unit.id);
        AddLeg({.trip = trip, .jurisdiction = jurisdiction, .date = "2026-02-10", .nonToll = 1000});
        if (gallons > 0) AddStop({.trip = trip, .jurisdiction = jurisdiction, .date = "2026-02-10", .gallons = gallons});
    }
    // The text of the last cell before the defined name's cell in its row: the label the return prints beside it.
    static std::string LabelOf(platform::ss::Book& book, const char* name) {
        const int row = RowOf(book, name);
        for (int column = ColumnOf(book, name) - 1; column >= 1; --column) {
            const std::string text = book.GetTextRC(row, column);
            if (!text.empty()) return text;
        }
        return "";
    }
};

TEST_P(QualifiedFleetReturnTest, OnlyQualifiedVehiclesReachTheReturnAndItsVehicleCountSaysWhatItCounts) {
    Exec("delete from TaxRates where Year=2026 and Quarter=1");
    AddCompany("Mixed Haulers", "Springfield", "IL");
    // In: 3,000 miles on 500 gallons, 6.00 miles per gallon, all in Illinois.
    Drive({.id = "HEAVY", .gross = 26001, .combined = 26001, .axles = 2}, "IL", 200);
    Drive({.id = "TRACTOR", .gross = 20000, .combined = 40000, .axles = 2}, "IL", 200);  // by its combination
    Drive({.id = "TRIAXLE", .gross = 0, .combined = 0, .axles = 3}, "IL", 100);          // by its axles alone
    // Out: a pickup (the only unit in Indiana), a truck of exactly 26,000 lb, a unit whose weights were never
    // entered, and a gasoline van that bought no fuel (its miles must not ask for fuel nobody owes tax on).
    Drive({.id = "PICKUP", .gross = 10000, .combined = 10000, .axles = 2}, "IN", 50);
    Drive({.id = "EXACT", .gross = 26000, .combined = 26000, .axles = 2}, "IL", 50);
    Drive({.id = "NOWEIGHT", .gross = 0, .combined = 0, .axles = 2}, "IL", 50);
    Drive({.id = "VAN", .gross = 9000, .combined = 9000, .axles = 2, .fuel = "Gasoline"}, "IL", 0);
    // A retired qualified unit: counted nowhere.
    AddUnit({.id = "RETIRED"});
    Exec("update Units set ActiveUnit='N' where ID='RETIRED'");
    AddRate(2026, 1, "IL", "D", 0.50);
    AddRate(2026, 1, "IN", "D", 0.55);
    AddRate(2026, 1, "IL", "G", 0.39);
    auto calcs = Quarter();
    EXPECT_EQ(MilesWithoutFuelNotice(*calcs), "");

    DV_TaxFormWindow window("IL", Form("ilifta01", "ilifta01"), "");
    ASSERT_TRUE(window.OpenTemplate(TAXFORM_DIR));
    platform::ss::Book& book = *window.GetBook();
    // The model line's columns, found before the fill turns it into the lines.
    const int jc = ColumnOf(book, "Jurisdiction"), dist = ColumnOf(book, "StateDist"),
              calc = ColumnOf(book, "StateCalcFuel"), net = ColumnOf(book, "StateNetFuel");
    ASSERT_TRUE(jc && dist && calc && net);
    ASSERT_EQ(window.FillForm(calcs), 1);
    BookFormSheet sheet(book);
    taxtest::FiledOnTheDueDate(sheet);
    EXPECT_DOUBLE_EQ(sheet.Number("FleetDist1"), 3000);
    EXPECT_DOUBLE_EQ(sheet.Number("FleetFuel1"), 500);
    EXPECT_DOUBLE_EQ(sheet.Number("AvgDPF1"), 6.00);
    EXPECT_DOUBLE_EQ(sheet.Number("FleetDist2"), 0);  // gasoline: the van is out
    // Illinois: 3,000 / 6.00 = 500 taxable gallons, all bought there; no line for Indiana, where only the pickup
    // drove.
    const int il = LineRow(book, 200, jc, dist, "IL", false);
    ASSERT_GT(il, 0);
    EXPECT_DOUBLE_EQ(book.GetNumberRC(il, dist), 3000);
    EXPECT_DOUBLE_EQ(book.GetNumberRC(il, calc), 500);
    EXPECT_DOUBLE_EQ(book.GetNumberRC(il, net), 0);
    EXPECT_EQ(LineRow(book, 200, jc, dist, "IN", false), 0);
    EXPECT_DOUBLE_EQ(sheet.Number("ReturnTax"), 0);

    // The count is of the active units, light ones among them (the retired unit is not): the return must not
    // call them qualified vehicles.
    EXPECT_DOUBLE_EQ(sheet.Number("NumVehicles"), 7);
    EXPECT_EQ(LabelOf(book, "NumVehicles"), "Active vehicles");
}

DERVANE_DB_TEST_SUITE(QualifiedFleetReturnTest);

}  // namespace
