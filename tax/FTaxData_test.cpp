// The fuel-tax builder on both engines: which vehicles and legs enter the base, how the work tables group and
// round, the rates of TaxData and the rate period, and its failures.
#include "tax/FTaxData.h"

#include "foundation/db/DB_General.h"
#include "tax/TaxFixture.h"
#include "tax/TaxWorkTables.h"

#include <gmock/gmock.h>

using taxtest::Leg;
using taxtest::Stop;
using taxtest::Unit;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

class FTaxDataTest : public taxtest::TaxTest {
protected:
    // Builds the base of the second quarter of 2024 into freshly emptied work tables.
    void Build(const std::string& fleets = "", const std::string& units = "") {
        ASSERT_TRUE(PrepareTaxWorkTables());
        for (const char* table : {"TaxData", "TmpDist", "TmpFuel"}) ASSERT_TRUE(EmptyTaxWorkTable(table));
        const std::string jurisdiction = "AL";
        FTaxData builder(jurisdiction, "2024-04-01", "2024-06-30", fleets, units, false);
        EXPECT_EQ(builder.RateYear(), 2024);
        EXPECT_EQ(builder.RateQuarter(), 2);
    }
    std::vector<std::string> Dist() {
        return Rows("TmpDist", "State, FuelType, Taxable, TollDist, NonTollDist", "", "State, FuelType, Taxable");
    }
};

TEST_P(FTaxDataTest, OnlyQualifiedVehiclesEnterTheBase) {
    // 26,000 pounds and two axles is the heaviest vehicle left out; one pound or one axle more is in.
    struct Case {
        const char* id;
        int gross, combined, axles;
        bool in;
    };
    const Case cases[] = {{"LIGHT", 26000, 26000, 2, false},
                          {"GROSS", 26001, 0, 2, true},
                          {"COMBINED", 0, 26001, 2, true},
                          {"AXLES", 10000, 10000, 3, true}};
    int trip = 0;
    for (const Case& c : cases) {
        AddUnit({.id = c.id, .gross = c.gross, .combined = c.combined, .axles = c.axles});
        AddTrip("T" + std::to_string(++trip), c.id);
        AddLeg({.trip = "T" + std::to_string(trip), .jurisdiction = "TX", .date = "2024-05-01", .nonToll = 100});
        AddStop({.trip = "T" + std::to_string(trip), .jurisdiction = "TX", .date = "2024-05-01", .gallons = 10});
    }
    Build();
    EXPECT_THAT(Dist(), ElementsAre("TX|D|Y|0|300"));
    EXPECT_THAT(Rows("TmpFuel", "State, FuelType, Taxable, TaxPaid, Bulk, Gallons"), ElementsAre("TX|D|Y|Y|N|30"));
}

TEST_P(FTaxDataTest, LegsGroupByJurisdictionFuelAndTaxableAndRoundPerGroup) {
    AddUnit({.id = "D1"});
    AddUnit({.id = "G1", .fuel = "Gasoline"});
    AddTrip("T1", "D1");
    AddTrip("T2", "G1");
    // 60.25 + 40.25 = 100.5 non-toll miles: rounded half away from zero per group on both engines.
    AddLeg({.trip = "T1", .jurisdiction = "OH", .date = "2024-04-01", .toll = 10.2, .nonToll = 60.25});
    AddLeg({.trip = "T1", .jurisdiction = "OH", .date = "2024-06-30 23:59:30", .toll = 0.2, .nonToll = 40.25});
    AddLeg({.trip = "T1", .jurisdiction = "OH", .date = "2024-05-02", .nonToll = 7, .taxable = 'N'});
    AddLeg({.trip = "T2", .jurisdiction = "OH", .date = "2024-05-03", .nonToll = 50});
    // Outside the quarter on either side.
    AddLeg({.trip = "T1", .jurisdiction = "OH", .date = "2024-03-31 23:59:59", .nonToll = 1000});
    AddLeg({.trip = "T1", .jurisdiction = "OH", .date = "2024-07-01", .nonToll = 1000});
    AddStop({.trip = "T1", .jurisdiction = "OH", .date = "2024-04-02", .gallons = 10.4});
    AddStop({.trip = "T1", .jurisdiction = "OH", .date = "2024-04-03", .gallons = 10.4});
    AddStop({.trip = "T1", .jurisdiction = "OH", .date = "2024-04-04", .gallons = 5.25, .bulk = 'Y'});
    AddStop({.trip = "T1", .jurisdiction = "OH", .date = "2024-04-05", .gallons = 3, .taxPaid = 'N'});
    AddRate(2024, 2, "OH", "D", 0.47);
    AddRate(2024, 2, "OH", "G", 0.385);
    Build();
    EXPECT_THAT(Dist(), ElementsAre("OH|D|N|0|7", "OH|D|Y|10|101", "OH|G|Y|0|50"));
    EXPECT_THAT(Rows("TmpFuel", "State, FuelType, Taxable, TaxPaid, Bulk, Gallons", "", "TaxPaid, Bulk"),
                ElementsAre("OH|D|Y|N|N|3", "OH|D|Y|Y|N|20.8", "OH|D|Y|Y|Y|5.25"));
    // Taxable distance counts only the taxable group; toll and non-toll count both; tax-paid fuel only.
    EXPECT_THAT(Rows("TaxData", "State, TaxMember, FuelType, TaxRate, Surcharge, TollDist, NonTollDist, TaxableDist,"
                                " BulkFuel, DirectFuel", "", "FuelType"),
                ElementsAre("OH|IFTA|D|0.47|N|10|108|111|5.25|20.8", "OH|IFTA|G|0.385|N|0|50|50|NULL|NULL"));
}

