// The main window, headless: menu 15000 with every entry, the bars, the commands the application answers and their
// states, help requests from menus and dialogs, and a whole run of the program from start-up to close.
#include "shell/DV_MainWindow.h"

#include <QDialog>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QTimer>

#include <gtest/gtest.h>

#include "foundation/ui/TipControlBar.h"
#include "foundation/ui/TipStatusBar.h"
#include "platform/os/MessageBox.h"
#include "platform/window/Application.h"
#include "platform/window/ModalScript.h"
#include "platform/window/Notifications.h"
#include "shell/DV_AppCommands.h"
#include "shell/DV_Application.h"
#include "shell/DV_HelpWindow.h"
#include "shell/DV_IniFile.h"
#include "shell/DV_MainMenu.h"
#include "shell/DV_QtAppWindows.h"
#include "shell/testing/ShellTestSupport.h"

namespace {

// The entries of a menu as "text" lines, pop-ups indented, separators as "-".
void Describe(const QMenu& menu, const QString& indent, QStringList& out)
{
    for (QAction* action : menu.actions()) {
        out << indent + (action->isSeparator() ? QStringLiteral("-") : action->text());
        if (action->menu()) {
            Describe(*action->menu(), indent + "  ", out);
        }
    }
}

// The program's windows on a clock that never makes the test wait for the splash.
class QuickWindows : public DV_QtAppWindows {
public:
    QuickWindows() : DV_QtAppWindows("16.3") {}
    void Wait(Clock::duration) override {}
    // What the user does once the message loop runs.
    int RunMessageLoop(const std::function<bool()>& canClose) override
    {
        if (user) {
            QTimer::singleShot(0, user);
        }
        return DV_QtAppWindows::RunMessageLoop(canClose);
    }
    std::function<void()> user;
};

class DV_MainWindowTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { platform::Application::Ensure(); }

    DV_MainWindowTest()
    {
        search_.currentFolder = folder_.Path();
        folder_.Write("dervapp.ini", "[DataBase]\nName=" + folder_.Write("d.db", "") +
                                         "\n[Tax Forms]\nPath=f\n[Trip Sheets]\nPath=s\n");
        services_.database = &database_;
        services_.windows = &windows_;
        services_.programFolder = folder_.Path();
        services_.programVersion = "16.3";
        std::filesystem::create_directories(folder_.File("help"));
        std::filesystem::copy(DV_HELP_DIR, folder_.File("help"), std::filesystem::copy_options::recursive);
    }

    bool Enabled(int command) { return platform::QueryCommand(command, windows_.MainWindow()).enabled; }

    shelltest::TempFolder folder_;
    platform::ScriptedBoxes boxes_;
    shelltest::FakeDatabase database_;
    QuickWindows windows_;
    DV_IniSearch search_;
    DV_AppServices services_;
};

TEST_F(DV_MainWindowTest, MenuHasEveryEntry)
{
    DV_Application app(search_, services_);
    app.SetUpMainWindow();
    DV_MainWindow& window = *windows_.MainWindow();
    EXPECT_EQ(window.windowTitle(), "TRAKVEL|Dervane");
    QStringList menus;
    for (QAction* action : window.menuBar()->actions()) {
        menus << action->text();
        Describe(*action->menu(), "  ", menus);
    }
    EXPECT_EQ(menus.join('\n').toStdString(),
              "&File\n  &Open...\tCtrl+O\n  &Close\n  Close &All\n  &Save\tCtrl+S\n  -\n  &Print...\tCtrl+P\n"
              "  Print A&ll\n    Tax &Forms\n    &Reports\n  Print Se&tup\n  -\n  E&xit...\n"
              "&Edit\n  &Trip Sheets...\n  &Equipment Information...\n  T&railer Information...\n"
              "  &Fleet Information...\n  &Company Information...\n  &Preparer Information...\n"
              "  &Jurisdiction Information...\n  &Manual MPG...\n"
              "&View\n  &Tool Bar\n  &Status Bar\n  &Balloon Help\n  -\n  Tax &Rates\n  Tax &Periods\n"
              "&Generate\n  &Tax Forms...\n  &Reports...\n"
              "&Tools\n  &Import Data...\n  &System Settings...\n  &Database Maintenance...\n  Backup\n"
              "    Default Databases...\n    Zip...\n    Any File...\n  Check for contiguous states\n"
              "&Window\n  &Cascade\n  Tile &Vertically\n  Tile &Horizontally\n"
              "&Help\n  &Contents\tF1\n  &Using help\n  &Search\n  -\n  &About TRAKVEL|Dervane...");
    EXPECT_EQ(window.ToolBar()->objectName(), "32041");
    EXPECT_EQ(window.StatusBar()->objectName(), "32040");
    EXPECT_EQ(window.MDIClient()->objectName(), "MainWinMDIClient");
}

