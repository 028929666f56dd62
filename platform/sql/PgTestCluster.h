// The PostgreSQL test cluster the tests of this folder connect to (scripts/pg-cluster.sh), and databases of their
// own made on it with the server settings a test asks for.
#pragma once

#include "platform/sql/Engine.h"

#include <libpq-fe.h>

#include <cstdlib>
#include <optional>
#include <string>

namespace platform::sql::pgtest {

// The test cluster's database (DERVANE_PG_*), none when no cluster runs.
inline std::optional<ConnectParams> TestCluster() {
    const char* port = std::getenv("DERVANE_PG_PORT");
    if (!port || !*port) return std::nullopt;
    const auto text = [](const char* name) {
        const char* value = std::getenv(name);
        return std::string(value ? value : "");
    };
    ConnectParams params;
    params.engine = EngineKind::PostgreSQL;
    params.host = text("DERVANE_PG_HOST");
    params.port = port;
    params.user = text("DERVANE_PG_USER");
    params.password = text("DERVANE_PG_PASSWORD");
    params.database = text("DERVANE_PG_DATABASE");
    return params;
}

// Runs one statement with libpq itself on the cluster's own database (outside any transaction, as CREATE
// DATABASE needs); the server's message when it fails, else empty.
inline std::string OnCluster(const ConnectParams& cluster, const std::string& sql) {
    const char* keys[] = {"host", "port", "user", "password", "dbname", nullptr};
    const char* values[] = {cluster.host.c_str(), cluster.port.c_str(), cluster.user.c_str(),
                            cluster.password.c_str(), cluster.database.c_str(), nullptr};
    PGconn* server = PQconnectdbParams(keys, values, 0);
    std::string problem;
    if (PQstatus(server) != CONNECTION_OK) {
        problem = PQerrorMessage(server);
    } else {
        PGresult* result = PQexec(server, sql.c_str());
        if (PQresultStatus(result) != PGRES_COMMAND_OK) problem = PQresultErrorMessage(result);
        PQclear(result);
    }
    PQfinish(server);
    return problem.empty() ? problem : sql + ": " + problem;
}

}  // namespace platform::sql::pgtest
