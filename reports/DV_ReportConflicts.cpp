// The data-quality reports: trip conflicts (TCN: negative legs, odometers that disagree with the trip's distance,
// overlaps and gaps to the unit's next trip, overlapping dates) and fuel-purchase conflicts (FCN: purchases where
// the trip has no leg, purchases in codes no jurisdiction has). Both only show problems: with none found the
// report clears its success flag and the dispatch says so instead of showing it.
#include "reports/DV_Report.h"

#include "reports/DV_FuelConflictData.h"
#include "reports/DV_ReportContinuation.h"
#include "reports/DV_TripConflictData.h"
#include "reports/ReportTexts.h"

#include "foundation/util/Conversions.h"
#include "foundation/util/TextScan.h"

#include <cmath>
#include <utility>

namespace {

constexpr unsigned kConflictRows = 16000;
// Odometers and distances differ when they are this far apart, in the report's distance unit.
constexpr double kOdometerTolerance = 0.1;

void AppendTerm(std::string& where, const std::string& term) {
    if (term.empty()) return;
    where = where.empty() ? term : where + " AND " + term;
}

} // namespace

void DV_Report::AddTCNHeadings(DV_Report& part) {
    RPT_Report& headings = part.ColumnHeadings();
    headings.AddRow(reports::Text(196));
    headings.AddRow(reports::Text(195) + distanceLabel + reports::Text(197));
    headings.SetRowStyle("BottomLine", headings.GetRowCount() - 1);
}

void DV_Report::SizeTCNColumns(DV_Report& part) {
    struct Column {
        unsigned width;
        bool grow;
        const char* style;
    };
    const Column columns[] = {{15, false, "ColUnit"}, {7, true, "ColTrip"},  {9, true, "ColDist"},
                              {9, true, "ColDist"},   {9, false, "ColDate"}, {9, false, "ColDate"},
                              {7, true, "ColDist"},   {7, true, "ColTrip"},  {9, true, "ColDist"},
                              {9, true, "ColDist"},   {9, false, "ColDate"}, {9, false, "ColDate"},
                              {0, false, "ColReason"}};
    for (unsigned column = 0; column < std::size(columns); ++column) {
        if (columns[column].width > 0) {
            SizeColumn(part, column, columns[column].width, columns[column].grow);
            SizeColumn(part.ColumnHeadings(), column, columns[column].width, columns[column].grow);
        }
        part.SetColumnStyle(columns[column].style, column);
        part.ColumnHeadings().SetColumnStyle(columns[column].style, column);
    }
}

void DV_Report::AddFCNHeadings(DV_Report& part) {
    RPT_Report& headings = part.ColumnHeadings();
    headings.AddRow(reports::Text(238));
    headings.AddRow(reports::Text(239) + fuelLabel + "\t" + fuelLabel);
    headings.SetRowStyle("BottomLine", headings.GetRowCount() - 1);
}

void DV_Report::SizeFCNColumns(DV_Report& part) {
    const unsigned widths[] = {15, 15, 9, 9, 9};
    const char* styles[] = {"ColTrip", "ColUnit", "ColJurisAbbrev", "ColDist", "ColDist"};
    for (unsigned column = 0; column < 5; ++column) {
        SizeColumn(part, column, widths[column], false);
        SizeColumn(part.ColumnHeadings(), column, widths[column], false);
        part.SetColumnStyle(styles[column], column);
        part.ColumnHeadings().SetColumnStyle(styles[column], column);
    }
}

