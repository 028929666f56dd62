// A decimal-comma locale for tests of the texts a library writes and reads: a host program (a Java VM, a C
// program of a German desk) may run under one.
#pragma once

#include <locale>
#include <string>

namespace testsupport {

// While it lives, the process runs under a decimal-comma locale: the C library's (German, compiled for the test
// with localedef into a folder of the temporary directory when the system has none), and the C++ streams' global
// locale (a comma and digit grouping, always to be had). The former locales come back when it goes.
class DecimalCommaLocale {
public:
    DecimalCommaLocale();
    ~DecimalCommaLocale();
    DecimalCommaLocale(const DecimalCommaLocale&) = delete;
    DecimalCommaLocale& operator=(const DecimalCommaLocale&) = delete;

    // True when the C library now writes 12.5 as "12,5" (false: no German locale could be had on this machine).
    bool CLibraryUsesComma() const { return cLocale_; }

private:
    std::string previousC_;
    std::locale previousCpp_;
    bool cLocale_ = false;
};

} // namespace testsupport
