/*
 * Keeps one record of Units in step with a list of units and four tabbed pages that edit it.
 * Choosing another line first stores the pages and commits, then points the record at the new unit
 * and loads the pages from it; a failed commit puts the selection back. Each list line starts with
 * the unit's ID, and the line's key leads back to the row. While the code itself changes the list
 * it sets filling_, so that the selection handler does not store or load halfway through.
 */
#include "refdata/DV_EqpInfoDlg.h"

#include <QComboBox>
#include <QListWidget>

#include "foundation/db/DBHelpers.h"
#include "foundation/db/DB_General.h"
#include "foundation/util/DbLookups.h"
#include "foundation/util/TextFormat.h"
#include "refdata/DV_EqpInfoPages.h"
#include "refdata/RefDataControls.h"
#include "refdata/RefDataHelpers.h"
#include "refdata/RefDataKeys.h"
#include "refdata/RefDataTexts.h"

namespace {

// The first entry of a combo box of a page, or "" when it has none.
std::string FirstEntry(DV_EqpInfoPageDlg* page, int id) {
    auto* combo = page->ControlAs<QComboBox>(id);
    return combo && combo->count() > 0 ? combo->itemText(0).toStdString() : std::string();
}

} // namespace

DV_EqpInfoDlg::DV_EqpInfoDlg(QWidget* parent, std::set<std::string> unitsInOpenTrips)
    : DB_PropDlg(parent, kResourceId, kResourceId, 12), unit_("Units", "*", "ActiveUnit = 'Y'", nullptr, nullptr, "ID"),
      unitsInOpenTrips_(std::move(unitsInOpenTrips)) {
    unit_.SetKeepOthersChanges(true); // another clerk's change to the unit shown is not written over
    // Narrows the record from the active units to the one it has read, before the pages are built
    // on it.
    PinCurrentUnit();
    pages_ = {new DV_EqpInfoPage1Dlg(this), new DV_EqpInfoPage2Dlg(this), new DV_EqpInfoPage3Dlg(this),
              new DV_EqpInfoPage4Dlg(this)};
    AddPage("Owner", pages_[0]);
    AddPage("Specifications", pages_[1]);
    AddPage("ID", pages_[2]);
    AddPage("Features", pages_[3]);
    SetTabColor(QColor(255, 0, 0)); // the window library's light red
    SetReferenceControl(565);
    Commands().Add(kNewUnit, [this] { CmNewUnit(); });
    Commands().Add(kDeleteUnit, [this] { CmDeleteUnit(); });
    if (QListWidget* list = UnitList()) {
        connect(list, &QListWidget::itemSelectionChanged, this, [this] {
            // Without this test, filling or sorting the list would store the pages as if the user
            // had chosen another unit.
            if (!filling_) {
                EvUnitSelChange();
            }
        });
    }
}

DV_EqpInfoDlg::~DV_EqpInfoDlg() = default;

QListWidget* DV_EqpInfoDlg::UnitList() const {
    return ControlAs<QListWidget>(kUnitList);
}

int& DV_EqpInfoDlg::NewUnitCounter() {
    static int counter = 0;
    return counter;
}

void DV_EqpInfoDlg::SetupWindow() {
    DB_PropDlg::SetupWindow();
    refdata::SetTabStops(UnitList(), {120, 230});
    TransferData(platform::Transfer::Set);
}

// Reads a row under the present condition and then makes that row's ID the condition, so that the
// record stands for this unit alone. When no row is found the condition stays as it was, which
// CmNewUnit relies on for an ID not yet stored.
void DV_EqpInfoDlg::PinCurrentUnit() {
    if (unit_.Read()) {
        std::string id, where;
        unit_.GetString("ID", id);
        DB_Query::MakeCondition(where, "ID", id);
        unit_.SetWhere(where);
    }
}

bool DV_EqpInfoDlg::IsModified() {
    bool modified = unit_.IsModified();
    for (DV_EqpInfoPageDlg* page : pages_) {
        // The page stands left of the || so that each page is asked, even after a change has been
        // found.
        modified = page->IsModified() || modified;
    }
    return modified;
}

// Selects the first line with filling_ set, so the handler stays silent and the caller has to load
// that unit itself, as TransferData does with SelectUnit(false).
void DV_EqpInfoDlg::FillUnitList() {
    QListWidget* list = UnitList();
    filling_ = true;
    list->clear();
    DB_Query query("Units", "*");
    if (query.RunSelect()) {
        std::string id, active, driver, comments;
        while (query.FetchNext()) {
            query.GetString("ActiveUnit", active);
            if (active == "N") {
                continue;
            }
            query.GetString("ID", id);
            query.GetString("Driver", driver);
            query.GetString("Comments", comments);
            // UpdateUnitLine builds its line in the same layout; the two must change together.
            refdata::AddLine(list, id + "\t" + refdata::Left(driver, 5) + "\t" + comments);
        }
    }
    query.CloseTable();
    if (list->count() > 0) {
        list->setCurrentRow(0);
    }
    filling_ = false;
}

void DV_EqpInfoDlg::LoadPages() {
    for (DV_EqpInfoPageDlg* page : pages_) {
        page->LoadControls();
    }
}

