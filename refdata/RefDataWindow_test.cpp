// The reference-data dialogs driven from the running program's main window (menus, dialogs, boxes), on both
// engines: what is entered is there when the dialogs open again, refusals change nothing, and pictures of the
// units property sheet and the tax-rates grid are written.
#include <fstream>

#include <gtest/gtest.h>

#include <QListWidget>
#include <QRadioButton>

#include "foundation/db/DB_General.h"
#include "foundation/db/DB_Record.h"
#include "foundation/sheet/CSS.h"
#include "foundation/ui/DB_DialogCore.h"
#include "foundation/ui/DC_LBXChecks.h"
#include "platform/spreadsheet/Book.h"
#include "platform/window/Application.h"
#include "platform/window/WindowGrab.h"
#include "refdata/DV_EqpInfoDlg.h"
#include "refdata/DV_EqpInfoPages.h"
#include "refdata/DV_TaxRatesDlg.h"
#include "refdata/RefDataCommands.h"
#include "refdata/RefDataTestSupport.h"
#include "refdata/SS_TaxRates.h"
#include "shell/DV_Application.h"
#include "shell/DV_GeneralDatabase.h"
#include "shell/DV_MainWindow.h"
#include "shell/DV_QtAppWindows.h"

using namespace refdata::test;

namespace {

class QuickWindows : public DV_QtAppWindows {
public:
    QuickWindows() : DV_QtAppWindows("16.3") {}
    void Wait(Clock::duration) override {}
};

// The program with its main window over the test database.
class RefDataWindowTest : public testsupport::DbTest {
protected:
    static void SetUpTestSuite() { platform::Application::Ensure(); }

    void SetUp() override {
        DbTest::SetUp();
        if (IsSkipped()) {
            return;
        }
        EnsureFuelTypes(*this);
        const std::string file = (Database().Folder() / "dervapp.db").string();
        std::string databaseFile;
        gDatabase.GetDatabaseFile(databaseFile);
        {
            std::ofstream ini(Database().Folder() / "dervapp.ini");
            ini << "[DataBase]\nName=" << (databaseFile.empty() ? file : databaseFile)
                << "\n[Tax Forms]\nPath=f\n[Trip Sheets]\nPath=s\n";
        }
        if (databaseFile.empty()) {
            std::ofstream(file) << "";
        }
        services_.database = &database_;
        services_.windows = &windows_;
        services_.programFolder = Database().Folder().string();
        services_.programVersion = "16.3";
        search_.currentFolder = Database().Folder().string();
        windows_.AddCommandModule(RefDataCommandModule());
        app_ = std::make_unique<DV_Application>(search_, services_);
        app_->SetUpMainWindow();
    }
    void TearDown() override {
        app_.reset();
        DbTest::TearDown();
    }

    DV_MainWindow& Window() { return *windows_.MainWindow(); }

