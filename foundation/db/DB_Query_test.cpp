// Statements on both engines: selects and fetches, nested cursors, free SQL, field access by name and position,
// column defaults, dates, quoting of values that look like SQL, and how failures are reported.
#include "foundation/db/DB_Query.h"

#include "foundation/db/DBTrace.h"
#include "foundation/db/DB_General.h"
#include "foundation/db/DB_Record.h"
#include "testsupport/TestDatabase.h"

#include <fstream>
#include <sstream>

using testsupport::DbTest;

namespace {

// Runs DB_Query and DB_Record against a live test database, the TEST_P bodies once per engine.
// QueryTest fills Units, Trips and TripLegs before a test; RowReadTest adds a table of mixed
// column types. Queries are set up, run with RunSelect and stepped with FetchNext, which puts the
// row in the storage, or with FetchRow, which leaves it with the cursor; several tests do both and
// expect the same values. The boxes member records what was reported, so an empty list proves
// silence.
std::string Text(DB_Query& q, const char* column) {
    std::string value;
    q.GetString(column, value);
    return value;
}

// The rows are chosen for their gaps: U2 has no AxleCount, T2 and T3 no StartOdometer, and T2 has
// no legs. By number the trips run T1, T2, T3, by start date T2, T1, T3.
class QueryTest : public DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        // A skip or fatal failure in the base SetUp returns from that function alone, so this one
        // has to stop by itself before it runs statements.
        if (IsSkipped() || HasFatalFailure()) return;
        Exec("insert into Units (ID, Driver, GWeight, AxleCount) values ('U1', 'Ann', 80000, 5)");
        Exec("insert into Units (ID, Driver, GWeight) values ('U2', 'Bob', 26000)");
        Exec("insert into Trips (Number, UnitID, StartDate, StartOdometer) values ('T1', 'U1', '2004-01-05 08:00:00', 100.5)");
        Exec("insert into Trips (Number, UnitID, StartDate) values ('T2', 'U1', '2003-12-01 23:30:00')");
        Exec("insert into Trips (Number, UnitID, StartDate) values ('T3', 'U2', '2004-03-31 13:05:00')");
        Exec("insert into TripLegs (TripNumber, LegSequence, Jurisdiction, NonTollMiles) values ('T1', 1, 'OH', 12.5)");
        Exec("insert into TripLegs (TripNumber, LegSequence, Jurisdiction, NonTollMiles) values ('T1', 2, 'IN', 7)");
    }
};

TEST_P(QueryTest, SelectFetchesRowsInOrderWithTypedFields) {
    DB_Query q("Trips", "Number, UnitID, StartOdometer, StartDate", nullptr, nullptr, nullptr, "Number");
    ASSERT_TRUE(q.RunSelect());
    EXPECT_EQ(q.GetFieldCount(), 4);
    EXPECT_EQ(q.GetFieldType("Number"), DT_STRING);
    EXPECT_EQ(q.GetFieldLength("Number"), 21) << "varchar(20) holds 20 characters and the terminator";
    EXPECT_EQ(q.GetFieldType("StartOdometer"), DT_DOUBLE);
    EXPECT_EQ(q.GetFieldLength("StartOdometer"), 0);
    EXPECT_EQ(q.GetFieldType("StartDate"), DT_TIMESTAMP);
    std::vector<std::string> numbers;
    while (q.FetchNext()) numbers.push_back(Text(q, "Number"));
    // Code 100 tells the end of the rows from a failed fetch.
    EXPECT_EQ(DBSqlCode(), 100);
    EXPECT_EQ(numbers, (std::vector<std::string>{"T1", "T2", "T3"}));
    ASSERT_TRUE(q.CloseTable());

    q.SetWhere("Number = 'T3'");
    ASSERT_TRUE(q.RunSelect());
    ASSERT_TRUE(q.FetchNext());
    EXPECT_EQ(Text(q, "StartDate"), "2004-03-31 01:05:00 pm") << "timestamps read as yyyy-mm-dd hh:mm:ss aa";
    // -1 shows whether the getter wrote: T3 has no odometer reading, and a NULL double comes back
    // as 0.
    double odometer = -1;
    q.GetDouble("StartOdometer", odometer);
    EXPECT_EQ(odometer, 0);
    EXPECT_FALSE(q.FetchNext());
    EXPECT_TRUE(boxes.Shown().empty());
}

TEST_P(QueryTest, NestedCursorsReadIndependently) {
    DB_Query trips("Trips", "Number", "UnitID = 'U1'", nullptr, nullptr, "Number");
    ASSERT_TRUE(trips.RunSelect());
    std::vector<std::string> seen;
    // The inner query runs while the outer cursor stands open on a row. T2 also belongs to U1 but
    // has no legs, so it adds nothing to seen.
    while (trips.FetchNext()) {
        std::string number = Text(trips, "Number");
        std::string where;
        DB_Query::MakeCondition(where, "TripNumber", number);
        DB_Query legs("TripLegs", "Jurisdiction", where.c_str(), nullptr, nullptr, "LegSequence");
        ASSERT_TRUE(legs.RunSelect());
        while (legs.FetchNext()) seen.push_back(number + ":" + Text(legs, "Jurisdiction"));
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"T1:OH", "T1:IN"}));
}

