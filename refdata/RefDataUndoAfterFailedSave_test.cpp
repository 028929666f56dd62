// Undo after a Close the database refused, driven from the running program's main window on both engines: the
// fields show what is stored again, not what was typed, and the next Close leaves the stored row as it was.
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>

#include <gtest/gtest.h>

#include "foundation/db/DB_General.h"
#include "foundation/db/DB_Record.h"
#include "foundation/sheet/CSS.h"
#include "foundation/ui/DB_DialogCore.h"
#include "refdata/DV_EqpInfoDlg.h"
#include "refdata/DV_EqpInfoPages.h"
#include "refdata/DV_FleetDlg.h"
#include "refdata/DV_FleetDlgPages.h"
#include "refdata/DV_JurisdictionsDlg.h"
#include "refdata/DV_OneRowDlg.h"
#include "refdata/DV_TaxRatesDlg.h"
#include "refdata/SS_TaxRates.h"
#include "refdata/DV_TrailInfoDlg.h"
#include "refdata/RefDataTestSupport.h"
#include "refdata/RefDataWindowFixture.h"
#include "testsupport/FileSizeLimit.h"

using namespace refdata::test;

namespace {

// Stores a row, opens its dialog from the menu, types over one field and makes the first Close
// fail, then checks what the dialog shows and what the database holds after a second Close. The
// steps inside the dialog sit in a callback that has to be handed to ScriptedModals before
// ChooseMenu, since it runs while the menu command has the dialog open. A Close fails through
// refused updates to a table, a file size limit or a failed commit; for the last two the row is
// committed beforehand.
class RefDataUndoAfterFailedSaveTest : public RefDataWindowTest {};

TEST_P(RefDataUndoAfterFailedSaveTest, UnitUndoAfterARefusedCloseShowsTheStoredOwner)
{
    Exec("insert into Units (ID, ActiveUnit, Driver) values ('U1', 'Y', 'Ann')");
    // Only updates are named, and only once the insert has put the row in place.
    RefuseWrites("Units", "update");
    platform::ScriptedModals modals;
    modals.OnDialog([&](QDialog& d) {
        // The cast to a reference throws std::bad_cast if the menu opened some other dialog.
        auto& dialog = dynamic_cast<DV_EqpInfoDlg&>(d);
        auto* owner = dialog.Page(0)->ControlAs<QLineEdit>(510);
        Type(*dialog.Page(0), 510, "Bob");
        dialog.Dispatch(DB_DialogCore::kClose);
        // A failed ASSERT here leaves the callback only, not the test: the checks after ChooseMenu
        // still run.
        ASSERT_TRUE(dialog.isVisible());
        EXPECT_EQ(owner->text().toStdString(), "Bob");
        dialog.Dispatch(DB_DialogCore::kUndo);
        EXPECT_EQ(owner->text().toStdString(), "Ann");
        // A second Undo must change nothing; one that swapped the two values would bring Bob back.
        dialog.Dispatch(DB_DialogCore::kUndo);
        EXPECT_EQ(owner->text().toStdString(), "Ann");
        dialog.Dispatch(DB_DialogCore::kClose);
        EXPECT_FALSE(dialog.isVisible());
    });
    ASSERT_TRUE(ChooseMenu(Window(), "&Edit", "&Equipment Information..."));
    EXPECT_EQ(Column("Units", "Driver", "ID = 'U1'"), "Ann");
}

// The local database's disk is full at Close: the clerk is told, the dialog stays with what was typed, and once
// there is room the same Close stores it.
TEST_P(RefDataUndoAfterFailedSaveTest, UnitCloseOnAFullDiskKeepsTheTypedOwnerForTheNextClose)
{
    if (IsPostgres())
        GTEST_SKIP() << "the server's disk is not this program's to fill";
    Exec("insert into Units (ID, ActiveUnit, Driver) values ('U1', 'Y', 'Ann')");
    // The row has to be committed before the disk fills: otherwise the failed save could roll the
    // insert back together with the typed driver, and there would be no U1 left to read.
    ASSERT_TRUE(gDatabase.CommitWork());
    platform::ScriptedModals modals;
    modals.OnDialog([&](QDialog& d) {
        auto& dialog = dynamic_cast<DV_EqpInfoDlg&>(d);
        auto* owner = dialog.Page(0)->ControlAs<QLineEdit>(510);
        Type(*dialog.Page(0), 510, "Bob");
        // Drops the boxes shown so far, so that the check below can be met only by one from the
        // failed Close.
        boxes.Clear();
        {
            // The limit lasts to the end of this block, so it covers the Close alone; the read of
            // the stored driver and the second Close have room again.
            testsupport::FileSizeLimit full(2048);
            dialog.Dispatch(DB_DialogCore::kClose);
        }
        ASSERT_TRUE(dialog.isVisible());
        EXPECT_FALSE(boxes.Shown().empty()) << "the failed save is told";
        EXPECT_EQ(owner->text().toStdString(), "Bob");
        EXPECT_EQ(Column("Units", "Driver", "ID = 'U1'"), "Ann");
        // Nothing is retyped before this Close, so the dialog must still count Bob as unsaved
        // after the failure. Had the failed save marked the field as stored, Ann would remain in
        // the table.
        dialog.Dispatch(DB_DialogCore::kClose);
        EXPECT_FALSE(dialog.isVisible());
    });
    ASSERT_TRUE(ChooseMenu(Window(), "&Edit", "&Equipment Information..."));
    EXPECT_EQ(Column("Units", "Driver", "ID = 'U1'"), "Bob");
}

TEST_P(RefDataUndoAfterFailedSaveTest, CompanyUndoAfterARefusedCloseShowsTheStoredName)
{
    Exec("insert into Company (Name) values ('Road Co')");
    RefuseWrites("Company", "update");
    platform::ScriptedModals modals;
    modals.OnDialog([&](QDialog& d) {
        // The name field is looked up on the dialog itself, not on a page, so the general dialog
        // type is enough here.
        auto& dialog = dynamic_cast<platform::Dialog&>(d);
        auto* name = dialog.ControlAs<QLineEdit>(1302);
        Type(dialog, 1302, "Other Co");
        dialog.Dispatch(DB_DialogCore::kClose);
        ASSERT_TRUE(dialog.isVisible());
        dialog.Dispatch(DB_DialogCore::kUndo);
        EXPECT_EQ(name->text().toStdString(), "Road Co");
        dialog.Dispatch(DB_DialogCore::kClose);
        EXPECT_FALSE(dialog.isVisible());
    });
    ASSERT_TRUE(ChooseMenu(Window(), "&Edit", "&Company Information..."));
    // The condition holds for any row, so this relies on Company having just the row inserted
    // above.
    EXPECT_EQ(Column("Company", "Name", "1 = 1"), "Road Co");
}

TEST_P(RefDataUndoAfterFailedSaveTest, TrailerUndoAfterARefusedCloseShowsTheStoredOwnerInFieldAndList)
{
    Exec("insert into Trailers (Number, Owner) values ('TR1', 'Road Co')");
    RefuseWrites("Trailers", "update");
    platform::ScriptedModals modals;
    modals.OnDialog([&](QDialog& d) {
        auto& dialog = dynamic_cast<DV_TrailInfoDlg&>(d);
        auto* page = static_cast<DV_TrailInfoPage1Dlg*>(dialog.Page(0));
        Type(*page, 106, "Smith Bros");
        // Leaving the field is what passes the typed owner to the list line. Without this call the
        // line might never have shown Smith, and the list check after Undo would prove nothing.
        page->EvOwnerKillFocus();
        dialog.Dispatch(DB_DialogCore::kClose);
        ASSERT_TRUE(dialog.isVisible());
        dialog.Dispatch(DB_DialogCore::kUndo);
        EXPECT_EQ(page->ControlAs<QLineEdit>(106)->text().toStdString(), "Road Co");
        QListWidget* list = dialog.TrailerList();
        // The line holds the number, a tab and the first five characters of the owner: "Road Co"
        // is cut to "Road ", with its blank kept. No model year was stored, so no third part
        // follows.
        EXPECT_EQ(list->item(list->currentRow())->text().toStdString(), "TR1\tRoad ");
        dialog.Dispatch(DB_DialogCore::kClose);
        EXPECT_FALSE(dialog.isVisible());
    });
    ASSERT_TRUE(ChooseMenu(Window(), "&Edit", "T&railer Information..."));
    EXPECT_EQ(Column("Trailers", "Owner", "Number = 'TR1'"), "Road Co");
}

TEST_P(RefDataUndoAfterFailedSaveTest, JurisdictionUndoAfterARefusedCloseShowsTheStoredFuelAccount)
{
    // An update, not an insert: the TX row has to be in the table already.
    Exec("update Jurisdictions set FuelAccountID = 'TX-1' where Abbreviation = 'TX'");
    RefuseWrites("Jurisdictions", "update");
    platform::ScriptedModals modals;
    modals.OnDialog([&](QDialog& d) {
        auto& dialog = dynamic_cast<DV_JurisdictionsDlg&>(d);
        QComboBox* list = dialog.Page(0)->List();
        list->setCurrentIndex(list->findText("TX"));
        // The handler is called directly after the index is set, so that the pages show TX before
        // anything is typed.
        dialog.Page(0)->EvJurisdictionSelChange();
        // The list is on page 0 and the fuel account on page 2, so the Undo sent to the dialog has
        // to reach a page other than the one with the list.
        DV_JurisPageDlg& tax = *dialog.Page(2);
        Type(tax, 1505, "TX-999");
        dialog.Dispatch(DB_DialogCore::kClose);
        ASSERT_TRUE(dialog.isVisible());
        dialog.Dispatch(DB_DialogCore::kUndo);
        EXPECT_EQ(tax.ControlAs<QLineEdit>(1505)->text().toStdString(), "TX-1");
        dialog.Dispatch(DB_DialogCore::kClose);
        EXPECT_FALSE(dialog.isVisible());
    });
    ASSERT_TRUE(ChooseMenu(Window(), "&Edit", "&Jurisdiction Information..."));
    EXPECT_EQ(Column("Jurisdictions", "FuelAccountID", "Abbreviation = 'TX'"), "TX-1");
}

TEST_P(RefDataUndoAfterFailedSaveTest, FleetUndoAfterARefusedCloseShowsTheStoredDescription)
{
    Exec("insert into Fleets (FleetName, Active, Description) values ('North', 'Y', 'Short haul')");
    RefuseWrites("Fleets", "update");
    platform::ScriptedModals modals;
    modals.OnDialog([&](QDialog& d) {
        auto& dialog = dynamic_cast<DV_FleetDlg&>(d);
        // No fleet is chosen first; the test relies on the dialog opening with North shown.
        Type(*dialog.Page(0), 103, "Long haul");
        dialog.Dispatch(DB_DialogCore::kClose);
        ASSERT_TRUE(dialog.isVisible());
        dialog.Dispatch(DB_DialogCore::kUndo);
        EXPECT_EQ(dialog.Page(0)->ControlAs<QLineEdit>(103)->text().toStdString(), "Short haul");
        dialog.Dispatch(DB_DialogCore::kClose);
        EXPECT_FALSE(dialog.isVisible());
    });
    ASSERT_TRUE(ChooseMenu(Window(), "&Edit", "&Fleet Information..."));
    EXPECT_EQ(Column("Fleets", "Description", "FleetName = 'North'"), "Short haul");
}

// A rate typed in the grid stands through Undo (Undo resets the quarter and units, not the rates): after a Close
// whose commit failed, the grid shows the typed rate again, and that is the rate the next Close stores.
TEST_P(RefDataUndoAfterFailedSaveTest, TaxRatesUndoAfterAFailedCommitShowsTheRateTheNextCloseStores)
{
    // The read at the end names no year or quarter, so other TX rates for this fuel must not be
    // there to match it.
    Exec("delete from TaxRates");
    Exec("insert into TaxRates (Year, Quarter, Jurisdiction, FuelAbbrev, Surcharge, TaxRate) values "
         "(2026, 1, 'TX', 'D', 'N', 0.20)");
    ASSERT_TRUE(gDatabase.CommitWork()); // the failed commit below rolls back only the dialog's work
    platform::ScriptedModals modals;
    modals.OnDialog([&](QDialog& d) {
        auto& dialog = dynamic_cast<DV_TaxRatesDlg&>(d);
        SS_TaxRates* grid = dialog.Grid();
        CSS& css = grid->Sheet();
        const int texas = grid->RowOf("TX", false);
        // OnEndEdit is given no row or column, so the cell must be made active before the edit is
        // ended. A cancel other than 0 would mean the grid turned the text down.
        css->SetActiveCell(texas, 2);
        std::string text = "0.25";
        int cancel = 0;
        grid->OnEndEdit(text, &cancel);
        ASSERT_EQ(cancel, 0);
        // Set right before the Close so that its commit is the one that fails; with a count of 1,
        // the second Close can commit.
        DBFailCommits(1);
        dialog.Dispatch(DB_DialogCore::kClose);
        ASSERT_TRUE(dialog.isVisible());
        dialog.Dispatch(DB_DialogCore::kUndo);
        EXPECT_DOUBLE_EQ(css->GetNumberRC(texas, 2), 0.25);
        dialog.Dispatch(DB_DialogCore::kClose);
        EXPECT_FALSE(dialog.isVisible());
    });
    ASSERT_TRUE(ChooseMenu(Window(), "&View", "Tax &Rates"));
    DB_Record rate("TaxRates", "TaxRate", "Jurisdiction = 'TX' and FuelAbbrev = 'D'");
    ASSERT_TRUE(rate.Read());
    double stored = 0;
    // Compared as a number, so the way an engine writes the rate as text does not matter; if
    // nothing is read, stored stays 0 and the check fails.
    rate.GetDouble("TaxRate", stored);
    EXPECT_DOUBLE_EQ(stored, 0.25);
}

DERVANE_DB_TEST_SUITE(RefDataUndoAfterFailedSaveTest);

} // namespace
