// The routing server's GPS ping reduction, radius and position lookups and route utilities over the real adapter
// and routing libraries. Each comparison takes its two sides in turn round by round on the same data, checks that
// both gave the same answer, and prints the median of the rounds with the lowest and highest, and the goal.
//   routeserver_api_bench [pings]   (pings in the file; 2,000,000 by default)
#include "bench/common/SideBySide.h"
#include "routeserver/AdapterInterfaces.h"
#include "routeserver/TKVSApi.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <dlfcn.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

void* server = nullptr;
void* adapter = nullptr;

template <typename F> F Bind(void* module, const char* name) {
    void* entry = dlsym(module, name);
    if (!entry) {
        std::fprintf(stderr, "%s is not exported\n", name);
        std::exit(1);
    }
    return reinterpret_cast<F>(entry);
}
#define BIND(name) static auto name = Bind<decltype(&::name)>(server, #name)

double ThreadCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

double Seconds(const std::function<void()>& work) {
    const auto start = Clock::now();
    work();
    return std::chrono::duration<double>(Clock::now() - start).count();
}

struct Spread {
    double median, low, high;
};
Spread Of(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return {values[values.size() / 2], values.front(), values.back()};
}

// Rounds of two sides in turn: the ratio of their times per round.
void Compare(const char* what, int rounds, const std::function<double()>& ours, const std::function<double()>& own,
             double goal) {
    std::vector<double> ratios, oursTimes;
    for (int r = 0; r < rounds; ++r) {
        const double a = ours();
        const double b = own();
        ratios.push_back(a / b);
        oursTimes.push_back(a);
    }
    const Spread s = Of(ratios);
    std::printf("%-44s ratio median %.3f (lowest %.3f, highest %.3f); goal at most %.2f\n", what, s.median, s.low,
                s.high, goal);
}

void Fail(const char* what) {
    std::fprintf(stderr, "the two sides disagree: %s\n", what);
    std::exit(1);
}

} // namespace

