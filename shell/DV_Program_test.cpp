// The program's windows over a real database: the backup reminder that closing the main window offers copies the
// database (or dumps the server's) into its BACKUP folder and is not offered again the same day.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QTimer>
#include <QToolBar>
#include <sys/stat.h>
#include <unistd.h>

#include "foundation/db/DB_FileCopy.h"
#include "foundation/db/DBTrace.h"
#include "foundation/db/DB_General.h"
#include "platform/os/MessageBox.h"
#include "platform/window/Application.h"
#include "shell/DV_Application.h"
#include "shell/DV_GeneralDatabase.h"
#include "shell/DV_MainMenu.h"
#include "shell/DV_MainWindow.h"
#include "shell/DV_QtAppWindows.h"
#include "shell/DV_TKVServer.h"
#include "testsupport/OtherProgramCopy.h"
#include "testsupport/TestDatabase.h"

namespace fs = std::filesystem;

namespace {

// The program's windows without the splash's minimum time.
class QuickWindows : public DV_QtAppWindows {
public:
    QuickWindows() : DV_QtAppWindows("16.3") {}
    void Wait(Clock::duration) override {}
};

// The same, with what the user does once the message loop runs.
class UserWindows : public QuickWindows {
public:
    int RunMessageLoop(const std::function<bool()>& canClose) override
    {
        if (user) {
            QTimer::singleShot(0, user);
        }
        return QuickWindows::RunMessageLoop(canClose);
    }
    std::function<void()> user;
};

class ProgramTest : public testsupport::DbTest {
protected:
    static void SetUpTestSuite() { platform::Application::Ensure(); }
    // The settings file of the test's database in its folder, as the program reads them at its start.
    void WriteSettings() {
        const fs::path folder = Database().Folder();
        {
            std::ofstream ini(folder / "dervapp.ini");
            ini << "[DataBase]\n" << Database().SettingsKeys();
            if (IsPostgres()) {
                ini << "Password=" << std::getenv("DERVANE_PG_PASSWORD") << "\n";
            }
            ini << "[Tax Forms]\nPath=f\n[Trip Sheets]\nPath=s\n";
        }
        fs::permissions(folder / "dervapp.ini", fs::perms::owner_read | fs::perms::owner_write); // it holds a password
    }
    // The program started in the folder of its settings (its main window not yet set up).
    struct Program {
        explicit Program(const fs::path& folder)
            : services{&database, &windows, folder.string(),
                       std::to_string(DERVANE_VERSION_MAJOR) + "." + std::to_string(DERVANE_VERSION_MINOR)},
              search{.currentFolder = folder.string()},
              app(search, services) {}
        DV_GeneralDatabase database;
        QuickWindows windows;
        DV_AppServices services;
        DV_IniSearch search;
        DV_Application app;
    };
};

// Closing the main window offers the backup when due and makes the copy in "BACKUP": beside the database file, or on
// a server, whose settings name no database file, in the working folder (where the settings' relative paths are
// read from too); the box names the copy by its full path, and the next close the same day asks nothing. A
// server's copy that cannot be made (no pg_dump) is told with its cause, is no copy of today, and the next close
// asks again.
TEST_P(ProgramTest, ClosingOffersTheBackupOnceADayAndTheCopyIsMade)
{
    std::string file;
    gDatabase.GetDatabaseFile(file);
    const fs::path folder = Database().Folder();
    const std::string keys = Database().SettingsKeys();
    WriteSettings();
    fs::path copy = folder / "BACKUP" / fs::path(file).filename();
    if (IsPostgres()) {
        ASSERT_EQ(keys.find("Name="), std::string::npos) << keys;
        const auto name = keys.find("DBServer=") + 9;
        copy = fs::current_path() / "BACKUP" / (keys.substr(name, keys.find('\n', name) - name) + ".dump");
    }
    Exec("update SystemSettings set BackUpReminder = 'A'");
    gDatabase.CommitWork();
    Program program(folder);
    platform::ScriptedBoxes boxes;
    boxes.Answer(platform::BoxAnswer::Yes);
    DV_Application& app = program.app;
    app.SetUpMainWindow();
    ASSERT_NE(program.windows.MainWindow(), nullptr);
    ASSERT_TRUE(app.CanClose());
    ASSERT_EQ(boxes.Shown().size(), 2u) << (boxes.Shown().empty() ? "" : boxes.Shown().back().text);
    EXPECT_EQ(boxes.Shown()[0].title, "Confirm Backup");
    EXPECT_EQ(boxes.Shown()[0].text, "Do you wish to backup your database ?");
    EXPECT_EQ(boxes.Shown()[1].text, "The database has been copied\n\nCopy: " + copy.string());
    ASSERT_TRUE(fs::exists(copy));
    EXPECT_EQ((fs::status(copy).permissions() & fs::perms::owner_write), fs::perms::none); // read-only
    if (IsPostgres()) {
        std::ifstream in(copy, std::ios::binary);
        std::string magic(5, '\0');
        in.read(magic.data(), 5);
        EXPECT_EQ(magic, "PGDMP");
    } else {
        EXPECT_TRUE(BackupOfTodayExists(file));
    }
    EXPECT_TRUE(gDatabase.IsOpen()); // reopened after the copy

    ASSERT_TRUE(app.CanClose()); // today's copy exists: no second question
    EXPECT_EQ(boxes.Shown().size(), 2u);
    if (!IsPostgres()) {
        return; // a local copy's failures are the file copy's (its own tests)
    }

    fs::permissions(copy, fs::perms::owner_write, fs::perm_options::add);
    fs::remove(copy);
    fs::create_directories(folder / "empty bin");
    const std::string path = std::getenv("PATH");
    ::setenv("PATH", (folder / "empty bin").c_str(), 1);
    boxes.Clear();
    boxes.Answer(platform::BoxAnswer::Yes);
    const bool closes = app.CanClose();
    ::setenv("PATH", path.c_str(), 1);
    EXPECT_TRUE(closes); // the close goes on whatever the backup's outcome
    ASSERT_EQ(boxes.Shown().size(), 2u);
    EXPECT_EQ(boxes.Shown()[1].text, "Could not make a backup\n\npg_dump could not be started");
    EXPECT_FALSE(fs::exists(copy));
    boxes.Clear();
    boxes.Answer(platform::BoxAnswer::No);
    ASSERT_TRUE(app.CanClose());
    ASSERT_EQ(boxes.Shown().size(), 1u); // asked again: there is no copy of today
    EXPECT_EQ(boxes.Shown()[0].text, "Do you wish to backup your database ?");
}

// Two clerks on one local database close the program at the same time and both take the daily copy: this
// program's copy starts while the other program's is still being written beside the old one. Each copy removes what
// a killed copy left first; the other program's copy in progress is no such leftover, and both copies are made.
TEST_P(ProgramTest, TheDailyCopyLeavesAnotherProgramsCopyInProgressAlone)
{
    if (IsPostgres())
        GTEST_SKIP() << "a server's daily copy is a dump made in a folder of its own";
    std::string file;
    gDatabase.GetDatabaseFile(file);
    const fs::path folder = Database().Folder();
    WriteSettings();
    Exec("update SystemSettings set BackUpReminder = 'A'");
    // Enough pages that a copy takes a while.
    Exec("create table Filler (K integer primary key, V blob)");
    Exec("with recursive k(n) as (select 1 union all select n + 1 from k where n < 5000) "
         "insert into Filler select n, randomblob(1000) from k");
    ASSERT_TRUE(gDatabase.CommitWork());
    gDatabase.CloseDB();
    testsupport::OtherProgramCopy other(file);
    ASSERT_TRUE(other.Held()) << "the other program's copy was to be caught while it is written";
    ASSERT_TRUE(gDatabase.OpenDB());

    Program program(folder);
    platform::ScriptedBoxes boxes;
    boxes.Answer(platform::BoxAnswer::Yes);
    DV_Application& app = program.app;
    app.SetUpMainWindow();
    ASSERT_NE(program.windows.MainWindow(), nullptr);
    ASSERT_TRUE(app.CanClose());
    const fs::path copy = fs::absolute(BackupCopyOf(file));
    ASSERT_EQ(boxes.Shown().size(), 2u);
    EXPECT_EQ(boxes.Shown()[1].text, "The database has been copied\n\nCopy: " + copy.string());

    const int theirs = other.Finish();
    EXPECT_EQ(theirs, kBackupDone) << "the other program's copy failed: " << BackupResultText(theirs);
    std::set<std::string> left;
    for (const auto& entry : fs::directory_iterator(copy.parent_path()))
        left.insert(entry.path().filename().string());
    EXPECT_EQ(left, std::set<std::string>{copy.filename().string()});
}

// Exit from the tool bar and from the File menu end the program alike: through the same close, with the same
// backup question.
TEST_P(ProgramTest, TheToolBarsExitAsksWhatTheMenusExitAsks)
{
    if (IsPostgres()) {
        GTEST_SKIP() << "the reminder copies the database file of local mode";
    }
    std::string file;
    gDatabase.GetDatabaseFile(file);
    const fs::path folder = fs::path(file).parent_path();
    std::ofstream(folder / "dervapp.ini") << "[DataBase]\nName=" << file << "\n[Tax Forms]\nPath=f\n[Trip Sheets]\nPath=s\n";
    Exec("update SystemSettings set BackUpReminder = 'A'");
    gDatabase.CommitWork();
    std::vector<std::vector<std::string>> asked;
    for (const bool fromToolBar : {true, false}) {
        SCOPED_TRACE(fromToolBar ? "tool bar" : "menu");
        DV_GeneralDatabase database;
        UserWindows windows;
        DV_AppServices services{&database, &windows, folder.string(),
                                std::to_string(DERVANE_VERSION_MAJOR) + "." + std::to_string(DERVANE_VERSION_MINOR)};
        DV_IniSearch search;
        search.currentFolder = folder.string();
        platform::ScriptedBoxes boxes;
        boxes.Answer(platform::BoxAnswer::No); // no copy today
        bool triggered = false;
        windows.user = [&] {
            DV_MainWindow* main = windows.MainWindow();
            main->RefreshToolBar();
            QList<QAction*> actions;
            if (fromToolBar) {
                for (QToolBar* bar : main->findChildren<QToolBar*>())
                    actions += bar->actions();
            } else {
                for (QAction* menu : main->menuBar()->actions())
                    if (menu->menu())
                        actions += menu->menu()->actions();
            }
            for (QAction* action : actions) {
                if (action->data().toInt() == cm::kExit && action->isEnabled() && !triggered) {
                    triggered = true;
                    action->trigger();
                }
            }
        };
        EXPECT_EQ(DV_RunProgram(search, services, [] { return false; }), 0);
        EXPECT_TRUE(triggered);
        std::vector<std::string> texts;
        for (const auto& box : boxes.Shown())
            texts.push_back(box.title + ": " + box.text);
        asked.push_back(texts);
    }
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[0], std::vector<std::string>{"Confirm Backup: Do you wish to backup your database ?"});
    EXPECT_EQ(asked[0], asked[1]);
    gDatabase.OpenDB();
}