void DV_Report::GenerateTCN() {
    DV_TripConflictData list(distanceUnitCode, fuelUnitCode);
    DV_ReportContinuation rule(
        *this, kConflictRows, [this](DV_Report& part) { AddTCNHeadings(part); },
        [this](DV_Report& part) { SizeTCNColumns(part); });

    std::string where = DateTerm("StartDate", "Trips");
    std::string table;
    BuildRestrictionJoin(table, where, "TripLegs");
    // A trip's legs in sequence and together, also when two trips share the sort key.
    std::string order = sortClause;
    DB_Query::AddName(order, "Number", "Trips", ", ");
    DB_Query::AddName(order, "LegSequence", "TripLegs", ", ");
    DB_Query query(table.c_str(),
                   "Trips.Number, Trips.UnitID, Trips.StartDate, Trips.EndDate, Trips.StartOdometer, "
                   "TripLegs.ExitOdometer, TripLegs.TollMiles, TripLegs.NonTollMiles");
    query.SetWhere(where);
    query.SetOrderBy(order);
    if (!query.RunSelect()) {
        SizeTCNColumns(*this);
        return;
    }
    const char distanceUnit = kilometres ? 'K' : 'M';
    std::string number;
    double startOdometer = 0, exitOdometer = 0, toll = 0, nonToll = 0;
    DV_ReportRow* row = nullptr;
    while (query.FetchRow()) {
        query.GetString(0, number);
        // A trip's legs come one after another: its row and its own columns are taken at its first leg.
        if (row == nullptr || row->Group != number) {
            row = list.FindByGroup(number, 'S');
            if (row == nullptr) {
                row = list.AddGroupRow(number);
                query.GetString(1, row->Unit);
                query.GetString(2, row->DateText);
                query.GetString(3, row->EndDateText);
                query.GetDouble(4, startOdometer);
                row->StartOdometer = ConvertDistance(startOdometer, 'M', distanceUnit);
            }
        }
        query.GetDouble(5, exitOdometer);
        query.GetDouble(6, toll);
        query.GetDouble(7, nonToll);
        list.AddDistance(row, toll, nonToll);
        row->EndOdometer = ConvertDistance(exitOdometer, 'M', distanceUnit);
        if (toll < 0 || nonToll < 0) row->Key = "Negative";
    }
    const bool failed = query.FetchFailed();
    query.CloseTable();
    // A read that broke off lists no conflicts it did not see.
    if (failed) {
        SizeTCNColumns(*this);
        return;
    }

    // The trips of the selection's units, for the next trip and the overlapping dates.
    if (!list.LoadUnitTrips()) {
        SizeTCNColumns(*this);
        return;
    }
    bool found = false;
    std::string text;
    for (const DV_ReportRow* row = list.First(); row != nullptr; row = row->Next) {
        rule.BreakIfFull();  // a trip's lines stay in one part
        auto add = [&](const DV_ReportRow* other, int reason) {
            list.FormatRow(text, row, other, reports::Text(reason));
            rule.AddRow(text, nullptr, false);
            found = true;
        };
        if (row->Key == "Negative") add(nullptr, 198);
        const double distance = row->TollDistance + row->NonTollDistance;
        if (std::fabs(row->EndOdometer - row->StartOdometer - distance) >= kOdometerTolerance) add(nullptr, 199);
        const std::string end = DV_TripConflictData::StoredDate(row->EndDateText);
        if (const DV_ReportRow* other = list.FindNextTrip(row->Group, row->Unit, end)) {
            if (row->EndOdometer - other->StartOdometer >= kOdometerTolerance) add(other, 200);
            if (other->StartOdometer - row->EndOdometer >= kOdometerTolerance) add(other, 201);
        }
        if (const DV_ReportRow* other = list.FindDateConflict(row->Group, row->Unit, end)) add(other, 202);
    }
    success = found;
    SizeTCNColumns(rule.Current());
}