TEST_P(QueryTest, MoreThanFiveColumnsAreAllDescribed) {
    DB_Query q("Units", "*", "ID = 'U1'");
    ASSERT_TRUE(q.RunSelect());
    ASSERT_TRUE(q.FetchNext());
    EXPECT_EQ(q.GetFieldCount(), 24);
    std::string last;
    // Position 23 is the last of the 24, so its name shows the description reached the end.
    q.GetFieldName(23, last);
    EXPECT_EQ(last, "LicEndDate");
    long weight = 0;
    short axles = 0;
    q.GetLong("GWeight", weight);
    q.GetShort("AxleCount", axles);
    EXPECT_EQ(weight, 80000);
    EXPECT_EQ(axles, 5);
    EXPECT_TRUE(q.IsNull("FleetID"));
    EXPECT_FALSE(q.IsNull("Driver"));
}

TEST_P(QueryTest, ExpressionsAreNamedByTheirText) {
    DB_Query q("TripLegs", "COUNT(*), sum(NonTollMiles)", "TripNumber = 'T1'");
    ASSERT_TRUE(q.RunSelect());
    ASSERT_TRUE(q.FetchNext());
    long count = 0;
    double miles = 0;
    // The name must be the expression as written in the column list, case and brackets included.
    q.GetLong("COUNT(*)", count);
    q.GetDouble("sum(NonTollMiles)", miles);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(miles, 19.5);
    // LongValue reports a field that is not DT_INT, so silence here also shows the type found for
    // COUNT(*).
    EXPECT_TRUE(boxes.Shown().empty());
}

TEST_P(QueryTest, ARowOfSomeColumnsThatIsNotFoundTakesTheirDefaultsAlone) {
    // The loaded flag has a default; the units' other columns with defaults are not selected.
    DB_Record leg("TripLegs", "Loaded, Jurisdiction", "TripNumber = 'NONE'");
    EXPECT_FALSE(leg.Read());
    // Read has found nothing and still left the row usable: Loaded holds its column default.
    EXPECT_EQ(Text(leg, "Loaded"), "Y");
    DB_Record unit("Units", "Driver", "ID = 'NONE'");
    EXPECT_FALSE(unit.Read());
    EXPECT_TRUE(boxes.Shown().empty()) << boxes.Shown().front().text;
}

TEST_P(QueryTest, WrittenRowsComeFromTheRowStorage) {
    // Describe a leg, default it, and insert it twice through one prepared statement (the importers' way).
    DB_Query legs("TripLegs", "*", "1 = 0");
    // The condition matches no row, but the select describes the columns, which the setters and
    // BuildInsert need.
    ASSERT_TRUE(legs.RunSelect());
    // Values put in on purpose, so that the defaults have something to replace.
    legs.SetString("TripNumber", "stale");
    legs.SetString("Loaded", "N");
    legs.SetShort("CloseOutQuarter", 3);
    legs.DefaultRecord();
    legs.CloseTable();
    EXPECT_EQ(Text(legs, "Loaded"), "Y") << "a quoted letter: the letter alone";
    EXPECT_EQ(Text(legs, "TripNumber"), "") << "a text column without a default is emptied";
    legs.BuildInsert();
    // rfind from position 0 tests that the statement starts with this text; the later columns are
    // left open.
    EXPECT_EQ(legs.GetStatement().rfind("insert into TripLegs (TripNumber,LegSequence,Jurisdiction,", 0), 0u);
    ASSERT_TRUE(legs.Prepare());
    // LegSequence 1 and 2 exist already. The statement is prepared once and takes the values from
    // the storage at each Execute, so the setters run before it; the miles are 3.75 and 5.
    for (short sequence : {3, 4}) {
        legs.SetString(0, "T1");
        legs.SetShort(1, sequence);
        legs.SetString("EnterDate", "01/06/2004 1:05 pm");
        legs.SetDouble("NonTollMiles", 1.25 * sequence);
        ASSERT_TRUE(legs.Execute());
    }
    EXPECT_EQ(DBCountRows("TripLegs", "TripNumber = 'T1'"), 4);
    DB_Record leg("TripLegs", "*", "TripNumber = 'T1' and LegSequence = 4");
    ASSERT_TRUE(leg.Read());
    EXPECT_EQ(Text(leg, "EnterDate"), "2004-01-06 01:05:00 pm") << "a month-first date is stored as a date";
    short quarter = -1;
    leg.GetShort("CloseOutQuarter", quarter);
    EXPECT_EQ(quarter, 0) << "a column without a default is defaulted to 0";

    // An update over three described columns: one marker each, no blanks, then the where part.
    DB_Query three("Trips", "Driver, Origin, Destination", "Number = 'T2'");
    ASSERT_TRUE(three.RunSelect());
    ASSERT_TRUE(three.FetchNext());
    three.CloseTable();
    three.BuildUpdate();
    EXPECT_EQ(three.GetStatement(), "update Trips set Driver=?,Origin=?,Destination=? where Number = 'T2'");
    three.SetWhere("");
    three.BuildUpdate();
    EXPECT_EQ(three.GetStatement(), "update Trips set Driver=?,Origin=?,Destination=?") << "no where part: every row";
    // The where part has to be back before the statement runs, or the update would reach the three
    // trips.
    three.SetWhere("Number = 'T2'");
    three.BuildUpdate();
    // Set after BuildUpdate: the statement holds markers and the values are taken from the storage
    // when it runs.
    three.SetString("Driver", "Eve");
    ASSERT_TRUE(three.RunStatement());
    DB_Record t2("Trips", "Driver", "Number = 'T2'");
    ASSERT_TRUE(t2.Read());
    EXPECT_EQ(Text(t2, "Driver"), "Eve");
}

