/*
 * Limits a report to chosen trips through two radio buttons bound to RestrictByTrips and a list
 * whose selected entries are kept as rows of SelectedTrips. The trip numbers are read on the first
 * activation and then stay; a change of report renews only the buttons and the marks. Two flags
 * record whether the numbers and the marks were read to the end, and a filled list is stored only
 * when both hold. Storing writes the buttons to the options record and replaces the report's rows,
 * while commit or rollback is left to the base page's TransferData.
 */
#include "reports/DV_ReportPage3Dlg.h"

#include "foundation/db/DB_Record.h"
#include "foundation/ui/DB_RadioButton.h"

#include <QApplication>
#include <QListWidget>
#include <QRadioButton>
#include <algorithm>
#include <unordered_map>

DV_ReportPage3Dlg::DV_ReportPage3Dlg(DV_ReportDialog* sheet, DB_Record& title, DB_Record& options)
    : DV_ReportPageDlg(sheet, kResourceId, title, options),
      allTrips_(new DB_RadioButton(this, kAllTrips, "RestrictByTrips", &options, "N")),
      selectedTrips_(new DB_RadioButton(this, kSelectedTrips, "RestrictByTrips", &options, "Y")) {
    // Qt emits clicked for a user's click but not when code sets the button, so loading a report
    // does not run these handlers; LoadFields calls UpdateTripList itself for that reason.
    if (auto* button = ControlAs<QRadioButton>(kAllTrips)) {
        QObject::connect(button, &QRadioButton::clicked, this, [this] { EvAllTrips(); });
    }
    if (auto* button = ControlAs<QRadioButton>(kSelectedTrips)) {
        QObject::connect(button, &QRadioButton::clicked, this, [this] { UpdateTripList(); });
    }
    Commands().Add(kClearAll, [this] { CmClearAll(); });
}

bool DV_ReportPage3Dlg::IsSelectedTrips() const { return selectedTrips_->IsChecked(); }

void DV_ReportPage3Dlg::SetActive() {
    // The list of trips is filled once per run of the dialog, when the page is first shown.
    if (!shown_) FillTrips();
    // The base call sets shown_, so it has to come after the test above; run first, it would keep
    // the list empty for good.
    DV_ReportPageDlg::SetActive();
}

void DV_ReportPage3Dlg::FillTrips() {
    auto* list = ControlAs<QListWidget>(kTrips);
    if (list == nullptr) return;
    // Override cursors are stacked, so this call must be matched by the restore at the end; a
    // return added in between would leave the wait cursor on.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    list->clear();
    list->setGridSize(QSize(150, list->fontMetrics().height() + 4));
    DB_Query trips("Trips", "Number", nullptr, nullptr, nullptr, "Number");
    if (trips.RunSelect()) {
        QStringList numbers;
        std::string number;
        while (trips.FetchRow()) {
            trips.GetString(0, number);
            numbers << QString::fromStdString(number);
        }
        listWhole_ = !trips.FetchFailed();
        trips.CloseTable();
        list->addItems(numbers);
    }
    // LoadFields skips the marks while the list is empty, so the current report's trips are marked
    // here once the numbers are in.
    MarkReportTrips();
    QApplication::restoreOverrideCursor();
}

bool DV_ReportPage3Dlg::MarkReportTrips() {
    marksWhole_ = true;
    auto* list = ControlAs<QListWidget>(kTrips);
    if (list == nullptr || list->count() == 0) return true;
    // The report's rows are read straight away (no count first: a count that fails would read as none).
    std::string where;
    DB_Query::MakeCondition(where, "SelectionCode", Code());
    DB_Query chosen("SelectedTrips", "TripNumber", where.c_str());
    if (!chosen.RunSelect()) return marksWhole_ = false;
    // Maps each number to its list entry, so a stored trip is found without scanning the list
    // again. The entries still belong to the list, which must not be refilled while the map is in
    // use.
    std::unordered_map<std::string, QListWidgetItem*> entries;
    for (int i = 0; i < list->count(); ++i) entries.emplace(list->item(i)->text().toStdString(), list->item(i));
    std::string trip;
    while (chosen.FetchNext()) {
        chosen.GetString(0, trip);
        if (const auto found = entries.find(trip); found != entries.end()) found->second->setSelected(true);
    }
    marksWhole_ = !chosen.FetchFailed();
    chosen.CloseTable();
    return marksWhole_;
}

void DV_ReportPage3Dlg::LoadFields() {
    DV_ReportPageDlg::LoadFields();
    allTrips_->LoadField();
    selectedTrips_->LoadField();
    if (auto* list = ControlAs<QListWidget>(kTrips); list != nullptr && list->count() > 0) {
        // Marking only adds to the selection. Without this, a report with trip 205 loaded after
        // one with trip 101 would show both, and both would be stored for it.
        list->clearSelection();
        MarkReportTrips();
    }
    UpdateTripList();
}

void DV_ReportPage3Dlg::ApplyReportRules() {
    // The list starts out disabled for every report; UpdateTripList enables it afterwards, so the
    // two steps cannot be swapped.
    EnableControl(kTrips, false);
    const std::string code = Code();
    static const char* const kWithoutTrips[] = {"EQI", "TRA", "IJC", "OVU", "UHY", "LAT",
                                                "IRP", "JTR", "JSM", "EQP", "TPM"};
    const bool none = std::any_of(std::begin(kWithoutTrips), std::end(kWithoutTrips),
                                  [&](const char* c) { return code == c; });
    EnableControl(kAllTrips, !none);
    EnableControl(kSelectedTrips, !none);
}

void DV_ReportPage3Dlg::UpdateTripList() {
    ApplyReportRules();
    if (selectedTrips_->IsChecked()) EnableControl(kTrips, true);
}

// Going back to all trips drops the marks as well, so the next store deletes the report's rows and
// inserts none. The rules then leave the list disabled.
void DV_ReportPage3Dlg::EvAllTrips() {
    if (allTrips_->IsChecked()) CmClearAll();
    ApplyReportRules();
}

void DV_ReportPage3Dlg::CmClearAll() {
    if (auto* list = ControlAs<QListWidget>(kTrips)) list->clearSelection();
}

bool DV_ReportPage3Dlg::SaveTrips() {
    auto* list = ControlAs<QListWidget>(kTrips);
    if (list == nullptr || list->count() == 0) return true;  // never shown: the report's trips stay
    // A list or marks read in part (the database layer's box told) would store a selection without the trips not
    // read: the page is refused, and the rows stored before stay.
    if (!listWhole_ || !marksWhole_) return false;
    const std::string code = DBQuote(Code());
    DB_Query write;
    // The old rows go first, so the inserts need no comparison with what was stored. A failure
    // from here on returns false, and TransferData rolls back the delete together with any inserts
    // already made.
    write.SetStatement("delete from SelectedTrips where SelectionCode=" + code);
    if (!write.RunStatement()) return false;
    for (int i = 0; i < list->count(); ++i) {
        if (!list->item(i)->isSelected()) continue;
        write.SetStatement("insert into SelectedTrips (SelectionCode, TripNumber) values (" + code + ", " +
                           DBQuote(list->item(i)->text().toStdString()) + ")");
        if (!write.RunStatement()) return false;
    }
    return true;
}

bool DV_ReportPage3Dlg::StoreFields() {
    allTrips_->StoreField();
    selectedTrips_->StoreField();
    return SaveTrips();
}
