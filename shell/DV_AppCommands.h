// The commands of menu 15000 that the application answers: bars, balloons, the contiguous-states check, the
// Window commands, Exit and every help request. Commands of parts not yet present have no entry and stay disabled.
#pragma once

#include <memory>
#include <string>

class DV_Application;
class DV_HelpWindow;
class DV_MainWindow;

class DV_AppCommands {
public:
    // Enters the commands into the main window's command table and makes the window answer the dialogs' help
    // message "dbdlg_HelpMSG". Both objects outlive this one's use.
    DV_AppCommands(DV_Application& app, DV_MainWindow& window, std::string version);
    ~DV_AppCommands();

    // Carries out the help request of a help context (a Help menu command or a dialog's resource id); a context
    // without help, or a missing help book, does nothing.
    void Help(int context);

    // The help window, once a help request has opened it.
    DV_HelpWindow* HelpWindow() const { return helpWindow_.get(); }

private:
    DV_Application& app_;
    DV_MainWindow& window_;
    std::string version_;
    std::unique_ptr<DV_HelpWindow> helpWindow_;
};
