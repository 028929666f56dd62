#include "refdata/dbmaint/YearArchive.h"

#include "refdata/RefDataTexts.h"
#include "refdata/dbmaint/MaintSql.h"
#include "platform/zip/FileArchive.h"

#include <cctype>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string_view>
#include <vector>

namespace fs = std::filesystem;
namespace sql = platform::sql;
using dbmaint::Exec;
using dbmaint::IsPostgres;
using dbmaint::QueryColumn;
using dbmaint::QueryDouble;
using dbmaint::QueryRows;

namespace {

// The archive's tables, parents before children.
const char* const kArchiveTables[] = {"SystemVersion", "Trips", "TripLegs", "TripStops",
                                      "Trips1", "TripLegs1", "TripStops1", "ArchiveMoves",
                                      "ArchiveMoveTrips"};

// The page cache of each file while a quarter moves, in KiB (negative: the engine's way of giving it in KiB). A
// quarter goes in one transaction through every index of the trip tables of both files; a 1,000-truck quarter's
// pages are many times the engine's default of about 2 MB, and past that every insert and delete writes pages
// out of the cache in the middle of the transaction and reads them back. The cache is taken from the heap only
// as pages are read; the main database's own size comes back when the archive closes.
constexpr const char* kMovingCache = "-65536";

void RemoveFile(const std::string& path) {
    std::error_code ec;
    fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write, fs::perm_options::add, ec);
    fs::remove(path, ec);
}

} // namespace

std::string YearArchive::UnderAlias(const std::string& statement, const std::string& alias) {
    // The name stands after the statement's leading words: CREATE, TEMP or TEMPORARY, UNIQUE or VIRTUAL, the kind
    // of object and IF NOT EXISTS. It is found there, never by a search for its text: a name may be a piece of one
    // of those words ("Rate" in "CREATE", "tab" in "TABLE") or stand in quotes.
    size_t at = 0;
    const auto word = [&](std::string_view expected) {
        const size_t start = statement.find_first_not_of(" \t\r\n", at);
        if (start == std::string::npos)
            return false;
        size_t end = start;
        while (end < statement.size() && std::isalpha(static_cast<unsigned char>(statement[end])))
            ++end;
        if (end - start != expected.size())
            return false;
        for (size_t i = 0; i < expected.size(); ++i)
            if (std::tolower(static_cast<unsigned char>(statement[start + i])) != expected[i])
                return false;
        at = end;
        return true;
    };
    if (!word("create"))
        return statement;
    (void)(word("temp") || word("temporary"));
    (void)(word("unique") || word("virtual"));
    if (!(word("table") || word("index") || word("trigger") || word("view")))
        return statement;
    const size_t kind = at;
    if (!(word("if") && word("not") && word("exists")))
        at = kind;
    at = statement.find_first_not_of(" \t\r\n", at);
    if (at == std::string::npos)
        return statement;
    return statement.substr(0, at) + alias + "." + statement.substr(at);
}

YearArchive::YearArchive(std::string folder, int year, std::string alias)
    : folder_(std::move(folder)), year_(year), alias_(std::move(alias)) {}

YearArchive::~YearArchive() { Close(); }

std::string YearArchive::FileName() const {
    return "Arch" + std::to_string(year_) + (IsPostgres() ? "" : ".cdb");
}
std::string YearArchive::Path() const { return (fs::path(folder_) / FileName()).string(); }
std::string YearArchive::WorkPath() const { return (fs::path(folder_) / ("Arch" + std::to_string(year_) + ".db")).string(); }

std::string YearArchive::ShownName() const { return IsPostgres() ? "arch" + std::to_string(year_) : Path(); }

std::string YearArchive::Prefix() const {
    return (IsPostgres() ? "arch" + std::to_string(year_) : alias_) + ".";
}

bool YearArchive::Exists() const {
    if (!IsPostgres()) {
        std::error_code ec;
        return fs::is_regular_file(Path(), ec);
    }
    double n = 0;
    QueryDouble("select count(*) from information_schema.schemata where schema_name = ?", n,
                {"arch" + std::to_string(year_)});
    return n > 0;
}

