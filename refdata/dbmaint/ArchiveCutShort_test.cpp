// An archive cut short after the archive file took the quarter but before the main database let it go (local
// mode): the quarter is still in the main database and may be changed before the next recovery, which therefore
// takes the archive's copy out again and leaves the main database as the clerk left it; and the same when that
// recovery is itself cut short.
#include <gtest/gtest.h>

#include <filesystem>

#include "foundation/db/DB_FileCopy.h"
#include "foundation/db/DB_General.h"
#include "refdata/dbmaint/ArchiveManager.h"
#include "refdata/dbmaint/DbMaintTestSupport.h"
#include "refdata/dbmaint/DbMaintWindowFixture.h"
#include "refdata/dbmaint/MaintSql.h"
#include "refdata/dbmaint/YearArchive.h"

namespace fs = std::filesystem;
using namespace dbmaint::test;

namespace {

const char* const kQuarter4 = "select count(*) from Trips where EndDate between '2024-10-01' and '2024-12-31 23:59:59'";

// Runs one operation in a separate program that dies (SIGKILL) at `step`.
void KillAt(const std::string& op, int quarter, const std::string& step) {
    const std::string helper = (fs::read_symlink("/proc/self/exe").parent_path() / "dbmaint_fault_helper").string();
    std::string file;
    gDatabase.GetDatabaseFile(file);
    ASSERT_TRUE(gDatabase.CommitWork());
    int exitCode = 0;
    ASSERT_TRUE(RunProcessAndWait({helper, "sqlite", file, op, "2024", std::to_string(quarter), step}, &exitCode));
    ASSERT_EQ(exitCode, -1) << "the helper dies at " << step;
}

class ArchiveCutShortTest : public FixtureTest {
protected:
    void SetUp() override {
        FixtureTest::SetUp();
        if (IsSkipped())
            return;
        if (IsPostgres())
            GTEST_SKIP() << "a server moves a quarter in one transaction";
    }
    void TearDown() override {
        ArchiveManager::SetStepHook({});
        FixtureTest::TearDown();
    }
    // After the recovery: no operation pending, the quarter not archived, the main database as the clerk left it
    // and the archive without the quarter; an archive run again then takes that quarter.
    void ExpectUndone(const std::vector<std::string>& typed, const QuarterTotals& totals) {
        EXPECT_EQ(Count("select count(*) from Archives where PendingStep <> ''"), 0);
        EXPECT_EQ(LiveRows(2024, 4), 0);
        EXPECT_EQ(TripRows(), typed) << "the main database as it was changed after the cut";
        EXPECT_LE(ArchivedTrips(folder_, 2024, 4), 0) << "the archive gave its copy back";
        EXPECT_TRUE(TotalsEverywhere(folder_).Matches(totals, 2)) << "nothing doubled";
        const long inMain = static_cast<long>(Count(kQuarter4));
        const MaintOutcome again = ArchiveManager(folder_).Archive(2024, 4);
        ASSERT_EQ(again.error, 0) << again.log;
        EXPECT_EQ(LiveRows(2024, 4), 1);
        EXPECT_EQ(ArchivedTrips(folder_, 2024, 4), inMain);
        EXPECT_EQ(Count(kQuarter4), 0);
        EXPECT_TRUE(TotalsEverywhere(folder_).Matches(totals, 2));
    }
};

// Whatever the clerk did to the quarter between the cut and the recovery stays done, and nothing comes twice.
TEST_P(ArchiveCutShortTest, ChangesMadeAfterTheCutSurviveTheRecovery) {
    const struct {
        const char* what;
        std::vector<std::string> statements;
    } cases[] = {
        {"nothing", {}},
        {"a trip typed", {"insert into Trips (Number, UnitID, EndDate) values ('T777', 'U1', '2024-12-20 10:00:00')"}},
        {"a trip renamed", {"update Trips set Number = 'T299' where Number = 'T202'"}},
        {"a stop's gallons changed", {"update TripStops set Gallons = 99.5 where TripNumber = 'T201'"}},
        {"a leg's miles changed", {"update TripLegs set NonTollMiles = 7 where TripNumber = 'T200'"}},
        {"a trip deleted", {"delete from TripLegs where TripNumber = 'T201'",
                            "delete from TripStops where TripNumber = 'T201'", "delete from Trips where Number = 'T201'"}},
    };
    ArchiveManager manager(folder_);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (LiveRows(2024, 4) == 1) {
            ASSERT_EQ(manager.Restore(2024, 4).error, 0);
        }
        KillAt("archive", 4, "archive.finish");
        ASSERT_EQ(Count("select count(*) from Archives where PendingStep = 'A'"), 1);
        for (const auto& statement : c.statements)
            Exec(statement);
        ASSERT_TRUE(gDatabase.CommitWork());
        const std::vector<std::string> typed = TripRows();
        const QuarterTotals totals = [&] {
            QuarterTotals t;
            QuarterMover("1900-01-01", "2999-12-31 23:59:59").Totals(YearArchive::MainPrefix(), t);
            dbmaint::Rollback();
            return t;
        }();
        const MaintOutcome recovered = manager.Recover();
        ASSERT_EQ(recovered.error, 0) << recovered.log;
        ExpectUndone(typed, totals);
    }
}

