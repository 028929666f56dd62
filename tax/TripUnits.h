// The units of a set of trips, read on a file database without a look-up per trip: the trips' row numbers come from
// the trips' key by slices of their numbers (one range of the key each, `TripChunks.h`), and the trips' rows are
// read run after run of the table's stored order (`RowNumberRuns.h`). A statement that joins each of many rows to
// its trip instead steps into the trips' key and then the table from their roots once a row, a level deeper the
// larger the file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace tripreads {

class TripUnits {
public:
    TripUnits() = default;
    // Reads, besides each trip's unit, the texts of these columns of Trips (none where NULL), in this order.
    explicit TripUnits(std::vector<std::string> columns) : columns_(std::move(columns)) {}

    // The trip's index among those added (the same number, the same index).
    std::size_t Add(std::string_view number);
    // Reads the unit of every trip added (on gDatabase, which must be a file database). False when a statement
    // fails (traced and reported as every database error is).
    bool Read();
    // The number of trips added.
    std::size_t Count() const { return numbers_.size(); }
    // The unit of the trip of that index; none when the trip is not stored or has no unit.
    const std::optional<std::string>& UnitOf(std::size_t index) const { return units_[index]; }
    // The trip's row number in Trips; 0 when the trip is not stored.
    std::int64_t RowOf(std::size_t index) const { return rows_[index]; }
    // The text of the trip's `column`-th further column; none when NULL or the trip is not stored.
    const std::optional<std::string>& ColumnOf(std::size_t index, std::size_t column) const {
        return values_[index * columns_.size() + column];
    }

private:
    std::vector<std::string> columns_;
    std::unordered_map<std::string, std::size_t> index_;
    std::vector<std::string> numbers_;
    std::vector<std::optional<std::string>> units_;
    std::vector<std::int64_t> rows_;
    std::vector<std::optional<std::string>> values_;  // columns_.size() a trip
};

} // namespace tripreads
