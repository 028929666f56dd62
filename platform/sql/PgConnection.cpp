#include "platform/sql/PgConnection.h"

#include "platform/sql/Dialect.h"
#include "platform/sql/FaultInjection.h"

#include <libpq-fe.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstring>
#include <unordered_map>

namespace platform::sql {
namespace {

// Type oids of the built-in types the program's schema uses.
enum : Oid {
    kBool = 16, kInt8 = 20, kInt2 = 21, kInt4 = 23, kText = 25, kFloat4 = 700, kFloat8 = 701, kBpchar = 1042,
    kVarchar = 1043, kDate = 1082, kTime = 1083, kTimestamp = 1114, kTimestampTz = 1184, kNumeric = 1700
};

struct ResultDeleter {
    void operator()(PGresult* r) const { PQclear(r); }
};
using PgResult = std::unique_ptr<PGresult, ResultDeleter>;

Result FromPgResult(const PGresult* r, PGconn* conn) {
    if (!r) return {code::kNotConnected, PQerrorMessage(conn)};
    ExecStatusType status = PQresultStatus(r);
    if (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK || status == PGRES_EMPTY_QUERY) return {};
    const char* state = PQresultErrorField(r, PG_DIAG_SQLSTATE);
    const char* primary = PQresultErrorField(r, PG_DIAG_MESSAGE_PRIMARY);
    const char* constraint = PQresultErrorField(r, PG_DIAG_CONSTRAINT_NAME);
    std::string message = primary ? primary : PQresultErrorMessage(r);
    if (!state) return {PQstatus(conn) == CONNECTION_OK ? code::kGeneric : code::kNotConnected, message};
    return {PgSqlCode(state, message, constraint ? constraint : ""), message};
}

class PgConnection;

class PgStatement final : public Statement {
public:
    PgStatement(PgConnection& connection, std::string name, std::string sql, int params, bool select);
    ~PgStatement() override;

    const std::vector<ColumnDesc>& Columns() const override { return columns_; }
    int ParamCount() const override { return static_cast<int>(values_.size()); }

    void BindNull(int i) override { Slot(i).reset(); }
    void BindText(int i, std::string_view v) override { Slot(i) = std::string(v); }
    void BindInt(int i, int64_t v) override { Slot(i) = std::to_string(v); }
    void BindDouble(int i, double v) override {
        char buffer[32];
        auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, v);
        Slot(i) = std::string(buffer, end);
    }

    [[nodiscard]] Result Execute() override;
    Result Open(bool lockRows) override;
    Result Fetch() override;
    void Close() override {
        result_.reset();
        pending_ = {};
    }

