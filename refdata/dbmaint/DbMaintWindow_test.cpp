// Database maintenance driven from the running program's main window (Tools > Database Maintenance...), on both
// engines: validate on a healthy and a damaged database, archive, restore and delete a quarter, convert a two-year
// single archive, rename a fleet in every archive, the archive log and note, and the backup reminder.
#include "refdata/dbmaint/DbMaintWindowFixture.h"
#include "refdata/RefDataTexts.h"
#include "refdata/dbmaint/DbValidator.h"

#include <QApplication>
#include <QKeyEvent>

#include <csignal>
#include <sys/resource.h>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace refdata::test;
using namespace dbmaint::test;

namespace {

TEST_P(DbMaintWindowTest, ArchiveRestoreAndDeleteAQuarterThroughTheSheet) {
    const std::vector<std::string> before = TripRows();
    WithSheet([&](DV_DbMaintenanceDlg& sheet) {
        QComboBox* quarters = sheet.MainDataPage()->QuarterList();
        EXPECT_EQ(Entries(quarters),
                  (std::vector<std::string>{"2024 -- 3rd Quarter", "2024 -- 4th Quarter", "2025 -- 1st Quarter"}));
        EXPECT_FALSE(sheet.ArchivesPage()->Control(DV_DbMntnnceTab3Dlg::kRestore)->isEnabled());
        Choose(quarters, "2024 -- 4th Quarter");
        sheet.TabStrip()->SelectPage(1);
        sheet.MainDataPage()->Dispatch(DV_DbMntnnceTab2Dlg::kArchive);
        EXPECT_EQ(boxes.Shown().back().title, "IMPORTANT");
        EXPECT_NE(LastBoxText().find("we recommend that you rebuild your database"), std::string::npos);
        EXPECT_EQ(Entries(quarters), (std::vector<std::string>{"2024 -- 3rd Quarter", "2025 -- 1st Quarter"}));
        EXPECT_EQ(Entries(sheet.ArchivesPage()->QuarterList()), (std::vector<std::string>{"2024 -- 4 Quarter"}));
        EXPECT_TRUE(sheet.Control(DV_DbMaintenanceDlg::kReport)->isEnabled());
        sheet.TabStrip()->SelectPage(2);
        EXPECT_TRUE(platform::GrabPng(&sheet, GrabPath("dbmaint_archives.png")));
    });
    EXPECT_EQ(Count("select count(*) from Trips where Number in ('T200', 'T201', 'T202')"), 0);
    EXPECT_EQ(ArchivedTrips(folder_, 2024, 4), 3);
    EXPECT_EQ(LiveRows(2024, 4), 1);
    std::ifstream note(fs::path(folder_) / "archread.txt");
    std::string noteText((std::istreambuf_iterator<char>(note)), std::istreambuf_iterator<char>());
    // The note's two texts, then a line for the year's archive.
    const std::string file = IsPostgres() ? "Arch2024" : "Arch2024.cdb";
    EXPECT_EQ(noteText.rfind(refdata::Text(662) + refdata::Text(663) + "File " + file + " \twas created on ", 0), 0u)
        << noteText;

    WithSheet([&](DV_DbMaintenanceDlg& sheet) {
        sheet.ArchivesPage()->Dispatch(DV_DbMntnnceTab3Dlg::kRestore);
        EXPECT_EQ(sheet.ArchivesPage()->QuarterList()->count(), 0);
        EXPECT_EQ(sheet.MainDataPage()->QuarterList()->count(), 3);
    });
    EXPECT_EQ(TripRows(), before) << "every trip, leg and stop back as it was";

    // Archived again, then deleted: No keeps it, Yes removes it.
    ASSERT_EQ(ArchiveManager(folder_).Archive(2024, 4).error, 0);
    WithSheet([&](DV_DbMaintenanceDlg& sheet) {
        boxes.Answer(platform::BoxAnswer::No);
        sheet.ArchivesPage()->Dispatch(DV_DbMntnnceTab3Dlg::kDelete);
        EXPECT_EQ(sheet.ArchivesPage()->QuarterList()->count(), 1);
        boxes.Answer(platform::BoxAnswer::Yes);
        sheet.ArchivesPage()->Dispatch(DV_DbMntnnceTab3Dlg::kDelete);
        EXPECT_EQ(sheet.ArchivesPage()->QuarterList()->count(), 0);
    });
    EXPECT_EQ(LiveRows(2024, 4), 0);
    EXPECT_EQ(Count("select count(*) from Archives where ArchiveRestore = 'D'"), 1);
    if (!IsPostgres()) {
        // The year's file goes with its last quarter; its row keeps the size of the file without the quarter.
        EXPECT_EQ(Count("select count(*) from Archives where ArchiveRestore = 'D' and ByteCount > 0 and ByteCount < "
                        "(select min(ByteCount) from Archives where ArchiveRestore = 'A')"),
                  1);
    }
    EXPECT_EQ(Count("select count(*) from Trips where Number in ('T200', 'T201', 'T202')"), 0);
}

// Archiving a quarter takes its trips, legs and stops out of the main database and restoring brings them back: a
// tax computation made before either no longer holds, and the tax forms ask for the base data again.
TEST_P(DbMaintWindowTest, ArchiveAndRestoreDiscardTheTaxComputation) {
    app_->SetCurrentTaxCalcs(std::make_shared<DV_TaxCalcs>(short(4), 2024, false));
    WithSheet([&](DV_DbMaintenanceDlg& sheet) {
        Choose(sheet.MainDataPage()->QuarterList(), "2024 -- 4th Quarter");
        sheet.MainDataPage()->Dispatch(DV_DbMntnnceTab2Dlg::kArchive);
    });
    ASSERT_EQ(ArchivedTrips(folder_, 2024, 4), 3);
    EXPECT_EQ(app_->CurrentTaxCalcs(), nullptr) << "archived";

    app_->SetCurrentTaxCalcs(std::make_shared<DV_TaxCalcs>(short(4), 2024, false));
    WithSheet([&](DV_DbMaintenanceDlg& sheet) { sheet.ArchivesPage()->Dispatch(DV_DbMntnnceTab3Dlg::kRestore); });
    ASSERT_EQ(Count("select count(*) from Trips where Number in ('T200', 'T201', 'T202')"), 3);
    EXPECT_EQ(app_->CurrentTaxCalcs(), nullptr) << "restored";
}

TEST_P(DbMaintWindowTest, ValidateTellsAHealthyDatabaseFromOneWithAnOrphanLeg) {
    WithSheet([&](DV_DbMaintenanceDlg& sheet) {
        sheet.MaintenancePage()->Dispatch(DV_DbMntnnceTab1Dlg::kValidate);
        EXPECT_NE(LastBoxText().find("no problems were found"), std::string::npos) << LastBoxText();
    });
    // A leg whose trip is missing, written past the engine's own check.
    if (IsPostgres()) {
        Exec("set session_replication_role = replica");
        Exec("insert into TripLegs (TripNumber, LegSequence) values ('GONE', 1)");
        Exec("set session_replication_role = origin");
        ASSERT_TRUE(gDatabase.CommitWork());
    } else {
        ASSERT_TRUE(gDatabase.CommitWork());
        ASSERT_FALSE(dbmaint::Exec("pragma foreign_keys = off").IsError());
        Exec("insert into TripLegs (TripNumber, LegSequence) values ('GONE', 1)");
        ASSERT_TRUE(gDatabase.CommitWork());
        ASSERT_FALSE(dbmaint::Exec("pragma foreign_keys = on").IsError());
    }
    WithSheet([&](DV_DbMaintenanceDlg& sheet) {
        sheet.MaintenancePage()->Dispatch(DV_DbMntnnceTab1Dlg::kValidate);
        EXPECT_NE(LastBoxText().find("found problems"), std::string::npos) << LastBoxText();
        EXPECT_NE(LastBoxText().find(IsPostgres() ? "GONE" : "TripLegs"), std::string::npos) << LastBoxText();
    });
}

TEST_P(DbMaintWindowTest, ValidateFindsABrokenPage) {
    if (IsPostgres())
        GTEST_SKIP() << "a server's pages are the server's";
    // Enough rows for several pages, then a page in the middle of the file overwritten.
    for (int i = 0; i < 400; ++i)
        Exec("insert into Trips (Number, UnitID, Origin, EndDate) values ('X" + std::to_string(i) +
             "', 'U1', 'a fairly long origin to fill the pages quickly " + std::to_string(i) + "', '2023-05-05')");
    ASSERT_TRUE(gDatabase.CommitWork());
    std::string file;
    gDatabase.GetDatabaseFile(file);
    ASSERT_TRUE(gDatabase.CloseDB());
    const auto size = fs::file_size(file);
    ASSERT_GT(size, 40960u);
    {
        std::fstream f(file, std::ios::in | std::ios::out | std::ios::binary);
        f.seekp(static_cast<std::streamoff>(size - 8192));
        const std::string junk(4096, '\x5a');
        f.write(junk.data(), junk.size());
    }
    ASSERT_TRUE(gDatabase.OpenDB());
    WithSheet([&](DV_DbMaintenanceDlg& sheet) {
        sheet.MaintenancePage()->Dispatch(DV_DbMntnnceTab1Dlg::kValidate);
        EXPECT_NE(LastBoxText().find("found problems"), std::string::npos) << LastBoxText();
    });
}

// The engine's check answers an index that lacks a row of its table with a line of its own, not a failure: Validate
// reports it as a problem.
TEST_P(DbMaintWindowTest, ValidateFindsAnIndexThatLacksARow) {
    if (IsPostgres())
        GTEST_SKIP() << "a server's indexes are the server's";
    Exec("create table IndexCheck (A integer, B integer)");
    Exec("create index IndexCheckA on IndexCheck (A)");
    Exec("insert into IndexCheck values (1, 2)");
    ASSERT_TRUE(gDatabase.CommitWork());
    // The index declared on the other column: its entry no longer fits its row.
    ASSERT_FALSE(dbmaint::Exec("pragma writable_schema = on").IsError());
    Exec("update sqlite_master set sql = 'CREATE INDEX IndexCheckA ON IndexCheck (B)' where name = 'IndexCheckA'");
    ASSERT_TRUE(gDatabase.CommitWork());
    ASSERT_FALSE(dbmaint::Exec("pragma writable_schema = off").IsError());
    ASSERT_TRUE(gDatabase.CloseDB());
    ASSERT_TRUE(gDatabase.OpenDB());
    WithSheet([&](DV_DbMaintenanceDlg& sheet) {
        sheet.MaintenancePage()->Dispatch(DV_DbMntnnceTab1Dlg::kValidate);
        EXPECT_NE(LastBoxText().find("found problems"), std::string::npos) << LastBoxText();
        EXPECT_NE(LastBoxText().find("IndexCheckA"), std::string::npos) << LastBoxText();
    });
}

// A server's report lists the rows that refer to missing ones by table, key and value, whatever order the rows
// were written in, so that two runs on one database give the same report.
TEST_P(DbMaintWindowTest, ValidateListsTheMissingRowsOfAServerInOrder) {
    if (!IsPostgres())
        GTEST_SKIP() << "the file engine's own check gives its rows";
    Exec("set session_replication_role = replica");
    for (const char* trip : {"GONE C", "GONE A", "GONE B"})
        Exec(std::string("insert into TripStops (TripNumber, StopSequence) values ('") + trip + "', 1)");
    for (const char* trip : {"GONE Z", "GONE Y"})
        Exec(std::string("insert into TripLegs (TripNumber, LegSequence) values ('") + trip + "', 1)");
    Exec("set session_replication_role = origin");
    ASSERT_TRUE(gDatabase.CommitWork());
    std::vector<std::string> problems;
    EXPECT_FALSE(DbValidator::Validate(problems));
    const auto missing = [](const std::string& table, const std::string& trip) {
        return "A row of " + table + " refers to trips '" + trip + "', which is missing";
    };
    EXPECT_EQ(problems, (std::vector<std::string>{missing("triplegs", "GONE Y"), missing("triplegs", "GONE Z"),
                                                  missing("tripstops", "GONE A"), missing("tripstops", "GONE B"),
                                                  missing("tripstops", "GONE C")}));
}

// A server keeps the archive log and note in the working folder: when that folder has gone, the sheet still opens
// and the clerk is told (on the file engine they lie beside the database file).
TEST_P(DbMaintWindowTest, TheSheetOpensAndTellsWhenTheWorkingFolderHasGone) {
    struct Back {
        fs::path folder = fs::current_path();
        ~Back() { EXPECT_EQ(::chdir(folder.c_str()), 0); }
    } back;
    const fs::path gone = Database().Folder() / "gone working folder";
    fs::create_directories(gone);
    ASSERT_EQ(::chdir(gone.c_str()), 0);
    fs::remove(gone);
    boxes.Clear();
    bool opened = false;
    WithSheet([&](DV_DbMaintenanceDlg&) { opened = true; });
    EXPECT_TRUE(opened);
    const auto told = [&] {
        for (const auto& box : boxes.Shown())
            if (box.text.find("The working folder cannot be read") != std::string::npos)
                return true;
        return false;
    };
    EXPECT_EQ(told(), IsPostgres()) << LastBoxText();
}

// An old single archive of two years becomes one archive per year, quarter by quarter.
TEST_P(DbMaintWindowTest, ConvertTurnsATwoYearSingleArchiveIntoYearlyOnes) {
    const QuarterTotals before = TotalsEverywhere(folder_);
    MakeOldArchive([this](const std::string& sql) { Exec(sql); }, folder_);
    ASSERT_TRUE(gDatabase.CommitWork());
    WithSheet([&](DV_DbMaintenanceDlg& sheet) {
        EXPECT_NE(LastBoxText().find("convert your archive.cdb"), std::string::npos) << LastBoxText();
        EXPECT_EQ(Entries(sheet.ArchivesPage()->QuarterList()),
                  (std::vector<std::string>{"2024 -- 3rd Quarter", "2024 -- 4th Quarter", "2025 -- 1st Quarter"}));
        EXPECT_TRUE(sheet.MaintenancePage()->Control(DV_DbMntnnceTab1Dlg::kConvert)->isEnabled());
        EXPECT_FALSE(sheet.MainDataPage()->Control(DV_DbMntnnceTab2Dlg::kArchive)->isEnabled());
        // The old archive's quarters are listed for Convert only: no yearly archive holds them yet.
        EXPECT_FALSE(sheet.ArchivesPage()->Control(DV_DbMntnnceTab3Dlg::kRestore)->isEnabled());
        EXPECT_FALSE(sheet.ArchivesPage()->Control(DV_DbMntnnceTab3Dlg::kDelete)->isEnabled());
        boxes.Answer(platform::BoxAnswer::Yes);
        sheet.MaintenancePage()->Dispatch(DV_DbMntnnceTab1Dlg::kConvert);
        EXPECT_EQ(LastBoxText(), "Conversion was successful");
        EXPECT_EQ(Entries(sheet.ArchivesPage()->QuarterList()),
                  (std::vector<std::string>{"2024 -- 3 Quarter", "2024 -- 4 Quarter", "2025 -- 1 Quarter"}));
        EXPECT_FALSE(sheet.MaintenancePage()->Control(DV_DbMntnnceTab1Dlg::kConvert)->isEnabled());
    });
    EXPECT_EQ(ArchivedTrips(folder_, 2024, 3), 1);
    EXPECT_EQ(ArchivedTrips(folder_, 2024, 4), 3);
    EXPECT_EQ(ArchivedTrips(folder_, 2025, 1), 1);
    EXPECT_EQ(Count("select count(*) from Archives where ArchiveRestore = 'A' and Active = 'Y'"), 3);
    if (!IsPostgres()) {
        EXPECT_FALSE(fs::exists(fs::path(folder_) / "ARCHIVE.WRT"));
        EXPECT_TRUE(fs::exists(fs::path(folder_) / "ARCHIVE.CDB"));
    }
    // The yearly archives hold what the single one held.
    EXPECT_TRUE(TotalsEverywhere(folder_).Matches(before, 2));
}

TEST_P(DbMaintWindowTest, FleetRenamedInTheFleetDialogIsRenamedInEveryArchive) {
    ArchiveManager manager(folder_);
    ASSERT_EQ(manager.Archive(2024, 4).error, 0);
    ASSERT_EQ(manager.Archive(2025, 1).error, 0);
    modals_.OnDialog([&](QDialog& d) {
        auto& dialog = dynamic_cast<DV_FleetDlg&>(d);
        AnswerInput(modals_, "North");
        dialog.Dispatch(DV_FleetDlg::kChangeName);
        dialog.Dispatch(DB_DialogCore::kClose);
    });
    ASSERT_TRUE(ChooseMenu(*windows_.MainWindow(), "&Edit", "&Fleet Information..."));
    EXPECT_EQ(Count("select count(*) from Fleets where FleetName = 'North'"), 1);
    for (int year : {2024, 2025}) {
        YearArchive archive(folder_, year);
        ASSERT_EQ(archive.Open(false), 0);
        EXPECT_EQ(Count("select count(*) from " + archive.Prefix() + "Trips where FleetID = 'Main'"), 0) << year;
        EXPECT_GE(Count("select count(*) from " + archive.Prefix() + "Trips where FleetID = 'North'"), 1) << year;
        archive.Close();
    }
    // Restoring the renamed quarter finds its fleet.
    EXPECT_EQ(manager.Restore(2024, 4).error, 0);
}

// A year's archive that also holds another database's quarter (its operation's marker, and its trip of the same
// fleet name) is left alone by Change Name in the fleet dialog: the error says why, and the fleet keeps its name in
// the main database, in this database's trips and in the other database's.
TEST_P(DbMaintWindowTest, FleetRenameLeavesAnArchiveHoldingAnotherDatabasesQuarterAlone) {
    ASSERT_EQ(ArchiveManager(folder_).Archive(2024, 4).error, 0);
    ASSERT_EQ(ArchiveManager(folder_).Archive(2025, 1).error, 0);
    {
        // The later year's archive: the earlier one is not renamed before it refuses either.
        YearArchive archive(folder_, 2025);
        ASSERT_EQ(archive.Open(false), 0);
        Exec("insert into " + archive.Prefix() + "ArchiveMoves (OperationID, Year, Quarter) values "
             "('A-1733000000-0badc0de', 2025, 2)");
        Exec("insert into " + archive.Prefix() + "Trips (Number, UnitID, FleetID, EndDate) values "
             "('X900', 'U1', 'Main', '2025-05-02 10:00:00')");
        ASSERT_TRUE(gDatabase.CommitWork());
        std::int64_t bytes = 0;
        ASSERT_EQ(archive.Save({}, bytes), 0);
    }
    boxes.Clear();
    modals_.OnDialog([&](QDialog& d) {
        auto& dialog = dynamic_cast<DV_FleetDlg&>(d);
        AnswerInput(modals_, "North");
        dialog.Dispatch(DV_FleetDlg::kChangeName);
        dialog.Dispatch(DB_DialogCore::kClose);
    });
    ASSERT_TRUE(ChooseMenu(*windows_.MainWindow(), "&Edit", "&Fleet Information..."));
    bool told = false;
    for (const auto& box : boxes.Shown())
        told = told || box.text == refdata::Text(refdata::kArchiveOfAnotherDatabase);
    EXPECT_TRUE(told) << LastBoxText();
    EXPECT_EQ(Count("select count(*) from Fleets where FleetName = 'North'"), 0);
    EXPECT_EQ(Count("select count(*) from Trips where FleetID = 'Main'"), 1);
    for (const auto& [year, trips] : {std::pair{2024, 3}, std::pair{2025, 2}}) {
        YearArchive archive(folder_, year);
        ASSERT_EQ(archive.Open(false), 0);
        EXPECT_EQ(Count("select count(*) from " + archive.Prefix() + "Trips where FleetID = 'Main'"), trips) << year;
        EXPECT_EQ(Count("select count(*) from " + archive.Prefix() + "Trips where FleetID = 'North'"), 0) << year;
    }
}

// Convert and Change Name copy the archive files they are about to change into "BACKUP", byte for byte as they
// were, without a question when the copy is made.
TEST_P(DbMaintWindowTest, ConvertAndAFleetRenameLeaveTheArchivesAsTheyWereInBackup) {
    if (IsPostgres())
        GTEST_SKIP() << "a server keeps its own backups";
    const auto bytes = [](const fs::path& file) {
        std::ifstream in(file, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    MakeOldArchive([this](const std::string& sql) { Exec(sql); }, folder_);
    const fs::path old = fs::path(folder_) / "ARCHIVE.CDB";
    const std::string oldBytes = bytes(old);
    WithSheet([&](DV_DbMaintenanceDlg& sheet) {
        boxes.Answer(platform::BoxAnswer::Yes);
        sheet.MaintenancePage()->Dispatch(DV_DbMntnnceTab1Dlg::kConvert);
        EXPECT_EQ(LastBoxText(), "Conversion was successful");
    });
    EXPECT_EQ(bytes(BackupCopyOf(old.string())), oldBytes);

    const fs::path year = YearArchive(folder_, 2024).Path();
    const std::string yearBytes = bytes(year);
    boxes.Clear();
    modals_.OnDialog([&](QDialog& d) {
        auto& dialog = dynamic_cast<DV_FleetDlg&>(d);
        AnswerInput(modals_, "North");
        dialog.Dispatch(DV_FleetDlg::kChangeName);
        dialog.Dispatch(DB_DialogCore::kClose);
    });
    ASSERT_TRUE(ChooseMenu(*windows_.MainWindow(), "&Edit", "&Fleet Information..."));
    EXPECT_TRUE(boxes.Shown().empty()) << LastBoxText();
    EXPECT_EQ(Count("select count(*) from Fleets where FleetName = 'North'"), 1);
    EXPECT_EQ(bytes(BackupCopyOf(year.string())), yearBytes);
    EXPECT_NE(bytes(year), yearBytes) << "the archive itself was renamed";
}

// Trips renumbered by an archive are told in the final box and listed by Show Log.
TEST_P(DbMaintWindowTest, RenumberedTripsAreToldAndShownInTheLog) {
    ArchiveManager manager(folder_);
    ASSERT_EQ(manager.Archive(2024, 4).error, 0);
    Exec("insert into Trips (Number, UnitID, EndDate) values ('T202', 'U1', '2024-12-01 10:00:00')");
    ASSERT_TRUE(gDatabase.CommitWork());
    std::string shownLog;
    WithSheet([&](DV_DbMaintenanceDlg& sheet) {
        EXPECT_FALSE(sheet.Control(DV_DbMaintenanceDlg::kShowLog)->isEnabled());
        Choose(sheet.MainDataPage()->QuarterList(), "2024 -- 4th Quarter");
        sheet.MainDataPage()->Dispatch(DV_DbMntnnceTab2Dlg::kArchive);
        bool told = false;
        for (const auto& box : boxes.Shown())
            told = told || box.text.find("Some trip IDs were changed.") != std::string::npos;
        EXPECT_TRUE(told);
        EXPECT_TRUE(sheet.Control(DV_DbMaintenanceDlg::kShowLog)->isEnabled());
        modals_.OnDialog([&](QDialog& viewer) {
            if (auto* text = viewer.findChild<QPlainTextEdit*>())
                shownLog = text->toPlainText().toStdString();
            viewer.reject();
        });
        sheet.Dispatch(DV_DbMaintenanceDlg::kShowLog);
    });
    EXPECT_NE(shownLog.find("Trip name T202 \tchanged to 1\n"), std::string::npos) << shownLog;
    EXPECT_EQ(ArchivedTrips(folder_, 2024, 4), 4);

    // Restored beside a new trip T201 and with its unit U2 retired: the archive's T201 is renumbered above the
    // highest number of both, U2 comes back, and the page says that data was changed before the note is shown.
    Exec("insert into Trips (Number, UnitID, EndDate) values ('T201', 'U1', '2025-02-01 10:00:00')");
    Exec("update Units set ActiveUnit = 'N' where ID = 'U2'");
    ASSERT_TRUE(gDatabase.CommitWork());
    boxes.Clear();
    WithSheet([&](DV_DbMaintenanceDlg& sheet) {
        EXPECT_FALSE(sheet.Control(DV_DbMaintenanceDlg::kShowLog)->isEnabled());
        sheet.ArchivesPage()->Dispatch(DV_DbMntnnceTab3Dlg::kRestore);
        ASSERT_EQ(boxes.Shown().size(), 1u) << LastBoxText();
        EXPECT_EQ(boxes.Shown()[0].title, "");
        EXPECT_EQ(boxes.Shown()[0].text, "\nSome data was changed.\nSee ARCHIVE.LOG");
        EXPECT_TRUE(sheet.Control(DV_DbMaintenanceDlg::kShowLog)->isEnabled());
        EXPECT_EQ(sheet.ArchivesPage()->QuarterList()->count(), 0);
    });
    std::ifstream log(fs::path(folder_) / "ARCHIVE.LOG");
    const std::string logText((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
    EXPECT_NE(logText.find("Unit U2\twas re-activated\n"), std::string::npos) << logText;
    EXPECT_NE(logText.find("Trip name T201 \tchanged to 2\n"), std::string::npos) << logText;
    EXPECT_EQ(Count("select count(*) from Trips where Number = '2' and UnitID = 'U2'"), 1);
    EXPECT_EQ(Count("select count(*) from Units where ID = 'U2' and ActiveUnit = 'Y'"), 1);
}

TEST_P(DbMaintWindowTest, ReportButtonOpensTheArchiveReportThroughItsHook) {
    WithSheet([&](DV_DbMaintenanceDlg& sheet) {
        sheet.Dispatch(DV_DbMaintenanceDlg::kReport);
        EXPECT_EQ(LastBoxText(), "Reports are not available yet.");
    });
    QWidget* owner = nullptr;
    DV_DbMaintenanceDlg::SetReportHook([&owner](QWidget* w) { owner = w; });
    WithSheet([&](DV_DbMaintenanceDlg& sheet) {
        sheet.Dispatch(DV_DbMaintenanceDlg::kReport);
        EXPECT_EQ(owner, &sheet);
    });
    DV_DbMaintenanceDlg::SetReportHook({});
}

TEST_P(DbMaintWindowTest, BackupReminderIsStoredWhenTheSheetCloses) {
    WithSheet([&](DV_DbMaintenanceDlg& sheet) {
        // Undo takes a change back before the sheet closes.
        sheet.BackupPage()->ControlAs<QRadioButton>(DV_DbMntnnceTab4Dlg::kDaily)->click();
        sheet.Dispatch(DB_DialogCore::kUndo);
        EXPECT_TRUE(sheet.BackupPage()->ControlAs<QRadioButton>(DV_DbMntnnceTab4Dlg::kNever)->isChecked());
    });
    EXPECT_EQ(Count("select count(*) from SystemSettings where BackUpReminder = 'N'"), 1);
    WithSheet([&](DV_DbMaintenanceDlg& sheet) {
        DV_DbMntnnceTab4Dlg* page = sheet.BackupPage();
        page->ControlAs<QRadioButton>(DV_DbMntnnceTab4Dlg::kWeekly)->click();
        auto* days = page->ControlAs<QComboBox>(DV_DbMntnnceTab4Dlg::kWeekDay);
        days->setCurrentIndex(6);
        page->WeekDayChanged();
    });
    EXPECT_EQ(Count("select count(*) from SystemSettings where BackUpReminder = 'W' and BackUpWeekDay = 7"), 1);
    WithSheet([&](DV_DbMaintenanceDlg& sheet) {
        auto* days = sheet.BackupPage()->ControlAs<QComboBox>(DV_DbMntnnceTab4Dlg::kWeekDay);
        EXPECT_EQ(days->currentText().toStdString(), "Sunday");
        EXPECT_TRUE(sheet.BackupPage()->ControlAs<QRadioButton>(DV_DbMntnnceTab4Dlg::kWeekly)->isChecked());
    });
}

// A key pressed on a control, as the keyboard delivers it (passed on to the parents while ignored).
void PressKey(QWidget* control, int key) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(control, &press);
}

// Enter on a control of a page presses the sheet's default button, Close, which stores what was chosen; Escape
// there is the sheet's Undo and leaves it open.
TEST_P(DbMaintWindowTest, EnterOnAPageClosesTheSheetAndEscapeUndoes) {
    bool closedByEnter = false;
    modals_.OnDialog([&](QDialog& d) {
        auto& sheet = dynamic_cast<DV_DbMaintenanceDlg&>(d);
        DV_DbMntnnceTab4Dlg* page = sheet.BackupPage();
        sheet.SelectPage(page->Index());
        auto* daily = page->ControlAs<QRadioButton>(DV_DbMntnnceTab4Dlg::kDaily);
        daily->click();
        PressKey(daily, Qt::Key_Escape);
        EXPECT_TRUE(sheet.isVisible());
        EXPECT_TRUE(page->ControlAs<QRadioButton>(DV_DbMntnnceTab4Dlg::kNever)->isChecked());
        daily->click();
        PressKey(daily, Qt::Key_Return);
        closedByEnter = !sheet.isVisible();
        if (!closedByEnter)
            sheet.Dispatch(DB_DialogCore::kUndo), sheet.Dispatch(DB_DialogCore::kClose);
    });
    ASSERT_TRUE(refdata::test::ChooseMenu(*windows_.MainWindow(), "&Tools", "&Database Maintenance..."));
    EXPECT_TRUE(closedByEnter);
    EXPECT_EQ(Count("select count(*) from SystemSettings where BackUpReminder = 'A'"), 1);
}

// A reminder the database refuses is told, and Close keeps the sheet open with what was chosen; once the database
// takes it, Close saves it.
TEST_P(DbMaintWindowTest, ABackupReminderTheDatabaseRefusesKeepsTheSheetOpen) {
    RefuseWrites("SystemSettings", "update");
    WithSheet([&](DV_DbMaintenanceDlg& sheet) {
        DV_DbMntnnceTab4Dlg* page = sheet.BackupPage();
        page->ControlAs<QRadioButton>(DV_DbMntnnceTab4Dlg::kWeekly)->click();
        page->ControlAs<QComboBox>(DV_DbMntnnceTab4Dlg::kWeekDay)->setCurrentIndex(4);
        page->WeekDayChanged();
        sheet.Dispatch(DB_DialogCore::kClose);
        EXPECT_TRUE(sheet.isVisible());
        EXPECT_TRUE(page->ControlAs<QRadioButton>(DV_DbMntnnceTab4Dlg::kWeekly)->isChecked());
        EXPECT_EQ(page->ControlAs<QComboBox>(DV_DbMntnnceTab4Dlg::kWeekDay)->currentText().toStdString(), "Friday");
        EXPECT_NE(LastBoxText().find("refused by the test"), std::string::npos) << LastBoxText();
        EXPECT_EQ(Count("select count(*) from SystemSettings where BackUpReminder = 'N'"), 1);
        AllowWrites("SystemSettings", "update");
    });
    EXPECT_EQ(Count("select count(*) from SystemSettings where BackUpReminder = 'W' and BackUpWeekDay = 5"), 1);
}

// The text viewer of the settings is started with the file as its argument: the archive note after an archive
// (awaited), and the log on Show Log even when there is no log yet.
TEST_P(DbMaintWindowTest, TheSettingsViewerShowsTheArchiveNoteAndTheLog) {
    const fs::path seen = fs::path(folder_) / "viewer-saw.txt";
    const fs::path viewer = fs::path(folder_) / "viewer.sh";
    std::ofstream(viewer) << "#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" << seen.string() << "'\n";
    fs::permissions(viewer, fs::perms::owner_all);
    app_->Settings().editorCommand = viewer.string();
    auto lines = [&] {
        std::vector<std::string> out;
        std::ifstream in(seen);
        for (std::string line; std::getline(in, line);)
            out.push_back(line);
        return out;
    };
    WithSheet([&](DV_DbMaintenanceDlg& sheet) {
        Choose(sheet.MainDataPage()->QuarterList(), "2024 -- 4th Quarter");
        sheet.MainDataPage()->Dispatch(DV_DbMntnnceTab2Dlg::kArchive);
        EXPECT_EQ(lines(), (std::vector<std::string>{(fs::path(folder_) / "archread.txt").string()}))
            << "the archive waits for the viewer";
        fs::remove(fs::path(folder_) / "ARCHIVE.LOG");
        sheet.EnableShowLog(true);
        sheet.Dispatch(DV_DbMaintenanceDlg::kShowLog);
    });
    // Show Log does not wait for the viewer.
    for (int i = 0; i < 500 && lines().size() < 2; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(lines(), (std::vector<std::string>{(fs::path(folder_) / "archread.txt").string(),
                                                 (fs::path(folder_) / "ARCHIVE.LOG").string()}));
}

// A log or a note that cannot be written (here a folder stands where the file goes) is told, not passed over: the
// archive itself is done, Show Log is not offered a log that is not there, and no viewer shows an empty note.
TEST_P(DbMaintWindowTest, ALogOrNoteThatCannotBeWrittenIsTold) {
    fs::create_directory(fs::path(folder_) / "ARCHIVE.LOG");
    fs::create_directory(fs::path(folder_) / "archread.txt");
    bool viewerShown = false;
    WithSheet([&](DV_DbMaintenanceDlg& sheet) {
        modals_.OnDialog([&](QDialog& viewer) {
            viewerShown = true;
            viewer.reject();
        });
        Choose(sheet.MainDataPage()->QuarterList(), "2024 -- 4th Quarter");
        sheet.MainDataPage()->Dispatch(DV_DbMntnnceTab2Dlg::kArchive);
        std::vector<std::string> warnings;
        for (const auto& box : boxes.Shown()) {
            if (box.title == "Warning:")
                warnings.push_back(box.text);
        }
        ASSERT_EQ(warnings.size(), 2u);
        EXPECT_EQ(warnings[0], "The log \"ARCHIVE.LOG\" could not be written in " + folder_ + ".");
        EXPECT_EQ(warnings[1],
                  "The note \"archread.txt\" listing the archive files could not be written in " + folder_ + ".");
    });
    EXPECT_FALSE(viewerShown);
    EXPECT_EQ(ArchivedTrips(folder_, 2024, 4), 3) << "the archive itself is done";
    EXPECT_EQ(LiveRows(2024, 4), 1);
}

// A full disk (here a limit on the size of the files the program writes) while the log or the note is written
// leaves the earlier log and note whole, not cut off part-way, and leaves no half-written file beside them; the
// user is told of each.
TEST_P(DbMaintWindowTest, ALogOrNoteCutShortByAFullDiskLeavesTheEarlierOneWhole) {
    const fs::path log = fs::path(folder_) / "ARCHIVE.LOG", note = fs::path(folder_) / "archread.txt";
    const std::string earlierLog = "Trip Number T100 is in the Trips1 table\nNumber of trips Copied 1\n";
    const std::string earlierNote = refdata::Text(662) + refdata::Text(663) + "File Arch2024.cdb \twas created on\n";
    std::ofstream(log) << earlierLog;
    std::ofstream(note) << earlierNote;
    auto read = [](const fs::path& file) {
        std::ifstream in(file);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    };
    bool viewerShown = false;
    WithSheet([&](DV_DbMaintenanceDlg& sheet) {
        modals_.OnDialog([&](QDialog& viewer) {
            viewerShown = true;
            viewer.reject();
        });
        rlimit before{};
        ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &before), 0);
        const auto previous = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = before;
        limit.rlim_cur = 40;  // shorter than either file: each write runs out of room part-way
        ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
        const bool written = sheet.WriteLog(std::string(600, '-') + "\nNumber of trips Copied 3\n");
        sheet.ShowArchiveNote();
        setrlimit(RLIMIT_FSIZE, &before);
        std::signal(SIGXFSZ, previous);
        EXPECT_FALSE(written);
        std::vector<std::string> warnings;
        for (const auto& box : boxes.Shown()) {
            if (box.title == "Warning:")
                warnings.push_back(box.text);
        }
        EXPECT_EQ(warnings, (std::vector<std::string>{
                                "The log \"ARCHIVE.LOG\" could not be written in " + folder_ + ".",
                                "The note \"archread.txt\" listing the archive files could not be written in " +
                                    folder_ + "."}));
    });
    EXPECT_FALSE(viewerShown);
    EXPECT_EQ(read(log), earlierLog);
    EXPECT_EQ(read(note), earlierNote);
    for (const auto& entry : fs::directory_iterator(folder_)) {
        const std::string name = entry.path().filename().string();
        EXPECT_TRUE(name.rfind("ARCHIVE.LOG", 0) != 0 || name == "ARCHIVE.LOG") << name;
        EXPECT_TRUE(name.rfind("archread.txt", 0) != 0 || name == "archread.txt") << name;
    }
}

// Two companies' databases kept side by side (on SQLite two database files in one folder, on a server two schemas
// of one database) would share each year's archive. The second company archives its fourth quarter of 2024 into
// it; the first company's archive of the same quarter is then refused with nothing moved, so that neither company's
// trips are taken into the other's, and the second company restores its own quarter as it was. With that year's
// archive gone again, the first company archives its quarter as any other.
TEST_P(DbMaintWindowTest, TheArchiveOfAnotherDatabaseInTheSameFolderIsLeftAlone) {
    ASSERT_TRUE(gDatabase.CommitWork());
    std::string ownFile, ownSchema;
    gDatabase.GetDatabaseFile(ownFile);
    const std::string otherFile = (fs::path(folder_) / "company2.db").string();
    if (IsPostgres()) {
        std::vector<std::string> found, tables;
        ASSERT_FALSE(dbmaint::QueryColumn("select current_schema()", found).IsError());
        ownSchema = found.at(0);
        ASSERT_FALSE(dbmaint::QueryColumn("select table_name from information_schema.tables where table_schema = "
                                          "current_schema() and table_type = 'BASE TABLE'",
                                          tables)
                         .IsError());
        Exec("create schema company2");
        for (const auto& table : tables) {
            Exec("create table company2." + table + " (like " + ownSchema + "." + table + " including all)");
            Exec("insert into company2." + table + " select * from " + ownSchema + "." + table);
        }
        ASSERT_TRUE(gDatabase.CommitWork());
    } else {
        fs::copy_file(ownFile, otherFile);
    }
    auto useCompany = [&](bool second) {
        if (IsPostgres()) {
            Exec("set search_path to " + (second ? std::string("company2") : ownSchema));
            ASSERT_TRUE(gDatabase.CommitWork());
        } else {
            ASSERT_TRUE(SwitchDatabaseFile(second ? otherFile : ownFile));
        }
    };
    const std::string quarter4 = "select count(*) from Trips where Number in ('T200', 'T201', 'T202')";

    // The second company's own trips, told apart by their driver.
    useCompany(true);
    Exec("update Trips set Driver = 'Second company'");
    ASSERT_TRUE(gDatabase.CommitWork());
    const std::vector<std::string> secondBefore = TripRows();
    WithSheet([&](DV_DbMaintenanceDlg& sheet) {
        Choose(sheet.MainDataPage()->QuarterList(), "2024 -- 4th Quarter");
        sheet.MainDataPage()->Dispatch(DV_DbMntnnceTab2Dlg::kArchive);
        EXPECT_EQ(Entries(sheet.ArchivesPage()->QuarterList()), (std::vector<std::string>{"2024 -- 4 Quarter"}));
    });
    ASSERT_EQ(ArchivedTrips(folder_, 2024, 4), 3);
    const std::string archiveFile = (fs::path(folder_) / "Arch2024.cdb").string();
    auto bytesOf = [](const std::string& file) {
        std::ifstream in(file, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    };
    const std::string archiveBefore = IsPostgres() ? std::string() : bytesOf(archiveFile);

    useCompany(false);
    const std::vector<std::string> firstBefore = TripRows();
    boxes.Clear();
    WithSheet([&](DV_DbMaintenanceDlg& sheet) {
        Choose(sheet.MainDataPage()->QuarterList(), "2024 -- 4th Quarter");
        sheet.MainDataPage()->Dispatch(DV_DbMntnnceTab2Dlg::kArchive);
        ASSERT_FALSE(boxes.Shown().empty());
        EXPECT_EQ(LastBoxText(), refdata::Text(refdata::kArchiveOfAnotherDatabase) +
                                     (IsPostgres() ? std::string("arch2024") : archiveFile));
        EXPECT_EQ(Entries(sheet.MainDataPage()->QuarterList()),
                  (std::vector<std::string>{"2024 -- 3rd Quarter", "2024 -- 4th Quarter", "2025 -- 1st Quarter"}));
        EXPECT_EQ(sheet.ArchivesPage()->QuarterList()->count(), 0);
    });
    EXPECT_EQ(TripRows(), firstBefore) << "the first company's quarter stays where it was";
    EXPECT_EQ(LiveRows(2024, 4), 0);
    EXPECT_EQ(Count("select count(*) from Archives"), 0);
    EXPECT_EQ(ArchivedTrips(folder_, 2024, 4), 3) << "the second company's three trips alone";
    if (!IsPostgres()) {
        EXPECT_EQ(bytesOf(archiveFile), archiveBefore) << "the archive file is left as it was";
    }

    useCompany(true);
    WithSheet([&](DV_DbMaintenanceDlg& sheet) { sheet.ArchivesPage()->Dispatch(DV_DbMntnnceTab3Dlg::kRestore); });
    EXPECT_EQ(TripRows(), secondBefore) << "the second company gets its own trips back, and only those";

    useCompany(false);
    WithSheet([&](DV_DbMaintenanceDlg& sheet) {
        Choose(sheet.MainDataPage()->QuarterList(), "2024 -- 4th Quarter");
        sheet.MainDataPage()->Dispatch(DV_DbMntnnceTab2Dlg::kArchive);
    });
    EXPECT_EQ(Count(quarter4), 0);
    EXPECT_EQ(LiveRows(2024, 4), 1);
    EXPECT_EQ(ArchivedTrips(folder_, 2024, 4), 3);

    // The archive holds the first company's fourth quarter alone: the second company's third quarter, which
    // mixes with none of it, goes into the same year's archive.
    useCompany(true);
    boxes.Clear();
    WithSheet([&](DV_DbMaintenanceDlg& sheet) {
        Choose(sheet.MainDataPage()->QuarterList(), "2024 -- 3rd Quarter");
        sheet.MainDataPage()->Dispatch(DV_DbMntnnceTab2Dlg::kArchive);
    });
    for (const auto& box : boxes.Shown())
        EXPECT_NE(box.text, refdata::Text(refdata::kArchiveOfAnotherDatabase) +
                                (IsPostgres() ? std::string("arch2024") : archiveFile));
    EXPECT_EQ(LiveRows(2024, 3), 1);
    EXPECT_EQ(Count("select count(*) from Trips where Number = 'T100'"), 0);
    EXPECT_EQ(ArchivedTrips(folder_, 2024, 3), 1);
    EXPECT_EQ(ArchivedTrips(folder_, 2024, 4), 3);
    useCompany(false);
}

// The old single archive with its quarters converted elsewhere, or with none at all.
class DbMaintOldArchiveTest : public DbMaintWindowTest {
protected:
    void EmptyOldArchive() {
        std::string prefix = "archive.";
        if (!IsPostgres()) {
            ASSERT_TRUE(gDatabase.CommitWork());
            ASSERT_FALSE(
                dbmaint::Exec("attach database ? as old", {(fs::path(folder_) / "ARCHIVE.WRT").string()}).IsError());
            prefix = "old.";
        }
        for (const char* table : {"TripLegs", "TripStops", "Trips"})
            Exec(std::string("delete from ") + prefix + table);
        ASSERT_TRUE(gDatabase.CommitWork());
        if (!IsPostgres()) {
            ASSERT_FALSE(dbmaint::Exec("detach database old").IsError());
        }
    }
};

// An old archive that holds no quarter has nothing to convert and holds nothing up: Archive works, Convert is off.
TEST_P(DbMaintOldArchiveTest, AnEmptyOldArchiveLeavesArchiveOnAndConvertOff) {
    MakeOldArchive([this](const std::string& sql) { Exec(sql); }, folder_);
    EmptyOldArchive();
    LoadFixture([this](const std::string& sql) { Exec(sql); }, true);
    boxes.Clear();
    WithSheet([&](DV_DbMaintenanceDlg& sheet) {
        EXPECT_TRUE(boxes.Shown().empty()) << LastBoxText();
        EXPECT_EQ(Entries(sheet.MainDataPage()->QuarterList()), (std::vector<std::string>{"2024 -- 4th Quarter"}));
        EXPECT_TRUE(sheet.MainDataPage()->Control(DV_DbMntnnceTab2Dlg::kArchive)->isEnabled());
        EXPECT_FALSE(sheet.MaintenancePage()->Control(DV_DbMntnnceTab1Dlg::kConvert)->isEnabled());
        sheet.MainDataPage()->Dispatch(DV_DbMntnnceTab2Dlg::kArchive);
        EXPECT_EQ(Entries(sheet.ArchivesPage()->QuarterList()), (std::vector<std::string>{"2024 -- 4 Quarter"}));
    });
    EXPECT_EQ(LiveRows(2024, 4), 1);
}

// An old archive that still holds quarters beside a database that already has archived quarters is not offered
// for conversion: the page says so, and Convert, Restore, Delete and Archive are off.
TEST_P(DbMaintOldArchiveTest, AnOldArchiveBesideArchivedQuartersIsNotOfferedForConversion) {
    ASSERT_EQ(ArchiveManager(folder_).Archive(2024, 4).error, 0);
    MakeOldArchive([this](const std::string& sql) { Exec(sql); }, folder_);
    boxes.Clear();
    WithSheet([&](DV_DbMaintenanceDlg& sheet) {
        ASSERT_FALSE(boxes.Shown().empty());
        EXPECT_EQ(boxes.Shown().back().title, "IMPORTANT");
        EXPECT_NE(LastBoxText().find("already been converted"), std::string::npos) << LastBoxText();
        EXPECT_EQ(Entries(sheet.ArchivesPage()->QuarterList()),
                  (std::vector<std::string>{"2024 -- 3rd Quarter", "2025 -- 1st Quarter"}));
        EXPECT_FALSE(sheet.MaintenancePage()->Control(DV_DbMntnnceTab1Dlg::kConvert)->isEnabled());
        EXPECT_FALSE(sheet.ArchivesPage()->Control(DV_DbMntnnceTab3Dlg::kRestore)->isEnabled());
        EXPECT_FALSE(sheet.ArchivesPage()->Control(DV_DbMntnnceTab3Dlg::kDelete)->isEnabled());
        EXPECT_FALSE(sheet.MainDataPage()->Control(DV_DbMntnnceTab2Dlg::kArchive)->isEnabled());
    });
}

DERVANE_DB_TEST_SUITE(DbMaintOldArchiveTest);


DERVANE_DB_TEST_SUITE(DbMaintWindowTest);

} // namespace
