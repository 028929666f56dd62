// Another program killed in the middle of a save on a local database file, for tests of what reads the file after
// it: the test program started again (its cases filtered out) as that program.
#pragma once

#include <string>
#include <utility>

namespace testsupport {

// The other program opens `file` (whose table T (K integer primary key, V blob) holds rows 1 to 100), updates every
// row and adds rows 101 to 3000 in one transaction, more than its page cache holds, so that changed pages are
// written into the file before the commit, and is killed there: the file is left with its journal. False when that
// did not happen. Call it while this process has no transaction open on the file.
bool KillAnotherProgramInItsSave(const std::string& file);

// A database file at `file` whose table T holds the rows KillAnotherProgramInItsSave expects (1 to 100, each value
// 1,000 zero bytes); false when it could not be made.
bool MakeFileToHalfSave(const std::string& file);

// How many rows of T in the database at `file` are as MakeFileToHalfSave made them, and how many rows it holds
// (100 and 100 for the state before the killed save); -1 and -1 when it cannot be read.
std::pair<int, int> RowsAsMadeAndRows(const std::string& file);

} // namespace testsupport
