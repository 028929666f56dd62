// The odometer update of an import's routed trips through the statements kept for the run, on both engines: each
// trip starts where the program's own look-up says the unit's trip ending last before it ends (over trips that end
// together, a trip still under way, a trip ending as the next starts, another unit's trips, the trip itself), and
// its legs exit at the running sum of their miles in sequence order, written as the layer writes numbers.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/db/DBHelpers.h"
#include "foundation/db/DB_Record.h"
#include "foundation/util/DbLookups.h"
#include "foundation/util/TextFormat.h"
#include "import/TripOdometers.h"
#include "testsupport/TestDatabase.h"

namespace {

class TripOdometersTest : public testsupport::DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        if (IsSkipped()) return;
        Exec("insert into Units (ID) values ('U1')");
        Exec("insert into Units (ID) values ('U2')");
        const char* trips[] = {
            "('A', 'U1', '2026-04-01 08:00:00', '2026-04-01 18:00:00', 100)",
            "('B', 'U1', '2026-04-02 08:00:00', '2026-04-02 18:00:00', 200)",
            // Ends with B; its last leg by sequence exits below its first.
            "('C', 'U1', '2026-04-02 09:00:00', '2026-04-02 18:00:00', 190)",
            // Under way when T1 starts; ends as T2 starts.
            "('D', 'U1', '2026-04-02 20:00:00', '2026-04-03 08:00:00', 500)",
            // Ends with D, lower: the higher of the two counts, whichever the engine gives first.
            "('E', 'U1', '2026-04-02 21:00:00', '2026-04-03 08:00:00', 450)",
            "('G', 'U2', '2026-04-02 10:00:00', '2026-04-02 19:00:00', 9000)",
            // The imported trips, in the order of their starts. Z starts and ends at one moment, after T2.
            "('T1', 'U1', '2026-04-02 19:00:00', '2026-04-02 19:30:00', 0)",
            "('T2', 'U1', '2026-04-03 08:00:00', '2026-04-03 12:00:00', 0)",
            "('Z', 'U1', '2026-04-04 08:00:00', '2026-04-04 08:00:00', 77)",
            // Starts and ends as Z starts: not a trip that started before Z.
            "('Y', 'U1', '2026-04-04 08:00:00', '2026-04-04 08:00:00', 9999)",
        };
        for (const char* trip : trips) {
            Exec(std::string("insert into Trips (Number, UnitID, StartDate, EndDate, StartOdometer) values ") + trip);
        }
        const char* legs[] = {
            "('A', 1, 0, 50, 150)", "('A', 2, 0, 30, 180)", "('C', 1, 0, 70, 260)", "('C', 2, 0, 0, 240)",
            // Miles with more decimals than the readings keep; a leg stored out of its sequence's order.
            "('T1', 2, 0, 30.123456, 0)", "('T1', 1, 5, 15, 0)", "('T1', 3, 0, 0, 0)",
            "('T2', 1, 12.5, 100, 0)",
        };
        for (const char* leg : legs) {
            Exec(std::string("insert into TripLegs (TripNumber, LegSequence, TollMiles, NonTollMiles, ExitOdometer) "
                             "values ") + leg);
        }
        gDatabase.CommitWork();
    }

    static double Stored(const char* table, const char* column, const std::string& where) {
        DB_Record row(table, column, where.c_str());
        double value = -1;
        if (row.Read()) row.GetDouble(column, value);
        return value;
    }
};

TEST_P(TripOdometersTest, EachTripStartsWhereTheUnitsLastTripEndedAndItsLegsAddTheirMiles) {
    struct Case {
        const char* number;
        const char* start;  // as Trips.StartDate reads
        double odometer;    // where the trip starts
        std::vector<double> exits;
    } const cases[] = {
        // B and C end together, before T1: the higher end, C's by its last leg. D is under way. The legs in
        // sequence order, each reading to four decimals.
        {"T1", "04/02/2026 07:00:00 pm", 240, {260, 290.1235, 290.1235}},
        // D ends as T2 starts: D's start, as it has no leg. T1 ended before D.
        {"T2", "04/03/2026 08:00:00 am", 500, {612.5}},
        // Z is left out of its own search, and Y did not start before it: T2 ended last before it, at its leg's
        // new exit.
        {"Z", "04/04/2026 08:00:00 am", 612.5, {}},
    };
    TripOdometers odometers;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.number);
        // What the program's own look-up gives, asked before the update as the import asked it.
        EXPECT_DOUBLE_EQ(GetUnitOdometerBefore("U1", c.start, c.number), c.odometer);
        ASSERT_TRUE(odometers.Update(c.number, "U1", c.start));
        std::string where;
        DB_Query::MakeCondition(where, "Number", c.number);
        EXPECT_DOUBLE_EQ(Stored("Trips", "StartOdometer", where), c.odometer);
        for (std::size_t n = 0; n < c.exits.size(); ++n) {
            std::string leg;
            DB_Query::MakeCondition(leg, "TripNumber", c.number);
            DB_Query::AddCondition(leg, "LegSequence", static_cast<long>(n + 1));
            EXPECT_DOUBLE_EQ(Stored("TripLegs", "ExitOdometer", leg), c.exits[n]) << "leg " << n + 1;
        }
    }
    // The trips it was not asked about keep their readings.
    EXPECT_DOUBLE_EQ(Stored("Trips", "StartOdometer", "Number = 'D'"), 500);
    EXPECT_DOUBLE_EQ(Stored("Trips", "StartOdometer", "Number = 'G'"), 9000);
    EXPECT_DOUBLE_EQ(Stored("TripLegs", "ExitOdometer", "TripNumber = 'C' and LegSequence = 2"), 240);
}

TEST_P(TripOdometersTest, AStatementTheEngineRefusesLeavesTheTripToTheLayer) {
    Exec("drop table TripLegs");
    gDatabase.CommitWork();
    TripOdometers odometers;
    EXPECT_FALSE(odometers.Update("T1", "U1", "04/02/2026 07:00:00 pm"));
    EXPECT_FALSE(odometers.Update("T2", "U1", "04/03/2026 08:00:00 am")) << "not tried again for the run";
}

DERVANE_DB_TEST_SUITE(TripOdometersTest);

} // namespace
