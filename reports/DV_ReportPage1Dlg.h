// The dates page: a tax period (quarter and year), a range of dates, or no date restriction.
#pragma once

#include "reports/DV_ReportPageDlg.h"

class DB_ComboBox;
class DB_Edit;
class DB_RadioButton;

class DV_ReportPage1Dlg : public DV_ReportPageDlg {
public:
    static constexpr int kResourceId = 1102;
    static constexpr int kTaxPeriod = 1112, kRange = 1111, kNoDates = 1113, kQuarter = 1114, kYear = 1115,
                         kFrom = 1116, kTo = 1117, kGvwNote = 1118;

    DV_ReportPage1Dlg(DV_ReportDialog* sheet, DB_Record& title, DB_Record& options);
    void LoadFields() override;
    bool StoreFields() override;
    void UpdateDateFields();

private:
    void FillTaxPeriods();

    DB_RadioButton* taxPeriod_;
    DB_RadioButton* range_;
    DB_RadioButton* noDates_;
    DB_ComboBox* quarter_;
    DB_Edit* year_;
    DB_Edit* from_;
    DB_Edit* to_;
    bool periodsWhole_ = true;  // every tax period was read into the quarter list
};
