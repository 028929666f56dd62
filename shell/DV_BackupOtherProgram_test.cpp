// Tools > Backup (Zip, Default Databases, Any File with the database picked) on a local database that another
// program has open: the packed database is one committed state, also when the other program was killed in the
// middle of a save (its changed pages written into the file, the originals in its journal) and nothing has read
// the file since. The other program is this test program started
// again with DERVANE_HALF_SAVE naming the database: it makes that save and is killed before any test runs.
#include "shell/DV_BackupTestFixture.h"

#include <sqlite3.h>
#include <spawn.h>

extern char** environ;

namespace {

// The other program's half-made save: an update of every row and new rows, more than its page cache holds, so that
// changed pages are written into the file before the commit; killed there.
[[maybe_unused]] const bool kHalfSave = [] {
    const char* file = std::getenv("DERVANE_HALF_SAVE");
    if (!file)
        return false;
    sqlite3* db = nullptr;
    if (sqlite3_open(file, &db) != SQLITE_OK)
        std::_Exit(3);
    sqlite3_exec(db, "pragma cache_size = 10; begin; update T set V = randomblob(1000); "
                     "with recursive k(n) as (select 101 union all select n + 1 from k where n < 3000) "
                     "insert into T select n, randomblob(1000) from k",
                 nullptr, nullptr, nullptr);
    ::kill(::getpid(), SIGKILL);
    std::_Exit(4);
}();

using namespace backup_test;

class BackupOtherProgramTest : public BackupTest {
protected:
    // The other program starts on the database, makes its save and is killed in the middle of it.
    void KillTheOtherProgramInItsSave() {
        std::string self = fs::read_symlink("/proc/self/exe").string();
        std::string filter = "--gtest_filter=-*";
        std::vector<char*> argv{self.data(), filter.data(), nullptr};
        std::vector<std::string> env;
        for (char** e = environ; e && *e; ++e)
            env.emplace_back(*e);
        env.push_back("DERVANE_HALF_SAVE=" + source_.databaseFile);
        std::vector<char*> envp;
        for (auto& e : env)
            envp.push_back(e.data());
        envp.push_back(nullptr);
        pid_t other = -1;
        ASSERT_EQ(::posix_spawn(&other, self.c_str(), nullptr, nullptr, argv.data(), envp.data()), 0);
        int status = 0;
        ASSERT_EQ(::waitpid(other, &status, 0), other);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the other program was to be killed in the middle of its save";
        ASSERT_TRUE(fs::exists(source_.databaseFile + "-journal")) << "the save left its journal";
    }
};

TEST_P(BackupOtherProgramTest, ThePackedDatabaseIsTheLastCommittedStateOfAFileAnotherProgramLeftHalfWritten) {
    if (IsPostgres())
        GTEST_SKIP() << "a server's database is packed as a dump";
    Exec("create table T (K integer primary key, V blob)");
    Exec("with recursive k(n) as (select 1 union all select n + 1 from k where n < 100) "
         "insert into T select n, zeroblob(1000) from k");
    ASSERT_TRUE(gDatabase.CommitWork());

    KillTheOtherProgramInItsSave();

    // Each command that packs the database: Zip, Default Databases, and Any File with the database picked.
    fs::create_directories(folder_ / "Desk top");
    ui_.desktop = (folder_ / "Desk top").string();
    const std::string named = (folder_ / "my backups" / "named.zip").string();
    struct Command {
        const char* what;
        void (DV_Backup::*run)();
        std::deque<std::string> answers;
        std::string archive;
    };
    const Command commands[] = {
        {"Zip", &DV_Backup::BackupZip, {}, (folder_ / "Desk top" / "email.zip").string()},
        {"Default Databases", &DV_Backup::BackupDatabases, {named}, named},
        {"Any File", &DV_Backup::BackupAnyFile, {source_.databaseFile, named}, named},
    };
    for (const Command& command : commands) {
        SCOPED_TRACE(command.what);
        ui_.answers = command.answers;
        DV_Backup backup(ui_, source_);
        (backup.*command.run)();
        const fs::path unpacked = folder_ / "r" / command.what;
        std::vector<std::string> restored;
        ASSERT_TRUE(platform::zip::RestoreVolumes(command.archive, unpacked.string(), &restored));
        ASSERT_EQ(restored.size(), 1u);
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(restored[0].c_str(), &db), SQLITE_OK);
        sqlite3_stmt* s = nullptr;
        ASSERT_EQ(sqlite3_prepare_v2(db, "select count(*), sum(V = zeroblob(1000)) from T", -1, &s, nullptr), SQLITE_OK);
        ASSERT_EQ(sqlite3_step(s), SQLITE_ROW);
        EXPECT_EQ(sqlite3_column_int(s, 0), 100);
        EXPECT_EQ(sqlite3_column_int(s, 1), 100) << "the packed database holds the killed program's unsaved changes";
        sqlite3_finalize(s);
        sqlite3_close(db);
        EXPECT_TRUE(gDatabase.IsOpen());
        KillTheOtherProgramInItsSave();  // for the next command
    }
}

DERVANE_DB_TEST_SUITE(BackupOtherProgramTest);

} // namespace
