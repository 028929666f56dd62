// One call through the C interface's call frame with the trace off (TKVSStrLen, TKVSGetDebug), against plain
// function calls doing the same work, in one run.
#include "routeserver/TKVSApi.h"

#include <benchmark/benchmark.h>

#include <cstring>

namespace {

__attribute__((noinline)) std::int32_t PlainStrLen(const char* text) {
    return text ? static_cast<std::int32_t>(std::strlen(text)) : 0;
}

int plainLevel = 0;
__attribute__((noinline)) std::int32_t PlainGetDebug() { return plainLevel; }

const char* volatile place = "Trois-Rivieres, QC";

void PlainCall(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(PlainStrLen(place));
}

void ThroughCallFrame(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(TKVSStrLen(place));
}

void PlainCallWithoutArguments(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(PlainGetDebug());
}

void ThroughCallFrameWithoutArguments(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(TKVSGetDebug());
}

} // namespace

BENCHMARK(PlainCall);
BENCHMARK(ThroughCallFrame);
BENCHMARK(PlainCallWithoutArguments);
BENCHMARK(ThroughCallFrameWithoutArguments);
BENCHMARK_MAIN();
