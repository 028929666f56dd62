#include "testsupport/DecimalCommaLocale.h"

#include "testsupport/CompiledLocale.h"

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace testsupport {
namespace {

struct CommaPunctuation : std::numpunct<char> {
    char do_decimal_point() const override { return ','; }
    char do_thousands_sep() const override { return '.'; }
    std::string do_grouping() const override { return "\3"; }
};

// German, as the system has it or compiled for the test.
bool GermanCLocale() {
    const std::optional<std::string> name = MakeLocale("de_DE");
    return name && std::setlocale(LC_ALL, name->c_str()) != nullptr;
}

} // namespace

DecimalCommaLocale::DecimalCommaLocale() : previousC_(std::setlocale(LC_ALL, nullptr)), previousCpp_() {
    cLocale_ = GermanCLocale();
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
