// Database maintenance driven from the running program's main window (Tools > Database Maintenance...), on both
// engines: validate on a healthy and a damaged database, rebuild (with the shipped indexes an older database
// lacks), archive, restore and delete a quarter, convert a two-year single archive, and the backup reminder.
#include <algorithm>
#include <cctype>
#include <chrono>
#include <fstream>
#include <iterator>
#include <memory>
#include <set>
#include <thread>

#include <gtest/gtest.h>

#include <QComboBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>

#include "foundation/db/DB_FileCopy.h"
#include "foundation/db/DB_General.h"
#include "foundation/ui/DB_DialogCore.h"
#include "platform/window/Application.h"
#include "platform/window/WindowGrab.h"
#include "platform/zip/FileArchive.h"
#include "refdata/DV_FleetDlg.h"
#include "refdata/RefDataCommands.h"
#include "refdata/RefDataHelpers.h"
#include "refdata/RefDataTestSupport.h"
#include "refdata/dbmaint/ArchiveManager.h"
#include "refdata/dbmaint/DV_DbMaintenanceDlg.h"
#include "refdata/dbmaint/DV_DbMaintenancePages.h"
#include "refdata/dbmaint/DbMaintTestSupport.h"
#include "refdata/dbmaint/DbRebuilder.h"
#include "refdata/dbmaint/MaintSql.h"
#include "refdata/dbmaint/YearArchive.h"
#include "schema/SchemaScript.h"
#include "shell/DV_Application.h"
#include "shell/DV_GeneralDatabase.h"
#include "shell/DV_MainWindow.h"
#include "shell/DV_QtAppWindows.h"
#include "tax/DV_TaxCalcs.h"

namespace fs = std::filesystem;
using namespace refdata::test;
using namespace dbmaint::test;

namespace {

class QuickWindows : public DV_QtAppWindows {
public:
    QuickWindows() : DV_QtAppWindows("16.3") {}
    void Wait(Clock::duration) override {}
};

class DbMaintWindowTest : public FixtureTest {
protected:
    static void SetUpTestSuite() { platform::Application::Ensure(); }

    void SetUp() override {
        FixtureTest::SetUp();
        if (IsSkipped())
            return;
        std::string databaseFile;
        gDatabase.GetDatabaseFile(databaseFile);
        const std::string file = (Database().Folder() / "dervapp.db").string();
        {
            std::ofstream ini(Database().Folder() / "dervapp.ini");
            ini << "[DataBase]\nName=" << (databaseFile.empty() ? file : databaseFile)
                << "\n[Tax Forms]\nPath=f\n[Trip Sheets]\nPath=s\n";
        }
        if (databaseFile.empty())
            std::ofstream(file) << "";
        services_.database = &database_;
        services_.windows = &windows_;
        services_.programFolder = Database().Folder().string();
        services_.programVersion = "16.3";
        search_.currentFolder = Database().Folder().string();
        windows_.AddCommandModule(RefDataCommandModule());
        app_ = std::make_unique<DV_Application>(search_, services_);
        app_->SetUpMainWindow();
        folder_ = ArchiveManager::DatabaseFolder();
    }
    void TearDown() override {
        app_.reset();
        FixtureTest::TearDown();
    }

    // Opens the sheet from the menu and plays `action` on it, then closes it.
    void WithSheet(const std::function<void(DV_DbMaintenanceDlg&)>& action) {
        modals_.OnDialog([&](QDialog& d) {
            auto& sheet = dynamic_cast<DV_DbMaintenanceDlg&>(d);
            action(sheet);
            sheet.Dispatch(DB_DialogCore::kClose);
        });
        ASSERT_TRUE(ChooseMenu(*windows_.MainWindow(), "&Tools", "&Database Maintenance..."));
    }
    static std::vector<std::string> Entries(QComboBox* list) {
        std::vector<std::string> out;
        for (int i = 0; i < list->count(); ++i)
            out.push_back(list->itemText(i).toStdString());
        return out;
    }
    static void Choose(QComboBox* list, const std::string& text) {
        const int index = list->findText(QString::fromStdString(text));
        ASSERT_GE(index, 0) << text;
        list->setCurrentIndex(index);
    }
    std::string LastBoxText() const { return boxes.Shown().empty() ? std::string{} : boxes.Shown().back().text; }
    double Count(const std::string& sql) {
        double n = 0;
        dbmaint::QueryDouble(sql, n);
        dbmaint::Rollback();
        return n;
    }

