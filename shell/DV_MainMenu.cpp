// Menu 15000 of the main window, its accelerators, its tool bar and the command hints.
#include "shell/DV_MainMenu.h"

#include <map>

#include "platform/window/MenuResources.h"
#include "resources/StringTable.h"

namespace {

using platform::MenuItem;

MenuItem Item(const char* text, int command)
{
    return MenuItem{text, command, {}, {}};
}

MenuItem Popup(const char* text, std::vector<MenuItem> items)
{
    return MenuItem{text, 0, {}, std::move(items)};
}

MenuItem Separator()
{
    return MenuItem{};
}

// Hints of the commands that the string table does not hold: status-bar part, newline, balloon part.
const std::map<int, const char*>& OwnHints()
{
    static const std::map<int, const char*> hints{
        {cm::kOpen, "Open a saved tax form\nOpen"},
        {cm::kClose, "Close the active window\nClose"},
        {cm::kCloseAll, "Close all open windows\nClose all"},
        {cm::kSave, "Save the active tax form\nSave"},
        {cm::kPrint, "Print the active tax form, report or trip sheet\nPrint"},
        {cm::kPrintButton, "Print the active tax form, report or trip sheet\nPrint"},
        {cm::kPrintAllForms, "Print every open tax form\nPrint all tax forms"},
        {cm::kPrintAllReports, "Print every open report\nPrint all reports"},
        {cm::kPrintSetup, "Choose the printer and its settings\nPrint setup"},
        {cm::kExit, "Save the settings and end the program\nExit"},
        {cm::kEquipment, "Add and change units (trucks)\nEquipment information"},
        {cm::kTrailers, "Add and change trailers\nTrailer information"},
        {cm::kFleets, "Add and change fleets and sub-fleets\nFleet information"},
        {cm::kCompany, "Change the company's name, address and account numbers\nCompany information"},
        {cm::kPreparer, "Change who prepares and signs the returns\nPreparer information"},
        {cm::kJurisdictions, "Change the states and provinces you report to\nJurisdiction information"},
        {cm::kManualMPG, "Use a fixed miles-per-gallon figure or bounds on it\nManual MPG"},
        {cm::kToolBar, "Show or hide the tool bar\nTool bar"},
        {cm::kStatusBar, "Show or hide the status bar\nStatus bar"},
        {cm::kBalloonHelp, "Show or hide the balloon hints of the tool bar\nBalloon help"},
        {cm::kTaxRates, "View the fuel-tax rates of each quarter\nTax rates"},
        {cm::kTaxPeriods, "View the tax periods\nTax periods"},
        {cm::kTaxForms, "Generate the quarter's base data and open the tax forms\nTax forms"},
        {cm::kReports, "Generate, view and print data reports\nReports"},
        {cm::kImport, "Import trips, fuel purchases, units and more from text files\nImport data"},
        {cm::kSystemSettings, "Change the settings kept in the database\nSystem settings"},
        {cm::kDbMaintenance, "Validate, rebuild and archive the database\nDatabase maintenance"},
        {cm::kBackupDatabases, "Back up the databases into their zip archives\nBack up databases"},
        {cm::kBackupZip, "Back up the databases into a zip archive you name\nBack up to zip"},
        {cm::kBackupAnyFile, "Back up any file into a zip archive\nBack up a file"},
        {cm::kContiguousStates, "Check that the legs of a trip pass through neighbouring states\nContiguous states"},
        {cm::kCascade, "Arrange the windows overlapping\nCascade"},
        {cm::kTileVertically, "Arrange the windows side by side\nTile vertically"},
        {cm::kTileHorizontally, "Arrange the windows one above the other\nTile horizontally"},
        {cm::kHelpContents, "Show the contents of help\nHelp contents"},
        {cm::kHelpUsing, "How to use help\nUsing help"},
        {cm::kHelpSearch, "Search help by keyword\nSearch help"},
        {cm::kAbout, "Show the program's version\nAbout"},
    };
    return hints;
}

} // namespace

