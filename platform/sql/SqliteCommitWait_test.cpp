// A commit on a local database file that another program reads for longer than the momentary wait (a long report,
// a check of the whole file, a backup's copy): the commit fails, and fails whole, as a failed commit does on a
// server. The engine itself keeps such a transaction open, holding the lock that keeps every new reader out: the
// other program could read nothing more until this one's next commit, and that commit stored the work whose save
// had been told as failed. The other program is a forked process, forked while this process has no connection open.
#include "platform/sql/Engine.h"
#include "platform/sql/FaultInjection.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>

#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace platform::sql;

namespace {

Result Execute(Connection& c, const std::string& sql) {
    std::unique_ptr<Statement> s;
    Result r = c.Prepare(sql, s);
    return r.IsError() ? r : s->Execute();
}

std::optional<int64_t> Count(Connection& c, const std::string& sql) {
    std::unique_ptr<Statement> s;
    if (c.Prepare(sql, s).IsError() || s->Open(false).IsError() || s->Fetch().code != 0) return std::nullopt;
    return s->GetInt(0);
}

TEST(SqliteCommitWait, ACommitThatAnotherProgramsLongReadKeepsOutFailsWholeAndHoldsNothing) {
    char pattern[] = "/tmp/dervane-commitwait-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    const fs::path folder = pattern;
    ConnectParams params;
    params.file = (folder / "shared.db").string();
    params.createFile = true;
    {
        Result r;
        auto setup = Connection::Open(params, r);
        ASSERT_TRUE(setup) << r.message;
        ASSERT_FALSE(setup->ExecuteScript("create table T (K varchar(10) primary key)").IsError());
        ASSERT_EQ(Execute(*setup, "insert into T (K) values ('a')").code, 0);
        ASSERT_FALSE(setup->Commit().IsError());
    }
    params.createFile = false;
    const MomentaryLockWaitFor lockWait(300);  // inherited by the other program

    // The other program reads, and keeps its read until told; then it reads once more and says whether it could.
    int ready[2], go[2], answer[2];
    ASSERT_EQ(::pipe(ready), 0);
    ASSERT_EQ(::pipe(go), 0);
    ASSERT_EQ(::pipe(answer), 0);
    const pid_t other = ::fork();
    if (other == 0) {
        Result r;
        auto reader = Connection::Open(params, r);
        std::unique_ptr<Statement> read;
        const bool reading = reader && !reader->Prepare("select K from T", read).IsError() &&
                             !read->Open(false).IsError() && read->Fetch().code == 0;
        char byte = reading ? 'y' : 'n';
        if (::write(ready[1], &byte, 1) != 1 || ::read(go[0], &byte, 1) != 1) ::_exit(2);
        read.reset();
        byte = reader && Count(*reader, "select count(*) from T").has_value() ? 'y' : 'n';
        if (::write(answer[1], &byte, 1) != 1) ::_exit(2);
        ::_exit(0);
    }
    char byte = 0;
    ASSERT_EQ(::read(ready[0], &byte, 1), 1);
    ASSERT_EQ(byte, 'y') << "the other program could not read";

    Result r;
    auto writer = Connection::Open(params, r);
    ASSERT_TRUE(writer) << r.message;
    ASSERT_EQ(Execute(*writer, "insert into T (K) values ('b')").code, 0);
    const Result commit = writer->Commit();
    EXPECT_EQ(commit.code, code::kLocked) << commit.message;

    // The other program ends its read and starts another: nothing of this one's failed commit keeps it out.
    ASSERT_EQ(::write(go[1], "g", 1), 1);
    ASSERT_EQ(::read(answer[0], &byte, 1), 1);
    EXPECT_EQ(byte, 'y') << "the failed commit kept the other program from reading";
    int status = 0;
    ASSERT_EQ(::waitpid(other, &status, 0), other);

    // The next commit stores nothing of the save that was told as failed.
    ASSERT_EQ(Execute(*writer, "insert into T (K) values ('c')").code, 0);
    EXPECT_FALSE(writer->Commit().IsError());
    EXPECT_EQ(Count(*writer, "select count(*) from T where K = 'b'"), 0) << "the failed save was stored after all";
    EXPECT_EQ(Count(*writer, "select count(*) from T where K = 'c'"), 1);
    writer.reset();
    std::error_code ec;
    fs::remove_all(folder, ec);
}

}  // namespace