    DV_GeneralDatabase database_;
    QuickWindows windows_;
    DV_AppServices services_;
    DV_IniSearch search_;
    std::unique_ptr<DV_Application> app_;
};

std::string Column(const char* table, const char* column, const std::string& where) {
    DB_Record row(table, column, where.c_str());
    row.Read();
    std::string value;
    row.GetString(column, value);
    return value;
}

TEST_P(RefDataWindowTest, UnitsEnteredThroughTheMenuOpenAgainAsSaved)
{
    platform::ScriptedModals modals;
    modals.OnDialog([&](QDialog& d) {
        auto& dialog = dynamic_cast<DV_EqpInfoDlg&>(d);
        AnswerInput(modals, "  T100 ");
        dialog.Dispatch(DV_EqpInfoDlg::kNewUnit);
        Type(*dialog.Page(0), 510, "Sam Driver");
        Type(*dialog.Page(1), 522, "80,000");
        AnswerInput(modals, "K200");
        dialog.Dispatch(DV_EqpInfoDlg::kNewUnit);
        dialog.Page(1)->ControlAs<QRadioButton>(526)->click();
        Type(*dialog.Page(2), 535, "2");
        auto* features = static_cast<DV_EqpInfoPage4Dlg*>(dialog.Page(3))->Features();
        features->SetItemData(1, DC_LBXChecks::MarkChanged(1));
        dialog.Dispatch(DB_DialogCore::kClose);
    });
    ASSERT_TRUE(ChooseMenu(Window(), "&Edit", "&Equipment Information..."));
    EXPECT_EQ(Column("Units", "Driver", "ID = 'T100'"), "Sam Driver");
    EXPECT_EQ(Column("Units", "GWeight", "ID = 'T100'"), "80000");
    EXPECT_EQ(Column("Units", "OdometerRecords", "ID = 'T100'"), "M");
    EXPECT_EQ(Column("Units", "OdometerRecords", "ID = 'K200'"), "K");
    EXPECT_EQ(Column("Units", "AxleCount", "ID = 'K200'"), "2");
    EXPECT_EQ(Column("Units", "FuelType", "ID = 'K200'"), "Diesel");
    EXPECT_EQ(DBCountRows("UnitFeatures", "UnitID = 'K200' and FeatureCode = 2"), 1);
    EXPECT_TRUE(app_->HasActiveUnits());

    // Opened again: the list holds both units, the owner's first five characters, and the picture is taken.
    modals.OnDialog([&](QDialog& d) {
        auto& dialog = dynamic_cast<DV_EqpInfoDlg&>(d);
        QListWidget* list = dialog.UnitList();
        ASSERT_EQ(list->count(), 2);
        EXPECT_EQ(list->item(1)->text().toStdString(), "T100\tSam D\t");
        list->setCurrentRow(1);
        EXPECT_EQ(dialog.Page(0)->ControlAs<QLineEdit>(510)->text().toStdString(), "Sam Driver");
        EXPECT_EQ(dialog.Page(1)->ControlAs<QLineEdit>(522)->text().toStdString(), "80,000");
        dialog.resize(dialog.size());
        dialog.TabStrip()->SelectPage(1);
        EXPECT_TRUE(platform::GrabPng(&dialog, GrabPath("refdata_units_sheet.png")));
        dialog.Dispatch(DB_DialogCore::kClose);
    });
    ASSERT_TRUE(ChooseMenu(Window(), "&Edit", "&Equipment Information..."));
}

TEST_P(RefDataWindowTest, TaxRateEditedInTheGridIsStoredAndDropsTheTaxBase)
{
    Exec("insert into TaxRates (Year, Quarter, Jurisdiction, FuelAbbrev, Surcharge, TaxRate) values "
         "(2026, 1, 'AL', 'D', 'N', 0.29), (2026, 1, 'ME', 'D', 'N', 0.312), (2026, 1, 'ME', 'G', 'Y', 0.05), "
         "(2026, 1, 'ON', 'D', 'N', 0.541)");
    int dropped = 0;
    DB_DialogCore::SetTaxCalcsInvalidator([&dropped] { ++dropped; });
    platform::ScriptedModals modals;
    modals.OnDialog([&](QDialog& d) {
        auto& dialog = dynamic_cast<DV_TaxRatesDlg&>(d);
        SS_TaxRates* grid = dialog.Grid();
        CSS& css = grid->Sheet();
        EXPECT_EQ(css->GetRowHeadingText(3), "ME");
        EXPECT_EQ(css->GetTextRC(3, 1), "08/01");
        EXPECT_DOUBLE_EQ(css->GetNumberRC(3, 3), 0.05);
        css->SetActiveCell(3, 3);
        std::string text = "0.061";
        int cancel = 0;
        grid->OnEndEdit(text, &cancel);
        EXPECT_TRUE(platform::GrabPng(&dialog, GrabPath("refdata_tax_rates.png")));
        dialog.Dispatch(DB_DialogCore::kClose);
    });
    ASSERT_TRUE(ChooseMenu(Window(), "&View", "Tax &Rates"));
    DB_Record rate("TaxRates", "TaxRate", "Jurisdiction = 'ME' and FuelAbbrev = 'G' and Surcharge = 'Y'");
    ASSERT_TRUE(rate.Read());
    double stored = 0;
    rate.GetDouble("TaxRate", stored);
    EXPECT_DOUBLE_EQ(stored, 0.061);
    EXPECT_GE(dropped, 1);
    DB_DialogCore::SetTaxCalcsInvalidator({});
}

DERVANE_DB_TEST_SUITE(RefDataWindowTest);

} // namespace
