// The jurisdictions page: all jurisdictions or one chosen from the list (the old codes PQ and NF are not offered).
#pragma once

#include "reports/DV_ReportPageDlg.h"

class DB_RadioButton;

class DV_ReportPage4Dlg : public DV_ReportPageDlg {
public:
    static constexpr int kResourceId = 1105;
    static constexpr int kAllJurisdictions = 1162, kSelectedJurisdictions = 1161, kJurisdictions = 1163;

    DV_ReportPage4Dlg(DV_ReportDialog* sheet, DB_Record& title, DB_Record& options);
    void LoadFields() override;
    bool StoreFields() override;
    void ApplyReportRules();
    void UpdateJurisdictionList();
    void EvAllJurisdictions();

private:
    void FillJurisdictions();
    // Replaces the report's row of SelectedStates by the marked jurisdiction; false when a write failed, or when
    // the list or the report's jurisdiction was read only in part (the one not read would go).
    bool SaveJurisdictions();

    DB_RadioButton* all_;
    DB_RadioButton* selected_;
    bool listWhole_ = true;
};
