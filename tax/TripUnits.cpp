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
        rows_.push_back(0);
        values_.resize(values_.size() + columns_.size());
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
    std::string columns = "Trips.Number, Trips.UnitID";
    for (const std::string& column : columns_) columns += ", " + column;
    return ReadByRowNumbers(rows, "Trips", columns, "", [&](std::size_t, const platform::sql::Statement& s) {
        std::string_view number, unit;
        if (!s.TryText(1, number)) return;
        const auto at = index_.find(std::string(number));
        if (at == index_.end()) return;
        const std::size_t trip = at->second;
        s.TryInt(0, rows_[trip]);
        if (!s.IsNull(2) && s.TryText(2, unit)) units_[trip] = std::string(unit);
        for (std::size_t c = 0; c < columns_.size(); ++c) {
            std::string_view value;
            if (s.TryText(static_cast<int>(c + 3), value)) values_[trip * columns_.size() + c] = std::string(value);
        }
    });
}

} // namespace tripreads
