#include "tax/UnitRows.h"

#include "foundation/db/DBTrace.h"
#include "foundation/db/DB_General.h"
#include "platform/sql/Engine.h"
#include "tax/RowNumberRuns.h"
#include "tax/TripUnits.h"

#include <algorithm>
#include <cstddef>
#include <functional>
#include <memory>
#include <string_view>
#include <unordered_map>

namespace tripreads {

namespace {

std::optional<std::string> TextOf(const platform::sql::Statement& statement, int column) {
    std::string_view value;
    if (!statement.TryText(column, value)) return std::nullopt;
    return std::string(value);
}

std::optional<double> NumberOf(const platform::sql::Statement& statement, int column) {
    double value = 0;
    if (!statement.TryDouble(column, value)) return std::nullopt;
    return value;
}

bool Is(const platform::sql::Statement& statement, int column, std::string_view text) {
    std::string_view value;
    return statement.TryText(column, value) && value == text;
}

// A leg or purchase as read, until its trip is known.
struct Read {
    std::uint32_t trip = 0;
    std::int64_t sequence = 0;
    UnitRow row;
};

// Every unit with its classing columns and its fuel type's abbreviation (FuelTypes' names are unique).
bool ReadUnits(std::map<std::string, ClassedUnit>& units) {
    platform::sql::Connection* connection = gDatabase.Connection();
    std::unique_ptr<platform::sql::Statement> statement;
    if (!DBCheck(0, connection->Prepare("SELECT Units.ID, Units.GWeight, Units.CGWeight, Units.UWeight, "
                                        "Units.AxleCount, Units.UnitType, FuelTypes.Abbreviation FROM Units "
                                        "LEFT JOIN FuelTypes ON FuelTypes.Name=Units.FuelType",
                                        statement)) ||
        !DBCheck(0, statement->Open(false))) {
        return false;
    }
    platform::sql::Result fetched;
    while ((fetched = statement->Fetch()).code == 0) {
        std::string_view id;
        if (!statement->TryText(0, id)) continue;
        units[std::string(id)] = {NumberOf(*statement, 1), NumberOf(*statement, 2), NumberOf(*statement, 3),
                                  NumberOf(*statement, 4), TextOf(*statement, 5), TextOf(*statement, 6)};
    }
    statement->Close();
    return !fetched.IsError() || DBCheck(0, fetched);
}

// The rows of `table` that meet `term` (and `filter`), each with its trip's index and its sequence; `columns`
// follow the trip number and the sequence.
bool ReadRows(const char* table, const std::string& term, const std::string& sequence, const std::string& columns,
              const std::string& filter, TripUnits& trips,
              const std::function<void(const platform::sql::Statement&, Read&)>& fill, std::vector<Read>& rows) {
    return ReadRowsWhere(table, term, std::string(table) + ".TripNumber, " + sequence + ", " + columns, filter,
                     [&](const platform::sql::Statement& s) {
                         std::string_view trip;
                         if (!s.TryText(1, trip)) return;  // no trip: joins none
                         Read read;
                         read.trip = static_cast<std::uint32_t>(trips.Add(trip));
                         s.TryInt(2, read.sequence);
                         fill(s, read);
                         rows.push_back(read);
                     });
}

}  // namespace

bool ReadUnitRows(const std::string& jurisdiction, const std::string& legsTerm, const std::string& stopsTerm,
                  const std::vector<std::string>& fleets, UnitRows& out) {
    if (!ReadUnits(out.units)) return false;
    // A leg's load flag: one of a few texts, each kept once.
    const auto load = [&out](const platform::sql::Statement& s, int column) -> const std::optional<std::string>* {
        std::string_view text;
        const bool isText = s.TryText(column, text);
        for (const std::optional<std::string>& kept : out.loads) {
            if (kept.has_value() == isText && (!isText || *kept == text)) return &kept;
        }
        out.loads.push_back(isText ? std::optional<std::string>(text) : std::nullopt);
        return &out.loads.back();
    };
    TripUnits trips({"Trips.EndDate", "Trips.Trailer", "Trips.FleetID"});
    std::vector<Read> legs, purchases;
    if (!ReadRows("TripLegs", legsTerm, "TripLegs.LegSequence",
                  "TripLegs.Jurisdiction, TripLegs.Taxable, TripLegs.Loaded, TripLegs.PermitNumber, "
                  "TripLegs.TollMiles, TripLegs.NonTollMiles",
                  "", trips,
                  [&](const platform::sql::Statement& s, Read& read) {
                      read.row.there = Is(s, 3, jurisdiction);
                      read.row.taxable = Is(s, 4, "Y");
                      read.row.loaded = load(s, 5);
                      read.row.noPermit = Is(s, 6, "");
                      s.TryDouble(7, read.row.toll);
                      s.TryDouble(8, read.row.nonToll);
                  },
                  legs)) {
        return false;
    }
    if (!stopsTerm.empty() &&
        !ReadRows("TripStops", stopsTerm, "TripStops.StopSequence", "TripStops.Gallons", "TripStops.Taxable='Y'",
                  trips,
                  [](const platform::sql::Statement& s, Read& read) {
                      read.row.taxable = true;
                      s.TryDouble(3, read.row.toll);
                  },
                  purchases)) {
        return false;
    }
    if (!trips.Read()) return false;

    // The units in the order of their IDs, and each trip's unit among them, where the trip joins one of the units
    // that drove there (and is of the fleets named); none otherwise.
    constexpr std::size_t kEnd = 0, kTrailer = 1, kFleet = 2;
    constexpr std::size_t kNone = static_cast<std::size_t>(-1);
    std::vector<std::pair<const std::string, ClassedUnit>*> units;
    std::unordered_map<std::string_view, std::size_t> unitIndex;
    for (auto& unit : out.units) {
        unitIndex.emplace(unit.first, units.size());
        units.push_back(&unit);
    }
    std::vector<std::size_t> unitOf(trips.Count(), kNone);
    for (std::size_t trip = 0; trip < trips.Count(); ++trip) {
        const auto& unit = trips.UnitOf(trip);
        const auto at = unit ? unitIndex.find(*unit) : unitIndex.end();
        if (at != unitIndex.end()) unitOf[trip] = at->second;
    }
    std::vector<bool> drove(units.size());
    for (const Read& leg : legs) {
        if (leg.row.there && unitOf[leg.trip] != kNone) drove[unitOf[leg.trip]] = true;
    }
    for (std::size_t trip = 0; trip < trips.Count(); ++trip) {
        const auto& fleet = trips.ColumnOf(trip, kFleet);
        const bool ofFleets =
            fleets.empty() || (fleet && std::find(fleets.begin(), fleets.end(), *fleet) != fleets.end());
        if (unitOf[trip] != kNone && (!ofFleets || !drove[unitOf[trip]])) unitOf[trip] = kNone;
    }

    // The order of the statements: units by ID, each unit's trips by end and row number, each trip's rows by
    // sequence. A unit's trips and a trip's rows are few, so each is sorted on its own.
    std::vector<std::vector<std::uint32_t>> tripsOf(units.size());
    out.trailers.reserve(trips.Count());
    for (std::size_t trip = 0; trip < trips.Count(); ++trip) {
        out.trailers.push_back(trips.ColumnOf(trip, kTrailer));
        if (unitOf[trip] != kNone) tripsOf[unitOf[trip]].push_back(static_cast<std::uint32_t>(trip));
    }
    for (std::vector<std::uint32_t>& ofUnit : tripsOf) {
        // The trips' index by unit and end holds a unit's trips by end (none first, then the texts' bytes) and
        // row number.
        std::sort(ofUnit.begin(), ofUnit.end(), [&](std::uint32_t a, std::uint32_t b) {
            const auto& endA = trips.ColumnOf(a, kEnd);
            const auto& endB = trips.ColumnOf(b, kEnd);
            if (endA != endB) return endA < endB;
            return trips.RowOf(a) < trips.RowOf(b);
        });
    }
    const auto place = [&](std::vector<Read>& rows, std::vector<UnitRow>& ordered) {
        // The rows of each trip together (by a count of each trip's rows), then each trip's by sequence.
        std::vector<std::size_t> first(trips.Count() + 1, 0);
        for (const Read& read : rows) ++first[read.trip + 1];
        for (std::size_t trip = 0; trip < trips.Count(); ++trip) first[trip + 1] += first[trip];
        std::vector<const Read*> ofTrip(rows.size());
        std::vector<std::size_t> next(first.begin(), first.end() - 1);
        for (const Read& read : rows) ofTrip[next[read.trip]++] = &read;
        ordered.reserve(rows.size());
        for (std::size_t u = 0; u < units.size(); ++u) {
            for (const std::uint32_t trip : tripsOf[u]) {
                const auto begin = ofTrip.begin() + static_cast<std::ptrdiff_t>(first[trip]);
                const auto end = ofTrip.begin() + static_cast<std::ptrdiff_t>(first[trip + 1]);
                std::sort(begin, end, [](const Read* a, const Read* b) { return a->sequence < b->sequence; });
                for (auto at = begin; at != end; ++at) {
                    UnitRow row = (*at)->row;
                    row.unit = &units[u]->first;
                    row.classed = &units[u]->second;
                    row.trailer = &out.trailers[trip];
                    ordered.push_back(row);
                }
            }
        }
    };
    place(legs, out.legs);
    place(purchases, out.purchases);
    return true;
}

} // namespace tripreads
