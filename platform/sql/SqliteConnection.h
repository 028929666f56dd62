// The SQLite driver: the local engine, one database file per connection.
#pragma once

#include "platform/sql/Engine.h"

namespace platform::sql {

// Opens the file named by the parameters. The connection never waits for a lock: a database that another
// connection holds is reported as -210 at once.
std::unique_ptr<Connection> OpenSqlite(const ConnectParams& params, Result& result);

// The SQL code and message for an SQLite result code (extended codes give the finer SQL codes).
Result SqliteResult(int rc, const char* message);

}  // namespace platform::sql
