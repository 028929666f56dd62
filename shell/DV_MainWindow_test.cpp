// The main window, headless: menu 15000 with every entry, the bars, the commands the application answers and their
// states, help requests from menus and dialogs, and a whole run of the program from start-up to close.
#include "shell/DV_MainWindow.h"

#include <QApplication>
#include <QDialog>
#include <QMessageBox>
#include <QScreen>
#include <QImage>
#include <QPixmap>

#include <set>
#include <QToolTip>
#include <QMouseEvent>
#include <QEnterEvent>
#include <QHelpEvent>
#include <QLabel>
#include <QMdiSubWindow>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QElapsedTimer>
#include <QTimer>

#include <gtest/gtest.h>

#include "foundation/ui/BalloonWindow.h"
#include "foundation/ui/TipControlBar.h"
#include "foundation/ui/TipStatusBar.h"
#include "platform/os/MessageBox.h"
#include "platform/window/Application.h"
#include "platform/window/MenuResources.h"
#include "platform/window/ModalScript.h"
#include "platform/window/Notifications.h"
#include "platform/window/QtMessageBoxes.h"
#include "shell/DV_AppCommands.h"
#include "shell/DV_Application.h"
#include "shell/DV_HelpWindow.h"
#include "shell/DV_IniFile.h"
#include "shell/DV_MainMenu.h"
#include "shell/DV_QtAppWindows.h"
#include "shell/DV_TripSheetLayout.h"
#include "shell/MainWinMDIChild.h"
#include "shell/MainWinMDIClient.h"
#include "foundation/report/RPT_TestReports.h"
#include "foundation/sheet/SheetHelpers.h"
#include "foundation/sheet/SheetTemplates.h"
#include "foundation/ui/DB_DialogCore.h"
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
              "&Tools\n  &Import Data...\n  &System Settings...\n  &Database Maintenance...\n  &Backup\n"
              "    &Default Databases...\n    &Zip...\n    &Any File...\n  Check for &contiguous states\n"
              "&Window\n  &Cascade\n  Tile &Vertically\n  Tile &Horizontally\n"
              "&Help\n  &Contents\tF1\n  &Using help\n  &Search\n  -\n  &About TRAKVEL|Dervane...");
    EXPECT_EQ(window.ToolBar()->objectName(), "32041");
    EXPECT_EQ(window.StatusBar()->objectName(), "32040");
    EXPECT_EQ(window.StatusBar()->Modes(), TipStatusBar::kCapsLock | TipStatusBar::kNumLock |
                                               TipStatusBar::kScrollLock | TipStatusBar::kOvertype);
    EXPECT_EQ(window.MDIClient()->objectName(), "MainWinMDIClient");
}

// Every entry of the menu and its pop-ups has a mnemonic, and no two entries of one menu share one.
void ExpectMnemonics(const QMenu& menu)
{
    std::set<QChar> used;
    for (QAction* action : menu.actions()) {
        if (action->isSeparator()) {
            continue;
        }
        const QString text = action->text().section('\t', 0, 0);
        const auto at = text.indexOf('&');
        ASSERT_TRUE(at >= 0 && at + 1 < text.size()) << text.toStdString();
        EXPECT_TRUE(used.insert(text.at(at + 1).toLower()).second) << "shared mnemonic: " << text.toStdString();
        if (action->menu()) {
            ExpectMnemonics(*action->menu());
        }
    }
}

