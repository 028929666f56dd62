// The fuel-tax program's application object: start-up in its fixed order, the settings, the routing server and
// its one routing trip, and the shutdown that writes the user's settings back.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "shell/DV_AppServices.h"
#include "shell/DV_IniSearch.h"
#include "shell/DV_ReportFont.h"
#include "shell/DV_Settings.h"

class DV_TaxCalcs;
class DV_TKVServer;
class MainWinMDIClient;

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
    // Closes the splash when it is still shown (a start-up failure closes it before its box shows).
    void CloseSplash();

    // The paper the program's printers start with, from the company's country (at start-up and after the company
    // dialog).
    void ChoosePaper();

    // Asked when the main window is to close: the window's own answer, the backup reminder, then the contiguous
    // states check and the manual MPG values written to the settings file. False (stay open) when the window
    // refuses or the settings file cannot be written.
    bool CanClose();

    // The one application object while it exists (null before and after), as every part of the program reaches it.
    static DV_Application* Instance();

    // Reads whether an active unit exists, keeps the answer and returns it; HasActiveUnits gives the kept answer.
    bool CheckActiveUnits();
    bool HasActiveUnits() const { return activeUnitsFound_; }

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
    // The trip whose route the routing trip holds: whoever calculates the routing trip notes which trip it was
    // (empty for none of the trip sheet's), so that a trip sheet routes again rather than show another's route.
    void NoteRoutedTrip(std::string tripNumber) { routedTrip_ = std::move(tripNumber); }
    const std::string& RoutedTrip() const { return routedTrip_; }

    // While commands are disabled (a sheet cell is being edited) no menu command of the program runs, in the main
    // window or in any child window.
    bool CommandsEnabled() const { return commandsEnabled_; }
    void DisableCommands();
    void EnableCommands();

    // The main window's client area, once the main window is built (null before).
    MainWinMDIClient* GetMDIClient() const { return mdiClient_; }
    void SetMDIClient(MainWinMDIClient* client) { mdiClient_ = client; }

    // The folders of the tax-form templates and of the sheet templates, each ending in '/'.
    const std::string& GetTaxFormsPath() const { return settings_.taxFormsPath; }
    void SetTaxFormsPath(std::string path) { settings_.taxFormsPath = std::move(path); }
    const std::string& GetTripSheetsPath() const { return settings_.tripSheetsPath; }
    void SetTripSheetsPath(std::string path) { settings_.tripSheetsPath = std::move(path); }

    // The current tax computation of the tax forms, or null. The application owns it; the tax-forms dialog stores
    // a new one, and every change of trips or reference data behind it discards it so the forms are made anew.
    // Its figures lie in work tables of the database connection it was made on: once the connection is opened
    // anew (a backup or a switch of the local file, a server that came back) they are gone, and so is the
    // computation.
    DV_TaxCalcs* CurrentTaxCalcs() const { return SharedTaxCalcs().get(); }
    // The current tax computation with shared ownership, for windows that keep using it after it is replaced.
    std::shared_ptr<DV_TaxCalcs> SharedTaxCalcs() const;
    void SetCurrentTaxCalcs(std::shared_ptr<DV_TaxCalcs> calcs);
    void InvalidateTaxCalcs() { currentTaxCalcs_.reset(); }

    // The font the reports are built from: Arial 8 points at start. False (the old font kept) when no font can be
    // made from the description.
    bool SetReportFont(const RPT_LogFont& font);
    const DV_ReportFont& ReportFont() const { return reportFont_; }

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
    std::string routedTrip_;
    bool commandsEnabled_ = true;
    MainWinMDIClient* mdiClient_ = nullptr;
    // made where the type is complete, so it frees itself
    mutable std::shared_ptr<DV_TaxCalcs> currentTaxCalcs_;
    unsigned long taxCalcsConnection_ = 0;  // the connection's generation it was made on
    DV_ReportFont reportFont_;
    bool activeUnitsFound_ = false;
    bool splashShown_ = false;
    DV_AppWindows::Clock::time_point splashSince_{};
};

// The program's entry: unless another instance was brought forward (anotherInstanceActivated answers true),
// builds the application, opens the database, sets up the main window and runs the message loop, then closes
// the database. A start-up failure is shown in the box titled "TRAKVEL|Dervane Error" and gives -1.
int DV_RunProgram(const DV_IniSearch& search, DV_AppServices services,
                  const std::function<bool()>& anotherInstanceActivated);
