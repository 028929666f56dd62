// One-row records on both engines: defaults for a missing row, insert then update, delete, failures, locks held by
// another connection, and that nothing is committed unless the caller commits.
#include "foundation/db/DB_Record.h"

#include "foundation/db/DBTrace.h"
#include "foundation/db/DB_General.h"
#include "platform/sql/FaultInjection.h"
#include "testsupport/TestDatabase.h"
#include "testsupport/TestFiles.h"

#include <fstream>
#include <sstream>

using testsupport::DbTest;

namespace {

std::string Where(const char* column, const std::string& value) {
    std::string where;
    DB_Query::MakeCondition(where, column, value);
    return where;
}

std::string Text(DB_Query& q, const char* column) {
    std::string value;
    q.GetString(column, value);
    return value;
}

using testsupport::ReadAll;

class RecordTest : public DbTest {
protected:
    void AddTrip(const std::string& number, const char* unit = "T1") {
        Exec("insert into Trips (Number, UnitID, Driver, StartDate) values ('" + number + "', '" + unit +
             "', 'Ann', '2004-03-01 13:05:00')");
    }
};

TEST_P(RecordTest, MissingRowReadsAsDeclaredDefaults) {
    DB_Record unit("Units", "*", Where("ID", "NOPE").c_str());
    EXPECT_FALSE(unit.Read());
    EXPECT_FALSE(unit.IsFound());
    EXPECT_EQ(Text(unit, "ActiveUnit"), "Y");
    EXPECT_EQ(Text(unit, "OdometerRecords"), "M");
    EXPECT_EQ(Text(unit, "FuelType"), "Diesel");
    EXPECT_EQ(Text(unit, "Driver"), "");
    short axles = 0;
    unit.GetShort("AxleCount", axles);
    EXPECT_EQ(axles, 3);
    long weight = -1;
    unit.GetLong("GWeight", weight);
    EXPECT_EQ(weight, 0);
    EXPECT_FALSE(unit.IsNull("Driver"));
    EXPECT_TRUE(boxes.Shown().empty());
}

TEST_P(RecordTest, SavesAsInsertThenUpdateAndDeletes) {
    DB_Record unit("Units", "*", Where("ID", "U-7").c_str());
    ASSERT_FALSE(unit.Read());
    EXPECT_FALSE(unit.Save()) << "an unchanged record is not written";
    unit.SetString("ID", "U-7");
    unit.SetString("Driver", "Bob");
    unit.SetModified(true);
    ASSERT_TRUE(unit.Save());
    EXPECT_TRUE(unit.IsFound());
    EXPECT_FALSE(unit.IsModified());
    EXPECT_EQ(DBCountRows("Units", Where("ID", "U-7").c_str()), 1);

    unit.SetString("Driver", "Carl");
    unit.MarkModified(true);
    ASSERT_TRUE(unit.Save());
    EXPECT_EQ(DBCountRows("Units"), 1) << "the second save updates the inserted row";

    DB_Record again("Units", "*", Where("ID", "U-7").c_str());
    ASSERT_TRUE(again.Read());
    EXPECT_EQ(Text(again, "Driver"), "Carl");
    EXPECT_EQ(Text(again, "ActiveUnit"), "Y");

    ASSERT_TRUE(again.Delete());
    EXPECT_FALSE(again.IsFound());
    EXPECT_EQ(DBCountRows("Units"), 0);
    EXPECT_FALSE(again.Delete()) << "a record that is not found sends no delete";
    EXPECT_TRUE(boxes.Shown().empty());
}

TEST_P(RecordTest, FailedInsertReturnsFalseAndTracesTheError) {
    DBSetMessageLevel(1);
    Exec("insert into Units (ID) values ('U-1')");
    DB_Record unit("Units", "*", Where("ID", "U-1x").c_str());
    unit.Read();
    unit.SetString("ID", "U-1");  // the key of an existing row
    unit.SetModified(true);
    EXPECT_FALSE(unit.Save());
    EXPECT_EQ(DBSqlCode(), platform::sql::code::kDuplicateKey);
    EXPECT_FALSE(unit.IsFound());
    EXPECT_TRUE(unit.IsModified());
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_EQ(boxes.Shown()[0].title, "TRAKVEL|Dervane Database Error");
    DBCloseTrace();
    std::string trace = ReadAll("DB.msg");
    EXPECT_NE(trace.find("insert into Units (ID,ActiveUnit,"), std::string::npos) << trace;
    EXPECT_NE(trace.find(" -193: ERROR! "), std::string::npos) << trace;
    // The failed statement leaves the transaction usable: the earlier row is still there and commits.
    EXPECT_TRUE(gDatabase.CommitWork());
    EXPECT_EQ(DBCountRows("Units"), 1);
}

TEST_P(RecordTest, NothingIsCommittedUnlessTheCallerCommits) {
    DB_Record trip("Trips", "*", Where("Number", "100").c_str());
    trip.Read();
    trip.SetString("Number", "100");
    trip.SetModified(true);
    ASSERT_TRUE(trip.Save());
    EXPECT_EQ(DBCountRows("Trips"), 1);
    ASSERT_TRUE(gDatabase.RollbackWork());
    EXPECT_EQ(DBCountRows("Trips"), 0);

    trip.Read();
    trip.SetString("Number", "100");
    trip.SetModified(true);
    ASSERT_TRUE(trip.Save());
    {
        DB_General other;
        Database().Configure(other);
        ASSERT_TRUE(other.OpenDB());
        DB_Record seen("Trips", "COUNT(*)");
        seen.UseDatabase(other);
        // SQLite: the writer holds the database, so the reader either waits for nothing or sees the old state.
        if (seen.Read()) {
            long count = -1;
            seen.GetLong("COUNT(*)", count);
            EXPECT_EQ(count, 0);
        }
        other.CloseDB();
    }
    ASSERT_TRUE(gDatabase.CommitWork());
    EXPECT_EQ(DBCountRows("Trips"), 1);
}

TEST_P(RecordTest, ACommitThatFailsAnswersFalseAndKeepsNothingOfTheWork) {
    // The engine's own refusal of the commit, and a failure met before the commit reached it.
    for (const bool atTheEngine : {true, false}) {
        SCOPED_TRACE(atTheEngine ? "the engine refused the commit" : "the commit failed before the engine");
        DB_Record trip("Trips", "*", Where("Number", "100").c_str());
        trip.Read();
        trip.SetString("Number", "100");
        trip.SetModified(true);
        ASSERT_TRUE(trip.Save());
        if (atTheEngine) platform::sql::InjectFault(1);
        else DBFailEngineCalls(1);
        EXPECT_FALSE(gDatabase.CommitWork());
        platform::sql::InjectFault(0);
        DBFailEngineCalls(0);
        EXPECT_NE(DBSqlCode(), 0);
        EXPECT_EQ(DBCountRows("Trips"), 0) << "the failed transaction's row is gone, not left to a later commit";
        ASSERT_TRUE(gDatabase.CommitWork());
        EXPECT_EQ(DBCountRows("Trips"), 0);
        boxes.Clear();
    }
}

TEST_P(RecordTest, UpdateOfARowDeletedMeanwhileSaysTheChangeWasNotSaved) {
    AddTrip("200");
    DB_Record trip("Trips", "*", Where("Number", "200").c_str());
    ASSERT_TRUE(trip.Read());
    Exec("delete from Trips where Number = '200'");
    DBErrorBox("switch the database error boxes off");
    boxes.Clear();
    trip.SetString("Driver", "Dan");
    trip.SetModified(true);
    EXPECT_FALSE(trip.Save());
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_EQ(boxes.Shown()[0].text, "The last change you made was not saved in the database.");
    EXPECT_EQ(boxes.Shown()[0].buttons, platform::BoxButtons::Ok);
    EXPECT_TRUE(trip.IsModified());
    EXPECT_TRUE(trip.IsFound());
}

// A record saved over a row another connection changed and committed since it was read keeps that change in every
// column not changed here (texts, numbers, a NULL, a date); a column both changed takes this record's value; after
// the commit the next save compares with what was written. A row the other connection holds is not written over,
// and a row it deleted is told as not saved.
TEST_P(RecordTest, ASaveKeepsWhatAnotherConnectionCommittedToTheColumnsNotChangedHere) {
    Exec("insert into Units (ID, Driver, GWeight, FleetID, EffectiveDate) values ('U1', 'Ann', 1000, 'F1', "
         "'2026-01-01')");
    ASSERT_TRUE(gDatabase.CommitWork());
    DB_General other;
    Database().Configure(other);
    ASSERT_TRUE(other.OpenDB());
    const auto otherRuns = [&other](const std::string& sql, bool commit = true) {
        DB_Query q;
        q.UseDatabase(other);
        q.SetStatement(sql);
        EXPECT_TRUE(q.RunStatement() && DBSqlCode() >= 0) << sql << ": " << DBSqlMessage();
        if (commit) {
            EXPECT_TRUE(other.CommitWork());
        }
    };
    const auto stored = [](const char* column) {
        DB_Record row("Units", column, "ID = 'U1'");
        row.Read();
        return row.IsNull(column) ? std::string("NULL") : Text(row, column);
    };

    DB_Record unit("Units", "*", Where("ID", "U1").c_str());
    unit.SetKeepOthersChanges(true);
    ASSERT_TRUE(unit.Read());
    ASSERT_TRUE(gDatabase.CommitWork());
    otherRuns("update Units set Driver = 'Bea', GWeight = 2000, FleetID = NULL, EffectiveDate = '2026-02-01', "
              "Comments = 'theirs' where ID = 'U1'");
    unit.SetString("Driver", "Cal");
    unit.SetShort("Wheel1", 8);
    unit.SetModified(true);
    ASSERT_TRUE(unit.TakeOthersChanges());
    ASSERT_TRUE(unit.Save());
    ASSERT_TRUE(gDatabase.CommitWork());
    unit.KeepAsStored();
    const std::vector<std::pair<const char*, const char*>> expected = {
        {"Driver", "Cal"}, {"Wheel1", "8"}, {"GWeight", "2000"}, {"FleetID", "NULL"},
        {"EffectiveDate", "2026-02-01"}, {"Comments", "theirs"}, {"ActiveUnit", "Y"}};
    for (const auto& [column, value] : expected) EXPECT_EQ(stored(column), value) << column;

    // Saved again after another change of theirs: what this record wrote is not taken back.
    otherRuns("update Units set Comments = 'again' where ID = 'U1'");
    unit.SetShort("Wheel2", 2);
    unit.SetModified(true);
    ASSERT_TRUE(unit.TakeOthersChanges());
    ASSERT_TRUE(unit.Save());
    ASSERT_TRUE(gDatabase.CommitWork());
    EXPECT_EQ(stored("Comments"), "again");
    EXPECT_EQ(stored("Driver"), "Cal");
    EXPECT_EQ(stored("Wheel2"), "2");

    // Held by the other connection (changed, not committed): refused at once, nothing written.
    otherRuns("update Units set Comments = 'held' where ID = 'U1'", false);
    unit.SetString("Driver", "Dee");
    unit.SetModified(true);
    DBErrorBox("switch the database error boxes off");
    boxes.Clear();
    EXPECT_FALSE(unit.TakeOthersChanges());
    gDatabase.RollbackWork();
    other.RollbackWork();
    EXPECT_EQ(stored("Driver"), "Cal");

    // Deleted by the other connection: the save tells that nothing was saved.
    otherRuns("delete from Units where ID = 'U1'");
    EXPECT_TRUE(unit.TakeOthersChanges());
    boxes.Clear();
    EXPECT_FALSE(unit.Save());
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_EQ(boxes.Shown()[0].text, "The last change you made was not saved in the database.");
    gDatabase.RollbackWork();
    other.CloseDB();
}

TEST_P(RecordTest, LevelTwoReadOfATripAnotherConnectionHoldsIsLockedAtOnce) {
    AddTrip("300");
    AddTrip("301");
    ASSERT_TRUE(gDatabase.CommitWork());

    // The first connection reads the trip at level 2 and writes it back without commit, as the trip sheet does.
    ASSERT_TRUE(gDatabase.SetTempIsolation2());
    DB_Record held("Trips", "*", Where("Number", "300").c_str());
    ASSERT_TRUE(held.Read());
    ASSERT_TRUE(gDatabase.SetTempIsolation0());
    held.SetModified(true);
    ASSERT_TRUE(held.Save());

    DB_General other;
    Database().Configure(other);
    ASSERT_TRUE(other.OpenDB());
    ASSERT_TRUE(other.SetTempIsolation2());
    DB_Record wanted("Trips", "*", Where("Number", "300").c_str());
    wanted.UseDatabase(other);
    bool locked = false;
    EXPECT_FALSE(wanted.Read(&locked));
    EXPECT_TRUE(locked);
    ASSERT_EQ(boxes.Shown().size(), 1u) << "the engine's error box comes before the caller's own message";
    EXPECT_EQ(Text(wanted, "CostFormula"), "P") << "a locked row reads as the defaults";

    // Once the first connection commits, the trip is free.
    ASSERT_TRUE(gDatabase.CommitWork());
    EXPECT_TRUE(wanted.Read(&locked));
    EXPECT_FALSE(locked);
    EXPECT_EQ(Text(wanted, "Driver"), "Ann");
    other.RollbackWork();
    other.CloseDB();
}

// A row that could not be read is told apart from one that is not there: a select or fetch that fails sets the
// failed flag (the layer shows its box); a missing row does not.
TEST_P(RecordTest, AFailedReadIsToldApartFromAMissingRow) {
    AddTrip("300");
    ASSERT_TRUE(gDatabase.CommitWork());
    struct Case {
        const char* number;
        int failAfter; // engine calls before the injected failure; -1 for none
        bool found, failed;
    } cases[] = {{"300", -1, true, false}, {"none", -1, false, false}, {"300", 0, false, true}, {"300", 1, false, true},
                 {"300", 2, false, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.number) + " " + std::to_string(c.failAfter));
        DB_Record row("Trips", "*", Where("Number", c.number).c_str());
        if (c.failAfter >= 0)
            DBFailEngineCalls(1, c.failAfter);
        bool failed = !c.failed;
        EXPECT_EQ(row.Read(nullptr, &failed), c.found);
        DBFailEngineCalls(0);
        EXPECT_EQ(failed, c.failed);
        gDatabase.RollbackWork();
        boxes.Clear();
    }
}

