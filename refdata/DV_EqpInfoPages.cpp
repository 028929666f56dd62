/*
 * Ties the controls of the equipment dialog's pages to columns of the one unit record they share.
 * Each page registers its controls while it is constructed, and the base class loads, stores and
 * checks them by running over its lists of edits, combo boxes and radio buttons. Lookups are
 * filled before the controls are loaded, so that the combo boxes have their entries by then. The
 * features page has no columns of its own: it turns a checklist into rows of UnitFeatures, which
 * are written in the course of the commit.
 */
#include "refdata/DV_EqpInfoPages.h"

#include <QEvent>
#include <QLineEdit>

#include "foundation/db/DB_General.h"
#include "foundation/db/DB_Record.h"
#include "foundation/ui/DB_ComboBox.h"
#include "foundation/ui/DB_Edit.h"
#include "foundation/ui/DB_RadioButton.h"
#include "foundation/ui/DC_LBXChecks.h"
#include "refdata/DV_EqpInfoDlg.h"
#include "refdata/RefDataHelpers.h"
#include "refdata/RefDataControls.h"

DV_EqpInfoPageDlg::DV_EqpInfoPageDlg(DV_EqpInfoDlg* dialog, int resourceId)
    : DB_PropPage(dialog, resourceId, DV_EqpInfoDlg::kResourceId), dialog_(dialog), unit_(dialog->Unit()) {}

void DV_EqpInfoPageDlg::SetupWindow() {
    DB_PropPage::SetupWindow();
    FillLookups();
    LoadControls();
}

void DV_EqpInfoPageDlg::TransferData(platform::Transfer direction) {
    if (direction == platform::Transfer::Set) {
        FillLookups();
        LoadControls();
        return;
    }
    // Stores this page alone, whereas the dialog's own transfer stores the pages together. The
    // rows count as committed only if the whole save succeeded.
    StoreControls();
    if (SaveAndCommit(&unit_, [this] { return StoreRows(); })) {
        RowsCommitted();
    }
}

// The order of the calls is the order in edits_, and some pages pick their edits by that index.
DB_Edit* DV_EqpInfoPageDlg::AddEdit(int id, const char* column, bool grouping) {
    auto* edit = new DB_Edit(this, id, column, &unit_);
    edit->grouping = grouping;
    edits_.push_back(edit);
    return edit;
}

DB_ComboBox* DV_EqpInfoPageDlg::AddCombo(int id, const char* column) {
    auto* combo = new DB_ComboBox(this, id, column, &unit_);
    combos_.push_back(combo);
    return combo;
}

DB_RadioButton* DV_EqpInfoPageDlg::AddRadio(int id, const char* column, const char* value) {
    auto* radio = new DB_RadioButton(this, id, column, &unit_, value);
    radios_.push_back(radio);
    return radio;
}

void DV_EqpInfoPageDlg::LoadControls() {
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

// Every control is stored, changed or not, and what StoreField returns is passed on to the
// record's modified mark.
void DV_EqpInfoPageDlg::StoreControls() {
    for (DB_Edit* edit : edits_) {
        unit_.MarkModified(edit->StoreField());
    }
    for (DB_ComboBox* combo : combos_) {
        unit_.MarkModified(combo->StoreField());
    }
    for (DB_RadioButton* radio : radios_) {
        unit_.MarkModified(radio->StoreField());
    }
}

// Asks without storing: the record's mark covers changes already taken over, the controls those
// typed since.
bool DV_EqpInfoPageDlg::IsModified() {
    bool modified = unit_.IsModified();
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

// ---- Owner ----

DV_EqpInfoPage1Dlg::DV_EqpInfoPage1Dlg(DV_EqpInfoDlg* dialog) : DV_EqpInfoPageDlg(dialog, 501) {
    // The order makes Driver edits_[0] and Comments edits_[1], as EvOwnerKillFocus expects. The
    // event filter tells the page when either field loses the focus.
    for (int id : {510, 511}) {
        AddEdit(id, id == 510 ? "Driver" : "Comments");
        if (QWidget* edit = Control(id)) {
            edit->installEventFilter(this);
        }
    }
}

void DV_EqpInfoPage1Dlg::LoadControls() {
    DV_EqpInfoPageDlg::LoadControls();
    auto* fleet = ControlAs<QLineEdit>(512);
    if (fleet) {
        // Cleared first, so that a unit without a fleet does not show the previous unit's. The
        // field is not among edits_, so StoreControls never writes it back.
        fleet->clear();
        std::string name;
        if (!unit_.IsNull("FleetID") && unit_.GetString("FleetID", name) >= 0) {
            fleet->setText(QString::fromStdString(name));
        }
    }
}

// Empties the edits only; the record keeps its values until the controls are stored.
void DV_EqpInfoPage1Dlg::ClearControls() {
    for (DB_Edit* edit : edits_) {
        edit->SetText("");
    }
}

bool DV_EqpInfoPage1Dlg::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusOut) {
        EvOwnerKillFocus();
    }
    // The event is still passed on, so the edit handles its loss of focus as usual.
    return DV_EqpInfoPageDlg::eventFilter(watched, event);
}

void DV_EqpInfoPage1Dlg::EvOwnerKillFocus() {
    // Reads the controls, not the record, so the list follows what is typed before it is stored.
    dialog_->UpdateUnitLine(refdata::Left(edits_[0]->Text(), 29), refdata::Left(edits_[1]->Text(), 99));
}

// ---- Specifications ----

