/*
 * Narrows a report to a fleet, to units or to trailers: the choices go to the options, the chosen
 * rows to the Selected tables under the report's code. LoadFields fills the fleet list, loads the
 * buttons and ends in UpdateSelections, which applies the report's rules and then opens the inputs
 * of the checked choice. CanGenerate tells the user of a typed unit or trailer that cannot be
 * used, whereas the save methods pass over such a number without a message. fleetsWhole_ ties
 * reading to saving: SaveFleets refuses to replace the stored fleet from a list that was not fully
 * read.
 */
#include "reports/DV_ReportPage2Dlg.h"

#include "foundation/db/DBHelpers.h"
#include "foundation/db/DB_Record.h"
#include "foundation/ui/DB_CheckBox.h"
#include "foundation/ui/DB_RadioButton.h"
#include "foundation/util/DbLookups.h"
#include "foundation/util/Messages.h"
#include "foundation/util/TextScan.h"
#include "reports/DV_PickTrailerDlg.h"
#include "reports/DV_PickUnitDlg.h"
#include "reports/DV_ReportDialog.h"

#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>

namespace {

std::string Trimmed(const std::string& text) { return std::string(textscan::Trimmed(text)); }

// True when the statement ran. The callers stop at the first false, so an insert is not tried
// after its delete has failed.
bool Run(const std::string& statement) {
    DB_Query query;
    query.SetStatement(statement);
    return query.RunStatement();
}

} // namespace

DV_ReportPage2Dlg::DV_ReportPage2Dlg(DV_ReportDialog* sheet, DB_Record& title, DB_Record& options)
    : DV_ReportPageDlg(sheet, kResourceId, title, options),
      entireCompany_(new DB_RadioButton(this, kEntireCompany, "RestrictByFleets", &options, "N")),
      selectedFleet_(new DB_RadioButton(this, kSelectedFleet, "RestrictByFleets", &options, "Y")),
      allUnits_(new DB_RadioButton(this, kAllUnits, "RestrictByUnits", &options, "N")),
      selectedUnits_(new DB_RadioButton(this, kSelectedUnits, "RestrictByUnits", &options, "Y")),
      allTrailers_(new DB_RadioButton(this, kAllTrailers, "RestrictByTrailers", &options, "N")),
      selectedTrailers_(new DB_RadioButton(this, kSelectedTrailers, "RestrictByTrailers", &options, "Y")),
      unitPageBreak_(new DB_CheckBox(this, kUnitPageBreak, "UnitPageBreak", &options, "Y", "N")) {
    for (int id : {kUnit, kTrailer}) {
        if (auto* edit = ControlAs<QLineEdit>(id)) edit->setMaxLength(15);
    }
    // The "all" buttons only take choices away, so they need the report's rules and a cleared
    // fleet; the "selected" buttons below must also open their inputs, which UpdateSelections
    // does.
    for (int id : {kEntireCompany, kAllUnits, kAllTrailers}) {
        if (auto* button = ControlAs<QRadioButton>(id)) {
            QObject::connect(button, &QRadioButton::clicked, this, [this] { EvAllClicked(); });
        }
    }
    for (int id : {kSelectedFleet, kSelectedUnits, kSelectedTrailers}) {
        if (auto* button = ControlAs<QRadioButton>(id)) {
            QObject::connect(button, &QRadioButton::clicked, this, [this] { UpdateSelections(); });
        }
    }
    Commands().Add(kPickUnits, [this] { CmPickUnits(); });
    Commands().Add(kPickTrailers, [this] { CmPickTrailers(); });
}

void DV_ReportPage2Dlg::SetupWindow() {
    // This page does not use the layout's list; disabling it as well as hiding it keeps it from
    // taking the keyboard focus.
    if (QWidget* unused = Control(kUnusedList)) {
        unused->hide();
        unused->setEnabled(false);
    }
    DV_ReportPageDlg::SetupWindow();
}

