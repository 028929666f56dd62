// Two comparisons, each side taken in turn over several rounds, both sides checked to give the same result, and
// the median ratio printed with its spread and the goal:
// - reading and parsing a multi-stop file of 1,000,000 lines (the importer's line parsing, no storing, no routing)
//   against a plain line-by-line read that cuts the same fields; goal: the import at 50% or more of the plain
//   read's speed (a time ratio of at most 2.0);
// - routing imported trips of a fleet of a hundred units (the import's Save and Run: places, calculation, legs
//   written, odometers) against the same routes through the routing server's C interface directly; goal: at most
//   1.5 times the time.
// Arguments: the number of lines (default 1000000) and of trips (default 10000). Runs on SQLite.
#include <QApplication>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "foundation/db/DBTrace.h"
#include "foundation/db/DB_General.h"
#include "foundation/db/DB_Record.h"
#include "foundation/util/TextFormat.h"
#include "import/DV_ImportMStop.h"
#include "import/ImportFormat.h"
#include "platform/sql/Engine.h"
#include "platform/window/Application.h"
#include "shell/DV_TKVServer.h"
#include "testsupport/TestDatabase.h"

namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(const std::function<void()>& work) {
    const auto start = Clock::now();
    work();
    return std::chrono::duration<double>(Clock::now() - start).count();
}

void PrintRatios(const char* what, std::vector<double> ratios, double goal) {
    std::sort(ratios.begin(), ratios.end());
    const double median = ratios[ratios.size() / 2];
    std::printf("%s: time ratio median %.2fx (spread %.2fx to %.2fx over %zu rounds), goal at most %.2fx: %s\n", what,
                median, ratios.front(), ratios.back(), ratios.size(), goal, median <= goal ? "met" : "NOT met");
}

constexpr long kUnits = 100;

std::string Line(const std::string& trip, const std::string& day, const char* time, const char* city,
                 const char* volume, const std::string& unit = "U1") {
    return FormatText("%-10s%-10s%-10s%-8s%-30s%8s", trip, unit, day, time, city, volume);
}

struct Sums {
    long lines = 0;
    double volume = 0;
    long cityChars = 0;
    bool operator==(const Sums&) const = default;
};

// The plain side: each line read and cut into the format's fields (trimmed), the volume read as a number.
Sums PlainRead(const std::string& path, const ImportFormat& format) {
    std::ifstream input(path);
    std::string line;
    Sums sums;
    std::array<std::string, 18> fields;
    while (std::getline(input, line)) {
        if (line.empty()) continue;
        for (int i = 0; i < format.FieldCount(); ++i) {
            const ImpField& f = format.Fields[static_cast<size_t>(i)];
            fields[static_cast<size_t>(i)].clear();
            if (f.StartColumn == 0 || f.FieldLength == 0 || static_cast<size_t>(f.StartColumn) > line.size()) continue;
            std::string text = line.substr(static_cast<size_t>(f.StartColumn - 1), static_cast<size_t>(f.FieldLength));
            const auto first = text.find_first_not_of(' ');
            fields[static_cast<size_t>(i)] =
                first == std::string::npos ? std::string() : text.substr(first, text.find_last_not_of(' ') - first + 1);
        }
        ++sums.lines;
        sums.volume += std::strtod(fields[fpfield::kVolume].c_str(), nullptr);
        sums.cityChars += static_cast<long>(fields[fpfield::kCity].size());
    }
    return sums;
}

struct NoProgress : ImportProgress {
    double total = 0;
    bool UpdateCounts(long, long, double shown, long) override {
        total = shown;
        return false;
    }
    void ShowFuelLabel(bool) override {}
    int WaitForDecision() override { return 1; }
    void SetGauge(long, long) override {}
    void BeginRunningTrips() override {}
    bool CommitImported() override { return gDatabase.CommitWork(); }
};

// The import side: each line read and parsed into its record by the importer.
Sums ImportRead(const std::string& path, const ImportFormat& format) {
    NoProgress progress;
    DV_ImportMStop importer(progress, path, false, nullptr, format);
    std::ifstream input(path);
    std::string line;
    Sums sums;
    FuelPurchaseRecord record;
    while (std::getline(input, line)) {
        if (line.empty()) continue;
        importer.ParseLine(line, record);
        ++sums.lines;
        sums.volume += record.volume;
        sums.cityChars += static_cast<long>(record.city.size());
    }
    return sums;
}

void ParseComparison(const fs::path& folder, long lines) {
    const std::string path = (folder / "million.trp").string();
    {
        std::ofstream out(path);
        const char* cities[] = {"Chicago, IL", "Indianapolis, IN", "Columbus, OH", "Pittsburgh, PA"};
        for (long i = 0; i < lines; ++i) {
            out << Line(FormatText("T%ld", i / 3), FormatText("%02ld/%02ld/2026", 1 + i % 12, 1 + i % 28),
                        i % 2 ? "0730PM" : "1015AM", cities[i % 4], i % 3 == 1 ? "120.5" : "")
                << "\n";
        }
    }
    ImportFormat format("Default", 1);
    std::vector<double> ratios;
    for (int round = 0; round < 5; ++round) {
        Sums plain, imported;
        const double plainTime = Seconds([&] { plain = PlainRead(path, format); });
        const double importTime = Seconds([&] { imported = ImportRead(path, format); });
        if (!(plain == imported)) {
            std::fprintf(stderr, "the two reads differ: %ld/%ld lines, %.1f/%.1f volume, %ld/%ld city characters\n",
                         plain.lines, imported.lines, plain.volume, imported.volume, plain.cityChars,
                         imported.cityChars);
            std::exit(1);
        }
        ratios.push_back(importTime / plainTime);
    }
    PrintRatios(FormatText("parsing %ld lines, import / plain read", lines).c_str(), ratios, 2.0);
}

