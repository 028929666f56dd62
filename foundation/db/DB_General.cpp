#include "foundation/db/DB_General.h"

#include "foundation/db/DBTrace.h"

#include "schema/SchemaScript.h"

DB_General gDatabase;

DB_General::DB_General() : id_(DBNextInstanceId()) {
    DBTrace(2, id_, " ", "New instance of DB_General class created with no arguments");
}

DB_General::~DB_General() {
    connection_.reset();
}

bool DB_General::OpenDB() {
    using namespace platform::sql;
    if (connection_) CloseDB();
    ConnectParams params;
    params.user = user_;
    params.password = password_;
    if (IsServerMode()) {
        params.engine = EngineKind::PostgreSQL;
        params.database = serverName_;
        // "host", "host:port" or "[v6 address]:port".
        std::string host = host_;
        if (!host.empty() && host.front() == '[') {
            size_t close = host.find(']');
            if (close != std::string::npos) {
                if (close + 1 < host.size() && host[close + 1] == ':') params.port = host.substr(close + 2);
                host = host.substr(1, close - 1);
            }
        } else if (size_t colon = host.rfind(':'); colon != std::string::npos && host.find(':') == colon) {
            params.port = host.substr(colon + 1);
            host.resize(colon);
        }
        params.host = host;
        params.sslMode = sslMode_;
        params.sslRootCert = sslRootCert_;
        engineFound_ = true;
    } else {
        params.engine = EngineKind::SQLite;
        params.file = databaseFile_;
        engineFound_ = false;
        // The engine log lies beside the database file (in the working folder for a bare file name).
        if (DBEngineLogging() >= 1) {
            size_t slash = databaseFile_.rfind('/');
            params.logFile = (slash == std::string::npos ? std::string() : databaseFile_.substr(0, slash + 1)) +
                             "dbenglog.txt";
        }
    }
    Result result;
    std::unique_ptr<platform::sql::Connection> connection = platform::sql::Connection::Open(params, result);
    if (!connection) {
        DBCheck(id_, result);
        return false;
    }
    connection->SetIdentifierNames(dervane::schema::Identifiers());
    connection_ = std::move(connection);
    dialect_ = platform::sql::Dialect(params.engine);
    isolation_ = 0;
    ++generation_;
    DBSetSqlResult({});
    DBTrace(2, id_, " ", "OpenDB()");
    return true;
}

bool DB_General::CloseDB() {
    if (connection_) {
        DBCheck(id_, connection_->Rollback());
        connection_.reset();
        ++generation_;
    }
    DBSetSqlResult({});
    DBTrace(2, id_, " ", "CloseDB()");
    return true;
}

bool DB_General::CommitWork() {
    if (!connection_) return DBCheck(id_, {platform::sql::code::kNotConnected, "Not connected to a database"});
    if (!DBCheck(id_, connection_->Commit())) return false;
    DBTrace(1, id_, " ", "CommitWork()");
    return true;
}

bool DB_General::RollbackWork() {
    if (!connection_) return DBCheck(id_, {platform::sql::code::kNotConnected, "Not connected to a database"});
    if (!DBCheck(id_, connection_->Rollback())) return false;
    DBTrace(1, id_, " ", "RollbackWork()");
    return true;
}

bool DB_General::SetIsolation(int level, const char* trace) {
    if (!connection_) return DBCheck(id_, {platform::sql::code::kNotConnected, "Not connected to a database"});
    DBSetSqlResult({});
    isolation_ = level;
    DBTrace(1, id_, " ", trace);
    return true;
}

bool DB_General::SetTempIsolation0() { return SetIsolation(0, "SetTempIsolation0()"); }
bool DB_General::SetTempIsolation2() { return SetIsolation(2, "SetTempIsolation2()"); }

bool DB_General::SetPublicOptions() {
    if (!connection_) return DBCheck(id_, {platform::sql::code::kNotConnected, "Not connected to a database"});
    DBSetSqlResult({});
    return true;
}
