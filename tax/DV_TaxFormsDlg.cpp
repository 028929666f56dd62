#include "tax/DV_TaxFormsDlg.h"

#include "foundation/db/DBHelpers.h"
#include "foundation/db/DBTrace.h"
#include "foundation/db/DB_General.h"
#include "foundation/ui/DB_ComboBox.h"
#include "foundation/ui/DB_Edit.h"
#include "foundation/ui/StatusPopup.h"
#include "foundation/util/DbLookups.h"
#include "foundation/util/Messages.h"
#include "foundation/util/TextFormat.h"
#include "platform/os/MessageBox.h"
#include "resources/StringTable.h"
#include "shell/DV_Application.h"
#include "shell/DV_TextViewer.h"
#include "shell/MainWinMDIClient.h"
#include "tax/DV_TaxCalcs.h"
#include "tax/CloseOut.h"
#include "tax/DV_CloseOutDlg.h"
#include "tax/DV_TFSelFleetDlg.h"
#include "tax/FTaxData.h"
#include "tax/ExchangeRateNotice.h"
#include "tax/MilesWithoutFuel.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLabel>
#include <QListWidget>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <set>

namespace {

std::string Text(int id) {
    auto text = resources::LoadStringText(id);
    return text ? std::string(*text) : std::string();
}

// The leading integer of a control's text (at most 29 characters), 0 when it does not begin with a digit.
int LeadingNumber(const std::string& text) { return std::atoi(text.substr(0, 29).c_str()); }

// A year a date can have. The year columns hold 16 bits: a server refuses a larger year in a condition with a
// database error, and SQLite would store it wrapped into another year.
bool YearOfDates(int year) { return year >= 1 && year <= 9999; }

void Box(const std::string& caption, const std::string& text) {
    platform::ShowMessageBox({caption, text, platform::BoxButtons::Ok, platform::BoxIcon::Warning});
}

}  // namespace

DV_TaxFormsDlg::DV_TaxFormsDlg(QWidget* parent, DV_Application& app, FormOpener opener)
    : DB_Dialog(parent, kResource, kResource),
      app_(app),
      opener_(std::move(opener)),
      selection_("SelectionOptions", "*", ("SelectionCode=" + DBQuote(kTaxReturnSelection)).c_str()) {
    selection_.Read();
    if (!selection_.IsFound()) selection_.SetString("SelectionCode", kTaxReturnSelection);
    DefaultTaxPeriod(selection_);
    quarter_ = new DB_ComboBox(this, kQuarter, "TaxQuarter", &selection_);
    year_ = new DB_Edit(this, kYear, "TaxYear", &selection_);
    Commands().Add(kGenerate, [this] { CmGenerateBaseData(); });
    Commands().Add(kFleet, [this] { CmFleet(); });
    Commands().Add(kOpen, [this] { CmOpenForms(); });
    Commands().Add(kCloseOut, [this] { CmUpdateLateData(); });
    if (auto* combo = ControlAs<QComboBox>(kQuarter)) {
        QObject::connect(combo, &QComboBox::currentIndexChanged, this, [this] { ShowCloseOutState(); });
    }
    if (auto* list = ControlAs<QListWidget>(kJurisdictions)) {
        QObject::connect(list, &QListWidget::itemSelectionChanged, this, [this] { EnableOpen(); });
        QObject::connect(list, &QListWidget::itemDoubleClicked, this, [this] { CmOpenForms(); });
    }
}

DV_TaxFormsDlg::~DV_TaxFormsDlg() = default;

void DV_TaxFormsDlg::SetupWindow() {
    DB_Dialog::SetupWindow();
    TransferData(platform::Transfer::Set);
}

void DV_TaxFormsDlg::TransferData(platform::Transfer direction) {
    if (direction == platform::Transfer::Get) {
        quarter_->StoreField();
        year_->StoreField();
        selection_.SetModified(true);
        if (SaveAndCommit(&selection_)) {
            fleetChoice_.reset();
        } else {
            AfterRollback();  // the dialog stays open
        }
        return;
    }
    quarter_->ClearList();
    DB_Query periods("TaxPeriods", "Description", nullptr, nullptr, nullptr, "Quarter");
    if (periods.RunSelect()) {
        std::string description;
        while (periods.FetchNext()) {
            periods.GetString(0, description);
            quarter_->AddString(description);
        }
    }
    if (auto* list = ControlAs<QListWidget>(kJurisdictions)) {
        list->clear();
        DB_Query jurisdictions("Jurisdictions", "Abbreviation, Name", Text(115).c_str(), nullptr, nullptr, "Name");
        if (jurisdictions.RunSelect()) {
            std::string code, name;
            while (jurisdictions.FetchNext()) {
                jurisdictions.GetString(0, code);
                jurisdictions.GetString(1, name);
                list->addItem(QString::fromStdString(code + ":\t" + name));
            }
        }
    }
    // The list shows the periods' descriptions; the record holds the quarter's number, the description's leading
    // number.
    short quarter = 0;
    selection_.GetShort("TaxQuarter", quarter);
    quarter_->SetSelIndex(-1);
    for (int i = 0; i < quarter_->Count(); ++i) {
        quarter_->SetSelIndex(i);
        if (LeadingNumber(quarter_->Text()) == quarter) break;
        quarter_->SetSelIndex(-1);
    }
    year_->LoadField();
    ShowBaseDataState();
    ShowCloseOutState();
}

