#include "platform/window/Notifications.h"

#include <QObject>
#include <map>

namespace platform {
namespace {

std::map<std::string, unsigned>& Registered() {
    static std::map<std::string, unsigned> names;
    return names;
}

std::map<QObject*, std::map<unsigned, MessageHandler>>& Listeners() {
    static std::map<QObject*, std::map<unsigned, MessageHandler>> listeners;
    return listeners;
}

} // namespace

unsigned RegisterWindowMessage(const std::string& name) {
    auto& names = Registered();
    auto [it, added] = names.emplace(name, 0xC000u + static_cast<unsigned>(names.size()));
    return it->second;
}

void ListenRegistered(QObject* window, const std::string& name, MessageHandler handler) {
    auto& listeners = Listeners();
    if (listeners.find(window) == listeners.end()) {
        QObject::connect(window, &QObject::destroyed, [window] { Listeners().erase(window); });
    }
    listeners[window][RegisterWindowMessage(name)] = std::move(handler);
}

std::intptr_t SendRegistered(QObject* window, const std::string& name, std::intptr_t wParam, void* lParam) {
    auto it = Listeners().find(window);
    if (!window || it == Listeners().end()) {
        return 0;
    }
    auto handler = it->second.find(RegisterWindowMessage(name));
    if (handler == it->second.end()) {
        return 0;
    }
    auto call = handler->second;
    return call(wParam, lParam);
}

} // namespace platform