TEST_P(FTaxDataTest, ASumThatIsAHalfRoundsUpOnBothEnginesWhateverTheBinaryAdditionGives) {
    // 276.554 + 131.559 + 592.387 is 1000.5, but added in doubles in any order 1000.4999999999999.
    AddUnit({.id = "D1"});
    AddTrip("T1", "D1");
    for (double miles : {276.554, 131.559, 592.387}) {
        AddLeg({.trip = "T1", .jurisdiction = "KS", .date = "2024-05-01", .nonToll = miles});
    }
    Build();
    EXPECT_THAT(Dist(), ElementsAre("KS|D|Y|0|1001"));
}

// On a file the legs and purchases are joined to their trips' units in the program: the groups must be the
// engine's, with its old province codes and its inner joins, over trips read by slices of their numbers
// (a slice of trips close together is one range of the trips' key, a sparse one names its trips).
TEST_P(FTaxDataTest, TheJoinOfLegsAndPurchasesToTheirUnitsKeepsTheStatementsGroups) {
    AddUnit({.id = "D1"});
    AddUnit({.id = "G1", .fuel = "Gasoline"});
    AddUnit({.id = "LIGHT", .gross = 9000, .combined = 9000, .axles = 2});
    AddUnit({.id = "ODD", .fuel = "Peat"});  // a fuel type without its row: joins none
    // 1,000 trips of the quarter: the first 600 each before two trips with nothing in it, so that their first
    // slice names its trips; then 400 side by side, read with the last 100 of those as one range. One statement a
    // table.
    std::string trips, legs, stops;
    for (int n = 0; n < 1000; ++n) {
        const std::string trip = "Q" + std::to_string(100000 + n);
        trips += (n ? ", ('" : "('") + trip + (n % 2 ? "', 'G1')" : "', 'D1')");
        legs += (n ? ", ('" : "('") + trip + "', 1, 'OH', '2024-05-01', 1.5)";
        stops += (n ? ", ('" : "('") + trip + "', 1, 'OH', '2024-05-01', 0.5)";
        for (const char* other : {"X", "Y"}) {
            if (n >= 600) break;
            trips += ", ('" + trip + other + "', 'D1')";
            legs += ", ('" + trip + other + "', 1, 'OH', '2024-03-01', 1000)";
        }
    }
    Exec("insert into Trips (Number, UnitID) values " + trips);
    Exec("insert into TripLegs (TripNumber, LegSequence, Jurisdiction, EnterDate, NonTollMiles) values " + legs);
    Exec("insert into TripStops (TripNumber, StopSequence, Jurisdiction, StopDate, Gallons) values " + stops);
    AddTrip("T1", "D1");
    AddTrip("T2", "LIGHT");
    AddTrip("T3", "ODD");
    AddTrip("T4", "");  // no unit
    // Quebec's and Newfoundland's old codes count as today's; a leg without a jurisdiction groups on its own.
    AddLeg({.trip = "T1", .jurisdiction = "PQ", .date = "2024-04-10", .nonToll = 10.25});
    AddLeg({.trip = "T1", .jurisdiction = "QC", .date = "2024-04-11", .toll = 2, .nonToll = 20.25});
    AddLeg({.trip = "T1", .jurisdiction = "NF", .date = "2024-04-12", .nonToll = 5});
    AddLeg({.trip = "T1", .jurisdiction = "", .date = "2024-04-13", .nonToll = 7});
    for (const char* trip : {"T2", "T3", "T4"}) {
        AddLeg({.trip = trip, .jurisdiction = "QC", .date = "2024-04-15", .nonToll = 100});
        AddStop({.trip = trip, .jurisdiction = "QC", .date = "2024-04-15", .gallons = 100});
    }
    AddStop({.trip = "T1", .jurisdiction = "PQ", .date = "2024-04-10", .gallons = 10.125});
    AddStop({.trip = "T1", .jurisdiction = "QC", .date = "2024-04-11", .gallons = 5, .bulk = 'Y'});
    AddStop({.trip = "T1", .jurisdiction = "QC", .date = "2024-04-12", .gallons = 1});
    Build();
    EXPECT_THAT(Dist(), ElementsAre("|D|Y|0|7", "NL|D|Y|0|5", "OH|D|Y|0|750", "OH|G|Y|0|750", "QC|D|Y|2|31"));
    EXPECT_THAT(Rows("TmpFuel", "State, FuelType, Taxable, TaxPaid, Bulk, Gallons", "", "State, FuelType, Bulk"),
                ElementsAre("OH|D|Y|Y|N|250", "OH|G|Y|Y|N|250", "QC|D|Y|Y|N|11.125", "QC|D|Y|Y|Y|5"));
}

