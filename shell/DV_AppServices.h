// What the application object needs of the database layer and of the window layer, as two small interfaces so
// start-up and shutdown run the same with the real program and with a test's stand-ins.
#pragma once

#include <chrono>
#include <functional>
#include <string>

class DV_Application;
struct DV_Settings;

// The outcome of reading SystemSettings.ProductVersion from the open database.
enum class DV_VersionRead {
    Ok,          // the text was read
    QueryFailed, // the catalogue could not be asked
    NoColumn,    // SystemSettings has no ProductVersion column
    NoRow,       // SystemSettings has no row
};

class DV_AppDatabase {
public:
    virtual ~DV_AppDatabase() = default;
    // Gives the connection its user, password, database file, server settings, message level and engine
    // logging from the settings. Called once, before Open.
    virtual void Configure(const DV_Settings& settings) = 0;
    virtual bool Open() = 0;
    // Why the last Open failed, when the database layer knows more than that it failed (empty otherwise).
    virtual std::string OpenFailure() const { return {}; }
    virtual void Close() = 0;
    // Reads the database's product version into version.
    virtual DV_VersionRead ReadProductVersion(std::string& version) = 0;
    // Whether Units holds a unit whose ActiveUnit is 'Y'.
    virtual bool HasActiveUnit() = 0;
};

class DV_AppWindows {
public:
    using Clock = std::chrono::steady_clock;

    virtual ~DV_AppWindows() = default;
    virtual void ShowSplash() = 0;
    virtual void CloseSplash() = 0;
    // Builds the main window with its menus, tool bar and status bar, with the application's commands, and
    // shows it.
    virtual void BuildMainWindow(DV_Application& app) = 0;
    // Closes and destroys the main window with everything that calls into the application (its commands, its
    // tool bar's refresh); called before the application object goes, and before a start-up failure is shown.
    virtual void CloseMainWindow() {}
    // Runs the message loop until the main window has closed; canClose is asked before it closes.
    virtual int RunMessageLoop(const std::function<bool()>& canClose) = 0;
    // The main window's own answer (open children may refuse) and the backup reminder, asked at close.
    virtual bool MainWindowCanClose() { return true; }
    virtual void BackupReminder() {}
    // The close was refused after the main window's children had agreed to it (the settings could not be
    // written): the windows stay open as they were, each trip sheet holding its trip again (its agreement saved
    // the trip with a commit, and a backup on the way may have opened the connection anew).
    virtual void CloseRefused() {}

    // The clock the splash's minimum time is measured on, and the wait that blocks until it has passed.
    virtual Clock::time_point Now() { return Clock::now(); }
    virtual void Wait(Clock::duration duration);
};

// Everything the application object is given from outside.
struct DV_AppServices {
    DV_AppDatabase* database = nullptr;
    DV_AppWindows* windows = nullptr;
    std::string programFolder;  // where the routing server library and the help pages live
    std::string programVersion; // the program's own product version, empty when unknown
};
