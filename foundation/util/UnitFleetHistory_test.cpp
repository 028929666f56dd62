// The unit fleet history and the move of a unit with its trips to another fleet, on both engines.
#include "foundation/util/UnitFleetHistory.h"

#include "foundation/db/DBHelpers.h"
#include "foundation/db/DB_Record.h"
#include "platform/sql/DateText.h"
#include "platform/sql/FaultInjection.h"
#include "testsupport/TestDatabase.h"

namespace {
struct HistoryRow {
    int number;
    std::string unit, date, fleet; // fleet "-" for NULL
    bool operator==(const HistoryRow&) const = default;
};
std::ostream& operator<<(std::ostream& out, const HistoryRow& row) {
    return out << row.number << " " << row.unit << " " << row.date << " " << row.fleet;
}
} // namespace

class UnitFleetHistoryTest : public testsupport::DbTest {
protected:
    // No database error box may come up in these tests: each would be a statement the engines refused.
    void TearDown() override {
        for (const auto& box : boxes.Shown()) {
            ADD_FAILURE() << box.title << ": " << box.text;
        }
        testsupport::DbTest::TearDown();
    }
    void Unit(const char* id, const char* fleet) {
        Exec(std::string("insert into Units (ID, FleetID) values ('") + id + "', " +
             (fleet ? "'" + std::string(fleet) + "'" : "NULL") + ")");
    }
    void History(int number, const char* unit, const char* date, const char* fleet) {
        Exec("insert into UnitHistory (RecordNumber, UnitID, AssignmentDate, FleetName) values (" +
             std::to_string(number) + ", '" + unit + "', '" + *platform::sql::NormalizeDateTime(date) + "', " +
             (fleet ? "'" + std::string(fleet) + "'" : "NULL") + ")");
    }
    void Trip(const char* number, const char* unit, const char* start, const char* fleet) {
        Exec(std::string("insert into Trips (Number, UnitID, StartDate, FleetID) values ('") + number + "', '" + unit +
             "', '" + start + "', " + (fleet ? "'" + std::string(fleet) + "'" : "NULL") + ")");
    }
    // The unit's history rows in number order, dates as year-month-day.
    std::vector<HistoryRow> Rows(const char* unit) {
        std::string where;
        DB_Query::MakeCondition(where, "UnitID", unit);
        DB_Query query("UnitHistory", "*", where.c_str(), nullptr, nullptr, "RecordNumber");
        std::vector<HistoryRow> rows;
        EXPECT_TRUE(query.RunSelect());
        while (query.FetchNext()) {
            HistoryRow row;
            long number = 0;
            query.GetLong("RecordNumber", number);
            row.number = static_cast<int>(number);
            query.GetString("UnitID", row.unit);
            query.GetString("AssignmentDate", row.date);
            row.date = row.date.substr(0, 10);
            if (query.IsNull("FleetName")) {
                row.fleet = "-";
            } else {
                query.GetString("FleetName", row.fleet);
            }
            rows.push_back(row);
        }
        return rows;
    }
    std::string Field(const char* table, const char* key, const char* value, const char* column) {
        std::string where;
        DB_Query::MakeCondition(where, key, value);
        DB_Query record(table, column, where.c_str());
        std::string out;
        if (!record.RunSelect() || !record.FetchNext()) {
            return "<none>";
        }
        if (record.IsNull(column)) {
            return "-";
        }
        record.GetString(column, out);
        return out;
    }
    std::string TripFleet(const char* trip) { return Field("Trips", "Number", trip, "FleetID"); }
    std::string UnitFleet(const char* unit) { return Field("Units", "ID", unit, "FleetID"); }
};

