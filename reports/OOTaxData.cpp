#include "reports/OOTaxData.h"

#include "reports/ReportWorkTables.h"

#include "foundation/db/DBTrace.h"
#include "foundation/db/DB_General.h"
#include "foundation/db/DB_Record.h"
#include "platform/sql/Engine.h"

#include <algorithm>
#include <cstdint>
#include <string_view>

namespace {

// The place of a row whose jurisdiction's code is too long to be packed into a number.
constexpr std::uint64_t kLongState = ~std::uint64_t(0);

// A sum that stays absent until a value is added, as SQL's SUM over no value stays NULL.
void Add(std::optional<double>& sum, double value) { sum = sum.value_or(0) + value; }

// Inserts `rowCount` rows into the table's columns, a batch of them per statement; `fill` binds the values of one
// row (its index) from the statement's position `at`.
template <typename Fill>
bool InsertBatched(DB_General& db, const char* table, const char* columns, int columnCount, std::size_t rowCount,
                   Fill fill) {
    // A few hundred rows per statement, their values bound: one round trip to a server for each batch, not for
    // each row.
    constexpr std::size_t kBatch = 250;
    platform::sql::Connection& connection = *db.Connection();
    std::unique_ptr<platform::sql::Statement> statement;
    std::string marks = "(";
    for (int c = 0; c < columnCount; ++c) marks += c == 0 ? "?" : ",?";
    marks += ")";
    std::size_t prepared = 0;  // the rows of the prepared statement
    for (std::size_t first = 0; first < rowCount; first += kBatch) {
        const std::size_t count = std::min(kBatch, rowCount - first);
        if (count != prepared) {
            std::string sql = std::string("INSERT INTO ") + table + " (" + columns + ") VALUES ";
            for (std::size_t i = 0; i < count; ++i) sql += (i == 0 ? "" : ",") + marks;
            sql = db.Dialect().Markers(sql);
            DBTrace(1, db.Id(), sql, "");
            statement.reset();
            if (!DBCheck(DBNextInstanceId(), connection.Prepare(sql, statement))) return false;
            prepared = count;
        }
        for (std::size_t i = 0; i < count; ++i) fill(*statement, static_cast<int>(i) * columnCount, first + i);
        if (!DBCheck(DBNextInstanceId(), statement->Execute())) return false;
    }
    return true;
}

} // namespace

OOTaxData::OOTaxData(std::string_view periodStart, std::string_view periodEnd, const std::string& fleetRestriction,
                     const std::string& selectionCode, const std::string& unitRestriction,
                     const std::string& jurisdiction, DB_General& db, Target target)
    : TaxDataBase(jurisdiction, periodStart, periodEnd, "TaxRates", fleetRestriction, unitRestriction, true, db),
      code_(selectionCode) {
    options_ = std::make_unique<DB_Record>("SelectionOptions", "*",
                                           ("SelectionCode=" + DBQuote(code_)).c_str());
    options_->UseDatabase(Database());
    if (!options_->Read()) throw xmsg("Unable to read data");
    keepGroups_ = target == Target::Table;
    if (!Read()) throw xmsg("Unable to select data");
    if (target == Target::Rows) return;
    // The tables are the connection's own, never the shared ones.
    if (!PrepareReportWorkTables(Database()) || !WriteGroups()) throw xmsg("Unable to select data");
    if (!WriteRows()) throw xmsg("Unable to prepare tax data");
}

OOTaxData::~OOTaxData() = default;

std::string OOTaxData::Joins(const char* detail, std::string& where) const {
    // Every trip's unit counts, whatever its weight and axles: an owner-operator's figures are the unit's own, not
    // those of the fleet's fuel-tax return.
    std::string table = std::string(detail) + " JOIN Trips ON Trips.Number=" + detail + ".TripNumber";
    std::string restrictByTrips;
    options_->GetString("RestrictByTrips", restrictByTrips);
    if (restrictByTrips == "Y") {
        table += " JOIN SelectedTrips ON SelectedTrips.TripNumber=Trips.Number";
        where += " AND SelectedTrips.SelectionCode=" + DBQuote(code_);
    }
    if (!fleetRestriction_.empty()) {
        table += " JOIN SelectedFleets ON SelectedFleets.FleetID=Trips.FleetID";
        where += " AND SelectedFleets.SelectionCode=" + DBQuote(code_);
    }
    if (!unitRestriction_.empty()) {
        table += " JOIN SelectedUnits ON SelectedUnits.UnitID=Trips.UnitID";
        where += " AND SelectedUnits.SelectionCode=" + DBQuote(code_);
    }
    return table;
}