TEST_F(DV_MainWindowTest, EveryMenuEntryHasItsMnemonicAndEveryButtonItsIcon)
{
    DV_Application app(search_, services_);
    app.SetUpMainWindow();
    DV_MainWindow& window = *windows_.MainWindow();
    QMenu bar;
    for (QAction* top : window.menuBar()->actions()) {
        bar.addAction(top);
    }
    ExpectMnemonics(bar);
    // The trip sheet's own menu, which joins the bar while a trip sheet is active (its "&Trip" shares the letter
    // of "&Tools" there, as the program's menus always had it; Alt+T in the sheet is its Trip IDs).
    tripmenu::RegisterTripMenu();
    QMenu trip;
    ASSERT_TRUE(platform::BuildPopupMenu(tripmenu::kTripMenu, trip));
    ASSERT_EQ(trip.actions().size(), 1);
    ExpectMnemonics(trip);

    std::set<qint64> pictures; // one picture per button, none missing
    for (QAction* action : window.ToolBar()->actions()) {
        if (action->isSeparator()) {
            continue;
        }
        const QPixmap picture = action->icon().pixmap(24, 24);
        ASSERT_FALSE(picture.isNull()) << action->data().toInt();
        EXPECT_EQ(picture.size(), QSize(24, 24));
        EXPECT_TRUE(pictures.insert(picture.cacheKey()).second) << action->data().toInt();
        const QImage image = picture.toImage();
        std::set<QRgb> colours;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                colours.insert(image.pixel(x, y));
            }
        }
        EXPECT_GT(colours.size(), 12u) << action->data().toInt(); // a drawing, not a plate with two letters
    }
    if (const char* dir = std::getenv("DERVANE_GRAB_DIR")) { // every button as it looks when enabled
        std::filesystem::create_directories(dir);
        for (QAction* action : window.ToolBar()->actions()) {
            action->setEnabled(true);
        }
        window.ToolBar()->grab().save(QString::fromUtf8(dir) + "/main-tool-bar.png");
    }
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
    for (int command : {cm::kExit, cm::kToolBar, cm::kContiguousStates, cm::kHelpContents, cm::kCascade,
                        cm::kTileVertically, cm::kTileHorizontally, cm::kCloseAll}) {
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

TEST_F(DV_MainWindowTest, DialogsAndBoxesOpenOverTheMainWindow)
{
    DV_Application app(search_, services_);
    app.SetUpMainWindow();
    DV_MainWindow& window = *windows_.MainWindow();
    const QRect screen = window.screen()->availableGeometry();
    window.setGeometry(screen.left() + 60, screen.top() + 40, screen.width() * 3 / 4, screen.height() * 3 / 4);
    QCoreApplication::processEvents();
    const QPoint centre = window.frameGeometry().center();
    const auto near = [](QPoint a, QPoint b) { return (a - b).manhattanLength() <= 4; };

    platform::ScriptedModals modals;
    QPoint aboutCentre;
    modals.OnDialog([&](QDialog& about) {
        aboutCentre = about.frameGeometry().center();
        about.accept();
    });
    platform::RouteCommand(cm::kAbout, &window);
    EXPECT_TRUE(near(aboutCentre, centre)) << aboutCentre.x() << "," << aboutCentre.y();

    // A real message box, with no window active: it still belongs to the main window.
    QWidget* owner = nullptr;
    QTimer::singleShot(0, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            owner = box->parentWidget();
            box->done(QMessageBox::Ok);
        }
    });
    platform::ShowQtMessageBox({"Warning:", "Test", platform::BoxButtons::Ok, platform::BoxIcon::Warning});
    EXPECT_EQ(owner, &window);

    platform::RouteCommand(cm::kPrintSetup, &window); // page set-up, not the print dialog
    EXPECT_EQ(modals.Asked().back(), "page setup");
}

TEST_F(DV_MainWindowTest, TheMainWindowIsPaintedBeforeTheSplashCloses)
{
    int painted = 0;
    struct PaintCounter : QObject {
        explicit PaintCounter(int& count) : count(count) {}
        bool eventFilter(QObject* watched, QEvent* event) override
        {
            auto* widget = qobject_cast<QWidget*>(watched);
            if (event->type() == QEvent::Paint && widget && widget->window()->objectName() == "DV_MainWindow") {
                ++count;
            }
            return false;
        }
        int& count;
    } counter(painted);
    qApp->installEventFilter(&counter);
    DV_Application app(search_, services_);
    app.SetUpMainWindow(); // the message loop has not run yet
    qApp->removeEventFilter(&counter);
    EXPECT_GT(painted, 0);
}