TEST_P(QueryTest, DatesCompareAsDatesWhateverTheirWrittenForm) {
    // Month-first texts sort wrongly as text ("01/05/2004" < "12/01/2003"); as dates they must not.
    std::string where;
    // The bounds become 2004-01-01 and 2004-03-31 23:59:00, which leaves T2 of December 2003 out.
    ASSERT_TRUE(DB_Query::MakeBetween(where, "StartDate", "01/01/2004", "03/31/2004 11:59 pm"));
    DB_Query q("Trips", "Number", where.c_str(), nullptr, nullptr, "StartDate");
    ASSERT_TRUE(q.RunSelect());
    std::vector<std::string> numbers;
    while (q.FetchNext()) numbers.push_back(Text(q, "Number"));
    EXPECT_EQ(numbers, (std::vector<std::string>{"T1", "T3"}));

    std::string before;
    DB_Query::MakeCondition(before, "StartDate", "1/1/2004", nullptr, nullptr, "<");
    EXPECT_EQ(DBCountRows("Trips", before.c_str()), 1);
}

// MakeCondition rewrites a date for the ordering operators alone, so the equal and unequal tests
// here send the text as written and depend on what happens to it further down.
TEST_P(QueryTest, DateEqualityFindsTheSameRowsOnBothEnginesWhateverTheWrittenForm) {
    // T1 starts 2004-01-05 08:00, T2 2003-12-01 23:30, T3 2004-03-31 13:05.
    Exec("insert into Units (ID, Driver, EffectiveDate) values ('U3', '7/1/2011', '7/1/2011')");
    // The same moment as before in another form, so the counts below hold only if it is stored as
    // a date.
    Exec("update Trips set StartDate = '12/1/2003 11:30 pm' where Number = 'T2'");
    struct Case {
        const char* table;
        const char* where;
        int rows;
    };
    // The counts follow from the three trips: unequal to T1's start leaves T2 and T3, and the
    // range from T2's start to T1's takes in both ends.
    const Case cases[] = {
        {"Trips", "StartDate = '01/05/2004 8:00 am'", 1},
        {"Trips", "StartDate = '2004-01-05 08:00:00 am'", 1},  // the form a read gives back
        {"Trips", "StartDate = '1/5/2004 8:0 AM'", 1},
        {"Trips", "Trips.StartDate <> '01/05/2004 08:00 am'", 2},
        {"Trips", "'2004-01-05 08:00' = StartDate", 1},
        {"Trips", "StartDate in ('01/05/2004 8:00 am', '12/01/2003 11:30 pm')", 2},
        {"Trips", "StartDate between '12/1/2003 11:30 pm' and '1/5/2004 8:00 am'", 2},
        {"Trips", "StartDate = '12/01/2003 23:30'", 1},
        {"Units", "EffectiveDate = '7/1/2011'", 1},
        {"Units", "EffectiveDate = '2011-07-01 10:15 am'", 1},  // a date column compares by its date
        {"Units", "Driver = '7/1/2011'", 1},                    // a text column keeps the text as written
    };
    for (const Case& c : cases) EXPECT_EQ(DBCountRows(c.table, c.where), c.rows) << c.where;

    std::string where;
    DB_Query::MakeCondition(where, "StartDate", "2004-03-31 01:05:00 pm");
    EXPECT_EQ(DBCountRows("Trips", where.c_str()), 1) << where;
    DB_Query::MakeCondition(where, "StartDate", "3/31/2004 1:05 pm", nullptr, nullptr, "<>");
    EXPECT_EQ(DBCountRows("Trips", where.c_str()), 2) << where;
}

TEST_P(QueryTest, ValuesThatLookLikeSqlCannotChangeAStatement) {
    const std::string hostile = "x'; delete from Units; --";
    std::string where;
    // The quote is doubled, so the condition reads Driver='x''; delete from Units; --' and the
    // rest of the text is part of one literal.
    DB_Query::MakeCondition(where, "Driver", hostile);
    EXPECT_EQ(DBCountRows("Units", where.c_str()), 0);
    EXPECT_EQ(DBCountRows("Units"), 2);

    // Stored through a record and read back unchanged, as a value and as a condition.
    DB_Record unit("Units", "*", "ID = 'U3'");
    // Nothing is found, but the read describes the columns so that the setters below have fields
    // to fill.
    unit.Read();
    unit.SetString("ID", "U3");
    unit.SetString("Driver", hostile);
    unit.SetModified(true);
    ASSERT_TRUE(unit.Save());
    // The condition built before the save now finds the row, so the text was stored unchanged.
    EXPECT_EQ(DBCountRows("Units", where.c_str()), 1);
    DB_Record back("Units", "Driver", where.c_str());
    ASSERT_TRUE(back.Read());
    EXPECT_EQ(Text(back, "Driver"), hostile);
    EXPECT_EQ(DBCountRows("Units"), 3);
    EXPECT_TRUE(boxes.Shown().empty());
}

