// The running program's menus, tool bars and keys as a clerk finds them with a trip sheet, its stops window and
// its trip list active, on both engines: a command that is off stays off by its key and its button too, and the keys
// of a window stay out of a dialog opened over it.
#include "app/quarter/QuarterProgram.h"

#include "foundation/db/DB_General.h"
#include "foundation/db/DB_Query.h"
#include "foundation/sheet/DV_BaseSS.h"
#include "foundation/sheet/SheetHelpers.h"
#include "foundation/sheet/SheetTemplates.h"
#include "foundation/ui/TipControlBar.h"
#include "platform/spreadsheet/Book.h"
#include "platform/spreadsheet/SheetView.h"
#include "platform/window/Dialog.h"
#include "platform/window/DialogLayouts.h"
#include "platform/window/ModalScript.h"
#include "shell/DV_MainMenu.h"
#include "shell/DV_MainWindow.h"
#include "shell/DV_StopSheet.h"
#include "shell/DV_TripList.h"
#include "shell/DV_TripSheetID.h"
#include "shell/DV_TripSheetLayout.h"
#include "shell/MainWinMDIChild.h"
#include "shell/MainWinMDIClient.h"
#include "shell/TripSheetMDIChild.h"
#include "testsupport/TestDatabase.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QLabel>
#include <QPointer>
#include <QTest>
#include <QToolBar>

#include <gtest/gtest.h>

#include <unistd.h>

namespace fs = std::filesystem;
using testsupport::Engine;

namespace {

class MenuCommandsTest : public ::testing::TestWithParam<Engine> {
protected:
    void SetUp() override {
        if (GetParam() == Engine::PostgreSQL)
            setenv("PGPASSWORD", quarter::Env("DERVANE_PG_PASSWORD").c_str(), 1);
        database_ = std::make_unique<testsupport::TestDatabase>(GetParam());
        if (database_->ClusterMissing())
            GTEST_SKIP() << database_->Problem();
        ASSERT_TRUE(database_->Ready()) << database_->Problem();
        folder_ = fs::temp_directory_path() /
                  ("dervane-menus-" + std::to_string(getpid()) + "-" + testsupport::EngineName(GetParam()));
        quarter::WriteSettings(folder_, database_->SettingsKeys(), false);
        gDatabase.SetServerMode(0); // a local database's settings leave the mode of an earlier server case alone
        program_ = std::make_unique<quarter::Program>(folder_);
        ASSERT_TRUE(program_->Ok()) << program_->Problem();
        program_->Window().show();
        for (const char* sql :
             {"insert into Units (ID, FuelType, ActiveUnit) values ('T1', 'Diesel', 'Y')",
              "insert into Trips (Number, UnitID, StartDate, EndDate) values ('1', 'T1', '2024-04-05 08:00:00', "
              "'2024-04-06 18:00:00')",
              "insert into Trips (Number, UnitID, StartDate, EndDate) values ('2', 'T1', '2024-04-07 08:00:00', "
              "'2024-04-08 18:00:00')"}) {
            DB_Query q;
            q.SetStatement(sql);
            ASSERT_TRUE(q.RunStatement()) << sql;
        }
        gDatabase.CommitWork();
        // Edit > Trip Sheets: the last trip.
        ASSERT_TRUE(program_->ChooseMenu("&Edit", "&Trip Sheets..."));
        ASSERT_FALSE(Client().TripSheetChildren().empty());
        sheet_ = Client().TripSheetChildren().front();
        ASSERT_EQ(Header().GetTripNumber(), "2");
    }
    void TearDown() override {
        program_.reset();
        std::error_code ec;
        fs::remove_all(folder_, ec);
    }

    MainWinMDIClient& Client() { return program_->Client(); }
    DV_TripSheetID& Header() { return *sheet_->GetTripSheetLayout()->GetHeaderPane(); }