// The main window's commands and its tool bar's idle refresh (every 250 ms) call into the application: an application
// that ends takes its window with it, so that one set up anew in the same process finds no window
// of the old one refreshing into freed memory while its splash waits.
TEST_F(DV_MainWindowTest, AnApplicationThatEndsTakesItsMainWindowWithIt)
{
    auto first = std::make_unique<DV_Application>(search_, services_);
    first->SetUpMainWindow();
    ASSERT_NE(windows_.MainWindow(), nullptr);
    first.reset();
    EXPECT_EQ(windows_.MainWindow(), nullptr);
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 600) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    }
    DV_Application again(search_, services_);
    again.SetUpMainWindow();
    EXPECT_NE(windows_.MainWindow(), nullptr);
    EXPECT_EQ(platform::Application::MainWindow(), windows_.MainWindow());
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
    EXPECT_TRUE(boxes_.Shown().empty()) << boxes_.Shown()[0].text;
    EXPECT_TRUE(database_.closed);
    EXPECT_EQ(DV_IniFile::Load(folder_.File("dervapp.ini")).Get("States", "checkStates"), "N");
}

TEST_F(DV_MainWindowTest, StartUpFailuresAfterTheMainWindowIsBuiltAreShownWithTheWindowGone)
{
    struct Case {
        DV_VersionRead read;
        std::string databaseVersion;
        std::string text;
    };
    for (const Case& c : {Case{DV_VersionRead::Ok, "15.9", "Your database is not current, contact Quorv for assistance."},
                          Case{DV_VersionRead::NoColumn, "", "Your database is not current, contact Quorv for assistance."},
                          Case{DV_VersionRead::Ok, "16.1", "Exiting the Dervane program"},
                          Case{DV_VersionRead::QueryFailed, "", "Cannot read product version"},
                          Case{DV_VersionRead::Ok, "163", "Cannot read product version"}}) {
        SCOPED_TRACE(c.text + " from " + c.databaseVersion);
        database_.read = c.read;
        database_.version = c.databaseVersion;
        database_.closed = false;
        std::vector<std::string> shown;
        bool windowGone = false;
        // The real error box runs an event loop, in which the main window's idle refresh would ask the
        // application's enablers; do what that refresh does while the box is up.
        auto previous = platform::SetMessageBoxHandler([&](const platform::BoxRequest& box) {
            shown.push_back(box.text);
            if (box.title == "TRAKVEL|Dervane Error") {
                windowGone = windows_.MainWindow() == nullptr;
                if (!windowGone) {
                    windows_.MainWindow()->RefreshToolBar();
                }
                QCoreApplication::processEvents();
            }
            return box.buttons == platform::BoxButtons::YesNo ? platform::BoxAnswer::No : platform::BoxAnswer::Ok;
        });
        EXPECT_EQ(DV_RunProgram(search_, services_, [] { return false; }), -1);
        platform::SetMessageBoxHandler(previous);
        ASSERT_FALSE(shown.empty());
        EXPECT_EQ(shown.back(), c.text);
        EXPECT_TRUE(windowGone);
        EXPECT_TRUE(database_.closed);
    }
}

// The status-bar part and the balloon part of a command's hint.
std::pair<std::string, std::string> HintParts(int command)
{
    const QString hint = QString::fromStdString(DV_CommandHint(command).value_or(""));
    return {hint.section('\n', 0, 0).toStdString(), hint.section('\n', 1).toStdString()};
}

std::string StatusText(const DV_MainWindow& window)
{
    return window.StatusBar()->currentMessage().toStdString();
}

