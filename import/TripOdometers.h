// The odometer readings of an import's routed trips, recomputed trip by trip in the order of their starts: a trip
// starts where the unit's trip that ended last before it ended (GetUnitOdometerBefore, the trip itself left out),
// and each leg exits at the start plus the miles of the legs up to it, in sequence order. Four statements are
// prepared once for the whole run and take each trip's values, so that ten thousand imported trips are not ten
// thousand times seven statements parsed and planned.
//
// The readings are written as the layer writes a number to four decimals, so that both ways store the same values.
#pragma once

#include <memory>
#include <string>

namespace platform::sql {
class Statement;
}

class TripOdometers {
public:
    TripOdometers();
    ~TripOdometers();
    TripOdometers(const TripOdometers&) = delete;
    TripOdometers& operator=(const TripOdometers&) = delete;

    // Sets the trip's start odometer and its legs' exit odometers; start as Trips.StartDate reads. False when the
    // engine refused a statement (then none is tried again for this run): the caller does the trip through the
    // database layer's own look-ups, which report the error.
    bool Update(const std::string& number, const std::string& unit, const std::string& start);

private:
    bool Prepare();
    bool StartOdometer(const std::string& number, const std::string& unit, const std::string& start,
                       double& odometer);
    [[nodiscard]] bool WriteLegs(const std::string& number, double odometer);

    std::unique_ptr<platform::sql::Statement> before_;   // the unit's trips that ended last before a start
    std::unique_ptr<platform::sql::Statement> setStart_; // a trip's start odometer
    std::unique_ptr<platform::sql::Statement> legs_;     // a trip's legs' miles in sequence order
    std::unique_ptr<platform::sql::Statement> setExit_;  // a leg's exit odometer
    bool failed_ = false;
};
