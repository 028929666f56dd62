#include "reports/DV_TripConflictData.h"

#include "foundation/db/DBTrace.h"
#include "foundation/db/DB_General.h"
#include "foundation/db/DB_Query.h"
#include "foundation/util/Conversions.h"
#include "platform/sql/DateText.h"
#include "platform/sql/Engine.h"
#include "reports/TripChunks.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <map>
#include <utility>
#include <string_view>
#include <unordered_map>

namespace {

std::string Stored(const std::string& shown) {
    return platform::sql::NormalizeDateTime(shown).value_or(shown);
}

} // namespace

DV_TripConflictData::DV_TripConflictData(const std::string& distanceUnits, const std::string& volumeUnits)
    : DV_ReportData(distanceUnits, volumeUnits) {}

void DV_TripConflictData::FormatRow(std::string& text, const Trip& trip, const Trip* other,
                                    const std::string& reason) const {
    text = trip.unit + "\t" + trip.number + "\t" + Amount(trip.startOdometer) + "\t" + Amount(trip.endOdometer) +
           "\t" + trip.dateText + "\t" + trip.endDateText + "\t" + Amount(trip.tollDistance + trip.nonTollDistance) +
           "\t";
    if (other != nullptr) {
        text += other->number + "\t" + Amount(other->startOdometer) + "\t" + Amount(other->endOdometer) + "\t" +
                other->dateText + "\t" + other->endDateText + "\t";
    } else {
        text += "\t\t\t\t\t";
    }
    text += reason;
}

bool DV_TripConflictData::ReadTrips(const std::string& table, const std::string& where, const std::string& order,
                                    char distanceUnit) {
    trips_.clear();
    DB_Query query(table.c_str(), "Trips.Number, Trips.UnitID, Trips.StartDate, Trips.EndDate, Trips.StartOdometer");
    query.SetWhere(where);
    query.SetOrderBy(order);
    if (!query.RunSelect()) return false;
    std::string number;
    double startOdometer = 0;
    while (query.FetchRow()) {
        query.GetString(0, number);
        // A trip the selection's joins give twice (its rows side by side, as the order ends with the number)
        // counts its legs twice, as a join of its legs would.
        if (!trips_.empty() && trips_.back().number == number) {
            ++trips_.back().copies;
            continue;
        }
        Trip& trip = trips_.emplace_back();
        trip.number = number;
        query.GetString(1, trip.unit);
        query.GetString(2, trip.dateText);
        query.GetString(3, trip.endDateText);
        query.GetDouble(4, startOdometer);
        trip.startOdometer = ConvertDistance(startOdometer, 'M', distanceUnit);
    }
    const bool failed = query.FetchFailed();
    query.CloseTable();
    return !failed;
}