int DV_TaxFormsDlg::SelectedQuarter() const {
    auto* combo = ControlAs<QComboBox>(kQuarter);
    return combo ? combo->currentIndex() + 1 : 0;
}

int DV_TaxFormsDlg::TypedYear() const { return std::atoi(year_->Text().substr(0, 9).c_str()); }

void DV_TaxFormsDlg::ShowCloseOutState() {
    const auto moment =
        YearOfDates(TypedYear()) ? CloseOutMoment(TypedYear(), SelectedQuarter()) : std::optional<std::string>();
    if (auto* label = ControlAs<QLabel>(kCloseOutState)) {
        label->setText(QString::fromStdString(moment ? "Late Data was updated on\n" + *moment : std::string()));
    }
    if (auto* button = ControlAs<QAbstractButton>(kCloseOut)) {
        button->setText(moment ? "Re-update Late Data" : "Update Late Data");
    }
    if (QWidget* closedOn = Control(kClosedOn)) closedOn->hide();
}

void DV_TaxFormsDlg::CmUpdateLateData() {
    if (SelectedQuarter() < 1 || !YearOfDates(TypedYear())) {
        Box("Update Late Data", "Choose the tax period and type its year (1 to 9999) first: the late data are "
                                "stamped for that quarter.");
        return;
    }
    std::string moment;
    GetDateString(moment, true);
    DV_CloseOutDlg ask(this, moment);
    if (ask.Execute() != platform::IDOK) return;
    // The moment is stored as the real date and time it names, not as typed. The stamps and the close-out date
    // are committed together at once, so that no later step can drop them; a failure leaves none of them.
    if (auto parsed = ParseCloseOutMoment(moment)) {
        DBErrorScope oneBox;
        if (!SaveCloseOutDate(TypedYear(), SelectedQuarter(), *parsed) || !gDatabase.CommitWork()) {
            gDatabase.RollbackWork();
            if (!DBErrorScope::BoxShown())
                Box("Close Out", "The quarter was not closed out: nothing of it was stored.");
            AfterRollback();
        } else {
            fleetChoice_.reset();  // committed with the stamps
        }
    }
    ShowCloseOutState();
}

void DV_TaxFormsDlg::ShowBaseDataState() {
    DV_TaxCalcs* calcs = app_.CurrentTaxCalcs();
    std::string state = Text(106);
    if (calcs) {
        state = Text(107) + calcs->Period.Description + ", " + std::to_string(calcs->Year) + "\nFleet: " +
                (calcs->FleetNames.empty() ? std::string("Entire Company") : calcs->FleetNames.front());
    }
    if (auto* label = ControlAs<QLabel>(kState)) label->setText(QString::fromStdString(state));
    for (int id : {kStep2, kStep2Text, kJurisdictions}) EnableControl(id, calcs != nullptr);
    EnableOpen();
}

void DV_TaxFormsDlg::EnableOpen() {
    auto* list = ControlAs<QListWidget>(kJurisdictions);
    EnableControl(kOpen, list && list->isEnabled() && !list->selectedItems().isEmpty());
}

