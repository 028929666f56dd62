// The connection on both engines: opening and its failures (credentials never traced), the trace of a session at
// levels 1 and 2, and transaction ends.
#include "foundation/db/DB_General.h"

#include "foundation/db/DBTrace.h"
#include "foundation/db/DB_Record.h"
#include "testsupport/TestDatabase.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

using testsupport::DbTest;

namespace {

std::string ReadTrace() {
    DBCloseTrace();
    std::ifstream in("DB.msg");
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

class ConnectionTest : public DbTest {};

TEST_P(ConnectionTest, LevelOneTracesStatementsAndTransactionsButNotObjects) {
    gDatabase.CloseDB();
    DBSetMessageLevel(1);
    ASSERT_TRUE(gDatabase.OpenDB());
    DB_Record unit("Units", "*", "ID = 'none'");
    unit.Read();
    DB_Query bad("Units", "Nonsense");
    bad.RunSelect();
    gDatabase.SetTempIsolation2();
    gDatabase.SetTempIsolation0();
    gDatabase.CommitWork();
    gDatabase.RollbackWork();
    std::string trace = ReadTrace();
    const long db = gDatabase.Id();
    char line[64];
    std::snprintf(line, sizeof line, "%5ld |     0:  CommitWork()\n", db);
    EXPECT_NE(trace.find(line), std::string::npos) << trace;
    EXPECT_NE(trace.find(":  select * from Units where ID = 'none'\n"), std::string::npos) << trace;
    EXPECT_NE(trace.find(":  select Nonsense from Units\n"), std::string::npos);
    EXPECT_NE(trace.find(std::to_string(bad.Id()) + " |  -143: ERROR! "), std::string::npos) << trace;
    EXPECT_NE(trace.find("SetTempIsolation2()"), std::string::npos);
    EXPECT_NE(trace.find("RollbackWork()"), std::string::npos);
    EXPECT_EQ(trace.find("New instance"), std::string::npos) << "object lines are level 2";
    EXPECT_EQ(trace.find("FetchNext()"), std::string::npos);
    EXPECT_EQ(trace.find("OpenDB()"), std::string::npos);
}

TEST_P(ConnectionTest, LevelTwoTracesEachStepOfAStatement) {
    DBSetMessageLevel(2);
    {
        DB_Query q("SystemSettings", "ProductVersion");
        ASSERT_TRUE(q.RunSelect());
        while (q.FetchNext()) {
        }
    }
    std::string trace = ReadTrace();
    for (const char* step : {"New instance of DB_Query class created with arguments", "Prepare()", "StatementID=",
                             "Declare()", "Cursor", "OpenTable()", "DescribeAlloc()", "FetchNext()",
                             "CloseTable()", "DropStatement()", "FreeDataArea()",
                             "Instance of DB_Query class destroyed", " Explain plan: "}) {
        EXPECT_NE(trace.find(step), std::string::npos) << step << "\n" << trace;
    }
    EXPECT_NE(trace.find("|   100:  FetchNext()"), std::string::npos) << "the last fetch shows the end of the rows";
}

TEST_P(ConnectionTest, AFailedOpenIsReportedAndKeepsThePasswordOutOfTheTrace) {
    gDatabase.CloseDB();
    DBSetMessageLevel(2);
    DB_General db;
    Database().Configure(db);
    const std::string secret = "s3cret-Pa55word";
    if (IsPostgres()) {
        db.SetPassword(secret);
    } else {
        db.SetDatabaseFile((Database().Folder() / "missing.db").string());
        db.SetPassword(secret);
    }
    EXPECT_FALSE(db.OpenDB());
    EXPECT_FALSE(db.IsOpen());
    EXPECT_EQ(DBSqlCode(), IsPostgres() ? platform::sql::code::kBadLogin : platform::sql::code::kDatabaseNotFound);
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_EQ(boxes.Shown()[0].text.find(secret), std::string::npos);
    std::string trace = ReadTrace();
    EXPECT_NE(trace.find("ERROR! "), std::string::npos);
    EXPECT_EQ(trace.find(secret), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(Database().Folder() / "missing.db")) << "no empty database is made";

    // Statements on a closed connection fail cleanly.
    DB_Query q("Trips", "*");
    q.UseDatabase(db);
    EXPECT_FALSE(q.RunSelect());
    EXPECT_EQ(DBSqlCode(), platform::sql::code::kNotConnected);
}

// A database path that names a named pipe would keep the engine waiting for ever: refused at once, with a box that
// says what the path is.
TEST_P(ConnectionTest, ANamedPipeForADatabaseIsRefusedWithAMessage) {
    if (IsPostgres()) GTEST_SKIP() << "a server database has no file";
    const std::filesystem::path pipe = Database().Folder() / "fifo.db";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    DB_General db;
    Database().Configure(db);
    db.SetDatabaseFile(pipe.string());
    EXPECT_FALSE(db.OpenDB());
    EXPECT_FALSE(db.IsOpen());
    EXPECT_EQ(DBSqlCode(), platform::sql::code::kDatabaseNotFound);
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_NE(boxes.Shown()[0].text.find("The database " + pipe.string() + " is not a file: it is a named pipe"),
              std::string::npos)
        << boxes.Shown()[0].text;
}

TEST_P(ConnectionTest, StatementsPreparedBeforeACloseAreDroppedSafely) {
    Exec("insert into Units (ID) values ('U1')");
    DB_Query q("Units", "ID");
    ASSERT_TRUE(q.RunSelect());
    ASSERT_TRUE(gDatabase.CloseDB());
    EXPECT_FALSE(q.FetchNext());
    ASSERT_TRUE(gDatabase.OpenDB());
    ASSERT_TRUE(q.RunSelect());
    EXPECT_FALSE(q.FetchNext()) << "the uncommitted row went with the closed connection";
}

TEST_P(ConnectionTest, ARowReadFromTheCursorIsSafeToReadAfterTheConnectionCloses) {
    Exec("insert into Units (ID, Driver) values ('U1', 'Ann')");
    DB_Query q("Units", "ID, Driver, GWeight");
    ASSERT_TRUE(q.RunSelect());
    ASSERT_TRUE(q.FetchRow());
    ASSERT_TRUE(gDatabase.CloseDB());
    // The getters touch nothing the close freed (the sanitizers watch), and the loop's next fetch fails, reported.
    std::string driver;
    long weight = -1;
    q.GetString(1, driver);
    q.GetLong(2, weight);
    EXPECT_TRUE(q.IsNull(2) || weight == 0);
    EXPECT_FALSE(q.FetchRow());
    EXPECT_TRUE(q.FetchFailed());
    EXPECT_EQ(boxes.Shown().size(), 1u);
    ASSERT_TRUE(gDatabase.OpenDB());
}

TEST_P(ConnectionTest, EngineLogLiesBesideTheDatabaseWhenSwitchedOn) {
    if (IsPostgres()) GTEST_SKIP() << "a database server keeps its own log";
    const std::filesystem::path log = Database().Folder() / "dbenglog.txt";
    gDatabase.CloseDB();
    DBSetEngineLogging(0);
    ASSERT_TRUE(gDatabase.OpenDB());
    DB_Query("Units", "Nonsense").RunSelect();
    EXPECT_FALSE(std::filesystem::exists(log));

    gDatabase.CloseDB();
    DBSetEngineLogging(1);
    ASSERT_TRUE(gDatabase.OpenDB());
    DB_Query("Units", "Nonsense").RunSelect();
    DBSetEngineLogging(0);
    std::ifstream in(log);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_NE(text.str().find("no such column: Nonsense"), std::string::npos) << text.str();
}

TEST_P(ConnectionTest, ABareFileNameKeepsItsEngineLogInTheWorkingFolder) {
    if (IsPostgres()) GTEST_SKIP() << "a database server keeps its own log";
    const std::filesystem::path folder = Database().Folder() / "bare";
    std::filesystem::create_directories(folder);
    std::string current;
    gDatabase.GetDatabaseFile(current);
    gDatabase.CloseDB();
    std::filesystem::copy_file(current, folder / "bare.db");
    const std::filesystem::path previous = std::filesystem::current_path();
    std::filesystem::current_path(folder);
    DB_General db;
    db.SetDatabaseFile("bare.db");
    DBSetEngineLogging(1);
    const bool opened = db.OpenDB();
    DBSetEngineLogging(0);
    if (opened) {
        DB_Query nonsense("Units", "Nonsense");
        nonsense.UseDatabase(db);
        nonsense.RunSelect();
        db.CloseDB();
    }
    std::filesystem::current_path(previous);
    ASSERT_TRUE(opened);
    EXPECT_TRUE(std::filesystem::exists(folder / "dbenglog.txt"));
}

TEST_P(ConnectionTest, ServerModeWithoutAHostLeavesTheSearchToTheClientLibrary) {
    if (!IsPostgres()) GTEST_SKIP() << "only a server has a host";
    DB_General db;
    Database().Configure(db);
    db.SetHost("");
    // libpq then takes the server's place from its environment, as it would for any program of the office.
    ::setenv("PGHOST", std::getenv("DERVANE_PG_HOST"), 1);
    ::setenv("PGPORT", std::getenv("DERVANE_PG_PORT"), 1);
    const bool opened = db.OpenDB();
    ::unsetenv("PGHOST");
    ::unsetenv("PGPORT");
    EXPECT_TRUE(opened);
    EXPECT_TRUE(boxes.Shown().empty());
    db.CloseDB();
}

TEST_P(ConnectionTest, NoPasswordIsBuiltInAndServerModeTakesItsTlsModeFromTheSettings) {
    gDatabase.CloseDB();
    DB_General db;
    Database().Configure(db);
    if (!IsPostgres()) {
        db.SetPassword("");
        EXPECT_TRUE(db.OpenDB()) << "a local database needs no password";
        return;
    }
    // Without a password in the settings, libpq's own password file gives it.
    const auto passFile = Database().Folder() / "pgpass";
    std::ofstream(passFile) << "*:*:*:" << std::getenv("DERVANE_PG_USER") << ":" << std::getenv("DERVANE_PG_PASSWORD")
                            << "\n";
    std::filesystem::permissions(passFile, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    ::setenv("PGPASSFILE", passFile.c_str(), 1);
    db.SetPassword("");
    EXPECT_TRUE(db.OpenDB());
    db.CloseDB();
    ::unsetenv("PGPASSFILE");

    // The TLS mode reaches the connection: the test server offers no TLS, so modes that demand it fail.
    Database().Configure(db);
    struct Case {
        const char* mode;
        bool opens;
        const char* reason;
    } cases[] = {{"disable", true, ""},
                 {"prefer", true, ""},
                 {"verify-full", false, "SSL"},
                 {"require", false, "SSL"},
                 {"bogus", false, "sslmode"}};
    for (const Case& c : cases) {
        boxes.Clear();
        db.SetSslMode(c.mode);
        EXPECT_EQ(db.OpenDB(), c.opens) << c.mode;
        if (!c.opens) {
            ASSERT_EQ(boxes.Shown().size(), 1u) << c.mode;
            EXPECT_NE(boxes.Shown()[0].text.find(c.reason), std::string::npos) << boxes.Shown()[0].text;
        }
        db.CloseDB();
    }
}

// The first text of a free select on gDatabase's connection.
std::string FirstText(const std::string& sql) {
    std::unique_ptr<platform::sql::Statement> q;
    platform::sql::Result r = gDatabase.Connection()->Prepare(sql, q);
    if (!r.IsError()) r = q->Open(false);
    if (!r.IsError()) r = q->Fetch();
    if (r.IsError()) return "(failed) " + r.message;
    return r.code == 0 ? std::string(q->GetText(0)) : "(no row)";
}

// An administrator's search path that names another schema first, one holding a table named as one of the
// program's: the program reads and writes its own tables, and its own schema is the current one (archives and
// the database checks name it so), whether it is "public" or a schema an office named in capitals with a blank.
TEST_P(ConnectionTest, ASearchPathNamingAnotherSchemaFirstDoesNotLeadThePlaceOfTheProgramsTables) {
    if (!IsPostgres()) GTEST_SKIP() << "a local database has no search path";
    for (const std::string own : {"public", "Office Data"}) {
        SCOPED_TRACE(own);
        const std::string quoted = "\"" + own + "\"";
        if (own != "public") Exec("alter schema public rename to " + quoted);
        Exec("create schema if not exists other");
        Exec("create table if not exists other.Trips (Number varchar(20))");
        Exec("insert into other.Trips values ('NOT OURS')");
        Exec("insert into " + quoted + ".Trips (Number, UnitID) values ('T1', 'U1')");
        const std::string database = FirstText("select current_database()");
        Exec("alter database \"" + database + "\" set search_path = other, " + quoted);
        ASSERT_TRUE(gDatabase.CommitWork());
        ASSERT_TRUE(gDatabase.CloseDB());
        ASSERT_TRUE(gDatabase.OpenDB());
        EXPECT_EQ(FirstText("select string_agg(Number, ',') from Trips"), "T1");
        EXPECT_EQ(FirstText("select current_schema()"), own);
        EXPECT_TRUE(DB_Record("Trips", "*", "Number = 'T1'").Read());
        Exec("insert into Trips (Number, UnitID) values ('T2', 'U1')");
        ASSERT_TRUE(gDatabase.CommitWork());
        EXPECT_EQ(FirstText("select count(*) from " + quoted + ".Trips"), "2");
        EXPECT_EQ(FirstText("select count(*) from other.Trips"), "1");
        // Back as the test database was, for the next schema name.
        Exec("delete from Trips");
        Exec("drop schema other cascade");
        Exec("alter database \"" + database + "\" reset search_path");
        if (own != "public") Exec("alter schema " + quoted + " rename to public");
        ASSERT_TRUE(gDatabase.CommitWork());
        ASSERT_TRUE(gDatabase.CloseDB());
        ASSERT_TRUE(gDatabase.OpenDB());
    }
}

DERVANE_DB_TEST_SUITE(ConnectionTest);

}  // namespace
