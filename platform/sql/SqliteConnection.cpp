#include "platform/sql/SqliteConnection.h"

#include "platform/sql/Dialect.h"
#include "platform/sql/FaultInjection.h"
#include "platform/sql/FileHold.h"

#include <sqlite3.h>

#include <cctype>
#include <cstring>
#include <filesystem>
#include <ctime>
#include <fstream>
#include <map>
#include <mutex>
#include <unordered_map>

#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

namespace platform::sql {
namespace {

// The engine log: SQLite reports its errors and notices to one process-wide callback, which appends them to the
// log file of the last connection opened with one, until that connection closes. A connection opened without one
// (the archive's check of its packed copy, on a thread of its own) leaves the log as it is.
struct EngineLog {
    std::mutex mutex;
    std::string file;
    std::uint64_t owner = 0;  // the token of the connection whose file it is; 0 none
    std::uint64_t issued = 0;
};

// Never destroyed: a connection of a global object (the program's database) closes, and gives its log back, after
// the statics of this file are gone.
EngineLog& Log() {
    static EngineLog* log = new EngineLog;
    return *log;
}

void WriteEngineLog(void*, int code, const char* message) {
    EngineLog& log = Log();
    std::lock_guard lock(log.mutex);
    if (log.file.empty()) return;
    std::ofstream out(log.file, std::ios::app);
    std::time_t now = std::time(nullptr);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S", std::localtime(&now));
    out << stamp << " (" << code << ") " << message << '\n';
}

// The callback must be installed before the engine starts, so it is installed when the program loads.
const bool kLogInstalled = sqlite3_config(SQLITE_CONFIG_LOG, WriteEngineLog, nullptr) == SQLITE_OK;

// Makes `file` the engine log and answers the token its connection gives back when it closes; 0 for no file.
std::uint64_t TakeEngineLog(const std::string& file) {
    if (file.empty() || !kLogInstalled) return 0;
    EngineLog& log = Log();
    std::lock_guard lock(log.mutex);
    log.file = file;
    log.owner = ++log.issued;
    return log.owner;
}

// The connection of `token` is closed: its log file is the engine log no longer (unless another took it since).
void ReleaseEngineLog(std::uint64_t token) {
    if (token == 0) return;
    EngineLog& log = Log();
    std::lock_guard lock(log.mutex);
    if (log.owner != token) return;
    log.file.clear();
    log.owner = 0;
}

std::string Lower(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

bool Contains(std::string_view text, std::string_view part) { return text.find(part) != std::string_view::npos; }

std::string Upper(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

// Readers hold no lock a user should meet: a plain read and a commit wait a few seconds (MomentaryLockWaitMs) for
// the file lock that another process takes for a moment (a reader's statement in progress, a writer's commit)
// before they fail. Taking the write lock (a change, a locking read) still fails at once when another connection
// holds it.
class MomentaryLockWait {
public:
    explicit MomentaryLockWait(sqlite3* db) : db_(db) { sqlite3_busy_timeout(db_, MomentaryLockWaitMs()); }
    ~MomentaryLockWait() { sqlite3_busy_timeout(db_, 0); }
    MomentaryLockWait(const MomentaryLockWait&) = delete;
    MomentaryLockWait& operator=(const MomentaryLockWait&) = delete;

private:
    sqlite3* db_;
};

// The column's kind from its declared type ("VARCHAR(20)", "DOUBLE PRECISION", "DECIMAL(10,2)", "TIMESTAMP").
ColumnDesc Describe(const char* name, const char* declared) {
    ColumnDesc d;
    d.name = name ? name : "";
    if (!declared) return d;  // an expression: settled by the first value
    std::string t = Upper(declared);
    int a = 0, b = 0;
    if (size_t open = t.find('('); open != std::string::npos) {
        std::sscanf(t.c_str() + open, "(%d,%d", &a, &b);
        if (b == 0) std::sscanf(t.c_str() + open, "(%d", &a);
    }
    if (Contains(t, "SMALLINT") || Contains(t, "TINYINT")) {
        d.kind = ColumnKind::SmallInt;
    } else if (Contains(t, "INT")) {
        d.kind = ColumnKind::Int;
    } else if (Contains(t, "CHAR") || Contains(t, "TEXT") || Contains(t, "CLOB")) {
        d.kind = ColumnKind::Text;
        d.width = a > 0 ? a : 32767;
    } else if (Contains(t, "DOUB")) {
        d.kind = ColumnKind::Double;
    } else if (Contains(t, "REAL") || Contains(t, "FLOA")) {
        d.kind = ColumnKind::Float;
    } else if (Contains(t, "DEC") || Contains(t, "NUMERIC")) {
        d.kind = ColumnKind::Decimal;
        d.precision = a > 0 ? a : 30;
        d.scale = b;
    } else if (Contains(t, "TIMESTAMP") || Contains(t, "DATETIME")) {
        d.kind = ColumnKind::Timestamp;
    } else if (Contains(t, "DATE")) {
        d.kind = ColumnKind::Date;
    } else if (Contains(t, "TIME")) {
        d.kind = ColumnKind::Time;
    } else {
        d.kind = ColumnKind::Text;
        d.width = 32767;
    }
    return d;
}

// True for INSERT, UPDATE and DELETE, whose "no row touched" is reported as 100.
bool ChangesRows(std::string_view sql) {
    size_t i = 0;
    while (i < sql.size() && std::isspace(static_cast<unsigned char>(sql[i]))) ++i;
    std::string word;
    while (i < sql.size() && std::isalpha(static_cast<unsigned char>(sql[i]))) word += static_cast<char>(std::tolower(sql[i++]));
    return word == "insert" || word == "update" || word == "delete";
}

class SqliteConnection;

// A prepared statement with what was learnt when it was prepared. A statement that is done with goes back to its
// connection, keyed by its text, so that running the same text again skips the engine's parse and the describe.
struct Prepared {
    sqlite3_stmt* stmt = nullptr;
    std::vector<ColumnDesc> columns;
    bool changesRows = false;
    int reprepared = 0;  // the engine's count of automatic re-prepares when the columns were described
};
using PreparedCache = std::unordered_multimap<std::string, Prepared>;

class SqliteStatement final : public Statement {
public:
    SqliteStatement(SqliteConnection& connection, PreparedCache::node_type node);
    ~SqliteStatement() override;

    const std::vector<ColumnDesc>& Columns() const override { return columns_; }
    int ParamCount() const override { return sqlite3_bind_parameter_count(stmt_); }

    void BindNull(int i) override { sqlite3_bind_null(stmt_, i + 1); }
    void BindText(int i, std::string_view v) override {
        sqlite3_bind_text(stmt_, i + 1, v.data(), static_cast<int>(v.size()), SQLITE_TRANSIENT);
    }
    void BindInt(int i, int64_t v) override { sqlite3_bind_int64(stmt_, i + 1, v); }
    void BindDouble(int i, double v) override { sqlite3_bind_double(stmt_, i + 1, v); }

    [[nodiscard]] Result Execute() override;
    Result Open(bool lockRows) override;
    Result Fetch() override;
    void Close() override { sqlite3_reset(stmt_); }

    bool IsNull(int c) const override { return sqlite3_column_type(stmt_, c) == SQLITE_NULL; }
    int64_t GetInt(int c) const override { return sqlite3_column_int64(stmt_, c); }
    double GetDouble(int c) const override { return sqlite3_column_double(stmt_, c); }
    std::string_view GetText(int c) const override {
        const unsigned char* text = sqlite3_column_text(stmt_, c);
        if (!text) return {};
        return {reinterpret_cast<const char*>(text), static_cast<size_t>(sqlite3_column_bytes(stmt_, c))};
    }
    // Through the value object: one engine call per value instead of one per question.
    bool TryInt(int c, int64_t& v) const override {
        sqlite3_value* value = sqlite3_column_value(stmt_, c);
        if (sqlite3_value_type(value) == SQLITE_NULL) return false;
        v = sqlite3_value_int64(value);
        return true;
    }
    bool TryDouble(int c, double& v) const override {
        sqlite3_value* value = sqlite3_column_value(stmt_, c);
        if (sqlite3_value_type(value) == SQLITE_NULL) return false;
        v = sqlite3_value_double(value);
        return true;
    }
    bool TryText(int c, std::string_view& v) const override {
        sqlite3_value* value = sqlite3_column_value(stmt_, c);
        if (sqlite3_value_type(value) == SQLITE_NULL) return false;
        const unsigned char* text = sqlite3_value_text(value);
        v = text ? std::string_view(reinterpret_cast<const char*>(text), static_cast<size_t>(sqlite3_value_bytes(value)))
                 : std::string_view();
        return true;
    }
    ColumnKind ValueKind(int c) const override {
        switch (sqlite3_column_type(stmt_, c)) {
        case SQLITE_INTEGER: return ColumnKind::Int;
        case SQLITE_FLOAT: return ColumnKind::Double;
        case SQLITE_NULL: return ColumnKind::Unknown;
        default: return ColumnKind::Text;
        }
    }
    std::string Plan() override;

private:
    // Called after a step: a statement that the engine prepared again (the schema changed under it) tells the
    // connection, whose kept statements were described for the old schema.
    void CheckReprepared();

    SqliteConnection& connection_;
    std::weak_ptr<int> alive_;
    PreparedCache::node_type node_;
    sqlite3_stmt* stmt_;
    const bool& changesRows_;
    const std::vector<ColumnDesc>& columns_;
    unsigned long epoch_;
    bool lockRows_ = false;
    bool started_ = false;
    bool stepped_ = false;
};

class SqliteConnection final : public Connection {
public:
    SqliteConnection(sqlite3* db, std::uint64_t logToken, FileHold hold)
        : db_(db), logToken_(logToken), hold_(std::move(hold)) {}

    // Statements may outlive their connection; they check this token before they touch it.
    std::weak_ptr<int> Token() const { return alive_; }
    ~SqliteConnection() override {
        ForgetStatements();
        if (!sqlite3_get_autocommit(db_)) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close_v2(db_);
        ReleaseEngineLog(logToken_);
        hold_.Release();  // after the engine let go of the file
    }

    EngineKind Engine() const override { return EngineKind::SQLite; }

    Result Prepare(std::string_view given, std::unique_ptr<Statement>& out) override {
        if (auto fault = FaultAtThisCall()) return *fault;
        // Dates are kept as text here, so date literals in the statement are written in the stored form.
        const std::string text = Dialect(EngineKind::SQLite).DateLiterals(given, DateKinds());
        if (auto kept = kept_.find(text); kept != kept_.end()) {
            PreparedCache::node_type node = kept_.extract(kept);
            sqlite3_stmt* stmt = node.mapped().stmt;
            // The connection's own schema changes expire its statements; one the engine prepared again since
            // it was described may have other columns.
            if (!sqlite3_expired(stmt) && sqlite3_stmt_status(stmt, SQLITE_STMTSTATUS_REPREPARE, 0) == node.mapped().reprepared) {
                out = std::make_unique<SqliteStatement>(*this, std::move(node));
                return {};
            }
            sqlite3_finalize(stmt);
        }
        std::string_view sql = text;
        sqlite3_stmt* stmt = nullptr;
        int rc;
        {
            MomentaryLockWait wait(db_);  // the schema is read under the read lock
            rc = sqlite3_prepare_v2(db_, sql.data(), static_cast<int>(sql.size()), &stmt, nullptr);
        }
        if (rc != SQLITE_OK) return Error(rc);
        if (!stmt) return {code::kSyntax, "Syntax error: empty statement"};
        Prepared prepared;
        prepared.stmt = stmt;
        prepared.changesRows = ChangesRows(sql);
        int n = sqlite3_column_count(stmt);
        prepared.columns.reserve(n);
        for (int i = 0; i < n; ++i) prepared.columns.push_back(Describe(sqlite3_column_name(stmt, i), sqlite3_column_decltype(stmt, i)));
        prepared.reprepared = sqlite3_stmt_status(stmt, SQLITE_STMTSTATUS_REPREPARE, 0);
        PreparedCache::node_type node;
        try {
            node = kept_.extract(kept_.emplace(std::move(text), std::move(prepared)));
        } catch (...) {
            sqlite3_finalize(stmt);
            throw;
        }
        out = std::make_unique<SqliteStatement>(*this, std::move(node));
        return {};
    }

    // Takes back a statement that is done with, reset and with its bindings cleared, unless the schema moved
    // since it was handed out; at the limit one kept statement (any) is finalized to make room.
    void Keep(PreparedCache::node_type node, unsigned long epoch) noexcept {
        sqlite3_stmt* stmt = node.mapped().stmt;
        sqlite3_reset(stmt);
        sqlite3_clear_bindings(stmt);
        if (epoch != epoch_ || sqlite3_expired(stmt) ||
            sqlite3_stmt_status(stmt, SQLITE_STMTSTATUS_REPREPARE, 0) != node.mapped().reprepared) {
            sqlite3_finalize(stmt);
            return;
        }
        try {
            if (kept_.size() >= kKeptLimit) {
                sqlite3_finalize(kept_.begin()->second.stmt);
                kept_.erase(kept_.begin());
            }
            kept_.insert(std::move(node));
        } catch (...) {
            sqlite3_finalize(stmt);
        }
    }

    // Finalizes the kept statements: the schema changed, or may have, since they were described.
    void ForgetStatements() {
        ++epoch_;
        for (auto& [text, prepared] : kept_) sqlite3_finalize(prepared.stmt);
        kept_.clear();
    }
    unsigned long Epoch() const { return epoch_; }

    [[nodiscard]] Result ExecuteScript(std::string_view sql) override {
        if (auto fault = FaultAtThisCall()) return *fault;
        Result r = BeginWrite();
        if (r.IsError()) return r;
        ForgetStatements();  // a script may change the schema
        std::string text = Dialect(EngineKind::SQLite).DateLiterals(sql, DateKinds());
        char* message = nullptr;
        MomentaryLockWait wait(db_);
        int rc = sqlite3_exec(db_, text.c_str(), nullptr, nullptr, &message);
        Result result = rc == SQLITE_OK ? Result{} : Error(sqlite3_extended_errcode(db_), message);
        sqlite3_free(message);
        if (result.IsError()) NoteFailure(true, result);
        return result;
    }

    [[nodiscard]] Result Commit() override {
        // A commit that fails ends the transaction as the engines do on a full disk: its work is undone.
        if (auto fault = FaultAtThisCall()) {
            End("ROLLBACK");
            undone_ = {};
            return *fault;
        }
        // The engine undid the transaction already: nothing of it is there to be stored.
        if (undone_.IsError()) {
            Result undone = std::move(undone_);
            undone_ = {};
            return undone;
        }
        // Another process's reader keeps the file from being written out; its statement ends soon.
        Result committed;
        {
            MomentaryLockWait wait(db_);
            committed = End("COMMIT");
        }
        // One that does not end within the wait leaves the engine's transaction open, holding the lock that keeps
        // every new reader of another process out, and the next commit would store the work whose save was told
        // as failed: it is undone, as a failed commit is on a server.
        if (committed.IsError() && !sqlite3_get_autocommit(db_)) {
            End("ROLLBACK");
            committed.message += " (nothing of it was saved)";
        }
        return committed;
    }
    Result Rollback() override {
        undone_ = {};
        return End("ROLLBACK");
    }

    Result ColumnDefaults(std::string_view table, std::vector<ColumnDefault>& out) override {
        out.clear();
        ForgetStatements();  // the catalogue read below may be the first to see another connection's schema change
        for (char c : table) {
            if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_') return {};  // a list or a join: no rows
        }
        std::string sql = "select name, dflt_value from pragma_table_info(?)";
        sqlite3_stmt* stmt = nullptr;
        int rc = sqlite3_prepare_v2(db_, sql.c_str(), -1, &stmt, nullptr);
        if (rc != SQLITE_OK) return Error(rc);
        sqlite3_bind_text(stmt, 1, table.data(), static_cast<int>(table.size()), SQLITE_TRANSIENT);
        while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
            ColumnDefault column;
            column.name = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
            if (sqlite3_column_type(stmt, 1) != SQLITE_NULL) {
                std::string value = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 1));
                if (Upper(value) != "NULL") column.value = Dialect::DefaultText(value);
            }
            out.push_back(std::move(column));
        }
        Result result = rc == SQLITE_DONE ? Result{} : Error(rc);
        sqlite3_finalize(stmt);
        return result;
    }

