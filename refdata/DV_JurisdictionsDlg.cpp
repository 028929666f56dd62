#include "refdata/DV_JurisdictionsDlg.h"

#include <QComboBox>

#include "foundation/db/DB_General.h"
#include "foundation/ui/DB_Edit.h"
#include "foundation/ui/DB_RadioButton.h"
#include "refdata/RefDataControls.h"
#include "refdata/RefDataHelpers.h"

// ---- pages ----

DV_JurisPageDlg::DV_JurisPageDlg(DV_JurisdictionsDlg* dialog, int resourceId)
    : DB_PropPage(dialog, resourceId, DV_JurisdictionsDlg::kResourceId), dialog_(dialog),
      juris_(dialog->Jurisdiction()) {
    edits_.push_back(new DB_Edit(this, 1503, "Name", &juris_));
    if (QComboBox* list = List()) {
        connect(list, &QComboBox::activated, this, [this] { EvJurisdictionSelChange(); });
    }
}

QComboBox* DV_JurisPageDlg::List() const {
    return ControlAs<QComboBox>(1502);
}

void DV_JurisPageDlg::SetupWindow() {
    DB_PropPage::SetupWindow();
    FillJurisdictionList();
    dialog_->LoadPages();
}

void DV_JurisPageDlg::TransferData(platform::Transfer direction) {
    if (direction == platform::Transfer::Set) {
        FillJurisdictionList();
        dialog_->LoadPages();
    } else {
        dialog_->TransferData(direction);
    }
}

void DV_JurisPageDlg::FillJurisdictionList() {
    if (QComboBox* list = List()) {
        list->clear();
        for (const std::string& code : refdata::OfferedJurisdictions()) {
            list->addItem(QString::fromStdString(code));
        }
    }
}

void DV_JurisPageDlg::EvJurisdictionSelChange() {
    dialog_->TransferData(platform::Transfer::Get);
    if (dialog_->CommitFailed()) {
        // The jurisdiction shown could not be stored: every list goes back to it, and it stays as typed.
        std::string shown;
        juris_.GetString("Abbreviation", shown);
        for (int i = 0; i < 4; ++i) {
            if (QComboBox* list = dialog_->Page(i)->List()) {
                list->setCurrentIndex(list->findText(QString::fromStdString(shown)));
            }
        }
        return;
    }
    const std::string code = refdata::Left(List() ? List()->currentText().toStdString() : "", 4);
    std::string where;
    DB_Query::MakeCondition(where, "Abbreviation", code);
    juris_.SetWhere(where);
    dialog_->PinCurrentJurisdiction();
    dialog_->LoadPages();
}

void DV_JurisPageDlg::LoadControls() {
    std::string code;
    juris_.GetString("Abbreviation", code);
    if (QComboBox* list = List()) {
        list->setCurrentIndex(list->findText(QString::fromStdString(code)));
    }
    for (DB_Edit* edit : edits_) {
        edit->LoadField();
    }
    for (DB_RadioButton* radio : radios_) {
        radio->LoadField();
    }
}

void DV_JurisPageDlg::StoreControls() {
    for (DB_Edit* edit : edits_) {
        juris_.MarkModified(edit->StoreField());
    }
    for (DB_RadioButton* radio : radios_) {
        juris_.MarkModified(radio->StoreField());
    }
}

bool DV_JurisPageDlg::IsModified() {
    return juris_.IsModified();
}

void DV_JurisPageDlg::DisableAllBut(std::vector<int> enabled) {
    for (DB_Edit* edit : edits_) {
        edit->Enable(std::find(enabled.begin(), enabled.end(), edit->Id()) != enabled.end());
    }
    for (DB_RadioButton* radio : radios_) {
        radio->Enable(std::find(enabled.begin(), enabled.end(), radio->Id()) != enabled.end());
    }
}

