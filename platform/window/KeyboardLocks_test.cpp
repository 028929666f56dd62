// The lock keys: the tracked state turned over once per press that reaches a window, listeners told after the state
// has changed and forgotten with their owner, and the query that replaces where the state is read from.
#include "platform/window/Application.h"
#include "platform/window/KeyboardLocks.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>
#include <QWindow>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

using platform::KeyboardLocks;
using platform::LockKey;

namespace {

constexpr LockKey kAllLocks[] = {LockKey::kCapsLock, LockKey::kNumLock, LockKey::kScrollLock};

// A shown window with an edit that has the focus, as a key from the keyboard finds it.
class LockKeys : public ::testing::Test {
protected:
    void SetUp() override {
        for (LockKey key : kAllLocks) {
            KeyboardLocks::SetTracked(key, false);
        }
        auto* box = new QVBoxLayout(&window);
        edit = new QLineEdit(&window);
        box->addWidget(edit);
        window.show();
        edit->setFocus();
    }
    void TearDown() override { KeyboardLocks::SetQuery({}); }

    // A press (or an auto-repeated press) and a release through the window, as the windowing system delivers it.
    void Press(Qt::Key key, bool autoRepeat = false) {
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, QString(), autoRepeat);
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, QString(), autoRepeat);
        QApplication::sendEvent(window.windowHandle(), &press);
        QApplication::sendEvent(window.windowHandle(), &release);
    }

    QApplication& application = platform::Application::Ensure();
    QWidget window;
    QLineEdit* edit = nullptr;
};

} // namespace

TEST_F(LockKeys, EachPressTurnsItsOwnLockOverOnce) {
    if (KeyboardLocks::FromServer()) {
        GTEST_SKIP() << "the lock state comes from the X server here";
    }
    const std::vector<std::pair<Qt::Key, LockKey>> cases{
        {Qt::Key_CapsLock, LockKey::kCapsLock}, {Qt::Key_NumLock, LockKey::kNumLock},
        {Qt::Key_ScrollLock, LockKey::kScrollLock}};
    for (const auto& [qtKey, lock] : cases) {
        SCOPED_TRACE(static_cast<int>(lock));
        // The window passes the key on to the edit: still one press.
        QTest::keyClick(window.windowHandle(), qtKey);
        for (LockKey other : kAllLocks) {
            EXPECT_EQ(KeyboardLocks::Tracked(other), other == lock);
            EXPECT_EQ(KeyboardLocks::IsOn(other), other == lock);
        }
        Press(qtKey, true); // held down: the repeats change nothing
        EXPECT_TRUE(KeyboardLocks::IsOn(lock));
        Press(Qt::Key_A);
        EXPECT_TRUE(KeyboardLocks::IsOn(lock));
        Press(qtKey);
        EXPECT_FALSE(KeyboardLocks::IsOn(lock));
    }
}

TEST_F(LockKeys, KeysSentStraightToAWidgetAreNotPresses) {
    // The edit passes the key it ignores on to its parent: still not a press, let alone two.
    for (QWidget* widget : {static_cast<QWidget*>(edit), &window}) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_CapsLock, Qt::NoModifier);
        QApplication::sendEvent(widget, &press);
        EXPECT_FALSE(KeyboardLocks::Tracked(LockKey::kCapsLock));
    }
}

TEST_F(LockKeys, ListenersHearEachKeyAfterTheStateTookItAndActivation) {
    struct Heard {
        QEvent::Type type;
        int key;
        bool capsTracked;
    };
    std::vector<Heard> heard;
    auto owner = std::make_unique<QObject>();
    KeyboardLocks::Listen(owner.get(), [&](const QKeyEvent* key) {
        heard.push_back({key ? key->type() : QEvent::None, key ? key->key() : 0,
                         KeyboardLocks::Tracked(LockKey::kCapsLock)});
    });
    Press(Qt::Key_CapsLock);
    QApplicationStateChangeEvent active(Qt::ApplicationActive);
    QApplication::sendEvent(qApp, &active);
    QApplicationStateChangeEvent inactive(Qt::ApplicationInactive);
    QApplication::sendEvent(qApp, &inactive);
    ASSERT_EQ(heard.size(), 3u);
    EXPECT_EQ(heard[0].type, QEvent::KeyPress);
    EXPECT_EQ(heard[0].key, Qt::Key_CapsLock);
    EXPECT_TRUE(heard[0].capsTracked);
    EXPECT_EQ(heard[1].type, QEvent::KeyRelease);
    EXPECT_EQ(heard[2].type, QEvent::None); // the program became active

    // Forgotten explicitly, and with its owner: no more calls (and no call into a destroyed owner).
    KeyboardLocks::Forget(owner.get());
    Press(Qt::Key_A);
    EXPECT_EQ(heard.size(), 3u);
    KeyboardLocks::Listen(owner.get(), [&](const QKeyEvent*) { heard.push_back({}); });
    owner.reset();
    Press(Qt::Key_A);
    EXPECT_EQ(heard.size(), 3u);
}

TEST_F(LockKeys, AListenerMayForgetAnotherWhileBeingCalled) {
    auto first = std::make_unique<QObject>();
    auto second = std::make_unique<QObject>();
    int secondCalls = 0;
    KeyboardLocks::Listen(first.get(), [&](const QKeyEvent*) { second.reset(); });
    KeyboardLocks::Listen(second.get(), [&](const QKeyEvent*) { ++secondCalls; });
    Press(Qt::Key_A);
    EXPECT_EQ(secondCalls, 0);
    KeyboardLocks::Forget(first.get());
}

TEST_F(LockKeys, AQueryReplacesTheSourceUntilCleared) {
    KeyboardLocks::SetTracked(LockKey::kNumLock, true);
    KeyboardLocks::SetQuery([](LockKey key) { return key == LockKey::kScrollLock; });
    EXPECT_FALSE(KeyboardLocks::FromServer());
    EXPECT_FALSE(KeyboardLocks::IsOn(LockKey::kNumLock));
    EXPECT_TRUE(KeyboardLocks::IsOn(LockKey::kScrollLock));
    KeyboardLocks::SetQuery({});
    if (!KeyboardLocks::FromServer()) {
        EXPECT_TRUE(KeyboardLocks::IsOn(LockKey::kNumLock));
        EXPECT_FALSE(KeyboardLocks::IsOn(LockKey::kScrollLock));
    }
}
