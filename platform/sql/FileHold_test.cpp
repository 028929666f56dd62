// The holds on a local database file between programs: every connection shares the file, work that must have it
// alone is refused while another process has it open and turns away a process opening it meanwhile, the program's
// own connections never stand in its way, and a process that dies leaves nothing held. The other program is a
// forked process; each is forked while this process has no connection open, as the engine's own locks are per
// process.
#include "platform/sql/FileHold.h"

#include "platform/sql/FaultInjection.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>

#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace platform::sql;

namespace {

class FileHoldTest : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/dervane-filehold-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        folder_ = pattern;
        params_.engine = EngineKind::SQLite;
        params_.file = (folder_ / "shared.db").string();
        params_.createFile = true;
        Result r;
        auto c = Connection::Open(params_, r);
        ASSERT_TRUE(c) << r.message;
        ASSERT_FALSE(c->ExecuteScript("create table T (K varchar(10) primary key)").IsError());
        ASSERT_FALSE(c->Commit().IsError());
        params_.createFile = false;
    }
    void TearDown() override {
        SetMomentaryLockWait(-1);
        std::error_code ec;
        fs::remove_all(folder_, ec);
    }

    // Another program: a forked process that runs `take` (true when it got what it wanted), says so through a
    // pipe, then waits for this process to close the pipe back (or is killed).
    struct Other {
        pid_t pid = -1;
        int release = -1;
        bool took = false;
        bool Kill() {
            ::kill(pid, SIGKILL);
            int status = 0;
            return ::waitpid(pid, &status, 0) == pid;
        }
        bool End() {
            ::close(release);
            int status = 0;
            return ::waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
        }
    };
    // With `endAfterMs`, the process ends by itself that long after it took its lock, running `before` first.
    static Other Start(const std::function<bool()>& take, int endAfterMs = 0,
                       const std::function<bool()>& before = {}) {
        int ready[2], release[2];
        EXPECT_EQ(::pipe(ready), 0);
        EXPECT_EQ(::pipe(release), 0);
        Other other;
        other.pid = ::fork();
        if (other.pid == 0) {
            ::close(ready[0]);
            ::close(release[1]);
            const char byte = take() ? 'y' : 'n';
            if (::write(ready[1], &byte, 1) != 1) ::_exit(2);
            if (endAfterMs > 0) {
                ::usleep(static_cast<useconds_t>(endAfterMs) * 1000);
                ::_exit(!before || before() ? 0 : 1);
            }
            char end = 0;
            (void)::read(release[0], &end, 1);  // until the parent closes its end
            ::_exit(0);
        }
        ::close(ready[1]);
        ::close(release[0]);
        other.release = release[1];
        char byte = 0;
        EXPECT_EQ(::read(ready[0], &byte, 1), 1);
        ::close(ready[0]);
        other.took = byte == 'y';
        return other;
    }
    std::function<bool()> Opens() const {
        return [params = params_] {
            static std::unique_ptr<Connection> kept;  // lives in the child until it ends
            Result r;
            kept = Connection::Open(params, r);
            return kept != nullptr;
        };
    }
    std::function<bool()> HoldsAlone() const {
        return [file = params_.file] {
            static FileHold kept;
            Result r;
            kept = FileHold::Alone(file, r);
            return !r.IsError() && kept.Held();
        };
    }

    fs::path folder_;
    ConnectParams params_;
};

TEST_F(FileHoldTest, TheFileIsHeldAloneOnlyWhileNoOtherProgramHasItOpen) {
    Other other = Start(Opens());
    ASSERT_TRUE(other.took);
    {
        Result r;
        FileHold alone = FileHold::Alone(params_.file, r);
        EXPECT_EQ(r.code, code::kLocked) << "another program has the file open";
        EXPECT_FALSE(alone.Held());
        EXPECT_NE(r.message.find("open in another DERVANE"), std::string::npos) << r.message;
    }
    ASSERT_TRUE(other.End());
    // The program's own connections do not count: its maintenance holds the file through them.
    Result r;
    auto own = Connection::Open(params_, r);
    ASSERT_TRUE(own) << r.message;
    auto second = Connection::Open(params_, r);
    ASSERT_TRUE(second) << r.message;
    FileHold alone = FileHold::Alone(params_.file, r);
    EXPECT_FALSE(r.IsError()) << r.message;
    EXPECT_TRUE(alone.Held());
    // Held through the connection's close and reopening.
    own.reset();
    second.reset();
    own = Connection::Open(params_, r);
    ASSERT_TRUE(own) << r.message;
    own.reset();

    // Meanwhile another program is turned away, after the momentary wait, with words for the user.
    SetMomentaryLockWait(100);
    Other turnedAway = Start(Opens());
    EXPECT_FALSE(turnedAway.took) << "a program opened the file another held alone";
    EXPECT_TRUE(turnedAway.End());
    {
        FileHold held = std::move(alone);  // ends here
    }
    Other afterwards = Start(Opens());
    EXPECT_TRUE(afterwards.took);
    EXPECT_TRUE(afterwards.End());
}

