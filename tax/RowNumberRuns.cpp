#include "tax/RowNumberRuns.h"

#include "foundation/db/DBTrace.h"
#include "foundation/db/DB_General.h"
#include "platform/sql/Engine.h"

#include <algorithm>
#include <memory>

namespace tripreads {

namespace {

// Rows passed over beyond twice the numbers a run names: a walk along a few rows costs less than a step from the
// table's root.
constexpr std::int64_t kRunSlack = 32;

bool Prepare(const std::string& sql, std::unique_ptr<platform::sql::Statement>& statement) {
    const std::string text = gDatabase.Dialect().Markers(sql);
    DBTrace(1, gDatabase.Id(), text, "");
    return DBCheck(DBNextInstanceId(), gDatabase.Connection()->Prepare(text, statement));
}

// Opens the bound statement and gives each row to `row`; false when the database fails (reported).
bool Run(platform::sql::Statement& statement, const std::function<void(const platform::sql::Statement&)>& row) {
    if (!DBCheck(DBNextInstanceId(), statement.Open(false))) return false;
    platform::sql::Result fetched;
    while ((fetched = statement.Fetch()).code == 0) row(statement);
    statement.Close();
    return !fetched.IsError() || DBCheck(DBNextInstanceId(), fetched);
}

} // namespace

bool ReadRowNumbers(const std::string& sql, std::vector<std::int64_t>& rows) {
    rows.clear();
    std::unique_ptr<platform::sql::Statement> statement;
    if (!Prepare(sql, statement)) return false;
    const bool read = Run(*statement, [&](const platform::sql::Statement& s) {
        std::int64_t number = 0;
        if (s.TryInt(0, number)) rows.push_back(number);
    });
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    return read;
}

bool ReadRowsWhere(const std::string& table, const std::string& term, const std::string& columns,
                   const std::string& filter, const std::function<void(const platform::sql::Statement&)>& row) {
    std::vector<std::int64_t> numbers;
    return ReadRowNumbers("SELECT " + table + ".rowid FROM " + table + " WHERE " + term, numbers) &&
           ReadByRowNumbers(numbers, table, columns, filter,
                            [&row](std::size_t, const platform::sql::Statement& s) { row(s); });
}

bool ReadByRowNumbers(const std::vector<std::int64_t>& rows, const std::string& table, const std::string& columns,
                      const std::string& filter,
                      const std::function<void(std::size_t, const platform::sql::Statement&)>& row) {
    if (rows.empty()) return true;
    std::unique_ptr<platform::sql::Statement> statement;
    if (!Prepare("SELECT " + table + ".rowid, " + columns + " FROM " + table + " WHERE " + table +
                     ".rowid BETWEEN ? AND ?" + (filter.empty() ? "" : " AND (" + filter + ")") + " ORDER BY " + table +
                     ".rowid",
                 statement)) {
        return false;
    }
    for (std::size_t first = 0; first < rows.size();) {
        std::size_t end = first + 1;
        while (end < rows.size() &&
               rows[end] - rows[first] < 2 * static_cast<std::int64_t>(end - first + 1) + kRunSlack) {
            ++end;
        }
        statement->BindInt(0, rows[first]);
        statement->BindInt(1, rows[end - 1]);
        std::size_t at = first;
        const bool ran = Run(*statement, [&](const platform::sql::Statement& s) {
            std::int64_t number = 0;
            if (!s.TryInt(0, number)) return;
            while (at < end && rows[at] < number) ++at;
            while (at < end && rows[at] == number) row(at++, s);
        });
        if (!ran) return false;
        first = end;
    }
    return true;
}

} // namespace tripreads
