// The work tables are private to each connection: two users computing different quarters at the same time each
// keep their own rows and totals, and the private tables have the schema's columns.
#include "tax/TaxWorkTables.h"

#include "foundation/db/DB_General.h"
#include "foundation/db/DB_Query.h"
#include "tax/DV_TaxCalcs.h"
#include "tax/TaxFixture.h"

#include <gmock/gmock.h>

using taxtest::Leg;
using taxtest::Stop;
using taxtest::Unit;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

class TaxWorkTablesTest : public taxtest::TaxTest {};

TEST_P(TaxWorkTablesTest, TwoConnectionsComputeTheirOwnQuarters) {
    AddUnit({.id = "U1"});
    AddTrip("T1", "U1");
    AddLeg({.trip = "T1", .jurisdiction = "OH", .date = "2024-02-10", .nonToll = 100});
    AddStop({.trip = "T1", .jurisdiction = "OH", .date = "2024-02-10", .gallons = 20});
    AddLeg({.trip = "T1", .jurisdiction = "IN", .date = "2024-11-10", .nonToll = 400});
    AddStop({.trip = "T1", .jurisdiction = "IN", .date = "2024-11-10", .gallons = 70});
    AddRate(2024, 1, "OH", "D", 0.47);
    AddRate(2024, 4, "IN", "D", 0.58);
    ASSERT_TRUE(gDatabase.CommitWork());

    DB_General other;
    Database().Configure(other);
    ASSERT_TRUE(other.OpenDB());
    // On the server both compute before either commits; a local database file lets one writer at a time.
    DV_TaxCalcs first(1, 2024, false);
    DV_TaxCalcs second(4, 2024, false, other);
    auto shown = [this] { return boxes.Shown().empty() ? std::string() : boxes.Shown().back().text; };
    ASSERT_TRUE(first.Compute()) << shown();
    if (!IsPostgres()) {
        ASSERT_TRUE(gDatabase.CommitWork());
    }
    ASSERT_TRUE(second.Compute()) << shown();
    ASSERT_TRUE(gDatabase.CommitWork());
    ASSERT_TRUE(other.CommitWork());
    ASSERT_TRUE(second.Compute());  // the second user recomputes: the first one's rows stay
    ASSERT_TRUE(other.CommitWork());

    EXPECT_DOUBLE_EQ(first.FuelTotals[0].NonTollDist, 100);
    EXPECT_DOUBLE_EQ(first.GetCountryDistance("USA", "D"), 100);
    EXPECT_DOUBLE_EQ(first.GetCountryFuel("USA", "D"), 20);
    EXPECT_THAT(Rows("TaxData", "State, TaxableDist, DirectFuel"), ElementsAre("OH|100|20"));
    EXPECT_DOUBLE_EQ(second.GetCountryDistance("USA", "D"), 400);
    EXPECT_DOUBLE_EQ(second.GetCountryFuel("USA", "D"), 70);
    EXPECT_THAT(Rows("TaxData", "State, TaxableDist, DirectFuel", "", "", &other), ElementsAre("IN|400|70"));
    // The schema's tables themselves stay empty.
    EXPECT_THAT(Rows("TaxData", "State", "", "", &other), ::testing::Not(IsEmpty()));
    DB_General third;
    Database().Configure(third);
    ASSERT_TRUE(third.OpenDB());
    for (const char* table : {"TmpDist", "TmpFuel", "TaxData", "WDTaxData"}) {
        EXPECT_THAT(Rows(table, "*", "", "", &third), IsEmpty()) << table;
    }
    other.CloseDB();
    third.CloseDB();
    EXPECT_TRUE(boxes.Shown().empty());
}

TEST_P(TaxWorkTablesTest, PrivateTablesHaveTheSchemasColumns) {
    ASSERT_TRUE(PrepareTaxWorkTables());
    ASSERT_TRUE(PrepareTaxWorkTables());  // a second time changes nothing
    EXPECT_EQ(kTaxWorkTableCount, 4);
    for (int i = 0; i < kTaxWorkTableCount; ++i) {
        const std::string table = kTaxWorkTables[i].name;
        DB_Query mine(table.c_str(), "*");
        ASSERT_TRUE(mine.RunSelect()) << table;
        std::vector<std::string> columns;
        for (int c = 0; c < mine.GetFieldCount(); ++c) {
            std::string name;
            mine.GetFieldName(c, name);
            columns.push_back(name + ":" + std::to_string(mine.GetFieldType(c)));
        }
        EXPECT_GE(columns.size(), 5u) << table;
        EXPECT_NE(std::string(kTaxWorkTables[i].createTable).find("create table " + table + " ("), std::string::npos);
        // A second connection without private tables sees the schema's own table: the same columns.
        DB_General other;
        Database().Configure(other);
        ASSERT_TRUE(other.OpenDB());
        DB_Query shared(table.c_str(), "*");
        shared.UseDatabase(other);
        ASSERT_TRUE(shared.RunSelect());
        std::vector<std::string> schemaColumns;
        for (int c = 0; c < shared.GetFieldCount(); ++c) {
            std::string name;
            shared.GetFieldName(c, name);
            schemaColumns.push_back(name + ":" + std::to_string(shared.GetFieldType(c)));
        }
        EXPECT_EQ(columns, schemaColumns) << table;
        shared.CloseTable();
        other.CloseDB();
    }
    EXPECT_FALSE(EmptyTaxWorkTable("Trips"));  // only the work tables
}

DERVANE_DB_TEST_SUITE(TaxWorkTablesTest);

}  // namespace
