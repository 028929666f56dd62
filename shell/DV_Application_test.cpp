// Start-up and shutdown of the application object: each start-up failure, the routing server's start, the
// version check, the splash's minimum time, a second instance and the settings written back at close.
#include "shell/DV_Application.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include "platform/os/MessageBox.h"
#include "shell/DV_IniFile.h"
#include "shell/DV_StartupFailure.h"
#include "shell/DV_TKVServer.h"
#include "shell/testing/ShellTestSupport.h"

namespace {

using platform::BoxAnswer;
using namespace std::chrono_literals;

class DV_ApplicationTest : public ::testing::Test {
protected:
    DV_ApplicationTest()
    {
        search_.currentFolder = folder_.Path();
        search_.programFolder = shelltest::DoubleFolder("full");
        services_.database = &database_;
        services_.windows = &windows_;
        services_.programFolder = shelltest::DoubleFolder("full");
        services_.programVersion = "16.3";
        shelltest::ResetDouble("full");
    }

    // Writes dervapp.ini with the required keys and the extra lines.
    std::string WriteIni(const std::string& extra = {})
    {
        const auto db = folder_.Write("dervane.db", "");
        return folder_.Write("dervapp.ini", "[DataBase]\nName=" + db +
                                                "\n[Tax Forms]\nPath=forms\n[Trip Sheets]\nPath=sheets\n" + extra);
    }

    // Runs the whole program and returns its result; the boxes shown are in boxes_.
    int Run() { return DV_RunProgram(search_, services_, [this] { return otherInstance_; }); }

    std::string ErrorBoxText() const
    {
        for (const auto& box : boxes_.Shown()) {
            if (box.title == "TRAKVEL|Dervane Error") {
                EXPECT_EQ(box.icon, platform::BoxIcon::Error);
                return box.text;
            }
        }
        return "(no error box)";
    }

