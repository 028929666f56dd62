// The property sheet with its tab strip: set-up, page switching by keyboard and mouse, Tab crossing between sheet
// and page, mnemonics, OK with validation, the shared keyboard hook and commands of the current page.
#include "foundation/ui/PropdlgKbdProc.h"
#include "foundation/ui/SheetFixture.h"
#include "foundation/ui/TPropertyTab.h"
#include "platform/window/ModalScript.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

using namespace testsheet;

namespace {

class PropertySheet : public ::testing::Test {
protected:
    void SetUp() override { platform::Application::Ensure(); }

    static void Key(int key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        QWidget* focus = QApplication::focusWidget();
        ASSERT_NE(focus, nullptr);
        QTest::keyClick(focus, static_cast<Qt::Key>(key), mods);
    }
};

} // namespace

TEST_F(PropertySheet, SetUpMakesTheFirstPageCurrentAndLaysTheStripOutLeftOfClose) {
    LogSheet sheet(1572, SixCaptions());
    ShowSheet(sheet);
    EXPECT_EQ(sheet.log, (std::vector<std::string>{"changed 0", "active 0"}));
    EXPECT_EQ(sheet.Page(-1), sheet.pages[0]);
    EXPECT_TRUE(sheet.pages[0]->isVisible());
    EXPECT_FALSE(sheet.pages[1]->isVisible());
    TPropertyTab* strip = sheet.TabStrip();
    EXPECT_EQ(strip->Model().RowCount(), 2);
    // Style 0x0400: the strip ends 6 pixels left of the Close button, 8 pixels inside the sheet elsewhere.
    EXPECT_EQ(strip->geometry().left(), 8);
    EXPECT_EQ(strip->geometry().top(), 8);
    EXPECT_EQ(strip->geometry().right() + 1, sheet.Control(1)->geometry().left() - 6);
    EXPECT_EQ(strip->geometry().bottom() + 1, sheet.height() - 8);
    EXPECT_EQ(sheet.pages[0]->geometry(), strip->Model().PageRect());
    EXPECT_EQ(QApplication::focusWidget(), strip);

    // Without 0x0400 the strip ends 6 pixels above the reference control.
    LogSheet above(12, {"&One", "&Two"});
    const QRect area = above.rect().adjusted(8, 8, -8, -8);
    const QRect cut = above.GetTabStripRect(area);
    EXPECT_EQ(cut.bottom() + 1, above.Control(1)->geometry().top() - 6);
    EXPECT_EQ(cut.right(), area.right());
    above.SetReferenceControl(4242); // no such control: the whole area
    EXPECT_EQ(above.GetTabStripRect(area), area);
}

TEST_F(PropertySheet, CtrlPageKeysSwitchPagesFromAnywhereWithWrapAround) {
    LogSheet sheet(1572, SixCaptions());
    ShowSheet(sheet);
    sheet.pages[0]->Control(101)->setFocus();
    Key(Qt::Key_PageDown, Qt::ControlModifier);
    EXPECT_EQ(sheet.Page(-1), sheet.pages[1]);
    EXPECT_FALSE(sheet.pages[0]->isVisible());
    sheet.SelectPage(5);
    sheet.pages[5]->Control(201)->setFocus(); // the combo box of the last page
    Key(Qt::Key_PageDown, Qt::ControlModifier);
    EXPECT_EQ(sheet.Page(-1), sheet.pages[0]);
    sheet.Control(9)->setFocus(); // the sheet's own Help button
    Key(Qt::Key_PageUp, Qt::ControlModifier);
    EXPECT_EQ(sheet.Page(-1), sheet.pages[5]);
    EXPECT_EQ(sheet.log.back(), "active 5");

    LogSheet single(12, {"&Only"});
    ShowSheet(single);
    Key(Qt::Key_PageDown, Qt::ControlModifier);
    EXPECT_EQ(single.Page(-1), single.pages[0]);
}

