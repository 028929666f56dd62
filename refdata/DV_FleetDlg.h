// The fleet dialog: a fleet's data, sub-fleets, units and address on four pages over its row of Fleets, with the
// commands that add, rename, retire and re-activate fleets and attach sub-fleets and units.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "foundation/db/DB_Record.h"
#include "foundation/ui/DB_PropDlg.h"

class DV_FleetDlgPage;

class DV_FleetDlg : public DB_PropDlg {
public:
    static constexpr int kResourceId = 2100;
    static constexpr int kNewFleet = 101, kChangeName = 102, kDeleteFleet = 103, kAdd = 104, kRemove = 105;

    explicit DV_FleetDlg(QWidget* parent);
    ~DV_FleetDlg() override;

    // Something that the tax base reads changed since the last commit: the fleet's row, its registrations, its
    // sub-fleets or units, its name or its state.
    bool IsModified() override;
    void MarkTaxBaseChanged() { taxBaseChanged_ = true; }
    void TransferData(platform::Transfer direction) override;
    void CmUndo() override;

    // With a name: that fleet's row (column defaults when there is none). Without: the first active fleet.
    void SelectFleetByName(const std::string* name);
    // Every page loads its controls again.
    void ReloadPages();
    // Every page refills its fleet selector (negative index: the first name).
    void FillFleetCombos(int index);

    DB_Record& Fleet() { return fleet_; }
    DV_FleetDlgPage* Page(int index) const { return pages_[index]; }
    // The current fleet's name ("" with no fleet).
    std::string CurrentFleet() const;

    // The names of all active fleets, sorted, and the index of the shown one; shared by the pages.
    static std::vector<std::string>& FleetNameList();
    static int& CurrentFleetIndex();
    static void FillFleetNameList();
    // Inserts the name in sorted order and returns its index.
    static int AddFleetName(const std::string& name);
    static void RemoveFleetName(const std::string& name);
    static int& NewFleetCounter();
    // Whether a Fleets row has the name; `active` tells whether it is active.
    static bool FindFleet(const std::string& name, bool* active);

protected:
    void SetupWindow() override;

private:
    void DoSheetCommand(int id);

    DB_Record fleet_;
    std::array<DV_FleetDlgPage*, 4> pages_{};
    bool taxBaseChanged_ = false;
};
