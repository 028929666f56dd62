// The reference-data dialogs worked by keyboard from the running program's main window, on both engines: Enter on
// a button that has the focus presses that button, and the input box it opens takes typing over its proposal and
// Enter as OK.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QTest>

#include <algorithm>
#include <vector>

#include "foundation/db/DB_General.h"
#include "foundation/ui/DB_DialogCore.h"
#include "foundation/ui/TInputDialog.h"
#include "platform/window/Dialog.h"
#include "platform/window/DialogLayouts.h"
#include "platform/window/ModalScript.h"
#include "refdata/DV_EqpInfoDlg.h"
#include "refdata/DV_FleetDlg.h"
#include "refdata/DV_TaxRatesDlg.h"
#include "refdata/SS_TaxRates.h"
#include "refdata/DV_TrailInfoDlg.h"
#include "refdata/RefDataTestSupport.h"
#include "refdata/RefDataWindowFixture.h"

using namespace refdata::test;

namespace {

class RefDataKeyboardTest : public RefDataWindowTest {};

void Press(QWidget* widget, Qt::Key key) {
    ASSERT_NE(widget, nullptr);
    QTest::keyClick(widget, key);
}

// The "New" button of each list dialog, focused and pressed with Enter; the input box is answered by keyboard
// alone. Without its own handling Enter reached the dialog and pressed its default button (or none), so the
// button the clerk had tabbed to did nothing.
TEST_P(RefDataKeyboardTest, EnterOnAFocusedButtonPressesItAndTheInputBoxTakesTyping)
{
    struct Case {
        const char* entry;
        int button;
        const char* typed;
        const char* table;
        const char* where;
    };
    const Case cases[] = {
        {"&Equipment Information...", DV_EqpInfoDlg::kNewUnit, "K9", "Units", "ID = 'K9'"},
        {"T&railer Information...", DV_TrailInfoDlg::kNewTrailer, "TR9", "Trailers", "Number = 'TR9'"},
        {"&Fleet Information...", DV_FleetDlg::kNewFleet, "North", "Fleets", "FleetName = 'North'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entry);
        platform::ScriptedModals modals;
        QString proposal, selected;
        modals.OnDialog([&](QDialog& d) {
            auto& dialog = static_cast<platform::Dialog&>(d);
            QApplication::setActiveWindow(&dialog);
            dialog.Control(c.button)->setFocus();
            ASSERT_EQ(QApplication::focusWidget(), dialog.Control(c.button));
            modals.OnDialog([&](QDialog& box) {
                QApplication::setActiveWindow(&box);
                auto* edit = static_cast<platform::Dialog&>(box).ControlAs<QLineEdit>(TInputDialog::kEdit);
                ASSERT_EQ(QApplication::focusWidget(), edit);
                proposal = edit->text();
                selected = edit->selectedText();
                QTest::keyClicks(edit, c.typed);
                Press(edit, Qt::Key_Return);
            });
            Press(QApplication::focusWidget(), Qt::Key_Return);
            dialog.Dispatch(DB_DialogCore::kClose);
        });
        ASSERT_TRUE(ChooseMenu(Window(), "&Edit", c.entry));
        ASSERT_EQ(modals.Asked().size(), 2u);
        EXPECT_EQ(selected, proposal); // the whole proposal was selected, so typing replaced it
        EXPECT_EQ(DBCountRows(c.table, c.where), 1);
    }
}

// The control ids that Tab walks through from the focus a dialog opens with, once round (0: the grid).
std::vector<int> TabWalk(QDialog& dialog)
{
    std::vector<int> walked;
    QWidget* first = QApplication::focusWidget();
    EXPECT_TRUE(first && dialog.isAncestorOf(first)) << dialog.windowTitle().toStdString();
    for (QWidget* focus = first; focus && walked.size() < 40;) {
        walked.push_back(std::max(platform::ControlIdOf(focus), 0));
        QTest::keyClick(focus, Qt::Key_Tab);
        focus = QApplication::focusWidget();
        if (focus == first)
            break;
    }
    return walked;
}

// Every record dialog of the menus, worked from the keyboard: Tab takes the clerk through its controls as they are
// laid out, top to bottom and left to right (a sheet's tab strip, then its page, then the sheet's list and buttons),
// and Escape in a typed field undoes the typing, keeps the dialog open and stores nothing. Leaving the tax rates'
// year with Tab used to put the focus back into the grid, so its units and buttons were out of the keyboard's reach.
TEST_P(RefDataKeyboardTest, TabFollowsTheLayoutAndEscapeNeverSaves)
{
    struct Case {
        const char* menu;
        const char* entry;
        std::vector<int> tabs;
        int typedInto = 0; // a field that Escape must bring back, with its stored column
        const char* table = nullptr;
        const char* column = nullptr;
        const char* where = "1 = 1";
    };
    const Case cases[] = {
        {"&Edit", "&Equipment Information...", {29000, 510, 511, 560, 1, 561, 562, 9}},
        {"&Edit", "T&railer Information...", {29000, 106, 107, 104, 106, 1, 101, 102, 9}},
        {"&Edit", "&Fleet Information...", {29000, 101, 103, 105, 102, 104, 1, 9, 101}},
        {"&Edit", "&Company Information...", {1302, 1303, 1304, 1305, 1306, 1307, 1308, 1309, 1, 9}, 1302,
         "Company", "Name"},
        {"&Edit", "&Preparer Information...", {2001, 2002, 2003, 1, 9}, 2001, "Preparer", "Name"},
        {"&Edit", "&Jurisdiction Information...", {29000, 1502, 1, 9}},
        {"&Edit", "&Manual MPG...", {103, 104, 105, 106, 1, 2, 9}, 104},
        {"&View", "Tax &Rates", {0, 1801, 1802, 1804, 1, 9}, 1802, "SelectionOptions", "TaxYear", "SelectionCode = 'RET'"},
        {"&View", "Tax &Periods", {1901, 1, 9}},
        {"&Tools", "&System Settings...", {1201, 102, 505, 510, 1, 9}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entry);
        const std::string storedBefore = c.table ? Column(c.table, c.column, c.where) : "";
        platform::ScriptedModals modals;
        modals.OnDialog([&](QDialog& d) {
            QApplication::setActiveWindow(&d);
            Settle();
            EXPECT_EQ(TabWalk(d), c.tabs);
            if (!c.typedInto)
                return;
            auto* edit = static_cast<platform::Dialog&>(d).ControlAs<QLineEdit>(c.typedInto);
            ASSERT_NE(edit, nullptr);
            const QString shown = edit->text();
            edit->setFocus();
            edit->selectAll();
            QTest::keyClicks(edit, "1999");
            Press(edit, Qt::Key_Escape);
            Settle();
            EXPECT_TRUE(d.isVisible());
            EXPECT_EQ(edit->text(), shown);
        });
        ASSERT_TRUE(ChooseMenu(Window(), c.menu, c.entry));
        ASSERT_EQ(modals.Asked().size(), 1u);
        if (c.table) {
            EXPECT_EQ(Column(c.table, c.column, c.where), storedBefore);
        }
    }

    // A year typed and left with Tab: the grid shows it, and the focus is on the units the clerk tabbed to.
    platform::ScriptedModals modals;
    modals.OnDialog([&](QDialog& d) {
        auto& dialog = dynamic_cast<DV_TaxRatesDlg&>(d);
        QApplication::setActiveWindow(&dialog);
        auto* year = dialog.ControlAs<QLineEdit>(DV_TaxRatesDlg::kYear);
        year->setFocus();
        year->selectAll();
        QTest::keyClicks(year, "2025");
        Press(year, Qt::Key_Tab);
        EXPECT_EQ(dialog.Grid()->Year(), 2025);
        EXPECT_EQ(QApplication::focusWidget(), dialog.Control(DV_TaxRatesDlg::kUsGallon));
    });
    ASSERT_TRUE(ChooseMenu(Window(), "&View", "Tax &Rates"));
}

DERVANE_DB_TEST_SUITE(RefDataKeyboardTest);

} // namespace
