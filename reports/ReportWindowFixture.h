// The main window of the running program over the report fixture quarter, for the report tests that go through
// Generate > Reports...: the selection sheet, its pages, the criteria box and the report windows.
#pragma once

#include "reports/DV_PickUnitDlg.h"
#include "reports/DV_Report.h"
#include "reports/DV_ReportContinuation.h"
#include "reports/DV_ReportDialog.h"
#include "reports/DV_ReportPage1Dlg.h"
#include "reports/DV_ReportPage2Dlg.h"
#include "reports/DV_ReportPage3Dlg.h"
#include "reports/DV_ReportPage4Dlg.h"
#include "reports/DV_ReportPage5Dlg.h"
#include "reports/DisplayReportDialog.h"
#include "reports/GetMonthYearDlg.h"
#include "reports/ReportCommands.h"
#include "reports/ReportFixture.h"
#include "foundation/db/DB_General.h"
#include "foundation/db/DB_Record.h"
#include "foundation/report/RPT_RWFStyle.h"
#include "foundation/report/RPT_StyleList.h"
#include "foundation/report/RPT_Win.h"
#include "foundation/ui/DB_DialogCore.h"
#include "platform/window/Application.h"
#include "platform/window/ModalScript.h"
#include "shell/DV_Application.h"
#include "shell/DV_GeneralDatabase.h"
#include "shell/DV_MainMenu.h"
#include "shell/DV_MainWindow.h"
#include "shell/DV_QtAppWindows.h"
#include "shell/MainWinMDIChild.h"
#include "shell/MainWinMDIClient.h"
#include "foundation/ui/TipControlBar.h"
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMenuBar>
#include <QProcess>
#include <QRadioButton>
#include <algorithm>
#include <fstream>
#include <gtest/gtest.h>

namespace reports::test {

class QuickWindows : public DV_QtAppWindows {
public:
    QuickWindows() : DV_QtAppWindows("16.3") {}
    void Wait(Clock::duration) override {}
};

class ReportWindowTest : public testsupport::DbTest {
protected:
    static void SetUpTestSuite() { platform::Application::Ensure(); }

    void SetUp() override {
        DbTest::SetUp();
        if (IsSkipped()) return;
        const std::string file = (Database().Folder() / "dervapp.db").string();
        std::string databaseFile;
        gDatabase.GetDatabaseFile(databaseFile);
        {
            std::ofstream ini(Database().Folder() / "dervapp.ini");
            ini << "[DataBase]\nName=" << (databaseFile.empty() ? file : databaseFile)
                << "\n[Tax Forms]\nPath=f\n[Trip Sheets]\nPath=s\n";
        }
        if (databaseFile.empty()) std::ofstream(file) << "";
        services_.database = &database_;
        services_.windows = &windows_;
        services_.programFolder = Database().Folder().string();
        services_.programVersion = "16.3";
        search_.currentFolder = Database().Folder().string();
        windows_.AddCommandModule(ReportCommandModule());
        app_ = std::make_unique<DV_Application>(search_, services_);
        app_->SetUpMainWindow();
        InsertQuarterFixture(*this);
        gDatabase.CommitWork();
    }
    void TearDown() override {
        // A report reads what the database holds: none may meet a database error (a column read by the wrong
        // type raised one for every row).
        for (const auto& box : boxes.Shown()) {
            EXPECT_EQ(box.title.find("Database Error"), std::string::npos) << box.text;
        }
        RPT_Win::SetPrintFile({});
        app_.reset();
        DbTest::TearDown();
    }

    DV_MainWindow& Window() { return *windows_.MainWindow(); }
    MainWinMDIClient& Client() { return *app_->GetMDIClient(); }

    // The main window again, with `module`'s commands beside those of the reports (Tax Forms'); with `taxForms`,
    // the settings file first names that folder of tax forms.
    void ReopenMainWindowWith(DV_CommandModule module, const std::string& taxForms = {}) {
        if (!taxForms.empty()) {
            std::string databaseFile;
            gDatabase.GetDatabaseFile(databaseFile);
            std::ofstream(Database().Folder() / "dervapp.ini")
                << "[DataBase]\nName="
                << (databaseFile.empty() ? (Database().Folder() / "dervapp.db").string() : databaseFile)
                << "\n[Tax Forms]\nPath=" << taxForms << "\n[Trip Sheets]\nPath=s\n";
        }
        app_.reset();
        windows_.AddCommandModule(std::move(module));
        app_ = std::make_unique<DV_Application>(search_, services_);
        app_->SetUpMainWindow();
    }

    // Chooses Generate > Reports... as the user does.
    bool ChooseReports() {
        if (QApplication::activeWindow() != &Window()) {
            Window().show();
            Window().activateWindow();
            QApplication::processEvents();
        }
        for (QAction* top : Window().menuBar()->actions()) {
            if (top->text() != "&Generate" || !top->menu()) continue;
            emit top->menu()->aboutToShow();
            for (QAction* action : top->menu()->actions()) {
                if (action->text().section('\t', 0, 0) == "&Reports..." && action->isEnabled()) {
                    action->trigger();
                    return true;
                }
            }
        }
        return false;
    }

