#include "platform/window/KeyboardHook.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

namespace platform {

KeyboardHook::KeyboardHook(Callback callback) : callback_(std::move(callback)) {
    QCoreApplication::instance()->installEventFilter(this);
}

KeyboardHook::~KeyboardHook() {
    if (QCoreApplication::instance()) {
        QCoreApplication::instance()->removeEventFilter(this);
    }
}

bool KeyboardHook::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (type != QEvent::ShortcutOverride && type != QEvent::KeyPress) {
        return false;
    }
    auto* key = static_cast<QKeyEvent*>(event);
    const std::pair<int, int> id{key->key(), static_cast<int>(key->modifiers())};
    // A key press is announced first (before any shortcut may take it): the hook decides then, and the press that
    // follows is swallowed or let through as decided. A press without announcement is decided when it comes.
    if (type == QEvent::KeyPress && announced_ && announcedKey_ == id) {
        announced_ = false;
        return swallow_;
    }
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!widget || widget != QApplication::focusWidget()) {
        return false;
    }
    if (type == QEvent::ShortcutOverride) {
        announced_ = true;
        announcedKey_ = id;
        swallow_ = callback_(*key, watched);
        if (swallow_) {
            event->accept();
        }
        return swallow_;
    }
    announced_ = false;
    return callback_(*key, watched);
}

} // namespace platform
