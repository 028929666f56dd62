// Database maintenance from the running program's main window while another clerk's program (a process of its
// own) has the same database open, on both engines: the rebuild, an archive, a restore and, on a local file, a
// delete refuse (866) and change nothing, the other program's saves keep reaching the database, and once it has closed the work runs. On a local
// file the rebuild holds the file alone until it has ended: a program starting meanwhile is turned away, and one
// starting afterwards works on the rebuilt file.
#include "refdata/dbmaint/DbMaintWindowFixture.h"

#include "refdata/dbmaint/DbMaintTestSupport.h"

#include "platform/sql/FaultInjection.h"

namespace fs = std::filesystem;

namespace {

using dbmaint::test::OtherProgram;
using dbmaint::test::TotalsEverywhere;
using dbmaint::test::TripRows;

const char* const kOthersConnected =
    "You cannot perform database maintenance because another user is currently connected to the database.";

class DbMaintOtherProgramTest : public dbmaint::test::DbMaintWindowTest {
protected:
    double Units(const std::string& id) { return Count("select count(*) from Units where ID = '" + id + "'"); }
};

TEST_P(DbMaintOtherProgramTest, RebuildArchiveRestoreAndDeleteWaitForTheOtherProgramToClose) {
    // A quarter archived before the other program starts, for the restore.
    WithSheet([&](DV_DbMaintenanceDlg& sheet) {
        Choose(sheet.MainDataPage()->QuarterList(), "2024 -- 4th Quarter");
        sheet.MainDataPage()->Dispatch(DV_DbMntnnceTab2Dlg::kArchive);
    });
    ASSERT_EQ(dbmaint::test::LiveRows(2024, 4), 1);
    const QuarterTotals before = TotalsEverywhere(folder_);
    const std::vector<std::string> rows = TripRows();
    std::string file;
    gDatabase.GetDatabaseFile(file);

    OtherProgram other("W");
    ASSERT_EQ(other.Opening(), "open");
    struct Case {
        const char* what;
        std::function<void(DV_DbMaintenanceDlg&)> run;
        bool localOnly;  // a server's delete is one transaction and counts no connections
    };
    const Case cases[] = {
        {"rebuild", [](DV_DbMaintenanceDlg& s) { s.MaintenancePage()->Dispatch(DV_DbMntnnceTab1Dlg::kRebuild); },
         false},
        {"archive",
         [](DV_DbMaintenanceDlg& s) {
             Choose(s.MainDataPage()->QuarterList(), "2025 -- 1st Quarter");
             s.MainDataPage()->Dispatch(DV_DbMntnnceTab2Dlg::kArchive);
         },
         false},
        {"restore", [](DV_DbMaintenanceDlg& s) { s.ArchivesPage()->Dispatch(DV_DbMntnnceTab3Dlg::kRestore); }, false},
        {"delete",
         [this](DV_DbMaintenanceDlg& s) {
             boxes.Answer(platform::BoxAnswer::Yes);
             s.ArchivesPage()->Dispatch(DV_DbMntnnceTab3Dlg::kDelete);
         },
         true},
    };
    int saves = 0;
    for (const Case& c : cases) {
        if (c.localOnly && IsPostgres())
            continue;
        SCOPED_TRACE(c.what);
        boxes.Clear();
        WithSheet([&](DV_DbMaintenanceDlg& sheet) {
            c.run(sheet);
            EXPECT_EQ(LastBoxText(), kOthersConnected);
        });
        ASSERT_TRUE(gDatabase.IsOpen());
        EXPECT_EQ(TripRows(), rows) << "nothing moved";
        EXPECT_TRUE(TotalsEverywhere(folder_).Matches(before, 2));
        EXPECT_EQ(dbmaint::test::LiveRows(2024, 4), 1);
        if (!IsPostgres()) {
            EXPECT_FALSE(fs::exists(fs::path(file).parent_path() / "TMP.DB"));
        }
        // The other program goes on saving, into the database this program reads.
        EXPECT_EQ(other.Save(), "saved");
        const std::string unit = "W" + std::to_string(++saves);
        EXPECT_EQ(Units(unit), 1) << unit << ": the other program's save is not in the database";
    }

    ASSERT_TRUE(other.End());
    // A server ends the other program's session a moment after the program has ended.
    for (int i = 0; i < 100 && IsPostgres() && DbRebuilder::OthersConnected(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    boxes.Clear();
    WithSheet([&](DV_DbMaintenanceDlg& sheet) {
        sheet.MaintenancePage()->Dispatch(DV_DbMntnnceTab1Dlg::kRebuild);
        EXPECT_TRUE(boxes.Shown().empty()) << LastBoxText();
    });
    EXPECT_EQ(TripRows(), rows);
    EXPECT_EQ(Units("W1") + Units("W2") + Units("W3") + Units("W4"), saves)
        << "the other program's saves were rebuilt with the rest";
}

// While the rebuild holds the file, a program starting on it is turned away: it would open the file about to be
// replaced, read it for as long as it ran, and every save of it would fail (the engine will not write a file that
// was renamed over) or, made before the rename, be lost. One starting after the rebuild opens the rebuilt file and
// its saves reach this program.
TEST_P(DbMaintOtherProgramTest, AProgramStartingDuringARebuildIsTurnedAwayAndOneAfterItSavesIntoTheRebuiltFile) {
    if (IsPostgres())
        GTEST_SKIP() << "a server's database is rebuilt in place";
    std::unique_ptr<OtherProgram> starting;
    DbRebuilder::SetStepHook([&](std::string_view step) {
        if (step == "rebuild.replace")
            starting = std::make_unique<OtherProgram>("S", 200);
        return false;
    });
    boxes.Clear();
    WithSheet([&](DV_DbMaintenanceDlg& sheet) {
        sheet.MaintenancePage()->Dispatch(DV_DbMntnnceTab1Dlg::kRebuild);
        EXPECT_TRUE(boxes.Shown().empty()) << LastBoxText();
    });
    DbRebuilder::SetStepHook({});
    ASSERT_TRUE(starting);
    EXPECT_EQ(starting->Opening(), "refused");
    if (starting->Opening() == "open") {
        // It opened the file the rebuild replaced: its saves cannot reach the database the others use.
        EXPECT_EQ(starting->Save(), "saved");
        EXPECT_EQ(Units("S1"), 1);
    }
    starting.reset();

    OtherProgram after("A");
    ASSERT_EQ(after.Opening(), "open");
    EXPECT_EQ(after.Save(), "saved");
    EXPECT_EQ(Units("A1"), 1);
}

// Change Name in the fleet dialog while another program's report reads the file for longer than the momentary
// wait: the rename's commit cannot be written out and is told as failed, and nothing of it is held or stored. The
// engine kept such a commit's transaction open, holding the lock that keeps every new reader out (the other program
// could read nothing more), and the dialog's Close then committed the rename it had told as failed.
TEST_P(DbMaintOtherProgramTest, ARenameAnotherProgramsLongReadKeepsOutIsNeitherHeldNorStoredAfterIt) {
    if (IsPostgres())
        GTEST_SKIP() << "a server's readers keep no commit waiting";
    OtherProgram other("R", 200);
    ASSERT_EQ(other.Opening(), "open");
    ASSERT_EQ(other.Ask("read"), "reading");
    const platform::sql::MomentaryLockWaitFor lockWait(200);
    boxes.Clear();
    modals_.OnDialog([&](QDialog& d) {
        auto& dialog = dynamic_cast<DV_FleetDlg&>(d);
        refdata::test::AnswerInput(modals_, "North");
        dialog.Dispatch(DV_FleetDlg::kChangeName);
        // The report ends, and the other program reads again while the dialog is still open.
        EXPECT_EQ(other.Ask("end"), "ended");
        EXPECT_EQ(other.Ask("count"), "counted") << "the failed commit keeps the other program from reading";
        dialog.Dispatch(DB_DialogCore::kClose);
    });
    ASSERT_TRUE(refdata::test::ChooseMenu(*windows_.MainWindow(), "&Edit", "&Fleet Information..."));
    bool told = false;
    for (const auto& box : boxes.Shown())
        told = told || box.text.find("Another user holds the database") != std::string::npos;
    EXPECT_TRUE(told) << LastBoxText();
    EXPECT_EQ(Count("select count(*) from Fleets where FleetName = 'North'"), 0) << "the rename told as failed was stored";
    EXPECT_EQ(Count("select count(*) from Fleets where FleetName = 'Main'"), 1);
    EXPECT_EQ(other.Save(), "saved");
}

DERVANE_DB_TEST_SUITE(DbMaintOtherProgramTest);

} // namespace

