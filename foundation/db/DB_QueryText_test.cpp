// The text builders of DB_Query: statement parts in their fixed order, conditions, ranges and quoting.
#include "foundation/db/DB_Query.h"

#include "foundation/db/DB_General.h"
#include "foundation/db/DBTrace.h"
#include "platform/os/MessageBox.h"

#include <gtest/gtest.h>

namespace {

// Checks the SQL text that DB_Query builds, without opening a database. The statement parts are
// set in one order and must come out in the order SQL wants, the static builders must quote, join
// and refuse as their rules say, and null or missing input must leave results and message boxes as
// expected. ScriptedBoxes stands in for the message boxes, so what was reported can be read back.
TEST(QueryText, SelectPartsStandInTheirOrderWithoutDoubledBlanks) {
    DBSetMessageLevel(0);
    DB_Query q;
    q.SetColumns("Number, UnitID");
    q.SetTable("Trips");
    q.SetOrderBy("Number");
    q.BuildSelect();
    EXPECT_EQ(q.GetStatement(), "select Number, UnitID from Trips order by Number");

    // The setters run in another order than the parts take in the statement, which shows that
    // BuildSelect fixes the order.
    q.SetOrderBy("Number desc");
    q.SetGroupBy("UnitID");
    q.SetWhere("Driver = 'Ann'");
    q.SetOn("Trips.Number = TripLegs.TripNumber");
    q.BuildSelect();
    EXPECT_EQ(q.GetStatement(), "select Number, UnitID from Trips on Trips.Number = TripLegs.TripNumber "
                                "where Driver = 'Ann' group by UnitID order by Number desc");

    // A delete uses the table and the where part alone; the columns, on, group and order parts set
    // above stay out.
    q.BuildDelete();
    EXPECT_EQ(q.GetStatement(), "delete from Trips where Driver = 'Ann'");
    q.SetWhere("");
    q.BuildDelete();
    EXPECT_EQ(q.GetStatement(), "delete from Trips");
}

// NamesDate and the operator together decide whether a value is rewritten: e and h are ordered
// tests on a date column, while f has an equal sign and g a column without "date" in its name.
TEST(QueryText, ConditionsQuoteTheirValues) {
    struct Case {
        std::string built, expected;
    };
    std::string a, b, c, d, e, f, g, h, i, j;
    DB_Query::MakeCondition(a, "Driver", "O'Neil");
    DB_Query::MakeCondition(b, "ActiveUnit", 'Y', "Units");
    DB_Query::MakeCondition(c, "LegSequence", 3L, nullptr, nullptr, ">=");
    DB_Query::MakeCondition(d, "Number", "TripNumber", "Trips", "TripLegs");
    DB_Query::MakeCondition(e, "StartDate", "3/1/2004 1:05 pm", nullptr, nullptr, "<");
    DB_Query::MakeCondition(f, "Number", std::string("3/1/2004"));
    DB_Query::MakeCondition(g, "Number", "04-01-05", nullptr, nullptr, ">");
    DB_Query::MakeCondition(h, "EnterDate", "04-01-05", "TripLegs", nullptr, ">=");
    DB_Query::MakeBetween(i, "Number", "1/5/04", "1/9/04");
    DB_Query::MakeBetween(j, "AssignmentDate", "1/5/04", "1/9/04");
    const Case cases[] = {
        {a, "Driver='O''Neil'"},
        {b, "Units.ActiveUnit='Y'"},
        {c, "LegSequence>='3'"},
        {d, "Trips.Number=TripLegs.TripNumber"},                 // a join: the value is the other column
        {e, "StartDate<'2004-03-01 13:05:00'"},                   // ordered by date, so written as one
        {f, "Number='3/1/2004'"},                                 // an equal test keeps the text as it is
        {g, "Number>'04-01-05'"},                                 // a text column compares its text by order too
        {h, "TripLegs.EnterDate>='2004-01-05'"},
        {i, "Number BETWEEN '1/5/04' AND '1/9/04'"},
        {j, "AssignmentDate BETWEEN '2004-01-05' AND '2004-01-09'"},
    };
    for (const Case& k : cases) EXPECT_EQ(k.built, k.expected);
    // Two quotes become four, and the rest of the text stays inside the literal.
    EXPECT_EQ(DBQuote("a'';--"), "'a'''';--'");
}

TEST(QueryText, ConjunctionsJoinOnlyNonEmptyClauses) {
    std::string clause;
    DB_Query::AddCondition(clause, "UnitID", "U1");
    EXPECT_EQ(clause, "UnitID='U1'");
    DB_Query::AddCondition(clause, "Driver", "Ann", nullptr, nullptr, "=", "or");
    EXPECT_EQ(clause, "UnitID='U1' or Driver='Ann'");
    std::string padded = "a=1";
    DB_Query::AddCondition(padded, "b", "2", nullptr, nullptr, "=", " or ");
    EXPECT_EQ(padded, "a=1  or  b='2'") << "a blank, the conjunction as given, a blank";

    std::string range = "kept";
    // An empty bound is refused before the out text is touched, so the old text stays.
    EXPECT_FALSE(DB_Query::MakeBetween(range, "StartDate", "", "12/31/2004"));
    EXPECT_EQ(range, "kept");
    EXPECT_TRUE(DB_Query::MakeBetween(range, "Year", 2003L, 2004L, "Trips"));
    EXPECT_EQ(range, "Trips.Year BETWEEN '2003' AND '2004'");
    // An empty conjunction refuses the term; the full text checked below shows that clause was
    // left alone.
    EXPECT_FALSE(DB_Query::AddBetween(clause, "Year", 1L, 2L, nullptr, ""));
    EXPECT_TRUE(DB_Query::AddBetween(clause, "StartDate", "01/01/2004", "2004-03-31 11:59 pm"));
    EXPECT_EQ(clause, "UnitID='U1' or Driver='Ann' and StartDate BETWEEN '2004-01-01' AND "
                      "'2004-03-31 23:59:00'");

    std::string names;
    DB_Query::AddName(names, "Number", "Trips");
    // The separator goes between names alone: the first one meets an empty list and gets none.
    DB_Query::AddName(names, "Jurisdiction");
    EXPECT_EQ(names, "Trips.Number, Jurisdiction");
}

TEST(QueryText, NullTextsCountAsEmpty) {
    platform::ScriptedBoxes boxes;
    DBSetMessageLevel(0);
    const char* none = nullptr;  // what a caller without a clause passes
    // Where, on and group are set here so that the null texts have something to clear.
    DB_Query q("Trips", "Number", "Driver = 'Ann'", "a = b", "UnitID", "Number");
    q.SetWhere(none);
    q.SetOn(none);
    q.SetGroupBy(none);
    q.BuildSelect();
    EXPECT_EQ(q.GetStatement(), "select Number from Trips order by Number");
    q.SetOrderBy(none);
    q.BuildSelect();
    EXPECT_EQ(q.GetStatement(), "select Number from Trips");
    q.SetStatement(none);
    EXPECT_EQ(q.GetStatement(), "");
    q.SetTable(none);
    q.SetColumns(none);
    EXPECT_EQ(q.GetTable(), "");
    EXPECT_EQ(q.GetColumns(), "");

    q.SetNull(none);  // a null name: nothing, not even a report
    EXPECT_TRUE(boxes.Shown().empty());

    std::string out = "kept";
    EXPECT_FALSE(DB_Query::MakeBetween(out, "StartDate", none, "12/31/2004"));
    EXPECT_FALSE(DB_Query::MakeBetween(out, "StartDate", "01/01/2004", none));
    EXPECT_FALSE(DB_Query::MakeBetween(out, none, "01/01/2004", "12/31/2004"));
    EXPECT_FALSE(DB_Query::AddBetween(out, "StartDate", none, "12/31/2004"));
    EXPECT_EQ(out, "kept");
    // The default conjunction joins the term to the kept text, which shows the refused calls above
    // left it whole.
    EXPECT_TRUE(DB_Query::AddBetween(out, "Year", "2003", "2004"));
    EXPECT_EQ(out, "kept and Year BETWEEN '2003' AND '2004'");
}

TEST(QueryText, RowStorageIsNeededBeforeDefaultsAndWrites) {
    platform::ScriptedBoxes boxes;
    DBResetErrorBoxes();
    DB_Query q("Units", "*");
    // No select has run, so there is no storage to default and one box says so.
    q.DefaultRecord();
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_EQ(boxes.Shown()[0].text, "Cannot default record because DataArea has not been allocated");
    q.BuildInsert();
    // Without described columns both lists come out empty.
    EXPECT_EQ(q.GetStatement(), "insert into Units () values ()");
    EXPECT_TRUE(q.CloseTable()) << "nothing to close";
}

}  // namespace
