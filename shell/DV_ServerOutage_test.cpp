// Server mode on a private PostgreSQL cluster that the test stops and starts again: the office's database is made
// with the project's own command, the program starts on it without a local database file, a trip typed while the
// server is away keeps its edits and is saved once the server is back, each failure is told once and none is
// reported as saved, and a trip another clerk has open is named and never replaced by a stored scratch trip. The
// program's session ended by the server before each step of a save, and legs another session holds while the clerk
// saves, are told and lose nothing. A server that answers in French is understood at the program's start.
#include "foundation/db/DBTrace.h"
#include "foundation/db/DB_General.h"
#include "foundation/db/DB_Record.h"
#include "foundation/sheet/SheetHelpers.h"
#include "foundation/ui/StatusPopup.h"
#include "platform/os/MessageBox.h"
#include "platform/sql/Engine.h"
#include "platform/sql/FaultInjection.h"
#include "platform/spreadsheet/Book.h"
#include "platform/spreadsheet/SheetView.h"
#include "platform/window/Application.h"
#include "platform/window/CommandTable.h"
#include "shell/DV_Application.h"
#include "shell/DV_GeneralDatabase.h"
#include "shell/DV_MainMenu.h"
#include "shell/DV_MainWindow.h"
#include "shell/DV_QtAppWindows.h"
#include "shell/DV_TripSheetBody.h"
#include "shell/DV_TripSheetCommands.h"
#include "shell/DV_TripSheetID.h"
#include "shell/DV_TripSheetLayout.h"
#include "shell/MainWinMDIChild.h"
#include "shell/MainWinMDIClient.h"
#include "shell/testing/WindowTesting.h"
#include "testsupport/CompiledLocale.h"

#include <QApplication>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <unistd.h>

namespace fs = std::filesystem;

using namespace shelltest;