TEST_P(UnitFleetHistoryTest, LastNumberAndFleetOnADate) {
    EXPECT_EQ(GetLastUnitHistoryNumber(), 0);
    History(1, "U1", "2004-01-01", "East");
    History(4, "U1", "2004-06-01", "West");
    History(7, "U1", "2004-09-01", nullptr);
    History(9, "U2", "2004-02-01", "East");
    EXPECT_EQ(GetLastUnitHistoryNumber(), 9);
    struct Case {
        const char* date;
        bool found;
        const char* fleet;
    } cases[] = {
        {"12/31/2003", false, ""}, {"01/01/2004", true, "East"}, {"2004-05-31", true, "East"},
        {"6/1/2004", true, "West"}, {"09/15/2004", false, ""}, // no fleet from September on
    };
    for (const Case& c : cases) {
        std::string fleet;
        EXPECT_EQ(GetUnitFleetOnDate("U1", fleet, c.date), c.found) << c.date;
        EXPECT_EQ(fleet, c.fleet) << c.date;
    }
    std::string fleet;
    EXPECT_FALSE(GetUnitFleetOnDate("U1", fleet)) << "without a date: the latest row, which has no fleet";
    EXPECT_TRUE(GetUnitFleetOnDate("U2", fleet));
    EXPECT_EQ(fleet, "East");
    EXPECT_FALSE(GetUnitFleetOnDate("U9", fleet));
}

TEST_P(UnitFleetHistoryTest, WriteModes) {
    History(3, "U1", "2004-01-01", "East");
    History(5, "U1", "2004-06-01", "West");
    EXPECT_TRUE(WriteUnitHistory("U1", "07/01/2004", "North", UnitHistoryMode::Insert));
    EXPECT_TRUE(WriteUnitHistory("U1", "08/01/2004", nullptr, UnitHistoryMode::Insert));
    EXPECT_EQ(Rows("U1"), (std::vector<HistoryRow>{{3, "U1", "2004-01-01", "East"},
                                                   {5, "U1", "2004-06-01", "West"},
                                                   {6, "U1", "2004-07-01", "North"},
                                                   {7, "U1", "2004-08-01", "-"}}));
    EXPECT_TRUE(WriteUnitHistory("U1", "2004-06-15", "South", UnitHistoryMode::Update));
    EXPECT_EQ(Rows("U1"), (std::vector<HistoryRow>{{3, "U1", "2004-01-01", "East"},
                                                   {5, "U1", "2004-06-01", "West"},
                                                   {6, "U1", "2004-06-15", "South"},
                                                   {7, "U1", "2004-06-15", "South"}}))
        << "each row keeps its own record number";
    EXPECT_TRUE(WriteUnitHistory("U1", "6/1/2004", nullptr, UnitHistoryMode::Delete));
    EXPECT_EQ(Rows("U1"), (std::vector<HistoryRow>{{3, "U1", "2004-01-01", "East"}}));
    EXPECT_TRUE(WriteUnitHistory("U1", nullptr, nullptr, UnitHistoryMode::Delete));
    EXPECT_TRUE(Rows("U1").empty());
    EXPECT_TRUE(boxes.Shown().empty());
}

TEST_P(UnitFleetHistoryTest, TheFirstRowIsNumberOne) {
    ASSERT_EQ(GetLastUnitHistoryNumber(), 0);
    EXPECT_TRUE(WriteUnitHistory("U1", "2004-03-01", nullptr, UnitHistoryMode::Insert));
    EXPECT_EQ(Rows("U1"), (std::vector<HistoryRow>{{1, "U1", "2004-03-01", "-"}}));
    EXPECT_EQ(GetLastUnitHistoryNumber(), 1);
}

