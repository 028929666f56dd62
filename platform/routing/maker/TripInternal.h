// The trip library's own objects: trips with their stops, options and the figures of their last run, the
// avoid/favor link sets and the toll rates. Internal to quorv_trip.
#pragma once

#include "platform/routing/RouteTypes.h"
#include "platform/routing/maker/quorv_trip.h"

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace quorv {

struct TripStop {
    QuorvStopInfo info;
    std::array<int, 4> options; // cost (cents), minutes at the stop, loaded, on duty
};

// Figures of one leg after a run, in the trip's unit; times in minutes; money in cents.
struct LegFigures {
    double distance = 0;
    double minutes = 0; // driving, breaks, border waits and the time at the leg's first stop
    double cost = 0;
    double toll = 0;
};

struct Trip {
    explicit Trip(int id) : handle(id), object(id) {}

    // Held by every call that reads or changes the trip, for the whole call.
    mutable std::recursive_mutex mutex;

    int handle;
    std::string defaultRegion; // region code of a default trip, empty for other trips
    std::vector<TripStop> stops;
    std::map<int, int> options;
    std::array<int, 4> stopDefaults{0, 0, 1, 0};

    // Time of the trip.
    bool timeSet = false;
    bool departure = true;
    long long timeStamp = 0; // seconds since 1970 (UTC-like calendar, no zone)

    // The last run; cleared when the stops change.
    bool run = false;
    routing::RouteResult result;
    std::vector<LegFigures> legs;
    std::array<std::vector<std::string>, 7> lines; // built on first request
    bool reportsBuilt = false;
    GP_Trip object;
    std::vector<GP_Leg> gpLegs; // built on first request
    bool gpBuilt = false;

    int Option(int key, int fallback = 0) const {
        auto found = options.find(key);
        return found == options.end() ? fallback : found->second;
    }
    // Whether the trip's figures are in kilometres: those of its last run keep the unit they were run in (a unit
    // set since applies from the next run); before a run, the unit set.
    bool InKilometres() const { return run ? result.unit == routing::DistanceUnit::Kilometers : Option(6) == 1; }
    void Invalidate() {
        run = false;
        result = {};
        legs.clear();
        reportsBuilt = false;
        for (auto& l : lines)
            l.clear();
        gpBuilt = false;
        gpLegs.clear();
    }
};

// A trip held for one call: it stays alive (even if another thread deletes it meanwhile) and no other call
// reads or changes it until the hold ends. Empty when the handle names no trip.
class HeldTrip {
public:
    HeldTrip() = default;
    explicit HeldTrip(std::shared_ptr<Trip> trip) : trip_(std::move(trip)) {
        if (trip_)
            lock_ = std::unique_lock(trip_->mutex);
    }
    explicit operator bool() const { return trip_ != nullptr; }
    Trip* operator->() const { return trip_.get(); }
    Trip& operator*() const { return *trip_; }

private:
    std::shared_ptr<Trip> trip_; // declared first: the lock ends before the trip may go
    std::unique_lock<std::recursive_mutex> lock_;
};

// The trip of a handle, held for the caller.
HeldTrip HoldTrip(int handle);
// The trip of a handle without holding it, to hold together with another (Trip_Copy), or null.
std::shared_ptr<Trip> ShareTrip(int handle);

// Report lines of a trip (built once per run) and the fixed header lines of each type.
const std::vector<std::string>& ReportLines(Trip& trip, int type);
const std::vector<std::string>& HeaderLines(int type, const Trip& trip);
// The geometry of the legs of a run trip (built once per run).
void BuildLegObjects(Trip& trip);

// The link preferences of the active avoid/favor sets, null when no active set holds links.
std::unique_ptr<routing::ILinkPreferences> ActiveLinkPreferences();

// Toll in cents per mile of a toll stretch in a jurisdiction: truck or light vehicle, with the electronic rate
// when `program` (0 cash) is honoured there.
double TollCentsPerMile(const std::string& jurisdiction, bool truck, int program);
constexpr int kTollPrograms = 32;

// A figure rounded to a whole number, or in thousandths, as the interface's 32 bits carry it; nullopt when it
// does not fit (the distance of a trip of some hundred thousand stops): the call then fails rather than answer a
// wrapped, negative figure.
std::optional<int32_t> Whole(double value);
std::optional<int32_t> Thousandths(double value);

// "h:mm" of minutes.
std::string HoursText(double minutes);

// The visiting order of least distance, `miles[i][j]` from stop i to stop j: every order for a trip of up to a dozen
// stops that may move, else nearest neighbour then 2-opt. The first stop stays, the last too when `keepLast`.
std::vector<size_t> ShortOrder(const std::vector<std::vector<double>>& miles, bool keepLast);

} // namespace quorv
