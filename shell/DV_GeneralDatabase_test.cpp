// The application's database services on both engines: the connection's settings from the settings file, and
// each outcome of reading the database's product version.
#include "shell/DV_GeneralDatabase.h"

#include "foundation/db/DB_General.h"
#include "shell/DV_Settings.h"
#include "testsupport/TestDatabase.h"

namespace {

using testsupport::DbTest;

class GeneralDatabaseTest : public DbTest {};

TEST_P(GeneralDatabaseTest, ReadsTheShippedProductVersion)
{
    DV_GeneralDatabase database;
    std::string version;
    ASSERT_EQ(database.ReadProductVersion(version), DV_VersionRead::Ok);
    EXPECT_EQ(version, std::to_string(DERVANE_VERSION_MAJOR) + "." + std::to_string(DERVANE_VERSION_MINOR));
}

TEST_P(GeneralDatabaseTest, NoRowAndNoColumn)
{
    DV_GeneralDatabase database;
    std::string version;
    Exec("delete from SystemSettings");
    EXPECT_EQ(database.ReadProductVersion(version), DV_VersionRead::NoRow);

    // A database from before the version was kept: the table without the column.
    Exec("drop table SystemSettings");
    Exec("create table SystemSettings (TSDistOrOdom varchar(1) not null default 'D')");
    Exec("insert into SystemSettings (TSDistOrOdom) values ('D')");
    EXPECT_EQ(database.ReadProductVersion(version), DV_VersionRead::NoColumn);
}

TEST_P(GeneralDatabaseTest, ClosedConnectionCannotBeAsked)
{
    DV_GeneralDatabase database;
    database.Close();
    std::string version;
    EXPECT_EQ(database.ReadProductVersion(version), DV_VersionRead::QueryFailed);
    database.Close(); // twice is harmless
}

TEST(GeneralDatabaseSettings, ConfigureGivesTheConnectionItsSettings)
{
    DV_Settings settings;
    settings.databaseFile = "/data/dervane.db";
    DV_GeneralDatabase database;
    database.Configure(settings);
    std::string file;
    gDatabase.GetDatabaseFile(file);
    EXPECT_EQ(file, "/data/dervane.db");
    EXPECT_FALSE(gDatabase.IsServerMode());

    settings.serverMode = true;
    settings.databaseServerName = "fleet";
    database.Configure(settings);
    EXPECT_TRUE(gDatabase.IsServerMode());
    gDatabase.SetServerMode(0);
}

DERVANE_DB_TEST_SUITE(GeneralDatabaseTest);

} // namespace
