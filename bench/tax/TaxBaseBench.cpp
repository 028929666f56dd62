// The quarter's tax base of a generated fleet (1,000 trucks, 500,000 legs and 100,000 fuel purchases in one
// quarter, with a quarter of legs and purchases outside it) through DV_TaxCalcs, against one plain SQL aggregate
// of the same sums (distance and fuel of qualified vehicles per jurisdiction, fuel type and flags) fetched with
// the engine interface, on SQLite and, when DERVANE_PG_PORT names a server, PostgreSQL.
// Target: the tax base at most 2 times the plain aggregate on each engine.
#include "foundation/db/DBTrace.h"
#include "foundation/db/DB_General.h"
#include "platform/sql/Engine.h"
#include "schema/SchemaScript.h"
#include "tax/DV_TaxCalcs.h"

#include <benchmark/benchmark.h>
#include <libpq-fe.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>

namespace {

std::string Env(const char* name) {
    const char* v = std::getenv(name);
    return v ? v : "";
}

std::filesystem::path gFolder;
std::string gPgDatabase;

// Statements that cannot run inside a transaction (creating and dropping a database, vacuum) go through libpq.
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

// 1,000 units (a tenth of them light vans outside the base), 50 trips each, 10 legs and 2 purchases per trip; the
// days run over 120 days from the quarter's start, so about a quarter fall in the next quarter.
const char* kFleet = R"sql(
create table BenchN (N integer primary key);
insert into BenchN (N) with recursive s(i) as (select 0 union all select i + 1 from s where i < 499999) select i from s;
create table BenchStates (N integer primary key, Code varchar(4));
insert into BenchStates (N, Code) select row_number() over (order by Abbreviation) - 1, Abbreviation
    from Jurisdictions where TaxMember = 'IFTA' or Abbreviation in ('AK', 'YT', 'NT', 'DC', 'TM');
insert into Units (ID, GWeight, CGWeight, AxleCount, FuelType, FleetID)
    select 'U' || N, case when N % 10 = 0 then 9000 else 80000 end, case when N % 10 = 0 then 9000 else 80000 end,
        case when N % 10 = 0 then 2 else 5 end, case when N % 7 = 0 then 'Gasoline' else 'Diesel' end, 'F' || (N % 5)
    from BenchN where N < 1000;
insert into Trips (Number, UnitID, FleetID) select 'T' || N, 'U' || (N % 1000), 'F' || (N % 5) from BenchN
    where N < 50000;
insert into TripLegs (TripNumber, LegSequence, Jurisdiction, EnterDate, TollMiles, NonTollMiles, Taxable)
    select 'T' || (L.N / 10), L.N % 10, S.Code, D.Day, (L.N % 13) * 1.5, 20 + (L.N % 97) * 2.25,
        case when L.N % 50 = 0 then 'N' else 'Y' end
    from BenchN L
    join BenchStates S on S.N = L.N % (select count(*) from BenchStates)
    join BenchDays D on D.N = (L.N / 10) % 120;
insert into TripStops (TripNumber, StopSequence, Jurisdiction, StopDate, Gallons, Taxable, TaxPaid, Bulk)
    select 'T' || (P.N / 2), P.N % 2, S.Code, D.Day, 50 + (P.N % 89) * 1.25,
        case when P.N % 40 = 0 then 'N' else 'Y' end, case when P.N % 30 = 0 then 'N' else 'Y' end,
        case when P.N % 9 = 0 then 'Y' else 'N' end
    from BenchN P
    join BenchStates S on S.N = (P.N * 7) % (select count(*) from BenchStates)
    join BenchDays D on D.N = (P.N / 2) % 120
    where P.N < 100000;
)sql";

// The same sums, as one plain select each: what the tax base cannot do without.
const char* kPlainLegs =
    "select TripLegs.Jurisdiction, FuelTypes.Abbreviation, TripLegs.Taxable, sum(TripLegs.TollMiles),"
    " sum(TripLegs.NonTollMiles) from TripLegs join Trips on TripLegs.TripNumber=Trips.Number"
    " join Units on Trips.UnitID=Units.ID join FuelTypes on Units.FuelType=FuelTypes.Name"
    " where TripLegs.EnterDate >= '2026-01-01' and TripLegs.EnterDate < '2026-04-01'"
    " and (Units.GWeight > 26000 or Units.CGWeight > 26000 or Units.AxleCount > 2)"
    " group by TripLegs.Jurisdiction, TripLegs.Taxable, FuelTypes.Abbreviation";
const char* kPlainFuel =
    "select TripStops.Jurisdiction, FuelTypes.Abbreviation, TripStops.Taxable, TripStops.TaxPaid, TripStops.Bulk,"
    " sum(TripStops.Gallons) from TripStops join Trips on TripStops.TripNumber=Trips.Number"
    " join Units on Trips.UnitID=Units.ID join FuelTypes on Units.FuelType=FuelTypes.Name"
    " where TripStops.StopDate >= '2026-01-01' and TripStops.StopDate < '2026-04-01'"
    " and (Units.GWeight > 26000 or Units.CGWeight > 26000 or Units.AxleCount > 2)"
    " group by TripStops.Jurisdiction, FuelTypes.Abbreviation, TripStops.Taxable, TripStops.TaxPaid, TripStops.Bulk";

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

bool Fill(platform::sql::Connection& connection) {
    platform::sql::Result r = dervane::schema::Apply(connection, dervane::schema::SourceDir(),
                                                     dervane::schema::ProductVersion());
    if (!r.IsError()) r = connection.ExecuteScript(Days());
    if (!r.IsError()) r = connection.ExecuteScript(kFleet);
    if (!r.IsError()) r = connection.Commit();
    if (r.IsError()) std::fprintf(stderr, "cannot fill the bench database: %s\n", r.message.c_str());
    return !r.IsError();
}

