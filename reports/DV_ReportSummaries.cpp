// The trip summary (TSM: one line per trip that starts in the range) and the unit summary (EQP: one line per
// unit), with toll, non-toll and total distance and the fuel bought, closed by a total line; long output goes on
// in continuation parts of 16,000 body rows. Fuel and distance are summed in the database, one row per trip or
// unit (and fuel type and volume unit), and read with the lines by one select, so that they come from one state of
// the database: a trip another clerk saves while the report runs counts with its miles and its fuel, or not at all.
#include "reports/DV_Report.h"

#include "reports/DV_ReportContinuation.h"
#include "reports/DV_TripSummaryData.h"
#include "reports/DV_UnitSummaryData.h"
#include "reports/ReportTexts.h"

#include <string>
#include <utility>
#include <vector>

namespace {

constexpr unsigned kSummaryRows = 16000;

void StyleColumns(RPT_RptWFtrs& report, const std::vector<const char*>& body, const std::vector<const char*>& heads) {
    for (unsigned column = 0; column < body.size(); ++column) {
        report.SetColumnStyle(body[column], column);
        report.ColumnHeadings().SetColumnStyle(heads[column], column);
    }
}

void SizeColumns(RPT_RptWFtrs& report, const std::vector<std::pair<unsigned, bool>>& widths) {
    for (unsigned column = 0; column < widths.size(); ++column) {
        DV_Report::SizeColumn(report, column, widths[column].first, widths[column].second);
        DV_Report::SizeColumn(report.ColumnHeadings(), column, widths[column].first, widths[column].second);
    }
}

// A sum's place in a part that has none: typed, so that the union's column keeps its type on every engine (a
// column of untyped nulls in the first parts would take the type of text on PostgreSQL).
constexpr const char* kNoAmount = "CAST(NULL AS DOUBLE PRECISION)";

// The sort clause with the columns it names read under the names the union gives them.
std::string Renamed(std::string order, const std::vector<std::pair<std::string, std::string>>& names) {
    for (const auto& [name, alias] : names) {
        for (auto at = order.find(name); at != std::string::npos; at = order.find(name, at + alias.size())) {
            order.replace(at, name.size(), alias);
        }
    }
    return order;
}

} // namespace

void DV_Report::AddTSMHeadings(DV_Report& part) {
    RPT_Report& headings = part.ColumnHeadings();
    headings.AddRow(reports::Text(184) + fuelLabel);
    headings.AddRow(reports::Text(185) + distanceLabel + "\t" + distanceLabel + "\t" + distanceLabel + "\tPurchased");
    headings.SetRowStyle("BottomLine", headings.GetRowCount() - 1);
}

void DV_Report::SizeTSMColumns(DV_Report& part) {
    SizeColumns(part, {{15, false}, {15, false}, {10, false}, {9, true}, {9, true}, {8, true}, {8, true}, {8, true},
                       {8, true}});
    const std::vector<const char*> styles{"ColTrip", "ColUnit", "ColFuelType", "ColDate", "ColDate",
                                          "ColDist", "ColDist", "ColDist",     "ColFuel"};
    StyleColumns(part, styles, styles);
}

void DV_Report::AddEQPHeadings(DV_Report& part) {
    RPT_Report& headings = part.ColumnHeadings();
    headings.AddRow(reports::Text(191) + fuelLabel + "\t");
    const std::string perFuel = std::string(1, distanceLabel.empty() ? 'M' : distanceLabel[0]) + "P" +
                                std::string(1, fuelLabel.empty() ? 'G' : fuelLabel[0]);
    headings.AddRow(reports::Text(192) + distanceLabel + "\t" + distanceLabel + "\t" + distanceLabel +
                    reports::Text(180) + perFuel);
    headings.SetRowStyle("BottomLine", headings.GetRowCount() - 1);
}

void DV_Report::SizeEQPColumns(DV_Report& part) {
    SizeColumns(part, {{15, false}, {10, false}, {9, true}, {9, true}, {9, true}, {9, true}, {8, false}});
    StyleColumns(part, {"ColUnit", "ColFuelType", "ColDist", "ColDist", "ColDist", "ColFuel", "ColDPF"},
                 {"ColUnit", "ColFuelType", "ColDist", "ColDist", "ColDist", "ColFuel", "ColFuel"});
}

