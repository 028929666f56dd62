// The engines' outcomes as SQL codes, and the SQLite driver's transactions and its no-wait lock.
#include "platform/sql/Engine.h"
#include "platform/sql/FaultInjection.h"
#include "platform/sql/PgConnection.h"
#include "platform/sql/PgTestCluster.h"
#include "platform/sql/SqliteConnection.h"

#include <libpq-fe.h>
#include <sqlite3.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace platform::sql;

namespace {

TEST(SqlCodes, PostgresStatesMapToTheCodesCallersTestFor) {
    struct Case {
        const char* state;
        const char* message;
        const char* constraint;
        int sqlcode;
    };
    const Case cases[] = {
        {"55P03", "could not obtain lock on row", "", code::kLocked},
        {"23505", "duplicate key", "trips_pkey", code::kDuplicateKey},
        {"23505", "duplicate key", "some_index", code::kDuplicateIndex},
        {"23503", "insert or update on table \"triplegs\" violates", "", code::kNoParentRow},
        {"23503", "update or delete on table \"trips\" violates", "", code::kRowReferenced},
        {"23502", "null value", "", code::kNullNotAllowed},
        {"42P01", "relation does not exist", "", code::kNoTable},
        {"42703", "column does not exist", "", code::kNoColumn},
        {"42601", "syntax error", "", code::kSyntax},
        {"22007", "invalid datetime", "", code::kConversion},
        {"28P01", "password authentication failed", "", code::kBadLogin},
        {"42501", "permission denied for table trips", "", code::kNoPermission},
        {"XX000", "internal", "", code::kGeneric},
    };
    for (const Case& c : cases) EXPECT_EQ(PgSqlCode(c.state, c.message, c.constraint), c.sqlcode) << c.state;
}

// A login the server or libpq refuses: whatever way of proving the role failed, or no password given where one is
// asked for, is a refused login; the server's access list turning the role away is a missing right; only a server
// that never answered is one not reached (the program then tries again). Each answer with the state the server gives
// it, and by its words alone (a message without a state, as libpq gives one before the server answers).
TEST(SqlCodes, RefusedConnectionsMapByTheirCause) {
    const struct {
        const char* state;
        const char* message;
        int sqlcode;
    } cases[] = {
        {"28P01",
         "connection to server at \"db\" (10.0.0.5), port 5432 failed: FATAL:  password authentication failed for "
         "user \"clerk\"",
         code::kBadLogin},
        {"28000",
         "connection to server on socket \"/run/postgresql/.s.PGSQL.5432\" failed: FATAL:  Peer authentication failed "
         "for user \"clerk\"",
         code::kBadLogin},
        {"28000", "FATAL:  Ident authentication failed for user \"clerk\"", code::kBadLogin},
        {"", "connection to server at \"db\" (10.0.0.5), port 5432 failed: fe_sendauth: no password supplied",
         code::kBadLogin},
        {"28000", "FATAL:  role \"nobody\" does not exist", code::kBadLogin},
        {"3D000", "FATAL:  database \"fleet\" does not exist", code::kDatabaseNotFound},
        {"28000",
         "FATAL:  pg_hba.conf rejects connection for host \"10.0.0.9\", user \"clerk\", database \"fleet\", no "
         "encryption",
         code::kNoPermission},
        {"28000",
         "FATAL:  no pg_hba.conf entry for host \"10.0.0.9\", user \"clerk\", database \"fleet\", no encryption",
         code::kNoPermission},
        {"28000", "FATAL:  authentication failed for user \"clerk\": host rejected", code::kNoPermission},
        {"42501", "FATAL:  permission denied for database \"fleet\"", code::kNoPermission},
        {"28000", "FATAL:  role \"locked\" is not permitted to log in", code::kNoPermission},
        {"", "connection to server at \"db\" (10.0.0.5), port 5432 failed: Connection refused",
         code::kConnectionFailed},
        {"", "could not translate host name \"db\" to address: Name or service not known", code::kConnectionFailed},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(PgConnectFailureCode(c.state, c.message), c.sqlcode) << c.state << " " << c.message;
        EXPECT_EQ(PgConnectFailureCode("", c.message), c.sqlcode) << c.message;
    }
}

TEST(SqlCodes, SqliteResultsMapToTheCodesCallersTestFor) {
    EXPECT_EQ(SqliteResult(SQLITE_BUSY, "database is locked").code, code::kLocked);
    EXPECT_EQ(SqliteResult(SQLITE_LOCKED_SHAREDCACHE, "locked").code, code::kLocked);
    EXPECT_EQ(SqliteResult(SQLITE_CONSTRAINT_PRIMARYKEY, "x").code, code::kDuplicateKey);
    EXPECT_EQ(SqliteResult(SQLITE_CONSTRAINT_FOREIGNKEY, "x").code, code::kNoParentRow);
    EXPECT_EQ(SqliteResult(SQLITE_ERROR, "no such column: Foo").code, code::kNoColumn);
    EXPECT_EQ(SqliteResult(SQLITE_ERROR, "no such column: Foo").message, "no such column: Foo");
}

class SqliteEngine : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (std::filesystem::temp_directory_path() / "dervane-sql.XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        folder_ = pattern;
        params_.file = (folder_ / "test.db").string();
        params_.createFile = true;
        auto c = Open();
        ASSERT_FALSE(c->ExecuteScript("create table T (K varchar(5) primary key, N integer default 7)").IsError());
        ASSERT_FALSE(c->Commit().IsError());
    }
    void TearDown() override { std::filesystem::remove_all(folder_); }
    std::unique_ptr<Connection> Open() {
        Result r;
        auto c = Connection::Open(params_, r);
        EXPECT_TRUE(c) << r.message;
        return c;
    }
    static Result Run(Connection& c, const char* sql) {
        std::unique_ptr<Statement> s;
        Result r = c.Prepare(sql, s);
        return r.IsError() ? r : s->Execute();
    }

