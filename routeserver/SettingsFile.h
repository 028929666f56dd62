// Reading the routing server's settings file, an initialisation file of [sections] and key=value lines. Each
// read opens the file afresh, so nothing is cached; section and key names are compared without regard to case.
#pragma once

#include <string>

namespace tkvs {

// The key's value, trimmed of blanks and of one pair of enclosing quotes, cut to `maxLength` characters;
// `defaultValue` when the file, the section or the key is missing.
std::string ReadProfileString(const std::string& path, const std::string& section, const std::string& key,
                              const std::string& defaultValue, std::size_t maxLength = 259);

// The key's leading decimal number (0 when the value is not numeric); `defaultValue` when the key is missing.
int ReadProfileInt(const std::string& path, const std::string& section, const std::string& key, int defaultValue);

} // namespace tkvs
