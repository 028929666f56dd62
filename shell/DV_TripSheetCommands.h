// The trip sheets' entry into the main window: Edit > Trip Sheets (open the trip sheet, or bring the open one to
// the top; refused while no unit is active) and the "&Trip" menu shown between Tools and Window while a trip sheet
// is the active child, with the trip sheets' tool bars following their commands' enablers.
#pragma once

#include "shell/DV_CommandModule.h"

// The error shown by Edit > Trip Sheets while no unit is active (a string-table entry).
inline constexpr int kNoActiveUnitText = 16001;

DV_CommandModule DV_TripSheetCommands();