// The fourth page is left out: its features are rows of another table and are written by StoreRows
// during the commit.
void DV_EqpInfoDlg::StorePages() {
    for (int i = 0; i < 3; ++i) {
        pages_[i]->StoreControls();
    }
    InvalidateTaxCalcs();
}

void DV_EqpInfoDlg::TransferData(platform::Transfer direction) {
    if (direction == platform::Transfer::Set) {
        FillUnitList();
        SelectUnit(false);
        return;
    }
    StorePages();
    // With an empty list the pages show defaults that belong to no unit, so no record is handed
    // over. The features' changed marks are cleared only after success; after a failure they
    // remain, and the next attempt writes those rows again.
    if (SaveAndCommit(UnitList()->count() > 0 ? &unit_ : nullptr, [this] { return pages_[3]->StoreRows(); })) {
        pages_[3]->RowsCommitted();
    }
}

void DV_EqpInfoDlg::EvUnitSelChange() {
    SelectUnit(true);
}

// Takes the first entry of the fuel, type and make combo boxes, so the pages must have filled
// their lookups before. The first number of each tuple is an index into pages_, so 1 is the second
// page. An empty combo box leaves its column alone.
void DV_EqpInfoDlg::SetNewUnitDefaults() {
    unit_.SetNull("FleetID");
    char distance = 'M';
    std::string name;
    GetDistUnitsDefault(distance, name);
    unit_.SetString("OdometerRecords", std::string(1, distance));
    for (auto [page, id, column] : {std::tuple{1, 529, "FuelType"}, std::tuple{2, 530, "UnitType"},
                                    std::tuple{2, 531, "UnitMake"}}) {
        const std::string first = FirstEntry(pages_[page], id);
        if (!first.empty()) {
            unit_.SetString(column, first);
        }
    }
}

// Moves the record and the pages to the selected line. Pass false when what the pages show must
// not be written, as after a unit was retired or could not be saved.
void DV_EqpInfoDlg::SelectUnit(bool storeFirst) {
    if (storeFirst) {
        TransferData(platform::Transfer::Get);
        if (CommitFailed()) {
            // The unit shown could not be stored: it stays shown, as typed, to be saved again.
            std::string id;
            // The record has not been moved yet, so its ID is still that of the unit left behind,
            // while the list already shows the new choice.
            unit_.GetString("ID", id);
            filling_ = true;
            UnitList()->setCurrentRow(refdata::FindKeyLine(UnitList(), id));
            filling_ = false;
            return;
        }
    }
    const std::string id = refdata::KeyOfLine(refdata::Left(refdata::SelectedLine(UnitList()), 255));
    std::string where;
    // A selected line sets a condition on its ID even if the key is empty; the condition stays
    // empty only when no line is selected.
    if (!id.empty() || UnitList()->currentRow() >= 0) {
        DB_Query::MakeCondition(where, "ID", id);
    }
    unit_.SetWhere(where);
    unit_.SetModified(false);
    PinCurrentUnit();
    const bool none = UnitList()->currentRow() < 0;
    if (none) {
        unit_.DefaultRecord();
        SetNewUnitDefaults();
    }
    LoadPages();
    if (none) {
        pages_[0]->ClearControls();
    }
    SetModified(false);
}

// The list is sorted again after the change and the line may move, so it is found by its whole
// text and selected anew. An owner "Johnson" shows as "Johns".
void DV_EqpInfoDlg::UpdateUnitLine(const std::string& owner, const std::string& comment) {
    QListWidget* list = UnitList();
    const int row = list ? list->currentRow() : -1;
    if (row < 0) {
        return;
    }
    std::string id;
    unit_.GetString("ID", id);
    const std::string line = id + "\t" + refdata::Left(owner, 5) + "\t" + comment;
    filling_ = true;
    list->item(row)->setText(QString::fromStdString(line));
    refdata::SortLines(list);
    list->setCurrentRow(refdata::FindLine(list, line));
    filling_ = false;
}

