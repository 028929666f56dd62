// The work tables of the reports: fuel per trip and jurisdiction (TempTripFuel) and distance and fuel per unit or
// trailer and jurisdiction (TempTripFuelDist), each emptied and filled by one INSERT ... SELECT under the report's
// date range and restrictions. Values reach the statements only quoted by the database layer.
#include "reports/DV_Report.h"

#include "reports/ReportWorkTables.h"

#include "foundation/util/JurisdictionCodes.h"

namespace {

// Appends a term to a where clause with " AND " when the clause already holds one.
void AddTerm(std::string& where, const std::string& term) {
    if (term.empty()) return;
    if (!where.empty()) where += " AND ";
    where += term;
}

// Units that count for the fuel taxes: above 26,000 lb gross or combined gross weight, or more than two axles.
const char* const kQualifiedUnits = "(Units.GWeight > 26000 OR Units.CGWeight > 26000 OR Units.AxleCount > 2)";

bool RunInsert(const char* table, const char* columns, const std::string& from, const std::string& select,
               const std::string& where, const std::string& groupBy, const std::string& orderBy = {}) {
    DB_Query query(from.c_str(), select.c_str());
    query.SetWhere(where);
    query.SetGroupBy(groupBy);
    query.SetOrderBy(orderBy);
    query.BuildSelect();
    const std::string text = std::string("insert into ") + table + " (" + columns + ") " + query.GetStatement();
    query.SetStatement(text);
    return query.RunStatement();
}

} // namespace

std::string DV_Report::CurrentJurisdiction(const std::string& column) {
    return CurrentJurisdictionCodeSql(column);
}

void DV_Report::TripFuelSource(bool stopDate, bool qualifiedUnits, std::string& from, std::string& where) const {
    where = stopDate ? DateTerm("StopDate", "TripStops") : DateTerm("StartDate", "Trips");
    if (qualifiedUnits) AddTerm(where, kQualifiedUnits);
    BuildRestrictionJoin(from, where, "TripStops");
}

std::string DV_Report::GroupedSelect(const std::string& columns, const std::string& from, const std::string& where,
                                     const std::string& groupBy) {
    std::string sql = "SELECT " + columns + " FROM " + from;
    if (!where.empty()) sql += " WHERE " + where;
    return sql + " GROUP BY " + groupBy;
}

bool DV_Report::FillTripFuel(bool stopDate, bool qualifiedUnits) {
    if (!EmptyReportWorkTable("TempTripFuel")) return false;
    std::string from, where;
    TripFuelSource(stopDate, qualifiedUnits, from, where);
    return RunInsert("TempTripFuel",
                     "TripNumber, Jurisdiction, StartDate, EndDate, OdometerRecords, UnitID, FuelType, VolumeUnits, "
                     "Taxable, Gallons, TaxPaid",
                     from,
                     "Trips.Number, TripStops.Jurisdiction, Trips.StartDate, Trips.EndDate, Units.OdometerRecords, "
                     "Units.ID, Units.FuelType, TripStops.VolumeUnits, TripStops.Taxable, sum(TripStops.Gallons), "
                     "TripStops.TaxPaid",
                     where,
                     "Trips.Number, TripStops.Jurisdiction, Trips.StartDate, Trips.EndDate, Units.ID, "
                     "Units.FuelType, TripStops.VolumeUnits, TripStops.Taxable, Units.OdometerRecords, "
                     "TripStops.TaxPaid");
}

bool DV_Report::FillTruckDistances() {
    if (!EmptyReportWorkTable("TempTripFuelDist")) return false;
    std::string where = DateTerm("StartDate", "Trips");
    std::string from;
    BuildRestrictionJoin(from, where, "TripLegs");
    // Legs under the old codes of Quebec and Newfoundland are kept under the current ones.
    const std::string jurisdiction = CurrentJurisdiction("TripLegs.Jurisdiction");
    return RunInsert("TempTripFuelDist", "UnitID, Jurisdiction, TollMiles, NonTollMiles, Taxable, Permit, Loaded",
                     from,
                     "Trips.UnitID, " + jurisdiction + ", sum(TripLegs.TollMiles), sum(TripLegs.NonTollMiles), "
                     "TripLegs.Taxable, TripLegs.PermitNumber, TripLegs.Loaded",
                     where,
                     "Trips.UnitID, " + jurisdiction + ", TripLegs.Taxable, TripLegs.PermitNumber, TripLegs.Loaded",
                     jurisdiction + ", Trips.UnitID");
}

bool DV_Report::FillTrailerDistances() {
    if (!EmptyReportWorkTable("TempTripFuelDist")) return false;
    std::string where = DateTerm("StartDate", "Trips");
    std::string from;
    BuildTrailerRestrictionJoin(from, where, "TripLegs");
    const std::string jurisdiction = CurrentJurisdiction("TripLegs.Jurisdiction");
    return RunInsert("TempTripFuelDist", "UnitID, Jurisdiction, TollMiles, NonTollMiles, Taxable, Permit, Loaded",
                     from,
                     "Trips.Trailer, " + jurisdiction + ", sum(TripLegs.TollMiles), sum(TripLegs.NonTollMiles), "
                     "TripLegs.Taxable, TripLegs.PermitNumber, TripLegs.Loaded",
                     where,
                     "Trips.Trailer, " + jurisdiction + ", TripLegs.Taxable, TripLegs.PermitNumber, TripLegs.Loaded",
                     jurisdiction + ", Trips.Trailer");
}

std::string DV_Report::TruckGallonsSelect() const {
    // The fuel of every stop of the unit's trips that start in the window, per unit and jurisdiction, restricted
    // by fleet only.
    std::string from = "Units d JOIN Trips b ON b.UnitID=d.ID";
    std::string where = DateTerm("StartDate", "b");
    if (Restricted("RestrictByFleets")) {
        from += " JOIN Fleets ON Fleets.FleetName=b.FleetID JOIN SelectedFleets ON SelectedFleets.FleetID=Fleets.FleetName";
        DB_Query::AddCondition(where, "SelectionCode", code, "SelectedFleets", nullptr, "=", "and");
    }
    from += " JOIN TripStops c ON c.TripNumber=b.Number";
    // Fuel bought under the old codes of Quebec and Newfoundland counts under the current ones.
    const std::string jurisdiction = CurrentJurisdiction("c.Jurisdiction");
    std::string sums = "SELECT b.UnitID AS UnitID, " + jurisdiction + " AS Jurisdiction, SUM(c.Gallons) AS Gallons, "
                       "SUM(CASE WHEN c.Taxable = 'Y' THEN c.Gallons END) AS TaxableGallons FROM " + from;
    if (!where.empty()) sums += " WHERE " + where;
    return sums + " GROUP BY b.UnitID, " + jurisdiction;
}

bool DV_Report::FillTruckGallons() {
    if (!PrepareReportWorkTables()) return false;
    // Summed once in the database and set on the rows of the same unit and jurisdiction (a row without stops
    // keeps no gallons).
    DB_Query query;
    query.SetStatement("UPDATE TempTripFuelDist SET Gallons=g.Gallons, TaxableGallons=g.TaxableGallons FROM (" +
                       TruckGallonsSelect() + ") g WHERE TempTripFuelDist.UnitID=g.UnitID AND "
                       "TempTripFuelDist.Jurisdiction=g.Jurisdiction");
    return query.RunStatement();
}