TEST_F(PropertySheet, StripKeysStepAndIgnoreCtrl) {
    LogSheet sheet(1028, SixCaptions());
    ShowSheet(sheet);
    ASSERT_EQ(QApplication::focusWidget(), sheet.TabStrip());
    struct Step {
        int key;
        Qt::KeyboardModifiers mods;
        int page;
    };
    const Step steps[] = {{Qt::Key_Right, Qt::NoModifier, 1},    {Qt::Key_Down, Qt::NoModifier, 2},
                          {Qt::Key_PageDown, Qt::NoModifier, 3}, {Qt::Key_Left, Qt::NoModifier, 2},
                          {Qt::Key_Up, Qt::NoModifier, 1},       {Qt::Key_PageUp, Qt::NoModifier, 0},
                          {Qt::Key_Left, Qt::NoModifier, 5},     {Qt::Key_Right, Qt::ControlModifier, 5},
                          {Qt::Key_Right, Qt::NoModifier, 0}};
    for (const Step& s : steps) {
        Key(s.key, s.mods);
        EXPECT_EQ(sheet.TabStrip()->Current(), s.page) << s.key;
    }
}

TEST_F(PropertySheet, TabCrossesBetweenSheetAndPageAtTheEdgesOnly) {
    LogSheet sheet(1572, SixCaptions());
    ShowSheet(sheet);
    auto* unit = qobject_cast<QLineEdit*>(sheet.pages[0]->Control(101));
    auto* description = qobject_cast<QLineEdit*>(sheet.pages[0]->Control(102));
    unit->setText("T100");
    std::vector<QWidget*> sheetStops = TabStopControls(&sheet);
    ASSERT_FALSE(sheetStops.empty());
    EXPECT_EQ(sheetStops.front(), sheet.Control(1));

    sheetStops.back()->setFocus();
    Key(Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), unit);
    EXPECT_EQ(unit->selectedText(), "T100");

    Key(Qt::Key_Tab); // in the middle of the page: within the page
    EXPECT_EQ(QApplication::focusWidget(), description);

    unit->setFocus();
    Key(Qt::Key_Tab, Qt::ShiftModifier);
    EXPECT_EQ(QApplication::focusWidget(), sheetStops.back());

    sheet.pages[0]->Control(103)->setFocus(); // the page's last control
    Key(Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), sheetStops.front());

    Key(Qt::Key_Tab, Qt::ShiftModifier); // from the sheet's first control back to the page's last
    EXPECT_EQ(QApplication::focusWidget(), sheet.pages[0]->Control(103));
}

// Enter on a page's button that has the focus presses that button; on a page's edit it presses the sheet's
// default button.
TEST_F(PropertySheet, EnterOnAPageButtonPressesItAndOnAnEditTheSheetsDefault) {
    LogSheet sheet(1572, SixCaptions());
    auto* close = qobject_cast<QPushButton*>(sheet.Control(1));
    ASSERT_NE(close, nullptr);
    close->setDefault(true);
    auto* button = new QPushButton("&Validate", sheet.pages[0]);
    button->setAutoDefault(false); // as every button of a layout is
    int pressed = 0;
    QObject::connect(button, &QPushButton::clicked, [&pressed] { ++pressed; });
    ShowSheet(sheet);
    button->setFocus();
    Key(Qt::Key_Return);
    EXPECT_EQ(pressed, 1);
    EXPECT_TRUE(sheet.isVisible());

    sheet.pages[0]->Control(101)->setFocus();
    Key(Qt::Key_Return);
    EXPECT_EQ(pressed, 1);
    EXPECT_FALSE(sheet.isVisible()); // Close ended the sheet
}

