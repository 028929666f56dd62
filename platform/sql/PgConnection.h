// The PostgreSQL driver: server mode over libpq. Connection parameters go through libpq's keyword interface;
// a failed statement is undone alone (a savepoint before each statement of a transaction), so the work before
// it stays, as on the local engine.
#pragma once

#include "platform/sql/Engine.h"

namespace platform::sql {

std::unique_ptr<Connection> OpenPostgres(const ConnectParams& params, Result& result);

// The SQL code for a PostgreSQL SQLSTATE (and, for foreign keys, which side of the key failed).
int PgSqlCode(std::string_view sqlstate, std::string_view message, std::string_view constraint);

// The SQL code for a connection the server or libpq refused, from libpq's message: a refused login (-103: a failed
// authentication of any kind, no password given, an unknown role), no such database (-83), a role without the right
// to connect or turned away by the server's access list (-121), else a server not reached (-100).
int PgConnectFailureCode(std::string_view message);

}  // namespace platform::sql