TEST_P(RecordTest, CountRowsAndMaxDouble) {
    EXPECT_EQ(DBCountRows("Trips", Where("Number", "none").c_str()), 0);
    EXPECT_EQ(DBCountRows("Trips", "Misspelt = 1"), 0);
    EXPECT_EQ(boxes.Shown().size(), 1u) << "the failing count shows the error box";

    AddTrip("1");
    AddTrip("2");
    Exec("update Trips set StartOdometer = -5 where Number = '1'");
    Exec("update Trips set StartOdometer = -2 where Number = '2'");
    DB_Record trips("Trips", "*");
    double max = 99;
    ASSERT_TRUE(trips.MaxDouble(max, "StartOdometer"));
    EXPECT_EQ(max, 0) << "all values negative gives 0";
    trips.CloseTable();
    EXPECT_EQ(trips.GetColumns(), "*");
    Exec("update Trips set StartOdometer = 1234.5 where Number = '2'");
    ASSERT_TRUE(trips.MaxDouble(max, "StartOdometer"));
    EXPECT_EQ(max, 1234.5);
}

TEST_P(RecordTest, MaxDoubleThatMetAFailedEngineCallAnswersFalse) {
    // Every engine call of the read fails in turn (the select, the open, each row's fetch, the end of the rows):
    // each answers false after the error box and leaves the caller's value, never the largest value of the rows
    // read before the failure.
    AddTrip("1");
    AddTrip("2");
    AddTrip("3");
    Exec("update Trips set StartOdometer = 10 where Number = '1'");
    Exec("update Trips set StartOdometer = 30 where Number = '2'");
    Exec("update Trips set StartOdometer = 20 where Number = '3'");
    int failed = 0;
    for (long nth = 1; nth < 50; ++nth) {
        DB_Record trips("Trips", "*", nullptr, nullptr, nullptr, "Number");
        platform::sql::InjectFault(nth);
        double max = -1;
        const bool ok = trips.MaxDouble(max, "StartOdometer");
        trips.CloseTable();
        const bool delivered = platform::sql::FaultDelivered();
        platform::sql::InjectFault(0);
        if (!delivered) {
            EXPECT_TRUE(ok);
            EXPECT_EQ(max, 30);
            break;
        }
        ++failed;
        EXPECT_FALSE(ok) << "engine call " << nth << " failed";
        EXPECT_EQ(max, -1) << "engine call " << nth << ": the caller's value stays";
        EXPECT_EQ(trips.GetColumns(), "*") << "engine call " << nth;
        EXPECT_EQ(boxes.Shown().size(), 1u) << "engine call " << nth;
        boxes.Clear();
    }
    EXPECT_GE(failed, 5) << "the select, the open and the four fetches";
}

