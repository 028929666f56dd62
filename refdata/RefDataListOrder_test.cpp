// The order of the reference-data lists a clerk chooses from, on both engines and through the running program's
// main window: by key, byte by byte, whatever order the rows were written or edited in. On a server an edited row
// moves to the table's end, so a list read in the rows' own order would change after an edit.
#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <QComboBox>

#include "foundation/ui/DB_DialogCore.h"
#include "platform/window/ModalScript.h"
#include "refdata/DV_FleetDlg.h"
#include "refdata/DV_FleetDlgPages.h"
#include "refdata/DV_TaxPeriodsDlg.h"
#include "refdata/RefDataHelpers.h"
#include "refdata/RefDataTestSupport.h"
#include "refdata/RefDataWindowFixture.h"

using namespace refdata::test;

namespace {

class RefDataListOrderTest : public RefDataWindowTest {};

// "Select a new subfleet" offers the other active fleets by name, written out of order and the first ones edited
// afterwards (on a server the edited rows then come last from the table).
TEST_P(RefDataListOrderTest, TheSubFleetChoicesComeByNameAfterFleetsAreEdited)
{
    Exec("insert into Fleets (FleetName) values ('Delta'), ('Bravo'), ('alpha'), ('Top'), ('Charlie')");
    Exec("insert into Fleets (FleetName, Active) values ('Echo', 'N')");
    Exec("update Fleets set Description = 'edited' where FleetName in ('Delta', 'Bravo')");
    std::vector<std::string> offered;
    platform::ScriptedModals modals;
    modals.OnDialog([&](QDialog& d) {
        auto& dialog = dynamic_cast<DV_FleetDlg&>(d);
        const auto& names = DV_FleetDlg::FleetNameList();
        dialog.Page(1)->Selector()->setCurrentIndex(
            static_cast<int>(std::find(names.begin(), names.end(), "Top") - names.begin()));
        dialog.Page(1)->FleetSelected();
        dialog.TabStrip()->SelectPage(1);
        modals.OnDialog([&](QDialog& pick) {
            auto& select = static_cast<platform::Dialog&>(pick);
            auto* list = select.ControlAs<QComboBox>(2105);
            for (int i = 0; i < list->count(); ++i) offered.push_back(list->itemText(i).toStdString());
            select.Dispatch(platform::IDCANCEL);
        });
        dialog.Dispatch(DV_FleetDlg::kAdd);
        dialog.Dispatch(DB_DialogCore::kClose);
    });
    ASSERT_TRUE(ChooseMenu(Window(), "&Edit", "&Fleet Information..."));
    EXPECT_EQ(offered, (std::vector<std::string>{"Bravo", "Charlie", "Delta", "alpha"}));
    EXPECT_TRUE(boxes.Shown().empty());
}

// Tax Periods opens on the first quarter and lists the quarters in their order, the first one stored last (written
// again, or edited on a server).
TEST_P(RefDataListOrderTest, TaxPeriodsOpenOnTheFirstQuarterWhereverItIsStored)
{
    Exec("delete from TaxPeriods where Quarter = 1");
    Exec("insert into TaxPeriods (Quarter, Description, StartDay, EndDay) values (1, '1st Quarter', '01/01', '03/31')");
    Exec("update TaxPeriods set EndDay = '06/30' where Quarter = 2");
    std::vector<std::string> offered;
    std::string shown, startDay;
    platform::ScriptedModals modals;
    modals.OnDialog([&](QDialog& d) {
        auto& dialog = dynamic_cast<DV_TaxPeriodsDlg&>(d);
        auto* periods = dialog.ControlAs<QComboBox>(DV_TaxPeriodsDlg::kPeriod);
        for (int i = 0; i < periods->count(); ++i) offered.push_back(periods->itemText(i).toStdString());
        shown = periods->currentText().toStdString();
        startDay = refdata::StaticText(dialog, DV_TaxPeriodsDlg::kStartDay);
        dialog.Dispatch(DB_DialogCore::kClose);
    });
    ASSERT_TRUE(ChooseMenu(Window(), "&View", "Tax &Periods"));
    EXPECT_EQ(offered, (std::vector<std::string>{"1st Quarter", "2nd Quarter", "3rd Quarter", "4th Quarter"}));
    EXPECT_EQ(shown, "1st Quarter");
    EXPECT_EQ(startDay, "01/01");
    EXPECT_TRUE(boxes.Shown().empty());
}

DERVANE_DB_TEST_SUITE(RefDataListOrderTest);

} // namespace
