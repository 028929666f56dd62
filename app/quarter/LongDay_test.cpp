// The program open through a clerk's long day, on both engines: after the first rounds have filled what is filled
// once (caches, the first report's and form's templates), more rounds of the same work leave the program holding
// no more open files, threads, objects, windows, temporary files, work tables, server statements or sessions than
// before them, and about as much heap.
#include "app/quarter/LongDay.h"
#include "shell/DV_MainWindow.h"

#include "foundation/db/DB_General.h"
#include "testsupport/TestDatabase.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace fs = std::filesystem;
using testsupport::Engine;

namespace {

class LongDayTest : public ::testing::TestWithParam<Engine> {
protected:
    void SetUp() override {
        if (GetParam() == Engine::PostgreSQL)
            setenv("PGPASSWORD", quarter::Env("DERVANE_PG_PASSWORD").c_str(), 1);
        database_ = std::make_unique<testsupport::TestDatabase>(GetParam());
        if (database_->ClusterMissing())
            GTEST_SKIP() << database_->Problem();
        ASSERT_TRUE(database_->Ready()) << database_->Problem();
        // A temporary folder of the case's own inside the database's folder, which is counted whole: the program's
        // temporary files, the database with its copies and archives, and the working folder.
        oldTemp_ = quarter::Env("TMPDIR");
        fs::create_directories(database_->Folder() / "tmp");
        setenv("TMPDIR", (database_->Folder() / "tmp").c_str(), 1);
        work_ = database_->Folder() / "clerk";
        quarter::WriteSettings(work_, database_->SettingsKeys(), false);
        // The program runs in its working folder (on a server, the maintenance log and notes are written there).
        oldFolder_ = fs::current_path();
        fs::current_path(work_);
        gDatabase.SetServerMode(0);
        program_ = std::make_unique<quarter::Program>(work_);
        ASSERT_TRUE(program_->Ok()) << program_->Problem();
        program_->Window().show();
        ASSERT_TRUE(quarter::PrepareLongDay());
    }
    void TearDown() override {
        program_.reset();
        if (!oldFolder_.empty())
            fs::current_path(oldFolder_);
        if (oldTemp_.empty())
            unsetenv("TMPDIR");
        else
            setenv("TMPDIR", oldTemp_.c_str(), 1);
        database_.reset();
    }

    std::string oldTemp_;
    fs::path oldFolder_;
    fs::path work_;
    std::unique_ptr<testsupport::TestDatabase> database_;
    std::unique_ptr<quarter::Program> program_;
};

TEST_P(LongDayTest, MoreRoundsOfTheSameWorkHoldNothingMore) {
    for (int round = 1; round <= 2; ++round)
        ASSERT_EQ(quarter::ClerksRound(*program_, work_, round), "") << program_->BoxTexts();
    const quarter::Gauges before = quarter::Measure(*program_, work_, database_->Folder());
    for (int round = 3; round <= 5; ++round)
        ASSERT_EQ(quarter::ClerksRound(*program_, work_, round), "") << program_->BoxTexts();
    const quarter::Gauges after = quarter::Measure(*program_, work_, database_->Folder());
    SCOPED_TRACE(quarter::Gauges::Heading() + "\n" + before.Line() + "\n" + after.Line());
    EXPECT_EQ(after.files, before.files);
    EXPECT_EQ(after.threads, before.threads);
    EXPECT_EQ(after.windowObjects, before.windowObjects);
    EXPECT_EQ(after.appObjects, before.appObjects);
    EXPECT_EQ(after.topLevels, before.topLevels);
    EXPECT_EQ(after.tempFiles, before.tempFiles);
    EXPECT_EQ(after.folderFiles, before.folderFiles);
    EXPECT_EQ(after.workTables, before.workTables);
    EXPECT_EQ(after.prepared, before.prepared);
    EXPECT_EQ(after.sessions, before.sessions);
    EXPECT_EQ(after.settingsBytes, before.settingsBytes);
    // The heap may grow a little by what Qt keeps of each new window's tool-bar icons (the pixmap cache's keys,
    // dropped by its own flush later); a window, report or form kept after its close holds far more.
    EXPECT_LT(after.heapKb - before.heapKb, 3 * 64);
}

INSTANTIATE_TEST_SUITE_P(Engines, LongDayTest, ::testing::Values(Engine::SQLite, Engine::PostgreSQL),
                         [](const ::testing::TestParamInfo<Engine>& info) {
                             return testsupport::EngineName(info.param);
                         });

} // namespace
