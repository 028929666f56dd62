// The owner-operator report OOR over a generated fleet (1,000 trucks of 250 owners, 500,000 legs and 100,000 fuel
// purchases, about a quarter of them after the first quarter of 2026) against plain SQL reading the same rows: the
// distance and the taxable fuel of each unit per jurisdiction in the quarter. On SQLite and, when
// DERVANE_PG_PORT names a server, PostgreSQL. The two sides take turns (bench/common/SideBySide.h); each unit's
// whole distance and taxable fuel must agree in every round (the report's unit headings against the plain sums,
// both rounded per unit), and the median ratio with its lowest and highest round is printed against the goal: the
// report at most 2 times the plain SQL on each engine. Arguments: the rounds (5), then the one engine to measure
// ("SQLite" or "PostgreSQL"; both when not given).
#include "foundation/db/DBTrace.h"
#include "foundation/db/DB_General.h"
#include "platform/os/MessageBox.h"
#include "platform/sql/Engine.h"
#include "platform/window/Application.h"
#include "bench/common/SideBySide.h"
#include "bench/reports/BenchFleet.h"
#include "reports/OOReport.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <sstream>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

using namespace reports::bench;

// 1,000 units of 250 owners (a tenth of them light vans, which the report counts too), 50 trips each, 10 legs and 2
// purchases per trip, over 120 days from the first of January.
const char* kFleet = R"sql(
create table BenchN (N integer primary key);
insert into BenchN (N) with recursive s(i) as (select 0 union all select i + 1 from s where i < 499999) select i from s;
create table BenchStates (N integer primary key, Code varchar(4));
insert into BenchStates (N, Code) select row_number() over (order by Abbreviation) - 1, Abbreviation
    from Jurisdictions where TaxMember = 'IFTA';
insert into Units (ID, Driver, GWeight, CGWeight, AxleCount, FuelType)
    select 'U' || N, 'Owner' || (N % 250), case when N % 10 = 0 then 9000 else 80000 end, case when N % 10 = 0 then 9000 else 80000 end,
        case when N % 10 = 0 then 2 else 5 end, case when N % 7 = 0 then 'Gasoline' else 'Diesel' end
    from BenchN where N < 1000;
insert into Trips (Number, UnitID, StartDate) select 'T' || T.N, 'U' || (T.N % 1000), D.Day from BenchN T
    join BenchDays D on D.N = T.N % 120 where T.N < 50000;
insert into TripLegs (TripNumber, LegSequence, Jurisdiction, EnterDate, TollMiles, NonTollMiles)
    select 'T' || (L.N / 10), L.N % 10, S.Code, D.Day, (L.N % 13) * 1.5, 20 + (L.N % 97) * 2.25
    from BenchN L
    join BenchStates S on S.N = L.N % (select count(*) from BenchStates)
    join BenchDays D on D.N = (L.N / 10) % 120;
insert into TripStops (TripNumber, StopSequence, Jurisdiction, StopDate, Gallons, TaxPaid)
    select 'T' || (P.N / 2), P.N % 2, S.Code, D.Day, 50 + (P.N % 89) * 1.25,
        case when P.N % 30 = 0 then 'N' else 'Y' end
    from BenchN P
    join BenchStates S on S.N = (P.N * 7) % (select count(*) from BenchStates)
    join BenchDays D on D.N = (P.N / 2) % 120
    where P.N < 100000;
)sql";

const char* kPlainDistance =
    "select Trips.UnitID, TripLegs.Jurisdiction, sum(TripLegs.TollMiles), sum(TripLegs.NonTollMiles) from TripLegs"
    " join Trips on TripLegs.TripNumber=Trips.Number"
    " where TripLegs.EnterDate >= '2026-01-01' and TripLegs.EnterDate < '2026-04-01'"
    " group by Trips.UnitID, TripLegs.Jurisdiction";
const char* kPlainFuel =
    "select Trips.UnitID, TripStops.Jurisdiction, sum(TripStops.Gallons) from TripStops"
    " join Trips on TripStops.TripNumber=Trips.Number"
    " where TripStops.StopDate >= '2026-01-01' and TripStops.StopDate < '2026-04-01' and TripStops.Gallons > 0"
    " and TripStops.Taxable = 'Y'"
    " group by Trips.UnitID, TripStops.Jurisdiction";

