#include "reports/DV_TripConflictData.h"

#include "foundation/db/DBTrace.h"
#include "foundation/db/DB_General.h"
#include "platform/sql/DateText.h"
#include "platform/sql/Engine.h"

#include <algorithm>
#include <cstddef>
#include <memory>
#include <set>
#include <string_view>

namespace {

std::string Stored(const std::string& shown) {
    return platform::sql::NormalizeDateTime(shown).value_or(shown);
}

} // namespace

DV_TripConflictData::DV_TripConflictData(const std::string& distanceUnits, const std::string& volumeUnits)
    : DV_ReportData(distanceUnits, volumeUnits) {}

void DV_TripConflictData::FormatRow(std::string& text, const DV_ReportRow* row, const DV_ReportRow* other,
                                    const std::string& reason) {
    text = row->Unit + "\t" + row->Group + "\t" + Amount(row->StartOdometer) + "\t" + Amount(row->EndOdometer) +
           "\t" + row->DateText + "\t" + row->EndDateText + "\t" + Amount(row->TollDistance + row->NonTollDistance) +
           "\t";
    if (other != nullptr) {
        text += other->Group + "\t" + Amount(other->StartOdometer) + "\t" + Amount(other->EndOdometer) + "\t" +
                other->DateText + "\t" + other->EndDateText + "\t";
    } else {
        text += "\t\t\t\t\t";
    }
    text += reason;
}

bool DV_TripConflictData::LoadUnitTrips() {
    unitTrips_.clear();
    // The units come from the rows already read, so the selection's legs are not read a second time.
    std::set<std::string> units;
    for (const DV_ReportRow* row = First(); row != nullptr; row = row->Next) units.insert(row->Unit);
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
            sql = gDatabase.Dialect().Markers(sql + ") ORDER BY Trips.UnitID, Trips.StartDate, Trips.StartOdometer");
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
        platform::sql::Result fetched;
        while ((fetched = statement->Fetch()).code == 0) {
            // The rows come unit after unit.
            if (!statement->TryText(0, text)) text = {};
            if (trips == nullptr || text != unit) {
                unit = text;
                trips = &unitTrips_[unit];
            }
            UnitTrip& trip = trips->emplace_back();
            if (statement->TryText(1, text)) trip.number = text;
            if (statement->TryText(2, text)) trip.start = Stored(std::string(text));
            if (statement->TryText(3, end) && !end.empty()) trip.end = Stored(std::string(end));
        }
        statement->Close();
        return !fetched.IsError() || DBCheck(DBNextInstanceId(), fetched);
    };
    for (const std::string& unit : units) {
        chunk.push_back(&unit);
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

DV_ReportRow* DV_TripConflictData::FindNextTrip(const std::string& trip, const std::string& unit,
                                                const std::string& end) {
    const auto found = unitTrips_.find(unit);
    if (end.empty() || found == unitTrips_.end()) return nullptr;
    const auto& trips = found->second;
    auto at = std::lower_bound(trips.begin(), trips.end(), end,
                               [](const UnitTrip& t, const std::string& date) { return t.start < date; });
    while (at != trips.end() && at->number == trip) ++at;
    return at == trips.end() ? nullptr : FindByGroup(at->number, 'S');
}

DV_ReportRow* DV_TripConflictData::FindDateConflict(const std::string& trip, const std::string& unit,
                                                    const std::string& end) {
    const auto found = unitTrips_.find(unit);
    if (end.empty() || found == unitTrips_.end()) return nullptr;
    for (const UnitTrip& other : found->second) {
        if (other.start >= end) break;
        if (other.number == trip || other.end.empty() || other.end < end) continue;
        if (DV_ReportRow* row = FindByGroup(other.number, 'S')) return row;
    }
    return nullptr;
}