TEST_F(DV_MainWindowTest, CommandsFollowTheirEnablers)
{
    DV_Application app(search_, services_);
    app.SetUpMainWindow();
    DV_MainWindow& window = *windows_.MainWindow();
    for (int command : {cm::kToolBar, cm::kStatusBar, cm::kBalloonHelp, cm::kContiguousStates, cm::kExit,
                        cm::kCascade, cm::kHelpContents, cm::kAbout, 1800}) {
        EXPECT_TRUE(Enabled(command)) << command;
    }
    // The dialogs of the parts that are not there yet have no command entry: disabled.
    for (int command : {cm::kTripSheets, cm::kTaxForms, cm::kReports, cm::kImport, cm::kManualMPG, cm::kOpen}) {
        EXPECT_FALSE(Enabled(command)) << command;
    }

    EXPECT_EQ(platform::QueryCommand(cm::kContiguousStates, &window).checked, true);
    EXPECT_TRUE(platform::RouteCommand(cm::kContiguousStates, &window));
    EXPECT_FALSE(app.Settings().checkContiguousStates);
    EXPECT_EQ(platform::QueryCommand(cm::kContiguousStates, &window).checked, false);

    platform::RouteCommand(cm::kToolBar, &window); // hidden: balloons cannot be switched
    EXPECT_TRUE(window.ToolBar()->isHidden());
    EXPECT_FALSE(Enabled(cm::kBalloonHelp));
    platform::RouteCommand(cm::kToolBar, &window);
    EXPECT_TRUE(Enabled(cm::kBalloonHelp));
    platform::RouteCommand(cm::kBalloonHelp, &window);
    EXPECT_FALSE(window.ToolBar()->balloonEnabled);

    window.RefreshToolBar();
    app.DisableCommands(); // a sheet cell is being edited: nothing runs, not even Exit
    for (int command : {cm::kExit, cm::kToolBar, cm::kContiguousStates, cm::kHelpContents, cm::kCascade}) {
        EXPECT_FALSE(Enabled(command)) << command;
    }
    app.EnableCommands();
    EXPECT_TRUE(Enabled(cm::kExit));
}

TEST_F(DV_MainWindowTest, HelpFromMenusAndDialogs)
{
    DV_Application app(search_, services_);
    app.SetUpMainWindow();
    DV_MainWindow& window = *windows_.MainWindow();
    platform::RouteCommand(cm::kHelpContents, &window);
    ASSERT_NE(windows_.Commands()->HelpWindow(), nullptr);
    EXPECT_TRUE(windows_.Commands()->HelpWindow()->CurrentPage().endsWith("/contents.html"));

    // A dialog's Help button sends its resource id to the main window.
    EXPECT_EQ(platform::SendRegistered(&window, "dbdlg_HelpMSG", 1700, nullptr), 0);
    EXPECT_TRUE(windows_.Commands()->HelpWindow()->CurrentPage().endsWith("/taxreturns.html"));
    platform::SendRegistered(&window, "dbdlg_HelpMSG", 100, nullptr); // no topic: nothing changes
    EXPECT_TRUE(windows_.Commands()->HelpWindow()->CurrentPage().endsWith("/taxreturns.html"));

    platform::ScriptedModals modals;
    modals.OnDialog([](QDialog& about) { about.accept(); });
    platform::RouteCommand(cm::kAbout, &window);
    ASSERT_EQ(modals.Asked().size(), 1u);
    EXPECT_EQ(modals.Asked()[0], "dialog About TRAKVEL|Dervane");
}

TEST_F(DV_MainWindowTest, HelpWithoutHelpBookShowsNothing)
{
    std::filesystem::remove_all(folder_.File("help"));
    DV_Application app(search_, services_);
    app.SetUpMainWindow();
    platform::RouteCommand(cm::kHelpContents, windows_.MainWindow());
    EXPECT_EQ(windows_.Commands()->HelpWindow(), nullptr);
    EXPECT_TRUE(boxes_.Shown().empty());
}

TEST_F(DV_MainWindowTest, WholeRunFromStartUpToClose)
{
    // Once the message loop runs: switch the contiguous-states check off, then close the main window.
    windows_.user = [this] {
        platform::RouteCommand(cm::kContiguousStates, windows_.MainWindow());
        if (const char* dir = std::getenv("DERVANE_GRAB_DIR")) {
            std::filesystem::create_directories(dir);
            windows_.MainWindow()->grab().save(QString::fromUtf8(dir) + "/main-window.png");
        }
        platform::RouteCommand(cm::kExit, windows_.MainWindow());
    };
    EXPECT_EQ(DV_RunProgram(search_, services_, [] { return false; }), 0);
    EXPECT_TRUE(boxes_.Shown().empty());
    EXPECT_TRUE(database_.closed);
    EXPECT_EQ(DV_IniFile::Load(folder_.File("dervapp.ini")).Get("States", "checkStates"), "N");
}

} // namespace
