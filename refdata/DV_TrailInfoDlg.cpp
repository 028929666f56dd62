#include "refdata/DV_TrailInfoDlg.h"

#include <QComboBox>
#include <QEvent>
#include <QListWidget>

#include "foundation/db/DB_General.h"
#include "foundation/ui/DB_ComboBox.h"
#include "foundation/ui/DB_Edit.h"
#include "foundation/ui/DB_RadioButton.h"
#include "foundation/util/DbLookups.h"
#include "refdata/RefDataControls.h"
#include "refdata/RefDataHelpers.h"
#include "refdata/RefDataKeys.h"
#include "refdata/RefDataTexts.h"

// ---- pages ----

DV_TrailInfoPageDlg::DV_TrailInfoPageDlg(DV_TrailInfoDlg* dialog, int resourceId)
    : DB_PropPage(dialog, resourceId, resourceId), dialog_(dialog), trailer_(dialog->Trailer()) {}

void DV_TrailInfoPageDlg::SetupWindow() {
    DB_PropPage::SetupWindow();
    TransferData(platform::Transfer::Set);
}

void DV_TrailInfoPageDlg::TransferData(platform::Transfer direction) {
    if (direction == platform::Transfer::Set) {
        FillLookups();
        LoadControls();
        return;
    }
    StoreControls();
    SaveAndCommit(&trailer_);
}

void DV_TrailInfoPageDlg::LoadControls() {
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

void DV_TrailInfoPageDlg::StoreControls() {
    for (DB_Edit* edit : edits_) {
        trailer_.MarkModified(edit->StoreField());
    }
    for (DB_ComboBox* combo : combos_) {
        trailer_.MarkModified(combo->StoreField());
    }
    for (DB_RadioButton* radio : radios_) {
        trailer_.MarkModified(radio->StoreField());
    }
}

bool DV_TrailInfoPageDlg::IsModified() {
    bool modified = trailer_.IsModified();
    for (DB_Edit* edit : edits_) {
        modified = modified || edit->IsModified();
    }
    for (DB_ComboBox* combo : combos_) {
        modified = modified || combo->IsModified();
    }
    return modified;
}

DV_TrailInfoPage1Dlg::DV_TrailInfoPage1Dlg(DV_TrailInfoDlg* dialog) : DV_TrailInfoPageDlg(dialog, 5) {
    edits_ = {new DB_Edit(this, 106, "Owner", &trailer_), new DB_Edit(this, 107, "ModelYear", &trailer_)};
    radios_ = {new DB_RadioButton(this, 104, "Age", &trailer_, "N"),
               new DB_RadioButton(this, 105, "Age", &trailer_, "U")};
    for (int id : {106, 107}) {
        if (QWidget* edit = Control(id)) {
            edit->installEventFilter(this);
        }
    }
}

void DV_TrailInfoPage1Dlg::ClearControls() {
    edits_[0]->SetText("");
}

bool DV_TrailInfoPage1Dlg::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusOut) {
        EvOwnerKillFocus();
    }
    return DV_TrailInfoPageDlg::eventFilter(watched, event);
}

void DV_TrailInfoPage1Dlg::EvOwnerKillFocus() {
    dialog_->UpdateTrailerLine(refdata::Left(edits_[0]->Text(), 29), refdata::Left(edits_[1]->Text(), 99));
}

DV_TrailInfoPage2Dlg::DV_TrailInfoPage2Dlg(DV_TrailInfoDlg* dialog) : DV_TrailInfoPageDlg(dialog, 6) {
    combos_ = {new DB_ComboBox(this, 112, "TrailerType", &trailer_)};
    edits_ = {new DB_Edit(this, 104, "SerialNumber", &trailer_), new DB_Edit(this, 109, "LicensePlate", &trailer_),
              new DB_Edit(this, 110, "YearAcquired", &trailer_), new DB_Edit(this, 103, "PurchasePrice", &trailer_),
              new DB_Edit(this, 111, "CostNew", &trailer_)};
    edits_[3]->grouping = true;
    edits_[4]->grouping = true;
}

void DV_TrailInfoPage2Dlg::FillLookups() {
    refdata::FillCombo(combos_[0], refdata::ReadColumn("TrailerTypes", "Description"), false);
}

std::string DV_TrailInfoPage2Dlg::FirstType() const {
    auto* combo = ControlAs<QComboBox>(112);
    return combo && combo->count() > 0 ? combo->itemText(0).toStdString() : std::string();
}

// ---- the dialog ----