// The text is cut to 19 characters before it is trimmed, so leading blanks count towards the
// limit. A missing control reads as empty, which the callers take as nothing typed.
std::string DV_ReportPage2Dlg::FieldText(int id) const {
    const auto* edit = ControlAs<QLineEdit>(id);
    return edit != nullptr ? Trimmed(edit->text().left(19).toStdString()) : std::string();
}

void DV_ReportPage2Dlg::FillFleets() {
    auto* list = ControlAs<QListWidget>(kFleets);
    if (list == nullptr) return;
    list->clear();
    // In the database's order (its keys' bytes): the layout's own sorting follows the desk's language.
    list->setSortingEnabled(false);
    // Stays false unless the fleets are read to their end; the lookup of the chosen fleet below
    // can still take it back.
    fleetsWhole_ = false;
    DB_Query fleets("Fleets", "FleetName, Active", nullptr, nullptr, nullptr, "FleetName");
    if (fleets.RunSelect()) {
        std::string name, active;
        while (fleets.FetchNext()) {
            fleets.GetString(0, name);
            fleets.GetString(1, active);
            // Only active fleets can be picked.
            if (active == "Y") list->addItem(QString::fromStdString(name));
        }
        fleetsWhole_ = !fleets.FetchFailed();
        fleets.CloseTable();
    }
    std::string restrict;
    options_.GetString("RestrictByFleets", restrict);
    // LoadFields calls this before it loads the buttons, so the stored option is asked as well as
    // the button.
    if (restrict != "Y" && !selectedFleet_->IsChecked()) return;
    std::string where;
    DB_Query::MakeCondition(where, "SelectionCode", Code());
    // SaveFleets marks the fleet the user chose with MainFleet 'Y' and stores its sub-fleets
    // without the mark, so this finds the choice and not a member of its family.
    DB_Query::AddCondition(where, "MainFleet", "Y", nullptr, nullptr, "=", "and");
    DB_Query chosen("SelectedFleets", "FleetID", where.c_str());
    if (!chosen.RunSelect()) {
        fleetsWhole_ = false;
        return;
    }
    if (chosen.FetchNext()) {
        std::string fleet;
        chosen.GetString(0, fleet);
        const auto found = list->findItems(QString::fromStdString(fleet), Qt::MatchExactly);
        // A stored fleet that is not in the list selects nothing.
        if (!found.isEmpty()) list->setCurrentItem(found.front());
    } else if (chosen.FetchFailed()) {
        // No row and no failure means that no fleet was stored for this report, which is a valid
        // state; only a failed fetch makes the page refuse to save.
        fleetsWhole_ = false;
    }
    chosen.CloseTable();
}

void DV_ReportPage2Dlg::LoadFields() {
    DV_ReportPageDlg::LoadFields();
    FillFleets();
    for (DB_RadioButton* button :
         {entireCompany_, selectedFleet_, allUnits_, selectedUnits_, allTrailers_, selectedTrailers_}) {
        button->LoadField();
    }
    unitPageBreak_->LoadField();
    // Has to come last, as it goes by the buttons just loaded.
    UpdateSelections();
}

