// Archiving a quarter of 25,000 trips with 250,000 legs and 50,000 stops on SQLite (the whole archive: the pending
// note, the copy with the totals compared, the packed and checked archive file, the deletion from the main
// database) against a plain copy of the same rows into another database file attached to the same connection,
// and restoring it (unpacked, copied back with its totals compared, taken out of the archive) against a plain copy
// of those rows back into the main database. Each round runs both pairs on a fresh copy of the data, checks that
// both sides hold the same legs, and the median of the rounds' ratios is printed with their spread and the goal:
// at most 3 each. DERVANE_BENCH_STEPS=1 prints the time at which the archive reaches each of its steps.
#include "foundation/db/DB_FileCopy.h"
#include "foundation/db/DB_General.h"
#include "refdata/dbmaint/ArchiveManager.h"
#include "refdata/dbmaint/MaintSql.h"
#include "refdata/dbmaint/YearArchive.h"
#include "schema/SchemaScript.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;
namespace sql = platform::sql;

namespace {

constexpr int kTrips = 25000;
constexpr int kRounds = 5;

bool Check(const sql::Result& r, const char* what) {
    if (r.IsError())
        std::fprintf(stderr, "%s: %s\n", what, r.message.c_str());
    return !r.IsError();
}

// The quarter's rows, written by the engine itself.
bool LoadTrips() {
    const std::string trips =
        "insert into Trips (Number, UnitID, FleetID, StartDate, EndDate, Origin, Destination) "
        "select 'B' || i, 'U1', 'Main', '2024-10-05 08:00:00', '2024-11-20 17:30:00', 'Joliet, IL', 'Gary, IN' "
        "from " + std::string(dbmaint::IsPostgres() ? "generate_series(1, 25000) i" :
                             "(with recursive n(i) as (select 1 union all select i + 1 from n where i < 25000) select i from n)");
    // Each leg in one of 48 states on one of the quarter's 90 days, as a fleet's legs spread: the jurisdiction
    // and date index takes them all over its pages, not one after the other.
    const bool server = dbmaint::IsPostgres();
    const std::string trip = "cast(substr(t.Number, 2) as integer)";
    const std::string state = "substr('ALAZARCACOCTDEFLGAIAIDILINKSKYLAMAMDMEMIMNMOMSMTNCNDNENHNJNMNVNYOHOKORPARISCSD"
                              "TNTXUTVAVTWAWIWVWY', ((" +
                              trip + " * 7 + s.k) % 48) * 2 + 1, 2)";
    const std::string day = server ? "timestamp '2024-10-01' + ((" + trip + " * 13 + s.k) % 90) * interval '1 day'"
                                   : "datetime('2024-10-01', '+' || ((" + trip + " * 13 + s.k) % 90) || ' days')";
    const std::string legs =
        "insert into TripLegs (TripNumber, LegSequence, Jurisdiction, EnterDate, NonTollMiles, TollMiles, "
        "MajorHighways) select t.Number, s.k, " +
        state + ", " + day +
        ", 12.5 + s.k, 0.25 * s.k, 'I-80' from Trips t "
        "cross join (" +
        std::string(
            dbmaint::IsPostgres()
                ? "select generate_series(1, 10) k"
                : "with recursive m(k) as (select 1 union all select k + 1 from m where k < 10) select k from m") +
        ") s";
    const std::string stops =
        "insert into TripStops (TripNumber, StopSequence, Vendor, Jurisdiction, Gallons, Cost) "
        "select t.Number, s.k, 'Pilot', 'IN', 100.5 + s.k, 399.95 from Trips t cross join (select 1 k union all "
        "select 2) s";
    return Check(dbmaint::Exec("insert into Fleets (FleetName) values ('Main')"), "fleet") &&
           Check(dbmaint::Exec("insert into Units (ID, FleetID) values ('U1', 'Main')"), "unit") &&
           Check(dbmaint::Exec(trips), "trips") && Check(dbmaint::Exec(legs), "legs") &&
           Check(dbmaint::Exec(stops), "stops") && Check(dbmaint::Commit(), "commit");
}

double Seconds(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

double CountLegs(const std::string& prefix) {
    double n = 0;
    dbmaint::QueryDouble("select count(*) from " + prefix + "TripLegs", n);
    dbmaint::Rollback();
    return n;
}

// The plain side: the quarter's rows copied into an empty database (or schema) of the trip tables.
double PlainCopy(const std::string& folder, double& legs) {
    const bool server = dbmaint::IsPostgres();
    const std::string target = (fs::path(folder) / "plain.db").string();
    fs::remove(target);
    if (!server)
        std::fclose(std::fopen(target.c_str(), "wb"));
    const auto start = std::chrono::steady_clock::now();
    if (!server)
        Check(dbmaint::Exec("attach database ? as plain", {target}), "attach");
    Check(YearArchive::CreateLayout("plain", server), "layout");
    const std::string main = YearArchive::MainPrefix();
    const std::string range = " where t.EndDate between '2024-10-01' and '2024-12-31 23:59:59'";
    Check(dbmaint::Exec("insert into plain.Trips select t.* from " + main + "Trips t" + range), "copy trips");
    Check(dbmaint::Exec("insert into plain.TripStops select s.* from " + main + "TripStops s join " + main +
                        "Trips t on t.Number = s.TripNumber" + range),
          "copy stops");
    Check(dbmaint::Exec("insert into plain.TripLegs select l.* from " + main + "TripLegs l join " + main +
                        "Trips t on t.Number = l.TripNumber" + range),
          "copy legs");
    Check(dbmaint::Commit(), "commit");
    const double seconds = Seconds(start);
    legs = CountLegs("plain.");
    // The copy stays for the restore's plain side.
    if (!server)
        dbmaint::Exec("detach database plain");
    return seconds;
}

// The plain side of the restore: the rows the plain copy took, put back into the main database's trip tables
// (which no longer hold the quarter), then taken out again, untimed, for the program's restore.
double PlainRestore(const std::string& folder, double& legs) {
    const bool server = dbmaint::IsPostgres();
    const std::string source = (fs::path(folder) / "plain.db").string();
    if (!server)
        Check(dbmaint::Exec("attach database ? as plain", {source}), "attach");
    const std::string main = YearArchive::MainPrefix();
    const auto start = std::chrono::steady_clock::now();
    Check(dbmaint::Exec("insert into " + main + "Trips select * from plain.Trips"), "restore trips");
    Check(dbmaint::Exec("insert into " + main + "TripStops select * from plain.TripStops"), "restore stops");
    Check(dbmaint::Exec("insert into " + main + "TripLegs select * from plain.TripLegs"), "restore legs");
    Check(dbmaint::Commit(), "commit");
    const double seconds = Seconds(start);
    legs = CountLegs(main);
    const std::string quarter = "(select Number from plain.Trips)";
    Check(dbmaint::Exec("delete from " + main + "TripLegs where TripNumber in " + quarter), "remove legs");
    Check(dbmaint::Exec("delete from " + main + "TripStops where TripNumber in " + quarter), "remove stops");
    Check(dbmaint::Exec("delete from " + main + "Trips where Number in " + quarter), "remove trips");
    Check(dbmaint::Commit(), "commit");
    if (server) {
        Check(dbmaint::Exec("drop schema plain cascade"), "drop");
        dbmaint::Commit();
    } else {
        dbmaint::Exec("detach database plain");
        fs::remove(source);
    }
    return seconds;
}

} // namespace

int main() {
    std::string pattern = (fs::temp_directory_path() / "dervane-dbmaint-bench.XXXXXX").string();
    if (!mkdtemp(pattern.data()))
        return 1;
    const fs::path folder = pattern;
    fs::current_path(folder);
    const std::string file = (folder / "main.db").string();
    const std::string pristine = (folder / "pristine.db").string();
    {
        sql::ConnectParams params;
        params.file = pristine;
        params.createFile = true;
        sql::Result r;
        auto connection = sql::Connection::Open(params, r);
        if (!connection || !Check(dervane::schema::Apply(*connection, dervane::schema::SourceDir(),
                                                          dervane::schema::ProductVersion()),
                                  "schema"))
            return 1;
    }
    gDatabase.SetDatabaseFile(pristine);
    if (!gDatabase.OpenDB() || !LoadTrips())
        return 1;
    gDatabase.CloseDB();

    std::vector<double> ratios, restoreRatios;
    for (int round = 0; round < kRounds; ++round) {
        fs::remove(folder / "Arch2024.cdb");
        fs::copy_file(pristine, file, fs::copy_options::overwrite_existing);
        gDatabase.SetDatabaseFile(file);
        if (!gDatabase.OpenDB())
            return 1;
        double plainLegs = 0;
        const double plain = PlainCopy(folder.string(), plainLegs);

        QuarterTable::Get().Clear();
        const auto start = std::chrono::steady_clock::now();
        if (std::getenv("DERVANE_BENCH_STEPS"))
            ArchiveManager::SetStepHook([start](std::string_view step) {
                std::printf("  %.3f s %.*s\n", Seconds(start), static_cast<int>(step.size()), step.data());
                return false;
            });
        const MaintOutcome outcome = ArchiveManager(folder.string()).Archive(2024, 4);
        const double archive = Seconds(start);
        if (outcome.error) {
            std::fprintf(stderr, "archive failed: %d\n", outcome.error);
            return 1;
        }
        double archivedLegs = 0;
        {
            YearArchive archived(folder.string(), 2024);
            archived.Open(false);
            archivedLegs = CountLegs(archived.Prefix());
        }
        if (archivedLegs != plainLegs || plainLegs != kTrips * 10.0) {
            std::fprintf(stderr, "the two sides differ: %.0f legs archived, %.0f copied\n", archivedLegs, plainLegs);
            return 1;
        }
        ratios.push_back(archive / plain);
        std::printf("round %d: archive %.3f s, plain copy %.3f s, ratio %.2f\n", round + 1, archive, plain,
                    archive / plain);

        // The quarter back, the program's way (unpacked, copied with its totals compared, taken out of the
        // archive, which goes with its last quarter) and the plain way, in turn.
        double plainBack = 0, restoredLegs = 0;
        const double plainRestore = PlainRestore(folder.string(), plainBack);
        const auto back = std::chrono::steady_clock::now();
        const MaintOutcome restored = ArchiveManager(folder.string()).Restore(2024, 4);
        const double restore = Seconds(back);
        if (restored.error) {
            std::fprintf(stderr, "restore failed: %d\n", restored.error);
            return 1;
        }
        restoredLegs = CountLegs(YearArchive::MainPrefix());
        gDatabase.CloseDB();
        if (restoredLegs != plainBack || plainBack != kTrips * 10.0) {
            std::fprintf(stderr, "the two sides differ: %.0f legs restored, %.0f put back\n", restoredLegs, plainBack);
            return 1;
        }
        restoreRatios.push_back(restore / plainRestore);
        std::printf("         restore %.3f s, plain copy back %.3f s, ratio %.2f\n", restore, plainRestore,
                    restore / plainRestore);
    }
    std::sort(ratios.begin(), ratios.end());
    std::printf("archiving %d legs against a plain copy on SQLite: median ratio %.2f (spread %.2f to %.2f), goal at "
                "most 3\n",
                kTrips * 10, ratios[ratios.size() / 2], ratios.front(), ratios.back());
    std::sort(restoreRatios.begin(), restoreRatios.end());
    std::printf("restoring them against a plain copy back: median ratio %.2f (spread %.2f to %.2f), goal at most 3\n",
                restoreRatios[restoreRatios.size() / 2], restoreRatios.front(), restoreRatios.back());
    fs::current_path(fs::temp_directory_path());
    fs::remove_all(folder);
    return 0;
}