DV_TrailInfoDlg::DV_TrailInfoDlg(QWidget* parent, std::set<std::string> trailersInOpenTrips)
    : DB_PropDlg(parent, kResourceId, kResourceId, 12), trailer_("Trailers", "*", nullptr, nullptr, nullptr, "Number"),
      trailersInOpenTrips_(std::move(trailersInOpenTrips)) {
    trailer_.SetKeepOthersChanges(true); // another clerk's change to the trailer shown is not written over
    PinCurrentTrailer();
    pages_ = {new DV_TrailInfoPage1Dlg(this), new DV_TrailInfoPage2Dlg(this)};
    AddPage("Owner", pages_[0]);
    AddPage("Specifications", pages_[1]);
    SetTabColor(QColor(255, 0, 0)); // the window library's light red
    Commands().Add(kNewTrailer, [this] { CmNewTrailer(); });
    Commands().Add(kDeleteTrailer, [this] { CmDeleteTrailer(); });
    if (QListWidget* list = TrailerList()) {
        connect(list, &QListWidget::itemSelectionChanged, this, [this] {
            if (!filling_) {
                EvTrailerSelChange();
            }
        });
    }
}

int& DV_TrailInfoDlg::NewTrailerCounter() {
    static int counter = 0;
    return counter;
}

QListWidget* DV_TrailInfoDlg::TrailerList() const {
    return ControlAs<QListWidget>(kTrailerList);
}

QRect DV_TrailInfoDlg::GetTabStripRect(QRect area) const {
    // The pages stand right of the trailer list, above the buttons.
    QWidget* list = Control(kTrailerList);
    QWidget* close = Control(1);
    if (list) {
        area.setLeft(list->geometry().right() + 10);
    }
    if (close) {
        area.setBottom(close->geometry().top() - 7);
    }
    return area;
}

std::string DV_TrailInfoDlg::TrailerLine(const std::string& number, const std::string& owner, long modelYear) {
    std::string line = number + "\t" + refdata::Left(owner, 5);
    if (modelYear != 0) {
        line += "\t" + std::to_string(modelYear);
    }
    return line;
}

void DV_TrailInfoDlg::SetupWindow() {
    DB_PropDlg::SetupWindow();
    refdata::SetTabStops(TrailerList(), {110, 200});
    TransferData(platform::Transfer::Set);
}

void DV_TrailInfoDlg::PinCurrentTrailer() {
    if (trailer_.Read()) {
        std::string number, where;
        trailer_.GetString("Number", number);
        DB_Query::MakeCondition(where, "Number", number);
        trailer_.SetWhere(where);
    }
}

bool DV_TrailInfoDlg::IsModified() {
    return trailer_.IsModified() || pages_[0]->IsModified() || pages_[1]->IsModified();
}

void DV_TrailInfoDlg::FillTrailerList() {
    QListWidget* list = TrailerList();
    filling_ = true;
    list->clear();
    DB_Query query("Trailers", "*");
    if (query.RunSelect()) {
        std::string number, owner;
        short year = 0;
        while (query.FetchNext()) {
            query.GetString("Number", number);
            query.GetString("Owner", owner);
            query.GetShort("ModelYear", year);
            refdata::AddLine(list, TrailerLine(number, owner, year));
        }
    }
    query.CloseTable();
    if (list->count() > 0) {
        list->setCurrentRow(0);
    }
    filling_ = false;
}

void DV_TrailInfoDlg::LoadPages() {
    pages_[0]->LoadControls();
    pages_[1]->LoadControls();
}

void DV_TrailInfoDlg::StorePages() {
    pages_[0]->StoreControls();
    pages_[1]->StoreControls();
    InvalidateTaxCalcs();
}

void DV_TrailInfoDlg::TransferData(platform::Transfer direction) {
    if (direction == platform::Transfer::Set) {
        FillTrailerList();
        SelectTrailer(false);
        return;
    }
    StorePages();
    SaveAndCommit(TrailerList()->count() > 0 ? &trailer_ : nullptr);
}

void DV_TrailInfoDlg::EvTrailerSelChange() {
    SelectTrailer(true);
}

void DV_TrailInfoDlg::SelectTrailer(bool storeFirst) {
    if (storeFirst) {
        TransferData(platform::Transfer::Get);
        if (CommitFailed()) {
            // The trailer shown could not be stored: it stays shown, as typed, to be saved again.
            std::string number;
            trailer_.GetString("Number", number);
            filling_ = true;
            TrailerList()->setCurrentRow(refdata::FindKeyLine(TrailerList(), number));
            filling_ = false;
            return;
        }
    }
    const bool none = TrailerList()->currentRow() < 0;
    std::string where;
    if (!none) {
        DB_Query::MakeCondition(where, "Number", refdata::KeyOfLine(refdata::SelectedLine(TrailerList())));
    }
    trailer_.SetWhere(where);
    trailer_.SetModified(false);
    PinCurrentTrailer();
    if (none) {
        trailer_.DefaultRecord();
        const std::string type = static_cast<DV_TrailInfoPage2Dlg*>(pages_[1])->FirstType();
        if (!type.empty()) {
            trailer_.SetString("TrailerType", type);
        }
    }
    LoadPages();
    if (none) {
        pages_[0]->ClearControls();
    }
    SetModified(false);
}

