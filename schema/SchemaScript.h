// The schema of the main database as SQL files (tables/NN_Table.sql, then rows/NN_Table.sql, each in sorted
// order), applied to a connection of either engine; and the column names as the files spell them.
#pragma once

#include "platform/sql/Engine.h"

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace dervane::schema {

// The folder of the schema sources and the version written into the shipped SystemSettings row ("16.3").
std::filesystem::path SourceDir();
std::string ProductVersion();

// The table files, then the row files, of a schema folder, each group in sorted order: the main database.
std::vector<std::filesystem::path> ScriptFiles(const std::filesystem::path& dir);
// The files of the archive database, as the folder's "archive.txt" lists them.
std::vector<std::filesystem::path> ArchiveScriptFiles(const std::filesystem::path& dir);

// Runs the scripts on the connection and commits; the first failure rolls back and is returned, with the file's
// name before the engine's message. "@PRODUCT_VERSION@" in a script becomes the version ("16.3"),
// "@PRODUCT_VERSION_MAJOR@" its major part ("16").
platform::sql::Result Apply(platform::sql::Connection& connection, const std::vector<std::filesystem::path>& files,
                            std::string_view version);
// The main database's scripts of the folder.
platform::sql::Result Apply(platform::sql::Connection& connection, const std::filesystem::path& dir,
                            std::string_view version);

// Every name the table files declare (tables, columns, indexes) in their own spelling.
const std::vector<std::string>& Identifiers();

// An index the table files make: its name in their spelling and the statement that makes it (either engine).
struct IndexStatement {
    std::string name;
    std::string sql;
};
// Every index the table files make, file by file in sorted order.
const std::vector<IndexStatement>& IndexStatements();

// A table the table files make: its name in their spelling and the statement that makes it (either engine).
struct TableStatement {
    std::string name;
    std::string sql;
};
// Every table the table files make, file by file in sorted order (a table before the tables that refer to it).
const std::vector<TableStatement>& TableStatements();

}  // namespace dervane::schema