// Work that held the file alone while the program's own connection stayed open (an archive, a restore) ends with the
// file shared again, not let go: another program may open it, but not hold it alone while this one has it open.
TEST_F(FileHoldTest, AHoldAloneEndingUnderAnOpenConnectionSharesTheFileAgain) {
    Result r;
    FileHold own = FileHold::Share(params_.file, r);  // as the program's connection shares it
    ASSERT_TRUE(own.Held()) << r.message;
    {
        FileHold alone = FileHold::Alone(params_.file, r);
        ASSERT_FALSE(r.IsError()) << r.message;
        ASSERT_TRUE(alone.Held());
    }
    Other holder = Start(HoldsAlone());
    EXPECT_FALSE(holder.took) << "another program held alone a file this one has open";
    EXPECT_TRUE(holder.End());
    Other opener = Start(Opens());
    EXPECT_TRUE(opener.took);
    EXPECT_TRUE(opener.End());
    own.Release();
    Other after = Start(HoldsAlone());
    EXPECT_TRUE(after.took) << "the file stayed held after its last connection closed";
    EXPECT_TRUE(after.End());
}

// A program opening the file while another holds it alone waits for it: a hold that ends within the momentary wait
// lets it in; one that lasts turns it away with words for the user.
TEST_F(FileHoldTest, AnOpeningWaitsAMomentForTheHoldToEndThenSaysWhy) {
    Other holder = Start(HoldsAlone());
    ASSERT_TRUE(holder.took);
    SetMomentaryLockWait(100);
    Result r;
    EXPECT_EQ(Connection::Open(params_, r), nullptr);
    EXPECT_EQ(r.code, code::kLocked);
    EXPECT_EQ(r.message.rfind("Another user holds the database alone", 0), 0u) << r.message;
    EXPECT_NE(r.message.find(params_.file), std::string::npos) << r.message;
    ASSERT_TRUE(holder.End());

    // A hold that ends by itself within the wait.
    Other brief = Start(HoldsAlone(), 300);
    ASSERT_TRUE(brief.took);
    SetMomentaryLockWait(5000);
    auto c = Connection::Open(params_, r);
    EXPECT_TRUE(c) << r.message;
    EXPECT_TRUE(brief.End());
}

// Holds are the system's locks: a program killed while it had the file open, or held it alone, leaves nothing.
TEST_F(FileHoldTest, AKilledProgramLeavesNothingHeld) {
    for (bool alone : {false, true}) {
        SCOPED_TRACE(alone ? "held alone" : "open");
        Other other = Start(alone ? HoldsAlone() : Opens());
        ASSERT_TRUE(other.took);
        ASSERT_TRUE(other.Kill());
        ::close(other.release);
        Result r;
        FileHold held = FileHold::Alone(params_.file, r);
        EXPECT_FALSE(r.IsError()) << r.message;
        EXPECT_TRUE(held.Held());
    }
}

// A file replaced while a program waited to open it (the rebuild renamed its fresh copy over it) is the file the
// program opens: never the one that was replaced.
TEST_F(FileHoldTest, AProgramThatWaitedOpensTheFileThatReplacedTheOld) {
    Result r;
    {
        const std::string fresh = (folder_ / "fresh.db").string();
        fs::copy_file(params_.file, fresh);
        auto c = ConnectParams(params_);
        c.file = fresh;
        auto writer = Connection::Open(c, r);
        ASSERT_TRUE(writer) << r.message;
        std::unique_ptr<Statement> s;
        ASSERT_FALSE(writer->Prepare("insert into T (K) values ('fresh')", s).IsError());
        ASSERT_FALSE(s->Execute().IsError());
        s.reset();
        ASSERT_FALSE(writer->Commit().IsError());
    }
    // The holder renames the fresh copy over the file and lets go, as the rebuild does.
    const std::string fresh = (folder_ / "fresh.db").string();
    Other holder = Start(HoldsAlone(), 400, [fresh, file = params_.file] {
        return ::rename(fresh.c_str(), file.c_str()) == 0;
    });
    ASSERT_TRUE(holder.took);
    SetMomentaryLockWait(5000);
    auto c = Connection::Open(params_, r);
    ASSERT_TRUE(c) << r.message;
    std::unique_ptr<Statement> read;
    ASSERT_FALSE(c->Prepare("select count(*) from T where K = 'fresh'", read).IsError());
    ASSERT_FALSE(read->Open(false).IsError());
    ASSERT_EQ(read->Fetch().code, 0);
    EXPECT_EQ(read->GetInt(0), 1);
    read.reset();
    c.reset();
    EXPECT_TRUE(holder.End()) << "the rename failed";
}

}  // namespace