    shelltest::TempFolder folder_;
    platform::ScriptedBoxes boxes_;
    shelltest::FakeDatabase database_;
    shelltest::FakeWindows windows_;
    DV_IniSearch search_;
    DV_AppServices services_;
    bool otherInstance_ = false;
};

TEST_F(DV_ApplicationTest, StartsAndRunsTheMessageLoop)
{
    WriteIni();
    EXPECT_EQ(Run(), 0);
    EXPECT_TRUE(boxes_.Shown().empty());
    EXPECT_TRUE(database_.configured);
    EXPECT_TRUE(database_.opened);
    EXPECT_TRUE(database_.closed);
    EXPECT_EQ(windows_.events,
              (std::vector<std::string>{"splash", "main window", "close splash", "loop"}));
    EXPECT_TRUE(windows_.closeAnswer);
}

TEST_F(DV_ApplicationTest, SecondInstanceActivatesTheFirstAndEnds)
{
    otherInstance_ = true; // no settings file at all: it is never looked for
    EXPECT_EQ(Run(), 0);
    EXPECT_TRUE(boxes_.Shown().empty());
    EXPECT_TRUE(windows_.events.empty());
    EXPECT_FALSE(database_.configured);
}

TEST_F(DV_ApplicationTest, EachStartupFailureShowsItsTextAndEnds)
{
    struct Case {
        const char* name;
        std::function<void()> arrange;
        std::string text;
    };
    const Case cases[] = {
        {"no settings file", [] {},
         "Cannot find initialization file\n\nThe program looked for it in this order:\n  " +
             folder_.File("dervapp.ini") + "\n  " + shelltest::DoubleFolder("full") + "/dervapp.ini"},
        {"a settings file named on the command line that does not exist",
         [&] { search_.firstArgument = folder_.File("mine.ini"); },
         "Cannot find initialization file\n\nThe program looked for it at:\n  " + folder_.File("mine.ini")},
        {"no database name", [&] { folder_.Write("dervapp.ini", "[Tax Forms]\nPath=f\n"); },
         "Bad initialization file: " + folder_.File("dervapp.ini")},
        {"no trip sheets path",
         [&] { folder_.Write("dervapp.ini", "[DataBase]\nName=" + folder_.Write("d.db", "") + "\n[Tax Forms]\nPath=f\n"); },
         "Bad initialization file: Path for trip sheets not found"},
        {"routing library missing",
         [&] {
             WriteIni("[Trakvel]\nPresent=Y\n");
             services_.programFolder = folder_.Path();
         },
         "Failure loading 32bit library"},
        {"routing library lacks an essential entry point",
         [&] {
             WriteIni("[Trakvel]\nPresent=Y\n");
             services_.programFolder = shelltest::DoubleFolder("no_getrpt");
         },
         "Failure loading 32bit library"},
        {"database does not open",
         [&] {
             WriteIni();
             database_.openSucceeds = false;
         },
         "Database could not be opened"},
        {"catalogue query fails", [&] { WriteIni(); database_.read = DV_VersionRead::QueryFailed; },
         "Cannot read product version"},
        {"no version column", [&] { WriteIni(); database_.read = DV_VersionRead::NoColumn; },
         "Your database is not current, contact Quorv for assistance."},
        {"no settings row", [&] { WriteIni(); database_.read = DV_VersionRead::NoRow; },
         "Cannot read product version"},
        {"program version unknown", [&] { WriteIni(); services_.programVersion.clear(); },
         "Cannot read product version"},
        {"major version differs", [&] { WriteIni(); database_.version = "15.9"; },
         "Your database is not current, contact Quorv for assistance."},
        {"version without a point", [&] { WriteIni(); database_.version = "163"; },
         "Cannot read product version"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove(folder_.File("dervapp.ini"));
        search_.firstArgument.reset();
        services_.programFolder = shelltest::DoubleFolder("full");
        services_.programVersion = "16.3";
        database_ = {};
        windows_ = {};
        boxes_.Clear();
        c.arrange();
        bool splashUpAtBox = false; // the splash is gone before the error box shows
        platform::BoxHandler scripted;
        scripted = platform::SetMessageBoxHandler([&](const platform::BoxRequest& box) {
            splashUpAtBox = std::count(windows_.events.begin(), windows_.events.end(), "splash") >
                            std::count(windows_.events.begin(), windows_.events.end(), "close splash");
            return scripted(box);
        });
        EXPECT_EQ(Run(), -1);
        platform::SetMessageBoxHandler(scripted);
        EXPECT_FALSE(splashUpAtBox);
        EXPECT_EQ(ErrorBoxText(), c.text);
        EXPECT_EQ(boxes_.Shown().size(), 1u);
        EXPECT_EQ(std::count(windows_.events.begin(), windows_.events.end(), "loop"), 0);

        // Whatever was shown of the splash is gone again.
        EXPECT_EQ(std::count(windows_.events.begin(), windows_.events.end(), "splash"),
                  std::count(windows_.events.begin(), windows_.events.end(), "close splash"));
    }
}

TEST_F(DV_ApplicationTest, MinorVersionMismatchAsksWhetherToGoOn)
{
    WriteIni();
    database_.version = "16.1";
    boxes_.Answer(BoxAnswer::Yes);
    EXPECT_EQ(Run(), 0);
    ASSERT_EQ(boxes_.Shown().size(), 1u);
    EXPECT_EQ(boxes_.Shown()[0].title, "The Database Version Mismatch");
    EXPECT_EQ(boxes_.Shown()[0].buttons, platform::BoxButtons::YesNo);
    EXPECT_EQ(boxes_.Shown()[0].icon, platform::BoxIcon::Question);

    boxes_.Clear();
    database_ = {};
    database_.version = "16.3.1";
    boxes_.Answer(BoxAnswer::No);
    EXPECT_EQ(Run(), -1);
    EXPECT_EQ(ErrorBoxText(), "Exiting the Dervane program");
    EXPECT_TRUE(database_.closed); // closed on the way out
}

TEST_F(DV_ApplicationTest, RoutingServerIsOpenedTestedAndGivesOneTrip)
{
    WriteIni("[Trakvel]\nPresent=Y\n");
    {
        DV_Application app(search_, services_);
        EXPECT_TRUE(boxes_.Shown().empty());
        EXPECT_EQ(app.RoutingServerId(), 10000);
        EXPECT_EQ(app.GetTKVTrip(), 2); // trip 1 was the test trip
        EXPECT_EQ(app.GetTKVTrip(), 2); // and it stays the one trip
        EXPECT_EQ(shelltest::DoubleLog("full"), "TKVSAbout ProductVersion\n"
                                                "TKVSOpenServer 0 0\n"
                                                "TKVSNewTrip 10000 -> 1\n"
                                                "TKVSDeleteTrip 1\n"
                                                "TKVSNewTrip 10000 -> 2\n");
        shelltest::ResetDouble("full");
    }
    EXPECT_EQ(shelltest::DoubleLog("full"), "TKVSDeleteTrip 2\nTKVSCloseServer 10000\n");
}

TEST_F(DV_ApplicationTest, RoutingProblemsThatOnlyWarn)
{
    WriteIni("[Trakvel]\nPresent=Y\n");
    services_.programFolder = shelltest::DoubleFolder("open_fails");
    {
        DV_Application app(search_, services_);
        EXPECT_EQ(app.RoutingServerId(), 0);
        EXPECT_EQ(app.GetTKVTrip(), 0);
        ASSERT_EQ(boxes_.Shown().size(), 1u);
        EXPECT_EQ(boxes_.Shown()[0].title, "Warning:");
        EXPECT_EQ(boxes_.Shown()[0].text, "Error connecting to TRAKVEL.  You will not be able to use the Run Route "
                                          "button in Trips or the Save & Run button in the Import Wizard");
    }
    EXPECT_EQ(shelltest::DoubleLog("open_fails"), "TKVSAbout ProductVersion\nTKVSOpenServer 0 0\n");

    boxes_.Clear();
    services_.programFolder = shelltest::DoubleFolder("about_fails");
    DV_Application app(search_, services_);
    EXPECT_EQ(app.RoutingServerId(), 10000); // goes on and opens the server
    ASSERT_EQ(boxes_.Shown().size(), 1u);
    EXPECT_EQ(boxes_.Shown()[0].text, "Error getting TRAKVEL version.  As a result, you will not be able to "
                                      "generate TRAKVEL routes manually or through the import wizard");
}

// A library with the twelve essential entry points that lacks TKVSLookup starts up as valid, without a message; the
// server is opened, but without an entry point the program calls no routing trip is made: routing is unavailable.
TEST_F(DV_ApplicationTest, ALibraryWithoutTKVSLookupStartsWithoutRouting)
{
    WriteIni("[Trakvel]\nPresent=Y\n");
    services_.programFolder = shelltest::DoubleFolder("no_lookup");
    DV_Application app(search_, services_);
    ASSERT_NE(app.TKVServer(), nullptr);
    EXPECT_TRUE(app.TKVServer()->IsValid());
    EXPECT_NE(app.RoutingServerId(), 0);
    EXPECT_EQ(app.GetTKVTrip(), 0);
    EXPECT_TRUE(boxes_.Shown().empty());
}

TEST_F(DV_ApplicationTest, RoutingSettingsChooseTheLibrary)
{
    WriteIni("[Trakvel]\nPresent=y\n");
    services_.programFolder = folder_.Path(); // no library here: it must not be looked for
    {
        DV_Application app(search_, services_);
        EXPECT_EQ(app.TKVServer(), nullptr);
        EXPECT_EQ(app.RoutingServerId(), 0);
        EXPECT_EQ(app.GetTKVTrip(), 0);
        EXPECT_TRUE(boxes_.Shown().empty());
    }
    WriteIni("[Trakvel]\nPresent=Y\nVendral=Y\n");
    services_.programFolder = shelltest::DoubleFolder("full");
    DV_Application app(search_, services_);
    ASSERT_NE(app.TKVServer(), nullptr);
    EXPECT_TRUE(app.Settings().useVendralServer);
    std::string version(255, '\0');
    version.resize(std::size_t(app.TKVServer()->TKVSAbout("ProductVersion", version.data(), 255)));
    EXPECT_EQ(version, "full-TKVWSRV");
}

TEST_F(DV_ApplicationTest, VersionFailureReleasesTheRoutingServer)
{
    WriteIni("[Trakvel]\nPresent=Y\n");
    database_.version = "15.9";
    DV_Application app(search_, services_);
    shelltest::ResetDouble("full");
    EXPECT_THROW(app.SetUpMainWindow(), DV_StartupFailure);
    EXPECT_EQ(shelltest::DoubleLog("full"), "TKVSDeleteTrip 2\nTKVSCloseServer 10000\n");
    EXPECT_EQ(app.TKVServer(), nullptr);
    EXPECT_TRUE(database_.closed);
}

TEST_F(DV_ApplicationTest, SplashStaysAtLeastFourSeconds)
{
    WriteIni();
    {
        DV_Application app(search_, services_);
        windows_.now += 1500ms; // a fast start-up
        app.SetUpMainWindow();
        EXPECT_EQ(windows_.waited, 2500ms);
        EXPECT_EQ(windows_.events.back(), "close splash");
    }
    windows_ = {};
    DV_Application app(search_, services_);
    windows_.now += 5s; // a slow one waits no more
    app.SetUpMainWindow();
    EXPECT_EQ(windows_.waited, 0ms);
}

TEST_F(DV_ApplicationTest, CloseWritesTheUsersSettingsBack)
{
    const auto path = WriteIni("; the user's own note\n[ManualMPG]\nLower=1,234.5\n");
    DV_Application app(search_, services_);
    app.Settings().checkContiguousStates = false; // as menu command "Check for contiguous states" does
    app.Settings().manualMPG.useManual = true;

    windows_.windowCanClose = false; // a child window refuses: nothing is written
    EXPECT_FALSE(app.CanClose());
    EXPECT_EQ(DV_IniFile::Load(path).Get("States", "checkStates"), std::nullopt);

    windows_.windowCanClose = true;
    EXPECT_TRUE(app.CanClose());
    const auto ini = DV_IniFile::Load(path);
    EXPECT_EQ(ini.Get("States", "checkStates"), "N");
    EXPECT_EQ(ini.Get("ManualMPG", "useManual"), "Y");
    EXPECT_EQ(ini.Get("ManualMPG", "Lower"), "1234.5000");
    EXPECT_EQ(ini.Get("ManualMPG", "Upper"), "0.0000");
    EXPECT_NE(shelltest::ReadFile(path).find("; the user's own note\n"), std::string::npos);
}

TEST_F(DV_ApplicationTest, CloseIsRefusedWhileTheSettingsFileIsReadOnly)
{
    const auto path = WriteIni();
    DV_Application app(search_, services_);
    ::chmod(path.c_str(), 0444);
    for (int attempt = 0; attempt < 2; ++attempt) { // refused each time, and each time the user is told why
        boxes_.Clear();
        EXPECT_FALSE(app.CanClose());
        ASSERT_EQ(boxes_.Shown().size(), 1u);
        EXPECT_EQ(boxes_.Shown()[0].title, "Error:  ");
        EXPECT_NE(boxes_.Shown()[0].text.find(path), std::string::npos);
    }
    ::chmod(path.c_str(), 0644);
    EXPECT_TRUE(app.CanClose());
}

TEST_F(DV_ApplicationTest, OneApplicationObjectReachableByAll)
{
    WriteIni();
    EXPECT_EQ(DV_Application::Instance(), nullptr);
    {
        DV_Application app(search_, services_);
        EXPECT_EQ(DV_Application::Instance(), &app);
        EXPECT_FALSE(app.CheckActiveUnits());
        database_.activeUnit = true;
        EXPECT_FALSE(app.HasActiveUnits()); // the kept answer until checked again
        EXPECT_TRUE(app.CheckActiveUnits());
        EXPECT_TRUE(app.HasActiveUnits());
    }
    EXPECT_EQ(DV_Application::Instance(), nullptr);
    // A start-up that fails leaves no application object behind.
    std::filesystem::remove(folder_.File("dervapp.ini"));
    EXPECT_THROW(DV_Application(search_, services_), DV_StartupFailure);
    EXPECT_EQ(DV_Application::Instance(), nullptr);
}

} // namespace