TEST_P(UnitFleetHistoryTest, ADateGivenWithATimeIsStoredAsItsDay) {
    // The assignment date is a date: a new row made from a date and time (a trip's start, say) holds the day, so
    // that the unit's fleet on that day is found by its date alone, on either engine.
    ASSERT_TRUE(WriteUnitHistory("U1", "1/5/2004 10:00 am", "East", UnitHistoryMode::Insert));
    EXPECT_EQ(DBCountRows("UnitHistory", "AssignmentDate = '2004-01-05'"), 1);
    struct Case {
        const char* date;
        bool found;
    } cases[] = {{"01/05/2004", true}, {"2004-01-05", true}, {"1/5/2004 8:00 am", true}, {"01/04/2004", false}};
    for (const Case& c : cases) {
        std::string fleet;
        EXPECT_EQ(GetUnitFleetOnDate("U1", fleet, c.date), c.found) << c.date;
        EXPECT_EQ(fleet, c.found ? "East" : "") << c.date;
    }
    // The same day with a time is "on or after" the row's day for a new assignment: one row on the date.
    Unit("U1", "East");
    EXPECT_TRUE(AssignUnitToFleet("U1", "1/5/2004 3:00 pm", "West"));
    EXPECT_EQ(Rows("U1"), (std::vector<HistoryRow>{{1, "U1", "2004-01-05", "West"}}));
    EXPECT_EQ(DBCountRows("UnitHistory", "AssignmentDate = '2004-01-05'"), 1);
}

TEST_P(UnitFleetHistoryTest, InsertTakesTheNextNumberWhenItsNumberIsTaken) {
    History(1, "U1", "2004-01-01", "East");
    History(2, "U2", "2004-01-01", "West");
    // Rows 1 and 2 were saved by another user after this connection looked for the greatest number.
    auto previous = unithistory_detail::SetLastNumberSource([] { return 0; });
    const bool written = WriteUnitHistory("U1", "03/01/2004", "North", UnitHistoryMode::Insert);
    unithistory_detail::SetLastNumberSource(previous);
    EXPECT_TRUE(written);
    EXPECT_EQ(Rows("U1").back(), (HistoryRow{3, "U1", "2004-03-01", "North"}));
    EXPECT_EQ(Rows("U2").size(), 1u);
    EXPECT_TRUE(boxes.Shown().empty()) << "a taken number is no error for the user";
}

TEST_P(UnitFleetHistoryTest, SetUnitFleetAndReassignTrips) {
    Unit("U1", "East");
    EXPECT_TRUE(SetUnitFleet("U1", "West"));
    EXPECT_EQ(UnitFleet("U1"), "West");
    EXPECT_TRUE(SetUnitFleet("U1", nullptr));
    EXPECT_EQ(UnitFleet("U1"), "-");
    EXPECT_FALSE(SetUnitFleet("U9", "West"));

    Trip("A1", "U1", "2004-01-05 08:00:00", "East");
    Trip("A2", "U1", "2004-02-05 08:00:00", "East");
    Trip("B1", "U2", "2004-02-05 08:00:00", "East");
    EXPECT_TRUE(ReassignTripsToFleet("U1", "02/01/2004", "O'Neil"));
    EXPECT_EQ(TripFleet("A1"), "East");
    EXPECT_EQ(TripFleet("A2"), "O'Neil");
    EXPECT_EQ(TripFleet("B1"), "East");
    EXPECT_TRUE(ReassignTripsToFleet("U1", "2004-01-01", nullptr));
    EXPECT_EQ(TripFleet("A1"), "-");
}

TEST_P(UnitFleetHistoryTest, AssignWithoutHistoryAddsARowAndMovesTrips) {
    Unit("U1", nullptr);
    History(4, "U2", "2003-01-01", "East");
    Trip("A1", "U1", "2004-01-05 08:00:00", nullptr);
    Trip("A2", "U1", "2004-03-05 08:00:00", nullptr);
    EXPECT_TRUE(AssignUnitToFleet("U1", "02/01/2004", "West"));
    EXPECT_EQ(UnitFleet("U1"), "West");
    EXPECT_EQ(Rows("U1"), (std::vector<HistoryRow>{{5, "U1", "2004-02-01", "West"}}));
    EXPECT_EQ(TripFleet("A1"), "-");
    EXPECT_EQ(TripFleet("A2"), "West");
    EXPECT_TRUE(AssignUnitToFleet("U9", "02/01/2004", "West"));
    EXPECT_TRUE(Rows("U9").empty()) << "an unknown unit changes nothing";
}

