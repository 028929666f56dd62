#include "testsupport/TestDatabase.h"

#include "foundation/db/DBTrace.h"
#include "schema/SchemaScript.h"

#include <libpq-fe.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <mutex>
#include <random>

namespace testsupport {
namespace {

std::string Env(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

// A name no other test process uses at the same time.
std::string UniqueName(const char* prefix) {
    static std::atomic<int> counter{0};
    std::random_device random;
    return std::string(prefix) + std::to_string(getpid()) + "_" + std::to_string(++counter) + "_" +
           std::to_string(random() % 1000000);
}

// The cluster's maintenance database, for the statements that create and drop test databases. The process keeps
// one session for them: a new session costs the server a process and its start, more than the copy of the template
// that each PostgreSQL case asks for (and drops again). A forked child never uses its parent's session (the socket
// is shared) and opens its own; a session the server ended is opened again once.
class ClusterSession {
public:
    static ClusterSession& Get() {
        static ClusterSession session;
        return session;
    }

    // Runs one statement; its error message, or "".
    std::string Run(const std::string& sql) {
        const std::string host = Env("DERVANE_PG_HOST"), port = Env("DERVANE_PG_PORT"),
                          user = Env("DERVANE_PG_USER"), password = Env("DERVANE_PG_PASSWORD"),
                          db = Env("DERVANE_PG_DATABASE");
        const std::string settings = host + '\n' + port + '\n' + user + '\n' + password + '\n' + db;
        std::lock_guard<std::mutex> guard(lock_);
        if (owner_ != getpid()) {
            inherited_ = conn_;  // the parent's session: left to the parent, and its memory still reachable
            conn_ = nullptr;
            owner_ = getpid();
        }
        for (int attempt = 0; attempt < 2; ++attempt) {
            if (conn_ && (settings_ != settings || PQstatus(conn_) != CONNECTION_OK)) EndLocked();
            if (!conn_) {
                const char* keys[] = {"host", "port", "user", "password", "dbname", nullptr};
                const char* values[] = {host.c_str(), port.c_str(), user.c_str(), password.c_str(), db.c_str(),
                                        nullptr};
                conn_ = PQconnectdbParams(keys, values, 0);
                settings_ = settings;
                if (PQstatus(conn_) != CONNECTION_OK) {
                    const std::string problem = PQerrorMessage(conn_);
                    EndLocked();
                    return problem;
                }
            }
            std::string problem;
            PGresult* r = PQexec(conn_, sql.c_str());
            if (PQresultStatus(r) != PGRES_COMMAND_OK) problem = PQresultErrorMessage(r);
            PQclear(r);
            // A statement refused by a live session is the answer; one lost with its session runs once more.
            if (problem.empty() || PQstatus(conn_) == CONNECTION_OK || attempt == 1) return problem;
        }
        return {};
    }

    // Ends this process's session (while libpq can still run: not from a static destructor).
    void End() {
        std::lock_guard<std::mutex> guard(lock_);
        if (owner_ == getpid()) EndLocked();
    }

private:
    void EndLocked() {
        if (conn_) PQfinish(conn_);
        conn_ = nullptr;
    }

    std::mutex lock_;
    PGconn* conn_ = nullptr;
    PGconn* inherited_ = nullptr;
    pid_t owner_ = getpid();
    std::string settings_;
};

std::string OnCluster(const std::string& sql) { return ClusterSession::Get().Run(sql); }

// The schema is loaded once per process into a template, a file on SQLite and a database on PostgreSQL; every test
// database is a copy of it, which costs a fraction of loading the schema again. The templates go when the process
// that made them ends (never in a forked child).
class Templates {
public:
    static Templates& Get() {
        static Templates templates;
        return templates;
    }

    // The SQLite template file, made on first use; empty with `problem` set when it cannot be made.
    const std::string& SqliteFile(std::string& problem) {
        if (!sqliteDone_) {
            sqliteDone_ = true;
            if (MakeFolder(sqliteProblem_)) {
                const std::string file = (folder_ / "template.db").string();
                platform::sql::ConnectParams params;
                params.file = file;
                params.createFile = true;
                if (LoadSchema(params, sqliteProblem_)) sqliteFile_ = file;
            }
        }
        problem = sqliteProblem_;
        return sqliteFile_;
    }

    // The PostgreSQL template database, made on first use; empty with `problem` set when it cannot be made.
    const std::string& PgDatabase(std::string& problem) {
        if (!pgDone_) {
            pgDone_ = true;
            const std::string name = UniqueName("dvtemplate_");
            pgProblem_ = OnCluster("create database " + name + " strategy file_copy");
            if (pgProblem_.empty()) {
                pgDatabase_ = name;
                platform::sql::ConnectParams params;
                params.engine = platform::sql::EngineKind::PostgreSQL;
                params.host = Env("DERVANE_PG_HOST");
                params.port = Env("DERVANE_PG_PORT");
                params.user = Env("DERVANE_PG_USER");
                params.password = Env("DERVANE_PG_PASSWORD");
                params.database = name;
                if (!LoadSchema(params, pgProblem_)) {
                    OnCluster("drop database if exists " + name + " with (force)");
                    pgDatabase_.clear();
                }
            }
        }
        problem = pgProblem_;
        return pgDatabase_;
    }

    // Called when the tests of the process are done, while libpq can still run (not from a static destructor:
    // by then the TLS library has been shut down).
    void Drop() {
        if (getpid() != owner_) return;
        if (!pgDatabase_.empty()) OnCluster("drop database if exists " + pgDatabase_ + " with (force)");
        pgDatabase_.clear();
        pgDone_ = false;
        std::error_code ec;
        if (!folder_.empty()) std::filesystem::remove_all(folder_, ec);
        folder_.clear();
        sqliteFile_.clear();
        sqliteDone_ = false;
        ClusterSession::Get().End();
    }

private:
    Templates() = default;

    bool MakeFolder(std::string& problem) {
        std::string pattern = (std::filesystem::temp_directory_path() / "dervane-template.XXXXXX").string();
        if (!mkdtemp(pattern.data())) {
            problem = "cannot create a temporary folder";
            return false;
        }
        folder_ = pattern;
        return true;
    }

    // Opens the database, loads the schema and its rows, and closes it again (a template takes no connection).
    static bool LoadSchema(const platform::sql::ConnectParams& params, std::string& problem) {
        platform::sql::Result result;
        auto connection = platform::sql::Connection::Open(params, result);
        if (!connection) {
            problem = result.message;
            return false;
        }
        result = dervane::schema::Apply(*connection, dervane::schema::SourceDir(), dervane::schema::ProductVersion());
        if (result.IsError()) {
            problem = result.message;
            return false;
        }
        return true;
    }

    const pid_t owner_ = getpid();
    std::filesystem::path folder_;
    bool sqliteDone_ = false;
    std::string sqliteFile_, sqliteProblem_;
    bool pgDone_ = false;
    std::string pgDatabase_, pgProblem_;
};

class DropTemplates : public ::testing::Environment {
public:
    void TearDown() override { Templates::Get().Drop(); }
};
[[maybe_unused]] ::testing::Environment* const dropTemplates =
    ::testing::AddGlobalTestEnvironment(new DropTemplates);

}  // namespace

std::string EngineName(Engine engine) { return engine == Engine::SQLite ? "SQLite" : "PostgreSQL"; }

TestDatabase::TestDatabase(Engine engine) : engine_(engine) {
    std::string pattern = (std::filesystem::temp_directory_path() / "dervane-test.XXXXXX").string();
    if (!mkdtemp(pattern.data())) {
        problem_ = "cannot create a temporary folder";
        return;
    }
    folder_ = pattern;

    if (engine == Engine::PostgreSQL) {
        if (Env("DERVANE_PG_PORT").empty()) {
            clusterMissing_ = true;
            problem_ = "PostgreSQL test cluster not running (DERVANE_PG_PORT is not set; scripts/run-tests.sh starts one)";
            return;
        }
        const std::string& source = Templates::Get().PgDatabase(problem_);
        if (source.empty()) return;
        database_ = UniqueName("dvtest_");
        problem_ = OnCluster("create database " + database_ + " template " + source + " strategy file_copy");
        if (!problem_.empty()) {
            database_.clear();
            return;
        }
    } else {
        const std::string& source = Templates::Get().SqliteFile(problem_);
        if (source.empty()) return;
        file_ = (folder_ / "dervane.db").string();
        std::error_code ec;
        if (!std::filesystem::copy_file(source, file_, ec)) {
            problem_ = "cannot copy the template database: " + ec.message();
            return;
        }
    }
    ready_ = true;
}

TestDatabase::~TestDatabase() {
    if (!database_.empty()) OnCluster("drop database if exists " + database_ + " with (force)");
    std::error_code ec;
    if (!folder_.empty()) std::filesystem::remove_all(folder_, ec);
}

void TestDatabase::Configure(DB_General& database) const {
    if (engine_ == Engine::PostgreSQL) {
        database.SetServerMode(1);
        database.SetHost(Env("DERVANE_PG_HOST") + ":" + Env("DERVANE_PG_PORT"));
        database.SetServerName(database_);
        database.SetUser(Env("DERVANE_PG_USER"));
        database.SetPassword(Env("DERVANE_PG_PASSWORD"));
        database.SetDatabaseFile("");
    } else {
        database.SetServerMode(0);
        database.SetDatabaseFile(file_);
        database.SetUser("dba");
        database.SetPassword("");
    }
}

std::string TestDatabase::SettingsKeys() const {
    if (engine_ == Engine::PostgreSQL) {
        return "DBServer=" + database_ + "\nIP=" + Env("DERVANE_PG_HOST") + ":" + Env("DERVANE_PG_PORT") +
               "\nUser=" + Env("DERVANE_PG_USER") + "\n";
    }
    return "Name=" + file_ + "\n";
}

void DbTest::SetUp() {
    database_ = std::make_unique<TestDatabase>(GetParam());
    if (database_->ClusterMissing()) GTEST_SKIP() << database_->Problem();
    ASSERT_TRUE(database_->Ready()) << database_->Problem();
    previousFolder_ = std::filesystem::current_path();
    std::filesystem::current_path(database_->Folder());
    DBSetMessageLevel(0);
    DBSetEngineLogging(0);
    DBCloseTrace();
    DBResetErrorBoxes();
    Database().Configure(gDatabase);
    ASSERT_TRUE(gDatabase.OpenDB()) << DBSqlMessage();
    boxes.Clear();
}

void DbTest::TearDown() {
    if (!database_) return;
    gDatabase.CloseDB();
    DBCloseTrace();
    DBSetMessageLevel(0);
    DBResetErrorBoxes();
    if (!previousFolder_.empty()) std::filesystem::current_path(previousFolder_);
    database_.reset();
}

void DbTest::Exec(const std::string& sql) {
    ASSERT_NE(gDatabase.Connection(), nullptr) << "no database is open";
    // A test's own set-up on the server waits for the server's brief catalogue locks (autovacuum takes them on a
    // loaded machine) instead of the program's one-millisecond limit, as the schema's loading does.
    const bool wait = IsPostgres();
    platform::sql::Result r =
        gDatabase.Connection()->ExecuteScript(wait ? "set lock_timeout = '60s';\n" + sql + ";\nreset lock_timeout" : sql);
    if (r.IsError() && wait) gDatabase.Connection()->ExecuteScript("reset lock_timeout");
    ASSERT_FALSE(r.IsError()) << r.message << "\n" << sql;
}

namespace {

std::string RefusalName(const std::string& table, const std::string& event) {
    return "refuse_" + table + "_" + event;
}

}  // namespace

void DbTest::RefuseWrites(const std::string& table, const std::string& event, const std::string& when) {
    const std::string name = RefusalName(table, event);
    if (IsPostgres()) {
        Exec("create or replace function refuse_write() returns trigger language plpgsql as "
             "$$ begin raise exception 'refused by the test'; end $$");
        Exec("create trigger " + name + " before " + event + " on " + table + " for each row" +
             (when.empty() ? "" : " when (" + when + ")") + " execute procedure refuse_write()");
    } else {
        Exec("create trigger " + name + " before " + event + " on " + table + " for each row" +
             (when.empty() ? "" : " when " + when) + " begin select raise(abort, 'refused by the test'); end");
    }
    ASSERT_TRUE(gDatabase.CommitWork());
}

void DbTest::AllowWrites(const std::string& table, const std::string& event) {
    Exec("drop trigger " + RefusalName(table, event) + (IsPostgres() ? " on " + table : std::string()));
    ASSERT_TRUE(gDatabase.CommitWork());
}

}  // namespace testsupport
