// The clipboard as text, for the report window's copy and the sheets' paste.
#pragma once

#include <string>

namespace platform {

void SetClipboardText(const std::string& text);
std::string ClipboardText();

} // namespace platform
