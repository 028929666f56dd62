// The commands of menu 15000 that the application answers: bars, balloons, the contiguous-states check, the
// Window commands, Exit, the backups and every help request, and the File commands that the client area answers.
// Commands of parts not yet present have no entry and stay disabled.
#pragma once

#include <memory>
#include <string>

class DV_Application;
class DV_HelpWindow;
class DV_MainWindow;
class MainWinMDIClient;
class DV_Backup;
struct DV_BackupSource;

class DV_AppCommands {
public:
    // Enters the commands into the main window's command table and makes the window answer the dialogs' help
    // message "dbdlg_HelpMSG". Both objects outlive this one's use.
    DV_AppCommands(DV_Application& app, DV_MainWindow& window, MainWinMDIClient& client, std::string version);
    ~DV_AppCommands();

    // Carries out the help request of a help context (a Help menu command or a dialog's resource id); a context
    // without help, or a missing help book, does nothing.
    void Help(int context);

    // Where the backups find the database: the settings' file, or the server's connection settings.
    DV_BackupSource BackupSource() const;

    // The help window, once a help request has opened it.
    DV_HelpWindow* HelpWindow() const { return helpWindow_.get(); }

private:
    // Runs one of the Tools > Backup commands with the client's file dialogs and status pop-up.
    void Backup(void (DV_Backup::*command)());

    DV_Application& app_;
    DV_MainWindow& window_;
    MainWinMDIClient& client_;
    std::string version_;
    std::unique_ptr<DV_HelpWindow> helpWindow_;
};
