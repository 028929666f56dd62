#include "tax/TripUnits.h"

#include "platform/sql/Engine.h"
#include "tax/RowNumberRuns.h"
#include "tax/TripChunks.h"

#include <algorithm>
#include <cstdint>

namespace tripreads {

std::size_t TripUnits::Add(std::string_view number) {
    const auto [at, added] = index_.try_emplace(std::string(number), numbers_.size());
    if (added) {
        numbers_.push_back(at->first);
        units_.emplace_back();
    }
    return at->second;
}

bool TripUnits::Read() {
    // The trips' row numbers from their key alone (it holds each row's number beside the trip number).
    std::vector<std::int64_t> rows;
    if (!ReadByTrips(numbers_, "SELECT Trips.Number, Trips.rowid FROM Trips WHERE ", "Trips.Number", "",
                     [&](const platform::sql::Statement& s) {
                         std::int64_t row = 0;
                         if (s.TryInt(1, row)) rows.push_back(row);
                     })) {
        return false;
    }
    std::sort(rows.begin(), rows.end());
    return ReadByRowNumbers(rows, "Trips", "Trips.Number, Trips.UnitID", "",
                            [&](std::size_t, const platform::sql::Statement& s) {
                                std::string_view number, unit;
                                if (!s.TryText(1, number) || s.IsNull(2) || !s.TryText(2, unit)) return;
                                const auto at = index_.find(std::string(number));
                                if (at != index_.end()) units_[at->second] = std::string(unit);
                            });
}

} // namespace tripreads