TEST_P(ProgramTest, AFileThatIsNoDatabaseIsNamedBeforeAnyMainWindowShows)
{
    if (IsPostgres()) {
        GTEST_SKIP() << "the database file is looked at in local mode";
    }
    std::string original;
    gDatabase.GetDatabaseFile(original);
    const fs::path folder = fs::path(original).parent_path();
    struct Case {
        std::string name, bytes, reason;
    };
    for (const Case& c : {Case{"empty.db", "", " is not a Dervane database: the file is empty"},
                          Case{"garbage.db", std::string(4096, 'g'), " is not a Dervane database"},
                          Case{"short.db", "SQLite", " is not a Dervane database"}}) {
        SCOPED_TRACE(c.name);
        const fs::path file = folder / c.name;
        std::ofstream(file, std::ios::binary) << c.bytes;
        std::ofstream(folder / "dervapp.ini") << "[DataBase]\nName=" << file.string()
                                              << "\n[Tax Forms]\nPath=f\n[Trip Sheets]\nPath=s\n";
        DV_GeneralDatabase database;
        UserWindows windows;
        DV_AppServices services{&database, &windows, folder.string(), "16.3"};
        DV_IniSearch search;
        search.currentFolder = folder.string();
        std::vector<std::string> texts;
        bool mainWindowShown = false;
        auto previous = platform::SetMessageBoxHandler([&](const platform::BoxRequest& box) {
            texts.push_back(box.text);
            mainWindowShown = windows.MainWindow() != nullptr;
            return platform::BoxAnswer::Ok;
        });
        EXPECT_EQ(DV_RunProgram(search, services, [] { return false; }), -1);
        platform::SetMessageBoxHandler(previous);
        EXPECT_EQ(texts, std::vector<std::string>{"Database could not be opened\n\n" + file.string() + c.reason});
        EXPECT_FALSE(mainWindowShown);
        EXPECT_EQ(fs::file_size(file), c.bytes.size()); // looked at, never written to
        gDatabase.SetDatabaseFile(original);
    }
    EXPECT_TRUE(gDatabase.IsOpen());
}