TEST_P(FTaxDataTest, TaxDataHasOneRowPerRateOfThePeriod) {
    AddUnit({.id = "U1"});
    AddTrip("T1", "U1");
    AddLeg({.trip = "T1", .jurisdiction = "KY", .date = "2024-05-01", .nonToll = 200});
    AddStop({.trip = "T1", .jurisdiction = "KY", .date = "2024-05-01", .gallons = 40});
    AddRate(2024, 2, "KY", "D", 0.226);
    AddRate(2024, 2, "KY", "D", 0.105, 'Y');
    AddRate(2024, 2, "IN", "D", 0.57);
    AddRate(2024, 2, "OA", "D", 0.10);  // the pseudo-jurisdiction of reduced rates never enters the base
    AddRate(2024, 1, "KY", "D", 0.2);   // another quarter
    Build();
    // A surcharge row carries the same figures; a jurisdiction without legs or fuel keeps NULLs.
    EXPECT_THAT(Rows("TaxData", "State, FuelType, TaxRate, Surcharge, TaxableDist, DirectFuel", "",
                     "State, Surcharge"),
                ElementsAre("IN|D|0.57|N|NULL|NULL", "KY|D|0.226|N|200|40", "KY|D|0.105|Y|200|40"));
}

TEST_P(FTaxDataTest, AnEmptyPeriodGivesEmptyWorkTablesAndRatesWithoutFigures) {
    AddRate(2024, 2, "TX", "D", 0.2);
    Build();
    EXPECT_THAT(Dist(), IsEmpty());
    EXPECT_THAT(Rows("TmpFuel", "*"), IsEmpty());
    EXPECT_THAT(Rows("TaxData", "State, TollDist, NonTollDist, TaxableDist, BulkFuel, DirectFuel"),
                ElementsAre("TX|NULL|NULL|NULL|NULL|NULL"));
}

TEST_P(FTaxDataTest, RestrictionsKeepTheFleetsAndUnitsSelectedForTheReturn) {
    AddUnit({.id = "A1", .fleet = "North"});
    AddUnit({.id = "B1", .fleet = "South"});
    AddUnit({.id = "C1", .fleet = "O'Hara"});
    AddTrip("T1", "A1");
    AddTrip("T2", "B1");
    AddTrip("T3", "C1");
    AddLeg({.trip = "T1", .jurisdiction = "TX", .date = "2024-05-01", .nonToll = 1});
    AddLeg({.trip = "T2", .jurisdiction = "TX", .date = "2024-05-01", .nonToll = 20});
    AddLeg({.trip = "T3", .jurisdiction = "TX", .date = "2024-05-01", .nonToll = 300});
    Exec("insert into SelectedFleets (SelectionCode, FleetID) values ('RET', 'North'), ('RET', 'O''Hara'),"
         " ('WDT', 'South')");
    Exec("insert into SelectedUnits (SelectionCode, UnitID) values ('RET', 'C1')");
    // Any text switches the restriction on, even "N"; the fleets are those selected under "RET".
    Build("N");
    EXPECT_THAT(Dist(), ElementsAre("TX|D|Y|0|301"));
    Build("N", "Y");
    EXPECT_THAT(Dist(), ElementsAre("TX|D|Y|0|300"));
}

