// The trip bookkeeping of the origin/destination and state-mileage imports: a header line begins a trip, and each
// jurisdiction line adds a leg to it; the legs are counted and the unit's odometer runs on over them.
#pragma once

#include "import/DV_StatusClass.h"
#include "import/STARecord.h"

class STAStatusClass : public DV_StatusClass<STARecord> {
public:
    static constexpr short kPreviousNotSaved = 256;

    // Writes the current trip's row and begins the given trip with the record's unit, start and end, state 'E',
    // no legs; 256 (state 'B') when the previous row could not be written.
    short BeginTrip(const STARecord& record, const std::string& tripNumber) override;
    // Counts a leg of the current trip.
    long AddRecord(const STARecord&) override {
        ++counter_;
        return 0;
    }
    long Legs() const { return counter_; }
    // The trips BeginTrip begins are not written to the work table, which nothing reads after an import that
    // cannot run its trips (a state-mileage file's trips have their legs already).
    void SkipWorkRows() { skipRows_ = true; }
    // The odometer at the end of the last leg written (kept across trips until set again).
    double odometer = 0;

private:
    // Writes the current trip's row: a trip BeginTrip began and nothing saved since is new to the work table.
    [[nodiscard]] bool SaveNewTrip();

    DB_Query insert_{"TempTripFuel", "*"};
    bool insertPrepared_ = false;
    bool skipRows_ = false;
    std::string begun_;  // the trip BeginTrip began, until its row is written
};