bool DV_TripConflictData::ReadLegs(char distanceUnit) {
    // The trips by number, as the legs come; a leg whose trip is not the next one there (the database may order
    // texts otherwise) finds it by a search.
    std::vector<std::pair<std::string, std::size_t>> byNumber;
    byNumber.reserve(trips_.size());
    for (std::size_t i = 0; i < trips_.size(); ++i) byNumber.emplace_back(trips_[i].number, i);
    std::sort(byNumber.begin(), byNumber.end());
    std::vector<std::string> numbers;
    numbers.reserve(byNumber.size());
    for (const auto& [text, i] : byNumber) numbers.push_back(text);
    std::size_t next = 0;  // in byNumber
    std::string number;
    Trip* trip = nullptr;
    auto find = [&](std::string_view text) -> Trip* {
        while (next < byNumber.size() && byNumber[next].first < text) ++next;
        if (next < byNumber.size() && byNumber[next].first == text) return &trips_[byNumber[next++].second];
        const auto at = std::lower_bound(byNumber.begin(), byNumber.end(), text,
                                         [](const auto& n, std::string_view t) { return n.first < t; });
        return at != byNumber.end() && at->first == text ? &trips_[at->second] : nullptr;
    };
    // The legs come trip after trip, each trip's in sequence.
    return reports::ReadByTrips(
        std::move(numbers),
        "SELECT TripLegs.TripNumber, TripLegs.ExitOdometer, TripLegs.TollMiles, TripLegs.NonTollMiles FROM "
        "TripLegs WHERE ",
        "TripLegs.TripNumber",
        " ORDER BY TripLegs.TripNumber, TripLegs.LegSequence", [&](const platform::sql::Statement& legs) {
            std::string_view text;
            if (!legs.TryText(0, text)) text = {};
            if (trip == nullptr || text != number) {
                number = text;
                trip = find(number);
                if (trip == nullptr) return;
            }
            double exitOdometer = 0, toll = 0, nonToll = 0;
            legs.TryDouble(1, exitOdometer);
            legs.TryDouble(2, toll);
            legs.TryDouble(3, nonToll);
            for (int copy = 0; copy < trip->copies; ++copy) {
                trip->tollDistance += Distance(toll);
                trip->nonTollDistance += Distance(nonToll);
            }
            trip->hasLegs = true;
            trip->endOdometer = ConvertDistance(exitOdometer, 'M', distanceUnit);
            if (toll < 0 || nonToll < 0) trip->negative = true;
        });
}

namespace {

// The count of the company's units; -1 when the statement fails (reported).
std::int64_t CountUnits() {
    std::unique_ptr<platform::sql::Statement> statement;
    const std::string sql = "SELECT count(*) FROM Units";
    DBTrace(1, gDatabase.Id(), sql, "");
    if (!DBCheck(DBNextInstanceId(), gDatabase.Connection()->Prepare(sql, statement))) return -1;
    if (!DBCheck(DBNextInstanceId(), statement->Open(false))) return -1;
    std::int64_t count = 0;
    const platform::sql::Result fetched = statement->Fetch();
    if (fetched.code == 0) statement->TryInt(0, count);
    statement->Close();
    return fetched.IsError() && !DBCheck(DBNextInstanceId(), fetched) ? -1 : count;
}

// Every trip with a start date of `units` (in the order of their key, each once), read in the order the file holds
// them, given to `add` (unit, number, start, end) unit after unit, each unit's by start date, start odometer and
// number, each text by its bytes as the file compares them. False when the statement fails (reported).
bool ScanUnitTrips(const std::vector<const std::string*>& units,
                   const std::function<void(std::string_view, std::string_view, const std::string_view*,
                                            std::string_view)>& add) {
    // A trip's texts side by side in one buffer, as a quarter's tens of thousands of trips are read.
    struct Text {
        std::uint32_t at = 0, size = 0;
    };
    struct Row {
        Text number, start, end;
        double startOdometer = 0;
    };
    std::string texts;
    auto keep = [&texts](std::string_view value) {
        const Text text{static_cast<std::uint32_t>(texts.size()), static_cast<std::uint32_t>(value.size())};
        texts.append(value);
        return text;
    };
    auto view = [&texts](Text text) { return std::string_view(texts).substr(text.at, text.size); };
    std::unordered_map<std::string_view, std::size_t> slotOf;
    for (std::size_t i = 0; i < units.size(); ++i) slotOf.emplace(*units[i], i);
    std::vector<std::vector<Row>> rows(units.size());
    // Trips without a start date start before no date and on or after none: they never count.
    const std::string sql = "SELECT Trips.UnitID, Trips.Number, Trips.StartDate, Trips.EndDate, Trips.StartOdometer "
                            "FROM Trips NOT INDEXED WHERE Trips.StartDate IS NOT NULL";
    DBTrace(1, gDatabase.Id(), sql, "");
    std::unique_ptr<platform::sql::Statement> statement;
    if (!DBCheck(DBNextInstanceId(), gDatabase.Connection()->Prepare(sql, statement))) return false;
    if (!DBCheck(DBNextInstanceId(), statement->Open(false))) return false;
    std::string_view text;
    platform::sql::Result fetched;
    while ((fetched = statement->Fetch()).code == 0) {
        if (!statement->TryText(0, text)) text = {};
        const auto slot = slotOf.find(text);
        if (slot == slotOf.end()) continue;
        Row& row = rows[slot->second].emplace_back();
        row.number = keep(statement->TryText(1, text) ? text : std::string_view());
        row.start = keep(statement->TryText(2, text) ? text : std::string_view());
        row.end = keep(statement->TryText(3, text) ? text : std::string_view());
        statement->TryDouble(4, row.startOdometer);
    }
    statement->Close();
    if (fetched.IsError() && !DBCheck(DBNextInstanceId(), fetched)) return false;
    std::vector<std::uint32_t> order;
    for (std::size_t i = 0; i < units.size(); ++i) {
        const std::vector<Row>& trips = rows[i];
        order.resize(trips.size());
        for (std::uint32_t at = 0; at < order.size(); ++at) order[at] = at;
        std::sort(order.begin(), order.end(), [&](std::uint32_t x, std::uint32_t y) {
            const Row& a = trips[x];
            const Row& b = trips[y];
            if (const int c = view(a.start).compare(view(b.start)); c != 0) return c < 0;
            if (a.startOdometer != b.startOdometer) return a.startOdometer < b.startOdometer;
            return view(a.number) < view(b.number);
        });
        for (const std::uint32_t at : order) {
            const std::string_view start = view(trips[at].start);
            add(*units[i], view(trips[at].number), &start, view(trips[at].end));
        }
    }
    return true;
}

} // namespace

