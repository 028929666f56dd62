// The miscellaneous page: sort order, distance and fuel units, currency, enabled as the report allows.
#pragma once

#include "reports/DV_ReportPageDlg.h"

#include <vector>

class DB_RadioButton;

class DV_ReportPage5Dlg : public DV_ReportPageDlg {
public:
    static constexpr int kResourceId = 1106;
    static constexpr int kDate = 1151, kTrip = 1150, kUnit = 1149, kJurisdiction = 1147, kMiles = 1146,
                         kKilometers = 1145, kGallons = 1144, kLiters = 1143, kUSDollars = 1141,
                         kCanadianDollars = 1142;

    DV_ReportPage5Dlg(DV_ReportDialog* sheet, DB_Record& title, DB_Record& options);
    void LoadFields() override;
    bool StoreFields() override;
    void ApplyReportRules();

private:
    std::vector<DB_RadioButton*> options_buttons_;
};