namespace {

class AddressPage : public DV_JurisPageDlg {
public:
    explicit AddressPage(DV_JurisdictionsDlg* dialog) : DV_JurisPageDlg(dialog, 1547) {
        const char* columns[] = {"Address1", "Address2", "Address3", "Address4", "City", "ZipCode", "Country"};
        for (int i = 0; i < 7; ++i) {
            edits_.push_back(new DB_Edit(this, 1521 + i, columns[i], &juris_));
        }
    }
    void LoadControls() override {
        DV_JurisPageDlg::LoadControls();
        DisableAllBut({});
    }
};

class InformationPage : public DV_JurisPageDlg {
public:
    explicit InformationPage(DV_JurisdictionsDlg* dialog) : DV_JurisPageDlg(dialog, 1544) {
        radios_ = {new DB_RadioButton(this, 1511, "TaxMember", &juris_, "IFTA"),
                   new DB_RadioButton(this, 1512, "TaxMember", &juris_, "RFTA"),
                   new DB_RadioButton(this, 1513, "TaxMember", &juris_, "None")};
        edits_.push_back(new DB_Edit(this, 1528, "PhoneNumber", &juris_));
        edits_.push_back(new DB_Edit(this, 1529, "FaxNumber", &juris_));
    }
    void LoadControls() override {
        DV_JurisPageDlg::LoadControls();
        DisableAllBut({});
    }
};

} // namespace

DV_JurisPage3Dlg::DV_JurisPage3Dlg(DV_JurisdictionsDlg* dialog) : DV_JurisPageDlg(dialog, 1546) {
    edits_.push_back(new DB_Edit(this, 1505, "FuelAccountID", &juris_));
    radios_ = {new DB_RadioButton(this, 1508, "TaxCalcMethod", &juris_, "GWM"),
               new DB_RadioButton(this, 1509, "TaxCalcMethod", &juris_, "UWM"),
               new DB_RadioButton(this, 1518, "TaxCalcMethod", &juris_, "GWM"),
               new DB_RadioButton(this, 1519, "TaxCalcMethod", &juris_, "UWM"),
               new DB_RadioButton(this, 1507, "TaxCalcMethod", &juris_, "UWM"),
               new DB_RadioButton(this, 1511, "TaxCalcMethod", &juris_, "GWM")};
}

std::vector<DB_RadioButton*> DV_JurisPage3Dlg::Group() const {
    if (code_ == "NY") {
        return {radios_[0], radios_[1]};
    }
    if (code_ == "OR") {
        return {radios_[2], radios_[3]};
    }
    if (code_ == "AZ" || code_ == "ID") {
        return {radios_[4], radios_[5]};
    }
    return {};
}

void DV_JurisPage3Dlg::LoadControls() {
    juris_.GetString("Abbreviation", code_);
    DB_Record company("Company", "*");
    std::string name = "Your company's";
    if (company.Read()) {
        company.GetString("Name", name);
    }
    refdata::SetStaticText(*this, 1504, name);
    std::string jurisdiction;
    juris_.GetString("Name", jurisdiction);
    refdata::SetStaticText(*this, 1510, jurisdiction);
    // Only the fuel account number and the jurisdiction's own method buttons are loaded; the rest stay hidden.
    for (DB_Edit* edit : edits_) {
        edit->LoadField();
    }
    for (DB_RadioButton* radio : Group()) {
        radio->LoadField();
    }
    if (QComboBox* list = List()) {
        list->setCurrentIndex(list->findText(QString::fromStdString(code_)));
    }
    DisableAllBut({1505, 1508, 1509, 1518, 1519, 1507, 1511});
    const bool ny = code_ == "NY", oregon = code_ == "OR", az = code_ == "AZ", idaho = code_ == "ID";
    for (int id : {1535, 1508, 1509, 1548}) {
        refdata::ShowControl(*this, id, ny);
    }
    for (int id : {1536, 1518, 1519}) {
        refdata::ShowControl(*this, id, oregon);
    }
    refdata::ShowControl(*this, 1520, false);
    for (int id : {1506, 1507, 1511}) {
        refdata::ShowControl(*this, id, az || idaho);
    }
    refdata::ShowControl(*this, 1512, az);
    if (az) {
        refdata::SetStaticText(*this, 1507, "Use Reduced Rate*");
        refdata::SetStaticText(*this, 1511, "Use Full Rate");
    } else if (idaho) {
        refdata::SetStaticText(*this, 1507, "Special Rate");
        refdata::SetStaticText(*this, 1511, "General Rate");
    }
}

