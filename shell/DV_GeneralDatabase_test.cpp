// The application's database services on both engines: the connection's settings from the settings file, and
// each outcome of reading the database's product version.
#include "shell/DV_GeneralDatabase.h"

#include "foundation/db/DB_General.h"
#include "platform/os/MessageBox.h"
#include "shell/DV_Settings.h"
#include "testsupport/TestDatabase.h"

#include <filesystem>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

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

TEST_P(GeneralDatabaseTest, ActiveUnits)
{
    DV_GeneralDatabase database;
    Exec("delete from Units");
    EXPECT_FALSE(database.HasActiveUnit());
    Exec("insert into Units (ID, ActiveUnit) values ('T1', 'N')");
    EXPECT_FALSE(database.HasActiveUnit()); // a retired unit does not count
    Exec("insert into Units (ID, ActiveUnit) values ('T2', 'Y')");
    EXPECT_TRUE(database.HasActiveUnit());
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

TEST(GeneralDatabaseSettings, AnExposedPasswordIsWarnedAboutWhenTheConnectionIsConfigured)
{
    const auto ini = std::filesystem::temp_directory_path() / ("dervapp-" + std::to_string(::getpid()) + ".ini");
    std::ofstream(ini) << "[DataBase]\nPassword=s3cret\n";
    DV_Settings settings;
    settings.databaseFile = "/data/dervane.db";
    settings.settingsFile = ini.string();
    ::chmod(settings.settingsFile.c_str(), 0644);
    settings.databasePassword = "s3cret";
    platform::ScriptedBoxes boxes;
    DV_GeneralDatabase database;
    database.Configure(settings);
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_NE(boxes.Shown()[0].text.find("other users"), std::string::npos) << boxes.Shown()[0].text;

    ::chmod(settings.settingsFile.c_str(), 0600);
    database.Configure(settings);
    EXPECT_EQ(boxes.Shown().size(), 1u) << "a private settings file is not warned about";
    std::filesystem::remove(ini);
}

DERVANE_DB_TEST_SUITE(GeneralDatabaseTest);

} // namespace
