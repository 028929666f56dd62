// The reference-data dialogs on both engines, each run as its opener runs it: refused keys and deletions change
// nothing, and the grid of tax rates keeps each rate under its own jurisdiction and surcharge.
#include <gtest/gtest.h>

#include <algorithm>

#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>

#include "foundation/db/DB_General.h"
#include "foundation/db/DB_Record.h"
#include "foundation/sheet/CSS.h"
#include "foundation/ui/DB_DialogCore.h"
#include "foundation/ui/DC_LBXChecks.h"
#include "foundation/util/Conversions.h"
#include "platform/spreadsheet/Book.h"
#include "platform/window/Application.h"
#include "refdata/DV_EqpInfoDlg.h"
#include "refdata/DV_EqpInfoPages.h"
#include "refdata/DV_FuelVenDlg.h"
#include "refdata/DV_JurisdictionsDlg.h"
#include "refdata/DV_OneRowDlg.h"
#include "refdata/DV_TaxPeriodsDlg.h"
#include "refdata/DV_TaxRatesDlg.h"
#include "refdata/DV_TrailInfoDlg.h"
#include "refdata/RefDataHelpers.h"
#include "refdata/RefDataTestSupport.h"
#include "refdata/RefDataDialogsFixture.h"
#include "refdata/SS_TaxRates.h"
#include "foundation/db/DBTrace.h"

using namespace refdata::test;

