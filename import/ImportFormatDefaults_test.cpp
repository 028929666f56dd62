// What a format takes from its stored rows and what it makes up when they say nothing, on both engines, and how the
// trip status of the multi-stop and fuel-purchase imports holds a trip whose summary row cannot be written.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "foundation/db/DB_General.h"
#include "foundation/db/DB_Record.h"
#include "import/FuelPurchaseRecord.h"
#include "import/ImportFormat.h"
#include "import/StatusClass.h"
#include "testsupport/TestDatabase.h"

namespace {

using ::testing::MatchesRegex;

class ImportFormatDefaultsTest : public testsupport::DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        if (IsSkipped()) return;
        ImportFormat::ResetSystemDefaults();
        Exec("update SystemSettings set BulkFuelDefault = 'X'");
        Exec("insert into Units (ID, ActiveUnit) values ('U2', 'Y'), ('U1', 'Y')");
        Exec("insert into Units (ID, ActiveUnit) values ('A0', 'N')");
        gDatabase.CommitWork();
    }
    void TearDown() override {
        ImportFormat::ResetSystemDefaults();
        DbTest::TearDown();
    }
    static long Count(const std::string& where) { return DBCountRows("ImportFormats", where.c_str()); }
};

TEST_P(ImportFormatDefaultsTest, StoredTextsWinAndDefaultsFollowTheFieldNameAndPosition) {
    // A stored empty date format stays empty; a format without rows keeps the made-up one.
    Exec("update ImportFormats set FormatString = '' where DescriptionID = 'TRP' and ID = 'Default' and "
         "ColumnName = 'Date'");
    // A Bulk field where the fuel-purchase kinds do not keep it (the unit kind's list grows by one).
    Exec("insert into ImportFormats (ID, DescriptionID, ColumnName, FieldOrder, StartColumn, FieldLength, "
         "FormatString, ColumnNumber) values ('Default', 'UNT', 'Bulk', 99, 0, 0, '', 0)");
    gDatabase.CommitWork();

    ImportFormat shipped("Default", 1);
    EXPECT_EQ(shipped.Fields[fpfield::kDate].FormatString, "");
    EXPECT_EQ(shipped.Fields[fpfield::kDate].MaxLength, 10);
    ImportFormat fresh("Fresh", 1);
    EXPECT_EQ(fresh.Fields[fpfield::kDate].FormatString, "MM/DD/YY");
    EXPECT_EQ(fresh.Fields[fpfield::kTime].FormatString, "HHMMAM");
    EXPECT_EQ(fresh.Fields[fpfield::kVolume].FormatString, "0");
    EXPECT_THAT(fresh.DefaultValue(fpfield::kDate), MatchesRegex("[0-9]{4}/[0-9]{2}/[0-9]{2}"));
    EXPECT_THAT(fresh.DefaultValue(fpfield::kTime), MatchesRegex("( [1-9]|1[0-2]):[0-5][0-9] (am|pm)"));

    const struct {
        int kind;
        const char* column;
        const char* value;
        int maxLength;
    } cases[] = {
        {1, "Bulk", "X", 1},     // position 15: the system's bulk-fuel default
        {1, "TaxPaid", "Y", 1},  {1, "Loaded", "Y", 1}, {4, "Loaded", "L", 1}, {1, "UnitID", "U1", 16},
        {1, "StopType", "A", 2}, {1, "TripID", "FP-", 16}, {1, "Jurisdiction", "", 2}, {1, "City/Zip", "", 40},
        {5, "Bulk", "Y", 1},     // any other position
    };
    for (const auto& c : cases) {
        ImportFormat format("Default", c.kind);
        const ImpField* field = nullptr;
        for (const ImpField& f : format.Fields) {
            if (f.ColumnName == c.column) field = &f;
        }
        ASSERT_NE(field, nullptr) << c.kind << " " << c.column;
        EXPECT_EQ(field->DefaultValue, c.value) << c.kind << " " << c.column;
        EXPECT_EQ(field->MaxLength, c.maxLength) << c.kind << " " << c.column;
    }

    // Without an active unit the unit default is empty.
    Exec("update Units set ActiveUnit = 'N'");
    gDatabase.CommitWork();
    EXPECT_EQ(ImportFormat("Default", 1).DefaultValue(fpfield::kUnit), "");
}