void DV_Report::GenerateFCN() {
    DV_FuelConflictData list(distanceUnitCode, fuelUnitCode);
    DV_ReportContinuation rule(
        *this, kConflictRows, [this](DV_Report& part) { AddFCNHeadings(part); },
        [this](DV_Report& part) { SizeFCNColumns(part); });

    // The purchases of the selected units and trips (the fleets do not restrict this report).
    std::string dateTerm = DateTerm("StartDate", "Trips");
    std::string where = dateTerm;
    std::string table =
        "TripStops JOIN Trips ON Trips.Number=TripStops.TripNumber JOIN Units ON Units.ID=Trips.UnitID";
    if (Restricted("RestrictByUnits")) {
        table += " JOIN SelectedUnits ON SelectedUnits.UnitID=Units.ID";
        DB_Query::AddCondition(where, "SelectionCode", code, "SelectedUnits", nullptr, "=", "and");
    }
    if (Restricted("RestrictByTrips")) {
        table += " JOIN SelectedTrips ON SelectedTrips.TripNumber=Trips.Number";
        DB_Query::AddCondition(where, "SelectionCode", code, "SelectedTrips", nullptr, "=", "and");
    }
    // The sort options name the legs' columns; the purchases sort by their own.
    std::string order;
    if (sortClause == "TripLegs.Jurisdiction") {
        order = "TripStops.Jurisdiction";
    } else if (!sortClause.empty()) {
        order = sortClause;
        const std::string enterDate = "TripLegs.EnterDate";
        if (const auto at = order.find(enterDate); at != std::string::npos) {
            order.replace(at, enterDate.size(), "TripStops.StopDate");
        }
        order += ", TripStops.Jurisdiction";
    } else {
        order = "Trips.Number, TripStops.Jurisdiction";
    }
    const char* columns = "TripStops.Jurisdiction, Trips.Number, Trips.UnitID, TripStops.Taxable, TripStops.Gallons";

    bool found = false;
    DV_ReportRow* work = list.AddRow();
    // Writes the purchases of a section's statement; false when a statement fails.
    auto section = [&](const std::string& term, const std::vector<int>& titles) {
        std::string sectionWhere = term;
        AppendTerm(sectionWhere, where);
        AppendTerm(sectionWhere, "TripStops.Gallons > 0");  // a purchase of nothing is never listed
        DB_Query query(table.c_str(), columns);
        query.SetWhere(sectionWhere);
        query.SetOrderBy(order);
        if (!query.RunSelect()) return false;
        rule.AddRow("");
        for (int title : titles) {
            const std::string line = title == 218 ? reports::Text(218) + distanceLabel : reports::Text(title);
            DV_Report& part = rule.AddRow(line, "HeaderSectionFuel");
            part.SetCellStyle("ColJurisAbbrev", part.GetRowCount() - 1, 4);
        }
        std::string jurisdiction, trip, unit, taxable, text;
        double gallons = 0;
        while (query.FetchNext()) {
            query.GetString(0, jurisdiction);
            query.GetString(1, trip);
            query.GetString(2, unit);
            query.GetString(3, taxable);
            query.GetDouble(4, gallons);
            if (!(gallons > 0)) continue;
            list.SetDistance(work, 0, 0, jurisdiction, trip, false);
            work->Unit = unit;
            list.SetFuel(work, gallons, textscan::EqualsNoCase(taxable, "Y") ? gallons : 0, "Diesel", nullptr);
            list.FormatRow(text, work);
            rule.AddRow(text);
            found = true;
        }
        query.CloseTable();
        return true;
    };
    // A purchase under the old or the new code of Quebec or Newfoundland and Labrador is where the trip is when
    // it has a leg under either code of the pair.
    std::string sameProvince;
    for (const auto& [oldCode, newCode] : {std::pair<const char*, const char*>{"PQ", "QC"}, {"NF", "NL"}}) {
        const std::string pair = "(" + DBQuote(oldCode) + ", " + DBQuote(newCode) + ")";
        sameProvince += " OR (TripLegs.Jurisdiction IN " + pair + " AND TripStops.Jurisdiction IN " + pair + ")";
    }
    const std::string noLeg = "NOT EXISTS (SELECT 1 FROM TripLegs WHERE TripLegs.TripNumber=TripStops.TripNumber "
                              "AND (TripLegs.Jurisdiction=TripStops.Jurisdiction" + sameProvince + "))";
    const std::string unknown = "TripStops.Jurisdiction NOT IN (SELECT Abbreviation FROM Jurisdictions)";
    if (section(noLeg, {217, 218}) && section(unknown, {251})) success = found;
    SizeFCNColumns(rule.Current());
}
