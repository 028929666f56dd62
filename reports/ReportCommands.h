// The main window's report commands: "&Reports..." (menu and tool bar) shows "readme.txt" of the working folder
// when there is one and waits until it is closed, then opens the report selection sheet modally over the main
// window; the report font, which every report is built in, can be changed for all reports at once.
#pragma once

#include "shell/DV_CommandModule.h"

struct RPT_LogFont;

// The command module that the program's main registers with the application windows.
DV_CommandModule ReportCommandModule();

// Makes the font the reports' font: the application keeps it, the shared report styles take its face and size,
// and every open report window shows its report again. False (nothing changed) when no font can be made from it.
bool ApplyReportFont(DV_Application& app, const RPT_LogFont& font);

// Generates the archive history (ARC) and opens its windows in the main window, as database maintenance asks for
// it; false when nothing was shown.
bool OpenArchiveHistory();
