// The trip summary (TSM: one line per trip that starts in the range) and the unit summary (EQP: one line per
// unit), with toll, non-toll and total distance and the fuel bought, closed by a total line; long output goes on
// in continuation parts of 16,000 body rows. Fuel and distance are summed in the database, one row per trip or
// unit (and fuel type and volume unit).
#include "reports/DV_Report.h"

#include "reports/DV_ReportContinuation.h"
#include "reports/DV_TripSummaryData.h"
#include "reports/DV_UnitSummaryData.h"
#include "reports/ReportTexts.h"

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

// The fuel bought per line, summed in the database over the stops that the trip-fuel work table would hold
// (trips that start in the range, all units, the report's restrictions): `key` is the trip number (TSM) or the
// unit (EQP), and each row gives the key, the unit's fuel type, the volume unit and the sum.
template <class AddFuel>
void ReadFuel(const DV_Report& report, const char* key, const std::string& orderBy, AddFuel add) {
    std::string from, where;
    report.TripFuelSource(false, false, from, where);
    const std::string group = std::string(key) + ", Units.FuelType, TripStops.VolumeUnits";
    DB_Query query(from.c_str(), (group + ", SUM(TripStops.Gallons)").c_str());
    query.SetWhere(where);
    query.SetGroupBy(group);
    query.SetOrderBy(orderBy);
    if (!query.RunSelect()) return;
    std::string line, fuelType, volumeUnits;
    double gallons = 0;
    while (query.FetchRow()) {
        query.GetString(0, line);
        query.GetString(1, fuelType);
        query.GetString(2, volumeUnits);
        gallons = 0;
        if (!query.IsNull(3)) query.GetDouble(3, gallons);
        add(line, gallons, fuelType, volumeUnits);
    }
    query.CloseTable();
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

    DB_Query query;
    std::string where = DateTerm("StartDate", "Trips");
    std::string table;
    BuildRestrictionJoin(table, where);
    query.SetTable(table);
    query.SetColumns("Trips.Number, Trips.UnitID, Trips.StartDate, Trips.EndDate, Units.FuelType");
    query.SetWhere(where);
    query.SetGroupBy("Trips.Number, Trips.UnitID, Trips.StartDate, Trips.EndDate, Units.FuelType");
    query.SetOrderBy(OrderBy("Trips.Number"));
    if (query.RunSelect()) {
        std::string number, unit, start, end, fuelType;
        while (query.FetchRow()) {
            query.GetString(0, number);
            query.GetString(1, unit);
            query.GetString(2, start);
            query.GetString(3, end);
            query.GetString(4, fuelType);
            DV_ReportRow* row = list.AddGroupRow(number);
            row->FuelType = fuelType;
            DV_ReportData::SetTexts(row, unit.c_str(), start.c_str(), end.c_str(), nullptr, nullptr, nullptr, nullptr,
                                    0, 0);
        }
        query.CloseTable();
    }

    ReadFuel(*this, "Trips.Number", {},
             [&](const std::string& trip, double gallons, const std::string& fuelType, const std::string& volumeUnits) {
                 list.AddFuelByGroup(trip, gallons, fuelType.c_str(), volumeUnits.c_str(), 'S');
             });

    where = DateTerm("StartDate", "Trips");
    BuildRestrictionJoin(table, where, "TripLegs");
    DB_Query distance(table.c_str(), "TripLegs.TripNumber, sum(TripLegs.TollMiles), sum(TripLegs.NonTollMiles)");
    distance.SetWhere(where);
    distance.SetGroupBy("TripLegs.TripNumber");
    if (distance.RunSelect()) {
        std::string trip;
        double toll = 0, nonToll = 0;
        while (distance.FetchRow()) {
            distance.GetString(0, trip);
            distance.GetDouble(1, toll);
            distance.GetDouble(2, nonToll);
            list.AddDistanceByGroup(trip, toll, nonToll, 'S');
        }
        distance.CloseTable();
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

    // The units in the order of the sort option (which names the work table's unit column).
    std::string order = OrderBy("Units.ID, TripStops.VolumeUnits");
    const std::string workUnit = "TempTripFuel.UnitID";
    if (const auto at = order.find(workUnit); at != std::string::npos) order.replace(at, workUnit.size(), "Units.ID");
    ReadFuel(*this, "Units.ID", order,
             [&](const std::string& unit, double gallons, const std::string& fuelType, const std::string& volumeUnits) {
                 DV_ReportRow* row = list.AddFuelByKey(unit, gallons, fuelType.c_str(), volumeUnits.c_str(), 'S');
                 if (row != nullptr && row->FuelType.empty()) row->FuelType = fuelType;
             });

    std::string where = DateTerm("StartDate", "Trips");
    std::string table;
    BuildRestrictionJoin(table, where, "TripLegs");
    // Summed per unit in the database (one row per unit, not per trip); a unit without fuel takes its place by its
    // first trip. Its fuel type comes with fuel only: a unit that bought none shows none.
    DB_Query distance(table.c_str(), "Trips.UnitID, sum(TripLegs.TollMiles), sum(TripLegs.NonTollMiles)");
    distance.SetWhere(where);
    distance.SetGroupBy("Trips.UnitID");
    distance.SetOrderBy("MIN(TripLegs.TripNumber)");
    if (distance.RunSelect()) {
        std::string unit;
        double toll = 0, nonToll = 0;
        while (distance.FetchRow()) {
            distance.GetString(0, unit);
            distance.GetDouble(1, toll);
            distance.GetDouble(2, nonToll);
            list.AddDistanceByKey(unit, toll, nonToll, 'S');
        }
        distance.CloseTable();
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
