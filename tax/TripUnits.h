// The units of a set of trips, read on a file database without a look-up per trip: the trips' row numbers come from
// the trips' key by slices of their numbers (one range of the key each, `TripChunks.h`), and the trips' rows are
// read run after run of the table's stored order (`RowNumberRuns.h`). A statement that joins each of many rows to
// its trip instead steps into the trips' key and then the table from their roots once a row, a level deeper the
// larger the file.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace tripreads {

class TripUnits {
public:
    // The trip's index among those added (the same number, the same index).
    std::size_t Add(std::string_view number);
    // Reads the unit of every trip added (on gDatabase, which must be a file database). False when a statement
    // fails (traced and reported as every database error is).
    bool Read();
    // The unit of the trip of that index; none when the trip is not stored or has no unit.
    const std::optional<std::string>& UnitOf(std::size_t index) const { return units_[index]; }

private:
    std::unordered_map<std::string, std::size_t> index_;
    std::vector<std::string> numbers_;
    std::vector<std::optional<std::string>> units_;
};

} // namespace tripreads
