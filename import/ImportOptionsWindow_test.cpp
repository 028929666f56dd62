// The Options page of the advanced importing settings from the main window, on both engines: the default unit it
// keeps is the whole unit ID, and an import whose file gives no units stores its trips under that unit.
#include "import/ImportWindowFixture.h"

#include <functional>

#include <QAbstractButton>

#include "import/DV_ImportFmtPage.h"
#include "import/DV_ImportMIL.h"
#include "import/ImportKinds.h"
#include "import/STARecord.h"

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

// Every choice of the Options page is taken into the format at its own place when the sheet is closed, and shown
// again when it opens: each route button gives its letter, each switch its own member, the date and time boxes the
// kind's date and time fields (both ends of a trip where a line has two), and the stop defaults, shown read-only,
// stay each at its own field.
TEST_P(ImportOptionsWindowTest, EachChoiceIsTakenAtItsOwnPlaceAndShownAgain) {
    platform::ScriptedModals modals;
    modals.OnDialog([&](QDialog& d) {
        auto& dialog = dynamic_cast<DV_ImportDlg&>(d);
        const auto format = [&dialog]() -> ImportFormat& { return *dialog.Format(); };
        // Opens the sheet on its Options page, lets `work` look and choose, and leaves by Close.
        const auto onOptions = [&](const std::function<void(DV_ImportOptPage&)>& work) {
            modals.OnDialog([&](QDialog& s) {
                auto& sheet = dynamic_cast<DV_ImportSettingDlg&>(s);
                sheet.SelectPage(1);
                work(*sheet.OptionsPage());
                sheet.Dispatch(DB_DialogCore::kClose);
            });
            dialog.Dispatch(DV_ImportDlg::kAdvanced);
        };
        const auto button = [](DV_ImportOptPage& page, int id) { return page.ControlAs<QAbstractButton>(id); };
        dialog.ControlAs<QComboBox>(DV_ImportDlg::kKinds)->setCurrentIndex(importkind::kFuelPurchases);

        const struct {
            int id;
            char letter;
        } routes[] = {{DV_ImportOptPage::kShortest, 'S'},        {DV_ImportOptPage::kNational, 'N'},
                      {DV_ImportOptPage::kTollDiscouraged, 'T'}, {DV_ImportOptPage::kTrailer53, 'F'},
                      {DV_ImportOptPage::kPractical, 'P'}};
        int chosen = 0;
        for (const auto& route : routes) {
            onOptions([&](DV_ImportOptPage& page) {
                if (chosen != 0) {
                    EXPECT_TRUE(button(page, chosen)->isChecked()) << chosen;
                }
                button(page, route.id)->setChecked(true);
            });
            EXPECT_EQ(format().RouteType, route.letter);
            chosen = route.id;
        }

        const struct {
            int id;
            bool ImportFormat::*member;
        } switches[] = {{DV_ImportOptPage::kSameUnit, &ImportFormat::SameUnitOneTrip},
                        {DV_ImportOptPage::kStoreBad, &ImportFormat::StoreBadRecords},
                        {DV_ImportOptPage::kMatchTrips, &ImportFormat::MatchExistingTrips},
                        {DV_ImportOptPage::kCityComma, &ImportFormat::CityStateComma},
                        {DV_ImportOptPage::kBorders, &ImportFormat::BordersOpen}};
        for (const auto& choice : switches) {
            SCOPED_TRACE(choice.id);
            const bool before = format().*choice.member;
            onOptions([&](DV_ImportOptPage& page) {
                EXPECT_EQ(button(page, choice.id)->isChecked(), before);
                button(page, choice.id)->setChecked(!before);
            });
            EXPECT_EQ(format().*choice.member, !before);
            onOptions([&](DV_ImportOptPage& page) { EXPECT_EQ(button(page, choice.id)->isChecked(), !before); });
        }

        // Fuel units, valid receipt, taxable, tax paid and bulk (fields 11-15), in patterns where every two of the
        // yes/no defaults differ once.
        for (const char* defaults : {"LNYNY", "GNNYY"}) {
            for (int field = 11; field <= 15; ++field) {
                format().Fields[static_cast<size_t>(field)].DefaultValue = std::string(1, defaults[field - 11]);
            }
            onOptions([](DV_ImportOptPage&) {});
            std::string kept;
            for (int field = 11; field <= 15; ++field) kept += format().DefaultValue(field);
            EXPECT_EQ(kept, defaults);
        }
        format().Modified = false;

        // The date and time boxes of a custom mileage format (fields 5 and 6, its taxable default 11), and of a
        // state-mileage one (start and end: fields 4 and 5, 6 and 7).
        const auto typeDateAndTime = [&](DV_ImportOptPage& page) {
            page.ControlAs<QLineEdit>(DV_ImportOptPage::kDate)->setText("2026/05/04");
            page.ControlAs<QLineEdit>(DV_ImportOptPage::kTime)->setText("7:30 am");
        };
        dialog.ControlAs<QComboBox>(DV_ImportDlg::kKinds)->setCurrentIndex(importkind::kCustomMileage);
        format().Fields[milfield::kTaxable].DefaultValue = "N";
        onOptions(typeDateAndTime);
        EXPECT_EQ(format().DefaultValue(milfield::kDate), "2026/05/04");
        EXPECT_EQ(format().DefaultValue(milfield::kTime), "7:30 am");
        EXPECT_EQ(format().DefaultValue(milfield::kTaxable), "N");
        format().Modified = false;
        dialog.ControlAs<QComboBox>(DV_ImportDlg::kKinds)->setCurrentIndex(importkind::kStateMileage);
        onOptions(typeDateAndTime);
        for (const int field : {stafield::kStartDate, stafield::kEndDate}) {
            EXPECT_EQ(format().DefaultValue(field), "2026/05/04") << field;
        }
        for (const int field : {stafield::kStartTime, stafield::kEndTime}) {
            EXPECT_EQ(format().DefaultValue(field), "7:30 am") << field;
        }
        format().Modified = false;
        dialog.Dispatch(DB_DialogCore::kClose);
    });
    ASSERT_TRUE(ChooseMenu(Window(), "&Tools", "&Import Data..."));
}

DERVANE_DB_TEST_SUITE(ImportOptionsWindowTest);

} // namespace