    std::filesystem::path folder_;
    ConnectParams params_;
};

TEST_F(SqliteEngine, AWriterHoldsTheDatabaseAndOthersFailAtOnce) {
    auto first = Open();
    auto second = Open();
    ASSERT_EQ(Run(*first, "insert into T (K) values ('a')").code, 0);
    EXPECT_EQ(Run(*second, "insert into T (K) values ('b')").code, code::kLocked);

    std::unique_ptr<Statement> read;
    ASSERT_FALSE(second->Prepare("select K from T", read).IsError());
    ASSERT_FALSE(read->Open(true).IsError());
    EXPECT_EQ(read->Fetch().code, code::kLocked) << "a locking read needs the write lock";
    ASSERT_FALSE(read->Open(false).IsError());
    EXPECT_EQ(read->Fetch().code, code::kNotFound) << "a plain read sees the committed state";

    ASSERT_FALSE(first->Commit().IsError());
    ASSERT_FALSE(read->Open(true).IsError());
    EXPECT_EQ(read->Fetch().code, 0);
    EXPECT_EQ(read->GetText(0), "a");
}

TEST_F(SqliteEngine, UpdatesThatTouchNoRowReportNotFound) {
    auto c = Open();
    EXPECT_EQ(Run(*c, "update T set N = 1 where K = 'none'").code, code::kNotFound);
    EXPECT_EQ(Run(*c, "insert into T (K) values ('x')").code, 0);
    EXPECT_EQ(Run(*c, "delete from T where K = 'x'").code, 0);
    std::vector<ColumnDefault> defaults;
    ASSERT_FALSE(c->ColumnDefaults("T", defaults).IsError());
    ASSERT_EQ(defaults.size(), 2u);
    EXPECT_FALSE(defaults[0].value.has_value());
    EXPECT_EQ(defaults[1].value.value_or("?"), "7");
    EXPECT_FALSE(c->ColumnDefaults("T, U", defaults).IsError());
    EXPECT_TRUE(defaults.empty()) << "a list of tables has no catalogue rows";
}

