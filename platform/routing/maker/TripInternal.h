// The trip library's own objects: trips with their stops, options and the figures of their last run, the
// avoid/favor link sets and the toll rates. Internal to quorv_trip.
#pragma once

#include "platform/routing/RouteTypes.h"
#include "platform/routing/maker/quorv_trip.h"

#include <array>
#include <cstdint>
#include <map>
#include <memory>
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

// The trip of a handle, or null.
Trip* FindTrip(int handle);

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

// "h:mm" of minutes.
std::string HoursText(double minutes);

} // namespace quorv
