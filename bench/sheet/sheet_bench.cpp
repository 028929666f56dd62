// Recalculation after one changed input against a full recalculation, on a workbook of 50,000 formula cells
// where each input feeds 100 of them (0.2%); and the time to write and read that workbook as a file.
#include "platform/spreadsheet/WorkbookFile.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>

using namespace platform::ss;

namespace {

constexpr int kInputs = 500;   // column A
constexpr int kPerInput = 100; // columns B.. : a chain of 100 formulas per input row

std::unique_ptr<Workbook> MakeBook() {
    auto book = std::make_unique<Workbook>();
    Workbook::UpdateScope batch(*book);
    for (int r = 1; r <= kInputs; ++r) {
        book->SetNumber(0, r, 1, r);
        std::string a = "$A" + std::to_string(r);
        book->SetFormula(0, r, 2, "=ROUND(" + a + "*1.01,2)");
        for (int c = 3; c <= kPerInput + 1; ++c)
            book->SetFormula(0, r, c, "=" + FormatCell(r, c - 1) + "+" + a + "*0.5");
    }
    return book;
}

double Millis(std::chrono::steady_clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

// Both recalculations in one run, so their ratio is measured on the same machine state.
void BM_RecalcOneInputVersusFull(benchmark::State& state) {
    auto book = MakeBook();
    double full = 0, incremental = 0;
    size_t touched = 0;
    int value = 0;
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        book->RecalcAll();
        auto t1 = std::chrono::steady_clock::now();
        book->SetNumber(0, kInputs / 2, 1, ++value);
        auto t2 = std::chrono::steady_clock::now();
        touched = book->LastRecalcCount();
        full += Millis(t1 - t0);
        incremental += Millis(t2 - t1);
    }
    double n = static_cast<double>(state.iterations());
    state.counters["formulas"] = kInputs * kPerInput;
    state.counters["dependents"] = static_cast<double>(touched);
    state.counters["full_ms"] = full / n;
    state.counters["one_input_ms"] = incremental / n;
    state.counters["percent_of_full"] = 100.0 * incremental / full; // target: at most 1
}
BENCHMARK(BM_RecalcOneInputVersusFull)->Unit(benchmark::kMillisecond)->Iterations(10);

// A change under formulas over the whole sheet (a SUM and a VLOOKUP over A2:XFD1048576) on the same workbook: the
// dependency index keeps each range as a few entries, so registering and recalculating cost what the filled cells
// cost, not what the range spans.
void BM_WholeSheetFormulas(benchmark::State& state) {
    auto book = MakeBook();
    auto t0 = std::chrono::steady_clock::now();
    book->SetFormula(0, kInputs + 2, 1, "=SUM(A1:XFD1048576)");
    book->SetFormula(0, kInputs + 2, 2, "=VLOOKUP(250,A1:XFD1048576,2,FALSE)");
    const double registerMs = Millis(std::chrono::steady_clock::now() - t0);
    int value = 0;
    for (auto _ : state)
        book->SetNumber(0, kInputs / 2, 1, ++value);
    state.counters["register_ms"] = registerMs;
    state.counters["dependents"] = static_cast<double>(book->LastRecalcCount());
}
BENCHMARK(BM_WholeSheetFormulas)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_WriteWorkbookFile(benchmark::State& state) {
    auto book = MakeBook();
    size_t bytes = 0;
    for (auto _ : state) {
        std::string text = WriteWorkbookText(*book);
        bytes = text.size();
        benchmark::DoNotOptimize(text);
    }
    state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_WriteWorkbookFile)->Unit(benchmark::kMillisecond);

void BM_ReadWorkbookFile(benchmark::State& state) {
    std::string text = WriteWorkbookText(*MakeBook());
    for (auto _ : state) {
        std::string error;
        auto book = ReadWorkbookText(text, error);
        if (!book)
            state.SkipWithError(error.c_str());
        benchmark::DoNotOptimize(book);
    }
}
BENCHMARK(BM_ReadWorkbookFile)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