namespace {

// The main database's schema, by name ("main" for SQLite's main database); as the server writes it in a statement
// with `quoted` (a name a database administrator gave in mixed case or with blanks is quoted there).
std::string MainSchema(bool quoted) {
    if (!IsPostgres())
        return "main";
    std::vector<std::string> schema;
    QueryColumn(quoted ? "select quote_ident(current_schema())" : "select current_schema()", schema);
    return schema.empty() || schema[0].empty() ? std::string("public") : schema[0];
}

} // namespace

std::string YearArchive::MainPrefix() { return MainSchema(true) + "."; }

sql::Result YearArchive::CreateLayout(const std::string& alias, bool schema) {
    const std::string main = MainPrefix();
    sql::Result r;
    if (schema) {
        r = dbmaint::WithLockWait([&] {
            sql::Result made = Exec("create schema " + alias);
            for (const char* table : kArchiveTables) {
                if (!made.IsError())
                    made = Exec("create table " + alias + "." + table + " (like " + main + table + " including all)");
            }
            const char* links[][3] = {{"TripLegs", "Trips", "Number"}, {"TripStops", "Trips", "Number"},
                                      {"TripLegs1", "Trips1", "Number"}, {"TripStops1", "Trips1", "Number"}};
            for (const auto& link : links) {
                if (!made.IsError())
                    made = Exec("alter table " + alias + "." + link[0] + " add foreign key (TripNumber) references " +
                                alias + "." + link[1] + " (" + link[2] + ") on delete cascade on update cascade");
            }
            return made;
        });
    } else {
        for (const char* table : kArchiveTables) {
            std::vector<std::vector<std::string>> rows;
            r = QueryRows("select name, sql from main.sqlite_master where tbl_name = ? and sql is not null "
                          "order by case type when 'table' then 0 else 1 end",
                          rows, {std::string(table)});
            if (r.IsError())
                return r;
            if (rows.empty())
                return {sql::code::kNoTable, std::string("The main database has no table ") + table};
            for (const auto& row : rows) {
                r = Exec(UnderAlias(row[1], alias));
                if (r.IsError())
                    return r;
            }
        }
    }
    if (!r.IsError())
        r = Exec("insert into " + alias + ".SystemVersion select * from " + main + "SystemVersion");
    return r;
}

int YearArchive::Open(bool create) {
    if (IsPostgres()) {
        if (Exists())
            return 0;
        if (!create)
            return 656;
        return CreateLayout("arch" + std::to_string(year_), true).IsError() ? 242 : 0;
    }
    Close();
    const bool exists = Exists();
    if (!exists && !create)
        return 656;
    if (exists && !platform::zip::UnpackFile(Path(), fs::path(WorkPath()).filename().string(), WorkPath()))
        return 242;
    if (!exists) {
        // An empty file is an empty database to the engine, which does not create files for this connection.
        RemoveFile(WorkPath());
        std::FILE* created = std::fopen(WorkPath().c_str(), "wb");
        if (!created || std::fclose(created) != 0)
            return 242;
    }
    dbmaint::Commit();  // attaching needs no open transaction
    // An archive whose detach failed when it was closed is still attached under the name, which would refuse every
    // later archive of this connection: it goes first (no archive open now uses the name).
    std::vector<std::vector<std::string>> attached;
    if (!QueryRows("pragma database_list", attached).IsError()) {
        for (const auto& row : attached) {
            if (row.size() > 1 && row[1] == alias_) {
                Exec("detach database " + alias_);
                break;
            }
        }
    }
    if (Exec("attach database ? as " + alias_, {WorkPath()}).IsError()) {
        RemoveFile(WorkPath());
        return 243;
    }
    attached_ = true;
    WidenCaches();
    if (!exists) {
        if (CreateLayout(alias_, false).IsError() || dbmaint::Commit().IsError()) {
            dbmaint::Rollback();
            Close();
            return 242;
        }
    }
    return 0;
}

