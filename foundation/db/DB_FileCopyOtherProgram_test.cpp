// The daily copy of a local database that another program has open: the copy is one committed state of the
// database, also when the other program was killed in the middle of a save (its changed pages written into the file,
// the originals in its journal) and nothing has read the file since; and two programs copying it at once both make
// their copy. The other program is a forked process, forked before this one opens the file (the engine's own locks
// are per process).
#include "foundation/db/DB_FileCopy.h"

#include "foundation/db/DB_General.h"
#include "testsupport/OtherProgramCopy.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>

#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// The rows of T, those of them still as committed, and the integrity check's answer of a database file, opened
// on a writable copy of it (a copy in "BACKUP" is read-only); -1 when it cannot be read.
struct Seen {
    long rows = -1, committed = -1;
    std::string integrity;
};
Seen Contents(const fs::path& file) {
    const fs::path readable = file.parent_path() / "readable.db";
    std::error_code ec;
    fs::remove(readable, ec);
    fs::copy_file(file, readable, ec);
    fs::permissions(readable, fs::perms::owner_read | fs::perms::owner_write, ec);
    sqlite3* db = nullptr;
    Seen seen;
    if (sqlite3_open(readable.c_str(), &db) == SQLITE_OK) {
        sqlite3_stmt* s = nullptr;
        if (sqlite3_prepare_v2(db, "select count(*), sum(V = zeroblob(1000)) from T", -1, &s, nullptr) == SQLITE_OK &&
            sqlite3_step(s) == SQLITE_ROW) {
            seen.rows = sqlite3_column_int(s, 0);
            seen.committed = sqlite3_column_int(s, 1);
        }
        sqlite3_finalize(s);
        s = nullptr;
        if (sqlite3_prepare_v2(db, "pragma integrity_check", -1, &s, nullptr) == SQLITE_OK && sqlite3_step(s) == SQLITE_ROW)
            seen.integrity = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
        sqlite3_finalize(s);
    }
    sqlite3_close(db);
    return seen;
}

TEST(FileCopyWithAnotherProgram, TheCopyOfAFileAnotherProgramLeftHalfWrittenIsItsLastCommittedState) {
    char pattern[] = "/tmp/dervane-copykill-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    const fs::path folder = pattern;
    const fs::path file = folder / "shared.db";
    {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(db, "create table T (K integer primary key, V blob); "
                                   "with recursive k(n) as (select 1 union all select n + 1 from k where n < 100) "
                                   "insert into T select n, zeroblob(1000) from k",
                               nullptr, nullptr, nullptr),
                  SQLITE_OK);
        sqlite3_close(db);
    }

    // The other program: a save that outgrows its small page cache writes pages into the file before it commits;
    // it is killed there.
    int go[2];
    ASSERT_EQ(::pipe(go), 0);
    const pid_t other = ::fork();
    if (other == 0) {
        ::close(go[1]);
        char byte = 0;
        if (::read(go[0], &byte, 1) != 1) ::_exit(2);
        sqlite3* db = nullptr;
        if (sqlite3_open(file.c_str(), &db) != SQLITE_OK) ::_exit(3);
        sqlite3_exec(db, "pragma cache_size = 10; begin; update T set V = randomblob(1000); "
                         "with recursive k(n) as (select 101 union all select n + 1 from k where n < 3000) "
                         "insert into T select n, randomblob(1000) from k",
                     nullptr, nullptr, nullptr);
        ::kill(::getpid(), SIGKILL);
        ::_exit(4);
    }
    ::close(go[0]);

    gDatabase.CloseDB();
    gDatabase.SetServerMode(0);
    gDatabase.SetDatabaseFile(file.string());
    ASSERT_TRUE(gDatabase.OpenDB());
    ASSERT_EQ(::write(go[1], "g", 1), 1);
    ::close(go[1]);
    int status = 0;
    ASSERT_EQ(::waitpid(other, &status, 0), other);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the other program was to be killed in the middle of its save";
    ASSERT_TRUE(fs::exists(fs::path(file.string() + "-journal"))) << "the save left its journal";

    ASSERT_EQ(BackupDatabase(file.string(), false), kBackupDone);
    const Seen copy = Contents(BackupCopyOf(file.string()));
    EXPECT_EQ(copy.rows, 100);
    EXPECT_EQ(copy.committed, 100) << "the copy holds the killed program's unsaved changes";
    EXPECT_EQ(copy.integrity, "ok");
    EXPECT_TRUE(gDatabase.IsOpen());
    gDatabase.CloseDB();
    std::error_code ec;
    fs::remove_all(folder, ec);
}

// Two clerks start the program on the same morning and both answer the daily copy's question: the second copy
// starts while the first is still being written beside the old one. Each removes what a killed copy of the same
// file left in "BACKUP" first; the other program's copy in progress is no such leftover, and taking it away made
// that program's copy fail ("could not replace the old one") and vanish.
TEST(FileCopyWithAnotherProgram, TwoProgramsCopyingAtOnceBothMakeTheirCopy) {
    char pattern[] = "/tmp/dervane-copytwice-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    const fs::path folder = pattern;
    const fs::path file = folder / "shared.db";
    {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(db, "create table T (K integer primary key, V blob); "
                                   "with recursive k(n) as (select 1 union all select n + 1 from k where n < 5000) "
                                   "insert into T select n, randomblob(1000) from k",
                               nullptr, nullptr, nullptr),
                  SQLITE_OK);
        sqlite3_close(db);
    }
    gDatabase.CloseDB();
    testsupport::OtherProgramCopy other(file.string());
    ASSERT_TRUE(other.Held()) << "the other program's copy was to be caught while it is written";

    gDatabase.SetServerMode(0);
    gDatabase.SetDatabaseFile(file.string());
    ASSERT_TRUE(gDatabase.OpenDB());
    EXPECT_EQ(BackupDatabase(file.string(), false), kBackupDone);
    const int theirs = other.Finish();
    EXPECT_EQ(theirs, kBackupDone) << "the other program's copy failed: " << BackupResultText(theirs);
    std::vector<std::string> left;
    for (const auto& entry : fs::directory_iterator(folder / "BACKUP")) left.push_back(entry.path().filename().string());
    EXPECT_EQ(left, std::vector<std::string>{"shared.db"});
    const Seen copy = Contents(BackupCopyOf(file.string()));
    EXPECT_EQ(copy.rows, 5000);
    EXPECT_EQ(copy.integrity, "ok");
    gDatabase.CloseDB();
    std::error_code ec;
    fs::remove_all(folder, ec);
}

}  // namespace