// Per unit: whole distance and taxable fuel, each rounded to whole units as the report's unit headings show them.
using UnitFigures = std::map<std::string, std::pair<double, double>>;

// The units, their summed distance and fuel, and a checksum over every unit's own figures.
std::string Describe(const UnitFigures& figures, bool ok) {
    if (!ok) return "failed";
    double distance = 0, fuel = 0;
    std::uint64_t check = 1469598103934665603ull;
    for (const auto& [unit, f] : figures) {
        distance += f.first;
        fuel += f.second;
        const std::string entry = unit + "=" + ::bench::Rounded(f.first, 0) + "/" + ::bench::Rounded(f.second, 0) + ";";
        for (const unsigned char c : entry) check = (check ^ c) * 1099511628211ull;
    }
    char text[160];
    std::snprintf(text, sizeof text, "%zu units, %.0f miles, %.0f gallons, units' figures %016llx", figures.size(),
                  distance, fuel, static_cast<unsigned long long>(check));
    return text;
}

bool Plain(UnitFigures& figures) {
    figures.clear();
    std::unordered_map<std::string, std::pair<double, double>> sums;
    std::unique_ptr<platform::sql::Statement> s;
    if (gDatabase.Connection()->Prepare(kPlainDistance, s).IsError() || s->Open(false).IsError()) return false;
    while (s->Fetch().code == 0) sums[std::string(s->GetText(0))].first += s->GetDouble(2) + s->GetDouble(3);
    if (gDatabase.Connection()->Prepare(kPlainFuel, s).IsError() || s->Open(false).IsError()) return false;
    while (s->Fetch().code == 0) sums[std::string(s->GetText(0))].second += s->GetDouble(2);
    for (const auto& [unit, f] : sums) figures[unit] = {std::round(f.first), std::round(f.second)};
    gDatabase.CommitWork();
    return true;
}

// The report as the sheet's Generate builds it, every part read: the unit headings' distance and fuel.
bool Report(UnitFigures& figures) {
    figures.clear();
    OOReport report(1, "OOR");
    report.Generate();
    if (!report.success || report.GetRowCount() == 0) return false;
    for (const DV_Report* part = &report; part != nullptr; part = part->next) {
        for (unsigned row = 0; row < part->GetRowCount(); ++row) {
            const std::string& text = *part->GetRowText(row);
            if (text.rfind("Owner: ", 0) != 0 || text.find("\tUnit: ") == std::string::npos) continue;
            std::istringstream line(text);
            std::vector<std::string> cells;
            for (std::string cell; std::getline(line, cell, '\t');) cells.push_back(cell);
            if (cells.size() < 6) return false;
            std::string unit = cells[1].substr(6);
            unit.erase(unit.find_last_not_of(' ') + 1);
            figures[unit] = {std::atof(cells[3].c_str()), std::atof(cells[5].c_str())};
        }
    }
    report.DeleteNextParts();
    gDatabase.CommitWork();
    return true;
}

bool Measure(const char* engine, int rounds) {
    ::bench::Side plain{"plain SQL", [] {
                          UnitFigures figures;
                          const bool ok = Plain(figures);
                          return Describe(figures, ok && !figures.empty());
                      }};
    ::bench::Side report{"OOR report", [] {
                           UnitFigures figures;
                           const bool ok = Report(figures);
                           return Describe(figures, ok && !figures.empty());
                       }};
    const ::bench::Comparison c =
        ::bench::Compare(std::string("OOR, 1,000 trucks, ") + engine, plain, report, rounds, 2.0);
    return c.same;
}

} // namespace

int main(int argc, char** argv) {
    platform::Application::Ensure(argc, argv);
    DBSetMessageLevel(0);
    // The report's two questions: details yes, owners on new pages no.
    platform::SetMessageBoxHandler([](const platform::BoxRequest& request) {
        return request.text == "Start every owner on a new page?" ? platform::BoxAnswer::No
                                                                  : platform::DefaultAnswer(request.buttons);
    });
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    const std::string only = argc > 2 ? argv[2] : "";
    return MeasureOnEachEngine(kFleet, "oor", only,
                               [rounds](const std::string& engine) { return Measure(engine.c_str(), rounds); });
}
