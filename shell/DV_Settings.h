// Every value the program takes from its settings file "dervapp.ini", read once at start-up.
#pragma once

#include <optional>
#include <string>

#include "shell/ManualMPGSettings.h"

class DV_IniFile;

// The settings as the application object keeps them. Paths end in '/'.
struct DV_Settings {
    std::string settingsFile;

    // [Importing] Editor: the program that shows text files. Empty (key missing) means the program's own
    // read-only text window.
    std::string editorCommand;

    std::string databaseFile;       // [DataBase] Name
    std::string databaseServerName; // [DataBase] DBServer
    std::string databaseHost;       // [Database] IP
    bool serverMode = false;        // DBServer given
    long messageLevel = 0;          // [DataBase] Message Level
    long engineLogging = 0;         // [DataBase] Logging
    std::string databaseUser = "dba"; // [DataBase] User
    // [DataBase] Password: server mode only (a local database needs none). No password is built in: without the
    // key, libpq's own password file (~/.pgpass, or the file PGPASSFILE names) gives it.
    std::string databasePassword;
    std::string databaseSslMode;     // [DataBase] SSL Mode: server mode's sslmode ("verify-full" ...); empty: libpq's default
    std::string databaseSslRootCert; // [DataBase] SSL Root Cert: the certificates that sign the server's

    std::string taxFormsPath;   // [Tax Forms] Path
    std::string tripSheetsPath; // [Trip Sheets] Path
    // [Tax Forms] Template Password: the password of the sheet and form archives; none keeps the built-in one.
    std::optional<std::string> templatePassword;

    bool routingPresent = false;   // [Trakvel] Present is exactly "Y"
    bool useVendralServer = false; // [Trakvel] Vendral is exactly "Y" (only with Present)

    char defaultCostFormula = 'P'; // [Trakvel] Routing
    char defaultBordersOpen = 'Y'; // [Trakvel] Borders
    char negativeMilesCheck = 'Y'; // [Trip Sheets] Negative

    bool printNoColour = false;        // [Printing] Color
    bool fuelPurchaseRun = false;      // [IMPORT] FPRun
    bool checkContiguousStates = true; // [States] checkStates
    ManualMPGSettings manualMPG;       // [ManualMPG]
    bool pickListEnabled = true;       // [Trakvel] Pick List
    bool signatureWarning = true;      // [Tax Forms] Signature Warning
    bool importWarning = true;         // [IMPORT] Warning
    bool tripSheetsAnyKey = false;     // [Trip Sheets] Any Key
};

// Reads every key of ini in the start-up order. Throws DV_StartupFailure with the start-up text when a required
// key is missing or empty, when [Importing] Editor is present but empty, or when the database file of
// [DataBase] Name does not exist. Every other key falls back to its default silently.
DV_Settings DV_ReadSettings(const DV_IniFile& ini);

// Puts the two values the user can change while the program runs (the contiguous-states check and the manual
// MPG values) into ini, in the order they are written at shutdown.
void DV_WriteBackSettings(const DV_Settings& settings, DV_IniFile& ini);

// A warning for the user when the settings file holds the database password and other users may read it;
// empty otherwise.
std::string DV_SettingsExposureWarning(const DV_Settings& settings);

// A whole number of the settings file, read as atol does: 0 when nothing fits, independent of the user's locale.
long DV_ParseLong(const std::string& text);

// A manual MPG value as the settings file stores it: at least six characters, four decimals ("%6.4lf").
std::string DV_FormatMPG(double value);
