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
                              "Trailers", "Trips1", "TripLegs1", "TripStops1", "Archives"}) {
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

// The first value of a query on one of the build's empty databases ("" when the query fails).
std::string FirstValue(const char* file, const char* sql) {
    platform::sql::ConnectParams params;
    params.file = (std::filesystem::path(DERVANE_SCHEMA_BUILD_DIR) / file).string();
    platform::sql::Result r;
    auto connection = platform::sql::Connection::Open(params, r);
    if (!connection) return "no database: " + r.message;
    std::unique_ptr<platform::sql::Statement> s;
    if (connection->Prepare(sql, s).IsError() || s->Open(false).IsError() || s->Fetch().code != 0) return "";
    return std::string(s->GetText(0));
}

TEST(Schema, TheBuildMadeTheEmptyDatabases) {
    EXPECT_EQ(FirstValue("EMPTY.CDB", "select ProductVersion from SystemSettings"), "16.3");
    EXPECT_EQ(FirstValue("EMPTY.CDB", "select Version from SystemVersion"), "16");
    EXPECT_EQ(FirstValue("EMPTY.CDB", "select count(*) from Trips1"), "0");
    EXPECT_EQ(FirstValue("EMPTY_AR.CDB", "select Version from SystemVersion"), "16");
    EXPECT_EQ(FirstValue("EMPTY_AR.CDB", "select count(*) from TripStops1"), "0");
    EXPECT_EQ(FirstValue("EMPTY_AR.CDB", "select count(*) from TripLegs"), "0");
    EXPECT_EQ(FirstValue("EMPTY_AR.CDB", "select count(*) from Units"), "") << "the archive holds trips only";
}

}  // namespace
