// Rebuilds the main database. Local mode: every table, its rows and then its indexes are written into a fresh,
// compact file beside it ("TMP.DB"), the copy must pass the integrity check and keep every distance, fuel and trip total, the old file
// is copied into "BACKUP", and the copy takes the main file's name in one rename before the connection opens it
// again. Server mode: the tables' indexes are rebuilt and their statistics renewed, with the same totals checked.
// Both modes also make every index of the shipped schema that the database lacks (a database made before the index
// joined the schema), inside the same steps: a failure leaves the database as it was.
#pragma once

#include <functional>
#include <string>
#include <string_view>

class DbRebuilder {
public:
    // 0 or the number of the error text; `detail` adds a path or the engine's message. After 249 the program has
    // no database. When the old file cannot be copied into "BACKUP", `goOnWithoutBackup` is asked with its path;
    // without it, or when it says no, the rebuild stops with 240 and nothing changed.
    static int Rebuild(std::string& detail,
                       const std::function<bool(const std::string& path)>& goOnWithoutBackup = {});
    // Whether another connection uses the database server (a local file is held alone: `dbmaint::SingleUser`).
    static bool OthersConnected();
    // Told "rebuild.reload", "rebuild.replace" and "rebuild.reopen" before each, and "rebuild.index" before each
    // missing index is made; true fails it (tests).
    static void SetStepHook(std::function<bool(std::string_view)> hook);
};