TEST_P(QueryTest, FailingSelectStopsAfterPrepareAndReportsOnce) {
    // Level 2 writes the calls to DB.msg, which is read back below.
    DBSetMessageLevel(2);
    DB_Query q("Trips", "Misspelt");
    EXPECT_FALSE(q.RunSelect());
    EXPECT_EQ(DBSqlCode(), platform::sql::code::kNoColumn);
    EXPECT_EQ(q.GetFieldCount(), 0);
    // One box for one failure: the failed prepare is not reported again by the steps after it.
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_EQ(boxes.Shown()[0].text, DBSqlMessage());
    DBCloseTrace();
    std::ifstream in("DB.msg");
    std::stringstream trace;
    trace << in.rdbuf();
    EXPECT_EQ(trace.str().find("Declare()"), std::string::npos) << "no cursor after a failed prepare";

    DB_Query missing("NoSuchTable", "*");
    EXPECT_FALSE(missing.RunSelect());
    EXPECT_EQ(DBSqlCode(), platform::sql::code::kNoTable);
}

TEST_P(QueryTest, CloseWithoutACursorOnlyDropsTheStatement) {
    DBSetMessageLevel(2);
    DB_Query q;
    q.SetStatement("delete from TripLegs where TripNumber = 'T1'");
    // Prepare without RunSelect opens no cursor, which is the case under test.
    ASSERT_TRUE(q.Prepare());
    EXPECT_TRUE(q.CloseTable());
    EXPECT_FALSE(q.Execute()) << "the statement is gone";
    EXPECT_EQ(DBCountRows("TripLegs"), 2);
    DBCloseTrace();
    std::ifstream in("DB.msg");
    char prefix[16];
    // Trace lines begin with the query's id in five places, so id 12 gives "   12 |".
    std::snprintf(prefix, sizeof prefix, "%5ld |", q.Id());
    std::string line, own;  // this query's lines
    while (std::getline(in, line)) {
        // Other queries write to the same trace and may close cursors of their own, so their lines
        // are left out.
        if (line.rfind(prefix, 0) == 0) own += line + "\n";
    }
    EXPECT_NE(own.find("DropStatement()"), std::string::npos) << own;
    EXPECT_EQ(own.find("CloseTable()"), std::string::npos) << "no cursor was open\n" << own;
}

TEST_P(QueryTest, StringFillReadsEveryColumnAsText) {
    DB_Query q("Units", "ID, GWeight", "ID = 'U1'");
    // Set before RunSelect, which describes the columns: GWeight then becomes a string field.
    q.SetFillMethod(FILL_S_SQLDA);
    ASSERT_TRUE(q.RunSelect());
    ASSERT_TRUE(q.FetchNext());
    EXPECT_EQ(q.GetFieldType("GWeight"), DT_STRING);
    // 99 characters and the terminator, as the varchar(20) above counts 21.
    EXPECT_EQ(q.GetFieldLength("GWeight"), 100);
    EXPECT_EQ(Text(q, "GWeight"), "80000");
}

TEST_P(QueryTest, TripNumbersThatLookLikeDatesCompareAsText) {
    // Trips numbered by their day, started together: the next and the previous number after one are found by the
    // text's order on both engines, as the trip sheet steps through them.
    for (const char* number : {"04-01-05", "04-01-06", "04-01-07"})
        Exec(std::string("insert into Trips (Number, UnitID, StartDate) values ('") + number +
             "', 'U1', '2004-01-05 08:00:00')");
    struct Case {
        const char* op;
        const char* aggregate;
        const char* expected;
    } cases[] = {{">", "MIN(Number)", "04-01-07"}, {"<", "MAX(Number)", "04-01-05"}};
    for (const Case& c : cases) {
        std::string where;
        // Both bounds are the same moment, so the range takes the trips that start together. T1 is
        // among them, but it sorts after the digits and does not disturb the MIN.
        DB_Query::MakeBetween(where, "StartDate", "01/05/2004 8:00 am", "01/05/2004 8:00 am");
        // Number has no "date" in its name, so 04-01-06 stays as typed. Rewritten as 2004-01-06 it
        // would sort after the three day numbers, and MIN would give T1.
        DB_Query::AddCondition(where, "Number", "04-01-06", nullptr, nullptr, c.op, "and");
        DB_Query q("Trips", c.aggregate, where.c_str());
        ASSERT_TRUE(q.RunSelect());
        ASSERT_TRUE(q.FetchNext());
        EXPECT_EQ(Text(q, c.aggregate), c.expected) << where;
    }
}

TEST_P(QueryTest, StringFillGivesOneTextPerValueOnEveryEngine) {
    // Dates and numbers read as strings come in one form whatever the engine keeps: a timestamp at midnight, a
    // whole double, a decimal with a trailing zero, a real; from the storage and from the cursor alike.
    Exec("insert into Trips (Number, UnitID, StartDate, StartOdometer) values ('P1', 'U1', '2004-01-05 00:00:00', 3)");
    Exec("create table filled (k int primary key, d decimal(10,2), r real, x double precision, w date)");
    Exec("insert into filled values (1, 12.50, 1.25, 1234567.89, '2004-03-01')");
    struct Case {
        const char* table;
        const char* columns;
        std::vector<std::string> expected;
    } cases[] = {
        {"Trips", "Number, StartDate, EndDate, StartOdometer", {"P1", "2004-01-05 12:00:00 am", "", "3"}},
        {"filled", "k, d, r, x, w", {"1", "12.5", "1.25", "1234567.89", "2004-03-01"}},
    };
    for (const Case& c : cases) {
        for (bool direct : {false, true}) {
            DB_Query q(c.table, c.columns, std::string(c.table) == "Trips" ? "Number = 'P1'" : nullptr);
            q.SetFillMethod(FILL_S_SQLDA);
            ASSERT_TRUE(q.RunSelect());
            ASSERT_TRUE(direct ? q.FetchRow() : q.FetchNext());
            std::vector<std::string> seen;
            for (int i = 0; i < q.GetFieldCount(); ++i) {
                std::string text;
                // EndDate is NULL and reads as an empty text.
                q.GetString(i, text);
                seen.push_back(text);
            }
            EXPECT_EQ(seen, c.expected) << c.table << (direct ? " FetchRow" : " FetchNext");
        }
    }
}

