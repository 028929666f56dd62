// Converting the old single archive into yearly archives, on both engines: a conversion cut short and resumed, a
// trip number the year's archive already holds, the sums kept unrounded, and old archives that do not fit refused.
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

class ArchiveConversionTest : public FixtureTest {
protected:
    void TearDown() override {
        ArchiveManager::SetStepHook({});
        FixtureTest::TearDown();
    }
};

// A conversion that fails at any step of a quarter keeps the quarters converted before it, and the next run
// converts the rest without copying any quarter twice.
TEST_P(ArchiveConversionTest, AConversionCutShortIsResumedWithoutDuplicates) {
    MakeOldArchive([this](const std::string& sql) { Exec(sql); }, folder_);
    ArchiveManager manager(folder_);
    std::vector<std::string> steps;
    ArchiveManager::SetStepHook([&](std::string_view step) {
        steps.emplace_back(step);
        return false;
    });
    // The steps of a conversion, seen on a copy of the work that is then undone.
    ASSERT_EQ(manager.Convert().error, 0);
    ArchiveManager::SetStepHook({});
    const std::set<std::string> unique(steps.begin(), steps.end());
    ASSERT_GE(unique.size(), 1u);
    for (const std::string& failing : unique) {
        SCOPED_TRACE(failing);
        // Back to the unconverted state: no yearly archives, no rows, the old archive in place.
        for (int year : {2024, 2025})
            YearArchive(folder_, year).Remove();
        Exec("delete from Archives");
        if (IsPostgres())
            Exec("alter schema archive_converted rename to archive");
        else
            ASSERT_TRUE(platform::zip::UnpackFile((fs::path(folder_) / "ARCHIVE.CDB").string(), "ARCHIVE.DB",
                                                  (fs::path(folder_) / "ARCHIVE.WRT").string()));
        ASSERT_TRUE(gDatabase.CommitWork());
        int seen = 0;
        ArchiveManager::SetStepHook([&](std::string_view step) { return step == failing && ++seen == 2; });
        const MaintOutcome first = manager.Convert();
        ArchiveManager::SetStepHook({});
        if (seen >= 2) {
            EXPECT_NE(first.error, 0);
        }
        ASSERT_EQ(manager.Recover().error, 0);
        const MaintOutcome rerun = manager.HasOldArchive() ? manager.Convert() : MaintOutcome{};
        ASSERT_EQ(rerun.error, 0) << rerun.log;
        EXPECT_FALSE(manager.HasOldArchive());
        EXPECT_EQ(ArchivedTrips(folder_, 2024, 3), 1);
        EXPECT_EQ(ArchivedTrips(folder_, 2024, 4), 3);
        EXPECT_EQ(ArchivedTrips(folder_, 2025, 1), 1);
        EXPECT_EQ(Count("select count(*) from Archives where ArchiveRestore = 'A' and Active = 'Y'"), 3);
    }
}

// A quarter of the old archive whose trip number the year's archive already holds (from an archive made before the
// conversion) is renumbered above the highest, and the conversion's log of that quarter says so.
TEST_P(ArchiveConversionTest, AConversionRenumbersATripTheYearsArchiveAlreadyHolds) {
    ArchiveManager manager(folder_);
    ASSERT_EQ(manager.Archive(2024, 4).error, 0);
    Exec("delete from TripLegs where TripNumber = 'T300'");
    Exec("delete from TripStops where TripNumber = 'T300'");
    Exec("delete from Trips where Number = 'T300'");
    Exec("insert into Trips (Number, UnitID, EndDate) values ('T202', 'U1', '2024-08-20 10:00:00')");
    Exec("insert into TripLegs (TripNumber, LegSequence, NonTollMiles) values ('T202', 1, 7)");
    ASSERT_TRUE(gDatabase.CommitWork());
    MakeOldArchive([this](const std::string& sql) { Exec(sql); }, folder_);
    const MaintOutcome converted = manager.Convert();
    ASSERT_EQ(converted.error, 0) << converted.log;
    EXPECT_TRUE(converted.renumbered);
    EXPECT_EQ(converted.log, "Trip name T202 \tchanged to 1\nNumber of trips Copied 2\n");
    EXPECT_EQ(ArchivedTrips(folder_, 2024, 3), 2);
    EXPECT_EQ(ArchivedTrips(folder_, 2024, 4), 3) << "the trips archived before keep their numbers";
    if (!IsPostgres()) {
        EXPECT_FALSE(fs::exists(fs::path(folder_) / "ARCHIVE.WRT"));
        EXPECT_TRUE(fs::exists(fs::path(folder_) / "ARCHIVE.CDB"));
    }
}