    bool IsNull(int c) const override { return PQgetisnull(result_.get(), row_, c); }
    int64_t GetInt(int c) const override {
        const char* v = PQgetvalue(result_.get(), row_, c);
        int64_t out = 0;
        std::from_chars(v, v + PQgetlength(result_.get(), row_, c), out);
        return out;
    }
    double GetDouble(int c) const override {
        const char* v = PQgetvalue(result_.get(), row_, c);
        double out = 0;
        std::from_chars(v, v + PQgetlength(result_.get(), row_, c), out);
        return out;
    }
    std::string_view GetText(int c) const override {
        return {PQgetvalue(result_.get(), row_, c), static_cast<size_t>(PQgetlength(result_.get(), row_, c))};
    }
    // The fetch loop's reads: the length first, NULL asked only of an empty value (libpq gives a NULL as an
    // empty text), so that a value costs the two calls a plain libpq loop makes.
    bool TryInt(int c, int64_t& v) const override {
        const PGresult* r = result_.get();
        const int length = PQgetlength(r, row_, c);
        if (length == 0 && PQgetisnull(r, row_, c)) return false;
        const char* text = PQgetvalue(r, row_, c);
        v = 0;
        std::from_chars(text, text + length, v);
        return true;
    }
    bool TryDouble(int c, double& v) const override {
        const PGresult* r = result_.get();
        const int length = PQgetlength(r, row_, c);
        if (length == 0 && PQgetisnull(r, row_, c)) return false;
        const char* text = PQgetvalue(r, row_, c);
        v = 0;
        std::from_chars(text, text + length, v);
        return true;
    }
    bool TryText(int c, std::string_view& v) const override {
        const PGresult* r = result_.get();
        const int length = PQgetlength(r, row_, c);
        if (length == 0 && PQgetisnull(r, row_, c)) return false;
        v = {PQgetvalue(r, row_, c), static_cast<size_t>(length)};
        return true;
    }
    const TextValue* RowTexts() const override {
        const PGresult* r = result_.get();
        const int row = row_;
        if (!r || row < 0 || row >= rows_) return nullptr;
        // Locals, so that the loop keeps them in registers across the library's calls.
        TextValue* const texts = texts_.data();
        const int n = static_cast<int>(texts_.size());
        // A value in text form ends at its terminating zero (its length is its strlen, as libpq documents); a
        // NULL reads as an empty text.
        for (int c = 0; c < n; ++c) {
            const char* value = PQgetvalue(r, row, c);
            const size_t length = std::strlen(value);
            texts[c] = {length == 0 && PQgetisnull(r, row, c) ? nullptr : value, length};
        }
        return texts;
    }
    ColumnKind ValueKind(int c) const override { return IsNull(c) ? ColumnKind::Unknown : columns_[c].kind; }
    std::string Plan() override;

private:
    std::optional<std::string>& Slot(int i) {
        if (i >= static_cast<int>(values_.size())) values_.resize(i + 1);
        return values_[i];
    }
    Result Run(bool lock);
    void DescribeFrom(const PGresult* r);

    PgConnection& connection_;
    std::weak_ptr<int> alive_;
    std::string name_;
    std::string sql_;
    bool select_;
    std::vector<std::optional<std::string>> values_;
    std::vector<ColumnDesc> columns_;
    PgResult result_;
    mutable std::vector<TextValue> texts_;  // RowTexts, one per column of the result
    Result pending_;  // an error of the select's execution, reported by the first fetch
    int row_ = -1;
    int rows_ = 0;
};

class PgConnection final : public Connection {
public:
    explicit PgConnection(PGconn* conn) : conn_(conn) {}
    ~PgConnection() override { PQfinish(conn_); }

    // Statements may outlive their connection; they check this token before they touch it.
    std::weak_ptr<int> Token() const { return alive_; }

    EngineKind Engine() const override { return EngineKind::PostgreSQL; }

    Result Prepare(std::string_view sql, std::unique_ptr<Statement>& out) override {
        if (auto fault = FaultAtThisCall()) return *fault;
        Dialect dialect(EngineKind::PostgreSQL);
        int params = 0;
        std::string text = dialect.Markers(sql, &params);
        std::string name = "dv" + std::to_string(++statements_);
        PgResult result;
        Result r = Guarded(
            false, result, [&] { return PQsendPrepare(conn_, name.c_str(), text.c_str(), 0, nullptr); },
            [&] { return PQprepare(conn_, name.c_str(), text.c_str(), 0, nullptr); });
        if (r.IsError()) return r;
        r = Settle(result.get());
        if (r.IsError()) return r;
        size_t i = 0;
        while (i < sql.size() && std::isspace(static_cast<unsigned char>(sql[i]))) ++i;
        std::string word;
        while (i < sql.size() && std::isalpha(static_cast<unsigned char>(sql[i]))) word += static_cast<char>(std::tolower(sql[i++]));
        bool select = word == "select" || word == "with" || word == "values";
        out = std::make_unique<PgStatement>(*this, std::move(name), std::move(text), params, select);
        return {};
    }

    [[nodiscard]] Result ExecuteScript(std::string_view sql) override {
        if (auto fault = FaultAtThisCall()) return *fault;
        defaults_.clear();  // a script may change the tables
        Result r = Guard(true);
        if (r.IsError()) return r;
        PgResult result(PQexec(conn_, std::string(sql).c_str()));
        return Settle(result.get());
    }

    [[nodiscard]] Result Commit() override {
        // A commit that fails ends the transaction as the engines do on a full disk: its work is undone.
        if (auto fault = FaultAtThisCall()) {
            End("ROLLBACK");
            return *fault;
        }
        return End("COMMIT");
    }
    Result Rollback() override { return End("ROLLBACK"); }

