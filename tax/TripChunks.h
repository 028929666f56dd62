// Reads rows that belong to a list of trips, a few hundred trips a statement, with the trips taken in the order of
// their numbers so that each statement steps forward through the index it reads. On SQLite a slice whose numbers
// are most of the trips between its first and last is read as that one range of the key, the rows of the trips
// not asked for dropped here: one step into the index and a walk along it, where naming each trip steps into the
// index from its root once a trip, a level deeper the larger the file.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace platform::sql {
class Statement;
}

namespace tripreads {

// The trip numbers a statement names at most.
constexpr std::size_t kTripsEach = 500;

// One statement over a slice of trips: `head + key + " IN (?, ...)" + tail` (or `head + key + " BETWEEN ? AND ?" +
// tail`), where `head` ends with "WHERE " or an "AND " and `key` is the column of the trip number, which is also
// the first column selected; and what each fetched row of a trip asked for is given to.
struct TripRead {
    std::string head, key, tail;
    std::function<void(const platform::sql::Statement&)> row;
};

// Runs each of `reads` in turn for each slice of `numbers` (sorted here by their bytes, each once), then `done`;
// each statement is prepared once per slice size. False when a statement fails (traced and reported as every
// database error is).
bool ReadByTrips(std::vector<std::string> numbers, const std::vector<TripRead>& reads,
                 const std::function<void()>& done = {});
// The same with one statement.
bool ReadByTrips(std::vector<std::string> numbers, const std::string& head, const std::string& key,
                 const std::string& tail, const std::function<void(const platform::sql::Statement&)>& row);

} // namespace tripreads
