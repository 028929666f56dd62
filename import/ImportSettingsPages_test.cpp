// The advanced importing settings opened on their own, on both engines: undoing a typed position, the fields a
// kind requires, and the default unit a fuel-purchase format keeps from one opening of the sheet to the next.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>

#include "foundation/db/DB_General.h"
#include "foundation/db/DB_Record.h"
#include "foundation/ui/DB_DialogCore.h"
#include "foundation/ui/TInputDialog.h"
#include "import/DV_ImportFmtPage.h"
#include "import/DV_ImportOptPage.h"
#include "import/DV_ImportSettingDlg.h"
#include "import/FuelPurchaseRecord.h"
#include "import/ImportFormat.h"
#include "import/ImportKinds.h"
#include "platform/window/Application.h"
#include "platform/window/ModalScript.h"
#include "testsupport/TestDatabase.h"

namespace {

class ImportSettingsPagesTest : public testsupport::DbTest {
protected:
    static void SetUpTestSuite() { platform::Application::Ensure(); }
    void SetUp() override {
        DbTest::SetUp();
        if (IsSkipped()) return;
        ImportFormat::ResetSystemDefaults();
        Exec("insert into Units (ID, ActiveUnit) values ('U1', 'Y'), ('U2', 'Y'), ('U3', 'N')");
        gDatabase.CommitWork();
    }
    // Opens the sheet over the format, runs the script inside it, and closes it with OK.
    template <typename Script>
    void OpenSheet(int kind, std::unique_ptr<ImportFormat>& format, Script script) {
        int position = 0;
        platform::ScriptedModals modals;
        modals.OnDialog([&](QDialog& s) {
            auto& sheet = dynamic_cast<DV_ImportSettingDlg&>(s);
            script(sheet);
            sheet.Dispatch(DB_DialogCore::kClose);
        });
        DV_ImportSettingDlg sheet(nullptr, "", kind, &position, &format);
        sheet.Execute();
    }
};

TEST_P(ImportSettingsPagesTest, UndoOnTheFormatsPagePutsBackTheStoredPosition) {
    auto format = std::make_unique<ImportFormat>("Default", importkind::kMultiStop);
    OpenSheet(importkind::kMultiStop, format, [](DV_ImportSettingDlg& sheet) {
        DV_ImportFmtPage& formats = *sheet.FormatsPage();
        EXPECT_EQ(formats.Control(DV_ImportFmtPage::kPreviewTitle)->property("text").toString().toStdString(),
                  "No file specified in Import Dialog");
        EXPECT_EQ(formats.PreviewText(), "");
        formats.SelectField(fpfield::kCity);
        formats.ControlAs<QLineEdit>(DV_ImportFmtPage::kStart)->setText("5");
        formats.ControlAs<QLineEdit>(DV_ImportFmtPage::kLength)->setText("12");
        sheet.Dispatch(DB_DialogCore::kUndo);
        EXPECT_EQ(formats.ControlAs<QLineEdit>(DV_ImportFmtPage::kStart)->text().toStdString(), "39");
    });
    EXPECT_EQ(format->Fields[fpfield::kCity].StartColumn, 39);
    EXPECT_EQ(format->Fields[fpfield::kCity].FieldLength, 30);
    EXPECT_EQ(DBCountRows("ImportFormats", "DescriptionID = 'TRP' and ID = 'Default' and ColumnName = 'City/Zip' and "
                                           "StartColumn = 39 and FieldLength = 30"),
              1);
}

TEST_P(ImportSettingsPagesTest, TheTollKindRequiresEveryFieldButLoaded) {
    auto format = std::make_unique<ImportFormat>("Blank", importkind::kNewYorkTolls);
    ASSERT_GT(format->FieldCount(), 1);
    OpenSheet(importkind::kNewYorkTolls, format, [&](DV_ImportSettingDlg& sheet) {
        DV_ImportFmtPage& formats = *sheet.FormatsPage();
        for (int i = 0; i < format->FieldCount(); ++i) {
            const std::string& name = format->Fields[i].ColumnName;
            EXPECT_EQ(formats.FieldLine(i), name + (name == "Loaded" ? "\tNot Set" : "\tRequired"));
        }
    });
    format->Modified = false;
}

TEST_P(ImportSettingsPagesTest, AFuelPurchaseFormatKeepsTheDefaultUnitChosenBefore) {
    auto format = std::make_unique<ImportFormat>("Default", importkind::kFuelPurchases);
    // Neither the trip number nor the unit in the file: the default unit applies.
    for (int position : {fpfield::kTrip, fpfield::kUnit}) {
        ImpField& field = format->Fields[position];
        field.StartColumn = field.FieldLength = field.ColumnNumber = 0;
    }
    ASSERT_EQ(format->DefaultValue(fpfield::kUnit), "U1");
    OpenSheet(importkind::kFuelPurchases, format, [](DV_ImportSettingDlg& sheet) {
        sheet.SelectPage(1);
        auto* units = sheet.OptionsPage()->ControlAs<QComboBox>(DV_ImportOptPage::kUnit);
        ASSERT_EQ(units->count(), 2) << "active units only";
        EXPECT_EQ(units->currentText().toStdString(), "U1");
        EXPECT_TRUE(units->isEnabled());
        units->setCurrentIndex(1);
    });
    EXPECT_EQ(format->DefaultValue(fpfield::kUnit), "U2");
    OpenSheet(importkind::kFuelPurchases, format, [](DV_ImportSettingDlg& sheet) {
        EXPECT_EQ(sheet.OptionsPage()->ControlAs<QComboBox>(DV_ImportOptPage::kUnit)->currentText().toStdString(),
                  "U2");
    });
    EXPECT_EQ(format->DefaultValue(fpfield::kUnit), "U2");
    format->Modified = false;
}

// A unit ID of up to 20 characters is its default whole, as the sheet finds it and as it is chosen: cut shorter it
// would name a unit that does not exist, which an import without unit IDs in its file takes without looking.
TEST_P(ImportSettingsPagesTest, ADefaultUnitKeepsItsWholeId) {
    Exec("insert into Units (ID, ActiveUnit) values ('TRACTOR-NORTH-00042', 'Y'), ('TRACTOR-NORTH-00043', 'Y')");
    gDatabase.CommitWork();
    auto format = std::make_unique<ImportFormat>("Default", importkind::kCustomMileage);
    ImpField& unit = format->Fields[1];
    unit.StartColumn = unit.FieldLength = unit.ColumnNumber = 0;
    ASSERT_EQ(format->DefaultValue(1), "TRACTOR-NORTH-00042");
    OpenSheet(importkind::kCustomMileage, format, [](DV_ImportSettingDlg& sheet) {
        sheet.SelectPage(1);
        auto* units = sheet.OptionsPage()->ControlAs<QComboBox>(DV_ImportOptPage::kUnit);
        EXPECT_EQ(units->currentText().toStdString(), "TRACTOR-NORTH-00042");
    });
    EXPECT_EQ(format->DefaultValue(1), "TRACTOR-NORTH-00042");
    OpenSheet(importkind::kCustomMileage, format, [](DV_ImportSettingDlg& sheet) {
        sheet.SelectPage(1);
        auto* units = sheet.OptionsPage()->ControlAs<QComboBox>(DV_ImportOptPage::kUnit);
        EXPECT_EQ(units->currentText().toStdString(), "TRACTOR-NORTH-00042") << "found again by its whole ID";
        units->setCurrentIndex(units->findText("TRACTOR-NORTH-00043"));
    });
    EXPECT_EQ(format->DefaultValue(1), "TRACTOR-NORTH-00043");
    format->Modified = false;
}

TEST_P(ImportSettingsPagesTest, ANewFormatNeedsAnIdThatIsNotStoredYet) {
    auto format = std::make_unique<ImportFormat>("Default", importkind::kMultiStop);
    int position = 0;
    std::string offered;
    boxes.Clear();
    platform::ScriptedModals modals;
    modals.OnDialog([&](QDialog& s) {
        auto& sheet = dynamic_cast<DV_ImportSettingDlg&>(s);
        auto* ids = sheet.FormatsPage()->ControlAs<QComboBox>(DV_ImportFmtPage::kFormats);
        const int before = ids->count();
        // An ID that is stored already is refused and nothing changes.
        modals.OnDialog([&](QDialog& input) {
            auto& box = static_cast<platform::Dialog&>(input);
            offered = box.ControlAs<QLineEdit>(TInputDialog::kEdit)->text().toStdString();
            box.ControlAs<QLineEdit>(TInputDialog::kEdit)->setText("Default");
            box.Dispatch(platform::IDOK);
        });
        sheet.FormatsPage()->Dispatch(DV_ImportFmtPage::kNew);
        EXPECT_EQ(sheet.Format()->ID(), "Default");
        EXPECT_EQ(ids->count(), before);
        // The offered ID is taken as it stands.
        modals.OnDialog([](QDialog& input) { static_cast<platform::Dialog&>(input).Dispatch(platform::IDOK); });
        sheet.FormatsPage()->Dispatch(DV_ImportFmtPage::kNew);
        EXPECT_EQ(ids->count(), before + 1);
        EXPECT_EQ(sheet.Format()->ID().rfind("NewFormat", 0), 0u) << sheet.Format()->ID();
        EXPECT_NE(sheet.Format()->ID(), offered) << "each New offers the next number";
        sheet.Dispatch(DB_DialogCore::kClose);
    });
    DV_ImportSettingDlg sheet(nullptr, "", importkind::kMultiStop, &position, &format);
    sheet.Execute();
    EXPECT_EQ(offered.rfind("NewFormat", 0), 0u) << offered;
    ASSERT_FALSE(boxes.Shown().empty());
    EXPECT_EQ(boxes.Shown().front().text, "Import Format ID 'Default' already exists");
    EXPECT_EQ(DBCountRows("ImportFormats", ("ID = '" + format->ID() + "' and DescriptionID = 'TRP'").c_str()),
              format->FieldCount());
}

} // namespace

DERVANE_DB_TEST_SUITE(ImportSettingsPagesTest);
