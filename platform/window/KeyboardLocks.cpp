#include "platform/window/KeyboardLocks.h"

#include "platform/window/XkbIndicators.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QWindow>
#include <QtGui/qguiapplication_platform.h>

#include <algorithm>
#include <array>
#include <vector>

namespace platform {
namespace {

struct Entry {
    QObject* owner;
    KeyboardLocks::Listener listener;
    unsigned long long serial;
};

struct State {
    std::array<bool, 3> tracked{};
    KeyboardLocks::Query query;
    std::vector<Entry> listeners;
    unsigned long long nextSerial = 1;
};

State& Locks() {
    static State state;
    return state;
}

bool LockKeyOf(int qtKey, LockKey* key) {
    switch (qtKey) {
    case Qt::Key_CapsLock: *key = LockKey::kCapsLock; return true;
    case Qt::Key_NumLock: *key = LockKey::kNumLock; return true;
    case Qt::Key_ScrollLock: *key = LockKey::kScrollLock; return true;
    default: return false;
    }
}

const char* IndicatorName(LockKey key) {
    switch (key) {
    case LockKey::kCapsLock: return "Caps Lock";
    case LockKey::kNumLock: return "Num Lock";
    case LockKey::kScrollLock: return "Scroll Lock";
    }
    return "";
}

void Notify(const QKeyEvent* key) {
    // A listener may forget itself or another one (a window closed by the key): call only those still listening.
    const std::vector<Entry> calls = Locks().listeners;
    for (const Entry& call : calls) {
        const auto& live = Locks().listeners;
        const bool listening = std::any_of(live.begin(), live.end(), [&](const Entry& e) { return e.serial == call.serial; });
        if (listening) {
            call.listener(key);
        }
    }
}

// Sees every key that reaches a top window of the program once, before the window passes it to its focus widget,
// and the program's activation.
class LockWatcher : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        const QEvent::Type type = event->type();
        if ((type == QEvent::KeyPress || type == QEvent::KeyRelease) && qobject_cast<QWindow*>(watched)) {
            auto* key = static_cast<QKeyEvent*>(event);
            LockKey lock;
            if (type == QEvent::KeyPress && !key->isAutoRepeat() && LockKeyOf(key->key(), &lock)) {
                auto& tracked = Locks().tracked[static_cast<int>(lock)];
                tracked = !tracked;
            }
            Notify(key);
        } else if (type == QEvent::ApplicationStateChange && watched == QCoreApplication::instance() &&
                   static_cast<QApplicationStateChangeEvent*>(event)->applicationState() == Qt::ApplicationActive) {
            Notify(nullptr);
        }
        return false;
    }
};

// Starts watching the keys once there is an application object; the watcher lives as long as the application.
void Watch() {
    static QObject* watcher = nullptr;
    if (!watcher && QCoreApplication::instance()) {
        watcher = new LockWatcher(QCoreApplication::instance());
        QCoreApplication::instance()->installEventFilter(watcher);
    }
}

QNativeInterface::QX11Application* X11() {
    auto* gui = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    return gui ? gui->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
}

} // namespace

bool KeyboardLocks::IsOn(LockKey key) {
    Watch();
    if (Locks().query) {
        return Locks().query(key);
    }
    if (auto* x11 = X11()) {
        bool on = false;
        if (ReadXkbIndicator(x11->display(), IndicatorName(key), &on)) {
            return on;
        }
    }
    return Tracked(key);
}

bool KeyboardLocks::FromServer() {
    auto* x11 = X11();
    return !Locks().query && x11 && x11->display();
}

bool KeyboardLocks::Tracked(LockKey key) {
    Watch();
    return Locks().tracked[static_cast<int>(key)];
}

void KeyboardLocks::SetTracked(LockKey key, bool on) {
    Watch();
    Locks().tracked[static_cast<int>(key)] = on;
}

void KeyboardLocks::SetQuery(Query query) {
    Locks().query = std::move(query);
}

void KeyboardLocks::Listen(QObject* owner, Listener listener) {
    Watch();
    State& state = Locks();
    state.listeners.push_back({owner, std::move(listener), state.nextSerial++});
    QObject::connect(owner, &QObject::destroyed, [owner] { Forget(owner); });
}

void KeyboardLocks::Forget(QObject* owner) {
    auto& listeners = Locks().listeners;
    std::erase_if(listeners, [owner](const Entry& e) { return e.owner == owner; });
}

} // namespace platform
