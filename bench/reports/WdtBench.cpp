// The weight-distance report WDT over the generated 1,000-truck quarter (bench/reports/BenchFleet.h) against plain
// SQL reading the same rows: for each jurisdiction with a weight-distance tax in 2026 (Kentucky, New Mexico, New
// York, Oregon), its taxable legs of the quarter summed per unit and weight, kept where a weight class of the
// jurisdiction's latest rates holds the weight. On SQLite and, when DERVANE_PG_PORT names a server, PostgreSQL. The
// two sides take turns (bench/common/SideBySide.h); every round each section's unit lines and total distance must
// agree with the plain rows, and the median ratio with its lowest and highest round is printed against the goal:
// the report at most 2 times the plain SQL on each engine. Arguments: the rounds (5), then the one engine to measure
// ("SQLite" or "PostgreSQL"; both when not given).
#include "bench/common/SideBySide.h"
#include "bench/reports/BenchFleet.h"

#include "foundation/db/DBTrace.h"
#include "foundation/db/DB_General.h"
#include "platform/sql/Engine.h"
#include "platform/window/Application.h"
#include "reports/DV_Report.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace reports::bench;

struct Section {
    const char* code;
    const char* weight;    // the weight the jurisdiction taxes by
    const char* distance;  // the distance it taxes
    const char* extra;     // further conditions on the legs
    const char* rateClass; // further conditions on the rate classes
};

// Oregon's stored method "UWM" is the combined weight; New York taxes laden non-toll distance by the combined
// weight under its gross weight table (the fleet has no unloaded weights); New Mexico leaves out legs under a trip
// permit.
const Section kSections[] = {
    {"KY", "Units.CGWeight", "TripLegs.TollMiles+TripLegs.NonTollMiles", "", ""},
    {"NM", "Units.GWeight", "TripLegs.TollMiles+TripLegs.NonTollMiles", " AND TripLegs.PermitNumber=''", ""},
    {"NY", "CASE WHEN Units.CGWeight>0 THEN Units.CGWeight ELSE Units.GWeight END", "TripLegs.NonTollMiles",
     " AND TripLegs.Loaded='Y'", " AND R.Special='GWM' AND R.Loaded='Y'"},
    {"OR", "CASE WHEN Units.CGWeight>0 THEN Units.CGWeight ELSE Units.GWeight END",
     "TripLegs.TollMiles+TripLegs.NonTollMiles", "", ""},
};

std::string PlainStatement(const Section& s) {
    const std::string j = std::string("'") + s.code + "'";
    return std::string("SELECT G.UnitID, G.Weight, G.Miles FROM (SELECT Trips.UnitID AS UnitID, ") + s.weight +
           " AS Weight, TripLegs.Loaded AS Loaded, SUM(" + s.distance + ") AS Miles FROM TripLegs JOIN Trips ON "
           "TripLegs.TripNumber=Trips.Number JOIN Units ON Trips.UnitID=Units.ID WHERE TripLegs.Jurisdiction=" + j +
           " AND TripLegs.EnterDate >= '2026-01-01' AND TripLegs.EnterDate < '2026-04-01' AND TripLegs.Taxable='Y'"
           " AND " + s.distance + ">0" + s.extra + " GROUP BY Trips.UnitID, " + s.weight + ", TripLegs.Loaded) G"
           " WHERE EXISTS (SELECT 1 FROM WeightDistRates R WHERE R.Jurisdiction=" + j +
           " AND R.Year*4+R.Quarter=(SELECT MAX(Year*4+Quarter) FROM WeightDistRates WHERE Jurisdiction=" + j +
           " AND Year*4+Quarter<=2026*4+1) AND R.LoLimit<=G.Weight AND R.HiLimit>=G.Weight AND R.Rate>0" + s.rateClass + ")";
}

// Distances as the report prints them (the stream's default six significant digits).
std::string Shown(double value) {
    std::ostringstream out;
    out << value;
    return out.str();
}

std::string Line(const std::string& code, long units, const std::string& distance) {
    return code + ": " + std::to_string(units) + " unit lines, " + distance + " miles; ";
}

std::string Plain() {
    std::string result;
    for (const Section& s : kSections) {
        std::unique_ptr<platform::sql::Statement> statement;
        if (gDatabase.Connection()->Prepare(PlainStatement(s), statement).IsError() ||
            statement->Open(false).IsError()) {
            return "plain SQL failed";
        }
        long units = 0;
        double miles = 0;
        while (statement->Fetch().code == 0) {
            (void)statement->GetText(0);
            (void)statement->GetDouble(1);
            miles += statement->GetDouble(2);
            ++units;
        }
        result += Line(s.code, units, Shown(miles));
    }
    gDatabase.CommitWork();
    return result;
}

// The report as the sheet's Generate builds it; per section its unit lines and the distance of its last total.
std::string Report() {
    DV_Report report("WDT", 1);
    report.Generate();
    std::string result;
    if (!report.success) return "report failed";
    std::string section, total;
    long units = 0;
    auto finish = [&] {
        if (!section.empty()) result += Line(section, units, total);
    };
    for (const DV_Report* part = &report; part != nullptr; part = part->next) {
        for (unsigned row = 0; row < part->GetRowCount(); ++row) {
            const std::string& text = *part->GetRowText(row);
            if (text.rfind("Jurisdiction: ", 0) == 0) {
                const std::string code = text.substr(14, 2);
                if (code != section) {
                    finish();
                    section = code;
                    units = 0;
                }
            } else if (text.rfind("Total for " + section + ":\t", 0) == 0) {
                std::istringstream line(text);
                std::vector<std::string> cells;
                for (std::string cell; std::getline(line, cell, '\t');) cells.push_back(cell);
                total = cells.size() > 2 ? cells[2] : "";
            } else if (!section.empty() && text.find('\t') != std::string::npos && text.rfind("Total for ", 0) != 0) {
                ++units;
            }
        }
    }
    finish();
    report.DeleteNextParts();
    gDatabase.CommitWork();
    return result;
}

bool Measure(const char* engine, int rounds) {
    const ::bench::Side plain{"plain SQL", [] { return Plain(); }};
    const ::bench::Side report{"WDT report", [] { return Report(); }};
    return ::bench::Compare(std::string("WDT, 1,000 trucks, ") + engine, plain, report, rounds, 2.0).same;
}

} // namespace

int main(int argc, char** argv) {
    platform::Application::Ensure(argc, argv);
    DBSetMessageLevel(0);
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    const std::string only = argc > 2 ? argv[2] : "";
    return MeasureOnEachEngine(nullptr, "wdt", only,
                               [rounds](const std::string& engine) { return Measure(engine.c_str(), rounds); });
}