    void SetIdentifierNames(const std::vector<std::string>&) override {}  // SQLite keeps the declared case

    // Opens the transaction and takes the database's write lock, unless this connection holds it already.
    Result BeginWrite() {
        if (undone_.IsError()) return undone_;
        if (!sqlite3_get_autocommit(db_)) return {};
        int rc = sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
        return rc == SQLITE_OK ? Result{} : Error(rc);
    }

    Result Error(int rc) const {
        return Error(sqlite3_extended_errcode(db_) ? sqlite3_extended_errcode(db_) : rc, sqlite3_errmsg(db_));
    }
    Result Error(int code, const char* message) const {
        Result result = SqliteResult(code, message);
        // On an open database a change that cannot open a file is one whose journal cannot be made beside the
        // database: its folder may be read but not written. The engine's text speaks of opening the database,
        // which the user sees open.
        if ((code & 0xff) == SQLITE_CANTOPEN) {
            const char* file = sqlite3_db_filename(db_, "main");
            std::string folder = file && *file ? std::filesystem::path(file).parent_path().string() : std::string{};
            if (file && *file && folder.empty()) folder = ".";
            if (!folder.empty() && ::access(folder.c_str(), W_OK) != 0)
                result = {code::kReadOnly, "The folder " + folder + " of the database cannot be written, so no change "
                                           "can be saved in it (" + result.message + ")"};
        }
        return result;
    }
    sqlite3* Handle() const { return db_; }