    Result ColumnDefaults(std::string_view table, std::vector<ColumnDefault>& out) override {
        out.clear();
        std::string lower;
        for (char c : table) {
            if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_') return {};
            lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        }
        // The catalogue is slow to ask and the program changes no table, so each table is asked once.
        if (auto known = defaults_.find(lower); known != defaults_.end()) {
            out = known->second;
            return {};
        }
        const char* sql =
            "select column_name, column_default from information_schema.columns "
            "where table_schema = current_schema() and table_name = $1 order by ordinal_position";
        const char* values[] = {lower.c_str()};
        Result r = Guard(false);
        if (r.IsError()) return r;
        PgResult result(PQexecParams(conn_, sql, 1, nullptr, values, nullptr, nullptr, 0));
        r = Settle(result.get());
        if (r.IsError()) return r;
        for (int row = 0; row < PQntuples(result.get()); ++row) {
            ColumnDefault column{Declared(PQgetvalue(result.get(), row, 0)), std::nullopt};
            if (!PQgetisnull(result.get(), row, 1)) {
                std::string value = PQgetvalue(result.get(), row, 1);
                if (value.rfind("NULL", 0) != 0) column.value = Dialect::DefaultText(value);
            }
            out.push_back(std::move(column));
        }
        if (!out.empty()) defaults_[lower] = out;
        return {};
    }

    void SetIdentifierNames(const std::vector<std::string>& names) override {
        for (const std::string& name : names) {
            std::string lower;
            for (char c : name) lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            names_.emplace(std::move(lower), name);
        }
    }

    // The schema's spelling of a name the engine folded to lower case.
    std::string Declared(const char* name) const {
        auto it = names_.find(name);
        return it == names_.end() ? std::string(name) : it->second;
    }

    // Before an engine call that may fail: opens the transaction when asked (begin) and, inside a transaction,
    // sets a savepoint after the last successful statement, so that a failure undoes only the failing call.
    Result Guard(bool begin) { return RunCommands(GuardCommands(begin)); }

    // A prepared statement run behind its guard (above). The guard's commands and the statement go to the server
    // together, as a pipeline, and their answers come back in one exchange: a statement in a transaction costs one
    // wait for the server, not two. Answers the guard's failure (the statement then does not run), else success
    // with the statement's own result in `out`.
    Result ExecPrepared(bool begin, const std::string& name, const std::vector<const char*>& values, PgResult& out) {
        const int count = static_cast<int>(values.size());
        return Guarded(
            begin, out,
            [&] { return PQsendQueryPrepared(conn_, name.c_str(), count, values.data(), nullptr, nullptr, 0); },
            [&] { return PQexecPrepared(conn_, name.c_str(), count, values.data(), nullptr, nullptr, 0); });
    }

    // A call behind its guard, sent with the guard's commands in one pipeline (`send`), or on its own after them
    // (`exec`) where the connection cannot take a pipeline.
    template <typename Send, typename Exec> Result Guarded(bool begin, PgResult& out, Send send, Exec exec) {
        out.reset();
        const std::vector<std::string> guard = GuardCommands(begin);
        if (guard.empty() || PQenterPipelineMode(conn_) != 1) {
            if (Result r = RunCommands(guard); r.IsError()) return r;
            out.reset(exec());
            return {};
        }
        bool sent = true;
        for (const std::string& command : guard)
            sent = sent && PQsendQueryParams(conn_, command.c_str(), 0, nullptr, nullptr, nullptr, nullptr, 0) == 1;
        sent = sent && send() == 1;
        sent = sent && PQpipelineSync(conn_) == 1;
        // A call not sent whole ends what went before it with a sync of its own, so that the pipeline can be left.
        if (!sent) PQpipelineSync(conn_);
        Result guarded;
        // Each query's answers end with a null; the pipeline's end comes last.
        const std::size_t queries = guard.size() + 1;
        std::size_t ended = 0;
        for (;;) {
            PgResult result(PQgetResult(conn_));
            if (!result) {
                if (++ended > queries || PQstatus(conn_) == CONNECTION_BAD) break;
                continue;
            }
            if (PQresultStatus(result.get()) == PGRES_PIPELINE_SYNC) break;
            if (ended < guard.size()) {
                if (!guarded.IsError() && PQresultStatus(result.get()) != PGRES_PIPELINE_ABORTED)
                    guarded = FromPgResult(result.get(), conn_);
            } else if (!out) {
                out = std::move(result);
            }
        }
        if (!sent && !guarded.IsError())
            guarded = {PQstatus(conn_) == CONNECTION_OK ? code::kGeneric : code::kNotConnected, PQerrorMessage(conn_)};
        PQexitPipelineMode(conn_);
        if (guarded.IsError()) out.reset();
        return guarded;
    }

