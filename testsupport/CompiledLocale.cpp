#include "testsupport/CompiledLocale.h"

#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <unistd.h>

namespace testsupport {
namespace {

namespace fs = std::filesystem;

// Whether the C library loads the locale (asked through setlocale, which frees the search path it makes from
// LOCPATH where newlocale keeps it), leaving the process's locale as it was.
bool Loads(const std::string& name) {
    const std::string before = std::setlocale(LC_ALL, nullptr);
    const bool loads = std::setlocale(LC_ALL, name.c_str()) != nullptr;
    std::setlocale(LC_ALL, before.c_str());
    return loads;
}

} // namespace

std::optional<std::string> MakeLocale(const std::string& language) {
    const std::string name = language + ".UTF-8";
    if (Loads(name))
        return name;
    // Made in a folder of its own, then renamed into place, so that tests running at once never see half of it.
    const fs::path root = fs::temp_directory_path() / "dervane-locales";
    const fs::path target = root / name;
    std::error_code ec;
    if (!fs::exists(target / "LC_NUMERIC", ec)) {
        if (!fs::exists("/usr/share/i18n/locales/" + language, ec))
            return std::nullopt;
        fs::create_directories(root, ec);
        // A database server started by a test reads the locale as its own user.
        fs::permissions(root,
                        fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec | fs::perms::others_read |
                            fs::perms::others_exec,
                        ec);
        const fs::path work = root / ("making-" + std::to_string(::getpid()));
        fs::remove_all(work, ec);
        fs::create_directories(work, ec);
        const std::string command =
            "localedef -i " + language + " -f UTF-8 '" + (work / name).string() + "' >/dev/null 2>&1";
        if (std::system(command.c_str()) != 0 || !fs::exists(work / name / "LC_NUMERIC", ec)) {
            fs::remove_all(work, ec);
            return std::nullopt;
        }
        fs::rename(work / name, target, ec); // another test may have put its copy there first
        fs::remove_all(work, ec);
    }
    ::setenv("LOCPATH", root.c_str(), 1);
    if (!Loads(name))
        return std::nullopt;
    return name;
}

} // namespace testsupport
