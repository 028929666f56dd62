/*
 * Shows and stores the report's date restriction, one option field for which the three radio
 * buttons stand with the values Q, D and N. LoadFields fills the quarter list before it selects
 * the stored quarter, and ends in UpdateDateFields, which enables the inputs by report code and
 * checked button. A click on one of the buttons runs UpdateDateFields again. FillTaxPeriods notes
 * in periodsWhole_ whether the list was read to its end, and StoreFields writes nothing back
 * unless it was.
 */
#include "reports/DV_ReportPage1Dlg.h"

#include "foundation/db/DB_Record.h"
#include "foundation/ui/DB_BoundColumn.h"
#include "foundation/ui/DB_ComboBox.h"
#include "foundation/ui/DB_Edit.h"
#include "foundation/ui/DB_RadioButton.h"

#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>

DV_ReportPage1Dlg::DV_ReportPage1Dlg(DV_ReportDialog* sheet, DB_Record& title, DB_Record& options)
    : DV_ReportPageDlg(sheet, kResourceId, title, options),
      taxPeriod_(new DB_RadioButton(this, kTaxPeriod, "RestrictByDate", &options, "Q")),
      range_(new DB_RadioButton(this, kRange, "RestrictByDate", &options, "D")),
      noDates_(new DB_RadioButton(this, kNoDates, "RestrictByDate", &options, "N")),
      quarter_(new DB_ComboBox(this, kQuarter, "TaxQuarter", &options)),
      year_(new DB_Edit(this, kYear, "TaxYear", &options)),
      from_(new DB_Edit(this, kFrom, "FromDate", &options)),
      to_(new DB_Edit(this, kTo, "ToDate", &options)) {
    // Qt emits clicked for the user's action and not for setChecked, so LoadFields has to call
    // UpdateDateFields itself.
    for (int id : {kTaxPeriod, kRange, kNoDates}) {
        if (auto* button = ControlAs<QRadioButton>(id)) {
            QObject::connect(button, &QRadioButton::clicked, this, [this] { UpdateDateFields(); });
        }
    }
    for (int id : {kFrom, kTo}) {
        // Ten characters hold a date as yyyy-mm-dd, the same length to which LoadFields cuts the
        // stored values.
        if (auto* edit = ControlAs<QLineEdit>(id)) edit->setMaxLength(10);
    }
}

void DV_ReportPage1Dlg::FillTaxPeriods() {
    quarter_->ClearList();
    // Set before the query, so a select that fails and a read that breaks off both leave it false;
    // an empty table read to its end counts as whole.
    periodsWhole_ = false;
    // By quarter, as the tax forms' and tax rates' lists show them, not in the order the rows are stored in.
    DB_Query periods("TaxPeriods", "Description", nullptr, nullptr, nullptr, "Quarter");
    if (!periods.RunSelect()) return;
    std::string description;
    while (periods.FetchNext()) {
        periods.GetString(0, description);
        quarter_->AddString(description);
    }
    periodsWhole_ = !periods.FetchFailed();
    periods.CloseTable();
}

void DV_ReportPage1Dlg::LoadFields() {
    DV_ReportPageDlg::LoadFields();
    FillTaxPeriods();
    taxPeriod_->LoadField();
    range_->LoadField();
    noDates_->LoadField();
    // The list shows the periods' descriptions, each beginning with its quarter's number.
    if (auto* combo = ControlAs<QComboBox>(kQuarter)) {
        short quarter = 0;
        options_.GetShort("TaxQuarter", quarter);
        // With no match the index stays -1, which leaves the combo box without a selection;
        // quarter 3 takes the first entry whose leading number is 3.
        int index = -1;
        for (int i = 0; i < combo->count(); ++i) {
            if (LeadingWholeNumber(combo->itemText(i).toStdString()) == quarter) {
                index = i;
                break;
            }
        }
        combo->setCurrentIndex(index);
    }
    year_->LoadField();
    from_->LoadField();
    to_->LoadField();
    // Drops a time of day stored after the date; a shorter or empty text passes unchanged.
    for (DB_Edit* edit : {from_, to_}) edit->SetText(edit->Text().substr(0, 10));
    if (auto* note = Control(kGvwNote)) {
        const QComboBox* list = ReportList();
        const std::string text = list != nullptr ? list->currentText().left(3).toStdString() : std::string();
        // The text is looked for inside "Tax Own", so report names beginning with "Tax" or "Own"
        // show the note. An empty text is found as well: with no report list the note is visible.
        note->setVisible(std::string("Tax Own").find(text) != std::string::npos);
    }
    UpdateDateFields();
}

void DV_ReportPage1Dlg::UpdateDateFields() {
    const std::string code = Code();
    if (code == "EQI") {
        for (int id : {kTaxPeriod, kRange, kNoDates}) EnableControl(id, false);
    } else if (code == "LAT" || code == "IJC") {
        EnableControl(kRange, false);
        EnableControl(kNoDates, false);
        // Comes before the buttons are read below, so that the quarter and year are enabled for
        // these reports whatever was checked before.
        taxPeriod_->SetChecked(true);
    } else {
        for (int id : {kTaxPeriod, kRange, kNoDates}) EnableControl(id, true);
    }
    // The inputs follow the buttons as they stand after the report's rules; with "no dates"
    // checked, both pairs are disabled.
    const bool period = taxPeriod_->IsChecked();
    const bool range = range_->IsChecked();
    EnableControl(kQuarter, period);
    EnableControl(kYear, period);
    EnableControl(kFrom, range);
    EnableControl(kTo, range);
}

bool DV_ReportPage1Dlg::StoreFields() {
    // A list of periods read in part (the database layer's box told) may lack the report's quarter, which would
    // be stored as none chosen (0): the page is refused as a write that fails, and the quarter stored before stays.
    if (!periodsWhole_) return false;
    // The only refusal comes before the first store, so a refused page leaves the options as they
    // were.
    taxPeriod_->StoreField();
    range_->StoreField();
    noDates_->StoreField();
    quarter_->StoreField();
    year_->StoreField();
    from_->StoreField();
    to_->StoreField();
    return true;
}
