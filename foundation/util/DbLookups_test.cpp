// Existence checks, the unit's next trip and odometer, the bulk-fuel default and emptying tables, on both engines.
#include "foundation/util/DbLookups.h"

#include "platform/sql/FaultInjection.h"
#include "testsupport/TestDatabase.h"

class DbLookupsTest : public testsupport::DbTest {
protected:
    // No database error box may come up in these tests: each would be a statement the engines refused.
    void TearDown() override {
        for (const auto& box : boxes.Shown()) {
            ADD_FAILURE() << box.title << ": " << box.text;
        }
        testsupport::DbTest::TearDown();
    }
    void Trip(const char* number, const char* unit, const char* start, const char* end, double odometer) {
        Exec(std::string("insert into Trips (Number, UnitID, StartDate, EndDate, StartOdometer) values ('") + number +
             "', '" + unit + "', '" + start + "', '" + end + "', " + std::to_string(odometer) + ")");
    }
    void Leg(const char* trip, int sequence, double exitOdometer) {
        Exec(std::string("insert into TripLegs (TripNumber, LegSequence, ExitOdometer) values ('") + trip + "', " +
             std::to_string(sequence) + ", " + std::to_string(exitOdometer) + ")");
    }
};

TEST_P(DbLookupsTest, KeysExist) {
    Exec("insert into Trips (Number, UnitID) values ('T1', 'U1')");
    Exec("insert into Trailers (Number) values ('TR''7')");
    Exec("insert into Vendors (ID) values ('PETRO')");
    Exec("insert into Units (ID, ActiveUnit) values ('U1', 'Y')");
    Exec("insert into Units (ID, ActiveUnit) values ('U2', 'N')");
    Exec("insert into Units (ID, ActiveUnit) values ('U3', '')");
    EXPECT_TRUE(TripNumberExists("T1"));
    EXPECT_FALSE(TripNumberExists("T2"));
    EXPECT_TRUE(TrailerExists("TR'7")) << "quotes in values are doubled, not cut";
    EXPECT_FALSE(TrailerExists("TR' or '1'='1"));
    EXPECT_TRUE(VendorExists("PETRO"));
    EXPECT_FALSE(VendorExists("petro "));

    struct Case {
        const char* id;
        bool exists, active;
    } cases[] = {{"U1", true, true}, {"U2", true, false}, {"U3", true, true}, {"U9", false, false}};
    for (const Case& c : cases) {
        bool active = !c.active;
        EXPECT_EQ(UnitExists(c.id, &active), c.exists) << c.id;
        if (c.exists) {
            EXPECT_EQ(active, c.active) << c.id;
        }
    }
    EXPECT_TRUE(UnitExists("U1"));
    EXPECT_TRUE(boxes.Shown().empty());
}

TEST_P(DbLookupsTest, AFailedReadOfATripNumberIsNoAnswer) {
    // Each engine call of the lookup fails in turn, for a number on file and one that is not: the answer is
    // nothing, never "not stored", which would hand out a number another trip holds.
    Exec("insert into Trips (Number, UnitID) values ('T1', 'U1')");
    for (const char* number : {"T1", "T2"}) {
        int failed = 0;
        for (long nth = 1; nth < 20; ++nth) {
            platform::sql::InjectFault(nth);
            const std::optional<bool> stored = TripNumberStored(number);
            const bool delivered = platform::sql::FaultDelivered();
            platform::sql::InjectFault(0);
            if (!delivered) {
                EXPECT_EQ(stored, std::optional<bool>(std::string_view(number) == "T1")) << number;
                break;
            }
            ++failed;
            EXPECT_FALSE(stored.has_value()) << number << ", engine call " << nth;
            boxes.Clear();
        }
        EXPECT_GE(failed, 2) << number << ": the select and its fetch";
    }
}

TEST_P(DbLookupsTest, FirstTripOfTheUnitFromADate) {
    Trip("A1", "U1", "2004-01-05 08:00:00", "2004-01-06 17:00:00", 1000);
    Trip("A2", "U1", "2004-01-10 08:00:00", "2004-01-11 17:00:00", 2000);
    Trip("A3", "U1", "2004-01-10 08:00:00", "2004-01-12 17:00:00", 1500); // same start, lower odometer: first
    Trip("B1", "U2", "2004-01-07 08:00:00", "2004-01-07 17:00:00", 10);
    std::string found;
    EXPECT_TRUE(FindUnitTripFrom("X", "U1", "01/07/2004", found));
    EXPECT_EQ(found, "A3");
    EXPECT_TRUE(FindUnitTripFrom("A3", "U1", "2004-01-07", found));
    EXPECT_EQ(found, "A2") << "the given trip is left out";
    EXPECT_TRUE(FindUnitTripFrom("X", "U1", "1/5/2004 8:00 am", found));
    EXPECT_EQ(found, "A1");
    found = "unchanged";
    EXPECT_FALSE(FindUnitTripFrom("X", "U1", "02/01/2004", found));
    EXPECT_EQ(found, "unchanged");
}

