// The status pop-up: its place and size, its text on the second line, and the minimum-time wait that keeps the
// windows painted.
#include "foundation/ui/StatusPopup.h"
#include "platform/window/Application.h"

#include <QFontMetrics>
#include <QFrame>
#include <QLabel>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

class Popup : public ::testing::Test {
protected:
    void SetUp() override { platform::Application::Ensure(); }
    void TearDown() override { StatusPopup::SetClock({}); }
};

} // namespace

TEST_F(Popup, PlacedTwentyPixelsFromThePointUncorrected) {
    StatusPopup popup(-30, -30, "Saving trip...");
    EXPECT_EQ(popup.Window()->geometry(), QRect(-10, -10, 400, 70));
    EXPECT_TRUE(popup.Window()->isVisible());
    EXPECT_EQ(popup.Text(), "\nSaving trip...");
}

TEST_F(Popup, TextStandsOnTheSecondLineAndNoneEmptiesIt) {
    StatusPopup popup(100, 100);
    EXPECT_EQ(popup.Text(), "");
    popup.SetText("Routing\nstop 2 of 5");
    EXPECT_EQ(popup.Text(), "\nRouting\nstop 2 of 5");
    popup.SetText(std::nullopt);
    EXPECT_EQ(popup.Text(), "");
}

TEST_F(Popup, TextIsShownAsItStandsNeverAsMarkup) {
    // A report title or a file name may hold what looks like markup; the pop-up shows it literally.
    const std::string text = "<b>Fleet</b> &lt;West&gt;";
    StatusPopup popup(0, 0, text);
    auto* label = popup.Window()->findChild<QLabel*>();
    ASSERT_NE(label, nullptr);
    const QFontMetrics metrics(label->font());
    EXPECT_GE(label->sizeHint().width(), metrics.horizontalAdvance(QString::fromStdString(text)))
        << "the markup was interpreted, not shown";
}

TEST_F(Popup, WaitSecondsReturnsOnceTheSecondsHavePassedAndKeepsPainting) {
    std::time_t now = 1000;
    int reads = 0;
    StatusPopup::SetClock([&] {
        ++reads;
        return now;
    });
    StatusPopup popup(0, 0, "Trip saved");
    EXPECT_EQ(popup.WaitSeconds(0), 0);

    // The clock moves on only when the window's events are handled during the wait.
    bool handled = false;
    QTimer::singleShot(0, [&] {
        handled = true;
        now += 1;
    });
    EXPECT_EQ(popup.WaitSeconds(1), 1);
    EXPECT_TRUE(handled);

    popup.Start();
    now += 3;
    EXPECT_EQ(popup.WaitSeconds(2), 3); // the seconds that passed, not the seconds asked for
}

TEST_F(Popup, AClockSetBackDuringTheWaitDoesNotHoldTheProgramForTheHourItWentBack) {
    // The machine's clock is put back an hour (a time correction) while "Trip saved" stays up: the wait counts
    // from the clock's new time instead of waiting, deaf to the user, until the clock reaches the old start again.
    int reads = 0;
    StatusPopup::SetClock([&]() -> std::time_t {
        ++reads;
        if (reads == 1) return 36000; // the start
        if (reads > 20) return 36001; // ends a wait that would otherwise last the hour
        return 32400 + (reads - 2);   // an hour earlier, then a second a reading
    });
    StatusPopup popup(0, 0, "Trip saved");
    EXPECT_EQ(popup.WaitSeconds(1), 1);
    EXPECT_EQ(reads, 3) << "the wait went on until the clock came back to its old start";
}