void DV_JurisPage3Dlg::StoreControls() {
    for (DB_Edit* edit : edits_) {
        juris_.MarkModified(edit->StoreField());
    }
    for (DB_RadioButton* radio : Group()) {
        juris_.MarkModified(radio->StoreField());
    }
}

bool DV_JurisPage3Dlg::IsModified() {
    bool modified = juris_.IsModified() || edits_[1]->IsModified();
    for (DB_RadioButton* radio : Group()) {
        modified = modified || radio->IsModified();
    }
    return modified;
}

DV_JurisPage4Dlg::DV_JurisPage4Dlg(DV_JurisdictionsDlg* dialog)
    : DV_JurisPageDlg(dialog, 1543), dueDates_("DueDates", "*") {}

void DV_JurisPage4Dlg::LoadControls() {
    DV_JurisPageDlg::LoadControls();
    DisableAllBut({});
    std::string code, where;
    juris_.GetString("Abbreviation", code);
    DB_Query::MakeCondition(where, "Abbreviation", code);
    dueDates_.SetWhere(where);
    dueDates_.Read();
    const std::pair<int, const char*> fields[] = {{1530, "DueDay1"},     {1531, "DueDay2"},     {1532, "DueDay3"},
                                                  {1533, "DueDay4"},     {1505, "IFTADueDay1"}, {1507, "IFTADueDay2"},
                                                  {1506, "IFTADueDay3"}, {1508, "IFTADueDay4"}};
    for (const auto& [id, column] : fields) {
        std::string day;
        if (!dueDates_.IsNull(column)) {
            dueDates_.GetString(column, day);
        }
        refdata::SetStaticText(*this, id, day);
    }
}

// ---- the dialog ----

DV_JurisdictionsDlg::DV_JurisdictionsDlg(QWidget* parent)
    : DB_PropDlg(parent, kResourceId, kResourceId, 1036), juris_("Jurisdictions", "*") {
    juris_.SetKeepOthersChanges(true); // another clerk's change to the jurisdiction shown is not written over
    PinCurrentJurisdiction();
    pages_ = {new AddressPage(this), new InformationPage(this), new DV_JurisPage3Dlg(this),
              new DV_JurisPage4Dlg(this)};
    AddPage("Mailing Address", pages_[0]);
    AddPage("Information", pages_[1]);
    AddPage(" Tax data ", pages_[2]);
    AddPage(" Due dates ", pages_[3]);
    SetTabColor(QColor(255, 0, 0)); // the window library's light red
}

void DV_JurisdictionsDlg::SetupWindow() {
    DB_PropDlg::SetupWindow();
    LoadPages();
}

void DV_JurisdictionsDlg::PinCurrentJurisdiction() {
    if (juris_.Read()) {
        std::string code, where;
        juris_.GetString("Abbreviation", code);
        DB_Query::MakeCondition(where, "Abbreviation", code);
        juris_.SetWhere(where);
    }
    juris_.SetModified(false);
}

void DV_JurisdictionsDlg::LoadPages() {
    for (DV_JurisPageDlg* page : pages_) {
        if (page) {
            page->LoadControls();
        }
    }
}

void DV_JurisdictionsDlg::StorePages() {
    for (DV_JurisPageDlg* page : pages_) {
        page->StoreControls();
    }
}

bool DV_JurisdictionsDlg::IsModified() {
    bool modified = juris_.IsModified();
    for (DV_JurisPageDlg* page : pages_) {
        modified = page->IsModified() || modified;
    }
    return modified;
}

void DV_JurisdictionsDlg::TransferData(platform::Transfer direction) {
    if (direction == platform::Transfer::Set) {
        LoadPages();
        return;
    }
    const bool changed = IsModified();
    StorePages();
    if (changed) {
        InvalidateTaxCalcs();
    }
    if (SaveAndCommit(&juris_))
        juris_.SetModified(false);
}

void DV_JurisdictionsDlg::CmUndo() {
    ReadStoredAfterFailedCommit(juris_);
    DB_PropDlg::CmUndo();
    juris_.SetModified(false);
    LoadPages();
}