// A server that refuses the clerk's login, or a role without the right to connect, stops the start before any main
// window shows, with the cause named; the password of the settings is in no box and no line of the trace.
TEST_P(ProgramTest, AServerThatRefusesTheClerkNamesTheCauseAndNeverThePassword)
{
    if (!IsPostgres()) {
        GTEST_SKIP() << "a local database has no login";
    }
    const fs::path folder = Database().Folder();
    const std::string keys = Database().SettingsKeys();
    const auto named = keys.find("DBServer=") + 9;
    const std::string office = keys.substr(named, keys.find('\n', named) - named);
    const std::string role = "dv_norights_" + std::to_string(getpid());
    const std::string secret = "S3cret-" + std::to_string(getpid());
    Exec("create role " + role + " login password '" + secret + "'");
    Exec("revoke all on database " + office + " from public");
    ASSERT_TRUE(gDatabase.CommitWork());
    struct Case {
        std::string user, begins;
    };
    for (const Case& c : {Case{std::getenv("DERVANE_PG_USER"), "The database server refused the user name or password"},
                          Case{role, "The database user named in the settings is not allowed"}}) {
        SCOPED_TRACE(c.user);
        std::string settings = keys;
        settings.replace(settings.find("User=") + 5, std::string::npos, c.user + "\n");
        std::ofstream(folder / "dervapp.ini") << "[DataBase]\n" << settings << "Password=" << secret
                                              << "\nMessage Level=2\n[Tax Forms]\nPath=f\n[Trip Sheets]\nPath=s\n";
        fs::permissions(folder / "dervapp.ini", fs::perms::owner_read | fs::perms::owner_write);
        fs::remove(folder / "DB.msg");
        DV_GeneralDatabase database;
        UserWindows windows;
        DV_AppServices services{&database, &windows, folder.string(), "16.3"};
        DV_IniSearch search;
        search.currentFolder = folder.string();
        std::vector<std::string> texts;
        bool mainWindowShown = false;
        auto previous = platform::SetMessageBoxHandler([&](const platform::BoxRequest& box) {
            texts.push_back(box.text);
            mainWindowShown = mainWindowShown || windows.MainWindow() != nullptr;
            return platform::BoxAnswer::Ok;
        });
        EXPECT_EQ(DV_RunProgram(search, services, [] { return false; }), -1);
        platform::SetMessageBoxHandler(previous);
        EXPECT_FALSE(mainWindowShown);
        ASSERT_EQ(texts.size(), 2u);
        EXPECT_EQ(texts[0].rfind(c.begins, 0), 0u) << texts[0];
        EXPECT_EQ(texts[1], "Database could not be opened");
        for (const std::string& text : texts) {
            EXPECT_EQ(text.find(secret), std::string::npos) << text;
        }
        std::ifstream in(folder / "DB.msg");
        std::stringstream trace;
        trace << in.rdbuf();
        EXPECT_NE(trace.str().find("ERROR! "), std::string::npos) << "the refusal is traced";
        EXPECT_EQ(trace.str().find(secret), std::string::npos);
    }
    DBSetMessageLevel(0);
    Database().Configure(gDatabase);
    ASSERT_TRUE(gDatabase.OpenDB());
    Exec("drop role " + role);
    gDatabase.CommitWork();
}