DV_EqpInfoPage2Dlg::DV_EqpInfoPage2Dlg(DV_EqpInfoDlg* dialog) : DV_EqpInfoPageDlg(dialog, 502) {
    AddEdit(521, "CGWeight", true);
    AddEdit(522, "GWeight", true);
    AddEdit(523, "UWeight", true);
    AddEdit(102, "PurchasePrice", true);
    AddEdit(104, "Wheel1");
    AddEdit(106, "Wheel2");
    // Both buttons stand for the same column, one for each value; SetNewUnitDefaults in the dialog
    // presets it for a new unit.
    AddRadio(525, "OdometerRecords", "M");
    AddRadio(526, "OdometerRecords", "K");
    AddCombo(529, "FuelType");
}

void DV_EqpInfoPage2Dlg::FillLookups() {
    refdata::FillCombo(combos_[0], refdata::ReadColumn("FuelTypes", "Name"), false);
}

// ---- ID ----

DV_EqpInfoPage3Dlg::DV_EqpInfoPage3Dlg(DV_EqpInfoDlg* dialog) : DV_EqpInfoPageDlg(dialog, 503) {
    // The order of these calls counts. FillLookups takes UnitType as combos_[0] and UnitMake as
    // combos_[1], and LoadControls takes the two dates as edits_[6] and edits_[7]; an edit added
    // before them would shift those indexes.
    AddCombo(530, "UnitType");
    AddCombo(531, "UnitMake");
    AddEdit(532, "VehicleID");
    AddEdit(533, "LicenseNumber");
    AddEdit(102, "YearAcquired");
    AddEdit(107, "CostNew", true);
    AddEdit(534, "ModelYear");
    AddEdit(535, "AxleCount");
    AddEdit(109, "EffectiveDate");
    AddEdit(111, "LicEndDate");
    AddRadio(104, "Age", "N");
    AddRadio(105, "Age", "U");
}

void DV_EqpInfoPage3Dlg::FillLookups() {
    refdata::FillCombo(combos_[1], refdata::ReadColumn("UnitMakes", "Description"), true);
    refdata::FillCombo(combos_[0], refdata::ReadColumn("UnitTypes", "Description"), true);
}

void DV_EqpInfoPage3Dlg::LoadControls() {
    DV_EqpInfoPageDlg::LoadControls();
    // Dates show as "YYYY-MM-DD", whatever the engine gives back.
    for (DB_Edit* edit : {edits_[6], edits_[7]}) {
        // "2024-05-01 00:00:00" is cut to "2024-05-01"; a shorter or empty text stays whole.
        edit->SetText(edit->Text().substr(0, 10));
    }
}

// ---- Features ----

DV_EqpInfoPage4Dlg::DV_EqpInfoPage4Dlg(DV_EqpInfoDlg* dialog)
    : DV_EqpInfoPageDlg(dialog, 504), features_(new DC_LBXChecks(this, 545)) {
    features_->SetTextOffset(30);
    features_->SetCheckCount(1);
    features_->SetCheckOffset(0, 10);
}

// A feature's code is its position in the list plus one, so the order in which the descriptions
// are read decides what a stored code means.
void DV_EqpInfoPage4Dlg::FillLookups() {
    features_->ClearList();
    for (const std::string& description : refdata::ReadColumn("UnitFeatureDescriptions", "Description")) {
        features_->AddString(description);
    }
}

void DV_EqpInfoPage4Dlg::LoadControls() {
    for (int i = 0; i < features_->Count(); ++i) {
        // Zero removes both the check and the changed mark, so nothing of the previous unit
        // carries over to this one.
        features_->SetItemData(i, 0);
    }
    std::string id;
    unit_.GetString("ID", id);
    std::string where;
    DB_Query::MakeCondition(where, "UnitID", id);
    DB_Query query("UnitFeatures", "*", where.c_str());
    if (query.RunSelect()) {
        short code = 0;
        while (query.FetchNext()) {
            query.GetShort("FeatureCode", code);
            // Code 3 checks the line with index 2. A code beyond the list has no line and is
            // passed over.
            if (code >= 1 && code <= features_->Count()) {
                features_->SetItemData(code - 1, 1);
            }
        }
    }
    query.CloseTable();
    if (QWidget* list = features_->Widget()) {
        list->update();
    }
}

// Writes only the lines marked as changed, for the unit the record holds. The row is deleted first
// in either case and inserted again only if the line is checked, so checking a feature that is
// already stored does not double it. The first statement that fails ends the work with false.
bool DV_EqpInfoPage4Dlg::StoreRows() {
    std::string id;
    unit_.GetString("ID", id);
    for (int i = 0; i < features_->Count(); ++i) {
        const std::uint32_t mask = features_->ItemData(i);
        if (!DC_LBXChecks::IsChanged(mask)) {
            continue;
        }
        std::string where;
        DB_Query::MakeCondition(where, "UnitID", id);
        DB_Query::AddCondition(where, "FeatureCode", i + 1);
        DB_Query remove;
        remove.SetStatement("delete from UnitFeatures where " + where);
        if (!remove.RunStatement()) {
            return false;
        }
        if (mask & 1u) {
            DB_Query insert;
            insert.SetStatement("insert into UnitFeatures (UnitID, FeatureCode) values (" + DBQuote(id) + ", " +
                                std::to_string(i + 1) + ")");
            if (!insert.RunStatement()) {
                return false;
            }
        }
    }
    return true;
}

void DV_EqpInfoPage4Dlg::RowsCommitted() {
    for (int i = 0; i < features_->Count(); ++i) {
        // Drops the changed mark but keeps the check. Done before the commit, it would make a
        // repeated save skip rows that were never stored.
        features_->SetItemData(i, features_->ItemData(i) & ~DC_LBXChecks::kChangedBit);
    }
}