// A quarter whose trip numbers the year's archive already holds gets new numbers there; the recovery takes out
// those, not the archive's own trips of the same numbers.
TEST_P(ArchiveCutShortTest, TheRecoveryTakesOutTheRenumberedCopyNotTheArchivesOwnTrip) {
    ArchiveManager manager(folder_);
    ASSERT_EQ(manager.Archive(2024, 3).error, 0);  // T100 of the third quarter goes to the archive
    Exec("insert into Trips (Number, UnitID, EndDate) values ('T100', 'U2', '2024-11-20 10:00:00')");
    Exec("insert into TripStops (TripNumber, StopSequence, Jurisdiction, StopDate, Gallons) values "
         "('T100', 1, 'IL', '2024-11-20 10:00:00', 40)");
    ASSERT_TRUE(gDatabase.CommitWork());
    const QuarterTotals totals = TotalsEverywhere(folder_);
    KillAt("archive", 4, "archive.finish");
    const std::vector<std::string> typed = TripRows();
    ASSERT_EQ(manager.Recover().error, 0);
    EXPECT_EQ(ArchivedTrips(folder_, 2024, 3), 1) << "the third quarter's T100 stays archived";
    {
        YearArchive archive(folder_, 2024);
        ASSERT_EQ(archive.Open(false), 0);
        std::vector<std::string> ends;
        ASSERT_FALSE(dbmaint::QueryColumn("select EndDate from " + archive.Prefix() + "Trips", ends).IsError());
        dbmaint::Rollback();
        archive.Close();
        ASSERT_EQ(ends.size(), 1u);
        EXPECT_EQ(ends[0].substr(0, 10), "2024-08-10");
    }
    EXPECT_EQ(LiveRows(2024, 3), 1);
    ExpectUndone(typed, totals);
}

// The recovery's own steps, failed in the program and killed in a separate one: the next recovery finishes it.
TEST_P(ArchiveCutShortTest, ARecoveryCutShortIsFinishedByTheNext) {
    const char* steps[] = {"undo.delete", "undo.pack", "pack.write", "pack.check", "pack.replace", "undo.finish"};
    ArchiveManager manager(folder_);
    ASSERT_EQ(manager.Archive(2024, 3).error, 0);  // the archive is not emptied by the undo: it is packed again
    for (const bool kill : {false, true}) {
        for (const char* step : steps) {
            SCOPED_TRACE(std::string(kill ? "killed at " : "failed at ") + step);
            if (LiveRows(2024, 4) == 1) {
                ASSERT_EQ(manager.Restore(2024, 4).error, 0);
            }
            const QuarterTotals totals = TotalsEverywhere(folder_);
            KillAt("archive", 4, "archive.finish");
            Exec("update Trips set Number = 'T298' where Number = 'T200'");
            ASSERT_TRUE(gDatabase.CommitWork());
            const std::vector<std::string> typed = TripRows();
            if (kill) {
                // The next archive's recovery runs first, and dies inside it.
                KillAt("archive", 4, step);
            } else {
                const std::string failing = step;
                ArchiveManager::SetStepHook([&](std::string_view s) { return s == failing; });
                EXPECT_NE(manager.Recover().error, 0);
                ArchiveManager::SetStepHook({});
            }
            if (!kill) {
                EXPECT_FALSE(fs::exists(fs::path(folder_) / "Arch2024.db")) << "no working file left";
            }
            EXPECT_EQ(TripRows(), typed) << "the main database untouched meanwhile";
            const MaintOutcome recovered = manager.Recover();
            ASSERT_EQ(recovered.error, 0) << recovered.log;
            EXPECT_EQ(ArchivedTrips(folder_, 2024, 3), 1);
            ExpectUndone(typed, totals);
            Exec("update Trips set Number = 'T200' where Number = 'T298'");
            ASSERT_TRUE(gDatabase.CommitWork());
        }
    }
}

