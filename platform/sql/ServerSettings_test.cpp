// A server set up otherwise than the test cluster: an administrator's defaults for the database, and databases
// made with another encoding. The program's connections work as on a server left as it came, or are refused
// with words that say why.
#include "platform/sql/Engine.h"
#include "platform/sql/PgConnection.h"
#include "platform/sql/PgTestCluster.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace platform::sql;
using pgtest::OnCluster;
using pgtest::TestCluster;

namespace {

// A database of its own on the test cluster for one test, dropped afterwards.
class OwnDatabase {
public:
    OwnDatabase(const ConnectParams& cluster, const std::string& tag, const std::string& options = {})
        : cluster_(cluster), name_("dv_" + tag + "_" + std::to_string(::getpid())) {
        OnCluster(cluster_, "drop database if exists " + name_ + " with (force)");
        problem_ = OnCluster(cluster_, "create database " + name_ + " " + options);
    }
    ~OwnDatabase() { OnCluster(cluster_, "drop database if exists " + name_ + " with (force)"); }

    const std::string& Problem() const { return problem_; }
    // Sets a default of the database for the sessions that open it later.
    std::string Set(const std::string& setting, const std::string& value) {
        return OnCluster(cluster_, "alter database " + name_ + " set " + setting + " = '" + value + "'");
    }
    ConnectParams Params() const {
        ConnectParams params = cluster_;
        params.database = name_;
        return params;
    }

private:
    ConnectParams cluster_;
    std::string name_;
    std::string problem_;
};

std::unique_ptr<Connection> Open(const ConnectParams& params) {
    Result r;
    auto c = Connection::Open(params, r);
    EXPECT_TRUE(c) << r.message;
    return c;
}

Result Exec(Connection& c, const std::string& sql) {
    std::unique_ptr<Statement> s;
    Result r = c.Prepare(sql, s);
    if (r.IsError()) return r;
    return s->Execute();
}

// The first value of a query's first row as text, or the failure's message.
std::string First(Connection& c, const std::string& sql) {
    std::unique_ptr<Statement> s;
    Result r = c.Prepare(sql, s);
    if (!r.IsError()) r = s->Open(false);
    if (!r.IsError()) r = s->Fetch();
    if (r.IsError() || r.code != 0) return "failed: " + r.message;
    return std::string(s->GetText(0));
}

void Pause(int ms) { ::usleep(static_cast<useconds_t>(ms) * 1000); }

// Defaults an administrator may give a database or role, each of which would stop or mislead the program's work:
// a transaction that keeps reading the moment it began, a statement cut off after a time, a session ended while
// it has a transaction open or waits for the clerk.
TEST(ServerSettings, AnAdministratorsDefaultsDoNotChangeWhatTheProgramsSessionsDo) {
    const std::optional<ConnectParams> cluster = TestCluster();
    if (!cluster) GTEST_SKIP() << "PostgreSQL test cluster not running";

    struct Case {
        const char* setting;
        const char* value;
    };
    for (const Case& k : std::vector<Case>{{"default_transaction_isolation", "repeatable read"},
                                           {"default_transaction_isolation", "serializable"},
                                           {"statement_timeout", "100ms"},
                                           {"idle_in_transaction_session_timeout", "100ms"},
                                           {"idle_session_timeout", "100ms"}}) {
        SCOPED_TRACE(std::string(k.setting) + " = " + k.value);
        OwnDatabase db(*cluster, "settings");
        ASSERT_EQ(db.Problem(), "");
        {
            auto owner = Open(db.Params());
            ASSERT_TRUE(owner);
            ASSERT_FALSE(owner->ExecuteScript("create table Trips (Number varchar(20) primary key, Miles integer);"
                                              "insert into Trips values ('T1', 10)")
                             .IsError());
            ASSERT_FALSE(owner->Commit().IsError());
        }
        ASSERT_EQ(db.Set(k.setting, k.value), "");

        auto clerk = Open(db.Params()), other = Open(db.Params());
        ASSERT_TRUE(clerk && other);
        // A transaction of the clerk is open (a row written, another held as a trip sheet holds its trip) while
        // another clerk adds and changes trips and commits.
        ASSERT_EQ(Exec(*clerk, "insert into Trips values ('T2', 20)").code, 0);
        std::unique_ptr<Statement> held;
        ASSERT_FALSE(clerk->Prepare("select Miles from Trips where Number = 'T1'", held).IsError());
        ASSERT_EQ(held->Open(true).code, 0);
        ASSERT_EQ(held->Fetch().code, 0);
        held->Close();
        ASSERT_EQ(Exec(*other, "insert into Trips values ('T3', 30)").code, 0);
        ASSERT_FALSE(other->Commit().IsError());
        // The clerk's next read sees the other's trip, and the clerk works on for a while before saving.
        EXPECT_EQ(First(*clerk, "select count(*) from Trips"), "3");
        Pause(300);
        EXPECT_EQ(First(*clerk, "select sum(Miles) from Trips"), "60");
        ASSERT_EQ(Exec(*other, "update Trips set Miles = 31 where Number = 'T3'").code, 0);
        ASSERT_FALSE(other->Commit().IsError());
        std::unique_ptr<Statement> lock;
        Result locked = clerk->Prepare("select Miles from Trips where Number = 'T3'", lock);
        if (!locked.IsError()) locked = lock->Open(true);
        EXPECT_EQ(locked.code, 0) << locked.message << ": a row changed since the transaction began cannot be held";
        if (locked.code == 0) {
            EXPECT_EQ(lock->Fetch().code, 0);
            EXPECT_EQ(lock->GetInt(0), 31);
        }
        lock.reset();
        held.reset();
        // A long statement runs to its end.
        EXPECT_EQ(First(*clerk, "select count(*) from (select pg_sleep(0.3)) s"), "1");
        const Result saved = clerk->Commit();
        EXPECT_FALSE(saved.IsError()) << saved.message;
        EXPECT_FALSE(clerk->Lost());
        EXPECT_EQ(First(*other, "select string_agg(Number, ',' order by Number) from Trips"), "T1,T2,T3")
            << "the clerk's saved trip was lost";
        // A session idle between two steps of the clerk is still there.
        Pause(300);
        EXPECT_EQ(First(*clerk, "select count(*) from Trips"), "3");
    }
}

// A database of a single-byte encoding holds accented letters as they were typed, to the column's full width.
TEST(ServerSettings, ALatin1DatabaseKeepsAccentedTextsToTheColumnsWidth) {
    const std::optional<ConnectParams> cluster = TestCluster();
    if (!cluster) GTEST_SKIP() << "PostgreSQL test cluster not running";
    {
        OwnDatabase db(*cluster, "latin", "template template0 encoding 'LATIN1' lc_collate 'C' lc_ctype 'C'");
        ASSERT_EQ(db.Problem(), "");
        auto c = Open(db.Params());
        ASSERT_TRUE(c);
        ASSERT_FALSE(c->ExecuteScript("create table Units (Unit varchar(5) primary key)").IsError());
        std::unique_ptr<Statement> insert;
        ASSERT_FALSE(c->Prepare("insert into Units values (?)", insert).IsError());
        insert->BindText(0, "ÉÀÇÜñ");
        EXPECT_EQ(insert->Execute().code, 0);
        EXPECT_FALSE(c->Commit().IsError());
        EXPECT_EQ(First(*c, "select Unit || '/' || length(Unit) from Units"), "ÉÀÇÜñ/5");
    }
}

// A connection the server refuses is told by its cause, as the user can mend it: the password, the database's
// name, the role's rights, or the server's place. The password given is in no message.
TEST(ServerSettings, ARefusedConnectionNamesItsCauseAndNeverThePassword) {
    const std::optional<ConnectParams> cluster = TestCluster();
    if (!cluster) GTEST_SKIP() << "PostgreSQL test cluster not running";
    OwnDatabase db(*cluster, "refused");
    ASSERT_EQ(db.Problem(), "");
    const std::string tag = std::to_string(::getpid());
    const std::string clerk = "dv_clerk_" + tag, locked = "dv_locked_" + tag, password = "Pa55-" + tag;
    const std::string name = db.Params().database;
    for (const std::string& sql : {"create role " + clerk + " login password '" + password + "'",
                                   "create role " + locked + " nologin password '" + password + "'",
                                   "revoke all on database " + name + " from public"})
        ASSERT_EQ(OnCluster(*cluster, sql), "");

    struct Case {
        const char* what;
        std::string user, password, database, host, port;
        int code;
        const char* words;  // found in the message
    };
    const ConnectParams p = db.Params();
    const std::vector<Case> cases = {
        {"a wrong password", p.user, "not-" + password, name, p.host, p.port, code::kBadLogin,
         "password authentication failed"},
        {"an unknown role", "dv_nobody_" + tag, password, name, p.host, p.port, code::kBadLogin,
         "password authentication failed"},
        // Settings without a password where the server asks for one (libpq answers for the server).
        {"no password given", p.user, "", name, p.host, p.port, code::kBadLogin, "no password supplied"},
        {"an unknown database", p.user, p.password, "dv_missing_" + tag, p.host, p.port, code::kDatabaseNotFound,
         "does not exist"},
        {"a role without the right to connect", clerk, password, name, p.host, p.port, code::kNoPermission,
         "permission denied for database"},
        {"a role that may not log in", locked, password, name, p.host, p.port, code::kNoPermission,
         "not permitted to log in"},
        {"no server at the address", p.user, password, name, p.host, "1", code::kConnectionFailed,
         "Connection refused"},
    };
    // No password file of the account running the tests stands in for a password the settings leave out.
    ::setenv("PGPASSFILE", (std::filesystem::temp_directory_path() / ("no-pgpass-" + tag)).c_str(), 1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ConnectParams params = p;
        params.user = c.user;
        params.password = c.password;
        params.database = c.database;
        params.host = c.host;
        params.port = c.port;
        Result r;
        EXPECT_FALSE(Connection::Open(params, r));
        EXPECT_EQ(r.code, c.code) << r.message;
        EXPECT_NE(r.message.find(c.words), std::string::npos) << r.message;
        if (!c.password.empty()) {
            EXPECT_EQ(r.message.find(c.password), std::string::npos) << r.message;
        }
    }
    ::unsetenv("PGPASSFILE");
    // Once given the right, the clerk connects.
    ASSERT_EQ(OnCluster(*cluster, "grant connect on database " + name + " to " + clerk), "");
    ConnectParams params = p;
    params.user = clerk;
    params.password = password;
    Result r;
    EXPECT_TRUE(Connection::Open(params, r)) << r.message;
    for (const std::string& role : {clerk, locked}) {
        OnCluster(*cluster, "revoke all on database " + name + " from " + role);
        OnCluster(*cluster, "drop role " + role);
    }
}

// A server name may lead to several addresses (a name with an IPv6 address a firewall drops silently and an IPv4 one
// that answers): each address is given its 10 seconds and the next one is tried after it, as libpq does, and the
// refusal of the address that answers is still told by its code. Here the first address is a port whose queue is
// full, so that a connection to it is never answered.
TEST(ServerSettings, AnAddressThatNeverAnswersGivesWayToTheNext) {
    const std::optional<ConnectParams> cluster = TestCluster();
    if (!cluster) GTEST_SKIP() << "PostgreSQL test cluster not running";
    const int silent = ::socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(silent, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ASSERT_EQ(::bind(silent, reinterpret_cast<sockaddr*>(&address), length), 0);
    ASSERT_EQ(::listen(silent, 0), 0);
    ASSERT_EQ(::getsockname(silent, reinterpret_cast<sockaddr*>(&address), &length), 0);
    // Connections nobody accepts fill the queue; the system then lets later ones wait unanswered.
    std::vector<int> waiting;
    for (int i = 0; i < 3; ++i) {
        waiting.push_back(::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0));
        ::connect(waiting.back(), reinterpret_cast<sockaddr*>(&address), sizeof address);
    }
    ConnectParams params = *cluster;
    params.host = "127.0.0.1," + cluster->host;
    params.port = std::to_string(ntohs(address.sin_port)) + "," + cluster->port;
    params.password = "not-the-password";
    Result r;
    EXPECT_FALSE(Connection::Open(params, r));
    EXPECT_EQ(r.code, code::kBadLogin) << r.message;
    EXPECT_NE(r.message.find("password authentication failed"), std::string::npos) << r.message;
    EXPECT_EQ(r.message.find("28P01"), std::string::npos) << r.message;
    for (const int socket : waiting)
        ::close(socket);
    ::close(silent);
}

// A refused connection's message as libpq gives it with the server's code asked for, in the words of the server's
// language and the labels of this computer's: the cause is read from the code, and the clerk reads the message
// without the code and the server's source line.
TEST(ServerSettings, ARefusalIsReadByItsCodeInTheServersAndTheDesksLanguage) {
    const struct {
        const char* what;
        std::string verbose;
        const char* state;
        std::string shown;
        int code;
    } cases[] = {
        {"a French server's wrong password",
         "connection to server at \"db\", port 5432 failed: FATAL:  28P01: authentification par mot de passe "
         "échouée pour l'utilisateur  « clerk »\nLOCATION:  auth_failed, auth.c:334\n",
         "28P01",
         "connection to server at \"db\", port 5432 failed: FATAL:  authentification par mot de passe échouée pour "
         "l'utilisateur  « clerk »\n",
         code::kBadLogin},
        {"a French server and desk: no such database",
         "la connexion au serveur sur « db », port 5432 a échoué : FATAL:  3D000: la base de données « office » "
         "n'existe pas\nEMPLACEMENT : InitPostgres, postinit.c : 948\n",
         "3D000",
         "la connexion au serveur sur « db », port 5432 a échoué : FATAL:  la base de données « office » n'existe "
         "pas\n",
         code::kDatabaseNotFound},
        {"no right to connect, with a detail",
         "connection to server at \"db\", port 5432 failed: FATAL:  42501: droit refusé pour la base de données « "
         "office »\nDETAIL:  L'utilisateur n'a pas le droit CONNECT.\nLOCATION:  CheckMyDatabase, postinit.c:363\n",
         "42501",
         "connection to server at \"db\", port 5432 failed: FATAL:  droit refusé pour la base de données « office "
         "»\nDETAIL:  L'utilisateur n'a pas le droit CONNECT.\n",
         code::kNoPermission},
        {"a role that may not log in", "FATAL:  28000: le rôle « x » n'est pas autorisé à se connecter\n", "28000",
         "FATAL:  le rôle « x » n'est pas autorisé à se connecter\n", code::kNoPermission},
        {"an English server's unknown role, where no password is asked",
         "FATAL:  28000: role \"nobody\" does not exist\nLOCATION:  InitializeSessionUserId, miscinit.c:694\n", "28000",
         "FATAL:  role \"nobody\" does not exist\n", code::kBadLogin},
        {"a server starting up", "FATAL:  57P03: le système de bases de données se lance\n", "57P03",
         "FATAL:  le système de bases de données se lance\n", code::kConnectionFailed},
        {"no server answered (libpq's own words, no code)",
         "la connexion au serveur sur « db », port 1 a échoué : Connexion refusée\n\tLe serveur est-il actif ?\n", "",
         "la connexion au serveur sur « db », port 1 a échoué : Connexion refusée\n\tLe serveur est-il actif ?\n",
         code::kConnectionFailed},
        // sslmode "prefer" on a server with SSL: libpq tries again without it, and gives both answers.
        {"a wrong password refused over SSL and then without it",
         "connection to server at \"db\" (10.0.0.5), port 5432 failed: FATAL:  28P01: password authentication failed "
         "for user \"clerk\"\nLOCATION:  auth_failed, auth.c:334\nconnection to server at \"db\" (10.0.0.5), port "
         "5432 failed: FATAL:  28P01: password authentication failed for user \"clerk\"\nLOCATION:  auth_failed, "
         "auth.c:334\n",
         "28P01",
         "connection to server at \"db\" (10.0.0.5), port 5432 failed: FATAL:  password authentication failed for user "
         "\"clerk\"\nconnection to server at \"db\" (10.0.0.5), port 5432 failed: FATAL:  password authentication "
         "failed for user \"clerk\"\n",
         code::kBadLogin},
        {"a wrong password over SSL, then the access list without it",
         "connection to server at \"db\", port 5432 failed: FATAL:  28P01: password authentication failed for user "
         "\"clerk\"\nconnection to server at \"db\", port 5432 failed: FATAL:  28000: no pg_hba.conf entry for host "
         "\"10.0.0.9\", user \"clerk\", database \"fleet\", no encryption\n",
         "28P01",
         "connection to server at \"db\", port 5432 failed: FATAL:  password authentication failed for user "
         "\"clerk\"\nconnection to server at \"db\", port 5432 failed: FATAL:  no pg_hba.conf entry for host "
         "\"10.0.0.9\", user \"clerk\", database \"fleet\", no encryption\n",
         code::kBadLogin},
        // sslmode "allow" on an office that takes only SSL connections: the access list turns the first attempt
        // (without SSL) away, and the second finds the password wrong.
        {"the access list without SSL, then a wrong password over it",
         "connection to server at \"db\", port 5432 failed: FATAL:  28000: no pg_hba.conf entry for host "
         "\"10.0.0.9\", user \"clerk\", database \"fleet\", no encryption\nLOCATION:  ClientAuthentication, "
         "auth.c:540\nconnection to server at \"db\", port 5432 failed: FATAL:  28P01: password authentication "
         "failed for user \"clerk\"\nLOCATION:  auth_failed, auth.c:334\n",
         "28P01",
         "connection to server at \"db\", port 5432 failed: FATAL:  no pg_hba.conf entry for host \"10.0.0.9\", "
         "user \"clerk\", database \"fleet\", no encryption\nconnection to server at \"db\", port 5432 failed: "
         "FATAL:  password authentication failed for user \"clerk\"\n",
         code::kBadLogin},
        {"a French server's access list over SSL, then no such database without it",
         "FATAL:  28000: aucune entrée dans pg_hba.conf pour l'hôte « 10.0.0.9 », utilisateur « clerk », base de "
         "données « office », SSL actif\nFATAL:  3D000: la base de données « office » n'existe pas\n",
         "3D000",
         "FATAL:  aucune entrée dans pg_hba.conf pour l'hôte « 10.0.0.9 », utilisateur « clerk », base de données « "
         "office », SSL actif\nFATAL:  la base de données « office » n'existe pas\n",
         code::kDatabaseNotFound},
        {"the access list over SSL and again without it",
         "FATAL:  28000: no pg_hba.conf entry for host \"10.0.0.9\", user \"clerk\", database \"fleet\", SSL "
         "encryption\nFATAL:  28000: no pg_hba.conf entry for host \"10.0.0.9\", user \"clerk\", database "
         "\"fleet\", no encryption\n",
         "28000",
         "FATAL:  no pg_hba.conf entry for host \"10.0.0.9\", user \"clerk\", database \"fleet\", SSL "
         "encryption\nFATAL:  no pg_hba.conf entry for host \"10.0.0.9\", user \"clerk\", database \"fleet\", no "
         "encryption\n",
         code::kNoPermission},
        // An office whose logins go through its directory (LDAP) or certificates takes only SSL connections: one
        // of libpq's two attempts is turned away by the access list, the other gets to its login, whose refusal
        // (a wrong password, a certificate not the user's) is the cause, in either order.
        {"sslmode prefer: an LDAP login refused over SSL, then the access list without it",
         "connection to server at \"db\", port 5432 failed: FATAL:  28000: LDAP authentication failed for user "
         "\"clerk\"\nLOCATION:  auth_failed, auth.c:375\nconnection to server at \"db\", port 5432 failed: FATAL:  "
         "28000: no pg_hba.conf entry for host \"10.0.0.9\", user \"clerk\", database \"fleet\", no encryption\n"
         "LOCATION:  ClientAuthentication, auth.c:540\n",
         "28000",
         "connection to server at \"db\", port 5432 failed: FATAL:  LDAP authentication failed for user \"clerk\"\n"
         "connection to server at \"db\", port 5432 failed: FATAL:  no pg_hba.conf entry for host \"10.0.0.9\", "
         "user \"clerk\", database \"fleet\", no encryption\n",
         code::kBadLogin},
        {"sslmode allow: the access list without SSL, then a certificate refused over it",
         "FATAL:  28000: no pg_hba.conf entry for host \"10.0.0.9\", user \"clerk\", database \"fleet\", no "
         "encryption\nFATAL:  28000: certificate authentication failed for user \"clerk\"\n",
         "28000",
         "FATAL:  no pg_hba.conf entry for host \"10.0.0.9\", user \"clerk\", database \"fleet\", no encryption\n"
         "FATAL:  certificate authentication failed for user \"clerk\"\n",
         code::kBadLogin},
        {"a database named like a code", "FATAL:  3D000: database \"x:  ABCDE: y\" does not exist\n", "3D000",
         "FATAL:  database \"x:  ABCDE: y\" does not exist\n", code::kDatabaseNotFound},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const ConnectFailure failure = SplitConnectFailure(c.verbose);
        EXPECT_EQ(failure.sqlstate, c.state);
        EXPECT_EQ(failure.message, c.shown);
        EXPECT_EQ(PgConnectFailureCode(failure.sqlstate, failure.message), c.code);
    }
}

} // namespace