void DV_TaxFormsDlg::CmGenerateBaseData() {
    StatusPopup popup(x() + 50, y() + 50, std::string("Generating tax form base data..."));
    const int quarter = LeadingNumber(quarter_->Text());
    const int year = LeadingNumber(year_->Text());
    std::string restrict;
    selection_.GetString("RestrictByFleets", restrict);
    fleetNames_.clear();
    // A fleet choice that could not be read whole (the layer told the user) builds no base: the chosen fleet's
    // return without a sub-fleet's trucks, or the whole company's under the fleet's choice, would be wrong.
    bool fleetsFailed = false;
    if (restrict == "Y") {
        DB_Query first("SelectedFleets", "FleetID", ("SelectionCode=" + DBQuote(kTaxReturnSelection)).c_str(), nullptr,
                       nullptr, "MainFleet DESC");
        fleetsFailed = !first.RunSelect();
        if (!fleetsFailed && first.FetchNext()) {
            std::string fleet;
            first.GetString(0, fleet);
            fleetNames_.push_back(fleet);
            GetFleetFamily(fleet, fleetNames_, &fleetsFailed);
        } else {
            fleetsFailed = fleetsFailed || first.FetchFailed();
        }
    }
    app_.InvalidateTaxCalcs();
    if (fleetsFailed) {
        fleetNames_.clear();
        EndFailedWork();
        return;
    }
    if (!YearOfDates(year)) {  // no quarter of such a year has rates
        ShowErrorText(Text(127));
        ShowBaseDataState();
        return;
    }
    std::string where;
    DB_Query::AddCondition(where, "Quarter", static_cast<long>(quarter));
    DB_Query::AddCondition(where, "Year", static_cast<long>(year));
    DB_Query rates("TaxRates", "COUNT(*)", where.c_str());
    double count = 0;
    if (!rates.RunSelect() || !rates.FetchNext()) {
        EndFailedWork(); // the failed read was told; it says nothing of whether the quarter has rates
        return;
    }
    rates.GetDouble(0, count);
    if (count <= 0) {
        ShowErrorText(Text(127));
    } else {
        auto calcs = std::make_shared<DV_TaxCalcs>(static_cast<short>(quarter), year, false);
        calcs->FleetNames = fleetNames_;
        calcs->ReadBusinessData();
        // A base that could not be built is dropped (its error was shown): no form fills with zeros.
        if (calcs->Compute()) {
            if (!fleetNames_.empty()) calcs->Business.Name += "/" + fleetNames_.front();
            if (const std::string notice = MilesWithoutFuelNotice(*calcs); !notice.empty()) ShowErrorText(notice);
            if (const std::string notice = ExchangeRateNotice(*calcs); !notice.empty()) ShowWarningText(notice);
            app_.SetCurrentTaxCalcs(std::move(calcs));
        } else {
            EndFailedWork();
            return;
        }
    }
    ShowBaseDataState();
}

void DV_TaxFormsDlg::EndFailedWork() {
    // A full disk or a broken file makes the engine undo the whole open transaction, and a server link that went
    // away takes it along: every later statement would fail the same way until the transaction is ended. It is
    // rolled back here (a lost link is opened again), so that the dialog's next step works.
    gDatabase.RollbackWork();
    AfterRollback();
}

void DV_TaxFormsDlg::CmFleet() {
    DV_TFSelFleetDlg fleets(this, selection_);
    // A fleet choice that failed rolled back the transaction that held the base data's work tables: the base
    // data went with it, and so did the fleet rows chosen before it since the last commit.
    const bool ok = fleets.Execute() == platform::IDOK;
    if (ok && fleets.WrittenFleet()) {
        fleetChoice_ = fleets.WrittenFleet();
    } else if (fleets.RolledBack()) {
        AfterRollback();
        return;
    }
    if (ok) {
        app_.InvalidateTaxCalcs();
        ShowBaseDataState();
    }
}

void DV_TaxFormsDlg::AfterRollback() {
    app_.InvalidateTaxCalcs();
    ShowBaseDataState();
    if (fleetChoice_ && !WriteSelectedFleets(*fleetChoice_))
        ShowErrorText("The fleet chosen could not be written again after the database went back; choose it again.");
}

void DV_TaxFormsDlg::CmOpenForms() {
    StatusPopup popup(x() + 50, y() + 50, std::string("Opening tax forms..."));
    OpenSelectedForms();
    // The dialog ends as Cancel ends it: the quarter and year stored, and everything written while it was open (the
    // fleet choice among it) committed. A commit that fails keeps it open, its error shown.
    CmClose();
}

void DV_TaxFormsDlg::ShowReadme(const std::string& name) {
    namespace fs = std::filesystem;
    const fs::path file = fs::path(app_.GetTaxFormsPath()) / name;
    std::error_code ec;
    if (!fs::is_regular_file(file, ec)) return;
    DV_TextViewer viewer(app_.Settings().editorCommand, DV_TextViewer::ReadOnlyWindow(this));
    viewer.ShowAndWait(file.string());
}

