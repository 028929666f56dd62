// The jurisdictions dialog: every jurisdiction's reference data on four pages (address, membership, tax data, due
// dates), read-only but for the company's fuel account number and, for New York, Oregon, Arizona and Idaho, the
// method of their weight-distance or mileage tax.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "foundation/db/DB_Record.h"
#include "foundation/ui/DB_PropDlg.h"
#include "foundation/ui/DB_PropPage.h"

class DB_Edit;
class DB_RadioButton;
class DV_JurisdictionsDlg;
class QComboBox;

class DV_JurisPageDlg : public DB_PropPage {
public:
    DV_JurisPageDlg(DV_JurisdictionsDlg* dialog, int resourceId);

    void TransferData(platform::Transfer direction) override;
    bool IsModified() override;
    virtual void LoadControls();
    virtual void StoreControls();
    void FillJurisdictionList();
    void EvJurisdictionSelChange();
    QComboBox* List() const;

protected:
    void SetupWindow() override;
    // Disables every bound control but those listed.
    void DisableAllBut(std::vector<int> enabled);

    DV_JurisdictionsDlg* dialog_;
    DB_Record& juris_;
    std::vector<DB_Edit*> edits_;
    std::vector<DB_RadioButton*> radios_;
};

class DV_JurisPage3Dlg : public DV_JurisPageDlg {
public:
    explicit DV_JurisPage3Dlg(DV_JurisdictionsDlg* dialog);
    bool IsModified() override;
    void LoadControls() override;
    void StoreControls() override;

private:
    // The method buttons of the jurisdiction's own group (none for most jurisdictions).
    std::vector<DB_RadioButton*> Group() const;
    std::string code_;
};

class DV_JurisPage4Dlg : public DV_JurisPageDlg {
public:
    explicit DV_JurisPage4Dlg(DV_JurisdictionsDlg* dialog);
    void LoadControls() override;
    void StoreControls() override {}

private:
    DB_Record dueDates_;
};

class DV_JurisdictionsDlg : public DB_PropDlg {
public:
    static constexpr int kResourceId = 1500;

    explicit DV_JurisdictionsDlg(QWidget* parent);

    bool IsModified() override;
    void TransferData(platform::Transfer direction) override;
    void CmUndo() override;
    void LoadPages();
    void StorePages();
    // Reads the jurisdiction of the record's condition (the first row without one) and keeps its code as the
    // condition.
    void PinCurrentJurisdiction();

    DB_Record& Jurisdiction() { return juris_; }
    DV_JurisPageDlg* Page(int index) const { return pages_[index]; }

protected:
    void SetupWindow() override;

private:
    DB_Record juris_;
    std::array<DV_JurisPageDlg*, 4> pages_{};
};