TEST_P(ImportFormatDefaultsTest, SavingTwiceInOneTransactionUpdatesTheRowsTheFirstSaveInserted) {
    ImportFormat mine("Mine", 4);
    mine.Fields[fpfield::kCity].StartColumn = 3;
    mine.Fields[fpfield::kCity].FieldLength = 12;
    ASSERT_TRUE(mine.Save());
    mine.Fields[fpfield::kCity].StartColumn = 4;
    ASSERT_TRUE(mine.Save());
    gDatabase.CommitWork();
    EXPECT_EQ(Count("ID = 'Mine' and DescriptionID = 'FP'"), mine.FieldCount());
    EXPECT_EQ(Count("ID = 'Mine' and ColumnName = 'City/Zip' and StartColumn = 4 and FieldLength = 12"), 1);
    // Each row is numbered by its field's position plus one.
    for (int i = 0; i < mine.FieldCount(); ++i) {
        EXPECT_EQ(Count("ID = 'Mine' and ColumnName = '" + mine.Fields[i].ColumnName +
                        "' and FieldOrder = " + std::to_string(i + 1)),
                  1)
            << mine.Fields[i].ColumnName;
    }
    // A field whose row went missing is inserted again at its place.
    Exec("delete from ImportFormats where ID = 'Mine' and ColumnName = 'Vendor'");
    gDatabase.CommitWork();
    ImportFormat again("Mine", 4);
    EXPECT_EQ(again.Fields[fpfield::kCity].StartColumn, 4);
    ASSERT_TRUE(again.Save());
    gDatabase.CommitWork();
    EXPECT_EQ(Count("ID = 'Mine' and ColumnName = 'Vendor' and FieldOrder = 3"), 1);
}

TEST_P(ImportFormatDefaultsTest, ATripWhoseSummaryCannotBeWrittenIsNotLeft) {
    StatusClass status;
    FuelPurchaseRecord first;
    first.unitID = "U1";
    first.date = "3/5/2026";
    first.time = "7:30 am";
    ASSERT_EQ(status.BeginTrip(first, "T1"), 0);
    FuelPurchaseRecord later = first;
    later.date = "3/6/2026";
    ASSERT_EQ(status.AddRecord(later), 0);
    RefuseWrites("TempTripFuel", "insert");
    boxes.Clear();
    FuelPurchaseRecord next = first;
    next.unitID = "U2";
    next.date = "4/1/2026";
    EXPECT_EQ(status.BeginTrip(next, "T2"), StatusClass::kPreviousNotSaved);
    EXPECT_EQ(status.State(), 'B');
    EXPECT_EQ(status.CurrentTrip(), "T1");
    EXPECT_EQ(status.Unit(), "U1");
    EXPECT_EQ(status.StartDate(), "3/5/2026");
    EXPECT_EQ(status.EndDate(), "3/6/2026");
    EXPECT_EQ(status.Count(), 1);
    ASSERT_FALSE(boxes.Shown().empty());
    EXPECT_NE(boxes.Shown().back().text.find("Could not save record"), std::string::npos) << boxes.Shown().back().text;
    AllowWrites("TempTripFuel", "insert");
}

TEST_P(ImportFormatDefaultsTest, TheLastDateIsTheLatestDayHoweverItsNumbersAreWritten) {
    const struct {
        const char* first;
        const char* next;
        const char* last;
    } cases[] = {
        {"9/30/2026", "10/1/2026", "10/1/2026"},   {"09/30/2026", "10/01/2026", "10/01/2026"},
        {"9/30/2026", "10/01/2026", "10/01/2026"}, {"10/1/2026", "9/30/2026", "10/1/2026"},
        {"12/31/2025", "1/1/2026", "1/1/2026"},
    };
    StatusClass status;
    for (const auto& c : cases) {
        FuelPurchaseRecord first;
        first.unitID = "U1";
        first.date = c.first;
        first.time = "8:00 pm";
        ASSERT_EQ(status.BeginTrip(first, "T1"), 0);
        FuelPurchaseRecord next = first;
        next.date = c.next;
        next.time = "6:00 am";
        EXPECT_EQ(status.AddRecord(next), 0) << c.first << " " << c.next;
        EXPECT_EQ(status.EndDate(), c.last) << c.first << " " << c.next;
        EXPECT_EQ(status.EndTime(), std::string(c.last) == c.next ? "6:00 am" : "8:00 pm") << c.first << " " << c.next;
        EXPECT_EQ(status.Count(), 1);
    }
}

} // namespace

DERVANE_DB_TEST_SUITE(ImportFormatDefaultsTest);
