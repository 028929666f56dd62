// The reference-data dialogs of rates, jurisdictions and tax periods on both engines: each rate under its own
// jurisdiction and surcharge, each method stored from its own buttons, the chosen rows' days shown.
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

// The same fixture as the other dialogs' tests, its cases listed apart.
class RefDataRateDialogsTest : public refdata::test::RefDataDialogsTest {};

// A jurisdiction with only a surcharge rate must not shift the rows below it, and an edit must land under the
// jurisdiction and surcharge flag of its row.
TEST_P(RefDataRateDialogsTest, RatesStayUnderTheirJurisdictionAndSurcharge)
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
TEST_P(RefDataRateDialogsTest, AQuarterWithoutAConversionRateTurnsOnlyTheVolume)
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
TEST_P(RefDataRateDialogsTest, AQuarterAfterTheLastConversionRateTakesTheLatestBefore)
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
TEST_P(RefDataRateDialogsTest, ARateWhoseCountryCannotBeReadIsNotStored)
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
TEST_P(RefDataRateDialogsTest, RatesTypedBeforeAFailedCommitAreStoredByTheNextClose)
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

TEST_P(RefDataRateDialogsTest, JurisdictionsKeepTheFuelAccountAndTheMethodOfTheirOwnGroup)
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
TEST_P(RefDataRateDialogsTest, EachJurisdictionsMethodIsStoredFromItsOwnButtons)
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
TEST_P(RefDataRateDialogsTest, JurisdictionUndoAndAnUnchangedCloseWriteNothing)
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

TEST_P(RefDataRateDialogsTest, UndoShowsTheStoredUnitAndRetiringTheLastLeavesABlankForm)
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
TEST_P(RefDataRateDialogsTest, AUnitWhoseReportSelectionsCannotBeDroppedStaysActive)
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

TEST_P(RefDataRateDialogsTest, DeletingTheLastTrailerLeavesAnEmptyListAndCloseSavesNothing)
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

TEST_P(RefDataRateDialogsTest, EscapeEndsTheVendorDialogWithoutAPick)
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
TEST_P(RefDataRateDialogsTest, VendorProposalsCountOnAndCloseHandsBackNoVendor)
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
TEST_P(RefDataRateDialogsTest, AVendorOfStopsIsDeletedAndANewOnePickedIsCommitted)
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
TEST_P(RefDataRateDialogsTest, TaxPeriodsAndDueDatesShowTheChosenRowsDays)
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

DERVANE_DB_TEST_SUITE(RefDataRateDialogsTest);

} // namespace
