// The root of the import status classes, which group an import's lines into trips (see DV_StatusClass.h).
#pragma once

#include <string>

class StatusBase {
public:
    virtual ~StatusBase() = default;
    // The state letter of a trip: 'E' begun by this import, 'D' already in Trips, 'S' already with stops, 'B' and
    // 'C' refused for its unit or trailer or because the previous trip could not be saved.
    virtual char TripState(const std::string& tripNumber) = 0;
    // Walk the import's trips: number, tax-paid letter and state letter of each; false at the end.
    virtual bool FirstTrip(std::string& number, std::string& taxPaid, std::string& state) = 0;
    virtual bool NextTrip(std::string& number, std::string& taxPaid, std::string& state) = 0;
    // The import's work table is there and holds no other import's trips.
    virtual bool WorkTableReady() const { return true; }
};