TEST_P(UnitFleetHistoryTest, AssignBackToTheFleetBeforeRemovesTheRow) {
    Unit("U1", "West");
    History(1, "U1", "2004-01-01", "East");
    History(2, "U1", "2004-02-01", "West");
    Trip("A1", "U1", "2004-02-05 08:00:00", "West");
    EXPECT_TRUE(AssignUnitToFleet("U1", "02/01/2004", "East"));
    EXPECT_EQ(Rows("U1"), (std::vector<HistoryRow>{{1, "U1", "2004-01-01", "East"}}));
    EXPECT_EQ(TripFleet("A1"), "East");
    EXPECT_EQ(UnitFleet("U1"), "East");
}

TEST_P(UnitFleetHistoryTest, AssignOverOneRowOnTheDate) {
    Unit("U1", "West");
    History(1, "U1", "2004-01-01", "East");
    History(2, "U1", "2004-02-01", "West");
    Trip("A1", "U1", "2004-02-05 08:00:00", "West");
    EXPECT_TRUE(AssignUnitToFleet("U1", "02/01/2004", "North")); // another fleet: the row is updated
    EXPECT_EQ(Rows("U1"), (std::vector<HistoryRow>{{1, "U1", "2004-01-01", "East"}, {2, "U1", "2004-02-01", "North"}}));
    EXPECT_EQ(TripFleet("A1"), "North");

    EXPECT_TRUE(AssignUnitToFleet("U1", "02/01/2004", nullptr)); // no fleet: back to the fleet before the date
    EXPECT_EQ(Rows("U1"), (std::vector<HistoryRow>{{1, "U1", "2004-01-01", "East"}}));
    EXPECT_EQ(UnitFleet("U1"), "East");
    EXPECT_EQ(TripFleet("A1"), "East");
}

TEST_P(UnitFleetHistoryTest, AssignOverALaterRowWithoutAFleet) {
    // The one row from the date on lies after it but names no fleet: it is moved to the date with the new fleet.
    Unit("U1", "West");
    History(1, "U1", "2004-01-01", "West");
    History(2, "U1", "2004-03-01", nullptr);
    Trip("A1", "U1", "2004-02-05 08:00:00", "West");
    Trip("A0", "U1", "2004-01-20 08:00:00", "West");
    EXPECT_TRUE(AssignUnitToFleet("U1", "02/01/2004", "East"));
    EXPECT_EQ(Rows("U1"), (std::vector<HistoryRow>{{1, "U1", "2004-01-01", "West"}, {2, "U1", "2004-02-01", "East"}}));
    EXPECT_EQ(TripFleet("A1"), "East");
    EXPECT_EQ(TripFleet("A0"), "West");
    EXPECT_EQ(UnitFleet("U1"), "East");
}

TEST_P(UnitFleetHistoryTest, AssignToNoFleetAfterARowWithoutOne) {
    // No fleet counts as the empty fleet of the row before: the row on the date goes, the trips lose their fleet.
    Unit("U1", "West");
    History(1, "U1", "2004-01-01", nullptr);
    History(2, "U1", "2004-02-01", "West");
    Trip("A1", "U1", "2004-02-05 08:00:00", "West");
    EXPECT_TRUE(AssignUnitToFleet("U1", "02/01/2004", nullptr));
    EXPECT_EQ(Rows("U1"), (std::vector<HistoryRow>{{1, "U1", "2004-01-01", "-"}}));
    EXPECT_EQ(TripFleet("A1"), "-");
    EXPECT_EQ(UnitFleet("U1"), "-");
}

TEST_P(UnitFleetHistoryTest, AssignWithoutADateTakesToday) {
    Unit("U1", nullptr);
    Trip("OLD", "U1", "2004-02-05 08:00:00", nullptr);
    Trip("NEXT", "U1", "2099-02-05 08:00:00", nullptr);
    std::string today;
    GetDateStringYMD(today, false);
    EXPECT_TRUE(AssignUnitToFleet("U1", nullptr, "West"));
    EXPECT_EQ(Rows("U1"), (std::vector<HistoryRow>{{1, "U1", today, "West"}}));
    EXPECT_EQ(TripFleet("OLD"), "-");
    EXPECT_EQ(TripFleet("NEXT"), "West");
}