    // After the call: a failure inside a transaction goes back to the savepoint; a success marks it used.
    Result Settle(const PGresult* r) {
        Result result = FromPgResult(r, conn_);
        if (!inTransaction_) return result;
        if (result.IsError()) {
            PgResult back(PQexec(conn_, "ROLLBACK TO SAVEPOINT dv_statement"));
            clean_ = true;
        } else {
            clean_ = false;
        }
        return result;
    }

    void Deallocate(std::string name) {
        deallocate_.push_back(std::move(name));
        if (!inTransaction_ && deallocate_.size() >= 32) {
            // Outside a transaction a failed clean-up loses nothing: the next statement meets the same server.
            (void)RunCommands(TakeDeallocations());
        }
    }

    PGconn* Handle() const { return conn_; }

    bool Lost() override {
        if (PQstatus(conn_) == CONNECTION_BAD) return true;
        // A server that shut down sent its last message and closed the socket: reading the message, then the end
        // of the stream, marks the link lost. Nothing waits: only what has arrived is read.
        for (int read = 0; read < 2; ++read) {
            if (!PQconsumeInput(conn_) || PQstatus(conn_) == CONNECTION_BAD) return true;
        }
        return false;
    }

private:
    // The commands a guard sends (see Guard), with the state they leave: the prepared statements let go of, then
    // the transaction's opening or its savepoint moved past the last successful statement.
    std::vector<std::string> GuardCommands(bool begin) {
        std::vector<std::string> commands = TakeDeallocations();
        if (!inTransaction_ && begin) {
            commands.emplace_back("BEGIN");
            commands.emplace_back("SAVEPOINT dv_statement");
            inTransaction_ = true;
            clean_ = true;
        } else if (inTransaction_ && !clean_) {
            commands.emplace_back("RELEASE SAVEPOINT dv_statement");
            commands.emplace_back("SAVEPOINT dv_statement");
            clean_ = true;
        }
        return commands;
    }

    // The prepared statements let go of since the last command to the server, as commands.
    std::vector<std::string> TakeDeallocations() {
        std::vector<std::string> commands;
        for (const std::string& name : deallocate_) commands.push_back("DEALLOCATE " + name);
        deallocate_.clear();
        return commands;
    }

    Result End(const char* verb) {
        std::vector<std::string> commands = TakeDeallocations();
        if (inTransaction_) commands.emplace_back(verb);
        inTransaction_ = false;
        return RunCommands(commands);
    }

    // Commands run in one exchange with the server, as one text; none is no call.
    Result RunCommands(const std::vector<std::string>& commands) {
        std::string sql;
        for (const std::string& command : commands) sql += command + "; ";
        if (sql.empty()) return {};
        PgResult result(PQexec(conn_, sql.c_str()));
        return FromPgResult(result.get(), conn_);
    }

