// Menu 15000 of the main window, its accelerators, its tool bar and the command hints.
#include "shell/DV_MainMenu.h"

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
                             Popup("&Backup", {Item("&Default Databases...", cm::kBackupDatabases),
                                               Item("&Zip...", cm::kBackupZip),
                                               Item("&Any File...", cm::kBackupAnyFile)}),
                             Item("Check for &contiguous states", cm::kContiguousStates)}),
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
    return std::nullopt;
}
