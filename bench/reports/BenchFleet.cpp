#include "bench/reports/BenchFleet.h"

#include "foundation/db/DB_General.h"
#include "platform/sql/Engine.h"
#include "schema/SchemaScript.h"

#include <libpq-fe.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace reports::bench {

std::string Env(const char* name) {
    const char* v = std::getenv(name);
    return v ? v : "";
}

namespace {

std::filesystem::path gFolder;
std::string gPgDatabase;

} // namespace

bool PgCommand(const std::string& database, const std::string& sql) {
    std::string host = Env("DERVANE_PG_HOST"), port = Env("DERVANE_PG_PORT"), user = Env("DERVANE_PG_USER"),
                password = Env("DERVANE_PG_PASSWORD");
    const char* keys[] = {"host", "port", "user", "password", "dbname", nullptr};
    const char* values[] = {host.c_str(), port.c_str(), user.c_str(), password.c_str(), database.c_str(), nullptr};
    PGconn* conn = PQconnectdbParams(keys, values, 0);
    bool ok = PQstatus(conn) == CONNECTION_OK;
    if (ok) {
        PGresult* r = PQexec(conn, sql.c_str());
        ok = PQresultStatus(r) == PGRES_COMMAND_OK;
        if (!ok) std::fprintf(stderr, "PostgreSQL: %s", PQerrorMessage(conn));
        PQclear(r);
    }
    PQfinish(conn);
    return ok;
}

// The fleet; the days come first (Days).
const char* const kFleet = R"sql(
create table BenchN (N integer primary key);
insert into BenchN (N) with recursive s(i) as (select 0 union all select i + 1 from s where i < 499999) select i from s;
create table BenchStates (N integer primary key, Code varchar(4));
insert into BenchStates (N, Code) select row_number() over (order by Abbreviation) - 1, Abbreviation
    from Jurisdictions where TaxMember = 'IFTA';
insert into Units (ID, GWeight, CGWeight, AxleCount, FuelType)
    select 'U' || N, case when N % 10 = 0 then 9000 else 80000 end, case when N % 10 = 0 then 9000 else 80000 end,
        case when N % 10 = 0 then 2 else 5 end, case when N % 7 = 0 then 'Gasoline' else 'Diesel' end
    from BenchN where N < 1000;
insert into Trips (Number, UnitID, StartDate) select 'T' || T.N, 'U' || (T.N % 1000), D.Day from BenchN T
    join BenchDays D on D.N = T.N % 120 where T.N < 50000;
insert into TripLegs (TripNumber, LegSequence, Jurisdiction, EnterDate, TollMiles, NonTollMiles, PermitNumber)
    select 'T' || (L.N / 10), L.N % 10, S.Code, D.Day, (L.N % 13) * 1.5, 20 + (L.N % 97) * 2.25,
        case when L.N % 50 = 0 then 'P' || L.N else '' end
    from BenchN L
    join BenchStates S on S.N = L.N % (select count(*) from BenchStates)
    join BenchDays D on D.N = (L.N / 10) % 120;
insert into TripStops (TripNumber, StopSequence, Jurisdiction, StopDate, Gallons, TaxPaid)
    select 'T' || (P.N / 2), P.N % 2, S.Code, D.Day, 50 + (P.N % 89) * 1.25,
        case when P.N % 30 = 0 then 'N' else 'Y' end
    from BenchN P
    join BenchStates S on S.N = (P.N * 7) % (select count(*) from BenchStates)
    join BenchDays D on D.N = (P.N / 2) % 120
    where P.N < 100000;
)sql";

std::string Days() {
    std::string sql = "create table BenchDays (N integer primary key, Day timestamp); insert into BenchDays (N, Day) values ";
    for (int n = 0; n < 120; ++n) {
        int month = 1, day = n + 1;
        const int lengths[] = {31, 28, 31, 30, 31};
        while (day > lengths[month - 1]) day -= lengths[month++ - 1];
        char value[48];
        std::snprintf(value, sizeof value, "%s(%d, '2026-%02d-%02d %02d:15:00')", n ? ", " : "", n, month, day, n % 24);
        sql += value;
    }
    return sql + ";";
}