    // After some failures (a full disk, an I/O error, memory running out) the engine undoes the whole open
    // transaction on its own, not the one statement. The statements after it would start a transaction of their
    // own, and a commit would store them as if the work before the failure were there: an import's later lines
    // without its earlier ones. So from then until the caller ends the transaction every statement and the commit
    // fail with that failure, as on a server whose link was lost.
    void NoteFailure(bool wasInTransaction, const Result& failure) {
        if (wasInTransaction && sqlite3_get_autocommit(db_) && !undone_.IsError()) {
            undone_ = {failure.code, failure.message + " (every change since the last save was undone)"};
        }
    }
    const Result& Undone() const { return undone_; }

private:
    ColumnKindOf DateKinds() {
        return [this](std::string_view column) { return DateKindOf(column); };
    }

    // The declared kind of the date and timestamp columns of the database's tables, by lower-case name; read
    // again whenever the schema changed.
    ColumnKind DateKindOf(std::string_view column) {
        int version = -1;
        sqlite3_stmt* stmt = nullptr;
        if (sqlite3_prepare_v2(db_, "PRAGMA schema_version", -1, &stmt, nullptr) == SQLITE_OK && sqlite3_step(stmt) == SQLITE_ROW) {
            version = sqlite3_column_int(stmt, 0);
        }
        sqlite3_finalize(stmt);
        if (version != schemaVersion_) {
            if (schemaVersion_ != -1) ForgetStatements();
            schemaVersion_ = version;
            dateColumns_.clear();
            const char* sql =
                "select p.name, p.type from sqlite_master m join pragma_table_info(m.name) p where m.type = 'table'";
            if (sqlite3_prepare_v2(db_, sql, -1, &stmt, nullptr) == SQLITE_OK) {
                while (sqlite3_step(stmt) == SQLITE_ROW) {
                    const char* name = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
                    const char* type = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 1));
                    if (!name || !type) continue;
                    std::string t = Upper(type);
                    ColumnKind kind = Contains(t, "TIMESTAMP") || Contains(t, "DATETIME") ? ColumnKind::Timestamp
                                      : Contains(t, "DATE")                                ? ColumnKind::Date
                                                                                           : ColumnKind::Unknown;
                    if (kind == ColumnKind::Unknown) continue;
                    // A name that is a timestamp in one table and a date in another takes the full form.
                    ColumnKind& known = dateColumns_[Lower(name)];
                    if (known != ColumnKind::Timestamp) known = kind;
                }
            }
            sqlite3_finalize(stmt);
        }
        auto it = dateColumns_.find(Lower(column));
        return it == dateColumns_.end() ? ColumnKind::Unknown : it->second;
    }

    Result End(const char* sql) {
        if (sqlite3_get_autocommit(db_)) return {};
        int rc = sqlite3_exec(db_, sql, nullptr, nullptr, nullptr);
        return rc == SQLITE_OK ? Result{} : Error(rc);
    }

    static constexpr size_t kKeptLimit = 64;

    sqlite3* db_;
    std::uint64_t logToken_;  // the engine log's token when this connection's log file is the engine log
    FileHold hold_;           // the file shared with the other programs that have it open
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
    PreparedCache kept_;
    unsigned long epoch_ = 0;
    int schemaVersion_ = -1;
    std::map<std::string, ColumnKind> dateColumns_;
    Result undone_;  // the failure after which the engine undid the open transaction, until it is ended
};

