// A database the program may read but not change: a SQLite file or its folder that cannot be written (made
// immutable, which holds for root too), and a PostgreSQL user granted SELECT alone. The refusal of a change comes
// back as an error with a code of its own, never as a database that cannot be found, and the rows stay readable.
#include "platform/os/ImmutableFlag.h"
#include "platform/sql/Engine.h"
#include "platform/sql/PgTestCluster.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>


using namespace platform::sql;
using platform::sql::pgtest::TestCluster;
namespace fs = std::filesystem;
using platform::os::Immutable;

namespace {

int CountRows(Connection& c) {
    std::unique_ptr<Statement> count;
    if (c.Prepare("select count(*) from Trips", count).IsError() || count->Open(false).IsError() ||
        count->Fetch().IsError())
        return -1;
    return static_cast<int>(count->GetInt(0));
}

Result Insert(Connection& c) {
    std::unique_ptr<Statement> insert;
    Result r = c.Prepare("insert into Trips (Number) values ('T300')", insert);
    if (r.IsError()) return r;
    r = insert->Execute();
    c.Rollback();
    return r;
}

TEST(ReadOnlyDatabase, ASqliteChangeThatCannotBeWrittenIsRefusedAsReadOnlyAndTheRowsStayReadable) {
    const fs::path folder = fs::temp_directory_path() / ("dv_readonly_" + std::to_string(::getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder);
    ConnectParams params;
    params.engine = EngineKind::SQLite;
    params.file = (folder / "dervane.db").string();
    params.createFile = true;
    {
        Result r;
        auto c = Connection::Open(params, r);
        ASSERT_TRUE(c) << r.message;
        ASSERT_FALSE(c->ExecuteScript("create table Trips (Number varchar(20) primary key);"
                                      "insert into Trips values ('T100'), ('T200');").IsError());
        ASSERT_FALSE(c->Commit().IsError());
    }
    params.createFile = false;
    // The folder (no journal can be made beside the file) and the file itself.
    struct Case {
        const char* what;
        fs::path locked;
        bool namesFolder;
    };
    const Case cases[] = {{"folder", folder, true}, {"file", params.file, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Immutable hold(c.locked);
        if (!hold.set) GTEST_SKIP() << "this file system cannot make a file immutable";
        Result r;
        auto connection = Connection::Open(params, r);
        ASSERT_TRUE(connection) << r.message;
        EXPECT_EQ(CountRows(*connection), 2);
        const Result refused = Insert(*connection);
        EXPECT_EQ(refused.code, code::kReadOnly) << refused.message;
        if (c.namesFolder) {
            EXPECT_NE(refused.message.find(folder.string()), std::string::npos) << refused.message;
        }
        const Result script = connection->ExecuteScript("insert into Trips values ('T400')");
        EXPECT_EQ(script.code, code::kReadOnly) << script.message;
        connection->Rollback();
        EXPECT_EQ(CountRows(*connection), 2);
    }
    fs::remove_all(folder);
}

TEST(ReadOnlyDatabase, APostgresUserGrantedSelectAloneIsRefusedWithoutPermissionAndStillReads) {
    const std::optional<ConnectParams> cluster = TestCluster();
    if (!cluster) GTEST_SKIP() << "PostgreSQL test cluster not running";
    const std::string suffix = std::to_string(::getpid());
    const std::string role = "dv_reader_" + suffix, password = "reader-" + suffix;
    Result r;
    auto owner = Connection::Open(*cluster, r);
    ASSERT_TRUE(owner) << r.message;
    owner->ExecuteScript("drop schema if exists dv_ro_" + suffix + " cascade; drop role if exists " + role);
    owner->Commit();
    ASSERT_FALSE(owner->ExecuteScript("create role " + role + " login password '" + password + "';"
                                      "create schema dv_ro_" + suffix + ";"
                                      "grant usage on schema dv_ro_" + suffix + " to " + role + ";"
                                      "create table dv_ro_" + suffix + ".Trips (Number varchar(20) primary key);"
                                      "insert into dv_ro_" + suffix + ".Trips values ('T100'), ('T200');"
                                      "grant select on dv_ro_" + suffix + ".Trips to " + role + ";"
                                      "alter role " + role + " set search_path = dv_ro_" + suffix)
                     .IsError());
    ASSERT_FALSE(owner->Commit().IsError());
    {
        ConnectParams asReader = *cluster;
        asReader.user = role;
        asReader.password = password;
        auto reader = Connection::Open(asReader, r);
        ASSERT_TRUE(reader) << r.message;
        EXPECT_EQ(CountRows(*reader), 2);
        const Result refused = Insert(*reader);
        EXPECT_EQ(refused.code, code::kNoPermission) << refused.message;
        EXPECT_EQ(CountRows(*reader), 2);
    }
    owner->ExecuteScript("drop schema dv_ro_" + suffix + " cascade; drop owned by " + role + "; drop role " + role);
    owner->Commit();
}

}  // namespace
