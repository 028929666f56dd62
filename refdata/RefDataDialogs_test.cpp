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
#include "refdata/SS_TaxRates.h"
#include "foundation/db/DBTrace.h"

using namespace refdata::test;

namespace {

class RefDataDialogsTest : public testsupport::DbTest {
protected:
    static void SetUpTestSuite() { platform::Application::Ensure(); }
    void SetUp() override {
        DbTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;  // no server: nothing to set up, nothing to fail
        EnsureFuelTypes(*this);
    }

    // Runs a dialog as its opener does, with the action played on it.
    template <class Dialog>
    void Run(const std::function<void(Dialog&)>& action) {
        modals.OnDialog([&](QDialog& d) {
            auto& dialog = dynamic_cast<Dialog&>(d);
            action(dialog);
            if (dialog.isVisible()) {
                dialog.Dispatch(DB_DialogCore::kClose);
            }
        });
        Dialog dialog(nullptr);
        dialog.Execute();
    }
    std::vector<std::string> Texts() const {
        std::vector<std::string> texts;
        for (const auto& box : boxes.Shown()) {
            texts.push_back(box.text);
        }
        return texts;
    }
    static std::string Value(const char* table, const char* column, const char* where) {
        DB_Record row(table, "*", where);
        row.Read();
        std::string value;
        row.GetString(column, value);
        return value;
    }