    // Picks the report of that title in the report list of a page.
    static void PickReport(DV_ReportDialog& sheet, int page, const std::string& title) {
        auto* list = sheet.ReportPage(page)->ControlAs<QComboBox>(DV_ReportPageDlg::kReportList);
        ASSERT_NE(list, nullptr);
        const int index = list->findText(QString::fromStdString(title));
        ASSERT_GE(index, 0) << title;
        list->setCurrentIndex(index);
        emit list->activated(index);
    }
    static void Click(platform::Dialog& page, int id) {
        auto* button = page.ControlAs<QRadioButton>(id);
        ASSERT_NE(button, nullptr) << id;
        button->click();
    }
    static void Type(platform::Dialog& page, int id, const std::string& text) {
        auto* edit = page.ControlAs<QLineEdit>(id);
        ASSERT_NE(edit, nullptr) << id;
        edit->setText(QString::fromStdString(text));
        edit->setModified(true);
    }
    // The quarter, the year and fleet North on the pages of the sheet.
    static void ChooseQuarterAndNorth(DV_ReportDialog& sheet, int quarter, const std::string& year,
                                      const char* fleet = "North") {
        auto& dates = *sheet.ReportPage(0);
        Click(dates, DV_ReportPage1Dlg::kTaxPeriod);
        auto* periods = dates.ControlAs<QComboBox>(DV_ReportPage1Dlg::kQuarter);
        periods->setCurrentIndex(quarter - 1);
        emit periods->activated(quarter - 1);
        Type(dates, DV_ReportPage1Dlg::kYear, year);
        auto& fleets = *sheet.ReportPage(1);
        Click(fleets, DV_ReportPage2Dlg::kSelectedFleet);
        auto* list = fleets.ControlAs<QListWidget>(DV_ReportPage2Dlg::kFleets);
        const auto north = list->findItems(fleet, Qt::MatchExactly);
        ASSERT_EQ(north.size(), 1);
        list->setCurrentItem(north.front());
    }
    // Generates with the criteria answered OK; the fields the criteria dialog showed go to `shown`.
    static void Generate(platform::ScriptedModals& modals, DV_ReportDialog& sheet, std::vector<std::string>* shown,
                         bool ok = true, platform::ScriptedModals::DialogAction then = {}) {
        modals.OnDialog([shown, ok](QDialog& d) {
            auto& criteria = dynamic_cast<DisplayReportDialog&>(d);
            if (shown != nullptr) {
                for (int id : {DisplayReportDialog::kFleets, DisplayReportDialog::kUnits, DisplayReportDialog::kTrailers,
                               DisplayReportDialog::kTrips, DisplayReportDialog::kJurisdictions}) {
                    shown->push_back(criteria.ControlAs<QLineEdit>(id)->text().toStdString());
                }
            }
            criteria.Dispatch(ok ? platform::IDOK : platform::IDCANCEL);
        });
        if (then) modals.OnDialog(std::move(then));  // a dialog of the report's own, after the criteria
        sheet.Dispatch(DV_ReportDialog::kGenerate);
    }
    // Generates the report of that title for the quarter and fleet North from the sheet, as the user does; the
    // windows of its parts.
    std::vector<RPT_Win*> GenerateForNorth(const std::string& title, int quarter, const std::string& year,
                                           platform::ScriptedModals::DialogAction then = {},
                                           const char* fleet = "North") {
        platform::ScriptedModals modals;
        modals.OnDialog([&](QDialog& d) {
            auto& sheet = dynamic_cast<DV_ReportDialog&>(d);
            PickReport(sheet, 0, title);
            ChooseQuarterAndNorth(sheet, quarter, year, fleet);
            Generate(modals, sheet, nullptr, true, then);
            sheet.Dispatch(DB_DialogCore::kClose);
        });
        EXPECT_TRUE(ChooseReports());
        return ReportWindows(title);
    }
    std::vector<RPT_Win*> ReportWindows(const std::string& title) {
        std::vector<RPT_Win*> windows;
        for (MainWinMDIChild* child : Client().ReportChildren()) {
            if (child->windowTitle().toStdString() == title) windows.push_back(child->GetRptWin());
        }
        return windows;
    }
    std::string Option(const std::string& code, const char* column) {
        DB_Record row("SelectionOptions", column, ("SelectionCode='" + code + "'").c_str());
        row.Read();
        std::string value;
        row.GetString(column, value);
        return value;
    }

    DV_GeneralDatabase database_;
    QuickWindows windows_;
    DV_AppServices services_;
    DV_IniSearch search_;
    std::unique_ptr<DV_Application> app_;
};

} // namespace reports::test