SqliteStatement::SqliteStatement(SqliteConnection& connection, PreparedCache::node_type node)
    : connection_(connection),
      alive_(connection.Token()),
      node_(std::move(node)),
      stmt_(node_.mapped().stmt),
      changesRows_(node_.mapped().changesRows),
      columns_(node_.mapped().columns),
      epoch_(connection.Epoch()) {}

SqliteStatement::~SqliteStatement() {
    if (alive_.expired()) {
        sqlite3_finalize(stmt_);
    } else {
        connection_.Keep(std::move(node_), epoch_);
    }
}

void SqliteStatement::CheckReprepared() {
    if (sqlite3_stmt_status(stmt_, SQLITE_STMTSTATUS_REPREPARE, 0) != node_.mapped().reprepared) connection_.ForgetStatements();
}

Result SqliteStatement::Execute() {
    if (auto fault = FaultAtThisCall()) return *fault;
    if (alive_.expired()) return {code::kNotConnected, "Not connected to a database"};
    if (connection_.Undone().IsError()) return connection_.Undone();
    sqlite3_reset(stmt_);
    if (!sqlite3_stmt_readonly(stmt_)) {
        Result r = connection_.BeginWrite();
        if (r.IsError()) return r;
    }
    sqlite3* db = connection_.Handle();
    const bool inTransaction = !sqlite3_get_autocommit(db);
    sqlite3_int64 before = sqlite3_total_changes64(db);
    int rc;
    {
        // The write lock is taken above or fails at once; here a read, or a change that spills to the file, may
        // meet another process's momentary lock.
        MomentaryLockWait wait(db);
        while ((rc = sqlite3_step(stmt_)) == SQLITE_ROW) {
        }
    }
    Result result = rc == SQLITE_DONE ? Result{} : connection_.Error(rc);
    sqlite3_reset(stmt_);
    if (result.IsError()) connection_.NoteFailure(inTransaction, result);
    CheckReprepared();
    if (!result.IsError() && changesRows_ && sqlite3_total_changes64(db) == before) {
        result = {code::kNotFound, "Row not found"};
    }
    return result;
}

