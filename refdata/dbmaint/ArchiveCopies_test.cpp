// What the operations that change an archive file do before they change it, on both engines: a fleet rename
// copies each archive into "BACKUP" (or stops when the copy cannot be made), reaches an archive whose operation was
// cut short, and a conversion copies the old single archive first. A server keeps its own backups and is never
// asked.
#include <gtest/gtest.h>

#include <filesystem>

#include "foundation/db/DB_FileCopy.h"
#include "foundation/db/DB_General.h"
#include "platform/zip/FileArchive.h"
#include "refdata/dbmaint/ArchiveManager.h"
#include "refdata/dbmaint/DbMaintTestSupport.h"
#include "refdata/dbmaint/MaintSql.h"
#include "refdata/dbmaint/YearArchive.h"

namespace fs = std::filesystem;
using namespace dbmaint::test;

namespace {

class ArchiveCopiesTest : public FixtureTest {
protected:
    // Trips of the year's archive (or of an archive file given by path) under the fleet name.
    double TripsOf(int year, const std::string& fleet) {
        YearArchive archive(folder_, year);
        EXPECT_EQ(archive.Open(false), 0) << year;
        double n = 0;
        dbmaint::QueryDouble("select count(*) from " + archive.Prefix() + "Trips where FleetID = ?", n, {fleet});
        dbmaint::Rollback();
        return n;
    }

};

// Each archive file is copied before the rename changes it; a copy the user will not go without (248) or that has
// no room (250) stops the rename there, leaving that archive and the ones after it as they were.
TEST_P(ArchiveCopiesTest, ARenameCopiesEachArchiveFirstAndStopsWhenTheCopyIsRefused) {
    ASSERT_EQ(ArchiveManager(folder_).Archive(2024, 4).error, 0);
    ASSERT_EQ(ArchiveManager(folder_).Archive(2025, 1).error, 0);
    const std::string first = YearArchive(folder_, 2024).Path(), second = YearArchive(folder_, 2025).Path();
    struct Case {
        int answer;
        const char* renamed;  // the fleet name the archives' trips have afterwards
    };
    for (const Case c : {Case{248, "Main"}, Case{250, "Main"}, Case{0, "North"}}) {
        SCOPED_TRACE(c.answer);
        std::vector<std::string> asked;
        ArchiveManager manager(folder_);
        manager.SetBackUp([&](const std::string& path) {
            asked.push_back(path);
            return c.answer;
        });
        const int error = manager.RenameFleetInArchives("Main", "North");
        ASSERT_TRUE(gDatabase.CommitWork());
        if (IsPostgres()) {
            EXPECT_TRUE(asked.empty());
            EXPECT_EQ(error, 0);
            Exec("update arch2024.Trips set FleetID = 'Main'");
            Exec("update arch2025.Trips set FleetID = 'Main'");
            continue;
        }
        EXPECT_EQ(error, c.answer);
        const std::vector<std::string> expected =
            c.answer ? std::vector<std::string>{first} : std::vector<std::string>{first, second};
        EXPECT_EQ(asked, expected);
        EXPECT_GE(TripsOf(2024, c.renamed), 1);
        EXPECT_GE(TripsOf(2025, c.renamed), 1);
    }
}

// With the program's own copy, "BACKUP" then holds each archive as it was before the rename.
TEST_P(ArchiveCopiesTest, TheCopyInBackupHoldsTheArchiveBeforeTheRename) {
    if (IsPostgres())
        GTEST_SKIP() << "a server keeps its own backups";
    ASSERT_EQ(ArchiveManager(folder_).Archive(2024, 4).error, 0);
    const std::string path = YearArchive(folder_, 2024).Path();
    ArchiveManager manager(folder_);
    manager.SetBackUp([](const std::string& file) { return BackupDatabase(file, false) == kBackupDone ? 0 : 248; });
    ASSERT_EQ(manager.RenameFleetInArchives("Main", "North"), 0);
    ASSERT_TRUE(fs::exists(BackupCopyOf(path)));
    const std::string copy = (fs::path(folder_) / "copy.db").string();
    ASSERT_TRUE(platform::zip::UnpackFile(BackupCopyOf(path), "Arch2024.db", copy));
    ASSERT_TRUE(gDatabase.CommitWork());
    ASSERT_FALSE(dbmaint::Exec("attach database ? as copy", {copy}).IsError());
    double main = 0, north = 0;
    dbmaint::QueryDouble("select count(*) from copy.Trips where FleetID = 'Main'", main);
    dbmaint::QueryDouble("select count(*) from copy.Trips where FleetID = 'North'", north);
    dbmaint::Rollback();
    dbmaint::Exec("detach database copy");
    EXPECT_EQ(main, 3);
    EXPECT_EQ(north, 0);
    EXPECT_EQ(TripsOf(2024, "North"), 3);
}

// An archive cut short after its file took the quarter (the Archives row still pending) is renamed as well, and the
// next opening of the archives still takes that copy out again: the quarter stays in the main database.
TEST_P(ArchiveCopiesTest, ARenameReachesAnArchiveWhoseOperationWasCutShort) {
    ArchiveManager manager(folder_);
    if (IsPostgres()) {
        ASSERT_EQ(manager.Archive(2024, 4).error, 0);
    } else {
        // The finish fails, and so does taking the copy out again: the file holds the quarter meanwhile.
        ArchiveManager::SetStepHook([](std::string_view s) { return s == "archive.finish" || s == "undo.delete"; });
        ASSERT_EQ(manager.Archive(2024, 4).error, 651);
        ArchiveManager::SetStepHook({});
        ASSERT_EQ(TripsOf(2024, "Main"), 3);
    }
    ASSERT_TRUE(gDatabase.CommitWork());
    ASSERT_EQ(manager.RenameFleetInArchives("Main", "North"), 0);
    ASSERT_TRUE(gDatabase.CommitWork());
    EXPECT_EQ(TripsOf(2024, "Main"), 0);
    EXPECT_EQ(TripsOf(2024, "North"), 3);
    ASSERT_EQ(manager.Recover().error, 0);
    if (IsPostgres()) {
        EXPECT_EQ(LiveRows(2024, 4), 1);
        EXPECT_EQ(TripsOf(2024, "North"), 3);
    } else {
        EXPECT_EQ(LiveRows(2024, 4), 0);
        EXPECT_LE(ArchivedTrips(folder_, 2024, 4), 0);
    }
}

// The conversion copies the old archive once its checks pass and before any quarter moves; a refused copy stops it
// with nothing made and the old archive still to convert.
TEST_P(ArchiveCopiesTest, AConversionCopiesTheOldArchiveFirst) {
    MakeOldArchive([this](const std::string& sql) { Exec(sql); }, folder_);
    const std::string old = (fs::path(folder_) / "ARCHIVE.CDB").string();
    struct Case {
        int answer;
    };
    for (const Case c : {Case{248}, Case{0}}) {
        SCOPED_TRACE(c.answer);
        std::vector<std::string> asked;
        ArchiveManager manager(folder_);
        manager.SetBackUp([&](const std::string& path) {
            asked.push_back(path);
            return c.answer;
        });
        const MaintOutcome outcome = manager.Convert();
        if (IsPostgres()) {
            EXPECT_TRUE(asked.empty());
            EXPECT_EQ(outcome.error, 0);
            break;
        }
        EXPECT_EQ(asked, std::vector<std::string>{old});
        EXPECT_EQ(outcome.error, c.answer);
        EXPECT_EQ(manager.HasOldArchive(), c.answer != 0);
        EXPECT_EQ(YearArchive(folder_, 2024).Exists(), c.answer == 0);
        EXPECT_EQ(ArchiveManager::ArchivedQuarters().size(), c.answer ? 0u : 3u);
        dbmaint::Rollback();
    }
}

DERVANE_DB_TEST_SUITE(ArchiveCopiesTest);

} // namespace