int YearArchive::ReadVersion(std::string& version) const {
    std::vector<std::string> found;
    if (const sql::Result r = QueryColumn("select Version from " + Prefix() + "SystemVersion", found); r.IsError()) {
        dbmaint::Rollback();
        return r.code == sql::code::kNoTable ? 254 : 465;
    }
    if (found.empty())
        return 253;
    version = found[0];
    return 0;
}

int YearArchive::CheckLayout(const std::string& version, const std::string& mainVersion) const {
    if (version != mainVersion)
        return 254;
    const std::optional<bool> fit = TripTablesFit(Prefix());
    if (!fit)
        return 465;
    return *fit ? 0 : 254;
}

namespace {

// The names of a table of the schema (or attached database) by name, in their order and in lower case (none for a
// table that is not there); nothing when they cannot be read.
std::optional<std::vector<std::string>> ColumnsOf(const std::string& schema, const std::string& table) {
    std::vector<std::string> names;
    const sql::Result r =
        IsPostgres() ? QueryColumn("select lower(column_name) from information_schema.columns where table_schema = ? "
                                   "and table_name = lower(?) order by ordinal_position",
                                   names, {schema, table})
                     : QueryColumn("select lower(name) from pragma_table_info(?, ?) order by cid", names,
                                   {table, schema});
    if (r.IsError()) {
        dbmaint::Rollback();
        return std::nullopt;
    }
    return names;
}

} // namespace

std::optional<bool> YearArchive::TripTablesFit(const std::string& prefix) {
    const std::string archive = prefix.substr(0, prefix.size() - 1);
    for (const char* table : {"Trips", "TripLegs", "TripStops"}) {
        const auto theirs = ColumnsOf(archive, table);
        if (!theirs)
            return std::nullopt;
        const auto ours = ColumnsOf(MainSchema(false), table);
        if (!ours)
            return std::nullopt;
        if (theirs->empty() || *theirs != *ours)
            return false;
    }
    return true;
}

bool YearArchive::HasMarker(const std::string& operationId) const {
    double n = 0;
    return !QueryDouble("select count(*) from " + Prefix() + "ArchiveMoves where OperationID = ?", n, {operationId})
                .IsError() &&
           n > 0;
}

int YearArchive::CheckOwner(int quarter) const {
    double foreign = 0;
    std::string sql = "select count(*) from " + Prefix() + "ArchiveMoves m where not exists (select 1 from " +
                      MainPrefix() + "Archives a where a.OperationID = m.OperationID)";
    dbmaint::SqlValues values;
    if (quarter > 0) {
        sql += " and m.Year = ? and m.Quarter = ?";
        values = {std::int64_t{year_}, std::int64_t{quarter}};
    }
    if (QueryDouble(sql, foreign, values).IsError()) {
        dbmaint::Rollback();
        return 465;
    }
    return foreign > 0 ? refdata::kArchiveOfAnotherDatabase : 0;
}

int YearArchive::Save(const std::string& marker, std::int64_t& bytes,
                      const std::function<bool(std::string_view)>& step) {
    bytes = 0;
    if (IsPostgres())
        return 0;
    long trips = 0;
    int e = Detach(trips);
    if (!e)
        e = PackAndCheck(marker, trips, step);
    if (!e)
        e = PutInPlace(bytes, step);
    return e;
}

int YearArchive::Detach(long& trips) {
    double n = 0;
    if (QueryDouble("select count(*) from " + Prefix() + "Trips", n).IsError())
        return 466;
    trips = static_cast<long>(n);
    dbmaint::Commit();
    if (Exec("detach database " + alias_).IsError())
        return 466;
    attached_ = false;
    return 0;
}

namespace {

// The first value of a select on a connection of its own.
bool FirstValue(sql::Connection& connection, const std::string& text, const std::string& value, std::string& out) {
    std::unique_ptr<sql::Statement> statement;
    if (connection.Prepare(text, statement).IsError())
        return false;
    if (!value.empty())
        statement->BindText(0, value);
    if (statement->Open(false).IsError() || statement->Fetch().code != sql::code::kOk)
        return false;
    out = std::string(statement->GetText(0));
    statement->Close();
    return true;
}

} // namespace