OOTaxRow& OOTaxData::RowOf(const std::string& unit, const std::string& state, bool toll) {
    // A unit's rows are few (one or two per jurisdiction it drove or bought fuel in): its own short list, found by
    // the unit's number in a small map, is searched for the jurisdiction packed into a number with the toll flag.
    const auto [unitAt, newUnit] = unitIndex_.try_emplace(unit, unitRows_.size());
    if (newUnit) unitRows_.emplace_back();
    std::vector<std::pair<std::uint64_t, std::size_t>>& places = unitRows_[unitAt->second];
    std::uint64_t key = toll ? 1 : 0;
    const bool packed = state.size() <= 7;
    if (packed) {
        for (std::size_t i = 0; i < state.size(); ++i) {
            key |= std::uint64_t(static_cast<unsigned char>(state[i])) << (8 * (i + 1));
        }
        for (const auto& [placed, at] : places) {
            if (placed == key) return rows_[at];
        }
    } else {
        // A longer code than any jurisdiction's: found by its whole text.
        for (const auto& [placed, at] : places) {
            if (placed == kLongState && rows_[at].state == state && rows_[at].toll == toll) return rows_[at];
        }
        key = kLongState;
    }
    places.emplace_back(key, rows_.size());
    OOTaxRow& row = rows_.emplace_back();
    row.unit = unit;
    row.state = state;
    row.toll = toll;
    return row;
}

bool OOTaxData::Read() {
    // One select, so that the distance and the fuel read one state of the database (a trip saved meanwhile counts
    // with its miles and its fuel, or not at all), of three parts, each grouped per unit, jurisdiction and two
    // flags, its first column naming the part:
    // 1, the legs outside New York by taxable and loaded flag: the distance of the legs that have any;
    // 2, New York's legs by the same flags: the non-toll distance (a row whenever the unit has New York legs, even
    //    at 0) and, for a row of its own, the positive toll distance;
    // 3, the purchases by taxable and tax-paid flag: the fuel, always on the row without the toll flag.
    // Each distance adds to its row's whole distance and, by the group's flags, to its taxable and loaded
    // distance; the fuel to the row's taxable and tax-paid fuel. Only New York's legs carry the sums it alone
    // needs, which keeps the pass over the other legs as light as a plain sum.
    std::string legsWhere = InPeriod("TripLegs", "EnterDate");
    const std::string legs = Joins("TripLegs", legsWhere);
    std::string stopsWhere = InPeriod("TripStops", "StopDate") + " AND TripStops.Gallons > 0";
    const std::string stops = Joins("TripStops", stopsWhere);
    const std::string none = "CAST(NULL AS DOUBLE PRECISION)";
    const std::string legKeys = "Trips.UnitID, TripLegs.Jurisdiction, TripLegs.Taxable, TripLegs.Loaded";
    const std::string select =
        "SELECT 1, " + legKeys + ", SUM(CASE WHEN TripLegs.TollMiles + TripLegs.NonTollMiles > 0 "
        "THEN TripLegs.TollMiles + TripLegs.NonTollMiles END), " + none + " FROM " + legs + " WHERE " + legsWhere +
        " AND TripLegs.Jurisdiction <> 'NY' GROUP BY " + legKeys +
        " UNION ALL SELECT 2, " + legKeys + ", SUM(TripLegs.NonTollMiles), "
        "SUM(CASE WHEN TripLegs.TollMiles > 0 THEN TripLegs.TollMiles END) FROM " + legs + " WHERE " + legsWhere +
        " AND TripLegs.Jurisdiction = 'NY' GROUP BY " + legKeys +
        " UNION ALL SELECT 3, Trips.UnitID, TripStops.Jurisdiction, TripStops.Taxable, TripStops.TaxPaid, "
        "SUM(TripStops.Gallons), " + none + " FROM " + stops + " WHERE " + stopsWhere +
        " GROUP BY Trips.UnitID, TripStops.Jurisdiction, TripStops.Taxable, TripStops.TaxPaid";
    DBTrace(1, Database().Id(), select, "");
    std::unique_ptr<platform::sql::Statement> statement;
    if (!DBCheck(DBNextInstanceId(), Database().Connection()->Prepare(select, statement)) ||
        !DBCheck(DBNextInstanceId(), statement->Open(false))) {
        return false;
    }
    std::string unit, state;
    std::string_view text;
    platform::sql::Result fetched;
    while ((fetched = statement->Fetch()).code == 0) {
        const std::int64_t part = statement->GetInt(0);
        unit = statement->TryText(1, text) ? text : std::string_view();
        state = statement->TryText(2, text) ? text : std::string_view();
        const bool first = statement->TryText(3, text) && text == "Y";
        const bool second = statement->TryText(4, text) && text == "Y";
        double value = 0;
        if (part == 3) {
            OOTaxRow& row = RowOf(unit, state, false);
            if (!statement->TryDouble(5, value)) continue;
            if (keepGroups_) KeepGroup(fuelGroups_, *statement, unit, state, value, false);
            if (first) Add(row.taxableGallons, value);
            if (second) Add(row.taxPaidGallons, value);
            continue;
        }
        for (const bool toll : {false, true}) {
            if (!statement->TryDouble(toll ? 6 : 5, value)) continue;
            if (keepGroups_) KeepGroup(distanceGroups_, *statement, unit, state, value, toll);
            OOTaxRow& row = RowOf(unit, state, toll);
            Add(row.totalMiles, value);
            if (first) Add(row.taxableMiles, value);
            if (second) Add(row.loadedMiles, value);
        }
    }
    statement->Close();
    return !fetched.IsError() || DBCheck(DBNextInstanceId(), fetched);
}

