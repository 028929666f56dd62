// The library's message boxes. A library loaded into any host has no window of its own, so a box is written to
// the standard error stream as "<title>: <text>" and answered OK at once; it never waits for a user.
#pragma once

#include <string>

namespace tkvs {

void ShowLibraryBox(const std::string& title, const std::string& text);

} // namespace tkvs