// Disables the inputs of each choice that is not checked, then sets the buttons by report code. It
// does not open the fleet, unit or trailer inputs; UpdateSelections does that afterwards.
void DV_ReportPage2Dlg::ApplyReportRules() {
    if (!selectedFleet_->IsChecked()) EnableControl(kFleets, false);
    if (!selectedUnits_->IsChecked()) {
        EnableControl(kUnit, false);
        EnableControl(kPickUnits, false);
        unitsChosen_ = false;
    }
    if (!selectedTrailers_->IsChecked()) {
        EnableControl(kTrailer, false);
        EnableControl(kPickTrailers, false);
    }
    // Off for every report first, then on again at the end for IRP and OOR alone.
    EnableControl(kUnitPageBreak, false);

    const std::string code = Code();
    bool fleetOptions = true, unitOptions = true;
    // TCN and FCN take no fleet choice, EQI no unit choice and JTL neither; JTL is instead the one
    // report with the trailer buttons enabled.
    if (code == "TCN" || code == "FCN") {
        fleetOptions = false;
    } else if (code == "JTL") {
        fleetOptions = unitOptions = false;
    } else if (code == "EQI") {
        unitOptions = false;
    }
    if (code == "LAT" || code == "IJC") {
        // These two reports cannot be narrowed by fleet or unit, so only the "selected" buttons
        // are disabled.
        EnableControl(kSelectedFleet, false);
        EnableControl(kSelectedUnits, false);
    } else {
        EnableControl(kEntireCompany, fleetOptions);
        EnableControl(kSelectedFleet, fleetOptions);
        EnableControl(kAllUnits, unitOptions);
        EnableControl(kSelectedUnits, unitOptions);
    }
    EnableControl(kAllTrailers, code == "JTL");
    EnableControl(kSelectedTrailers, code == "JTL");
    if (code == "IRP" || code == "OOR") EnableControl(kUnitPageBreak, true);
}

void DV_ReportPage2Dlg::UpdateSelections() {
    // Must run first: it enables the unit buttons for most report codes, which would undo the
    // disabling done below for a chosen fleet.
    ApplyReportRules();
    if (selectedFleet_->IsChecked()) {
        EnableControl(kFleets, true);
        // A fleet and single units exclude each other. Because "selected units" is unchecked here,
        // the next test fails and the unit inputs stay closed.
        allUnits_->SetChecked(true);
        selectedUnits_->SetChecked(false);
        for (int id : {kAllUnits, kSelectedUnits, kUnit, kPickUnits}) EnableControl(id, false);
    }
    if (selectedUnits_->IsChecked()) {
        EnableControl(kUnit, true);
        EnableControl(kPickUnits, true);
        unitsChosen_ = true;
    }
    if (selectedTrailers_->IsChecked()) {
        EnableControl(kTrailer, true);
        EnableControl(kPickTrailers, true);
    }
}

void DV_ReportPage2Dlg::EvAllClicked() {
    if (entireCompany_->IsChecked()) {
        // SaveFleets goes by the list's selection, not by the button, so a selection left here
        // would be stored although the entire company is chosen.
        if (auto* list = ControlAs<QListWidget>(kFleets)) list->clearSelection();
    }
    ApplyReportRules();
}

bool DV_ReportPage2Dlg::CanGenerate() {
    if (selectedUnits_->IsChecked()) {
        const std::string unit = FieldText(kUnit);
        // Nothing typed is accepted, since units may have been chosen in the pick dialog, which
        // empties this field once it has stored some.
        if (unit.empty()) return true;
        bool active = false;
        if (!UnitExists(unit, &active)) {
            ShowError("Unit %s does not exist!", unit);
            return false;
        }
        // A deleted unit still has its record, so it passes the first test and is told apart by
        // the active flag, with its own message.
        if (!active) {
            ShowError("Unit %s has been deleted!", unit);
            return false;
        }
        return true;
    }
    // Reached only when "selected units" is not checked; with both checked, the unit alone
    // decides.
    if (selectedTrailers_->IsChecked()) {
        const std::string trailer = FieldText(kTrailer);
        if (trailer.empty() || TrailerExists(trailer)) return true;
        ShowError("Trailer %s does not exist!", trailer);
        return false;
    }
    return true;
}

