// What an archive or a restore that is refused leaves behind, on both engines: the error, the lines of
// "ARCHIVE.LOG", and the main database and the yearly archives untouched.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <set>
#include <string_view>

#include "foundation/db/DB_General.h"
#include "refdata/RefDataTexts.h"
#include "refdata/dbmaint/ArchiveManager.h"
#include "refdata/dbmaint/DbMaintTestSupport.h"
#include "refdata/dbmaint/MaintSql.h"
#include "refdata/dbmaint/YearArchive.h"
#include "platform/sql/FaultInjection.h"

namespace fs = std::filesystem;
using namespace dbmaint::test;

namespace {

class ArchiveRefusalTest : public FixtureTest {
protected:

    // Runs the statements ("%s" standing for the archive's prefix) on the year's archive and saves it.
    void ChangeArchive(int year, const std::vector<std::string>& statements) {
        YearArchive archive(folder_, year);
        ASSERT_EQ(archive.Open(false), 0);
        for (std::string sql : statements) {
            for (size_t at; (at = sql.find("%s")) != std::string::npos;)
                sql.replace(at, 2, archive.Prefix());
            Exec(sql);
        }
        ASSERT_FALSE(dbmaint::Commit().IsError());
        std::int64_t bytes = 0;
        ASSERT_EQ(archive.Save({}, bytes), 0);
    }

    // The statements that make the year's archive (prefix "%s", as ChangeArchive takes them) refuse every row
    // inserted into `table`, with a trip numbered as one of the quarter's when `clash` (so that the quarter goes
    // through the staging tables), and those that undo it. On PostgreSQL the trigger calls refuse_rows(), which
    // the test makes first.
    void RefusingArchive(const std::string& table, bool clash, std::vector<std::string>& make,
                         std::vector<std::string>& undo) {
        if (clash) {
            make.push_back("insert into %sTrips (Number, UnitID, EndDate) "
                           "values ('T201', 'U1', '2024-08-20 10:00:00')");
            undo.push_back("delete from %sTrips where Number = 'T201'");
        }
        if (IsPostgres()) {
            make.push_back("create trigger refuse_rows before insert on %s" + table +
                           " for each row execute procedure refuse_rows()");
            undo.push_back("drop trigger refuse_rows on %s" + table);
        } else {
            make.push_back("create trigger %srefuse_rows before insert on " + table +
                           " begin select raise(abort, 'refused'); end");
            undo.push_back("drop trigger %srefuse_rows");
        }
    }

