// Tools > Backup (Zip, Default Databases, Any File with the database picked) on a local database that another
// program has open: the packed database is one committed state, also when the other program was killed in the
// middle of a save (its changed pages written into the file, the originals in its journal) and nothing has read
// the file since. The other program is this test program started
// again (`testsupport/HalfSave.h`): it makes that save and is killed before any test runs.
#include "shell/DV_BackupTestFixture.h"

#include "testsupport/HalfSave.h"

#include <sqlite3.h>

namespace {

using namespace backup_test;

class BackupOtherProgramTest : public BackupTest {
protected:
    // The other program starts on the database, makes its save and is killed in the middle of it.
    void KillTheOtherProgramInItsSave() {
        ASSERT_TRUE(testsupport::KillAnotherProgramInItsSave(source_.databaseFile))
            << "the other program was to be killed in the middle of its save, leaving its journal";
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
        const auto [asMade, rows] = testsupport::RowsAsMadeAndRows(restored[0]);
        EXPECT_EQ(rows, 100);
        EXPECT_EQ(asMade, 100) << "the packed database holds the killed program's unsaved changes";
        EXPECT_TRUE(gDatabase.IsOpen());
        KillTheOtherProgramInItsSave();  // for the next command
    }
}

DERVANE_DB_TEST_SUITE(BackupOtherProgramTest);

} // namespace
