// Tools > Backup run from the running program while trip sheets and a stops window are open, on both engines. A
// local database is closed around its copy and opened again, which ends the transaction the sheets hold their trips
// in: afterwards each shown trip is held again (a new trip typed and not saved written back into the database), so
// that another program cannot take it meanwhile and the sheet's save overwrite what that program stored; what was
// typed stays on the sheets and in the stops window and is stored by their saves. A server's database stays open
// around its dump, and the same holds there. Closing the program (or every window) that is refused after the trip
// sheet agreed, by saving its trip, leaves the sheet holding that trip again, also after the backup reminder's copy.
#include "foundation/db/DBTrace.h"
#include "foundation/db/DB_FileCopy.h"
#include "foundation/db/DB_General.h"
#include "foundation/db/DB_Record.h"
#include "platform/os/MessageBox.h"
#include "platform/window/Application.h"
#include "platform/window/CommandTable.h"
#include "platform/zip/ZipVolumes.h"
#include "shell/DV_Application.h"
#include "shell/DV_FuelAndStopsSheet.h"
#include "shell/DV_GeneralDatabase.h"
#include "shell/DV_MainMenu.h"
#include "shell/DV_MainWindow.h"
#include "shell/DV_QtAppWindows.h"
#include "shell/DV_StopSheet.h"
#include "shell/DV_TripSheetCommands.h"
#include "shell/DV_TripSheetID.h"
#include "shell/DV_TripSheetLayout.h"
#include "shell/MainWinMDIChild.h"
#include "shell/MainWinMDIClient.h"
#include "shell/testing/OtherUser.h"
#include "shell/testing/ProgramOnDatabase.h"
#include "shell/testing/WindowTesting.h"
#include "testsupport/HalfSave.h"
#include "testsupport/TestDatabase.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

using namespace shelltest;

