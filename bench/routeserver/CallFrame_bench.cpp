// One call through the C interface's call frame with the trace off (TKVSStrLen, TKVSGetDebug), against plain
// function calls doing the same work, in one run. The library is loaded as a host loads it (dlopen of the built
// libTKVSRV32.so, its functions found by their exported names), with a settings file that leaves the trace off.
#include <benchmark/benchmark.h>

#include <dlfcn.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

namespace {

using StrLenFunction = std::int32_t (*)(const char*);
using GetDebugFunction = std::int32_t (*)();

StrLenFunction libraryStrLen = nullptr;
GetDebugFunction libraryGetDebug = nullptr;

// The plain calls: kept out of line and out of the optimiser's reach across the call (noipa), so that each
// iteration makes a real call as the library's entry points do.
__attribute__((noipa)) std::int32_t PlainStrLen(const char* text) {
    return text ? static_cast<std::int32_t>(std::strlen(text)) : 0;
}

int plainLevel = 0;
__attribute__((noipa)) std::int32_t PlainGetDebug() { return plainLevel; }

const char* place = "Trois-Rivieres, QC";

// Both sides are called through a function pointer the optimiser cannot see through, as a host calls the library.
void Measure(benchmark::State& state, StrLenFunction call) {
    for (auto _ : state) {
        StrLenFunction function = call;
        const char* text = place;
        benchmark::DoNotOptimize(function);
        benchmark::DoNotOptimize(text);
        benchmark::DoNotOptimize(function(text));
        benchmark::ClobberMemory();
    }
}

void Measure(benchmark::State& state, GetDebugFunction call) {
    for (auto _ : state) {
        GetDebugFunction function = call;
        benchmark::DoNotOptimize(function);
        benchmark::DoNotOptimize(function());
        benchmark::ClobberMemory();
    }
}

void PlainCall(benchmark::State& state) { Measure(state, PlainStrLen); }
void ThroughCallFrame(benchmark::State& state) { Measure(state, libraryStrLen); }
void PlainCallWithoutArguments(benchmark::State& state) { Measure(state, PlainGetDebug); }
void ThroughCallFrameWithoutArguments(benchmark::State& state) { Measure(state, libraryGetDebug); }

// Loads the built library with a settings file of its own in a temporary folder; false when it cannot.
bool LoadLibrary(std::filesystem::path& folder) {
    std::string pattern = (std::filesystem::temp_directory_path() / "dervane-callbench.XXXXXX").string();
    if (!mkdtemp(pattern.data())) return false;
    folder = pattern;
    std::ofstream(folder / "tkvserve.ini") << "[Default]\nDLLPath=" << folder.string() << "\n[Logging]\nEnable=0\n";
    setenv("TKVSERVE", folder.c_str(), 1);
    void* library = dlopen(TKVS_LIBRARY_FILE, RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        std::fprintf(stderr, "Cannot load %s: %s\n", TKVS_LIBRARY_FILE, dlerror());
        return false;
    }
    libraryStrLen = reinterpret_cast<StrLenFunction>(dlsym(library, "TKVSStrLen"));
    libraryGetDebug = reinterpret_cast<GetDebugFunction>(dlsym(library, "TKVSGetDebug"));
    if (!libraryStrLen || !libraryGetDebug) {
        std::fprintf(stderr, "%s does not export TKVSStrLen and TKVSGetDebug\n", TKVS_LIBRARY_FILE);
        return false;
    }
    if (libraryStrLen(place) != PlainStrLen(place)) {
        std::fprintf(stderr, "TKVSStrLen and the plain call disagree\n");
        return false;
    }
    return true;
}

// Keeps each benchmark's CPU time per call, for the costs of the frame printed at the end.
class FrameReporter : public benchmark::ConsoleReporter {
public:
    FrameReporter() : ConsoleReporter(OO_Tabular) {}
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs)
            if (!run.error_occurred && run.iterations > 0 && run.run_type == Run::RT_Iteration)
                cpu[run.run_name.function_name] = run.GetAdjustedCPUTime();
        ConsoleReporter::ReportRuns(runs);
    }
    void PrintFrameCost(const char* frame, const char* plain) const {
        auto a = cpu.find(frame), b = cpu.find(plain);
        if (a == cpu.end() || b == cpu.end() || b->second <= 0) return;
        std::printf("%-32s: %.1f ns more per call than %s (%.2fx, CPU time)\n", frame, a->second - b->second, plain,
                    a->second / b->second);
    }
    std::map<std::string, double> cpu;
};

} // namespace

int main(int argc, char** argv) {
    std::filesystem::path folder;
    const bool loaded = LoadLibrary(folder);
    if (!folder.empty()) std::filesystem::remove_all(folder);
    if (!loaded) return 1;
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RegisterBenchmark("PlainCall", PlainCall);
    benchmark::RegisterBenchmark("ThroughCallFrame", ThroughCallFrame);
    benchmark::RegisterBenchmark("PlainCallWithoutArguments", PlainCallWithoutArguments);
    benchmark::RegisterBenchmark("ThroughCallFrameWithoutArguments", ThroughCallFrameWithoutArguments);
    FrameReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintFrameCost("ThroughCallFrame", "PlainCall");
    reporter.PrintFrameCost("ThroughCallFrameWithoutArguments", "PlainCallWithoutArguments");
    benchmark::Shutdown();
    return 0;
}