// A settings file that names a named pipe as the database: the program says so and stops, instead of waiting for
// ever on the pipe before any window shows.
TEST_P(ProgramTest, ANamedPipeForTheDatabaseIsNamedInsteadOfWaitedOn)
{
    if (IsPostgres()) {
        GTEST_SKIP() << "the database file is looked at in local mode";
    }
    std::string original;
    gDatabase.GetDatabaseFile(original);
    const fs::path folder = fs::path(original).parent_path();
    const fs::path pipe = folder / "pipe.db";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    std::ofstream(folder / "dervapp.ini") << "[DataBase]\nName=" << pipe.string()
                                          << "\n[Tax Forms]\nPath=f\n[Trip Sheets]\nPath=s\n";
    DV_GeneralDatabase database;
    QuickWindows windows;
    DV_AppServices services{&database, &windows, folder.string(), "16.3"};
    DV_IniSearch search;
    search.currentFolder = folder.string();
    std::vector<std::string> texts;
    auto previous = platform::SetMessageBoxHandler([&](const platform::BoxRequest& box) {
        texts.push_back(box.text);
        return platform::BoxAnswer::Ok;
    });
    EXPECT_EQ(DV_RunProgram(search, services, [] { return false; }), -1);
    platform::SetMessageBoxHandler(previous);
    EXPECT_EQ(texts, std::vector<std::string>{"Database could not be opened\n\n" + pipe.string() +
                                              " is not a Dervane database: it is a named pipe"});
    EXPECT_EQ(windows.MainWindow(), nullptr);
    gDatabase.SetDatabaseFile(original);
}