// Stores the current unit, asks for an ID, then saves the new or re-activated unit at once, so
// that the pages work on a row the database holds. An ID of an active unit is refused.
void DV_EqpInfoDlg::CmNewUnit() {
    // A unit ID left empty by the trimming is refused: trips without a unit would read as that unit's.
    const refdata::NewKeyRules rules{refdata::Text(94), refdata::Text(95), "NewUnit%d", 96, 97,
                                     refdata::kUnitIdEmpty};
    if (UnitList()->count() > 0) {
        TransferData(platform::Transfer::Get);
        if (CommitFailed()) {
            return; // the current unit stays as typed, to be saved again
        }
    }
    const auto key = refdata::AskNewKey(this, rules, NewUnitCounter(), unit_.GetFieldLength("ID"));
    if (!key) {
        return;
    }
    const std::string& id = *key;
    bool active = false;
    bool reactivate = false;
    if (UnitExists(id, &active)) {
        if (active) {
            refdata::ErrorBox("Unit ID '" + id + refdata::Text(98));
            return;
        }
        if (!refdata::AskYesNo(FormatText(refdata::Text(527), id), "Confirm")) {
            return;
        }
        reactivate = true;
    }
    QListWidget* list = UnitList();
    // Remembered before the new line takes the selection, for the way back if the save fails.
    const std::string previous = refdata::KeyOfLine(refdata::SelectedLine(list));
    filling_ = true;
    list->setCurrentRow(refdata::AddLine(list, id));
    filling_ = false;
    std::string where;
    DB_Query::MakeCondition(where, "ID", id);
    unit_.SetWhere(where);
    PinCurrentUnit();
    unit_.SetString("ID", id);
    unit_.SetString("ActiveUnit", "Y");
    // A re-activated unit keeps its stored values; only a new one gets the defaults and empty
    // dates.
    if (!reactivate) {
        SetNewUnitDefaults();
        unit_.SetNull("EffectiveDate");
        unit_.SetNull("LicEndDate");
    }
    unit_.SetModified(true);
    if (!unit_.Save()) {
        // The layer has told the user; the list shows only units the database holds.
        filling_ = true;
        delete list->takeItem(refdata::FindKeyLine(list, id));
        // Goes back to the line selected before; if there was none, to the first line, or to no
        // selection in an empty list.
        list->setCurrentRow(previous.empty() ? (list->count() > 0 ? 0 : -1) : refdata::FindKeyLine(list, previous));
        filling_ = false;
        // Nothing is stored first, since the record still holds the unit that was just refused.
        SelectUnit(false);
        return;
    }
    LoadPages();
    unit_.SetWhere(where);
    PinCurrentUnit();
    unit_.SetModified(false);
    // The new line holds only the ID so far; this adds the driver and comment, which a
    // re-activated unit may already have.
    static_cast<DV_EqpInfoPage1Dlg*>(pages_[0])->EvOwnerKillFocus();
    SetModified(false);
}

std::optional<bool> DV_EqpInfoDlg::UnitUsedByTrips(const std::string& id) {
    return refdata::ValueInUse("Trips", "UnitID", id);
}

// Retires the selected unit in two statements: it is marked inactive, then taken out of
// SelectedUnits. The list and the record are touched only when both have succeeded.
void DV_EqpInfoDlg::CmDeleteUnit() {
    if (UnitList()->currentRow() < 0) {
        return;
    }
    std::string id;
    unit_.GetString("ID", id);
    // A truck typed into an open trip sheet is that trip's, saved or not: retired, the sheet's save would store a
    // trip naming a retired truck.
    const std::optional<bool> used = unitsInOpenTrips_.count(id) ? std::optional<bool>(true) : UnitUsedByTrips(id);
    if (!used) {
        return; // the trips could not be read (the layer has told why): the unit stays as it is
    }
    if (*used) {
        platform::ShowMessageBox({"WARNING", refdata::Text(99), platform::BoxButtons::Ok, platform::BoxIcon::Error});
        return;
    }
    std::string where;
    DB_Query::MakeCondition(where, "ID", id);
    DB_Query retire;
    retire.SetStatement("update Units set ActiveUnit = 'N' where " + where);
    if (!retire.RunStatement()) {
        return;
    }
    std::string selected;
    DB_Query::MakeCondition(selected, "UnitID", id);
    DB_Query selections;
    selections.SetStatement("delete from SelectedUnits where " + selected);
    if (!selections.RunStatement()) {
        // The layer has told the user: a retired unit left in the reports' selections is not kept either.
        std::string active;
        // The record was read before the update, so it still has the former value to put back; an
        // empty one goes back as NULL.
        unit_.GetString("ActiveUnit", active);
        retire.SetStatement("update Units set ActiveUnit = " + (active.empty() ? std::string("NULL") : DBQuote(active)) +
                            " where " + where);
        retire.RunStatement();
        return;
    }

    QListWidget* list = UnitList();
    filling_ = true;
    delete list->takeItem(list->currentRow());
    list->setCurrentRow(list->count() > 0 ? 0 : -1);
    filling_ = false;
    // The record was pinned to the unit now retired. Its condition is widened and its modified
    // mark dropped, so that pending edits to that unit are not saved.
    unit_.SetWhere("ActiveUnit = 'Y'");
    unit_.SetOrderBy("ID");
    unit_.SetModified(false);
    if (list->count() > 0) {
        list->setCurrentRow(refdata::FindKeyLine(list, refdata::KeyOfLine(refdata::SelectedLine(list))));
        SelectUnit(false);
        return;
    }
    unit_.SetWhere("");
    unit_.Read();
    SetNewUnitDefaults();
    LoadPages();
    pages_[0]->ClearControls();
    SetModified(false);
}

void DV_EqpInfoDlg::CmUndo() {
    ReadStoredAfterFailedCommit(unit_);
    DB_PropDlg::CmUndo();
    unit_.SetModified(false);
    // Comes after the undo steps on the record, because the controls are filled from it; the list
    // line below in turn takes its text from the controls.
    LoadPages();
    // The list line took the typed owner and comment when their fields were left; it shows the stored ones again.
    static_cast<DV_EqpInfoPage1Dlg*>(pages_[0])->EvOwnerKillFocus();
}
