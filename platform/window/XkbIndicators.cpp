#include "platform/window/XkbIndicators.h"

#include <X11/XKBlib.h>

#include <map>
#include <string>

namespace platform {
namespace {

// The atom of an indicator name, asked of the server once per display (None when the server does not know it).
Atom IndicatorAtom(Display* display, const char* name) {
    static Display* cachedFor = nullptr;
    static std::map<std::string, Atom> atoms;
    if (cachedFor != display) {
        atoms.clear();
        cachedFor = display;
    }
    auto [it, added] = atoms.try_emplace(name, None);
    if (added) {
        it->second = XInternAtom(display, name, True);
    }
    return it->second;
}

} // namespace

bool ReadXkbIndicator(void* display, const char* name, bool* on) {
    auto* x = static_cast<Display*>(display);
    if (!x) {
        return false;
    }
    const Atom atom = IndicatorAtom(x, name);
    if (atom == None) {
        return false;
    }
    Bool state = False;
    if (!XkbGetNamedIndicator(x, atom, nullptr, &state, nullptr, nullptr)) {
        return false;
    }
    *on = state != False;
    return true;
}

} // namespace platform
