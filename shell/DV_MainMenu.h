// Menu 15000 of the main window, its accelerator table and its tool bar, with the hint of every command.
#pragma once

#include <optional>
#include <string>
#include <vector>

// Command ids of the main menu.
namespace cm {
inline constexpr int kTripSheets = 15001, kEquipment = 15003, kTrailers = 3, kFleets = 15004, kCompany = 15009,
                     kPreparer = 15010, kJurisdictions = 15011, kManualMPG = 15025;
inline constexpr int kToolBar = 15016, kStatusBar = 15015, kBalloonHelp = 15017, kTaxRates = 15012,
                     kTaxPeriods = 15013;
inline constexpr int kTaxForms = 15002, kReports = 15006;
inline constexpr int kImport = 15005, kSystemSettings = 15007, kDbMaintenance = 15008, kBackupDatabases = 15026,
                     kBackupZip = 11843, kBackupAnyFile = 15027, kContiguousStates = 15028;
inline constexpr int kOpen = 24332, kClose = 24339, kCloseAll = 24365, kSave = 24333, kPrint = 24300,
                     kPrintAllForms = 15019, kPrintAllReports = 15020, kPrintSetup = 15024, kExit = 24310,
                     kPrintButton = 24337;
inline constexpr int kCascade = 24361, kTileVertically = 24362, kTileHorizontally = 24363;
inline constexpr int kHelpContents = 24381, kHelpUsing = 24382, kHelpSearch = 24383, kAbout = 24389;
inline constexpr int kMainMenu = 15000, kToolBarId = 32041, kStatusBarId = 32040;
} // namespace cm

// Registers menu 15000 and accelerator table 15000 with the window layer (once per run).
void DV_RegisterMainMenu();

// The main tool bar's buttons in order; 0 stands for a separator.
const std::vector<int>& DV_MainToolBarButtons();

// The hint of a command: the status-bar part, a newline, the balloon part. Nothing for an unknown id.
std::optional<std::string> DV_CommandHint(int command);
