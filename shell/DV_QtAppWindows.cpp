// The program's windows for start-up.
#include "shell/DV_QtAppWindows.h"

#include <QApplication>

#include "platform/window/Application.h"
#include "shell/DV_AppCommands.h"
#include "shell/DV_MainWindow.h"
#include "shell/DV_SplashWin.h"

DV_QtAppWindows::DV_QtAppWindows(std::string version) : version_(std::move(version)) {}

DV_QtAppWindows::~DV_QtAppWindows()
{
    commands_.reset();
    platform::Application::SetMainWindow(nullptr);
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
    commands_.reset();
    mainWindow_ = std::make_unique<DV_MainWindow>();
    commands_ = std::make_unique<DV_AppCommands>(app, *mainWindow_, version_);
    platform::Application::SetMainWindow(mainWindow_.get());
    mainWindow_->RefreshToolBar();
    mainWindow_->show();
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

void DV_QtAppWindows::ActivateMainWindow()
{
    if (mainWindow_) {
        mainWindow_->Activate();
    }
}