    // The entries of every menu of the menu bar that are on, as the clerk opens the menus now.
    std::vector<std::string> EntriesOn() {
        std::vector<std::string> on;
        std::function<void(QMenu&)> walk = [&](QMenu& menu) {
            emit menu.aboutToShow();
            for (QAction* action : menu.actions()) {
                if (action->menu())
                    walk(*action->menu());
                else if (!action->isSeparator() && action->isEnabled())
                    on.push_back(action->text().section('\t', 0, 0).toStdString());
            }
        };
        for (QAction* top : program_->Window().menuBar()->actions())
            if (top->menu())
                walk(*top->menu());
        return on;
    }

    // The tool-bar buttons that are on, once the bars have followed their commands (they do while the program
    // is idle).
    static std::vector<int> ButtonsOn(QToolBar& bar) {
        QElapsedTimer idle;
        idle.start();
        while (idle.elapsed() < 400)
            QApplication::processEvents();
        std::vector<int> on;
        for (QAction* action : bar.actions())
            if (!action->isSeparator() && action->isEnabled())
                on.push_back(action->data().toInt());
        return on;
    }

    std::unique_ptr<testsupport::TestDatabase> database_;
    fs::path folder_;
    std::unique_ptr<quarter::Program> program_;
    MainWinMDIChild* sheet_ = nullptr;
};

// Alt+P (Previous Trip) and Alt+E (Delete Trip) typed into the trip sheet's Trip IDs box belong to the box: the
// sheet behind it neither moves to another trip nor asks to delete its trip.
TEST_P(MenuCommandsTest, TheTripSheetsKeysStayOutOfABoxOpenedOverIt) {
    platform::ScriptedModals modals;
    bool asked = false;
    modals.OnDialog([&](QDialog& box) {
        asked = true;
        QWidget* focus = QApplication::focusWidget() ? QApplication::focusWidget() : &box;
        ASSERT_EQ(focus->window(), &box);
        QTest::keyClick(focus, Qt::Key_P, Qt::AltModifier);
        QTest::keyClick(focus, Qt::Key_E, Qt::AltModifier);
        QApplication::processEvents();
    });
    program_->boxes.Clear();
    ASSERT_TRUE(program_->ChooseMenu("&Trip", "Trip ID&s"));
    ASSERT_TRUE(asked);
    EXPECT_EQ(Header().GetTripNumber(), "2");
    EXPECT_EQ(program_->BoxTexts(), "");

    // With the box gone the sheet has its keys again.
    program_->Window().activateWindow();
    Header().View()->setFocus();
    QApplication::processEvents();
    QTest::keyClick(Header().View(), Qt::Key_P, Qt::AltModifier);
    EXPECT_EQ(Header().GetTripNumber(), "1");
}

// While a cell of the stops window is being edited no command of the program runs but Print Setup: every menu entry
// is off (Generate > Tax Forms... too), the main tool bar's buttons and the stops window's Close are off, and its
// Alt+O does not close it. Once the edit ends they are on again.
TEST_P(MenuCommandsTest, WhileAStopCellIsEditedOnlyPrintSetupIsOn) {
    ASSERT_TRUE(program_->ChooseMenu("&Trip", "&Fuel Stops"));
    auto* stops = dynamic_cast<TripSheetMDIChild*>(Client().Area()->activeSubWindow());
    ASSERT_NE(stops, nullptr);
    QPointer<TripSheetMDIChild> window(stops);
    auto* pane = dynamic_cast<DV_StopSheet*>(stops->ClientWindow());
    ASSERT_NE(pane, nullptr);
    const std::vector<int> idle = ButtonsOn(*stops->ToolBar());
    EXPECT_NE(std::find(idle.begin(), idle.end(), 5020), idle.end());

    pane->GetBook()->SetActiveCell(pane->GetHeaderRow() + 1, pane->GetColumn(DV_StopSheet::kVolume));
    const QString typed = "1";
    ASSERT_TRUE(pane->View()->StartEdit(&typed));
    EXPECT_EQ(EntriesOn(), std::vector<std::string>{"Print Se&tup"});
    EXPECT_EQ(ButtonsOn(*program_->Window().ToolBar()), std::vector<int>{});
    const std::vector<int> editing = ButtonsOn(*stops->ToolBar());
    EXPECT_EQ(std::find(editing.begin(), editing.end(), 5020), editing.end());
    QWidget* editor = QApplication::focusWidget();
    ASSERT_NE(editor, nullptr);
    QTest::keyClick(editor, Qt::Key_O, Qt::AltModifier);
    QApplication::processEvents();
    ASSERT_FALSE(window.isNull());
    EXPECT_TRUE(pane->View()->IsEditing());

    pane->View()->CancelEdit();
    EXPECT_EQ(ButtonsOn(*stops->ToolBar()), idle);
    const std::vector<std::string> on = EntriesOn();
    EXPECT_NE(std::find(on.begin(), on.end(), "&Tax Forms..."), on.end());
    pane->View()->setFocus();
    QTest::keyClick(pane->View(), Qt::Key_O, Qt::AltModifier);
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(window.isNull());
}

// The trip list's Sort button is on only while the rows do not follow the sort cells: off for the new list, which
// comes sorted, on after a sort cell changed, off again once sorted.
TEST_P(MenuCommandsTest, TheTripListsSortButtonIsOnOnlyWhileTheListIsNotSorted) {
    platform::ScriptedModals modals;
    modals.OnDialog([](QDialog& options) { dynamic_cast<platform::Dialog&>(options).Dispatch(platform::IDOK); });
    ASSERT_TRUE(program_->ChooseMenu("&Trip", "&Trip Details"));
    MainWinMDIChild* listChild = nullptr;
    for (MainWinMDIChild* child : Client().Children())
        if (child->GetTripList())
            listChild = child;
    ASSERT_NE(listChild, nullptr);
    DV_TripList& list = *listChild->GetTripList();
    QToolBar& bar = *listChild->ToolBar();
    ASSERT_TRUE(list.IsSorted());
    EXPECT_EQ(ButtonsOn(bar), (std::vector<int>{5027, 5021, 5031}));

    std::string ref;
    list.GetBook()->GetDefinedName("Sort1", ref);
    ref = ref.substr(ref.rfind('!') + 1);
    list.CycleSortSetting(CellRefRow(ref), CellRefColumn(ref), 2); // Trip ID -> Start date
    ASSERT_FALSE(list.IsSorted());
    EXPECT_EQ(ButtonsOn(bar), (std::vector<int>{5027, 5021, 5028, 5031}));
    // The clerk clicks the button while the keyboard focus is in the trip sheet: it sorts the list.
    program_->Window().activateWindow();
    Header().View()->setFocus();
    QApplication::processEvents();
    for (QAction* action : bar.actions())
        if (action->data().toInt() == 5028)
            QTest::mouseClick(bar.widgetForAction(action), Qt::LeftButton);
    EXPECT_EQ(Header().GetTripNumber(), "2");
    EXPECT_TRUE(list.IsSorted());
    EXPECT_EQ(ButtonsOn(bar), (std::vector<int>{5027, 5021, 5031}));
}

// The dialogs of the Generate, Tools and Help menus worked from the keyboard: Tab goes through their controls as
// laid out, Enter in the control the dialog opens with presses its default button, and Escape either undoes (the
// record dialogs, whose cancel identifier is their Undo) or closes without storing; it never saves.
TEST_P(MenuCommandsTest, EnterPressesTheDefaultButtonAndTabFollowsTheLayout) {
    struct Case {
        const char* menu;
        const char* entry;
        std::vector<int> tabs; // none: not walked
        std::string afterEscape, afterEnter;
    };
    const Case cases[] = {
        {"&Generate", "&Tax Forms...", {1702, 1703, 1712, 1701, 1713, 1, 9}, "open",
         "open; Base data generated for"},
        {"&Generate", "&Reports...", {29000, 1109, 1112, 1114, 1115, 1107, 1, 1100, 9}, "closed",
         "open; then Display of Report Criteria"},
        {"&Tools", "&Import Data...", {810, 811, 802, 813, 803, 101, 1, 9}, "open", "open"}, // Import waits for a file
        {"&Tools", "&Database Maintenance...", {29000, 710, 711, 1, 9, 102}, "open", "closed"},
        {"&Help", "&About TRAKVEL|Dervane...", {}, "closed", "closed"}, // its one button
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entry);
        for (Qt::Key key : {Qt::Key_Escape, Qt::Key_Return}) {
            platform::ScriptedModals modals;
            std::string did, then;
            modals.OnDialog([&](QDialog& dialog) {
                QApplication::setActiveWindow(&dialog);
                QApplication::processEvents();
                QWidget* first = QApplication::focusWidget();
                ASSERT_TRUE(first && dialog.isAncestorOf(first));
                if (key == Qt::Key_Escape && !c.tabs.empty()) {
                    std::vector<int> tabs;
                    for (QWidget* focus = first; focus && tabs.size() < 20;) {
                        tabs.push_back(platform::ControlIdOf(focus));
                        QTest::keyClick(focus, Qt::Key_Tab);
                        focus = QApplication::focusWidget();
                        if (focus == first)
                            break;
                    }
                    EXPECT_EQ(tabs, c.tabs);
                    first->setFocus();
                }
                QTest::keyClick(first, key);
                QApplication::processEvents();
                did = dialog.isVisible() ? "open" : "closed";
                if (auto* state = dialog.findChild<QLabel*>("id1704"); state && key == Qt::Key_Return)
                    did += "; " + state->text().left(23).toStdString(); // the tax forms' base data
                if (dialog.isVisible())
                    dialog.done(platform::IDCANCEL);
            });
            modals.OnDialog([&](QDialog& next) {
                then += "; then " + next.windowTitle().toStdString();
                next.done(platform::IDCANCEL);
            });
            program_->boxes.Clear();
            ASSERT_TRUE(program_->ChooseMenu(c.menu, c.entry));
            EXPECT_EQ(did + then, key == Qt::Key_Escape ? c.afterEscape : c.afterEnter) << "after " << (key == Qt::Key_Escape ? "Escape" : "Enter");
            EXPECT_EQ(program_->BoxTexts(), "");
        }
    }
}

