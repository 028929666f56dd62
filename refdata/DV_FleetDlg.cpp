#include "refdata/DV_FleetDlg.h"

#include <algorithm>

#include "foundation/db/DB_General.h"
#include "refdata/DV_FleetDlgPages.h"

DV_FleetDlg::DV_FleetDlg(QWidget* parent)
    : DB_PropDlg(parent, kResourceId, kResourceId, 1036), fleet_("Fleets", "*") {
    fleet_.SetKeepOthersChanges(true); // another clerk's change to the fleet shown is not written over
    fleet_.Read();
    pages_ = {new DV_FleetDlgPage1(this), new DV_FleetDlgPage2(this), new DV_FleetDlgPage3(this),
              new DV_FleetDlgPage4(this)};
    AddPage("Fleet data", pages_[0]);
    AddPage("SubFleets", pages_[1]);
    AddPage("Units", pages_[2]);
    AddPage("Address", pages_[3]);
    for (int id = kNewFleet; id <= kRemove; ++id) {
        Commands().Add(id, [this, id] { DoSheetCommand(id); });
    }
}

DV_FleetDlg::~DV_FleetDlg() {
    FleetNameList().clear();
    CurrentFleetIndex() = 0;
}

std::vector<std::string>& DV_FleetDlg::FleetNameList() {
    static std::vector<std::string> names;
    return names;
}

int& DV_FleetDlg::CurrentFleetIndex() {
    static int index = 0;
    return index;
}

int& DV_FleetDlg::NewFleetCounter() {
    static int counter = 0;
    return counter;
}

void DV_FleetDlg::FillFleetNameList() {
    auto& names = FleetNameList();
    names.clear();
    DB_Query query("Fleets", "FleetName, Active");
    if (query.RunSelect()) {
        std::string name, active;
        while (query.FetchNext()) {
            query.GetString("Active", active);
            if (active != "N") {
                query.GetString("FleetName", name);
                names.push_back(name);
            }
        }
    }
    query.CloseTable();
    std::sort(names.begin(), names.end());
}

int DV_FleetDlg::AddFleetName(const std::string& name) {
    auto& names = FleetNameList();
    auto at = std::lower_bound(names.begin(), names.end(), name);
    if (at == names.end() || *at != name) {
        at = names.insert(at, name);
    }
    return static_cast<int>(at - names.begin());
}

void DV_FleetDlg::RemoveFleetName(const std::string& name) {
    auto& names = FleetNameList();
    names.erase(std::remove(names.begin(), names.end(), name), names.end());
}

bool DV_FleetDlg::FindFleet(const std::string& name, bool* active) {
    std::string where;
    DB_Query::MakeCondition(where, "FleetName", name);
    DB_Record row("Fleets", "*", where.c_str());
    const bool found = row.Read();
    if (found && active) {
        std::string state;
        row.GetString("Active", state);
        *active = state != "N";
    }
    return found;
}

std::string DV_FleetDlg::CurrentFleet() const {
    const auto& names = FleetNameList();
    const int index = CurrentFleetIndex();
    return index >= 0 && index < static_cast<int>(names.size()) ? names[index] : std::string();
}

void DV_FleetDlg::SetupWindow() {
    DB_PropDlg::SetupWindow();
    for (int id : {kAdd, kRemove}) {
        if (QWidget* button = Control(id)) {
            button->hide();
        }
    }
    FillFleetCombos(-1);
    const std::string first = CurrentFleet();
    SelectFleetByName(first.empty() ? nullptr : &first);
    ReloadPages();
    SetModified(false);
}

bool DV_FleetDlg::IsModified() {
    return taxBaseChanged_ || fleet_.IsModified();
}

void DV_FleetDlg::TransferData(platform::Transfer direction) {
    if (direction == platform::Transfer::Set) {
        ReloadPages();
        return;
    }
    for (DV_FleetDlgPage* page : pages_) {
        page->StoreControls();
    }
    InvalidateTaxCalcs();
    const auto storeRows = [this] {
        for (DV_FleetDlgPage* page : pages_) {
            if (!page->StoreRows())
                return false;
        }
        return true;
    };
    if (!SaveAndCommit(FleetNameList().empty() ? nullptr : &fleet_, storeRows))
        return; // the fleet stays as typed, marked as changed
    for (DV_FleetDlgPage* page : pages_) {
        page->RowsCommitted();
    }
    taxBaseChanged_ = false;
    fleet_.SetModified(false);
}

void DV_FleetDlg::SelectFleetByName(const std::string* name) {
    std::string where;
    if (name) {
        DB_Query::MakeCondition(where, "FleetName", *name);
        fleet_.SetWhere(where);
        fleet_.SetOrderBy("");
        fleet_.Read();
    } else {
        fleet_.SetWhere("Active = 'Y'");
        fleet_.SetOrderBy("FleetName");
        if (fleet_.Read()) {
            std::string found;
            fleet_.GetString("FleetName", found);
            DB_Query::MakeCondition(where, "FleetName", found);
            fleet_.SetWhere(where);
            fleet_.SetOrderBy("");
        }
    }
    fleet_.SetModified(false);
}

void DV_FleetDlg::ReloadPages() {
    for (DV_FleetDlgPage* page : pages_) {
        page->LoadControls();
    }
}

void DV_FleetDlg::FillFleetCombos(int index) {
    for (DV_FleetDlgPage* page : pages_) {
        page->FillFleetCombo(index);
    }
}

void DV_FleetDlg::DoSheetCommand(int id) {
    // Only the shown page answers: the sub-fleet and unit pages share Add and Remove.
    for (DV_FleetDlgPage* page : pages_) {
        if (page->IsCreated() && page == TPropertyDialog::Page(-1)) {
            page->DoSheetCommand(id);
        }
    }
}

void DV_FleetDlg::CmUndo() {
    ReadStoredAfterFailedCommit(fleet_);
    DB_PropDlg::CmUndo();
    fleet_.SetModified(false);
    for (DV_FleetDlgPage* page : pages_) {
        if (page->IsCreated()) {
            page->UndoPage();
        }
    }
}
