// The program's windows for start-up.
#include "shell/DV_QtAppWindows.h"
#include "shell/DV_Pictures.h"

#include <QApplication>
#include <QDate>

#include <algorithm>
#include <thread>

#include "foundation/db/DB_General.h"
#include "platform/window/Application.h"
#include "shell/DV_AppCommands.h"
#include "shell/DV_Application.h"
#include "shell/DV_Backup.h"
#include "shell/DV_MainWindow.h"
#include "shell/DV_SplashWin.h"
#include "shell/MainWinMDIClient.h"

DV_QtAppWindows::DV_QtAppWindows(std::string version) : version_(std::move(version)) {}

DV_QtAppWindows::~DV_QtAppWindows()
{
    CloseMainWindow();
}

void DV_QtAppWindows::CloseMainWindow()
{
    moduleState_.clear();
    commands_.reset();
    if (auto* app = DV_Application::Instance(); app != nullptr && mdiClient_ && app->GetMDIClient() == mdiClient_.get()) {
        app->SetMDIClient(nullptr);
    }
    mdiClient_.reset();
    if (platform::Application::MainWindow() == mainWindow_.get()) {
        platform::Application::SetMainWindow(nullptr);
    }
    mainWindow_.reset();
}

void DV_QtAppWindows::ShowSplash()
{
    splash_ = std::make_unique<DV_SplashWin>(QString::fromStdString(version_));
    splash_->ShowNow();
}

void DV_QtAppWindows::CloseSplash()
{
    splash_.reset();
}

void DV_QtAppWindows::BuildMainWindow(DV_Application& app)
{
    CloseMainWindow();
    mainWindow_ = std::make_unique<DV_MainWindow>();
    mdiClient_ = std::make_unique<MainWinMDIClient>(mainWindow_->MDIClient(), mainWindow_->StatusBar());
    app.SetMDIClient(mdiClient_.get());
    commands_ = std::make_unique<DV_AppCommands>(app, *mainWindow_, *mdiClient_, version_);
    for (const auto& module : modules_) {
        moduleState_.push_back(module(app, *mainWindow_, *mdiClient_));
    }
    platform::Application::SetMainWindow(mainWindow_.get());
    // Every window of the program, the children of the client area among them, shows the program's icon.
    QApplication::setWindowIcon(DV_Pictures::ProgramIcon());
    mainWindow_->setWindowIcon(QApplication::windowIcon());
    mainWindow_->RefreshToolBar();
    mainWindow_->show();
    // Painted now, so that it is no black rectangle while the version is checked and the splash waits; the
    // splash stays in front of it.
    if (splash_) {
        splash_->raise();
    }
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void DV_QtAppWindows::Wait(Clock::duration duration)
{
    // The windows keep painting while the splash's time runs out; the user's input waits for the message loop.
    const auto until = Now() + duration;
    while (Now() < until) {
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        std::this_thread::sleep_for(std::min<Clock::duration>(until - Now(), std::chrono::milliseconds(20)));
    }
}

int DV_QtAppWindows::RunMessageLoop(const std::function<bool()>& canClose)
{
    // The loop ends with the main window, whatever other windows (help, text viewer) are still open.
    QApplication::setQuitOnLastWindowClosed(false);
    mainWindow_->SetCanClose(canClose);
    mainWindow_->SetOnClosed([] { QCoreApplication::exit(0); });
    const int result = platform::Application::Run();
    mainWindow_->SetCanClose({});
    mainWindow_->SetOnClosed({});
    return result;
}

bool DV_QtAppWindows::MainWindowCanClose()
{
    return !mdiClient_ || mdiClient_->CanCloseChildren();
}

void DV_QtAppWindows::BackupReminder()
{
    if (!commands_) {
        return;
    }
    MainWinBackupUi ui(mdiClient_.get());
    DV_Backup backup(ui, commands_->BackupSource());
    backup.Reminder(QDate::currentDate().dayOfWeek()); // 1 Monday .. 7 Sunday
}

void DV_QtAppWindows::CloseRefused()
{
    // The trip sheet's agreement committed its trip and so let go of it, and the reminder's copy of a local database
    // opened the connection anew: the trips are taken up again before another program can change one that a later
    // save would write over. A database that could not be opened again after the copy is opened by that save.
    if (mdiClient_ && gDatabase.IsOpen()) {
        mdiClient_->ShowTripsAgain();
    }
}

void DV_QtAppWindows::ActivateMainWindow()
{
    if (mainWindow_) {
        mainWindow_->Activate();
    }
}