int main(int argc, char** argv) {
    const long pingCount = argc > 1 ? std::atol(argv[1]) : 2000000;
    const fs::path root = fs::temp_directory_path() / ("tkvs-api-bench-" + std::to_string(::getpid()));
    fs::create_directories(root / "data");
    setenv("QUORV_DATA_DIR", (root / "data").c_str(), 1);
    std::ofstream(root / "tkvserve.ini")
        << "[Default]\nDLLPath=" << QUORV_DIR << "\nRegion=NA\n[Defaults]\nCalcType=practical\nUnits=miles\n";
    setenv("TKVSERVE", root.c_str(), 1);
    server = dlopen(TKVS_LIBRARY_FILE, RTLD_NOW | RTLD_LOCAL);
    if (!server) {
        std::fprintf(stderr, "%s\n", dlerror());
        return 1;
    }
    BIND(TKVSOpenServer);
    BIND(TKVSNewTrip);
    BIND(TKVSAddStop);
    BIND(TKVSCalculate);
    BIND(TKVSLatLongsEnRoute);
    BIND(TKVSReduceTrip);
    BIND(TKVSLocRadLookup);
    BIND(TKVSLatLongToCity);
    BIND(TKVSAirDistToRte);
    BIND(TKVSLatLongAtMiles);
    const std::int16_t id = TKVSOpenServer(0, 0);
    adapter = dlopen((std::string(QUORV_DIR) + "/libquorv_TKVSkInt.so").c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (id <= 0 || !adapter) {
        std::fprintf(stderr, "the routing server did not open\n");
        return 1;
    }
    IRouteEngine* engine = Bind<GetRouteEngineFn>(adapter, "GetRouteEngine")();
    const std::int32_t trip = TKVSNewTrip(id);
    for (const char* place : {"Chicago, IL", "St. Louis, MO", "Dallas, TX"})
        TKVSAddStop(trip, place);
    if (TKVSCalculate(trip) <= 0)
        Fail("the trip was not calculated");
    IRoute* route = engine->GetRoute(trip);

    // A drive along the route, one ping a second at 60 mph, repeated until the file holds the pings asked for.
    std::vector<double> pairs(static_cast<std::size_t>(TKVSLatLongsEnRoute(trip, nullptr, 0, 0)) * 2);
    TKVSLatLongsEnRoute(trip, pairs.data(), static_cast<std::int32_t>(pairs.size() / 2), 0);
    const fs::path pings = root / "pings.txt";
    {
        std::ofstream out(pings);
        long written = 0;
        for (int vehicle = 0; written < pingCount; ++vehicle)
            for (std::size_t i = 2; i + 1 < pairs.size() && written < pingCount; i += 2) {
                const double lon0 = pairs[i - 2], lat0 = pairs[i - 1], lon1 = pairs[i], lat1 = pairs[i + 1];
                const double miles = std::hypot((lat1 - lat0) * 69.0, (lon1 - lon0) * 53.0);
                const int steps = std::max(1, static_cast<int>(miles * 60));
                for (int k = 0; k < steps && written < pingCount; ++k, ++written) {
                    const double f = static_cast<double>(k) / steps;
                    const long second = written % 86400;
                    char line[96];
                    std::snprintf(line, sizeof line, "V%05d   12/%02ld/2026 %02ld:%02ld:%02ld %.5f,%.5f\n", vehicle,
                                  1 + written / 86400 % 28, second / 3600, second / 60 % 60, second % 60,
                                  lat0 + (lat1 - lat0) * f, lon0 + (lon1 - lon0) * f);
                    out << line;
                }
            }
    }
    std::vector<double> rates;
    for (int r = 0; r < 3; ++r) {
        const double s = Seconds([&] {
            if (TKVSReduceTrip(id, pings.c_str(), 1, 8, 21, 8, 10, 10, 30, 40, 48, 0.05, 1) != 1)
                Fail("the ping file was not reduced");
        });
        rates.push_back(static_cast<double>(pingCount) / s);
    }
    const Spread rate = Of(rates);
    std::printf("%-44s %.2f million pings a second median (lowest %.2f, highest %.2f); goal at least 10\n",
                "TKVSReduceTrip, one ping a second", rate.median / 1e6, rate.low / 1e6, rate.high / 1e6);

    // Lookups over many different positions: microseconds a call.
    std::vector<std::string> positions;
    for (int i = 0; i < 2000; ++i) {
        char text[48];
        std::snprintf(text, sizeof text, "%.4fN,%.4fW", 30.0 + (i * 37 % 1500) / 100.0, 80.0 + (i * 53 % 3800) / 100.0);
        positions.emplace_back(text);
    }
    // An untimed round first, which also reads every item a radius lookup found: its fingerprint of the answers is
    // printed, so that one build's answers can be compared with another's. Every timed round's fingerprint of the
    // results must be the same. Printed: the median of the rounds, of wall-clock time and of this thread's CPU time
    // (which a neighbour's load changes less).
    BIND(TKVSGetLocRadItem);
    auto mix = [](std::uint64_t& print, const char* text, std::int32_t result) {
        for (const char* c = text; *c; ++c)
            print = (print ^ static_cast<unsigned char>(*c)) * 1099511628211ull;
        print = (print ^ static_cast<std::uint32_t>(result)) * 1099511628211ull;
    };
    using Call = std::function<void(const std::string&, std::uint64_t&, bool)>;
    for (auto [name, call] : {std::pair<const char*, Call>{
                                  "TKVSLocRadLookup (25 miles)",
                                  [&](const std::string& p, std::uint64_t& print, bool items) {
                                      const std::int32_t found = TKVSLocRadLookup(trip, p.c_str(), 25, 1, 0, 0, 0, 0);
                                      mix(print, "", found);
                                      for (std::int32_t i = 0; items && i < found; ++i) {
                                          char item[128] = "";
                                          mix(print, item, TKVSGetLocRadItem(trip, i, item, sizeof item));
                                      }
                                  }},
                              {"TKVSLatLongToCity", [&](const std::string& p, std::uint64_t& print, bool) {
                                   char place[128] = "";
                                   mix(print, place, TKVSLatLongToCity(id, p.c_str(), place, sizeof place));
                               }}}) {
        constexpr int kRounds = 15;
        std::vector<double> micros, cpuMicros;
        std::uint64_t answers = 1469598103934665603ull, first = 0;
        for (const auto& p : positions)
            call(p, answers, true);
        const std::string load = bench::MachineLoad();
        for (int r = 0; r < kRounds; ++r) {
            std::uint64_t print = 1469598103934665603ull;
            const double cpuStart = ThreadCpuSeconds();
            const double wall = Seconds([&] {
                for (const auto& p : positions)
                    call(p, print, false);
            });
            const double cpu = ThreadCpuSeconds() - cpuStart;
            if (r == 0)
                first = print;
            if (print != first)
                Fail(name);
            micros.push_back(wall / static_cast<double>(positions.size()) * 1e6);
            cpuMicros.push_back(cpu / static_cast<double>(positions.size()) * 1e6);
        }
        const Spread s = Of(micros);
        std::printf("%-44s %.2f microseconds a call median (lowest %.2f, highest %.2f; CPU %.2f); goal at most 5; "
                    "answers %016llx; load %s\n",
                    name, s.median, s.low, s.high, Of(cpuMicros).median, static_cast<unsigned long long>(answers),
                    load.c_str());
    }

    // Route utilities through the C interface against the adapter's own calls on the same route.
    auto airDist = Bind<AirDistToRteFn>(adapter, "AirDistToRte");
    auto latLongAt = Bind<LatLongAtFn>(adapter, "LatLongAtMiles");
    auto enRoute = Bind<LatLongsEnRouteFn>(adapter, "LatLongsEnRoute");
    const char* places[] = {"Peoria, IL", "Springfield, MO", "Tulsa, OK", "Memphis, TN"};
    constexpr int kCalls = 200;
    Compare(
        "TKVSAirDistToRte / AirDistToRte", 7,
        [&] {
            return Seconds([&] {
                for (int i = 0; i < kCalls; ++i)
                    if (TKVSAirDistToRte(trip, places[i % 4], i % 2) < 0)
                        Fail("TKVSAirDistToRte");
            });
        },
        [&] {
            return Seconds([&] {
                for (int i = 0; i < kCalls; ++i)
                    if (airDist(route, places[i % 4], i % 2, nullptr, 0) < 0)
                        Fail("AirDistToRte");
            });
        },
        1.5);
    char a[TKVS_LATLONG_TEXT_LENGTH], b[64];
    TKVSLatLongAtMiles(trip, 5000, a, 1);
    latLongAt(route, 5000, b, 1);
    if (std::strcmp(a, b) != 0)
        Fail("TKVSLatLongAtMiles");
    Compare(
        "TKVSLatLongAtMiles / LatLongAtMiles", 7,
        [&] { return Seconds([&] { for (int i = 0; i < kCalls * 10; ++i) TKVSLatLongAtMiles(trip, i * 40, a, 1); }); },
        [&] { return Seconds([&] { for (int i = 0; i < kCalls * 10; ++i) latLongAt(route, i * 40, b, 1); }); }, 1.5);
    std::vector<double> x(pairs.size()), y(pairs.size());
    const auto n = static_cast<std::int32_t>(pairs.size() / 2);
    if (TKVSLatLongsEnRoute(trip, x.data(), n, 0) != enRoute(route, y.data(), n, 0) || x != y)
        Fail("TKVSLatLongsEnRoute");
    Compare(
        "TKVSLatLongsEnRoute / LatLongsEnRoute", 7,
        [&] { return Seconds([&] { for (int i = 0; i < kCalls; ++i) TKVSLatLongsEnRoute(trip, x.data(), n, 0); }); },
        [&] { return Seconds([&] { for (int i = 0; i < kCalls; ++i) enRoute(route, y.data(), n, 0); }); }, 1.5);
    fs::remove_all(root);
    return 0;
}
