// The running program as a clerk uses it over a quarter, for the end-to-end tests of a fleet's quarter: the main
// window with every command module of the program on the database a settings file names, and the clerk's hands on
// it (imports through Tools > Import Data..., the base data and close-out through Tax Forms..., the trip sheet's
// cells and File > Save, the conflict reports through Generate > Reports...). Boxes are answered by a script and
// kept, so that what the clerk was told can be checked.
#pragma once

#include "platform/os/MessageBox.h"
#include "shell/DV_AppServices.h"
#include "shell/DV_GeneralDatabase.h"
#include "shell/DV_IniSearch.h"
#include "shell/DV_QtAppWindows.h"
#include "shell/DV_TripSheetBody.h"

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

class DV_Application;
class DV_MainWindow;
class DV_TaxCalcs;
class DV_TripSheetID;
class MainWinMDIClient;
class RPT_Report;
class DV_BaseSS;

namespace quarter {

std::string Env(const char* name);

// A menu entry of the main window, as its menu and entry texts.
struct MenuEntry {
    std::string menu, entry;
};

// The entries of the main window's menus that each open one dialog of their own (the import dialog among them),
// in the menus' order.
const std::vector<MenuEntry>& DialogMenuEntries();

// Types a text into a cell of a sheet pane and presses Enter, as a clerk does; false when the sheet refused it.
bool TypeInto(DV_BaseSS& pane, int row, int col, const std::string& text);

// The settings file of a clerk's working folder: the [DataBase] keys given, the template folders, and the routing
// server beside the program when asked.
void WriteSettings(const std::filesystem::path& folder, const std::string& databaseKeys, bool routing);

// The figures of the IFTA return the program computes from its base data: the fleet's miles and gallons per fuel
// type and the tax of every line, in cents, with the sum.
struct ReturnFigures {
    std::int64_t miles = 0;
    std::int64_t gallons = 0;
    std::int64_t taxCents = 0;
    std::map<std::string, std::int64_t> lineCents; // "NY D" -> cents
    std::map<std::string, std::int64_t> lineMiles;
    std::string Text() const;
};

class Program {
public:
    // Starts the program in the folder (its settings file written by WriteSettings); the database opens and the
    // main window is built. Ok() tells whether it did, Problem() why not.
    explicit Program(const std::filesystem::path& folder);
    ~Program();
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    bool Ok() const { return ok_; }
    const std::string& Problem() const { return problem_; }
    DV_Application& App() { return *app_; }
    DV_MainWindow& Window();
    MainWinMDIClient& Client();
    platform::ScriptedBoxes boxes;
    // The boxes shown, "title: text", one a line.
    std::string BoxTexts() const;

    // The menu entry as the user picks it; false when the menu has no enabled entry of that text.
    bool ChooseMenu(const std::string& menu, const std::string& entry);

    // Tools > Import Data...: the kind, the file, Import, the decision at the progress dialog (save, or save and
    // run), OK at the end; the format of that name when one is given. The final message of the progress dialog
    // ("Process finished. ..."), empty when none.
    std::string Import(const std::filesystem::path& file, int kind, int decision, const std::string& format = {});

    // Tax Forms...: the quarter and year, "Generate base data", Cancel. The computation, or null.
    DV_TaxCalcs* GenerateBaseData(int quarter, int year);
    // Tax Forms...: the quarter and year, "Update Late Data" with the moment typed ("m/d/yyyy h:mm:ss am").
    // The close-out button's text afterwards ("Re-update Late Data" once closed out).
    std::string CloseOut(int quarter, int year, const std::string& moment);
    // Tax Forms...: generates the base data and opens the named jurisdictions' returns ("NY:", "KY:" ...); the
    // titles of the tax-form windows open afterwards.
    std::vector<std::string> OpenReturns(int quarter, int year, const std::vector<std::string>& jurisdictions);

    // Generate > Reports...: the report of that title for the quarter, the whole company. The report of its newest
    // window, or null.
    const RPT_Report* Report(const std::string& title, int quarter, int year);

    // Edit > Trip Sheets when no trip sheet is open; the header pane of the first one.
    DV_TripSheetID* TripSheet();
    // Types into the header's named cell (the trip ID loads that trip); false when the cell refused the entry.
    bool TypeHeader(const char* name, const std::string& text);
    // Types into a leg's cell; the leg row is the leg's sequence. A row past the legs adds a leg.
    bool TypeLeg(int sequence, DV_TripSheetBody::Column column, const std::string& text);
    // File > Save on the trip sheet.
    [[nodiscard]] bool Save();
    // Closes every child window.
    void CloseAll();

private:
    std::filesystem::path folder_;
    DV_GeneralDatabase database_;
    std::unique_ptr<DV_QtAppWindows> windows_;
    DV_AppServices services_;
    DV_IniSearch search_;
    std::unique_ptr<DV_Application> app_;
    bool ok_ = false;
    std::string problem_;
};

// The IFTA return's figures from a base data computation (no months late).
ReturnFigures IftaFigures(const DV_TaxCalcs& calcs);

// Text of every cell of a report row.
std::vector<std::string> ReportCells(const RPT_Report& report, unsigned row);

} // namespace quarter