// The importer with its odometer update reachable, to time that step on its own.
struct TimedImporter : DV_ImportMStop {
    using DV_ImportMStop::DV_ImportMStop;
    void RunOdometers() { UpdateOdometers(1); }
};

// The direct side: the same places, calculation and state report through the C interface.
double DirectRoutes(DV_TKVServer& server, std::int32_t trip, long trips) {
    double total = 0;
    std::array<char, 256> buffer{};
    for (long t = 0; t < trips; ++t) {
        server.TKVSClearStops(trip);
        for (const char* place : {"Chicago, IL", "Indianapolis, IN", "Columbus, OH"}) {
            if (server.TKVSLookup(trip, place, 2) >= 1) {
                server.TKVSGetFmtMatch(trip, 0, buffer.data(), 85, 7, 38, 13);
                server.TKVSAddStop(trip, place);
            }
        }
        const std::int32_t tenths = server.TKVSCalculate(trip);
        total += tenths * 0.1;
        const int lines = server.TKVSNumRptLines(trip, 1);
        for (int n = server.TKVSNumLegs(trip) + 6; n < lines; ++n) {
            server.TKVSGetRptLine(trip, 1, n, buffer.data(), 255);
        }
    }
    return total;
}

void RoutingComparison(const fs::path& folder, long trips) {
    DV_TKVServer server(DV_TKVServer::kFirstName, DERVAPP_FOLDER);
    if (!server.IsValid()) {
        std::fprintf(stderr, "no routing server: %s\n", server.Problem().c_str());
        return;
    }
    const std::int16_t id = server.TKVSOpenServer(0, 0);
    const std::int32_t trip = id ? server.TKVSNewTrip(id) : 0;
    if (trip == 0) {
        std::fprintf(stderr, "the routing server did not open\n");
        return;
    }
    server.TKVSSetMiles(trip);
    const std::string path = (folder / "trips.trp").string();
    {
        std::ofstream out(path);
        // A fleet of a hundred units, each with one trip a day.
        for (long t = 0; t < trips; ++t) {
            const std::string number = FormatText("R%ld", t);
            const long d = t / kUnits;
            const std::string day = FormatText("%02ld/%02ld/%ld", 1 + (d / 28) % 12, 1 + d % 28, 2026 + d / 336);
            const std::string unit = FormatText("U%ld", t % kUnits);
            out << Line(number, day, "0600AM", "Chicago, IL", "", unit) << "\n"
                << Line(number, day, "1000AM", "Indianapolis, IN", "100", unit) << "\n"
                << Line(number, day, "0200PM", "Columbus, OH", "", unit) << "\n";
        }
    }
    ImportFormat format("Default", 1);
    ImportContext context;
    context.server = &server;
    context.serverId = id;
    context.routingTrip = [trip] { return trip; };
    std::vector<double> ratios;
    for (int round = 0; round < 3; ++round) {
        gDatabase.Connection()->ExecuteScript("delete from Trips");
        gDatabase.CommitWork();
        NoProgress progress;
        TimedImporter importer(progress, path, true, &context, format);
        if (importer.Import() != 2) {
            std::fprintf(stderr, "the import did not save\n");
            std::exit(1);
        }
        double odometerTime = 0;
        const double importTime = Seconds([&] {
            importer.RunTrips();
            gDatabase.CommitWork();
        });
        {
            // The odometer update alone, once more over the same trips (it writes the same values).
            odometerTime = Seconds([&] { importer.RunOdometers(); });
            gDatabase.CommitWork();
        }
        const double routed = progress.total;
        const long legs = DBCountRows("TripLegs");
        double direct = 0;
        const double directTime = Seconds([&] { direct = DirectRoutes(server, trip, trips); });
        if (std::abs(routed - direct) > 0.01 || legs != 3 * trips) {
            std::fprintf(stderr, "the two sides differ: %.1f miles routed by the import (%ld legs), %.1f directly\n",
                         routed, legs, direct);
            std::exit(1);
        }
        ratios.push_back(importTime / directTime);
        std::printf("  round %d: import %.2f s (its odometer update alone %.2f s), direct %.2f s\n", round + 1,
                    importTime, odometerTime, directTime);
    }
    PrintRatios(FormatText("routing %ld imported trips, import / direct", trips).c_str(), ratios, 1.5);
}

} // namespace

int main(int argc, char** argv) {
    platform::Application::Ensure(argc, argv);
    const long lines = argc > 1 ? std::atol(argv[1]) : 1000000;
    const long trips = argc > 2 ? std::atol(argv[2]) : 10000;
    testsupport::TestDatabase database(testsupport::Engine::SQLite);
    if (!database.Ready()) {
        std::fprintf(stderr, "no database: %s\n", database.Problem().c_str());
        return 1;
    }
    DBSetMessageLevel(0);
    database.Configure(gDatabase);
    if (!gDatabase.OpenDB()) return 1;
    for (long unit = 0; unit < kUnits; ++unit) {
        gDatabase.Connection()->ExecuteScript(FormatText("insert into Units (ID) values ('U%ld')", unit));
    }
    gDatabase.CommitWork();
    ParseComparison(database.Folder(), lines);
    if (trips > 0) RoutingComparison(database.Folder(), trips);
    gDatabase.CloseDB();
    return 0;
}
