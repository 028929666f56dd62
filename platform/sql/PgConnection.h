// The PostgreSQL driver: server mode over libpq. Connection parameters go through libpq's keyword interface;
// a failed statement is undone alone (a savepoint before each statement of a transaction), so the work before
// it stays, as on the local engine.
#pragma once

#include "platform/sql/Engine.h"

namespace platform::sql {

std::unique_ptr<Connection> OpenPostgres(const ConnectParams& params, Result& result);

// The SQL code for a PostgreSQL SQLSTATE (and, for foreign keys, which side of the key failed).
int PgSqlCode(std::string_view sqlstate, std::string_view message, std::string_view constraint);

// The SQL code for a connection the server or libpq refused, from the SQLSTATE the server gave (empty when it gave
// none: libpq failed before an answer) and libpq's message: a refused login (-103: a failed authentication of any
// kind, no password given, an unknown role), no such database (-83), a role without the right to connect or turned
// away by the server's access list (-121), else a server not reached (-100). The server words its message in its own
// language (a server set up in French says "authentification par mot de passe échouée"), so the state decides;
// the English words only tell an unknown role from the other refusals of its state (taken as no right), each line
// (one attempt of libpq's) on its own: a login one attempt had refused beside another the access list turned away is
// a refused login.
int PgConnectFailureCode(std::string_view sqlstate, std::string_view message);

// A failed connection's message as libpq gave it with the SQLSTATE asked for ("... failed: FATAL:  28P01: password
// authentication failed ...", then a line naming the server's source file; one such answer for each attempt libpq
// made): the first state (empty when there is none; a later attempt's other state where the first is 28000, the
// access list's, which turns an attempt away before its login is looked at) and the message as libpq gives it by
// default, without the states and the source lines.
struct ConnectFailure {
    std::string sqlstate, message;
};
ConnectFailure SplitConnectFailure(std::string_view verbose);

}  // namespace platform::sql
