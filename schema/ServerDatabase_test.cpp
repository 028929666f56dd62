// The office's database made by the schema tool on a server whose own default collation is a language's (as many
// servers are set up): it orders texts as the local database does, byte by byte, so that lists of units and trips
// come in the same order on both engines. The server is a private cluster whose template database is made to
// order texts as American English does, which a shared test cluster must not be.
#include "foundation/db/DBTrace.h"
#include "foundation/db/DB_General.h"
#include "foundation/db/DB_Query.h"
#include "platform/os/MessageBox.h"
#include "platform/sql/Engine.h"
#include "testsupport/CompiledLocale.h"

#include <gtest/gtest.h>
#include <libpq-fe.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

std::string Env(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

// A cluster of this test alone (scripts/pg-cluster.sh): its template database is changed here.
class PrivateCluster {
public:
    PrivateCluster() : script_(Env("DERVANE_PG_CLUSTER_SCRIPT")) {
        FILE* out = popen((script_ + " start").c_str(), "r");
        if (!out) return;
        char line[512];
        while (std::fgets(line, sizeof line, out)) {
            // export NAME='value'
            const std::string text(line);
            const size_t equals = text.find('='), open = text.find('\''), close = text.rfind('\'');
            if (text.rfind("export ", 0) == 0 && equals != std::string::npos && close > open)
                vars_[text.substr(7, equals - 7)] = text.substr(open + 1, close - open - 1);
        }
        ok_ = pclose(out) == 0 && !vars_["DERVANE_PG_DIR"].empty();
    }
    ~PrivateCluster() {
        if (!vars_["DERVANE_PG_DIR"].empty())
            std::system((script_ + " stop '" + vars_["DERVANE_PG_DIR"] + "' >/dev/null 2>&1").c_str());
    }
    PrivateCluster(const PrivateCluster&) = delete;
    PrivateCluster& operator=(const PrivateCluster&) = delete;

    bool Ok() const { return ok_; }
    std::string Var(const char* name) { return vars_[name]; }

    // Runs statements in turn on the maintenance database; the first failure's message, or "".
    std::string Run(const std::vector<std::string>& statements) {
        const std::string host = Var("DERVANE_PG_HOST"), port = Var("DERVANE_PG_PORT"), user = Var("DERVANE_PG_USER"),
                          password = Var("DERVANE_PG_PASSWORD");
        const char* keys[] = {"host", "port", "user", "password", "dbname", nullptr};
        const char* values[] = {host.c_str(), port.c_str(), user.c_str(), password.c_str(), "postgres", nullptr};
        PGconn* conn = PQconnectdbParams(keys, values, 0);
        std::string problem;
        if (PQstatus(conn) != CONNECTION_OK) problem = PQerrorMessage(conn);
        for (const std::string& sql : statements) {
            if (!problem.empty()) break;
            PGresult* r = PQexec(conn, sql.c_str());
            if (PQresultStatus(r) != PGRES_COMMAND_OK && PQresultStatus(r) != PGRES_TUPLES_OK)
                problem = sql + ": " + PQresultErrorMessage(r);
            PQclear(r);
        }
        PQfinish(conn);
        return problem;
    }

private:
    std::string script_;
    std::map<std::string, std::string> vars_;
    bool ok_ = false;
};

// A temporary folder, removed with its files.
class Folder {
public:
    Folder() {
        std::string pattern = (fs::temp_directory_path() / "dervane-serverdb.XXXXXX").string();
        if (mkdtemp(pattern.data())) path_ = pattern;
    }
    ~Folder() {
        std::error_code ec;
        if (!path_.empty()) fs::remove_all(path_, ec);
    }
    const fs::path& Path() const { return path_; }

private:
    fs::path path_;
};

// The schema tool with its arguments; true when it succeeds.
bool RunTool(const std::string& arguments) {
    const std::string command = "ASAN_OPTIONS=detect_leaks=0 '" + Env("DERVANE_SCHEMA_TOOL") + "' " + arguments +
                                " >/dev/null";
    return std::system(command.c_str()) == 0;
}

// The unit IDs of a database, stored and then read back as the unit lists read them: ordered by ID.
std::vector<std::string> UnitList(DB_General& db, const std::vector<std::string>& ids) {
    std::vector<std::string> listed;
    for (const std::string& id : ids) {
        DB_Query insert;
        insert.UseDatabase(db);
        insert.SetStatement("insert into Units (ID) values (" + DBQuote(id) + ")");
        if (!insert.RunStatement()) return {"the unit " + id + " was not stored"};
    }
    if (!db.CommitWork()) return {"no commit"};
    DB_Query units("Units", "ID", nullptr, nullptr, nullptr, "ID");
    units.UseDatabase(db);
    if (!units.RunSelect()) return {"no select"};
    std::string id;
    while (units.FetchNext()) {
        units.GetString("ID", id);
        listed.push_back(id);
    }
    units.CloseTable();
    return listed;
}

TEST(ServerDatabase, TheOfficesDatabaseListsUnitsInTheLocalDatabasesOrderWhateverTheServersCollation) {
    if (Env("DERVANE_PG_PORT").empty()) GTEST_SKIP() << "no PostgreSQL on this machine (scripts/run-tests.sh starts one)";
    DBSetMessageLevel(0);
    platform::ScriptedBoxes boxes;  // a database error is recorded, not shown
    PrivateCluster cluster;
    ASSERT_TRUE(cluster.Ok()) << "the private cluster did not start";
    // New databases of this server order texts as American English does ("a1" before "B2").
    ASSERT_EQ(cluster.Run({"update pg_database set datistemplate = false where datname = 'template1'",
                           "drop database template1",
                           "create database template1 template template0 locale_provider icu icu_locale 'en-US' "
                           "is_template true"}),
              "");
    const std::string address = cluster.Var("DERVANE_PG_HOST") + ":" + cluster.Var("DERVANE_PG_PORT");
    setenv("PGPASSWORD", cluster.Var("DERVANE_PG_PASSWORD").c_str(), 1);  // libpq's own source of the password
    const std::string schema = "'" + Env("DERVANE_SCHEMA_DIR") + "' 16.3";
    ASSERT_TRUE(RunTool("--server " + address + " office " + cluster.Var("DERVANE_PG_USER") + " " + schema));

    Folder folder;
    ASSERT_FALSE(folder.Path().empty());
    const std::string file = (folder.Path() / "dervane.db").string();
    ASSERT_TRUE(RunTool("'" + file + "' " + schema));

    // Upper case before lower case, a hyphen before a digit: byte order, as on the local database.
    const std::vector<std::string> ids{"a1", "B2", "t2", "T1", "T-10", "Z"};
    const std::vector<std::string> bytewise{"B2", "T-10", "T1", "Z", "a1", "t2"};
    struct Engine {
        const char* name;
        bool server;
    };
    for (const Engine& engine : {Engine{"SQLite", false}, Engine{"PostgreSQL", true}}) {
        SCOPED_TRACE(engine.name);
        DB_General db;
        if (engine.server) {
            db.SetServerMode(1);
            db.SetHost(address);
            db.SetServerName("office");
            db.SetUser(cluster.Var("DERVANE_PG_USER"));
        } else {
            db.SetServerMode(0);
            db.SetDatabaseFile(file);
        }
        ASSERT_TRUE(db.OpenDB()) << DBSqlMessage();
        EXPECT_EQ(UnitList(db, ids), bytewise);
        db.CloseDB();
    }
    EXPECT_TRUE(boxes.Shown().empty());
    unsetenv("PGPASSWORD");
}

// A server set up in French, as a Debian server takes the language of the system it is installed on: it words its
// answers in French. The schema tool still makes the office's database there, and a refused connection is still
// told by its cause, from the answer's code rather than its words; the server's words are kept for the clerk,
// without the code and the server's source line that the code is read with.
TEST(ServerDatabase, AServerThatAnswersInFrenchIsUnderstood) {
    if (Env("DERVANE_PG_PORT").empty())
        GTEST_SKIP() << "no PostgreSQL on this machine (scripts/run-tests.sh starts one)";
    // Made before the cluster starts, which then finds it as this process does.
    const std::optional<std::string> french = testsupport::MakeLocale("fr_CA");
    if (!french)
        GTEST_SKIP() << "no fr_CA locale can be had on this machine";
    PrivateCluster cluster;
    ASSERT_TRUE(cluster.Ok()) << "the private cluster did not start";
    const std::string tag = std::to_string(::getpid());
    const std::string clerk = "dv_clerk_" + tag, locked = "dv_locked_" + tag, password = "Pa55-" + tag;
    ASSERT_EQ(cluster.Run({"alter system set lc_messages = '" + *french + "'", "select pg_reload_conf()",
                           "create role " + clerk + " login password '" + password + "'",
                           "create role " + locked + " nologin password '" + password + "'"}),
              "");
    const std::string address = cluster.Var("DERVANE_PG_HOST") + ":" + cluster.Var("DERVANE_PG_PORT");
    platform::sql::ConnectParams params;
    params.engine = platform::sql::EngineKind::PostgreSQL;
    params.host = cluster.Var("DERVANE_PG_HOST");
    params.port = cluster.Var("DERVANE_PG_PORT");
    params.user = cluster.Var("DERVANE_PG_USER");
    params.password = cluster.Var("DERVANE_PG_PASSWORD");
    const auto refusal = [](platform::sql::ConnectParams p) {
        platform::sql::Result result;
        EXPECT_FALSE(platform::sql::Connection::Open(p, result));
        return result;
    };
    // The server takes the new language for the connections after its settings are read again.
    platform::sql::ConnectParams wrong = params;
    wrong.database = "postgres";
    wrong.password = "not-" + password;
    std::string words;
    for (int tries = 0; tries < 100 && words.find("authentification") == std::string::npos; ++tries) {
        if (tries)
            ::usleep(50'000);
        words = refusal(wrong).message;
    }
    ASSERT_NE(words.find("authentification"), std::string::npos) << "the server does not answer in French: " << words;

    setenv("PGPASSWORD", params.password.c_str(), 1);
    ASSERT_TRUE(RunTool("--server " + address + " office " + params.user + " '" + Env("DERVANE_SCHEMA_DIR") + "' 16.3"))
        << "the tool makes the database the server has not";
    unsetenv("PGPASSWORD");
    ASSERT_EQ(cluster.Run({"revoke all on database office from public"}), "");

    struct Case {
        const char* what;
        std::string user, password, database;
        int code;
        const char* words; // the server's own, found in the message
    };
    const std::vector<Case> cases = {
        {"a wrong password", params.user, "not-" + password, "office", platform::sql::code::kBadLogin,
         "authentification par mot de passe"},
        {"an unknown role", "dv_nobody_" + tag, password, "office", platform::sql::code::kBadLogin,
         "authentification par mot de passe"},
        {"an unknown database", params.user, params.password, "dv_missing_" + tag,
         platform::sql::code::kDatabaseNotFound, "n'existe pas"},
        {"a role without the right to connect", clerk, password, "office", platform::sql::code::kNoPermission,
         "droit refusé"},
        {"a role that may not log in", locked, password, "office", platform::sql::code::kNoPermission,
         "n'est pas autorisé"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        platform::sql::ConnectParams p = params;
        p.user = c.user;
        p.password = c.password;
        p.database = c.database;
        const platform::sql::Result r = refusal(p);
        EXPECT_EQ(r.code, c.code) << r.message;
        EXPECT_NE(r.message.find(c.words), std::string::npos) << r.message;
        EXPECT_EQ(r.message.find(c.password), std::string::npos) << r.message;
        for (const char* code : {"28P01", "28000", "3D000", "42501", ".c:", ".c :"})
            EXPECT_EQ(r.message.find(code), std::string::npos) << r.message;
    }
    // The tool's database takes the owner.
    params.database = "office";
    platform::sql::Result opened;
    EXPECT_TRUE(platform::sql::Connection::Open(params, opened)) << opened.message;
}

} // namespace
