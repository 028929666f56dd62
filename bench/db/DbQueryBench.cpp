// Fetch speed of DB_Query: 1,000,000 rows of a five-column table read through DB_Query and through a plain engine
// loop (sqlite3_step; libpq when DERVANE_PG_PORT names a server), with the ratio of the two printed per engine.
// Target: DB_Query at most 1.5 times the plain loop.
#include "foundation/db/DB_General.h"
#include "foundation/db/DB_Query.h"
#include "foundation/db/DBTrace.h"

#include <benchmark/benchmark.h>
#include <libpq-fe.h>
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr int kRows = 1000000;
constexpr const char* kSelect = "select Id, Name, Amount, Qty, Stamp from Bench";

std::string Env(const char* name) {
    const char* v = std::getenv(name);
    return v ? v : "";
}

std::filesystem::path gFolder;
std::string gSqliteFile;
std::string gPgDatabase;

// The values every loop adds up, so that no loop can skip a column.
struct Sum {
    double total = 0;
    void Add(long id, size_t nameLength, double amount, int qty, size_t stampLength) {
        total += id + nameLength + amount + qty + stampLength;
    }
};

bool MakeSqlite() {
    std::string pattern = (std::filesystem::temp_directory_path() / "dervane-bench.XXXXXX").string();
    if (!mkdtemp(pattern.data())) return false;
    gFolder = pattern;
    gSqliteFile = (gFolder / "bench.db").string();
    sqlite3* db = nullptr;
    sqlite3_open(gSqliteFile.c_str(), &db);
    sqlite3_exec(db,
                 "create table Bench (Id integer, Name varchar(20), Amount double precision, Qty smallint,"
                 " Stamp varchar(20));"
                 "begin;"
                 "with recursive n(i) as (select 1 union all select i + 1 from n where i < 1000000)"
                 " insert into Bench select i, 'Name ' || i, i * 0.25, i % 1000, 'Stamp ' || (i % 97) from n;"
                 "commit;",
                 nullptr, nullptr, nullptr);
    sqlite3_close(db);
    return true;
}

PGconn* ConnectPg(const std::string& database) {
    std::string host = Env("DERVANE_PG_HOST"), port = Env("DERVANE_PG_PORT"), user = Env("DERVANE_PG_USER"),
                password = Env("DERVANE_PG_PASSWORD");
    const char* keys[] = {"host", "port", "user", "password", "dbname", nullptr};
    const char* values[] = {host.c_str(), port.c_str(), user.c_str(), password.c_str(), database.c_str(), nullptr};
    PGconn* conn = PQconnectdbParams(keys, values, 0);
    if (PQstatus(conn) != CONNECTION_OK) {
        std::fprintf(stderr, "PostgreSQL: %s", PQerrorMessage(conn));
        PQfinish(conn);
        return nullptr;
    }
    return conn;
}

void Exec(PGconn* conn, const std::string& sql) { PQclear(PQexec(conn, sql.c_str())); }

bool MakePg() {
    if (Env("DERVANE_PG_PORT").empty()) return false;
    PGconn* admin = ConnectPg(Env("DERVANE_PG_DATABASE"));
    if (!admin) return false;
    gPgDatabase = "dvbench_" + std::to_string(getpid());
    Exec(admin, "create database " + gPgDatabase);
    PQfinish(admin);
    PGconn* conn = ConnectPg(gPgDatabase);
    if (!conn) return false;
    Exec(conn, "create table Bench (Id integer, Name varchar(20), Amount double precision, Qty smallint,"
               " Stamp varchar(20))");
    Exec(conn, "insert into Bench select i, 'Name ' || i, i * 0.25, i % 1000, 'Stamp ' || (i % 97)"
               " from generate_series(1, 1000000) i");
    Exec(conn, "vacuum analyze Bench");  // hint bits set now, not during the first timed scan
    // One untimed read, so that neither loop pays for the first one (server caches, the allocator's growth).
    PQclear(PQexecParams(conn, kSelect, 0, nullptr, nullptr, nullptr, nullptr, 0));
    PQfinish(conn);
    return true;
}

