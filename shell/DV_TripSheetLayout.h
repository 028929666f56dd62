// The client window of a trip sheet: the header pane above the legs pane. It loads the panes' sheet templates,
// sizes itself to them, saves the trip when it closes, prints and reloads, and answers the trip menu 16000.
#pragma once

#include "platform/window/CommandTable.h"

#include <QWidget>

#include <string>
#include <vector>

class DV_TripSheetBody;
class DV_TripSheetID;
class MainWinMDIChild;
class QPrinter;

namespace tripmenu {
inline constexpr int kTripMenu = 16000;           // menu "&Trip" and its accelerator table "IDC_TripSheet"
inline constexpr int kRunRoute = 5005, kDetailedReport = 5008, kFuelStops = 5010, kNewTrip = 5013,
                     kDuplicateTrip = 51682, kTripIDs = 5006, kTripDetails = 5029, kNextTrip = 5003,
                     kPreviousTrip = 5004, kInsertLeg = 5011, kDeleteLeg = 5012, kDeleteTrip = 5001,
                     kJurisdictionList = 5007, kChangeTripID = 5030, kShowLegs = 5014;
// Registers menu 16000 and its accelerators with the window layer (once per run is enough; again is harmless).
void RegisterTripMenu();
// The trip sheet's tool-bar buttons in order; 0 stands for a separator.
const std::vector<int>& TripToolBarButtons();
} // namespace tripmenu

// The archive of a sheet template: the trip-sheet folder of the settings, the name and ".sst".
std::string TripSheetTemplatePath(const std::string& name);
// Where templates are looked for while no application object exists (tools and tests); ends in '/'.
void SetTripSheetTemplateFolder(const std::string& folder);

class DV_TripSheetLayout : public QWidget, public platform::CommandTarget {
    Q_OBJECT
public:
    explicit DV_TripSheetLayout(QWidget* parent = nullptr);
    ~DV_TripSheetLayout() override;

    void SetHeaderPane(DV_TripSheetID* header);
    DV_TripSheetID* GetHeaderPane() const { return header_; }
    DV_TripSheetBody* GetLegsPane() const;
    void SetMDIChild(MainWinMDIChild* child) { child_ = child; }
    MainWinMDIChild* MDIChild() const { return child_; }

    // "TSDists" when the setting is "D" (distances typed), else "TSOdoms" (odometers typed), into the legs pane.
    bool LoadLegsTemplate(const std::string& tsDistOrOdom);
    // "TSID" into the header pane, then the trip (the last one for an empty number).
    bool LoadHeaderTemplate(const std::string& tripNumber);
    // The wanted size of the whole sheet: both panes' full extent.
    void ComputeSize();
    int WantedWidth() const { return wantedWidth_; }
    int WantedHeight() const { return wantedHeight_; }

    bool Print(bool showDialog, QPrinter& printer);
    // Saves the trip (the pending cell edit sent, committed) and loads it again; false when the save failed (the
    // sheet keeps what was typed, not loaded again).
    [[nodiscard]] bool SaveAndReload();

    bool CommandsEnabled() const { return commandsEnabled_; }
    void DisableCommands() { commandsEnabled_ = false; }
    void EnableCommands() { commandsEnabled_ = true; }
    bool CeTripCommand(int command) const;

    // The header's close test, then the trip saved and committed; a failed save closes only when the user
    // agrees to lose what was typed.
    bool CanClose();

private:
    void AddCommands();
    // Routes the shown trip when the routing trip holds no route of it, then opens the detailed route report.
    void CmDetailedReport();
    void Arrange();

    DV_TripSheetID* header_ = nullptr;
    MainWinMDIChild* child_ = nullptr;
    int wantedWidth_ = 0, wantedHeight_ = 0;
    bool commandsEnabled_ = true;
};
