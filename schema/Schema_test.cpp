// The schema on both engines: every table file applies, the shipped row carries the program's version, and the
// build's empty database holds the same.
#include "schema/SchemaScript.h"

#include "foundation/db/DB_Record.h"
#include "testsupport/TestDatabase.h"

#include <filesystem>

using testsupport::DbTest;

namespace {

class SchemaTest : public DbTest {};

TEST_P(SchemaTest, ShippedSettingsCarryTheProgramVersion) {
    DB_Record settings("SystemSettings", "*");
    ASSERT_TRUE(settings.Read());
    std::string version;
    settings.GetString("ProductVersion", version);
    EXPECT_EQ(version, "16.3");
    EXPECT_EQ(DBCountRows("SystemSettings"), 1);
    for (const char* table : {"Trips", "TripLegs", "TripStops", "Units", "Fleets", "FleetFamilies", "Company",
                              "Trailers"}) {
        EXPECT_EQ(DBCountRows(table), 0) << table;
    }
    EXPECT_TRUE(boxes.Shown().empty());
}

DERVANE_DB_TEST_SUITE(SchemaTest);

TEST(Schema, FilesApplyInOrderAndNamesKeepTheirSpelling) {
    auto files = dervane::schema::ScriptFiles(dervane::schema::SourceDir());
    ASSERT_GE(files.size(), 2u);
    EXPECT_EQ(files.front().parent_path().filename(), "tables");
    EXPECT_EQ(files.back().parent_path().filename(), "rows");
    const auto& names = dervane::schema::Identifiers();
    for (const char* name : {"Trips", "StartOdometer", "ID", "LegSequence"}) {
        EXPECT_NE(std::find(names.begin(), names.end(), name), names.end()) << name;
    }
    EXPECT_EQ(std::find(names.begin(), names.end(), "varchar"), names.end());
}

TEST(Schema, TheBuildMadeTheEmptyDatabase) {
    const std::filesystem::path empty = std::filesystem::path(DERVANE_SCHEMA_BUILD_DIR) / "EMPTY.CDB";
    ASSERT_TRUE(std::filesystem::exists(empty)) << empty;
    platform::sql::ConnectParams params;
    params.file = empty.string();
    platform::sql::Result r;
    auto connection = platform::sql::Connection::Open(params, r);
    ASSERT_TRUE(connection) << r.message;
    std::unique_ptr<platform::sql::Statement> s;
    ASSERT_FALSE(connection->Prepare("select ProductVersion from SystemSettings", s).IsError());
    ASSERT_FALSE(s->Open(false).IsError());
    ASSERT_EQ(s->Fetch().code, 0);
    EXPECT_EQ(s->GetText(0), "16.3");
}

}  // namespace