TEST_P(UnitFleetHistoryTest, AssignLeavesLaterHistoryAlone) {
    Unit("U1", "West");
    History(1, "U1", "2004-03-01", "West");
    Trip("A1", "U1", "2004-02-05 08:00:00", "West");
    EXPECT_TRUE(AssignUnitToFleet("U1", "02/01/2004", "East")); // one row after the date with a fleet: stop
    EXPECT_EQ(Rows("U1"), (std::vector<HistoryRow>{{1, "U1", "2004-03-01", "West"}}));
    EXPECT_EQ(TripFleet("A1"), "West");
    EXPECT_EQ(UnitFleet("U1"), "East") << "the unit's own fleet is set first";

    History(2, "U1", "2004-04-01", "North");
    EXPECT_TRUE(AssignUnitToFleet("U1", "02/01/2004", "South")); // two rows from the date on: stop
    EXPECT_EQ(Rows("U1").size(), 2u);
}

TEST_P(UnitFleetHistoryTest, AssignOverTheOnlyRowWithoutEarlierHistory) {
    Unit("U1", "West");
    History(1, "U1", "2004-02-01", "West");
    Trip("A1", "U1", "2004-02-05 08:00:00", "West");
    EXPECT_TRUE(AssignUnitToFleet("U1", "02/01/2004", "East"));
    EXPECT_EQ(Rows("U1"), (std::vector<HistoryRow>{{1, "U1", "2004-02-01", "East"}}));
    EXPECT_EQ(TripFleet("A1"), "East");
    History(2, "U2", "2004-01-01", "East");
    EXPECT_TRUE(AssignUnitToFleet("U1", "02/01/2004", nullptr)); // no fleet and nothing before: all rows go
    EXPECT_TRUE(Rows("U1").empty());
    EXPECT_EQ(Rows("U2").size(), 1u);
}

// A write the engine refuses is told by the layer and answered false, so that the caller can roll the assignment's
// other changes back; which write is refused decides how far the assignment got.
TEST_P(UnitFleetHistoryTest, AssignAnswersFalseWhenTheEngineRefusesAWrite) {
    struct Case {
        const char* table;
        const char* event;
    } const cases[] = {{"Units", "update"}, {"UnitHistory", "insert"}, {"Trips", "update"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.table) + " " + c.event);
        Exec("delete from Trips");
        Exec("delete from UnitHistory");
        Exec("delete from Units");
        Unit("U1", nullptr);
        Trip("A1", "U1", "2004-03-05 08:00:00", nullptr);
        ASSERT_TRUE(gDatabase.CommitWork());
        RefuseWrites(c.table, c.event);
        EXPECT_FALSE(AssignUnitToFleet("U1", "02/01/2004", "West"));
        ASSERT_FALSE(boxes.Shown().empty());
        EXPECT_NE(boxes.Shown().front().text.find("refused by the test"), std::string::npos);
        boxes.Clear();
        gDatabase.RollbackWork();
        AllowWrites(c.table, c.event);
        EXPECT_EQ(UnitFleet("U1"), "-");
        EXPECT_TRUE(Rows("U1").empty());
        EXPECT_EQ(TripFleet("A1"), "-");
    }
}

