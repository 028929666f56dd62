/*
 * Limits a report to one jurisdiction through two radio buttons bound to RestrictByJuris and a
 * list whose selected entry is kept as a row of SelectedStates. Each load reads the list again,
 * selects the report's stored entry and then enables the controls by the report's code. One flag
 * covers both reads and blocks storing when either was cut short. Storing deletes the report's
 * rows and inserts at most one, inside the transaction that the base page commits or rolls back.
 */
#include "reports/DV_ReportPage4Dlg.h"

#include "foundation/db/DB_Record.h"
#include "foundation/ui/DB_RadioButton.h"
#include "foundation/util/JurisdictionCodes.h"

#include <QListWidget>
#include <QRadioButton>
#include <algorithm>

DV_ReportPage4Dlg::DV_ReportPage4Dlg(DV_ReportDialog* sheet, DB_Record& title, DB_Record& options)
    : DV_ReportPageDlg(sheet, kResourceId, title, options),
      all_(new DB_RadioButton(this, kAllJurisdictions, "RestrictByJuris", &options, "N")),
      selected_(new DB_RadioButton(this, kSelectedJurisdictions, "RestrictByJuris", &options, "Y")) {
    if (auto* button = ControlAs<QRadioButton>(kAllJurisdictions)) {
        QObject::connect(button, &QRadioButton::clicked, this, [this] { EvAllJurisdictions(); });
    }
    if (auto* button = ControlAs<QRadioButton>(kSelectedJurisdictions)) {
        QObject::connect(button, &QRadioButton::clicked, this, [this] { UpdateJurisdictionList(); });
    }
}

void DV_ReportPage4Dlg::FillJurisdictions() {
    auto* list = ControlAs<QListWidget>(kJurisdictions);
    if (list == nullptr) return;
    list->clear();
    // In the database's order (its keys' bytes): the layout's own sorting follows the desk's language.
    list->setSortingEnabled(false);
    list->setGridSize(QSize(40, list->fontMetrics().height() + 4));
    std::string where;
    // Adds one "!=" test per old code, joined with "and", so a row must differ from all of them to
    // be listed. Joined with "or", two such tests would let every code through.
    for (const auto& pair : kOldJurisdictionCodes)
        DB_Query::AddCondition(where, "Abbreviation", std::string(pair.first), nullptr, nullptr, "!=", "and");
    DB_Query codes("Jurisdictions", "Abbreviation", where.c_str(), nullptr, nullptr, "Abbreviation");
    std::string code;
    // Cleared before the first query, so that either early return below leaves the page refused
    // for storing. It becomes true only after both reads have reached their end.
    listWhole_ = false;
    if (!codes.RunSelect()) return;
    while (codes.FetchNext()) {
        codes.GetString(0, code);
        list->addItem(QString::fromStdString(code));
    }
    const bool codesWhole = !codes.FetchFailed();
    codes.CloseTable();
    std::string chosenWhere;
    DB_Query::MakeCondition(chosenWhere, "SelectionCode", Code());
    DB_Query chosen("SelectedStates", "Jurisdiction", chosenWhere.c_str());
    if (!chosen.RunSelect()) return;
    while (chosen.FetchNext()) {
        chosen.GetString(0, code);
        const auto found = list->findItems(QString::fromStdString(code), Qt::MatchExactly);
        // Only one entry can stay selected. Should the report have several rows, the last one read
        // decides: ON followed by AB leaves AB, and a last code missing from the list leaves
        // nothing selected.
        list->clearSelection();
        if (!found.isEmpty()) list->setCurrentItem(found.front());
    }
    listWhole_ = codesWhole && !chosen.FetchFailed();
    chosen.CloseTable();
}

void DV_ReportPage4Dlg::LoadFields() {
    DV_ReportPageDlg::LoadFields();
    FillJurisdictions();
    all_->LoadField();
    selected_->LoadField();
    // Comes last because it reads the state of the button just loaded to decide whether the list
    // is enabled.
    UpdateJurisdictionList();
}

void DV_ReportPage4Dlg::ApplyReportRules() {
    const std::string code = Code();
    // These are the reports that offer the choice, and any other code disables both buttons: TPM
    // enables them, LAT does not. A new report that needs this page has to be added here.
    static const char* const kWithJurisdictions[] = {"TPM", "JTR", "JTL", "FPS", "BFU",
                                                     "IRP", "OOR", "TDT", "TRA", "WDT"};
    const bool enable = std::any_of(std::begin(kWithJurisdictions), std::end(kWithJurisdictions),
                                    [&](const char* c) { return code == c; });
    EnableControl(kAllJurisdictions, enable);
    EnableControl(kSelectedJurisdictions, enable);
    EnableControl(kJurisdictions, false);
}

void DV_ReportPage4Dlg::UpdateJurisdictionList() {
    ApplyReportRules();
    if (selected_->IsChecked()) EnableControl(kJurisdictions, true);
}

// Clearing the selection makes the next store remove the report's row without inserting another.
// The rules then leave the list disabled.
void DV_ReportPage4Dlg::EvAllJurisdictions() {
    if (all_->IsChecked()) {
        if (auto* list = ControlAs<QListWidget>(kJurisdictions)) list->clearSelection();
    }
    ApplyReportRules();
}

bool DV_ReportPage4Dlg::SaveJurisdictions() {
    // A list read in part (the database layer's box told) may lack the report's jurisdiction: refused as a failed
    // write, so the jurisdiction stored before stays.
    if (!listWhole_) return false;
    const std::string code = DBQuote(Code());
    DB_Query write;
    write.SetStatement("delete from SelectedStates where SelectionCode=" + code);
    if (!write.RunStatement()) return false;
    auto* list = ControlAs<QListWidget>(kJurisdictions);
    // The delete has already run, so an empty selection is a valid result that leaves the report
    // without a row.
    if (list == nullptr || list->selectedItems().isEmpty()) return true;
    write.SetStatement("insert into SelectedStates (SelectionCode, Jurisdiction) values (" + code + ", " +
                       DBQuote(list->selectedItems().front()->text().toStdString()) + ")");
    return write.RunStatement();
}

bool DV_ReportPage4Dlg::StoreFields() {
    all_->StoreField();
    selected_->StoreField();
    // The buttons have only changed the options record in memory so far. When this returns false,
    // TransferData rolls back and does not go on to save that record.
    return SaveJurisdictions();
}