void DV_Report::GenerateTSM() {
    DV_TripSummaryData list(distanceUnitCode, fuelUnitCode);
    DV_ReportContinuation rule(
        *this, kSummaryRows, [this](DV_Report& part) { AddTSMHeadings(part); },
        [this](DV_Report& part) { SizeTSMColumns(part); });

    // The trips that start in the range, in the order of the sort option (the lines), then the fuel bought per
    // trip, fuel type and volume unit over the stops that the trip-fuel work table would hold, then the distance
    // per trip: one select, so that every trip's line has its unit, its miles and its fuel of one moment. Every
    // part gives the trip's dates (one per trip, so they group nothing apart): SQLite reads a column of a union
    // as a date only when the part it describes the column by names a date column there.
    std::string where = DateTerm("StartDate", "Trips");
    std::string table;
    BuildRestrictionJoin(table, where);
    std::string fuelFrom, fuelWhere;
    TripFuelSource(false, false, fuelFrom, fuelWhere);
    std::string legsWhere = DateTerm("StartDate", "Trips");
    std::string legsFrom;
    BuildRestrictionJoin(legsFrom, legsWhere, "TripLegs");
    const std::string no = kNoAmount;
    const std::string parts =
        GroupedSelect("0 AS dv_part, Trips.Number AS dv_trip, Trips.UnitID AS dv_unit, Trips.StartDate AS dv_start, "
                      "Trips.EndDate AS dv_end, Units.FuelType AS dv_fuel, NULL AS dv_units, " + no +
                          " AS dv_gallons, " + no + " AS dv_toll, " + no + " AS dv_nontoll",
                      table, where, "Trips.Number, Trips.UnitID, Trips.StartDate, Trips.EndDate, Units.FuelType") +
        " UNION ALL " +
        GroupedSelect("1, Trips.Number, NULL, Trips.StartDate, Trips.EndDate, Units.FuelType, TripStops.VolumeUnits, "
                      "SUM(TripStops.Gallons), " + no + ", " + no,
                      fuelFrom, fuelWhere,
                      "Trips.Number, Trips.StartDate, Trips.EndDate, Units.FuelType, TripStops.VolumeUnits") +
        " UNION ALL " +
        GroupedSelect("2, TripLegs.TripNumber, NULL, Trips.StartDate, Trips.EndDate, NULL, NULL, " + no +
                          ", sum(TripLegs.TollMiles), sum(TripLegs.NonTollMiles)",
                      legsFrom, legsWhere, "TripLegs.TripNumber, Trips.StartDate, Trips.EndDate");
    DB_Query query(("(" + parts + ") dv_parts").c_str(),
                   "dv_part, dv_trip, dv_unit, dv_start, dv_end, dv_fuel, dv_units, dv_gallons, dv_toll, dv_nontoll");
    const std::string order =
        Renamed(OrderBy("Trips.Number"),
                {{"Trips.Number", "dv_trip"}, {"Trips.UnitID", "dv_unit"}, {"Trips.StartDate", "dv_start"}});
    query.SetOrderBy("dv_part, " + order + ", dv_units");
    if (query.RunSelect()) {
        std::string trip, unit, start, end, fuelType, volumeUnits;
        long part = 0;
        double gallons = 0, toll = 0, nonToll = 0;
        while (query.FetchRow()) {
            query.GetLong(0, part);
            query.GetString(1, trip);
            if (part == 0) {
                query.GetString(2, unit);
                query.GetString(3, start);
                query.GetString(4, end);
                query.GetString(5, fuelType);
                DV_ReportRow* row = list.AddGroupRow(trip);
                row->FuelType = fuelType;
                DV_ReportData::SetTexts(row, unit.c_str(), start.c_str(), end.c_str(), nullptr, nullptr, nullptr,
                                        nullptr, 0, 0);
            } else if (part == 1) {
                query.GetString(5, fuelType);
                query.GetString(6, volumeUnits);
                gallons = 0;
                if (!query.IsNull(7)) query.GetDouble(7, gallons);
                list.AddFuelByGroup(trip, gallons, fuelType.c_str(), volumeUnits.c_str(), 'S');
            } else {
                query.GetDouble(8, toll);
                query.GetDouble(9, nonToll);
                list.AddDistanceByGroup(trip, toll, nonToll, 'S');
            }
        }
        query.CloseTable();
    }

    list.MakeTotalRow();
    std::string text;
    for (const DV_ReportRow* row = list.First(); row != nullptr; row = row->Next) {
        list.FormatRow(text, row);
        rule.AddRow(text);
    }
    rule.Finish("No data", "Total");
}