TEST_P(RecordTest, UnchangedSavesAndDeletesOfMissingRowsSendNothing) {
    AddTrip("500");
    DB_Record read("Trips", "*", Where("Number", "500").c_str());
    ASSERT_TRUE(read.Read());
    DB_Record missing("Trips", "*", Where("Number", "none").c_str());
    ASSERT_FALSE(missing.Read());
    const long before = platform::sql::EngineCalls();
    EXPECT_FALSE(read.Save()) << "read and not changed";
    EXPECT_FALSE(missing.Delete()) << "never found";
    double max = 7;
    EXPECT_TRUE(read.MaxDouble(max, nullptr)) << "no column: nothing to do";
    EXPECT_EQ(max, 7);
    EXPECT_EQ(platform::sql::EngineCalls(), before);

    // A failing select keeps the column list and the caller's value.
    EXPECT_FALSE(read.MaxDouble(max, "Misspelt"));
    EXPECT_EQ(max, 7);
    EXPECT_EQ(read.GetColumns(), "*");
    EXPECT_EQ(boxes.Shown().size(), 1u);
}

TEST_P(RecordTest, TripDeleteAndRenumberingCarryLegsAndStops) {
    AddTrip("400");
    Exec("insert into TripLegs (TripNumber, LegSequence, Jurisdiction) values ('400', 1, 'OH')");
    Exec("insert into TripLegs (TripNumber, LegSequence, Jurisdiction) values ('400', 2, 'IN')");
    Exec("insert into TripStops (TripNumber, StopSequence, CityZip) values ('400', 1, 'Toledo')");

    DB_Query renumber;
    renumber.SetStatement("update Trips set Number = '401' where Number = '400'");
    ASSERT_TRUE(renumber.RunStatement());
    EXPECT_EQ(DBCountRows("TripLegs", Where("TripNumber", "401").c_str()), 2);
    EXPECT_EQ(DBCountRows("TripStops", Where("TripNumber", "401").c_str()), 1);

    DB_Record trip("Trips", "*", Where("Number", "401").c_str());
    ASSERT_TRUE(trip.Read());
    ASSERT_TRUE(trip.Delete());
    EXPECT_EQ(DBCountRows("TripLegs"), 0);
    EXPECT_EQ(DBCountRows("TripStops"), 0);

    // A leg of a trip that does not exist is refused.
    DB_Query orphan;
    orphan.SetStatement("insert into TripLegs (TripNumber, LegSequence) values ('nope', 1)");
    EXPECT_FALSE(orphan.RunStatement());
    EXPECT_EQ(DBSqlCode(), platform::sql::code::kNoParentRow);
}

