// The rebuild on both engines: the rebuilt database carries the statistics the engine plans its queries with, and
// one whose statistics cannot be gathered is not put in place.
#include <gtest/gtest.h>

#include <filesystem>

#include "foundation/db/DB_General.h"
#include "refdata/dbmaint/ArchiveManager.h"
#include "refdata/dbmaint/DbMaintTestSupport.h"
#include "refdata/dbmaint/DbRebuilder.h"
#include "refdata/dbmaint/MaintSql.h"
#include "refdata/dbmaint/YearArchive.h"
#include "platform/sql/FaultInjection.h"

namespace fs = std::filesystem;
using namespace dbmaint::test;

namespace {

class DbRebuilderTest : public FixtureTest {
protected:
    void TearDown() override {
        DbRebuilder::SetStepHook({});
        FixtureTest::TearDown();
    }
    // Rows of the engine's statistics on the trip legs.
    double LegStatistics() {
        double n = 0;
        const auto r = dbmaint::QueryDouble(
            IsPostgres() ? "select count(*) from pg_stats where schemaname = current_schema() and tablename = 'triplegs'"
                         : "select count(*) from sqlite_master m join sqlite_stat1 s on s.tbl = m.name "
                           "where lower(m.name) = 'triplegs'",
            n);
        dbmaint::Rollback();
        return r.IsError() ? -1 : n;
    }
};

// The alias goes before the object's name wherever the statement's leading words end, whatever the name: a piece
// of those words, quoted, or after IF NOT EXISTS. A text that is no CREATE statement is left alone.
TEST(YearArchiveUnderAlias, NamesTheObjectUnderTheAliasWhereItsNameStands) {
    const struct {
        const char* statement;
        const char* aliased;
    } cases[] = {
        {"CREATE TABLE Tab (Code text)", "CREATE TABLE a.Tab (Code text)"},
        {"CREATE TABLE \"Fuel \"\"Log\"\" 2\"(x)", "CREATE TABLE a.\"Fuel \"\"Log\"\" 2\"(x)"},
        {"CREATE UNIQUE INDEX at ON Tab (Code)", "CREATE UNIQUE INDEX a.at ON Tab (Code)"},
        {"\n  create index if not exists ate on Trips (Number)", "\n  create index if not exists a.ate on Trips (Number)"},
        {"CREATE INDEX [if] ON Tab (x)", "CREATE INDEX a.[if] ON Tab (x)"},
        {"CREATE TABLE if (x)", "CREATE TABLE a.if (x)"},
        {"CREATE TRIGGER eat AFTER INSERT ON Tab BEGIN SELECT 1; END", "CREATE TRIGGER a.eat AFTER INSERT ON Tab BEGIN SELECT 1; END"},
        {"CREATE VIEW `v w` AS SELECT 1", "CREATE VIEW a.`v w` AS SELECT 1"},
        {"CREATE TEMP TABLE t (x)", "CREATE TEMP TABLE a.t (x)"},
        {"CREATE VIRTUAL TABLE Notes USING fts5(x)", "CREATE VIRTUAL TABLE a.Notes USING fts5(x)"},
        {"insert into Tab values (1)", "insert into Tab values (1)"},
        {"CREATE TABLE", "CREATE TABLE"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(YearArchive::UnderAlias(c.statement, "a"), c.aliased) << c.statement;
}

TEST_P(DbRebuilderTest, TheRebuiltDatabaseCarriesTheEnginesStatistics) {
    std::string detail;
    ASSERT_EQ(DbRebuilder::Rebuild(detail, {}), 0) << detail;
    ASSERT_TRUE(gDatabase.IsOpen());
    EXPECT_GT(LegStatistics(), 0);
}

TEST_P(DbRebuilderTest, StatisticsThatCannotBeGatheredKeepTheOldDatabase) {
    if (IsPostgres())
        GTEST_SKIP() << "a server's database is rebuilt in place";
    const std::vector<std::string> rows = TripRows();
    std::string file;
    gDatabase.GetDatabaseFile(file);
    DbRebuilder::SetStepHook([](std::string_view step) { return step == "rebuild.statistics"; });
    std::string detail;
    EXPECT_EQ(DbRebuilder::Rebuild(detail, {}), 88);
    ASSERT_TRUE(gDatabase.IsOpen());
    EXPECT_EQ(TripRows(), rows);
    EXPECT_FALSE(fs::exists(fs::path(file).parent_path() / "TMP.DB"));
    EXPECT_FALSE(fs::exists(fs::path(file).parent_path() / "BACKUP" / fs::path(file).filename()))
        << "stopped before the old database was copied";
}

// A server's rebuild gives its transaction a long lock timeout; a rebuild that fails at any engine call ends that
// transaction, so the session's own timeout holds again for what the user does next (a held row is told at once,
// not after a minute), and the next write is committed.
TEST_P(DbRebuilderTest, ARebuildThatFailsLeavesTheSessionsLockTimeout) {
    if (!IsPostgres())
        GTEST_SKIP() << "only a server's rebuild sets a lock timeout";
    const auto lockTimeout = [] {
        std::vector<std::string> value;
        dbmaint::QueryColumn("show lock_timeout", value);
        return value.empty() ? std::string("(none)") : value.front();
    };
    const std::string own = lockTimeout();
    ASSERT_TRUE(gDatabase.CommitWork());
    std::string detail;
    const long start = platform::sql::EngineCalls();
    ASSERT_EQ(DbRebuilder::Rebuild(detail, {}), 0) << detail;
    const long calls = platform::sql::EngineCalls() - start;
    ASSERT_GT(calls, 3);
    for (long failAt = 1; failAt <= calls; ++failAt) {
        platform::sql::InjectFault(failAt);
        const int error = DbRebuilder::Rebuild(detail, {});
        const bool delivered = platform::sql::FaultDelivered();
        platform::sql::InjectFault(0);
        if (!delivered)
            continue;
        EXPECT_NE(error, 0) << "call " << failAt;
        EXPECT_EQ(lockTimeout(), own) << "call " << failAt << " error " << error;
        EXPECT_FALSE(dbmaint::Exec("update Units set UnitMake = 'Rebuilt' where ID = (select min(ID) from Units)")
                         .IsError())
            << "call " << failAt;
        EXPECT_TRUE(gDatabase.CommitWork()) << "call " << failAt;
    }
}

DERVANE_DB_TEST_SUITE(DbRebuilderTest);

} // namespace
