// The settings-file reader: a line scan for the section, then for the key within it.
#include "routeserver/SettingsFile.h"

#include "platform/os/ByteOrderMark.h"

#include <cctype>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <strings.h>

namespace tkvs {
namespace {

std::string Trim(const std::string& text) {
    std::size_t begin = 0, end = text.size();
    while (begin < end && std::isspace(static_cast<unsigned char>(text[begin]))) ++begin;
    while (end > begin && std::isspace(static_cast<unsigned char>(text[end - 1]))) --end;
    return text.substr(begin, end - begin);
}

bool SameName(const std::string& a, const std::string& b) {
    return a.size() == b.size() && strncasecmp(a.c_str(), b.c_str(), a.size()) == 0;
}

std::optional<std::string> FindValue(const std::string& path, const std::string& section, const std::string& key) {
    std::ifstream file(path);
    if (!file) return std::nullopt;
    bool inSection = false;
    std::string line;
    platform::os::SkipByteOrderMark(file);
    while (std::getline(file, line)) {
        std::string text = Trim(line);
        if (text.empty() || text[0] == ';') continue;
        if (text[0] == '[') {
            std::size_t close = text.find(']');
            inSection = close != std::string::npos && SameName(Trim(text.substr(1, close - 1)), section);
            continue;
        }
        if (!inSection) continue;
        std::size_t equals = text.find('=');
        if (equals == std::string::npos || !SameName(Trim(text.substr(0, equals)), key)) continue;
        std::string value = Trim(text.substr(equals + 1));
        if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
            value = value.substr(1, value.size() - 2);
        return value;
    }
    return std::nullopt;
}

} // namespace

std::string ReadProfileString(const std::string& path, const std::string& section, const std::string& key,
                              const std::string& defaultValue, std::size_t maxLength) {
    std::string value = FindValue(path, section, key).value_or(defaultValue);
    if (value.size() > maxLength) value.resize(maxLength);
    return value;
}

int ReadProfileInt(const std::string& path, const std::string& section, const std::string& key, int defaultValue) {
    std::optional<std::string> value = FindValue(path, section, key);
    if (!value) return defaultValue;
    return static_cast<int>(std::strtol(value->c_str(), nullptr, 10));
}

} // namespace tkvs