    // Runs the operation once to count the engine calls from the step `from` up to the step `to` (refused there, so
    // that nothing moves), then once for each of those calls with that call failing. Each run fails, none as an
    // archive of another layout (254) or without version (253), and leaves the connection's page cache the size it
    // was (a local archive widens it while attached: an attach, a widening or a read that fails puts it back too);
    // returns the errors told.
    std::set<int> FailEachCallBetween(std::string_view from, std::string_view to,
                                      const std::function<MaintOutcome()>& run) {
        const auto cacheSize = [this] {
            std::vector<std::string> size;
            if (!IsPostgres()) {
                EXPECT_FALSE(dbmaint::QueryColumn("pragma main.cache_size", size).IsError());
                dbmaint::Rollback();
            }
            return size;
        };
        const std::vector<std::string> cache = cacheSize();
        long opened = 0, calls = 0, failAt = 0;
        ArchiveManager::SetStepHook([&](std::string_view step) {
            if (step == from) {
                opened = platform::sql::EngineCalls();
                if (failAt)
                    platform::sql::InjectFault(failAt);
            }
            if (step == to) {
                calls = platform::sql::EngineCalls() - opened;
                return true;
            }
            return false;
        });
        std::set<int> errors;
        EXPECT_NE(run().error, 0);
        EXPECT_GT(calls, 0);
        const long window = calls;
        for (failAt = 1; failAt <= window; ++failAt) {
            const int error = run().error;
            const bool delivered = platform::sql::FaultDelivered();
            platform::sql::InjectFault(0);
            EXPECT_TRUE(delivered) << "call " << failAt;
            EXPECT_NE(error, 0) << "call " << failAt;
            EXPECT_NE(error, 253) << "call " << failAt;
            EXPECT_NE(error, 254) << "call " << failAt;
            EXPECT_EQ(cacheSize(), cache) << "call " << failAt;
            errors.insert(error);
        }
        ArchiveManager::SetStepHook({});
        return errors;
    }
};

// Renaming Driver and Trailer into each other's place and swapping their values keeps every trip as it was by
// name, with the two columns in the other order; the same again puts them back.
const std::vector<std::string> kSwapDriverAndTrailer = {
    "alter table %sTrips rename column Driver to Swapped", "alter table %sTrips rename column Trailer to Driver",
    "alter table %sTrips rename column Swapped to Trailer", "update %sTrips set Driver = Trailer, Trailer = Driver"};

// A quarter without trips (2024's first, and 2023's fourth, a year without any archive) has nothing to move: the
// archive is refused as a copy of nothing is, the log says why, and no archive file or Archives row is made.
TEST_P(ArchiveRefusalTest, ArchivingAQuarterWithoutTripsIsRefusedWithTheLogSayingWhy) {
    const std::vector<std::string> before = TripRows();
    struct Case {
        int year, quarter;
    };
    for (const Case c : {Case{2024, 1}, Case{2023, 4}}) {
        SCOPED_TRACE(std::to_string(c.year) + " Q" + std::to_string(c.quarter));
        MaintOutcome refused = ArchiveManager(folder_).Archive(c.year, c.quarter);
        EXPECT_EQ(refused.error, 467);
        EXPECT_TRUE(refused.showLog);
        EXPECT_EQ(refused.log, "No data was found in the temporary tables\nNumber of trips in Trips1 0");
        EXPECT_FALSE(YearArchive(folder_, c.year).Exists());
        if (!IsPostgres()) {
            EXPECT_FALSE(fs::exists(fs::path(folder_) / ("Arch" + std::to_string(c.year) + ".db")));
        }
    }
    EXPECT_EQ(Count("select count(*) from Archives"), 0);
    EXPECT_EQ(TripRows(), before);
}

// A year's archive that also holds quarters another database archived into it (the markers of operations that
// this database's Archives does not name, with that database's trips) is left alone by every operation that would
// read that database's trips of the quarter or write among them: archive, restore, delete, fleet rename and
// conversion are each refused, naming the archive, with the main database, the archive and Archives as they were.
// Without the other database's markers the same archive is this database's own again.
TEST_P(ArchiveRefusalTest, AnArchiveHoldingAnotherDatabasesQuarterIsLeftAloneByEveryOperation) {
    ArchiveManager manager(folder_);
    ASSERT_EQ(manager.Archive(2024, 3).error, 0);
    const std::vector<std::string> other = {
        "insert into %sArchiveMoves (OperationID, Year, Quarter) values ('A-1733000000-0badc0de', 2024, 4)",
        "insert into %sTrips (Number, UnitID, FleetID, EndDate) values ('X900', 'U9', 'Main', '2024-11-02 10:00:00')",
        "insert into %sArchiveMoves (OperationID, Year, Quarter) values ('A-1732000000-0badcafe', 2024, 3)",
        "insert into %sTrips (Number, UnitID, FleetID, EndDate) values ('X901', 'U9', 'Main', '2024-08-02 10:00:00')"};
    ChangeArchive(2024, other);
    const std::string shown = YearArchive(folder_, 2024).ShownName();
    const std::vector<std::string> before = TripRows();
    const double rows = Count("select count(*) from Archives");
    auto archived = [&] {
        YearArchive archive(folder_, 2024);
        EXPECT_EQ(archive.Open(false), 0);
        std::vector<std::string> out = TripRows(archive.Prefix());
        dbmaint::Rollback();
        return out;
    };
    const std::vector<std::string> inArchive = archived();
    ASSERT_EQ(inArchive.size(), 6u) << "T100, X900 and X901, T100's two legs and its stop";

    struct Case {
        const char* what;
        std::function<MaintOutcome()> run;
    };
    const Case cases[] = {
        {"archive", [&] { return manager.Archive(2024, 4); }},
        {"restore", [&] { return manager.Restore(2024, 3); }},
        {"delete", [&] { return manager.Delete(2024, 3); }},
        {"rename", [&] {
             MaintOutcome outcome;
             outcome.error = manager.RenameFleetInArchives("Main", "Renamed");
             dbmaint::Rollback();
             return outcome;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const MaintOutcome refused = c.run();
        EXPECT_EQ(refused.error, refdata::kArchiveOfAnotherDatabase);
        if (std::string(c.what) != "rename") {
            EXPECT_EQ(refused.detail, shown);
        }
        EXPECT_EQ(TripRows(), before);
        EXPECT_EQ(archived(), inArchive);
        EXPECT_EQ(Count("select count(*) from Archives"), rows);
        EXPECT_EQ(LiveRows(2024, 3), 1);
    }

    // A conversion of the old single archive does not copy its 2024 quarter into that year's archive either.
    MakeOldArchive([this](const std::string& sql) { Exec(sql); }, folder_);
    const MaintOutcome converted = manager.Convert();
    EXPECT_EQ(converted.error, refdata::kArchiveOfAnotherDatabase);
    EXPECT_EQ(converted.detail, shown);
    EXPECT_TRUE(manager.HasOldArchive());
    EXPECT_EQ(archived(), inArchive);
    EXPECT_EQ(Count("select count(*) from Archives"), rows);

    ChangeArchive(2024, {"delete from %sArchiveMoves where OperationID like 'A-173%'",
                         "delete from %sTrips where Number like 'X90%'"});
    EXPECT_EQ(manager.Restore(2024, 3).error, 0);
    EXPECT_EQ(Count("select count(*) from Trips where Number = 'T100'"), 1);
}

// A marker this database's Archives does not name, of another quarter than the one an operation takes out or
// moves in, leaves that quarter's trips in the archive this database's alone (here a database put back from the
// daily copy made before its third quarter was archived, whose third quarter is live again): its fourth quarter
// is archived and restored, while its third quarter is left alone, and so is a fleet rename, which reaches every
// quarter.
TEST_P(ArchiveRefusalTest, AnUnknownMarkerOfAnotherQuarterLeavesTheQuarterItselfFree) {
    ArchiveManager manager(folder_);
    ASSERT_EQ(manager.Archive(2024, 3).error, 0);
    Exec("delete from Archives where Year = 2024 and Quarter = 3");
    Exec("insert into Trips (Number, UnitID, FleetID, StartDate, EndDate) values "
         "('T150', 'U1', 'Main', '2024-08-01 07:00:00', '2024-08-10 18:15:00')");
    ASSERT_TRUE(gDatabase.CommitWork());

    const MaintOutcome archived = manager.Archive(2024, 4);
    EXPECT_EQ(archived.error, 0) << archived.log;
    EXPECT_EQ(LiveRows(2024, 4), 1);
    EXPECT_EQ(manager.RenameFleetInArchives("Main", "Renamed"), refdata::kArchiveOfAnotherDatabase);
    dbmaint::Rollback();
    const MaintOutcome restored = manager.Restore(2024, 4);
    EXPECT_EQ(restored.error, 0) << restored.log;
    EXPECT_EQ(Count("select count(*) from Trips where Number in ('T200', 'T201', 'T202')"), 3);

    const MaintOutcome third = manager.Archive(2024, 3);
    EXPECT_EQ(third.error, refdata::kArchiveOfAnotherDatabase);
    EXPECT_EQ(third.detail, YearArchive(folder_, 2024).ShownName());
    EXPECT_EQ(Count("select count(*) from Trips where Number = 'T150'"), 1);
}

// Change Name asks every year's archive before it renames the fleet in any: an archive holding another database's
// quarter in a later year leaves the earlier years under the fleet's old name, as the main database keeps it.
TEST_P(ArchiveRefusalTest, AFleetRenameRefusedByALaterYearRenamesNoEarlierYear) {
    ArchiveManager manager(folder_);
    ASSERT_EQ(manager.Archive(2024, 3).error, 0);
    ASSERT_EQ(manager.Archive(2025, 1).error, 0);
    ChangeArchive(2025, {"insert into %sArchiveMoves (OperationID, Year, Quarter) values "
                         "('A-1733000000-0badc0de', 2025, 2)"});
    const auto archivedFleets = [&](int year) {
        YearArchive archive(folder_, year);
        EXPECT_EQ(archive.Open(false), 0);
        std::vector<std::string> fleets;
        EXPECT_FALSE(dbmaint::QueryColumn("select FleetID from " + archive.Prefix() + "Trips order by Number", fleets)
                         .IsError());
        dbmaint::Rollback();
        return fleets;
    };
    const std::vector<std::string> before2024 = archivedFleets(2024);
    ASSERT_EQ(before2024, (std::vector<std::string>{"Main"}));

    EXPECT_EQ(manager.RenameFleetInArchives("Main", "North"), refdata::kArchiveOfAnotherDatabase);
    dbmaint::Rollback();
    EXPECT_EQ(archivedFleets(2024), before2024);
    EXPECT_EQ(archivedFleets(2025), (std::vector<std::string>{"Main"}));
}

// A restore whose copy does not arrive as the archive holds it stops before anything is merged: the log holds the
// archive's figures against what arrived, twice, and nothing of a merge (no copied-trip lines, no "Restore
// failed"); a restore whose merge itself fails ends its log with "\nRestore failed".
TEST_P(ArchiveRefusalTest, RestoreLogOfAFailedComparisonHoldsTheSummaryTwiceAndNothingElse) {
    ArchiveManager manager(folder_);
    ASSERT_EQ(manager.Archive(2024, 4).error, 0);
    if (IsPostgres()) {
        Exec("create or replace function bump_miles() returns trigger language plpgsql as "
             "$$ begin new.NonTollMiles := new.NonTollMiles + 10; return new; end $$");
        Exec("create trigger bump_miles before insert on TripLegs for each row execute procedure bump_miles()");
    } else {
        Exec("create trigger bump_miles after insert on TripLegs begin update TripLegs set NonTollMiles = "
             "NonTollMiles + 10 where TripNumber = new.TripNumber and LegSequence = new.LegSequence; end");
    }
    ASSERT_TRUE(gDatabase.CommitWork());
    MaintOutcome refused = manager.Restore(2024, 4);
    EXPECT_EQ(refused.error, 485);
    // Six legs each 10 miles longer: 955.5 became 1015.5; 159.75 gallons both.
    const std::string summary = "Trips in archive 3\nTrips transferred to main 3\nGallons in archive 160\n"
                                "Gallons transferred to main 160\nMiles in archive 956\nMiles transferred to main 1016\n";
    EXPECT_EQ(refused.log, summary + summary);
    EXPECT_EQ(Count("select count(*) from Trips where EndDate between '2024-10-01' and '2024-12-31 23:59:59'"), 0);
    EXPECT_EQ(ArchivedTrips(folder_, 2024, 4), 3);
    EXPECT_EQ(LiveRows(2024, 4), 1);

    // A merge that the database refuses (a leg the main database will not take) is a failed merge.
    Exec("drop trigger bump_miles" + std::string(IsPostgres() ? " on TripLegs" : ""));
    if (IsPostgres()) {
        Exec("create or replace function refuse_legs() returns trigger language plpgsql as "
             "$$ begin raise exception 'no legs'; end $$");
        Exec("create trigger refuse_legs before insert on TripLegs for each row execute procedure refuse_legs()");
    } else {
        Exec("create trigger refuse_legs before insert on TripLegs begin select raise(abort, 'no legs'); end");
    }
    ASSERT_TRUE(gDatabase.CommitWork());
    MaintOutcome failed = manager.Restore(2024, 4);
    EXPECT_EQ(failed.error, 467);
    EXPECT_TRUE(failed.showLog);
    const std::string end = "\nRestore failed";
    ASSERT_GE(failed.log.size(), end.size()) << failed.log;
    EXPECT_EQ(failed.log.substr(failed.log.size() - end.size()), end) << failed.log;
    EXPECT_EQ(failed.log.find(end), failed.log.size() - end.size()) << "written once";
    EXPECT_EQ(ArchivedTrips(folder_, 2024, 4), 3);
    EXPECT_EQ(LiveRows(2024, 4), 1);
}

// A restore whose merge the main database refuses at the stops or at the legs names the refused table in the log,
// just before "\nRestore failed", whether the trips went straight in or through the staging tables (a trip number
// the main database holds already); nothing of the quarter is restored.
TEST_P(ArchiveRefusalTest, RestoreLogNamesTheRefusedStopsOrLegs) {
    ArchiveManager manager(folder_);
    ASSERT_EQ(manager.Archive(2024, 4).error, 0);
    struct Case {
        const char* table;
        const char* line;
        bool clash;
    } cases[] = {{"TripStops", "\nfale insert stops", false},
                 {"TripLegs", "\nfale insert legs", false},
                 {"TripStops", "\nfale insert stops", true},
                 {"TripLegs", "\nfale insert legs", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.table) + (c.clash ? " staged" : " straight"));
        const std::string table = c.table;
        if (c.clash) {
            Exec("insert into Trips (Number, UnitID, EndDate) values ('T201', 'U1', '2025-01-05 10:00:00')");
        }
        if (IsPostgres()) {
            Exec("create or replace function refuse_rows() returns trigger language plpgsql as "
                 "$$ begin raise exception 'refused'; end $$");
            Exec("create trigger refuse_rows before insert on " + table + " for each row execute procedure refuse_rows()");
        } else {
            Exec("create trigger refuse_rows before insert on " + table + " begin select raise(abort, 'refused'); end");
        }
        ASSERT_TRUE(gDatabase.CommitWork());
        MaintOutcome failed = manager.Restore(2024, 4);
        EXPECT_EQ(failed.error, 467);
        EXPECT_TRUE(failed.showLog);
        const std::string end = std::string(c.line) + "\nRestore failed";
        ASSERT_GE(failed.log.size(), end.size()) << failed.log;
        EXPECT_EQ(failed.log.substr(failed.log.size() - end.size()), end) << failed.log;
        EXPECT_EQ(failed.log.find("\nfale insert"), failed.log.size() - end.size()) << "one table named";
        EXPECT_EQ(ArchivedTrips(folder_, 2024, 4), 3);
        EXPECT_EQ(Count("select count(*) from Trips where EndDate between '2024-10-01' and '2024-12-31 23:59:59'"), 0);
        Exec("drop trigger refuse_rows" + (IsPostgres() ? " on " + table : std::string()));
        if (c.clash) {
            Exec("delete from Trips where Number = 'T201'");
        }
        ASSERT_TRUE(gDatabase.CommitWork());
    }
}

// An archive into a year's archive that refuses the quarter's rows. A merge the archive refuses (its trips, stops
// or legs, whether the trips went straight in or through the staging tables because the archive holds one of their
// numbers) is 467 with the log shown, the refused stops or legs named at its end; staging tables that refuse the
// quarter stop it before any merge, with 244 and no log. Nothing moves either way, and without the refusal the
// same quarter is archived.
TEST_P(ArchiveRefusalTest, AnArchiveThatRefusesTheQuarterTellsALoadFromAMergeAndMovesNothing) {
    ArchiveManager manager(folder_);
    ASSERT_EQ(manager.Archive(2024, 3).error, 0);  // the year's archive exists already
    if (IsPostgres()) {
        Exec("create or replace function refuse_rows() returns trigger language plpgsql as "
             "$$ begin raise exception 'refused'; end $$");
        ASSERT_TRUE(gDatabase.CommitWork());
    }
    const std::vector<std::string> before = TripRows();
    struct Case {
        const char* table;
        bool clash;  // the archive holds a trip numbered as one of the quarter's
        int error;
        const char* named;  // the log's last line naming the refused table, if any
    };
    const Case cases[] = {{"Trips", false, 467, ""},
                          {"TripStops", false, 467, "\nfale insert stops"},
                          {"TripLegs", false, 467, "\nfale insert legs"},
                          {"TripStops", true, 467, "\nfale insert stops"},
                          {"TripLegs", true, 467, "\nfale insert legs"},
                          {"TripLegs1", true, 244, ""},
                          {"TripStops1", true, 244, ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.table) + (c.clash ? " staged" : " straight"));
        std::vector<std::string> make, undo;
        RefusingArchive(c.table, c.clash, make, undo);
        ChangeArchive(2024, make);
        MaintOutcome failed = manager.Archive(2024, 4);
        EXPECT_EQ(failed.error, c.error);
        EXPECT_EQ(failed.showLog, c.error == 467);
        const std::string end = c.named;
        const size_t named = failed.log.find("\nfale insert");
        if (end.empty()) {
            EXPECT_EQ(named, std::string::npos) << failed.log;
        } else {
            ASSERT_GE(failed.log.size(), end.size()) << failed.log;
            EXPECT_EQ(failed.log.substr(failed.log.size() - end.size()), end) << failed.log;
            EXPECT_EQ(named, failed.log.size() - end.size()) << "one table named";
        }
        EXPECT_EQ(TripRows(), before);
        EXPECT_EQ(LiveRows(2024, 4), 0);
        EXPECT_EQ(Count("select count(*) from Archives"), 1);
        EXPECT_EQ(ArchivedTrips(folder_, 2024, 4), 0);
        EXPECT_EQ(ArchivedTrips(folder_, 2024, 3), c.clash ? 2 : 1);
        ChangeArchive(2024, undo);
    }
    ASSERT_EQ(manager.Archive(2024, 4).error, 0);
    EXPECT_EQ(ArchivedTrips(folder_, 2024, 4), 3);
}

// A restore whose staging tables refuse the quarter (a trip number the main database holds sends the trips through
// them) stops before the comparison and the merge: 244, the log without a summary or "Restore failed", and
// nothing restored.
TEST_P(ArchiveRefusalTest, ARestoreWhoseStagingTablesRefuseTheQuarterIsAFailedLoad) {
    ArchiveManager manager(folder_);
    ASSERT_EQ(manager.Archive(2024, 4).error, 0);
    Exec("insert into Trips (Number, UnitID, EndDate) values ('T201', 'U1', '2025-01-05 10:00:00')");
    if (IsPostgres()) {
        Exec("create or replace function refuse_rows() returns trigger language plpgsql as "
             "$$ begin raise exception 'refused'; end $$");
        Exec("create trigger refuse_rows before insert on TripLegs1 for each row execute procedure refuse_rows()");
    } else {
        Exec("create trigger refuse_rows before insert on TripLegs1 begin select raise(abort, 'refused'); end");
    }
    ASSERT_TRUE(gDatabase.CommitWork());
    const std::vector<std::string> before = TripRows();
    MaintOutcome failed = manager.Restore(2024, 4);
    EXPECT_EQ(failed.error, 244);
    EXPECT_TRUE(failed.showLog);
    EXPECT_EQ(failed.log, "");
    EXPECT_EQ(TripRows(), before);
    EXPECT_EQ(ArchivedTrips(folder_, 2024, 4), 3);
    EXPECT_EQ(LiveRows(2024, 4), 1);
    EXPECT_EQ(Count("select count(*) from TripLegs1"), 0);
}

// The units and fleets of the quarter are checked fleets first: a missing fleet fails the restore before any unit
// is looked at, so the log names the fleet alone; with every fleet there, the missing units are named. Nothing is
// restored either way.
TEST_P(ArchiveRefusalTest, RestoreNamesMissingFleetsBeforeAnyUnit) {
    ArchiveManager manager(folder_);
    ASSERT_EQ(manager.Archive(2024, 4).error, 0);
    struct Case {
        const char* name;
        std::vector<std::string> change;
        std::string log;
    };
    const Case cases[] = {
        {"fleet and unit gone",
         {"update Fleets set FleetName = 'Gone' where FleetName = 'Main'", "delete from Units where ID = 'U2'"},
         "Fleet Main\tdoes not exist\n\nRestore failed"},
        {"unit gone", {"update Fleets set FleetName = 'Main' where FleetName = 'Gone'"},
         "Unit U2\tdoes not exist\n\nRestore failed"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const auto& sql : c.change)
            Exec(sql);
        ASSERT_TRUE(gDatabase.CommitWork());
        MaintOutcome refused = manager.Restore(2024, 4);
        EXPECT_EQ(refused.error, 467);
        EXPECT_TRUE(refused.showLog);
        EXPECT_EQ(refused.log, c.log);
        EXPECT_EQ(ArchivedTrips(folder_, 2024, 4), 3);
        EXPECT_EQ(LiveRows(2024, 4), 1);
        EXPECT_EQ(Count("select count(*) from Trips where EndDate between '2024-10-01' and '2024-12-31 23:59:59'"), 0);
    }
}

// The restore's log names the retired units it brings back by ID, byte by byte, on either engine: not in the order
// the archive's trips or the engine's duplicate removal happen to give them.
TEST_P(ArchiveRefusalTest, RestoreLogsTheReactivatedUnitsByTheirIds) {
    std::string expected = "Fleet Main\twas re-activated\n";
    for (const char* id : {"R7", "K2", "Z1", "B9", "Q4", "A3", "M8", "W5", "D6", "T0", "b1", "H2"}) {
        Exec(std::string("insert into Units (ID, FleetID) values ('") + id + "', 'Main')");
        Exec(std::string("insert into Trips (Number, UnitID, FleetID, EndDate) values ('N") + id + "', '" + id +
             "', 'Main', '2024-11-20 10:00:00')");
    }
    for (const char* id : {"A3", "B9", "D6", "H2", "K2", "M8", "Q4", "R7", "T0", "U1", "U2", "W5", "Z1", "b1"})
        expected += std::string("Unit ") + id + "\twas re-activated\n";
    ArchiveManager manager(folder_);
    ASSERT_EQ(manager.Archive(2024, 4).error, 0);
    Exec("update Units set ActiveUnit = 'N'");
    Exec("update Fleets set Active = 'N'");
    ASSERT_TRUE(gDatabase.CommitWork());
    MaintOutcome restored = manager.Restore(2024, 4);
    ASSERT_EQ(restored.error, 0) << restored.log;
    EXPECT_EQ(restored.log.substr(0, expected.size()), expected) << restored.log;
}

// The quarter's deletion from the main database fails after the archive file was packed: the archive is undone,
// the quarter stays in the main database as it was, the year's archive does not hold it, and no packed copy or
// working file is left behind in the folder.
TEST_P(ArchiveRefusalTest, AFailedDeletionFromTheMainDatabaseKeepsTheQuarterThereAndLeavesNoFiles) {
    ASSERT_EQ(ArchiveManager(folder_).Archive(2024, 3).error, 0);  // the year's archive exists already
    if (IsPostgres()) {
        Exec("create or replace function keep_trips() returns trigger language plpgsql as "
             "$$ begin raise exception 'kept'; end $$");
        Exec("create trigger keep_trips before delete on Trips for each row execute procedure keep_trips()");
    } else {
        Exec("create trigger keep_trips before delete on Trips begin select raise(abort, 'kept'); end");
    }
    ASSERT_TRUE(gDatabase.CommitWork());
    MaintOutcome refused = ArchiveManager(folder_).Archive(2024, 4);
    EXPECT_EQ(refused.error, 651);
    EXPECT_EQ(Count("select count(*) from Trips where Number in ('T200', 'T201', 'T202')"), 3);
    EXPECT_EQ(Count("select count(*) from TripLegs where TripNumber in ('T200', 'T201', 'T202')"), 6);
    EXPECT_EQ(LiveRows(2024, 4), 0);
    EXPECT_EQ(Count("select count(*) from Archives where Year = 2024 and Quarter = 4"), 0);
    EXPECT_EQ(ArchivedTrips(folder_, 2024, 4), 0);
    EXPECT_EQ(ArchivedTrips(folder_, 2024, 3), 1);
    if (!IsPostgres()) {
        std::vector<std::string> files;
        for (const auto& entry : fs::directory_iterator(folder_)) {
            const std::string name = entry.path().filename().string();
            if (name.rfind("Arch", 0) == 0 || name == "tmp_ar.db")
                files.push_back(name);
        }
        std::sort(files.begin(), files.end());
        EXPECT_EQ(files, std::vector<std::string>{"Arch2024.cdb"});
    }
    Exec("drop trigger keep_trips" + std::string(IsPostgres() ? " on Trips" : ""));
    ASSERT_TRUE(gDatabase.CommitWork());
    ASSERT_EQ(ArchiveManager(folder_).Archive(2024, 4).error, 0) << "a rerun archives the quarter";
    EXPECT_EQ(ArchivedTrips(folder_, 2024, 4), 3);
}

// Deleting a quarter whose year's archive is gone cannot open it (242); the quarter keeps its live row and no
// "D" row is written. Restoring it says the year's archive is not present (656).
TEST_P(ArchiveRefusalTest, DeleteOrRestoreOfAQuarterWhoseArchiveIsGoneChangesNothing) {
    ASSERT_EQ(ArchiveManager(folder_).Archive(2024, 4).error, 0);
    if (IsPostgres()) {
        Exec("drop schema arch2024 cascade");
        ASSERT_TRUE(gDatabase.CommitWork());
    } else {
        ASSERT_TRUE(fs::remove(fs::path(folder_) / "Arch2024.cdb"));
    }
    struct Case {
        const char* name;
        MaintOutcome (ArchiveManager::*run)(int, int);
        int error;
    };
    for (const Case c : {Case{"delete", &ArchiveManager::Delete, 242}, Case{"restore", &ArchiveManager::Restore, 656}}) {
        SCOPED_TRACE(c.name);
        ArchiveManager manager(folder_);
        EXPECT_EQ((manager.*c.run)(2024, 4).error, c.error);
        EXPECT_EQ(LiveRows(2024, 4), 1);
        EXPECT_EQ(Count("select count(*) from Archives where ArchiveRestore <> 'A'"), 0);
        EXPECT_EQ(Count("select count(*) from Trips where EndDate between '2024-10-01' and '2024-12-31 23:59:59'"), 0);
    }
}

// An archive whose version cannot be read: a version table without a row is 253, no version table at all 254,
// for a restore and a delete alike; nothing changes.
TEST_P(ArchiveRefusalTest, AnArchiveWithoutItsVersionIsRefusedByRestoreAndDelete) {
    ASSERT_EQ(ArchiveManager(folder_).Archive(2024, 4).error, 0);
    struct Case {
        const char* change;
        int error;
    };
    for (const Case c : {Case{"delete from %sSystemVersion", 253}, Case{"drop table %sSystemVersion", 254}}) {
        SCOPED_TRACE(c.change);
        {
            YearArchive archive(folder_, 2024);
            ASSERT_EQ(archive.Open(false), 0);
            std::string sql = c.change;
            sql.replace(sql.find("%s"), 2, archive.Prefix());
            Exec(sql);
            ASSERT_FALSE(dbmaint::Commit().IsError());
            std::int64_t bytes = 0;
            ASSERT_EQ(archive.Save({}, bytes), 0);
        }
        ArchiveManager manager(folder_);
        EXPECT_EQ(manager.Restore(2024, 4).error, c.error);
        EXPECT_EQ(manager.Delete(2024, 4).error, c.error);
        EXPECT_EQ(LiveRows(2024, 4), 1);
        EXPECT_EQ(ArchivedTrips(folder_, 2024, 4), 3);
        EXPECT_EQ(Count("select count(*) from Archives where ArchiveRestore <> 'A'"), 0);
    }
}

// Before a quarter is copied into or out of a year's archive, its version and its trip tables' columns are read
// and compared with the main database's. A read that fails there tells nothing of the layout: each engine call from
// the archive's opening up to the copy fails in turn (the copy itself refused, so that nothing moves), and none is
// told as an archive of another layout (254) or one without version (253); the failed reads of the version and of
// the columns are told as the other failed reads of an archive are (465).
TEST_P(ArchiveRefusalTest, AFailedReadOfAnArchivesLayoutIsToldAsAFailedRead) {
    ArchiveManager manager(folder_);
    ASSERT_EQ(manager.Archive(2024, 3).error, 0);
    const std::vector<std::string> before = TripRows();
    struct Case {
        const char* name;
        const char* open;
        const char* copy;
    };
    const Case cases[] = {{"archive", "archive.open", IsPostgres() ? "archive.copy" : "archive.note"},
                          {"restore", "restore.open", "restore.copy"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::set<int> errors = FailEachCallBetween(c.open, c.copy, [&] {
            return std::string(c.name) == "archive" ? manager.Archive(2024, 4) : manager.Restore(2024, 3);
        });
        EXPECT_TRUE(errors.count(465));
        EXPECT_EQ(TripRows(), before);
        EXPECT_EQ(ArchivedTrips(folder_, 2024, 3), 1);
    }
    ASSERT_EQ(manager.Restore(2024, 3).error, 0);
}

// The conversion reads the year's archive's version and columns as well before it copies an old quarter into it:
// a read that fails there is told as a failed read (465), not as an archive of another layout (254), and the old
// archive keeps the quarter for the next run.
TEST_P(ArchiveRefusalTest, AFailedReadOfAYearArchivesLayoutInAConversionIsToldAsAFailedRead) {
    ArchiveManager manager(folder_);
    ASSERT_EQ(manager.Archive(2024, 3).error, 0);
    MakeOldArchive([this](const std::string& sql) { Exec(sql); }, folder_);
    const std::set<int> errors = FailEachCallBetween("convert.open", IsPostgres() ? "convert.copy" : "convert.note",
                                                     [&] { return manager.Convert(); });
    EXPECT_TRUE(errors.count(465));
    EXPECT_TRUE(manager.HasOldArchive());
    EXPECT_EQ(ArchivedTrips(folder_, 2024, 3), 1);
    EXPECT_EQ(ArchivedTrips(folder_, 2024, 4), 0);
    ASSERT_EQ(manager.Recover().error, 0);
    ASSERT_EQ(manager.Convert().error, 0);
    EXPECT_EQ(ArchivedTrips(folder_, 2024, 4), 3);
}

// A year's archive whose trip tables differ from the main database's (made before a column existed, or by a tool
// that put the columns in another order) is refused by an archive into it and a restore out of it (254): the copies
// take the columns by position, so the drivers would come back as trailers and a missing column would shift or
// refuse the rest. Nothing moves, and once the layout is the main database's again the restore brings the quarter
// back as it was.
TEST_P(ArchiveRefusalTest, AYearArchiveOfAnotherLayoutIsRefusedAndKeepsItsQuarter) {
    const std::vector<std::string> original = TripRows();
    ArchiveManager manager(folder_);
    ASSERT_EQ(manager.Archive(2024, 4).error, 0);
    const std::vector<std::string> withoutQuarter = TripRows();
    struct Case {
        const char* name;
        std::vector<std::string> make, undo;
    };
    const Case cases[] = {
        {"two columns in another order", kSwapDriverAndTrailer, kSwapDriverAndTrailer},
        {"a column missing", {"alter table %sTrips drop column UseTrakvel"},
         {"alter table %sTrips add column UseTrakvel varchar(1) not null default 'Y'"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ChangeArchive(2024, c.make);
        EXPECT_EQ(manager.Restore(2024, 4).error, 254);
        EXPECT_EQ(manager.Archive(2024, 3).error, 254);
        EXPECT_EQ(TripRows(), withoutQuarter);
        EXPECT_EQ(ArchivedTrips(folder_, 2024, 3), 0);
        EXPECT_EQ(ArchivedTrips(folder_, 2024, 4), 3);
        EXPECT_EQ(LiveRows(2024, 4), 1);
        EXPECT_EQ(Count("select count(*) from Archives"), 1);
        ChangeArchive(2024, c.undo);
    }
    ASSERT_EQ(manager.Restore(2024, 4).error, 0);
    EXPECT_EQ(TripRows(), original);
}

// The conversion copies the old archive's quarters by position into the yearly archives as well: a year's archive
// whose columns are in another order stops it (254) before that year's quarters are copied into it.
TEST_P(ArchiveRefusalTest, AConversionIntoAYearArchiveOfAnotherLayoutIsRefused) {
    ArchiveManager manager(folder_);
    ASSERT_EQ(manager.Archive(2024, 3).error, 0);
    MakeOldArchive([this](const std::string& sql) { Exec(sql); }, folder_);
    ChangeArchive(2024, kSwapDriverAndTrailer);
    EXPECT_EQ(manager.Convert().error, 254);
    EXPECT_TRUE(manager.HasOldArchive());
    EXPECT_EQ(ArchivedTrips(folder_, 2024, 3), 1);
    EXPECT_EQ(ArchivedTrips(folder_, 2024, 4), 0);
    EXPECT_EQ(Count("select count(*) from Archives where Year = 2024 and Quarter = 4"), 0);

    ChangeArchive(2024, kSwapDriverAndTrailer);
    ASSERT_EQ(manager.Convert().error, 0);
    EXPECT_EQ(ArchivedTrips(folder_, 2024, 4), 3);
}

// A conversion into a year's archive that refuses the old archive's quarter. A merge the archive refuses is 467 with
// the log shown, the refused legs named at its end; staging tables that refuse the quarter (the archive holds one of
// its trip numbers) stop it before any merge, with 244 and no log. The old archive stays and the quarter is in no
// year's archive either way; without the refusal the same conversion goes through.
TEST_P(ArchiveRefusalTest, AConversionThatTheYearArchiveRefusesTellsALoadFromAMerge) {
    ArchiveManager manager(folder_);
    ASSERT_EQ(manager.Archive(2024, 3).error, 0);  // the year's archive exists already
    MakeOldArchive([this](const std::string& sql) { Exec(sql); }, folder_);
    if (IsPostgres()) {
        Exec("create or replace function refuse_rows() returns trigger language plpgsql as "
             "$$ begin raise exception 'refused'; end $$");
        ASSERT_TRUE(gDatabase.CommitWork());
    }
    struct Case {
        const char* table;
        bool clash;  // the archive holds a trip numbered as one of the quarter's
        int error;
        const char* named;  // the log's last line naming the refused table, if any
    };
    const Case cases[] = {{"TripLegs", false, 467, "\nfale insert legs"}, {"TripLegs1", true, 244, ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.table);
        std::vector<std::string> make, undo;
        RefusingArchive(c.table, c.clash, make, undo);
        ChangeArchive(2024, make);
        const MaintOutcome failed = manager.Convert();
        EXPECT_EQ(failed.error, c.error);
        EXPECT_EQ(failed.showLog, c.error == 467);
        const std::string end = c.named;
        const size_t named = failed.log.find("\nfale insert");
        if (end.empty()) {
            EXPECT_EQ(named, std::string::npos) << failed.log;
        } else {
            ASSERT_GE(failed.log.size(), end.size()) << failed.log;
            EXPECT_EQ(failed.log.substr(failed.log.size() - end.size()), end) << failed.log;
            EXPECT_EQ(named, failed.log.size() - end.size()) << "one table named";
        }
        EXPECT_TRUE(manager.HasOldArchive());
        EXPECT_EQ(ArchivedTrips(folder_, 2024, 4), 0);
        EXPECT_EQ(ArchivedTrips(folder_, 2024, 3), c.clash ? 2 : 1);
        EXPECT_EQ(Count("select count(*) from Archives where Year = 2024 and Quarter = 4"), 0);
        ChangeArchive(2024, undo);
    }
    ASSERT_EQ(manager.Convert().error, 0);
    EXPECT_FALSE(manager.HasOldArchive());
    EXPECT_EQ(ArchivedTrips(folder_, 2024, 4), 3);
}

// A main database whose own layout version cannot be read (its SystemVersion emptied) cannot tell any archive
// current: archive and restore are refused (27) before anything moves. Without the check an archive took the
// quarter into a new year's archive without a version, which restore and delete then refuse for good.
TEST_P(ArchiveRefusalTest, AMainDatabaseWithoutItsVersionArchivesAndRestoresNothing) {
    ArchiveManager manager(folder_);
    ASSERT_EQ(manager.Archive(2024, 3).error, 0);
    const std::string version = ArchiveManager::MainVersion();
    ASSERT_FALSE(version.empty());
    Exec("delete from SystemVersion");
    ASSERT_TRUE(gDatabase.CommitWork());
    const std::vector<std::string> before = TripRows();
    EXPECT_EQ(manager.Archive(2025, 1).error, 27);
    EXPECT_FALSE(YearArchive(folder_, 2025).Exists());
    EXPECT_EQ(manager.Restore(2024, 3).error, 27);
    EXPECT_EQ(TripRows(), before);
    EXPECT_EQ(ArchivedTrips(folder_, 2024, 3), 1);
    EXPECT_EQ(LiveRows(2024, 3), 1);
    EXPECT_EQ(Count("select count(*) from Archives"), 1);

    // With its version back, both go through.
    Exec("insert into SystemVersion (Version) values ('" + version + "')");
    ASSERT_TRUE(gDatabase.CommitWork());
    EXPECT_EQ(manager.Archive(2025, 1).error, 0);
    EXPECT_EQ(manager.Restore(2024, 3).error, 0);
}

// A conversion whose quarters are all in their yearly archives but whose old archive cannot be set aside (its
// "ARCHIVE.WRT" removed, on a server its schema renamed) is not told as a success: it says so and what was done,
// the old archive is still offered, and the rerun sets it aside without copying a quarter twice.
TEST_P(ArchiveRefusalTest, AConversionThatCannotSetTheOldArchiveAsideSaysSoAndARerunFinishes) {
    MakeOldArchive([this](const std::string& sql) { Exec(sql); }, folder_);
    ArchiveManager manager(folder_);
    ArchiveManager::SetStepHook([](std::string_view step) { return step == "convert.release"; });
    const MaintOutcome first = manager.Convert();
    ArchiveManager::SetStepHook({});
    EXPECT_EQ(first.error, IsPostgres() ? 651 : 652);
    EXPECT_FALSE(first.done.empty());
    EXPECT_TRUE(manager.HasOldArchive());
    EXPECT_EQ(Count("select count(*) from Archives where ArchiveRestore = 'A' and Active = 'Y'"), 3);

    ASSERT_EQ(manager.Convert().error, 0);
    EXPECT_FALSE(manager.HasOldArchive());
    EXPECT_EQ(ArchivedTrips(folder_, 2024, 3), 1);
    EXPECT_EQ(ArchivedTrips(folder_, 2024, 4), 3);
    EXPECT_EQ(ArchivedTrips(folder_, 2025, 1), 1);
    EXPECT_EQ(Count("select count(*) from Archives"), 3);
}

DERVANE_DB_TEST_SUITE(ArchiveRefusalTest);

} // namespace