void DropPg() {
    if (gPgDatabase.empty()) return;
    if (PGconn* admin = ConnectPg(Env("DERVANE_PG_DATABASE"))) {
        Exec(admin, "drop database if exists " + gPgDatabase + " with (force)");
        PQfinish(admin);
    }
}

void RawSqlite(benchmark::State& state) {
    sqlite3* db = nullptr;
    sqlite3_open_v2(gSqliteFile.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    for (auto _ : state) {
        sqlite3_stmt* stmt = nullptr;
        sqlite3_prepare_v2(db, kSelect, -1, &stmt, nullptr);
        Sum sum;
        int rows = 0;
        while (sqlite3_step(stmt) == SQLITE_ROW) {
            sum.Add(sqlite3_column_int(stmt, 0), sqlite3_column_bytes(stmt, 1) + (sqlite3_column_text(stmt, 1) != nullptr),
                    sqlite3_column_double(stmt, 2), sqlite3_column_int(stmt, 3),
                    sqlite3_column_bytes(stmt, 4) + (sqlite3_column_text(stmt, 4) != nullptr));
            ++rows;
        }
        sqlite3_finalize(stmt);
        if (rows != kRows) state.SkipWithError("wrong row count");
        benchmark::DoNotOptimize(sum.total);
    }
    sqlite3_close(db);
}

// The program's way: the select built from clauses, fields read by position into the caller's variables.
void ThroughDbQuery(benchmark::State& state) {
    for (auto _ : state) {
        DB_Query q("Bench", "Id, Name, Amount, Qty, Stamp");
        q.RunSelect();
        Sum sum;
        int rows = 0;
        long id = 0;
        short qty = 0;
        double amount = 0;
        std::string name, stamp;
        while (q.FetchNext()) {
            q.GetLong(0, id);
            q.GetString(1, name);
            q.GetDouble(2, amount);
            q.GetShort(3, qty);
            q.GetString(4, stamp);
            sum.Add(id, name.size() + 1, amount, qty, stamp.size() + 1);
            ++rows;
        }
        if (rows != kRows) state.SkipWithError("wrong row count");
        benchmark::DoNotOptimize(sum.total);
    }
}

void DbQuerySqlite(benchmark::State& state) {
    gDatabase.SetServerMode(0);
    gDatabase.SetDatabaseFile(gSqliteFile);
    if (!gDatabase.OpenDB()) {
        state.SkipWithError("cannot open the SQLite database");
        return;
    }
    ThroughDbQuery(state);
    gDatabase.CloseDB();
}

void RawPg(benchmark::State& state) {
    PGconn* conn = ConnectPg(gPgDatabase);
    for (auto _ : state) {
        PGresult* r = PQexecParams(conn, kSelect, 0, nullptr, nullptr, nullptr, nullptr, 0);
        Sum sum;
        const int rows = PQntuples(r);
        for (int i = 0; i < rows; ++i) {
            long id = 0;
            int qty = 0;
            double amount = 0;
            const char* v = PQgetvalue(r, i, 0);
            std::from_chars(v, v + PQgetlength(r, i, 0), id);
            v = PQgetvalue(r, i, 2);
            std::from_chars(v, v + PQgetlength(r, i, 2), amount);
            v = PQgetvalue(r, i, 3);
            std::from_chars(v, v + PQgetlength(r, i, 3), qty);
            sum.Add(id, PQgetlength(r, i, 1) + 1, amount, qty, PQgetlength(r, i, 4) + 1);
        }
        PQclear(r);
        if (rows != kRows) state.SkipWithError("wrong row count");
        benchmark::DoNotOptimize(sum.total);
    }
    PQfinish(conn);
}

void DbQueryPg(benchmark::State& state) {
    gDatabase.SetServerMode(1);
    gDatabase.SetHost(Env("DERVANE_PG_HOST") + ":" + Env("DERVANE_PG_PORT"));
    gDatabase.SetServerName(gPgDatabase);
    gDatabase.SetUser(Env("DERVANE_PG_USER"));
    gDatabase.SetPassword(Env("DERVANE_PG_PASSWORD"));
    if (!gDatabase.OpenDB()) {
        state.SkipWithError("cannot open the PostgreSQL database");
        return;
    }
    ThroughDbQuery(state);
    gDatabase.CloseDB();
}

// Keeps the time per iteration of every timed run (never the aggregates that repetitions add), in order, for the
// ratios printed at the end.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    RatioReporter() : ConsoleReporter(OO_Tabular) {}
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            if (!run.error_occurred && run.iterations > 0 && run.run_type == Run::RT_Iteration)
                times[run.run_name.function_name].push_back({run.GetAdjustedRealTime(), run.GetAdjustedCPUTime()});
        }
        ConsoleReporter::ReportRuns(runs);
    }
    struct Time {
        double real;
        double cpu;
    };
    std::map<std::string, std::vector<Time>> times;
};

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// The two loops of one engine take turns, round after round, so that a neighbour's load or the machine's clock
// changing falls on both alike; a first untimed round of each warms the caches and the allocator.
constexpr int kRounds = 5;

