#include "refdata/DV_FleetDlgPages.h"

#include <algorithm>

#include <QApplication>
#include <QComboBox>
#include <QCursor>
#include <QString>

#include "foundation/db/DBTrace.h"
#include "foundation/db/DB_General.h"
#include "foundation/db/DB_Record.h"
#include "foundation/ui/DB_ComboBox.h"
#include "foundation/ui/DB_Edit.h"
#include "foundation/ui/DC_LBXChecks.h"
#include "foundation/util/Messages.h"
#include "foundation/util/TextFormat.h"
#include "refdata/DV_FleetDlg.h"
#include "refdata/RefDataControls.h"
#include "refdata/RefDataHelpers.h"
#include "refdata/dbmaint/ArchiveBackup.h"
#include "refdata/dbmaint/ArchiveManager.h"
#include "refdata/RefDataKeys.h"
#include "refdata/RefDataTexts.h"
#include "foundation/ui/TInputDialog.h"

DV_FleetDlgPage::DV_FleetDlgPage(DV_FleetDlg* dialog, int resourceId)
    : DB_PropPage(dialog, resourceId, DV_FleetDlg::kResourceId), dialog_(dialog), fleet_(dialog->Fleet()) {
    if (QComboBox* selector = Selector()) {
        selector->setMaxCount(100000);
        connect(selector, &QComboBox::activated, this, [this] { FleetSelected(); });
    }
}

QComboBox* DV_FleetDlgPage::Selector() const {
    return ControlAs<QComboBox>(101);
}

void DV_FleetDlgPage::SetupWindow() {
    DB_PropPage::SetupWindow();
    if (DV_FleetDlg::FleetNameList().empty()) {
        DV_FleetDlg::FillFleetNameList();
    }
}

void DV_FleetDlgPage::TransferData(platform::Transfer direction) {
    if (direction == platform::Transfer::Get) {
        StoreControls();
    } else {
        LoadControls();
    }
}

void DV_FleetDlgPage::UndoPage() {
    LoadControls();
}

void DV_FleetDlgPage::FleetSelected() {
    dialog_->TransferData(platform::Transfer::Get);
    if (dialog_->CommitFailed()) {
        // The fleet shown could not be stored: every selector goes back to it, and it stays as typed.
        for (int i = 0; i < 4; ++i) {
            dialog_->Page(i)->SelectCurrentFleet();
        }
        return;
    }
    QComboBox* selector = Selector();
    DV_FleetDlg::CurrentFleetIndex() = std::max(0, selector ? selector->currentIndex() : 0);
    const std::string name = selector ? selector->currentText().toStdString() : std::string();
    for (int i = 0; i < 4; ++i) {
        dialog_->Page(i)->SelectCurrentFleet();
    }
    dialog_->SelectFleetByName(&name);
    dialog_->ReloadPages();
}

void DV_FleetDlgPage::SetActive() {
    SelectCurrentFleet();
    UpdateButtons();
}

void DV_FleetDlgPage::FillFleetCombo(int index) {
    QComboBox* selector = Selector();
    if (!selector) {
        return;
    }
    const auto& names = DV_FleetDlg::FleetNameList();
    selector->clear();
    for (const std::string& name : names) {
        selector->addItem(QString::fromStdString(name));
    }
    if (index < 0 || index >= static_cast<int>(names.size())) {
        DV_FleetDlg::CurrentFleetIndex() = 0;
        selector->setCurrentIndex(names.empty() ? -1 : 0);
    } else {
        DV_FleetDlg::CurrentFleetIndex() = index;
        selector->setCurrentIndex(index);
    }
}

void DV_FleetDlgPage::SelectCurrentFleet() {
    if (QComboBox* selector = Selector()) {
        selector->setCurrentIndex(DV_FleetDlg::FleetNameList().empty() ? -1 : DV_FleetDlg::CurrentFleetIndex());
    }
}

