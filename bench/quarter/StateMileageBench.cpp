// The state-mileage import of a fleet's quarter at two fleet sizes, on SQLite and PostgreSQL: the quarter the fleet
// generator writes (seed 1, the second quarter of 2026), its GPS pings reduced into ".sta" files by the routing
// server once, its units imported; then, side by side, the "Reduced GPS" import of every file (saved as a clerk
// saves it) against plain code that reads the same files and writes the same trips and legs with one prepared
// insert each (trip numbers, start and exit odometers, places, drivers and fleets as the import gives them, the
// units' drivers and fleets read once). Before each run the trips and legs are deleted. Both sides must leave the
// same trips and legs (counts, miles, odometers, fleets). Goal: the import at most 2 times the plain inserts' time,
// and its time growing as the plain side's does from the smaller fleet to the larger (linear: the ratio of the
// fleet sizes).
//   quarter_sta_bench [--trucks=100,1000] [--seed=1] [--rounds=3] [--engine=SQLite|PostgreSQL]
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "bench/common/SavingProgress.h"
#include "bench/common/SideBySide.h"
#include "bench/quarter/QuarterStages.h"
#include "bench/reports/BenchFleet.h"
#include "foundation/db/DBTrace.h"
#include "foundation/db/DB_General.h"
#include "foundation/db/DB_Query.h"
#include "import/DV_ImportSTA.h"
#include "import/ImportFormat.h"
#include "import/ImportKinds.h"
#include "import/ImportProgress.h"
#include "platform/os/MessageBox.h"
#include "platform/sql/Engine.h"
#include "platform/window/Application.h"
#include "tools/fleetquarter/FleetQuarterGenerator.h"

namespace fs = std::filesystem;

