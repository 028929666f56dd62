// The row list of the TCN report: one row per trip of the selection, and the trips of the selection's units to
// find each trip's next trip and the trips whose dates overlap its end.
#pragma once

#include "reports/DV_ReportData.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

class DV_TripConflictData : public DV_ReportData {
public:
    DV_TripConflictData(const std::string& distanceUnits, const std::string& volumeUnits);
    // Thirteen cells: the trip, the other trip when there is one (else five empty cells), the reason.
    void FormatRow(std::string& text, const DV_ReportRow* row, const DV_ReportRow* other, const std::string& reason);

    // Reads every trip of the units that the list's rows name, in start date and start odometer order, by the
    // units' key (a few hundred units a statement); false when a statement fails.
    bool LoadUnitTrips();
    // A date as the trips are compared by (the stored form, which sorts); "" stays "".
    static std::string StoredDate(const std::string& shown);
    // The row of the unit's first trip (by start date, then start odometer) other than `trip` that starts on or
    // after the end date (in the stored form), when the list holds it; null when there is none, or that trip is
    // not in the list.
    DV_ReportRow* FindNextTrip(const std::string& trip, const std::string& unit, const std::string& storedEnd);
    // The row of the first other trip of the unit, of those the list holds, that starts before the end date (in
    // the stored form) and ends on or after it; null when there is none.
    DV_ReportRow* FindDateConflict(const std::string& trip, const std::string& unit, const std::string& storedEnd);

private:
    struct UnitTrip {
        std::string number;
        std::string start;  // stored form, sortable
        std::string end;
    };
    std::map<std::string, std::vector<UnitTrip>> unitTrips_;
};
