// The status bar's mode indicators: only the ones asked for, in their order at the right; lock keys and Insert turn
// them on and off (greyed while off); activation reads the locks again; bars without indicators ignore the keys.
#include "foundation/ui/TipStatusBar.h"
#include "platform/window/Application.h"
#include "platform/window/KeyboardLocks.h"
#include "platform/window/WindowGrab.h"

#include <QApplication>
#include <QDir>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QTest>
#include <algorithm>
#include <cstdlib>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

using platform::KeyboardLocks;
using platform::LockKey;

namespace {

constexpr int kAllModes =
    TipStatusBar::kCapsLock | TipStatusBar::kNumLock | TipStatusBar::kScrollLock | TipStatusBar::kOvertype;
constexpr int kEachMode[] = {TipStatusBar::kCapsLock, TipStatusBar::kNumLock, TipStatusBar::kScrollLock,
                             TipStatusBar::kOvertype};

// A main window with an edit in focus and a status bar with the given indicators, lock keys all off.
class ModeBar : public ::testing::Test {
protected:
    void SetUp() override {
        for (LockKey key : {LockKey::kCapsLock, LockKey::kNumLock, LockKey::kScrollLock}) {
            KeyboardLocks::SetTracked(key, false);
        }
        // Where the server says what is on, the tests say it through the query, as the key presses went.
        if (KeyboardLocks::FromServer()) {
            KeyboardLocks::SetQuery([](LockKey key) { return KeyboardLocks::Tracked(key); });
        }
    }
    void TearDown() override { KeyboardLocks::SetQuery({}); }

    TipStatusBar* Make(int modes) {
        frame = std::make_unique<QMainWindow>();
        auto* edit = new QLineEdit(frame.get());
        frame->setCentralWidget(edit);
        auto* bar = new TipStatusBar(frame.get(), modes);
        frame->setStatusBar(bar);
        frame->resize(500, 120);
        frame->show();
        edit->setFocus();
        return bar;
    }
    // A key pressed and released on the keyboard: the main window gets it and passes it to the edit.
    void Click(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QTest::keyClick(frame->windowHandle(), key, modifiers);
    }
    void HeldDown(Qt::Key key) {
        QKeyEvent repeat(QEvent::KeyPress, key, Qt::NoModifier, QString(), true);
        QApplication::sendEvent(frame->windowHandle(), &repeat);
    }
    // The texts of the bar's indicator labels from left to right.
    std::vector<std::string> Shown(TipStatusBar* bar) {
        std::vector<QLabel*> labels;
        for (QLabel* label : bar->findChildren<QLabel*>()) {
            if (label->isVisible() && !label->text().isEmpty()) {
                labels.push_back(label);
            }
        }
        std::sort(labels.begin(), labels.end(), [](QLabel* a, QLabel* b) { return a->x() < b->x(); });
        std::vector<std::string> texts;
        for (QLabel* label : labels) {
            texts.push_back(label->text().toStdString());
        }
        return texts;
    }
    std::vector<int> ModesOn(TipStatusBar* bar) {
        std::vector<int> on;
        for (int mode : kEachMode) {
            if (bar->ModeOn(mode)) {
                on.push_back(mode);
            }
        }
        return on;
    }

    QApplication& application = platform::Application::Ensure();
    std::unique_ptr<QMainWindow> frame;
};

} // namespace

