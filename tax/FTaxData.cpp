#include "tax/FTaxData.h"

#include "foundation/db/DBTrace.h"
#include "foundation/db/DB_General.h"
#include "foundation/util/JurisdictionCodes.h"
#include "platform/sql/Engine.h"
#include "tax/RowNumberRuns.h"
#include "tax/TaxWorkTables.h"
#include "tax/TripUnits.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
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
    // On a file the legs and purchases are joined to their units here; a fleet or unit selection, or a connection
    // other than gDatabase (whose statements the reads use), keeps the statements.
    if (connection && &Database() == &gDatabase && fleetRestriction_.empty() && unitRestriction_.empty())
        return JoinDistanceAndFuel(*connection);
    for (const std::string& statement : Database().Dialect().OneSnapshot({DistanceInsert(), FuelInsert()})) {
        if (!Run(statement)) return false;
    }
    return true;
}

namespace {

// A row of the distance or fuel work table: the distance's state, fuel type and taxable flag with its toll and
// non-toll distance, or the fuel's state, fuel type, taxable, tax-paid and bulk flags with its gallons.
struct WorkRow {
    std::optional<std::string> text[5];
    std::optional<double> number[2];
};

std::optional<std::string> TextOf(const platform::sql::Statement& statement, int column) {
    std::string_view value;
    if (!statement.TryText(column, value)) return std::nullopt;
    return std::string(value);
}

// Each row's values bound to the markers of a many-row insert, a few hundred rows a statement; each number's
// marker inside `numberMarker` (the engine's own rounding of a sum, or the plain marker).
bool WriteRows(platform::sql::Connection& connection, const std::vector<WorkRow>& rows, const char* insert, int texts,
               int numbers, std::string_view numberMarker = "?") {
    constexpr size_t kRowsEach = 500;
    for (size_t first = 0; first < rows.size(); first += kRowsEach) {
        const size_t count = std::min(kRowsEach, rows.size() - first);
        std::string sql = insert;
        std::string marks = "(";
        for (int i = 0; i < texts + numbers; ++i) {
            marks += i ? "," : "";
            marks += i < texts ? std::string_view("?") : numberMarker;
        }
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
}

// A sum as the engine's SUM gives it: none (NULL) until a value is added.
void AddTo(std::optional<double>& sum, const platform::sql::Statement& statement, int column) {
    double value = 0;
    if (statement.TryDouble(column, value)) sum = sum.value_or(0) + value;
}

}  // namespace

// The server runs a statement that writes on one process only, but a select over all its workers: the sums of
// both tables are read in one select (one snapshot) and their few rows written into the work tables.
bool FTaxData::CopyDistanceAndFuel(platform::sql::Connection& connection) {
    const std::string select =
        "SELECT 1, d.c1, d.c2, d.c3, NULL, NULL, d.c4, d.c5 FROM (" + DistanceSelect() + ") AS d(c1, c2, c3, c4, c5)"
        " UNION ALL SELECT 2, f.c1, f.c2, f.c3, f.c4, f.c5, f.c6, NULL FROM (" + FuelSelect() +
        ") AS f(c1, c2, c3, c4, c5, c6)";
    std::vector<WorkRow> distance, fuel;
    {
        std::unique_ptr<platform::sql::Statement> statement;
        if (!DBCheck(0, connection.Prepare(select, statement)) || !DBCheck(0, statement->Open(false))) return false;
        platform::sql::Result fetched;
        while ((fetched = statement->Fetch()).code == 0) {
            WorkRow row;
            for (int i = 0; i < 5; ++i) row.text[i] = TextOf(*statement, i + 1);
            for (int i = 0; i < 2; ++i)
                if (!statement->IsNull(i + 6)) row.number[i] = statement->GetDouble(i + 6);
            (statement->GetInt(0) == 1 ? distance : fuel).push_back(std::move(row));
        }
        statement->Close();
        if (fetched.IsError()) return DBCheck(0, fetched);
    }
    return WriteRows(connection, distance, "INSERT INTO TmpDist (State, FuelType, Taxable, TollDist, NonTollDist)", 3,
                     2) &&
           WriteRows(connection, fuel, "INSERT INTO TmpFuel (State, FuelType, Taxable, TaxPaid, Bulk, Gallons)", 5, 1);
}

// The same sums on a file, where the engine joins by nested loops: joining each leg and purchase to its trip and
// unit stepped into the trips' key, the trips and the units from their roots once a row. Here the period's legs
// and purchases are read by their row numbers from the date indexes, run after run of each table's stored order,
// their trips' units once a trip (`TripUnits.h`) and the qualified units with their fuel types once, and the
// groups summed here; the engine rounds the sums as the statements do. The write lock is taken first, so that no
// other writer commits between the reads.
bool FTaxData::JoinDistanceAndFuel(platform::sql::Connection& connection) {
    if (!Run("DELETE FROM TmpDist WHERE 1 = 0")) return false;
    // The groups' texts are few (codes, flags and fuel types): each is kept once, and rows hold their indexes.
    std::map<std::optional<std::string>, std::uint32_t> textIndex;
    std::vector<std::optional<std::string>> texts;
    const auto indexOf = [&](const platform::sql::Statement& s, int column) {
        const auto [at, added] = textIndex.try_emplace(TextOf(s, column), static_cast<std::uint32_t>(texts.size()));
        if (added) texts.push_back(at->first);
        return at->second;
    };
    std::unordered_map<std::string, std::uint32_t> fuelTypeOf;  // qualified unit: its fuel type's text
    {
        std::unique_ptr<platform::sql::Statement> statement;
        const std::string units = std::string("SELECT Units.ID, FuelTypes.Abbreviation FROM Units JOIN FuelTypes ON "
                                              "Units.FuelType=FuelTypes.Name WHERE ") + kQualifiedVehicle;
        if (!DBCheck(0, connection.Prepare(units, statement)) || !DBCheck(0, statement->Open(false))) return false;
        platform::sql::Result fetched;
        while ((fetched = statement->Fetch()).code == 0) {
            if (auto unit = TextOf(*statement, 0)) fuelTypeOf.emplace(std::move(*unit), indexOf(*statement, 1));
        }
        statement->Close();
        if (fetched.IsError()) return DBCheck(0, fetched);
    }
    // Each leg or purchase: its trip's index and its group's texts and values, kept until the trips' units are read.
    struct Read {
        std::uint32_t trip = 0;
        std::uint32_t text[4] = {};
        std::optional<double> number[2];
    };
    tripreads::TripUnits trips;
    const auto read = [&](const char* table, const char* dateColumn, const std::string& columns, int textColumns,
                          int numbers, std::vector<Read>& rows) {
        return tripreads::ReadRowsWhere(
            table, InPeriod(table, dateColumn), std::string(table) + ".TripNumber, " + columns, "",
            [&](const platform::sql::Statement& s) {
                std::string_view trip;
                if (!s.TryText(1, trip)) return;  // no trip: joins none
                Read row;
                row.trip = static_cast<std::uint32_t>(trips.Add(trip));
                for (int i = 0; i < textColumns; ++i) row.text[i] = indexOf(s, i + 2);
                for (int i = 0; i < numbers; ++i) AddTo(row.number[i], s, textColumns + i + 2);
                rows.push_back(row);
            });
    };
    std::vector<Read> legs, purchases;
    if (!read("TripLegs", "EnterDate", "TripLegs.Jurisdiction, TripLegs.Taxable, TripLegs.TollMiles, "
              "TripLegs.NonTollMiles", 2, 2, legs) ||
        !read("TripStops", "StopDate", "TripStops.Jurisdiction, TripStops.Taxable, TripStops.TaxPaid, "
              "TripStops.Bulk, TripStops.Gallons", 4, 1, purchases) ||
        !trips.Read()) {
        return false;
    }
    // The groups of the statements: the jurisdiction under today's code, the fuel type, then the flags; summed by
    // the texts as stored first, then the old codes' groups added to today's.
    const auto group = [&](const std::vector<Read>& rows, int textColumns, int numbers) {
        std::map<std::array<std::uint32_t, 5>, WorkRow> stored;
        for (const Read& row : rows) {
            const auto& unit = trips.UnitOf(row.trip);
            if (!unit) continue;
            const auto fuelType = fuelTypeOf.find(*unit);
            if (fuelType == fuelTypeOf.end()) continue;
            std::array<std::uint32_t, 5> key{row.text[0], fuelType->second};
            for (int i = 1; i < textColumns; ++i) key[i + 1] = row.text[i];
            WorkRow& sums = stored[key];
            for (int i = 0; i < numbers; ++i) {
                if (row.number[i]) sums.number[i] = sums.number[i].value_or(0) + *row.number[i];
            }
        }
        std::map<std::vector<std::optional<std::string>>, WorkRow> groups;
        for (const auto& [key, sums] : stored) {
            const auto& jurisdiction = texts[key[0]];
            std::vector<std::optional<std::string>> named{
                jurisdiction ? std::optional<std::string>(CurrentJurisdictionCode(*jurisdiction)) : std::nullopt};
            for (int i = 1; i <= textColumns; ++i) named.push_back(texts[key[i]]);
            WorkRow& group = groups[named];
            for (int i = 0; i < numbers; ++i) {
                if (sums.number[i]) group.number[i] = group.number[i].value_or(0) + *sums.number[i];
            }
        }
        std::vector<WorkRow> out;
        for (auto& [named, sums] : groups) {
            for (std::size_t i = 0; i < named.size(); ++i) sums.text[i] = named[i];
            out.push_back(std::move(sums));
        }
        return out;
    };
    const auto& dialect = Database().Dialect();
    return WriteRows(connection, group(legs, 2, 2),
                     "INSERT INTO TmpDist (State, FuelType, Taxable, TollDist, NonTollDist)", 3, 2,
                     dialect.RoundWhole("?")) &&
           WriteRows(connection, group(purchases, 4, 1),
                     "INSERT INTO TmpFuel (State, FuelType, Taxable, TaxPaid, Bulk, Gallons)", 5, 1,
                     dialect.HeldToSixPlaces("?"));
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
