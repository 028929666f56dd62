// The rebuild on both engines: the rebuilt database carries the statistics the engine plans its queries with, and
// one whose statistics cannot be gathered is not put in place.
#include <gtest/gtest.h>

#include <filesystem>

#include "foundation/db/DB_General.h"
#include "refdata/dbmaint/ArchiveManager.h"
#include "refdata/dbmaint/DbMaintTestSupport.h"
#include "refdata/dbmaint/DbRebuilder.h"
#include "refdata/dbmaint/MaintSql.h"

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

DERVANE_DB_TEST_SUITE(DbRebuilderTest);

} // namespace