// File > Open of a saved form whose sheet holds a million rows of no height (a damaged or foreign file): the form
// opens in its window, which paints at once as for any form (each paint once took hours).
TEST_P(MenuCommandsTest, ASavedFormOfAMillionRowsOfNoHeightOpensAndPaintsAtOnce) {
    platform::ss::Book book;
    ASSERT_EQ(book.ReadText("dervane-workbook 1\nsheet \"S\"\nsize 1048576 10\ndefaults 2304 0\ncell B2 n 7\n"),
              platform::ss::kSSOk);
    const std::string path = (folder_ / "squeezed.tfm").string();
    std::string error;
    ASSERT_TRUE(SaveWorkbookArchive(book, path, &error)) << error;
    Client().SetFileDialogs(
        [&path](const std::string&, const DV_FileFilters&, std::string& chosen) {
            chosen = path;
            return 1;
        },
        {});
    ASSERT_TRUE(program_->ChooseMenu("&File", "&Open..."));
    MainWinMDIChild* form = Client().FindTaxFormWindow("squeezed.tfm");
    ASSERT_NE(form, nullptr) << program_->BoxTexts();
    EXPECT_FALSE(form->grab().toImage().isNull());
    QApplication::processEvents();
    EXPECT_EQ(program_->BoxTexts(), "");
}

INSTANTIATE_TEST_SUITE_P(Engines, MenuCommandsTest, ::testing::Values(Engine::SQLite, Engine::PostgreSQL),
                         [](const ::testing::TestParamInfo<Engine>& info) {
                             return testsupport::EngineName(info.param);
                         });

} // namespace
