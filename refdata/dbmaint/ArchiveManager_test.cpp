// Archiving, restoring and deleting quarters, on both engines (converting the old single archive:
// ArchiveConversion_test.cpp): where each quarter's trips are afterwards, the Archives rows, renumbered trips, the
// refusals, and the totals of the main database and every archive together after a failure at every step and after
// the rerun that finishes the job.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "foundation/db/DB_FileCopy.h"
#include "foundation/db/DB_General.h"
#include "platform/zip/FileArchive.h"
#include "refdata/dbmaint/ArchiveManager.h"
#include "refdata/dbmaint/DbMaintTestSupport.h"
#include "refdata/dbmaint/MaintSql.h"
#include "refdata/dbmaint/YearArchive.h"
#include "schema/SchemaScript.h"

namespace fs = std::filesystem;
using namespace dbmaint::test;

namespace {

class ArchiveManagerTest : public FixtureTest {
protected:
    void SetUp() override {
        FixtureTest::SetUp();
        if (IsSkipped())
            return;
        fixture_ = TotalsEverywhere(folder_);
    }
    void TearDown() override {
        ArchiveManager::SetStepHook({});
        FixtureTest::TearDown();
    }

    void ExpectFixtureTotals(const std::string& when) {
        const QuarterTotals now = TotalsEverywhere(folder_);
        EXPECT_TRUE(now.Matches(fixture_, 2)) << when << ": trips " << now.trips << " gallons " << now.gallons
                                              << " miles " << now.miles;
    }

