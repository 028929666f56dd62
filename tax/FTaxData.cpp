#include "tax/FTaxData.h"

#include "foundation/db/DBTrace.h"
#include "foundation/db/DB_General.h"
#include "foundation/util/JurisdictionCodes.h"
#include "platform/sql/Engine.h"
#include "tax/TaxWorkTables.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

// Legs and purchases reach their unit and its fuel type through the trip.
constexpr const char* kUnitJoins =
    " JOIN Trips ON %T.TripNumber=Trips.Number JOIN Units ON Trips.UnitID=Units.ID"
    " JOIN FuelTypes ON Units.FuelType=FuelTypes.Name";

// The jurisdiction of a leg or purchase, the old codes of Quebec ("PQ") and Newfoundland ("NF") counted under
// their codes of today, so that every row of a jurisdiction is built from all of its legs and fuel.
std::string CurrentCode(const char* table) {
    return CurrentJurisdictionCodeSql(std::string(table) + ".Jurisdiction");
}

std::string UnitJoins(const char* table) {
    std::string joins = kUnitJoins;
    joins.replace(joins.find("%T"), 2, table);
    return joins;
}

}  // namespace

FTaxData::FTaxData(const std::string& jurisdiction, std::string_view periodStart, std::string_view periodEnd,
                   const std::string& fleetRestriction, const std::string& unitRestriction, bool checkRates,
                   DB_General& db)
    : TaxDataBase(jurisdiction, periodStart, periodEnd, "TaxRates", fleetRestriction, unitRestriction, checkRates,
                  db) {
    if (!PrepareTaxWorkTables(Database()) || !FillDistanceAndFuel()) {
        throw xmsg(FailureText("Unable to select data"));
    }
    if (!FillRates()) throw xmsg(FailureText("Unable to select rates"));
}

std::string FTaxData::Joins() const {
    std::string joins;
    if (!fleetRestriction_.empty()) joins += " JOIN SelectedFleets ON SelectedFleets.FleetID=Trips.FleetID";
    if (!unitRestriction_.empty()) joins += " JOIN SelectedUnits ON SelectedUnits.UnitID=Trips.UnitID";
    return joins;
}

std::string FTaxData::Restrictions() const {
    std::string where;
    if (!fleetRestriction_.empty()) where += " AND SelectedFleets.SelectionCode=" + DBQuote(kTaxReturnSelection);
    if (!unitRestriction_.empty()) where += " AND SelectedUnits.SelectionCode=" + DBQuote(kTaxReturnSelection);
    return where;
}

// Distance and fuel read one state of the database: a trip saved meanwhile counts with its miles and its fuel,
// or not at all.
bool FTaxData::FillDistanceAndFuel() {
    platform::sql::Connection* connection = Database().Connection();
    if (connection && connection->Engine() == platform::sql::EngineKind::PostgreSQL)
        return CopyDistanceAndFuel(*connection);
    for (const std::string& statement : Database().Dialect().OneSnapshot({DistanceInsert(), FuelInsert()})) {
        if (!Run(statement)) return false;
    }
    return true;
}

// The server runs a statement that writes on one process only, but a select over all its workers: the sums of
// both tables are read in one select (one snapshot) and their few rows written into the work tables.
bool FTaxData::CopyDistanceAndFuel(platform::sql::Connection& connection) {
    const std::string select =
        "SELECT 1, d.c1, d.c2, d.c3, NULL, NULL, d.c4, d.c5 FROM (" + DistanceSelect() + ") AS d(c1, c2, c3, c4, c5)"
        " UNION ALL SELECT 2, f.c1, f.c2, f.c3, f.c4, f.c5, f.c6, NULL FROM (" + FuelSelect() +
        ") AS f(c1, c2, c3, c4, c5, c6)";
    struct Row {
        std::optional<std::string> text[5];  // state, fuel type, taxable, tax paid, bulk
        std::optional<double> number[2];     // toll and non-toll distance, or gallons
    };
    std::vector<Row> distance, fuel;
    {
        std::unique_ptr<platform::sql::Statement> statement;
        if (!DBCheck(0, connection.Prepare(select, statement)) || !DBCheck(0, statement->Open(false))) return false;
        platform::sql::Result fetched;
        while ((fetched = statement->Fetch()).code == 0) {
            Row row;
            for (int i = 0; i < 5; ++i)
                if (!statement->IsNull(i + 1)) row.text[i] = std::string(statement->GetText(i + 1));
            for (int i = 0; i < 2; ++i)
                if (!statement->IsNull(i + 6)) row.number[i] = statement->GetDouble(i + 6);
            (statement->GetInt(0) == 1 ? distance : fuel).push_back(std::move(row));
        }
        statement->Close();
        if (fetched.IsError()) return DBCheck(0, fetched);
    }
    // Each row's values bound to the markers of a many-row insert, a few hundred rows a statement.
    auto write = [&](const std::vector<Row>& rows, const char* insert, int texts, int numbers) {
        constexpr size_t kRowsEach = 500;
        for (size_t first = 0; first < rows.size(); first += kRowsEach) {
            const size_t count = std::min(kRowsEach, rows.size() - first);
            std::string sql = insert;
            std::string marks = "(";
            for (int i = 0; i < texts + numbers; ++i) marks += i ? ",?" : "?";
            marks += ")";
            for (size_t r = 0; r < count; ++r) sql += (r ? "," : " VALUES ") + marks;
            std::unique_ptr<platform::sql::Statement> statement;
            if (!DBCheck(0, connection.Prepare(sql, statement))) return false;
            int marker = 0;
            for (size_t r = first; r < first + count; ++r) {
                for (int i = 0; i < texts; ++i, ++marker) {
                    if (rows[r].text[i]) statement->BindText(marker, *rows[r].text[i]);
                    else statement->BindNull(marker);
                }
                for (int i = 0; i < numbers; ++i, ++marker) {
                    if (rows[r].number[i]) statement->BindDouble(marker, *rows[r].number[i]);
                    else statement->BindNull(marker);
                }
            }
            if (!DBCheck(0, statement->Execute())) return false;
        }
        return true;
    };
    return write(distance, "INSERT INTO TmpDist (State, FuelType, Taxable, TollDist, NonTollDist)", 3, 2) &&
           write(fuel, "INSERT INTO TmpFuel (State, FuelType, Taxable, TaxPaid, Bulk, Gallons)", 5, 1);
}