void DV_FleetDlgPage::LoadControls() {
    for (DB_Edit* edit : edits_) {
        edit->LoadField();
    }
    for (DB_ComboBox* combo : combos_) {
        refdata::LoadCombo(combo);
    }
    UpdateButtons();
}

void DV_FleetDlgPage::StoreControls() {
    for (DB_Edit* edit : edits_) {
        fleet_.MarkModified(edit->StoreField());
    }
    for (DB_ComboBox* combo : combos_) {
        fleet_.MarkModified(combo->StoreField());
    }
}

void DV_FleetDlgPage::ShowSheetButtons(std::vector<int> shown) {
    for (int id = DV_FleetDlg::kNewFleet; id <= DV_FleetDlg::kRemove; ++id) {
        refdata::ShowControl(*dialog_, id, std::find(shown.begin(), shown.end(), id) != shown.end());
    }
}

void DV_FleetDlgPage::EnableSheetButton(int id, bool enable) {
    dialog_->EnableControl(id, enable);
}

DB_Edit* DV_FleetDlgPage::AddEdit(int id, const char* column) {
    auto* edit = new DB_Edit(this, id, column, &fleet_);
    edits_.push_back(edit);
    return edit;
}

DB_ComboBox* DV_FleetDlgPage::AddCombo(int id, const char* column) {
    auto* combo = new DB_ComboBox(this, id, column, &fleet_);
    combos_.push_back(combo);
    return combo;
}

// ---- Fleet data ----

DV_FleetDlgPage1::DV_FleetDlgPage1(DV_FleetDlg* dialog)
    : DV_FleetDlgPage(dialog, 2101), registered_(new DC_LBXChecks(this, 104)) {
    AddEdit(103, "Description");
    AddEdit(105, "LicenseNumber");
    AddCombo(102, "BaseJurisdiction");
    registered_->SetTextOffset(30);
    registered_->SetCheckCount(1);
    registered_->SetCheckOffset(0, 10);
}

void DV_FleetDlgPage1::DoSheetCommand(int id) {
    switch (id) {
    case DV_FleetDlg::kNewFleet:
        CmNewFleet();
        break;
    case DV_FleetDlg::kChangeName:
        CmChangeName();
        break;
    case DV_FleetDlg::kDeleteFleet:
        CmDeleteFleet();
        break;
    default:
        break;
    }
}

void DV_FleetDlgPage1::SetActive() {
    ShowSheetButtons({DV_FleetDlg::kNewFleet, DV_FleetDlg::kChangeName, DV_FleetDlg::kDeleteFleet});
    DV_FleetDlgPage::SetActive();
}

void DV_FleetDlgPage1::UpdateButtons() {
    const bool any = !DV_FleetDlg::FleetNameList().empty();
    EnableSheetButton(DV_FleetDlg::kChangeName, any);
    EnableSheetButton(DV_FleetDlg::kDeleteFleet, any);
}

void DV_FleetDlgPage1::FillBaseJurisdictions() {
    refdata::FillCombo(combos_[0], refdata::OfferedJurisdictions(), false);
    std::string base;
    fleet_.GetString("BaseJurisdiction", base);
    if (!base.empty()) {
        return;
    }
    DB_Record company("Company", "*");
    if (company.Read()) {
        company.GetString("Jurisdiction", base);
    } else if (auto* box = ControlAs<QComboBox>(102); box && box->count() > 0) {
        base = box->itemText(0).toStdString();
    }
    fleet_.SetString("BaseJurisdiction", base);
}

void DV_FleetDlgPage1::LoadControls() {
    FillBaseJurisdictions();
    if (DV_FleetDlg::FleetNameList().empty()) {
        DV_FleetDlg::FillFleetNameList();
    }
    DV_FleetDlgPage::LoadControls();
    FillRegisteredList();
    LoadRegistered();
}