TEST_P(QueryTest, StringFillCutsAtNinetyNineCharactersEitherWay) {
    // Every field as a string of at most 99 characters: a text of 120 accented letters (240 bytes) keeps 99 of
    // them whole, read from the storage or from the cursor.
    std::string accented;
    for (int i = 0; i < 120; ++i) accented += "\u00e9";
    Exec("create table filltext (k int primary key, t varchar(200))");
    Exec("insert into filltext values (1, '" + accented + "')");
    for (bool direct : {false, true}) {
        // The column holds 200 characters and GetString allows 255, so the cut at 99 comes from
        // the string fill.
        DB_Query q("filltext", "t");
        q.SetFillMethod(FILL_S_SQLDA);
        ASSERT_TRUE(q.RunSelect());
        ASSERT_TRUE(direct ? q.FetchRow() : q.FetchNext());
        std::string text;
        q.GetString(0, text);
        // Two bytes to a letter: 99 letters are 198 bytes.
        EXPECT_EQ(text, accented.substr(0, 99 * 2)) << (direct ? "FetchRow" : "FetchNext");
    }
}

TEST_P(QueryTest, FieldNamesAreExactAndUnknownNamesAreReported) {
    DB_Query q("Trips", "Number, StartOdometer", "Number = 'T1'");
    // Asked before RunSelect, when no row storage exists.
    EXPECT_EQ(q.GetFieldIndex("Number"), -1);
    EXPECT_EQ(boxes.Shown().back().text, "Cannot find index for 'Number' because DataArea has not been allocated");
    ASSERT_TRUE(q.RunSelect());
    ASSERT_TRUE(q.FetchNext());
    EXPECT_EQ(q.GetFieldIndex("number"), -1);
    EXPECT_EQ(boxes.Shown().back().text, "SQL index not found for 'number'");
    // A name that is not there counts as NULL, and GetString returns a negative position and
    // leaves the text alone.
    EXPECT_TRUE(q.IsNull("Nothing"));
    std::string kept = "kept";
    EXPECT_LT(q.GetString("Nothing", kept), 0);
    EXPECT_EQ(kept, "kept");

    // Text is cut to the column's width; a typed access of another type is reported after it took effect.
    q.SetString("Number", "ABCDEFGHIJKLMNOPQRSTUVWXYZ");
    EXPECT_EQ(Text(q, "Number"), "ABCDEFGHIJKLMNOPQRST");
    // ... the width counting characters, not bytes: an accented letter or a euro sign is one of them.
    q.SetString("Number", "ABCDEFGHIJKLMNOPQRS\xC3\xA9TUV");
    EXPECT_EQ(Text(q, "Number"), "ABCDEFGHIJKLMNOPQRS\xC3\xA9");
    // The literal is split after \x89 because a hex escape would take the following B, C, D as
    // digits. One accented letter and 17 plain ones leave room for two of the three euro signs.
    q.SetString("Number", "\xC3\x89" "BCDEFGHIJKLMNOPQR\xE2\x82\xAC\xE2\x82\xAC\xE2\x82\xAC");
    EXPECT_EQ(Text(q, "Number"), "\xC3\x89" "BCDEFGHIJKLMNOPQR\xE2\x82\xAC\xE2\x82\xAC");
    boxes.Clear();
    // The column is a double: 7 is stored first and the mismatch reported once; GetDouble adds no
    // report.
    q.SetLong("StartOdometer", 7);
    double value = 0;
    q.GetDouble("StartOdometer", value);
    EXPECT_EQ(value, 7);
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_EQ(boxes.Shown()[0].text,
              "Using incorrect data type of <496> for field 'StartOdometer'.  See SQLDEF.H for type definitions.");

    q.SetNull("StartOdometer");
    EXPECT_TRUE(q.IsNull("StartOdometer"));
    EXPECT_FALSE(q.IsNull("Number"));
    q.SetDouble("StartOdometer", 2.5);
    EXPECT_FALSE(q.IsNull("StartOdometer"));
}

TEST_P(QueryTest, ASetClearsTheNullMarkOfItsOwnFieldAlone) {
    DB_Query q("Units", "Driver, GWeight, FleetID, EffectiveDate", "ID = 'U2'");
    ASSERT_TRUE(q.RunSelect());
    ASSERT_TRUE(q.FetchNext());
    ASSERT_TRUE(q.IsNull("FleetID"));
    ASSERT_TRUE(q.IsNull("EffectiveDate"));
    // GWeight has a value until here, so its mark comes from SetNull and SetLong has something to
    // clear.
    q.SetNull("GWeight");
    EXPECT_TRUE(q.IsNull("GWeight"));
    q.SetLong("GWeight", 27000);
    // FleetID stands next to EffectiveDate, so a clear that missed its field would show below.
    q.SetString("FleetID", "F1");
    EXPECT_FALSE(q.IsNull("GWeight"));
    EXPECT_FALSE(q.IsNull("FleetID"));
    EXPECT_FALSE(q.IsNull("Driver"));
    EXPECT_TRUE(q.IsNull("EffectiveDate")) << "the field after the ones set keeps its NULL mark";
    long weight = 0;
    q.GetLong("GWeight", weight);
    EXPECT_EQ(weight, 27000);
    EXPECT_TRUE(boxes.Shown().empty());
}

