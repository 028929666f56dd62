// Test fixtures: data-entry dialogs over a row of Units as the reference-data dialogs build them (records read
// before the controls, controls loaded after set-up, Undo reads again, Close stores, saves and commits).
#pragma once

#include "foundation/db/DB_General.h"
#include "foundation/db/DB_Record.h"
#include "foundation/ui/DB_CheckBox.h"
#include "foundation/ui/DB_ComboBox.h"
#include "foundation/ui/DB_Dialog.h"
#include "foundation/ui/DB_Edit.h"
#include "foundation/ui/DB_PropDlg.h"
#include "foundation/ui/DB_PropPage.h"
#include "foundation/ui/DB_RadioButton.h"
#include "foundation/ui/DC_LBXChecks.h"

namespace unitdialogs {

constexpr int kUnitDialog = 61010; // edits 301, 302, combo 303, check 304, radio 305/306, list 307, buttons 1, 2, 9
constexpr int kNoUndoDialog = 61011;
constexpr int kSheet = 61000;
constexpr int kPage = 61001; // edits 101, 102, check 103

inline const char* kColumns = "ID, Driver, Comments, PurchasePrice, FuelType, ActiveUnit, OdometerRecords";

class UnitDialog : public DB_Dialog {
public:
    explicit UnitDialog(QWidget* parent = nullptr, int resourceId = kUnitDialog)
        : DB_Dialog(parent, resourceId, resourceId), unit("Units", kColumns, "ID = 'T100'") {
        unit.Read();
        driver = new DB_Edit(this, 301, "Driver", &unit);
        price = new DB_Edit(this, 302, "PurchasePrice", &unit);
        price->grouping = true;
        fuel = new DB_ComboBox(this, 303, "FuelType", &unit);
        active = new DB_CheckBox(this, 304, "ActiveUnit", &unit, "Y", "N");
        miles = new DB_RadioButton(this, 305, "OdometerRecords", &unit, "M");
        kilometres = new DB_RadioButton(this, 306, "OdometerRecords", &unit, "K");
        fuel->AddString("Diesel");
        fuel->AddString("Gasoline");
        fuel->AddString("Propane");
    }
    void CmUndo() override {
        unit.Read();
        LoadAll();
        DB_Dialog::CmUndo();
    }
    bool IsModified() override { return unit.IsModified(); }
    void TransferData(platform::Transfer direction) override {
        if (direction != platform::Transfer::Get) {
            return;
        }
        driver->StoreField();
        price->StoreField();
        fuel->StoreField();
        active->StoreField();
        miles->StoreField();
        kilometres->StoreField();
        if (unit.IsModified() && unit.Save()) {
            gDatabase.CommitWork();
        }
        ++transfers;
    }

    DB_Record unit;
    DB_Edit* driver;
    DB_Edit* price;
    DB_ComboBox* fuel;
    DB_CheckBox* active;
    DB_RadioButton* miles;
    DB_RadioButton* kilometres;
    int transfers = 0;

protected:
    void SetupWindow() override {
        DB_Dialog::SetupWindow();
        LoadAll();
    }

private:
    void LoadAll() {
        driver->LoadField();
        price->LoadField();
        fuel->LoadField();
        active->LoadField();
        miles->LoadField();
        kilometres->LoadField();
    }
};

// A page over the same unit: its own record, edits for the driver and comments, a check box for the active flag.
class UnitPage : public DB_PropPage {
public:
    explicit UnitPage(TPropertyDialog* sheet)
        : DB_PropPage(sheet, kPage, kSheet), unit("Units", kColumns, "ID = 'T100'") {
        unit.Read();
        driver = new DB_Edit(this, 101, "Driver", &unit);
        comments = new DB_Edit(this, 102, "Comments", &unit);
        active = new DB_CheckBox(this, 103, "ActiveUnit", &unit, "Y", "N");
    }
    void TransferData(platform::Transfer direction) override {
        if (direction == platform::Transfer::Get) {
            driver->StoreField();
            comments->StoreField();
            active->StoreField();
        }
    }
    void Load() {
        driver->LoadField();
        comments->LoadField();
        active->LoadField();
    }

    DB_Record unit;
    DB_Edit* driver;
    DB_Edit* comments;
    DB_CheckBox* active;

protected:
    void SetupWindow() override {
        DB_PropPage::SetupWindow();
        Load();
    }
};

// A sheet of two such pages; Close stores every page, saves the changed records and commits.
class UnitSheet : public DB_PropDlg {
public:
    explicit UnitSheet(QWidget* parent = nullptr) : DB_PropDlg(parent, kSheet, kSheet, 1572) {
        first = new UnitPage(this);
        second = new UnitPage(this);
        AddPage("&General", first);
        AddPage("&Comments", second);
    }
    bool IsModified() override { return first->unit.IsModified() || second->unit.IsModified(); }
    void TransferData(platform::Transfer direction) override {
        if (direction != platform::Transfer::Get) {
            return;
        }
        bool saved = false;
        for (UnitPage* page : {first, second}) {
            page->TransferData(direction);
            if (page->unit.IsModified()) {
                saved = page->unit.Save() || saved;
            }
        }
        if (saved) {
            gDatabase.CommitWork();
        }
    }

    UnitPage* first;
    UnitPage* second;
};

} // namespace unitdialogs