    PGconn* conn_;
    long statements_ = 0;
    bool inTransaction_ = false;
    bool clean_ = true;
    std::vector<std::string> deallocate_;
    std::unordered_map<std::string, std::string> names_;
    std::unordered_map<std::string, std::vector<ColumnDefault>> defaults_;
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

PgStatement::PgStatement(PgConnection& connection, std::string name, std::string sql, int params, bool select)
    : connection_(connection), alive_(connection.Token()), name_(std::move(name)), sql_(std::move(sql)),
      select_(select), values_(params) {}

PgStatement::~PgStatement() {
    if (!alive_.expired()) connection_.Deallocate(std::move(name_));
}

void PgStatement::DescribeFrom(const PGresult* r) {
    columns_.clear();
    int n = PQnfields(r);
    for (int i = 0; i < n; ++i) {
        ColumnDesc d;
        d.name = connection_.Declared(PQfname(r, i));
        int mod = PQfmod(r, i);
        switch (PQftype(r, i)) {
        case kInt2: d.kind = ColumnKind::SmallInt; break;
        case kInt4:
        case kInt8: d.kind = ColumnKind::Int; break;
        case kFloat4: d.kind = ColumnKind::Float; break;
        case kFloat8: d.kind = ColumnKind::Double; break;
        case kNumeric:
            if (mod >= 4) {
                d.kind = ColumnKind::Decimal;
                d.precision = ((mod - 4) >> 16) & 0xffff;
                d.scale = (mod - 4) & 0xffff;
            } else {
                d.kind = ColumnKind::Double;  // a sum or another computed number without a declared precision
            }
            break;
        case kDate: d.kind = ColumnKind::Date; break;
        case kTime: d.kind = ColumnKind::Time; break;
        case kTimestamp:
        case kTimestampTz: d.kind = ColumnKind::Timestamp; break;
        case kBpchar:
        case kVarchar:
            d.kind = ColumnKind::Text;
            d.width = mod >= 4 ? mod - 4 : 32767;
            break;
        default:
            d.kind = ColumnKind::Text;
            d.width = 32767;
            break;
        }
        columns_.push_back(std::move(d));
    }
}

Result PgStatement::Run(bool lock) {
    if (alive_.expired()) return {code::kNotConnected, "Not connected to a database"};
    std::vector<const char*> values(values_.size());
    for (size_t i = 0; i < values_.size(); ++i) values[i] = values_[i] ? values_[i]->c_str() : nullptr;
    Result r = connection_.ExecPrepared(lock, name_, values, result_);
    if (r.IsError()) return r;
    return connection_.Settle(result_.get());
}

Result PgStatement::Execute() {
    if (auto fault = FaultAtThisCall()) return *fault;
    Result r = Run(true);
    if (!r.IsError() && !select_) {
        const char* tuples = PQcmdTuples(result_.get());
        if (tuples[0] == '0' && tuples[1] == 0) r = {code::kNotFound, "Row not found"};
    }
    result_.reset();
    return r;
}

Result PgStatement::Open(bool lockRows) {
    row_ = -1;
    rows_ = 0;
    if (auto fault = FaultAtThisCall()) {
        result_.reset();
        pending_ = {};
        return *fault;
    }
    pending_ = Run(lockRows);
    if (pending_.IsError() && !alive_.expired()) {
        // The columns still come from the statement, so that the caller's row storage knows its fields. A server
        // that cannot describe them either (the link is gone) fails the open with the statement's own cause:
        // a caller that goes on to set fields of the row would otherwise report unknown names instead.
        result_.reset(PQdescribePrepared(connection_.Handle(), name_.c_str()));
        const bool described = result_ && PQresultStatus(result_.get()) == PGRES_COMMAND_OK;
        if (described) DescribeFrom(result_.get());
        result_.reset();
        if (described) return {};
        Result failure = std::move(pending_);
        pending_ = {};
        return failure;
    }
    DescribeFrom(result_.get());
    rows_ = PQntuples(result_.get());
    texts_.assign(static_cast<size_t>(PQnfields(result_.get())), TextValue{});
    return {};
}

Result PgStatement::Fetch() {
    if (auto fault = FaultAtThisCall()) return *fault;
    if (pending_.IsError()) {
        Result r = std::move(pending_);
        pending_ = {};
        return r;
    }
    if (!result_ || row_ + 1 >= rows_) {
        row_ = rows_;  // past the last row: no current row
        return {code::kNotFound, "Row not found"};
    }
    ++row_;
    return {};
}

std::string PgStatement::Plan() {
    if (!values_.empty() || alive_.expired()) return {};
    PGconn* conn = connection_.Handle();
    if (connection_.Guard(false).IsError()) return {};
    PgResult r(PQexec(conn, ("EXPLAIN " + sql_).c_str()));
    if (connection_.Settle(r.get()).IsError()) return {};
    std::string text;
    for (int i = 0; i < PQntuples(r.get()); ++i) {
        if (i) text += "; ";
        text += PQgetvalue(r.get(), i, 0);
    }
    return text;
}

void IgnoreNotice(void*, const PGresult*) {}

}  // namespace

int PgSqlCode(std::string_view state, std::string_view message, std::string_view constraint) {
    if (state == "55P03") return code::kLocked;
    if (state == "40P01") return code::kDeadlock;
    if (state == "23505") return constraint.size() > 5 && constraint.substr(constraint.size() - 5) == "_pkey" ? code::kDuplicateKey : code::kDuplicateIndex;
    if (state == "23503") return message.rfind("update or delete", 0) == 0 ? code::kRowReferenced : code::kNoParentRow;
    if (state == "23502") return code::kNullNotAllowed;
    if (state == "23514") return code::kCheckFailed;
    if (state == "42P01") return code::kNoTable;
    if (state == "42703") return code::kNoColumn;
    if (state == "42601") return code::kSyntax;
    if (state == "22001") return -638;  // right truncation of string data
    if (state == "22003") return code::kOutOfRange;
    if (state.substr(0, 2) == "22") return code::kConversion;
    if (state == "28P01" || state == "28000") return code::kBadLogin;
    if (state == "3D000") return code::kDatabaseNotFound;
    if (state.substr(0, 2) == "08") return code::kNotConnected;
    if (state.substr(0, 3) == "57P") return code::kNotConnected;  // the server shut down or is starting
    if (state == "53100") return code::kDiskFull;
    if (state == "25006") return code::kReadOnly;
    if (state == "42501") return code::kNoPermission;
    return code::kGeneric;
}

int PgConnectFailureCode(std::string_view sqlstate, std::string_view message) {
    const auto has = [](std::string_view text, std::string_view words) {
        return text.find(words) != std::string_view::npos;
    };
    // A server that refused the login names a role or database in quotes; the quoted name may hold any word, so
    // the words around it are looked for.
    const auto named = [](std::string_view text, std::string_view before, std::string_view after) {
        for (size_t at = text.find(before); at != std::string_view::npos; at = text.find(before, at + 1)) {
            const size_t close = text.find('"', at + before.size());
            if (close != std::string_view::npos && text.substr(close + 1, after.size()) == after) return true;
        }
        return false;
    };
    // The role has no right to connect to the database, may not log in at all, or the server's access list
    // (pg_hba.conf) lets it in from nowhere this computer is or turns it away: the server answered, and trying
    // again will not help.
    const auto notAllowed = [&](std::string_view text) {
        return has(text, "permission denied for database") || has(text, "is not permitted to log in") ||
               has(text, "no pg_hba.conf entry") || has(text, "pg_hba.conf rejects connection") ||
               has(text, "\": host rejected");
    };
    // Any way of proving who the role is failed ("password", "Peer", "Ident", "certificate", "LDAP" ...
    // "authentication failed for user"), the role is unknown, or the server asked for a password and the settings
    // give none.
    const auto refusedLogin = [&](std::string_view text) {
        return has(text, "authentication failed for user") || has(text, "no password supplied") ||
               named(text, "role \"", " does not exist");
    };
    if (sqlstate == "28P01") return code::kBadLogin;
    if (sqlstate == "3D000") return code::kDatabaseNotFound;
    if (sqlstate == "42501") return code::kNoPermission;
    // A failed authentication of another kind than a password, an unknown role (where the server asks no
    // password), a role that may not log in, the access list: one state, told apart by the server's English words
    // (a server answering in another language is taken as no right). Each attempt libpq made answers on a line of
    // its own: where the access list turned one away (an office that takes only SSL connections, asked once
    // without) and the other got as far as its login (an LDAP or certificate login refused), the login tells the
    // cause.
    if (sqlstate == "28000") {
        for (size_t at = 0; at < message.size();) {
            const size_t end = std::min(message.find('\n', at), message.size());
            const std::string_view line = message.substr(at, end - at);
            if (!notAllowed(line) && refusedLogin(line)) return code::kBadLogin;
            at = end + 1;
        }
        return code::kNoPermission;
    }
    if (!sqlstate.empty()) return code::kConnectionFailed;
    if (notAllowed(message)) return code::kNoPermission;
    if (refusedLogin(message)) return code::kBadLogin;
    if (named(message, "database \"", " does not exist")) return code::kDatabaseNotFound;
    return code::kConnectionFailed;
}

ConnectFailure SplitConnectFailure(std::string_view verbose) {
    ConnectFailure failure;
    std::string& out = failure.message;
    // The state follows the severity: "FATAL:  28P01: ". Where libpq tried more than once (sslmode "prefer" tries
    // again without SSL after any refusal over SSL, "allow" again with SSL after one without), each attempt's line
    // holds its own; the first decides, unless it is 28000 and a later attempt's differs: an attempt the server's
    // access list turned away (an office that takes only SSL connections, asked first without) never reached the
    // login, and the attempt that got further tells the cause (a wrong password, not a missing right).
    const auto isStateChar = [](char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z'); };
    const auto stateAt = [&](std::string_view line) {
        for (size_t colon = line.find(":  "); colon != std::string_view::npos; colon = line.find(":  ", colon + 1)) {
            const size_t state = colon + 3;
            if (state + 7 <= line.size() && line.substr(state + 5, 2) == ": " &&
                std::all_of(line.begin() + static_cast<std::ptrdiff_t>(state),
                            line.begin() + static_cast<std::ptrdiff_t>(state + 5), isStateChar))
                return state;
        }
        return std::string_view::npos;
    };
    // The line naming the server's source ("LOCATION:  auth_failed, auth.c:334", its label in the language of
    // this computer's libpq): it ends with a C file's name and a line number.
    const auto isSourceLine = [](std::string_view line) {
        while (!line.empty() && (line.back() == '\r' || line.back() == ' '))
            line.remove_suffix(1);
        size_t digits = 0;
        while (digits < line.size() && std::isdigit(static_cast<unsigned char>(line[line.size() - 1 - digits])))
            ++digits;
        if (digits == 0)
            return false;
        line.remove_suffix(digits);
        while (!line.empty() && line.back() == ' ')
            line.remove_suffix(1);
        if (line.empty() || line.back() != ':')
            return false;
        line.remove_suffix(1);
        while (!line.empty() && line.back() == ' ')
            line.remove_suffix(1);
        return line.size() > 2 && line.substr(line.size() - 2) == ".c" && line.find(", ") != std::string_view::npos;
    };
    // Every line without its state, but the source lines after the first state.
    for (size_t at = 0; at < verbose.size();) {
        const size_t end = verbose.find('\n', at);
        const std::string_view line = verbose.substr(at, end == std::string_view::npos ? end : end - at + 1);
        at += line.size();
        const std::string_view text = line.substr(0, line.find('\n'));
        if (const size_t state = stateAt(text); state != std::string_view::npos) {
            const std::string_view lineState = text.substr(state, 5);
            if (failure.sqlstate.empty() || (failure.sqlstate == "28000" && lineState != "28000"))
                failure.sqlstate = std::string(lineState);
            out.append(line.substr(0, state));
            out.append(line.substr(state + 7));
        }
        else if (failure.sqlstate.empty() || !isSourceLine(text))
            out.append(line);
    }
    return failure;
}

namespace {

// Connects as PQconnectdbParams does, with a failure's message carrying the server's SQLSTATE. A connection's
// verbosity can be set only once the connection exists: it is started, given the verbosity, and made afresh by
// PQreset, which waits for it as PQconnectdbParams does: connect_timeout for each host and each of a host's
// addresses, then the next one (a name whose first address a firewall drops silently still reaches the server by
// the next). Polling the started connection with one deadline instead gave up at the first silent address. The
// attempt the reset drops has only begun: over a network nothing is sent yet; on a local socket, which connects at
// once, the server's process for it ends silently when it finds the socket closed. Null only when libpq had no
// memory.
PGconn* ConnectAskingState(const char* const* keys, const char* const* values) {
    PGconn* conn = PQconnectStartParams(keys, values, 0);
    if (!conn || PQstatus(conn) == CONNECTION_BAD)
        return conn;
    PQsetErrorVerbosity(conn, PQERRORS_VERBOSE);
    PQreset(conn);
    return conn;
}

} // namespace

std::unique_ptr<Connection> OpenPostgres(const ConnectParams& params, Result& result) {
    // How long a connection waits for each of the server's addresses to answer.
    constexpr int kConnectSeconds = 10;
    std::vector<const char*> keys, values;
    auto add = [&](const char* key, const std::string& value) {
        if (value.empty())
            return;
        keys.push_back(key);
        values.push_back(value.c_str());
    };
    // The session's settings: ISO dates month-first for input, a lock that another connection holds fails the
    // statement at once instead of waiting for it, and a backslash inside quotes is an ordinary character (the
    // layer doubles only quotes; with standard_conforming_strings off, which a server or role may set, a
    // backslash would escape the closing quote of a value).
    // An administrator's defaults for a database or role are put back to the server's own where the program
    // relies on them: each statement sees what other connections committed before it (a transaction open while a
    // trip sheet holds its row would otherwise keep reading the moment it began, and a row another clerk changed
    // since would fail to lock), no statement is cut off after a time (an archive or a tax base runs for minutes),
    // and a transaction left open while the clerk works in a window is not ended by the server.
    const std::string options =
        "-c DateStyle=ISO,MDY -c lock_timeout=1 -c client_min_messages=warning -c standard_conforming_strings=on"
        " -c default_transaction_isolation=read\\ committed -c statement_timeout=0"
        " -c idle_in_transaction_session_timeout=0";
    add("host", params.host);
    add("port", params.port);
    add("dbname", params.database);
    add("user", params.user);
    add("password", params.password);
    add("sslmode", params.sslMode);
    add("sslrootcert", params.sslRootCert);
    add("options", options);
    static const std::string encoding = "UTF8", application = "dervane", timeout = std::to_string(kConnectSeconds);
    add("client_encoding", encoding);
    add("application_name", application);
    add("connect_timeout", timeout);
    keys.push_back(nullptr);
    values.push_back(nullptr);
    PGconn* conn = ConnectAskingState(keys.data(), values.data());
    if (!conn || PQstatus(conn) != CONNECTION_OK) {
        ConnectFailure failure = SplitConnectFailure(conn ? PQerrorMessage(conn) : "out of memory");
        std::string& message = failure.message;
        while (!message.empty() && (message.back() == '\n' || message.back() == ' '))
            message.pop_back();
        result = {PgConnectFailureCode(failure.sqlstate, message), message};
        PQfinish(conn);
        return nullptr;
    }
    // The session's own errors are read field by field; their messages are libpq's usual ones.
    PQsetErrorVerbosity(conn, PQERRORS_DEFAULT);
    PQsetNoticeReceiver(conn, IgnoreNotice, nullptr);
    const char* conforming = PQparameterStatus(conn, "standard_conforming_strings");
    if (!conforming || std::string_view(conforming) != "on") {
        result = {code::kConnectionFailed, "The database server does not keep backslashes in quoted values as they are "
                                           "(standard_conforming_strings is off)"};
        PQfinish(conn);
        return nullptr;
    }
    // A session idle between two of the clerk's steps is not ended by the server (from version 14 on, which
    // knows the setting; an older server refuses its name).
    if (PQserverVersion(conn) >= 140000) {
        PgResult idle(PQexec(conn, "SET idle_session_timeout = 0"));
        if (PQresultStatus(idle.get()) != PGRES_COMMAND_OK) {
            std::string message = PQresultErrorMessage(idle.get());
            while (!message.empty() && (message.back() == '\n' || message.back() == ' '))
                message.pop_back();
            result = {code::kConnectionFailed, message};
            PQfinish(conn);
            return nullptr;
        }
    }
    result = {};
    return std::make_unique<PgConnection>(conn);
}

} // namespace platform::sql