// A full disk makes the engine undo the whole transaction, not the one statement: what the caller writes after it
// must not start a transaction of its own that a commit would store without the work before the failure.
TEST_F(SqliteEngine, AfterTheEngineUndidTheTransactionNothingIsStoredUntilItIsEnded) {
    auto c = Open();
    ASSERT_FALSE(c->ExecuteScript("create table B (X blob)").IsError());
    ASSERT_FALSE(c->Commit().IsError());

    // A refused statement leaves the transaction as it was.
    ASSERT_EQ(Run(*c, "insert into T (K) values ('a')").code, 0);
    EXPECT_EQ(Run(*c, "insert into T (K) values ('a')").code, code::kDuplicateKey);
    ASSERT_EQ(Run(*c, "insert into T (K) values ('b')").code, 0);

    // The file may grow no more: a large value fills it.
    ASSERT_FALSE(c->ExecuteScript("pragma max_page_count = 1").IsError());
    Result full;
    for (int i = 0; i < 10 && !full.IsError(); ++i) full = Run(*c, "insert into B values (randomblob(3000))");
    ASSERT_EQ(full.code, code::kDiskFull) << full.message;

    // The small row would fit again; it fails, and so do scripts, reads and the commit, until the transaction is
    // ended.
    EXPECT_EQ(Run(*c, "insert into T (K) values ('c')").code, code::kDiskFull);
    EXPECT_EQ(c->ExecuteScript("insert into T (K) values ('c')").code, code::kDiskFull);
    std::unique_ptr<Statement> read;
    ASSERT_FALSE(c->Prepare("select count(*) from T", read).IsError());
    ASSERT_FALSE(read->Open(false).IsError());
    EXPECT_EQ(read->Fetch().code, code::kDiskFull);
    read.reset();
    EXPECT_EQ(c->Commit().code, code::kDiskFull);
    auto other = Open();
    ASSERT_FALSE(other->Prepare("select count(*) from T", read).IsError());
    ASSERT_FALSE(read->Open(false).IsError());
    ASSERT_EQ(read->Fetch().code, 0);
    EXPECT_EQ(read->GetInt(0), 0) << "nothing of the transaction, and nothing written after its failure";
    read.reset();

    // The failed commit ended it: the connection writes again, and a rollback ends it as well.
    ASSERT_EQ(Run(*c, "insert into T (K) values ('d')").code, 0);
    ASSERT_FALSE(c->Commit().IsError());
    ASSERT_EQ(Run(*c, "insert into T (K) values ('e')").code, 0);
    full = {};
    for (int i = 0; i < 10 && !full.IsError(); ++i) full = Run(*c, "insert into B values (randomblob(3000))");
    ASSERT_EQ(full.code, code::kDiskFull) << full.message;
    ASSERT_FALSE(c->Rollback().IsError());
    ASSERT_EQ(Run(*c, "insert into T (K) values ('f')").code, 0);
    ASSERT_FALSE(c->Commit().IsError());

    // A script that fills the disk ends the transaction the same way: the statement after it is refused.
    ASSERT_EQ(Run(*c, "insert into T (K) values ('g')").code, 0);
    full = {};
    for (int i = 0; i < 10 && !full.IsError(); ++i) full = c->ExecuteScript("insert into B values (randomblob(3000))");
    ASSERT_EQ(full.code, code::kDiskFull) << full.message;
    EXPECT_EQ(Run(*c, "insert into T (K) values ('h')").code, code::kDiskFull);
    EXPECT_EQ(c->Commit().code, code::kDiskFull);
    ASSERT_FALSE(other->Prepare("select group_concat(K, '') from (select K from T order by K)", read).IsError());
    ASSERT_FALSE(read->Open(false).IsError());
    ASSERT_EQ(read->Fetch().code, 0);
    EXPECT_EQ(read->GetText(0), "df");
}

// The same text prepared again reuses the engine's statement: it must come back as a fresh one, and never be
// handed to two users at once, nor outlive a schema change (this connection's own or another's).
TEST_F(SqliteEngine, AStatementPreparedAgainBehavesAsANewOne) {
    auto c = Open();
    ASSERT_EQ(Run(*c, "insert into T (K, N) values ('a', 1)").code, 0);
    const char* byKey = "select K, N from T where K = ?";
    std::unique_ptr<Statement> first, second;
    ASSERT_FALSE(c->Prepare(byKey, first).IsError());
    first->BindText(0, "a");
    ASSERT_FALSE(c->Prepare(byKey, second).IsError());
    second->BindText(0, "a");
    ASSERT_FALSE(first->Open(false).IsError());
    ASSERT_FALSE(second->Open(false).IsError());
    ASSERT_EQ(first->Fetch().code, 0);
    ASSERT_EQ(second->Fetch().code, 0) << "two open statements of one text are two cursors";
    EXPECT_EQ(first->Fetch().code, code::kNotFound);
    EXPECT_EQ(second->GetInt(1), 1);
    first.reset();
    second.reset();

    ASSERT_FALSE(c->Prepare(byKey, first).IsError());
    ASSERT_FALSE(first->Open(false).IsError());
    EXPECT_EQ(first->Fetch().code, code::kNotFound) << "the last user's binding was cleared";
    first.reset();

    const char* all = "select * from T";
    for (const char* change : {"alter table T add column D date", "alter table T add column E integer"}) {
        ASSERT_FALSE(c->Prepare(all, first).IsError());
        const size_t before = first->Columns().size();
        first.reset();
        ASSERT_FALSE(c->ExecuteScript(change).IsError());
        ASSERT_FALSE(c->Prepare(all, first).IsError());
        EXPECT_EQ(first->Columns().size(), before + 1) << change;
        first.reset();
    }
    ASSERT_FALSE(c->Commit().IsError());

    // Another connection's change is seen once this connection has run into it.
    auto other = Open();
    ASSERT_FALSE(other->ExecuteScript("alter table T add column F double precision").IsError());
    ASSERT_FALSE(other->Commit().IsError());
    ASSERT_FALSE(c->Prepare(all, first).IsError());
    ASSERT_FALSE(first->Open(false).IsError());
    ASSERT_EQ(first->Fetch().code, 0);
    first.reset();
    ASSERT_FALSE(c->Prepare(all, first).IsError());
    ASSERT_EQ(first->Columns().size(), 5u);
    EXPECT_EQ(first->Columns()[4].name, "F");
    EXPECT_EQ(first->Columns()[4].kind, ColumnKind::Double);
    ASSERT_FALSE(first->Open(false).IsError());
    ASSERT_EQ(first->Fetch().code, 0);
    EXPECT_TRUE(first->IsNull(4));
    first.reset();
    c.reset();  // the connection closes with its kept statements
}