TEST_F(ModeBar, ShowsTheIndicatorsAskedForInTheirOrderAtTheRight) {
    struct Case {
        int modes;
        std::vector<std::string> shown;
    };
    const std::vector<Case> cases{
        {TipStatusBar::kNoModes, {}},
        {kAllModes, {"CAPS", "NUM", "SCRL", "OVR"}},
        {TipStatusBar::kOvertype | TipStatusBar::kNumLock, {"NUM", "OVR"}},
        {TipStatusBar::kScrollLock | TipStatusBar::kCapsLock, {"CAPS", "SCRL"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.modes);
        TipStatusBar* bar = Make(c.modes);
        EXPECT_EQ(bar->Modes(), c.modes);
        EXPECT_EQ(Shown(bar), c.shown);
        for (int mode : kEachMode) {
            QLabel* label = bar->ModeLabel(mode);
            EXPECT_EQ(label != nullptr, (c.modes & mode) != 0);
            if (label) {
                EXPECT_FALSE(label->isEnabled()); // every mode starts off: greyed
                EXPECT_GT(label->x(), bar->width() / 2);
                EXPECT_EQ(label->frameShadow(), QFrame::Sunken);
            }
        }
        EXPECT_EQ(ModesOn(bar), std::vector<int>{});
        EXPECT_EQ(bar->font().pointSize(), 10);
        EXPECT_EQ(bar->font().weight(), QFont::Normal);
    }
}

TEST_F(ModeBar, EachLockKeyTurnsItsOwnIndicatorOnAndOff) {
    TipStatusBar* bar = Make(kAllModes);
    const std::vector<std::pair<Qt::Key, int>> cases{{Qt::Key_CapsLock, TipStatusBar::kCapsLock},
                                                     {Qt::Key_NumLock, TipStatusBar::kNumLock},
                                                     {Qt::Key_ScrollLock, TipStatusBar::kScrollLock}};
    for (const auto& [key, mode] : cases) {
        SCOPED_TRACE(mode);
        Click(key);
        EXPECT_EQ(ModesOn(bar), std::vector<int>{mode});
        EXPECT_TRUE(bar->ModeLabel(mode)->isEnabled());
        HeldDown(key);
        Click(Qt::Key_A);
        EXPECT_EQ(ModesOn(bar), std::vector<int>{mode});
        Click(key);
        EXPECT_EQ(ModesOn(bar), std::vector<int>{});
        EXPECT_FALSE(bar->ModeLabel(mode)->isEnabled());
    }
    Click(Qt::Key_CapsLock);
    Click(Qt::Key_ScrollLock);
    EXPECT_EQ(ModesOn(bar), (std::vector<int>{TipStatusBar::kCapsLock, TipStatusBar::kScrollLock}));
}

TEST_F(ModeBar, InsertAloneTurnsOvertypeOver) {
    TipStatusBar* bar = Make(kAllModes);
    EXPECT_FALSE(bar->Overtype()); // insert mode at first
    Click(Qt::Key_Insert);
    EXPECT_TRUE(bar->Overtype());
    EXPECT_EQ(ModesOn(bar), std::vector<int>{TipStatusBar::kOvertype});
    // Paste (Shift+Insert), copy (Ctrl+Insert) and the repeats of a held key leave it alone.
    Click(Qt::Key_Insert, Qt::ShiftModifier);
    Click(Qt::Key_Insert, Qt::ControlModifier);
    HeldDown(Qt::Key_Insert);
    EXPECT_TRUE(bar->Overtype());
    Click(Qt::Key_Insert, Qt::KeypadModifier); // Insert on the keypad with Num Lock off
    EXPECT_FALSE(bar->Overtype());
    EXPECT_FALSE(bar->ModeLabel(TipStatusBar::kOvertype)->isEnabled());
}

TEST_F(ModeBar, ABarWithoutIndicatorsShowsNoneAndKeepsNoOvertype) {
    TipStatusBar* bar = Make(TipStatusBar::kNoModes);
    Click(Qt::Key_Insert);
    Click(Qt::Key_CapsLock);
    EXPECT_FALSE(bar->Overtype());
    EXPECT_EQ(ModesOn(bar), std::vector<int>{});
    EXPECT_TRUE(Shown(bar).empty());
    // The lock key is still tracked for the bars that show it.
    EXPECT_TRUE(KeyboardLocks::Tracked(LockKey::kCapsLock));
    auto second = std::make_unique<TipStatusBar>(nullptr, TipStatusBar::kCapsLock | TipStatusBar::kOvertype);
    EXPECT_TRUE(second->ModeOn(TipStatusBar::kCapsLock));
    EXPECT_FALSE(second->Overtype());
}

TEST_F(ModeBar, ActivationReadsTheLocksChangedWhileAway) {
    TipStatusBar* bar = Make(kAllModes);
    bool numOn = false;
    KeyboardLocks::SetQuery([&numOn](LockKey key) { return key == LockKey::kNumLock && numOn; });
    numOn = true; // turned on in another program
    EXPECT_FALSE(bar->ModeOn(TipStatusBar::kNumLock));
    QApplicationStateChangeEvent active(Qt::ApplicationActive);
    QApplication::sendEvent(qApp, &active);
    EXPECT_EQ(ModesOn(bar), std::vector<int>{TipStatusBar::kNumLock});
}

TEST_F(ModeBar, BarsGoneStopListeningAndTwoBarsSeeOnePress) {
    TipStatusBar* bar = Make(kAllModes);
    auto other = std::make_unique<TipStatusBar>(nullptr, TipStatusBar::kCapsLock);
    other.reset(); // a key after this must not reach the destroyed bar
    auto second = std::make_unique<TipStatusBar>(nullptr, TipStatusBar::kCapsLock);
    Click(Qt::Key_CapsLock);
    EXPECT_TRUE(bar->ModeOn(TipStatusBar::kCapsLock));
    EXPECT_TRUE(second->ModeOn(TipStatusBar::kCapsLock));
}

TEST_F(ModeBar, Picture) {
    TipStatusBar* bar = Make(kAllModes);
    Click(Qt::Key_NumLock);
    bar->showMessage("Ready");
    const char* dir = std::getenv("DERVANE_GRAB_DIR");
    const std::string path = dir ? dir : QDir::tempPath().toStdString() + "/dervane-grabs";
    QDir().mkpath(QString::fromStdString(path));
    EXPECT_TRUE(platform::GrabPng(frame.get(), path + "/status-bar-modes.png"));
}
