// Statements of the maintenance operations, run straight on gDatabase's connection with bound values: a statement
// with its values, the first value of a select, and the rows of a select as texts.
#pragma once

#include "platform/sql/Engine.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace dbmaint {

using SqlValue = std::variant<std::string, std::int64_t, double>;
using SqlValues = std::vector<SqlValue>;

// Runs a statement that returns no rows ('?' markers take the values in order). An UPDATE or DELETE that touched
// no row is success (code 100 is turned into 0).
platform::sql::Result Exec(std::string_view sql, const SqlValues& values = {});
// The first column of the first row as a number (NULL or no row: 0).
platform::sql::Result QueryDouble(std::string_view sql, double& out, const SqlValues& values = {});
// Every row of the select, each column as its text (NULL as "").
platform::sql::Result QueryRows(std::string_view sql, std::vector<std::vector<std::string>>& out,
                                const SqlValues& values = {});
// The first column of every row.
platform::sql::Result QueryColumn(std::string_view sql, std::vector<std::string>& out, const SqlValues& values = {});

bool IsPostgres();
// A name read from the engine's catalogue (a table the database holds, which need not be one of the program's) as
// an identifier in double quotes, each double quote inside it doubled: a blank, a quote or a keyword in the name
// stays part of the name on both engines.
std::string QuotedName(std::string_view name);
// Runs `work` (statements inside the open transaction) with the server's lock wait at ten seconds, then back at the
// connection's own for the rest of the transaction. The connections give up on a held lock after a millisecond, so
// that a row another user holds is told at once; changing the archives' tables and renewing the statistics also
// wait on brief locks of the server's own background work (autovacuum), which must not fail the operation. A
// failure is returned as it is: the caller's rollback ends the setting with the transaction. SQLite: `work` alone.
platform::sql::Result WithLockWait(const std::function<platform::sql::Result()>& work);
platform::sql::Result Commit();
platform::sql::Result Rollback();

} // namespace dbmaint
