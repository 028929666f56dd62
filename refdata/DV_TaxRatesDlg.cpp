#include "refdata/DV_TaxRatesDlg.h"

#include <QComboBox>
#include <QEvent>
#include <QRadioButton>

#include "foundation/db/DB_General.h"
#include "foundation/ui/DB_BoundColumn.h"
#include "foundation/ui/DB_ComboBox.h"
#include "foundation/ui/DB_Edit.h"
#include "foundation/util/ConversionRates.h"
#include "foundation/util/Conversions.h"
#include "foundation/util/Messages.h"
#include "foundation/util/DbLookups.h"
#include "foundation/util/TextFormat.h"
#include "refdata/RefDataControls.h"
#include "refdata/RefDataHelpers.h"
#include "refdata/SS_TaxRates.h"
#include "platform/spreadsheet/SheetView.h"

#include <QFocusEvent>

DV_TaxRatesDlg::DV_TaxRatesDlg(QWidget* parent)
    : DB_Dialog(parent, kResourceId, kResourceId), options_("SelectionOptions", "*", "SelectionCode = 'RET'") {
    if (!options_.Read()) {
        options_.SetString("SelectionCode", "RET"); // the row the tax-forms dialog shares, written at Close
    }
    DefaultTaxPeriod(options_);
    quarter_ = new DB_ComboBox(this, kQuarter, "TaxQuarter", &options_);
    year_ = new DB_Edit(this, kYear, "TaxYear", &options_);
    grid_ = new SS_TaxRates(this);
    grid_->rateSaved = [this] {
        ratesChanged_ = true;
        InvalidateTaxCalcs();
    };
    if (auto* box = ControlAs<QComboBox>(kQuarter)) {
        connect(box, &QComboBox::activated, this, [this] { ShowQuarter(); });
        box->installEventFilter(this);
    }
    if (QWidget* year = Control(kYear)) {
        year->installEventFilter(this);
    }
    for (int id : {kUsGallon, kCdnLiter}) {
        if (auto* radio = ControlAs<QRadioButton>(id)) {
            connect(radio, &QRadioButton::clicked, this, [this] { ChangeUnits(); });
        }
    }
}

DV_TaxRatesDlg::~DV_TaxRatesDlg() = default;

bool DV_TaxRatesDlg::IsModified() {
    return ratesChanged_;
}

bool DV_TaxRatesDlg::eventFilter(QObject* watched, QEvent* event) {
    if (watched == Control(kYear) && event->type() == QEvent::FocusOut) {
        // Leaving the year shows its quarter. Tab and Shift+Tab go on to the control the clerk moved to (the units,
        // the buttons): taking the focus back into the grid left no way to reach them from the keyboard.
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        ShowQuarter(reason != Qt::TabFocusReason && reason != Qt::BacktabFocusReason);
    } else if (watched == Control(kQuarter) && event->type() == QEvent::MouseButtonPress) {
        // Opening the quarter list stores the selection first.
        TransferData(platform::Transfer::Get);
    }
    return DB_Dialog::eventFilter(watched, event);
}

void DV_TaxRatesDlg::SetupWindow() {
    DB_Dialog::SetupWindow();
    TransferData(platform::Transfer::Set);
    ShowQuarter();
}

void DV_TaxRatesDlg::LoadControls() {
    quarter_->ClearList();
    for (const std::string& description : refdata::ReadColumn("TaxPeriods", "Description", nullptr, "Quarter")) {
        quarter_->AddString(description);
    }
    // The list shows descriptions; the record holds the quarter's number, the description's leading number.
    short quarter = 1;
    options_.GetShort("TaxQuarter", quarter);
    quarter_->SetSelIndex(-1);
    for (int i = 0; i < quarter_->Count(); ++i) {
        quarter_->SetSelIndex(i);
        if (LeadingWholeNumber(quarter_->Text()) == quarter) {
            break;
        }
    }
    year_->LoadField();
    if (auto* radio = ControlAs<QRadioButton>(kUsGallon)) {
        radio->setChecked(true);
    }
    grid_->SetUnits('U');
}

void DV_TaxRatesDlg::TransferData(platform::Transfer direction) {
    if (direction == platform::Transfer::Set) {
        LoadControls();
        return;
    }
    options_.MarkModified(quarter_->StoreField());
    options_.MarkModified(year_->StoreField());
    InvalidateTaxCalcs();
    // The rates stored since the last commit are written again first: a commit that failed rolled them back
    // while the grid still showed them.
    if (SaveAndCommit(&options_, [this] { return grid_->SavePendingRates(); })) {
        ratesChanged_ = false;
        grid_->ForgetPendingRates();
    }
}

void DV_TaxRatesDlg::CmClose() {
    // The Close button ends an open cell edit by taking the focus; the close box and the keyboard's close take
    // none, and the typed rate would go with the dialog unstored.
    if (platform::ss::SheetView* view = grid_->View(); view && view->IsEditing() && !view->CommitEdit())
        return;
    DB_Dialog::CmClose();
}

void DV_TaxRatesDlg::ShowQuarter(bool focusGrid) {
    const int quarter = static_cast<int>(LeadingWholeNumber(refdata::Left(quarter_->Text(), 29)));
    const int year = static_cast<int>(LeadingWholeNumber(refdata::Left(year_->Text(), 29)));
    conversionRate_ = ConversionRateAtOrBefore(quarter, year);
    quarterShown_ = quarter;
    yearShown_ = year;
    refdata::SetStaticText(*this, kUsInCdn, FormatText("$%6.4lf CDN", ConvertCurrency(1, 'U', 'C', conversionRate_)));
    refdata::SetStaticText(*this, kCdnInUs, FormatText("$%6.4lf U.S.", ConvertCurrency(1, 'C', 'U', conversionRate_)));
    grid_->SetConversionRate(conversionRate_);
    grid_->LoadLayout(quarter, year, Control(kFrame));
    grid_->FillRates();
    grid_->show();
    TellStandInExchangeRate();
    if (focusGrid)
        grid_->setFocus();
}

void DV_TaxRatesDlg::TellStandInExchangeRate() const {
    if (grid_->Units() != 'C') return;
    if (const std::string notice =
            ExchangeRateStandInNotice(quarterShown_, yearShown_, "rates in Canadian dollars are converted");
        !notice.empty())
        ShowWarningText(notice);
}

void DV_TaxRatesDlg::ChangeUnits() {
    auto* us = ControlAs<QRadioButton>(kUsGallon);
    grid_->SetUnits(us && us->isChecked() ? 'U' : 'C');
    grid_->FillRates();
    TellStandInExchangeRate();
    grid_->setFocus();
}

void DV_TaxRatesDlg::CmUndo() {
    // Undo takes back the quarter and the units, not the rates typed in the grid: a commit that failed rolled
    // them back, so they are written again before the grid is refilled, and it shows what Close stores.
    if (CommitFailed())
        grid_->SavePendingRates();
    ReadStoredAfterFailedCommit(options_);
    DB_Dialog::CmUndo();
    options_.SetModified(false);
    LoadControls();
    // The quarter and the units are the stored ones again: the grid shows that quarter's rates in those units, so
    // that what it shows and what an edit stores agree with what the dialog checks.
    ShowQuarter();
}