Result SqliteStatement::Open(bool lockRows) {
    if (auto fault = FaultAtThisCall()) return *fault;
    sqlite3_reset(stmt_);
    lockRows_ = lockRows || !sqlite3_stmt_readonly(stmt_);
    started_ = false;
    stepped_ = false;
    return {};
}

Result SqliteStatement::Fetch() {
    if (auto fault = FaultAtThisCall()) return *fault;
    if (alive_.expired()) return {code::kNotConnected, "Not connected to a database"};
    if (connection_.Undone().IsError()) return connection_.Undone();
    if (!started_) {
        started_ = true;
        if (lockRows_) {
            Result r = connection_.BeginWrite();
            if (r.IsError()) return r;
        }
    }
    const bool inTransaction = !sqlite3_get_autocommit(connection_.Handle());
    int rc;
    if (!stepped_) {
        MomentaryLockWait wait(connection_.Handle());  // the first step takes the read lock
        rc = sqlite3_step(stmt_);
    } else {
        rc = sqlite3_step(stmt_);
    }
    Result r;
    if (rc == SQLITE_DONE) {
        r = {code::kNotFound, "Row not found"};
    } else if (rc != SQLITE_ROW) {
        r = connection_.Error(rc);
        sqlite3_reset(stmt_);
        connection_.NoteFailure(inTransaction, r);
    }
    if (!stepped_) {
        stepped_ = true;
        CheckReprepared();
    }
    return r;
}