TEST_F(DV_MainWindowTest, MenuHintsReachTheStatusBar)
{
    DV_Application app(search_, services_);
    app.SetUpMainWindow();
    DV_MainWindow& window = *windows_.MainWindow();
    QCoreApplication::processEvents();
    for (QAction* top : window.menuBar()->actions()) {
        QMenu* menu = top->menu();
        window.menuBar()->setActiveAction(top);
        QCoreApplication::processEvents();
        for (QAction* item : menu->actions()) {
            if (item->isSeparator()) {
                continue;
            }
            if (item->isEnabled()) {
                menu->setActiveAction(item);
            } else { // a grayed entry cannot be made active: the pointer moves onto it
                const QPointF at = menu->actionGeometry(item).center();
                QMouseEvent move(QEvent::MouseMove, at, menu->mapToGlobal(at), Qt::NoButton, Qt::NoButton,
                                 Qt::NoModifier);
                QCoreApplication::sendEvent(menu, &move);
            }
            QCoreApplication::processEvents();
            const std::string expected = item->menu() ? std::string() : HintParts(item->data().toInt()).first;
            EXPECT_EQ(StatusText(window), expected) << item->text().toStdString();
        }
        menu->hide();
        QCoreApplication::processEvents();
        EXPECT_EQ(StatusText(window), ""); // the menu closed: the hint goes
    }
}

// Moves the pointer onto the tool bar button of a command and lets its tip come up; answers whether the button is
// enabled and whether a tip of Qt's own showed.
std::pair<bool, bool> HoverToolButton(DV_MainWindow& window, int command)
{
    for (QAction* action : window.ToolBar()->actions()) {
        if (action->data().toInt() == command) {
            QWidget* button = window.ToolBar()->widgetForAction(action);
            QEnterEvent enter(QPointF(2, 2), button->mapToGlobal(QPointF(2, 2)), button->mapToGlobal(QPointF(2, 2)));
            QCoreApplication::sendEvent(button, &enter);
            QMouseEvent move(QEvent::MouseMove, QPointF(3, 3), button->mapToGlobal(QPointF(3, 3)), Qt::NoButton,
                             Qt::NoButton, Qt::NoModifier);
            QCoreApplication::sendEvent(button, &move); // as the pointer moves on over the button
            QToolTip::hideText();
            QHelpEvent tip(QEvent::ToolTip, QPoint(2, 2), button->mapToGlobal(QPoint(2, 2)));
            QCoreApplication::sendEvent(button, &tip);
            QCoreApplication::processEvents();
            const bool tooltipShown = !QToolTip::text().isEmpty();
            return std::pair(button->isEnabled(), tooltipShown);
        }
    }
    ADD_FAILURE() << "no button " << command;
    return std::pair(false, false);
}

TEST_F(DV_MainWindowTest, ToolBarHintsShowOnceAndBalloonHelpOffSilencesThem)
{
    DV_Application app(search_, services_);
    app.SetUpMainWindow();
    DV_MainWindow& window = *windows_.MainWindow();
    window.RefreshToolBar();
    QCoreApplication::processEvents();
    const auto hover = [&](int command) { return HoverToolButton(window, command); };
    for (int command : {cm::kExit, cm::kHelpContents, cm::kTripSheets}) { // enabled, enabled, disabled
        SCOPED_TRACE(command);
        const auto [enabled, tooltipShown] = hover(command);
        EXPECT_EQ(enabled, command != cm::kTripSheets);
        EXPECT_EQ(StatusText(window), HintParts(command).first);
        ASSERT_NE(BalloonWindow::Shared(), nullptr);
        EXPECT_EQ(BalloonWindow::Shared()->Text(), HintParts(command).second);
        EXPECT_FALSE(tooltipShown); // the balloon only, no second tip of Qt's own
    }
    platform::RouteCommand(cm::kBalloonHelp, &window); // off
    hover(cm::kExit);
    EXPECT_EQ(StatusText(window), HintParts(cm::kExit).first); // the status bar keeps its hint
    EXPECT_TRUE(BalloonWindow::Shared()->Text().empty());
    EXPECT_FALSE(BalloonWindow::Shared()->isVisible());
}

