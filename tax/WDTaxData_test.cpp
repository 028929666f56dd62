// The weight-distance data on both engines: each jurisdiction's rows and rates in WDTaxData (New York's laden and
// unladen rows, New Mexico's permits, Oregon's axle classes, Kentucky's fuel types, Arizona's methods), the
// selection, and the classes that DV_TaxCalcs::CalcWeightDistance totals.
#include "tax/WDTaxData.h"

#include "foundation/db/DB_General.h"
#include "tax/DV_TaxCalcs.h"
#include "platform/sql/FaultInjection.h"
#include "tax/TaxFixture.h"
#include "tax/TaxWorkTables.h"

#include <algorithm>
#include <cmath>

#include <gmock/gmock.h>

using taxtest::Leg;
using taxtest::Stop;
using taxtest::Unit;
using ::testing::ElementsAre;

namespace {

class WDTaxDataTest : public taxtest::TaxTest {
protected:
    void SetUp() override {
        TaxTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        Exec("delete from SelectionOptions where SelectionCode='WDT'");
        Exec("insert into SelectionOptions (SelectionCode) values ('WDT')");
    }
    void SetMethod(const char* jurisdiction, const char* method) {
        Exec(std::string("update Jurisdictions set TaxCalcMethod='") + method + "' where Abbreviation='" +
             jurisdiction + "'");
    }
    void AddClass(const char* jurisdiction, int lo, int hi, double rate, const char* special = "NULL",
                  const char* equip = "NULL", const char* loaded = "NULL", const char* fuel = "NULL",
                  int year = 2024, int quarter = 1) {
        Exec("insert into WeightDistRates (Year, Quarter, Jurisdiction, LoLimit, HiLimit, Special, Equip, Loaded,"
             " FuelType, Toll, Rate) values (" + std::to_string(year) + ", " + std::to_string(quarter) + ", '" +
             jurisdiction + "', " + std::to_string(lo) + ", " + std::to_string(hi) + ", " + special + ", " + equip +
             ", " + loaded + ", " + fuel + ", 'N', " + std::to_string(rate) + ")");
    }
    // Builds the jurisdiction's rows for the second quarter of 2024 into an emptied WDTaxData.
    void Build(const std::string& jurisdiction, const std::string& fleets = "", const std::string& code = "WDT") {
        ASSERT_TRUE(PrepareTaxWorkTables());
        ASSERT_TRUE(EmptyTaxWorkTable("WDTaxData"));
        WDTaxData builder(jurisdiction, "2024-04-01", "2024-06-30", code, fleets, "");
    }
    std::vector<std::string> Data() {
        return Rows("WDTaxData", "UnitID, Type, Weight, Axles, Loaded, State, Miles, Rate", "",
                    "UnitID, Loaded, Weight");
    }
    // Shipped classes are of 2024 quarter 1: the tests use their own.
    void ClearShipped() { Exec("delete from WeightDistRates"); }
};

TEST_P(WDTaxDataTest, NewYorkGrossWeightMethodTaxesLadenAndUnladenNonTollDistance) {
    ClearShipped();
    SetMethod("NY", "GWM");
    AddClass("NY", 58001, 60000, 0.0308, "'GWM'", "NULL", "'Y'");
    AddClass("NY", 28001, 30000, 0.0140, "'GWM'", "'Tractor'", "'N'");
    AddClass("NY", 28001, 30000, 0.0200, "'GWM'", "'Straight Truck'", "'N'");
    AddUnit({.id = "U1", .gross = 60000, .combined = 60000, .unloaded = 29000, .type = "Tractor"});
    AddUnit({.id = "U2", .gross = 60000, .unloaded = 0});
    AddTrip("T1", "U1");
    AddTrip("T2", "U2");
    AddTrip("T3", "U1");
    Exec("update Trips set Trailer='TR1' where Number='T1'");
    AddLeg({.trip = "T3", .jurisdiction = "NY", .date = "2024-05-04", .nonToll = 7, .loaded = 'N'});  // no trailer
    AddLeg({.trip = "T1", .jurisdiction = "NY", .date = "2024-05-01", .toll = 12, .nonToll = 28});
    AddLeg({.trip = "T1", .jurisdiction = "NY", .date = "2024-05-02", .nonToll = 15, .loaded = 'N'});
    AddLeg({.trip = "T1", .jurisdiction = "NY", .date = "2024-05-03", .toll = 30, .nonToll = 0});  // Thruway only
    AddLeg({.trip = "T1", .jurisdiction = "PA", .date = "2024-05-03", .nonToll = 80});
    // No unloaded weight: no row.
    AddLeg({.trip = "T2", .jurisdiction = "NY", .date = "2024-05-03", .nonToll = 9, .loaded = 'N'});
    Build("NY");
    // Unladen with its trailer a tractor takes the tractor class (Table 2), without one the truck class (Table 3).
    EXPECT_THAT(Data(), ElementsAre("U1|Straight Truck|29000|NULL|N|NY|7|0.02", "U1|Tractor|29000|NULL|N|NY|15|0.014",
                                    "U1|NULL|60000|NULL|Y|NY|28|0.0308"));
}

// Each engine call of New York's rows failed in turn: the builder always throws, never leaves as if done.
TEST_P(WDTaxDataTest, AFailureAtAnyStepOfTheRowsStopsTheBuilder) {
    ClearShipped();
    SetMethod("NY", "GWM");
    AddClass("NY", 58001, 60000, 0.0308, "'GWM'", "NULL", "'Y'");
    AddUnit({.id = "U1", .gross = 60000, .unloaded = 29000, .type = "Tractor"});
    AddTrip("T1", "U1");
    AddLeg({.trip = "T1", .jurisdiction = "NY", .date = "2024-05-01", .nonToll = 28});
    AddLeg({.trip = "T1", .jurisdiction = "NY", .date = "2024-05-02", .nonToll = 15, .loaded = 'N'});
    ASSERT_TRUE(gDatabase.CommitWork());
    ASSERT_TRUE(PrepareTaxWorkTables());
    const std::string ny = "NY", none;
    long calls = 0;
    for (int run = 0; run < 2; ++run) {
        const long before = platform::sql::EngineCalls();
        WDTaxData builder(ny, "2024-04-01", "2024-06-30", "WDT", none, none);
        calls = platform::sql::EngineCalls() - before;
    }
    ASSERT_GT(calls, 5);
    for (long step = 1; step <= calls; ++step) {
        platform::sql::InjectFault(step);
        bool thrown = false;
        try {
            WDTaxData builder(ny, "2024-04-01", "2024-06-30", "WDT", none, none);
        } catch (const xmsg&) {
            thrown = true;
        }
        const bool delivered = platform::sql::FaultDelivered();
        platform::sql::InjectFault(0);
        ASSERT_TRUE(delivered) << "step " << step;
        EXPECT_TRUE(thrown) << "the rows were built as if whole after a failure at step " << step;
        gDatabase.RollbackWork();
    }
}

TEST_P(WDTaxDataTest, NewYorkUnloadedWeightMethodMatchesTheUnitType) {
    ClearShipped();
    SetMethod("NY", "UWM");
    AddClass("NY", 12001, 13000, 0.0126, "'UWM'", "'Straight Truck'", "'Y'");
    AddClass("NY", 12001, 13000, 0.0500, "'UWM'", "'Tractor'", "'Y'");
    AddUnit({.id = "U1", .unloaded = 12500, .type = "Straight Truck"});
    AddTrip("T1", "U1");
    AddLeg({.trip = "T1", .jurisdiction = "NY", .date = "2024-05-01", .toll = 5, .nonToll = 20});
    AddLeg({.trip = "T1", .jurisdiction = "NY", .date = "2024-05-02", .nonToll = 10, .loaded = 'N'});
    Build("NY");
    // Rows of the unloaded weight method carry the unit's axle count; the gross weight method's leave it out.
    EXPECT_THAT(Data(), ElementsAre("U1|Straight Truck|12500|5|N|NY|10|0.0126",
                                    "U1|Straight Truck|12500|5|Y|NY|20|0.0126"));
}

TEST_P(WDTaxDataTest, EachVehicleTakesItsOwnElectionsMethodAndRate) {
    // New York's unloaded weight method and New Mexico's one-way haul are features of the vehicle.
    auto elect = [this](const char* unit, const char* description) {
        Exec(std::string("insert into UnitFeatures (UnitID, FeatureCode) select '") + unit +
             "', count(*) from UnitFeatureDescriptions where Description <= '" + description + "'");
    };
    SetMethod("NY", "GWM");
    AddUnit({.id = "E1", .gross = 30000, .combined = 30000, .axles = 2, .unloaded = 14500, .type = "Straight Truck"});
    AddUnit({.id = "G1", .gross = 30000, .combined = 30000, .axles = 2, .unloaded = 14500, .type = "Straight Truck"});
    elect("E1", "Weight Distance NY Unloaded Weight");
    elect("E1", "Weight Distance NM One-Way Haul");
    AddTrip("T1", "E1");
    AddTrip("T2", "G1");
    for (const char* trip : {"T1", "T2"}) {
        AddLeg({.trip = trip, .jurisdiction = "NY", .date = "2024-05-01", .nonToll = 100});
        AddLeg({.trip = trip, .jurisdiction = "NM", .date = "2024-05-01", .nonToll = 100});
    }
    Build("NY");
    EXPECT_THAT(Data(),
                ElementsAre("E1|Straight Truck|14500|2|Y|NY|100|0.0154", "G1|NULL|30000|NULL|Y|NY|100|0.014"));
    Build("NM");
    EXPECT_THAT(Data(), ElementsAre("E1|Straight Truck|30000|2|Y|NM|100|0.00792",
                                    "G1|Straight Truck|30000|2|Y|NM|100|0.01188"));
}

TEST_P(WDTaxDataTest, NewMexicoLeavesOutLegsDrivenUnderAPermit) {
    ClearShipped();
    AddClass("NM", 58001, 60000, 0.02993);
    AddUnit({.id = "U1", .gross = 60000});
    AddTrip("T1", "U1");
    AddLeg({.trip = "T1", .jurisdiction = "NM", .date = "2024-05-01", .toll = 1, .nonToll = 99});
    AddLeg({.trip = "T1", .jurisdiction = "NM", .date = "2024-05-02", .nonToll = 500, .permit = "P-1"});
    Build("NM");
    EXPECT_THAT(Data(), ElementsAre("U1|Tractor|60000|5|Y|NM|100|0.02993"));
}

TEST_P(WDTaxDataTest, OregonCombinedWeightTakesTheAxleClassAboveEightyThousand) {
    ClearShipped();
    SetMethod("OR", "UWM");  // stored as UWM, computed as the combined-weight method
    AddClass("OR", 78001, 80000, 0.2512);
    AddClass("OR", 80001, 82000, 0.2594, "'5'");
    AddClass("OR", 80001, 82000, 0.2373, "'6'");
    AddUnit({.id = "U5", .gross = 30000, .combined = 81000, .axles = 5});
    AddUnit({.id = "U6", .gross = 30000, .combined = 81000, .axles = 6});
    AddUnit({.id = "U7", .gross = 30000, .combined = 79000, .axles = 6});
    AddUnit({.id = "U9", .gross = 30000, .combined = 90000, .axles = 6});  // no class: no rate
    AddClass("OR", 28001, 30000, 0.0809);
    AddUnit({.id = "UT", .gross = 30000, .combined = 0, .axles = 2});  // no combined weight: its gross weight
    AddUnit({.id = "U4", .gross = 30000, .combined = 81000, .axles = 4});  // fewer than five axles: five
    int n = 0;
    for (const char* unit : {"U5", "U6", "U7", "U9", "UT", "U4"}) {
        AddTrip("T" + std::to_string(++n), unit);
        AddLeg({.trip = "T" + std::to_string(n), .jurisdiction = "OR", .date = "2024-05-01", .toll = 1, .nonToll = 10});
    }
    Build("OR");
    EXPECT_THAT(Data(), ElementsAre("U4|Tractor|81000|4|Y|OR|11|0.2594", "U5|Tractor|81000|5|Y|OR|11|0.2594",
                                    "U6|Tractor|81000|6|Y|OR|11|0.2373", "U7|Tractor|79000|6|Y|OR|11|0.2512",
                                    "U9|Tractor|90000|6|Y|OR|11|NULL", "UT|Tractor|30000|2|Y|OR|11|0.0809"));
}

// Oregon's reduced rates are kept under "OA": rows already held under it take the "OA" class of their weight and
// axle count in Oregon's rate period; Oregon's own rows keep Oregon's rates, and other states' rows are untouched.
TEST_P(WDTaxDataTest, OregonSetsTheReducedRatesOfRowsAlreadyHeldUnderOA) {
    ClearShipped();
    SetMethod("OR", "UWM");
    AddClass("OR", 80001, 82000, 0.2594, "'5'");
    AddClass("OR", 80001, 82000, 0.2373, "'6'");
    AddClass("OA", 80001, 82000, 0.1500, "'6'");
    AddClass("OA", 80001, 82000, 0.9999, "'6'", "NULL", "NULL", "NULL", 2023, 4);  // an earlier period
    AddClass("OA", 80001, 82000, 0.1111, "'5'");
    AddClass("OA", 28001, 30000, 0.0400);
    AddUnit({.id = "U6", .gross = 30000, .combined = 81000, .axles = 6});
    AddTrip("T1", "U6");
    AddLeg({.trip = "T1", .jurisdiction = "OR", .date = "2024-05-01", .toll = 0, .nonToll = 10});
    ASSERT_TRUE(PrepareTaxWorkTables());
    ASSERT_TRUE(EmptyTaxWorkTable("WDTaxData"));
    Exec("insert into WDTaxData (UnitID, Type, Weight, Axles, Loaded, State, Miles) values"
         " ('A6', 'Tractor', 81000, 6, 'Y', 'OA', 5), ('A4', 'Tractor', 81000, 4, 'Y', 'OA', 5),"
         " ('AL', 'Tractor', 29000, 2, 'Y', 'OA', 5), ('AX', 'Tractor', 95000, 6, 'Y', 'OA', 5),"
         " ('ID', 'Tractor', 81000, 6, 'Y', 'ID', 5)");
    WDTaxData builder("OR", "2024-04-01", "2024-06-30", "WDT", "", "");
    EXPECT_THAT(Data(), ElementsAre("A4|Tractor|81000|4|Y|OA|5|0.1111", "A6|Tractor|81000|6|Y|OA|5|0.15",
                                    "AL|Tractor|29000|2|Y|OA|5|0.04", "AX|Tractor|95000|6|Y|OA|5|NULL",
                                    "ID|Tractor|81000|6|Y|ID|5|NULL", "U6|Tractor|81000|6|Y|OR|10|0.2373"));
}

// A class holds its first and its last pound: a unit weighing exactly either limit takes that class's rate, the
// pound below the first class none, the pound after a class the next one's.
TEST_P(WDTaxDataTest, AUnitAtAClassLimitTakesThatClassesRate) {
    ClearShipped();
    SetMethod("OR", "GWM");
    AddClass("OR", 26001, 28000, 0.0506);
    AddClass("OR", 28001, 30000, 0.0531);
    int n = 0;
    for (const int weight : {26000, 26001, 28000, 28001, 30000, 30001}) {
        const std::string unit = "U" + std::to_string(weight);
        AddUnit({.id = unit, .gross = weight, .combined = weight, .axles = 2});
        AddTrip("T" + std::to_string(++n), unit);
        AddLeg({.trip = "T" + std::to_string(n), .jurisdiction = "OR", .date = "2024-05-01", .nonToll = 10});
    }
    Build("OR");
    EXPECT_THAT(Data(), ElementsAre("U26000|Tractor|26000|2|Y|OR|10|NULL", "U26001|Tractor|26001|2|Y|OR|10|0.0506",
                                    "U28000|Tractor|28000|2|Y|OR|10|0.0506", "U28001|Tractor|28001|2|Y|OR|10|0.0531",
                                    "U30000|Tractor|30000|2|Y|OR|10|0.0531", "U30001|Tractor|30001|2|Y|OR|10|NULL"));
}

// Rows of one weight and axle count share their class: each takes the higher of two overlapping classes.
TEST_P(WDTaxDataTest, RowsOfOneClassTakeTheHigherOfOverlappingRates) {
    ClearShipped();
    SetMethod("OR", "UWM");
    AddClass("OR", 78001, 80000, 0.2512);
    AddClass("OR", 79001, 82000, 0.2594);
    AddUnit({.id = "A", .gross = 30000, .combined = 79500, .axles = 5});
    AddUnit({.id = "B", .gross = 30000, .combined = 79500, .axles = 5});
    AddUnit({.id = "C", .gross = 30000, .combined = 78500, .axles = 5});
    int n = 0;
    for (const char* unit : {"A", "B", "C"}) {
        AddTrip("T" + std::to_string(++n), unit);
        AddLeg({.trip = "T" + std::to_string(n), .jurisdiction = "OR", .date = "2024-05-01", .nonToll = 10});
    }
    Build("OR");
    EXPECT_THAT(Data(), ElementsAre("A|Tractor|79500|5|Y|OR|10|0.2594", "B|Tractor|79500|5|Y|OR|10|0.2594",
                                    "C|Tractor|78500|5|Y|OR|10|0.2512"));
}

TEST_P(WDTaxDataTest, KentuckyRatesMatchTheUnitsFuelType) {
    ClearShipped();
    AddClass("KY", 60000, 999999, 0.0285, "NULL", "NULL", "NULL", "'D'");
    AddUnit({.id = "D1", .combined = 80000});
    AddUnit({.id = "P1", .combined = 80000, .fuel = "Propane"});
    AddTrip("T1", "D1");
    AddTrip("T2", "P1");
    AddLeg({.trip = "T1", .jurisdiction = "KY", .date = "2024-05-01", .toll = 3, .nonToll = 97});
    AddLeg({.trip = "T2", .jurisdiction = "KY", .date = "2024-05-01", .nonToll = 50});
    Build("KY");
    EXPECT_THAT(Data(), ElementsAre("D1|Tractor|80000|5|Y|KY|100|0.0285", "P1|Tractor|80000|5|Y|KY|50|NULL"));
}

// Kentucky's tax falls on a combined licensed weight of 60,000 pounds or more; a truck drawing nothing, kept without
// a combined weight, has its own licensed weight as that, so a 64,000-pound dump truck owes the tax on its miles
// (100 x $0.0285 = $2.85) and a 40,000-pound one owes none.
TEST_P(WDTaxDataTest, KentuckyTakesATrucksGrossWeightWhenItHasNoCombinedWeight) {
    AddUnit({.id = "D64", .gross = 64000, .combined = 0, .type = "Straight Truck"});
    AddUnit({.id = "D40", .gross = 40000, .combined = 0, .type = "Straight Truck"});
    AddUnit({.id = "T80", .gross = 30000, .combined = 80000});
    AddTrip("T1", "D64");
    AddTrip("T2", "D40");
    AddTrip("T3", "T80");
    AddLeg({.trip = "T1", .jurisdiction = "KY", .date = "2024-05-01", .nonToll = 100});
    AddLeg({.trip = "T2", .jurisdiction = "KY", .date = "2024-05-01", .nonToll = 70});
    AddLeg({.trip = "T3", .jurisdiction = "KY", .date = "2024-05-01", .nonToll = 200});
    AddStop({.trip = "T1", .jurisdiction = "KY", .date = "2024-05-01", .gallons = 30});
    AddStop({.trip = "T2", .jurisdiction = "KY", .date = "2024-05-01", .gallons = 20});
    Build("KY");
    EXPECT_THAT(Data(), ElementsAre("D40|Straight Truck|40000|5|Y|KY|70|NULL",
                                    "D64|Straight Truck|64000|5|Y|KY|100|0.0285",
                                    "T80|Tractor|80000|5|Y|KY|200|0.0285"));
    DV_TaxCalcs calcs(2, 2024, false);
    ASSERT_TRUE(calcs.CalcWeightDistance("KY", false));
    double miles = 0, gallons = 0, cents = 0;
    for (const WDRateEntry& e : calcs.WDRateList) {
        miles += e.TaxedDist;
        gallons += e.TaxableFuel;
        cents += std::round(e.TaxedDist * e.Rate * 100);
    }
    EXPECT_DOUBLE_EQ(miles, 300);
    EXPECT_DOUBLE_EQ(gallons, 30);
    EXPECT_DOUBLE_EQ(cents, 855);  // 300 x $0.0285
}

TEST_P(WDTaxDataTest, ArizonaMethodPicksFullOrReducedClasses) {
    ClearShipped();
    AddClass("AZ", 70001, 80000, 0.0500, "'REG'");
    AddClass("AZ", 70001, 80000, 0.0300, "'RED'");
    AddUnit({.id = "U1"});
    AddTrip("T1", "U1");
    AddLeg({.trip = "T1", .jurisdiction = "AZ", .date = "2024-05-01", .nonToll = 10});
    for (auto [method, rate] : {std::pair{"GWM", "0.05"}, std::pair{"UWM", "0.03"}, std::pair{"", "NULL"}}) {
        SetMethod("AZ", method);
        Build("AZ");
        EXPECT_THAT(Data(), ElementsAre(std::string("U1|Tractor|80000|5|Y|AZ|10|") + rate)) << method;
    }
}

TEST_P(WDTaxDataTest, SelectionAndRatePeriodErrors) {
    ClearShipped();
    AddClass("NM", 26001, 99999, 0.01, "NULL", "NULL", "NULL", "NULL", 2024, 3);  // after the period
    const std::string nm = "NM", none;
    try {
        WDTaxData builder(nm, "2024-04-01", "2024-06-30", "WDT", none, none);
        ADD_FAILURE();
    } catch (const xmsg& e) {
        EXPECT_STREQ(e.what(), "No tax rates for selected period for NM");
    }
    AddClass("NM", 26001, 99999, 0.01, "NULL", "NULL", "NULL", "NULL", 2023, 4);
    try {
        WDTaxData builder(nm, "2024-04-01", "2024-06-30", "ZZZ", none, none);
        ADD_FAILURE();
    } catch (const xmsg& e) {
        EXPECT_STREQ(e.what(), "Unable to read data");
    }
    WDTaxData builder(nm, "2024-04-01", "2024-06-30", "WDT", none, none);
    EXPECT_EQ(builder.RateYear(), 2023);
    EXPECT_EQ(builder.RateQuarter(), 4);
    // A report's period written month/day/year reaches the same rates.
    WDTaxData written(nm, "4/1/2024", "6/30/2024", "WDT", none, none);
    EXPECT_EQ(written.RateYear(), 2023);
}

TEST_P(WDTaxDataTest, TripFleetAndUnitSelectionsUseTheSelectionCode) {
    ClearShipped();
    AddClass("NM", 26001, 99999, 0.01);
    AddUnit({.id = "U1", .fleet = "North"});
    AddUnit({.id = "U2", .fleet = "South"});
    AddTrip("T1", "U1");
    AddTrip("T2", "U1");
    AddTrip("T3", "U2");
    for (const char* trip : {"T1", "T2", "T3"}) {
        AddLeg({.trip = trip, .jurisdiction = "NM", .date = "2024-05-01", .nonToll = trip[1] == '1' ? 1.0 : 20.0});
    }
    Exec("update SelectionOptions set RestrictByTrips='Y' where SelectionCode='WDT'");
    Exec("insert into SelectedTrips (SelectionCode, TripNumber) values ('WDT', 'T2'), ('WDT', 'T3'), ('RET', 'T1')");
    Exec("insert into SelectedFleets (SelectionCode, FleetID) values ('WDT', 'North'), ('RET', 'South')");
    Build("NM", "Y");
    EXPECT_THAT(Data(), ElementsAre("U1|Tractor|80000|5|Y|NM|20|0.01"));
}

// The same for several jurisdictions built from one read of their legs.
TEST_P(WDTaxDataTest, AFailureAtAnyStepOfSeveralJurisdictionsStopsTheBuild) {
    AddUnit({.id = "U1", .gross = 60000, .unloaded = 29000, .type = "Tractor"});
    AddTrip("T1", "U1");
    for (const char* state : {"KY", "NM", "NY", "OR"}) {
        AddLeg({.trip = "T1", .jurisdiction = state, .date = "2024-05-01", .nonToll = 28});
    }
    ASSERT_TRUE(gDatabase.CommitWork());
    ASSERT_TRUE(PrepareTaxWorkTables());
    const std::vector<std::string> jurisdictions{"KY", "NM", "NY", "OR"};
    long calls = 0;
    for (int run = 0; run < 2; ++run) {
        const long before = platform::sql::EngineCalls();
        WDTaxData::BuildEach(jurisdictions, "2024-04-01", "2024-06-30", "WDT", "", "");
        calls = platform::sql::EngineCalls() - before;
    }
    ASSERT_GT(calls, 10);
    for (long step = 1; step <= calls; ++step) {
        platform::sql::InjectFault(step);
        bool thrown = false;
        try {
            WDTaxData::BuildEach(jurisdictions, "2024-04-01", "2024-06-30", "WDT", "", "");
        } catch (const xmsg&) {
            thrown = true;
        }
        const bool delivered = platform::sql::FaultDelivered();
        platform::sql::InjectFault(0);
        ASSERT_TRUE(delivered) << "step " << step;
        EXPECT_TRUE(thrown) << "the rows were built as if whole after a failure at step " << step;
        gDatabase.RollbackWork();
    }
}

// Several jurisdictions built from one read of their legs give each the rows and rates its own build gives: New
// York's laden, unladen and elected rows, New Mexico's permits and one-way haul, Oregon's axle classes, Kentucky's
// fuel types, legs off the public roads, with the whole selection and with its trips and fleets restricted.
TEST_P(WDTaxDataTest, OneReadForSeveralJurisdictionsGivesEachItsOwnRows) {
    Exec(std::string("insert into UnitFeatures (UnitID, FeatureCode) select 'E1', count(*) from "
                     "UnitFeatureDescriptions where Description <= 'Weight Distance NY Unloaded Weight'"));
    Exec(std::string("insert into UnitFeatures (UnitID, FeatureCode) select 'E1', count(*) from "
                     "UnitFeatureDescriptions where Description <= 'Weight Distance NM One-Way Haul'"));
    SetMethod("NY", "GWM");
    SetMethod("OR", "UWM");
    AddUnit({.id = "E1", .gross = 30000, .combined = 30000, .axles = 2, .unloaded = 14500, .type = "Straight Truck"});
    AddUnit({.id = "G1", .gross = 60000, .combined = 81000, .axles = 6, .fleet = "North", .unloaded = 29000});
    AddUnit({.id = "K1", .gross = 30000, .combined = 0, .axles = 3, .fuel = "Gasoline", .fleet = "North"});
    AddTrip("T1", "E1");
    AddTrip("T2", "G1", "North");
    AddTrip("T3", "K1", "North");
    AddTrip("T4", "G1", "North");
    Exec("update Trips set Trailer='TR1' where Number='T2'");
    const char* states[] = {"NY", "NM", "OR", "KY", "OH"};
    int day = 0;
    for (const char* trip : {"T1", "T2", "T3", "T4"}) {
        for (const char* state : states) {
            const std::string date = "2024-05-" + std::to_string(10 + day++ % 15);
            AddLeg({.trip = trip, .jurisdiction = state, .date = date, .toll = 3, .nonToll = 40.0 + day});
            AddLeg({.trip = trip, .jurisdiction = state, .date = date, .nonToll = 11, .loaded = 'N'});
            AddLeg({.trip = trip, .jurisdiction = state, .date = date, .nonToll = 5, .taxable = 'N'});
        }
    }
    AddLeg({.trip = "T2", .jurisdiction = "NM", .date = "2024-05-20", .nonToll = 500, .permit = "P-1"});
    AddLeg({.trip = "T4", .jurisdiction = "NY", .date = "2024-05-21", .toll = 60});       // Thruway only
    AddLeg({.trip = "T4", .jurisdiction = "OR", .date = "2024-07-01", .nonToll = 900});  // next quarter
    const std::vector<std::string> jurisdictions{"KY", "NM", "NY", "OR"};
    auto rows = [this] {
        return Rows("WDTaxData", "UnitID, Type, Weight, Axles, Loaded, State, Miles, Rate", "",
                    "State, UnitID, Loaded, Weight, Type");
    };
    for (const bool restricted : {false, true}) {
        SCOPED_TRACE(restricted ? "trips and fleets selected" : "whole selection");
        const std::string fleets = restricted ? "Y" : "";
        if (restricted) {
            Exec("update SelectionOptions set RestrictByTrips='Y' where SelectionCode='WDT'");
            Exec("insert into SelectedTrips (SelectionCode, TripNumber) values ('WDT', 'T2'), ('WDT', 'T3'), "
                 "('RET', 'T4')");
            Exec("insert into SelectedFleets (SelectionCode, FleetID) values ('WDT', 'North')");
        }
        ASSERT_TRUE(PrepareTaxWorkTables());
        ASSERT_TRUE(EmptyTaxWorkTable("WDTaxData"));
        for (const std::string& jurisdiction : jurisdictions) {
            WDTaxData builder(jurisdiction, "2024-04-01", "2024-06-30", "WDT", fleets, "");
        }
        const std::vector<std::string> each = rows();
        ASSERT_TRUE(EmptyTaxWorkTable("WDTaxData"));
        WDTaxData::BuildEach(jurisdictions, "2024-04-01", "2024-06-30", "WDT", fleets, "");
        EXPECT_EQ(rows(), each);
        // The fixture reaches every kind of row: New York's elected, unladen (with and without a trailer) and
        // laden rows, and New Mexico's loaded distance without the 500 permit miles.
        EXPECT_EQ(each.size(), restricted ? 16u : 25u);
        EXPECT_EQ(std::count_if(each.begin(), each.end(),
                                [](const std::string& row) { return row.find("|NY|") != std::string::npos; }),
                  restricted ? 4 : 7);
        EXPECT_NE(std::find(each.begin(), each.end(), restricted ? "G1|Tractor|60000|6|Y|NM|50|0.02993"
                                                                 : "G1|Tractor|60000|6|Y|NM|110|0.02993"),
                  each.end());
    }
}

TEST_P(WDTaxDataTest, CalcWeightDistanceTotalsEachClass) {
    ClearShipped();
    SetMethod("OR", "UWM");
    AddClass("OR", 26001, 80000, 0.1, "NULL", "NULL", "NULL", "NULL", 2024, 2);
    AddClass("OR", 80001, 90000, 0.2, "'3'", "NULL", "NULL", "NULL", 2024, 2);
    AddClass("OR", 80001, 90000, 0.3, "'6'", "NULL", "NULL", "NULL", 2024, 2);
    AddUnit({.id = "U1", .combined = 85000, .axles = 6});
    AddUnit({.id = "U2", .combined = 50000, .axles = 3});
    AddUnit({.id = "U3", .combined = 50000, .axles = 3});
    AddTrip("T1", "U1");
    AddTrip("T2", "U2");
    AddTrip("T3", "U3");
    AddLeg({.trip = "T1", .jurisdiction = "OR", .date = "2024-05-01", .toll = 2, .nonToll = 40});
    AddLeg({.trip = "T1", .jurisdiction = "OR", .date = "2024-05-02", .nonToll = 5, .taxable = 'N'});
    AddLeg({.trip = "T1", .jurisdiction = "WA", .date = "2024-05-02", .nonToll = 100});
    AddLeg({.trip = "T2", .jurisdiction = "OR", .date = "2024-06-30 18:00", .nonToll = 7});
    AddLeg({.trip = "T3", .jurisdiction = "ID", .date = "2024-05-02", .nonToll = 1000});  // never in Oregon
    DV_TaxCalcs calcs(2, 2024, false);
    ASSERT_TRUE(calcs.CalcWeightDistance("OR", true));
    ASSERT_EQ(calcs.WDRateList.size(), 3u);
    std::vector<std::string> classes;
    for (const WDRateEntry& e : calcs.WDRateList) {
        classes.push_back(std::to_string(e.LoLimit) + "|" + e.Equip + "|" + std::to_string(int(e.TaxedDist)) + "|" +
                          std::to_string(int(e.UntaxedDist)));
    }
    // The axle class "3" becomes "5"; the six-axle unit counts only in its own class above 80,000 pounds.
    EXPECT_THAT(classes, ElementsAre("26001||7|0", "80001|5|0|0", "80001|6|42|105"));
    EXPECT_TRUE(calcs.CalcWeightDistance("or", false));  // the same jurisdiction: kept as it is
    EXPECT_EQ(calcs.WDRateList[2].TaxedDist, 42);
    ASSERT_TRUE(calcs.CalcWeightDistance("OR", false) && calcs.CalcWeightDistance("NM", false));
    EXPECT_TRUE(calcs.WDRateList.empty());  // no classes of New Mexico
    ASSERT_TRUE(calcs.CalcWeightDistance("OR", false));
    EXPECT_EQ(calcs.WDRateList[0].UntaxedDist, 1000);  // without the flag every unit of the class counts
}

// Who is subject at the weight limits: in Oregon and New Mexico vehicles over 26,000 lb (Oregon's gross weight
// method classes by gross weight even where a combined weight is declared), in New York those over 18,000 lb,
// and under New York's unloaded weight method trucks over 8,000 lb and tractors over 4,000 lb unloaded. Each
// unit drives its own power of ten miles, so the miles counted name the units found subject.
TEST_P(WDTaxDataTest, VehiclesAreSubjectOnlyAboveTheWeightLimits) {
    ClearShipped();
    SetMethod("OR", "GWM");
    SetMethod("NY", "GWM");
    AddClass("OR", 26001, 80000, 0.1, "NULL", "NULL", "NULL", "NULL", 2024, 2);
    AddClass("OR", 80001, 90000, 0.3, "'6'", "NULL", "NULL", "NULL", 2024, 2);
    AddClass("NM", 26001, 90000, 0.02, "NULL", "NULL", "NULL", "NULL", 2024, 2);
    AddClass("NY", 18001, 90000, 0.05, "'GWM'", "NULL", "'Y'", "NULL", 2024, 2);
    AddClass("NY", 90001, 100000, 0.07, "'GWM'", "NULL", "'Y'", "NULL", 2024, 2);
    const struct {
        const char* unit;
        int gross, combined, unloaded;
        const char* type;
        const char* jurisdiction;
        double miles;
    } units[] = {
        {"O1", 26000, 0, 12000, "Straight Truck", "OR", 1},  {"O2", 26001, 0, 12000, "Straight Truck", "OR", 10},
        {"O3", 60000, 85000, 17000, "Tractor", "OR", 100},   {"M1", 26000, 0, 12000, "Straight Truck", "NM", 1},
        {"M2", 26001, 0, 12000, "Straight Truck", "NM", 10}, {"Y1", 18000, 18000, 17000, "Tractor", "NY", 1},
        {"Y2", 18001, 0, 17000, "Tractor", "NY", 10},        {"Y3", 40000, 0, 6000, "Straight Truck", "NY", 100},
        {"Y4", 40000, 0, 6000, "Tractor", "NY", 1000},       {"Y5", 17000, 95000, 17000, "Tractor", "NY", 10000},
    };
    for (const auto& u : units) {
        AddUnit({.id = u.unit, .gross = u.gross, .combined = u.combined, .axles = 6, .unloaded = u.unloaded,
                 .type = u.type});
        AddTrip(u.unit, u.unit);
        AddLeg({.trip = u.unit, .jurisdiction = u.jurisdiction, .date = "2024-05-01", .nonToll = u.miles});
    }
    DV_TaxCalcs calcs(2, 2024, false);
    ASSERT_TRUE(calcs.CalcWeightDistance("OR", false));
    EXPECT_DOUBLE_EQ(calcs.WDStateDist, 10 + 100);
    ASSERT_EQ(calcs.WDRateList.size(), 2u);
    EXPECT_DOUBLE_EQ(calcs.WDRateList[0].TaxedDist, 10 + 100);  // O3 by its 60,000 lb gross: Table A
    EXPECT_DOUBLE_EQ(calcs.WDRateList[1].TaxedDist, 0);
    ASSERT_TRUE(calcs.CalcWeightDistance("NM", false));
    EXPECT_DOUBLE_EQ(calcs.WDStateDist, 10);
    ASSERT_TRUE(calcs.CalcWeightDistance("NY", false));
    EXPECT_DOUBLE_EQ(calcs.WDStateDist, 10 + 100 + 1000 + 10000);
    ASSERT_EQ(calcs.WDRateList.size(), 2u);
    EXPECT_DOUBLE_EQ(calcs.WDRateList[0].TaxedDist, 10 + 100 + 1000);
    EXPECT_DOUBLE_EQ(calcs.WDRateList[1].TaxedDist, 10000);  // laden miles by the 95,000 lb combined weight
    SetMethod("NY", "UWM");
    DV_TaxCalcs unloaded(2, 2024, false);
    ASSERT_TRUE(unloaded.CalcWeightDistance("NY", false));
    // The 6,000 lb truck is not subject, the tractor of the same unloaded weight is.
    EXPECT_DOUBLE_EQ(unloaded.WDStateDist, 1 + 10 + 1000 + 10000);
}

// New York's unloaded weight method at its limits: a truck of 8,000 lb unloaded and a tractor of 4,000 lb are not
// subject, one pound more is. A vehicle wrongly taken as subject owes nothing here (no class below 8,001 or 4,001
// lb), but its miles would stand in the return's total miles; each unit drives its own power of ten miles, so the
// miles counted name the units found subject. Both ways of reading the legs: every unit, and the units that drove
// in New York (joined in the program on a file).
TEST_P(WDTaxDataTest, NewYorksUnloadedWeightMethodTaxesOnlyAboveItsLimits) {
    ClearShipped();
    SetMethod("NY", "UWM");
    AddClass("NY", 8001, 9000, 0.0056, "'UWM'", "'Straight Truck'", "'Y'", "NULL", 2024, 2);
    AddClass("NY", 4001, 5000, 0.0042, "'UWM'", "'Tractor'", "'Y'", "NULL", 2024, 2);
    const struct {
        const char* unit;
        int unloaded;
        const char* type;
        double miles;
    } units[] = {{"T8000", 8000, "Straight Truck", 1},
                 {"T8001", 8001, "Straight Truck", 10},
                 {"R4000", 4000, "Tractor", 100},
                 {"R4001", 4001, "Tractor", 1000}};
    for (const auto& u : units) {
        AddUnit({.id = u.unit, .gross = 30000, .combined = 30000, .axles = 3, .unloaded = u.unloaded, .type = u.type});
        AddTrip(u.unit, u.unit);
        AddLeg({.trip = u.unit, .jurisdiction = "NY", .date = "2024-05-01", .nonToll = u.miles});
    }
    for (const bool onlyUnitsThere : {false, true}) {
        SCOPED_TRACE(onlyUnitsThere);
        DV_TaxCalcs calcs(2, 2024, false);
        ASSERT_TRUE(calcs.CalcWeightDistance("NY", onlyUnitsThere));
        EXPECT_DOUBLE_EQ(calcs.WDStateDist, 10 + 1000);
        EXPECT_TRUE(calcs.WDUnclassed.empty());
        ASSERT_EQ(calcs.WDRateList.size(), 2u);
        for (const WDRateEntry& e : calcs.WDRateList)
            EXPECT_DOUBLE_EQ(e.TaxedDist, e.Equip == "Tractor" ? 1000 : 10) << e.Equip;
    }
}

TEST_P(WDTaxDataTest, CalcWeightDistanceOfKentuckyAndNewYorkUsesTheShippedClasses) {
    SetMethod("NY", "GWM");
    AddUnit({.id = "U1", .combined = 80000, .unloaded = 17000, .type = "Tractor"});
    AddTrip("T1", "U1");
    Exec("update Trips set Trailer='TR1' where Number='T1'");  // unladen with its trailer: Table 2
    AddLeg({.trip = "T1", .jurisdiction = "KY", .date = "2025-05-01", .toll = 10, .nonToll = 90});
    AddLeg({.trip = "T1", .jurisdiction = "KY", .date = "2025-05-01", .nonToll = 15, .taxable = 'N'});  // not taxed
    AddLeg({.trip = "T1", .jurisdiction = "NY", .date = "2025-05-01", .toll = 30, .nonToll = 70});
    AddLeg({.trip = "T1", .jurisdiction = "NY", .date = "2025-05-02", .nonToll = 20, .loaded = 'N'});
    AddStop({.trip = "T1", .jurisdiction = "KY", .date = "2025-05-01", .gallons = 55.5});
    AddStop({.trip = "T1", .jurisdiction = "KY", .date = "2025-05-01", .gallons = 9, .taxable = 'N'});
    // The shipped classes of 2024 are the latest ones at or before 2025's second quarter.
    DV_TaxCalcs calcs(2, 2025, false);
    ASSERT_TRUE(calcs.CalcWeightDistance("KY", false));
    for (const WDRateEntry& e : calcs.WDRateList) {
        EXPECT_DOUBLE_EQ(e.Rate, 0.0285);
        EXPECT_DOUBLE_EQ(e.TaxedDist, e.FuelType == "D" ? 100 : 0) << e.FuelType;
        EXPECT_DOUBLE_EQ(e.TaxableFuel, e.FuelType == "D" ? 55.5 : 0) << e.FuelType;
    }
    ASSERT_TRUE(calcs.CalcWeightDistance("NY", false));
    double laden = 0, unladen = 0;
    for (const WDRateEntry& e : calcs.WDRateList) {
        if (e.Loaded && e.TaxedDist) laden = e.Rate * e.TaxedDist;
        if (!e.Loaded && e.TaxedDist) unladen = e.Rate * e.TaxedDist;
        EXPECT_EQ(e.TollMode, 2);
    }
    EXPECT_NEAR(laden, 0.0546 * 70, 1e-9);       // 78,001 to 80,000 pounds, non-toll distance only
    EXPECT_NEAR(unladen, 0.0140 * 20, 1e-9);     // tractor of 16,001 to 18,000 pounds unloaded
}

// A computation restricted to a fleet (with its sub-fleets) classes only the trips of those fleets, in every
// jurisdiction: vehicle by vehicle (Oregon, New York's miles of the return, New Mexico) and class by class
// (Kentucky's miles and fuel).
TEST_P(WDTaxDataTest, CalcWeightDistanceCountsOnlyTheTripsOfTheComputedFleets) {
    SetMethod("NY", "GWM");
    AddUnit({.id = "N1", .fleet = "North"});
    AddUnit({.id = "S1", .fleet = "South"});
    AddTrip("T1", "N1");
    AddTrip("T2", "S1");
    AddTrip("T3", "S1", "NorthEast");  // a trip of the other fleet's unit driven for North's sub-fleet
    for (const char* j : {"KY", "OR", "NY", "NM"}) {
        AddLeg({.trip = "T1", .jurisdiction = j, .date = "2025-05-01", .nonToll = 100});
        AddLeg({.trip = "T2", .jurisdiction = j, .date = "2025-05-01", .nonToll = 500});
        AddLeg({.trip = "T3", .jurisdiction = j, .date = "2025-05-01", .nonToll = 20});
    }
    AddStop({.trip = "T1", .jurisdiction = "KY", .date = "2025-05-01", .gallons = 40});
    AddStop({.trip = "T2", .jurisdiction = "KY", .date = "2025-05-01", .gallons = 70});
    for (const bool restricted : {false, true}) {
        SCOPED_TRACE(restricted ? "North" : "the whole company");
        DV_TaxCalcs calcs(2, 2025, false);
        if (restricted) calcs.FleetNames = {"North", "NorthEast"};
        for (const char* j : {"KY", "OR", "NY", "NM"}) {
            SCOPED_TRACE(j);
            ASSERT_TRUE(calcs.CalcWeightDistance(j, true));
            double taxed = 0, untaxed = 0, fuel = 0;
            for (const WDRateEntry& e : calcs.WDRateList) {
                taxed += e.TaxedDist;
                untaxed += e.UntaxedDist;
                fuel += e.TaxableFuel;
            }
            EXPECT_DOUBLE_EQ(taxed, restricted ? 120 : 620);
            EXPECT_DOUBLE_EQ(untaxed, restricted ? 360 : 1860);  // their miles in the other three states
            if (std::string(j) == "KY") {
                EXPECT_DOUBLE_EQ(fuel, restricted ? 40 : 110);
            }
            if (std::string(j) == "NY") {
                EXPECT_DOUBLE_EQ(calcs.WDStateDist, restricted ? 120 : 620);
            }
        }
    }
}

// The classes of each jurisdiction, with their distance (and Kentucky's fuel), failed at each engine call in turn:
// never an answer of success, and never classes left behind that a later call would take as the jurisdiction's.
// Kentucky's classes are totalled by class; Oregon's, New York's and New Mexico's vehicle by vehicle; by the selects,
// and on a file, for the units that drove there, joined in the program.
TEST_P(WDTaxDataTest, CalcWeightDistanceStopsAtAnyFailedRead) {
    AddUnit({.id = "U1", .combined = 80000});
    AddTrip("T1", "U1");
    for (const char* j : {"KY", "OR", "NY", "NM"}) {
        AddLeg({.trip = "T1", .jurisdiction = j, .date = "2025-05-01", .toll = 10, .nonToll = 90});
    }
    AddStop({.trip = "T1", .jurisdiction = "KY", .date = "2025-05-01", .gallons = 55.5});
    ASSERT_TRUE(gDatabase.CommitWork());
    for (const bool onlyUnitsThere : {false, true}) {
        if (onlyUnitsThere && IsPostgres()) continue;  // the same selects with one more term
        for (const char* j : {"KY", "OR", "NY", "NM"}) {
            SCOPED_TRACE(std::string(j) + (onlyUnitsThere ? ", the units that drove there" : ""));
            DV_TaxCalcs calcs(2, 2025, false);
            const long before = platform::sql::EngineCalls();
            ASSERT_TRUE(calcs.CalcWeightDistance(j, onlyUnitsThere));
            const long calls = platform::sql::EngineCalls() - before;
            ASSERT_GT(calls, 3);
            for (long step = 1; step <= calls; ++step) {
                calcs.WDJurisdiction.clear();
                platform::sql::InjectFault(step);
                const bool computed = calcs.CalcWeightDistance(j, onlyUnitsThere);
                const bool delivered = platform::sql::FaultDelivered();
                platform::sql::InjectFault(0);
                ASSERT_TRUE(delivered) << "step " << step;
                EXPECT_FALSE(computed) << "step " << step;
                EXPECT_TRUE(calcs.WDJurisdiction.empty()) << "step " << step;
                EXPECT_TRUE(calcs.WDRateList.empty()) << "step " << step;
                gDatabase.RollbackWork();
            }
            // Asked again after a failure, the classes are read anew with their miles.
            ASSERT_TRUE(calcs.CalcWeightDistance(j, onlyUnitsThere));
            double taxed = 0;
            for (const WDRateEntry& e : calcs.WDRateList) taxed += e.TaxedDist;
            EXPECT_GT(taxed, 0);
        }
    }
}

DERVANE_DB_TEST_SUITE(WDTaxDataTest);

}  // namespace