// Without the old single archive, a conversion stops with 652 before it makes any file; with it, each quarter's
// row carries the quarter's sums as they are, unrounded.
TEST_P(ArchiveConversionTest, ConversionNeedsTheOldArchiveAndKeepsTheSumsUnrounded) {
    ArchiveManager manager(folder_);
    EXPECT_EQ(manager.Convert().error, 652);
    EXPECT_FALSE(YearArchive(folder_, 2024).Exists());
    EXPECT_FALSE(YearArchive(folder_, 2025).Exists());
    EXPECT_EQ(Count("select count(*) from Archives"), 0);

    MakeOldArchive([this](const std::string& sql) { Exec(sql); }, folder_);
    ASSERT_EQ(manager.Convert().error, 0);
    struct Row {
        int year, quarter;
        long trips;
        double fuel, miles;
    };
    for (const Row& row : {Row{2024, 3, 1, 51.25, 314.5}, Row{2024, 4, 3, 159.75, 955.5}, Row{2025, 1, 1, 55.25, 322.5}}) {
        SCOPED_TRACE(std::to_string(row.year) + " quarter " + std::to_string(row.quarter));
        std::vector<std::vector<std::string>> rows;
        ASSERT_FALSE(dbmaint::QueryRows("select NumberOfTrips, TotalFuel, TotalMiles, FileName from Archives where "
                                        "Year = ? and Quarter = ? and ArchiveRestore = 'A' and Active = 'Y'",
                                        rows, {std::int64_t{row.year}, std::int64_t{row.quarter}})
                         .IsError());
        dbmaint::Rollback();
        ASSERT_EQ(rows.size(), 1u);
        EXPECT_EQ(std::atol(rows[0][0].c_str()), row.trips);
        EXPECT_NEAR(std::atof(rows[0][1].c_str()), row.fuel, 1e-9);
        EXPECT_NEAR(std::atof(rows[0][2].c_str()), row.miles, 1e-9);
        EXPECT_EQ(rows[0][3], "Arch" + std::to_string(row.year) + (IsPostgres() ? "" : ".cdb"));
    }
}

// An old archive this program cannot read by position is refused before anything is converted: a layout version
// it does not know, no version at all, or trip tables whose columns differ from the main database's. A known older
// version whose tables fit is converted.
TEST_P(ArchiveConversionTest, AnOldArchiveThatDoesNotFitIsNotConverted) {
    struct Case {
        const char* what;
        std::string change;  // statement on the old archive, "{old}" standing for its name
        int error;
    };
    for (const Case& c : {Case{"an unknown version", "update {old}.SystemVersion set Version = '8'", 254},
                          Case{"no version", "delete from {old}.SystemVersion", 253},
                          Case{"a column more", "alter table {old}.Trips add column Extra integer", 254},
                          Case{"a known older version", "update {old}.SystemVersion set Version = '12'", 0}}) {
        SCOPED_TRACE(c.what);
        for (int year : {2024, 2025})
            YearArchive(folder_, year).Remove();
        Exec("delete from Archives");
        Exec("delete from Trips");
        if (IsPostgres()) {
            Exec("drop schema if exists archive cascade");
            Exec("drop schema if exists archive_converted cascade");
        }
        ASSERT_TRUE(gDatabase.CommitWork());
        for (const char* old : {"ARCHIVE.CDB", "ARCHIVE.WRT", "ARCHIVE.DB"})
            fs::remove(fs::path(folder_) / old);
        LoadFixture([this](const std::string& sql) { Exec(sql); }, true);
        MakeOldArchive([this](const std::string& sql) { Exec(sql); }, folder_);
        // The change goes into the old archive that the conversion reads (packed, in local mode).
        std::string change = c.change;
        const std::string alias = IsPostgres() ? "archive" : "changed";
        change.replace(change.find("{old}"), 5, alias);
        if (IsPostgres()) {
            Exec(change);
        } else {
            const std::string work = (fs::path(folder_) / "ARCHIVE.DB").string();
            ASSERT_TRUE(platform::zip::UnpackFile((fs::path(folder_) / "ARCHIVE.CDB").string(), "ARCHIVE.DB", work));
            ASSERT_FALSE(dbmaint::Exec("attach database ? as changed", {work}).IsError());
            Exec(change);
            ASSERT_TRUE(gDatabase.CommitWork());
            ASSERT_FALSE(dbmaint::Exec("detach database changed").IsError());
            ASSERT_TRUE(platform::zip::PackFile(work, (fs::path(folder_) / "ARCHIVE.CDB").string(), "ARCHIVE.DB"));
            fs::remove(work);
        }
        ASSERT_TRUE(gDatabase.CommitWork());
        ArchiveManager manager(folder_);
        EXPECT_EQ(manager.Convert().error, c.error);
        if (c.error) {
            EXPECT_TRUE(manager.HasOldArchive());
            EXPECT_FALSE(YearArchive(folder_, 2024).Exists());
            EXPECT_EQ(Count("select count(*) from Archives"), 0);
        } else {
            EXPECT_EQ(ArchivedTrips(folder_, 2024, 4), 3);
        }
    }
}

DERVANE_DB_TEST_SUITE(ArchiveConversionTest);

} // namespace
