// Another program killed in the middle of a save on a local database file, for tests of what reads the file after
// it: the test program started again (its cases filtered out) as that program.
#pragma once

#include <string>

namespace testsupport {

// The other program opens `file` (whose table T (K integer primary key, V blob) holds rows 1 to 100), updates every
// row and adds rows 101 to 3000 in one transaction, more than its page cache holds, so that changed pages are
// written into the file before the commit, and is killed there: the file is left with its journal. False when that
// did not happen. Call it while this process has no transaction open on the file.
bool KillAnotherProgramInItsSave(const std::string& file);

} // namespace testsupport