bool DV_TripConflictData::LoadUnitTrips() {
    unitTrips_.clear();
    // The trips with legs by unit, each unit's numbers side by side: a unit's trips are matched to them while its
    // rows are read.
    std::map<std::string, std::vector<std::pair<std::string, std::size_t>>> byUnit;
    for (std::size_t i = 0; i < trips_.size(); ++i) {
        if (trips_[i].hasLegs) byUnit[trips_[i].unit].emplace_back(trips_[i].number, i);
    }
    for (auto& [unit, numbers] : byUnit) std::sort(numbers.begin(), numbers.end());
    // A unit's trips come one after another in their order (start date, start odometer, number).
    std::string unit;
    std::vector<UnitTrip>* trips = nullptr;
    const std::vector<std::pair<std::string, std::size_t>>* numbers = nullptr;
    auto add = [&](std::string_view unitText, std::string_view number, const std::string_view* start,
                   std::string_view end) {
        if (trips == nullptr || unitText != unit) {
            unit = unitText;
            trips = &unitTrips_[unit];
            const auto found = byUnit.find(unit);
            numbers = found == byUnit.end() ? nullptr : &found->second;
        }
        UnitTrip& trip = trips->emplace_back();
        if (numbers != nullptr) {
            const auto at = std::lower_bound(numbers->begin(), numbers->end(), number,
                                             [](const auto& n, std::string_view t) { return n.first < t; });
            if (at != numbers->end() && at->first == number) trip.trip = static_cast<std::int64_t>(at->second);
        }
        if (start != nullptr) trip.start = Stored(std::string(*start));
        if (!end.empty()) trip.end = Stored(std::string(end));
    };
    const platform::sql::Connection* connection = gDatabase.Connection();
    if (byUnit.empty()) return true;
    if (connection == nullptr) return false;
    bool scan = false;
    if (connection->Engine() == platform::sql::EngineKind::SQLite) {
        // On a file, when the units are half the company's or more, the trips are read in the order the file holds
        // them and put in order here: a read by the units' key fetches each trip from the table by its row number,
        // a descent from the table's root a trip, a level deeper the larger the file.
        const std::int64_t units = CountUnits();
        if (units < 0) return false;
        scan = static_cast<std::int64_t>(byUnit.size()) * 2 >= units;
    }
    std::vector<const std::string*> unitsInOrder;
    for (const auto& [name, list] : byUnit) unitsInOrder.push_back(&name);
    if (scan) return ScanUnitTrips(unitsInOrder, add);
    constexpr std::size_t kUnitsEach = 500;
    std::vector<const std::string*> chunk;
    std::unique_ptr<platform::sql::Statement> statement;
    std::size_t prepared = 0;  // the units of the prepared statement
    auto read = [&]() {
        if (chunk.size() != prepared) {
            // Trips without a start date start before no date and on or after none: they never count.
            std::string sql = "SELECT Trips.UnitID, Trips.Number, Trips.StartDate, Trips.EndDate FROM Trips WHERE "
                              "Trips.StartDate IS NOT NULL AND Trips.UnitID IN (";
            for (std::size_t i = 0; i < chunk.size(); ++i) sql += i == 0 ? "?" : ",?";
            // Trips that start alike come by number: the next trip is the same one on either engine.
            sql = gDatabase.Dialect().Markers(
                sql + ") ORDER BY Trips.UnitID, Trips.StartDate, Trips.StartOdometer, Trips.Number");
            DBTrace(1, gDatabase.Id(), sql, "");
            statement.reset();
            if (!DBCheck(DBNextInstanceId(), gDatabase.Connection()->Prepare(sql, statement))) return false;
            prepared = chunk.size();
        }
        for (std::size_t i = 0; i < chunk.size(); ++i) statement->BindText(static_cast<int>(i), *chunk[i]);
        if (!DBCheck(DBNextInstanceId(), statement->Open(false))) return false;
        std::string_view unitText, number, start, end;
        platform::sql::Result fetched;
        while ((fetched = statement->Fetch()).code == 0) {
            if (!statement->TryText(0, unitText)) unitText = {};
            if (!statement->TryText(1, number)) number = {};
            const bool started = statement->TryText(2, start);
            if (!statement->TryText(3, end)) end = {};
            add(unitText, number, started ? &start : nullptr, end);
        }
        statement->Close();
        return !fetched.IsError() || DBCheck(DBNextInstanceId(), fetched);
    };
    for (const std::string* name : unitsInOrder) {
        chunk.push_back(name);
        if (chunk.size() == kUnitsEach) {
            if (!read()) return false;
            chunk.clear();
        }
    }
    return chunk.empty() || read();
}