void DV_Report::GenerateEQP() {
    DV_UnitSummaryData list(distanceUnitCode, fuelUnitCode);
    DV_ReportContinuation rule(
        *this, kSummaryRows, [this](DV_Report& part) { AddEQPHeadings(part); },
        [this](DV_Report& part) { SizeEQPColumns(part); });

    // The fuel bought per unit, fuel type and volume unit over the stops that the trip-fuel work table would hold,
    // the units in the order of the sort option (which names the work table's unit column), then the distance per
    // unit (one row per unit, not per trip; a unit without fuel takes its place by its first trip): one select, so
    // that a unit's miles and fuel are of one moment. A unit's fuel type comes with fuel only: a unit that bought
    // none shows none.
    std::string fuelFrom, fuelWhere;
    TripFuelSource(false, false, fuelFrom, fuelWhere);
    std::string where = DateTerm("StartDate", "Trips");
    std::string table;
    BuildRestrictionJoin(table, where, "TripLegs");
    const std::string no = kNoAmount;
    const std::string parts =
        GroupedSelect("0 AS dv_part, Units.ID AS dv_unit, Units.FuelType AS dv_fuel, TripStops.VolumeUnits AS "
                      "dv_units, SUM(TripStops.Gallons) AS dv_gallons, " + no + " AS dv_toll, " + no +
                          " AS dv_nontoll, NULL AS dv_first",
                      fuelFrom, fuelWhere, "Units.ID, Units.FuelType, TripStops.VolumeUnits") +
        " UNION ALL " +
        GroupedSelect("1, Trips.UnitID, NULL, NULL, " + no +
                          ", sum(TripLegs.TollMiles), sum(TripLegs.NonTollMiles), MIN(TripLegs.TripNumber)",
                      table, where, "Trips.UnitID");
    DB_Query query(("(" + parts + ") dv_parts").c_str(),
                   "dv_part, dv_unit, dv_fuel, dv_units, dv_gallons, dv_toll, dv_nontoll, dv_first");
    // The fuel's rows have no first trip, the distance's rows each their own.
    query.SetOrderBy("dv_part, dv_first, " + Renamed(OrderBy("Units.ID, TripStops.VolumeUnits"),
                                                     {{"TempTripFuel.UnitID", "dv_unit"},
                                                      {"Units.ID", "dv_unit"},
                                                      {"TripStops.VolumeUnits", "dv_units"}}));
    if (query.RunSelect()) {
        std::string unit, fuelType, volumeUnits;
        long part = 0;
        double gallons = 0, toll = 0, nonToll = 0;
        while (query.FetchRow()) {
            query.GetLong(0, part);
            query.GetString(1, unit);
            if (part == 0) {
                query.GetString(2, fuelType);
                query.GetString(3, volumeUnits);
                gallons = 0;
                if (!query.IsNull(4)) query.GetDouble(4, gallons);
                DV_ReportRow* row = list.AddFuelByKey(unit, gallons, fuelType.c_str(), volumeUnits.c_str(), 'S');
                if (row != nullptr && row->FuelType.empty()) row->FuelType = fuelType;
            } else {
                query.GetDouble(5, toll);
                query.GetDouble(6, nonToll);
                list.AddDistanceByKey(unit, toll, nonToll, 'S');
            }
        }
        query.CloseTable();
    }

    list.MakeTotalRow();
    std::string text;
    for (const DV_ReportRow* row = list.First(); row != nullptr; row = row->Next) {
        list.FormatRow(text, row);
        rule.AddRow(text);
    }
    if (list.First() != nullptr) {
        rule.Finish({}, "Total");
    } else {
        SizeEQPColumns(*this);  // an empty list leaves the body empty
    }
}
