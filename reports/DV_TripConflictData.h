// The trips of the TCN report: the selection's trips in the report's order, each with its legs'
// distances and last odometer (those without legs are never listed), and the trips of their units to find each
// trip's next trip and the trips whose dates overlap its end. The trips are read by one statement and their legs
// by the trips' numbers, a few hundred trips a statement, each step forward in the legs' index by trip.
#pragma once

#include "reports/DV_ReportData.h"

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

class DV_TripConflictData : public DV_ReportData {
public:
    struct Trip {
        std::string number, unit, dateText, endDateText;
        double startOdometer = 0;  // in the report's distance unit
        double endOdometer = 0;    // the last leg's exit odometer
        double tollDistance = 0, nonTollDistance = 0;
        int copies = 1;  // the rows the selection's joins gave it; each counts its legs once
        bool hasLegs = false;
        bool negative = false;  // a leg with a negative distance
    };

    DV_TripConflictData(const std::string& distanceUnits, const std::string& volumeUnits);
    // Thirteen cells: the trip, the other trip when there is one (else five empty cells), the reason.
    void FormatRow(std::string& text, const Trip& trip, const Trip* other, const std::string& reason) const;

    // Reads Number, UnitID, StartDate, EndDate and StartOdometer of the trips of `table` (joins naming Trips),
    // in the given order, odometers converted to the unit ('M' or 'K'); false when the statement fails.
    bool ReadTrips(const std::string& table, const std::string& where, const std::string& order, char distanceUnit);
    // Adds each trip's legs in sequence; false when a statement fails.
    bool ReadLegs(char distanceUnit);
    // Reads every trip of the units of the trips with legs, in start date and start odometer order, by the units'
    // key (a few hundred units a statement); false when a statement fails.
    bool LoadUnitTrips();

    // The trips as read, those without legs too (they are never reported).
    const std::vector<Trip>& Trips() const { return trips_; }
    // A date as the trips are compared by (the stored form, which sorts); "" stays "".
    static std::string StoredDate(const std::string& shown);
    // The unit's first trip (by start date, then start odometer) other than `trip` that starts on or after the end
    // date (in the stored form), when it is a trip with legs; null when there is none, or that trip is not one.
    const Trip* FindNextTrip(const Trip& trip, const std::string& storedEnd) const;
    // The first other trip of the unit with legs that starts before the end date (in the stored form) and ends on
    // or after it; null when there is none.
    const Trip* FindDateConflict(const Trip& trip, const std::string& storedEnd) const;

private:
    struct UnitTrip {
        std::string start;  // stored form, sortable
        std::string end;
        std::int64_t trip = -1;  // its place in trips_ when it is a trip with legs
    };
    const std::vector<UnitTrip>* UnitTripsOf(const Trip& trip) const;

    std::vector<Trip> trips_;
    std::unordered_map<std::string, std::vector<UnitTrip>> unitTrips_;
};