    // The names of the database's indexes, in lower case (both engines take unquoted names without case).
    std::set<std::string> IndexNames() {
        std::vector<std::string> names;
        EXPECT_FALSE(dbmaint::QueryColumn(IsPostgres() ? "select lower(indexname) from pg_indexes where schemaname = "
                                                         "current_schema()"
                                                       : "select lower(name) from sqlite_master where type = 'index'",
                                          names)
                         .IsError());
        dbmaint::Rollback();
        return {names.begin(), names.end()};
    }
    static std::string Lower(std::string text) {
        for (auto& c : text)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        return text;
    }
    // A database made before the shipped indexes: every one of them dropped (committed); their names.
    std::vector<std::string> DropShippedIndexes() {
        std::vector<std::string> dropped;
        for (const auto& index : dervane::schema::IndexStatements()) {
            Exec("drop index " + index.name);
            dropped.push_back(Lower(index.name));
        }
        EXPECT_TRUE(gDatabase.CommitWork());
        return dropped;
    }

    platform::ScriptedModals modals_;
    DV_GeneralDatabase database_;
    QuickWindows windows_;
    DV_AppServices services_;
    DV_IniSearch search_;
    std::unique_ptr<DV_Application> app_;
};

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

TEST_P(DbMaintWindowTest, RebuildKeepsEveryTotalAndTheProgramConnected) {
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
TEST_P(DbMaintWindowTest, RebuildFailuresKeepTheDatabaseOrCloseTheProgram) {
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

// A database made before indexes joined the schema gets every one of them from a rebuild, on either engine, with
// every row and total kept; an index it has under another case is not made twice.
TEST_P(DbMaintWindowTest, RebuildMakesTheShippedIndexesAnOlderDatabaseLacks) {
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

// A missing index that cannot be made (refused after another was made, or its name taken by a table) fails the
// rebuild with the engine's word and the index's name, and leaves the database as it was: no index of the rebuild
// stays, every row is there and the program keeps its connection.
TEST_P(DbMaintWindowTest, RebuildWhoseIndexCannotBeMadeLeavesTheDatabaseAsItWas) {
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

TEST_P(DbMaintWindowTest, RebuildRefusesADatabaseWithoutUnits) {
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
TEST_P(DbMaintWindowTest, RebuildOnAServerIsRefusedWhileAnotherUserIsConnected) {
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

// A backup that cannot be made is asked about: No stops the rebuild ("Could not make a backup ") and the archive
// ("Backup error") with nothing changed; Yes lets the rebuild go on without it.
TEST_P(DbMaintWindowTest, AFailedBackupIsAskedAboutAndNoStopsTheWork) {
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
TEST_P(DbMaintWindowTest, ABackupCopyThatCannotReplaceTheOldOneLetsTheRebuildGoOnUnasked) {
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

// A step that fails after the quarter has moved tells what was done, and the lists show where the quarter is.
TEST_P(DbMaintWindowTest, AStepFailingAfterTheMoveSaysWhatWasDone) {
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
        EXPECT_NE(LastBoxText().find("archived all the same"), std::string::npos) << LastBoxText();
        EXPECT_EQ(Entries(sheet.MainDataPage()->QuarterList()),
                  (std::vector<std::string>{"2024 -- 3rd Quarter", "2025 -- 1st Quarter"}));
        EXPECT_EQ(Entries(sheet.ArchivesPage()->QuarterList()), (std::vector<std::string>{"2024 -- 4 Quarter"}));
    });
    EXPECT_EQ(LiveRows(2024, 4), 1);
    EXPECT_EQ(ArchivedTrips(folder_, 2024, 4), 3);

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

DERVANE_DB_TEST_SUITE(DbMaintWindowTest);

} // namespace
