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
    // A key reaches the filter once for each widget on its way up; only its first delivery, to a widget, counts.
    if (event->type() == QEvent::KeyPress || event->type() == QEvent::ShortcutOverride) {
        auto* widget = qobject_cast<QWidget*>(watched);
        if (widget && widget == QApplication::focusWidget()) {
            auto* key = static_cast<QKeyEvent*>(event);
            if (event->type() == QEvent::ShortcutOverride) {
                // Let the key come as a key press to the focus window so the hook sees it before any shortcut.
                return false;
            }
            return callback_(*key, watched);
        }
    }
    return false;
}

} // namespace platform
