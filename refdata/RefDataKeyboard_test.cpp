// The reference-data dialogs worked by keyboard from the running program's main window, on both engines: Enter on
// a button that has the focus presses that button, and the input box it opens takes typing over its proposal and
// Enter as OK.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QTest>

#include "foundation/db/DB_General.h"
#include "foundation/ui/DB_DialogCore.h"
#include "foundation/ui/TInputDialog.h"
#include "platform/window/Dialog.h"
#include "platform/window/ModalScript.h"
#include "refdata/DV_EqpInfoDlg.h"
#include "refdata/DV_FleetDlg.h"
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

DERVANE_DB_TEST_SUITE(RefDataKeyboardTest);

} // namespace
