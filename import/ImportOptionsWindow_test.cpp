// The Options page of the advanced importing settings from the main window, on both engines: the default unit it
// keeps is the whole unit ID, and an import whose file gives no units stores its trips under that unit.
#include "import/ImportWindowFixture.h"

#include "import/DV_ImportFmtPage.h"
#include "import/DV_ImportMIL.h"
#include "import/ImportKinds.h"

namespace {
using namespace importwindow;

class ImportOptionsWindowTest : public ImportWindowTest {};

// The shipped custom mileage format with its unit columns (11-20) left blank.
std::string MilWithoutUnit(const char* trip, const char* code, const char* time, const char* nonToll) {
    return FormatText("%-10s%-10s%-2s%-10s%-8s%8s%8s", trip, "", code, "05/04/2026", time, "0", nonToll);
}

TEST_P(ImportOptionsWindowTest, ADefaultUnitOfTwentyCharactersNamesItsTripsUnitWhole) {
    Exec("insert into Units (ID, ActiveUnit, Driver) values ('TRACTOR-NORTH-000042', 'Y', 'Kim')");
    gDatabase.CommitWork();
    const fs::path file = WriteFile("long.mil", {MilWithoutUnit("L1", "IL", "0800AM", "40"),
                                                 MilWithoutUnit("L1", "IN", "1000AM", "25")});
    decisions_.decision = DV_ProcessingDlg::kSaveData;
    platform::ScriptedModals modals;
    modals.OnDialog([&](QDialog& d) {
        auto& dialog = dynamic_cast<DV_ImportDlg&>(d);
        dialog.ControlAs<QComboBox>(DV_ImportDlg::kKinds)->setCurrentIndex(importkind::kCustomMileage);
        dialog.ControlAs<QLineEdit>(DV_ImportDlg::kFile)->setText(QString::fromStdString(file.string()));
        ImpField& unit = dialog.Format()->Fields[milfield::kUnit];
        unit.StartColumn = unit.FieldLength = unit.ColumnNumber = 0;
        modals.OnDialog([&](QDialog& s) {
            auto& sheet = dynamic_cast<DV_ImportSettingDlg&>(s);
            sheet.SelectPage(1);
            auto* units = sheet.OptionsPage()->ControlAs<QComboBox>(DV_ImportOptPage::kUnit);
            EXPECT_TRUE(units->isEnabled());
            units->setCurrentIndex(units->findText("TRACTOR-NORTH-000042"));
            sheet.Dispatch(DB_DialogCore::kClose);
        });
        dialog.Dispatch(DV_ImportDlg::kAdvanced);
        EXPECT_EQ(dialog.Format()->DefaultValue(milfield::kUnit), "TRACTOR-NORTH-000042");
        dialog.Dispatch(DV_ImportDlg::kImport);
        dialog.Format()->Modified = false;
        dialog.Dispatch(DB_DialogCore::kClose);
    });
    ASSERT_TRUE(ChooseMenu(Window(), "&Tools", "&Import Data..."));
    EXPECT_EQ(decisions_.finalMessage, "Process finished. Report is in long.LOG file.");
    EXPECT_EQ(Count("Trips", "Number = 'L1' and UnitID = 'TRACTOR-NORTH-000042' and Driver = 'Kim'"), 1);
    EXPECT_EQ(Count("TripLegs", "TripNumber = 'L1'"), 2);
    EXPECT_EQ(Count("Trips", "UnitID <> 'TRACTOR-NORTH-000042'"), 0) << "no trip of a unit that does not exist";
}

// The default unit chosen on the Options page, the sheet left by Close and then by its close box: each time it is
// the unit the import dialog goes on with, and the import's trips take the last one chosen.
TEST_P(ImportOptionsWindowTest, TheOptionsTypedAreKeptWhicheverWayTheSheetIsClosed) {
    Exec("insert into Units (ID, ActiveUnit, Driver) values ('U2', 'Y', 'Lee'), ('U3', 'Y', 'Ann')");
    gDatabase.CommitWork();
    const fs::path file = WriteFile("nounit.mil", {MilWithoutUnit("N1", "IL", "0800AM", "40")});
    struct Way {
        const char* name;
        const char* unit;
        void (*leave)(DV_ImportSettingDlg&);
    };
    const Way ways[] = {
        {"Close", "U2", [](DV_ImportSettingDlg& sheet) { sheet.Dispatch(DB_DialogCore::kClose); }},
        {"close box", "U3", [](DV_ImportSettingDlg& sheet) { sheet.close(); }},
    };
    decisions_.decision = DV_ProcessingDlg::kSaveData;
    platform::ScriptedModals modals;
    modals.OnDialog([&](QDialog& d) {
        auto& dialog = dynamic_cast<DV_ImportDlg&>(d);
        dialog.ControlAs<QComboBox>(DV_ImportDlg::kKinds)->setCurrentIndex(importkind::kCustomMileage);
        dialog.ControlAs<QLineEdit>(DV_ImportDlg::kFile)->setText(QString::fromStdString(file.string()));
        ImpField& unit = dialog.Format()->Fields[milfield::kUnit];
        unit.StartColumn = unit.FieldLength = unit.ColumnNumber = 0;
        for (const Way& way : ways) {
            SCOPED_TRACE(way.name);
            modals.OnDialog([&](QDialog& s) {
                auto& sheet = dynamic_cast<DV_ImportSettingDlg&>(s);
                sheet.SelectPage(1);
                auto* units = sheet.OptionsPage()->ControlAs<QComboBox>(DV_ImportOptPage::kUnit);
                units->setCurrentIndex(units->findText(way.unit));
                way.leave(sheet);
                EXPECT_FALSE(sheet.isVisible());
            });
            dialog.Dispatch(DV_ImportDlg::kAdvanced);
            EXPECT_EQ(dialog.Format()->DefaultValue(milfield::kUnit), way.unit);
        }
        dialog.Dispatch(DV_ImportDlg::kImport);
        dialog.Format()->Modified = false;
        dialog.Dispatch(DB_DialogCore::kClose);
    });
    ASSERT_TRUE(ChooseMenu(Window(), "&Tools", "&Import Data..."));
    EXPECT_EQ(Count("Trips", "Number = 'N1' and UnitID = 'U3' and Driver = 'Ann'"), 1);
}

// Undo on the Options page takes the format back to what it was when the sheet opened, positions the Formats page
// stored and committed meanwhile among them (the one still in its boxes and one stored when another field was
// chosen): the import dialog goes on with those positions, and the database holds them after Close, not the
// positions undone.
TEST_P(ImportOptionsWindowTest, UndoOnTheOptionsPageTakesBackPositionsStoredMeanwhileInTheDatabaseToo) {
    const std::string code(importkind::Code(importkind::kCustomMileage));
    auto stored = [&](const ImpField& field, int start) {
        return Count("ImportFormats", "DescriptionID = '" + code + "' and ID = 'Default' and ColumnName = '" +
                                          field.ColumnName + "' and StartColumn = " + std::to_string(start));
    };
    platform::ScriptedModals modals;
    modals.OnDialog([&](QDialog& d) {
        auto& dialog = dynamic_cast<DV_ImportDlg&>(d);
        dialog.ControlAs<QComboBox>(DV_ImportDlg::kKinds)->setCurrentIndex(importkind::kCustomMileage);
        ASSERT_EQ(dialog.Format()->ID(), "Default");
        const ImpField trip = dialog.Format()->Fields[milfield::kTrip];
        const ImpField jurisdiction = dialog.Format()->Fields[milfield::kJurisdiction];
        ASSERT_NE(trip.StartColumn, 77);
        ASSERT_NE(jurisdiction.StartColumn, 88);
        modals.OnDialog([&](QDialog& s) {
            auto& sheet = dynamic_cast<DV_ImportSettingDlg&>(s);
            DV_ImportFmtPage& formats = *sheet.FormatsPage();
            auto* start = formats.ControlAs<QLineEdit>(DV_ImportFmtPage::kStart);
            formats.SelectField(milfield::kTrip);
            start->setText("77");
            ASSERT_TRUE(formats.Store()); // as choosing another field in the list does
            formats.SelectField(milfield::kJurisdiction);
            start->setText("88");
            sheet.SelectPage(1);
            QCoreApplication::processEvents();
            ASSERT_EQ(stored(trip, 77), 1);
            ASSERT_EQ(stored(jurisdiction, 88), 1);
            sheet.Dispatch(DB_DialogCore::kUndo);
            EXPECT_EQ(sheet.Format()->Fields[milfield::kTrip].StartColumn, trip.StartColumn);
            EXPECT_EQ(sheet.Format()->Fields[milfield::kJurisdiction].StartColumn, jurisdiction.StartColumn);
            sheet.SelectPage(0);
            QCoreApplication::processEvents();
            EXPECT_EQ(start->text().toInt(), jurisdiction.StartColumn) << "the Formats page shows the undone field";
            sheet.Dispatch(DB_DialogCore::kClose);
            EXPECT_FALSE(sheet.isVisible());
        });
        dialog.Dispatch(DV_ImportDlg::kAdvanced);
        EXPECT_EQ(dialog.Format()->Fields[milfield::kTrip].StartColumn, trip.StartColumn);
        EXPECT_EQ(dialog.Format()->Fields[milfield::kJurisdiction].StartColumn, jurisdiction.StartColumn);
        EXPECT_EQ(stored(trip, trip.StartColumn), 1);
        EXPECT_EQ(stored(jurisdiction, jurisdiction.StartColumn), 1);
        dialog.Dispatch(DB_DialogCore::kClose);
    });
    ASSERT_TRUE(ChooseMenu(Window(), "&Tools", "&Import Data..."));
}

// A field length above what the field holds, left by switching to the Options page: the length is refused with its
// message, falls back to the pending length, and the sheet comes back to the Formats page to correct it.
TEST_P(ImportOptionsWindowTest, AFieldLengthRefusedOnLeavingForTheOptionsPageBringsBackTheFormatsPage) {
    platform::ScriptedModals modals;
    modals.OnDialog([&](QDialog& d) {
        auto& dialog = dynamic_cast<DV_ImportDlg&>(d);
        dialog.ControlAs<QComboBox>(DV_ImportDlg::kKinds)->setCurrentIndex(importkind::kCustomMileage);
        modals.OnDialog([&](QDialog& s) {
            auto& sheet = dynamic_cast<DV_ImportSettingDlg&>(s);
            DV_ImportFmtPage* formats = sheet.FormatsPage();
            ASSERT_EQ(sheet.Page(-1), formats);
            const ImpField* field = sheet.Format()->Field(formats->CurrentField());
            ASSERT_NE(field, nullptr);
            const int stored = field->FieldLength;
            auto* length = formats->ControlAs<QLineEdit>(DV_ImportFmtPage::kLength);
            length->setText(QString::number(field->MaxLength + 1));
            boxes.Clear();
            sheet.SelectPage(1);
            QCoreApplication::processEvents();
            ASSERT_EQ(boxes.Shown().size(), 1u);
            EXPECT_EQ(boxes.Shown()[0].text.rfind("Invalid format.\nField Length of " + field->ColumnName, 0), 0u)
                << boxes.Shown()[0].text;
            EXPECT_EQ(sheet.Page(-1), formats) << "the sheet is back on the Formats page";
            EXPECT_TRUE(formats->isVisible());
            EXPECT_FALSE(sheet.OptionsPage()->isVisible());
            EXPECT_EQ(length->text().toInt(), stored);
            EXPECT_EQ(field->FieldLength, stored);
            // A length within bounds leaves for the Options page as before.
            length->setText(QString::number(field->MaxLength));
            sheet.SelectPage(1);
            QCoreApplication::processEvents();
            EXPECT_EQ(sheet.Page(-1), sheet.OptionsPage());
            EXPECT_EQ(field->FieldLength, field->MaxLength);
            EXPECT_EQ(boxes.Shown().size(), 1u);
            sheet.Dispatch(DB_DialogCore::kClose);
        });
        dialog.Dispatch(DV_ImportDlg::kAdvanced);
        dialog.Format()->Modified = false;
        dialog.Dispatch(DB_DialogCore::kClose);
    });
    ASSERT_TRUE(ChooseMenu(Window(), "&Tools", "&Import Data..."));
}

DERVANE_DB_TEST_SUITE(ImportOptionsWindowTest);

} // namespace