std::string SqliteStatement::Plan() {
    if (alive_.expired()) return {};
    std::string sql = "EXPLAIN QUERY PLAN ";
    sql += sqlite3_sql(stmt_);
    sqlite3_stmt* plan = nullptr;
    std::string text;
    if (sqlite3_prepare_v2(connection_.Handle(), sql.c_str(), -1, &plan, nullptr) == SQLITE_OK) {
        while (sqlite3_step(plan) == SQLITE_ROW) {
            if (!text.empty()) text += "; ";
            text += reinterpret_cast<const char*>(sqlite3_column_text(plan, 3));
        }
    }
    sqlite3_finalize(plan);
    return text;
}

// False for a file on a network share (NFS, SMB, or a user-space file system such as sshfs), whose failure under a
// mapped read would end the program with a bus error instead of an I/O error.
bool OnLocalDisk(const std::string& file) {
    struct statfs system {};
    if (::statfs(file.c_str(), &system) != 0) return false;
    switch (static_cast<unsigned long>(system.f_type)) {
    case 0x6969UL:      // NFS
    case 0x517BUL:      // SMB
    case 0xFF534D42UL:  // CIFS
    case 0xFE534D42UL:  // SMB2
    case 0x65735546UL:  // FUSE
    case 0x564CUL:      // NCP
    case 0xC36400UL:    // Ceph
    case 0x5346414FUL:  // AFS
    case 0x6B414653UL:  // kAFS
    case 0x73757245UL:  // Coda
    case 0x19830326UL:  // FhGFS/BeeGFS
        return false;
    default:
        return true;
    }
}

}  // namespace

