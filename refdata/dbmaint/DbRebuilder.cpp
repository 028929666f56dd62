#include "refdata/dbmaint/DbRebuilder.h"

#include "foundation/db/DB_FileCopy.h"
#include "foundation/db/DB_General.h"
#include "foundation/util/NumberText.h"
#include "refdata/dbmaint/MaintSql.h"
#include "refdata/dbmaint/SingleUser.h"
#include "refdata/dbmaint/YearArchive.h"
#include "schema/SchemaScript.h"

#include <cctype>
#include <cstdio>

#include <filesystem>
#include <map>
#include <regex>
#include <set>
#include <vector>

namespace fs = std::filesystem;
using dbmaint::Exec;
using dbmaint::QueryColumn;
using dbmaint::QueryDouble;

namespace {

// The file a database path names: the path itself, or when it is a symbolic link the file at the end of the link
// (the link's own folder stays as it is written). The path when the link cannot be followed.
std::string DatabaseFileBehindLinks(const std::string& path) {
    std::error_code ec;
    if (!fs::is_symlink(path, ec))
        return path;
    const fs::path target = fs::canonical(path, ec);
    return ec ? path : target.string();
}

struct Totals {
    double trips = 0, legs = 0, miles = 0, gallons = 0;
    bool operator==(const Totals& o) const {
        return trips == o.trips && legs == o.legs && RoundDecimal(miles, 1) == RoundDecimal(o.miles, 1) &&
               RoundDecimal(gallons, 1) == RoundDecimal(o.gallons, 1);
    }
};

bool ReadTotals(const std::string& prefix, Totals& t) {
    double toll = 0, nonToll = 0;
    const bool ok = !QueryDouble("select count(*) from " + prefix + "Trips", t.trips).IsError() &&
                    !QueryDouble("select count(*) from " + prefix + "TripLegs", t.legs).IsError() &&
                    !QueryDouble("select sum(TollMiles) from " + prefix + "TripLegs", toll).IsError() &&
                    !QueryDouble("select sum(NonTollMiles) from " + prefix + "TripLegs", nonToll).IsError() &&
                    !QueryDouble("select sum(Gallons) from " + prefix + "TripStops", t.gallons).IsError();
    t.miles = toll + nonToll;
    return ok;
}

void RemoveFile(const std::string& path) {
    std::error_code ec;
    fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write, fs::perm_options::add, ec);
    fs::remove(path, ec);
}

std::function<bool(std::string_view)>& Hook() {
    static std::function<bool(std::string_view)> hook;
    return hook;
}

bool Step(std::string_view name) { return Hook() && Hook()(name); }

