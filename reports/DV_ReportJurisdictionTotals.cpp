// The distance and fuel by jurisdiction reports: TXD (qualified units, legs by the date the unit entered the
// jurisdiction, fuel by the stop's date) and JSM (all units, legs and fuel of the trips that start in the range).
// One line per jurisdiction, in the report's units, closed by a total line.
#include "reports/DV_Report.h"

#include "reports/DV_JurisSummaryData.h"
#include "reports/DV_TaxData.h"
#include "reports/QualifiedTotals.h"
#include "reports/ReportTexts.h"

#include "foundation/db/DB_General.h"
#include "foundation/util/JurisdictionCodes.h"
#include "platform/sql/Engine.h"

#include <vector>

namespace {

void SetCellStyles(RPT_Report& report, std::uint32_t row, const std::vector<std::pair<unsigned, const char*>>& cells) {
    for (const auto& [column, style] : cells) report.SetCellStyle(style, row, column);
}

const std::vector<std::pair<unsigned, const char*>> kBoxSides{
    {0, "LeftLine"}, {1, "RightLine"}, {2, "LeftLine"}, {4, "RightLine"}, {5, "LeftLine"}, {9, "RightLine"}};

// Adds the lines of distance (per jurisdiction) and fuel (per jurisdiction, fuel type and volume unit) to the list,
// in their order; gallons of none add no fuel.
void AddLines(DV_ReportData& list, const std::vector<reports::JurisdictionDistance>& distances,
              const std::vector<reports::JurisdictionFuel>& fuel) {
    for (const auto& row : distances) {
        list.AddDistanceByKey(CurrentJurisdictionCode(row.code.value_or("")), row.toll.value_or(0),
                              row.nonToll.value_or(0), 'S');
    }
    for (const auto& row : fuel) {
        if (!row.gallons) continue;
        list.AddFuelByKey(CurrentJurisdictionCode(row.code.value_or("")), *row.gallons,
                          row.fuelType.value_or("").c_str(), row.volumeUnits.value_or("").c_str(), 'S');
    }
}

// Adds the distance per jurisdiction (toll and non-toll sums of the legs) and the fuel bought per jurisdiction, fuel
// type and volume unit (the sums of the stops), read by one select so that both come from one state of the
// database: a trip another clerk saves meanwhile counts with its miles and its fuel, or not at all. The distances
// come first, by code (the reports' only sort is the jurisdiction), then the fuel by code, fuel type and units;
// codes without a line of their own get theirs in that order. A read that breaks off adds nothing: no line holds
// the sums of part of the rows.
void AddDistancesAndFuel(DV_ReportData& list, const std::string& legsFrom, const std::string& legsWhere,
                         const std::string& fuelFrom, const std::string& fuelWhere) {
    const std::string parts =
        DV_Report::GroupedSelect("0 AS dv_part, TripLegs.Jurisdiction AS dv_code, sum(TripLegs.TollMiles) AS "
                                 "dv_toll, sum(TripLegs.NonTollMiles) AS dv_nontoll, NULL AS dv_fuel, NULL AS "
                                 "dv_units, NULL AS dv_gallons",
                                 legsFrom, legsWhere, "TripLegs.Jurisdiction") +
        " UNION ALL " +
        DV_Report::GroupedSelect("1, TripStops.Jurisdiction, NULL, NULL, Units.FuelType, TripStops.VolumeUnits, "
                                 "sum(TripStops.Gallons)",
                                 fuelFrom, fuelWhere, "TripStops.Jurisdiction, Units.FuelType, TripStops.VolumeUnits");
    DB_Query query(("(" + parts + ") dv_parts").c_str(),
                   "dv_part, dv_code, dv_toll, dv_nontoll, dv_fuel, dv_units, dv_gallons");
    query.SetOrderBy("dv_part, dv_code NULLS FIRST, dv_fuel NULLS FIRST, dv_units");
    if (!query.RunSelect()) return;
    std::vector<reports::JurisdictionDistance> distances;
    std::vector<reports::JurisdictionFuel> fuel;
    std::string code, fuelType, volumeUnits;
    double toll = 0, nonToll = 0, gallons = 0;
    long kind = 0;
    while (query.FetchNext()) {
        query.GetLong(0, kind);
        query.GetString(1, code);
        if (kind == 0) {
            query.GetDouble(2, toll);
            query.GetDouble(3, nonToll);
            distances.push_back({code, toll, nonToll});
            continue;
        }
        if (query.IsNull(6)) continue;
        query.GetString(4, fuelType);
        query.GetString(5, volumeUnits);
        query.GetDouble(6, gallons);
        fuel.push_back({code, fuelType, volumeUnits, gallons});
    }
    const bool broken = query.FetchFailed();
    query.CloseTable();
    if (!broken) AddLines(list, distances, fuel);
}

// TXD's distance and fuel on a file without a selection of units, fleets or trips: the same lines as
// AddDistancesAndFuel's select, joined in the program (`QualifiedTotals.h`) inside one read transaction. A value the
// select gives as none is read as the select's row reads it: no text, no distance. A read that fails adds nothing.
void AddQualifiedDistancesAndFuel(DV_ReportData& list, const std::string& legsTerm, const std::string& stopsTerm) {
    std::vector<reports::JurisdictionDistance> distances;
    std::vector<reports::JurisdictionFuel> fuel;
    if (reports::ReadQualifiedTotals(legsTerm, stopsTerm, distances, fuel)) AddLines(list, distances, fuel);
}

// Writes the headings, the lines, their boxes and the column layout.
template <class List>
void WriteJurisdictionReport(DV_Report& report, List& list) {
    RPT_Report& headings = report.ColumnHeadings();
    headings.AddRow("\t\t\t" + report.distanceLabel + "\t\t\t" + report.fuelLabel + "\t" + reports::Text(180));
    headings.AddRow(reports::Text(181));
    headings.SetRowStyle("BottomLine", headings.GetRowCount() - 1);

    list.MakeTotalRow();
    std::string text;
    for (const DV_ReportRow* row = list.First(); row != nullptr; row = row->Next) {
        list.FormatRow(text, row);
        report.AddRow(text);
        SetCellStyles(report, report.GetRowCount() - 1, kBoxSides);
    }
    if (list.First() != nullptr) {
        const std::uint32_t last = report.GetRowCount() - 1;
        report.SetRowStyle("Total", last);
        SetCellStyles(report, last,
                      {{0, "LeftBottomLine"}, {1, "RightBottomLine"}, {2, "LeftBottomLine"}, {3, "BottomLine"},
                       {4, "RightBottomLine"}, {5, "LeftBottomLine"}, {6, "BottomLine"}, {7, "BottomLine"},
                       {8, "BottomLine"}, {9, "RightBottomLine"}});
    }

    DV_Report::SizeColumn(report, 0, 3, false);
    DV_Report::SizeColumn(report, 1, 20, false);
    DV_Report::SizeColumn(report, 2, 7, true);
    DV_Report::SizeColumn(report, 3, 7, true);
    for (unsigned column = 5; column <= 9; ++column) DV_Report::SizeColumn(report, column, 9, true);
    const char* styles[] = {"ColJurisAbbrev", "ColJurisName", "ColDist", "ColDist", "ColDist",
                            "ColFuel",        "ColFuel",      "ColFuel", "ColFuel", "ColFuel"};
    for (unsigned column = 0; column < 10; ++column) {
        report.SetColumnStyle(styles[column], column);
        headings.SetColumnStyle(styles[column], column);
    }
    const std::uint32_t second = headings.GetRowCount() - 1;
    const std::uint32_t first = second - 1;
    headings.SetRowStyle("HeaderSection", first);
    SetCellStyles(headings, first,
                  {{0, "LeftTopLine"}, {1, "RightTopLine"}, {2, "LeftTopLine"}, {3, "TopLine"}, {4, "RightTopLine"},
                   {5, "LeftTopLine"}, {6, "TopLine"}, {7, "TopLine"}, {8, "TopLine"}, {9, "RightTopLine"}});
    SetCellStyles(headings, second, kBoxSides);
}

} // namespace