void DV_RegisterMainMenu()
{
    platform::RegisterMenu(
        cm::kMainMenu,
        {
            Popup("&File", {Item("&Open...\tCtrl+O", cm::kOpen), Item("&Close", cm::kClose),
                            Item("Close &All", cm::kCloseAll), Item("&Save\tCtrl+S", cm::kSave), Separator(),
                            Item("&Print...\tCtrl+P", cm::kPrint),
                            Popup("Print A&ll", {Item("Tax &Forms", cm::kPrintAllForms),
                                                 Item("&Reports", cm::kPrintAllReports)}),
                            Item("Print Se&tup", cm::kPrintSetup), Separator(), Item("E&xit...", cm::kExit)}),
            Popup("&Edit", {Item("&Trip Sheets...", cm::kTripSheets), Item("&Equipment Information...", cm::kEquipment),
                            Item("T&railer Information...", cm::kTrailers),
                            Item("&Fleet Information...", cm::kFleets),
                            Item("&Company Information...", cm::kCompany),
                            Item("&Preparer Information...", cm::kPreparer),
                            Item("&Jurisdiction Information...", cm::kJurisdictions),
                            Item("&Manual MPG...", cm::kManualMPG)}),
            Popup("&View", {Item("&Tool Bar", cm::kToolBar), Item("&Status Bar", cm::kStatusBar),
                            Item("&Balloon Help", cm::kBalloonHelp), Separator(), Item("Tax &Rates", cm::kTaxRates),
                            Item("Tax &Periods", cm::kTaxPeriods)}),
            Popup("&Generate", {Item("&Tax Forms...", cm::kTaxForms), Item("&Reports...", cm::kReports)}),
            Popup("&Tools", {Item("&Import Data...", cm::kImport), Item("&System Settings...", cm::kSystemSettings),
                             Item("&Database Maintenance...", cm::kDbMaintenance),
                             Popup("Backup", {Item("Default Databases...", cm::kBackupDatabases),
                                              Item("Zip...", cm::kBackupZip),
                                              Item("Any File...", cm::kBackupAnyFile)}),
                             Item("Check for contiguous states", cm::kContiguousStates)}),
            Popup("&Window", {Item("&Cascade", cm::kCascade), Item("Tile &Vertically", cm::kTileVertically),
                              Item("Tile &Horizontally", cm::kTileHorizontally)}),
            Popup("&Help", {Item("&Contents\tF1", cm::kHelpContents), Item("&Using help", cm::kHelpUsing),
                            Item("&Search", cm::kHelpSearch), Separator(),
                            Item("&About TRAKVEL|Dervane...", cm::kAbout)}),
        });
    platform::RegisterAccelerators(cm::kMainMenu, {{"Ctrl+O", cm::kOpen},
                                                   {"Ctrl+P", cm::kPrintButton},
                                                   {"Ctrl+S", cm::kSave},
                                                   {"F1", cm::kHelpContents}});
}

const std::vector<int>& DV_MainToolBarButtons()
{
    static const std::vector<int> buttons{
        cm::kExit,         0, cm::kOpen,        cm::kClose,   cm::kSave,           cm::kPrintButton, 0,
        cm::kTripSheets,   cm::kEquipment,      cm::kTrailers, cm::kFleets,        cm::kCompany,     cm::kPreparer,
        cm::kJurisdictions, 0, cm::kTaxRates,   cm::kTaxPeriods, 0,                cm::kTaxForms,    cm::kReports,
        0,                 cm::kImport,         cm::kSystemSettings, cm::kDbMaintenance, 0,            cm::kHelpContents};
    return buttons;
}

std::optional<std::string> DV_CommandHint(int command)
{
    if (const auto text = resources::LoadStringText(command)) {
        return std::string(*text);
    }
    const auto& own = OwnHints();
    if (const auto it = own.find(command); it != own.end()) {
        return std::string(it->second);
    }
    return std::nullopt;
}
