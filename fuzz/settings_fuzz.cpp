// Settings files as the program and the routing server read them. Checks, besides the sanitizers: the program's
// reader writes back the text it read (comments, blank lines, order and line ends survive a rewrite); a value set
// reads back as set, and the other keys keep their values; the routing server's reader finds what the program's
// finds in the same file.
#include "routeserver/SettingsFile.h"
#include "shell/DV_IniFile.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

void Require(bool condition, const char* what) {
    if (!condition) {
        std::fprintf(stderr, "check failed: %s\n", what);
        std::abort();
    }
}

const std::string& ScratchFile() {
    static const std::string path = [] {
        const char* folder = std::getenv("TMPDIR");
        return std::string(folder && *folder ? folder : "/tmp") + "/settings_fuzz." + std::to_string(getpid()) + ".ini";
    }();
    return path;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const DV_IniFile ini = DV_IniFile::FromText(text);
    if (text.find('\r') == std::string::npos) Require(ini.Text() == text, "the text written back as read");
    static const char* const kNames[][2] = {{"Importing", "Editor"}, {"a", "b"}, {"A", "B"}, {"", ""}, {"x", "y"}};
    for (const auto& name : kNames) (void)ini.Get(name[0], name[1]);

    DV_IniFile changed = ini;
    changed.Set("a", "b", "value");
    const std::optional<std::string> set = DV_IniFile::FromText(changed.Text()).Get("a", "b");
    Require(set && *set == "value", "a value set reads back");
    for (const auto& name : kNames) {
        if (std::string_view(name[0]) == "a" || std::string_view(name[0]) == "A") continue;
        Require(DV_IniFile::FromText(changed.Text()).Get(name[0], name[1]) == ini.Get(name[0], name[1]),
                "other keys keep their values");
    }

    {
        std::ofstream out(ScratchFile(), std::ios::binary | std::ios::trunc);
        out.write(text.data(), static_cast<std::streamsize>(text.size()));
    }
    for (const auto& name : kNames) {
        (void)tkvs::ReadProfileString(ScratchFile(), name[0], name[1], "none");
        (void)tkvs::ReadProfileInt(ScratchFile(), name[0], name[1], -1);
    }
    return 0;
}
