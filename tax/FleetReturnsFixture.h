// The fixture of the tests that file whole fleets' returns from the real main window's Tax Forms with the shipped
// templates: the program's database is the test's, and "&Tax Forms..." generates a quarter's base data and opens the
// forms of the chosen jurisdictions.
#pragma once

#include "platform/spreadsheet/Book.h"
#include "platform/window/Application.h"
#include "platform/window/ModalScript.h"
#include "platform/window/Notifications.h"
#include "shell/DV_AppServices.h"
#include "shell/DV_Application.h"
#include "shell/DV_IniSearch.h"
#include "shell/DV_MainMenu.h"
#include "shell/DV_MainWindow.h"
#include "shell/MainWinMDIClient.h"
#include "tax/DV_TaxFormsDlg.h"
#include "tax/TaxCommands.h"
#include "tax/TaxFixture.h"
#include "tax/TaxFormsDialogFixture.h"

#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>

#include <fstream>
#include <initializer_list>
#include <memory>
#include <string>

namespace taxtest {

class FleetReturnsTest : public TaxTest {
protected:
    void SetUp() override {
        TaxTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        platform::Application::Ensure();
        std::ofstream(Database().Folder() / "x.db");
        std::ofstream(Database().Folder() / "dervapp.ini")
            << "[DataBase]\nName=" << (Database().Folder() / "x.db").string() << "\n[Tax Forms]\nPath=" << TAXFORM_DIR
            << "\n[Trip Sheets]\nPath=s\n";
        search_.currentFolder = Database().Folder().string();
        services_ = {&database_, &windows_, Database().Folder().string(), "16.3"};
        windows_.AddCommandModule(TaxCommandModule());
    }
    void Company(const char* jurisdiction) {
        Exec(std::string("insert into Company (Name, Address1, City, Jurisdiction)"
                         " values ('Acme', '1 Main', 'Town', '") +
             jurisdiction + "')");
    }
    // The unit has the feature of the equipment dialog's list with this description.
    void AddFeature(const std::string& unit, const std::string& description) {
        Exec("insert into UnitFeatures (UnitID, FeatureCode) select '" + unit +
             "', count(*) from UnitFeatureDescriptions where Description <= '" + description + "'");
    }
    // "&Tax Forms..." of the main window: base data of a quarter, then the forms of the jurisdictions opened.
    void OpenForms(int quarterIndex, const char* year, std::initializer_list<const char*> jurisdictions) {
        app_ = std::make_unique<DV_Application>(search_, services_);
        app_->SetUpMainWindow();
        gDatabase.CommitWork();
        modals_.OnDialog([&](QDialog& window) {
            auto& dialog = dynamic_cast<DV_TaxFormsDlg&>(window);
            dialog.ControlAs<QComboBox>(DV_TaxFormsDlg::kQuarter)->setCurrentIndex(quarterIndex);
            dialog.ControlAs<QLineEdit>(DV_TaxFormsDlg::kYear)->setText(year);
            dialog.Dispatch(DV_TaxFormsDlg::kGenerate);
            auto* list = dialog.ControlAs<QListWidget>(DV_TaxFormsDlg::kJurisdictions);
            for (const char* code : jurisdictions)
                list->findItems(QString(code) + ":", Qt::MatchStartsWith).front()->setSelected(true);
            dialog.Dispatch(DV_TaxFormsDlg::kOpen);
            dialog.Dispatch(1);
        });
        ASSERT_TRUE(platform::RouteCommand(cm::kTaxForms, windows_.MainWindow()));
    }
    platform::ss::Book* Form(const char* name) { return FormBook(*windows_.MDIClient(), name); }
    static int Row(platform::ss::Book& book, const char* name) {
        std::string ref;
        book.GetDefinedName(name, ref);
        return std::stoi(ref.substr(ref.rfind('$') + 1));
    }
    // A weight-distance line as the form shows it.
    struct Line {
        const char* table;
        double from;
        const char* axles;
        double miles, rate, tax;
    };

    OpenDatabase database_;
    QuickWindows windows_;
    DV_IniSearch search_;
    DV_AppServices services_;
    platform::ScriptedModals modals_;
    std::unique_ptr<DV_Application> app_;
};

}  // namespace taxtest