void RegisterPair(const char* plain, void (*plainLoop)(benchmark::State&), const char* mine,
                  void (*myLoop)(benchmark::State&)) {
    for (int round = -1; round < kRounds; ++round) {
        for (auto [name, loop] : {std::pair{plain, plainLoop}, std::pair{mine, myLoop}}) {
            const std::string shown = round < 0 ? std::string("warm-up: ") + name : name;
            benchmark::RegisterBenchmark(shown.c_str(), loop)->Unit(benchmark::kMillisecond)->Iterations(1);
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    DBSetMessageLevel(0);
    benchmark::Initialize(&argc, argv);
    if (!MakeSqlite()) {
        std::fprintf(stderr, "cannot make the SQLite bench database\n");
        return 1;
    }
    bool pg = MakePg();
    RegisterPair("sqlite3_step loop", RawSqlite, "DB_Query on SQLite", DbQuerySqlite);
    if (pg) {
        RegisterPair("libpq loop", RawPg, "DB_Query on PostgreSQL", DbQueryPg);
    } else {
        std::printf("PostgreSQL: skipped (DERVANE_PG_PORT is not set; scripts/run-bench.sh starts a cluster)\n");
    }
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // The ratio of each round's two runs, and the median of those: one slow round cannot move it.
    auto ratio = [&](const char* mine, const char* plain) {
        auto a = reporter.times.find(mine), b = reporter.times.find(plain);
        if (a == reporter.times.end() || b == reporter.times.end()) return;
        std::vector<double> real, cpu;
        for (std::size_t i = 0; i < std::min(a->second.size(), b->second.size()); ++i) {
            if (b->second[i].real <= 0 || b->second[i].cpu <= 0) continue;
            real.push_back(a->second[i].real / b->second[i].real);
            cpu.push_back(a->second[i].cpu / b->second[i].cpu);
        }
        if (real.empty()) return;
        // CPU time as well: on a loaded machine the wall clock measures the neighbours too.
        std::printf("%-24s / %-18s = %.2fx real, %.2fx CPU, median of %zu rounds (target at most 1.50x)\n", mine,
                    plain, Median(real), Median(cpu), real.size());
    };
    ratio("DB_Query on SQLite", "sqlite3_step loop");
    ratio("DB_Query on PostgreSQL", "libpq loop");
    DropPg();
    std::error_code ec;
    std::filesystem::remove_all(gFolder, ec);
    benchmark::Shutdown();
    return 0;
}
