// The local engine's log while a quarter is archived: the archive file is checked on a connection of its own, on a
// thread beside the main database's work, and the main database's log goes on being written all the same.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "foundation/db/DBTrace.h"
#include "foundation/db/DB_General.h"
#include "refdata/dbmaint/ArchiveManager.h"
#include "refdata/dbmaint/DbMaintTestSupport.h"
#include "refdata/dbmaint/MaintSql.h"

namespace fs = std::filesystem;
using namespace dbmaint::test;

namespace {

class ArchiveEngineLogTest : public FixtureTest {};

TEST_P(ArchiveEngineLogTest, TheMainDatabasesEngineLogIsWrittenAfterAQuarterIsArchived) {
    if (IsPostgres())
        GTEST_SKIP() << "a database server keeps its own log";
    const fs::path log = fs::path(folder_) / "dbenglog.txt";
    gDatabase.CloseDB();
    DBSetEngineLogging(1);
    const bool opened = gDatabase.OpenDB();
    DBSetEngineLogging(0);
    ASSERT_TRUE(opened);
    ASSERT_EQ(ArchiveManager(folder_).Archive(2024, 4).error, 0);

    double n = 0;
    EXPECT_TRUE(dbmaint::QueryDouble("select Nonsense from Units", n).IsError());
    dbmaint::Rollback();
    std::ifstream in(log);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_NE(text.str().find("no such column: Nonsense"), std::string::npos) << text.str();
}

DERVANE_DB_TEST_SUITE(ArchiveEngineLogTest);

} // namespace