namespace {

using RefDataDialogsTest = refdata::test::RefDataDialogsTest;

TEST_P(RefDataDialogsTest, NewUnitIdsAreCheckedAndARetiredUnitComesBack)
{
    Exec("insert into Units (ID, ActiveUnit, Driver) values ('A1', 'Y', ''), ('OLD', 'N', 'Kept Owner')");
    boxes.Answer(platform::BoxAnswer::Yes); // re-activate OLD
    Run<DV_EqpInfoDlg>([&](DV_EqpInfoDlg& dialog) {
        // An apostrophe is told before a tab; an ID that trims to nothing is refused.
        for (const char* id : {"Bad'\tId", "Tab\tId", "   ", "A1", "OLD"}) {
            AnswerInput(modals, id);
            dialog.Dispatch(DV_EqpInfoDlg::kNewUnit);
        }
        EXPECT_EQ(dialog.UnitList()->count(), 2);
    });
    EXPECT_EQ(Texts(), (std::vector<std::string>{
                           "Apostrophes are not allowed in Unit ID name", "Tabs are not allowed in Unit ID name",
                           "Empty Unit ID names are not allowed", "Unit ID 'A1' already exists",
                           "Unit OLD exists in historic records. Do you want to re-activate this unit?"}));
    EXPECT_EQ(DBCountRows("Units"), 2);
    EXPECT_EQ(DBCountRows("Units", "ID = ''"), 0);
    EXPECT_EQ(Value("Units", "ActiveUnit", "ID = 'OLD'"), "Y");
    EXPECT_EQ(Value("Units", "Driver", "ID = 'OLD'"), "Kept Owner");
}

TEST_P(RefDataDialogsTest, UnitProposalsCountOnThroughTheRunAndAnActiveOneIsRefused)
{
    const int counter = DV_EqpInfoDlg::NewUnitCounter();
    const auto proposal = [counter](int step) { return "NewUnit" + std::to_string(counter + step); };
    Exec("insert into Units (ID, ActiveUnit) values ('" + proposal(3) + "', 'Y')");
    std::string first, second, third, fourth;
    Run<DV_EqpInfoDlg>([&](DV_EqpInfoDlg& dialog) {
        AnswerInput(modals, "", false, &first); // cancelled: its number is used up all the same
        dialog.Dispatch(DV_EqpInfoDlg::kNewUnit);
        AnswerInput(modals, proposal(2), true, &second);
        dialog.Dispatch(DV_EqpInfoDlg::kNewUnit);
        AnswerInput(modals, proposal(3), true, &third);
        dialog.Dispatch(DV_EqpInfoDlg::kNewUnit);
    });
    Run<DV_EqpInfoDlg>([&](DV_EqpInfoDlg& dialog) {
        AnswerInput(modals, "", false, &fourth);
        dialog.Dispatch(DV_EqpInfoDlg::kNewUnit);
    });
    EXPECT_EQ((std::vector<std::string>{first, second, third, fourth}),
              (std::vector<std::string>{proposal(1), proposal(2), proposal(3), proposal(4)}));
    EXPECT_EQ(Texts(), std::vector<std::string>{"Unit ID '" + proposal(3) + "' already exists"});
    EXPECT_EQ(DBCountRows("Units"), 2);
    EXPECT_EQ(Value("Units", "ActiveUnit", ("ID = '" + proposal(2) + "'").c_str()), "Y");
}

TEST_P(RefDataDialogsTest, ARetiredUnitComesBackWithItsDataButNotItsReportSelections)
{
    Exec("insert into Units (ID, ActiveUnit, FleetID, GWeight, AxleCount, EffectiveDate) "
         "values ('A1', 'Y', 'North', 80000, 5, '2024-01-15'), ('B2', 'Y', null, 0, 3, null)");
    Exec("insert into SelectedUnits (SelectionCode, UnitID) values ('JTR', 'A1')");
    boxes.Answer(platform::BoxAnswer::Yes);
    Run<DV_EqpInfoDlg>([&](DV_EqpInfoDlg& dialog) {
        ASSERT_EQ(refdata::KeyOfLine(refdata::SelectedLine(dialog.UnitList())), "A1");
        dialog.Dispatch(DV_EqpInfoDlg::kDeleteUnit);
        EXPECT_EQ(dialog.UnitList()->count(), 1);
        AnswerInput(modals, "A1");
        dialog.Dispatch(DV_EqpInfoDlg::kNewUnit);
        EXPECT_EQ(dialog.UnitList()->count(), 2);
        EXPECT_EQ(dialog.Page(0)->ControlAs<QLineEdit>(512)->text().toStdString(), "North");
        EXPECT_EQ(dialog.Page(1)->ControlAs<QLineEdit>(522)->text().toStdString(), "80,000");
    });
    EXPECT_EQ(Value("Units", "ActiveUnit", "ID = 'A1'"), "Y");
    EXPECT_EQ(Value("Units", "FleetID", "ID = 'A1'"), "North");
    EXPECT_EQ(Value("Units", "GWeight", "ID = 'A1'"), "80000");
    EXPECT_EQ(Value("Units", "AxleCount", "ID = 'A1'"), "5");
    EXPECT_EQ(Value("Units", "EffectiveDate", "ID = 'A1'").substr(0, 10), "2024-01-15");
    EXPECT_EQ(DBCountRows("SelectedUnits"), 0);
}

// The list line shows the owner's first five characters, and is rebuilt when the owner is edited.
TEST_P(RefDataDialogsTest, UnitLinesShowTheOwnersFirstFiveCharacters)
{
    Exec("insert into Units (ID, Driver, Comments) values ('U1', 'Abcde', 'first'), ('U2', 'Abcdefgh', '')");
    Run<DV_EqpInfoDlg>([&](DV_EqpInfoDlg& dialog) {
        QListWidget* list = dialog.UnitList();
        ASSERT_EQ(list->count(), 2);
        EXPECT_EQ(list->item(0)->text().toStdString(), "U1\tAbcde\tfirst");
        EXPECT_EQ(list->item(1)->text().toStdString(), "U2\tAbcde\t");
        Type(*dialog.Page(0), 510, "Zed Quill");
        Type(*dialog.Page(0), 511, "second");
        static_cast<DV_EqpInfoPage1Dlg*>(dialog.Page(0))->EvOwnerKillFocus();
        EXPECT_EQ(list->item(0)->text().toStdString(), "U1\tZed Q\tsecond");
        EXPECT_EQ(list->currentRow(), 0);
    });
    EXPECT_EQ(Value("Units", "Driver", "ID = 'U1'"), "Zed Quill");
}

// A feature's code is its place in the sorted descriptions, so a description sorted in before it changes what a
// stored code means.
TEST_P(RefDataDialogsTest, FeatureCodesArePlacesInTheSortedDescriptions)
{
    Exec("delete from UnitFeatureDescriptions");
    Exec("insert into UnitFeatureDescriptions (Description) values ('C'), ('A'), ('B')");
    Exec("insert into Units (ID) values ('U1')");
    Run<DV_EqpInfoDlg>([&](DV_EqpInfoDlg& dialog) {
        auto* features = static_cast<DV_EqpInfoPage4Dlg*>(dialog.Page(3))->Features();
        ASSERT_EQ(features->Count(), 3);
        ASSERT_EQ(features->String(1), "B");
        features->SetItemData(1, DC_LBXChecks::MarkChanged(1));
    });
    EXPECT_EQ(DBCountRows("UnitFeatures"), 1);
    EXPECT_EQ(DBCountRows("UnitFeatures", "UnitID = 'U1' and FeatureCode = 2"), 1);

    Exec("insert into UnitFeatureDescriptions (Description) values ('AB')");
    Run<DV_EqpInfoDlg>([&](DV_EqpInfoDlg& dialog) {
        auto* features = static_cast<DV_EqpInfoPage4Dlg*>(dialog.Page(3))->Features();
        ASSERT_EQ(features->Count(), 4);
        EXPECT_EQ(features->String(1), "AB");
        EXPECT_EQ(features->ItemData(1) & 1u, 1u);
        EXPECT_EQ(features->ItemData(2) & 1u, 0u);
    });
}

// Feature marks alone leave the cached tax computation in place; a unit column changed drops it at Close.
TEST_P(RefDataDialogsTest, OnlyAUnitColumnChangeDropsTheTaxComputation)
{
    Exec("insert into Units (ID) values ('U1')");
    int dropped = 0;
    DB_DialogCore::SetTaxCalcsInvalidator([&dropped] { ++dropped; });
    Run<DV_EqpInfoDlg>([&](DV_EqpInfoDlg& dialog) {
        auto* features = static_cast<DV_EqpInfoPage4Dlg*>(dialog.Page(3))->Features();
        ASSERT_GT(features->Count(), 0);
        features->SetItemData(0, DC_LBXChecks::MarkChanged(1));
    });
    EXPECT_EQ(DBCountRows("UnitFeatures", "UnitID = 'U1' and FeatureCode = 1"), 1);
    EXPECT_EQ(dropped, 0);
    Run<DV_EqpInfoDlg>([&](DV_EqpInfoDlg& dialog) { Type(*dialog.Page(1), 521, "80,000"); });
    EXPECT_EQ(Value("Units", "CGWeight", "ID = 'U1'"), "80000");
    EXPECT_EQ(dropped, 1);
    DB_DialogCore::SetTaxCalcsInvalidator({});
}

TEST_P(RefDataDialogsTest, AUnitUsedByTripsStaysActiveAndAnUnusedOneRetires)
{
    Exec("insert into Units (ID) values ('A1'), ('B2')");
    Exec("insert into Trips (Number, UnitID) values ('T1', 'A1')");
    Exec("insert into SelectedUnits (SelectionCode, UnitID) values ('JTR', 'B2')");
    Run<DV_EqpInfoDlg>([&](DV_EqpInfoDlg& dialog) {
        dialog.Dispatch(DV_EqpInfoDlg::kDeleteUnit); // A1, the first line
        dialog.UnitList()->setCurrentRow(1);
        dialog.Dispatch(DV_EqpInfoDlg::kDeleteUnit);
        EXPECT_EQ(dialog.UnitList()->count(), 1);
    });
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_EQ(boxes.Shown()[0].title, "WARNING");
    EXPECT_EQ(boxes.Shown()[0].text,
              "The selected truck may not be deleted because it is being used by trip(s) in the database!");
    EXPECT_EQ(Value("Units", "ActiveUnit", "ID = 'A1'"), "Y");
    EXPECT_EQ(Value("Units", "ActiveUnit", "ID = 'B2'"), "N");
    EXPECT_EQ(DBCountRows("SelectedUnits"), 0);
}

TEST_P(RefDataDialogsTest, TrailersAreAddedCheckedAndKeptWhileTripsUseThem)
{
    Exec("insert into Trailers (Number, Owner, ModelYear) values ('USED', 'Northern Haul', 0)");
    Exec("insert into Trips (Number, UnitID, Trailer) values ('T1', 'U', 'USED')");
    Run<DV_TrailInfoDlg>([&](DV_TrailInfoDlg& dialog) {
        EXPECT_EQ(dialog.TrailerList()->item(0)->text().toStdString(), "USED\tNorth");
        for (const char* number : {"It's", "A\tB", "  ", "USED"}) {
            AnswerInput(modals, number);
            dialog.Dispatch(DV_TrailInfoDlg::kNewTrailer);
        }
        AnswerInput(modals, " TR-7 ");
        dialog.Dispatch(DV_TrailInfoDlg::kNewTrailer);
        Type(*dialog.Page(0), 106, "Ann");
        Type(*dialog.Page(0), 107, "2019");
        Type(*dialog.Page(1), 103, "45,500");
        dialog.TrailerList()->setCurrentRow(refdata::FindKeyLine(dialog.TrailerList(), "USED"));
        dialog.Dispatch(DV_TrailInfoDlg::kDeleteTrailer);
        // The price typed with separators comes back grouped.
        dialog.TrailerList()->setCurrentRow(refdata::FindKeyLine(dialog.TrailerList(), "TR-7"));
        EXPECT_EQ(dialog.Page(1)->ControlAs<QLineEdit>(103)->text().toStdString(), "45,500");
    });
    EXPECT_EQ(Texts(), (std::vector<std::string>{
                           "Apostrophes are not allowed in Trailer Number", "Tabs are not allowed in Trailer Number",
                           "Empty Trailer Numbers are not allowed", "Trailer Number 'USED' already exists",
                           "The selected trailer may not be deleted because it is being used by trip(s) in the "
                           "database!"}));
    EXPECT_EQ(Value("Trailers", "Owner", "Number = 'TR-7'"), "Ann");
    EXPECT_EQ(Value("Trailers", "ModelYear", "Number = 'TR-7'"), "2019");
    EXPECT_EQ(Value("Trailers", "PurchasePrice", "Number = 'TR-7'"), "45500");
    EXPECT_EQ(Value("Trailers", "TrailerType", "Number = 'TR-7'"), "Dry Van");
    EXPECT_EQ(DBCountRows("Trailers"), 2);
}

// Trailer proposals count on through the run, across dialogs and cancelled boxes; list lines show an owner of
// five characters whole and a model year only when it is not 0.
TEST_P(RefDataDialogsTest, TrailerProposalsCountOnAndLinesShowOwnerAndModelYear)
{
    const int counter = DV_TrailInfoDlg::NewTrailerCounter();
    const auto proposal = [counter](int step) { return "NewTrailer" + std::to_string(counter + step); };
    Exec("insert into Trailers (Number, Owner, ModelYear) values ('T5', 'Abcde', 2019), ('T8', 'Abcdefgh', 0)");
    std::string first, second, third;
    Run<DV_TrailInfoDlg>([&](DV_TrailInfoDlg& dialog) {
        QListWidget* list = dialog.TrailerList();
        ASSERT_EQ(list->count(), 2);
        EXPECT_EQ(list->item(0)->text().toStdString(), "T5\tAbcde\t2019");
        EXPECT_EQ(list->item(1)->text().toStdString(), "T8\tAbcde");
        AnswerInput(modals, "", false, &first);
        dialog.Dispatch(DV_TrailInfoDlg::kNewTrailer);
        AnswerInput(modals, proposal(2), true, &second);
        dialog.Dispatch(DV_TrailInfoDlg::kNewTrailer);
    });
    Run<DV_TrailInfoDlg>([&](DV_TrailInfoDlg& dialog) {
        AnswerInput(modals, "", false, &third);
        dialog.Dispatch(DV_TrailInfoDlg::kNewTrailer);
    });
    EXPECT_EQ((std::vector<std::string>{first, second, third}),
              (std::vector<std::string>{proposal(1), proposal(2), proposal(3)}));
    EXPECT_EQ(DBCountRows("Trailers"), 3);
    EXPECT_EQ(DBCountRows("Trailers", ("Number = '" + proposal(2) + "'").c_str()), 1);
}

// A new trailer reaches other users at the dialog's next save point (another New, a selection or Close), not
// before.
TEST_P(RefDataDialogsTest, ANewTrailerReachesOtherUsersAtTheNextSavePoint)
{
    DB_General other;
    Database().Configure(other);
    ASSERT_TRUE(other.OpenDB());
    const auto seen = [&other](const char* number) {
        DB_Record row("Trailers", "*", (std::string("Number = '") + number + "'").c_str());
        row.UseDatabase(other);
        const bool found = row.Read();
        other.RollbackWork();
        return found;
    };
    Run<DV_TrailInfoDlg>([&](DV_TrailInfoDlg& dialog) {
        AnswerInput(modals, "TV1");
        dialog.Dispatch(DV_TrailInfoDlg::kNewTrailer);
        EXPECT_FALSE(seen("TV1"));
        AnswerInput(modals, "TV2");
        dialog.Dispatch(DV_TrailInfoDlg::kNewTrailer);
        EXPECT_TRUE(seen("TV1"));
        EXPECT_FALSE(seen("TV2"));
    });
    EXPECT_TRUE(seen("TV2"));
    other.CloseDB();
}

TEST_P(RefDataDialogsTest, VendorsAreAddedRefusedAndPicked)
{
    Exec("insert into Vendors (ID) values ('Flying J')");
    std::string picked = "unchanged";
    modals.OnDialog([&](QDialog& d) {
        auto& dialog = dynamic_cast<DV_FuelVenDlg&>(d);
        for (const char* id : {"Joe's", "A\tB", "", "Flying J", "Pilot"}) {
            AnswerInput(modals, id);
            dialog.Dispatch(DV_FuelVenDlg::kNewVendor);
        }
        dialog.Dispatch(DV_FuelVenDlg::kPickVendor);
    });
    DV_FuelVenDlg dialog(nullptr);
    dialog.Execute();
    dialog.GetPickedVendor(picked);
    EXPECT_EQ(picked, "Pilot");
    EXPECT_EQ(Texts(), (std::vector<std::string>{"Apostrophes are not allowed in Vendor name",
                                                 "Tabs are not allowed in Vendor name",
                                                 "Empty Vendor names are not allowed", "Vendor 'Flying J' already exists"}));
    EXPECT_EQ(DBCountRows("Vendors"), 2);
}

// A new trailer or vendor the database refuses is told once and leaves no line: the line shown before is selected
// again, and Close has nothing left to refuse.
TEST_P(RefDataDialogsTest, ANewTrailerOrVendorTheDatabaseRefusesLeavesNoLine)
{
    Exec("insert into Trailers (Number, Owner) values ('TR1', 'Road Co')");
    Exec("insert into Vendors (ID) values ('Pilot')");
    RefuseWrites("Trailers", "insert", "NEW.Number = 'BAD'");
    RefuseWrites("Vendors", "insert", "NEW.ID = 'BAD'");
    const auto lines = [](QListWidget* list) {
        std::vector<std::string> keys;
        for (int i = 0; i < list->count(); ++i) keys.push_back(refdata::KeyOfLine(list->item(i)->text().toStdString()));
        return keys;
    };
    Run<DV_TrailInfoDlg>([&](DV_TrailInfoDlg& dialog) {
        AnswerInput(modals, "BAD");
        dialog.Dispatch(DV_TrailInfoDlg::kNewTrailer);
        EXPECT_EQ(lines(dialog.TrailerList()), (std::vector<std::string>{"TR1"}));
        EXPECT_EQ(dialog.TrailerList()->currentRow(), 0);
        EXPECT_EQ(dialog.Page(0)->ControlAs<QLineEdit>(106)->text().toStdString(), "Road Co");
        Type(*dialog.Page(0), 106, "Road Company");
    });
    EXPECT_EQ(Value("Trailers", "Owner", "Number = 'TR1'"), "Road Company");
    std::string picked;
    modals.OnDialog([&](QDialog& d) {
        auto& dialog = dynamic_cast<DV_FuelVenDlg&>(d);
        AnswerInput(modals, "BAD");
        dialog.Dispatch(DV_FuelVenDlg::kNewVendor);
        EXPECT_EQ(lines(dialog.VendorList()), (std::vector<std::string>{"Pilot"}));
        dialog.Dispatch(DV_FuelVenDlg::kPickVendor);
    });
    DV_FuelVenDlg vendors(nullptr);
    vendors.Execute();
    vendors.GetPickedVendor(picked);
    EXPECT_EQ(picked, "Pilot");
    const std::vector<std::string> texts = Texts();
    ASSERT_EQ(texts.size(), 2u) << ::testing::PrintToString(texts);
    for (const std::string& text : texts) EXPECT_NE(text.find("refused by the test"), std::string::npos) << text;
    EXPECT_EQ(DBCountRows("Trailers"), 1);
    EXPECT_EQ(DBCountRows("Vendors"), 1);
}

// A feature the database refuses keeps its mark to be saved again, and Close keeps the dialog open.
TEST_P(RefDataDialogsTest, AUnitFeatureTheDatabaseRefusesStaysMarkedToBeSaved)
{
    Exec("insert into Units (ID, ActiveUnit) values ('U1', 'Y')");
    RefuseWrites("UnitFeatures", "insert");
    Run<DV_EqpInfoDlg>([&](DV_EqpInfoDlg& dialog) {
        auto* features = static_cast<DV_EqpInfoPage4Dlg*>(dialog.Page(3))->Features();
        ASSERT_GT(features->Count(), 1);
        features->SetItemData(1, DC_LBXChecks::MarkChanged(1));
        dialog.Dispatch(DB_DialogCore::kClose);
        EXPECT_TRUE(dialog.isVisible());
        EXPECT_TRUE(DC_LBXChecks::IsChanged(features->ItemData(1)));
        features->SetItemData(1, 0);
    });
    EXPECT_EQ(DBCountRows("UnitFeatures"), 0);
    ASSERT_EQ(Texts().size(), 1u);
    EXPECT_NE(Texts()[0].find("refused by the test"), std::string::npos) << Texts()[0];
}

// The first entry of each list: the first of the sorted jurisdictions and the first country in the table's order.
TEST_P(RefDataDialogsTest, AFirstCompanyRowTakesTheFirstEntryOfEachListAndDropsTheTaxBase)
{
    int dropped = 0;
    DB_DialogCore::SetTaxCalcsInvalidator([&dropped] { ++dropped; });
    // A jurisdiction is offered by its code of today only, in sorted order; the countries in the table's order.
    Exec("insert into Jurisdictions (Abbreviation, Name, Country, TaxMember) values ('AA', 'Aa', 'USA', 'None')");
    Run<DV_CompanyDlg>([&](DV_CompanyDlg& dialog) {
        const auto items = [&dialog](int id) {
            std::vector<std::string> texts;
            auto* box = dialog.ControlAs<QComboBox>(id);
            for (int i = 0; box && i < box->count(); ++i) texts.push_back(box->itemText(i).toStdString());
            return texts;
        };
        const std::vector<std::string> jurisdictions = items(1306);
        ASSERT_GT(jurisdictions.size(), 60u);
        EXPECT_EQ(jurisdictions.front(), "AA");
        EXPECT_TRUE(std::is_sorted(jurisdictions.begin(), jurisdictions.end()));
        for (const char* old : {"PQ", "NF"}) {
            EXPECT_EQ(std::count(jurisdictions.begin(), jurisdictions.end(), old), 0) << old;
        }
        EXPECT_EQ(items(1308), (std::vector<std::string>{"United States", "Canada", "Mexico"}));
    });
    EXPECT_EQ(Value("Company", "Jurisdiction", nullptr), "AA");
    EXPECT_EQ(Value("Company", "Country", nullptr), "United States");
    EXPECT_EQ(dropped, 0);
    Run<DV_CompanyDlg>([&](DV_CompanyDlg& dialog) { Type(dialog, 1309, "12-3456789"); });
    EXPECT_EQ(Value("Company", "FEIN", nullptr), "12-3456789");
    EXPECT_EQ(DBCountRows("Company"), 1);
    EXPECT_EQ(dropped, 1);
    DB_DialogCore::SetTaxCalcsInvalidator({});
}

TEST_P(RefDataDialogsTest, SystemSettingsStoreTheCheckedButtons)
{
    Run<DV_SystemDlg>([&](DV_SystemDlg& dialog) {
        dialog.ControlAs<QRadioButton>(508)->click();
        dialog.ControlAs<QRadioButton>(511)->click();
    });
    EXPECT_EQ(Value("SystemSettings", "DistUnitsDefault", nullptr), "K");
    EXPECT_EQ(Value("SystemSettings", "TSDistOrOdom", nullptr), "O");
    EXPECT_EQ(Value("SystemSettings", "FuelUnitsDefault", nullptr), "G");
}

DERVANE_DB_TEST_SUITE(RefDataDialogsTest);

} // namespace