bool Fill(platform::sql::Connection& connection, const char* fleet) {
    platform::sql::Result r = dervane::schema::Apply(connection, dervane::schema::SourceDir(),
                                                     dervane::schema::ProductVersion());
    if (!r.IsError()) r = connection.ExecuteScript(Days());
    if (!r.IsError()) r = connection.ExecuteScript(fleet ? fleet : kFleet);
    if (!r.IsError()) r = connection.Commit();
    if (r.IsError()) std::fprintf(stderr, "cannot fill the bench database: %s\n", r.message.c_str());
    return !r.IsError();
}

bool OpenSqlite(const char* fleet, const std::string& name) {
    std::string pattern = (std::filesystem::temp_directory_path() / ("dervane-" + name + "bench.XXXXXX")).string();
    if (!mkdtemp(pattern.data())) return false;
    gFolder = pattern;
    platform::sql::ConnectParams params;
    params.file = (gFolder / (name + ".cdb")).string();
    params.createFile = true;
    platform::sql::Result r;
    {
        auto connection = platform::sql::Connection::Open(params, r);
        if (!connection || !Fill(*connection, fleet)) return false;
        // The statistics a maintained database has (the rebuild analyzes): kept, not left in an open transaction.
        if (connection->ExecuteScript("analyze;").IsError() || connection->Commit().IsError()) return false;
    }
    gDatabase.SetServerMode(0);
    gDatabase.SetDatabaseFile(params.file);
    return gDatabase.OpenDB();
}

bool OpenPg(const char* fleet, const std::string& name, bool analyze) {
    if (Env("DERVANE_PG_PORT").empty()) return false;
    platform::sql::ConnectParams params;
    params.engine = platform::sql::EngineKind::PostgreSQL;
    params.host = Env("DERVANE_PG_HOST");
    params.port = Env("DERVANE_PG_PORT");
    params.user = Env("DERVANE_PG_USER");
    params.password = Env("DERVANE_PG_PASSWORD");
    params.database = Env("DERVANE_PG_DATABASE");
    platform::sql::Result r;
    gPgDatabase = "dv" + name + "bench_" + std::to_string(getpid());
    if (!PgCommand(params.database, "create database " + gPgDatabase)) return false;
    params.database = gPgDatabase;
    {
        auto connection = platform::sql::Connection::Open(params, r);
        if (!connection || !Fill(*connection, fleet)) return false;
    }
    if (analyze) PgCommand(gPgDatabase, "vacuum analyze");
    gDatabase.SetServerMode(1);
    gDatabase.SetHost(params.host + ":" + params.port);
    gDatabase.SetServerName(gPgDatabase);
    gDatabase.SetUser(params.user);
    gDatabase.SetPassword(params.password);
    return gDatabase.OpenDB();
}


void CloseSqlite() {
    gDatabase.CloseDB();
    std::error_code ec;
    std::filesystem::remove_all(gFolder, ec);
}

void ClosePg() {
    gDatabase.CloseDB();
    PgCommand(Env("DERVANE_PG_DATABASE"), "drop database if exists " + gPgDatabase + " with (force)");
}

int MeasureOnEachEngine(const char* fleet, const std::string& name, const std::string& only,
                        const std::function<bool(const std::string& engine)>& measure) {
    int status = 0;
    if (only != "PostgreSQL") {
        if (!OpenSqlite(fleet, name)) {
            std::fprintf(stderr, "cannot make the SQLite bench database\n");
            return 1;
        }
        if (!measure("SQLite")) status = 1;
        CloseSqlite();
    }
    if (only == "SQLite") return status;
    if (OpenPg(fleet, name)) {
        if (!measure("PostgreSQL")) status = 1;
        ClosePg();
    } else {
        std::printf("PostgreSQL: skipped (DERVANE_PG_PORT is not set)\n");
    }
    return status;
}

} // namespace reports::bench