void DV_TrailInfoDlg::UpdateTrailerLine(const std::string& owner, const std::string& modelYear) {
    QListWidget* list = TrailerList();
    const int row = list ? list->currentRow() : -1;
    if (row < 0) {
        return;
    }
    std::string number;
    trailer_.GetString("Number", number);
    const std::string line = TrailerLine(number, owner, LeadingWholeNumber(modelYear));
    filling_ = true;
    list->item(row)->setText(QString::fromStdString(line));
    refdata::SortLines(list);
    list->setCurrentRow(refdata::FindLine(list, line));
    filling_ = false;
}

void DV_TrailInfoDlg::CmNewTrailer() {
    const refdata::NewKeyRules rules{refdata::Text(1000), refdata::Text(1001), "NewTrailer%d", 1002, 1003,
                                     refdata::kTrailerNumberEmpty};
    if (TrailerList()->count() > 0) {
        TransferData(platform::Transfer::Get);
        if (CommitFailed()) {
            return; // the current trailer stays as typed, to be saved again
        }
    }
    const auto number = refdata::AskNewKey(this, rules, NewTrailerCounter(), trailer_.GetFieldLength("Number"));
    if (!number) {
        return;
    }
    if (TrailerExists(*number)) {
        refdata::ErrorBox("Trailer Number '" + *number + refdata::Text(98));
        return;
    }
    QListWidget* list = TrailerList();
    const std::string previous = refdata::KeyOfLine(refdata::SelectedLine(list));
    filling_ = true;
    list->setCurrentRow(refdata::AddLine(list, *number));
    filling_ = false;
    std::string where;
    DB_Query::MakeCondition(where, "Number", *number);
    trailer_.SetWhere(where);
    PinCurrentTrailer();
    trailer_.SetString("Number", *number);
    const std::string type = static_cast<DV_TrailInfoPage2Dlg*>(pages_[1])->FirstType();
    if (!type.empty()) {
        trailer_.SetString("TrailerType", type);
    }
    trailer_.SetModified(true);
    if (!trailer_.Save()) {
        // The layer has told the user; the list shows only trailers the database holds.
        filling_ = true;
        delete list->takeItem(refdata::FindKeyLine(list, *number));
        list->setCurrentRow(previous.empty() ? (list->count() > 0 ? 0 : -1) : refdata::FindKeyLine(list, previous));
        filling_ = false;
        SelectTrailer(false);
        return;
    }
    LoadPages();
    trailer_.SetWhere(where);
    PinCurrentTrailer();
    trailer_.SetModified(false);
    static_cast<DV_TrailInfoPage1Dlg*>(pages_[0])->EvOwnerKillFocus();
    SetModified(false);
}

void DV_TrailInfoDlg::CmDeleteTrailer() {
    QListWidget* list = TrailerList();
    if (list->currentRow() < 0) {
        return;
    }
    std::string number;
    trailer_.GetString("Number", number);
    // A trailer typed into an open trip sheet is that trip's, saved or not: deleted, the sheet's save would store a
    // trip naming a trailer that no longer exists.
    const std::optional<bool> used = trailersInOpenTrips_.count(number)
                                         ? std::optional<bool>(true)
                                         : refdata::ValueInUse("Trips", "Trailer", number);
    if (!used) {
        return; // the trips could not be read (the layer has told why): the trailer is kept
    }
    if (*used) {
        platform::ShowMessageBox({"WARNING", refdata::Text(1004), platform::BoxButtons::Ok, platform::BoxIcon::Error});
        return;
    }
    if (!trailer_.Delete() && TrailerExists(number)) {
        return;
    }
    filling_ = true;
    delete list->takeItem(list->currentRow());
    list->setCurrentRow(list->count() > 0 ? 0 : -1);
    filling_ = false;
    trailer_.SetModified(false);
    if (list->count() > 0) {
        SelectTrailer(false);
        return;
    }
    trailer_.SetWhere("");
    trailer_.DefaultRecord();
    const std::string type = static_cast<DV_TrailInfoPage2Dlg*>(pages_[1])->FirstType();
    if (!type.empty()) {
        trailer_.SetString("TrailerType", type);
    }
    LoadPages();
    pages_[0]->ClearControls();
    SetModified(false);
}

void DV_TrailInfoDlg::CmUndo() {
    ReadStoredAfterFailedCommit(trailer_);
    DB_PropDlg::CmUndo();
    trailer_.SetModified(false);
    LoadPages();
    // The list line took the typed owner and model year when their fields were left; it shows the stored ones again.
    static_cast<DV_TrailInfoPage1Dlg*>(pages_[0])->EvOwnerKillFocus();
}
