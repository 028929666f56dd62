// Time per operation of the route engine on the shipped data: targets are a route in at most 5 ms, a lookup in at
// most 50 microseconds and at least 1,000,000 GPS pings reduced per second.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <iostream>

#include "platform/routing/PingReducer.h"
#include "platform/routing/RoutingData.h"

using namespace routing;

namespace {

const RoutingData& Data() {
    std::string error;
    const RoutingData* d = RoutingData::Shared(&error);
    if (!d) {
        std::cerr << error << "\n";
        std::exit(1);
    }
    return *d;
}

RouteStop StopAt(const char* place) { return Data().StopFor(Data().Places().Lookup(place).matches.at(0)); }

void BM_RouteCoastToCoast(benchmark::State& state) {
    const std::vector<RouteStop> stops{StopAt("Los Angeles, CA"), StopAt("New York, NY")};
    for (auto _ : state) {
        RouteResult r = Data().Engine().Run(stops, {});
        if (!r.ok) state.SkipWithError(r.error.c_str());
        benchmark::DoNotOptimize(r);
    }
}
BENCHMARK(BM_RouteCoastToCoast)->Unit(benchmark::kMillisecond);

void BM_RouteSeattleToMiami(benchmark::State& state) {
    const std::vector<RouteStop> stops{StopAt("Seattle, WA"), StopAt("Miami, FL")};
    RouteOptions shortest;
    shortest.type = RouteType::Shortest;
    for (auto _ : state) benchmark::DoNotOptimize(Data().Engine().Run(stops, shortest));
}
BENCHMARK(BM_RouteSeattleToMiami)->Unit(benchmark::kMillisecond);

void BM_Lookup(benchmark::State& state, const char* text) {
    Data();
    for (auto _ : state) {
        LookupResult r = Data().Places().Lookup(text);
        benchmark::DoNotOptimize(r);
    }
}
BENCHMARK_CAPTURE(BM_Lookup, city_state, "Dallas, TX")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Lookup, zip, "75201")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Lookup, lat_long, "32.7767N,96.7970W")->Unit(benchmark::kMicrosecond);

void BM_NearestPlace(benchmark::State& state) {
    Data();
    for (auto _ : state) benchmark::DoNotOptimize(Data().Places().Nearest({39.1, -94.6}));
}
BENCHMARK(BM_NearestPlace)->Unit(benchmark::kMicrosecond);

// One million pings along the coast-to-coast route, about 0.003 miles apart: every state line on the way is
// crossed between two pings.
void BM_ReduceMillionPings(benchmark::State& state) {
    const RouteResult route = Data().Engine().Run({StopAt("Los Angeles, CA"), StopAt("New York, NY")}, {});
    std::vector<LatLon> pings;
    const size_t wanted = 1000000;
    const size_t perStretch = wanted / (route.shape.size() - 1) + 1;
    for (size_t i = 0; i + 1 < route.shape.size() && pings.size() < wanted; ++i)
        for (size_t k = 0; k < perStretch && pings.size() < wanted; ++k)
            pings.push_back(Interpolate(route.shape[i], route.shape[i + 1], static_cast<double>(k) / perStretch));
    for (auto _ : state) {
        PingReducer r(Data().Jurisdictions());
        for (const LatLon& p : pings) r.Add(p);
        benchmark::DoNotOptimize(r.Totals());
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * pings.size()));
}
BENCHMARK(BM_ReduceMillionPings)->Unit(benchmark::kMillisecond);

}  // namespace
