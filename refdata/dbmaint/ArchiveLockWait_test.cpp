// On a server the program's connections give up on a held lock after a millisecond, so that a row another user holds
// is told at once. The server's own background work (autovacuum analysing or truncating a table) holds brief locks
// too, on the tables whose layout an archive copies, on the archive schema a restore drops and on every table the
// statistics renew: the maintenance operations wait for such a lock instead of failing at once.
#include <gtest/gtest.h>

#include <chrono>
#include <string_view>
#include <thread>

#include "foundation/db/DB_General.h"
#include "platform/sql/PgTestCluster.h"
#include "refdata/dbmaint/ArchiveManager.h"
#include "refdata/dbmaint/DbMaintTestSupport.h"
#include "refdata/dbmaint/MaintSql.h"

using namespace dbmaint::test;

namespace {

class ServerLockWaitTest : public FixtureTest {
protected:
    void TearDown() override {
        ArchiveManager::SetStepHook({});
        FixtureTest::TearDown();
    }
};

TEST_P(ServerLockWaitTest, ArchiveRestoreAndStatisticsWaitForABriefLockOfTheServersOwn) {
    if (!IsPostgres())
        GTEST_SKIP() << "a database file has no other sessions' locks on its tables";
    std::vector<std::string> name;
    ASSERT_FALSE(dbmaint::QueryColumn("select current_database()", name).IsError());
    dbmaint::Rollback();
    auto params = platform::sql::pgtest::TestCluster();
    ASSERT_TRUE(params);
    params->database = name.at(0);
    platform::sql::Result opened;
    auto other = platform::sql::Connection::Open(*params, opened);
    ASSERT_NE(other, nullptr) << opened.message;

    const struct {
        const char* what;
        const char* op;
        const char* lock;   // what the server's background work holds meanwhile
        const char* start;  // the step from which it lets go a moment later
    } cases[] = {
        {"the archive's copy of the tables' layout", "archive", "lock table TripStops1 in access exclusive mode",
         "archive.open"},
        {"the archive's statistics", "archive", "lock table Units in share update exclusive mode", "archive.stats"},
        {"the restore's removal of the emptied archive", "restore",
         "lock table arch2024.TripStops1 in access share mode", "restore.copy"},
    };
    ArchiveManager manager(folder_);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const bool archive = std::string_view(c.op) == "archive";
        if (archive && LiveRows(2024, 4) == 1) {
            ASSERT_EQ(manager.Restore(2024, 4).error, 0);
        }
        if (!archive && LiveRows(2024, 4) == 0) {
            ASSERT_EQ(manager.Archive(2024, 4).error, 0);
        }
        ASSERT_FALSE(other->ExecuteScript(c.lock).IsError());
        std::thread release;
        const std::string start = c.start;
        ArchiveManager::SetStepHook([&](std::string_view step) {
            if (step == start && !release.joinable()) {
                release = std::thread([&] {
                    std::this_thread::sleep_for(std::chrono::milliseconds(300));
                    other->Commit();
                });
            }
            return false;
        });
        const MaintOutcome outcome = archive ? manager.Archive(2024, 4) : manager.Restore(2024, 4);
        ArchiveManager::SetStepHook({});
        if (release.joinable()) {
            release.join();
        } else {
            other->Rollback();
        }
        EXPECT_EQ(outcome.error, 0) << outcome.log;
        EXPECT_EQ(outcome.warning, "");
        EXPECT_EQ(LiveRows(2024, 4), archive ? 1 : 0);
    }
}

DERVANE_DB_TEST_SUITE(ServerLockWaitTest);

} // namespace