namespace {

std::string Env(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

// A cluster of this test alone (scripts/pg-cluster.sh), so that stopping it disturbs no other test.
class PrivateCluster {
public:
    PrivateCluster() : script_(Env("DERVANE_PG_CLUSTER_SCRIPT")) {
        FILE* out = popen((script_ + " start").c_str(), "r");
        if (!out)
            return;
        char line[512];
        while (std::fgets(line, sizeof line, out)) {
            // export NAME='value'
            std::string text(line);
            const size_t equals = text.find('='), open = text.find('\''), close = text.rfind('\'');
            if (text.rfind("export ", 0) == 0 && equals != std::string::npos && close > open)
                vars_[text.substr(7, equals - 7)] = text.substr(open + 1, close - open - 1);
        }
        ok_ = pclose(out) == 0 && !vars_["DERVANE_PG_DIR"].empty();
    }
    ~PrivateCluster() {
        if (!vars_["DERVANE_PG_DIR"].empty())
            Run("stop");
    }
    bool Ok() const { return ok_; }
    std::string Var(const char* name) { return vars_[name]; }
    bool Halt() { return Run("halt"); }
    bool Resume() { return Run("resume"); }

private:
    bool Run(const char* verb) {
        return std::system((script_ + " " + verb + " '" + vars_["DERVANE_PG_DIR"] + "' >/dev/null 2>&1").c_str()) == 0;
    }
    std::string script_;
    std::map<std::string, std::string> vars_;
    bool ok_ = false;
};

// Runs a statement on a connection and commits it; false on any failure.
bool ExecOn(DB_General& db, const std::string& sql) {
    DB_Query q;
    q.UseDatabase(db);
    q.SetStatement(sql);
    return q.RunStatement() && DBSqlCode() >= 0 && db.CommitWork();
}

double NumberOn(DB_General& db, const std::string& sql) {
    DB_Query q;
    q.UseDatabase(db);
    q.SetStatement(sql);
    double value = -1;
    if (q.Prepare() && q.Declare() && q.OpenTable() && q.DescribeAlloc() && q.FetchNext())
        q.GetDouble(0, value);
    q.CloseTable();
    return value;
}

TEST(ServerOutage, ATripTypedWhileTheServerIsAwayIsSavedWhenItReturnsAndEachFailureIsToldOnce) {
    if (Env("DERVANE_PG_PORT").empty())
        GTEST_SKIP() << "no PostgreSQL on this machine (scripts/run-tests.sh starts one)";
    platform::Application::Ensure();
    PrivateCluster cluster;
    ASSERT_TRUE(cluster.Ok()) << "the private cluster did not start";
    const std::string address = cluster.Var("DERVANE_PG_HOST") + ":" + cluster.Var("DERVANE_PG_PORT");
    const std::string user = cluster.Var("DERVANE_PG_USER");
    setenv("PGPASSWORD", cluster.Var("DERVANE_PG_PASSWORD").c_str(), 1); // libpq's own source of the password

    // The office's database, made with the project's command: the schema and the shipped rows.
    const std::string build = "ASAN_OPTIONS=detect_leaks=0 '" + Env("DERVANE_SCHEMA_TOOL") + "' --server " + address +
                              " office " + user + " '" + Env("DERVANE_SCHEMA_DIR") + "' " +
                              std::to_string(DERVANE_VERSION_MAJOR) + "." + std::to_string(DERVANE_VERSION_MINOR) +
                              " >/dev/null";
    ASSERT_EQ(std::system(build.c_str()), 0);
    EXPECT_NE(std::system(build.c_str()), 0) << "a database that holds the tables is left alone";

    // The other clerk: a trip of a kilometre truck, committed.
    DB_General other;
    other.SetServerMode(1);
    other.SetHost(address);
    other.SetServerName("office");
    other.SetUser(user);
    ASSERT_TRUE(other.OpenDB());
    ASSERT_TRUE(ExecOn(other, "insert into Units (ID, ActiveUnit, OdometerRecords) values ('K1', 'Y', 'K')"));
    ASSERT_TRUE(ExecOn(other, "insert into Trips (Number, UnitID, StartDate, EndDate) values "
                              "('T1', 'K1', '2026-03-01 08:00:00', '2026-03-01 08:00:00')"));
    ASSERT_TRUE(ExecOn(other, "insert into TripLegs (TripNumber, LegSequence, Jurisdiction, EnterDate, NonTollMiles, "
                              "ExitOdometer) values ('T1', 1, 'IL', '2026-03-01 08:00:00', 10, 10)"));

    // The program in server mode: its settings name no local database file.
    const fs::path folder = fs::temp_directory_path() / ("dervane-outage-" + std::to_string(getpid()));
    fs::create_directories(folder);
    std::ofstream(folder / "dervapp.ini") << "[DataBase]\nDBServer=office\nIP=" << address << "\nUser=" << user
                                          << "\n[Tax Forms]\nPath=f\n[Trip Sheets]\nPath=" << TRIPSHEET_TEMPLATE_DIR
                                          << "\n";
    platform::ScriptedBoxes boxes;
    DBResetErrorBoxes();
    int popups = 0; // every "Trip saved" pop-up asks the clock when it starts
    StatusPopup::SetClock([&popups] {
        static std::time_t now = 0;
        ++popups;
        return now += 2;
    });
    {
        DV_GeneralDatabase database;
        QuickWindows windows;
        windows.AddCommandModule(DV_TripSheetCommands());
        DV_AppServices services;
        services.database = &database;
        services.windows = &windows;
        services.programFolder = folder.string();
        services.programVersion = std::to_string(DERVANE_VERSION_MAJOR) + "." + std::to_string(DERVANE_VERSION_MINOR);
        DV_IniSearch search;
        search.currentFolder = folder.string();
        DV_Application app{search, services};
        ASSERT_TRUE(database.Open());
        app.SetUpMainWindow(); // "Your database is not current" would end the start here
        DV_MainWindow& main = *windows.MainWindow();
        main.resize(1600, 1000);
        MainWinMDIClient& client = *windows.MDIClient();
        EXPECT_TRUE(boxes.Shown().empty()) << boxes.Shown().front().text;

        ASSERT_TRUE(platform::RouteCommand(cm::kTripSheets, &main));
        ASSERT_EQ(client.TripSheetChildren().size(), 1u);
        DV_TripSheetID* header = client.TripSheetChildren().front()->GetTripSheetLayout()->GetHeaderPane();
        DV_TripSheetBody* legs = header->Legs();
        ASSERT_EQ(header->GetTripNumber(), "T1");
        const int col = legs->GetColumn(DV_TripSheetBody::kDistNonToll);
        ASSERT_TRUE(Type(*legs, legs->GetHeaderRow() + 1, col, "160.9344"));
        const auto [driverRow, driverCol] = NamedCell(*header, "Driver");
        ASSERT_TRUE(Type(*header, driverRow, driverCol, "Lee"));

        // The server goes away. Each File > Save fails with one message, Cancel hides no later one, nothing is
        // reported saved, and the sheet keeps the typed trip.
        ASSERT_TRUE(cluster.Halt());
        popups = 0;
        boxes.Clear();
        boxes.Answer(platform::BoxAnswer::Cancel);
        ASSERT_TRUE(platform::RouteCommand(cm::kSave, &main));
        ASSERT_TRUE(platform::RouteCommand(cm::kSave, &main));
        ASSERT_EQ(boxes.Shown().size(), 2u);
        for (const auto& box : boxes.Shown())
            EXPECT_EQ(box.text.rfind("The database server cannot be reached", 0), 0u) << box.text;
        EXPECT_EQ(popups, 0) << "no \"Trip saved\" beside the failure";
        EXPECT_TRUE(header->SaveFailed());
        EXPECT_EQ(header->GetTripNumber(), "T1");
        EXPECT_NEAR(legs->FindLeg(1)->NonTollMiles, 160.9344, 1e-9);
        std::string driver;
        header->GetNamedText("Driver", driver);
        EXPECT_EQ(driver, "Lee");

        // The server is back: the next save connects again and stores the trip as typed.
        ASSERT_TRUE(cluster.Resume());
        boxes.Clear();
        ASSERT_TRUE(platform::RouteCommand(cm::kSave, &main));
        EXPECT_TRUE(boxes.Shown().empty()) << boxes.Shown().front().text;
        EXPECT_FALSE(header->SaveFailed());
        EXPECT_GT(popups, 0) << "the trip is saved, and said so";
        // The idle clerk's link went with the old server too; it opens again.
        EXPECT_TRUE(other.ConnectionLost());
        ASSERT_TRUE(other.Reconnect());
        EXPECT_NEAR(NumberOn(other, "select NonTollMiles from TripLegs where TripNumber = 'T1'"), 100, 1e-9);
        EXPECT_EQ(NumberOn(other, "select count(*) from Trips where Number = 'T1' and Driver = 'Lee'"), 1);

        // A restart between two commands: the next command starts on a connection opened again.
        ASSERT_TRUE(cluster.Halt());
        ASSERT_TRUE(cluster.Resume());
        {
            DBErrorScope nextCommand;
            EXPECT_FALSE(gDatabase.ConnectionLost());
        }
        EXPECT_TRUE(boxes.Shown().empty()) << boxes.Shown().front().text;
        ASSERT_TRUE(other.Reconnect());

        // The program's session is ended by the server's administrator (pg_terminate_backend) before each engine
        // call of a save in turn. A save that fails says the link is lost, shows no "Trip saved" and keeps what was
        // typed, which the next save stores; a save that says it is done has stored the trip as typed and shows it.
        double ended = 0;
        const auto endProgramsSession = [&other, &ended] {
            // A statement of its own outside a transaction, so that the sessions are listed afresh, listed before
            // any is ended (a condition of the same select may be asked in any order, and would end this session
            // too), each waited for until it is gone.
            ended += NumberOn(other, "with program as materialized (select pid from pg_stat_activity where pid <> "
                                     "pg_backend_pid() and datname = current_database() and application_name = "
                                     "'dervane') select count(*) from program where pg_terminate_backend(pid, 5000)");
        };
        const auto typeTrip = [&](int n) {
            ASSERT_TRUE(TypeNamed(*header, "Driver", "D" + std::to_string(n)));
            ASSERT_TRUE(TypeLeg(*legs, 1, DV_TripSheetBody::kDistNonToll, std::to_string(1.609344 * (200 + n))));
        };
        const auto storedAsTyped = [&](int n) {
            return NumberOn(other, "select count(*) from Trips t join TripLegs l on l.TripNumber = t.Number where "
                                   "t.Number = 'T1' and t.Driver = 'D" + std::to_string(n) +
                                   "' and abs(l.NonTollMiles - " + std::to_string(200 + n) + ") < 1e-6") == 1;
        };
        boxes.Clear();
        boxes.Answer(platform::BoxAnswer::Ok);
        typeTrip(0);
        const long before = platform::sql::EngineCalls();
        ASSERT_TRUE(platform::RouteCommand(cm::kSave, &main));
        const long calls = platform::sql::EngineCalls() - before;
        ASSERT_TRUE(boxes.Shown().empty()) << boxes.Shown().front().text;
        ASSERT_TRUE(storedAsTyped(0));
        ASSERT_GT(calls, 1);
        int failed = 0;
        for (long call = 1; call <= calls; ++call) {
            SCOPED_TRACE("the session ended before call " + std::to_string(call) + " of " + std::to_string(calls));
            const int n = static_cast<int>(call);
            typeTrip(n);
            boxes.Clear();
            popups = 0;
            ended = 0;
            platform::sql::InjectAction(call, endProgramsSession);
            ASSERT_TRUE(platform::RouteCommand(cm::kSave, &main));
            const bool met = platform::sql::FaultDelivered();
            platform::sql::InjectFault(0);
            // (A save on a connection that has prepared its statements already makes fewer calls than the first.)
            ASSERT_EQ(ended, met ? 1 : 0) << "the program's one session was ended";
            if (boxes.Shown().empty()) {
                // Saved, and shown as saved (the session ended after the commit: the trip is read back on a
                // connection opened again).
                EXPECT_FALSE(header->SaveFailed());
                EXPECT_GT(popups, 0);
                EXPECT_TRUE(storedAsTyped(n)) << "a save said done stored nothing";
                EXPECT_EQ(NamedText(*header, "Driver"), "D" + std::to_string(n));
                ASSERT_NE(legs->FindLeg(1), nullptr);
                continue;
            }
            ++failed;
            ASSERT_EQ(boxes.Shown().size(), 1u);
            EXPECT_EQ(boxes.Shown()[0].text.rfind("The connection to the database server is lost", 0), 0u)
                << boxes.Shown()[0].text;
            EXPECT_EQ(popups, 0) << "no \"Trip saved\" beside the failure";
            EXPECT_TRUE(header->SaveFailed());
            EXPECT_EQ(NamedText(*header, "Driver"), "D" + std::to_string(n));
            ASSERT_NE(legs->FindLeg(1), nullptr);
            EXPECT_NEAR(legs->FindLeg(1)->NonTollMiles, 1.609344 * (200 + n), 1e-6); // as typed, in kilometres
            EXPECT_FALSE(storedAsTyped(n));
            boxes.Clear();
            ASSERT_TRUE(platform::RouteCommand(cm::kSave, &main));
            EXPECT_TRUE(boxes.Shown().empty()) << boxes.Shown().front().text;
            EXPECT_TRUE(storedAsTyped(n)) << "the save after the failure stored the trip";
        }
        EXPECT_GT(failed, 0) << "no save met the ended session";

        // Another session holds the trip's legs (SELECT ... FOR UPDATE, as in psql) while the clerk saves: the save
        // is refused at once and said so, the sheet keeps the typed trip, and once the other lets go it is stored.
        other.RollbackWork();
        other.SetTempIsolation2();
        EXPECT_EQ(NumberOn(other, "select LegSequence from TripLegs where TripNumber = 'T1' for update"), 1);
        other.SetTempIsolation0();
        typeTrip(900);
        boxes.Clear();
        popups = 0;
        ASSERT_TRUE(platform::RouteCommand(cm::kSave, &main));
        ASSERT_EQ(boxes.Shown().size(), 1u);
        EXPECT_NE(boxes.Shown()[0].text.find("Another user"), std::string::npos) << boxes.Shown()[0].text;
        EXPECT_EQ(popups, 0);
        EXPECT_TRUE(header->SaveFailed());
        EXPECT_EQ(NamedText(*header, "Driver"), "D900");
        other.RollbackWork();
        EXPECT_FALSE(storedAsTyped(900));
        boxes.Clear();
        ASSERT_TRUE(platform::RouteCommand(cm::kSave, &main));
        EXPECT_TRUE(boxes.Shown().empty()) << boxes.Shown().front().text;
        EXPECT_TRUE(storedAsTyped(900));

        // The other clerk opens the trip: this sheet, moving to it, names the trip and shows a scratch trip that is
        // never stored untouched.
        ASSERT_TRUE(platform::RouteCommand(cm::kClose, &main));
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        {
            DB_Record held("Trips", "*", "Number = 'T1'");
            held.UseDatabase(other);
            other.SetTempIsolation2();
            ASSERT_TRUE(held.Read());
            other.SetTempIsolation0();
        }
        boxes.Clear();
        ASSERT_TRUE(platform::RouteCommand(cm::kTripSheets, &main));
        ASSERT_EQ(client.TripSheetChildren().size(), 1u);
        header = client.TripSheetChildren().front()->GetTripSheetLayout()->GetHeaderPane();
        ASSERT_EQ(boxes.Shown().size(), 1u);
        EXPECT_EQ(boxes.Shown()[0].text.rfind("Another user has trip T1 open.", 0), 0u) << boxes.Shown()[0].text;
        EXPECT_EQ(header->GetTripNumber(), "TEMP1");
        ASSERT_TRUE(platform::RouteCommand(cm::kClose, &main));
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        other.RollbackWork();
        EXPECT_EQ(NumberOn(other, "select count(*) from Trips where Number like 'TEMP%'"), 0);
        EXPECT_EQ(NumberOn(other, "select count(*) from Trips"), 1);
        database.Close();
    }
    StatusPopup::SetClock({});
    other.CloseDB();
    gDatabase.SetServerMode(0);
    unsetenv("PGPASSWORD");
    std::error_code ec;
    fs::remove_all(folder, ec);
}

// An office server set up in French, as a Debian server takes the language of the system it is installed on, words
// its refusals in French. The program started with a wrong password in its settings names the refusal as such,
// not as a server out of reach that it will try again, and shows the server's own words with it; no main window
// shows.
TEST(ServerOutage, AServerThatAnswersInFrenchIsUnderstoodWhenItRefusesTheClerkAtStart) {
    if (Env("DERVANE_PG_PORT").empty())
        GTEST_SKIP() << "no PostgreSQL on this machine (scripts/run-tests.sh starts one)";
    // Made before the cluster starts, which then finds it as this process does.
    const std::optional<std::string> french = testsupport::MakeLocale("fr_CA");
    if (!french)
        GTEST_SKIP() << "no fr_CA locale can be had on this machine";
    platform::Application::Ensure();
    PrivateCluster cluster;
    ASSERT_TRUE(cluster.Ok()) << "the private cluster did not start";
    const std::string host = cluster.Var("DERVANE_PG_HOST"), port = cluster.Var("DERVANE_PG_PORT");
    const std::string user = cluster.Var("DERVANE_PG_USER"), password = cluster.Var("DERVANE_PG_PASSWORD");
    const std::string setLanguage = "PGPASSWORD='" + password + "' psql -q -v ON_ERROR_STOP=1 'host=" + host +
                                    " port=" + port + " user=" + user +
                                    " dbname=postgres' -c \"alter system set lc_messages = '" + *french +
                                    "'\" -c 'select pg_reload_conf()' >/dev/null";
    ASSERT_EQ(std::system(setLanguage.c_str()), 0);
    // The server takes the language for the connections after its settings are read again.
    platform::sql::ConnectParams wrong;
    wrong.engine = platform::sql::EngineKind::PostgreSQL;
    wrong.host = host;
    wrong.port = port;
    wrong.database = "dervane";
    wrong.user = user;
    wrong.password = "not-" + password;
    std::string words;
    for (int tries = 0; tries < 100 && words.find("authentification") == std::string::npos; ++tries) {
        if (tries)
            ::usleep(50'000);
        platform::sql::Result refused;
        EXPECT_FALSE(platform::sql::Connection::Open(wrong, refused));
        words = refused.message;
    }
    ASSERT_NE(words.find("authentification"), std::string::npos) << "the server does not answer in French: " << words;

    const fs::path folder = fs::temp_directory_path() / ("dervane-french-" + std::to_string(getpid()));
    fs::create_directories(folder);
    std::ofstream(folder / "dervapp.ini")
        << "[DataBase]\nDBServer=dervane\nIP=" << host << ":" << port << "\nUser=" << user
        << "\nPassword=" << wrong.password << "\n[Tax Forms]\nPath=f\n[Trip Sheets]\nPath=s\n";
    fs::permissions(folder / "dervapp.ini", fs::perms::owner_read | fs::perms::owner_write);
    {
        DV_GeneralDatabase database;
        QuickWindows windows;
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
        ASSERT_EQ(texts.size(), 2u) << ::testing::PrintToString(texts);
        EXPECT_EQ(texts[0].rfind("The database server refused the user name or password given in the settings.", 0), 0u)
            << texts[0];
        EXPECT_NE(texts[0].find("authentification par mot de passe"), std::string::npos) << texts[0];
        EXPECT_EQ(texts[0].find("28P01"), std::string::npos) << texts[0];
        EXPECT_EQ(texts[0].find(wrong.password), std::string::npos) << texts[0];
        EXPECT_EQ(texts[1], "Database could not be opened");
    }
    gDatabase.SetServerMode(0);
    std::error_code ec;
    fs::remove_all(folder, ec);
}

} // namespace