TEST_P(QueryTest, DecimalColumnsKeepTheirDigits) {
    // A table of the test's own, named in lower case so that both engines spell it alike.
    Exec("create table amounts (k varchar(5) primary key, amount decimal(9,2) default 1.50)");
    DB_Record row("amounts", "*", "k = 'a'");
    EXPECT_FALSE(row.Read());
    EXPECT_EQ(row.GetFieldType("amount"), DT_DECIMAL);
    EXPECT_EQ(row.GetFieldLength("amount"), 0);
    double value = 0;
    row.GetDouble("amount", value);
    EXPECT_EQ(value, 1.5) << "the declared default";
    row.SetString("k", "a");
    // The whole part is zero, so the sign has to survive without a digit to carry it.
    row.SetDouble("amount", -0.05);
    row.SetModified(true);
    ASSERT_TRUE(row.Save());
    row.SetString("k", "b");
    // With the found mark off, the second Save adds a row and leaves the first as it was, as the
    // two fetches below show.
    row.SetFound(false);
    row.SetDouble("amount", 1234567.89);
    row.SetModified(true);
    ASSERT_TRUE(row.Save());

    DB_Query q("amounts", "k, amount", nullptr, nullptr, nullptr, "k");
    ASSERT_TRUE(q.RunSelect());
    ASSERT_TRUE(q.FetchNext());
    q.GetDouble("amount", value);
    // Compared within a few units in the last place, as -0.05 has no exact binary form; the text
    // must match exactly.
    EXPECT_DOUBLE_EQ(value, -0.05);
    EXPECT_EQ(Text(q, "amount"), "-0.05");
    ASSERT_TRUE(q.FetchNext());
    EXPECT_EQ(Text(q, "amount"), "1234567.89");
}

// Every field of the current row as the getters give it: NULL mark, text and number, and the typed reads.
std::vector<std::string> RowSeen(DB_Query& q) {
    std::vector<std::string> seen;
    for (int i = 0; i < q.GetFieldCount(); ++i) {
        std::string text;
        double number = -1;
        q.GetString(i, text);
        q.GetDouble(i, number);
        seen.push_back((q.IsNull(i) ? "NULL " : "") + text + " | " + std::to_string(number));
    }
    long whole = -1;
    short small = -1;
    float real = -1;
    // The row must have columns named i, s and f, or these calls report unknown names.
    q.GetLong("i", whole);
    q.GetShort("s", small);
    q.GetFloat("f", real);
    seen.push_back(std::to_string(whole) + " " + std::to_string(small) + " " + std::to_string(real));
    return seen;
}

// Adds the table mixed to the fixture's rows. Row a fills the ten columns, and the later rows
// leave gaps in different places, so a value carried over from the row before shows.
class RowReadTest : public QueryTest {
protected:
    void SetUp() override {
        QueryTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        // A long text, then an empty one, then NULL: nothing of one row may show in the next.
        Exec("create table mixed (k varchar(5) primary key, t varchar(60), d date, tm time, ts timestamp, i int, "
             "s smallint, f real, x double precision, m decimal(9,2))");
        Exec("insert into mixed values ('a', 'a text longer than the buffers of short ones', '2004-01-05', "
             "'13:05:00', '2004-03-31 13:05:00', 123456, -7, 1.5, 2.25, -12.34)");
        Exec("insert into mixed (k, t) values ('b', '')");
        Exec("insert into mixed (k, ts, i, s, x, m) values ('c', '2004-01-06', 0, 0, -0.5, 0.07)");
        Exec("insert into mixed (k, t, x) values ('d', 'short', 3)");
        // The literal spells A, zero, B, zero; this row makes five, against four on PostgreSQL.
        if (!IsPostgres()) Exec("insert into mixed (k, t) values ('e', x'41004200')");  // a blob, zero bytes inside
    }

    // Each row of `mixed` as RowSeen gives it, fetched one way or the other, with the fill method given.
    std::vector<std::vector<std::string>> Rows(bool direct, short fill = FILL_SQLDA) {
        DB_Query q("mixed", "*", nullptr, nullptr, nullptr, "k");
        q.SetFillMethod(fill);
        // EXPECT and not ASSERT, since ASSERT returns without a value and this function has one to
        // give.
        EXPECT_TRUE(q.RunSelect());
        std::vector<std::vector<std::string>> rows;
        while (direct ? q.FetchRow() : q.FetchNext()) rows.push_back(RowSeen(q));
        EXPECT_EQ(DBSqlCode(), 100);
        return rows;
    }
};

