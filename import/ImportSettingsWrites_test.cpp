// The advanced importing settings on both engines when the database refuses the format's rows: Close tells the
// user and keeps the sheet open with what was typed, and the next Close that can store them does.
#include <gtest/gtest.h>

#include <algorithm>

#include <QComboBox>
#include <QLineEdit>

#include "foundation/db/DB_General.h"
#include "foundation/db/DB_Record.h"
#include "foundation/ui/DB_DialogCore.h"
#include "import/DV_ImportFP.h"
#include "import/DV_ImportFmtPage.h"
#include "import/DV_ImportSettingDlg.h"
#include "import/ImportFormat.h"
#include "platform/window/Application.h"
#include "platform/window/ModalScript.h"
#include "testsupport/TestDatabase.h"

namespace {

class ImportSettingsWritesTest : public testsupport::DbTest {
protected:
    static void SetUpTestSuite() { platform::Application::Ensure(); }
};

TEST_P(ImportSettingsWritesTest, AFormatTheDatabaseRefusesKeepsTheSheetOpenWithWhatWasTyped) {
    ImportFormat::ResetSystemDefaults();
    auto format = std::make_unique<ImportFormat>("Default", 1);
    int position = 0;
    RefuseWrites("ImportFormats", "update");
    boxes.Clear();
    platform::ScriptedModals modals;
    modals.OnDialog([&](QDialog& s) {
        auto& sheet = dynamic_cast<DV_ImportSettingDlg&>(s);
        DV_ImportFmtPage& formats = *sheet.FormatsPage();
        formats.SelectField(fpfield::kCity);
        formats.ControlAs<QLineEdit>(DV_ImportFmtPage::kStart)->setText("5");
        sheet.Dispatch(DB_DialogCore::kClose);
        EXPECT_TRUE(sheet.isVisible());
        EXPECT_EQ(formats.FieldLine(fpfield::kCity), "City/Zip\t5\t30");
        AllowWrites("ImportFormats", "update");
        sheet.Dispatch(DB_DialogCore::kClose);
        EXPECT_FALSE(sheet.isVisible());
    });
    DV_ImportSettingDlg sheet(nullptr, "", 1, &position, &format);
    sheet.Execute();
    ASSERT_FALSE(boxes.Shown().empty());
    EXPECT_NE(boxes.Shown().front().text.find("refused by the test"), std::string::npos) << boxes.Shown().front().text;
    EXPECT_EQ(boxes.Shown().back().text, "The import format 'Default' could not be saved.");
    EXPECT_EQ(DBCountRows("ImportFormats", "DescriptionID = 'TRP' and ID = 'Default' and ColumnName = 'City/Zip' and "
                                           "StartColumn = 5"),
              1);
}

// A commit that fails takes the format's rows back with it: the next Close writes them again instead of taking the
// format for stored and closing with nothing saved.
TEST_P(ImportSettingsWritesTest, AFormatWhoseCommitFailsIsWrittenAgainByTheNextClose) {
    ImportFormat::ResetSystemDefaults();
    auto format = std::make_unique<ImportFormat>("Default", 1);
    int position = 0;
    boxes.Clear();
    platform::ScriptedModals modals;
    modals.OnDialog([&](QDialog& s) {
        auto& sheet = dynamic_cast<DV_ImportSettingDlg&>(s);
        DV_ImportFmtPage& formats = *sheet.FormatsPage();
        formats.SelectField(fpfield::kCity);
        formats.ControlAs<QLineEdit>(DV_ImportFmtPage::kStart)->setText("5");
        DBFailCommits(1);
        sheet.Dispatch(DB_DialogCore::kClose);
        DBFailCommits(0);
        EXPECT_TRUE(sheet.isVisible());
        sheet.Dispatch(DB_DialogCore::kClose);
        EXPECT_FALSE(sheet.isVisible());
    });
    DV_ImportSettingDlg sheet(nullptr, "", 1, &position, &format);
    sheet.Execute();
    ASSERT_FALSE(boxes.Shown().empty());
    EXPECT_EQ(boxes.Shown().back().text, "The import format 'Default' could not be saved.");
    gDatabase.RollbackWork();
    EXPECT_EQ(DBCountRows("ImportFormats", "DescriptionID = 'TRP' and ID = 'Default' and ColumnName = 'City/Zip' and "
                                           "StartColumn = 5"),
              1);
}

// The close box closes as Close does: a commit that fails keeps the sheet open with what was typed, and the next
// close stores it.
TEST_P(ImportSettingsWritesTest, TheCloseBoxWhoseCommitFailsKeepsTheSheetOpenWithWhatWasTyped) {
    ImportFormat::ResetSystemDefaults();
    auto format = std::make_unique<ImportFormat>("Default", 1);
    int position = 0;
    boxes.Clear();
    platform::ScriptedModals modals;
    modals.OnDialog([&](QDialog& s) {
        auto& sheet = dynamic_cast<DV_ImportSettingDlg&>(s);
        DV_ImportFmtPage& formats = *sheet.FormatsPage();
        formats.SelectField(fpfield::kCity);
        formats.ControlAs<QLineEdit>(DV_ImportFmtPage::kStart)->setText("5");
        DBFailCommits(1);
        sheet.close();
        DBFailCommits(0);
        EXPECT_TRUE(sheet.isVisible());
        EXPECT_EQ(formats.FieldLine(fpfield::kCity), "City/Zip\t5\t30");
        sheet.close();
        EXPECT_FALSE(sheet.isVisible());
    });
    DV_ImportSettingDlg sheet(nullptr, "", 1, &position, &format);
    sheet.Execute();
    ASSERT_FALSE(boxes.Shown().empty());
    EXPECT_EQ(boxes.Shown().back().text, "The import format 'Default' could not be saved.");
    gDatabase.RollbackWork();
    EXPECT_EQ(DBCountRows("ImportFormats", "DescriptionID = 'TRP' and ID = 'Default' and ColumnName = 'City/Zip' and "
                                           "StartColumn = 5"),
              1);
}

// A deletion whose commit fails leaves the format as it was, in the database and on the sheet: a field changed after
// it stores that field, not the deletion's defaults (a date format among them) over the others.
TEST_P(ImportSettingsWritesTest, AFormatWhoseDeletionIsNotCommittedKeepsItsFields) {
    ImportFormat::ResetSystemDefaults();
    {
        ImportFormat mine("Mine", 1);
        mine.Fields[fpfield::kCity].StartColumn = 5;
        mine.Fields[fpfield::kCity].FieldLength = 30;
        mine.Fields[fpfield::kDate].FormatString = "MMDDYYYY";
        mine.Modified = true;
        ASSERT_TRUE(mine.Store());
    }
    auto format = std::make_unique<ImportFormat>("Mine", 1);
    ASSERT_EQ(format->Fields[fpfield::kCity].StartColumn, 5);
    int position = 1; // "Mine" after "Default"
    boxes.Clear();
    platform::ScriptedModals modals;
    modals.OnDialog([&](QDialog& s) {
        auto& sheet = dynamic_cast<DV_ImportSettingDlg&>(s);
        DV_ImportFmtPage& formats = *sheet.FormatsPage();
        auto* list = formats.ControlAs<QComboBox>(DV_ImportFmtPage::kFormats);
        ASSERT_EQ(list->currentText().toStdString(), "Mine");
        ASSERT_EQ(formats.FieldLine(fpfield::kCity), "City/Zip\t5\t30");
        DBFailCommits(1);
        formats.CmDelete();
        DBFailCommits(0);
        EXPECT_EQ(list->currentText().toStdString(), "Mine");
        EXPECT_EQ(formats.FieldLine(fpfield::kCity), "City/Zip\t5\t30");
        formats.SelectField(fpfield::kUnit);
        formats.ControlAs<QLineEdit>(DV_ImportFmtPage::kStart)->setText("7");
        sheet.Dispatch(DB_DialogCore::kClose);
        EXPECT_FALSE(sheet.isVisible());
    });
    DV_ImportSettingDlg sheet(nullptr, "", 1, &position, &format);
    sheet.Execute();
    EXPECT_FALSE(boxes.Shown().empty()) << "the failed commit is told";
    gDatabase.RollbackWork();
    EXPECT_EQ(DBCountRows("ImportFormats", "DescriptionID = 'TRP' and ID = 'Mine'"), 18);
    EXPECT_EQ(DBCountRows("ImportFormats", "DescriptionID = 'TRP' and ID = 'Mine' and ColumnName = 'City/Zip' and "
                                           "StartColumn = 5"),
              1);
    EXPECT_EQ(DBCountRows("ImportFormats", "DescriptionID = 'TRP' and ID = 'Mine' and ColumnName = 'Date' and "
                                           "FormatString = 'MMDDYYYY'"),
              1);
    EXPECT_EQ(DBCountRows("ImportFormats", "DescriptionID = 'TRP' and ID = 'Mine' and ColumnName = 'UnitID' and "
                                           "StartColumn = 7"),
              1);
}

// Choosing another format stores the one shown first: when the database refuses it, the sheet stays on that format
// with what was typed, rather than dropping the typing for the format chosen, and a later Close stores it.
TEST_P(ImportSettingsWritesTest, AFormatTheDatabaseRefusesStaysSelectedWhenAnotherIsChosen) {
    ImportFormat::ResetSystemDefaults();
    {
        ImportFormat mine("Mine", 1);
        mine.Modified = true;
        ASSERT_TRUE(mine.Store());
    }
    auto format = std::make_unique<ImportFormat>("Default", 1);
    int position = 0;
    boxes.Clear();
    platform::ScriptedModals modals;
    modals.OnDialog([&](QDialog& s) {
        auto& sheet = dynamic_cast<DV_ImportSettingDlg&>(s);
        DV_ImportFmtPage& formats = *sheet.FormatsPage();
        auto* list = formats.ControlAs<QComboBox>(DV_ImportFmtPage::kFormats);
        ASSERT_EQ(list->currentText().toStdString(), "Default");
        formats.SelectField(fpfield::kCity);
        formats.ControlAs<QLineEdit>(DV_ImportFmtPage::kStart)->setText("5");
        DBFailCommits(1);
        list->setCurrentIndex(list->findText("Mine"));
        DBFailCommits(0);
        EXPECT_EQ(list->currentText().toStdString(), "Default");
        EXPECT_EQ(sheet.Format()->ID(), "Default");
        EXPECT_EQ(formats.FieldLine(fpfield::kCity), "City/Zip\t5\t30");
        EXPECT_EQ(position, 0);
        sheet.Dispatch(DB_DialogCore::kClose);
        EXPECT_FALSE(sheet.isVisible());
    });
    DV_ImportSettingDlg sheet(nullptr, "", 1, &position, &format);
    sheet.Execute();
    ASSERT_FALSE(boxes.Shown().empty());
    EXPECT_EQ(boxes.Shown().back().text, "The import format 'Default' could not be saved.");
    EXPECT_EQ(std::count_if(boxes.Shown().begin(), boxes.Shown().end(),
                            [](const auto& box) { return box.text.find("could not be saved") != std::string::npos; }),
              1)
        << "one refusal, told once";
    gDatabase.RollbackWork();
    EXPECT_EQ(DBCountRows("ImportFormats", "DescriptionID = 'TRP' and ID = 'Default' and ColumnName = 'City/Zip' and "
                                           "StartColumn = 5"),
              1);
}

} // namespace

DERVANE_DB_TEST_SUITE(ImportSettingsWritesTest);