    QuarterTotals fixture_;
};

TEST_P(ArchiveManagerTest, ArchivedQuarterLeavesTheMainDatabaseAndComesBackByteForByte) {
    const std::vector<std::string> before = TripRows();
    ArchiveManager manager(folder_);
    MaintOutcome archived = manager.Archive(2024, 4);
    ASSERT_EQ(archived.error, 0) << archived.log;
    EXPECT_FALSE(archived.renumbered);
    // Both quarter boundaries count: the trip ending at midnight on the first day and on the last evening.
    EXPECT_EQ(Count("select count(*) from Trips where Number in ('T200', 'T201', 'T202')"), 0);
    EXPECT_EQ(Count("select count(*) from TripLegs where TripNumber = 'T201'"), 0);
    EXPECT_EQ(Count("select count(*) from Trips"), 2);
    EXPECT_EQ(ArchivedTrips(folder_, 2024, 4), 3);
    EXPECT_EQ(LiveRows(2024, 4), 1);
    EXPECT_EQ(Count("select count(*) from Archives where Year = 2024 and Quarter = 4 and ArchiveRestore = 'A' and "
                    "NumberOfTrips = 3 and TotalFuel = 159.8 and TotalMiles = 955.5 and PendingStep = ''"),
              1);
    if (!IsPostgres()) {
        EXPECT_TRUE(fs::exists(fs::path(folder_) / "Arch2024.cdb"));
        EXPECT_FALSE(fs::exists(fs::path(folder_) / "Arch2024.db")) << "the working copy is removed";
    }
    EXPECT_EQ(ArchiveManager::ArchivedQuarters(), (std::vector<YearQuarter>{{2024, 4}}));
    ExpectFixtureTotals("after the archive");

    // A second quarter of the same year goes into the same archive.
    ASSERT_EQ(manager.Archive(2024, 3).error, 0);
    EXPECT_EQ(ArchivedTrips(folder_, 2024, 3), 1);
    EXPECT_EQ(ArchivedTrips(folder_, 2024, 4), 3);

    MaintOutcome restored = manager.Restore(2024, 4);
    ASSERT_EQ(restored.error, 0) << restored.log;
    ASSERT_EQ(manager.Restore(2024, 3).error, 0);
    EXPECT_EQ(TripRows(), before);
    EXPECT_EQ(LiveRows(2024, 4), 0);
    EXPECT_EQ(Count("select count(*) from Archives where ArchiveRestore = 'R' and Active = 'N' and Year = 2024"), 2);
    // The last quarter of the year restored: the year's archive is gone, its restore row keeps the file's size.
    EXPECT_FALSE(YearArchive(folder_, 2024).Exists());
    if (!IsPostgres()) {
        EXPECT_EQ(Count("select count(*) from Archives where ArchiveRestore = 'R' and Quarter = 3 and ByteCount > 0"),
                  1);
    }
    EXPECT_NE(restored.log.find("Trips in archive 3\nTrips transferred to main 3\n"), std::string::npos);
    ExpectFixtureTotals("after the restore");
}

// A quarter larger than the engine's default page cache (about 2 MB) moves whole both ways, and the program's
// connection keeps the cache size it had: the archive widens the cache only while the quarter moves.
TEST_P(ArchiveManagerTest, AQuarterLargerThanThePageCacheMovesWholeAndTheConnectionKeepsItsCache) {
    // The numbers 1 to `last` as the column i of a table named `name`.
    const auto series = [this](int last, const std::string& name) {
        const std::string n = std::to_string(last);
        return IsPostgres() ? "generate_series(1, " + n + ") " + name + "(i)"
                            : "(with recursive s(i) as (select 1 union all select i + 1 from s where i < " + n +
                                  ") select i from s) " + name;
    };
    Exec("insert into Trips (Number, UnitID, FleetID, StartDate, EndDate, Origin) select 'B' || i, 'U2', 'Main', "
         "'2024-10-05 08:00:00', '2024-11-20 17:30:00', 'Gary, IN' from " +
         series(1500, "n"));
    Exec("insert into TripLegs (TripNumber, LegSequence, Jurisdiction, EnterDate, NonTollMiles, TollMiles, "
         "MajorHighways) select t.Number, k.i, 'IL', '2024-10-05 08:00:00', 12.5 + k.i, 0.25 * k.i, 'I-80' from Trips "
         "t cross join " +
         series(6, "k") + " where t.Number like 'B%'");
    Exec("insert into TripStops (TripNumber, StopSequence, Vendor, Jurisdiction, StopDate, Gallons, Cost) select "
         "t.Number, 1, 'Pilot', 'IN', '2024-11-20 17:30:00', 100.5, 399.95 from Trips t where t.Number like 'B%'");
    ASSERT_TRUE(gDatabase.CommitWork());
    const auto cacheSize = [] {
        std::vector<std::string> size;
        dbmaint::QueryColumn("pragma main.cache_size", size);
        dbmaint::Rollback();
        return size;
    };
    const std::vector<std::string> cache = IsPostgres() ? std::vector<std::string>{} : cacheSize();
    if (!IsPostgres()) {
        EXPECT_GT(Count("select page_count * page_size from pragma_page_count(), pragma_page_size()"), 2048.0 * 1024)
            << "the quarter is to outgrow the default cache";
    }
    const std::vector<std::string> before = TripRows();
    const QuarterTotals totals = TotalsEverywhere(folder_);
    ArchiveManager manager(folder_);

    const MaintOutcome archived = manager.Archive(2024, 4);
    ASSERT_EQ(archived.error, 0) << archived.log;
    EXPECT_EQ(ArchivedTrips(folder_, 2024, 4), 1503);
    EXPECT_EQ(Count("select count(*) from TripLegs where TripNumber like 'B%'"), 0);
    EXPECT_TRUE(TotalsEverywhere(folder_).Matches(totals, 2)) << "after the archive";
    if (!IsPostgres()) {
        EXPECT_EQ(cacheSize(), cache) << "after the archive";
    }

    const MaintOutcome restored = manager.Restore(2024, 4);
    ASSERT_EQ(restored.error, 0) << restored.log;
    EXPECT_EQ(TripRows(), before);
    EXPECT_FALSE(YearArchive(folder_, 2024).Exists());
    if (!IsPostgres()) {
        EXPECT_EQ(cacheSize(), cache) << "after the restore";
    }
}

TEST_P(ArchiveManagerTest, ClashingTripNumbersAreRenumberedAboveTheHighestAndLogged) {
    ArchiveManager manager(folder_);
    ASSERT_EQ(manager.Archive(2024, 4).error, 0);
    // New trips of the archived quarter, one of them with a number the archive holds; "x9" is no number.
    Exec("insert into Trips (Number, UnitID, EndDate) values ('T201', 'U1', '2024-12-01 10:00:00'), "
         "('41', 'U1', '2024-12-02 10:00:00'), ('x9', 'U1', '2024-12-03 10:00:00')");
    Exec("insert into TripLegs (TripNumber, LegSequence, NonTollMiles) values ('T201', 1, 5)");
    ASSERT_TRUE(gDatabase.CommitWork());
    MaintOutcome second = manager.Archive(2024, 4);
    ASSERT_EQ(second.error, 0);
    EXPECT_TRUE(second.renumbered);
    EXPECT_NE(second.log.find("Trip name T201 \tchanged to 42\n"), std::string::npos) << second.log;
    EXPECT_EQ(ArchivedTrips(folder_, 2024, 4), 6);
    EXPECT_EQ(LiveRows(2024, 4), 1) << "the older live row is superseded";
    EXPECT_EQ(Count("select count(*) from Archives where Year = 2024 and Quarter = 4 and Active = 'N'"), 1);

    // Restoring into a main database that took the number T201 again renumbers it once more.
    Exec("insert into Trips (Number, UnitID, EndDate) values ('T201', 'U1', '2025-01-05 10:00:00')");
    ASSERT_TRUE(gDatabase.CommitWork());
    MaintOutcome restored = manager.Restore(2024, 4);
    ASSERT_EQ(restored.error, 0) << restored.log;
    EXPECT_TRUE(restored.renumbered);
    EXPECT_EQ(Count("select count(*) from Trips where EndDate between '2024-10-01' and '2024-12-31 23:59:59'"), 6);
    EXPECT_EQ(Count("select count(*) from TripLegs where TripNumber = '42'"), 1) << "legs follow the new number";
}

TEST_P(ArchiveManagerTest, RestoreRefusesAMissingFleetAndReactivatesRetiredUnits) {
    ArchiveManager manager(folder_);
    ASSERT_EQ(manager.Archive(2024, 4).error, 0);
    Exec("update Units set ActiveUnit = 'N' where ID = 'U2'");
    Exec("update Fleets set FleetName = 'Gone' where FleetName = 'Main'");
    ASSERT_TRUE(gDatabase.CommitWork());
    MaintOutcome refused = manager.Restore(2024, 4);
    EXPECT_EQ(refused.error, 467);
    EXPECT_NE(refused.log.find("Fleet Main\tdoes not exist\n"), std::string::npos) << refused.log;
    EXPECT_NE(refused.log.find("\nRestore failed"), std::string::npos);
    EXPECT_EQ(ArchivedTrips(folder_, 2024, 4), 3) << "nothing moved";
    EXPECT_EQ(LiveRows(2024, 4), 1);

    Exec("update Fleets set FleetName = 'Main', Active = 'N' where FleetName = 'Gone'");
    ASSERT_TRUE(gDatabase.CommitWork());
    MaintOutcome restored = manager.Restore(2024, 4);
    ASSERT_EQ(restored.error, 0) << restored.log;
    EXPECT_TRUE(restored.dataChanged);
    EXPECT_NE(restored.log.find("Fleet Main\twas re-activated\n"), std::string::npos) << restored.log;
    EXPECT_NE(restored.log.find("Unit U2\twas re-activated\n"), std::string::npos) << restored.log;
    EXPECT_EQ(Count("select count(*) from Units where ID = 'U2' and ActiveUnit = 'Y'"), 1);
    EXPECT_EQ(Count("select count(*) from Fleets where FleetName = 'Main' and Active = 'Y'"), 1);
}

TEST_P(ArchiveManagerTest, DeletedQuarterLeavesTheArchiveAndTheList) {
    ArchiveManager manager(folder_);
    ASSERT_EQ(manager.Archive(2024, 4).error, 0);
    ASSERT_EQ(manager.Archive(2024, 3).error, 0);
    MaintOutcome deleted = manager.Delete(2024, 4);
    ASSERT_EQ(deleted.error, 0);
    EXPECT_EQ(ArchivedTrips(folder_, 2024, 4), 0);
    EXPECT_EQ(ArchivedTrips(folder_, 2024, 3), 1);
    EXPECT_EQ(ArchiveManager::ArchivedQuarters(), (std::vector<YearQuarter>{{2024, 3}}));
    EXPECT_EQ(Count("select count(*) from Archives where ArchiveRestore = 'D' and NumberOfTrips = 0 and Year = 2024 "
                    "and Quarter = 4 and PendingStep = ''"),
              1);
    EXPECT_EQ(Count("select count(*) from Trips"), 1) << "the main database keeps its own quarters";
}

TEST_P(ArchiveManagerTest, FleetRenameReachesEveryArchive) {
    ArchiveManager manager(folder_);
    ASSERT_EQ(manager.Archive(2024, 4).error, 0);
    ASSERT_EQ(manager.Archive(2025, 1).error, 0);
    ASSERT_EQ(manager.RenameFleetInArchives("Main", "North"), 0);
    ASSERT_TRUE(gDatabase.CommitWork());
    for (int year : {2024, 2025}) {
        YearArchive archive(folder_, year);
        ASSERT_EQ(archive.Open(false), 0);
        double renamed = 0;
        dbmaint::QueryDouble("select count(*) from " + archive.Prefix() + "Trips where FleetID = 'North'", renamed);
        EXPECT_GE(renamed, 1) << year;
        dbmaint::Rollback();
    }
}

// Every step of an archive, a restore and a delete fails in turn (as on a full disk): nothing is lost, the
// recovery that every later operation starts with leaves the quarter in one place with Archives telling where and
// the totals of the main database and the archives the fixture's, and a rerun finishes the job.
TEST_P(ArchiveManagerTest, AFailureAtEveryStepLosesNothingAndARerunFinishes) {
    ArchiveManager manager(folder_);
    auto mainQ4 = [&] {
        return static_cast<long>(Count("select count(*) from Trips where EndDate between '2024-10-01' and "
                                       "'2024-12-31 23:59:59'"));
    };
    auto inMain = [&] {
        if (LiveRows(2024, 4) == 1) {
            ASSERT_EQ(manager.Restore(2024, 4).error, 0);
        }
        if (mainQ4() == 0) {
            LoadFixture([this](const std::string& sql) { Exec(sql); }, true);
        }
    };
    auto archived = [&] {
        inMain();
        ASSERT_EQ(manager.Archive(2024, 4).error, 0);
    };
    auto run = [&](const std::string& op) {
        return op == "archive" ? manager.Archive(2024, 4) : op == "restore" ? manager.Restore(2024, 4)
                                                                            : manager.Delete(2024, 4);
    };
    for (const std::string op : {"archive", "restore", "delete"}) {
        std::vector<std::string> steps;
        op == "archive" ? inMain() : archived();
        ArchiveManager::SetStepHook([&](std::string_view step) {
            if (step.find("stats") == std::string_view::npos)
                steps.emplace_back(step);
            return false;
        });
        ASSERT_EQ(run(op).error, 0);
        ArchiveManager::SetStepHook({});
        ASSERT_GE(steps.size(), 2u) << op;
        for (const std::string& failing : steps) {
            SCOPED_TRACE(op + " failing at " + failing);
            op == "archive" ? inMain() : archived();
            const QuarterTotals start = TotalsEverywhere(folder_);
            bool failed = false;
            ArchiveManager::SetStepHook([&](std::string_view step) {
                const bool now = !failed && step == failing;
                failed = failed || now;
                return now;
            });
            MaintOutcome first = run(op);
            ArchiveManager::SetStepHook({});
            EXPECT_NE(first.error, 0);
            // The working files go whatever failed.
            for (const char* work : {"Arch2024.db", "tmp_ar.db", "Arch2024.cdb.new"}) {
                EXPECT_FALSE(fs::exists(fs::path(folder_) / work)) << work;
            }
            EXPECT_GE(TotalsEverywhere(folder_).trips, start.trips - (op == "delete" ? 3 : 0)) << "nothing lost";
            ASSERT_EQ(manager.Recover().error, 0);
            EXPECT_EQ(Count("select count(*) from Archives where PendingStep <> ''"), 0);
            const long archivedTrips = ArchivedTrips(folder_, 2024, 4);
            if (op != "delete") {
                EXPECT_TRUE(TotalsEverywhere(folder_).Matches(start, 2));
                EXPECT_TRUE((LiveRows(2024, 4) == 1 && mainQ4() == 0 && archivedTrips == 3) ||
                            (LiveRows(2024, 4) == 0 && mainQ4() == 3 && archivedTrips <= 0))
                    << "live " << LiveRows(2024, 4) << " main " << mainQ4() << " archive " << archivedTrips;
            }
            // The rerun finishes the job, unless the recovery did (the quarter's move was recorded on both sides).
            if (LiveRows(2024, 4) == (op == "archive" ? 0 : 1)) {
                MaintOutcome rerun = run(op);
                ASSERT_EQ(rerun.error, 0) << rerun.log;
            }
            EXPECT_EQ(LiveRows(2024, 4), op == "archive" ? 1 : 0);
            EXPECT_EQ(mainQ4(), op == "restore" ? 3 : 0);
            EXPECT_EQ(TotalsEverywhere(folder_).trips, start.trips - (op == "delete" ? 3 : 0));
        }
    }
}

// The same with the program killed (SIGKILL) at every step of an archive, a restore and a delete: a separate
// process runs the operation and dies at the step; the quarter is then in one place with Archives telling where,
// the totals are the fixture's, and a rerun finishes the job.
TEST_P(ArchiveManagerTest, AKillAtEveryStepLosesNothingAndARerunFinishes) {
    const std::string helper = (fs::read_symlink("/proc/self/exe").parent_path() / "dbmaint_fault_helper").string();
    ASSERT_TRUE(fs::exists(helper)) << helper;
    std::string target;
    if (IsPostgres()) {
        std::vector<std::string> name;
        ASSERT_FALSE(dbmaint::QueryColumn("select current_database()", name).IsError());
        target = name.at(0);
    } else {
        gDatabase.GetDatabaseFile(target);
    }
    ArchiveManager manager(folder_);
    auto mainQ4 = [&] {
        return static_cast<long>(Count("select count(*) from Trips where EndDate between '2024-10-01' and "
                                       "'2024-12-31 23:59:59'"));
    };
    auto inMain = [&] {
        if (LiveRows(2024, 4) == 1) {
            ASSERT_EQ(manager.Restore(2024, 4).error, 0);
        }
        if (mainQ4() == 0)
            LoadFixture([this](const std::string& sql) { Exec(sql); }, true);
    };
    auto archived = [&] {
        inMain();
        ASSERT_EQ(manager.Archive(2024, 4).error, 0);
    };
    for (const std::string op : {"archive", "restore", "delete"}) {
        std::vector<std::string> steps;
        op == "archive" ? inMain() : archived();
        ArchiveManager::SetStepHook([&](std::string_view step) {
            steps.emplace_back(step);
            return false;
        });
        ASSERT_EQ((op == "archive" ? manager.Archive(2024, 4) : op == "restore" ? manager.Restore(2024, 4)
                                                                               : manager.Delete(2024, 4))
                      .error,
                  0);
        ArchiveManager::SetStepHook({});
        for (const std::string& step : steps) {
            SCOPED_TRACE(op + " killed at " + step);
            op == "archive" ? inMain() : archived();
            const QuarterTotals start = TotalsEverywhere(folder_);
            ASSERT_TRUE(gDatabase.CommitWork());
            int exitCode = 0;
            ASSERT_TRUE(RunProcessAndWait({helper, IsPostgres() ? "postgres" : "sqlite", target, op, "2024", "4", step},
                                          &exitCode));
            EXPECT_EQ(exitCode, -1) << "the helper dies at the step";
            ASSERT_EQ(manager.Recover().error, 0);
            EXPECT_EQ(Count("select count(*) from Archives where PendingStep <> ''"), 0);
            const long live = LiveRows(2024, 4), inArchive = ArchivedTrips(folder_, 2024, 4), main = mainQ4();
            if (op != "delete") {
                EXPECT_TRUE(TotalsEverywhere(folder_).Matches(start, 2));
                EXPECT_TRUE((live == 1 && main == 0 && inArchive == 3) || (live == 0 && main == 3 && inArchive <= 0))
                    << "live " << live << " main " << main << " archive " << inArchive;
            } else {
                EXPECT_TRUE((live == 1 && inArchive == 3) || (live == 0 && inArchive <= 0));
            }
            if (live == (op == "archive" ? 0 : 1)) {
                const MaintOutcome rerun = op == "archive"   ? manager.Archive(2024, 4)
                                           : op == "restore" ? manager.Restore(2024, 4)
                                                             : manager.Delete(2024, 4);
                ASSERT_EQ(rerun.error, 0) << rerun.log;
            }
            EXPECT_EQ(LiveRows(2024, 4), op == "archive" ? 1 : 0);
            EXPECT_EQ(mainQ4(), op == "restore" ? 3 : 0);
            EXPECT_EQ(TotalsEverywhere(folder_).trips, start.trips - (op == "delete" ? 3 : 0));
        }
    }
}

// A full disk for real: the operation runs in a separate process whose files may not grow past a limit, for a
// range of limits that stop it at different writes; nothing is lost, and a rerun with room finishes the job.
TEST_P(ArchiveManagerTest, AFullDiskAtAnyWriteLosesNothingAndARerunFinishes) {
    if (IsPostgres())
        GTEST_SKIP() << "the server writes its own files";
    const std::string helper = (fs::read_symlink("/proc/self/exe").parent_path() / "dbmaint_fault_helper").string();
    std::string file;
    gDatabase.GetDatabaseFile(file);
    ArchiveManager manager(folder_);
    ASSERT_EQ(manager.Archive(2025, 1).error, 0);  // a year's archive to grow as well
    const QuarterTotals start = TotalsEverywhere(folder_);
    const auto mainSize = fs::file_size(file);
    int failures = 0;
    std::vector<std::uintmax_t> limits;
    for (std::uintmax_t limit = 4096; limit < mainSize + 65536; limit += 24576)
        limits.push_back(limit);
    std::set<int> outcomes;
    for (std::uintmax_t limit : limits) {
        for (const std::string op : {"archive", "restore"}) {
            SCOPED_TRACE(op + " limited to " + std::to_string(limit));
            if (op == "restore" && LiveRows(2024, 4) == 0) {
                ASSERT_EQ(manager.Archive(2024, 4).error, 0);
            }
            if (op == "archive" && LiveRows(2024, 4) == 1) {
                ASSERT_EQ(manager.Restore(2024, 4).error, 0);
            }
            ASSERT_TRUE(gDatabase.CommitWork());
            int exitCode = 0;
            ASSERT_TRUE(RunProcessAndWait(
                {helper, "sqlite", file, op, "2024", "4", "limit=" + std::to_string(limit)}, &exitCode));
            failures += exitCode == 5;
            outcomes.insert(exitCode);
            ASSERT_EQ(manager.Recover().error, 0);
            EXPECT_TRUE(TotalsEverywhere(folder_).Matches(start, 2));
            const long live = LiveRows(2024, 4);
            if (live == (op == "archive" ? 0 : 1)) {
                const MaintOutcome rerun = op == "archive" ? manager.Archive(2024, 4) : manager.Restore(2024, 4);
                ASSERT_EQ(rerun.error, 0) << rerun.log;
            }
            EXPECT_EQ(LiveRows(2024, 4), op == "archive" ? 1 : 0);
            EXPECT_TRUE(TotalsEverywhere(folder_).Matches(start, 2));
        }
    }
    EXPECT_GE(failures, 4) << "the limits stopped the operations";
    EXPECT_TRUE(outcomes.count(4)) << "the larger limits let them finish";
}

TEST_P(ArchiveManagerTest, QuartersWithTripsSkipEmptyYearsAndReadBackTheirEntries) {
    Exec("delete from Trips");
    Exec("insert into Trips (Number, UnitID, EndDate) values ('A', 'U1', '2004-12-31 23:59:00'), "
         "('B', 'U1', '2006-01-01 00:00:00'), ('C', 'U1', '2006-03-15 12:00:00')");
    ASSERT_TRUE(gDatabase.CommitWork());
    QuarterTable& table = QuarterTable::Get();
    EXPECT_EQ(table.QuartersWithTrips("Trips"), (std::vector<YearQuarter>{{2004, 4}, {2006, 1}}));
    dbmaint::Rollback();
    struct Case {
        std::string text;
        bool ok;
        int year, quarter;
    };
    for (const Case& c : {Case{table.ListEntry(2004, 4), true, 2004, 4}, Case{"2006 -- 1 Quarter", true, 2006, 1},
                          Case{"2006 -- 5 Quarter", false, 0, 0}, Case{"", false, 0, 0}}) {
        int year = 0, quarter = 0;
        EXPECT_EQ(QuarterTable::ParseListEntry(c.text, year, quarter), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(std::make_pair(year, quarter), std::make_pair(c.year, c.quarter)) << c.text;
        }
    }
    EXPECT_EQ(table.ListEntry(2004, 4), "2004 -- 4th Quarter");
}

// Refusals leave everything where it was: a copy whose totals do not match, an archive of another layout version,
// a restore whose archive file is gone.
TEST_P(ArchiveManagerTest, RefusedMovesChangeNothing) {
    const std::vector<std::string> before = TripRows();
    std::string low, high;
    ASSERT_TRUE(QuarterTable::Get().Load());
    ASSERT_TRUE(QuarterTable::Get().Range(2024, 4, low, high));
    const QuarterMover mover(low, high);
    QuarterTotals wrong;
    ASSERT_FALSE(mover.Totals(YearArchive::MainPrefix(), wrong).IsError());
    wrong.trips -= 1;  // one trip fewer than there are
    {
        YearArchive archive(folder_, 2024);
        ASSERT_EQ(archive.Open(true), 0);
        std::string log;
        bool renumbered = false;
        CopyFailure failure = CopyFailure::None;
        EXPECT_TRUE(mover.Copy(YearArchive::MainPrefix(), archive.Prefix(), wrong, log, renumbered, failure).IsError());
        EXPECT_EQ(failure, CopyFailure::Comparison);
        EXPECT_NE(log.find("Trips to copy 2, copied 3"), std::string::npos) << log;
        dbmaint::Rollback();
        double archived = -1;
        dbmaint::QueryDouble("select count(*) from " + archive.Prefix() + "Trips", archived);
        EXPECT_EQ(archived, 0);
        dbmaint::Rollback();
    }
    ASSERT_EQ(ArchiveManager(folder_).Archive(2024, 3).error, 0);
    {
        YearArchive archive(folder_, 2024);
        ASSERT_EQ(archive.Open(false), 0);
        ASSERT_FALSE(dbmaint::Exec("update " + archive.Prefix() + "SystemVersion set Version = '12'").IsError());
        std::int64_t bytes = 0;
        ASSERT_FALSE(dbmaint::Commit().IsError());
        ASSERT_EQ(archive.Save({}, bytes), 0);
    }
    EXPECT_EQ(ArchiveManager(folder_).Archive(2024, 4).error, 254);
    EXPECT_EQ(ArchiveManager(folder_).Restore(2024, 3).error, 254);
    EXPECT_EQ(LiveRows(2024, 4), 0);
    EXPECT_EQ(Count("select count(*) from Trips where Number in ('T200', 'T201', 'T202')"), 3);
    if (!IsPostgres()) {
        fs::remove(fs::path(folder_) / "Arch2024.cdb");
        EXPECT_EQ(ArchiveManager(folder_).Restore(2024, 3).error, 656);
        EXPECT_EQ(LiveRows(2024, 3), 1) << "the quarter is still noted as archived";
    }
}

// A database in a folder whose name holds a quote, a blank and a semicolon: every path reaches the engine as a
// value, so the archive and the restore work there as anywhere.
TEST_P(ArchiveManagerTest, PathsWithQuotesAndBlanksAreValuesNotStatementText) {
    if (IsPostgres())
        GTEST_SKIP() << "a server's archives are schemas";
    std::string file;
    gDatabase.GetDatabaseFile(file);
    const fs::path odd = fs::path(folder_) / "O'Neil's trips; drop table Trips";
    fs::create_directories(odd);
    ASSERT_TRUE(gDatabase.CommitWork());
    ASSERT_TRUE(gDatabase.CloseDB());
    fs::copy_file(file, odd / "main db.db");
    ASSERT_TRUE(SwitchDatabaseFile((odd / "main db.db").string()));
    const std::vector<std::string> before = TripRows();
    ArchiveManager manager(ArchiveManager::DatabaseFolder());
    EXPECT_EQ(ArchiveManager::DatabaseFolder(), odd.string());
    ASSERT_EQ(manager.Archive(2024, 4).error, 0);
    EXPECT_TRUE(fs::exists(odd / "Arch2024.cdb"));
    EXPECT_EQ(ArchivedTrips(odd.string(), 2024, 4), 3);
    ASSERT_EQ(manager.Restore(2024, 4).error, 0);
    EXPECT_EQ(TripRows(), before);
}

// A rebuild killed before, during and after it puts the new file in place leaves a whole database: the old one
// or the rebuilt one, with every row. Killed while it makes an index the database lacks, the database is the old
// one, still without it.
TEST_P(ArchiveManagerTest, ARebuildKilledAtAnyStepLeavesAWholeDatabase) {
    if (IsPostgres())
        GTEST_SKIP() << "a server rebuilds in one transaction";
    const std::string helper = (fs::read_symlink("/proc/self/exe").parent_path() / "dbmaint_fault_helper").string();
    std::string file;
    gDatabase.GetDatabaseFile(file);
    const std::string index = dervane::schema::IndexStatements().back().name;
    Exec("drop index " + index);
    ASSERT_TRUE(gDatabase.CommitWork());
    ASSERT_EQ(Count("select count(*) from sqlite_master where name = '" + index + "'"), 0);
    const std::vector<std::string> rows = TripRows();
    for (const char* step : {"rebuild.index", "rebuild.reload", "rebuild.replace", "rebuild.reopen"}) {
        SCOPED_TRACE(step);
        ASSERT_TRUE(gDatabase.CommitWork());
        ASSERT_TRUE(gDatabase.CloseDB());
        int exitCode = 0;
        ASSERT_TRUE(RunProcessAndWait({helper, "sqlite", file, "rebuild", "0", "0", step}, &exitCode));
        EXPECT_EQ(exitCode, -1);
        ASSERT_TRUE(gDatabase.OpenDB());
        EXPECT_EQ(TripRows(), rows);
        std::vector<std::string> verdict;
        ASSERT_FALSE(dbmaint::QueryColumn("pragma integrity_check", verdict).IsError());
        EXPECT_EQ(verdict, std::vector<std::string>{"ok"});
        if (std::string_view(step) == "rebuild.index") {
            EXPECT_EQ(Count("select count(*) from sqlite_master where name = '" + index + "'"), 0);
        }
    }
}

TEST_P(ArchiveManagerTest, FailedStatisticsOnlyWarnAfterTheQuarterIsArchived) {
    ArchiveManager::SetStepHook([](std::string_view step) { return step == "archive.stats"; });
    MaintOutcome outcome = ArchiveManager(folder_).Archive(2024, 4);
    EXPECT_EQ(outcome.error, 0);
    EXPECT_FALSE(outcome.warning.empty());
    EXPECT_EQ(LiveRows(2024, 4), 1);
    EXPECT_EQ(Count("select count(*) from Trips where Number = 'T201'"), 0) << "the deletion was committed";
}

// The merge's log: a quarter copied without a clash names every trip it copied, then the count; a quarter with
// clashes names only the changed numbers and the count.
TEST_P(ArchiveManagerTest, ArchiveLogNamesTheCopiedTripsUnlessNumbersChanged) {
    ArchiveManager manager(folder_);
    MaintOutcome plain = manager.Archive(2024, 4);
    ASSERT_EQ(plain.error, 0);
    EXPECT_EQ(plain.log,
              "Trip Number T200 is in the Trips1 table\nTrip Number T201 is in the Trips1 table\n"
              "Trip Number T202 is in the Trips1 table\nNumber of trips Copied 3\n");
    Exec("insert into Trips (Number, UnitID, EndDate) values ('T200', 'U1', '2024-12-01 10:00:00'), "
         "('7', 'U1', '2024-12-02 10:00:00')");
    ASSERT_TRUE(gDatabase.CommitWork());
    MaintOutcome clashing = manager.Archive(2024, 4);
    ASSERT_EQ(clashing.error, 0);
    EXPECT_EQ(clashing.log, "Trip name T200 \tchanged to 8\nNumber of trips Copied 2\n");
}

// A restore whose copy does not arrive whole (here the main database changes every stop's gallons as it takes
// them) stops with 485; the log shows the archive's figures against what arrived, twice; nothing is kept.
TEST_P(ArchiveManagerTest, RestoreWhoseCopyDiffersStopsAndLogsBothFigures) {
    ArchiveManager manager(folder_);
    ASSERT_EQ(manager.Archive(2024, 4).error, 0);
    const std::vector<std::string> before = TripRows();
    if (IsPostgres()) {
        Exec("create or replace function bump_gallons() returns trigger language plpgsql as "
             "$$ begin new.Gallons := new.Gallons + 1; return new; end $$");
        Exec("create trigger bump_gallons before insert on TripStops for each row execute procedure bump_gallons()");
    } else {
        Exec("create trigger bump_gallons after insert on TripStops begin update TripStops set Gallons = Gallons + 1 "
             "where TripNumber = new.TripNumber and StopSequence = new.StopSequence; end");
    }
    ASSERT_TRUE(gDatabase.CommitWork());
    MaintOutcome refused = manager.Restore(2024, 4);
    EXPECT_EQ(refused.error, 485);
    EXPECT_TRUE(refused.showLog);
    // 159.75 gallons in the archive, 162.75 arrived; 955.5 miles both: whole numbers.
    const std::string summary = "Trips in archive 3\nTrips transferred to main 3\nGallons in archive 160\n"
                                "Gallons transferred to main 163\nMiles in archive 956\nMiles transferred to main 956\n";
    const size_t first = refused.log.find(summary);
    ASSERT_NE(first, std::string::npos) << refused.log;
    EXPECT_NE(refused.log.find(summary, first + 1), std::string::npos) << "written once more after the comparison";
    EXPECT_EQ(TripRows(), before) << "the main database is as it was";
    EXPECT_EQ(Count("select count(*) from Trips1"), 0) << "the staging table is empty";
    EXPECT_EQ(ArchivedTrips(folder_, 2024, 4), 3);
    EXPECT_EQ(LiveRows(2024, 4), 1);
    EXPECT_EQ(Count("select count(*) from Archives where ArchiveRestore = 'R'"), 0);
}

// An archived quarter whose trips are no longer in its archive file is not restored as if it were empty.
TEST_P(ArchiveManagerTest, RestoreOfAQuarterTheArchiveNoLongerHoldsFails) {
    ArchiveManager manager(folder_);
    ASSERT_EQ(manager.Archive(2024, 4).error, 0);
    ASSERT_EQ(manager.Archive(2024, 3).error, 0);
    {
        YearArchive archive(folder_, 2024);
        ASSERT_EQ(archive.Open(false), 0);
        std::string low, high;
        ASSERT_TRUE(QuarterTable::Get().Range(2024, 4, low, high));
        ASSERT_FALSE(QuarterMover(low, high).DeleteQuarterTrips(archive.Prefix()).IsError());
        ASSERT_FALSE(dbmaint::Commit().IsError());
        std::int64_t bytes = 0;
        ASSERT_EQ(archive.Save({}, bytes), 0);
    }
    MaintOutcome refused = manager.Restore(2024, 4);
    EXPECT_EQ(refused.error, 467);
    EXPECT_NE(refused.log.find("No data was found in the temporary tables\nNumber of trips in Trips1 0"),
              std::string::npos)
        << refused.log;
    EXPECT_NE(refused.log.find("\nRestore failed"), std::string::npos);
    EXPECT_EQ(LiveRows(2024, 4), 1) << "the quarter is still noted as archived";
    EXPECT_EQ(ArchivedTrips(folder_, 2024, 3), 1);
}

// The figures of the Archives rows: an archive rounds the sums to one decimal, a restore to whole numbers, a delete
// writes zeros; each names the year's archive, the layout version and the archive file's size.
TEST_P(ArchiveManagerTest, ArchivesRowsCarryTheFiguresOfEachOperation) {
    ArchiveManager manager(folder_);
    const std::string file = IsPostgres() ? "Arch2024" : "Arch2024.cdb";
    const std::string version = ArchiveManager::MainVersion();
    ASSERT_FALSE(version.empty());
    ASSERT_EQ(manager.Archive(2024, 4).error, 0);
    const double size = IsPostgres() ? 0 : static_cast<double>(fs::file_size(fs::path(folder_) / file));
    ASSERT_EQ(manager.Archive(2024, 3).error, 0);
    ASSERT_EQ(manager.Restore(2024, 4).error, 0);
    const double afterRestore = IsPostgres() ? 0 : static_cast<double>(fs::file_size(fs::path(folder_) / file));
    ASSERT_EQ(manager.Delete(2024, 3).error, 0);
    struct Row {
        const char* kind;
        int quarter;
        long trips;
        double fuel, miles;
        const char* active;
    };
    for (const Row& row : {Row{"A", 4, 3, 159.8, 955.5, "N"}, Row{"A", 3, 1, 51.3, 314.5, "N"},
                           Row{"R", 4, 3, 160, 956, "N"}, Row{"D", 3, 0, 0, 0, "N"}}) {
        SCOPED_TRACE(std::string(row.kind) + " of quarter " + std::to_string(row.quarter));
        std::vector<std::vector<std::string>> rows;
        ASSERT_FALSE(dbmaint::QueryRows("select FileName, Year, NumberOfTrips, TotalFuel, TotalMiles, Active, "
                                        "DatabaseVersion, ByteCount, ArchiveRestoreDate from Archives where "
                                        "ArchiveRestore = ? and Quarter = ?",
                                        rows, {std::string(row.kind), std::int64_t{row.quarter}})
                         .IsError());
        dbmaint::Rollback();
        ASSERT_EQ(rows.size(), 1u);
        const auto& r = rows[0];
        EXPECT_EQ(r[0], file);
        EXPECT_EQ(r[1], "2024");
        EXPECT_EQ(std::atol(r[2].c_str()), row.trips);
        EXPECT_NEAR(std::atof(r[3].c_str()), row.fuel, 1e-9);
        EXPECT_NEAR(std::atof(r[4].c_str()), row.miles, 1e-9);
        EXPECT_EQ(r[5], row.active);
        EXPECT_EQ(r[6], version);
        EXPECT_FALSE(r[8].empty()) << "the time of the operation";
        if (!IsPostgres() && std::string(row.kind) == "A" && row.quarter == 4) {
            EXPECT_EQ(std::atof(r[7].c_str()), size) << "the archive file's size after the archive";
        }
        if (!IsPostgres() && std::string(row.kind) == "R") {
            EXPECT_EQ(std::atof(r[7].c_str()), afterRestore) << "the archive file's size after the restore";
        }
        if (!IsPostgres() && std::string(row.kind) == "D") {
            // The delete empties the year, whose file then goes: the row keeps the size of the file without the
            // quarter, not the size it had while it held it.
            EXPECT_GT(std::atof(r[7].c_str()), 0);
            EXPECT_LT(std::atof(r[7].c_str()), afterRestore) << "the archive file's size after the delete";
        }
    }
}

DERVANE_DB_TEST_SUITE(ArchiveManagerTest);

} // namespace
