// The X server's named keyboard indicators, read through XKB; kept apart so that no X11 header meets a Qt one.
#pragma once

namespace platform {

// Reads the named indicator ("Caps Lock", "Num Lock", "Scroll Lock") of the core keyboard of the Xlib display.
// False when the display is null, the server has no XKB or no indicator of that name; on otherwise tells its state.
bool ReadXkbIndicator(void* display, const char* name, bool* on);

} // namespace platform
