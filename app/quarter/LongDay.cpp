#include "app/quarter/LongDay.h"

#include "foundation/db/DB_General.h"
#include "foundation/db/DB_Query.h"
#include "import/DV_ProcessingDlg.h"
#include "import/ImportKinds.h"
#include "import/ImportTestSupport.h"
#include "platform/window/CommandTable.h"
#include "foundation/ui/DB_DialogCore.h"
#include "foundation/ui/TPropertyTab.h"
#include "platform/window/Dialog.h"
#include "refdata/dbmaint/DV_DbMaintenanceDlg.h"
#include "refdata/dbmaint/DV_DbMaintenancePages.h"
#include "platform/window/ModalScript.h"
#include "shell/DV_MainMenu.h"
#include "shell/DV_MainWindow.h"
#include "shell/DV_TripSheetLayout.h"
#include "shell/MainWinMDIChild.h"
#include "shell/MainWinMDIClient.h"

#include <QApplication>
#include <QComboBox>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPixmapCache>

#include <malloc.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define LONGDAY_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define LONGDAY_ASAN 1
#endif
#ifdef LONGDAY_ASAN
// The sanitizer runtime's count of live heap bytes (its allocator keeps freed blocks aside for a while, so the
// process's resident size says little).
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#endif

namespace fs = std::filesystem;