TEST_P(RowReadTest, RowsReadFromTheCursorEqualRowsReadFromTheStorage) {
    for (short fill : {FILL_SQLDA, FILL_S_SQLDA}) {
        const auto stored = Rows(false, fill);
        // An ASSERT, because an empty result would make the comparison below pass for nothing.
        ASSERT_EQ(stored.size(), IsPostgres() ? 4u : 5u);
        EXPECT_EQ(Rows(true, fill), stored) << "fill method " << fill;
    }
    boxes.Clear();  // the typed reads of the string fill report their type
    const auto rows = Rows(true);
    EXPECT_EQ(rows[0][1], "a text longer than the buffers of short ones | 0.000000");
    // GetDouble on a timestamp takes the leading number of its text, hence 2004.
    EXPECT_EQ(rows[0][4], "2004-03-31 01:05:00 pm | 2004.000000");
    EXPECT_EQ(rows[0][9], "-12.34 | -12.340000");
    EXPECT_EQ(rows[0].back(), "123456 -7 1.500000");
    EXPECT_EQ(rows[1][1], " | 0.000000") << "an empty text is no NULL";
    // A NULL int still prints as 0; the mark alone tells it from a stored zero, as in row c.
    EXPECT_EQ(rows[1][5], "NULL 0 | 0.000000");
    EXPECT_EQ(rows[2][1], "NULL  | 0.000000") << "NULL after an empty text and a long one";
    EXPECT_EQ(rows[2][4], "2004-01-06 12:00:00 am | 2004.000000");
    EXPECT_EQ(rows[2][9], "0.07 | 0.070000");
    EXPECT_EQ(rows[3][1], "short | 0.000000");
    EXPECT_EQ(rows[3][4], "NULL  | 0.000000");
    EXPECT_EQ(rows[3][9], "NULL 0.00 | 0.000000") << "a NULL decimal after one with digits";
    if (!IsPostgres()) {
        // The length is given because the text holds zero bytes, at which a plain literal would
        // end: 4 bytes of blob and 11 of tail make 15.
        EXPECT_EQ(rows[4][1], std::string("A\0B\0 | 0.000000", 15)) << "a blob keeps its bytes";
    }
    EXPECT_TRUE(boxes.Shown().empty());
}

TEST_P(RowReadTest, ARowReadFromTheCursorIsKeptBeforeAnythingChangesIt) {
    DB_Query q("mixed", "k, t, x", nullptr, nullptr, nullptr, "k");
    ASSERT_TRUE(q.RunSelect());
    ASSERT_TRUE(q.FetchNext());  // 'a' in the storage
    // From here the storage holds a while reads give b, until a set moves b in.
    ASSERT_TRUE(q.FetchRow());   // 'b' read from the cursor
    EXPECT_EQ(Text(q, "k"), "b");
    // Setting one field keeps the row in the storage first: the others still read 'b'.
    q.SetDouble("x", 9);
    EXPECT_EQ(Text(q, "k"), "b");
    EXPECT_EQ(Text(q, "t"), "");
    EXPECT_FALSE(q.IsNull("t"));
    double x = 0;
    q.GetDouble("x", x);
    EXPECT_EQ(x, 9);
    ASSERT_TRUE(q.FetchRow());  // 'c'
    ASSERT_TRUE(q.FetchRow());  // 'd'
    // Two more rows went by on the cursor; reads follow it, not the b in the storage.
    EXPECT_EQ(Text(q, "t"), "short");
    // After the end there is no cursor row to read, so the getters go back to the storage, where b
    // was kept by SetDouble.
    while (q.FetchRow()) {
    }
    EXPECT_EQ(Text(q, "k"), "b") << "at the end the storage holds what it held";

    // Closing after a row read from the cursor keeps that row.
    ASSERT_TRUE(q.RunSelect());
    ASSERT_TRUE(q.FetchRow());
    ASSERT_TRUE(q.CloseTable());
    EXPECT_EQ(Text(q, "k"), "a");
    EXPECT_EQ(Text(q, "t"), "a text longer than the buffers of short ones");

    // Expressions take their type from the first row, which FetchRow reads as FetchNext does.
    DB_Query sum("mixed", "sum(x), count(*)");
    ASSERT_TRUE(sum.RunSelect());
    ASSERT_TRUE(sum.FetchRow());
    double total = 0;
    long count = 0;
    sum.GetDouble("sum(x)", total);
    sum.GetLong("count(*)", count);
    // 2.25, -0.5 and 3; the NULLs of the other rows do not count in a sum, though count(*) counts
    // their rows.
    EXPECT_EQ(total, 4.75);
    EXPECT_EQ(count, IsPostgres() ? 4 : 5);
    EXPECT_TRUE(boxes.Shown().empty());
}

// GoogleTest instantiates parameterised tests by suite name, so RowReadTest needs a line of its
// own although it derives from QueryTest.
DERVANE_DB_TEST_SUITE(QueryTest);
TEST_P(RowReadTest, GetStringCutsALongTextAtTheSameLengthEitherWay) {
    // A text over GetString's 255 characters, between two short ones: the cut holds, and nothing of it stays.
    // The limit counts characters, as column widths do: 200 accented letters (400 bytes) come whole, and a cut
    // falls between two characters, never inside one.
    std::string accented;
    for (int i = 0; i < 200; ++i) accented += "\u00e9";
    Exec("create table longtext (k int primary key, t varchar(400))");
    Exec("insert into longtext values (1, 'ab')");
    // 300 characters: 254 x, then y as the 255th and last to be kept, z and the w behind the cut.
    Exec("insert into longtext values (2, '" + std::string(254, 'x') + "yz" + std::string(44, 'w') + "')");
    Exec("insert into longtext values (3, 'c')");
    Exec("insert into longtext values (4, '" + accented + "')");
    // 256 characters, of which the 255th is an accented letter: it stays whole and makes the
    // result 256 bytes.
    Exec("insert into longtext values (5, '" + std::string(254, 'x') + "\u00e9\u00e8" + "')");
    Exec("insert into longtext values (6, 'd')");
    const std::vector<std::string> expected = {"ab", std::string(254, 'x') + "y", "c", accented,
                                               std::string(254, 'x') + "\u00e9", "d"};
    for (bool direct : {false, true}) {
        DB_Query q("longtext", "k, t", nullptr, nullptr, nullptr, "k");
        ASSERT_TRUE(q.RunSelect());
        std::vector<std::string> seen;
        // Kept across the rows, so that a rest of a long text would show in the short one after
        // it.
        std::string text;
        while (direct ? q.FetchRow() : q.FetchNext()) {
            q.GetString(1, text);
            seen.push_back(text);
        }
        EXPECT_EQ(seen, expected) << (direct ? "FetchRow" : "FetchNext");
    }
}