// A date or time that names no moment is refused on both engines with the conversion error, as PostgreSQL's own
// timestamp input refuses it; nothing is stored, and the record keeps what was typed for the caller to show again.
TEST_P(RecordTest, ADateThatNamesNoDayIsRefusedNotStored) {
    const char* const typed[] = {"02/30/2004", "2/29/2003", "4/31/2004 8:00 am", "01/05/2004 10:30:99",
                                 "01/05/2004 13:30 pm", "01/05/2004 10:30 xm", "2004-13-01", "next Monday"};
    for (const char* text : typed) {
        DB_Record trip("Trips", "*", Where("Number", "500").c_str());
        trip.Read();
        trip.SetString("Number", "500");
        trip.SetString("UnitID", "T1");
        trip.SetString("StartDate", text);
        trip.SetModified(true);
        EXPECT_FALSE(trip.Save()) << text;
        EXPECT_EQ(DBSqlCode(), platform::sql::code::kConversion) << text;
        EXPECT_EQ(Text(trip, "StartDate"), text);
        EXPECT_EQ(DBCountRows("Trips"), 0) << text;
    }
    EXPECT_EQ(boxes.Shown().size(), std::size(typed));

    // The forms the program writes are stored as the day and time they name.
    DB_Record trip("Trips", "*", Where("Number", "501").c_str());
    trip.Read();
    trip.SetString("Number", "501");
    trip.SetString("StartDate", "2/29/2004 12:05 am");
    trip.SetModified(true);
    ASSERT_TRUE(trip.Save());
    DB_Record again("Trips", "*", Where("Number", "501").c_str());
    ASSERT_TRUE(again.Read());
    EXPECT_EQ(Text(again, "StartDate"), "2004-02-29 12:05:00 am");
}

// A number written through a record reads back as the same number on either engine: every digit of a large
// odometer, a fraction that has no exact binary form, and the ends of the range a reading can take.
TEST_P(RecordTest, NumbersSavedReadBackWithEveryDigit) {
    const double values[] = {1234567.89, 999999.9, 0.1, 0.3, 12.345678901, -45.67, 1e-7, 987654321.125, 0};
    for (const double value : values) {
        SCOPED_TRACE(value);
        DB_Record trip("Trips", "*", Where("Number", "700").c_str());
        trip.Read();
        trip.SetString("Number", "700");
        trip.SetDouble("StartOdometer", value);
        trip.SetModified(true);
        ASSERT_TRUE(trip.Save());
        DB_Record again("Trips", "*", Where("Number", "700").c_str());
        ASSERT_TRUE(again.Read());
        double read = -1;
        again.GetDouble("StartOdometer", read);
        EXPECT_EQ(read, value);
    }
}

DERVANE_DB_TEST_SUITE(RecordTest);

}  // namespace
