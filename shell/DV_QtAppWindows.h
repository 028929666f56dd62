// The program's windows for start-up: the splash, the main window with the application's commands, the message
// loop, and bringing the main window forward when the program is started again.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "shell/DV_AppServices.h"
#include "shell/DV_CommandModule.h"

class DV_AppCommands;
class DV_MainWindow;
class DV_SplashWin;
class MainWinMDIClient;

class DV_QtAppWindows : public DV_AppWindows {
public:
    explicit DV_QtAppWindows(std::string version);
    ~DV_QtAppWindows() override;

    void ShowSplash() override;
    void CloseSplash() override;
    void BuildMainWindow(DV_Application& app) override;
    void CloseMainWindow() override;
    void Wait(Clock::duration duration) override;
    int RunMessageLoop(const std::function<bool()>& canClose) override;
    // The open children are asked first; then the backup reminder, with today's weekday.
    bool MainWindowCanClose() override;
    void BackupReminder() override;
    // Every trip sheet shows and holds its trip again, as after Tools > Backup (MainWinMDIClient::ShowTripsAgain).
    void CloseRefused() override;

    // Adds a part's commands to every main window built from now on.
    void AddCommandModule(DV_CommandModule module) { modules_.push_back(std::move(module)); }

    // Brings the main window forward, once there is one.
    void ActivateMainWindow();

    DV_MainWindow* MainWindow() const { return mainWindow_.get(); }
    DV_AppCommands* Commands() const { return commands_.get(); }
    MainWinMDIClient* MDIClient() const { return mdiClient_.get(); }

private:
    std::string version_;
    std::unique_ptr<DV_SplashWin> splash_;
    std::unique_ptr<DV_MainWindow> mainWindow_;
    std::unique_ptr<MainWinMDIClient> mdiClient_;
    std::unique_ptr<DV_AppCommands> commands_;
    std::vector<DV_CommandModule> modules_;
    // What the modules keep for the current main window; dropped before the window.
    std::vector<std::shared_ptr<void>> moduleState_;
};