void DV_TaxFormsDlg::OpenSelectedForms() {
    // Held for the whole opening: the program's windows keep working while a readme's viewer is open, and a base
    // generated anew or dropped meanwhile (this dialog's buttons) would free the one being read.
    const std::shared_ptr<DV_TaxCalcs> base = app_.SharedTaxCalcs();
    DV_TaxCalcs* calcs = base.get();
    auto* list = ControlAs<QListWidget>(kJurisdictions);
    if (!calcs || !list) return;
    // The forms were chosen from this base: once another has taken its place, nothing more opens from either.
    const auto baseReplaced = [&] { return app_.CurrentTaxCalcs() != calcs; };
    bool firstJurisdiction = true;
    std::set<std::string> readmesShown;
    for (int row = 0; row < list->count(); ++row) {
        if (!list->item(row)->isSelected()) continue;
        const std::string jurisdiction = list->item(row)->text().left(2).toStdString();
        if (firstJurisdiction) {
            ShowReadme("gareadme.txt");
            ShowReadme("formreadme.txt");
            firstJurisdiction = false;
            if (baseReplaced()) return;
        }
        std::string code = jurisdiction;
        for (char& c : code) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        const bool ownReadme =
            code == "ut" || code == "qc" || code == "sk" || code == "on" || code == "tn" || code == "wv";
        // Every form of the jurisdiction, so that an IFTA return can name a state form (a weight-distance return)
        // as a form it refers to; only the IFTA returns are opened of themselves.
        std::vector<TaxForm> forms;
        TaxForm form;
        for (const char* first = jurisdiction.c_str(); calcs->ReadTaxForms(&form, first); first = nullptr) {
            forms.push_back(form);
        }
        const auto isIfta = [](const TaxForm& f) { return f.FormID.find("ifta") != std::string::npos; };
        bool databaseError = false;
        const auto tell = [&](const TaxForm& f, int result) {
            if (result == 0) Box("No Data On Form", FormatText(Text(113), f.FormName, jurisdiction));
            if (result == -1) Box("No Tax Form File", FormatText(Text(114), f.FormName, jurisdiction));
            if (result == -2) databaseError = true;
        };
        std::set<const TaxForm*> told;
        for (TaxForm& each : forms) {
            if (each.Visited || !isIfta(each)) continue;
            each.Visited = true;
            told.insert(&each);
            TaxForm copy = each;
            if (ownReadme && readmesShown.insert(code).second) {
                ShowReadme(code + "readme.txt");
                if (baseReplaced()) return;
            }
            const int result = OpenForm(jurisdiction, copy, forms);
            // The forms it refers to opened first: a missing template or a database error of theirs is told as
            // well (one without data is open and counts as opened, as when it is met again in the list).
            for (const TaxForm& other : forms) {
                if (other.Visited && told.insert(&other).second && other.OpenResult < 0) tell(other, other.OpenResult);
            }
            tell(copy, result);
        }
        if (databaseError) {
            Box("Error Accessing Database", FormatText(Text(101), jurisdiction));
            return;
        }
        if (std::none_of(forms.begin(), forms.end(), isIfta)) {
            Box("No Valid Tax Form", FormatText(Text(110), "IFTA", jurisdiction));
        }
    }
}

int DV_TaxFormsDlg::OpenForm(const std::string& jurisdiction, TaxForm& form, std::vector<TaxForm>& forms) {
    DV_TaxCalcs* calcs = app_.CurrentTaxCalcs();
    if (!calcs) return 0;
    // Referenced forms first, each once.
    for (const std::string* ref : {&form.RefForm1, &form.RefForm2, &form.RefForm3}) {
        if (ref->empty()) continue;
        for (TaxForm& other : forms) {
            if (other.FormID == *ref && !other.Visited) {
                other.Visited = true;
                other.OpenResult = OpenForm(jurisdiction, other, forms);
                // A form whose referenced form could not be filled for a database error would take figures it
                // lacks: it is not opened.
                if (other.OpenResult == -2) return -2;
                break;
            }
        }
    }
    // A form open already for the quarter, of any fuel type, is not opened again and counts as having data.
    if (const MainWinMDIClient* client = app_.GetMDIClient();
        client && client->FindTaxFormWindow(form.FormID, calcs->Year, calcs->Period.Quarter, ""))
        return 1;
    if (!opener_) return -1;  // no form windows: as if the template were missing
    // A state form of a weight-distance jurisdiction reads the quarter's weight classes of its units.
    if (form.FormID.find("ifta") == std::string::npos && !calcs->CalcWeightDistance(jurisdiction, true)) return -2;
    const auto shared = app_.SharedTaxCalcs();
    if (!form.FuelSeparated) return opener_(shared, jurisdiction, form, "");
    DB_Query fuels("FuelTypes", "Abbreviation");
    if (!fuels.RunSelect()) return -2;
    // A window for every fuel type; those without data are closed when the dialog is done.
    int result = 0;
    bool data = false;
    std::string fuel;
    while (fuels.FetchNext()) {
        fuels.GetString(0, fuel);
        result = opener_(shared, jurisdiction, form, fuel);
        // A fuel type's form that failed is a database error of the form, even when another fuel type has data.
        if (result == -2) return -2;
        data = data || result == 1;
    }
    // A read of the fuel types that broke off is a database error, not a form without data.
    if (fuels.FetchFailed()) return -2;
    return data ? 1 : result;
}
