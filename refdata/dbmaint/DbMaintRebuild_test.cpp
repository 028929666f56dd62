// Rebuilding the database from the running program's main window (Tools > Database Maintenance...), on both
// engines: every total kept and the program connected, the shipped tables, columns and indexes an older database
// lacks made and its columns given the shipped types, failures that keep the database or close the program, and
// the backup taken first (asked about when it cannot be made).
#include "refdata/dbmaint/DbMaintWindowFixture.h"

#include "foundation/db/DB_Record.h"

namespace fs = std::filesystem;
using namespace refdata::test;
using namespace dbmaint::test;

namespace {

class DbMaintRebuildTest : public DbMaintWindowTest {};

TEST_P(DbMaintRebuildTest, RebuildKeepsEveryTotalAndTheProgramConnected) {
    const QuarterTotals before = TotalsEverywhere(folder_);
    const std::vector<std::string> rows = TripRows();
    WithSheet([&](DV_DbMaintenanceDlg& sheet) {
        boxes.Clear();
        sheet.MaintenancePage()->Dispatch(DV_DbMntnnceTab1Dlg::kRebuild);
        EXPECT_TRUE(boxes.Shown().empty()) << LastBoxText();
    });
    ASSERT_TRUE(gDatabase.IsOpen());
    EXPECT_TRUE(TotalsEverywhere(folder_).Matches(before, 2));
    EXPECT_EQ(TripRows(), rows);
    if (!IsPostgres()) {
        std::string file;
        gDatabase.GetDatabaseFile(file);
        EXPECT_TRUE(fs::exists(fs::path(file).parent_path() / "BACKUP" / fs::path(file).filename()))
            << "the old database is kept in BACKUP";
        EXPECT_FALSE(fs::exists(fs::path(file).parent_path() / "TMP.DB"));
    }
}

// A rebuild that cannot write its copy or put it in place leaves the database as it was and connected; one that
// cannot open the database again says so and closes the program.
TEST_P(DbMaintRebuildTest, RebuildFailuresKeepTheDatabaseOrCloseTheProgram) {
    if (IsPostgres())
        GTEST_SKIP() << "a server's database is rebuilt in place";
    const std::vector<std::string> rows = TripRows();
    std::string file;
    gDatabase.GetDatabaseFile(file);
    const std::string temp = (fs::path(file).parent_path() / "TMP.DB").string();
    for (const char* failing : {"rebuild.reload", "rebuild.replace"}) {
        SCOPED_TRACE(failing);
        DbRebuilder::SetStepHook([failing](std::string_view step) { return step == failing; });
        WithSheet([&](DV_DbMaintenanceDlg& sheet) {
            sheet.MaintenancePage()->Dispatch(DV_DbMntnnceTab1Dlg::kRebuild);
            EXPECT_FALSE(LastBoxText().empty());
            if (std::string_view(failing) == "rebuild.replace") {
                EXPECT_EQ(LastBoxText(), "Cannot rename file \n" + temp + " to\n" + file);
            }
        });
        DbRebuilder::SetStepHook({});
        ASSERT_TRUE(gDatabase.IsOpen());
        EXPECT_EQ(TripRows(), rows);
        EXPECT_FALSE(fs::exists(fs::path(file).parent_path() / "TMP.DB"));
    }
    ASSERT_TRUE(windows_.MainWindow()->isVisible());
    DbRebuilder::SetStepHook([](std::string_view step) { return step == "rebuild.reopen"; });
    WithSheet([&](DV_DbMaintenanceDlg& sheet) {
        sheet.MaintenancePage()->Dispatch(DV_DbMntnnceTab1Dlg::kRebuild);
        EXPECT_EQ(LastBoxText(), "Cannot open the database\n" + file);
        EXPECT_EQ(boxes.Shown().back().title, "Backup error");
    });
    DbRebuilder::SetStepHook({});
    EXPECT_FALSE(gDatabase.IsOpen());
    EXPECT_FALSE(windows_.MainWindow()->isVisible()) << "the program closes";
    ASSERT_TRUE(gDatabase.OpenDB());
    EXPECT_EQ(TripRows(), rows) << "the rebuilt file holds every row";
}

// A database the settings name through a link (the office moved the file to another disk and left a link where it
// was) is rebuilt where the link points: the link stays, no working file is left on either side, and what the
// program stores afterwards reaches the file every other path names.
TEST_P(DbMaintRebuildTest, RebuildThroughALinkRebuildsTheFileTheLinkNames) {
    if (IsPostgres())
        GTEST_SKIP() << "a server's database is rebuilt in place";
    std::string file;
    gDatabase.GetDatabaseFile(file);
    const fs::path moved = fs::path(file).parent_path() / "Autre disque - Données" / fs::path(file).filename();
    ASSERT_TRUE(gDatabase.CloseDB());
    fs::create_directory(moved.parent_path());
    fs::rename(file, moved);
    fs::create_symlink(moved, file);
    ASSERT_TRUE(gDatabase.OpenDB());
    const std::vector<std::string> rows = TripRows();
    WithSheet([&](DV_DbMaintenanceDlg& sheet) {
        boxes.Clear();
        sheet.MaintenancePage()->Dispatch(DV_DbMntnnceTab1Dlg::kRebuild);
        EXPECT_TRUE(boxes.Shown().empty()) << LastBoxText();
    });
    ASSERT_TRUE(gDatabase.IsOpen());
    EXPECT_EQ(TripRows(), rows);
    EXPECT_TRUE(fs::is_symlink(file)) << "the link was replaced by a file of its own";
    EXPECT_FALSE(fs::exists(moved.parent_path() / "TMP.DB"));
    EXPECT_FALSE(fs::exists(fs::path(file).parent_path() / "TMP.DB"));
    Exec("create table PathMark (Note varchar(20))");
    Exec("insert into PathMark values ('Bélanger')");
    ASSERT_TRUE(gDatabase.CommitWork());
    ASSERT_FALSE(dbmaint::Exec("attach database ? as moved", {moved.string()}).IsError());
    EXPECT_EQ(Count("select count(*) from moved.sqlite_master where name = 'PathMark'"), 1)
        << "the program works on another file than the one the link names";
    dbmaint::Exec("detach database moved");
}

// Tables, indexes and a view the office added beside the program's, under names a statement must quote or that are
// pieces of the statement's own words ("Tab" in TABLE, "at" and "ate" in CREATE), are rebuilt with their rows on
// either engine, and validation reads them by their names.
TEST_P(DbMaintRebuildTest, RebuildAndValidateKeepTheOfficesOwnTablesUnderAwkwardNames) {
    const std::string log = "\"Fuel \"\"Log\"\" 2\"";
    const std::string note = "'O''Hare; drop table Trips --'";
    Exec("create table Tab (Code varchar(20) references Units (ID), Amount real)");
    Exec("create table " + log + " (\"Unit ID\" varchar(20) references Units (ID), Note varchar(40))");
    Exec("create index at on Tab (Code)");
    Exec("create index \"tab le\" on " + log + " (Note)");
    Exec("create view ate as select Code from Tab");
    Exec("insert into Tab values ((select min(ID) from Units), 1.5)");
    Exec("insert into " + log + " values ((select min(ID) from Units), " + note + ")");
    ASSERT_TRUE(gDatabase.CommitWork());
    const std::vector<std::string> rows = TripRows();
    WithSheet([&](DV_DbMaintenanceDlg& sheet) {
        boxes.Clear();
        sheet.MaintenancePage()->Dispatch(DV_DbMntnnceTab1Dlg::kRebuild);
        EXPECT_TRUE(boxes.Shown().empty()) << LastBoxText();
        sheet.MaintenancePage()->Dispatch(DV_DbMntnnceTab1Dlg::kValidate);
        EXPECT_NE(LastBoxText().find("no problems were found"), std::string::npos) << LastBoxText();
    });
    ASSERT_TRUE(gDatabase.IsOpen());
    EXPECT_EQ(TripRows(), rows);
    EXPECT_EQ(Count("select count(*) from Tab where Amount = 1.5"), 1);
    EXPECT_EQ(Count("select count(*) from " + log + " where Note = " + note), 1);
    EXPECT_EQ(Count("select count(*) from ate"), 1);
    const std::set<std::string> indexes = IndexNames();
    EXPECT_EQ(indexes.count("at"), 1u);
    EXPECT_EQ(indexes.count("tab le"), 1u);
}

// A database made before indexes joined the schema gets every one of them from a rebuild, on either engine, with
// every row and total kept; an index it has under another case is not made twice.
TEST_P(DbMaintRebuildTest, RebuildMakesTheShippedIndexesAnOlderDatabaseLacks) {
    const std::vector<std::string> dropped = DropShippedIndexes();
    ASSERT_GE(dropped.size(), 4u);
    for (const char* later : {"tripsunitend", "triplegsjurisdiction", "weightdistratesclass", "tripstopsstopdate"})
        EXPECT_NE(std::find(dropped.begin(), dropped.end(), later), dropped.end()) << later;
    Exec("create index tripsstart on Trips (StartDate)");
    ASSERT_TRUE(gDatabase.CommitWork());
    const std::set<std::string> before = IndexNames();
    for (const auto& name : dropped)
        ASSERT_EQ(before.count(name), name == "tripsstart" ? 1u : 0u) << name;

    const QuarterTotals totals = TotalsEverywhere(folder_);
    const std::vector<std::string> rows = TripRows();
    WithSheet([&](DV_DbMaintenanceDlg& sheet) {
        boxes.Clear();
        sheet.MaintenancePage()->Dispatch(DV_DbMntnnceTab1Dlg::kRebuild);
        EXPECT_TRUE(boxes.Shown().empty()) << LastBoxText();
    });
    ASSERT_TRUE(gDatabase.IsOpen());
    const std::set<std::string> after = IndexNames();
    for (const auto& name : dropped)
        EXPECT_EQ(after.count(name), 1u) << name;
    EXPECT_TRUE(TotalsEverywhere(folder_).Matches(totals, 2));
    EXPECT_EQ(TripRows(), rows);
    // The database is whole, and a second rebuild finds nothing to add.
    if (!IsPostgres()) {
        std::vector<std::string> integrity;
        ASSERT_FALSE(dbmaint::QueryColumn("pragma integrity_check", integrity).IsError());
        dbmaint::Rollback();
        EXPECT_EQ(integrity, std::vector<std::string>{"ok"});
    }
    WithSheet([&](DV_DbMaintenanceDlg& sheet) {
        sheet.MaintenancePage()->Dispatch(DV_DbMntnnceTab1Dlg::kRebuild);
        EXPECT_TRUE(boxes.Shown().empty()) << LastBoxText();
    });
    EXPECT_EQ(IndexNames(), after);
}

// Older databases declare SelectionOptions.Mileage as an integer and SortCode as a small integer (the table file as it
// stood before each changed), so a threshold of 500.5 stored as 500 there and a report's sort order "UNT" as 0. A
// rebuild gives the columns the shipped types on either engine, keeping every stored threshold; a second rebuild
// changes nothing.
TEST_P(DbMaintRebuildTest, RebuildGivesAnOlderDatabasesColumnsTheShippedTypes) {
    if (IsPostgres()) {
        Exec("alter table SelectionOptions alter column Mileage type integer");
        Exec("alter table SelectionOptions alter column SortCode drop default");
        Exec("alter table SelectionOptions alter column SortCode type smallint using 0");
        Exec("alter table SelectionOptions alter column SortCode set default 0");
    } else {
        std::ifstream file(dervane::schema::SourceDir() / "tables" / "45_SelectionOptions.sql");
        std::string shipped((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        using Declarations = std::pair<std::string, std::string>;  // now, and as the older table file had it
        for (const auto& [now, then] :
             {Declarations{"Mileage double precision", "Mileage integer"},
              Declarations{"SortCode varchar(3) not null default ''", "SortCode smallint not null default 0"}}) {
            const size_t at = shipped.find(now);
            ASSERT_NE(at, std::string::npos) << now;
            shipped.replace(at, now.size(), then);
        }
        Exec("alter table SelectionOptions rename to SelectionOptionsShipped");
        Exec(shipped);
        Exec("insert into SelectionOptions select * from SelectionOptionsShipped");
        Exec("drop table SelectionOptionsShipped");
        Exec("update SelectionOptions set SortCode = 0");
    }
    Exec("update SelectionOptions set Mileage = 700 where SelectionCode = 'TRO'");
    ASSERT_TRUE(gDatabase.CommitWork());
    const double selections = Count("select count(*) from SelectionOptions");
    // What the threshold dialog stores, read back.
    const auto storeThreshold = [](double typed) {
        DB_Record options("SelectionOptions", "Mileage", "SelectionCode='TRO'");
        EXPECT_TRUE(options.Read());
        double stored = 0;
        options.GetDouble("Mileage", stored);
        options.SetDouble("Mileage", typed);
        options.SetModified(true);
        EXPECT_TRUE(options.Save());
        EXPECT_TRUE(gDatabase.CommitWork());
        DB_Record again("SelectionOptions", "Mileage", "SelectionCode='TRO'");
        EXPECT_TRUE(again.Read());
        double now = 0;
        again.GetDouble("Mileage", now);
        return std::pair{stored, now};
    };
    // What a report's sort page stores, read back.
    const auto storeSortCode = [](const std::string& chosen) {
        DB_Record options("SelectionOptions", "SortCode", "SelectionCode='TRO'");
        EXPECT_TRUE(options.Read());
        options.SetString("SortCode", chosen);
        options.SetModified(true);
        EXPECT_TRUE(options.Save());
        EXPECT_TRUE(gDatabase.CommitWork());
        DB_Record again("SelectionOptions", "SortCode", "SelectionCode='TRO'");
        EXPECT_TRUE(again.Read());
        std::string now;
        again.GetString("SortCode", now);
        return now;
    };
    EXPECT_EQ(storeThreshold(700).second, 700);
    ASSERT_EQ(storeThreshold(500.5).second, 500) << "the older layout loses the decimals";
    ASSERT_EQ(storeSortCode("UNT"), "0") << "the older layout loses the sort order";

    for (int round = 0; round < 2; ++round) {
        WithSheet([&](DV_DbMaintenanceDlg& sheet) {
            boxes.Clear();
            sheet.MaintenancePage()->Dispatch(DV_DbMntnnceTab1Dlg::kRebuild);
            EXPECT_TRUE(boxes.Shown().empty()) << LastBoxText();
        });
        ASSERT_TRUE(gDatabase.IsOpen());
        EXPECT_EQ(Count("select count(*) from SelectionOptions"), selections);
        const auto [before, after] = storeThreshold(500.5);
        EXPECT_EQ(before, round == 0 ? 500 : 500.5) << "the stored threshold is kept";
        EXPECT_DOUBLE_EQ(after, 500.5) << "round " << round;
        EXPECT_EQ(storeSortCode(round == 0 ? "UNT" : "JUR"), round == 0 ? "UNT" : "JUR");
    }
}

// Databases made before the archives were kept in steps have no ArchiveMoves or ArchiveMoveTrips and an Archives
// table without PendingStep and OperationID (nor the owner-operator report's OOTaxData): the maintenance sheet can
// read no archive and every archive operation is refused. A rebuild makes the shipped tables and columns such a
// database lacks, on either engine, keeping every row; the quarters can then be archived and restored.
TEST_P(DbMaintRebuildTest, RebuildMakesTheShippedTablesAndColumnsAnOlderDatabaseLacks) {
    Exec("drop table ArchiveMoveTrips");
    Exec("drop table ArchiveMoves");
    Exec("drop table OOTaxData");
    Exec("alter table Archives drop column PendingStep");
    Exec("alter table Archives drop column OperationID");
    Exec("insert into Archives (FileName, Year, Quarter, ArchiveRestore, Active) values ('Arch2023.cdb', 2023, 2, "
         "'D', 'N')");
    ASSERT_TRUE(gDatabase.CommitWork());
    ASSERT_NE(ArchiveManager(folder_).Archive(2024, 4).error, 0) << "refused before the rebuild";

    const QuarterTotals totals = TotalsEverywhere(folder_);
    const std::vector<std::string> rows = TripRows();
    for (int round = 0; round < 2; ++round) {
        WithSheet([&](DV_DbMaintenanceDlg& sheet) {
            boxes.Clear();
            sheet.MaintenancePage()->Dispatch(DV_DbMntnnceTab1Dlg::kRebuild);
            // The sheet's own reading of the archives before the first rebuild is told; the rebuild itself is not.
            for (const auto& box : boxes.Shown())
                EXPECT_NE(box.text.find("Archives table"), std::string::npos) << box.text;
        });
        ASSERT_TRUE(gDatabase.IsOpen());
        EXPECT_EQ(TripRows(), rows) << "round " << round;
    }
    EXPECT_EQ(Count("select count(*) from Archives where FileName = 'Arch2023.cdb' and PendingStep = '' and "
                    "OperationID = ''"),
              1);
    EXPECT_EQ(Count("select count(*) from ArchiveMoves"), 0);
    EXPECT_EQ(Count("select count(*) from OOTaxData"), 0);
    const std::set<std::string> indexes = IndexNames();
    EXPECT_EQ(indexes.count("tripsnumberlength"), 1u);

    ArchiveManager manager(folder_);
    const MaintOutcome archived = manager.Archive(2024, 4);
    ASSERT_EQ(archived.error, 0) << archived.log;
    EXPECT_EQ(ArchivedTrips(folder_, 2024, 4), 3);
    const MaintOutcome restored = manager.Restore(2024, 4);
    ASSERT_EQ(restored.error, 0) << restored.log;
    EXPECT_TRUE(TotalsEverywhere(folder_).Matches(totals, 2));
    EXPECT_EQ(TripRows(), rows);
}

// A missing index that cannot be made (refused after another was made, or its name taken by a table) fails the
// rebuild with the engine's word and the index's name, and leaves the database as it was: no index of the rebuild
// stays, every row is there and the program keeps its connection.
TEST_P(DbMaintRebuildTest, RebuildWhoseIndexCannotBeMadeLeavesTheDatabaseAsItWas) {
    const std::vector<std::string> dropped = DropShippedIndexes();
    ASSERT_GE(dropped.size(), 2u);
    Exec("create table " + dervane::schema::IndexStatements().back().name + " (Id integer)");
    ASSERT_TRUE(gDatabase.CommitWork());
    const std::set<std::string> indexes = IndexNames();
    const std::vector<std::string> rows = TripRows();
    std::string file;
    gDatabase.GetDatabaseFile(file);
    struct Case {
        const char* what;
        bool refuse;
        std::string failing;
    };
    const Case cases[] = {{"refused", true, dervane::schema::IndexStatements()[1].name},
                          {"name taken", false, dervane::schema::IndexStatements().back().name}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        int told = 0;
        DbRebuilder::SetStepHook(
            [&](std::string_view step) { return c.refuse && step == "rebuild.index" && ++told == 2; });
        WithSheet([&](DV_DbMaintenanceDlg& sheet) {
            boxes.Clear();
            sheet.MaintenancePage()->Dispatch(DV_DbMntnnceTab1Dlg::kRebuild);
            EXPECT_NE(LastBoxText().find("Cannot read data from files"), std::string::npos) << LastBoxText();
            EXPECT_NE(LastBoxText().find(c.failing), std::string::npos) << LastBoxText();
        });
        DbRebuilder::SetStepHook({});
        ASSERT_TRUE(gDatabase.IsOpen());
        EXPECT_EQ(IndexNames(), indexes);
        EXPECT_EQ(TripRows(), rows);
        if (!IsPostgres()) {
            EXPECT_FALSE(fs::exists(fs::path(file).parent_path() / "TMP.DB"));
            EXPECT_FALSE(fs::exists(fs::path(file).parent_path() / "BACKUP" / fs::path(file).filename()))
                << "the database was never replaced";
        }
    }
}

TEST_P(DbMaintRebuildTest, RebuildRefusesADatabaseWithoutUnits) {
    Exec("delete from Trips");
    Exec("delete from Units");
    ASSERT_TRUE(gDatabase.CommitWork());
    WithSheet([&](DV_DbMaintenanceDlg& sheet) {
        sheet.MaintenancePage()->Dispatch(DV_DbMntnnceTab1Dlg::kRebuild);
        EXPECT_NE(LastBoxText().find("is empty"), std::string::npos) << LastBoxText();
    });
}

// On a server, another user's connection stops the rebuild; the server's own workers (autovacuum, which analyses
// the tables a clerk has just filled) do not.
TEST_P(DbMaintRebuildTest, RebuildOnAServerIsRefusedWhileAnotherUserIsConnected) {
    if (!IsPostgres())
        GTEST_SKIP() << "a local database is this program's alone";
    const std::vector<std::string> rows = TripRows();
    {
        DB_General other;
        Database().Configure(other);
        ASSERT_TRUE(other.OpenDB());
        WithSheet([&](DV_DbMaintenanceDlg& sheet) {
            boxes.Clear();
            sheet.MaintenancePage()->Dispatch(DV_DbMntnnceTab1Dlg::kRebuild);
            EXPECT_NE(LastBoxText().find("another user is currently connected"), std::string::npos) << LastBoxText();
        });
        other.CloseDB();
    }
    // The other user's session ends on the server a moment after it closes.
    for (int i = 0; i < 200 && DbRebuilder::OthersConnected(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    WithSheet([&](DV_DbMaintenanceDlg& sheet) {
        boxes.Clear();
        sheet.MaintenancePage()->Dispatch(DV_DbMntnnceTab1Dlg::kRebuild);
        EXPECT_TRUE(boxes.Shown().empty()) << LastBoxText();
    });
    EXPECT_EQ(TripRows(), rows);
}


// A backup that cannot be made is asked about: No stops the rebuild ("Could not make a backup ") and the archive
// ("Backup error") with nothing changed; Yes lets the rebuild go on without it.
TEST_P(DbMaintRebuildTest, AFailedBackupIsAskedAboutAndNoStopsTheWork) {
    if (IsPostgres())
        GTEST_SKIP() << "the server keeps its own backups";
    std::string file;
    gDatabase.GetDatabaseFile(file);
    const fs::path folder = fs::path(file).parent_path();
    fs::remove_all(folder / "BACKUP");
    std::ofstream(folder / "BACKUP") << "a file where the backup folder belongs";
    const std::vector<std::string> rows = TripRows();
    WithSheet([&](DV_DbMaintenanceDlg& sheet) {
        boxes.Clear();
        boxes.Answer(platform::BoxAnswer::No);
        sheet.MaintenancePage()->Dispatch(DV_DbMntnnceTab1Dlg::kRebuild);
        ASSERT_EQ(boxes.Shown().size(), 2u) << LastBoxText();
        EXPECT_EQ(boxes.Shown()[0].text, "Could not make a backup of database file: \n" + file + "\nDo you wish continue ?");
        EXPECT_EQ(boxes.Shown()[0].buttons, platform::BoxButtons::YesNo);
        EXPECT_EQ(LastBoxText(), "Could not make a backup ");

        boxes.Clear();
        boxes.Answer(platform::BoxAnswer::No);
        Choose(sheet.MainDataPage()->QuarterList(), "2024 -- 4th Quarter");
        sheet.MainDataPage()->Dispatch(DV_DbMntnnceTab2Dlg::kArchive);
        ASSERT_EQ(boxes.Shown().size(), 2u) << LastBoxText();
        EXPECT_EQ(boxes.Shown()[0].buttons, platform::BoxButtons::YesNo);
        EXPECT_EQ(LastBoxText(), "Backup error");
    });
    EXPECT_EQ(TripRows(), rows);
    EXPECT_FALSE(fs::exists(folder / "TMP.DB"));
    EXPECT_EQ(LiveRows(2024, 4), 0);
    EXPECT_FALSE(fs::exists(folder / "Arch2024.cdb"));

    WithSheet([&](DV_DbMaintenanceDlg& sheet) {
        boxes.Clear();
        boxes.Answer(platform::BoxAnswer::Yes);
        sheet.MaintenancePage()->Dispatch(DV_DbMntnnceTab1Dlg::kRebuild);
        EXPECT_EQ(boxes.Shown().size(), 1u) << "the question only: " << LastBoxText();
    });
    EXPECT_EQ(TripRows(), rows);
    EXPECT_FALSE(fs::exists(folder / "TMP.DB")) << "the rebuilt copy took the database's place";
}

// A backup whose fresh copy cannot take the place of the old one (a folder stands where the copy goes) is not a
// failed backup: the fresh copy is kept as "<name>.tmp", the rebuild goes on without asking, and the
// rebuilt file takes the database's place.
TEST_P(DbMaintRebuildTest, ABackupCopyThatCannotReplaceTheOldOneLetsTheRebuildGoOnUnasked) {
    if (IsPostgres())
        GTEST_SKIP() << "the server keeps its own backups";
    std::string file;
    gDatabase.GetDatabaseFile(file);
    const fs::path folder = fs::path(file).parent_path();
    fs::create_directories(fs::path(BackupCopyOf(file)) / "inside");
    const std::vector<std::string> rows = TripRows();
    WithSheet([&](DV_DbMaintenanceDlg& sheet) {
        boxes.Clear();
        sheet.MaintenancePage()->Dispatch(DV_DbMntnnceTab1Dlg::kRebuild);
        EXPECT_TRUE(boxes.Shown().empty()) << LastBoxText();
    });
    EXPECT_TRUE(fs::is_directory(BackupCopyOf(file))) << "the copy's own name stays blocked";
    EXPECT_TRUE(fs::exists(BackupCopyOf(file) + ".tmp")) << "the fresh copy is kept";
    EXPECT_FALSE(fs::exists(folder / "TMP.DB")) << "the rebuilt copy took the database's place";
    EXPECT_EQ(TripRows(), rows);
}

// A step that fails after the archive file took the quarter or after a restore brought it back tells what was
// done, and the lists show where the quarter is.
TEST_P(DbMaintRebuildTest, AStepFailingAfterTheMoveSaysWhatWasDone) {
    if (IsPostgres())
        GTEST_SKIP() << "a server moves a quarter in one transaction";
    const std::vector<std::string> before = TripRows();
    auto failOnce = [](std::string failing) {
        auto failed = std::make_shared<bool>(false);
        return [failing, failed](std::string_view step) {
            const bool now = !*failed && step == failing;
            *failed = *failed || now;
            return now;
        };
    };
    ArchiveManager::SetStepHook(failOnce("archive.finish"));
    WithSheet([&](DV_DbMaintenanceDlg& sheet) {
        Choose(sheet.MainDataPage()->QuarterList(), "2024 -- 4th Quarter");
        sheet.MainDataPage()->Dispatch(DV_DbMntnnceTab2Dlg::kArchive);
        EXPECT_NE(LastBoxText().find("Could not insert the row into the Archives table"), std::string::npos)
            << LastBoxText();
        // The archive file gave its copy back at once: the quarter is where it was, and nothing more is said.
        EXPECT_EQ(LastBoxText().find("archived all the same"), std::string::npos) << LastBoxText();
        EXPECT_EQ(Entries(sheet.MainDataPage()->QuarterList()),
                  (std::vector<std::string>{"2024 -- 3rd Quarter", "2024 -- 4th Quarter", "2025 -- 1st Quarter"}));
        EXPECT_EQ(sheet.ArchivesPage()->QuarterList()->count(), 0);
    });
    EXPECT_EQ(LiveRows(2024, 4), 0);
    EXPECT_LE(ArchivedTrips(folder_, 2024, 4), 0);
    EXPECT_EQ(TripRows(), before);
    ASSERT_EQ(ArchiveManager(folder_).Archive(2024, 4).error, 0);

    ArchiveManager::SetStepHook(failOnce("remove.open"));
    WithSheet([&](DV_DbMaintenanceDlg& sheet) {
        boxes.Clear();
        sheet.ArchivesPage()->Dispatch(DV_DbMntnnceTab3Dlg::kRestore);
        ASSERT_EQ(boxes.Shown().size(), 1u) << LastBoxText();
        EXPECT_NE(LastBoxText().find("back in the main database"), std::string::npos) << LastBoxText();
        // The refresh after the box finishes taking the quarter out of the archive.
        EXPECT_EQ(sheet.ArchivesPage()->QuarterList()->count(), 0);
        EXPECT_EQ(sheet.MainDataPage()->QuarterList()->count(), 3);
    });
    ArchiveManager::SetStepHook({});
    EXPECT_EQ(LiveRows(2024, 4), 0);
    EXPECT_EQ(ArchivedTrips(folder_, 2024, 4), -1) << "the year's archive held only that quarter";
    EXPECT_EQ(TripRows(), before);
}

DERVANE_DB_TEST_SUITE(DbMaintRebuildTest);

}  // namespace
