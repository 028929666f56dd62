// The fixture of the tests that drive the tax forms from the real main window: the program's database is the
// test's, its windows never wait, and "&Tax Forms..." runs with what the user does in the dialog.
#pragma once

#include "foundation/db/DB_General.h"
#include "platform/window/Application.h"
#include "platform/window/CommandTable.h"
#include "platform/window/ModalScript.h"
#include "shell/DV_AppServices.h"
#include "shell/DV_IniSearch.h"
#include "shell/DV_MainMenu.h"
#include "shell/DV_MainWindow.h"
#include "shell/DV_QtAppWindows.h"
#include "shell/MainWinMDIChild.h"
#include "shell/MainWinMDIClient.h"
#include "tax/DV_TaxFormWindow.h"
#include "tax/DV_TaxFormsDlg.h"
#include "tax/TaxCommands.h"
#include "tax/TaxFixture.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>

#include <fstream>
#include <functional>
#include <string>

namespace taxtest {

// The program's database is the test's: the application's own opening is a stand-in.
class OpenDatabase : public DV_AppDatabase {
public:
    void Configure(const DV_Settings&) override {}
    bool Open() override { return true; }
    void Close() override {}
    DV_VersionRead ReadProductVersion(std::string& version) override {
        version = "16.3";
        return DV_VersionRead::Ok;
    }
    bool HasActiveUnit() override { return true; }
};

// The program's windows on a clock that never makes the test wait.
class QuickWindows : public DV_QtAppWindows {
public:
    QuickWindows() : DV_QtAppWindows("16.3") {}
    void Wait(Clock::duration) override {}
};

// The window of the form of that name, whoever the business and whatever the year it was filled for (its title is
// "<name> for <business>, <year>"); null when none is open.
inline MainWinMDIChild* FormWindow(const MainWinMDIClient& client, const char* name) {
    for (MainWinMDIChild* child : client.TaxFormChildren())
        if (child->windowTitle().startsWith(QString(name) + " for ")) return child;
    return nullptr;
}

// The workbook of that form's window, or null.
inline platform::ss::Book* FormBook(const MainWinMDIClient& client, const char* name) {
    MainWinMDIChild* child = FormWindow(client, name);
    return child ? dynamic_cast<DV_TaxFormWindow*>(child->ClientWindow())->GetBook() : nullptr;
}

// The real main window over the test's database, with two units of two fleets that drove in Kentucky in the
// first quarter of 2026, and the tax command module.
class TaxFormsDialogTest : public taxtest::TaxTest {
protected:
    void SetUp() override {
        TaxTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        platform::Application::Ensure();
        std::ofstream(Database().Folder() / "x.db");  // the settings must name a database file that exists
        std::ofstream(Database().Folder() / "dervapp.ini")
            << "[DataBase]\nName=" << (Database().Folder() / "x.db").string() << "\n[Tax Forms]\nPath=f\n[Trip Sheets]\nPath=s\n";
        search_.currentFolder = Database().Folder().string();
        services_ = {&database_, &windows_, Database().Folder().string(), "16.3"};
        windows_.AddCommandModule(TaxCommandModule());
        AddUnit({.id = "N1", .fleet = "North"});
        AddUnit({.id = "S1", .fleet = "South"});
        AddTrip("T1", "N1");
        AddTrip("T2", "S1");
        AddLeg({.trip = "T1", .jurisdiction = "KY", .date = "2026-02-01", .nonToll = 300});
        AddLeg({.trip = "T2", .jurisdiction = "KY", .date = "2026-02-01", .nonToll = 500});
        AddStop({.trip = "T1", .jurisdiction = "KY", .date = "2026-02-01", .gallons = 50});
        Exec("insert into Company (Name, Address1) values ('Acme', '1 Main')");
        Exec("insert into Fleets (FleetName) values ('North'), ('South')");
        gDatabase.CommitWork();
    }

