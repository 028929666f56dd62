// The state of the keyboard's lock keys (Caps Lock, Num Lock, Scroll Lock) and a notice to the windows that show it
// after every key press or release and whenever the program becomes active.
#pragma once

#include <functional>

class QKeyEvent;
class QObject;

namespace platform {

enum class LockKey { kCapsLock, kNumLock, kScrollLock };

class KeyboardLocks {
public:
    // Where the state is read from, in this order: the query set by SetQuery; the X server's keyboard indicators
    // ("Caps Lock", "Num Lock", "Scroll Lock") when the program runs on X11; else the tracked state.
    static bool IsOn(LockKey key);

    // Whether the state is read from the X server (no query set, running on X11 with a display).
    static bool FromServer();

    // The tracked state: starts off, and each press of the lock key (not an auto-repeat) that reaches a window of
    // the program turns it over. Kept on every platform; read by IsOn where the state has no other source.
    static bool Tracked(LockKey key);
    static void SetTracked(LockKey key, bool on);

    // Replaces where IsOn reads from (tests, or a platform with a source of its own); an empty query restores it.
    using Query = std::function<bool(LockKey key)>;
    static void SetQuery(Query query);

    // Calls the listener after each key press or release that reaches a window of the program (with the key, after
    // the tracked state has taken it) and when the program becomes active (with null), until Forget(owner) or until
    // the owner is destroyed. Starts watching the keys on first use; needs the application object.
    using Listener = std::function<void(const QKeyEvent* key)>;
    static void Listen(QObject* owner, Listener listener);
    static void Forget(QObject* owner);
};

} // namespace platform