TEST_P(ProgramTest, TheShippedSettingsStartTheMainWindowWithRoutingOnTheRealLibrary)
{
    if (IsPostgres()) {
        GTEST_SKIP() << "routing is the same on both engines";
    }
    // The shipped settings file, only pointed at the test's database; the program's folder is the build's, where
    // the routing server library lies with its own settings file.
    std::string file;
    gDatabase.GetDatabaseFile(file);
    const fs::path folder = fs::path(file).parent_path();
    std::stringstream shipped;
    shipped << std::ifstream(DERVANE_SHIPPED_INI).rdbuf();
    std::string text = shipped.str();
    const auto name = text.find("\nName=");
    ASSERT_NE(name, std::string::npos);
    text.replace(name + 6, text.find('\n', name + 1) - name - 6, file);
    std::ofstream(folder / "dervapp.ini") << text;

    DV_GeneralDatabase database;
    QuickWindows windows;
    const std::string version =
        std::to_string(DERVANE_VERSION_MAJOR) + "." + std::to_string(DERVANE_VERSION_MINOR);
    DV_AppServices services{&database, &windows, DERVAPP_FOLDER, version};
    DV_IniSearch search;
    search.currentFolder = folder.string();
    platform::ScriptedBoxes boxes;
    DV_Application app(search, services);
    app.SetUpMainWindow();
    EXPECT_TRUE(boxes.Shown().empty()) << boxes.Shown()[0].text;
    ASSERT_NE(windows.MainWindow(), nullptr);
    EXPECT_TRUE(app.Settings().routingPresent);
    DV_TKVServer* server = app.TKVServer();
    ASSERT_NE(server, nullptr);
    ASSERT_NE(app.RoutingServerId(), 0);
    const std::int32_t trip = app.GetTKVTrip();
    ASSERT_GT(trip, 0);

    // The bound library routes: Chicago to Dallas crosses Illinois, Missouri, Oklahoma and Texas.
    server->TKVSClearStops(trip);
    server->TKVSSetMiles(trip);
    ASSERT_GT(server->TKVSAddStop(trip, "Chicago, IL"), 0);
    ASSERT_GT(server->TKVSAddStop(trip, "Dallas, TX"), 0);
    const std::int32_t tenths = server->TKVSCalculate(trip);
    EXPECT_GT(tenths, 8800);
    EXPECT_LT(tenths, 10000);
    std::set<std::string> states;
    for (int line = server->TKVSNumLegs(trip) + 6; line < server->TKVSNumRptLines(trip, 1); ++line) {
        std::array<char, 256> buffer{};
        if (server->TKVSGetRptLine(trip, 1, line, buffer.data(), std::int32_t(buffer.size())) == 0) {
            continue;
        }
        std::string code;
        std::istringstream(buffer.data()) >> code;
        if (code == "US" || code == "TOTAL") {
            break;
        }
        states.insert(code);
    }
    EXPECT_EQ(states, (std::set<std::string>{"IL", "MO", "OK", "TX"}));
}

DERVANE_DB_TEST_SUITE(ProgramTest);

} // namespace