void DV_FleetDlgPage1::FillRegisteredList() {
    registered_->ClearList();
    std::string where;
    DB_Query::AddCondition(where, "Abbreviation", "PQ", nullptr, nullptr, "!=");
    DB_Query::AddCondition(where, "Abbreviation", "NF", nullptr, nullptr, "!=");
    DB_Query query("Jurisdictions", "Abbreviation, FuelAccountID", where.c_str());
    if (query.RunSelect()) {
        std::string code, account;
        while (query.FetchNext()) {
            query.GetString("Abbreviation", code);
            query.GetString("FuelAccountID", account);
            registered_->AddString(code + " " + account);
        }
    }
    query.CloseTable();
}

void DV_FleetDlgPage1::LoadRegistered() {
    for (int i = 0; i < registered_->Count(); ++i) {
        registered_->SetItemData(i, 0);
    }
    std::string where;
    DB_Query::MakeCondition(where, "FleetID", dialog_->CurrentFleet());
    DB_Query query("FleetRegistered", "Jurisdiction", where.c_str());
    if (query.RunSelect()) {
        std::string code;
        while (query.FetchNext()) {
            query.GetString("Jurisdiction", code);
            const QString prefix = QString::fromStdString(code + " ");
            for (int i = 0; i < registered_->Count(); ++i) {
                if (QString::fromStdString(registered_->String(i)).startsWith(prefix, Qt::CaseInsensitive)) {
                    registered_->SetItemData(i, 1);
                    break;
                }
            }
        }
    }
    query.CloseTable();
    if (QWidget* list = registered_->Widget()) {
        list->update();
    }
}

void DV_FleetDlgPage1::StoreControls() {
    DV_FleetDlgPage::StoreControls();
    for (int i = 0; i < registered_->Count(); ++i) {
        if (DC_LBXChecks::IsChanged(registered_->ItemData(i))) {
            dialog_->MarkTaxBaseChanged();
        }
    }
}

bool DV_FleetDlgPage1::StoreRows() {
    const std::string fleet = dialog_->CurrentFleet();
    if (fleet.empty()) {
        return true;
    }
    std::string license;
    fleet_.GetString("LicenseNumber", license);
    for (int i = 0; i < registered_->Count(); ++i) {
        const std::uint32_t mask = registered_->ItemData(i);
        if (!DC_LBXChecks::IsChanged(mask)) {
            continue;
        }
        const std::string code = registered_->String(i).substr(0, 2);
        std::string where;
        DB_Query::AddCondition(where, "FleetID", fleet);
        // The mark was found whatever the stored abbreviation's case, and so is the row it stands for.
        where += " and upper(Jurisdiction) = " + DBQuote(QString::fromStdString(code).toUpper().toStdString());
        DB_Query remove;
        remove.SetStatement("delete from FleetRegistered where " + where);
        if (!remove.RunStatement()) {
            return false;
        }
        if (mask & 1u) {
            DB_Query insert;
            insert.SetStatement("insert into FleetRegistered (FleetID, Jurisdiction, LicenseNumber) values (" +
                                DBQuote(fleet) + ", " + DBQuote(code) + ", " + DBQuote(license) + ")");
            if (!insert.RunStatement()) {
                return false;
            }
        }
    }
    return true;
}

void DV_FleetDlgPage1::RowsCommitted() {
    for (int i = 0; i < registered_->Count(); ++i) {
        registered_->SetItemData(i, registered_->ItemData(i) & ~DC_LBXChecks::kChangedBit);
    }
}

namespace {

const refdata::NewKeyRules& FleetRules() {
    static const refdata::NewKeyRules rules{refdata::Text(500), refdata::Text(501), "NewFleet%d", 100,
                                            refdata::kFleetNameTabs, refdata::kFleetNameEmpty, false};
    return rules;
}

} // namespace

