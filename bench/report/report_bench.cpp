// Building a 100,000-row framed report and exporting it to tab-separated text and to .xlsx, each against a plain
// loop that writes the same bytes (or the same cells) with no report model in between.
#include "foundation/report/RPT_RWFStyle.h"
#include "foundation/report/RPT_RptWFtrs.h"
#include "foundation/report/RPT_StyleList.h"
#include "foundation/report/RPT_TextExport.h"
#include "foundation/report/RPT_XlsxExport.h"

#include <benchmark/benchmark.h>
#include <xlsxwriter.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kRows = 100000;

std::string Line(int i) {
    std::string line = "U";
    line += std::to_string(i % 1000);
    line += '\t';
    line += std::to_string(20260101 + i % 28);
    line += "\tOH\t";
    line += std::to_string(100 + i % 977);
    line += '\t';
    line += std::to_string(i % 89);
    line += ".25\tDiesel";
    return line;
}

std::unique_ptr<RPT_StyleList> Styles() {
    auto list = std::make_unique<RPT_StyleList>();
    list->Add(std::make_unique<RPT_RWFStyle>("Default"));
    auto header = std::make_unique<RPT_RWFStyle>("Header", nullptr, RPT_AlignCenter, 0x42);
    header->SetFontStyle(RPT_Bold);
    list->Add(std::move(header));
    list->Add(std::make_unique<RPT_RWFStyle>("ColDist", nullptr, RPT_AlignRight, 0, "#,##0"));
    list->Add(std::make_unique<RPT_RWFStyle>("ColDollars", nullptr, RPT_AlignRight, 0, "#,##0.00"));
    list->Add(std::make_unique<RPT_RWFStyle>("BottomLine", nullptr, 0, 0x22));
    return list;
}

std::unique_ptr<RPT_RptWFtrs> Build(RPT_StyleList& list) {
    auto report = std::make_unique<RPT_RptWFtrs>(&list, "Default");
    report->Title().AddRow("Fuel purchases by unit");
    report->ColumnHeadings().SetDefaultStyle("Header");
    report->ColumnHeadings().AddRow("Unit\tDate\tState\tMiles\tDollars\tFuel");
    for (int i = 0; i < kRows; ++i) report->AddRow(Line(i), i % 50 == 49 ? "BottomLine" : nullptr);
    report->SetColumnStyle("ColDist", 3);
    report->SetColumnStyle("ColDollars", 4);
    return report;
}

std::string TempPath(const char* name) {
    std::string file = "dervane-bench-";
    file += std::to_string(::getpid());
    file += name;
    return (std::filesystem::temp_directory_path() / file).string();
}

void BM_BuildReport(benchmark::State& state) {
    auto list = Styles();
    for (auto _ : state) benchmark::DoNotOptimize(Build(*list));
    state.SetItemsProcessed(state.iterations() * kRows);
}

void BM_ExportText(benchmark::State& state) {
    auto list = Styles();
    auto report = Build(*list);
    const RPT_RptWFtrs* parts[] = {report.get()};
    const std::string path = TempPath(".txt");
    std::string error;
    for (auto _ : state)
        if (!RPT_TextExport::Export(path, parts, false, error)) state.SkipWithError(error.c_str());
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(std::filesystem::file_size(path)));
    std::remove(path.c_str());
}

void BM_PlainLoopText(benchmark::State& state) {
    std::vector<std::string> lines;
    for (int i = 0; i < kRows; ++i) lines.push_back(Line(i));
    const std::string path = TempPath("-plain.txt");
    for (auto _ : state) {
        std::FILE* out = std::fopen(path.c_str(), "wb");
        std::fputs("Fuel purchases by unit\t\t\t\t\t\nUnit\tDate\tState\tMiles\tDollars\tFuel\n", out);
        for (const std::string& line : lines) {
            std::fwrite(line.data(), 1, line.size(), out);
            std::fputc('\n', out);
        }
        std::fflush(out);
        ::fsync(fileno(out));
        std::fclose(out);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(std::filesystem::file_size(path)));
    std::remove(path.c_str());
}

void BM_ExportXlsx(benchmark::State& state) {
    auto list = Styles();
    auto report = Build(*list);
    const RPT_RptWFtrs* parts[] = {report.get()};
    const std::string path = TempPath(".xlsx");
    std::string error;
    for (auto _ : state)
        if (!RPT_XlsxExport::Export(path, parts, {}, error)) state.SkipWithError(error.c_str());
    state.SetItemsProcessed(state.iterations() * kRows);
    std::remove(path.c_str());
}

// The same cells written with libxlsxwriter directly: strings and numbers, no formats.
void BM_PlainLoopXlsx(benchmark::State& state) {
    const std::string path = TempPath("-plain.xlsx");
    for (auto _ : state) {
        lxw_workbook_options options{};
        options.constant_memory = LXW_TRUE;
        lxw_workbook* workbook = workbook_new_opt(path.c_str(), &options);
        lxw_worksheet* sheet = workbook_add_worksheet(workbook, "Report");
        worksheet_write_string(sheet, 0, 0, "Fuel purchases by unit", nullptr);
        const char* headings[] = {"Unit", "Date", "State", "Miles", "Dollars", "Fuel"};
        for (int c = 0; c < 6; ++c) worksheet_write_string(sheet, 1, c, headings[c], nullptr);
        for (int i = 0; i < kRows; ++i) {
            const lxw_row_t row = 2 + i;
            std::string unit = "U";
            unit += std::to_string(i % 1000);
            worksheet_write_string(sheet, row, 0, unit.c_str(), nullptr);
            worksheet_write_number(sheet, row, 1, 20260101 + i % 28, nullptr);
            worksheet_write_string(sheet, row, 2, "OH", nullptr);
            worksheet_write_number(sheet, row, 3, 100 + i % 977, nullptr);
            worksheet_write_number(sheet, row, 4, i % 89 + 0.25, nullptr);
            worksheet_write_string(sheet, row, 5, "Diesel", nullptr);
        }
        if (workbook_close(workbook) != LXW_NO_ERROR) state.SkipWithError("workbook_close failed");
    }
    state.SetItemsProcessed(state.iterations() * kRows);
    std::remove(path.c_str());
}

} // namespace

BENCHMARK(BM_BuildReport)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ExportText)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainLoopText)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ExportXlsx)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainLoopXlsx)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
