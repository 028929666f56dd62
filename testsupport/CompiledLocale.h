// A language's UTF-8 locale of the C library for tests of a desk or a database server set up in that language: the
// system's own when it has one, else compiled with localedef into a folder of the temporary directory.
#pragma once

#include <optional>
#include <string>

namespace testsupport {

// Makes "<language>.UTF-8" (such as "fr_CA.UTF-8") loadable by this process and by the programs it starts, and
// gives its name; nothing when the system has neither the locale nor its source. A compiled locale is found
// through LOCPATH, which is then set for the rest of the process (the C library still has its "C" and
// "C.UTF-8").
std::optional<std::string> MakeLocale(const std::string& language);

} // namespace testsupport