TEST_F(PropertySheet, AltMnemonicSelectsTheTabBeforeAnyLabelOfThePage) {
    LogSheet sheet(1572, SixCaptions());
    ShowSheet(sheet);
    sheet.pages[0]->Control(101)->setFocus();
    Key(Qt::Key_L, Qt::AltModifier);
    EXPECT_EQ(sheet.Page(-1), sheet.pages[3]);
    // Back row moved to the front: "F&leet History" now stands next to the page area.
    const TabStripModel& model = sheet.TabStrip()->Model();
    EXPECT_EQ(model.RowAtPosition(0), model.RowOf(3));

    sheet.SelectPage(0);
    sheet.pages[0]->Control(101)->setFocus();
    Key(Qt::Key_N, Qt::AltModifier); // "&Notes" and the page's "U&nit ID:": the tab wins
    EXPECT_EQ(sheet.Page(-1), sheet.pages[5]);

    sheet.SelectPage(0);
    sheet.pages[0]->Control(101)->setFocus();
    Key(Qt::Key_D, Qt::AltModifier); // only the label "&Description:" has it
    EXPECT_EQ(sheet.Page(-1), sheet.pages[0]);
    EXPECT_EQ(QApplication::focusWidget(), sheet.pages[0]->Control(102));
}

TEST_F(PropertySheet, ClickOnABackRowTabBringsItsRowToTheFront) {
    LogSheet sheet(1572, SixCaptions());
    ShowSheet(sheet);
    TPropertyTab* strip = sheet.TabStrip();
    const int back = strip->Model().Row(strip->Model().RowAtPosition(1)).first;
    QTest::mouseClick(strip, Qt::LeftButton, Qt::NoModifier, strip->Model().TabRect(back)->center());
    EXPECT_EQ(strip->Current(), back);
    EXPECT_EQ(strip->Model().RowAtPosition(0), strip->Model().RowOf(back));
}

TEST_F(PropertySheet, OkValidatesEveryPageFirstThenTakesTheirData) {
    LogSheet sheet(1572, SixCaptions());
    ShowSheet(sheet);
    sheet.SelectPage(2);
    sheet.SelectPage(0);
    sheet.pages[3]->valid = false;
    sheet.Dispatch(platform::IDOK);
    EXPECT_TRUE(sheet.isVisible());
    EXPECT_EQ(sheet.Page(-1), sheet.pages[3]);
    for (LogPage* page : sheet.pages) {
        EXPECT_EQ(page->kills, 0);
    }
    sheet.pages[3]->valid = true;
    platform::ScriptedModals script;
    script.OnDialog([](QDialog& d) { static_cast<TPropertyDialog&>(d).Dispatch(platform::IDOK); });
    EXPECT_EQ(sheet.Execute(), platform::IDOK);
    for (LogPage* page : sheet.pages) {
        EXPECT_EQ(page->kills, 1); // every page window exists from set-up on
    }
}

TEST_F(PropertySheet, OkStopsAtThePageThatRefusesItsDataAndTheRestAreNotAsked) {
    LogSheet sheet(1572, SixCaptions());
    ShowSheet(sheet);
    sheet.pages[2]->givesData = false;
    sheet.Dispatch(platform::IDOK);
    EXPECT_TRUE(sheet.isVisible());
    EXPECT_EQ(sheet.Page(-1), sheet.pages[0]); // no page switch
    const std::vector<int> kills = {1, 1, 1, 0, 0, 0};
    for (std::size_t i = 0; i < kills.size(); ++i) {
        EXPECT_EQ(sheet.pages[i]->kills, kills[i]) << i;
    }
}

