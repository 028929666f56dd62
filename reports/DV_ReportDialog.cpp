#include "reports/DV_ReportDialog.h"

#include "reports/OOReport.h"
#include "reports/OUReport.h"

#include "foundation/db/DB_General.h"
#include "foundation/report/RPT_Win.h"
#include "foundation/ui/StatusPopup.h"
#include "foundation/util/Messages.h"
#include "platform/sql/DateText.h"
#include "reports/DV_Report.h"
#include "reports/DV_ReportPage1Dlg.h"
#include "reports/DV_ReportPage2Dlg.h"
#include "reports/DV_ReportPage3Dlg.h"
#include "reports/DV_ReportPage4Dlg.h"
#include "reports/DV_ReportPage5Dlg.h"
#include "reports/DisplayReportDialog.h"
#include "reports/GetMonthYearDlg.h"
#include "reports/ReportTexts.h"
#include "shell/DV_Application.h"
#include "shell/MainWinMDIChild.h"
#include "shell/MainWinMDIClient.h"

#include <QApplication>
#include <QPushButton>
#include <algorithm>
#include <optional>
#include <cstdio>

namespace {

class WaitCursor {
public:
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
};

const char* const kSelectionNotSaved =
    "The report's selection could not be saved in the database, so the report was not generated.";

std::string DateText(int year, int month, int day) {
    char text[16];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d", year, month, day);
    return text;
}

} // namespace

DV_ReportDialog::DV_ReportDialog(QWidget* parent, int resourceId, int helpContext)
    : DB_PropDlg(parent, resourceId, helpContext, 0x624), title_("SelectionTitle", "*"), options_("SelectionOptions", "*") {
    title_.SetWhere("Type = 'R'");
    std::string code;
    bool locked = false, failed = false;
    if (title_.Read(&locked, &failed)) title_.GetString("Code", code);
    title_.CloseTable();
    ReadOptions(code);
    recordsRead_ = recordsRead_ && !locked && !failed;
    EnableControl(kCloseMonth, false);

    pages_ = {new DV_ReportPage1Dlg(this, title_, options_), new DV_ReportPage2Dlg(this, title_, options_),
              new DV_ReportPage3Dlg(this, title_, options_), new DV_ReportPage4Dlg(this, title_, options_),
              new DV_ReportPage5Dlg(this, title_, options_)};
    AddPage("    Dates    ", pages_[0]);
    AddPage("  Fleet/Unit/Trailer ", pages_[1]);
    AddPage("    Trips    ", pages_[2]);
    AddPage("Jurisdictions", pages_[3]);
    AddPage("Miscellaneous", pages_[4]);
    SetTabColor(QColor(255, 0, 0));
    SetReferenceControl(kGenerate);

    Commands().Add(kGenerate, [this] { CmGenerate(); });
    Commands().Add(kCloseMonth, [this] { CmCloseMonth(); });
    Commands().Add(kUndo, [this] { CmUndo(); });
    Commands().Add(DB_DialogCore::kClose, [this] { TPropertyDialog::CmOk(); });
    // Escape and the close box end the sheet without storing anything.
    Commands().Add(platform::IDCANCEL, [this] { CloseWindow(platform::IDCANCEL); });
}

DV_ReportDialog::~DV_ReportDialog() = default;

void DV_ReportDialog::SetupWindow() {
    DB_PropDlg::SetupWindow();
    for (DV_ReportPageDlg* page : pages_) page->Create();  // every page loads itself
}

void DV_ReportDialog::EvClose() { CloseWindow(platform::IDCANCEL); }

void DV_ReportDialog::ReadOptions(const std::string& code) {
    std::string where;
    DB_Query::MakeCondition(where, "SelectionCode", code);
    options_.SetWhere(where);
    bool locked = false, failed = false;
    options_.Read(&locked, &failed);
    recordsRead_ = !locked && !failed;
    options_.CloseTable();
    // A report without an options row gets one with the columns' defaults when its pages are stored.
    if (!options_.IsFound()) options_.SetString("SelectionCode", code);
    options_.SetModified(false);
}

void DV_ReportDialog::ReloadPages() {
    for (DV_ReportPageDlg* page : pages_) page->LoadFields();
}

void DV_ReportDialog::ChangeReport(const std::string& title) {
    std::string where;
    DB_Query::MakeCondition(where, "Title", title);
    DB_Query::AddCondition(where, "Type", "R", nullptr, nullptr, "=", "and");
    title_.SetWhere(where);
    std::string code;
    bool locked = false, failed = false;
    if (title_.Read(&locked, &failed)) {
        title_.GetString("Code", code);
        EnableControl(kCloseMonth, code == "WDT");
        ReadOptions(code);
    } else {
        title_.CloseTable();
        bool optionsLocked = false, optionsFailed = false;
        options_.Read(&optionsLocked, &optionsFailed);
        recordsRead_ = !locked && !failed && !optionsLocked && !optionsFailed;
    }
    title_.CloseTable();
    ReloadPages();
}

