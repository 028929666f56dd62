#include "platform/sql/Engine.h"

#include "platform/sql/PgConnection.h"
#include "platform/sql/SqliteConnection.h"

namespace platform::sql {

std::unique_ptr<Connection> Connection::Open(const ConnectParams& params, Result& result) {
    if (params.engine == EngineKind::PostgreSQL) return OpenPostgres(params, result);
    return OpenSqlite(params, result);
}

}  // namespace platform::sql
