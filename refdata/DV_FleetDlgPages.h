// The pages of the fleet dialog: the shared base with the fleet selector, the fleet's data with its registered
// jurisdictions, its sub-fleets, its units and its address.
#pragma once

#include <vector>

#include "foundation/ui/DB_PropPage.h"

class DB_ComboBox;
class DB_Edit;
class DB_Record;
class DC_LBXChecks;
class DV_FleetDlg;
class QComboBox;
class QListWidget;

class DV_FleetDlgPage : public DB_PropPage {
public:
    DV_FleetDlgPage(DV_FleetDlg* dialog, int resourceId);

    void TransferData(platform::Transfer direction) override;
    virtual void UndoPage();
    virtual void DoSheetCommand(int id) {}
    // The user chose another fleet in the selector: the shown fleet is saved and the chosen one shown.
    virtual void FleetSelected();
    void SetActive() override;
    virtual void FillFleetCombo(int index);
    virtual void UpdateButtons() {}
    virtual void LoadControls();
    virtual void StoreControls();
    // The page's rows of other tables, written after the fleet's row and before the commit; false when a write
    // failed (they are written again with the next save).
    virtual bool StoreRows() { return true; }
    // What StoreRows wrote is committed.
    virtual void RowsCommitted() {}
    virtual void SelectCurrentFleet();

    QComboBox* Selector() const;

protected:
    void SetupWindow() override;
    // Shows the sheet's buttons in `shown` and hides the others of 101 to 105.
    void ShowSheetButtons(std::vector<int> shown);
    void EnableSheetButton(int id, bool enable);
    DB_Edit* AddEdit(int id, const char* column);
    DB_ComboBox* AddCombo(int id, const char* column);

    DV_FleetDlg* dialog_;
    DB_Record& fleet_;
    std::vector<DB_Edit*> edits_;
    std::vector<DB_ComboBox*> combos_;
    bool selecting_ = false;
};

class DV_FleetDlgPage1 : public DV_FleetDlgPage {
public:
    explicit DV_FleetDlgPage1(DV_FleetDlg* dialog);
    void DoSheetCommand(int id) override;
    void SetActive() override;
    void UpdateButtons() override;
    void LoadControls() override;
    void StoreControls() override;
    // The rows of the jurisdictions whose marks changed.
    bool StoreRows() override;
    void RowsCommitted() override;

    void CmNewFleet();
    void CmChangeName();
    void CmDeleteFleet();
    // Fills the base-jurisdiction list; an empty base jurisdiction takes the company's, else the list's first.
    void FillBaseJurisdictions();
    DC_LBXChecks* Registered() const { return registered_; }

private:
    void FillRegisteredList();
    void LoadRegistered();
    bool RenameFleet(const std::string& from, const std::string& to);

    DC_LBXChecks* registered_;
};

class DV_FleetDlgPage2 : public DV_FleetDlgPage {
public:
    explicit DV_FleetDlgPage2(DV_FleetDlg* dialog);
    void DoSheetCommand(int id) override;
    void SetActive() override;
    void UpdateButtons() override;
    void LoadControls() override;
    void CmAddSubFleet();
    void CmRemoveSubFleet();
    QListWidget* SubFleets() const;
};

class DV_FleetDlgPage3 : public DV_FleetDlgPage {
public:
    explicit DV_FleetDlgPage3(DV_FleetDlg* dialog);
    void DoSheetCommand(int id) override;
    void SetActive() override;
    void UpdateButtons() override;
    void LoadControls() override;
    void CmAddUnit();
    void CmRemoveUnit();
    // Stores the unit's assignment to the fleet (none: to no fleet) from the date on at once, apart from the
    // dialog's other work, which is committed first: an assignment the database refuses rolls back its own
    // changes alone. The pages then show what the database holds.
    void StoreAssignment(const std::string& unit, const std::string& date, const char* fleet);
    QListWidget* Units() const;

    // Whether the unit has history rows after the date that keep it from being assigned from that date (text 525
    // has then been shown); also true when the rows cannot be read.
    static bool LaterAssignments(const std::string& unit, const std::string& date);
};

class DV_FleetDlgPage4 : public DV_FleetDlgPage {
public:
    explicit DV_FleetDlgPage4(DV_FleetDlg* dialog);
    void SetActive() override;
    void LoadControls() override;
};
