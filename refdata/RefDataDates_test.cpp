// Dates typed into the reference-data dialogs, driven from the running program's main window on both engines: a
// date that names no day is refused by the database and the dialog stays open with it; a real one is stored.
#include <gtest/gtest.h>

#include <QLineEdit>

#include "foundation/db/DB_General.h"
#include "foundation/ui/DB_DialogCore.h"
#include "refdata/DV_EqpInfoDlg.h"
#include "refdata/DV_EqpInfoPages.h"
#include "refdata/RefDataTestSupport.h"
#include "refdata/RefDataWindowFixture.h"

using namespace refdata::test;

namespace {

using RefDataDatesTest = RefDataWindowTest;

// The licence dates of a unit (page "ID", "License Date (YYYY-MM-DD)").
TEST_P(RefDataDatesTest, ALicenceDateThatNamesNoDayKeepsTheUnitsDialogOpen)
{
    Exec("insert into Units (ID, ActiveUnit, EffectiveDate) values ('U1', 'Y', '2010-04-01')");
    gDatabase.CommitWork();
    const char* const refused[] = {"2011-02-29", "2011-04-31", "2011-13-01"};
    platform::ScriptedModals modals;
    modals.OnDialog([&](QDialog& d) {
        auto& dialog = dynamic_cast<DV_EqpInfoDlg&>(d);
        auto* effective = dialog.Page(2)->ControlAs<QLineEdit>(109);
        ASSERT_NE(effective, nullptr);
        EXPECT_EQ(effective->text().toStdString(), "2010-04-01");
        for (const char* typed : refused) {
            Type(*dialog.Page(2), 111, typed);
            dialog.Dispatch(DB_DialogCore::kClose);
            EXPECT_TRUE(dialog.isVisible()) << typed;
            EXPECT_EQ(dialog.Page(2)->ControlAs<QLineEdit>(111)->text().toStdString(), typed);
        }
        Type(*dialog.Page(2), 111, "2011-02-28");
        dialog.Dispatch(DB_DialogCore::kClose);
        EXPECT_FALSE(dialog.isVisible());
    });
    ASSERT_TRUE(ChooseMenu(Window(), "&Edit", "&Equipment Information..."));
    // The database's refusal is told (once while the dialog is open, as every refused save of the dialog is).
    ASSERT_FALSE(boxes.Shown().empty());
    EXPECT_NE(boxes.Shown()[0].text.find("2011-02-29"), std::string::npos) << boxes.Shown()[0].text;
    EXPECT_EQ(Column("Units", "LicEndDate", "ID = 'U1'").substr(0, 10), "2011-02-28");
    EXPECT_EQ(Column("Units", "EffectiveDate", "ID = 'U1'").substr(0, 10), "2010-04-01");
}

DERVANE_DB_TEST_SUITE(RefDataDatesTest);

} // namespace