// The hints of the equipment and fleet commands read as the program words them: the status-bar part when the
// pointer rests on the menu entry or the tool bar button, the balloon part over the button.
TEST_F(DV_MainWindowTest, EquipmentAndFleetHintsReadAsWorded)
{
    DV_Application app(search_, services_);
    app.SetUpMainWindow();
    DV_MainWindow& window = *windows_.MainWindow();
    window.RefreshToolBar();
    QCoreApplication::processEvents();
    struct Case {
        int command;
        const char* entry;
        const char* status;
        const char* balloon;
    } cases[] = {
        {cm::kEquipment, "&Equipment Information...", "Add new vehicles and modify existing equipment profiles",
         "Edit equipment list"},
        {cm::kFleets, "&Fleet Information...", "Update vehicle fleet information", "Edit fleet information"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entry);
        HoverToolButton(window, c.command);
        EXPECT_EQ(StatusText(window), c.status);
        ASSERT_NE(BalloonWindow::Shared(), nullptr);
        EXPECT_EQ(BalloonWindow::Shared()->Text(), c.balloon);

        QAction* edit = nullptr;
        for (QAction* top : window.menuBar()->actions()) {
            if (top->text() == "&Edit") {
                edit = top;
            }
        }
        ASSERT_NE(edit, nullptr);
        QMenu* menu = edit->menu();
        window.menuBar()->setActiveAction(edit);
        QCoreApplication::processEvents();
        QAction* item = nullptr;
        for (QAction* each : menu->actions()) {
            if (each->text() == c.entry) {
                item = each;
            }
        }
        ASSERT_NE(item, nullptr);
        // Enabled or grayed (no unit yet), the pointer on the entry shows its hint (not the one the button left).
        window.StatusBar()->clearMessage();
        ASSERT_EQ(StatusText(window), "");
        const QPointF at = menu->actionGeometry(item).center();
        QMouseEvent move(QEvent::MouseMove, at, menu->mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(menu, &move);
        QCoreApplication::processEvents();
        EXPECT_EQ(StatusText(window), c.status);
        menu->hide();
        QCoreApplication::processEvents();
    }
}

TEST_F(DV_MainWindowTest, FileAndBackupCommandsFollowTheClientAndTheProgramWideSwitch)
{
    DV_Application app(search_, services_);
    app.SetUpMainWindow();
    MainWinMDIClient* client = app.GetMDIClient();
    ASSERT_NE(client, nullptr);
    EXPECT_EQ(client->Area(), windows_.MainWindow()->MDIClient());
    // Nothing open: only what needs no child; Open and Print All Tax Forms wait for the tax-form windows.
    for (int command : {cm::kCloseAll, cm::kPrintSetup, cm::kBackupDatabases, cm::kBackupZip, cm::kBackupAnyFile}) {
        EXPECT_TRUE(Enabled(command)) << command;
    }
    for (int command : {cm::kOpen, cm::kClose, cm::kSave, cm::kPrint, cm::kPrintButton, cm::kPrintAllForms,
                        cm::kPrintAllReports}) {
        EXPECT_FALSE(Enabled(command)) << command;
    }

    auto styles = rpt_test::MakeStyles();
    std::vector<std::unique_ptr<RPT_RptWFtrs>> parts;
    parts.push_back(rpt_test::MakeReport(*styles, 1, 3));
    client->OpenReportWindows(std::move(parts), "Fuel");
    for (int command : {cm::kClose, cm::kSave, cm::kPrint, cm::kPrintButton, cm::kPrintAllReports}) {
        EXPECT_TRUE(Enabled(command)) << command;
    }
    app.DisableCommands(); // the switch reaches the client and its children
    EXPECT_FALSE(client->CommandsEnabled());
    EXPECT_FALSE(client->Children().front()->CommandsEnabled());
    for (int command : {cm::kClose, cm::kSave, cm::kCloseAll, cm::kBackupZip}) {
        EXPECT_FALSE(Enabled(command)) << command;
    }
    app.EnableCommands();
    EXPECT_TRUE(client->Children().front()->CommandsEnabled());

    platform::RouteCommand(cm::kClose, windows_.MainWindow());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(client->Children().empty());
    EXPECT_FALSE(Enabled(cm::kSave));
}

// A child that may hold unsaved work: it answers CanClose as the test says.
class AskedChild : public MainWinMDIChild {
public:
    AskedChild(QMdiArea* area, const std::string& title) : MainWinMDIChild(area, title, new QLabel("child")) {}
    bool CanClose() override
    {
        ++asked;
        return agrees;
    }
    bool agrees = true;
    int asked = 0;
};

TEST_F(DV_MainWindowTest, CloseAllClosesEveryChildOrNone)
{
    DV_Application app(search_, services_);
    app.SetUpMainWindow();
    DV_MainWindow& window = *windows_.MainWindow();
    MainWinMDIClient& client = *app.GetMDIClient();
    std::vector<AskedChild*> children;
    for (const char* title : {"one", "two", "three"}) {
        children.push_back(new AskedChild(window.MDIClient(), title));
        children.back()->CreateOrRaise();
    }
    children[1]->agrees = false;
    const auto settle = [] { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); };

    platform::RouteCommand(cm::kCloseAll, &window);
    settle();
    EXPECT_EQ(client.Children().size(), 3u); // one refused: none closed
    EXPECT_EQ(children[1]->asked, 1);

    window.MDIClient()->setActiveSubWindow(children[1]);
    platform::RouteCommand(cm::kClose, &window); // File > Close asks too
    settle();
    EXPECT_EQ(client.Children().size(), 3u);

    children[1]->agrees = true;
    platform::RouteCommand(cm::kCloseAll, &window);
    settle();
    EXPECT_TRUE(client.Children().empty());
}