    // The settings name the shipped tax-form templates' folder, for a test that opens a return.
    void UseShippedTaxForms() {
        std::ofstream(Database().Folder() / "dervapp.ini") << "[DataBase]\nName=" << (Database().Folder() / "x.db").string()
                                                           << "\n[Tax Forms]\nPath=" << TAXFORM_DIR << "\n[Trip Sheets]\nPath=s\n";
    }
    // The return quarter's trips alone (no other legs or stops, no company), with the shipped tax forms.
    void UseReturnQuarterWithShippedForms() {
        Exec("delete from TripLegs");
        Exec("delete from TripStops");
        Exec("delete from Company");
        AddReturnQuarter();
        gDatabase.CommitWork();
        UseShippedTaxForms();
    }
    // Runs "&Tax Forms..." from the main window with what the user does in the dialog.
    void RunTaxForms(const std::function<void(DV_TaxFormsDlg&)>& user) {
        modals_.OnDialog([&](QDialog& window) {
            auto& dialog = dynamic_cast<DV_TaxFormsDlg&>(window);
            user(dialog);
            dialog.Dispatch(1);  // Cancel stores the quarter and year
        });
        ASSERT_TRUE(platform::RouteCommand(cm::kTaxForms, windows_.MainWindow()));
    }
    // In the dialog: the return quarter (the first of 2026), its base data generated when asked, and New York's
    // returns opened.
    static void OpenNewYork(DV_TaxFormsDlg& dialog, bool generate = true) {
        Choose(dialog, 0, "2026");
        if (generate) dialog.Dispatch(DV_TaxFormsDlg::kGenerate);
        auto* list = dialog.ControlAs<QListWidget>(DV_TaxFormsDlg::kJurisdictions);
        list->findItems("NY:", Qt::MatchStartsWith).front()->setSelected(true);
        dialog.Dispatch(DV_TaxFormsDlg::kOpen);
    }
    // Fleet... in the dialog: the fleets box answered with the one fleet chosen (its "One fleet" button, the name,
    // OK).
    void ChooseOneFleet(DV_TaxFormsDlg& dialog, const char* fleet) {
        modals_.OnDialog([fleet](QDialog& fleets) {
            auto& box = dynamic_cast<platform::Dialog&>(fleets);
            box.ControlAs<QAbstractButton>(214)->click();
            auto* list = box.ControlAs<QListWidget>(213);
            list->setCurrentItem(list->findItems(fleet, Qt::MatchExactly).front());
            box.Dispatch(1);
        });
        dialog.Dispatch(DV_TaxFormsDlg::kFleet);
    }
    static void Choose(DV_TaxFormsDlg& dialog, int quarterIndex, const char* year) {
        dialog.ControlAs<QComboBox>(DV_TaxFormsDlg::kQuarter)->setCurrentIndex(quarterIndex);
        dialog.ControlAs<QLineEdit>(DV_TaxFormsDlg::kYear)->setText(year);
    }
    // Update Late Data at 04/15/2026 9:05:03 am, with the commit that stamps the legs failing.
    void CloseOutWhoseCommitFails(DV_TaxFormsDlg& dialog) {
        modals_.OnDialog([](QDialog& ask) {
            auto& moment = dynamic_cast<platform::Dialog&>(ask);
            moment.ControlAs<QLineEdit>(100)->setText("04/15/26 9:05:03 am");
            moment.Dispatch(1);
        });
        DBFailCommits(1);
        dialog.Dispatch(DV_TaxFormsDlg::kCloseOut);
        DBFailCommits(0);
    }
    static std::string State(DV_TaxFormsDlg& dialog) {
        return dialog.ControlAs<QLabel>(DV_TaxFormsDlg::kState)->text().toStdString();
    }

    OpenDatabase database_;
    QuickWindows windows_;
    DV_IniSearch search_;
    DV_AppServices services_;
    platform::ScriptedModals modals_;
};

}  // namespace taxtest
