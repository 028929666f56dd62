// The X server's named keyboard indicators; runs where there is an X display (DISPLAY), and is skipped elsewhere.
#include "platform/window/Application.h"
#include "platform/window/KeyboardLocks.h"
#include "platform/window/XkbIndicators.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <memory>

// Last: the X11 headers define short macros (None, Bool, Status) that other headers use as names.
#include <X11/XKBlib.h>

namespace {

using XDisplay = std::unique_ptr<Display, int (*)(Display*)>;

// Locks or unlocks Caps Lock on the server, as a press of the key on any program's window would.
void LockCaps(Display* display, bool locked) {
    XkbLockModifiers(display, XkbUseCoreKbd, LockMask, locked ? LockMask : 0);
    XSync(display, False);
}

} // namespace

// Needs an X server (DISPLAY); locks Caps Lock on it for a moment and reads it back through the named indicator.
TEST(XkbIndicators, ReadTheLockStateOfTheServer) {
    const char* name = std::getenv("DISPLAY");
    if (!name || !*name) {
        GTEST_SKIP() << "no X display";
    }
    XDisplay display(XOpenDisplay(nullptr), XCloseDisplay);
    if (!display) {
        GTEST_SKIP() << "the X display cannot be opened";
    }
    bool on = true;
    EXPECT_FALSE(platform::ReadXkbIndicator(nullptr, "Caps Lock", &on));
    EXPECT_FALSE(platform::ReadXkbIndicator(display.get(), "No Such Indicator Dervane", &on));
    bool before = false;
    ASSERT_TRUE(platform::ReadXkbIndicator(display.get(), "Caps Lock", &before));
    for (bool locked : {!before, before}) {
        LockCaps(display.get(), locked);
        ASSERT_TRUE(platform::ReadXkbIndicator(display.get(), "Caps Lock", &on));
        EXPECT_EQ(on, locked);
    }
}

// On X11 the program shows what the server says, whatever keys it saw itself (run with QT_QPA_PLATFORM=xcb).
TEST(XkbIndicators, TheProgramReadsTheServerOnX11) {
    platform::Application::Ensure();
    using platform::KeyboardLocks;
    using platform::LockKey;
    if (!KeyboardLocks::FromServer()) {
        GTEST_SKIP() << "not running on X11";
    }
    XDisplay display(XOpenDisplay(nullptr), XCloseDisplay);
    ASSERT_TRUE(display);
    const bool before = KeyboardLocks::IsOn(LockKey::kCapsLock);
    KeyboardLocks::SetTracked(LockKey::kCapsLock, before);
    LockCaps(display.get(), !before);
    EXPECT_EQ(KeyboardLocks::IsOn(LockKey::kCapsLock), !before);
    LockCaps(display.get(), before);
    EXPECT_EQ(KeyboardLocks::IsOn(LockKey::kCapsLock), before);
}