TEST_F(PropertySheet, ForEachPageAndASheetsOwnCloseValue) {
    LogSheet sheet(12, {"&One", "&Two", "T&hree"});
    std::vector<int> seen;
    int offset = 100;
    const int last = sheet.ForEachPage(
        [&](TQuorvPropertyPage& page, void* argument) {
            seen.push_back(page.Index());
            return page.Index() + *static_cast<int*>(argument);
        },
        &offset);
    EXPECT_EQ(seen, (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(last, 102); // the last call's result
    LogSheet empty(12, {});
    EXPECT_EQ(empty.ForEachPage([](TQuorvPropertyPage&, void*) { return 5; }, nullptr), 0);

    platform::ScriptedModals script;
    script.OnDialog([](QDialog& d) { static_cast<TPropertyDialog&>(d).CloseDialog(7); });
    EXPECT_EQ(sheet.Execute(), 7);
    for (LogPage* page : sheet.pages) {
        EXPECT_EQ(page->kills, 0); // only OK takes the pages' data
    }
}

TEST_F(PropertySheet, CancelTakesNoDataAndPageButtonsReachTheSheet) {
    LogSheet sheet(12, {"&One", "&Two"});
    int pageCommand = 0;
    sheet.pages[0]->Commands().Add(500, [&] { ++pageCommand; });
    platform::ScriptedModals script;
    script.OnDialog([&](QDialog&) {
        sheet.Dispatch(500); // a command of the sheet goes to the current page first
        sheet.pages[0]->Dispatch(platform::IDCANCEL);
    });
    EXPECT_EQ(sheet.Execute(), platform::IDCANCEL);
    EXPECT_EQ(pageCommand, 1);
    EXPECT_EQ(sheet.pages[0]->kills, 0);
}

TEST_F(PropertySheet, NestedSheetsShareOneHookThatGoesWithTheLast) {
    EXPECT_FALSE(TPropertyDialog::HookInstalled());
    auto outer = std::make_unique<LogSheet>(12, std::vector<std::string>{"&A"});
    outer->Create();
    EXPECT_TRUE(TPropertyDialog::HookInstalled());
    auto inner = std::make_unique<LogSheet>(12, std::vector<std::string>{"&B"}, outer->pages[0]);
    inner->Create();
    EXPECT_EQ(TPropertyDialog::RegisteredStrips(), 2);
    inner->CloseWindow(platform::IDOK);
    inner.reset();
    EXPECT_TRUE(TPropertyDialog::HookInstalled());
    outer.reset();
    EXPECT_FALSE(TPropertyDialog::HookInstalled());
    EXPECT_EQ(TPropertyDialog::RegisteredStrips(), 0);

    LogSheet empty(12, {});
    empty.Create();
    EXPECT_EQ(empty.TabStrip(), nullptr); // a sheet without pages shows its template alone
    EXPECT_FALSE(TPropertyDialog::HookInstalled());
}

TEST_F(PropertySheet, ResizeLaysTheStripOutAgainOnlyWithItsStyleBit) {
    for (unsigned style : {1572u, 1036u}) {
        LogSheet sheet(style, SixCaptions());
        ShowSheet(sheet);
        const QRect before = sheet.TabStrip()->geometry();
        sheet.resize(sheet.width() + 40, sheet.height() + 30);
        QApplication::processEvents();
        const QRect after = sheet.TabStrip()->geometry();
        const bool relaid = after != before;
        EXPECT_EQ(relaid, (style & 0x0200) != 0) << style;
        if (relaid) {
            EXPECT_EQ(after.right() + 1, sheet.Control(1)->geometry().left() - 6) << style;
            EXPECT_EQ(after.bottom() + 1, sheet.height() - 8) << style;
            EXPECT_EQ(sheet.pages[0]->geometry(), sheet.TabStrip()->Model().PageRect()) << style;
        }
    }
}

TEST_F(PropertySheet, KeyboardSelectionScrollsASingleRowAndUpdatesItsArrows) {
    LogSheet sheet(1028, SixCaptions());
    ShowSheet(sheet);
    TPropertyTab* strip = sheet.TabStrip();
    const TabStripModel& model = strip->Model();
    ASSERT_TRUE(model.CanScrollRight()); // six tabs wider than the strip
    ASSERT_FALSE(model.CanScrollLeft());

    Key(Qt::Key_Left); // wraps to the last page, out of view to the right
    EXPECT_EQ(strip->Current(), 5);
    EXPECT_GT(model.FirstVisible(), 0);
    const auto last = model.TabRect(5);
    ASSERT_TRUE(last.has_value());
    EXPECT_LT(last->left() + last->width(), model.RightLimit()); // ends before the arrows
    EXPECT_TRUE(model.CanScrollLeft());
    EXPECT_FALSE(model.CanScrollRight());
    EXPECT_TRUE(sheet.pages[5]->isVisible());

    Key(Qt::Key_Right); // back to the first page, which scrolls the row back
    EXPECT_EQ(strip->Current(), 0);
    EXPECT_EQ(model.FirstVisible(), 0);
    EXPECT_FALSE(model.CanScrollLeft());
    EXPECT_TRUE(model.CanScrollRight());
}
