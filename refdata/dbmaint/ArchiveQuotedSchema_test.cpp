// The main database in a schema whose name the database server needs quoted in a statement (a name a database
// administrator gave in mixed case, or with a blank): the archive's statements name the main database's tables
// under it. SQLite has no schemas: the same runs go through its main database as always. Both engines.
#include <gtest/gtest.h>

#include <span>
#include <string>
#include <vector>

#include "foundation/db/DB_General.h"
#include "refdata/dbmaint/ArchiveManager.h"
#include "refdata/dbmaint/DbMaintTestSupport.h"
#include "refdata/dbmaint/DbValidator.h"
#include "refdata/dbmaint/MaintSql.h"
#include "refdata/dbmaint/YearArchive.h"

using namespace dbmaint::test;

namespace {

using ArchiveQuotedSchemaTest = FixtureTest;

// For each name the main schema is renamed to it: validation finds nothing wrong, and a quarter is archived and
// restored as it was, the trips counted everywhere meanwhile.
TEST_P(ArchiveQuotedSchemaTest, AMainSchemaWhoseNameNeedsQuotingArchivesRestoresAndValidates) {
    const std::vector<std::string> before = TripRows();
    struct Case {
        const char* schema;  // as the server names it
        const char* prefix;  // as a statement writes it
    };
    const Case onServer[] = {{"Fleet Data", "\"Fleet Data\"."}, {"FleetData", "\"FleetData\"."}};
    const Case local[] = {{"main", "main."}};
    std::string current = "public";
    for (const Case& c : IsPostgres() ? std::span<const Case>(onServer) : std::span<const Case>(local)) {
        SCOPED_TRACE(c.schema);
        if (IsPostgres()) {
            const std::string quoted = std::string("\"") + c.schema + "\"";
            Exec("alter schema \"" + current + "\" rename to " + quoted);
            Exec("set search_path to " + quoted);
            ASSERT_TRUE(gDatabase.CommitWork());
            current = c.schema;
        }
        EXPECT_EQ(YearArchive::MainPrefix(), c.prefix);
        std::vector<std::string> problems;
        EXPECT_TRUE(DbValidator::Validate(problems)) << (problems.empty() ? std::string() : problems.front());
        ArchiveManager manager(folder_);
        ASSERT_EQ(manager.Archive(2024, 4).error, 0);
        EXPECT_EQ(ArchivedTrips(folder_, 2024, 4), 3);
        EXPECT_EQ(TotalsEverywhere(folder_).trips, 5);
        ASSERT_EQ(manager.Restore(2024, 4).error, 0);
        EXPECT_EQ(TripRows(), before);
    }
}

DERVANE_DB_TEST_SUITE(ArchiveQuotedSchemaTest);

} // namespace