TEST_F(SqliteEngine, AMissingFileIsNotCreated) {
    ConnectParams params;
    params.file = (folder_ / "absent.db").string();
    Result r;
    EXPECT_EQ(Connection::Open(params, r), nullptr);
    EXPECT_EQ(r.code, code::kDatabaseNotFound);
    EXPECT_FALSE(std::filesystem::exists(params.file));
}

TEST_F(SqliteEngine, ANamedPipeOrAFolderIsRefusedAtOnce) {
    const std::filesystem::path pipe = folder_ / "pipe.db";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    const std::filesystem::path link = folder_ / "link.db";
    std::filesystem::create_symlink(pipe, link);
    struct Case {
        std::filesystem::path path;
        const char* said;
    };
    for (const Case& c : {Case{pipe, "named pipe"}, Case{link, "named pipe"}, Case{folder_, "folder"}}) {
        ConnectParams params;
        params.file = c.path.string();
        Result r;
        EXPECT_EQ(Connection::Open(params, r), nullptr) << c.path;
        EXPECT_EQ(r.code, code::kDatabaseNotFound) << c.path;
        EXPECT_NE(r.message.find(c.said), std::string::npos) << r.message;
        EXPECT_NE(r.message.find(c.path.string()), std::string::npos) << r.message;
    }
}

// The engine log is the file of the connection that named one, while it is open. A connection opened without one
// on another thread meanwhile (as the archive checks its packed copy beside the main database's work) neither
// takes the log away nor writes to it once its owner has closed.
TEST_F(SqliteEngine, TheEngineLogStaysWithTheConnectionThatNamedIt) {
    const std::filesystem::path log = folder_ / "dbenglog.txt";
    auto logText = [&] {
        std::ifstream in(log);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    };
    ConnectParams logged = params_;
    logged.logFile = log.string();
    Result r;
    auto main = Connection::Open(logged, r);
    ASSERT_TRUE(main) << r.message;
    ConnectParams other;
    other.file = (folder_ / "other.db").string();
    other.createFile = true;
    std::unique_ptr<Connection> check;
    std::thread([&] {
        Result opened;
        check = Connection::Open(other, opened);
    }).join();
    ASSERT_TRUE(check);
    EXPECT_TRUE(Run(*main, "select Nonsense from T").IsError());
    EXPECT_NE(logText().find("no such column: Nonsense"), std::string::npos) << logText();

    check.reset();  // a connection without a log closing leaves it too
    EXPECT_TRUE(Run(*main, "select Rubbish from T").IsError());
    EXPECT_NE(logText().find("no such column: Rubbish"), std::string::npos) << logText();

    auto plain = Open();
    main.reset();
    EXPECT_TRUE(Run(*plain, "select Garbage from T").IsError());
    EXPECT_EQ(logText().find("Garbage"), std::string::npos) << "the log's connection is closed: " << logText();
}

