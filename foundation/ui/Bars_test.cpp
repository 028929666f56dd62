// Tool bar, status bar and balloon: the hint's first part in the status bar, the second in the balloon after the
// delay or at once when sliding between buttons, and the balloon hidden on click, on leaving and when switched off.
#include "foundation/ui/BalloonWindow.h"
#include "foundation/ui/QuorvDialog.h"
#include "foundation/ui/TipControlBar.h"
#include "foundation/ui/TipStatusBar.h"
#include "platform/window/Application.h"
#include "platform/window/Notifications.h"

#include <QApplication>
#include <QCursor>
#include <QEnterEvent>
#include <QFontMetrics>
#include <QMainWindow>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

class Bars : public ::testing::Test {
protected:
    void SetUp() override {
        platform::Application::Ensure();
        frame = std::make_unique<QMainWindow>();
        toolBar = new TipControlBar(frame.get());
        statusBar = new TipStatusBar(frame.get());
        frame->addToolBar(toolBar);
        frame->setStatusBar(statusBar);
        save = toolBar->AddButton(101, QIcon(), "Save", "Save the trip\nSave");
        route = toolBar->AddButton(102, QIcon(), "Route", "Run the route\nRun Route");
        plain = toolBar->AddButton(103, QIcon(), "Plain", "No balloon part");
        frame->show();
    }
    QToolButton* Button(QAction* action) { return qobject_cast<QToolButton*>(toolBar->widgetForAction(action)); }
    BalloonWindow* Balloon() { return BalloonWindow::Shared(); }

    std::unique_ptr<QMainWindow> frame;
    TipControlBar* toolBar;
    TipStatusBar* statusBar;
    QAction* save;
    QAction* route;
    QAction* plain;
};

} // namespace

TEST_F(Bars, RestingOnAButtonShowsStatusAtOnceAndTheBalloonAfterTheDelay) {
    QCursor::setPos(200, 100);
    toolBar->EvPointerOn(Button(save));
    EXPECT_EQ(statusBar->HintText(), "Save the trip");
    EXPECT_TRUE(statusBar->HintShown());
    ASSERT_NE(Balloon(), nullptr);
    EXPECT_FALSE(Balloon()->isVisible());
    EXPECT_TRUE(Balloon()->Waiting());
    Balloon()->EvTimer(); // the 400 ms are up
    EXPECT_TRUE(Balloon()->isVisible());
    EXPECT_EQ(Balloon()->Text(), "Save");
    EXPECT_EQ(Balloon()->geometry().topLeft(), QCursor::pos() + QPoint(-2, 22));

    // Sliding straight onto the next button shows its balloon without the delay.
    toolBar->EvPointerOn(Button(route));
    EXPECT_EQ(statusBar->HintText(), "Run the route");
    EXPECT_TRUE(Balloon()->isVisible());
    EXPECT_FALSE(Balloon()->Waiting());
    EXPECT_EQ(Balloon()->Text(), "Run Route");

    // A hint without a newline shows no balloon.
    toolBar->EvPointerOn(Button(plain));
    EXPECT_EQ(statusBar->HintText(), "No balloon part");
    EXPECT_FALSE(Balloon()->isVisible());

    // Leaving the bar hides the balloon and the hint.
    toolBar->EvPointerOn(Button(save));
    toolBar->EvPointerOn(nullptr);
    EXPECT_FALSE(Balloon()->isVisible());
    EXPECT_FALSE(Balloon()->Waiting());
    EXPECT_FALSE(statusBar->HintShown());
}

TEST_F(Bars, ClickAndBalloonHelpOffHideTheBalloonButKeepTheStatusHint) {
    toolBar->EvPointerOn(Button(save));
    Balloon()->EvTimer();
    toolBar->EvPointerClick(Button(save));
    EXPECT_FALSE(Balloon()->isVisible());

    toolBar->EvPointerOn(nullptr);
    toolBar->balloonEnabled = false;
    toolBar->EvPointerOn(Button(route));
    EXPECT_EQ(statusBar->HintText(), "Run the route");
    EXPECT_FALSE(Balloon()->Waiting());
    EXPECT_FALSE(Balloon()->isVisible());

    // A menu hint: first part in the status bar, never a balloon.
    statusBar->SetHintText("Open a trip sheet\nTrip Sheets");
    EXPECT_EQ(statusBar->HintText(), "Open a trip sheet");
    EXPECT_FALSE(Balloon()->Waiting());
}