bool DV_ReportPage2Dlg::SaveFleets() {
    // A list read in part (the database layer's box told) may lack the report's fleet: refused as a failed write,
    // so the fleet stored before stays.
    if (!fleetsWhole_) return false;
    const std::string code = DBQuote(Code());
    // The old rows go first, so the report holds one fleet and its family at a time; with nothing
    // selected, this delete is the whole save.
    if (!Run("delete from SelectedFleets where SelectionCode=" + code)) return false;
    auto* list = ControlAs<QListWidget>(kFleets);
    if (list == nullptr || list->selectedItems().isEmpty()) return true;
    const std::string fleet = list->selectedItems().front()->text().toStdString();
    if (!Run("insert into SelectedFleets (SelectionCode, FleetID, MainFleet) values (" + code + ", " + DBQuote(fleet) +
             ", 'Y')"))
        return false;
    // A family read in part (the layer's box told) would store the fleet without some of its sub-fleets: the
    // page is refused as a write that fails, and the choice stored before stays.
    std::vector<std::string> family;
    bool familyFailed = false;
    GetFleetFamily(fleet, family, &familyFailed);
    if (familyFailed) return false;
    for (const std::string& subFleet : family) {
        // The fleet itself was stored above with its mark. For a family of A and B with A chosen,
        // A is stored once with 'Y' and B once without.
        if (subFleet == fleet) continue;
        if (!Run("insert into SelectedFleets (SelectionCode, FleetID) values (" + code + ", " + DBQuote(subFleet) +
                 ")"))
            return false;
    }
    return true;
}

bool DV_ReportPage2Dlg::SaveUnit() {
    if (!selectedUnits_->IsChecked()) return true;
    const std::string unit = FieldText(kUnit);
    bool active = false;
    // An empty, unknown or deleted unit counts as success and leaves the stored rows alone, so
    // units stored by the pick dialog survive the saving of the page.
    if (unit.empty() || !UnitExists(unit, &active) || !active) return true;
    const std::string code = DBQuote(Code());
    // A valid typed unit replaces all units stored under the report's code: three picked units and
    // then one typed leave only the typed one.
    return Run("delete from SelectedUnits where SelectionCode=" + code) &&
           Run("insert into SelectedUnits (SelectionCode, UnitID) values (" + code + ", " + DBQuote(unit) + ")");
}

bool DV_ReportPage2Dlg::SaveTrailer() {
    if (!selectedTrailers_->IsChecked()) return true;
    const std::string trailer = FieldText(kTrailer);
    // As for units, an empty or unknown trailer keeps the stored rows, though there is no active
    // flag to check here.
    if (trailer.empty() || !TrailerExists(trailer)) return true;
    const std::string code = DBQuote(Code());
    return Run("delete from SelectedTrailers where SelectionCode=" + code) &&
           Run("insert into SelectedTrailers (SelectionCode, TrailerNumber) values (" + code + ", " +
               DBQuote(trailer) + ")");
}

bool DV_ReportPage2Dlg::StoreFields() {
    entireCompany_->StoreField();
    selectedFleet_->StoreField();
    // A refused fleet ends the save before the unit and trailer buttons are stored.
    if (!SaveFleets()) return false;
    for (DB_RadioButton* button : {allUnits_, selectedUnits_, allTrailers_, selectedTrailers_}) button->StoreField();
    unitPageBreak_->StoreField();
    // The trailer is not saved once saving the unit has failed.
    return SaveUnit() && SaveTrailer();
}

void DV_ReportPage2Dlg::CmPickUnits() {
    DV_PickUnitDlg dialog(this, title_, options_, selectedUnits_->IsChecked());
    if (dialog.Execute() == platform::IDOK && dialog.StoredAny()) {
        // A number left in the field would make SaveUnit replace the units just picked with that
        // single one. A cancelled dialog, or one that stored nothing, keeps the typed text.
        if (auto* edit = ControlAs<QLineEdit>(kUnit)) edit->clear();
    }
}

void DV_ReportPage2Dlg::CmPickTrailers() {
    DV_PickTrailerDlg dialog(this, title_, options_, selectedTrailers_->IsChecked());
    if (dialog.Execute() == platform::IDOK && dialog.StoredAny()) {
        // Cleared for the same reason: SaveTrailer would otherwise put the typed trailer in place
        // of those picked.
        if (auto* edit = ControlAs<QLineEdit>(kTrailer)) edit->clear();
    }
}