void DV_FleetDlgPage1::CmNewFleet() {
    dialog_->TransferData(platform::Transfer::Get);
    if (dialog_->CommitFailed()) {
        return; // the fleet shown stays as typed, to be saved again
    }
    const auto name = refdata::AskNewKey(this, FleetRules(), DV_FleetDlg::NewFleetCounter(), 20);
    if (!name) {
        return;
    }
    bool active = false;
    const bool exists = DV_FleetDlg::FindFleet(*name, &active);
    if (exists && active) {
        ShowErrorId(504, *name);
        return;
    }
    if (exists && !refdata::AskYesNo(FormatText(refdata::Text(524), *name), "Confirm")) {
        return;
    }
    if (DBCountRows("Fleets") >= 2147483646L) {
        ShowErrorId(518);
        return;
    }
    const std::string previous = dialog_->CurrentFleet();
    dialog_->FillFleetCombos(DV_FleetDlg::AddFleetName(*name));
    dialog_->SelectFleetByName(&*name);
    fleet_.SetString("FleetName", *name);
    fleet_.SetString("Active", "Y");
    FillBaseJurisdictions();
    fleet_.SetModified(true);
    if (!fleet_.Save()) {
        // The layer has told the user; the lists show only fleets the database holds.
        DV_FleetDlg::RemoveFleetName(*name);
        const auto& names = DV_FleetDlg::FleetNameList();
        const auto at = std::find(names.begin(), names.end(), previous);
        dialog_->FillFleetCombos(at == names.end() ? -1 : static_cast<int>(at - names.begin()));
        const std::string shown = dialog_->CurrentFleet();
        dialog_->SelectFleetByName(shown.empty() ? nullptr : &shown);
        dialog_->ReloadPages();
        return;
    }
    dialog_->MarkTaxBaseChanged();
    dialog_->ReloadPages();
}

bool DV_FleetDlgPage1::RenameFleet(const std::string& from, const std::string& to) {
    // Every table that names a fleet follows in the same transaction; a failure leaves all of them as they were.
    static const std::pair<const char*, const char*> references[] = {
        {"Fleets", "FleetName"},        {"Trips", "FleetID"},         {"Units", "FleetID"},
        {"UnitHistory", "FleetName"},   {"FleetFamilies", "FleetID"}, {"FleetFamilies", "ParentFleetID"},
        {"FleetRegistered", "FleetID"}, {"SelectedFleets", "FleetID"}};
    for (const auto& [table, column] : references) {
        std::string where;
        DB_Query::MakeCondition(where, column, from);
        DB_Query update;
        update.SetStatement(std::string("update ") + table + " set " + column + " = " + DBQuote(to) + " where " +
                            where);
        if (!update.RunStatement() && DBSqlCode() < 0) {
            gDatabase.RollbackWork();
            return false;
        }
    }
    return gDatabase.CommitWork();
}

void DV_FleetDlgPage1::CmChangeName() {
    dialog_->TransferData(platform::Transfer::Get);
    if (dialog_->CommitFailed()) {
        return; // the fleet shown stays as typed, to be saved again before it is renamed
    }
    const std::string current = dialog_->CurrentFleet();
    if (current.empty()) {
        return;
    }
    std::string name;
    for (;;) {
        TInputDialog box(this, refdata::Text(503), FormatText(refdata::Text(502), current), name, 19);
        if (box.Execute() != platform::IDOK) {
            return;
        }
        if (const int refusal = refdata::KeyRefusal(name, FleetRules())) {
            refdata::ErrorBox(refdata::Text(refusal));
            return;
        }
        bool active = false;
        if (!DV_FleetDlg::FindFleet(name, &active)) {
            break;
        }
        // A retired fleet keeps its name: taking it would merge two fleets' trips under one name.
        ShowErrorId(active ? 504 : refdata::kRenameToRetired, name);
    }
    // The archives first: a rename cut short there is finished by giving it again, since the main database still
    // names the fleet the old way; the main database's tables then follow in one transaction.
    int archiveError = 0;
    {
        QApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
        ArchiveManager archives(ArchiveManager::DatabaseFolder());
        archives.SetBackUp(dbmaint::BackUpFirst);
        archiveError = archives.RenameFleetInArchives(current, name);
        QApplication::restoreOverrideCursor();
    }
    if (archiveError) {
        gDatabase.RollbackWork();
        ShowErrorId(archiveError);
        dialog_->SelectFleetByName(&current);
        dialog_->ReloadPages();
        return;
    }
    if (!RenameFleet(current, name)) {
        ShowErrorId(refdata::kRenameFailed, current);
        dialog_->SelectFleetByName(&current);
        dialog_->ReloadPages();
        return;
    }
    DV_FleetDlg::RemoveFleetName(current);
    dialog_->FillFleetCombos(DV_FleetDlg::AddFleetName(name));
    dialog_->SelectFleetByName(&name);
    dialog_->MarkTaxBaseChanged();
    dialog_->ReloadPages();
}