TEST_P(FTaxDataTest, RatePeriodIsTheLatestAtOrBeforeTheEndOfThePeriod) {
    struct Case {
        std::vector<std::pair<int, int>> rates;  // year, quarter of the KS rates
        int year, quarter;                       // the rate period found; 0 for none
    };
    const Case cases[] = {{{{2024, 1}, {2023, 4}}, 2024, 1},
                          {{{2023, 2}, {2023, 3}}, 2023, 3},
                          {{{2024, 2}, {2024, 3}}, 2024, 2},
                          {{{2024, 3}, {2023, 4}, {2022, 1}}, 2023, 4},  // a later quarter's rates hide nothing
                          {{{2024, 3}}, 0, 0}};
    const std::string ks = "KS", none;
    for (const Case& c : cases) {
        Exec("delete from TaxRates where Jurisdiction='KS'");
        for (auto [year, quarter] : c.rates) AddRate(year, quarter, "KS", "D", 0.26);
        if (c.year) {
            TaxDataBase base(ks, "2024-04-01", "2024-06-30", "TaxRates", none, none, true);
            EXPECT_EQ(base.RateYear(), c.year);
            EXPECT_EQ(base.RateQuarter(), c.quarter);
        } else {
            EXPECT_THROW(
                try { TaxDataBase base(ks, "2024-04-01", "2024-06-30", "TaxRates", none, none, true); } catch (
                    const xmsg& e) {
                    EXPECT_STREQ(e.what(), "No tax rates for selected period for KS");
                    throw;
                },
                xmsg);
        }
    }
    // A period ending in 1900 puts no bound on the year: the latest rates of all.
    Exec("delete from TaxRates where Jurisdiction='KS'");
    for (auto [year, quarter] : {std::pair{2023, 4}, std::pair{2024, 3}, std::pair{2024, 1}}) {
        AddRate(year, quarter, "KS", "D", 0.26);
    }
    {
        TaxDataBase base(ks, "1900-01-01", "1900-03-31", "TaxRates", none, none, true);
        EXPECT_EQ(base.RateYear(), 2024);
        EXPECT_EQ(base.RateQuarter(), 3);
    }
    // Without a jurisdiction every jurisdiction's rates count, and the text names none; the shipped rates of
    // 2025 and 2026 are after this period.
    Exec("delete from TaxRates");
    try {
        FTaxData builder(none, "2024-04-01", "2024-06-30", none, none, true);
        ADD_FAILURE() << "no exception";
    } catch (const xmsg& e) {
        EXPECT_STREQ(e.what(), "No tax rates for selected period");
    }
}

TEST_P(FTaxDataTest, AFailingStatementThrowsWithTheJurisdiction) {
    // The rates' table failing, then the legs' and purchases': each names the builder's jurisdiction, and a
    // builder over every jurisdiction (whose rate check meets the failing table first) names none, rather than
    // ending on "for ".
    struct Case {
        const char* dropped;
        const char* jurisdiction;
        bool checkRates;
        const char* message;
    };
    const Case cases[] = {{"TaxRates", "AL", false, "Unable to select rates for AL"},
                          {"FuelTypes", "AL", false, "Unable to select data for AL"},
                          {"TaxRates", "", true, "Unable to select rates"},
                          {"FuelTypes", "", false, "Unable to select data"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.dropped) + " '" + c.jurisdiction + "'");
        ASSERT_TRUE(PrepareTaxWorkTables());
        boxes.Clear();
        const std::string jurisdiction = c.jurisdiction, none;
        Exec(std::string("drop table ") + c.dropped);
        try {
            FTaxData builder(jurisdiction, "2024-04-01", "2024-06-30", none, none, c.checkRates);
            ADD_FAILURE() << "no exception";
        } catch (const xmsg& e) {
            EXPECT_STREQ(e.what(), c.message);
        }
        EXPECT_EQ(boxes.Shown().size(), 1u);  // the database error box came first
        gDatabase.RollbackWork();
    }
}

TEST_P(FTaxDataTest, NoRatesForTheRatePeriodLeaveTaxDataEmpty) {
    // Without the rate check the builder runs on the end bound's quarter: rates of other quarters and of the
    // pseudo-jurisdiction "OA" give no row, though the work tables of distance and fuel are filled.
    AddUnit({.id = "U1"});
    AddTrip("T1", "U1");
    AddLeg({.trip = "T1", .jurisdiction = "OH", .date = "2024-05-01", .nonToll = 120});
    Exec("delete from TaxRates where Year=2024 and Quarter=2");
    AddRate(2024, 1, "OH", "D", 0.47);
    AddRate(2024, 2, "OA", "D", 0.1);
    Build();
    EXPECT_THAT(Dist(), ElementsAre("OH|D|Y|0|120"));
    EXPECT_THAT(Rows("TaxData", "State"), IsEmpty());
}

DERVANE_DB_TEST_SUITE(FTaxDataTest);

}  // namespace
