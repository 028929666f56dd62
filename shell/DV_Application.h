// The fuel-tax program's application object: start-up in its fixed order, the settings, the routing server and
// its one routing trip, and the shutdown that writes the user's settings back.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "shell/DV_AppServices.h"
#include "shell/DV_IniSearch.h"
#include "shell/DV_Settings.h"

class DV_TKVServer;

class DV_Application {
public:
    // Locates and reads the settings file, shows the splash, configures the database connection and, when the
    // settings ask for it, loads and opens the routing server. Throws DV_StartupFailure with the text to show.
    DV_Application(const DV_IniSearch& search, DV_AppServices services);
    // Deletes the routing trip and closes the routing server; the library itself stays loaded.
    ~DV_Application();
    DV_Application(const DV_Application&) = delete;
    DV_Application& operator=(const DV_Application&) = delete;

    // Builds the main window, checks the database's product version against the program's and closes the
    // splash once it has been up for 4 seconds. A version problem releases the routing server, closes the
    // database and throws DV_StartupFailure.
    void SetUpMainWindow();

    // Asked when the main window is to close: the window's own answer, the backup reminder, then the contiguous
    // states check and the manual MPG values written to the settings file. False (stay open) when the window
    // refuses or the settings file cannot be written.
    bool CanClose();

    DV_Settings& Settings() { return settings_; }
    const DV_Settings& Settings() const { return settings_; }

    // The folder of the help book (the program's folder, "help").
    const std::string& HelpFile() const { return helpFile_; }
    const std::string& ImportHistoryFile() const { return importHistoryFile_; }
    const std::string& ImportNoticeFile() const { return importNoticeFile_; }

    // The open routing server's id, 0 when routing is unavailable.
    std::int16_t RoutingServerId() const { return routingServerId_; }
    // The application's one routing trip, created on first use; 0 when routing is unavailable.
    std::int32_t GetTKVTrip();
    // The bound routing server library, null when none is used.
    DV_TKVServer* TKVServer() { return server_.get(); }

    // While commands are disabled (a sheet cell is being edited) no menu command of the program runs.
    bool CommandsEnabled() const { return commandsEnabled_; }
    void DisableCommands() { commandsEnabled_ = false; }
    void EnableCommands() { commandsEnabled_ = true; }

private:
    void BindRoutingServer();
    std::int16_t OpenTKVServer();
    void ReleaseRouting();
    // Releases what start-up holds and throws text as the start-up failure.
    [[noreturn]] void FailVersionCheck(const char* text);
    void CheckProductVersion();

    DV_AppServices services_;
    DV_Settings settings_;
    std::string helpFile_;
    std::string importHistoryFile_;
    std::string importNoticeFile_;
    std::unique_ptr<DV_TKVServer> server_;
    std::int16_t routingServerId_ = 0;
    std::int32_t routingTrip_ = 0;
    bool commandsEnabled_ = true;
    bool splashShown_ = false;
    DV_AppWindows::Clock::time_point splashSince_{};
};

// The program's entry: unless another instance was brought forward (anotherInstanceActivated answers true),
// builds the application, opens the database, sets up the main window and runs the message loop, then closes
// the database. A start-up failure is shown in the box titled "TRAKVEL|Dervane Error" and gives -1.
int DV_RunProgram(const DV_IniSearch& search, DV_AppServices services,
                  const std::function<bool()>& anotherInstanceActivated);
