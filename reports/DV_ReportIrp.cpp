// The IRP distance percentages report: the distance driven in each jurisdiction in the report's range and its
// share of the total, for each selected unit, for each selected fleet (with a detail of every unit that drove for
// it) or for the whole company (with a detail of every unit). Legs recorded under the old codes PQ and NF count
// under QC and NL everywhere, in the lines and in the totals that the percentages divide by.
#include "reports/DV_Report.h"

#include "reports/DV_ReportContinuation.h"

#include "foundation/util/Conversions.h"
#include "foundation/util/JurisdictionCodes.h"

#include <cstdio>
#include <map>
#include <utility>
#include <vector>

namespace {

std::string Format(const char* format, double value) {
    char text[64];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

// The jurisdictions a summary lists, by abbreviation, without the old codes.
std::vector<std::string> SummaryJurisdictions() {
    std::vector<std::string> codes;
    std::string where;
    for (const auto& pair : kOldJurisdictionCodes)
        DB_Query::AddCondition(where, "Abbreviation", std::string(pair.first), nullptr, nullptr, "<>", "and");
    DB_Query query("Jurisdictions", "Abbreviation", where.c_str(), nullptr, nullptr, "Abbreviation");
    if (!query.RunSelect()) return codes;
    std::string code;
    while (query.FetchNext()) {
        query.GetString(0, code);
        codes.push_back(code);
    }
    // A list that broke off would give shares of a partial total: none then, as when the statement fails.
    if (query.FetchFailed()) codes.clear();
    query.CloseTable();
    return codes;
}

} // namespace

void DV_Report::AddIRPHeadings(DV_Report& part) {
    RPT_Report& headings = part.ColumnHeadings();
    headings.AddRow("\tDistance");
    headings.AddRow("State\t" + distanceLabel + "\t % of Total");
    headings.SetRowStyle("BottomLine", headings.GetRowCount() - 1);
}

void DV_Report::SizeIRPColumns(DV_Report& part) {
    const unsigned widths[] = {10, 15, 20, 40};
    const char* styles[] = {"ColJurisAbbrev", "ColDist", "ColDPF", "ColDPF"};
    for (unsigned column = 0; column < 4; ++column) {
        SizeColumn(part, column, widths[column], true);
        SizeColumn(part.ColumnHeadings(), column, widths[column], true);
        part.SetColumnStyle(styles[column], column);
        part.ColumnHeadings().SetColumnStyle(styles[column], column);
    }
}

void DV_Report::IrpLegSource(std::string& table, std::string& where) const {
    table = "TripLegs JOIN Trips ON Trips.Number=TripLegs.TripNumber JOIN Units ON Units.ID=Trips.UnitID";
    where = DateTerm("EnterDate", "TripLegs");
    if (Restricted("RestrictByTrips")) {
        table += " JOIN SelectedTrips ON SelectedTrips.TripNumber=Trips.Number";
        DB_Query::AddCondition(where, "SelectionCode", code, "SelectedTrips", nullptr, "=", "and");
    }
}

void DV_Report::GenerateIRP() {
    const bool unitsMode = !units.empty();
    const bool fleetsMode = !unitsMode && !fleets.empty();
    Title().AddRow(unitsMode    ? "Report for selected units."
                   : fleetsMode ? "Report for selected fleets."
                                : "Report for entire company.");
    DV_ReportContinuation rule(
        *this, 16000, [this](DV_Report& part) { AddIRPHeadings(part); },
        [this](DV_Report& part) { SizeIRPColumns(part); });
    const char distanceUnit = kilometres ? 'K' : 'M';
    const std::vector<std::string> codes = SummaryJurisdictions();

    // The distance per jurisdiction of the legs that pass `term` (a unit, a fleet or none), old codes under the
    // current ones; false when the statement fails.
    auto distances = [&](const std::string& term, std::map<std::string, double>& byCode) {
        std::string table, where;
        IrpLegSource(table, where);
        if (!term.empty()) where = where.empty() ? term : where + " AND " + term;
        DB_Query query(table.c_str(), "TripLegs.Jurisdiction, SUM(TripLegs.TollMiles), SUM(TripLegs.NonTollMiles)");
        query.SetWhere(where);
        query.SetGroupBy("TripLegs.Jurisdiction");
        if (!query.RunSelect()) return false;
        std::string code;
        double toll = 0, nonToll = 0;
        while (query.FetchNext()) {
            query.GetString(0, code);
            query.GetDouble(1, toll);
            query.GetDouble(2, nonToll);
            byCode[CurrentJurisdictionCode(code)] += toll + nonToll;
        }
        const bool broken = query.FetchFailed();
        query.CloseTable();
        // A read that broke off counts as a statement that failed: no distance rather than a part of it.
        if (broken) byCode.clear();
        return !broken;
    };
    // The summary of the legs that pass `term`, or of the distances already summed into `known` (miles by
    // current code) when given.
    auto summary = [&](const std::string& term, std::map<std::string, double>* known = nullptr) {
        std::map<std::string, double> byCode;
        if (known != nullptr) {
            byCode = *known;
        } else {
            distances(term, byCode);
        }
        double total = 0;
        for (const std::string& code : codes) {
            byCode[code] = ConvertDistance(byCode[code], 'M', distanceUnit);
            total += byCode[code];
        }
        if (!(total > 0)) {
            rule.AddRow("  No Data\t\t", nullptr, false);
            return;
        }
        double listed = 0, fractions = 0;
        for (const std::string& code : codes) {
            if (!IsJurisdictionSelected(code)) continue;
            const double distance = byCode[code];
            rule.AddRow(code + Format("\t%.2f", distance) + Format("\t%.4f", 100 * distance / total), nullptr,
                        false);
            listed += distance;
            fractions += distance / total;
        }
        DV_Report& part =
            rule.AddRow("Total\t" + Format("%.2f\t", listed) + Format("%.2f\t", 100 * fractions), nullptr, false);
        part.SetRowStyle("BottomLine", part.GetRowCount() - 1);
        part.SetRowStyle("Total", part.GetRowCount() - 1);
    };
    // An empty row (where a new page starts when asked) and the heading's text. Headings, summaries and totals
    // stay in the current part: a new part starts only before a line of a unit's detail.
    auto heading = [&](const std::string& text, bool pageBreak) {
        DV_Report& part = rule.AddRow("", nullptr, false);
        if (pageBreak) part.AddPageBreak(static_cast<std::int32_t>(part.GetRowCount() - 1));
        rule.AddRow(text, "BottomLine", false);
    };
    // The summary of a fleet or the company, then one section per unit that drove in the range: its jurisdictions
    // and its total, which holds every leg it lists (old codes included). The summary is summed from the same rows,
    // so one statement serves both.
    auto summaryAndUnits = [&](const std::string& fleetTerm) {
        std::string table, where;
        IrpLegSource(table, where);
        table += " JOIN Jurisdictions ON Jurisdictions.Abbreviation=TripLegs.Jurisdiction";
        if (!fleetTerm.empty()) where = where.empty() ? fleetTerm : where + " AND " + fleetTerm;
        DB_Query query(table.c_str(),
                       "Trips.UnitID, TripLegs.Jurisdiction, SUM(TripLegs.TollMiles), SUM(TripLegs.NonTollMiles)");
        query.SetWhere(where);
        query.SetGroupBy("Trips.UnitID, TripLegs.Jurisdiction");
        query.SetOrderBy("Trips.UnitID, TripLegs.Jurisdiction");
        // A statement that fails, or whose read breaks off, ends the report after the summary it could not sum.
        auto failed = [&] {
            std::map<std::string, double> none;
            summary(fleetTerm, &none);
            return false;
        };
        if (!query.RunSelect()) return failed();
        struct UnitRow {
            std::string unit, code;
            double miles;
        };
        std::vector<UnitRow> rows;
        std::map<std::string, double> all;
        std::string unit, code;
        double toll = 0, nonToll = 0;
        while (query.FetchNext()) {
            query.GetString(0, unit);
            query.GetString(1, code);
            query.GetDouble(2, toll);
            query.GetDouble(3, nonToll);
            rows.push_back({unit, CurrentJurisdictionCode(code), toll + nonToll});
            all[rows.back().code] += toll + nonToll;
        }
        const bool broken = query.FetchFailed();
        query.CloseTable();
        if (broken) return failed();
        summary(fleetTerm, &all);

        // The units in order, each with its miles per current code.
        using MilesByCode = std::map<std::string, double>;
        std::vector<std::pair<std::string, MilesByCode>> byUnit;
        for (const UnitRow& row : rows) {
            if (byUnit.empty() || byUnit.back().first != row.unit) byUnit.emplace_back(row.unit, MilesByCode());
            byUnit.back().second[row.code] += row.miles;
        }
        // A unit's total (or "No Data") follows its lines, once the next unit's first line has had its part check.
        double unitTotal = 0;
        auto closeUnit = [&] {
            if (!(unitTotal > 0)) {
                rule.AddRow("   No Data\t\t", nullptr, false);
                return;
            }
            DV_Report& part = rule.AddRow("Total\t" + Format("%.2f\t", unitTotal), nullptr, false);
            part.SetRowStyle("BottomLine", part.GetRowCount() - 1);
            part.SetRowStyle("Total", part.GetRowCount() - 1);
        };
        bool anyUnit = false;
        for (const auto& [unitId, byCode] : byUnit) {
            bool unitStarts = true;
            for (const auto& [jurisdiction, miles] : byCode) {
                // The one place where a new part may start: before each line of the detail.
                rule.BreakIfFull();
                if (unitStarts) {
                    if (anyUnit) closeUnit();
                    anyUnit = true;
                    unitTotal = 0;
                    for (const auto& entry : byCode) unitTotal += ConvertDistance(entry.second, 'M', distanceUnit);
                    heading("Unit: " + unitId + "\t\t", unitPageBreak != 0);
                    unitStarts = false;
                }
                if (unitTotal > 0) {
                    const double distance = ConvertDistance(miles, 'M', distanceUnit);
                    rule.AddRow(jurisdiction + Format("\t%.2f", distance) +
                                    Format("\t%.4f", 100 * distance / unitTotal),
                                nullptr, false);
                }
            }
        }
        if (anyUnit) closeUnit();
        return true;
    };

    if (unitsMode) {
        bool firstUnit = true;
        for (const std::string& unit : units) {
            heading("Unit: " + unit + "\t\t\t", unitPageBreak != 0 && !firstUnit);
            firstUnit = false;
            std::string term;
            DB_Query::MakeCondition(term, "UnitID", unit, "Trips");
            summary(term);
        }
    } else if (fleetsMode) {
        for (const std::string& fleet : fleets) {
            heading("Fleet: " + fleet + "\t\t", false);
            std::string term;
            DB_Query::MakeCondition(term, "FleetID", fleet, "Trips");
            if (!summaryAndUnits(term)) return;
        }
    } else {
        heading("Entire company \t\t", false);
        if (!summaryAndUnits({})) return;
    }
    rule.Finish({}, nullptr);
}
