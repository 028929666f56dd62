// The quarter's tax computation on both engines: totals per fuel type with the distance outside the agreement,
// the failure of the base, and the lookups a form makes (rate codes, forms, due dates, units, business data).
#include "tax/DV_TaxCalcs.h"

#include "foundation/db/DB_General.h"
#include "foundation/db/DB_Query.h"
#include "platform/sql/FaultInjection.h"
#include "tax/TaxFixture.h"

#include <gmock/gmock.h>

using taxtest::Leg;
using taxtest::Stop;
using taxtest::Unit;
using ::testing::ElementsAre;

namespace {

class TaxCalcsTest : public taxtest::TaxTest {
protected:
    // One statement on another user's connection; false when it failed.
    static bool RunOn(DB_General& db, const std::string& sql) {
        DB_Query query;
        query.UseDatabase(db);
        query.SetStatement(sql);
        return query.RunStatement();
    }
    const FuelTypeTotals& Totals(DV_TaxCalcs& calcs, const char* fuel) {
        static const FuelTypeTotals none;
        FuelTypeTotals* found = DV_TaxCalcs::FindFuelTotals(fuel, calcs.FuelTotals);
        EXPECT_NE(found, nullptr) << fuel;
        return found ? *found : none;
    }
};

TEST_P(TaxCalcsTest, ConstructionReadsPeriodPreparerAndFuelTypes) {
    Exec("insert into Preparer (Name, Title, PhoneNumber) values ('Ann Lee', 'Clerk', '555-0100')");
    DV_TaxCalcs calcs(3, 2024, false);
    EXPECT_EQ(calcs.Period.Quarter, 3);
    EXPECT_EQ(calcs.Period.Description, "3rd Quarter");
    EXPECT_EQ(calcs.PeriodStartText(), "2024-07-01");
    EXPECT_EQ(calcs.PeriodEndText(), "2024-09-30");
    EXPECT_EQ(calcs.PreparerInfo.Title, "Clerk");
    std::vector<std::string> fuels;
    for (const FuelTypeEntry& entry : calcs.FuelTypeList) fuels.push_back(entry.Abbreviation + "=" + entry.Name);
    EXPECT_THAT(fuels, ElementsAre("D=Diesel", "G=Gasoline", "GH=Gasohol", "NG=Natural Gas", "P=Propane"));
    ASSERT_EQ(calcs.FuelTotals.size(), 5u);
    EXPECT_EQ(calcs.FuelTotals[2].FuelType, &calcs.FuelTypeList[2]);
    EXPECT_EQ(DV_TaxCalcs::FindFuelTotals("D  ", calcs.FuelTotals), &calcs.FuelTotals[0]);
    EXPECT_EQ(DV_TaxCalcs::FindFuelTotals("X", calcs.FuelTotals), nullptr);
    DV_TaxCalcs missing(7, 2024, false);  // no such period: empty, quarter 0
    EXPECT_EQ(missing.Period.Quarter, 0);
    EXPECT_TRUE(missing.Period.StartDay.empty());
}

TEST_P(TaxCalcsTest, TotalsPerFuelTypeWithDistanceOutsideTheAgreement) {
    AddUnit({.id = "D1"});
    AddUnit({.id = "G1", .fuel = "Gasoline"});
    AddTrip("T1", "D1");
    AddTrip("T2", "G1");
    const char* date = "2024-05-10";
    AddLeg({.trip = "T1", .jurisdiction = "AK", .date = date, .nonToll = 100});
    AddLeg({.trip = "T1", .jurisdiction = "AK", .date = date, .nonToll = 50, .taxable = 'N'});
    AddLeg({.trip = "T1", .jurisdiction = "YT", .date = date, .nonToll = 10});
    AddLeg({.trip = "T1", .jurisdiction = "NT", .date = date, .nonToll = 20});
    AddLeg({.trip = "T1", .jurisdiction = "DC", .date = date, .toll = 1, .nonToll = 2});
    AddLeg({.trip = "T1", .jurisdiction = "TM", .date = date, .nonToll = 40});
    AddLeg({.trip = "T1", .jurisdiction = "NX", .date = date, .nonToll = 5});   // another Mexican state
    AddLeg({.trip = "T1", .jurisdiction = "PQ", .date = date, .nonToll = 60});  // old code of a member
    AddLeg({.trip = "T1", .jurisdiction = "CA", .date = date, .nonToll = 30});  // California diesel is IFTA's
    AddLeg({.trip = "T1", .jurisdiction = "TX", .date = date, .toll = 12.4, .nonToll = 200.5});
    AddLeg({.trip = "T2", .jurisdiction = "CA", .date = date, .nonToll = 70, .taxable = 'N'});
    AddStop({.trip = "T1", .jurisdiction = "TX", .date = date, .gallons = 10.4});
    AddStop({.trip = "T1", .jurisdiction = "OK", .date = date, .gallons = 10.4});
    AddStop({.trip = "T1", .jurisdiction = "TX", .date = date, .gallons = 10.4, .bulk = 'Y'});
    AddStop({.trip = "T1", .jurisdiction = "OK", .date = date, .gallons = 10.4, .taxPaid = 'N', .bulk = 'Y'});
    AddStop({.trip = "T1", .jurisdiction = "", .date = date, .gallons = 5, .bulk = 'Y'});
    AddStop({.trip = "T1", .jurisdiction = "TX", .date = date, .gallons = 99, .taxable = 'N'});
    AddStop({.trip = "T1", .jurisdiction = "AK", .date = date, .gallons = 10.7});  // 40.504 litres (40.4995 at 3.785)
    DV_TaxCalcs calcs(2, 2024, true);
    const FuelTypeTotals& d = Totals(calcs, "D");
    EXPECT_DOUBLE_EQ(d.NonTollDist, 100 + 50 + 10 + 20 + 2 + 40 + 5 + 60 + 30 + 201);
    EXPECT_DOUBLE_EQ(d.TollDist, 1 + 12);
    EXPECT_DOUBLE_EQ(d.OtherDist, 100 + 10 + 20 + 3 + 40 + 5);
    // Kilometres per row, each rounded: AK 161 and 80, DC 5, NT 32, NX 8, TM 64, YT 16.
    EXPECT_DOUBLE_EQ(d.OtherKMs, 161 + 5 + 8 + 32 + 64 + 16);
    EXPECT_EQ(d.OtherStates, "   AK   DC   NT   NX   TM   YT");
    EXPECT_DOUBLE_EQ(d.TotalKMs, 161 + 80 + 48 + 5 + 8 + 32 + 97 + 64 + 343 + 16);
    // Retail fuel rounds per row, bulk keeps its fractions; fuel without a jurisdiction has no litres.
    EXPECT_DOUBLE_EQ(d.RetailFuel, 20 + 11);
    EXPECT_DOUBLE_EQ(d.BulkFuel, 10.4 + 10.4 + 5);
    // Litres at the full factor of 3.7854118 a gallon, each row rounded: 39.368 four times and 40.504.
    EXPECT_DOUBLE_EQ(d.Liters, 4 * 39 + 41);
    const FuelTypeTotals& g = Totals(calcs, "G");
    EXPECT_DOUBLE_EQ(g.OtherDist, 70);  // California gasoline counts taxable or not
    EXPECT_EQ(g.OtherStates, "   CA");
    EXPECT_DOUBLE_EQ(Totals(calcs, "P").NonTollDist, 0);

    // The country and IFTA totals read the work tables.
    EXPECT_DOUBLE_EQ(calcs.GetCountryDistance("Canada", nullptr), 10 + 20 + 60);
    EXPECT_DOUBLE_EQ(calcs.GetCountryDistance("USA", "G"), 70);
    // The leg typed with Quebec's old code counts as Quebec's, a member's.
    EXPECT_DOUBLE_EQ(calcs.GetIFTADistance("D"), 30 + 213 + 60);
    EXPECT_DOUBLE_EQ(calcs.GetIFTADistance(nullptr), 30 + 213 + 60 + 70);
}

// The non-members that the returns name stay outside the agreement whatever the jurisdiction table says of them;
// a code the table marks as a member and the returns do not name is the agreement's.
TEST_P(TaxCalcsTest, TheNamedNonMembersStayOutsideTheAgreementWhateverTheTableSays) {
    Exec("update Jurisdictions set TaxMember='IFTA' where Abbreviation in ('AK', 'DC', 'NT', 'TM', 'YT', 'NX')");
    AddUnit({.id = "D1"});
    AddTrip("T1", "D1");
    const char* date = "2024-05-10";
    AddLeg({.trip = "T1", .jurisdiction = "AK", .date = date, .nonToll = 100});
    AddLeg({.trip = "T1", .jurisdiction = "AK", .date = date, .nonToll = 50, .taxable = 'N'});
    AddLeg({.trip = "T1", .jurisdiction = "DC", .date = date, .nonToll = 3});
    AddLeg({.trip = "T1", .jurisdiction = "NT", .date = date, .nonToll = 20});
    AddLeg({.trip = "T1", .jurisdiction = "TM", .date = date, .nonToll = 40});
    AddLeg({.trip = "T1", .jurisdiction = "YT", .date = date, .nonToll = 10});
    AddLeg({.trip = "T1", .jurisdiction = "NX", .date = date, .nonToll = 5});
    DV_TaxCalcs calcs(2, 2024, true);
    const FuelTypeTotals& d = Totals(calcs, "D");
    EXPECT_DOUBLE_EQ(d.OtherDist, 100 + 3 + 20 + 40 + 10);
    EXPECT_DOUBLE_EQ(d.OtherKMs, 161 + 5 + 32 + 64 + 16);
    EXPECT_EQ(d.OtherStates, "   AK   DC   NT   TM   YT");
    EXPECT_DOUBLE_EQ(d.TotalKMs, 161 + 80 + 5 + 32 + 64 + 16 + 8);
}

TEST_P(TaxCalcsTest, QuarterWithoutQualifiedTripsLeavesEveryTotalAtZero) {
    AddUnit({.id = "VAN", .gross = 9000, .combined = 9000, .axles = 2});
    AddTrip("T1", "VAN");
    AddLeg({.trip = "T1", .jurisdiction = "AK", .date = "2024-05-01", .nonToll = 100});
    DV_TaxCalcs calcs(2, 2024, true);
    for (const FuelTypeTotals& totals : calcs.FuelTotals) {
        EXPECT_EQ(totals.NonTollDist + totals.TollDist + totals.TotalKMs + totals.RetailFuel + totals.Liters, 0);
        EXPECT_TRUE(totals.OtherStates.empty());
    }
    EXPECT_TRUE(boxes.Shown().empty());
}

TEST_P(TaxCalcsTest, AFailedBaseIsShownAndReported) {
    Exec("drop table FuelTypes");
    DV_TaxCalcs calcs(2, 2024, false);
    EXPECT_FALSE(calcs.Compute());
    ASSERT_FALSE(boxes.Shown().empty());
    EXPECT_EQ(boxes.Shown().back().text,
              "Unable to compute the quarter: the tax period, the preparer, the fuel types or the business data could"
              " not be read");
}

// The business data read as the tax-forms dialog reads it (a selected fleet's address over the company's), failed
// at each engine call in turn: the base is then refused, so that no return fills with an empty name and FEIN or
// with the company's address in place of the fleet's.
TEST_P(TaxCalcsTest, AFailedReadOfTheBusinessDataStopsTheBase) {
    Exec("insert into Company (Name, Address1, City, Jurisdiction, FEIN) values ('Acme', '1 Main', 'Dayton', 'OH',"
         " '11-111')");
    Exec("insert into Fleets (FleetName, Address1, City, Jurisdiction, FEIN) values ('West', '9 Elm', 'Reno', 'NV',"
         " '33-333')");
    ASSERT_TRUE(gDatabase.CommitWork());
    long calls = 0;
    {
        DV_TaxCalcs calcs(2, 2024, false);
        calcs.FleetNames = {"West"};
        const long before = platform::sql::EngineCalls();
        calcs.ReadBusinessData();
        calls = platform::sql::EngineCalls() - before;
        ASSERT_EQ(calcs.Business.Address1, "9 Elm");
        ASSERT_TRUE(calcs.Compute());
    }
    gDatabase.RollbackWork();
    ASSERT_GE(calls, 2);
    for (long step = 1; step <= calls; ++step) {
        DV_TaxCalcs calcs(2, 2024, false);
        calcs.FleetNames = {"West"};
        platform::sql::InjectFault(step);
        calcs.ReadBusinessData();
        const bool delivered = platform::sql::FaultDelivered();
        platform::sql::InjectFault(0);
        ASSERT_TRUE(delivered) << "step " << step;
        boxes.Clear();
        EXPECT_FALSE(calcs.Compute()) << "step " << step;
        ASSERT_FALSE(boxes.Shown().empty()) << "step " << step;
        EXPECT_EQ(boxes.Shown().back().text,
                  "Unable to compute the quarter: the tax period, the preparer, the fuel types or the business data"
                  " could not be read");
        gDatabase.RollbackWork();
    }
}

// Every engine call of the quarter's computation, failed in turn: each failure stops it and is shown, and no
// failure ever answers success with part of the totals.
TEST_P(TaxCalcsTest, AFailureAtAnyStepOfTheBaseStopsItAndIsShown) {
    AddUnit({.id = "U1"});
    AddTrip("T1", "U1");
    AddLeg({.trip = "T1", .jurisdiction = "TX", .date = "2024-05-10", .nonToll = 100});
    AddLeg({.trip = "T1", .jurisdiction = "OK", .date = "2024-05-11", .nonToll = 50});
    AddStop({.trip = "T1", .jurisdiction = "TX", .date = "2024-05-10", .gallons = 20});
    AddStop({.trip = "T1", .jurisdiction = "OK", .date = "2024-05-11", .gallons = 5, .bulk = 'Y'});
    AddRate(2024, 2, "TX", "D", 0.2);
    ASSERT_TRUE(gDatabase.CommitWork());
    long calls = 0;
    for (int run = 0; run < 2; ++run) {  // the second run counts: the first also makes the work tables
        const long before = platform::sql::EngineCalls();
        DV_TaxCalcs calcs(2, 2024, false);
        ASSERT_TRUE(calcs.Compute());
        calls = platform::sql::EngineCalls() - before;
        EXPECT_DOUBLE_EQ(Totals(calcs, "D").NonTollDist, 150);
        EXPECT_DOUBLE_EQ(Totals(calcs, "D").RetailFuel, 20);
    }
    ASSERT_GT(calls, 10);
    for (long step = 1; step <= calls; ++step) {
        boxes.Clear();
        platform::sql::InjectFault(step);
        bool computed = true;
        {
            DV_TaxCalcs calcs(2, 2024, false);
            computed = calcs.Compute();
        }
        const bool delivered = platform::sql::FaultDelivered();
        platform::sql::InjectFault(0);
        ASSERT_TRUE(delivered) << "step " << step;
        EXPECT_FALSE(computed) << "the computation answered success after a failure at step " << step;
        EXPECT_FALSE(boxes.Shown().empty()) << "nothing shown for a failure at step " << step;
        gDatabase.RollbackWork();
    }
}

// Another user's trip saved at any moment of the computation counts with its miles and its fuel, or not at all.
TEST_P(TaxCalcsTest, ATripSavedDuringTheBaseCountsWholeOrNotAtAll) {
    AddUnit({.id = "U1"});
    AddTrip("T1", "U1");
    AddLeg({.trip = "T1", .jurisdiction = "TX", .date = "2024-05-10", .nonToll = 100});
    AddStop({.trip = "T1", .jurisdiction = "TX", .date = "2024-05-10", .gallons = 20});
    ASSERT_TRUE(gDatabase.CommitWork());
    long calls = 0;
    for (int run = 0; run < 2; ++run) {
        const long before = platform::sql::EngineCalls();
        DV_TaxCalcs calcs(2, 2024, false);
        ASSERT_TRUE(calcs.Compute());
        calls = platform::sql::EngineCalls() - before;
    }
    gDatabase.RollbackWork();
    DB_General other;
    Database().Configure(other);
    ASSERT_TRUE(other.OpenDB());
    // The other user's commit meets the computation's read lock (held by this thread, which cannot let it go while
    // the commit waits): it fails after a short wait as after a long one.
    const platform::sql::MomentaryLockWaitFor lockWait(50);
    for (long step = 1; step <= calls; ++step) {
        const std::string trip = "S" + std::to_string(step);
        // The other user saves a trip of 300 miles and 60 gallons in Wyoming (it may find the database held).
        platform::sql::InjectAction(step, [&] {
            const bool saved = RunOn(other, "insert into Trips (Number, UnitID, FleetID) select '" + trip + "', ID, FleetID from Units where ID='U1'") &&
                               RunOn(other, "insert into TripLegs (TripNumber, LegSequence, Jurisdiction, EnterDate,"
                                            " NonTollMiles, TollMiles, Taxable, Loaded, PermitNumber) values ('" + trip +
                                                "', 1, 'WY', '2024-05-12', 300, 0, 'Y', 'Y', '')") &&
                               RunOn(other, "insert into TripStops (TripNumber, StopSequence, Jurisdiction, StopDate,"
                                            " Gallons, Taxable, TaxPaid, Bulk) values ('" + trip +
                                                "', 1, 'WY', '2024-05-12', 60, 'Y', 'Y', 'N')");
            if (!saved || !other.CommitWork()) other.RollbackWork();
        });
        DV_TaxCalcs calcs(2, 2024, false);
        ASSERT_TRUE(calcs.Compute()) << "step " << step;
        platform::sql::InjectFault(0);
        // Each of the other user's trips brings 300 miles and 60 gallons: as many trips by either count.
        const auto miles = Rows("TmpDist", "COALESCE(SUM(NonTollDist), 0) / 300", "State='WY'");
        const auto fuel = Rows("TmpFuel", "COALESCE(SUM(Gallons), 0) / 60", "State='WY'");
        EXPECT_EQ(miles, fuel) << "step " << step << ": trips by Wyoming's miles, and by its fuel";
        gDatabase.RollbackWork();
    }
    other.CloseDB();
}

TEST_P(TaxCalcsTest, CountryFuelCountsASurchargeJurisdictionOnce) {
    AddUnit({.id = "U1"});
    AddTrip("T1", "U1");
    AddStop({.trip = "T1", .jurisdiction = "KY", .date = "2024-05-01", .gallons = 40});
    AddStop({.trip = "T1", .jurisdiction = "KY", .date = "2024-05-02", .gallons = 2.5, .bulk = 'Y'});
    AddStop({.trip = "T1", .jurisdiction = "ON", .date = "2024-05-01", .gallons = 30});
    AddRate(2024, 2, "KY", "D", 0.226);
    AddRate(2024, 2, "KY", "D", 0.105, 'Y');
    AddRate(2024, 2, "ON", "D", 0.4);
    DV_TaxCalcs calcs(2, 2024, true);
    EXPECT_DOUBLE_EQ(calcs.GetCountryFuel("USA", nullptr), 42.5);
    EXPECT_DOUBLE_EQ(calcs.GetCountryFuel("USA", "G"), 0);
    EXPECT_DOUBLE_EQ(calcs.GetCountryFuel("Canada", "D"), 30);
}

// Indiana taxes propane through a surcharge row alone: the fuel bought there has no other row to count under.
TEST_P(TaxCalcsTest, CountryFuelCountsAFuelTypeWithOnlyASurchargeRate) {
    AddUnit({.id = "P1", .fuel = "Propane"});
    AddTrip("T1", "P1");
    AddStop({.trip = "T1", .jurisdiction = "IN", .date = "2024-05-01", .gallons = 25});
    AddStop({.trip = "T1", .jurisdiction = "OH", .date = "2024-05-02", .gallons = 10});
    AddRate(2024, 2, "IN", "P", 0.61, 'Y');
    AddRate(2024, 2, "OH", "P", 0.47);
    DV_TaxCalcs calcs(2, 2024, true);
    EXPECT_DOUBLE_EQ(calcs.GetCountryFuel("USA", "P"), 35);
    EXPECT_DOUBLE_EQ(calcs.GetCountryFuel("USA", nullptr), 35);
}

TEST_P(TaxCalcsTest, RateCodesFollowTheFormsRules) {
    Exec("insert into RateCodes (FormState, State, Quarter, Year, RateCode) values"
         " ('KSD', 'TX', 2, 2024, 5), ('KSD', 'ME', 2, 2024, 5), ('OKD', 'TX', 2, 2024, 7),"
         " ('RPGH', 'TX', 2, 2024, 12), ('RPN', 'TX', 2, 2024, 14), ('RP', 'TX', 2, 2024, 16),"
         " ('MNS', 'TX', 2, 2024, 21), ('KSD', 'TX', 1, 2024, 99)");
    DV_TaxCalcs calcs(2, 2024, false);
    struct Case {
        const char *state, *form, *fuel;
        bool surcharge;
        int code;
    };
    const Case cases[] = {
        {"TX", "KS", "D", true, 90001},  {"TX", "KS", "D", false, 5001}, {"TX", "KS", "NG", true, 90005},
        {"OH", "KS", "NG", false, 0},    {"ME", "KS", "NG", false, 5006}, {"GA", "KS", "P", false, 4},
        {"TX", "KS", "XX", false, 0},    {"TX", "OK", "D", true, 8},      {"TX", "OK", "G", false, 7},
        {"TX", "MO", "GH", false, 12},   {"TX", "MO", "GH", true, 13},    {"TX", "MO", "NG", false, 14},
        {"TX", "MO", "E85", false, 16},  {"AZ", "MO", "GH", false, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(calcs.GetRateCode(c.state, c.form, c.fuel, c.surcharge), c.code)
            << c.state << " " << c.form << " " << c.fuel << " " << c.surcharge;
    }
    EXPECT_EQ(calcs.GetSRowRateCode("TX", "MN"), 21);
    EXPECT_EQ(calcs.GetSRowRateCode("TX", "KS"), 0);
}

TEST_P(TaxCalcsTest, RatesLoadIntoTheJurisdictionList) {
    AddRate(2024, 2, "KY", "D", 0.226);
    AddRate(2024, 2, "KY", "D", 0.105, 'Y');
    AddRate(2024, 2, "KY", "X", 1);  // a fuel type the program does not know
    DV_TaxCalcs calcs(2, 2024, false);
    EXPECT_EQ(calcs.FindJurisdiction("KY"), nullptr);  // not loaded until asked
    calcs.LoadJurisdictions();
    JurisdictionRates* ky = calcs.FindJurisdiction("KY");
    ASSERT_NE(ky, nullptr);
    EXPECT_EQ(ky->Key, 'K' * 1000 + 'Y');
    EXPECT_EQ(ky->TaxMember, "IFTA");
    const auto& rates = DV_TaxCalcs::FindFuelTotals("D", ky->FuelTotals)->Rates;
    ASSERT_EQ(rates.size(), 2u);
    EXPECT_DOUBLE_EQ(rates[0].TaxRate, 0.226);
    EXPECT_FALSE(rates[0].Surcharge);
    EXPECT_TRUE(rates[1].Surcharge);
    EXPECT_EQ(calcs.FindJurisdiction("ZZ"), nullptr);
}

TEST_P(TaxCalcsTest, ReadTaxFormsDeliversTheFormsOfTheQuarter) {
    Exec("delete from TaxForms where Jurisdiction='TX'");
    Exec("insert into TaxForms (Jurisdiction, Quarter, FormID, FormName, FuelSeparated, StatesInAlpha, RefForm1)"
         " values ('TX', '1234', 'txifta01', 'Return', 'Y', 'Y', 'txifta02'), ('TX', '34', 'txstat01', 'Late', 'N',"
         " 'N', NULL), ('TX', '2', 'txifta02', 'Schedule', 'N', 'N', NULL)");
    DV_TaxCalcs calcs(2, 2024, false);
    TaxForm form;
    form.Visited = true;
    form.OpenResult = -1;
    std::vector<std::string> read;
    for (const char* first = "TX"; calcs.ReadTaxForms(&form, first); first = nullptr) {
        read.push_back(form.FormID + "|" + form.FormName + "|" + form.RefForm1 + "|" +
                       (form.FuelSeparated ? "F" : "-") + (form.StatesInAlpha ? "A" : "-"));
    }
    std::sort(read.begin(), read.end());  // the table gives no order
    EXPECT_THAT(read, ElementsAre("txifta01|Return|txifta02|FA", "txifta02|Schedule||--"));
    EXPECT_TRUE(form.Visited);  // the working fields are the dialog's
    EXPECT_EQ(form.OpenResult, -1);
    EXPECT_FALSE(calcs.ReadTaxForms(&form, nullptr));
    EXPECT_FALSE(calcs.ReadTaxForms(nullptr, "TX"));
    EXPECT_FALSE(calcs.ReadTaxForms(&form, "ZZ"));
}

TEST_P(TaxCalcsTest, DueDatesAccountsAndCountries) {
    Exec("update Jurisdictions set FuelAccountID='IFTA-77' where Abbreviation='TX'");
    DV_TaxCalcs calcs(3, 2024, false);
    std::string due = "unchanged";
    calcs.GetDueDate(due, "txifta01", "TX");
    EXPECT_EQ(due, "10/31");
    Exec("update DueDates set DueDay3='10/20' where Abbreviation='NY'");
    calcs.GetDueDate(due, "nystat01", "NY");
    EXPECT_EQ(due, "10/20");
    calcs.GetDueDate(due, "txifta01", "X' OR '1'='1");  // a value, never SQL
    EXPECT_EQ(due, "10/20");
    // An IFTA form reads the quarter's IFTA column, a state form the state's own.
    Exec("update DueDates set IFTADueDay3='11/02', DueDay3='10/25' where Abbreviation='TX'");
    calcs.GetDueDate(due, "txifta01", "TX");
    EXPECT_EQ(due, "11/02");
    calcs.GetDueDate(due, "txstat01", "TX");
    EXPECT_EQ(due, "10/25");
    std::string account;
    calcs.GetFuelAccountID(account, "TX");
    EXPECT_EQ(account, "IFTA-77");
    std::string country = "none";
    calcs.GetJurisdictionCountry("BC", &country);
    EXPECT_EQ(country, "Canada");
    calcs.GetJurisdictionCountry("ZZ", &country);
    EXPECT_EQ(country, "Canada");
    EXPECT_TRUE(boxes.Shown().empty());
}

TEST_P(TaxCalcsTest, ActiveUnitsOfTheSelectedFleetsAndFuel) {
    AddUnit({.id = "A1", .fleet = "A"});
    AddUnit({.id = "A2", .fuel = "Propane", .fleet = "A"});
    AddUnit({.id = "B1", .fleet = "O'Brien"});
    AddUnit({.id = "B2", .fleet = "O'Brien"});
    AddUnit({.id = "C1", .fleet = "C"});
    Exec("update Units set ActiveUnit='N' where ID='B2'");
    DV_TaxCalcs calcs(2, 2024, false);
    EXPECT_EQ(calcs.CountActiveUnits(nullptr), 4);
    EXPECT_EQ(calcs.CountActiveUnits("P"), 1);
    EXPECT_EQ(calcs.CountActiveUnits("XX"), 0);
    calcs.FleetNames = {"A", "O'Brien"};
    EXPECT_EQ(calcs.CountActiveUnits(nullptr), 2 + 1);
    EXPECT_EQ(calcs.CountActiveUnits("D"), 2);
    EXPECT_TRUE(boxes.Shown().empty());
}

TEST_P(TaxCalcsTest, BusinessDataTakesTheFleetAddressWhenItHasOne) {
    Exec("insert into Company (Name, Address1, City, Jurisdiction, FEIN) values ('Acme', '1 Main', 'Dayton', 'OH',"
         " '11-111')");
    Exec("insert into Fleets (FleetName, Address1, City, Jurisdiction, FEIN, LicenseNumber) values ('East', '', 'X',"
         " 'PA', '22-222', 'L-1'), ('West', '9 Elm', 'Reno', 'NV', '33-333', 'L-2')");
    struct Case {
        std::vector<std::string> fleets;
        const char *address, *city, *fein, *license;
    };
    const Case cases[] = {{{}, "1 Main", "Dayton", "11-111", "L-1"},
                          {{"East"}, "1 Main", "Dayton", "11-111", "L-1"},
                          {{"West", "East"}, "9 Elm", "Reno", "33-333", "L-2"},
                          {{"Gone"}, "1 Main", "Dayton", "11-111", ""}};
    for (const Case& c : cases) {
        DV_TaxCalcs calcs(2, 2024, false);
        calcs.FleetNames = c.fleets;
        calcs.ReadBusinessData();
        EXPECT_EQ(calcs.Business.Name, "Acme");
        EXPECT_EQ(calcs.Business.Address1, c.address);
        EXPECT_EQ(calcs.Business.City, c.city);
        std::string fein, license;
        calcs.GetFEIN(fein);
        calcs.GetFleetLicenseNumber(license);
        EXPECT_EQ(fein, c.fein);
        EXPECT_EQ(license, c.license);
    }
}

TEST_P(TaxCalcsTest, WholeCompanyLicenceIsTheFirstFleetsByNameWhateverTheRowsStoredOrder) {
    // West is stored first, and on PostgreSQL saving East again moves its row behind West's as well.
    Exec("insert into Fleets (FleetName, LicenseNumber) values ('West', 'L-2')");
    Exec("insert into Fleets (FleetName, LicenseNumber) values ('East', 'L-1')");
    Exec("update Fleets set Description = 'saved again' where FleetName = 'East'");
    DV_TaxCalcs calcs(2, 2024, false);
    std::string license;
    calcs.GetFleetLicenseNumber(license);
    EXPECT_EQ(license, "L-1");
    calcs.FleetNames = {"West"};
    calcs.GetFleetLicenseNumber(license);
    EXPECT_EQ(license, "L-2");
    EXPECT_TRUE(boxes.Shown().empty());
}

DERVANE_DB_TEST_SUITE(TaxCalcsTest);

}  // namespace
