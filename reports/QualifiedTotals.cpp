// TXD's sums joined here on a file database. The engine joins by nested loops: joining each leg and purchase to
// its trip and unit stepped into the trips' key, the trips and the units from their roots once a row, a level
// deeper the larger the file. Here the period's legs and purchases are read by their row numbers from the date
// indexes, run after run of each table's stored order (`tax/RowNumberRuns.h`), their trips' units once a trip
// (`tax/TripUnits.h`) and the qualified units once, and the groups summed as the engine's sum adds.
#include "reports/QualifiedTotals.h"

#include "foundation/db/DBTrace.h"
#include "foundation/db/DB_General.h"
#include "platform/sql/Engine.h"
#include "tax/ReadTransaction.h"
#include "tax/RowNumberRuns.h"
#include "tax/TripUnits.h"

#include <cstdint>
#include <map>
#include <memory>
#include <tuple>
#include <unordered_map>
#include <utility>

namespace reports {
namespace {

// Units above 26,000 lb gross or combined gross weight, or with more than two axles (TXD's own term).
constexpr const char* kQualifiedUnits = "(Units.GWeight > 26000 OR Units.CGWeight > 26000 OR Units.AxleCount > 2)";

std::optional<std::string> TextOf(const platform::sql::Statement& statement, int column) {
    std::string_view value;
    if (!statement.TryText(column, value)) return std::nullopt;
    return std::string(value);
}

// A sum as the engine's SUM gives it: none (NULL) until a value is added.
void AddTo(std::optional<double>& sum, const platform::sql::Statement& statement, int column) {
    double value = 0;
    if (statement.TryDouble(column, value)) sum = sum.value_or(0) + value;
}

// The trip number and the columns of each row of `table` whose number the date index gives for `term`.
bool ReadRows(const char* table, const std::string& term, const std::string& columns,
              const std::function<void(const platform::sql::Statement&)>& row) {
    return tripreads::ReadRowsWhere(table, term, std::string(table) + ".TripNumber, " + columns, "", row);
}

} // namespace

bool ReadQualifiedTotals(const std::string& legsTerm, const std::string& stopsTerm,
                         std::vector<JurisdictionDistance>& distances, std::vector<JurisdictionFuel>& fuel) {
    platform::sql::Connection* connection = gDatabase.Connection();
    if (connection == nullptr) return false;
    tripreads::ReadTransaction snapshot;
    if (!snapshot.Begin(*connection)) return false;

    std::unordered_map<std::string, std::optional<std::string>> fuelTypeOf;  // qualified unit: its fuel type
    {
        std::unique_ptr<platform::sql::Statement> statement;
        const std::string units = std::string("SELECT Units.ID, Units.FuelType FROM Units WHERE ") + kQualifiedUnits;
        if (!DBCheck(0, connection->Prepare(units, statement)) || !DBCheck(0, statement->Open(false))) return false;
        platform::sql::Result fetched;
        while ((fetched = statement->Fetch()).code == 0) {
            if (auto unit = TextOf(*statement, 0)) fuelTypeOf.emplace(std::move(*unit), TextOf(*statement, 1));
        }
        statement->Close();
        if (fetched.IsError()) return DBCheck(0, fetched);
    }

    // Each leg and purchase with its trip's index, kept until the trips' units are read. Their texts are few
    // (codes and volume units): each is kept once, and rows hold their indexes.
    tripreads::TripUnits trips;
    std::map<std::optional<std::string>, std::uint32_t> textIndex;
    std::vector<const std::optional<std::string>*> texts;
    const auto indexOf = [&](const platform::sql::Statement& s, int column) {
        const auto [at, added] = textIndex.try_emplace(TextOf(s, column), static_cast<std::uint32_t>(texts.size()));
        if (added) texts.push_back(&at->first);
        return at->second;
    };
    struct Row {
        std::uint32_t trip = 0;
        std::uint32_t code = 0, units = 0;
        std::optional<double> number[2];
    };
    std::vector<Row> legs, purchases;
    const auto keep = [&](std::vector<Row>& rows, bool isLeg) {
        return [&rows, &trips, &indexOf, isLeg](const platform::sql::Statement& s) {
            std::string_view trip;
            if (!s.TryText(1, trip)) return;  // no trip: joins none
            Row row;
            row.trip = static_cast<std::uint32_t>(trips.Add(trip));
            row.code = indexOf(s, 2);
            if (isLeg) {
                AddTo(row.number[0], s, 3);
                AddTo(row.number[1], s, 4);
            } else {
                row.units = indexOf(s, 3);
                AddTo(row.number[0], s, 4);
            }
            rows.push_back(row);
        };
    };
    if (!ReadRows("TripLegs", legsTerm, "TripLegs.Jurisdiction, TripLegs.TollMiles, TripLegs.NonTollMiles",
                  keep(legs, true)) ||
        !ReadRows("TripStops", stopsTerm, "TripStops.Jurisdiction, TripStops.VolumeUnits, TripStops.Gallons",
                  keep(purchases, false)) ||
        !trips.Read()) {
        return false;
    }

    // The groups in the select's order: codes (and fuel types and units) in byte order, none first.
    const auto fuelTypeOfTrip = [&](std::uint32_t trip) -> const std::optional<std::string>* {
        const auto& unit = trips.UnitOf(trip);
        if (!unit) return nullptr;
        const auto at = fuelTypeOf.find(*unit);
        return at == fuelTypeOf.end() ? nullptr : &at->second;
    };
    std::map<std::optional<std::string>, JurisdictionDistance> byCode;
    for (const Row& row : legs) {
        if (fuelTypeOfTrip(row.trip) == nullptr) continue;
        JurisdictionDistance& sums = byCode[*texts[row.code]];
        if (row.number[0]) sums.toll = sums.toll.value_or(0) + *row.number[0];
        if (row.number[1]) sums.nonToll = sums.nonToll.value_or(0) + *row.number[1];
    }
    for (auto& [code, sums] : byCode) {
        sums.code = code;
        distances.push_back(std::move(sums));
    }
    using FuelKey = std::tuple<std::optional<std::string>, std::optional<std::string>, std::optional<std::string>>;
    std::map<FuelKey, std::optional<double>> byFuel;
    for (const Row& row : purchases) {
        const std::optional<std::string>* fuelType = fuelTypeOfTrip(row.trip);
        if (fuelType == nullptr) continue;
        std::optional<double>& sum = byFuel[FuelKey{*texts[row.code], *fuelType, *texts[row.units]}];
        if (row.number[0]) sum = sum.value_or(0) + *row.number[0];
    }
    for (auto& [key, gallons] : byFuel) {
        fuel.push_back({std::get<0>(key), std::get<1>(key), std::get<2>(key), gallons});
    }
    return true;
}

} // namespace reports