TEST_F(Bars, RealPointerEnterAndLeaveShowOnlyTheStatusPart) {
    // The button's own hint must not reach the frame's status bar whole, newline and balloon part included.
    QToolButton* button = Button(save);
    QEnterEvent enter(QPointF(2, 2), QPointF(2, 2), QPointF(button->mapToGlobal(QPoint(2, 2))));
    QApplication::sendEvent(button, &enter);
    EXPECT_EQ(statusBar->HintText(), "Save the trip");
    EXPECT_TRUE(Balloon()->Waiting());
    EXPECT_EQ(Balloon()->Text(), "Save");

    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(button, &leave);
    QEvent leaveBar(QEvent::Leave);
    QApplication::sendEvent(toolBar, &leaveBar);
    EXPECT_FALSE(statusBar->HintShown());
    EXPECT_EQ(statusBar->HintText(), "");
    EXPECT_FALSE(Balloon()->Waiting());
}

TEST_F(Bars, HintSourceAndLongHints) {
    toolBar->SetHintSource([](int command) -> std::optional<std::string> {
        if (command == 101) {
            return std::string(200, 'x') + "\nnever";
        }
        return std::nullopt;
    });
    toolBar->EvPointerOn(Button(save));
    EXPECT_EQ(statusBar->HintText(), std::string(127, 'x')); // cut to the hint buffer, newline beyond it
    EXPECT_FALSE(Balloon()->Waiting());
    toolBar->EvPointerOn(Button(route)); // no entry in the source: the button's own hint
    EXPECT_EQ(statusBar->HintText(), "Run the route");
}

TEST_F(Bars, BalloonMeasuresItsLinesAndAnEmptyBalloonPartShowsNone) {
    const QFontMetrics metrics(QApplication::font());
    Balloon()->SetText("Save\nthe trip and its legs");
    EXPECT_EQ(Balloon()->BalloonSize(),
              QSize(std::max(metrics.horizontalAdvance("Save"), metrics.horizontalAdvance("the trip and its legs")) + 5,
                    2 * metrics.height() + 4));
    // Only newlines among the first 150 characters count.
    Balloon()->SetText(std::string(160, 'a') + "\nsecond line");
    EXPECT_EQ(Balloon()->BalloonSize().height(), metrics.height() + 4);
    Balloon()->Hide();

    QAction* statusOnly = toolBar->AddButton(104, QIcon(), "Status", "Status part only\n");
    toolBar->EvPointerOn(Button(statusOnly));
    EXPECT_EQ(statusBar->HintText(), "Status part only");
    EXPECT_FALSE(Balloon()->Waiting());
    EXPECT_FALSE(Balloon()->isVisible());
}

TEST(Balloon, PlacementKeepsTheBalloonOnTheScreen) {
    const QSize screen(1024, 768);
    const QSize size(100, 20);
    EXPECT_EQ(BalloonWindow::Placement(QPoint(300, 300), size, screen), QPoint(298, 322));
    EXPECT_EQ(BalloonWindow::Placement(QPoint(1000, 300), size, screen), QPoint(1024 - 2 - 100, 322));
    EXPECT_EQ(BalloonWindow::Placement(QPoint(1, 300), size, screen), QPoint(2, 322));
    EXPECT_EQ(BalloonWindow::Placement(QPoint(300, 740), size, screen), QPoint(298, 762 - 42));
}

TEST(Balloon, SharedByTheBarsAndGoneWithTheLast) {
    platform::Application::Ensure();
    EXPECT_EQ(BalloonWindow::Shared(), nullptr);
    {
        TipStatusBar status;
        BalloonWindow* first = BalloonWindow::Shared();
        ASSERT_NE(first, nullptr);
        TipControlBar tools;
        EXPECT_EQ(BalloonWindow::Shared(), first);
    }
    EXPECT_EQ(BalloonWindow::Shared(), nullptr);
}

TEST(QuorvDialogHelp, HelpSendsTheRegisteredMessageWithContextAndDialog) {
    platform::Application::Ensure();
    QWidget main;
    platform::Application::SetMainWindow(&main);
    std::vector<std::pair<std::intptr_t, void*>> seen;
    platform::ListenRegistered(&main, "quorvdlg_HelpMSG", [&](std::intptr_t w, void* l) {
        seen.emplace_back(w, l);
        return std::intptr_t{0};
    });
    QuorvDialog dialog(&main, 61010, 4711, true);
    dialog.Create();
    EXPECT_TRUE(dialog.Dispatch(9));
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].first, 4711);
    EXPECT_EQ(seen[0].second, &dialog);
    platform::Application::SetMainWindow(nullptr);
}
