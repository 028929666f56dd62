// The one statement the state-mileage import asks before each trip, on both engines: every part of its answer is
// what the program's own look-ups give for the same unit, moments and number (whether the trip is stored, the unit
// and its driver, the odometer the trip starts at, the fleet at its end), over trips that end together, a trip
// still under way, a trip without a start, legs whose last exit is not their highest, and fleet history rows
// without a date or a fleet.
#include <gtest/gtest.h>

#include "foundation/db/DBHelpers.h"
#include "foundation/db/DB_Record.h"
#include "foundation/util/DbLookups.h"
#include "foundation/util/UnitFleetHistory.h"
#include "import/NewTripLookup.h"
#include "testsupport/TestDatabase.h"

namespace {

class NewTripLookupTest : public testsupport::DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        if (IsSkipped()) return;
        Exec("insert into Units (ID, ActiveUnit, Driver) values ('U1', 'Y', 'Sam')");
        Exec("insert into Units (ID, ActiveUnit, Driver) values ('OLD', 'N', 'Ann')");
        Exec("insert into Units (ID, ActiveUnit) values ('U2', 'Y')");
        Exec("insert into Units (ID, ActiveUnit) values ('U3', 'Y')");
        Exec("insert into Units (ID, ActiveUnit, Driver) values ('LONGUNIT000000000001', 'Y', 'Lee')");
        const char* trips[] = {
            "('A', 'U1', '2026-04-01 08:00:00', '2026-04-01 18:00:00', 100)",
            "('B', 'U1', '2026-04-02 08:00:00', '2026-04-02 18:00:00', 200)",
            // Ends with B; its last leg by sequence exits below its first.
            "('C', 'U1', '2026-04-02 09:00:00', '2026-04-02 18:00:00', 190)",
            // Under way from the 3rd to the 5th.
            "('D', 'U1', '2026-04-03 08:00:00', '2026-04-05 08:00:00', 300)",
            // No start: never the latest to end before a date, but counted with the trips that end with it.
            "('E', 'U1', NULL, '2026-04-05 08:00:00', 950)",
            "('G', 'U2', '2026-04-01 00:00:00', '2026-04-01 23:00:00', 5000)",
            "('N', 'U3', '2026-04-01 00:00:00', '2026-04-01 10:00:00', -50)",
        };
        for (const char* trip : trips) {
            Exec(std::string("insert into Trips (Number, UnitID, StartDate, EndDate, StartOdometer) values ") + trip);
        }
        for (const char* leg : {"('A', 1, 150)", "('A', 2, 180)", "('C', 1, 260)", "('C', 2, 240)", "('D', 1, 900)"}) {
            Exec(std::string("insert into TripLegs (TripNumber, LegSequence, ExitOdometer) values ") + leg);
        }
        for (const char* row : {"(1, 'U1', '2026-03-01', 'East')", "(2, 'U1', '2026-04-03', 'West')",
                                "(3, 'U1', NULL, 'Nowhere')", "(6, 'U1', '2026-04-06', NULL)",
                                "(5, 'U1', '2026-04-03', 'Late')"}) {
            Exec(std::string("insert into UnitHistory (RecordNumber, UnitID, AssignmentDate, FleetName) values ") + row);
        }
        gDatabase.CommitWork();
    }
};

