// Undo in the trailer and unit dialogs, driven from the running program's main window on both engines: the list
// line, which took the typed owner and model year (or comment) when their fields were left, shows the stored entry
// again.
#include <QLineEdit>
#include <QListWidget>

#include <gtest/gtest.h>

#include "foundation/ui/DB_DialogCore.h"
#include "refdata/DV_EqpInfoDlg.h"
#include "refdata/DV_EqpInfoPages.h"
#include "refdata/DV_TrailInfoDlg.h"
#include "refdata/RefDataTestSupport.h"
#include "refdata/RefDataWindowFixture.h"

using namespace refdata::test;

namespace {

// Both tests store two rows, type over two fields of the first and call the owner field's
// kill-focus handler, which rewrites the current list line from what was typed. Undo must then
// bring back the fields and the line together. The Close that follows is not refused, so the
// stored columns read at the end also show that no typed value was left behind to be saved.
class RefDataUndoLinesTest : public RefDataWindowTest {};

TEST_P(RefDataUndoLinesTest, TrailerUndoShowsTheStoredOwnerAndModelYearInTheList)
{
    Exec("insert into Trailers (Number, Owner, ModelYear) values ('TR1', 'Jones Haulage', 2015), ('TR2', 'Ace', 0)");
    platform::ScriptedModals modals;
    modals.OnDialog([&](QDialog& d) {
        auto& dialog = dynamic_cast<DV_TrailInfoDlg&>(d);
        QListWidget* list = dialog.TrailerList();
        ASSERT_EQ(list->count(), 2);
        // The first line is current on opening. It joins the number, the first five characters of
        // the owner and the year with tabs: "Jones Haulage" gives "Jones".
        ASSERT_EQ(list->item(list->currentRow())->text().toStdString(), "TR1\tJones\t2015");
        auto* page = static_cast<DV_TrailInfoPage1Dlg*>(dialog.Page(0));
        Type(*page, 106, "Smith Bros");
        // A year of 0 is left out of the line along with its tab, so "TR1\tJones\t2015" becomes
        // "TR1\tSmith".
        Type(*page, 107, "0");
        page->EvOwnerKillFocus(); // the field is left for the Undo button
        EXPECT_EQ(list->item(list->currentRow())->text().toStdString(), "TR1\tSmith");
        dialog.Dispatch(DB_DialogCore::kUndo);
        EXPECT_EQ(page->ControlAs<QLineEdit>(106)->text().toStdString(), "Jones Haulage");
        EXPECT_EQ(list->item(list->currentRow())->text().toStdString(), "TR1\tJones\t2015");
        // The neighbouring line must be untouched: Undo rewrites the current one.
        EXPECT_EQ(list->item(1)->text().toStdString(), "TR2\tAce");
        dialog.Dispatch(DB_DialogCore::kClose);
    });
    ASSERT_TRUE(ChooseMenu(Window(), "&Edit", "T&railer Information..."));
    EXPECT_EQ(Column("Trailers", "Owner", "Number = 'TR1'"), "Jones Haulage");
    EXPECT_EQ(Column("Trailers", "ModelYear", "Number = 'TR1'"), "2015");
}

TEST_P(RefDataUndoLinesTest, UnitUndoShowsTheStoredOwnerAndCommentInTheList)
{
    Exec("insert into Units (ID, Driver, Comments) values ('U1', 'Jones Haulage', 'Day cab'), ('U2', 'Ace', '')");
    platform::ScriptedModals modals;
    modals.OnDialog([&](QDialog& d) {
        auto& dialog = dynamic_cast<DV_EqpInfoDlg&>(d);
        QListWidget* list = dialog.UnitList();
        ASSERT_EQ(list->count(), 2);
        // Only the owner is cut to five characters; the comment "Day cab" stands in full.
        ASSERT_EQ(list->item(list->currentRow())->text().toStdString(), "U1\tJones\tDay cab");
        auto* page = static_cast<DV_EqpInfoPage1Dlg*>(dialog.Page(0));
        Type(*page, 510, "Smith Bros");
        Type(*page, 511, "Sleeper");
        // The owner's handler takes the comment over too, so one call covers both typed fields.
        page->EvOwnerKillFocus(); // the field is left for the Undo button
        EXPECT_EQ(list->item(list->currentRow())->text().toStdString(), "U1\tSmith\tSleeper");
        dialog.Dispatch(DB_DialogCore::kUndo);
        EXPECT_EQ(page->ControlAs<QLineEdit>(510)->text().toStdString(), "Jones Haulage");
        EXPECT_EQ(list->item(list->currentRow())->text().toStdString(), "U1\tJones\tDay cab");
        dialog.Dispatch(DB_DialogCore::kClose);
    });
    ASSERT_TRUE(ChooseMenu(Window(), "&Edit", "&Equipment Information..."));
    EXPECT_EQ(Column("Units", "Driver", "ID = 'U1'"), "Jones Haulage");
    EXPECT_EQ(Column("Units", "Comments", "ID = 'U1'"), "Day cab");
}

DERVANE_DB_TEST_SUITE(RefDataUndoLinesTest);

} // namespace
