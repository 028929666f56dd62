#include "platform/window/WindowGrab.h"

#include <QPixmap>
#include <QWidget>

namespace platform {

bool GrabPng(QWidget* window, const std::string& path) {
    if (!window) {
        return false;
    }
    return window->grab().save(QString::fromStdString(path), "PNG");
}

} // namespace platform