TEST_P(NewTripLookupTest, EveryPartOfTheAnswerIsWhatTheProgramsOwnLookUpsGive) {
    struct Case {
        const char* unit;
        const char* start;
        const char* end;
        const char* number;
        bool momentsStored, numberStored, exists, active;
        const char* driver;
        double odometer;
        const char* fleet;  // null: none
    } const cases[] = {
        // A trip stored already, by its moments and its number; nothing ended before it.
        {"U1", "04/01/2026 08:00 am", "04/01/2026 06:00 pm", "A", true, true, true, true, "Sam", 0, "East"},
        // Starting as B and C end: the higher of their end odometers, C's by its last leg.
        {"U1", "04/02/2026 06:00 pm", "04/02/2026 07:00 pm", "NEW", false, false, true, true, "Sam", 240, "East"},
        // Starting as D starts: D does not count; of the two rows of the 3rd, the later record.
        {"U1", "04/03/2026 08:00 am", "04/03/2026 09:00 am", "B", false, true, true, true, "Sam", 240, "Late"},
        // D still under way.
        {"U1", "04/05/2026 07:00 am", "04/05/2026 07:30 am", "NEW", false, false, true, true, "Sam", 240, "Late"},
        // After D and E, which end together; the fleet row of the 6th names no fleet.
        {"U1", "04/06/2026 12:00 am", "04/06/2026 10:00 am", "NEW", false, false, true, true, "Sam", 950, nullptr},
        // Over two days: the fleet of the day it ends.
        {"U1", "04/02/2026 08:00 am", "04/03/2026 09:00 am", "NEW", false, false, true, true, "Sam", 180, "Late"},
        // Before any assignment.
        {"U1", "02/01/2026 08:00 am", "02/01/2026 09:00 am", "NEW", false, false, true, true, "Sam", 0, nullptr},
        // Another unit's trips are its own; an odometer below 0 starts at 0.
        {"U2", "04/02/2026 08:00 am", "04/02/2026 09:00 am", "NEW", false, false, true, true, "", 5000, nullptr},
        {"U3", "04/02/2026 08:00 am", "04/02/2026 09:00 am", "NEW", false, false, true, true, "", 0, nullptr},
        {"OLD", "04/02/2026 08:00 am", "04/02/2026 09:00 am", "NEW", false, false, true, false, "Ann", 0, nullptr},
        {"NOPE", "04/02/2026 08:00 am", "04/02/2026 09:00 am", "NEW", false, false, false, true, "", 0, nullptr},
        // Longer than any unit's ID, the first 20 characters one's: no unit.
        {"LONGUNIT000000000001X", "04/02/2026 08:00 am", "04/02/2026 09:00 am", "NEW", false, false, false, true, "",
         0, nullptr},
    };
    NewTripLookup lookup;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.unit) + " " + c.start + " " + c.number);
        const auto answer = lookup.Ask(c.unit, c.start, c.end, c.number);
        ASSERT_TRUE(answer.has_value());
        EXPECT_EQ(answer->momentsStored, c.momentsStored);
        EXPECT_EQ(answer->numberStored, c.numberStored);
        EXPECT_EQ(answer->unitExists, c.exists);
        if (c.exists) {
            EXPECT_EQ(answer->unitActive, c.active);
        }
        EXPECT_EQ(answer->driver, c.driver);
        EXPECT_DOUBLE_EQ(answer->odometer, c.odometer);
        EXPECT_EQ(answer->hasFleet, c.fleet != nullptr);
        if (c.fleet) {
            EXPECT_EQ(answer->fleet, c.fleet);
        }

        // The same from the look-ups the import asks when it has no answer.
        std::string where;
        DB_Query::MakeCondition(where, "UnitID", c.unit);
        DB_Query::AddCondition(where, "StartDate", std::string(c.start));
        DB_Query::AddCondition(where, "EndDate", std::string(c.end));
        EXPECT_EQ(answer->momentsStored, DBCountRows("Trips", where.c_str()) > 0);
        EXPECT_EQ(answer->numberStored, TripNumberExists(c.number));
        bool active = false;
        EXPECT_EQ(answer->unitExists, UnitExists(c.unit, &active));
        if (c.exists) {
            EXPECT_EQ(answer->unitActive, active);
        }
        std::string driver, fleet;
        GetUnitDriver(c.unit, driver);
        EXPECT_EQ(answer->driver, driver);
        EXPECT_DOUBLE_EQ(answer->odometer, GetUnitOdometerBefore(c.unit, c.start, c.number));
        EXPECT_EQ(answer->hasFleet, GetUnitFleetOnDate(c.unit, fleet, c.end));
        EXPECT_EQ(answer->fleet, answer->hasFleet ? fleet : std::string());
    }
}

TEST_P(NewTripLookupTest, DatesThatDoNotReadGetNoAnswerSoTheLookUpsAskAndReport) {
    NewTripLookup lookup;
    EXPECT_FALSE(lookup.Ask("U1", "not a date", "04/01/2026 06:00 pm", "NEW").has_value());
    EXPECT_FALSE(lookup.Ask("U1", "04/01/2026 08:00 am", "", "NEW").has_value());
    // The statement itself is still asked for the next trip.
    EXPECT_TRUE(lookup.Ask("U1", "04/01/2026 08:00 am", "04/01/2026 06:00 pm", "NEW").has_value());
}

DERVANE_DB_TEST_SUITE(NewTripLookupTest);

} // namespace
