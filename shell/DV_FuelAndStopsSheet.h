// The stops and fuel purchases window of one trip: an MDI child around a DV_StopSheet that keeps its trip sheet
// from taking input while it is open. Close saves the stops, commits and reloads the trip; Cancel discards;
// closing otherwise asks whether to save. A save that fails rolls the whole trip back and says so.
#pragma once

#include "shell/TripSheetMDIChild.h"

#include <QPointer>

#include <string>

class DV_StopSheet;
class DV_TripSheetID;
class DV_TripSheetLayout;
class MainWinMDIClient;

namespace stopmenu {
inline constexpr int kAccelerators = 48; // the accelerator table "IDC_StopSheet", named by text 48
inline constexpr int kClose = 5020, kCancel = 5021, kJurisdictionList = 5007, kInsertStop = 5025,
                     kDeleteStop = 5026, kPickVendor = 1, kNextChoice = 2;
} // namespace stopmenu

class DV_FuelAndStopsSheet : public TripSheetMDIChild {
public:
    DV_FuelAndStopsSheet(QMdiArea* client, MainWinMDIChild* tripSheet, DV_TripSheetID* header,
                         const std::string& title, DV_StopSheet* pane, const std::string& tripNumber);

    DV_StopSheet* StopSheet() const { return pane_; }
    const std::string& TripNumber() const { return tripNumber_; }

    // Other work of the program (an import) may have stored stops of the trip since they were loaded: stops not
    // changed here are loaded again, so that the next save does not replace the trip's stops by an older list. A
    // window whose stops can no longer be read closes without saving.
    void ShowStopsAgain();

    void CmClose();
    void CmCancel();
    bool CanClose() override;

private:
    // Ends a cell edit in progress, checked as with Enter, in its cell; false when its entry was refused (the edit
    // stays open).
    bool EndPendingEntry();
    // Saves the stops and commits, then reloads the trip; a failed save rolls the trip back, says so and
    // answers false (the window stays open with what was typed).
    [[nodiscard]] bool SaveAndReload();

    DV_StopSheet* pane_;
    std::string tripNumber_;
    bool closing_ = false;
    QPointer<DV_TripSheetID> header_;
};

// The trip sheet's Fuel Stops command: the shown trip saved with commit and loaded again, then its stops and fuel
// purchases window, or null when it could not be opened (no client area, no template, stops unreadable).
DV_FuelAndStopsSheet* OpenFuelAndStops(MainWinMDIClient& client, DV_TripSheetLayout& layout);