namespace {

long gBoxes = 0;
platform::BoxAnswer PrintBox(const platform::BoxRequest& request) {
    ++gBoxes;
    std::fprintf(stderr, "[box] %s: %s\n", request.title.c_str(), request.text.c_str());
    return platform::DefaultAnswer(request.buttons);
}

std::vector<fs::path> StaFiles(const FleetQuarterManifest& manifest) {
    std::vector<fs::path> files;
    for (const auto& pings : manifest.pingFiles) files.push_back(fs::path(pings).replace_extension(".sta"));
    return files;
}

void Exec(const char* sql) {
    DB_Query query;
    query.SetStatement(sql);
    query.RunStatement();
}

void DeleteTrips() {
    Exec("delete from TripLegs");
    Exec("delete from Trips");
    gDatabase.CommitWork();
}

std::string Outcome() {
    std::string text;
    for (const char* sql : {"select count(*), sum(StartOdometer), count(FleetID), count(distinct Driver) from Trips",
                            "select count(*), sum(TollMiles + NonTollMiles), sum(ExitOdometer), count(distinct "
                            "Taxable || Loaded) from TripLegs"}) {
        std::unique_ptr<platform::sql::Statement> s;
        if (gDatabase.Connection()->Prepare(sql, s).IsError() || s->Open(false).IsError() || s->Fetch().code != 0)
            return "no outcome";
        text += (text.empty() ? "trips " : "; legs ") + std::to_string(s->GetInt(0)) + ", " +
                bench::Rounded(s->GetDouble(1), 1) + ", " + std::to_string(s->GetInt(2)) + ", " +
                std::to_string(s->GetInt(3));
        s->Close();
    }
    gDatabase.CommitWork();
    return text;
}

std::string ProgramImport(const std::vector<fs::path>& files) {
    bench::SavingProgress progress;
    ImportFormat format("Reduced GPS", importkind::kStateMileage);
    format.CommaSeparated = format.PlacesValuesOnly();
    for (const auto& file : files) {
        DV_ImportSTA importer(progress, file.string(), false, nullptr, format);
        if (importer.Run() != 1) return "import failed";
    }
    return {};
}

std::string Trim(const std::string& text) {
    const auto first = text.find_first_not_of(' ');
    const auto last = text.find_last_not_of(' ');
    return first == std::string::npos ? std::string() : text.substr(first, last - first + 1);
}

// "04/02/2026 06:15:01" as stored: "2026-04-02 06:15:01".
std::string Stored(const std::string& text) {
    const std::string t = Trim(text);
    return t.substr(6, 4) + "-" + t.substr(0, 2) + "-" + t.substr(3, 2) + t.substr(10);
}

// The files read line by line: a header (seven values, a place holding a comma of its own) makes a trip numbered
// on from 1, starting at the odometer where the unit's last trip ended; each jurisdiction line a leg (Massachusetts'
// toll miles a leg of their own, not taxable); each file committed.
std::string PlainInserts(const std::vector<fs::path>& files) {
    std::map<std::string, std::pair<std::string, std::string>> units;  // driver, fleet
    {
        std::unique_ptr<platform::sql::Statement> s;
        if (gDatabase.Connection()->Prepare("select ID, Driver, FleetID from Units", s).IsError() ||
            s->Open(false).IsError())
            return "units not read";
        while (s->Fetch().code == 0) {
            units[std::string(s->GetText(0))] = {std::string(s->GetText(1)),
                                                 s->IsNull(2) ? std::string() : std::string(s->GetText(2))};
        }
        s->Close();
    }
    std::unique_ptr<platform::sql::Statement> trip, leg;
    auto& connection = *gDatabase.Connection();
    if (connection.Prepare(gDatabase.Dialect().Markers(
                               "insert into Trips (Number, UnitID, StartDate, EndDate, StartOdometer, Origin, "
                               "Destination, Driver, FleetID, TripSource, UseTrakvel) values (?, ?, ?, ?, ?, ?, ?, ?, "
                               "?, 'M', 'N')"),
                           trip)
            .IsError() ||
        connection.Prepare(gDatabase.Dialect().Markers(
                               "insert into TripLegs (TripNumber, LegSequence, Jurisdiction, EnterDate, NonTollMiles, "
                               "TollMiles, ExitOdometer, Loaded, Taxable) values (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                           leg)
            .IsError())
        return "not prepared";
    std::map<std::string, double> odometers;
    long number = 0;
    std::string current, start;
    double* odometer = nullptr;
    int sequence = 0;
    const auto writeLeg = [&](const std::string& code, double nonToll, double toll, const char* loaded,
                              const char* taxable) {
        *odometer += nonToll + toll;
        leg->BindText(0, current);
        leg->BindInt(1, ++sequence);
        leg->BindText(2, code);
        leg->BindText(3, start);
        leg->BindDouble(4, nonToll);
        leg->BindDouble(5, toll);
        leg->BindDouble(6, *odometer);
        leg->BindText(7, loaded);
        leg->BindText(8, taxable);
        return !leg->Execute().IsError();
    };
    for (const auto& file : files) {
        std::ifstream in(file);
        std::string line;
        while (std::getline(in, line)) {
            std::vector<std::string> values;
            std::stringstream split(line);
            for (std::string value; std::getline(split, value, ',');) values.push_back(Trim(value));
            if (values.size() >= 7) {
                const std::string& unit = values[0];
                current = std::to_string(++number);
                start = Stored(values[5]);
                sequence = 0;
                odometer = &odometers[unit];
                const auto& [driver, fleet] = units[unit];
                trip->BindText(0, current);
                trip->BindText(1, unit);
                trip->BindText(2, start);
                trip->BindText(3, Stored(values[6]));
                trip->BindDouble(4, *odometer);
                trip->BindText(5, values[1] + "," + values[2]);
                trip->BindText(6, values[3] + "," + values[4]);
                trip->BindText(7, driver);
                if (fleet.empty()) trip->BindNull(8);
                else trip->BindText(8, fleet);
                if (trip->Execute().IsError()) return "trip not written";
            } else if (values.size() == 4 && odometer) {
                const double toll = std::atof(values[1].c_str()), nonToll = std::atof(values[2].c_str());
                const char* loaded = values[3] == "E" || values[3] == "N" ? "N" : "Y";
                bool written = true;
                if (values[0] == "MA" && toll > 0) {
                    if (nonToll > 0) written = writeLeg(values[0], nonToll, 0, loaded, "Y");
                    written = written && writeLeg(values[0], 0, toll, loaded, "N");
                } else {
                    written = writeLeg(values[0], nonToll, toll, loaded, "Y");
                }
                if (!written) return "leg not written";
            }
        }
        // Each file saved on its own, as the import saves it.
        if (!gDatabase.CommitWork()) return "not committed";
    }
    return {};
}

struct Timing {
    double plainMs = 0, importMs = 0;
    long trips = 0;
    double unitSeconds = 0;  // the unit import before the comparison, timed once
};

double Now() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

} // namespace

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    platform::Application::Ensure(argc, argv);
    platform::SetMessageBoxHandler(PrintBox);
    DBSetMessageLevel(0);
    std::vector<int> sizes{100, 1000};
    std::uint64_t seed = 1;
    int rounds = 3;
    std::vector<std::string> engines{"SQLite", "PostgreSQL"};
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg.rfind("--trucks=", 0) == 0) {
            sizes.clear();
            std::stringstream list(arg.substr(9));
            for (std::string n; std::getline(list, n, ',');)
                if (std::atoi(n.c_str()) > 0) sizes.push_back(std::atoi(n.c_str()));
        } else if (arg.rfind("--seed=", 0) == 0) {
            seed = std::strtoull(arg.c_str() + 7, nullptr, 10);
        } else if (arg.rfind("--rounds=", 0) == 0) {
            rounds = std::max(1, std::atoi(arg.c_str() + 9));
        } else if (arg.rfind("--engine=", 0) == 0) {
            engines = {arg.substr(9)};
        }
    }
    std::string pattern = (fs::temp_directory_path() / "dervane-stabench.XXXXXX").string();
    if (!mkdtemp(pattern.data())) return 1;
    const fs::path root = pattern;
    const bool pg = !reports::bench::Env("DERVANE_PG_PORT").empty();
    std::map<std::string, std::map<int, Timing>> timings;
    int status = 0;
    for (const int trucks : sizes) {
        FleetQuarterOptions options;
        options.trucks = trucks;
        options.seed = seed;
        options.programFolder = DERVAPP_FOLDER;
        FleetQuarterManifest manifest;
        std::string error;
        const fs::path folder = root / ("trucks-" + std::to_string(trucks));
        if (!GenerateFleetQuarter(options, folder, &manifest, &error)) {
            std::fprintf(stderr, "the quarter was not generated: %s\n", error.c_str());
            return 1;
        }
        bool reduced = false;
        for (const std::string& engine : engines) {
            const bool sqlite = engine == "SQLite";
            if (!sqlite && !pg) {
                std::printf("PostgreSQL: skipped (DERVANE_PG_PORT is not set)\n");
                continue;
            }
            // The database as the program makes it, without planner statistics.
            const char* noFleet = "create table BenchQuarter (N integer);";
            if (!(sqlite ? reports::bench::OpenSqlite(noFleet, "stabench")
                         : reports::bench::OpenPg(noFleet, "stabench", false))) {
                std::fprintf(stderr, "cannot make the %s bench database\n", engine.c_str());
                return 1;
            }
            quarterbench::QuarterRun run(manifest, DERVAPP_FOLDER, TAXFORM_DIR);
            if (!run.Prepare() || (!reduced && run.ReducePings().empty())) {
                std::fprintf(stderr, "cannot prepare the %s quarter\n", engine.c_str());
                return 1;
            }
            reduced = true;
            const double unitStart = Now();
            const std::string units = run.ImportUnits();
            const double unitSeconds = Now() - unitStart;
            if (units.empty()) {
                std::fprintf(stderr, "the units were not imported on %s\n", engine.c_str());
                return 1;
            }
            std::printf("unit import, %d trucks, %s: %.3f s, %s\n", trucks, engine.c_str(), unitSeconds,
                        units.c_str());
            const auto files = StaFiles(manifest);
            const std::string fleet = std::to_string(trucks) + " trucks, " + engine;
            const bench::Comparison c = bench::Compare(
                "state-mileage import / plain prepared inserts, " + fleet,
                {"plain prepared inserts", [&] { return PlainInserts(files); }, DeleteTrips, Outcome},
                {"state-mileage import", [&] { return ProgramImport(files); }, DeleteTrips, Outcome}, rounds, 2.0);
            if (!c.same || c.median > 2.0) status = 1;
            timings[engine][trucks] = {c.plainMs, c.mineMs, static_cast<long>(manifest.trips.size()), unitSeconds};
            if (sqlite) reports::bench::CloseSqlite();
            else reports::bench::ClosePg();
        }
        fs::remove_all(folder);
    }
    fs::remove_all(root);
    // Growth from the smallest fleet to each larger one, both sides: linear is the ratio of the sizes.
    for (const auto& [engine, bySize] : timings) {
        if (bySize.size() < 2) continue;
        const auto& [small, first] = *bySize.begin();
        for (auto it = std::next(bySize.begin()); it != bySize.end(); ++it) {
            const auto& [large, second] = *it;
            const double linear = static_cast<double>(second.trips) / first.trips;
            const double growth = second.importMs / first.importMs, plainGrowth = second.plainMs / first.plainMs;
            std::printf("growth on %s from %d to %d trucks (%ld to %ld trips, linear %.1fx): import %.3f s to %.3f s "
                        "= %.1fx (%.3f to %.3f ms a trip); plain inserts %.3f s to %.3f s = %.1fx; goal at most "
                        "1.5 times linear: %s\n",
                        engine.c_str(), small, large, first.trips, second.trips, linear, first.importMs / 1e3,
                        second.importMs / 1e3, growth, first.importMs / first.trips, second.importMs / second.trips,
                        first.plainMs / 1e3, second.plainMs / 1e3, plainGrowth,
                        growth <= 1.5 * linear ? "met" : "MISSED");
            std::printf("   unit import on %s from %d to %d trucks: %.3f s to %.3f s = %.1fx (linear %.1fx)\n",
                        engine.c_str(), small, large, first.unitSeconds, second.unitSeconds,
                        second.unitSeconds / first.unitSeconds, static_cast<double>(large) / small);
        }
    }
    std::printf("%ld message boxes were raised\n", gBoxes);
    return status;
}
