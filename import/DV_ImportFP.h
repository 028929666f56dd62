// The fuel purchase importer (kind 4, "Fuel Purchases(*.fp)"): every line is one fuel purchase of a unit, added
// as a stop to the trip its line names, to an existing trip of the unit it falls within, or to a trip of its own
// that the import creates, numbered with the format's trip-number prefix ("FP-1", "FP-2", ...). Only the trips
// the import created are dated by their purchases and routed; a trip that stood in Trips before keeps its dates,
// its distance and its odometers.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <utility>
#include <string>
#include <unordered_map>
#include <vector>

#include "import/DV_ImportMStop.h"
#include "import/StoredPurchases.h"
#include "platform/sql/Engine.h"

class DV_ImportFP : public DV_ImportMStop {
public:
    DV_ImportFP(ImportProgress& dialog, std::string inputPath, bool runAllowed, const ImportContext* context,
                const ImportFormat& format);

    // The report's words for a line whose purchase the database holds already.
    static const char* const kAlreadyStored;

    // Runs the trips the import created; the stored trips that took purchases are reported as not run.
    int RunTrips() override;

    // A Trips row the purchase belongs to: the one numbered tripNumber, or (tripNumber empty) one of the record's
    // unit, within whose start and end the purchase lies when matching is on. The trip becomes the status
    // object's current trip in state 'S' (stops continue its sequence); with keepLoaded a trip already in the
    // work table is taken as it stands there.
    bool FindExistingTrip(const FuelPurchaseRecord& record, std::string& tripNumber, bool keepLoaded);

    // A Trips row of a unit as the import found it: number, start and end (moments, see ImportMoment.h) and its
    // highest stop sequence.
    struct UnitTrip {
        std::string number;
        std::int64_t start = 0, end = 0;
        long lastStop = 0;
    };

protected:
    bool StoreRecord(FuelPurchaseRecord& record) override;
    void LogBadRecord(std::ostream& report, long lineNumber, const std::string& line,
                      const FuelPurchaseRecord& record) override;
    void ClearRecord(FuelPurchaseRecord& record) override;
    // Every trip the import created takes the start and end its purchases spanned, once the import is saved.
    void Finish(int result) override;
    void WriteSummary(std::ostream&) override {}
    bool ResolveTrip(const FuelPurchaseRecord& record, std::string& tripNumber) override;
    bool WriteTrip(const FuelPurchaseRecord& record, std::string& tripNumber) override;
    bool IsFatalError() const override;
    bool ValidateUnit(const FuelPurchaseRecord& record, const std::string& tripNumber) override;

private:
    // The unit's trips that overlap the month of the moment `at`, read once per import and month in the order of
    // their end (then start, then number); none when a date of them does not read, and then each purchase asks
    // the database.
    const std::optional<std::vector<UnitTrip>>& TripsOfUnit(const std::string& unit, std::int64_t at);
    // A trip the import created joins its unit's trips.
    void AddUnitTrip(const std::string& unit, const std::string& number, const std::string& when);

    // Whether a stop of the unit, or of the unit of the trip the line names, holds this purchase already: the same
    // moment (`at`, stored form; nullopt when the record's does not read), volume (in gallons as stored), invoice
    // and jurisdiction.
    bool AlreadyStored(const FuelPurchaseRecord& record, const std::optional<std::int64_t>& at, double gallons);
    // The unit of the trip numbered `tripNumber` (nullopt when Trips holds none), asked once for the lines of a trip.
    const std::optional<std::string>& NamedTripUnit(const std::string& tripNumber);
    // The moment of the current line's purchase (nullopt when its date and time do not read), worked out once.
    const std::optional<std::int64_t>& LineMoment(const FuelPurchaseRecord& record);
    // The record's volume in gallons, as its stop stores it.
    static double StoredGallons(const FuelPurchaseRecord& record);

    // A unit's trips of one month (yyyymm).
    struct MonthTrips {
        int month = 0;
        std::optional<std::vector<UnitTrip>> trips;
    };
    // By unit, the months read.
    std::unordered_map<std::string, std::vector<MonthTrips>> unitTrips_;
    // The question TripsOfUnit asks of each unit and month, prepared once (none until the first purchase, or when
    // the engine refused it).
    std::unique_ptr<platform::sql::Statement> unitTripsQuery_;
    bool unitTripsFailed_ = false;
    // The purchases the database holds, read a month at a time for AlreadyStored.
    StoredPurchases stored_;
    bool duplicate_ = false; // the current line's purchase is stored already
    std::optional<std::int64_t> lineMoment_;
    std::string namedTrip_;                    // the trip last asked about by NamedTripUnit
    std::optional<std::string> namedTripUnit_; // its unit
    bool namedTripRead_ = false;
    bool lineMomentRead_ = false;
};