void DV_FleetDlgPage1::CmDeleteFleet() {
    const std::string name = dialog_->CurrentFleet();
    if (name.empty() ||
        !refdata::AskYesNo(FormatText(refdata::Text(505), name), refdata::Text(506))) {
        return;
    }
    std::string where;
    DB_Query::AddCondition(where, "FleetID", name);
    DB_Query::AddCondition(where, "ActiveUnit", "Y");
    if (DBCountRows("Units", where.c_str()) > 0) {
        ShowErrorId(507, name);
        return;
    }
    where.clear();
    DB_Query::MakeCondition(where, "ParentFleetID", name);
    if (DBCountRows("FleetFamilies", where.c_str()) > 0) {
        ShowErrorId(508, name);
        return;
    }
    // The fleet is retired first and then loses its link to a parent fleet: a refused retire leaves the link in
    // place, and a refused unlink takes the retire back, so the fleet is never left active without its parent.
    where.clear();
    DB_Query::MakeCondition(where, "FleetName", name);
    DB_Query retire;
    retire.SetStatement("update Fleets set Active = 'N' where " + where);
    if (!retire.RunStatement()) {
        return;
    }
    std::string family;
    DB_Query::MakeCondition(family, "FleetID", name);
    DB_Query unlink;
    unlink.SetStatement("delete from FleetFamilies where " + family);
    if (!unlink.RunStatement() && DBSqlCode() < 0) {
        std::string active;
        fleet_.GetString("Active", active);
        retire.SetStatement("update Fleets set Active = " + (active.empty() ? std::string("NULL") : DBQuote(active)) +
                            " where " + where);
        retire.RunStatement();
        return;
    }
    dialog_->SelectFleetByName(nullptr);
    DV_FleetDlg::RemoveFleetName(name);
    dialog_->FillFleetCombos(-1);
    dialog_->MarkTaxBaseChanged();
    const std::string first = dialog_->CurrentFleet();
    dialog_->SelectFleetByName(first.empty() ? nullptr : &first);
    dialog_->ReloadPages();
}

// ---- Address ----

DV_FleetDlgPage4::DV_FleetDlgPage4(DV_FleetDlg* dialog) : DV_FleetDlgPage(dialog, 2104) {
    AddEdit(104, "Address1");
    AddEdit(105, "Address2");
    AddEdit(106, "City");
    AddCombo(107, "Jurisdiction");
    AddEdit(108, "ZipCode");
    AddCombo(109, "Country");
    AddEdit(110, "FEIN");
}

void DV_FleetDlgPage4::SetActive() {
    ShowSheetButtons({});
    DV_FleetDlgPage::SetActive();
}

void DV_FleetDlgPage4::LoadControls() {
    refdata::FillCombo(combos_[0], refdata::OfferedJurisdictions(), false);
    refdata::FillCombo(combos_[1], refdata::ReadColumn("Countries", "Name", nullptr, "SortOrder"), false);
    if (fleet_.IsNull("Country")) {
        fleet_.SetString("Country", "");
    }
    if (DV_FleetDlg::FleetNameList().empty()) {
        DV_FleetDlg::FillFleetNameList();
    }
    DV_FleetDlgPage::LoadControls();
}
