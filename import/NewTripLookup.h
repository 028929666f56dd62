// Everything the state-mileage import asks of the database before it writes a trip, in one statement prepared once
// per file: whether the trip is stored already (by its number, or by its unit, start and end), whether the unit
// exists and is active and who drives it, the odometer the unit's trip starts at and the unit's fleet at the trip's
// end. One round trip a trip, however many the questions; each part reads one key of an index (Trips by number,
// by unit and start, by unit and end; the legs by trip and sequence; Units by ID; the unit's fleet history), so
// the reads stay short on a database whose planner has no statistics of the tables the import fills.
//
// The answers are those of TripNumberExists, UnitExists, GetUnitDriver, GetUnitOdometerBefore (for a trip number
// that is not stored) and GetUnitFleetOnDate. When the statement cannot be asked (dates that do not read, an
// engine error) there is no answer and the caller asks those functions, which report the error.
#pragma once

#include <memory>
#include <optional>
#include <string>

namespace platform::sql {
class Statement;
}

class NewTripLookup {
public:
    struct Answer {
        bool momentsStored = false;  // the unit has a trip with this start and end
        bool numberStored = false;   // Trips holds the number asked
        bool unitExists = false;
        bool unitActive = false;     // ActiveUnit is not "N"
        std::string driver;
        double odometer = 0;         // where the unit's trip starting at `start` starts
        bool hasFleet = false;
        std::string fleet;           // the unit's fleet on the day of `end`
    };

    NewTripLookup();
    ~NewTripLookup();
    NewTripLookup(const NewTripLookup&) = delete;
    NewTripLookup& operator=(const NewTripLookup&) = delete;

    // start and end as the file gives them ("04/01/2026 06:00:00 am"); number: the trip's own or the proposal of a
    // new one.
    std::optional<Answer> Ask(const std::string& unit, const std::string& start, const std::string& end,
                              const std::string& number);

private:
    std::unique_ptr<platform::sql::Statement> statement_;
    bool failed_ = false;  // the statement could not be prepared: not tried again for this file
};
