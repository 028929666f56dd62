// Two clerks on the same reference data, on both engines: while one has a dialog of the running program open on a
// row, the other (a second connection) changes another column of that row and commits. The first clerk's save
// stores what they typed and keeps the other clerk's change: a dialog writes the whole row, and a column the
// clerk did not touch is written as it is stored now, not as it was when the dialog read it.
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include <QComboBox>

#include "foundation/db/DBTrace.h"
#include "foundation/db/DB_General.h"
#include "foundation/db/DB_Query.h"
#include "foundation/db/DB_Record.h"
#include "foundation/ui/DB_DialogCore.h"
#include "refdata/DV_EqpInfoDlg.h"
#include "refdata/DV_EqpInfoPages.h"
#include "refdata/DV_FleetDlg.h"
#include "refdata/DV_FleetDlgPages.h"
#include "refdata/DV_JurisdictionsDlg.h"
#include "refdata/DV_OneRowDlg.h"
#include "refdata/DV_TrailInfoDlg.h"
#include "refdata/RefDataWindowFixture.h"

using namespace refdata::test;

namespace {

class RefDataTwoClerksTest : public RefDataWindowTest {
protected:
    // The other clerk runs a statement and commits it.
    void OtherCommits(const std::string& sql) {
        DB_General other;
        Database().Configure(other);
        ASSERT_TRUE(other.OpenDB());
        DB_Query q;
        q.UseDatabase(other);
        q.SetStatement(sql);
        EXPECT_TRUE(q.RunStatement() && DBSqlCode() >= 0) << sql << ": " << DBSqlMessage();
        EXPECT_TRUE(other.CommitWork());
        other.CloseDB();
    }
};

TEST_P(RefDataTwoClerksTest, AnotherClerksChangeToAColumnNotTypedHereSurvivesTheSave)
{
    Exec("insert into Units (ID, Driver, ActiveUnit) values ('U1', 'Ann', 'Y')");
    Exec("insert into Trailers (Number, Owner) values ('TR1', 'Old Co')");
    Exec("insert into Company (Name, City) values ('Old Name', 'Boise')");
    Exec("insert into Fleets (FleetName, Description) values ('F1', 'Short haul')");
    gDatabase.CommitWork();

    struct Case {
        const char* what;
        const char* menu;
        const char* entry;
        std::function<void(QDialog&)> type;    // this clerk types one column, the dialog already showing the row
        std::string other;                     // the other clerk's change, committed meanwhile
        const char* table;
        std::string where;
        const char* typedColumn;
        const char* typed;
        const char* otherColumn;
        const char* otherValue;
    };
    std::string shown; // the jurisdiction the dialog opens on
    const Case cases[] = {
        {"a unit retired meanwhile stays retired", "&Edit", "&Equipment Information...",
         [](QDialog& d) { Type(*dynamic_cast<DV_EqpInfoDlg&>(d).Page(0), 510, "Sam"); },
         "update Units set ActiveUnit = 'N', LicenseNumber = 'PL-9' where ID = 'U1'", "Units", "ID = 'U1'", "Driver",
         "Sam", "ActiveUnit", "N"},
        {"a trailer's plate", "&Edit", "T&railer Information...",
         [](QDialog& d) { Type(*dynamic_cast<DV_TrailInfoDlg&>(d).Page(0), 106, "Road Co"); },
         "update Trailers set LicensePlate = 'TP-1' where Number = 'TR1'", "Trailers", "Number = 'TR1'", "Owner",
         "Road Co", "LicensePlate", "TP-1"},
        {"the company's city", "&Edit", "&Company Information...",
         [](QDialog& d) { Type(dynamic_cast<DV_CompanyDlg&>(d), 1302, "Dervane Freight"); },
         "update Company set City = 'Reno'", "Company", "", "Name", "Dervane Freight", "City", "Reno"},
        {"a fleet's address", "&Edit", "&Fleet Information...",
         [](QDialog& d) { Type(*dynamic_cast<DV_FleetDlg&>(d).Page(0), 103, "Long haul"); },
         "update Fleets set Address1 = '1 Main St' where FleetName = 'F1'", "Fleets", "FleetName = 'F1'",
         "Description", "Long haul", "Address1", "1 Main St"},
    };
    platform::ScriptedModals modals;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        modals.OnDialog([&](QDialog& d) {
            OtherCommits(c.other);
            c.type(d);
            dynamic_cast<platform::Dialog&>(d).Dispatch(DB_DialogCore::kClose);
        });
        ASSERT_TRUE(ChooseMenu(Window(), c.menu, c.entry));
        EXPECT_EQ(Column(c.table, c.typedColumn, c.where), c.typed);
        EXPECT_EQ(Column(c.table, c.otherColumn, c.where), c.otherValue);
    }
    EXPECT_EQ(Column("Units", "LicenseNumber", "ID = 'U1'"), "PL-9");

    // A jurisdiction's telephone number typed by the other clerk, its account number here.
    modals.OnDialog([&](QDialog& d) {
        auto& dialog = dynamic_cast<DV_JurisdictionsDlg&>(d);
        shown = dialog.Page(0)->List()->currentText().toStdString();
        ASSERT_FALSE(shown.empty());
        OtherCommits("update Jurisdictions set PhoneNumber = '555-0199' where Abbreviation = '" + shown + "'");
        Type(*dialog.Page(2), 1505, "ACC-77");
        dialog.Dispatch(DB_DialogCore::kClose);
    });
    ASSERT_TRUE(ChooseMenu(Window(), "&Edit", "&Jurisdiction Information..."));
    EXPECT_EQ(Column("Jurisdictions", "FuelAccountID", "Abbreviation = '" + shown + "'"), "ACC-77");
    EXPECT_EQ(Column("Jurisdictions", "PhoneNumber", "Abbreviation = '" + shown + "'"), "555-0199");
}

DERVANE_DB_TEST_SUITE(RefDataTwoClerksTest);

} // namespace