    platform::ScriptedModals modals;
};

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

// A jurisdiction with only a surcharge rate must not shift the rows below it, and an edit must land under the
// jurisdiction and surcharge flag of its row.
TEST_P(RefDataDialogsTest, RatesStayUnderTheirJurisdictionAndSurcharge)
{
    Exec("delete from TaxRates; delete from ConversionRates"); // only the test's own rates, not the shipped ones
    Exec("insert into TaxRates (Year, Quarter, Jurisdiction, FuelAbbrev, Surcharge, TaxRate) values "
         "(2026, 1, 'IN', 'D', 'Y', 0.12), (2026, 1, 'KY', 'D', 'N', 0.246), (2026, 1, 'KY', 'D', 'Y', 0.02), "
         "(2026, 1, 'ON', 'G', 'N', 0.5), (2026, 1, 'PQ', 'D', 'N', 0.9)");
    Exec("insert into ConversionRates (Quarter, Year, Rate) values (1, 2026, 0.75)");
    Run<DV_TaxRatesDlg>([&](DV_TaxRatesDlg& dialog) {
        SS_TaxRates* grid = dialog.Grid();
        CSS& css = grid->Sheet();
        // Every member has its row (the quarter's rates are only some of them), in code order, a surcharge row
        // right after its jurisdiction's own.
        const int indiana = grid->RowOf("IN", false), kentucky = grid->RowOf("KY", false);
        const int ontario = grid->RowOf("ON", false);
        ASSERT_GT(indiana, 0);
        EXPECT_EQ(grid->RowOf("IN", true), indiana + 1);
        EXPECT_GT(kentucky, indiana + 1);
        EXPECT_EQ(grid->RowOf("KY", true), kentucky + 1);
        EXPECT_GT(ontario, kentucky + 1);
        EXPECT_EQ(grid->RowOf("PQ", false), 0);
        EXPECT_EQ(css->GetTextRC(indiana, 2), "");
        EXPECT_DOUBLE_EQ(css->GetNumberRC(indiana + 1, 2), 0.12);
        EXPECT_DOUBLE_EQ(css->GetNumberRC(kentucky, 2), 0.246);
        EXPECT_DOUBLE_EQ(css->GetNumberRC(kentucky + 1, 2), 0.02);
        EXPECT_DOUBLE_EQ(css->GetNumberRC(ontario, 3), 0.5);
        // The plain row of IN is empty; a rate typed there is IN's plain rate.
        css->SetActiveCell(indiana, 2);
        std::string text = "0.33";
        int cancel = 0;
        grid->OnEndEdit(text, &cancel);
        // In Canadian dollars per litre, a typed rate goes back to U.S. dollars per gallon.
        dialog.ControlAs<QRadioButton>(DV_TaxRatesDlg::kCdnLiter)->click();
        EXPECT_EQ(grid->Units(), 'C');
        css->SetActiveCell(ontario, 3);
        text = "0.1";
        grid->OnEndEdit(text, &cancel);
    });
    DB_Record plain("TaxRates", "*", "Jurisdiction = 'IN' and Surcharge = 'N' and FuelAbbrev = 'D'");
    ASSERT_TRUE(plain.Read());
    double rate = 0;
    plain.GetDouble("TaxRate", rate);
    EXPECT_DOUBLE_EQ(rate, 0.33);
    DB_Record ontario("TaxRates", "*", "Jurisdiction = 'ON' and Surcharge = 'N' and FuelAbbrev = 'G'");
    ontario.Read();
    ontario.GetDouble("TaxRate", rate);
    EXPECT_NEAR(rate, 0.1 / 0.264172 * 0.75, 0.0005); // per litre in CDN back to per gallon in U.S. dollars
    EXPECT_EQ(DBCountRows("TaxRates"), 6);
}

// A quarter without a conversion rate counts a U.S. dollar as one Canadian dollar: both exchange texts show 1, and
// in Canadian dollars per litre the rates are only turned from gallons into litres.
TEST_P(RefDataDialogsTest, AQuarterWithoutAConversionRateTurnsOnlyTheVolume)
{
    Exec("delete from TaxRates; delete from ConversionRates");
    Exec("insert into TaxRates (Year, Quarter, Jurisdiction, FuelAbbrev, Surcharge, TaxRate) values "
         "(2026, 1, 'IN', 'D', 'N', 0.5), (2026, 1, 'ON', 'G', 'N', 0.5)");
    Run<DV_TaxRatesDlg>([&](DV_TaxRatesDlg& dialog) {
        const auto text = [&](int id) { return dialog.Control(id)->property("text").toString().toStdString(); };
        EXPECT_EQ(text(DV_TaxRatesDlg::kUsInCdn), "$1.0000 CDN");
        EXPECT_EQ(text(DV_TaxRatesDlg::kCdnInUs), "$1.0000 U.S.");
        SS_TaxRates* grid = dialog.Grid();
        CSS& css = grid->Sheet();
        const int indiana = grid->RowOf("IN", false), ontario = grid->RowOf("ON", false);
        ASSERT_GT(indiana, 0);
        ASSERT_GT(ontario, 0);
        EXPECT_DOUBLE_EQ(css->GetNumberRC(indiana, 2), 0.5);
        boxes.Clear();
        dialog.ControlAs<QRadioButton>(DV_TaxRatesDlg::kCdnLiter)->click();
        ASSERT_EQ(boxes.Shown().size(), 1u);
        EXPECT_EQ(boxes.Shown()[0].text, "There is no U.S./Canada exchange rate in the database for the 1st quarter "
                                         "of 2026 or one to take its place: rates in Canadian dollars are converted "
                                         "at par.");
        // A U.S. rate is rounded to four places after the volume turn; a Canadian one keeps every place.
        EXPECT_DOUBLE_EQ(css->GetNumberRC(indiana, 2), 0.1321);
        EXPECT_DOUBLE_EQ(css->GetNumberRC(ontario, 3), 0.5 / kLitresPerGallonShort);
    });
}

// A quarter after the last conversion rate (rates entered before the next database brings its exchange rate) shows
// and converts at the latest rate before it, as its returns do, never at one of a later quarter: a rate typed in
// Canadian dollars per litre is stored at that rate and comes back on the return as typed.
TEST_P(RefDataDialogsTest, AQuarterAfterTheLastConversionRateTakesTheLatestBefore)
{
    Exec("delete from TaxRates; delete from ConversionRates");
    Exec("insert into TaxRates (Year, Quarter, Jurisdiction, FuelAbbrev, Surcharge, TaxRate) values "
         "(2026, 1, 'ON', 'G', 'N', 0.5)");
    Exec("insert into ConversionRates (Quarter, Year, Rate) values (4, 2025, 0.8), (2, 2026, 0.5)");
    Run<DV_TaxRatesDlg>([&](DV_TaxRatesDlg& dialog) {
        const auto text = [&](int id) { return dialog.Control(id)->property("text").toString().toStdString(); };
        EXPECT_EQ(text(DV_TaxRatesDlg::kUsInCdn), "$1.2500 CDN");
        EXPECT_EQ(text(DV_TaxRatesDlg::kCdnInUs), "$0.8000 U.S.");
        SS_TaxRates* grid = dialog.Grid();
        boxes.Clear();
        dialog.ControlAs<QRadioButton>(DV_TaxRatesDlg::kCdnLiter)->click();
        ASSERT_EQ(boxes.Shown().size(), 1u);
        EXPECT_EQ(boxes.Shown()[0].text,
                  "There is no U.S./Canada exchange rate for the 1st quarter of 2026 in the database: rates in "
                  "Canadian dollars are converted at the rate of the 4th quarter of 2025 (0.8000 U.S. dollars for one "
                  "Canadian dollar).");
        const int ontario = grid->RowOf("ON", false);
        ASSERT_GT(ontario, 0);
        grid->Sheet()->SetActiveCell(ontario, 3);
        std::string typed = "0.1";
        int cancel = 0;
        grid->OnEndEdit(typed, &cancel);
    });
    DB_Record ontario("TaxRates", "*", "Jurisdiction = 'ON' and Surcharge = 'N' and FuelAbbrev = 'G'");
    ASSERT_TRUE(ontario.Read());
    double rate = 0;
    ontario.GetDouble("TaxRate", rate);
    EXPECT_NEAR(rate, 0.1 / 0.264172 * 0.8, 0.0005);
}

// In Canadian dollars per litre a typed rate is converted by its jurisdiction's country; when that country cannot be
// read the rate is refused as typed, never stored converted by another country's rule.
TEST_P(RefDataDialogsTest, ARateWhoseCountryCannotBeReadIsNotStored)
{
    Exec("delete from TaxRates; delete from ConversionRates"); // a quarter without rates lists every member
    int cancel = 0;
    Run<DV_TaxRatesDlg>([&](DV_TaxRatesDlg& dialog) {
        SS_TaxRates* grid = dialog.Grid();
        dialog.ControlAs<QRadioButton>(DV_TaxRatesDlg::kCdnLiter)->click();
        const int ohio = grid->RowOf("OH", false);
        ASSERT_GT(ohio, 0);
        grid->Sheet()->SetActiveCell(ohio, 2);
        boxes.Clear();
        DBFailEngineCalls(1); // the read of Ohio's country
        std::string text = "0.1";
        grid->OnEndEdit(text, &cancel);
        DBFailEngineCalls(0);
    });
    EXPECT_EQ(cancel, 1);
    bool told = false;
    for (const auto& box : boxes.Shown())
        told = told || box.text.find("The country of OH could not be read") != std::string::npos;
    EXPECT_TRUE(told);
    EXPECT_EQ(DBCountRows("TaxRates", "Jurisdiction = 'OH'"), 0);
}

// The rates typed into the grid wait in the open transaction for the dialog's commit. A commit that fails rolls
// them back while the grid still shows them: the next save writes them again, so that a Close that then succeeds
// keeps every rate the grid showed, also one of a quarter no longer shown.
TEST_P(RefDataDialogsTest, RatesTypedBeforeAFailedCommitAreStoredByTheNextClose)
{
    Exec("delete from TaxRates; delete from ConversionRates");
    Exec("insert into TaxRates (Year, Quarter, Jurisdiction, FuelAbbrev, Surcharge, TaxRate) values "
         "(2026, 1, 'IN', 'D', 'N', 0.5), (2026, 2, 'IN', 'D', 'N', 0.51)");
    Exec("update SelectionOptions set TaxQuarter = 1, TaxYear = 2026 where SelectionCode = 'RET'");
    ASSERT_TRUE(gDatabase.CommitWork());
    bool stayedOpen = false;
    Run<DV_TaxRatesDlg>([&](DV_TaxRatesDlg& dialog) {
        SS_TaxRates* grid = dialog.Grid();
        const auto type = [&](const std::string& jurisdiction, bool surcharge, const char* rate) {
            const int row = grid->RowOf(jurisdiction, surcharge);
            grid->Sheet()->SetActiveCell(row, 2);
            std::string text = rate;
            int cancel = 0;
            grid->OnEndEdit(text, &cancel);
            EXPECT_EQ(cancel, 0);
            grid->Sheet()->SetNumberRC(row, 2, std::stod(text)); // the cell takes the edit
        };
        ASSERT_GT(grid->RowOf("IN", false), 0);
        type("IN", false, "0.55");
        DBFailCommits(1);
        dialog.Dispatch(DB_DialogCore::kClose);
        DBFailCommits(0);
        stayedOpen = dialog.isVisible();
        EXPECT_DOUBLE_EQ(grid->Sheet()->GetNumberRC(grid->RowOf("IN", false), 2), 0.55);
        // Another quarter shown before the next Close: its rate typed too.
        auto* quarter = dialog.ControlAs<QComboBox>(DV_TaxRatesDlg::kQuarter);
        quarter->setCurrentIndex(1);
        emit quarter->activated(1);
        type("IN", false, "0.56");
    });
    EXPECT_TRUE(stayedOpen);
    gDatabase.RollbackWork(); // only what was committed
    const auto rate = [](int quarter) {
        DB_Record row("TaxRates", "*",
                      ("Jurisdiction = 'IN' and FuelAbbrev = 'D' and Surcharge = 'N' and Quarter = " +
                       std::to_string(quarter))
                          .c_str());
        double value = 0;
        if (row.Read()) row.GetDouble("TaxRate", value);
        return value;
    };
    EXPECT_DOUBLE_EQ(rate(1), 0.55);
    EXPECT_DOUBLE_EQ(rate(2), 0.56);
    EXPECT_EQ(DBCountRows("TaxRates"), 2);
}

TEST_P(RefDataDialogsTest, JurisdictionsKeepTheFuelAccountAndTheMethodOfTheirOwnGroup)
{
    Exec("update Jurisdictions set TaxCalcMethod=''"); // no shipped methods: only the one chosen here counts
    int dropped = 0;
    DB_DialogCore::SetTaxCalcsInvalidator([&dropped] { ++dropped; });
    const auto choose = [](DV_JurisdictionsDlg& dialog, const char* code) {
        QComboBox* list = dialog.Page(0)->List();
        list->setCurrentIndex(list->findText(code));
        dialog.Page(0)->EvJurisdictionSelChange();
    };
    const std::string firstRow = Value("Jurisdictions", "Abbreviation", "1 = 1");
    Run<DV_JurisdictionsDlg>([&](DV_JurisdictionsDlg& dialog) {
        QComboBox* list = dialog.Page(2)->List();
        EXPECT_EQ(list->currentText().toStdString(), firstRow); // the table's first row, not the first code
        EXPECT_EQ(list->findText("PQ"), -1);
        EXPECT_EQ(list->findText("NF"), -1);
        EXPECT_GE(list->findText("QC"), 0);
        choose(dialog, "NY");
        DV_JurisPageDlg& tax = *dialog.Page(2);
        EXPECT_FALSE(tax.Control(1535)->isHidden());
        EXPECT_TRUE(tax.Control(1536)->isHidden());
        EXPECT_FALSE(dialog.Page(0)->Control(1521)->isEnabled()); // the address is read-only
        Type(tax, 1505, "NY-123");
        tax.ControlAs<QRadioButton>(1509)->click();
        choose(dialog, "OR"); // stores and commits New York first
        EXPECT_EQ(Value("Jurisdictions", "FuelAccountID", "Abbreviation = 'NY'"), "NY-123");
        EXPECT_FALSE(tax.Control(1536)->isHidden());
        EXPECT_TRUE(tax.Control(1535)->isHidden());
        EXPECT_TRUE(tax.Control(1520)->isHidden());
        EXPECT_EQ(tax.ControlAs<QGroupBox>(1536)->title().toStdString(), "Mileage tax:");
        EXPECT_EQ(tax.ControlAs<QRadioButton>(1518)->text().toStdString(), "Use GVW");
        EXPECT_EQ(tax.ControlAs<QRadioButton>(1519)->text().toStdString(), "Use CGVW");
        choose(dialog, "AZ");
        EXPECT_FALSE(tax.Control(1512)->isHidden());
        EXPECT_EQ(tax.ControlAs<QRadioButton>(1507)->text().toStdString(), "Use Reduced Rate*");
        choose(dialog, "ID");
        EXPECT_TRUE(tax.Control(1512)->isHidden());
        EXPECT_EQ(tax.ControlAs<QRadioButton>(1507)->text().toStdString(), "Special Rate");
        choose(dialog, "TX");
        for (int id : {1535, 1536, 1506}) {
            EXPECT_TRUE(tax.Control(id)->isHidden()) << id;
        }
    });
    EXPECT_EQ(Value("Jurisdictions", "FuelAccountID", "Abbreviation = 'NY'"), "NY-123");
    EXPECT_EQ(Value("Jurisdictions", "TaxCalcMethod", "Abbreviation = 'NY'"), "UWM");
    EXPECT_EQ(DBCountRows("Jurisdictions", "TaxCalcMethod <> ''"), 1);
    EXPECT_EQ(dropped, 1);
    DB_DialogCore::SetTaxCalcsInvalidator({});
}

// Each of the four jurisdictions with a method of their own takes it from its own pair of buttons, and shows it
// there again.
TEST_P(RefDataDialogsTest, EachJurisdictionsMethodIsStoredFromItsOwnButtons)
{
    Exec("update Jurisdictions set TaxCalcMethod=''");
    const struct {
        const char* code;
        int button;
        const char* method;
    } cases[] = {{"NY", 1509, "UWM"}, {"OR", 1519, "UWM"}, {"AZ", 1511, "GWM"}, {"ID", 1507, "UWM"}};
    const auto choose = [](DV_JurisdictionsDlg& dialog, const char* code) {
        QComboBox* list = dialog.Page(0)->List();
        list->setCurrentIndex(list->findText(code));
        dialog.Page(0)->EvJurisdictionSelChange();
    };
    Run<DV_JurisdictionsDlg>([&](DV_JurisdictionsDlg& dialog) {
        for (const auto& c : cases) {
            choose(dialog, c.code);
            dialog.Page(2)->ControlAs<QRadioButton>(c.button)->click();
        }
        choose(dialog, "TX");
    });
    for (const auto& c : cases) {
        const std::string where = std::string("Abbreviation = '") + c.code + "'";
        EXPECT_EQ(Value("Jurisdictions", "TaxCalcMethod", where.c_str()), c.method) << c.code;
    }
    Run<DV_JurisdictionsDlg>([&](DV_JurisdictionsDlg& dialog) {
        for (const auto& c : cases) {
            choose(dialog, c.code);
            EXPECT_TRUE(dialog.Page(2)->ControlAs<QRadioButton>(c.button)->isChecked()) << c.code;
        }
    });
}

// Undo brings back the stored fuel account number, and a Close with nothing changed writes no row: with every
// update refused, neither shows a box.
TEST_P(RefDataDialogsTest, JurisdictionUndoAndAnUnchangedCloseWriteNothing)
{
    Exec("update Jurisdictions set FuelAccountID = 'TX-1' where Abbreviation = 'TX'");
    RefuseWrites("Jurisdictions", "update");
    int dropped = 0;
    DB_DialogCore::SetTaxCalcsInvalidator([&dropped] { ++dropped; });
    Run<DV_JurisdictionsDlg>([&](DV_JurisdictionsDlg& dialog) {
        QComboBox* list = dialog.Page(0)->List();
        list->setCurrentIndex(list->findText("TX"));
        dialog.Page(0)->EvJurisdictionSelChange();
        DV_JurisPageDlg& tax = *dialog.Page(2);
        Type(tax, 1505, "TX-999");
        dialog.Dispatch(DB_DialogCore::kUndo);
        EXPECT_EQ(tax.ControlAs<QLineEdit>(1505)->text().toStdString(), "TX-1");
        dialog.Dispatch(DB_DialogCore::kClose);
        EXPECT_FALSE(dialog.isVisible());
    });
    EXPECT_TRUE(Texts().empty()) << ::testing::PrintToString(Texts());
    EXPECT_EQ(Value("Jurisdictions", "FuelAccountID", "Abbreviation = 'TX'"), "TX-1");
    EXPECT_EQ(dropped, 0);
    DB_DialogCore::SetTaxCalcsInvalidator({});
}

TEST_P(RefDataDialogsTest, UndoShowsTheStoredUnitAndRetiringTheLastLeavesABlankForm)
{
    Exec("insert into Units (ID, Driver) values ('A1', 'Ann')");
    Run<DV_EqpInfoDlg>([&](DV_EqpInfoDlg& dialog) {
        Type(*dialog.Page(0), 510, "Bob");
        dialog.Dispatch(DB_DialogCore::kUndo);
        EXPECT_EQ(dialog.Page(0)->ControlAs<QLineEdit>(510)->text().toStdString(), "Ann");
        dialog.Dispatch(DV_EqpInfoDlg::kDeleteUnit);
        EXPECT_EQ(dialog.UnitList()->count(), 0);
        EXPECT_EQ(dialog.Page(0)->ControlAs<QLineEdit>(510)->text().toStdString(), "");
    });
    EXPECT_EQ(Value("Units", "Driver", "ID = 'A1'"), "Ann");
    EXPECT_EQ(Value("Units", "ActiveUnit", "ID = 'A1'"), "N");
    EXPECT_EQ(DBCountRows("Units"), 1);
}

// A unit is not retired while a report's selection still names it and cannot let it go.
TEST_P(RefDataDialogsTest, AUnitWhoseReportSelectionsCannotBeDroppedStaysActive)
{
    Exec("insert into Units (ID, ActiveUnit) values ('A1', 'Y')");
    Exec("insert into SelectedUnits (SelectionCode, UnitID) values ('TSM', 'A1')");
    RefuseWrites("SelectedUnits", "delete");
    Run<DV_EqpInfoDlg>([&](DV_EqpInfoDlg& dialog) {
        dialog.Dispatch(DV_EqpInfoDlg::kDeleteUnit);
        EXPECT_EQ(dialog.UnitList()->count(), 1);
    });
    EXPECT_EQ(Value("Units", "ActiveUnit", "ID = 'A1'"), "Y");
    EXPECT_EQ(DBCountRows("SelectedUnits", "UnitID = 'A1'"), 1);
    ASSERT_EQ(Texts().size(), 1u);
    EXPECT_NE(Texts()[0].find("refused by the test"), std::string::npos) << Texts()[0];
}

TEST_P(RefDataDialogsTest, DeletingTheLastTrailerLeavesAnEmptyListAndCloseSavesNothing)
{
    Exec("insert into Trailers (Number, Owner) values ('TR1', 'Owner')");
    Run<DV_TrailInfoDlg>([&](DV_TrailInfoDlg& dialog) {
        dialog.Dispatch(DV_TrailInfoDlg::kDeleteTrailer);
        EXPECT_EQ(dialog.TrailerList()->count(), 0);
        EXPECT_EQ(dialog.Page(0)->ControlAs<QLineEdit>(106)->text().toStdString(), "");
    });
    EXPECT_EQ(DBCountRows("Trailers"), 0);
    EXPECT_TRUE(boxes.Shown().empty());
}

TEST_P(RefDataDialogsTest, EscapeEndsTheVendorDialogWithoutAPick)
{
    Exec("insert into Vendors (ID) values ('Pilot')");
    modals.OnDialog([&](QDialog& d) {
        static_cast<DV_FuelVenDlg&>(d).Dispatch(platform::IDCANCEL);
        EXPECT_FALSE(d.isVisible());
    });
    DV_FuelVenDlg dialog(nullptr);
    EXPECT_EQ(dialog.Execute(), platform::IDCANCEL);
    std::string picked = "unchanged";
    dialog.GetPickedVendor(picked);
    EXPECT_EQ(picked, "");
}

// Each New Vendor box takes the next number, a cancelled one too; a trimmed answer is looked up as the vendor it
// names; Close without Pick Vendor hands back no vendor.
TEST_P(RefDataDialogsTest, VendorProposalsCountOnAndCloseHandsBackNoVendor)
{
    Exec("insert into Vendors (ID) values ('Pilot')");
    const int counter = DV_FuelVenDlg::NewVendorCounter();
    std::string first, second;
    modals.OnDialog([&](QDialog& d) {
        auto& dialog = dynamic_cast<DV_FuelVenDlg&>(d);
        AnswerInput(modals, "Flying J", false, &first);
        dialog.Dispatch(DV_FuelVenDlg::kNewVendor);
        AnswerInput(modals, "  Pilot  ", true, &second);
        dialog.Dispatch(DV_FuelVenDlg::kNewVendor);
        dialog.Dispatch(DB_DialogCore::kClose);
    });
    DV_FuelVenDlg dialog(nullptr);
    dialog.Execute();
    std::string picked = "unchanged";
    dialog.GetPickedVendor(picked);
    EXPECT_EQ(picked, "");
    EXPECT_EQ(first, "NewVendor" + std::to_string(counter + 1));
    EXPECT_EQ(second, "NewVendor" + std::to_string(counter + 2));
    ASSERT_EQ(Texts(), std::vector<std::string>{"Vendor 'Pilot' already exists"});
    EXPECT_EQ(boxes.Shown().front().title, "Error");
    EXPECT_EQ(DBCountRows("Vendors"), 1);
}

// A vendor that trip stops name is deleted all the same (the stops keep the name), the first line left is then
// selected, and a vendor added and picked is handed back with its insert committed.
TEST_P(RefDataDialogsTest, AVendorOfStopsIsDeletedAndANewOnePickedIsCommitted)
{
    Exec("insert into Vendors (ID) values ('Pilot'), ('Loves'), ('Sapp')");
    Exec("insert into Trips (Number) values ('T1')");
    Exec("insert into TripStops (TripNumber, StopSequence, Vendor) values ('T1', 1, 'Pilot')");
    gDatabase.CommitWork();
    modals.OnDialog([&](QDialog& d) {
        auto& dialog = dynamic_cast<DV_FuelVenDlg&>(d);
        QListWidget* list = dialog.VendorList();
        EXPECT_EQ(refdata::SelectedLine(list), "Loves");
        list->setCurrentRow(refdata::FindLine(list, "Pilot"));
        dialog.Dispatch(DV_FuelVenDlg::kDeleteVendor);
        EXPECT_EQ(list->count(), 2);
        EXPECT_EQ(refdata::SelectedLine(list), "Loves");
        AnswerInput(modals, "Road Ranger");
        dialog.Dispatch(DV_FuelVenDlg::kNewVendor);
        EXPECT_EQ(refdata::SelectedLine(list), "Road Ranger");
        dialog.Dispatch(DV_FuelVenDlg::kPickVendor);
    });
    DV_FuelVenDlg dialog(nullptr);
    dialog.Execute();
    std::string picked;
    dialog.GetPickedVendor(picked);
    EXPECT_EQ(picked, "Road Ranger");
    gDatabase.RollbackWork();  // what the dialog wrote was committed
    EXPECT_EQ(DBCountRows("Vendors", "ID in ('Loves', 'Sapp', 'Road Ranger')"), 3);
    EXPECT_EQ(DBCountRows("Vendors", "ID = 'Pilot'"), 0);
    EXPECT_EQ(Value("TripStops", "Vendor", "TripNumber = 'T1'"), "Pilot");
    EXPECT_TRUE(boxes.Shown().empty()) << ::testing::PrintToString(Texts());
}

// The tax periods are only shown: each chosen period shows its own first and last day, and nothing is written.
// The jurisdictions' due-dates page shows the chosen jurisdiction's eight days (none without a row of its own), and
// the tax-data page names the company, or "Your company's" without a company row.
TEST_P(RefDataDialogsTest, TaxPeriodsAndDueDatesShowTheChosenRowsDays)
{
    Run<DV_TaxPeriodsDlg>([&](DV_TaxPeriodsDlg& dialog) {
        auto* periods = dialog.ControlAs<QComboBox>(DV_TaxPeriodsDlg::kPeriod);
        ASSERT_EQ(periods->count(), 4);
        EXPECT_EQ(periods->currentText().toStdString(), "1st Quarter");
        EXPECT_EQ(refdata::StaticText(dialog, DV_TaxPeriodsDlg::kStartDay), "01/01");
        EXPECT_EQ(refdata::StaticText(dialog, DV_TaxPeriodsDlg::kEndDay), "03/31");
        periods->setCurrentIndex(periods->findText("3rd Quarter"));
        dialog.EvPeriodSelChange();
        EXPECT_EQ(periods->currentText().toStdString(), "3rd Quarter");
        EXPECT_EQ(refdata::StaticText(dialog, DV_TaxPeriodsDlg::kStartDay), "07/01");
        EXPECT_EQ(refdata::StaticText(dialog, DV_TaxPeriodsDlg::kEndDay), "09/30");
    });
    EXPECT_EQ(Value("TaxPeriods", "StartDay", "Quarter = 3"), "07/01");

    Exec("update DueDates set DueDay2 = '08/15', IFTADueDay3 = '11/02' where Abbreviation = 'TX'");
    Exec("delete from DueDates where Abbreviation = 'OK'");
    Exec("delete from Company");
    const auto choose = [](DV_JurisdictionsDlg& dialog, const char* code) {
        QComboBox* list = dialog.Page(3)->List();
        list->setCurrentIndex(list->findText(code));
        dialog.Page(3)->EvJurisdictionSelChange();
    };
    Run<DV_JurisdictionsDlg>([&](DV_JurisdictionsDlg& dialog) {
        choose(dialog, "TX");
        DV_JurisPageDlg& due = *dialog.Page(3);
        const std::pair<int, const char*> days[] = {{1530, "04/30"}, {1531, "08/15"}, {1532, "10/31"},
                                                    {1533, "01/31"}, {1505, "04/30"}, {1507, "07/31"},
                                                    {1506, "11/02"}, {1508, "01/31"}};
        for (const auto& [id, day] : days) {
            EXPECT_EQ(refdata::StaticText(due, id), day) << id;
        }
        EXPECT_EQ(refdata::StaticText(*dialog.Page(2), 1504), "Your company's");
        EXPECT_EQ(refdata::StaticText(*dialog.Page(2), 1510), Value("Jurisdictions", "Name", "Abbreviation = 'TX'"));
        choose(dialog, "OK");
        for (const auto& [id, day] : days) {
            EXPECT_EQ(refdata::StaticText(due, id), "") << id;
        }
    });
    EXPECT_EQ(DBCountRows("DueDates", "Abbreviation = 'OK'"), 0);
}

DERVANE_DB_TEST_SUITE(RefDataDialogsTest);

} // namespace
