// The "Report Selection" sheet: one report of the catalogue, its options and restriction lists on five pages
// (dates, fleet/unit/trailer, trips, jurisdictions, miscellaneous), Generate (store every page, confirm the
// criteria, build and show the report with its continuation parts) and Close Month (stamp a month's legs as filed
// for weight-distance).
#pragma once

#include "foundation/db/DB_Record.h"
#include "foundation/ui/DB_PropDlg.h"

#include <array>
#include <memory>
#include <string>

class DV_Report;
class DV_ReportPageDlg;
class DV_ReportPage2Dlg;
class DV_ReportPage3Dlg;

class DV_ReportDialog : public DB_PropDlg {
public:
    static constexpr int kResourceId = 1101;
    static constexpr int kGenerate = 1107, kCloseMonth = 101, kUndo = 1100;

    explicit DV_ReportDialog(QWidget* parent, int resourceId = kResourceId, int helpContext = kResourceId);
    ~DV_ReportDialog() override;

    void CmGenerate();
    void CmCloseMonth();
    void CmUndo() override;
    void ReloadPages();
    // Makes the report of that title the current one (its catalogue and options rows read; nothing stored).
    void ChangeReport(const std::string& title);

    // The days of a month (1-12) of a year: February has 29 in the Gregorian leap years.
    static int DaysInMonth(int year, int month);

    // A new report object for the code (the owner-operator reports go through the same dispatch until they are
    // built).
    static std::unique_ptr<DV_Report> CreateReport(const std::string& code);

    // The current report's catalogue and options rows were read (found or not): after a read that failed the pages
    // show other values than the report's, and no page is stored.
    bool RecordsRead() const { return recordsRead_; }

    DB_Record& TitleRecord() { return title_; }
    DB_Record& OptionsRecord() { return options_; }
    DV_ReportPageDlg* ReportPage(int index) const { return pages_[index]; }

protected:
    void SetupWindow() override;
    void EvClose() override;

private:
    void ReadOptions(const std::string& code);

    DB_Record title_;
    DB_Record options_;
    bool recordsRead_ = true;
    std::array<DV_ReportPageDlg*, 5> pages_{};
};

// Stamps the rows of the table whose date column lies in the period (both days whole) and whose CloseOutWDMonth is
// NULL or 0 with the month and year; rows already stamped keep theirs. True when the statement ran (nothing is
// committed). A month outside 1-12 or a date that is not one stamps nothing and answers false.
bool StampCloseOutWDMonth(const char* table, int year, int month, const char* dateColumn, const std::string& first,
                          const std::string& last);
