// TKVSCalculate of a coast-to-coast trip through the whole routing server stack (the library loaded by dlopen as a
// host loads it, its call frame and an adapter over the route engine) against the route engine's own call on the
// same two places. Target: the stack takes at most 1.5 times as long; the ratio is printed at the end.
#include "platform/routing/RoutingData.h"
#include "routeserver/TKVSApi.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>
#include <dlfcn.h>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

struct Stack {
    decltype(&TKVSCalculate) calculate = nullptr;
    std::int32_t trip = 0;
};

// A private folder with the settings file and the DLLPath folder, the library loaded and a trip of two stops.
Stack& LoadedStack() {
    static Stack stack = [] {
        Stack made;
        fs::path folder = fs::temp_directory_path() / ("tkvs-bench-" + std::to_string(getpid()));
        fs::create_directories(folder / "bin");
        fs::create_symlink(TKVS_ADAPTER_FILE, folder / "bin" / "libquorv_TKVSkInt.so");
        fs::create_symlink(TKVS_TRIP_FILE, folder / "bin" / "libquorv_trip.so");
        std::ofstream(folder / "tkvserve.ini") << "[Default]\nDLLPath=" << (folder / "bin").string() << "\n";
        setenv("TKVSERVE", folder.c_str(), 1);
        void* library = dlopen(TKVS_LIBRARY_FILE, RTLD_NOW | RTLD_LOCAL);
        auto bind = [&](const char* name) { return library ? dlsym(library, name) : nullptr; };
        auto open = reinterpret_cast<decltype(&TKVSOpenServer)>(bind("TKVSOpenServer"));
        auto newTrip = reinterpret_cast<decltype(&TKVSNewTrip)>(bind("TKVSNewTrip"));
        auto addStop = reinterpret_cast<decltype(&TKVSAddStop)>(bind("TKVSAddStop"));
        made.calculate = reinterpret_cast<decltype(&TKVSCalculate)>(bind("TKVSCalculate"));
        if (!open || open(0, 0) != 10000) {
            std::fprintf(stderr, "the routing server did not open\n");
            std::exit(1);
        }
        made.trip = newTrip(10000);
        if (addStop(made.trip, "Los Angeles, CA") != 1 || addStop(made.trip, "New York, NY") != 1) {
            std::fprintf(stderr, "the places were not found\n");
            std::exit(1);
        }
        fs::remove_all(folder);
        return made;
    }();
    return stack;
}

void BM_CalculateThroughTheStack(benchmark::State& state) {
    Stack& stack = LoadedStack();
    for (auto _ : state) {
        std::int32_t tenths = stack.calculate(stack.trip);
        if (tenths <= 0)
            state.SkipWithError("the trip was not calculated");
        benchmark::DoNotOptimize(tenths);
    }
}
BENCHMARK(BM_CalculateThroughTheStack)->Unit(benchmark::kMillisecond)->Repetitions(5);

void BM_EngineRoute(benchmark::State& state) {
    const routing::RoutingData& data = *routing::RoutingData::Shared();
    const std::vector<routing::RouteStop> stops{data.StopFor(data.Places().Lookup("Los Angeles, CA").matches.at(0)),
                                                data.StopFor(data.Places().Lookup("New York, NY").matches.at(0))};
    for (auto _ : state) {
        routing::RouteResult result = data.Engine().Run(stops, {});
        if (!result.ok)
            state.SkipWithError(result.error.c_str());
        benchmark::DoNotOptimize(result);
    }
}
BENCHMARK(BM_EngineRoute)->Unit(benchmark::kMillisecond)->Repetitions(5);

// Keeps each benchmark's least processor time per iteration over its repetitions for the ratio: on a shared
// machine the wall-clock time also counts the time other processes hold the processor.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs)
            if (run.run_type == Run::RT_Iteration && !run.error_occurred) {
                auto [at, added] = times.emplace(run.run_name.function_name, run.GetAdjustedCPUTime());
                if (!added)
                    at->second = std::min(at->second, run.GetAdjustedCPUTime());
            }
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> times;
};

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    auto stack = reporter.times.find("BM_CalculateThroughTheStack");
    auto engine = reporter.times.find("BM_EngineRoute");
    if (stack != reporter.times.end() && engine != reporter.times.end() && engine->second > 0)
        std::printf("TKVSCalculate through the stack / engine route: %.3f (target <= 1.5)\n",
                    stack->second / engine->second);
    benchmark::Shutdown();
    return 0;
}