// The finish failing in the program: the quarter stays in the main database at once, and the user is told the
// archive did not happen.
TEST_P(ArchiveCutShortTest, AFailedFinishLeavesTheQuarterInTheMainDatabase) {
    const std::vector<std::string> before = TripRows();
    const QuarterTotals totals = TotalsEverywhere(folder_);
    ArchiveManager manager(folder_);
    ArchiveManager::SetStepHook([](std::string_view s) { return s == "archive.finish"; });
    const MaintOutcome failed = manager.Archive(2024, 4);
    ArchiveManager::SetStepHook({});
    EXPECT_EQ(failed.error, 651);
    EXPECT_TRUE(failed.done.empty()) << failed.done;
    ExpectUndone(before, totals);

    // With the recovery failing as well, the user is told where the quarter is and what becomes of the copy.
    ASSERT_EQ(manager.Restore(2024, 4).error, 0);
    ArchiveManager::SetStepHook([](std::string_view s) { return s == "archive.finish" || s == "undo.pack"; });
    const MaintOutcome twice = manager.Archive(2024, 4);
    ArchiveManager::SetStepHook({});
    EXPECT_EQ(twice.error, 651);
    EXPECT_NE(twice.done.find("stays in the main database"), std::string::npos) << twice.done;
    EXPECT_EQ(Count(kQuarter4), 3);
    ASSERT_EQ(manager.Recover().error, 0);
    ExpectUndone(before, totals);
}

// A main database laid out before the archives kept their trips' numbers: its new archives get the column and are
// given back as any other; an archive cut short whose file has no such column (noted by that older version) is
// finished as that version did, the quarter leaving the main database.
TEST_P(ArchiveCutShortTest, ArchivesWithoutTheirTripsNumbersAreKeptUpWith) {
    Exec("alter table ArchiveMoveTrips drop column ArchiveNumber");
    ASSERT_TRUE(gDatabase.CommitWork());
    const std::vector<std::string> before = TripRows();
    const QuarterTotals totals = TotalsEverywhere(folder_);
    ArchiveManager manager(folder_);
    KillAt("archive", 4, "archive.finish");
    ASSERT_EQ(manager.Recover().error, 0);
    ExpectUndone(before, totals);

    ASSERT_EQ(manager.Restore(2024, 4).error, 0);
    KillAt("archive", 4, "archive.finish");
    {
        YearArchive archive(folder_, 2024);
        ASSERT_EQ(archive.Open(false), 0);
        Exec("alter table " + archive.Prefix() + "ArchiveMoveTrips drop column ArchiveNumber");
        ASSERT_TRUE(gDatabase.CommitWork());
        std::int64_t bytes = 0;
        ASSERT_EQ(archive.Save({}, bytes), 0);
    }
    ASSERT_EQ(manager.Recover().error, 0);
    EXPECT_EQ(Count("select count(*) from Archives where PendingStep <> ''"), 0);
    EXPECT_EQ(LiveRows(2024, 4), 1);
    EXPECT_EQ(Count(kQuarter4), 0);
    EXPECT_EQ(ArchivedTrips(folder_, 2024, 4), 3);
    EXPECT_TRUE(TotalsEverywhere(folder_).Matches(totals, 2));
}

DERVANE_DB_TEST_SUITE(ArchiveCutShortTest);

// Through the running program: the sheet's Archives page recovers when it is shown, and the trip renamed in the
// meantime is there once, under its new number.
TEST_P(DbMaintWindowTest, TheSheetGivesBackAnArchiveCutShortAndKeepsWhatWasChangedSince) {
    if (IsPostgres())
        GTEST_SKIP() << "a server moves a quarter in one transaction";
    KillAt("archive", 4, "archive.finish");
    Exec("update Trips set Number = 'T299' where Number = 'T202'");
    ASSERT_TRUE(gDatabase.CommitWork());
    const std::vector<std::string> typed = TripRows();
    WithSheet([&](DV_DbMaintenanceDlg& sheet) {
        EXPECT_EQ(sheet.ArchivesPage()->QuarterList()->count(), 0);
        EXPECT_EQ(Entries(sheet.MainDataPage()->QuarterList()),
                  (std::vector<std::string>{"2024 -- 3rd Quarter", "2024 -- 4th Quarter", "2025 -- 1st Quarter"}));
    });
    EXPECT_EQ(Count("select count(*) from Archives"), 0);
    EXPECT_EQ(TripRows(), typed);
    EXPECT_LE(ArchivedTrips(folder_, 2024, 4), 0);
    // Archived again from the sheet, the quarter goes with the new number.
    WithSheet([&](DV_DbMaintenanceDlg& sheet) {
        Choose(sheet.MainDataPage()->QuarterList(), "2024 -- 4th Quarter");
        sheet.MainDataPage()->Dispatch(DV_DbMntnnceTab2Dlg::kArchive);
        EXPECT_EQ(Entries(sheet.ArchivesPage()->QuarterList()), (std::vector<std::string>{"2024 -- 4 Quarter"}));
    });
    EXPECT_EQ(ArchivedTrips(folder_, 2024, 4), 3);
    EXPECT_EQ(Count("select count(*) from Trips where Number in ('T202', 'T299')"), 0);
}

} // namespace