TEST_P(RowReadTest, FetchNextLeavesItsLastRowInTheStorageWhateverEndsTheLoop) {
    DB_Query q("mixed", "*", nullptr, nullptr, nullptr, "k");
    // The end of the rows: the storage holds the last row, every type.
    ASSERT_TRUE(q.RunSelect());
    std::vector<std::string> last;
    while (q.FetchNext()) last = RowSeen(q);
    ASSERT_FALSE(q.FetchFailed());
    // These reads come after the fetch that found no row, so they show that FetchNext at the end
    // does not clear the storage.
    EXPECT_EQ(RowSeen(q), last) << "after the end of the rows";

    // A failed fetch after the second row.
    ASSERT_TRUE(q.RunSelect());
    ASSERT_TRUE(q.FetchNext());
    ASSERT_TRUE(q.FetchNext());
    const std::vector<std::string> second = RowSeen(q);
    // Makes the next engine call fail, which is the third fetch.
    DBFailEngineCalls(1);
    EXPECT_FALSE(q.FetchNext());
    // FetchFailed is what tells this false from the end of the rows above.
    EXPECT_TRUE(q.FetchFailed());
    EXPECT_EQ(RowSeen(q), second) << "after a failed fetch";
    EXPECT_EQ(boxes.Shown().size(), 1u);
    boxes.Clear();

    // The connection closed under the first row, then the cursor closed: the row stays.
    ASSERT_TRUE(q.RunSelect());
    ASSERT_TRUE(q.FetchNext());
    const std::vector<std::string> first = RowSeen(q);
    // The cursor is still open here: reads of the row must not need the connection, and CloseTable
    // must not undo it.
    ASSERT_TRUE(gDatabase.CloseDB());
    EXPECT_EQ(RowSeen(q), first) << "with the connection closed";
    q.CloseTable();
    EXPECT_EQ(RowSeen(q), first) << "after the close";
    ASSERT_TRUE(gDatabase.OpenDB());
    EXPECT_TRUE(boxes.Shown().empty());
}

TEST_P(RowReadTest, TypedReadsGiveTheStoredNumbersEitherWay) {
    // The ends of each integer type, numbers written with exponents, and a row of NULLs after them.
    Exec("create table numbers (k int primary key, i int, s smallint, x double precision)");
    Exec("insert into numbers values (1, -2147483648, -32768, -1.5e-300)");
    Exec("insert into numbers values (2, 2147483647, 32767, 1e300)");
    Exec("insert into numbers values (3, 0, 0, -0.25)");
    Exec("insert into numbers (k) values (4)");
    struct Row {
        long i;
        short s;
        double x;
        const char* text;  // GetString of the int column
        bool null;
    };
    const Row expected[] = {
        {-2147483648L, -32768, -1.5e-300, "-2147483648", false},
        {2147483647L, 32767, 1e300, "2147483647", false},
        {0, 0, -0.25, "0", false},
        {0, 0, 0, "0", true},  // a NULL number reads as 0
    };
    for (bool direct : {false, true}) {
        SCOPED_TRACE(direct ? "FetchRow" : "FetchNext");
        DB_Query q("numbers", "i, s, x", nullptr, nullptr, nullptr, "k");
        ASSERT_TRUE(q.RunSelect());
        for (const Row& row : expected) {
            ASSERT_TRUE(direct ? q.FetchRow() : q.FetchNext());
            // Preset to values no row holds, so the 0 of the NULL row must have been written by
            // the getters.
            long i = -1;
            short s = -1;
            double x = -1;
            std::string text = "stale";
            q.GetLong(0, i);
            q.GetShort(1, s);
            q.GetDouble(2, x);
            q.GetString(0, text);
            EXPECT_EQ(i, row.i);
            EXPECT_EQ(s, row.s);
            // Compared exactly, without a tolerance: the digits must survive the way from the
            // engine unrounded.
            EXPECT_EQ(x, row.x);
            EXPECT_EQ(text, row.text);
            for (int c = 0; c < 3; ++c) EXPECT_EQ(q.IsNull(c), row.null) << "column " << c;
        }
        // The fifth fetch finds the end, and FetchFailed confirms it is no error.
        EXPECT_FALSE(direct ? q.FetchRow() : q.FetchNext());
        EXPECT_FALSE(q.FetchFailed());
    }
    EXPECT_TRUE(boxes.Shown().empty());
}

DERVANE_DB_TEST_SUITE(RowReadTest);

}  // namespace