namespace quarter {

namespace {

int Entries(const fs::path& folder) {
    std::error_code ec;
    int count = 0;
    for (fs::recursive_directory_iterator it(folder, fs::directory_options::skip_permission_denied, ec), end;
         !ec && it != end; it.increment(ec))
        ++count;
    return count;
}

long StatusKb(const char* key) {
    std::ifstream status("/proc/self/status");
    std::string line;
    const std::string prefix = std::string(key) + ":";
    while (std::getline(status, line))
        if (line.rfind(prefix, 0) == 0)
            return std::atol(line.c_str() + prefix.size());
    return -1;
}

// The first column of the first row of a statement on the program's connection, or -1.
int CountOf(const std::string& sql) {
    DB_Query q;
    q.SetStatement(sql);
    long value = -1;
    if (q.Prepare() && q.Declare() && q.OpenTable() && q.DescribeAlloc() && q.FetchNext())
        q.GetLong(0, value);
    q.CloseTable();
    return static_cast<int>(value);
}

void LetEventsRun() {
    for (int i = 0; i < 3; ++i) {
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QApplication::processEvents();
    }
}

} // namespace

std::string Gauges::Heading() {
    return "    heapKB  residentKB sqliteKB files threads winObj appObj tops temp folder worktab prep sess ini";
}

std::string Gauges::Line() const {
    char line[200];
    std::snprintf(line, sizeof line, "%10ld %11ld %8ld %5d %7d %6d %6d %4d %4d %6d %7d %4d %4d %ld", heapKb,
                  residentKb, sqliteKb, files, threads, windowObjects, appObjects, topLevels, tempFiles, folderFiles,
                  workTables, prepared, sessions, settingsBytes);
    return line;
}

Gauges Measure(Program& program, const fs::path& workFolder, const fs::path& tempFolder) {
    LetEventsRun();
    // Qt's pixmap cache keeps what the style drew, up to its limit (10 MB); it is emptied so that the heap shows
    // what the program itself keeps.
    QPixmapCache::clear();
    malloc_trim(0);
    Gauges g;
#ifdef LONGDAY_ASAN
    g.heapKb = static_cast<long>(__sanitizer_get_current_allocated_bytes() / 1024);
#else
    g.heapKb = static_cast<long>(mallinfo2().uordblks / 1024);
#endif
    g.residentKb = StatusKb("VmRSS");
    g.threads = static_cast<int>(StatusKb("Threads"));
    g.sqliteKb = static_cast<long>(sqlite3_memory_used() / 1024);
    g.files = Entries("/proc/self/fd");
    g.windowObjects = static_cast<int>(program.Window().findChildren<QObject*>().size());
    g.appObjects = static_cast<int>(qApp->children().size());
    g.topLevels = static_cast<int>(QApplication::topLevelWidgets().size());
    g.tempFiles = Entries(tempFolder);
    g.folderFiles = Entries(workFolder);
    std::error_code ec;
    g.settingsBytes = static_cast<long>(fs::file_size(workFolder / "dervapp.ini", ec));
    if (gDatabase.IsServerMode()) {
        g.workTables = CountOf("select count(*) from pg_class where relnamespace = pg_my_temp_schema() and "
                               "relkind = 'r'");
        g.prepared = CountOf("select count(*) from pg_prepared_statements");
        g.sessions = CountOf("select count(*) from pg_stat_activity where datname = current_database()");
    } else {
        g.workTables = CountOf("select count(*) from sqlite_temp_master where type = 'table'");
    }
    (void)gDatabase.RollbackWork(); // the look reads nothing that needs keeping
    return g;
}

bool PrepareLongDay() {
    DB_Query q;
    for (const char* sql :
         {"insert into Units (ID, FuelType, ActiveUnit) values ('LD1', 'Diesel', 'Y')",
          "insert into Trips (Number, UnitID, StartDate, EndDate) values ('A1', 'LD1', '2025-11-05 08:00:00', "
          "'2025-11-06 18:00:00')"}) {
        q.SetStatement(sql);
        if (!q.RunStatement())
            return false;
    }
    return gDatabase.CommitWork();
}

namespace {

// Chooses the command with every dialog it opens cancelled; closes whatever windows it opened.
void OpenAndCancel(Program& program, const std::string& menu, const std::string& entry, std::string& faults) {
    platform::ScriptedModals modals;
    if (!program.ChooseMenu(menu, entry))
        faults += "no command " + entry + "\n";
    program.CloseAll();
}

// The client's file dialogs answer this file, chosen under the filter of that index (1 the first).
void AnswerFiles(MainWinMDIClient& client, const fs::path& file, int filter) {
    const auto answer = [file, filter](const std::string&, const DV_FileFilters&, std::string& path) {
        path = file.string();
        return filter;
    };
    client.SetFileDialogs(answer, answer);
}

} // namespace

std::string ClerksRound(Program& program, const fs::path& workFolder, int round, const StepDone& done) {
    const auto step = [&](const char* name) {
        if (done)
            done(name);
    };
    std::string faults;
    MainWinMDIClient& client = program.Client();

    // Two trips of the quarter, imported from a multi-stop file.
    const fs::path file = workFolder / "day.trp";
    {
        std::ofstream out(file);
        for (int t = 0; t < 2; ++t) {
            const std::string trip = "D" + std::to_string(round) + "-" + std::to_string(t);
            const std::string day = "04/0" + std::to_string(1 + t) + "/2026";
            out << importtest::TrpLine(trip, "LD1", day, "0700AM", "Chicago, IL") << "\n"
                << importtest::TrpLine(trip, "LD1", day, "1000AM", "Indianapolis, IN", "120.5") << "\n"
                << importtest::TrpLine(trip, "LD1", day, "0300PM", "Columbus, OH") << "\n";
        }
    }
    if (program.Import(file, importkind::kMultiStop, DV_ProcessingDlg::kSaveData).empty())
        faults += "import ended without its final message\n";
    program.CloseAll();
    step("import");

    // The trip sheet: the last trip, its stops window and trip list, the next and previous trip, a save.
    if (!program.TripSheet()) {
        faults += "no trip sheet\n";
    } else {
        {
            platform::ScriptedModals modals;
            modals.OnDialog([](QDialog& options) {
                dynamic_cast<platform::Dialog&>(options).Dispatch(platform::IDOK);
            });
            if (!program.ChooseMenu("&Trip", "&Trip Details"))
                faults += "no trip list\n";
        }
        client.Area()->setActiveSubWindow(client.TripSheetChildren().front());
        if (!program.ChooseMenu("&Trip", "&Fuel Stops"))
            faults += "no stops window\n";
        client.Area()->setActiveSubWindow(client.TripSheetChildren().front());
        program.ChooseMenu("&Trip", "&Previous Trip");
        program.ChooseMenu("&Trip", "&Next Trip");
        if (!program.Save())
            faults += "the trip did not save\n";
    }
    program.CloseAll();
    step("trip sheet");

    // A report generated, saved as a spreadsheet and as text, closed.
    if (!program.Report("Trip Summary", 2, 2026)) {
        faults += "no report\n";
    } else {
        AnswerFiles(client, workFolder / "summary.xls", 1);
        platform::RouteCommand(cm::kSave, &program.Window());
        AnswerFiles(client, workFolder / "summary.txt", 2);
        platform::RouteCommand(cm::kSave, &program.Window());
    }
    program.CloseAll();
    step("report");

    // The base data and New York's return, saved, closed and opened again from its file.
    const auto titles = program.OpenReturns(2, 2026, {"NY:"});
    if (titles.empty()) {
        faults += "no return\n";
    } else {
        AnswerFiles(client, workFolder / "ny.tfm", 1);
        client.Area()->setActiveSubWindow(client.TaxFormChildren().front());
        platform::RouteCommand(cm::kSave, &program.Window());
    }
    program.CloseAll();
    step("return");
    {
        AnswerFiles(client, workFolder / "ny.tfm", 1);
        platform::RouteCommand(cm::kOpen, &program.Window());
        if (client.TaxFormChildren().empty())
            faults += "the saved return did not open\n";
    }
    program.CloseAll();
    step("saved return");

    // Database maintenance: the database validated and rebuilt (on a local database the rebuilt file takes the
    // connection), an old quarter archived into its year's archive and restored.
    {
        platform::ScriptedModals modals;
        modals.OnDialog([&](QDialog& dialog) {
            auto& sheet = dynamic_cast<DV_DbMaintenanceDlg&>(dialog);
            sheet.MaintenancePage()->Dispatch(DV_DbMntnnceTab1Dlg::kValidate);
            sheet.MaintenancePage()->Dispatch(DV_DbMntnnceTab1Dlg::kRebuild);
            QComboBox* quarters = sheet.MainDataPage()->QuarterList();
            const int old = quarters->findText("2025 -- 4th Quarter");
            if (old < 0) {
                faults += "no quarter to archive\n";
            } else {
                quarters->setCurrentIndex(old);
                sheet.TabStrip()->SelectPage(1);
                sheet.MainDataPage()->Dispatch(DV_DbMntnnceTab2Dlg::kArchive);
                sheet.TabStrip()->SelectPage(2);
                if (sheet.ArchivesPage()->QuarterList()->count() != 1)
                    faults += "the quarter was not archived\n";
                sheet.ArchivesPage()->Dispatch(DV_DbMntnnceTab3Dlg::kRestore);
                if (sheet.ArchivesPage()->QuarterList()->count() != 0)
                    faults += "the quarter was not restored\n";
            }
            sheet.Dispatch(DB_DialogCore::kClose);
        });
        if (!program.ChooseMenu("&Tools", "&Database Maintenance..."))
            faults += "no database maintenance\n";
    }
    program.CloseAll();
    step("maintenance");

    // Every data-entry dialog opened and cancelled (a file dialog too).
    client.SetFileDialogs([](const std::string&, const DV_FileFilters&, std::string&) { return -1; },
                          [](const std::string&, const DV_FileFilters&, std::string&) { return -1; });
    for (const auto& [menu, entry] : DialogMenuEntries())
        OpenAndCancel(program, menu, entry, faults);
    step("dialogs");
    return faults;
}

} // namespace quarter