std::string Lower(std::string text) {
    for (auto& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// Makes every index of the shipped schema that the database (the attached file `alias`, or the server's schema
// when the alias is empty) lacks, found by its name: a database made before an index joined the schema gets it
// here. Not committed; a failure names the index.
platform::sql::Result AddMissingIndexes(const std::string& alias) {
    // Both engines take the schema's unquoted names without regard to case (the server keeps them in lower case).
    std::vector<std::string> names;
    platform::sql::Result r =
        alias.empty()
            ? QueryColumn("select lower(indexname) from pg_indexes where schemaname = current_schema()", names)
            : QueryColumn("select lower(name) from " + alias + ".sqlite_master where type = 'index'", names);
    if (r.IsError())
        return r;
    const std::set<std::string> present(names.begin(), names.end());
    for (const auto& index : dervane::schema::IndexStatements()) {
        if (present.count(Lower(index.name)))
            continue;
        const std::string sql = alias.empty() ? index.sql : YearArchive::UnderAlias(index.sql, alias);
        r = Step("rebuild.index") ? platform::sql::Result{platform::sql::code::kGeneric, "refused"} : Exec(sql);
        if (r.IsError()) {
            r.message = index.name + ": " + r.message;
            return r;
        }
    }
    return r;
}

// Columns whose type the shipped schema has changed since databases were first made, with the type an older
// database declares: a rebuild gives such a column the shipped type, as reloading the data into the empty template
// would, so that an older database stores what a new one stores.
struct ColumnTypeChange {
    const char* table;
    const char* column;
    const char* oldType;  // as the older table file declared it (the server reports the same words)
    const char* newType;
};
constexpr ColumnTypeChange kColumnTypeChanges[] = {
    // A report's sort order is its code ("DTE", "UNT", ...): a number column took every choice as 0.
    {"SelectionOptions", "SortCode", "smallint", "varchar(3)"},
    // The odometer report's threshold keeps its decimals (500.5 was stored as 500).
    {"SelectionOptions", "Mileage", "integer", "double precision"},
};

// A table's statement from a local database with the shipped type for each changed column it declares with the old
// one; any other statement as it stands.
std::string WithShippedColumnTypes(const std::string& table, std::string statement) {
    for (const auto& change : kColumnTypeChanges) {
        if (Lower(table) != Lower(change.table))
            continue;
        const std::regex declared(std::string("([(,]\\s*") + change.column + "\\s+)" + change.oldType + "\\b",
                                  std::regex::icase);
        statement = std::regex_replace(statement, declared, std::string("$1") + change.newType,
                                       std::regex_constants::format_first_only);
    }
    return statement;
}

// The same on the server: each changed column the current schema holds with the old type gets the shipped one
// (its values converted by the server). Not committed.
platform::sql::Result ShipColumnTypes() {
    platform::sql::Result r;
    for (const auto& change : kColumnTypeChanges) {
        std::vector<std::string> types;
        r = QueryColumn("select data_type from information_schema.columns where table_schema = current_schema() and "
                        "table_name = ? and column_name = ?",
                        types, {Lower(change.table), Lower(change.column)});
        if (r.IsError())
            return r;
        if (types.size() != 1 || Lower(types[0]) != change.oldType)
            continue;
        r = Exec(std::string("alter table ") + change.table + " alter column " + change.column + " type " +
                 change.newType);
        if (r.IsError()) {
            r.message = std::string(change.table) + "." + change.column + ": " + r.message;
            return r;
        }
    }
    return r;
}

// The column entries of a shipped table statement (the text between its outer parentheses, cut at the commas
// outside parentheses), without the table's own constraints: each begins with the column's name.
std::vector<std::string> ColumnEntries(const std::string& statement) {
    std::vector<std::string> entries;
    const size_t open = statement.find('('), close = statement.rfind(')');
    if (open == std::string::npos || close == std::string::npos || close <= open)
        return entries;
    int depth = 0;
    std::string entry;
    const auto keep = [&entries](std::string text) {
        const size_t first = text.find_first_not_of(" \t\r\n");
        if (first == std::string::npos)
            return;
        text = text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
        const std::string word = Lower(text.substr(0, text.find_first_of(" \t\r\n(")));
        if (word != "primary" && word != "foreign" && word != "unique" && word != "check" && word != "constraint")
            entries.push_back(text);
    };
    for (size_t i = open + 1; i < close; ++i) {
        const char c = statement[i];
        if (c == ',' && depth == 0) {
            keep(entry);
            entry.clear();
            continue;
        }
        depth += c == '(' ? 1 : c == ')' ? -1 : 0;
        entry += c;
    }
    keep(entry);
    return entries;
}

// Makes every table of the shipped schema that the database (the attached file `alias`, or the server's schema
// when the alias is empty) lacks, and adds to the tables it has every shipped column they lack, each as the table
// files declare it: a database made before a table or column joined the schema gets it here, as reloading its
// data into the empty template would give it. Not committed; a failure names the table or column.
platform::sql::Result AddMissingTablesAndColumns(const std::string& alias) {
    // Every table's columns, in one statement (a rebuild's statements are each a step a failure is tried at).
    std::vector<std::vector<std::string>> rows;
    platform::sql::Result r =
        alias.empty()
            ? dbmaint::QueryRows("select lower(table_name), lower(column_name) from information_schema.columns where "
                                 "table_schema = current_schema()",
                                 rows)
            : dbmaint::QueryRows("select lower(t.name), lower(c.name) from " + alias +
                                     ".sqlite_master t, pragma_table_info(t.name, ?) c where t.type = 'table'",
                                 rows, {alias});
    if (r.IsError())
        return r;
    std::map<std::string, std::set<std::string>> tables;
    for (const auto& row : rows) {
        if (row.size() == 2)
            tables[row[0]].insert(row[1]);
    }
    for (const auto& table : dervane::schema::TableStatements()) {
        const auto found = tables.find(Lower(table.name));
        if (found == tables.end()) {
            r = Exec(alias.empty() ? table.sql : YearArchive::UnderAlias(table.sql, alias));
            if (r.IsError()) {
                r.message = table.name + ": " + r.message;
                return r;
            }
            continue;
        }
        const std::set<std::string>& present = found->second;
        for (const auto& entry : ColumnEntries(table.sql)) {
            const std::string column = entry.substr(0, entry.find_first_of(" \t\r\n"));
            if (present.count(Lower(column)))
                continue;
            r = Exec("alter table " + (alias.empty() ? std::string() : alias + ".") + table.name + " add column " +
                     entry);
            if (r.IsError()) {
                r.message = table.name + "." + column + ": " + r.message;
                return r;
            }
        }
    }
    return r;
}

// Writes every table of the main database, its rows, and then its indexes, triggers and views into a fresh file
// (tables in the order they were made, parents before the tables that refer to them). Committed.
platform::sql::Result ReloadInto(const std::string& file) {
    std::FILE* created = std::fopen(file.c_str(), "wb");  // an empty file is an empty database to the engine
    if (!created || std::fclose(created) != 0)
        return {platform::sql::code::kDiskFull, "Cannot create " + file};
    platform::sql::Result r = Exec("attach database ? as rebuilt", {file});
    if (r.IsError())
        return r;
    std::vector<std::vector<std::string>> objects;
    r = dbmaint::QueryRows("select type, name, sql from main.sqlite_master where sql is not null and name not like "
                           "'sqlite_%' order by case type when 'table' then 0 else 1 end, rowid",
                           objects);
    for (const auto& object : objects) {
        if (r.IsError())
            break;
        r = Exec(YearArchive::UnderAlias(object[0] == "table" ? WithShippedColumnTypes(object[1], object[2])
                                                              : object[2],
                                         "rebuilt"));
        if (!r.IsError() && object[0] == "table")
            r = Exec("insert into rebuilt." + dbmaint::QuotedName(object[1]) + " select * from main." +
                     dbmaint::QuotedName(object[1]));
        // Every table keeps every row.
        double before = 0, after = -1;
        if (!r.IsError() && object[0] == "table") {
            r = QueryDouble("select count(*) from main." + dbmaint::QuotedName(object[1]), before);
            if (!r.IsError())
                r = QueryDouble("select count(*) from rebuilt." + dbmaint::QuotedName(object[1]), after);
            if (!r.IsError() && before != after)
                r = {platform::sql::code::kCheckFailed, "The rebuilt table " + object[1] + " lost rows"};
        }
    }
    // Then the tables, columns and indexes of the shipped schema that the database lacks.
    if (!r.IsError())
        r = AddMissingTablesAndColumns("rebuilt");
    if (!r.IsError())
        r = AddMissingIndexes("rebuilt");
    // The counters of tables that number their rows themselves.
    double sequences = 0;
    if (!r.IsError() &&
        !QueryDouble("select count(*) from main.sqlite_master where name = 'sqlite_sequence'", sequences).IsError() &&
        sequences > 0) {
        r = Exec("delete from rebuilt.sqlite_sequence");
        if (!r.IsError())
            r = Exec("insert into rebuilt.sqlite_sequence select * from main.sqlite_sequence");
    }
    if (!r.IsError())
        r = dbmaint::Commit();
    if (r.IsError())
        dbmaint::Rollback();
    Exec("detach database rebuilt");
    return r;
}

} // namespace

void DbRebuilder::SetStepHook(std::function<bool(std::string_view)> hook) { Hook() = std::move(hook); }

bool DbRebuilder::OthersConnected() {
    if (!dbmaint::IsPostgres())
        return false;
    double n = 0;
    // The server's own workers (autovacuum) are not other users.
    const bool failed = QueryDouble("select count(*) from pg_stat_activity where datname = current_database() and "
                                    "pid <> pg_backend_pid() and backend_type = 'client backend'",
                                    n)
                            .IsError();
    dbmaint::Rollback();
    return failed || n > 0;
}

int DbRebuilder::Rebuild(std::string& detail, const std::function<bool(const std::string&)>& goOnWithoutBackup) {
    // Held alone until the rebuild ends: on a local file through the close, the rename and the reopening.
    const dbmaint::SingleUser alone;
    if (alone.Refused())
        return 866;
    if (!gDatabase.CommitWork())
        return 245;
    double units = 0;
    if (QueryDouble("select count(*) from Units", units).IsError())
        return 255;
    if (units == 0)
        return 256;
    Totals before;
    if (!ReadTotals("", before))
        return 128;

    if (dbmaint::IsPostgres()) {
        // Connections give up on a held lock after a millisecond; reindexing and renewing the statistics also wait
        // on the server's own background work (autovacuum analysing a table the quarter filled), so the rebuild's
        // transaction is given time to wait for it.
        if (Exec("set local lock_timeout = '60s'").IsError()) {
            dbmaint::Rollback();
            return 244;
        }
        std::vector<std::string> tables;
        if (QueryColumn("select table_name from information_schema.tables where table_schema = current_schema() and "
                        "table_type = 'BASE TABLE' order by 1",
                        tables)
                .IsError()) {
            dbmaint::Rollback();  // the transaction's long lock timeout ends with it
            return 244;
        }
        for (const auto& table : tables) {
            if (Exec("reindex table " + dbmaint::QuotedName(table)).IsError()) {
                dbmaint::Rollback();
                return 244;
            }
        }
        platform::sql::Result shipped = AddMissingTablesAndColumns("");
        if (!shipped.IsError())
            shipped = ShipColumnTypes();
        if (shipped.IsError()) {
            dbmaint::Rollback();
            detail = shipped.message;
            return 244;
        }
        if (platform::sql::Result added = AddMissingIndexes(""); added.IsError()) {
            dbmaint::Rollback();
            detail = added.message;
            return 244;
        }
        Totals after;
        if (Exec("analyze").IsError() || !ReadTotals("", after)) {
            dbmaint::Rollback();
            return 88;
        }
        if (!(after == before)) {
            dbmaint::Rollback();
            return 129;
        }
        return dbmaint::Commit().IsError() ? 245 : 0;
    }

    std::string mainPath;
    gDatabase.GetDatabaseFile(mainPath);
    // A database named through a link (the office moved the file to another disk and left a link in its place)
    // is rebuilt where it lies: the fresh copy is written beside the file the link names and renamed over it, so
    // the link keeps naming the database. Renamed over the link, it would become a copy of its own beside it and
    // the database every other path names would never see this program's work again.
    const std::string rebuiltPath = DatabaseFileBehindLinks(mainPath);
    const std::string temp = (fs::path(rebuiltPath).parent_path() / "TMP.DB").string();
    RemoveFile(temp);
    dbmaint::Commit();
    platform::sql::Result r =
        Step("rebuild.reload") ? platform::sql::Result{platform::sql::code::kDiskFull, "disk full"} : ReloadInto(temp);
    if (r.IsError()) {
        RemoveFile(temp);
        detail = r.message;
        return r.code == platform::sql::code::kDiskFull ? 250 : 244;
    }
    // The copy must be whole and keep every total before it replaces the database.
    Totals after;
    bool good = !Exec("attach database ? as rebuilt", {temp}).IsError();
    // The fresh file has no statistics for the planner until they are gathered.
    if (good && (Step("rebuild.statistics") || Exec("analyze rebuilt").IsError() || dbmaint::Commit().IsError())) {
        dbmaint::Rollback();
        Exec("detach database rebuilt");
        RemoveFile(temp);
        return 88;
    }
    if (good) {
        std::vector<std::string> integrity;
        good = !QueryColumn("pragma rebuilt.integrity_check", integrity).IsError() && integrity.size() == 1 &&
               integrity[0] == "ok" && ReadTotals("rebuilt.", after);
        dbmaint::Rollback();
        Exec("detach database rebuilt");
    }
    if (!good) {
        RemoveFile(temp);
        return 244;
    }
    if (!(after == before)) {
        RemoveFile(temp);
        return 129;
    }
    const int backup = BackupDatabase(mainPath, false);
    if (backup == kBackupNoSpace) {
        RemoveFile(temp);
        return 250;
    }
    if (backup != kBackupDone && backup != kBackupNotRenamed && backup != kBackupNotReopened &&
        !(goOnWithoutBackup && goOnWithoutBackup(mainPath))) {
        RemoveFile(temp);
        return 240;
    }
    if (gDatabase.IsOpen() && !gDatabase.CloseDB()) {
        RemoveFile(temp);
        return 245;
    }
    std::error_code ec;
    if (Step("rebuild.replace"))
        ec = std::make_error_code(std::errc::no_space_on_device);
    else
        fs::rename(temp, rebuiltPath, ec);
    const bool renamed = !ec;
    if (!renamed)
        RemoveFile(temp);
    if (Step("rebuild.reopen") || !SwitchDatabaseFile(mainPath)) {
        detail = mainPath;
        return 249;
    }
    gDatabase.SetPublicOptions();
    if (!renamed) {
        detail = temp + " to\n" + rebuiltPath;
        return 246;
    }
    return 0;
}
