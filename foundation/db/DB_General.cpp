#include "foundation/db/DB_General.h"

#include "foundation/db/DBTrace.h"

#include "schema/SchemaScript.h"

DB_General gDatabase;

namespace {

struct CommitFaults {
    int count = 0;
    int after = 0;
    platform::sql::Result result;
};

CommitFaults& Faults() {
    static CommitFaults faults;
    return faults;
}

// A server's search path may name another schema before the program's (an administrator's default for a role or
// database): a table of that schema with the name of one of the program's would be read and written in its place,
// and the program's own schema, which the archives and the checks of the database name as the current one, would
// not be. The session keeps to the first schema of the path that holds the program's tables; a path without one
// is left as it is (a database the schema is not loaded into yet).
platform::sql::Result KeepToOwnSchema(platform::sql::Connection& connection) {
    using platform::sql::Result;
    std::unique_ptr<platform::sql::Statement> find, keep;
    Result r = connection.Prepare(
        "select s.name from unnest(current_schemas(false)) with ordinality as s(name, place) "
        "where (select count(*) from pg_class c join pg_namespace n on n.oid = c.relnamespace "
        "where n.nspname = s.name and c.relkind in ('r', 'p') "
        "and c.relname in ('systemsettings', 'trips', 'units')) = 3 "
        "order by s.place limit 1",
        find);
    if (!r.IsError()) r = find->Open(false);
    if (!r.IsError()) r = find->Fetch();
    if (r.code == platform::sql::code::kNotFound) return {};
    if (r.IsError()) return r;
    const std::string schema(find->GetText(0));
    find.reset();
    r = connection.Prepare("select set_config('search_path', quote_ident(?), false)", keep);
    if (!r.IsError()) {
        keep->BindText(0, schema);
        r = keep->Open(false);
    }
    if (!r.IsError()) r = keep->Fetch();
    return r.IsError() ? r : Result{};
}

}  // namespace

void DBFailCommits(int count, int after, platform::sql::Result result) {
    Faults().count = count < 0 ? 0 : count;
    Faults().after = after < 0 ? 0 : after;
    Faults().result = std::move(result);
}

DB_General::DB_General() : id_(DBNextInstanceId()) {
    DBTrace(2, id_, " ", "New instance of DB_General class created with no arguments");
}

DB_General::~DB_General() {
    connection_.reset();
}

bool DB_General::OpenDB() { return Connect(true); }

bool DB_General::ConnectionLost() { return lost_ || (connection_ && connection_->Lost()); }

bool DB_General::Reconnect() {
    if (connection_ && !lost_ && !connection_->Lost()) return true;
    if (!connection_ && !lost_) return false;  // never opened, or closed on purpose
    DBTrace(1, id_, " ", "Reconnect()");
    lost_ = !Connect(false);
    return !lost_;
}

void SplitServerHost(const std::string& setting, std::string& host, std::string& port) {
    host = setting;
    port.clear();
    if (!host.empty() && host.front() == '[') {
        if (const size_t close = host.find(']'); close != std::string::npos) {
            if (close + 1 < host.size() && host[close + 1] == ':') port = host.substr(close + 2);
            host = host.substr(1, close - 1);
        }
    } else if (const size_t colon = host.rfind(':'); colon != std::string::npos && host.find(':') == colon) {
        port = host.substr(colon + 1);
        host.resize(colon);
    }
}

bool DB_General::Connect(bool report) {
    using namespace platform::sql;
    if (connection_) CloseDB();
    ConnectParams params;
    params.user = user_;
    params.password = password_;
    if (IsServerMode()) {
        params.engine = EngineKind::PostgreSQL;
        params.database = serverName_;
        SplitServerHost(host_, params.host, params.port);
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
    if (connection && IsServerMode()) result = KeepToOwnSchema(*connection);
    if (!connection || result.IsError()) {
        if (report) {
            DBCheck(id_, result);
        } else {
            DBSetSqlResult(result);
            DBTrace(1, id_, "ERROR! ", result.message);
        }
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
        // A lost link has nothing left to roll back: the server dropped the transaction with it.
        if (!connection_->Lost()) DBCheck(id_, connection_->Rollback());
        connection_.reset();
        ++generation_;
    }
    DBSetSqlResult({});
    DBTrace(2, id_, " ", "CloseDB()");
    return true;
}

bool DB_General::CommitWork() {
    if (!connection_) return DBCheck(id_, {platform::sql::code::kNotConnected, "Not connected to a database"});
    if (CommitFaults& fault = Faults(); fault.count > 0 && fault.after-- <= 0) {
        --fault.count;
        connection_->Rollback();
        return DBCheckAsIs(id_, fault.result);
    }
    if (platform::sql::Result fault; DBTakeEngineFault(fault)) {
        connection_->Rollback(); // a commit that fails leaves nothing of the transaction
        return DBCheckAsIs(id_, fault);
    }
    if (!DBCheckAsIs(id_, connection_->Commit())) return false; // an injected failure was taken above
    DBTrace(1, id_, " ", "CommitWork()");
    return true;
}

bool DB_General::RollbackWork() {
    // A lost server link took the transaction with it: the work is undone, and the link is opened again when the
    // server answers (else at the next attempt).
    if (ConnectionLost()) {
        Reconnect();
        return true;
    }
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
