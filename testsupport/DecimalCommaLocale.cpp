#include "testsupport/DecimalCommaLocale.h"

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace testsupport {
namespace {

namespace fs = std::filesystem;

struct CommaPunctuation : std::numpunct<char> {
    char do_decimal_point() const override { return ','; }
    char do_thousands_sep() const override { return '.'; }
    std::string do_grouping() const override { return "\3"; }
};

bool TryCLocale() {
    for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "de_DE"})
        if (std::setlocale(LC_ALL, name))
            return true;
    return false;
}

// Compiles de_DE.UTF-8 into <temp>/dervane-locales once (made in a folder of its own, then renamed into place, so
// that tests running at once never see half of it) and points the C library at it.
bool CompiledCLocale() {
    const fs::path root = fs::temp_directory_path() / "dervane-locales";
    const fs::path target = root / "de_DE.UTF-8";
    std::error_code ec;
    if (!fs::exists(target / "LC_NUMERIC", ec)) {
        if (!fs::exists("/usr/share/i18n/locales/de_DE", ec))
            return false;
        fs::create_directories(root, ec);
        const fs::path work = root / ("making-" + std::to_string(::getpid()));
        fs::remove_all(work, ec);
        fs::create_directories(work, ec);
        const std::string command =
            "localedef -i de_DE -f UTF-8 '" + (work / "de_DE.UTF-8").string() + "' >/dev/null 2>&1";
        if (std::system(command.c_str()) != 0 || !fs::exists(work / "de_DE.UTF-8" / "LC_NUMERIC", ec)) {
            fs::remove_all(work, ec);
            return false;
        }
        fs::rename(work / "de_DE.UTF-8", target, ec);  // another test may have put its copy there first
        fs::remove_all(work, ec);
    }
    ::setenv("LOCPATH", root.c_str(), 1);
    return std::setlocale(LC_ALL, "de_DE.UTF-8") != nullptr;
}

} // namespace

DecimalCommaLocale::DecimalCommaLocale() : previousC_(std::setlocale(LC_ALL, nullptr)), previousCpp_() {
    cLocale_ = TryCLocale() || CompiledCLocale();
    if (cLocale_) {
        char text[16];
        std::snprintf(text, sizeof text, "%.1f", 12.5);
        cLocale_ = std::string(text) == "12,5";
    }
    // An unnamed locale: making it global leaves the C library's locale as set above.
    std::locale::global(std::locale(std::locale::classic(), new CommaPunctuation));
}

DecimalCommaLocale::~DecimalCommaLocale() {
    std::locale::global(previousCpp_);
    std::setlocale(LC_ALL, previousC_.c_str());
}

} // namespace testsupport
