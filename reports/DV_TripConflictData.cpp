#include "reports/DV_TripConflictData.h"

#include "foundation/db/DBTrace.h"
#include "foundation/db/DB_General.h"
#include "foundation/db/DB_Query.h"
#include "foundation/util/Conversions.h"
#include "platform/sql/DateText.h"
#include "platform/sql/Engine.h"
#include "tax/TripChunks.h"

#include <algorithm>
#include <cstddef>
#include <memory>
#include <map>
#include <utility>
#include <string_view>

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
    return tripreads::ReadByTrips(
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

bool DV_TripConflictData::LoadUnitTrips() {
    unitTrips_.clear();
    // The trips with legs by unit, each unit's numbers side by side: a unit's trips are matched to them while its
    // rows are read.
    std::map<std::string, std::vector<std::pair<std::string, std::size_t>>> byUnit;
    for (std::size_t i = 0; i < trips_.size(); ++i) {
        if (trips_[i].hasLegs) byUnit[trips_[i].unit].emplace_back(trips_[i].number, i);
    }
    for (auto& [unit, numbers] : byUnit) std::sort(numbers.begin(), numbers.end());
    std::vector<const std::string*> unitsInOrder;
    for (const auto& [unit, numbers] : byUnit) unitsInOrder.push_back(&unit);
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
        std::string unit;
        std::string_view text, end;
        std::vector<UnitTrip>* trips = nullptr;
        const std::vector<std::pair<std::string, std::size_t>>* numbers = nullptr;
        platform::sql::Result fetched;
        while ((fetched = statement->Fetch()).code == 0) {
            // The rows come unit after unit.
            if (!statement->TryText(0, text)) text = {};
            if (trips == nullptr || text != unit) {
                unit = text;
                trips = &unitTrips_[unit];
                const auto found = byUnit.find(unit);
                numbers = found == byUnit.end() ? nullptr : &found->second;
            }
            UnitTrip& trip = trips->emplace_back();
            if (!statement->TryText(1, text)) text = {};
            if (numbers != nullptr) {
                const auto at = std::lower_bound(numbers->begin(), numbers->end(), text,
                                                 [](const auto& n, std::string_view t) { return n.first < t; });
                if (at != numbers->end() && at->first == text) trip.trip = static_cast<std::int64_t>(at->second);
            }
            if (statement->TryText(2, text)) trip.start = Stored(std::string(text));
            if (statement->TryText(3, end) && !end.empty()) trip.end = Stored(std::string(end));
        }
        statement->Close();
        return !fetched.IsError() || DBCheck(DBNextInstanceId(), fetched);
    };
    for (const std::string* unit : unitsInOrder) {
        chunk.push_back(unit);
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
