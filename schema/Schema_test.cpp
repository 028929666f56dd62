// The schema on both engines: every table file applies, the shipped row carries the program's version, the list of
// the table files' indexes is the indexes the schema makes, and the build's empty database holds the same.
#include "schema/SchemaScript.h"

#include "foundation/db/DB_General.h"
#include "foundation/db/DB_Record.h"
#include "testsupport/TestDatabase.h"

#include <cctype>
#include <filesystem>
#include <set>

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

std::string Lower(std::string text) {
    for (auto& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// The listed indexes are the ones the table files make, whatever file holds them: each one is made on either
// engine, and the file database (which names every index it has) holds no other.
TEST_P(SchemaTest, ListedIndexesAreTheIndexesTheSchemaMakes) {
    std::set<std::string> listed;
    for (const auto& index : dervane::schema::IndexStatements()) {
        EXPECT_NE(Lower(index.sql).find(Lower(index.name)), std::string::npos) << index.sql;
        EXPECT_TRUE(listed.insert(Lower(index.name)).second) << index.name << " is listed twice";
    }
    for (const char* name : {"tripsunitend", "triplegsjurisdiction", "weightdistratesclass", "tripstopsstopdate",
                             "tripsstart", "unithistoryunit"})
        EXPECT_EQ(listed.count(name), 1u) << name;

    std::unique_ptr<platform::sql::Statement> s;
    ASSERT_FALSE(gDatabase.Connection()
                     ->Prepare(IsPostgres() ? "select lower(indexname) from pg_indexes where schemaname = "
                                              "current_schema()"
                                            : "select lower(name) from sqlite_master where type = 'index' and sql is "
                                              "not null",
                               s)
                     .IsError());
    ASSERT_FALSE(s->Open(false).IsError());
    std::set<std::string> made;
    while (s->Fetch().code == 0) made.insert(std::string(s->GetText(0)));
    s.reset();
    gDatabase.Connection()->Rollback();
    for (const auto& name : listed) EXPECT_EQ(made.count(name), 1u) << name;
    if (!IsPostgres()) {
        EXPECT_EQ(made, listed);
    }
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
