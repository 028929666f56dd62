// Menus and accelerators by resource id: entries route their commands from the focus window outward and take
// their enabled and checked states from the enablers before the menu shows.
#include "platform/window/Application.h"
#include "platform/window/CommandTable.h"
#include "platform/window/MenuResources.h"

#include <QDialog>
#include <QLineEdit>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QStatusBar>
#include <QMenuBar>
#include <QTest>
#include <gtest/gtest.h>

using namespace platform;

namespace {

class Frame : public QWidget, public CommandTarget {};

} // namespace

TEST(MenuResources, EntriesRouteCommandsAndFollowTheirEnablers) {
    Application::Ensure();
    RegisterMenu(15000, {{"&File", 0, "", {{"&Open...", 101, "Ctrl+O"}, {}, {"E&xit", 102}}},
                         {"&Edit", 0, "", {{"&Units...", 201}, {"&Balloon Help", 202}}}});
    EXPECT_FALSE(HasMenu(1));
    Frame frame;
    frame.show();
    QApplication::setActiveWindow(&frame);
    frame.setFocus();
    std::vector<int> ran;
    bool balloons = true;
    frame.Commands().Add(101, [&] { ran.push_back(101); });
    frame.Commands().Add(
        201, [&] { ran.push_back(201); }, [](CommandState& s) { s.enabled = false; });
    frame.Commands().Add(
        202, [&] { balloons = !balloons; }, [&](CommandState& s) { s.checked = balloons; });

    QMenuBar bar;
    ASSERT_TRUE(BuildMenuBar(15000, bar));
    ASSERT_EQ(bar.actions().size(), 2);
    QMenu* file = bar.actions()[0]->menu();
    QMenu* edit = bar.actions()[1]->menu();
    ASSERT_EQ(file->actions().size(), 3);
    EXPECT_TRUE(file->actions()[1]->isSeparator());

    emit file->aboutToShow();
    EXPECT_TRUE(file->actions()[0]->isEnabled());
    EXPECT_FALSE(file->actions()[2]->isEnabled()); // nobody answers Exit
    emit edit->aboutToShow();
    EXPECT_FALSE(edit->actions()[0]->isEnabled());
    EXPECT_TRUE(edit->actions()[1]->isChecked());

    file->actions()[0]->trigger();
    edit->actions()[1]->trigger();
    EXPECT_EQ(ran, std::vector<int>{101});
    EXPECT_FALSE(balloons);

    std::vector<int> hints;
    SetMenuHintHandler([&](int command) { hints.push_back(command); });
    file->actions()[0]->hover();
    SetMenuHintHandler({});
    EXPECT_EQ(hints, std::vector<int>{101});
}

TEST(MenuResources, AcceleratorsRunOnlyEnabledCommands) {
    Application::Ensure();
    RegisterAccelerators(15000, {{"Ctrl+N", 301}, {"F5", 302}});
    Frame frame;
    frame.show();
    QApplication::setActiveWindow(&frame);
    frame.setFocus();
    int newTrips = 0;
    int refreshes = 0;
    frame.Commands().Add(301, [&] { ++newTrips; });
    frame.Commands().Add(
        302, [&] { ++refreshes; }, [](CommandState& s) { s.enabled = false; });
    ASSERT_TRUE(InstallAccelerators(15000, &frame));
    EXPECT_FALSE(InstallAccelerators(4, &frame));
    QTest::keyClick(&frame, Qt::Key_N, Qt::ControlModifier);
    QTest::keyClick(&frame, Qt::Key_F5);
    EXPECT_EQ(newTrips, 1);
    EXPECT_EQ(refreshes, 0);
}

namespace {

class Child : public QWidget, public CommandTarget {};

} // namespace

// A child window's keys act while the focus is inside it, before the frame's menu-bar mnemonics that share them;
// outside it the mnemonics and the frame's own keys are as before.
TEST(MenuResources, AChildWindowsKeysWinOverTheFramesMnemonicsWhileItHasTheFocus) {
    Application::Ensure();
    RegisterMenu(15100, {{"&File", 0, "", {{"&Open...", 111}}}});
    RegisterAccelerators(15101, {{"Alt+F", 121}, {"Alt+X", 122}});
    QMainWindow frame;
    BuildMenuBar(15100, *frame.menuBar());
    auto* area = new QMdiArea;
    frame.setCentralWidget(area);
    auto* child = new Child;
    auto* edit = new QLineEdit(child);
    QMdiSubWindow* sub = area->addSubWindow(child);
    std::vector<int> ran;
    child->Commands().Add(121, [&] { ran.push_back(121); });
    child->Commands().Add(122, [&] { ran.push_back(122); }, [](CommandState& s) { s.enabled = false; });
    ASSERT_TRUE(InstallAccelerators(15101, sub));
    frame.show();
    QApplication::setActiveWindow(&frame);
    edit->setFocus();
    QApplication::processEvents();
    ASSERT_EQ(QApplication::focusWidget(), edit);

    QTest::keyClick(edit, Qt::Key_F, Qt::AltModifier);
    EXPECT_EQ(ran, std::vector<int>{121});
    EXPECT_EQ(edit->text(), ""); // the key went to the command, not into the field
    QTest::keyClick(edit, Qt::Key_X, Qt::AltModifier); // disabled: nothing runs
    EXPECT_EQ(ran, std::vector<int>{121});

    // The focus outside the child: its keys are not its own any more.
    auto* outside = new QLineEdit;
    frame.statusBar()->addWidget(outside);
    outside->setFocus();
    QApplication::processEvents();
    QTest::keyClick(outside, Qt::Key_F, Qt::AltModifier);
    EXPECT_EQ(ran, std::vector<int>{121});
}

// A modal dialog opened over a child window, with a widget of that child as its parent, has the keyboard: the
// child's keys typed in the dialog neither run the child's commands behind it nor take the dialog's own keys.
TEST(MenuResources, AChildWindowsKeysStayOutOfADialogOpenedOverIt) {
    Application::Ensure();
    RegisterAccelerators(15102, {{"Alt+P", 131}});
    QMainWindow frame;
    auto* area = new QMdiArea;
    frame.setCentralWidget(area);
    auto* child = new Child;
    auto* pane = new QLineEdit(child);
    QMdiSubWindow* sub = area->addSubWindow(child);
    int ran = 0;
    child->Commands().Add(131, [&] { ++ran; });
    ASSERT_TRUE(InstallAccelerators(15102, sub));
    frame.show();
    QApplication::setActiveWindow(&frame);
    pane->setFocus();
    QApplication::processEvents();
    QTest::keyClick(pane, Qt::Key_P, Qt::AltModifier);
    ASSERT_EQ(ran, 1);

    QDialog dialog(pane);
    auto* field = new QLineEdit(&dialog);
    dialog.show();
    QApplication::setActiveWindow(&dialog);
    field->setFocus();
    QApplication::processEvents();
    ASSERT_EQ(QApplication::focusWidget(), field);
    QTest::keyClick(field, Qt::Key_P, Qt::AltModifier);
    EXPECT_EQ(ran, 1);
}
