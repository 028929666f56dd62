// New York's weight-distance classes come in two kinds: those taxed on the miles off the toll-paid Thruway (Toll
// 'N') and those taxed on toll-road miles (Toll 'Y'), each its own line of the return. A vehicle's miles go to the
// class of each kind that its weight falls in, and the rows of non-toll miles take a non-toll class's rate.
#include "tax/WDTaxData.h"

#include "tax/DV_TaxCalcs.h"
#include "tax/TaxFixture.h"
#include "tax/TaxWorkTables.h"

#include <gmock/gmock.h>

using taxtest::Leg;
using taxtest::Unit;
using ::testing::ElementsAre;

namespace {

class NewYorkTollClassesTest : public taxtest::TaxTest {
protected:
    void SetUp() override {
        TaxTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        Exec("delete from WeightDistRates");
        Exec("delete from SelectionOptions where SelectionCode='WDT'");
        Exec("insert into SelectionOptions (SelectionCode) values ('WDT')");
        Exec("update Jurisdictions set TaxCalcMethod='GWM' where Abbreviation='NY'");
        // The same laden class twice, off and on the toll roads; the toll class is listed first.
        AddClass(78001, 80000, 0.0900, "'Y'", "NULL", 'Y');
        AddClass(78001, 80000, 0.0546, "'Y'", "NULL", 'N');
        AddClass(16001, 18000, 0.0300, "'N'", "'Tractor'", 'Y');
        AddClass(16001, 18000, 0.0140, "'N'", "'Tractor'", 'N');
        AddUnit({.id = "U1", .combined = 80000, .unloaded = 17000, .type = "Tractor"});
        AddTrip("T1", "U1");
        Exec("update Trips set Trailer='TR1' where Number='T1'");
        AddLeg({.trip = "T1", .jurisdiction = "NY", .date = "2024-05-01", .toll = 12, .nonToll = 28});
        AddLeg({.trip = "T1", .jurisdiction = "NY", .date = "2024-05-02", .toll = 30});  // Thruway only
        AddLeg({.trip = "T1", .jurisdiction = "NY", .date = "2024-05-03", .toll = 5, .nonToll = 20, .loaded = 'N'});
        AddLeg({.trip = "T1", .jurisdiction = "PA", .date = "2024-05-03", .toll = 40, .nonToll = 60});
    }
    void AddClass(int lo, int hi, double rate, const char* loaded, const char* equip, char toll) {
        Exec("insert into WeightDistRates (Year, Quarter, Jurisdiction, LoLimit, HiLimit, Special, Equip, Loaded,"
             " FuelType, Toll, Rate) values (2024, 1, 'NY', " + std::to_string(lo) + ", " + std::to_string(hi) +
             ", 'GWM', " + equip + ", " + loaded + ", NULL, '" + toll + "', " + std::to_string(rate) + ")");
    }
};

// Each class holds the miles of its own kind; the miles elsewhere are the vehicle's once, not once per class.
TEST_P(NewYorkTollClassesTest, EachVehicleFillsTheTollAndTheNonTollClassOfItsWeight) {
    DV_TaxCalcs calcs(2, 2024, false);
    ASSERT_TRUE(calcs.CalcWeightDistance("NY", false));
    struct Expected {
        bool loaded;
        int tollMode;
        double taxed;
    };
    const Expected expected[] = {{true, 1, 42}, {true, 2, 28}, {false, 1, 5}, {false, 2, 20}};
    double untaxed = 0;
    ASSERT_EQ(calcs.WDRateList.size(), std::size(expected));
    for (const Expected& want : expected) {
        const auto found = std::find_if(calcs.WDRateList.begin(), calcs.WDRateList.end(), [&](const WDRateEntry& e) {
            return e.Loaded == want.loaded && e.TollMode == want.tollMode;
        });
        ASSERT_NE(found, calcs.WDRateList.end());
        EXPECT_DOUBLE_EQ(found->TaxedDist, want.taxed) << (want.loaded ? "laden" : "unladen") << " mode "
                                                        << want.tollMode;
    }
    for (const WDRateEntry& e : calcs.WDRateList) untaxed += e.UntaxedDist;
    EXPECT_DOUBLE_EQ(untaxed, 100);  // Pennsylvania, toll and non-toll, counted once
    EXPECT_DOUBLE_EQ(calcs.WDStateDist, 95);
    EXPECT_DOUBLE_EQ(calcs.WDStateTollDist, 47);
}

// The rows hold non-toll miles only: a toll class with a higher rate in the same weight range is not theirs.
TEST_P(NewYorkTollClassesTest, RowsOfNonTollMilesTakeTheNonTollRate) {
    ASSERT_TRUE(PrepareTaxWorkTables());
    ASSERT_TRUE(EmptyTaxWorkTable("WDTaxData"));
    WDTaxData builder("NY", "2024-04-01", "2024-06-30", "WDT", "", "");
    EXPECT_THAT(Rows("WDTaxData", "UnitID, Type, Weight, Loaded, Miles, Rate", "", "Loaded, Weight"),
                ElementsAre("U1|Tractor|17000|N|20|0.014", "U1|NULL|80000|Y|28|0.0546"));
}

DERVANE_DB_TEST_SUITE(NewYorkTollClassesTest);

}  // namespace