// Each engine call of an assignment fails in turn. An assignment that answers false leaves, once the caller rolls
// back, the history as it was; one that answers true has done the whole of it. Never a history written from a
// read of the later rows that failed part way, told as done.
TEST_P(UnitFleetHistoryTest, AnAssignmentThatMetAFailedCallIsWholeOrNothing) {
    const auto prepare = [this] {
        Exec("delete from UnitHistory");
        Exec("delete from Trips");
        Exec("delete from Units");
        Unit("U1", "East");
        History(1, "U1", "2026-01-01", "East");
        History(2, "U1", "2026-03-01", nullptr);
        Trip("T1", "U1", "2026-02-20 08:00:00", "East");
        ASSERT_TRUE(gDatabase.CommitWork());
    };
    const std::vector<HistoryRow> before = {{1, "U1", "2026-01-01", "East"}, {2, "U1", "2026-03-01", "-"}};
    const std::vector<HistoryRow> after = {{1, "U1", "2026-01-01", "East"}, {2, "U1", "2026-02-15", "West"}};
    int failed = 0;
    for (long nth = 1; nth < 60; ++nth) {
        SCOPED_TRACE("engine call " + std::to_string(nth));
        prepare();
        platform::sql::InjectFault(nth);
        const bool assigned = AssignUnitToFleet("U1", "02/15/2026", "West");
        const bool delivered = platform::sql::FaultDelivered();
        platform::sql::InjectFault(0);
        boxes.Clear();
        if (!assigned) gDatabase.RollbackWork();
        EXPECT_EQ(Rows("U1"), assigned ? after : before);
        EXPECT_EQ(TripFleet("T1"), assigned ? "West" : "East");
        if (!delivered) {
            EXPECT_TRUE(assigned);
            break;
        }
        ++failed;
    }
    EXPECT_GE(failed, 6) << "the unit's read and save, the history's reads and update, the trips' update";
}

DERVANE_DB_TEST_SUITE(UnitFleetHistoryTest);

// An assignment given with a time is kept as its day: the history gives the new fleet for the whole of that day, so
// the unit's trips earlier that day move too. Otherwise such a trip kept the old fleet in the reports, while the
// trip sheet and the importers, which ask the history, take it for the new one.
TEST_P(UnitFleetHistoryTest, AnAssignmentWithATimeMovesTheTripsOfItsWholeDay) {
    struct Case {
        const char* name;
        std::vector<HistoryRow> before; // rows 1.. of U1
        const char* fleet;              // nullptr: removed from its fleet
        const char* moved;              // the fleet the trips of the day and after get ("-" for none)
    } cases[] = {
        {"a first assignment", {}, "West", "West"},
        {"a move to another fleet", {{1, "U1", "2026-01-01", "East"}}, "West", "West"},
        {"over a later removal", {{1, "U1", "2026-01-01", "East"}, {2, "U1", "2026-03-01", "-"}}, "West", "West"},
        {"a removal", {{1, "U1", "2026-01-01", "East"}, {2, "U1", "2026-02-15", "West"}}, nullptr, "East"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Exec("delete from UnitHistory");
        Exec("delete from Trips");
        Exec("delete from Units");
        Unit("U1", c.before.empty() ? nullptr : "East");
        for (const HistoryRow& row : c.before) {
            History(row.number, "U1", row.date.c_str(), row.fleet == "-" ? nullptr : row.fleet.c_str());
        }
        Trip("T0", "U1", "2026-02-14 23:00:00", "East");
        Trip("Tm", "U1", "2026-02-15 00:00:00", "East");  // at midnight: stored as the day itself
        Trip("T1", "U1", "2026-02-15 06:00:00", "East");
        Trip("T2", "U1", "2026-02-15 09:00:00", "East");
        ASSERT_TRUE(AssignUnitToFleet("U1", "02/15/2026 8:00 am", c.fleet));
        for (const char* trip : {"Tm", "T1", "T2"}) {
            std::string onDate;
            std::string start;
            DB_Record row("Trips", "StartDate", (std::string("Number = '") + trip + "'").c_str());
            ASSERT_TRUE(row.Read());
            row.GetString("StartDate", start);
            const bool found = GetUnitFleetOnDate("U1", onDate, start.c_str());
            EXPECT_EQ(found ? onDate : "-", c.moved) << trip << ": the history";
            EXPECT_EQ(TripFleet(trip), c.moved) << trip << ": the stored trip";
        }
        EXPECT_EQ(TripFleet("T0"), "East") << "the day before stays";
    }
}
