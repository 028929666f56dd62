// Pictures of windows: any window written as a PNG file, for tests and for the user's bug reports.
#pragma once

#include <string>

class QWidget;

namespace platform {

// Paints the window (shown or not) into a PNG file; false when the file cannot be written.
bool GrabPng(QWidget* window, const std::string& path);

} // namespace platform