bool MakeSqlite(DB_General& db) {
    std::string pattern = (std::filesystem::temp_directory_path() / "dervane-taxbench.XXXXXX").string();
    if (!mkdtemp(pattern.data())) return false;
    gFolder = pattern;
    platform::sql::ConnectParams params;
    params.file = (gFolder / "tax.cdb").string();
    params.createFile = true;
    platform::sql::Result r;
    {
        auto connection = platform::sql::Connection::Open(params, r);
        if (!connection || !Fill(*connection)) return false;
        connection->ExecuteScript("analyze;");
    }
    db.SetServerMode(0);
    db.SetDatabaseFile(params.file);
    return db.OpenDB();
}

bool MakePg(DB_General& db) {
    if (Env("DERVANE_PG_PORT").empty()) return false;
    platform::sql::ConnectParams params;
    params.engine = platform::sql::EngineKind::PostgreSQL;
    params.host = Env("DERVANE_PG_HOST");
    params.port = Env("DERVANE_PG_PORT");
    params.user = Env("DERVANE_PG_USER");
    params.password = Env("DERVANE_PG_PASSWORD");
    params.database = Env("DERVANE_PG_DATABASE");
    platform::sql::Result r;
    gPgDatabase = "dvtaxbench_" + std::to_string(getpid());
    if (!PgCommand(params.database, "create database " + gPgDatabase)) return false;
    params.database = gPgDatabase;
    {
        auto connection = platform::sql::Connection::Open(params, r);
        if (!connection || !Fill(*connection)) return false;
    }
    PgCommand(gPgDatabase, "vacuum analyze");
    db.SetServerMode(1);
    db.SetHost(params.host + ":" + params.port);
    db.SetServerName(gPgDatabase);
    db.SetUser(params.user);
    db.SetPassword(params.password);
    return db.OpenDB();
}

void DropPg() {
    if (!gPgDatabase.empty()) PgCommand(Env("DERVANE_PG_DATABASE"), "drop database if exists " + gPgDatabase + " with (force)");
}

// The plain aggregate: both selects prepared, run and every row read.
void Plain(benchmark::State& state, DB_General* db) {
    for (auto _ : state) {
        double sum = 0;
        int rows = 0;
        for (const char* sql : {kPlainLegs, kPlainFuel}) {
            std::unique_ptr<platform::sql::Statement> s;
            if (db->Connection()->Prepare(sql, s).IsError() || s->Open(false).IsError()) {
                state.SkipWithError("plain select failed");
                return;
            }
            while (s->Fetch().code == 0) {
                sum += s->GetDouble(s->Columns().size() - 1);
                ++rows;
            }
        }
        benchmark::DoNotOptimize(sum);
        state.counters["rows"] = rows;
    }
    db->CommitWork();
}

// The program's way: the quarter's tax base with its totals, as "Generate base data" builds it.
void TaxBase(benchmark::State& state, DB_General* db) {
    for (auto _ : state) {
        DV_TaxCalcs calcs(1, 2026, true, *db);
        double miles = 0;
        for (const FuelTypeTotals& totals : calcs.FuelTotals) miles += totals.NonTollDist + totals.TollDist;
        if (miles <= 0) state.SkipWithError("empty tax base");
        benchmark::DoNotOptimize(miles);
        db->CommitWork();
    }
}

class RatioReporter : public benchmark::ConsoleReporter {
public:
    RatioReporter() : ConsoleReporter(OO_Tabular) {}
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            if (!run.error_occurred && run.iterations > 0) {
                times[run.run_name.function_name] = {run.GetAdjustedRealTime(), run.GetAdjustedCPUTime()};
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, std::pair<double, double>> times;
};

}  // namespace

int main(int argc, char** argv) {
    DBSetMessageLevel(0);
    benchmark::Initialize(&argc, argv);
    DB_General sqlite, pg;
    if (!MakeSqlite(sqlite)) {
        std::fprintf(stderr, "cannot make the SQLite bench database\n");
        return 1;
    }
    bool withPg = MakePg(pg);
    benchmark::RegisterBenchmark("plain aggregate on SQLite", Plain, &sqlite)->Unit(benchmark::kMillisecond)->Iterations(3);
    benchmark::RegisterBenchmark("tax base on SQLite", TaxBase, &sqlite)->Unit(benchmark::kMillisecond)->Iterations(3);
    if (withPg) {
        benchmark::RegisterBenchmark("plain aggregate on PostgreSQL", Plain, &pg)->Unit(benchmark::kMillisecond)->Iterations(3);
        benchmark::RegisterBenchmark("tax base on PostgreSQL", TaxBase, &pg)->Unit(benchmark::kMillisecond)->Iterations(3);
    } else {
        std::printf("PostgreSQL: skipped (DERVANE_PG_PORT is not set)\n");
    }
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    auto ratio = [&](const char* mine, const char* plain) {
        auto a = reporter.times.find(mine), b = reporter.times.find(plain);
        if (a == reporter.times.end() || b == reporter.times.end() || b->second.first <= 0) return;
        std::printf("%-24s / %-30s = %.2fx real, %.2fx CPU (target at most 2.00x)\n", mine, plain,
                    a->second.first / b->second.first, a->second.second / b->second.second);
    };
    ratio("tax base on SQLite", "plain aggregate on SQLite");
    ratio("tax base on PostgreSQL", "plain aggregate on PostgreSQL");
    sqlite.CloseDB();
    pg.CloseDB();
    DropPg();
    std::error_code ec;
    std::filesystem::remove_all(gFolder, ec);
    benchmark::Shutdown();
    return 0;
}
