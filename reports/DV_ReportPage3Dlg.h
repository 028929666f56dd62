// The trips page: all trips or the marked ones; the list of trip numbers is filled the first time the page is
// shown, and the current report's trips are marked in it.
#pragma once

#include "reports/DV_ReportPageDlg.h"

class DB_RadioButton;

class DV_ReportPage3Dlg : public DV_ReportPageDlg {
public:
    static constexpr int kResourceId = 1104;
    static constexpr int kAllTrips = 1132, kSelectedTrips = 1131, kTrips = 1133, kClearAll = 199;

    DV_ReportPage3Dlg(DV_ReportDialog* sheet, DB_Record& title, DB_Record& options);
    void LoadFields() override;
    bool StoreFields() override;
    void SetActive() override;

    bool IsSelectedTrips() const;
    void ApplyReportRules();
    void UpdateTripList();
    void EvAllTrips();
    void CmClearAll();
    void FillTrips();

private:
    // Marks the current report's trips; false when they could not all be read.
    bool MarkReportTrips();
    // Replaces the report's rows of SelectedTrips by the marked trips; false when a write failed, or when the list
    // or its marks were read only in part (storing them would drop the report's trips that were not read).
    bool SaveTrips();

    DB_RadioButton* allTrips_;
    DB_RadioButton* selectedTrips_;
    bool listWhole_ = true;   // every trip number was read into the list
    bool marksWhole_ = true;  // every trip of the current report was read for its mark
};