Result SqliteResult(int rc, const char* message) {
    std::string text = message ? message : sqlite3_errstr(rc);
    int primary = rc & 0xff;
    switch (rc) {
    case SQLITE_CONSTRAINT_PRIMARYKEY: return {code::kDuplicateKey, text};
    case SQLITE_CONSTRAINT_UNIQUE: return {code::kDuplicateIndex, text};
    case SQLITE_CONSTRAINT_NOTNULL: return {code::kNullNotAllowed, text};
    case SQLITE_CONSTRAINT_FOREIGNKEY: return {code::kNoParentRow, text};
    case SQLITE_CONSTRAINT_CHECK: return {code::kCheckFailed, text};
    default: break;
    }
    switch (primary) {
    case SQLITE_OK: return {};
    case SQLITE_DONE: return {code::kNotFound, "Row not found"};
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return {code::kLocked, "Another user holds the database: another DERVANE is changing it. Try again when "
                               "they have finished. (" + text + ")"};
    case SQLITE_CONSTRAINT: return {code::kCheckFailed, text};
    case SQLITE_MISMATCH: return {code::kConversion, text};
    case SQLITE_RANGE:
    case SQLITE_TOOBIG: return {code::kOutOfRange, text};
    case SQLITE_FULL: return {code::kDiskFull, text};
    case SQLITE_READONLY: return {code::kReadOnly, text};
    case SQLITE_CANTOPEN:
    case SQLITE_NOTADB: return {code::kDatabaseNotFound, text};
    case SQLITE_ERROR:
        if (text.rfind("no such table", 0) == 0) return {code::kNoTable, text};
        if (text.rfind("no such column", 0) == 0) return {code::kNoColumn, text};
        if (text.find("syntax error") != std::string::npos || text.rfind("incomplete input", 0) == 0) return {code::kSyntax, text};
        return {code::kGeneric, text};
    default: return {code::kGeneric, text};
    }
}

