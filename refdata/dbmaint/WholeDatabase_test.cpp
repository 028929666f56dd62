// Every table of the main database, row for row, across rebuild, archive, restore and delete on both engines: the
// tables an operation does not move keep every row as it was, and a quarter that comes back comes back whole.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <map>

#include "foundation/db/DB_General.h"
#include "refdata/dbmaint/ArchiveManager.h"
#include "refdata/dbmaint/DbMaintTestSupport.h"
#include "refdata/dbmaint/DbRebuilder.h"
#include "refdata/dbmaint/MaintSql.h"

using namespace dbmaint::test;

namespace {

// Each table (by its name in lower case) with its rows as texts, sorted.
using Dump = std::map<std::string, std::vector<std::string>>;

class WholeDatabaseTest : public FixtureTest {
protected:
    void SetUp() override {
        FixtureTest::SetUp();
        if (IsSkipped())
            return;
        // Beside the fixture's trips and the shipped reference rows: a trailer, vendors, a unit's fleet history and
        // a report's chosen trips (which go with their trips).
        Exec("insert into Trailers (Number, Owner, ModelYear, TrailerType) values ('TR1', 'Own', 2019, 'Van')");
        Exec("insert into Vendors (ID) values ('Pilot'), ('Love''s')");
        Exec("insert into UnitHistory (RecordNumber, UnitID, AssignmentDate, FleetName) values "
             "(1, 'U1', '2024-01-01', 'Main')");
        Exec("insert into SelectedTrips (SelectionCode, TripNumber) values ('IF', 'T100'), ('IF', 'T201')");
        ASSERT_TRUE(gDatabase.CommitWork());
    }

    Dump WholeDump() {
        std::vector<std::string> tables;
        auto r = dbmaint::QueryColumn(
            IsPostgres() ? "select table_name from information_schema.tables where table_schema = current_schema() "
                           "and table_type = 'BASE TABLE'"
                         : "select name from sqlite_master where type = 'table' and name not like 'sqlite_%'",
            tables);
        EXPECT_FALSE(r.IsError()) << r.message;
        Dump out;
        for (const auto& table : tables) {
            std::string name = table;
            std::transform(name.begin(), name.end(), name.begin(),
                           [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
            std::vector<std::vector<std::string>> rows;
            r = dbmaint::QueryRows("select * from \"" + table + "\"", rows);
            EXPECT_FALSE(r.IsError()) << table << ": " << r.message;
            auto& lines = out[name];
            for (const auto& row : rows) {
                std::string line;
                for (const auto& value : row)
                    line += value + "|";
                lines.push_back(line);
            }
            std::sort(lines.begin(), lines.end());
        }
        dbmaint::Rollback();
        return out;
    }

    // Every table but the named ones holds the same rows in both dumps, and no table came or went.
    static void ExpectSame(Dump before, Dump after, std::initializer_list<const char*> moved, const char* when) {
        for (const char* table : moved) {
            before.erase(table);
            after.erase(table);
        }
        EXPECT_EQ(after.size(), before.size()) << when;
        for (const auto& [table, rows] : before)
            EXPECT_EQ(after[table], rows) << when << ": " << table;
    }
};

TEST_P(WholeDatabaseTest, MaintenanceKeepsEveryRowItDoesNotMove) {
    const Dump start = WholeDump();
    ASSERT_GT(start.at("trips").size(), 0u);
    ASSERT_GT(start.at("importformats").size(), 0u) << "the shipped rows are there to compare";

    std::string detail;
    ASSERT_EQ(DbRebuilder::Rebuild(detail, {}), 0) << detail;
    ExpectSame(start, WholeDump(), {}, "rebuild");

    ArchiveManager manager(folder_);
    MaintOutcome outcome = manager.Archive(2024, 4);
    ASSERT_EQ(outcome.error, 0) << outcome.log;
    const Dump archived = WholeDump();
    ExpectSame(start, archived, {"trips", "triplegs", "tripstops", "archives", "selectedtrips"}, "archive");
    EXPECT_EQ(archived.at("trips").size(), 2u) << "the quarter's three trips left";
    EXPECT_EQ(archived.at("selectedtrips").size(), 1u) << "the chosen trip of the quarter went with it";

    outcome = manager.Restore(2024, 4);
    ASSERT_EQ(outcome.error, 0) << outcome.log;
    ExpectSame(start, WholeDump(), {"archives", "selectedtrips"}, "restore");

    outcome = manager.Archive(2024, 4);
    ASSERT_EQ(outcome.error, 0) << outcome.log;
    outcome = manager.Delete(2024, 4);
    ASSERT_EQ(outcome.error, 0) << outcome.log;
    ExpectSame(archived, WholeDump(), {"archives"}, "delete");
}

DERVANE_DB_TEST_SUITE(WholeDatabaseTest);

} // namespace
