// The data-quality reports: trip conflicts (TCN: negative legs, odometers that disagree with the trip's distance,
// overlaps and gaps to the unit's next trip, overlapping dates) and fuel-purchase conflicts (FCN: purchases where
// the trip has no leg, purchases in codes no jurisdiction has). Both only show problems: with none found the
// report clears its success flag and the dispatch says so instead of showing it.
#include "reports/DV_Report.h"

#include "reports/DV_FuelConflictData.h"
#include "reports/DV_ReportContinuation.h"
#include "reports/DV_TripConflictData.h"
#include "reports/ReportTexts.h"
#include "tax/TripChunks.h"

#include "foundation/db/DB_General.h"
#include "foundation/util/Conversions.h"
#include "foundation/util/JurisdictionCodes.h"
#include "platform/sql/Engine.h"
#include "foundation/util/TextScan.h"

#include <cmath>
#include <utility>

namespace {

constexpr unsigned kConflictRows = 16000;
// Odometers and distances differ when they are this far apart, in the report's distance unit.
constexpr double kOdometerTolerance = 0.1;

// True when a difference of odometers and distances is the tolerance or more. The figures are decimals typed to
// the tenth or hundredth that a double holds only nearly, so a difference of exactly 0.1 can come out a hair
// below it (2250.1 - 2000 - 250); such a hair is no difference a clerk can see.
bool AtLeastTolerance(double difference) {
    return difference >= kOdometerTolerance - 1e-6;
}

void AppendTerm(std::string& where, const std::string& term) {
    if (term.empty()) return;
    where = where.empty() ? term : where + " AND " + term;
}

// The sort clause without the legs' columns, which order nothing among trips ("TripLegs.LegSequence").
std::string TripOrder(const std::string& sortClause) {
    std::string order;
    for (const std::string& item : DV_Report::SortItems(sortClause))
        if (item.rfind("TripLegs.", 0) != 0) order += (order.empty() ? "" : ", ") + item;
    return order;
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
    BuildRestrictionJoin(table, where, nullptr);
    // The trips in the report's order; the legs' sequence, which the sort options add, is kept by the legs' own
    // read. Two trips that share the sort key come in their numbers' order.
    std::string order = TripOrder(sortClause);
    DB_Query::AddName(order, "Number", "Trips", ", ");
    const char distanceUnit = kilometres ? 'K' : 'M';
    // A read that broke off lists no conflicts it did not see. Then the trips of the selection's units, for the
    // next trip and the overlapping dates.
    if (!list.ReadTrips(table, where, order, distanceUnit) || !list.ReadLegs(distanceUnit) || !list.LoadUnitTrips()) {
        SizeTCNColumns(*this);
        return;
    }
    bool found = false;
    std::string text;
    for (const DV_TripConflictData::Trip& trip : list.Trips()) {
        if (!trip.hasLegs) continue;
        // A trip's lines stay in one part: a full part ends before a trip's first line (never before a trip
        // without lines, which would leave a part of headings alone at the end).
        bool firstLine = true;
        auto add = [&](const DV_TripConflictData::Trip* other, int reason) {
            list.FormatRow(text, trip, other, reports::Text(reason));
            rule.AddRow(text, nullptr, firstLine);
            firstLine = false;
            found = true;
        };
        if (trip.negative) add(nullptr, 198);
        const double distance = trip.tollDistance + trip.nonTollDistance;
        if (AtLeastTolerance(std::fabs(trip.endOdometer - trip.startOdometer - distance))) add(nullptr, 199);
        const std::string end = DV_TripConflictData::StoredDate(trip.endDateText);
        if (const auto* other = list.FindNextTrip(trip, end)) {
            if (AtLeastTolerance(trip.endOdometer - other->startOdometer)) add(other, 200);
            if (AtLeastTolerance(other->startOdometer - trip.endOdometer)) add(other, 201);
        }
        if (const auto* other = list.FindDateConflict(trip, end)) add(other, 202);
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
    // The trips' joins, and the same after the purchases. The trips alone are read on a file only (below), unit
    // after unit: each unit's trips of the period are one range of the trips by unit and start, which holds their
    // row numbers, where reading the period by date and looking up each trip's unit descends the units' key once a
    // trip. A selection of trips is read from its own rows first.
    const bool byTrips = Restricted("RestrictByTrips");
    std::string trips = byTrips ? "Trips JOIN Units ON Units.ID=Trips.UnitID"
                                : "Units CROSS JOIN Trips ON Trips.UnitID=Units.ID",
                table = "TripStops JOIN Trips ON Trips.Number=TripStops.TripNumber JOIN Units ON Units.ID=Trips.UnitID";
    if (Restricted("RestrictByUnits")) {
        for (std::string* joins : {&trips, &table}) *joins += " JOIN SelectedUnits ON SelectedUnits.UnitID=Units.ID";
        DB_Query::AddCondition(where, "SelectionCode", code, "SelectedUnits", nullptr, "=", "and");
    }
    if (byTrips) {
        for (std::string* joins : {&trips, &table}) {
            *joins += " JOIN SelectedTrips ON SelectedTrips.TripNumber=Trips.Number";
        }
        DB_Query::AddCondition(where, "SelectionCode", code, "SelectedTrips", nullptr, "=", "and");
    }
    // The sort options name the legs' columns; the purchases sort by their own.
    std::string order;
    if (sortClause == "TripLegs.Jurisdiction") {
        order = "TripStops.Jurisdiction";
    } else if (!sortClause.empty()) {
        // A purchase without a date comes first on both engines, as the other lists put an empty date.
        order = OrderBy(nullptr);
        const std::string enterDate = "TripLegs.EnterDate";
        if (const auto at = order.find(enterDate); at != std::string::npos) {
            order.replace(at, enterDate.size(), "TripStops.StopDate");
        }
        order += ", TripStops.Jurisdiction";
    } else {
        order = "Trips.Number, TripStops.Jurisdiction";
    }
    // Purchases alike in the sort come by their trips' start and their order of stops, whichever way the
    // database reads them.
    order += ", Trips.StartDate, Trips.Number, TripStops.StopSequence";
    const char* columns = "TripStops.Jurisdiction, Trips.Number, Trips.UnitID, TripStops.Taxable, TripStops.Gallons";

    // On a file every purchase's look-up of its trip's legs descends trees that deepen as the fleet grows: the trips
    // whose purchases may be in conflict are found first, each table read once, and the report's statements then
    // read only theirs (all when there are many). The server joins the tables in one pass by itself.
    const platform::sql::Connection* connection = gDatabase.Connection();
    const bool narrow = connection != nullptr && connection->Engine() == platform::sql::EngineKind::SQLite;
    if (narrow && !list.FindConflictTrips(trips, where)) {
        SizeFCNColumns(*this);
        return;
    }
    auto only = [narrow](const std::vector<std::string>& numbers) -> std::string {
        if (!narrow || numbers.size() > tripreads::kTripsEach) return {};
        if (numbers.empty()) return "1=0";
        std::string term;
        for (const std::string& number : numbers) term += (term.empty() ? "" : ", ") + DBQuote(number);
        return "TripStops.TripNumber IN (" + term + ")";
    };

    bool found = false;
    DV_ReportRow* work = list.AddRow();
    // Writes the purchases of a section's statement; false when a statement fails or its read breaks off.
    auto section = [&](const std::string& term, const std::vector<std::string>& conflicts,
                       const std::vector<int>& titles) {
        std::string sectionWhere = only(conflicts);
        AppendTerm(sectionWhere, term);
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
        // A read that broke off ends the report as a statement that failed does: the purchases not read may be
        // conflicts, so the flag stays as it was.
        const bool whole = !query.FetchFailed();
        query.CloseTable();
        return whole;
    };
    // A purchase under the old or the new code of Quebec or Newfoundland and Labrador is where the trip is when
    // it has a leg under either code of the pair.
    std::string sameProvince;
    for (const auto& [oldCode, newCode] : kOldJurisdictionCodes) {
        const std::string pair = "(" + DBQuote(std::string(oldCode)) + ", " + DBQuote(std::string(newCode)) + ")";
        sameProvince += " OR (TripLegs.Jurisdiction IN " + pair + " AND TripStops.Jurisdiction IN " + pair + ")";
    }
    const std::string noLeg = "NOT EXISTS (SELECT 1 FROM TripLegs WHERE TripLegs.TripNumber=TripStops.TripNumber "
                              "AND (TripLegs.Jurisdiction=TripStops.Jurisdiction" + sameProvince + "))";
    const std::string unknown = "TripStops.Jurisdiction NOT IN (SELECT Abbreviation FROM Jurisdictions)";
    if (section(noLeg, list.NoLegTrips(), {217, 218}) && section(unknown, list.UnknownTrips(), {251})) {
        success = found;
    }
    SizeFCNColumns(rule.Current());
}
