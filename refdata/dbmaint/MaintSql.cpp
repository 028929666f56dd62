#include "refdata/dbmaint/MaintSql.h"

#include "foundation/db/DB_General.h"

#include <memory>

namespace dbmaint {
namespace sql = platform::sql;
namespace {

sql::Result NotConnected() { return {sql::code::kNotConnected, "Not connected to a database"}; }

sql::Result PrepareBound(std::string_view text, const SqlValues& values, std::unique_ptr<sql::Statement>& statement) {
    sql::Connection* connection = gDatabase.Connection();
    if (!connection)
        return NotConnected();
    sql::Result r = connection->Prepare(text, statement);
    if (r.IsError())
        return r;
    for (size_t i = 0; i < values.size(); ++i) {
        const int index = static_cast<int>(i);
        if (const auto* s = std::get_if<std::string>(&values[i]))
            statement->BindText(index, *s);
        else if (const auto* n = std::get_if<std::int64_t>(&values[i]))
            statement->BindInt(index, *n);
        else
            statement->BindDouble(index, std::get<double>(values[i]));
    }
    return {};
}

} // namespace

sql::Result Exec(std::string_view text, const SqlValues& values) {
    std::unique_ptr<sql::Statement> statement;
    sql::Result r = PrepareBound(text, values, statement);
    if (r.IsError())
        return r;
    r = statement->Execute();
    if (r.code == sql::code::kNotFound)
        r = {};
    return r;
}

sql::Result QueryRows(std::string_view text, std::vector<std::vector<std::string>>& out, const SqlValues& values) {
    out.clear();
    std::unique_ptr<sql::Statement> statement;
    sql::Result r = PrepareBound(text, values, statement);
    if (r.IsError())
        return r;
    r = statement->Open(false);
    if (r.IsError())
        return r;
    const int columns = static_cast<int>(statement->Columns().size());
    while ((r = statement->Fetch()).code == sql::code::kOk) {
        std::vector<std::string> row;
        row.reserve(columns);
        for (int c = 0; c < columns; ++c)
            row.emplace_back(statement->IsNull(c) ? std::string_view{} : statement->GetText(c));
        out.push_back(std::move(row));
    }
    statement->Close();
    return r.IsError() ? r : sql::Result{};
}

sql::Result QueryColumn(std::string_view text, std::vector<std::string>& out, const SqlValues& values) {
    std::vector<std::vector<std::string>> rows;
    sql::Result r = QueryRows(text, rows, values);
    out.clear();
    for (auto& row : rows)
        out.push_back(row.empty() ? std::string{} : std::move(row[0]));
    return r;
}

sql::Result QueryDouble(std::string_view text, double& out, const SqlValues& values) {
    out = 0;
    std::unique_ptr<sql::Statement> statement;
    sql::Result r = PrepareBound(text, values, statement);
    if (r.IsError())
        return r;
    r = statement->Open(false);
    if (r.IsError())
        return r;
    r = statement->Fetch();
    if (r.code == sql::code::kOk && !statement->IsNull(0))
        out = statement->GetDouble(0);
    statement->Close();
    return r.IsError() ? r : sql::Result{};
}

std::string QuotedName(std::string_view name) {
    std::string out = "\"";
    for (const char c : name) {
        out += c;
        if (c == '"')
            out += '"';
    }
    return out + "\"";
}

bool IsPostgres() {
    return gDatabase.Connection() && gDatabase.Connection()->Engine() == sql::EngineKind::PostgreSQL;
}

sql::Result WithLockWait(const std::function<sql::Result()>& work) {
    if (!IsPostgres())
        return work();
    if (sql::Result r = Exec("set local lock_timeout = '10s'"); r.IsError())
        return r;
    if (sql::Result r = work(); r.IsError())
        return r;
    return Exec("set local lock_timeout to default");
}

sql::Result Commit() {
    return gDatabase.Connection() ? gDatabase.Connection()->Commit() : NotConnected();
}

sql::Result Rollback() {
    return gDatabase.Connection() ? gDatabase.Connection()->Rollback() : NotConnected();
}

} // namespace dbmaint
