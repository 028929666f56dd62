// Test databases for the database tests of every area: a fresh database with the schema loaded, on SQLite (a
// temporary file) or on the PostgreSQL test cluster (a uniquely named database, dropped afterwards), and a test
// base that runs one body on both engines. The schema is loaded once per process into a template that every test
// database is copied from.
#pragma once

#include "foundation/db/DB_General.h"
#include "platform/os/MessageBox.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace testsupport {

enum class Engine { SQLite, PostgreSQL };

// "SQLite" or "PostgreSQL", for test names.
std::string EngineName(Engine engine);

// One fresh database with the schema and its rows. Ready() is false (with the reason) when it could not be made;
// on PostgreSQL that includes a missing test cluster (DERVANE_PG_PORT not set).
class TestDatabase {
public:
    explicit TestDatabase(Engine engine);
    ~TestDatabase();
    TestDatabase(const TestDatabase&) = delete;
    TestDatabase& operator=(const TestDatabase&) = delete;

    bool Ready() const { return ready_; }
    const std::string& Problem() const { return problem_; }
    bool ClusterMissing() const { return clusterMissing_; }
    Engine GetEngine() const { return engine_; }

    // Gives a connection the settings of this database (file, or server, database, user and password).
    void Configure(DB_General& database) const;
    // A private folder that lives as long as the database (for trace files and copies).
    const std::filesystem::path& Folder() const { return folder_; }
    // The [DataBase] keys of a settings file that start the program on this database (server mode names no
    // password: libpq takes it from PGPASSWORD, which the caller sets).
    std::string SettingsKeys() const;

private:
    Engine engine_;
    bool ready_ = false;
    bool clusterMissing_ = false;
    std::string problem_;
    std::filesystem::path folder_;
    std::string file_;      // SQLite
    std::string database_;  // PostgreSQL
};

// Base of a test body that runs on both engines: gDatabase is open on a fresh database, the working folder is the
// database's private folder, the trace is off and error boxes are answered by a script (boxes). PostgreSQL cases
// skip when the test cluster is not there.
class DbTest : public ::testing::TestWithParam<Engine> {
protected:
    void SetUp() override;
    void TearDown() override;

    TestDatabase& Database() { return *database_; }
    bool IsPostgres() const { return GetParam() == Engine::PostgreSQL; }
    // Runs statements directly on gDatabase's connection (test data), failing the test on an error.
    void Exec(const std::string& sql);
    // Makes the engine refuse one kind of write ("insert", "update" or "delete") on a table, as a trigger that raises
    // an error does: on every row, or on the rows where `when` holds (an SQL condition over NEW or OLD). Committed.
    void RefuseWrites(const std::string& table, const std::string& event, const std::string& when = {});
    // Lets those writes through again. Committed.
    void AllowWrites(const std::string& table, const std::string& event);

    platform::ScriptedBoxes boxes;

private:
    std::unique_ptr<TestDatabase> database_;
    std::filesystem::path previousFolder_;
};

}  // namespace testsupport

// Runs every TEST_P of a DbTest suite on both engines.
#define DERVANE_DB_TEST_SUITE(Suite)                                                                      \
    INSTANTIATE_TEST_SUITE_P(Engines, Suite,                                                              \
                             ::testing::Values(::testsupport::Engine::SQLite,                             \
                                               ::testsupport::Engine::PostgreSQL),                        \
                             [](const ::testing::TestParamInfo<::testsupport::Engine>& info) {            \
                                 return ::testsupport::EngineName(info.param);                            \
                             })