TEST_F(DV_MainWindowTest, TileVerticallyPutsChildrenSideBySideAndHorizontallyStacksThem)
{
    DV_Application app(search_, services_);
    app.SetUpMainWindow();
    DV_MainWindow& window = *windows_.MainWindow();
    for (const char* title : {"one", "two", "three"}) {
        (new AskedChild(window.MDIClient(), title))->CreateOrRaise();
    }
    const QRect space = window.MDIClient()->viewport()->rect();
    const auto geometries = [&] {
        std::vector<QRect> out;
        for (QMdiSubWindow* sub : window.MDIClient()->subWindowList(QMdiArea::CreationOrder)) {
            out.push_back(sub->geometry());
        }
        std::sort(out.begin(), out.end(), [](const QRect& a, const QRect& b) {
            return std::pair(a.x(), a.y()) < std::pair(b.x(), b.y());
        });
        return out;
    };

    platform::RouteCommand(cm::kTileVertically, &window);
    auto tiles = geometries();
    ASSERT_EQ(tiles.size(), 3u);
    int width = 0;
    for (const QRect& tile : tiles) {
        EXPECT_EQ(tile.top(), 0);
        EXPECT_EQ(tile.height(), space.height());
        width += tile.width();
    }
    EXPECT_EQ(width, space.width());
    EXPECT_EQ(tiles[1].left(), tiles[0].right() + 1); // side by side, no overlap

    platform::RouteCommand(cm::kTileHorizontally, &window);
    tiles = geometries();
    int height = 0;
    for (const QRect& tile : tiles) {
        EXPECT_EQ(tile.left(), 0);
        EXPECT_EQ(tile.width(), space.width());
        height += tile.height();
    }
    EXPECT_EQ(height, space.height());
    EXPECT_EQ(tiles[1].top(), tiles[0].bottom() + 1); // stacked
}