void DV_ReportDialog::CmUndo() {
    DB_PropDlg::CmUndo();
    options_.SetModified(false);
    ReloadPages();
}

std::unique_ptr<DV_Report> DV_ReportDialog::CreateReport(const std::string& code) {
    if (code == "OOR") return std::make_unique<OOReport>(1, "OOR");
    if (code == "OVU") return std::make_unique<OUReport>();
    return std::make_unique<DV_Report>(code.c_str(), 1);
}

void DV_ReportDialog::CmGenerate() {
    for (DV_ReportPageDlg* page : pages_) {
        if (!page->CanGenerate()) return;
    }
    std::optional<WaitCursor> wait(std::in_place);
    for (DV_ReportPageDlg* page : pages_) {
        page->TransferData(platform::Transfer::Get);
        if (!page->Stored()) {
            // The report would read a selection other than the one on the pages.
            wait.reset();
            ShowErrorText(kSelectionNotSaved);
            return;
        }
    }

    std::string code;
    title_.GetString("Code", code);
    std::unique_ptr<DV_Report> report = CreateReport(code);
    const auto* units = static_cast<DV_ReportPage2Dlg*>(pages_[1]);
    const auto* trips = static_cast<DV_ReportPage3Dlg*>(pages_[2]);
    DisplayReportDialog criteria(reports::MainWindow(), !report->fleets.empty(),
                                 !report->units.empty() || units->UnitsChosen(),
                                 !report->trailers.empty(), !report->trips.empty() || trips->IsSelectedTrips(),
                                 !report->jurisdictions.empty());
    if (criteria.Execute() != platform::IDOK) return;

    {
        const QPoint at = pos();
        StatusPopup popup(at.x() + 50, at.y() + 50, "Generating " + report->title);
        report->Generate();
    }
    if (!report->success) {
        report->DeleteNextParts();
        return;
    }
    const DV_Application* app = DV_Application::Instance();
    MainWinMDIClient* client = app != nullptr ? app->GetMDIClient() : nullptr;
    if (client == nullptr) {
        report->DeleteNextParts();
        return;
    }
    const std::string title = report->title;
    auto children = client->OpenReportWindows(report.release()->TakeParts(), title, code);
    if (code == "OOR" || code == "IRP") {
        for (MainWinMDIChild* child : children) {
            if (RPT_Win* win = child->GetRptWin()) win->ResetPrintScale();
        }
    }
    RPT_Win::SetLandscape(code == "OOR" || code == "FPS" ? 1 : 0);
}

void DV_ReportDialog::CmCloseMonth() {
    int month = 0, year = 0;
    {
        GetMonthYearDlg dialog(this, month, year);
        if (dialog.Execute() != platform::IDOK) return;
    }
    if (month < 1 || month > 12) {
        ShowError("Please choose a month from the list.");
        return;
    }
    // The stamps are committed at once: left in the open transaction, a page store that fails later (and rolls
    // back) would take them with it unseen. A refused stamp or commit has had the database layer's box; a refused
    // statement stamps no leg at all.
    if (!StampCloseOutWDMonth("TripLegs", year, month, "EnterDate", DateText(year, month, 1),
                              DateText(year, month, DaysInMonth(year, month)))) {
        return;
    }
    if (!gDatabase.CommitWork()) gDatabase.RollbackWork();
}

int DV_ReportDialog::DaysInMonth(int year, int month) {
    if (month == 4 || month == 6 || month == 9 || month == 11) return 30;
    if (month == 2) return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0 ? 29 : 28;
    return 31;
}

bool StampCloseOutWDMonth(const char* table, int year, int month, const char* dateColumn, const std::string& first,
                          const std::string& last) {
    if (month < 1 || month > 12) return false;
    const auto low = platform::sql::NormalizeDateTime(first);
    const auto high = platform::sql::NormalizeDateTime(last);
    if (!low || !high) return false;
    // The last day is in whole: up to, not including, the day after it.
    const auto end = platform::sql::EndOfWholeDay(*high);
    if (!end) return false;
    DB_Query query;
    query.SetStatement(std::string("UPDATE ") + table + " SET CloseOutWDMonth=" + std::to_string(month) +
                       ",CloseOutWDYear=" + std::to_string(year) + " WHERE ( " + dateColumn + " >= " + DBQuote(*low) +
                       " AND " + dateColumn + " " + end->comparison + " " + DBQuote(end->bound) + " )" +
                       " AND ( CloseOutWDMonth IS NULL OR CloseOutWDMonth = 0 )");
    return query.RunStatement();
}