std::string DV_TripConflictData::StoredDate(const std::string& shown) {
    return shown.empty() ? shown : Stored(shown);
}

const std::vector<DV_TripConflictData::UnitTrip>* DV_TripConflictData::UnitTripsOf(const Trip& trip) const {
    const auto found = unitTrips_.find(trip.unit);
    return found == unitTrips_.end() ? nullptr : &found->second;
}

const DV_TripConflictData::Trip* DV_TripConflictData::FindNextTrip(const Trip& trip, const std::string& end) const {
    const auto* trips = UnitTripsOf(trip);
    if (end.empty() || trips == nullptr) return nullptr;
    const auto self = static_cast<std::int64_t>(&trip - trips_.data());
    auto at = std::lower_bound(trips->begin(), trips->end(), end,
                               [](const UnitTrip& t, const std::string& date) { return t.start < date; });
    while (at != trips->end() && at->trip == self) ++at;
    return at == trips->end() || at->trip < 0 ? nullptr : &trips_[static_cast<std::size_t>(at->trip)];
}

const DV_TripConflictData::Trip* DV_TripConflictData::FindDateConflict(const Trip& trip,
                                                                       const std::string& end) const {
    const auto* trips = UnitTripsOf(trip);
    if (end.empty() || trips == nullptr) return nullptr;
    const auto self = static_cast<std::int64_t>(&trip - trips_.data());
    for (const UnitTrip& other : *trips) {
        if (other.start >= end) break;
        if (other.trip == self || other.end.empty() || other.end < end) continue;
        if (other.trip >= 0) return &trips_[static_cast<std::size_t>(other.trip)];
    }
    return nullptr;
}
