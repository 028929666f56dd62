#include "refdata/DV_OneRowDlg.h"

#include <QComboBox>

#include "foundation/db/DB_General.h"
#include "foundation/db/DB_Query.h"
#include "refdata/RefDataHelpers.h"
#include "foundation/ui/DB_ComboBox.h"
#include "foundation/ui/DB_Edit.h"
#include "foundation/ui/DB_RadioButton.h"
#include "refdata/RefDataControls.h"

DV_OneRowDlg::DV_OneRowDlg(QWidget* parent, int resourceId, const char* table)
    : DB_Dialog(parent, resourceId, resourceId), row_(table, "*") {
    row_.SetKeepOthersChanges(true); // another clerk's change to the company, preparer or settings is not written over
    row_.Read();
}

DB_Edit* DV_OneRowDlg::AddEdit(int id, const char* column) {
    edits_.push_back(new DB_Edit(this, id, column, &row_));
    return edits_.back();
}

DB_ComboBox* DV_OneRowDlg::AddCombo(int id, const char* column) {
    combos_.push_back(new DB_ComboBox(this, id, column, &row_));
    return combos_.back();
}

DB_RadioButton* DV_OneRowDlg::AddRadio(int id, const char* column, const char* value) {
    radios_.push_back(new DB_RadioButton(this, id, column, &row_, value));
    return radios_.back();
}

void DV_OneRowDlg::SetupWindow() {
    DB_Dialog::SetupWindow();
    TransferData(platform::Transfer::Set);
}

void DV_OneRowDlg::LoadControls() {
    for (DB_Edit* edit : edits_) {
        edit->LoadField();
    }
    for (DB_ComboBox* combo : combos_) {
        refdata::LoadCombo(combo);
    }
    for (DB_RadioButton* radio : radios_) {
        radio->LoadField();
    }
}

bool DV_OneRowDlg::IsModified() {
    bool modified = false;
    for (DB_Edit* edit : edits_) {
        modified = modified || edit->IsModified();
    }
    for (DB_ComboBox* combo : combos_) {
        modified = modified || combo->IsModified();
    }
    for (DB_RadioButton* radio : radios_) {
        modified = modified || radio->IsModified();
    }
    return modified;
}

void DV_OneRowDlg::TransferData(platform::Transfer direction) {
    if (direction == platform::Transfer::Set) {
        FillLookups();
        LoadControls();
        return;
    }
    const bool changed = IsModified();
    for (DB_Edit* edit : edits_) {
        row_.MarkModified(edit->StoreField());
    }
    for (DB_ComboBox* combo : combos_) {
        row_.MarkModified(combo->StoreField());
    }
    for (DB_RadioButton* radio : radios_) {
        row_.MarkModified(radio->StoreField());
    }
    if (changed) {
        InvalidateTaxCalcs();
    }
    SaveAndCommit(&row_);
}

void DV_OneRowDlg::CmUndo() {
    ReadStoredAfterFailedCommit(row_);
    DB_Dialog::CmUndo();
    row_.SetModified(!row_.IsFound() && row_.IsModified());
    LoadControls();
}

// ---- Company ----

DV_CompanyDlg::DV_CompanyDlg(QWidget* parent) : DV_OneRowDlg(parent, kResourceId, "Company") {
    AddEdit(1302, "Name");
    AddEdit(1303, "Address1");
    AddEdit(1304, "Address2");
    AddEdit(1305, "City");
    AddCombo(1306, "Jurisdiction");
    AddEdit(1307, "ZipCode");
    AddCombo(1308, "Country");
    AddEdit(1309, "FEIN");
}

void DV_CompanyDlg::FillLookups() {
    refdata::FillCombo(combos_[0], refdata::OfferedJurisdictions(), true);
    refdata::FillCombo(combos_[1], refdata::ReadColumn("Countries", "Name", nullptr, "SortOrder"), false);
    if (row_.IsFound()) {
        return;
    }
    // A first company row takes the first entry of each list (the jurisdictions sorted, the countries in the
    // table's order), and is written at Close.
    for (const int id : {1306, 1308}) {
        if (auto* box = ControlAs<QComboBox>(id); box && box->count() > 0) {
            row_.SetString(id == 1306 ? "Jurisdiction" : "Country", box->itemText(0).toStdString());
        }
    }
    row_.SetModified(true);
}

// ---- Preparer ----

DV_PreparerDlg::DV_PreparerDlg(QWidget* parent) : DV_OneRowDlg(parent, kResourceId, "Preparer") {
    AddEdit(2001, "Name");
    AddEdit(2002, "Title");
    AddEdit(2003, "PhoneNumber");
}

// ---- System settings ----

DV_SystemDlg::DV_SystemDlg(QWidget* parent) : DV_OneRowDlg(parent, kResourceId, "SystemSettings") {
    AddRadio(1201, "FuelUnitsDefault", "G");
    AddRadio(1202, "FuelUnitsDefault", "L");
    AddRadio(102, "BulkFuelDefault", "Y");
    AddRadio(103, "BulkFuelDefault", "N");
    AddRadio(505, "DistUnitsDefault", "M");
    AddRadio(508, "DistUnitsDefault", "K");
    AddRadio(510, "TSDistOrOdom", "D");
    AddRadio(511, "TSDistOrOdom", "O");
}