void DV_Report::GenerateTXD() {
    DV_TaxData list(distanceUnitCode, fuelUnitCode);

    // On a file, where the engine joins each leg and purchase to its trip and unit from the roots of their keys,
    // the period's rows are joined in the program; a selection keeps the select.
    const std::string legsTerm = DateTerm("EnterDate", "TripLegs"), stopsTerm = DateTerm("StopDate", "TripStops");
    platform::sql::Connection* connection = gDatabase.Connection();
    if (connection != nullptr && connection->Engine() == platform::sql::EngineKind::SQLite && !legsTerm.empty() &&
        !stopsTerm.empty() && !Restricted("RestrictByUnits") && !Restricted("RestrictByFleets") &&
        !Restricted("RestrictByTrips")) {
        AddQualifiedDistancesAndFuel(list, legsTerm, stopsTerm);
        WriteJurisdictionReport(*this, list);
        return;
    }
    std::string where = legsTerm;
    std::string table;
    BuildRestrictionJoin(table, where, "TripLegs");
    // Qualified units only: above 26,000 lb gross or combined gross weight, or more than two axles.
    const std::string qualified = "(Units.GWeight > 26000 OR Units.CGWeight > 26000 OR Units.AxleCount > 2)";
    where = where.empty() ? qualified : where + " AND " + qualified;
    std::string fuelFrom, fuelWhere;
    TripFuelSource(true, true, fuelFrom, fuelWhere);
    AddDistancesAndFuel(list, table, where, fuelFrom, fuelWhere);
    WriteJurisdictionReport(*this, list);
}

void DV_Report::GenerateJSM() {
    DV_JurisSummaryData list(distanceUnitCode, fuelUnitCode);
    Title().AddRow(reports::Text(182));
    Title().AddRow(reports::Text(183));
    Title().AddRow("");

    std::string where = DateTerm("StartDate", "Trips");
    std::string table;
    BuildRestrictionJoin(table, where, "TripLegs");
    std::string fuelFrom, fuelWhere;
    TripFuelSource(false, false, fuelFrom, fuelWhere);
    AddDistancesAndFuel(list, table, where, fuelFrom, fuelWhere);
    WriteJurisdictionReport(*this, list);
}