namespace {

// The program on the test's database; the file dialogs of the backups answer with the database itself (Any File)
// and an archive in the test's folder.
struct Program : ProgramOnDatabase {
    explicit Program(const testsupport::TestDatabase& db) : ProgramOnDatabase(db) {
        // Any File picks the company's database file (on a server, where there is none, the settings file).
        std::string databaseFile;
        gDatabase.GetDatabaseFile(databaseFile);
        if (databaseFile.empty())
            databaseFile = (fs::path(db.Folder()) / "dervapp.ini").string();
        PickFiles(databaseFile, (fs::path(db.Folder()) / "backup.zip").string());
    }
    // Any File's two dialogs answer with the file to pack and the archive to write.
    void PickFiles(const std::string& file, const std::string& zip) {
        Client().SetFileDialogs(
            [file](const std::string&, const DV_FileFilters&, std::string& path) {
                path = file;
                return 1;
            },
            [zip](const std::string&, const DV_FileFilters&, std::string& path) {
                path = zip;
                return 1;
            });
    }
    // Edit > Trip Sheets: the sheet with the last trip.
    DV_TripSheetID* OpenTripSheet() {
        platform::RouteCommand(cm::kTripSheets, &Main());
        Settle();
        const auto children = Client().TripSheetChildren();
        return children.empty() ? nullptr : children.back()->GetTripSheetLayout()->GetHeaderPane();
    }
};

// The backup commands that ask for files rather than write onto the desktop.
struct BackupCommand {
    const char* name;
    int command;
};
constexpr BackupCommand kBackups[] = {
    {"Default Databases", cm::kBackupDatabases},
    {"Any File", cm::kBackupAnyFile},
};

class BackupOpenWindowsTest : public SheetWindowTest {
protected:
    void SetUp() override {
        SheetWindowTest::SetUp();
        if (const char* password = std::getenv("DERVANE_PG_PASSWORD"))
            setenv("PGPASSWORD", password, 1); // server mode takes the password from libpq's own sources
        Exec("insert into Units (ID, OdometerRecords) values ('U1', 'M')");
        Exec("insert into Trips (Number, UnitID, Driver, StartDate, EndDate) values "
             "('T1', 'U1', 'Pat', '2026-03-01 08:00:00', '2026-03-01 18:00:00')");
        gDatabase.CommitWork();
    }
    // What a second program reads: committed rows only.
    long Committed(const std::string& table, const std::string& where) {
        DB_General reader;
        Database().Configure(reader);
        if (!reader.OpenDB())
            return -1;
        DB_Record count(table.c_str(), "COUNT(*)", where.c_str());
        count.UseDatabase(reader);
        long n = -1;
        if (count.Read())
            count.GetLong("COUNT(*)", n);
        reader.CloseDB();
        return n;
    }
    // Another program writes the trip and commits; false when the trip was held and nothing was written.
    static bool OtherProgramWrites(OtherUser& other, const std::string& sql) {
        DBQuietLocks quiet;
        const bool written = other.Exec(sql) && other.Db().CommitWork();
        if (!written)
            other.Db().RollbackWork();
        return written;
    }
    void Backup(Program& program, const BackupCommand& backup) {
        boxes.Clear();
        QMdiSubWindow* active = program.Client().Area()->activeSubWindow();
        ASSERT_NE(active, nullptr);
        ASSERT_TRUE(platform::RouteCommand(backup.command, &program.Main())) << backup.name;
        Settle();
        // A window manager gives the main window its activation back once the backup's pop-up is gone, and with it
        // the window that was active; the offscreen platform leaves the main window without one.
        program.Client().Area()->setActiveSubWindow(active);
        ASSERT_FALSE(boxes.Shown().empty()) << backup.name;
        EXPECT_NE(boxes.Shown().back().text.find("successfully zipped"), std::string::npos)
            << backup.name << ": " << boxes.Shown().back().text;
        ASSERT_TRUE(gDatabase.IsOpen());
    }
};

// A new trip typed on the sheet and not saved: after the backup another program cannot store a trip of its number
// (which the sheet's save would then write over), and File > Save stores what was typed.
TEST_P(BackupOpenWindowsTest, ANewTripTypedBeforeABackupIsHeldAgainAndStoredByItsSave) {
    for (const BackupCommand& backup : kBackups) {
        SCOPED_TRACE(backup.name);
        const std::string number = std::string("N") + std::to_string(backup.command);
        auto program = std::make_unique<Program>(Database());
        DV_TripSheetID* header = program->OpenTripSheet();
        ASSERT_NE(header, nullptr);
        ASSERT_TRUE(TypeNamed(*header, "TripID", number));
        ASSERT_EQ(header->GetTripNumber(), number);
        ASSERT_TRUE(TypeNamed(*header, "Driver", "Neu"));
        OtherUser other(Database());
        ASSERT_TRUE(other.Ok());

        Backup(*program, backup);

        EXPECT_EQ(header->GetTripNumber(), number);
        EXPECT_EQ(NamedText(*header, "Driver"), "Neu");
        EXPECT_FALSE(OtherProgramWrites(other, "insert into Trips (Number, UnitID, Driver, StartDate, EndDate) values "
                                               "('" + number + "', 'U1', 'Other', '2026-03-05 08:00:00', "
                                               "'2026-03-05 08:00:00')"))
            << "the trip the sheet shows was free for another program";
        boxes.Clear();
        ASSERT_TRUE(platform::RouteCommand(cm::kSave, &program->Main()));
        Settle();
        EXPECT_TRUE(boxes.Shown().empty()) << boxes.Shown().front().text;
        EXPECT_EQ(Committed("Trips", "Number = '" + number + "' and Driver = 'Neu'"), 1);
        EXPECT_EQ(Committed("Trips", "Driver = 'Other'"), 0);
        ASSERT_TRUE(platform::RouteCommand(cm::kClose, &program->Main()));
        Settle();
        EXPECT_TRUE(program->Client().TripSheetChildren().empty());
    }
}

// The stops window of a stored trip with a stop typed and not saved: after the backup the trip is held again (no
// other program changes it under the window), and the window's Close stores the stop beside the trip as it was.
TEST_P(BackupOpenWindowsTest, AStoredTripAndItsStopsWindowStayHeldAndKeepTheTypedStop) {
    for (const BackupCommand& backup : kBackups) {
        SCOPED_TRACE(backup.name);
        Exec("delete from TripStops");
        gDatabase.CommitWork();
        auto program = std::make_unique<Program>(Database());
        DV_TripSheetID* header = program->OpenTripSheet();
        ASSERT_NE(header, nullptr);
        ASSERT_EQ(header->GetTripNumber(), "T1");
        ASSERT_TRUE(platform::RouteCommand(tripmenu::kFuelStops, program->Client().TripSheetChildren().front()
                                                                     ->GetTripSheetLayout()));
        Settle();
        QPointer<DV_FuelAndStopsSheet> window = program->StopsWindow();
        ASSERT_FALSE(window.isNull());
        DV_StopSheet* pane = window->StopSheet();
        ASSERT_TRUE(TypeStop(*pane, 1, DV_StopSheet::kCityZip, "Gary, IN"));
        OtherUser other(Database());
        ASSERT_TRUE(other.Ok());

        Backup(*program, backup);

        ASSERT_FALSE(window.isNull());
        EXPECT_EQ(StopText(*pane, 1, DV_StopSheet::kCityZip), "Gary, IN");
        EXPECT_TRUE(pane->IsModified());
        EXPECT_FALSE(OtherProgramWrites(other, "update Trips set Driver = 'Other' where Number = 'T1'"))
            << "the trip the sheet shows was free for another program";
        boxes.Clear();
        ASSERT_TRUE(platform::RouteCommand(stopmenu::kClose, pane));
        Settle();
        EXPECT_TRUE(window.isNull());
        EXPECT_TRUE(boxes.Shown().empty()) << boxes.Shown().front().text;
        EXPECT_EQ(Committed("TripStops", "TripNumber = 'T1' and CityZip = 'Gary, IN'"), 1);
        EXPECT_EQ(Committed("Trips", "Number = 'T1' and Driver = 'Pat'"), 1);
        ASSERT_TRUE(platform::RouteCommand(cm::kClose, &program->Main()));
        Settle();
        EXPECT_TRUE(program->Client().TripSheetChildren().empty());
    }
}

// A window whose user keeps it open when the program or every window is to close.
class RefusingChild : public MainWinMDIChild {
public:
    using MainWinMDIChild::MainWinMDIChild;
    bool CanClose() override { return false; }
};

// A new trip typed on the sheet, then the program's close (or Close All) refused after the sheet agreed to it, which
// stored the trip with a commit: by the settings file that cannot be written (after the backup reminder copied the
// local database, which opened the connection anew), or by a window opened after the sheet. The sheet stays open
// and holds its trip again, so another program cannot change it under the sheet, and what is typed next is stored
// by File > Save.
TEST_P(BackupOpenWindowsTest, AClosingRefusedAfterTheTripSheetAgreedLeavesItsTripHeldAgain) {
    struct Refusal {
        const char* name;
        int command;
        bool backupTaken;     // the reminder is due and answered Yes (a local database's copy)
        bool settingsLocked;  // the settings file is read-only, so the close cannot write it
        bool refusingWindow;  // a window opened after the trip sheet refuses
    };
    const Refusal refusals[] = {
        {"backup taken, settings not written", cm::kExit, true, true, false},
        {"settings not written", cm::kExit, false, true, false},
        {"a later window refuses the exit", cm::kExit, false, false, true},
        {"a later window refuses Close All", cm::kCloseAll, false, false, true},
    };
    std::string databaseFile;
    gDatabase.GetDatabaseFile(databaseFile);
    const fs::path ini = Database().Folder() / "dervapp.ini";
    int n = 0;
    for (const Refusal& refusal : refusals) {
        if (refusal.backupTaken && IsPostgres())
            continue; // a server's database stays open around its dump
        SCOPED_TRACE(refusal.name);
        const std::string number = "R" + std::to_string(++n);
        Exec(std::string("update SystemSettings set BackUpReminder = '") + (refusal.backupTaken ? "A" : "N") + "'");
        gDatabase.CommitWork();
        auto program = std::make_unique<Program>(Database());
        program->Main().SetCanClose([&app = *program->app] { return app.CanClose(); });
        DV_TripSheetID* header = program->OpenTripSheet();
        ASSERT_NE(header, nullptr);
        ASSERT_TRUE(TypeNamed(*header, "TripID", number));
        ASSERT_TRUE(TypeNamed(*header, "Driver", "Neu"));
        QPointer<RefusingChild> refusing;
        if (refusal.refusingWindow) {
            refusing = new RefusingChild(program->Client().Area(), "Keeps", nullptr);
            refusing->CreateOrRaise();
        }
        OtherUser other(Database());
        ASSERT_TRUE(other.Ok());
        if (refusal.settingsLocked)
            fs::permissions(ini, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
        boxes.Clear();
        boxes.Answer(platform::BoxAnswer::Yes); // the reminder's question, when it comes

        ASSERT_TRUE(platform::RouteCommand(refusal.command, &program->Main()));
        Settle();
        fs::permissions(ini, fs::perms::owner_read | fs::perms::owner_write, fs::perm_options::add);

        ASSERT_EQ(program->Client().TripSheetChildren().size(), 1u);
        EXPECT_TRUE(program->Main().isVisible());
        ASSERT_TRUE(gDatabase.IsOpen());
        std::vector<std::string> shown;
        for (const auto& box : boxes.Shown())
            shown.push_back(box.title + ": " + box.text);
        if (refusal.backupTaken) {
            ASSERT_FALSE(shown.empty());
            EXPECT_EQ(shown.front(), "Confirm Backup: Do you wish to backup your database ?");
            EXPECT_TRUE(BackupOfTodayExists(databaseFile));
        }
        if (refusal.settingsLocked) {
            ASSERT_FALSE(shown.empty());
            EXPECT_NE(shown.back().find("The settings could not be written"), std::string::npos) << shown.back();
        } else {
            EXPECT_TRUE(shown.empty()) << shown.front();
        }
        EXPECT_EQ(header->GetTripNumber(), number);
        EXPECT_EQ(NamedText(*header, "Driver"), "Neu");
        EXPECT_EQ(Committed("Trips", "Number = '" + number + "' and Driver = 'Neu'"), 1); // the sheet's agreement
        EXPECT_FALSE(OtherProgramWrites(other, "update Trips set Driver = 'Other', EndDate = '2026-03-09 08:00:00' "
                                               "where Number = '" + number + "'"))
            << "the trip the sheet shows was free for another program";

        ASSERT_TRUE(TypeNamed(*header, "Driver", "Again"));
        QMdiSubWindow* sheet = program->Client().TripSheetChildren().front();
        program->Client().Area()->setActiveSubWindow(sheet);
        boxes.Clear();
        ASSERT_TRUE(platform::RouteCommand(cm::kSave, &program->Main()));
        Settle();
        EXPECT_TRUE(boxes.Shown().empty()) << boxes.Shown().front().text;
        EXPECT_EQ(Committed("Trips", "Number = '" + number + "' and Driver = 'Again'"), 1);
        EXPECT_EQ(Committed("Trips", "Driver = 'Other'"), 0);
        if (refusing)
            refusing->CloseAgreed();
        program->Client().Area()->setActiveSubWindow(sheet);
        ASSERT_TRUE(platform::RouteCommand(cm::kClose, &program->Main()));
        Settle();
        EXPECT_TRUE(program->Client().TripSheetChildren().empty());
    }
}

// Backup > Any File of a file larger than a diskette, from the running program: the volumes it writes are a split
// archive that ordinary zip tools read (the split signature first, none longer than a diskette) and restore the
// file byte for byte.
TEST_P(BackupOpenWindowsTest, AnyFileLargerThanADisketteIsWrittenAsASplitArchive) {
    auto program = std::make_unique<Program>(Database());
    const fs::path folder = Database().Folder();
    const std::string file = (folder / "fleet export.dat").string();
    std::string data(2 * platform::zip::kBackupVolumeBytes + 5000, '\0');
    std::uint32_t seed = 7;
    for (auto& c : data)
        c = static_cast<char>((seed = seed * 1103515245u + 12345u) >> 24); // does not compress
    std::ofstream(file, std::ios::binary) << data;
    const std::string zip = (folder / "export backup.zip").string();
    program->PickFiles(file, zip);
    boxes.Clear();
    ASSERT_TRUE(platform::RouteCommand(cm::kBackupAnyFile, &program->Main()));
    Settle();
    ASSERT_FALSE(boxes.Shown().empty());
    EXPECT_NE(boxes.Shown().back().text.find("successfully zipped"), std::string::npos) << boxes.Shown().back().text;
    const auto volumes = platform::zip::VolumesOf(zip);
    ASSERT_EQ(volumes.size(), 3u);
    std::ifstream first(volumes.front(), std::ios::binary);
    char signature[4] = {};
    first.read(signature, 4);
    EXPECT_EQ(std::string(signature, 4), std::string("PK\7\10", 4));
    for (const auto& volume : volumes)
        EXPECT_LE(fs::file_size(volume), platform::zip::kBackupVolumeBytes) << volume;
    std::vector<std::string> restored;
    ASSERT_TRUE(platform::zip::RestoreVolumes(zip, (folder / "restored").string(), &restored));
    ASSERT_EQ(restored.size(), 1u);
    std::ifstream back(restored[0], std::ios::binary);
    EXPECT_TRUE(std::string(std::istreambuf_iterator<char>(back), {}) == data);
    fs::remove(file);
}

// Backup > Any File of another database than the program's own (another company's file), which another program was
// killed in the middle of saving (its changed pages in the file, the originals in its journal), from the running
// program on either engine: the packed database is its last committed state, as the program's own is packed, never
// the half-written pages without their journal.
TEST_P(BackupOpenWindowsTest, AnyFileOfAnotherDatabaseLeftHalfWrittenPacksItsLastCommittedState) {
    const fs::path folder = Database().Folder();
    const std::string file = (folder / "other company.db").string();
    ASSERT_TRUE(testsupport::MakeFileToHalfSave(file));
    ASSERT_TRUE(testsupport::KillAnotherProgramInItsSave(file)) << "the other program was to leave its journal";
    auto program = std::make_unique<Program>(Database());
    const std::string zip = (folder / "other backup.zip").string();
    program->PickFiles(file, zip);
    boxes.Clear();
    ASSERT_TRUE(platform::RouteCommand(cm::kBackupAnyFile, &program->Main()));
    Settle();
    ASSERT_FALSE(boxes.Shown().empty());
    EXPECT_NE(boxes.Shown().back().text.find("successfully zipped"), std::string::npos) << boxes.Shown().back().text;
    std::vector<std::string> restored;
    ASSERT_TRUE(platform::zip::RestoreVolumes(zip, (folder / "restored").string(), &restored));
    ASSERT_EQ(restored.size(), 1u);
    const auto [asMade, rows] = testsupport::RowsAsMadeAndRows(restored[0]);
    EXPECT_EQ(rows, 100);
    EXPECT_EQ(asMade, 100) << "the packed database holds the killed program's unsaved changes";
    EXPECT_TRUE(gDatabase.IsOpen());
}

DERVANE_DB_TEST_SUITE(BackupOpenWindowsTest);

} // namespace