int YearArchive::PackAndCheck(const std::string& marker, long trips,
                              const std::function<bool(std::string_view)>& step) const {
    auto failing = [&step](std::string_view name) { return step && step(name); };
    const std::string packed = Path() + ".new";
    const std::string member = fs::path(WorkPath()).filename().string();
    if (failing("pack.write") || !platform::zip::PackFile(WorkPath(), packed, member)) {
        RemoveFile(packed);
        return 466;
    }
    // The packed copy is unpacked once more (its checksum read back) and must open, pass the engine's check and
    // hold what was written. A connection of its own: this may run beside the work on the main database.
    const std::string check = (fs::path(folder_) / "tmp_ar.db").string();
    bool good = !failing("pack.check") && static_cast<bool>(platform::zip::UnpackFile(packed, member, check));
    if (good) {
        sql::ConnectParams params;
        params.file = check;
        sql::Result r;
        std::unique_ptr<sql::Connection> connection = sql::Connection::Open(params, r);
        std::string verdict, count, marks = "1";
        good = connection && FirstValue(*connection, "pragma quick_check", {}, verdict) && verdict == "ok" &&
               FirstValue(*connection, "select count(*) from Trips", {}, count) && count == std::to_string(trips);
        if (good && !marker.empty())
            good = FirstValue(*connection, "select count(*) from ArchiveMoves where OperationID = ?", marker, marks) &&
                   marks == "1";
    }
    RemoveFile(check);
    if (!good) {
        RemoveFile(packed);
        return 242;
    }
    return 0;
}

int YearArchive::PutInPlace(std::int64_t& bytes, const std::function<bool(std::string_view)>& step) {
    const std::string packed = Path() + ".new";
    std::error_code ec;
    if ((step && step("pack.replace"))) {
        RemoveFile(packed);
        return 466;
    }
    fs::rename(packed, Path(), ec);
    if (ec) {
        RemoveFile(packed);
        return 466;
    }
    bytes = static_cast<std::int64_t>(fs::file_size(Path(), ec));
    RemoveFile(WorkPath());
    return 0;
}

std::int64_t YearArchive::PackedSize() {
    long trips = 0;
    if (IsPostgres() || Detach(trips))
        return 0;
    const std::string packed = Path() + ".new";
    std::int64_t bytes = 0;
    if (platform::zip::PackFile(WorkPath(), packed, fs::path(WorkPath()).filename().string())) {
        std::error_code ec;
        const auto size = fs::file_size(packed, ec);
        bytes = ec ? 0 : static_cast<std::int64_t>(size);
    }
    RemoveFile(packed);
    return bytes;
}

int YearArchive::Remove() {
    if (IsPostgres())
        return dbmaint::WithLockWait([this] { return Exec("drop schema arch" + std::to_string(year_) + " cascade"); })
                       .IsError()
                   ? 466
                   : 0;
    Close();
    std::error_code ec;
    fs::permissions(Path(), fs::perms::owner_write, fs::perm_options::add, ec);
    fs::remove(Path(), ec);
    return ec ? 466 : 0;
}

void YearArchive::WidenCaches() {
    if (mainCache_.empty()) {
        std::vector<std::string> size;
        if (QueryColumn("pragma main.cache_size", size).IsError() || size.size() != 1)
            return; // the move goes on with the cache as it is
        mainCache_ = size.front();
        Exec(std::string("pragma main.cache_size = ") + kMovingCache);
    }
    Exec("pragma " + alias_ + ".cache_size = " + kMovingCache);
}

void YearArchive::Close() {
    if (IsPostgres())
        return;
    if (attached_) {
        dbmaint::Rollback();
        Exec("detach database " + alias_);
        attached_ = false;
    }
    // The quarter's pages are let go: the program's connection keeps the cache it had.
    if (!mainCache_.empty() && !Exec("pragma main.cache_size = " + mainCache_).IsError())
        mainCache_.clear();
    RemoveFile(WorkPath());
    RemoveFile((fs::path(folder_) / "tmp_ar.db").string());
    // A packed copy that was never put in place (the operation failed after the packing) is of no use.
    RemoveFile(Path() + ".new");
}
