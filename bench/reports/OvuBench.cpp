// The over/under report's unit rows over a generated fleet (1,000 trucks, 500,000 legs and 100,000 fuel purchases,
// about a quarter of them after the first quarter of 2026): the report's base built once into OOTaxData, then every
// unit's jurisdiction rows read the way the report read them before, a select of OOTaxData per unit (each one a pass
// over the whole table), against the one pass it reads them in now. On SQLite and, when DERVANE_PG_PORT names a
// server, PostgreSQL. The two ways take turns (bench/common/SideBySide.h); the units, their rows in order and their
// figures must agree in every round, and the median ratio with its lowest and highest round is printed against the
// goal: the one pass in at most a tenth of the selects' time. Arguments: the rounds (5), then the one engine to
// measure ("SQLite" or "PostgreSQL"; both when not given).
#include "bench/common/SideBySide.h"
#include "bench/reports/BenchFleet.h"
#include "foundation/db/DBHelpers.h"
#include "foundation/db/DBTrace.h"
#include "foundation/db/DB_General.h"
#include "foundation/db/DB_Query.h"
#include "platform/os/MessageBox.h"
#include "platform/window/Application.h"
#include "reports/OUReport.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

using UnitRows = std::unordered_map<std::string, std::vector<OOStateRow>>;

// The units with rows, the rows, the summed distance and fuel, and a checksum over every unit's rows in order.
std::string Describe(const UnitRows& rows, bool ok) {
    if (!ok || rows.empty()) return "failed";
    std::vector<std::string> units;
    for (const auto& [unit, list] : rows) units.push_back(unit);
    std::sort(units.begin(), units.end());
    std::size_t count = 0;
    double distance = 0, fuel = 0;
    std::uint64_t check = 1469598103934665603ull;
    for (const std::string& unit : units) {
        for (const OOStateRow& row : rows.at(unit)) {
            ++count;
            distance += row.loaded + row.unloaded;
            fuel += row.taxPaid;
            char entry[160];
            std::snprintf(entry, sizeof entry, "%s/%s/%.4f/%.4f/%.4f/%.4f;", unit.c_str(), row.state.c_str(),
                          row.loaded, row.unloaded, row.taxable, row.taxPaid);
            for (const char* c = entry; *c; ++c) check = (check ^ static_cast<unsigned char>(*c)) * 1099511628211ull;
        }
    }
    char text[200];
    std::snprintf(text, sizeof text, "%zu units, %zu rows, %.0f miles, %.0f gallons, rows %016llx", units.size(),
                  count, distance, fuel, static_cast<unsigned long long>(check));
    return text;
}

// The way the report read them before: each unit of Units, by ID, with its own select of its rows.
bool SelectPerUnit(const OUReport& report, UnitRows& rows) {
    rows.clear();
    DB_Query units;
    units.SetTable("Units");
    units.SetColumns("DISTINCT ID");
    units.SetOrderBy("ID");
    if (!units.RunSelect()) return false;
    std::string unit;
    while (units.FetchNext()) {
        units.GetString(0, unit);
        DB_Query query;
        query.SetTable("OOTaxData JOIN Units ON OOTaxData.Unit=Units.ID JOIN FuelTypes ON "
                       "Units.FuelType=FuelTypes.Name");
        query.SetColumns("OOTaxData.State, OOTaxData.TotalMiles, OOTaxData.TaxableMiles, OOTaxData.LoadedMiles, "
                         "OOTaxData.TaxPaidGallons");
        query.SetWhere("OOTaxData.Unit=" + DBQuote(unit));
        query.SetOrderBy("OOTaxData.State, OOTaxData.TollMiles");
        if (!query.RunSelect()) return false;
        while (query.FetchNext()) report.ReadStateRow(query, rows[unit].emplace_back(), true);
        query.CloseTable();
    }
    units.CloseTable();
    gDatabase.CommitWork();
    return true;
}

bool Measure(const char* engine, int rounds) {
    // The report once, as the sheet's Generate runs it: its base stays in the connection's OOTaxData.
    OUReport report;
    report.Generate();
    report.DeleteNextParts();
    gDatabase.CommitWork();
    if (!report.success) {
        std::fprintf(stderr, "the over/under report was not made on %s\n", engine);
        return false;
    }
    ::bench::Side perUnit{"a select per unit", [&] {
                              UnitRows rows;
                              const bool ok = SelectPerUnit(report, rows);
                              return Describe(rows, ok);
                          }};
    ::bench::Side onePass{"one pass", [&] {
                              UnitRows rows;
                              const bool ok = report.ReadUnitRows(rows);
                              gDatabase.CommitWork();
                              return Describe(rows, ok);
                          }};
    const ::bench::Comparison c = ::bench::Compare(
        std::string("OVU unit rows, 1,000 trucks, ") + engine, perUnit, onePass, rounds, 0.1);
    return c.same;
}

} // namespace

int main(int argc, char** argv) {
    platform::Application::Ensure(argc, argv);
    DBSetMessageLevel(0);
    platform::SetMessageBoxHandler([](const platform::BoxRequest& request) {
        std::fprintf(stderr, "[box] %s: %s\n", request.title.c_str(), request.text.c_str());
        return platform::DefaultAnswer(request.buttons);
    });
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    const std::string only = argc > 2 ? argv[2] : "";
    return reports::bench::MeasureOnEachEngine(nullptr, "ovu", only,
                                               [rounds](const std::string& engine) { return Measure(engine.c_str(), rounds); });
}