std::string FTaxData::DistanceInsert() const {
    return "INSERT INTO TmpDist (State, FuelType, Taxable, TollDist, NonTollDist) " + DistanceSelect();
}

std::string FTaxData::DistanceSelect() const {
    const auto& dialect = Database().Dialect();
    return std::string("SELECT ") + CurrentCode("TripLegs") + ", FuelTypes.Abbreviation, TripLegs.Taxable, " +
               dialect.RoundWhole("SUM(TripLegs.TollMiles)") + ", " + dialect.RoundWhole("SUM(TripLegs.NonTollMiles)") +
               " FROM TripLegs" + UnitJoins("TripLegs") + Joins() + " WHERE " + InPeriod("TripLegs", "EnterDate") +
               " AND " + kQualifiedVehicle + Restrictions() +
               " GROUP BY " + CurrentCode("TripLegs") + ", TripLegs.Taxable, FuelTypes.Abbreviation";
}

std::string FTaxData::FuelInsert() const {
    return "INSERT INTO TmpFuel (State, FuelType, Taxable, TaxPaid, Bulk, Gallons) " + FuelSelect();
}

std::string FTaxData::FuelSelect() const {
    // Gallons are summed held to six places, as the engine's order of addition must not move a half gallon.
    return std::string("SELECT ") + CurrentCode("TripStops") + ", FuelTypes.Abbreviation, TripStops.Taxable, TripStops.TaxPaid,"
               " TripStops.Bulk, " + Database().Dialect().HeldToSixPlaces("SUM(TripStops.Gallons)") + " FROM TripStops" +
               UnitJoins("TripStops") + Joins() + " WHERE " + InPeriod("TripStops", "StopDate") + " AND " +
               kQualifiedVehicle + Restrictions() +
               " GROUP BY " + CurrentCode("TripStops") +
               ", FuelTypes.Abbreviation, TripStops.Taxable, TripStops.TaxPaid,"
               " TripStops.Bulk";
}

bool FTaxData::FillRates() {
    if (!Run("INSERT INTO TaxData (State, TaxMember, FuelType, TaxRate, Surcharge)"
             " SELECT TaxRates.Jurisdiction, Jurisdictions.TaxMember, TaxRates.FuelAbbrev, TaxRates.TaxRate,"
             " TaxRates.Surcharge FROM TaxRates JOIN Jurisdictions ON TaxRates.Jurisdiction=Jurisdictions.Abbreviation"
             " WHERE TaxRates.Year=" + std::to_string(RateYear()) + " AND TaxRates.Quarter=" +
             std::to_string(RateQuarter()) + " AND TaxRates.Jurisdiction<>'OA'")) {
        return false;
    }
    // Every sum matches the row's jurisdiction and fuel type; no matching row leaves NULL. The work tables are
    // summed once per jurisdiction and fuel type, not once per rate row; gallons held to six places.
    const auto& dialect = Database().Dialect();
    return Run("UPDATE TaxData SET TollDist=d.Toll, NonTollDist=d.NonToll, TaxableDist=d.Taxable FROM"
               " (SELECT State, FuelType, SUM(TollDist) AS Toll, SUM(NonTollDist) AS NonToll,"
               " SUM(CASE WHEN Taxable='Y' THEN TollDist+NonTollDist END) AS Taxable"
               " FROM TmpDist GROUP BY State, FuelType) AS d"
               " WHERE d.State=TaxData.State AND d.FuelType=TaxData.FuelType") &&
           Run("UPDATE TaxData SET BulkFuel=f.Bulk, DirectFuel=f.Direct FROM"
               " (SELECT State, FuelType, " + dialect.HeldToSixPlaces("SUM(CASE WHEN Bulk='Y' AND TaxPaid='Y' THEN Gallons END)") +
               " AS Bulk, " + dialect.HeldToSixPlaces("SUM(CASE WHEN Bulk='N' AND TaxPaid='Y' THEN Gallons END)") +
               " AS Direct FROM TmpFuel GROUP BY State, FuelType) AS f"
               " WHERE f.State=TaxData.State AND f.FuelType=TaxData.FuelType");
}