bool OOTaxData::WriteRows() {
    return InsertBatched(
        Database(), "OOTaxData",
        "Unit, State, TollMiles, TotalMiles, TaxableMiles, LoadedMiles, TaxableGallons, TaxPaidGallons", 8,
        rows_.size(), [this](platform::sql::Statement& statement, int at, std::size_t index) {
            const OOTaxRow& row = rows_[index];
            statement.BindText(at, row.unit);
            statement.BindText(at + 1, row.state);
            statement.BindText(at + 2, row.toll ? "Y" : "N");
            const std::optional<double>* values[] = {&row.totalMiles, &row.taxableMiles, &row.loadedMiles,
                                                     &row.taxableGallons, &row.taxPaidGallons};
            for (int v = 0; v < 5; ++v) {
                if (*values[v]) {
                    statement.BindDouble(at + 3 + v, **values[v]);
                } else {
                    statement.BindNull(at + 3 + v);
                }
            }
        });
}

bool OOTaxData::WriteGroups() {
    auto bind = [](const std::vector<Group>& groups, bool distance) {
        return [&groups, distance](platform::sql::Statement& statement, int at, std::size_t index) {
            const Group& group = groups[index];
            statement.BindText(at, group.unit);
            statement.BindText(at + 1, group.state);
            statement.BindText(at + 2, group.first);
            statement.BindText(at + 3, group.second);
            statement.BindDouble(at + 4, group.value);
            if (distance) statement.BindText(at + 5, group.toll ? "Y" : "N");
        };
    };
    return InsertBatched(Database(), "TmpOODist", "Unit, State, Taxable, Loaded, Miles, Toll", 6,
                         distanceGroups_.size(), bind(distanceGroups_, true)) &&
           InsertBatched(Database(), "TmpOOFuel", "Unit, State, Taxable, TaxPaid, Gallons", 5, fuelGroups_.size(),
                         bind(fuelGroups_, false));
}

void OOTaxData::KeepGroup(std::vector<Group>& groups, const platform::sql::Statement& statement,
                          const std::string& unit, const std::string& state, double value, bool toll) {
    std::string_view text;
    Group& group = groups.emplace_back();
    group.unit = unit;
    group.state = state;
    if (statement.TryText(3, text)) group.first = text;
    if (statement.TryText(4, text)) group.second = text;
    group.value = value;
    group.toll = toll;
}
