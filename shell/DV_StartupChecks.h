// The start-up failures that name a file: where the settings file was looked for, and why the database file named
// in it cannot be used.
#pragma once

#include <optional>
#include <string>
#include <system_error>

#include "shell/DV_IniSearch.h"

// "Cannot find initialization file", followed by every place the program looked.
std::string DV_IniNotFoundText(const DV_IniSearch& search);

// The database file of [DataBase] Name does not exist (no error) or cannot be looked at (error): the text that
// says which, with the file's name.
std::string DV_DatabaseFileMissingText(const std::string& path, std::error_code error);

// Why the local database file cannot be a Dervane database, before the engine opens it: it cannot be read, it is
// empty, or it is not a database file of the local engine (SQLite). None when it looks like one.
std::optional<std::string> DV_DatabaseFileProblem(const std::string& path);
