// The database layer's process-wide state: the communication area (the SQL code and message of the last engine
// call), the SQL trace "DB.msg" with its message levels, the database error box with its Cancel switch, and the
// instance numbers of connections and statements.
#pragma once

#include "platform/sql/Engine.h"

#include <string>
#include <string_view>

// The last engine call's outcome, as every call of the layer leaves it (the program's one communication area).
long DBSqlCode();
const std::string& DBSqlMessage();
void DBSetSqlResult(const platform::sql::Result& result);

// Trace threshold: 0 writes nothing, 1 errors, SQL texts, commits, rollbacks and isolation changes, 2 all.
// Negative values count as 0.
void DBSetMessageLevel(int level);
int DBMessageLevel();
// Engine-log switch: at least 1 writes the engine's own messages to "dbenglog.txt" beside the database file.
void DBSetEngineLogging(int value);
int DBEngineLogging();

// Writes one line to "DB.msg" in the working folder when level is at most the threshold: the id right-aligned
// in 5 characters, " |", the current SQL code right-aligned in 6, ": ", text1, text2. The file is created (replacing
// an earlier one) by the first line of the run and flushed after every line.
void DBTrace(int level, long id, std::string_view text1, std::string_view text2);
// Closes the trace file; a later line starts a new one.
void DBCloseTrace();

// The database error box ("TRAKVEL|Dervane Database Error", OK and Cancel, error icon). Inside a DBErrorScope only
// the first error of the command shows a box (the rest are traced); outside one every error shows its box. No
// answer hides the errors of later commands.
void DBErrorBox(std::string_view text);
bool DBErrorBoxesOn();
// Switches the error boxes on again (a new run; tests).
void DBResetErrorBoxes();

// One user command: a failure that makes every later call of the command fail too (a lost server, a database
// another user holds) is told once. Scopes nest; the outermost one counts, and opens the program's connection again
// when its server link was lost.
class DBErrorScope {
public:
    DBErrorScope();
    ~DBErrorScope();
    DBErrorScope(const DBErrorScope&) = delete;
    DBErrorScope& operator=(const DBErrorScope&) = delete;
    // True when the open command has shown its database error box.
    static bool BoxShown();
};

// While one lives, a row or database another user holds (-210) is traced without a box: the caller tells the
// user in its own words.
class DBQuietLocks {
public:
    DBQuietLocks();
    ~DBQuietLocks();
    DBQuietLocks(const DBQuietLocks&) = delete;
    DBQuietLocks& operator=(const DBQuietLocks&) = delete;
};

// While one lives, a lost server link (-100, -101) is traced without a box, for a step that opens the connection
// again and tries once more, telling the user only when that fails too. Met() tells whether one was lost. Inside
// it the lost link counts as told (`DBErrorScope::BoxShown`), so that the callers treat the failure as one; once
// it ends, the command's next error shows its box as if none had been met.
class DBQuietLostLink {
public:
    DBQuietLostLink();
    ~DBQuietLostLink();
    DBQuietLostLink(const DBQuietLostLink&) = delete;
    DBQuietLostLink& operator=(const DBQuietLostLink&) = delete;
    bool Met() const;

private:
    long before_;
    bool boxShown_;
};

// The text the error box shows for an SQL code and the engine's message: a held row or database, a lost server
// connection, a database that may be read but not written and a user without the right are said in the user's
// words, with the engine's message after them.
std::string DBUserMessage(long sqlcode, std::string_view message);

// Reports the current SQL code as an error: box with the engine's message and a level-1 trace "ERROR! ".
void DBSqlError(long id);
// Traces the current SQL code as a warning at level 2 "WARNING! "; no box.
void DBSqlWarning(long id);
// Reports a text of the layer itself as an error: box and level-1 trace "ERROR! ".
void DBReportError(long id, std::string_view text);
// How many errors the layer has reported in this run, boxed or traced only: a step that reads through other
// code learns whether any of its calls failed by comparing the count before and after.
long DBErrorsReported();

// Checks an engine call's outcome as every operation of the layer does: stores it as the current SQL code, reports
// an error (false) or traces a warning (true).
bool DBCheck(long id, const platform::sql::Result& result);
// The same without the fault injection (the outcome of a failure injected before the call).
bool DBCheckAsIs(long id, const platform::sql::Result& result);

// Fault injection for tests: after `after` more engine calls checked by DBCheck (prepare, open, fetch, execute,
// commit, ...), the next `count` of them answer `result` instead of what the engine said. The caller sees a failed
// read or write; what the engine did is undone by the rollback the failure leads to. 0 ends it.
void DBFailEngineCalls(int count, int after = 0,
                       platform::sql::Result result = {platform::sql::code::kGeneric, "I/O error (injected)"});
// How many of the injected failures are still to come.
int DBEngineFaultsLeft();
// For a call that must fail before it reaches the engine (a commit): true, with the result, when it is the one.
bool DBTakeEngineFault(platform::sql::Result& fault);

// The next instance id of a connection or statement (first id 1).
long DBNextInstanceId();