std::unique_ptr<Connection> OpenSqlite(const ConnectParams& params, Result& result) {
    const std::uint64_t logToken = TakeEngineLog(params.logFile);
    // Only a regular file is a database: the engine would wait for ever on a named pipe, and a device or a
    // folder is no database either.
    struct stat status {};
    if (::stat(params.file.c_str(), &status) == 0 && !S_ISREG(status.st_mode)) {
        const char* what = S_ISDIR(status.st_mode)    ? "it is a folder"
                           : S_ISFIFO(status.st_mode) ? "it is a named pipe"
                                                      : "it is a device or another special file";
        result = {code::kDatabaseNotFound, "The database " + params.file + " is not a file: " + what};
        ReleaseEngineLog(logToken);
        return nullptr;
    }
    // Shared with the other programs on the file; refused while one of them holds it alone (a rebuild renaming a
    // fresh copy over it), so that no program works on a file that is about to be replaced.
    FileHold hold = FileHold::Share(params.file, result);
    if (result.IsError()) {
        ReleaseEngineLog(logToken);
        return nullptr;
    }
    sqlite3* db = nullptr;
    int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX | (params.createFile ? SQLITE_OPEN_CREATE : 0);
    int rc = sqlite3_open_v2(params.file.c_str(), &db, flags, nullptr);
    if (rc != SQLITE_OK) {
        result = SqliteResult(rc, db ? sqlite3_errmsg(db) : nullptr);
        if (rc == SQLITE_CANTOPEN) result.message = "Specified database not found: " + params.file;
        sqlite3_close_v2(db);
        ReleaseEngineLog(logToken);
        return nullptr;
    }
    sqlite3_extended_result_codes(db, 1);
    // Foreign keys cascade a trip's delete and renumbering to its legs and stops; checking the file's header
    // here reports a file that is no database at once.
    {
        MomentaryLockWait wait(db);  // the header is read under the read lock
        rc = sqlite3_exec(db, "PRAGMA foreign_keys = ON; PRAGMA schema_version", nullptr, nullptr, nullptr);
    }
    if (rc != SQLITE_OK) {
        result = SqliteResult(sqlite3_extended_errcode(db), sqlite3_errmsg(db));
        sqlite3_close_v2(db);
        ReleaseEngineLog(logToken);
        return nullptr;
    }
    // Pages are read through a mapping of the file rather than copied into the connection's cache one system call
    // at a time: reports that step through the trees of a quarter of a large fleet read its pages many times over.
    // The mapping takes address space only; the pages are the system's file cache, shared by every connection and
    // process on the file, and the part of a larger file beyond it is read as before. Failing to map is no error.
    if (OnLocalDisk(params.file)) sqlite3_exec(db, "PRAGMA mmap_size = 1073741824", nullptr, nullptr, nullptr);
    // A transaction that writes into a large file's indexes (an import of a month of trips into a year of legs)
    // changes pages all over their trees. Once the changed pages outgrew the page cache (2 MB) the engine wrote
    // them into the file before the commit, which took the file from every other reader until the commit
    // ("Another user holds the database"), and read them back. The cache now grows with a transaction's changes up
    // to 64 MiB before any is written early, and gives the memory back at the commit; reads, sorts and the cache
    // between transactions keep their 2 MB.
    sqlite3_exec(db, "PRAGMA cache_spill = -65536", nullptr, nullptr, nullptr);
    if (!hold.Held()) hold = FileHold::Share(params.file, result);  // a file the engine made just now
    result = {};
    return std::make_unique<SqliteConnection>(db, logToken, std::move(hold));
}

}  // namespace platform::sql