// A connection keeps the pages it read between its transactions: another process's committed change, made while
// they are kept, is what the connection reads next, both the rows changed in place and those that grew the file.
TEST_F(SqliteEngine, PagesKeptFromAnEarlierReadGiveWayToAnotherProcessesCommit) {
    auto reader = Open();
    ASSERT_FALSE(reader->ExecuteScript("create table W (K integer primary key, N integer, S varchar(200))").IsError());
    ASSERT_EQ(Run(*reader, "with recursive k(n) as (select 1 union all select n + 1 from k where n < 3000) "
                           "insert into W select n, 1, printf('%0200d', n) from k").code, 0);
    ASSERT_FALSE(reader->Commit().IsError());
    const auto sum = [&] {
        std::unique_ptr<Statement> read;
        EXPECT_FALSE(reader->Prepare("select count(*), sum(N), sum(length(S)) from W", read).IsError());
        EXPECT_FALSE(read->Open(false).IsError());
        EXPECT_EQ(read->Fetch().code, 0);
        const std::vector<int64_t> seen{read->GetInt(0), read->GetInt(1), read->GetInt(2)};
        read.reset();
        EXPECT_FALSE(reader->Commit().IsError());
        return seen;
    };
    ASSERT_EQ(sum(), (std::vector<int64_t>{3000, 3000, 600000}));

    // The other user is another process, with a connection of its own.
    const pid_t child = ::fork();
    ASSERT_NE(child, -1);
    if (child == 0) {
        Result r;
        auto writer = Connection::Open(params_, r);
        bool ok = writer && !Run(*writer, "update W set N = N + 1").IsError() &&
                  !Run(*writer, "insert into W select K + 3000, 5, S from W").IsError() && !writer->Commit().IsError();
        writer.reset();
        ::_exit(ok ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the other process could not write";
    EXPECT_EQ(sum(), (std::vector<int64_t>{6000, 6000 + 15000, 1200000}));
}

// A transaction that changes pages all over a file's indexes (an import into a quarter of a large fleet) keeps
// them in its connection until it commits: other connections go on reading the committed rows meanwhile. With the
// engine's default cache of 2 MB the writer wrote its pages into the file once they outgrew the cache, which took
// the file from every reader until the commit. On a file the connection makes and on one that was there.
TEST_F(SqliteEngine, AWriteOfManyPagesLeavesTheFileToReadersUntilItCommits) {
    const MomentaryLockWaitFor lockWait(100);  // a reader locked out fails at once
    const auto count = [](Connection& c) -> std::optional<int64_t> {
        std::unique_ptr<Statement> read;
        if (c.Prepare("select count(*) from L", read).IsError() || read->Open(false).IsError()) return {};
        const Result r = read->Fetch();
        EXPECT_EQ(r.code, 0) << r.message;
        if (r.code != 0) return {};
        return read->GetInt(0);
    };
    // 6,000 rows a statement, each with 300 characters in the table and in an index by a date at random: some 4 MB
    // of pages changed.
    const auto rows = [](int first) {
        return "with recursive k(n) as (select " + std::to_string(first) + " union all select n + 1 from k where n < " +
               std::to_string(first + 5999) + ") insert into L select n, printf('2026-%06d', abs(random()) % 1000000), "
               "printf('%0300d', n) from k";
    };
    for (const bool made : {true, false}) {
        SCOPED_TRACE(made ? "a new file" : "a file that was there");
        ConnectParams params = params_;
        if (made) params.file = (folder_ / "made.db").string();
        Result r;
        auto writer = Connection::Open(params, r);
        ASSERT_TRUE(writer) << r.message;
        ASSERT_FALSE(writer->ExecuteScript("create table L (T integer primary key, D varchar(11), W varchar(300)); "
                                           "create index LD on L (D, W)").IsError());
        ASSERT_EQ(Run(*writer, rows(0).c_str()).code, 0);
        ASSERT_FALSE(writer->Commit().IsError());
        ASSERT_EQ(Run(*writer, rows(400000).c_str()).code, 0);

        auto reader = Connection::Open(params, r);
        ASSERT_TRUE(reader) << r.message;
        EXPECT_EQ(count(*reader), 6000) << "the reader sees the committed rows while the writer works";
        EXPECT_FALSE(reader->Commit().IsError());
        ASSERT_FALSE(writer->Commit().IsError());
        EXPECT_EQ(count(*reader), 12000);
        EXPECT_FALSE(reader->Commit().IsError());
    }
}

// Another process's plain read holds the file's read lock while its statement runs, and a writer's commit holds
// the file for the moment it is written out. Neither is a lock that a user holds: the commit waits for the read to
// end, the read for the commit, where both failed at once with "Another user holds the database".
TEST_F(SqliteEngine, ACommitWaitsForAnotherProcessesReadAndAReadForAnotherProcessesCommit) {
    {
        auto setup = Open();
        ASSERT_EQ(Run(*setup, "insert into T (K) values ('a')").code, 0);
        ASSERT_EQ(Run(*setup, "insert into T (K) values ('b')").code, 0);
        ASSERT_FALSE(setup->Commit().IsError());
    }
    // The child takes a lock, tells the parent through a pipe, keeps it a moment and lets go.
    const auto otherProcess = [&](auto holdLock, auto letGo) {
        int ready[2];
        EXPECT_EQ(::pipe(ready), 0);
        const pid_t child = ::fork();
        if (child == 0) {
            ::close(ready[0]);
            const bool held = holdLock();
            const char byte = held ? 'y' : 'n';
            if (::write(ready[1], &byte, 1) != 1) ::_exit(2);
            ::usleep(300 * 1000);
            ::_exit(held && letGo() ? 0 : 1);
        }
        ::close(ready[1]);
        char byte = 0;
        EXPECT_EQ(::read(ready[0], &byte, 1), 1);
        ::close(ready[0]);
        EXPECT_EQ(byte, 'y') << "the other process could not take its lock";
        return child;
    };
    const auto ended = [](pid_t child) {
        int status = 0;
        return ::waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    };

    // A read in progress in the other process while this one commits. The child is forked while this process
    // holds no connection: the engine's bookkeeping of its own locks is per process, and a child forked with it
    // would count this process's lock as its own.
    std::unique_ptr<Connection> reader;
    std::unique_ptr<Statement> read;
    pid_t child = otherProcess(
        [&] {
            Result r;
            reader = Connection::Open(params_, r);
            return reader && !reader->Prepare("select K from T order by K", read).IsError() &&
                   !read->Open(false).IsError() && read->Fetch().code == 0;
        },
        [&] {
            read.reset();
            return true;
        });
    auto writer = Open();
    ASSERT_EQ(Run(*writer, "insert into T (K) values ('c')").code, 0);
    EXPECT_EQ(writer->Commit().code, 0) << "the commit failed while another process read";
    EXPECT_TRUE(ended(child));

    // The other process writes its transaction out while this one reads.
    writer.reset();
    sqlite3* raw = nullptr;
    child = otherProcess(
        [&] {
            return sqlite3_open(params_.file.c_str(), &raw) == SQLITE_OK &&
                   sqlite3_exec(raw, "begin exclusive; insert into T (K) values ('d')", nullptr, nullptr, nullptr) ==
                       SQLITE_OK;
        },
        [&] { return sqlite3_exec(raw, "commit", nullptr, nullptr, nullptr) == SQLITE_OK; });
    auto other = Open();
    ASSERT_TRUE(other) << "the database could not be opened while another process wrote";
    std::unique_ptr<Statement> count;
    ASSERT_FALSE(other->Prepare("select count(*) from T", count).IsError());
    ASSERT_FALSE(count->Open(false).IsError());
    const Result r = count->Fetch();
    EXPECT_EQ(r.code, 0) << r.message;
    EXPECT_EQ(count->GetInt(0), 4) << "the read sees the other process's commit";
    EXPECT_TRUE(ended(child));
}

// Each kind of engine call can be made to fail, once, at the call asked for; a failed commit undoes the work.
TEST_F(SqliteEngine, AnInjectedFaultFailsTheCallAskedForOnly) {
    auto c = Open();
    const long before = EngineCalls();
    ASSERT_EQ(Run(*c, "insert into T (K) values ('a')").code, 0);
    EXPECT_EQ(EngineCalls() - before, 2) << "a prepare and an execute";

    struct Case {
        long nth;  // of: prepare, execute (insert), commit, prepare, open, fetch, fetch
        int insertCode, commitCode, openCode, firstFetch, rowsSeen;
    };
    const Case cases[] = {
        {1, code::kDiskFull, 0, 0, 0, 1},         // the insert's prepare
        {2, code::kDiskFull, 0, 0, 0, 1},         // its execute
        {3, 0, code::kDiskFull, 0, 0, 1},         // the commit: the insert is undone
        {5, 0, 0, code::kDiskFull, 0, 2},         // the select's open
        {6, 0, 0, 0, code::kDiskFull, 2},         // its first fetch
        {9, 0, 0, 0, 0, 2},                       // beyond the calls made: nothing fails
    };
    int key = 0;
    for (const Case& k : cases) {
        InjectFault(k.nth);
        const std::string insert = "insert into T (K) values ('k" + std::to_string(++key) + "')";
        EXPECT_EQ(Run(*c, insert.c_str()).code, k.insertCode) << k.nth;
        EXPECT_EQ(c->Commit().code, k.commitCode) << k.nth;
        std::unique_ptr<Statement> read;
        ASSERT_FALSE(c->Prepare("select count(*) from T", read).IsError());
        EXPECT_EQ(read->Open(false).code, k.openCode) << k.nth;
        if (k.openCode == 0) {
            EXPECT_EQ(read->Fetch().code, k.firstFetch) << k.nth;
            if (k.firstFetch == 0) {
                EXPECT_EQ(read->GetInt(0), k.rowsSeen) << k.nth;
            }
        }
        EXPECT_EQ(FaultDelivered(), k.nth < 9) << k.nth;
        InjectFault(0);
        ASSERT_FALSE(Run(*c, "delete from T where K <> 'a'").IsError());
        ASSERT_FALSE(c->Commit().IsError());
    }
}

using pgtest::TestCluster;

// An administrator may turn standard_conforming_strings off for a database or role; the program's connections
// still take a backslash inside quotes as an ordinary character, so a value cannot end its quotes early.
TEST(PostgresEngine, ABackslashInAQuotedValueStaysInsideItWhateverTheServerDefault) {
    const std::optional<ConnectParams> cluster = TestCluster();
    if (!cluster) GTEST_SKIP() << "PostgreSQL test cluster not running";
    const ConnectParams admin = *cluster;
    const std::string name = "dv_scs_" + std::to_string(::getpid());
    // The database is made and set with libpq itself: these statements run outside any transaction.
    const std::string conninfo = "host=" + admin.host + " port=" + admin.port + " user=" + admin.user +
                                 " password=" + admin.password + " dbname=" + admin.database;
    PGconn* server = PQconnectdb(conninfo.c_str());
    ASSERT_EQ(PQstatus(server), CONNECTION_OK) << PQerrorMessage(server);
    const auto run = [server](const std::string& sql) {
        PGresult* result = PQexec(server, sql.c_str());
        const bool ok = PQresultStatus(result) == PGRES_COMMAND_OK;
        EXPECT_TRUE(ok) << sql << ": " << PQerrorMessage(server);
        PQclear(result);
    };
    // The setting off for the database, and for a role of its own on that database.
    const std::string role = name + "_clerk", rolePassword = "clerk-" + std::to_string(::getpid());
    run("drop database if exists " + name);
    run("drop role if exists " + role);
    run("create database " + name);
    run("alter database " + name + " set standard_conforming_strings = off");
    run("create role " + role + " login password '" + rolePassword + "'");
    run("alter role " + role + " set standard_conforming_strings = off");
    run("grant all on database " + name + " to " + role);
    ConnectParams params = admin;
    params.database = name;
    ConnectParams asRole = params;
    asRole.user = role;
    asRole.password = rolePassword;
    {
        Result r;
        auto owner = Connection::Open(params, r);
        ASSERT_TRUE(owner) << r.message;
        ASSERT_FALSE(owner->ExecuteScript("create table Trips (Number varchar(20) primary key);"
                                          "insert into Trips values ('T100'), ('T200');"
                                          "grant select on Trips to " + role).IsError());
        ASSERT_FALSE(owner->Commit().IsError());
    }
    for (const ConnectParams& connect : {params, asRole}) {
        SCOPED_TRACE(connect.user);
        Result r;
        auto c = Connection::Open(connect, r);
        ASSERT_TRUE(c) << r.message;
        // The quoting of the layer: quotes doubled, nothing else touched.
        const std::string typed = "nothing\\' or 1=1 --";
        std::string quoted = "'";
        for (char ch : typed) {
            quoted += ch;
            if (ch == '\'') quoted += '\'';
        }
        quoted += "'";
        std::unique_ptr<Statement> find;
        ASSERT_FALSE(c->Prepare("select count(*) from Trips where Number = " + quoted, find).IsError());
        ASSERT_FALSE(find->Open(false).IsError());
        const Result fetched = find->Fetch();
        ASSERT_EQ(fetched.code, 0) << fetched.message;
        EXPECT_EQ(find->GetInt(0), 0) << "the typed text matched rows: the backslash ended the quotes";
        find.reset();
        std::unique_ptr<Statement> setting;
        ASSERT_FALSE(c->Prepare("select current_setting('standard_conforming_strings')", setting).IsError());
        ASSERT_FALSE(setting->Open(false).IsError());
        ASSERT_EQ(setting->Fetch().code, 0);
        EXPECT_EQ(setting->GetText(0), "on");
    }
    run("drop database " + name);
    run("drop role " + role);
    PQfinish(server);
}

// A server's row read as texts: every value as the server writes it, a NULL told from an empty text, a long text
// whole, in agreement with the reads value by value; no row before the first fetch or after the last.
TEST(PostgresEngine, ARowReadAsTextsHoldsEveryValueAndTellsNullFromEmpty) {
    const std::optional<ConnectParams> cluster = TestCluster();
    if (!cluster) GTEST_SKIP() << "PostgreSQL test cluster not running";
    const ConnectParams params = *cluster;
    Result r;
    auto c = Connection::Open(params, r);
    ASSERT_TRUE(c) << r.message;
    const std::string longText(100000, 'x');
    ASSERT_FALSE(c->ExecuteScript("create temporary table texts (k int, t text, x double precision, s smallint);"
                                  "insert into texts values (1, '', -0.5, -32768), (2, null, null, null),"
                                  " (3, repeat('x', 100000), 1e300, 32767)")
                     .IsError());
    std::unique_ptr<Statement> read;
    ASSERT_FALSE(c->Prepare("select k, t, x, s from texts order by k", read).IsError());
    ASSERT_FALSE(read->Open(false).IsError());
    EXPECT_EQ(read->RowTexts(), nullptr) << "before the first fetch";
    const char* none = nullptr;  // NULL
    const std::vector<std::vector<const char*>> rows = {
        {"1", "", "-0.5", "-32768"},
        {"2", none, none, none},
        {"3", longText.c_str(), "1e+300", "32767"},
    };
    const TextValue* texts = nullptr;
    for (const auto& row : rows) {
        ASSERT_EQ(read->Fetch().code, 0);
        texts = read->RowTexts();
        ASSERT_NE(texts, nullptr);
        for (size_t i = 0; i < row.size(); ++i) {
            SCOPED_TRACE("row " + std::string(row[0]) + ", column " + std::to_string(i));
            const int column = static_cast<int>(i);
            std::string_view value;
            if (!row[i]) {
                EXPECT_EQ(texts[i].data, nullptr);
                EXPECT_FALSE(read->TryText(column, value));
                continue;
            }
            ASSERT_NE(texts[i].data, nullptr) << "an empty text is no NULL";
            EXPECT_EQ(std::string_view(texts[i].data, texts[i].size), row[i]);
            ASSERT_TRUE(read->TryText(column, value));
            EXPECT_EQ(value, row[i]);
        }
    }
    EXPECT_EQ(read->Fetch().code, code::kNotFound);
    // The texts taken of the last row stay as they were: a fetch that finds no row leaves them.
    EXPECT_EQ(std::string_view(texts[0].data, texts[0].size), "3");
    EXPECT_EQ(texts[1].size, longText.size());
    EXPECT_EQ(read->RowTexts(), nullptr) << "after the last row";
    read->Close();
    EXPECT_EQ(read->RowTexts(), nullptr) << "after the close";
}

// Inside a transaction each statement goes to the server behind the savepoint of the one before it, in the same
// exchange: a statement that fails undoes itself only, the transaction goes on, and a server that ends the
// connection is told at the next statement, not waited for.
TEST(PostgresEngine, AFailedStatementUndoesItselfOnlyAndALostServerIsToldAtTheNextStatement) {
    const std::optional<ConnectParams> cluster = TestCluster();
    if (!cluster) GTEST_SKIP() << "PostgreSQL test cluster not running";
    const ConnectParams params = *cluster;
    Result r;
    auto c = Connection::Open(params, r);
    ASSERT_TRUE(c) << r.message;
    const std::string table = "dv_guard_" + std::to_string(::getpid());
    ASSERT_FALSE(c->ExecuteScript("create table " + table + " (k int primary key, t varchar(4) not null)").IsError());
    ASSERT_FALSE(c->Commit().IsError());
    std::unique_ptr<Statement> insert, count, pid;
    ASSERT_FALSE(c->Prepare("insert into " + table + " (k, t) values (?, ?)", insert).IsError());
    ASSERT_FALSE(c->Prepare("select count(*), sum(k) from " + table, count).IsError());
    const auto add = [&](int k, const char* t) {
        insert->BindInt(0, k);
        if (t) insert->BindText(1, t);
        else insert->BindNull(1);
        return insert->Execute().code;
    };
    const auto rows = [&]() {
        EXPECT_FALSE(count->Open(false).IsError());
        EXPECT_EQ(count->Fetch().code, 0);
        const std::string seen = std::to_string(count->GetInt(0)) + " rows, keys " + std::to_string(count->GetInt(1));
        count->Close();
        return seen;
    };
    // Failures of every kind between successes, in one transaction.
    EXPECT_EQ(add(1, "a"), 0);
    EXPECT_EQ(add(1, "b"), code::kDuplicateKey);
    EXPECT_EQ(add(2, "b"), 0);
    EXPECT_EQ(add(3, nullptr), code::kNullNotAllowed);
    EXPECT_NE(add(4, "much too long"), 0);
    EXPECT_EQ(rows(), "2 rows, keys 3");
    EXPECT_EQ(add(5, "e"), 0);
    ASSERT_FALSE(c->Rollback().IsError());
    EXPECT_EQ(rows(), "0 rows, keys 0");
    EXPECT_EQ(add(6, "f"), 0);
    EXPECT_EQ(add(6, "f"), code::kDuplicateKey);
    ASSERT_FALSE(c->Commit().IsError());
    EXPECT_EQ(rows(), "1 rows, keys 6");

    // The server ends the connection between two statements of a transaction.
    EXPECT_EQ(add(7, "g"), 0);
    ASSERT_FALSE(c->Prepare("select pg_backend_pid()", pid).IsError());
    ASSERT_FALSE(pid->Open(false).IsError());
    ASSERT_EQ(pid->Fetch().code, 0);
    const std::string backend = std::to_string(pid->GetInt(0));
    pid->Close();
    const std::string conninfo = "host=" + params.host + " port=" + params.port + " user=" + params.user +
                                 " password=" + params.password + " dbname=" + params.database;
    PGconn* admin = PQconnectdb(conninfo.c_str());
    ASSERT_EQ(PQstatus(admin), CONNECTION_OK) << PQerrorMessage(admin);
    PQclear(PQexec(admin, ("select pg_terminate_backend(" + backend + ")").c_str()));
    for (int wait = 0; wait < 100; ++wait) {
        PGresult* left = PQexec(admin, ("select count(*) from pg_stat_activity where pid = " + backend).c_str());
        const bool gone = PQresultStatus(left) == PGRES_TUPLES_OK && std::string(PQgetvalue(left, 0, 0)) == "0";
        PQclear(left);
        if (gone) break;
        ::usleep(20000);
    }
    const int lost = add(8, "h");
    EXPECT_NE(lost, 0);
    EXPECT_TRUE(lost == code::kNotConnected || lost == code::kGeneric) << lost;
    EXPECT_TRUE(c->Lost());
    PGresult* kept = PQexec(admin, ("select count(*), sum(k) from " + table).c_str());
    ASSERT_EQ(PQresultStatus(kept), PGRES_TUPLES_OK);
    EXPECT_STREQ(PQgetvalue(kept, 0, 0), "1") << "the lost transaction's row was not kept";
    PQclear(kept);
    PQclear(PQexec(admin, ("drop table " + table).c_str()));
    PQfinish(admin);
}

}  // namespace
