// The fleet/unit/trailer page: the whole company or one fleet with its sub-fleets, all or selected units (typed,
// or picked from the list), all or selected trailers, and a page per unit; enabled as the report allows.
#pragma once

#include "reports/DV_ReportPageDlg.h"

class DB_CheckBox;
class DB_RadioButton;

class DV_ReportPage2Dlg : public DV_ReportPageDlg {
public:
    static constexpr int kResourceId = 1103;
    static constexpr int kEntireCompany = 1121, kSelectedFleet = 1124, kAllUnits = 1122, kSelectedUnits = 1125,
                         kAllTrailers = 1172, kSelectedTrailers = 1173, kUnitPageBreak = 1123, kFleets = 1110,
                         kUnit = 1128, kTrailer = 1129, kPickUnits = 101, kPickTrailers = 1130, kUnusedList = 1127;

    DV_ReportPage2Dlg(DV_ReportDialog* sheet, DB_Record& title, DB_Record& options);
    void LoadFields() override;
    bool StoreFields() override;
    bool CanGenerate() override;

    void ApplyReportRules();
    void UpdateSelections();
    void EvAllClicked();
    void CmPickUnits();
    void CmPickTrailers();
    // "Selected units" was checked at the page's last evaluation.
    bool UnitsChosen() const { return unitsChosen_; }

protected:
    void SetupWindow() override;

private:
    void FillFleets();
    // Each replaces the report's rows of its selection table; false when a write failed (SaveFleets also when the
    // fleets or the report's fleet were read only in part: the fleet not read would go).
    bool SaveFleets();
    bool SaveUnit();
    bool SaveTrailer();
    std::string FieldText(int id) const;

    DB_RadioButton* entireCompany_;
    DB_RadioButton* selectedFleet_;
    DB_RadioButton* allUnits_;
    DB_RadioButton* selectedUnits_;
    DB_RadioButton* allTrailers_;
    DB_RadioButton* selectedTrailers_;
    DB_CheckBox* unitPageBreak_;
    bool unitsChosen_ = false;
    bool fleetsWhole_ = true;  // the fleet list and the report's chosen fleet were read whole
};