TEST_P(DbLookupsTest, OdometerBeforeADate) {
    EXPECT_DOUBLE_EQ(GetUnitOdometerBefore("U1", "02/01/2004"), 0);
    Trip("A1", "U1", "2004-01-05 08:00:00", "2004-01-06 17:00:00", 1000);
    Leg("A1", 1, 1100);
    Leg("A1", 2, 1250);
    EXPECT_DOUBLE_EQ(GetUnitOdometerBefore("U1", "02/01/2004"), 1250) << "the last leg's exit odometer";

    Trip("A2", "U1", "2004-01-10 08:00:00", "2004-01-12 17:00:00", 1300); // no legs: its start odometer
    EXPECT_DOUBLE_EQ(GetUnitOdometerBefore("U1", "02/01/2004"), 1300);
    Trip("A3", "U1", "2004-01-11 08:00:00", "2004-01-12 17:00:00", 1200); // ends the same day, lower
    Leg("A3", 1, 1400);
    EXPECT_DOUBLE_EQ(GetUnitOdometerBefore("U1", "02/01/2004"), 1400) << "the higher of two trips ending together";
    EXPECT_DOUBLE_EQ(GetUnitOdometerBefore("U1", "02/01/2004", "A3"), 1300) << "a trip left out";
    EXPECT_DOUBLE_EQ(GetUnitOdometerBefore("U1", "01/09/2004"), 1250) << "trips ending after the date do not count";
    EXPECT_DOUBLE_EQ(GetUnitOdometerBefore("U1", "2004-01-05 08:00:00"), 0) << "a trip must start before the date";
    EXPECT_DOUBLE_EQ(GetUnitOdometerBefore("U1", "2004-01-12 17:00:00"), 1400) << "trips ending at the moment count";
    EXPECT_DOUBLE_EQ(GetUnitOdometerBefore("U2", "02/01/2004"), 0);
}

TEST_P(DbLookupsTest, OdometerBeforeADateIsZeroWhenAReadFailsPartWay) {
    // Two trips end together: one with legs, one without. Every engine call of the lookup fails in turn; each
    // failure gives 0 after the error box, never the odometer of a trip read before it, nor a trip's start
    // odometer taken for the end of legs that could not be read.
    Trip("A2", "U1", "2004-01-10 08:00:00", "2004-01-12 17:00:00", 1300);
    Trip("A3", "U1", "2004-01-11 08:00:00", "2004-01-12 17:00:00", 1200);
    Leg("A3", 1, 1350);
    Leg("A3", 2, 1400);
    int failed = 0;
    for (long nth = 1; nth < 60; ++nth) {
        platform::sql::InjectFault(nth);
        const double odometer = GetUnitOdometerBefore("U1", "02/01/2004");
        const bool delivered = platform::sql::FaultDelivered();
        platform::sql::InjectFault(0);
        if (!delivered) {
            EXPECT_DOUBLE_EQ(odometer, 1400);
            break;
        }
        ++failed;
        EXPECT_DOUBLE_EQ(odometer, 0) << "engine call " << nth << " failed";
        EXPECT_EQ(boxes.Shown().size(), 1u) << "engine call " << nth;
        boxes.Clear();
    }
    EXPECT_GE(failed, 8) << "the latest end, the trips and the legs of each";
}

TEST_P(DbLookupsTest, BulkFuelDefault) {
    char bulk = '?';
    GetBulkFuelDefault(bulk);
    EXPECT_EQ(bulk, 'N');
    Exec("update SystemSettings set BulkFuelDefault = 'Y'");
    GetBulkFuelDefault(bulk);
    EXPECT_EQ(bulk, 'Y');
    Exec("delete from SystemSettings");
    GetBulkFuelDefault(bulk);
    EXPECT_EQ(bulk, 'N') << "no row";
}

TEST_P(DbLookupsTest, DeleteAllRowsOfAWorkTable) {
    Exec("insert into Vendors (ID) values ('A')");
    Exec("insert into Vendors (ID) values ('B')");
    EXPECT_FALSE(DeleteAllRows(nullptr));
    EXPECT_FALSE(DeleteAllRows(""));
    EXPECT_FALSE(DeleteAllRows("Vendors where ID = 'A'")) << "only a table name";
    EXPECT_TRUE(VendorExists("A"));
    EXPECT_TRUE(DeleteAllRows("Vendors"));
    EXPECT_FALSE(VendorExists("A"));
    EXPECT_FALSE(VendorExists("B"));
    EXPECT_TRUE(DeleteAllRows("Vendors")) << "an empty table is no failure";
    EXPECT_TRUE(boxes.Shown().empty());
}

DERVANE_DB_TEST_SUITE(DbLookupsTest);
