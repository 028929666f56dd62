#include "refdata/dbmaint/DbValidator.h"

#include "refdata/dbmaint/MaintSql.h"
#include "refdata/dbmaint/YearArchive.h"

namespace {

using dbmaint::QuotedName;

constexpr size_t kMostProblems = 100;

void Add(std::vector<std::string>& problems, std::string text) {
    if (problems.size() < kMostProblems)
        problems.push_back(std::move(text));
}

} // namespace

bool DbValidator::Validate(std::vector<std::string>& problems) {
    problems.clear();
    dbmaint::Commit();
    if (!dbmaint::IsPostgres()) {
        std::vector<std::string> lines;
        platform::sql::Result r = dbmaint::QueryColumn("pragma main.integrity_check", lines);
        if (r.IsError())
            Add(problems, "The database file is damaged: " + r.message);
        for (const auto& line : lines)
            if (line != "ok")
                Add(problems, line);
        std::vector<std::vector<std::string>> rows;
        r = dbmaint::QueryRows("pragma main.foreign_key_check", rows);
        if (r.IsError())
            Add(problems, "The links between the tables cannot be checked: " + r.message);
        for (const auto& row : rows)
            Add(problems, "Row " + row[1] + " of " + row[0] + " refers to a missing row of " + row[2]);
        return problems.empty();
    }
    // Server: every single-column foreign key of the program's schema, row by row. The tables come as the server
    // writes a regclass (quoted where needed, with their schema when it is not the current one), the columns as
    // plain names. The keys come by table and name, and each key's missing values in their order, so that two runs
    // on one database give the same report.
    std::vector<std::vector<std::string>> keys;
    platform::sql::Result r = dbmaint::QueryRows(
        "select c.conrelid::regclass::text, a.attname, c.confrelid::regclass::text, af.attname "
        "from pg_constraint c join pg_attribute a on a.attrelid = c.conrelid and a.attnum = c.conkey[1] "
        "join pg_attribute af on af.attrelid = c.confrelid and af.attnum = c.confkey[1] "
        "where c.contype = 'f' and c.connamespace = (select oid from pg_namespace where nspname = current_schema()) "
        "order by 1, c.conname",
        keys);
    if (r.IsError())
        Add(problems, "The links between the tables cannot be checked: " + r.message);
    for (const auto& key : keys) {
        std::vector<std::string> orphans;
        const std::string column = QuotedName(key[1]);
        r = dbmaint::QueryColumn("select x." + column + " from " + key[0] + " x where x." + column +
                                     " is not null and not exists (select 1 from " + key[2] + " y where y." +
                                     QuotedName(key[3]) + " = x." + column + ") order by 1 limit 100",
                                 orphans);
        if (r.IsError())
            Add(problems, "Table " + key[0] + " cannot be read: " + r.message);
        for (const auto& value : orphans)
            Add(problems, "A row of " + key[0] + " refers to " + key[2] + " '" + value + "', which is missing");
    }
    std::vector<std::string> tables;
    dbmaint::QueryColumn("select table_name from information_schema.tables where table_schema = current_schema() "
                         "and table_type = 'BASE TABLE' order by 1",
                         tables);
    for (const auto& table : tables) {
        double n = 0;
        r = dbmaint::QueryDouble("select count(*) from " + QuotedName(table), n);
        if (r.IsError())
            Add(problems, "Table " + table + " cannot be read: " + r.message);
    }
    dbmaint::Rollback();
    return problems.empty();
}