TEST_F(DV_MainWindowTest, SettingsReachTheSheetsAndTheReportFontIsMadeAtStartUp)
{
    folder_.Write("dervapp.ini", "[DataBase]\nName=" + folder_.File("d.db") +
                                     "\n[Tax Forms]\nPath=f\nTemplate Password=local secret\n[Trip Sheets]\nPath=s\n"
                                     "[Printing]\nColor=n\n");
    {
        DV_Application app(search_, services_);
        EXPECT_TRUE(GetPrintNoColor());
        EXPECT_EQ(TemplatePassword(), "local secret");
        EXPECT_EQ(app.GetTaxFormsPath(), "f/");
        EXPECT_EQ(app.GetTripSheetsPath(), "s/");

        EXPECT_EQ(app.ReportFont().LogFont(), DV_InitialReportFont()); // Arial, 8 points
        ASSERT_TRUE(app.ReportFont().Font());
        EXPECT_EQ(app.ReportFont().Font()->family(), "Arial");
        EXPECT_GT(app.ReportFont().DeviceHeight(), 0);
        RPT_LogFont bold = DV_InitialReportFont();
        bold.weight = 700;
        bold.height = 16;
        EXPECT_TRUE(app.SetReportFont(bold));
        EXPECT_EQ(app.ReportFont().LogFont().height, 16);
        EXPECT_TRUE(app.ReportFont().Font()->bold());
    }
    folder_.Write("dervapp.ini", "[DataBase]\nName=" + folder_.File("d.db") + "\n[Tax Forms]\nPath=f\n"
                                     "[Trip Sheets]\nPath=s\n");
    DV_Application app(search_, services_);
    EXPECT_FALSE(GetPrintNoColor());
    EXPECT_EQ(TemplatePassword(), DefaultTemplatePassword());
}

// A data-entry dialog's side as far as the tax computation is concerned.
class ClosingDialog : public DB_DialogCore {
public:
    ClosingDialog() : DB_DialogCore(1300) {}
    bool IsModified() override { return modified; }
    platform::Dialog& DialogWindow() override { throw std::logic_error("no window in this test"); }
    bool modified = false;
};

TEST_F(DV_MainWindowTest, ADialogClosingWithChangedDataDiscardsTheTaxComputation)
{
    DV_Application app(search_, services_);
    int freed = 0;
    static int computation; // stands for a computation of the tax forms; only its address is used
    app.SetCurrentTaxCalcs(
        std::shared_ptr<DV_TaxCalcs>(reinterpret_cast<DV_TaxCalcs*>(&computation), [&freed](DV_TaxCalcs*) { ++freed; }));
    ClosingDialog dialog;
    dialog.InvalidateTaxCalcs(); // nothing changed: the computation stays
    EXPECT_NE(app.CurrentTaxCalcs(), nullptr);
    dialog.modified = true;
    dialog.InvalidateTaxCalcs();
    EXPECT_EQ(app.CurrentTaxCalcs(), nullptr);
    EXPECT_EQ(freed, 1);
    dialog.InvalidateTaxCalcs(); // nothing left to discard
    EXPECT_EQ(freed, 1);
}

} // namespace

namespace {

TEST(DV_ReportFontTest, PointsBecomePixelsRoundedHalfAwayFromZero)
{
    platform::Application::Ensure(); // fonts need the window system
    struct Case {
        int points, dpi, pixels;
    };
    for (const Case c : {Case{8, 96, 11}, Case{9, 96, 12}, Case{8, 72, 8}, Case{3, 84, 4}, Case{-3, 84, -4},
                         Case{1, 36, 1}, Case{0, 96, 0}, Case{-8, 96, -11}}) {
        EXPECT_EQ(DV_ReportFont::PointsToDevice(c.points, c.dpi), c.pixels) << c.points << "pt at " << c.dpi;
    }
    DV_ReportFont font;
    RPT_LogFont wanted = DV_InitialReportFont();
    wanted.height = 10;
    ASSERT_TRUE(font.Set(wanted, 96, 120));
    EXPECT_EQ(font.DeviceHeight(), 17); // the height follows the vertical resolution
    EXPECT_EQ(font.Font()->pixelSize(), 17);
    const RPT_LogFont other = DV_InitialReportFont();
    EXPECT_FALSE(font.Set(other, 0, 96)); // no resolution: the old font stays
    EXPECT_EQ(font.LogFont().height, 10);
    EXPECT_EQ(font.DeviceHeight(), 17);
}

} // namespace
