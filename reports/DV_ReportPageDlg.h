// A page of the report selection sheet: the report list at its top (every page can change the current report),
// and the page protocol: load its controls from the sheet's records, store them (save the options and commit),
// and say whether Generate may go on.
#pragma once

#include "foundation/ui/DB_PropPage.h"

#include <string>

class DB_Record;
class DV_ReportDialog;
class QComboBox;

class DV_ReportPageDlg : public DB_PropPage {
public:
    static constexpr int kReportList = 1109;

    DV_ReportPageDlg(DV_ReportDialog* sheet, int resourceId, DB_Record& title, DB_Record& options);

    // Get: the page's fields, then the options record saved (when changed) and a commit; when a write fails the
    // work is rolled back (the layer has told the user) and Stored() answers false. Set: LoadFields.
    void TransferData(platform::Transfer direction) override;
    // The report list; then each page loads its own controls and applies its rules.
    virtual void LoadFields();
    // The page's controls into the options record and its selection tables; false when a write failed.
    virtual bool StoreFields() { return true; }
    // The last Get stored and committed the page.
    bool Stored() const { return stored_; }
    virtual bool CanGenerate() { return true; }
    // Close stores the page here; a page that could not be stored keeps the sheet open with what was typed, and
    // the pages after it are not stored (they would commit the options of the page refused without its rows).
    bool KillActive() override;
    void SetActive() override;
    bool Shown() const { return shown_; }

    // The user picked a title in the report list.
    void EvReportChange();
    // The current report's code.
    std::string Code() const;

protected:
    void SetupWindow() override;
    void FillReportList();
    QComboBox* ReportList() const;

    DV_ReportDialog* sheet_;
    DB_Record& title_;
    DB_Record& options_;
    bool shown_ = false;
    bool stored_ = true;
};
