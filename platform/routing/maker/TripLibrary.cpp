// quorv_trip: trips, their stops and options, runs over the route engine, legs, times, tolls and costs.
#include "platform/os/VersionBlock.h"
#include "platform/routing/GeoPoint.h"
#include "platform/routing/PingReducer.h"
#include "platform/routing/RouteGeometry.h"
#include "platform/routing/maker/Handles.h"
#include "platform/routing/maker/MakerCore.h"
#include "platform/routing/maker/TripInternal.h"
#include "platform/routing/maker/quorv_dquorvutil.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <ctime>
#include <mutex>
#include <numeric>
#include <optional>

#define QUORV_TEXT2(x) #x
#define QUORV_TEXT(x) QUORV_TEXT2(x)

QUORV_VERSION_BLOCK(
    "CompanyName\0"
    "Halvern\0"
    "ProductName\0"
    "TRAKVEL routing platform\0"
    "FileVersion\0" QUORV_TEXT(QUORV_VERSION_MAJOR) "." QUORV_TEXT(QUORV_VERSION_MINOR) ".0.0\0"
                                                                                        "FileDescription\0"
                                                                                        "Trip library\0"
                                                                                        "OriginalFilename\0"
                                                                                        "libquorv_trip.so\0");

#include "platform/routing/maker/quorv_dquorvutil.h"

namespace quorv {
namespace {

Handles<Trip>& Trips() {
    static Handles<Trip> table;
    return table;
}

// Default options of a new trip.
const std::map<int, int>& DefaultOptions() {
    static const std::map<int, int> options{{0, 0},  {1, 1},  {3, 0},  {4, 1},      {5, 0},  {6, 0},  {8, 0},
                                            {9, 0},  {10, 0}, {11, 1}, {12, 0},     {13, 0}, {14, 1}, {15, 0},
                                            {16, 0}, {17, 0}, {18, 0}, {19, 1},     {22, 0}, {23, 0}, {24, 0},
                                            {25, 0}, {30, 0}, {37, 1}, {42, 10000}, {61, 0}, {64, 1}, {66, 0}};
    return options;
}

std::mutex defaultsMutex;
std::map<std::string, int> defaultTrips; // region code -> handle
std::mutex stopDefaultsMutex;
std::array<int, 4> libraryStopDefaults{0, 0, 1, 0};

std::array<int, 4> LibraryStopDefaults() {
    std::lock_guard hold(stopDefaultsMutex);
    return libraryStopDefaults;
}

// A new trip, whole before its handle can be found; `region` names the region of a default trip.
int NewTrip(const std::string& region = {}) {
    const std::array<int, 4> stopDefaults = LibraryStopDefaults();
    return Trips().Create([&](int id) {
        auto trip = std::make_unique<Trip>(id);
        trip->options = DefaultOptions();
        trip->stopDefaults = stopDefaults;
        trip->defaultRegion = region;
        return trip;
    });
}

// Runs `work` on the trip of a handle, held for the whole call; -1 when there is no such trip.
template <typename F> int WithTrip(int handle, F&& work) {
    return Guard(-1, [&] {
        HeldTrip t = HoldTrip(handle);
        return t ? work(*t) : -1;
    });
}

bool ValidIndex(const Trip& t, int index) {
    return index >= 0 && index < static_cast<int>(t.stops.size());
}

TripStop StopOf(const Trip& t, const QuorvStopInfo& info) {
    return {info, t.stopDefaults};
}

double UnitFactor(const Trip& t) {
    return t.InKilometres() ? routing::kKmPerMile : 1.0;
}

long long DaysFromCivil(long long y, unsigned m, unsigned d) {
    y -= m <= 2;
    const long long era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<long long>(doe) - 719468;
}

void CivilFromStamp(long long stamp, uint16_t* out) {
    long long days = stamp / 86400;
    long long secs = stamp % 86400;
    if (secs < 0) {
        secs += 86400;
        --days;
    }
    days += 719468;
    const long long era = (days >= 0 ? days : days - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(days - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    const unsigned d = doy - (153 * mp + 2) / 5 + 1;
    const unsigned m = mp < 10 ? mp + 3 : mp - 9;
    const long long y = static_cast<long long>(yoe) + era * 400 + (m <= 2);
    out[0] = static_cast<uint16_t>(y);
    out[1] = static_cast<uint16_t>(m);
    out[2] = static_cast<uint16_t>(d);
    out[3] = static_cast<uint16_t>(secs / 3600);
    out[4] = static_cast<uint16_t>(secs / 60 % 60);
    out[5] = static_cast<uint16_t>(secs % 60);
}

// The figures of each leg from the route: time with breaks, border waits and time at stops; cost; tolls.
void ComputeLegs(Trip& t) {
    const routing::RoutingData* data = Data();
    const bool truck = t.Option(1, 1) != 0 && t.Option(11, 1) != 0;
    const double k = UnitFactor(t);
    const int between = t.Option(8), breakMinutes = t.Option(9), borderWait = t.Option(10);
    double driven = 0;
    t.legs.assign(t.result.legs.size(), {});
    for (size_t l = 0; l < t.result.legs.size(); ++l) {
        const routing::RouteLeg& leg = t.result.legs[l];
        LegFigures& f = t.legs[l];
        f.distance = leg.distance;
        f.minutes = leg.minutes + t.stops[l].options[1];
        if (between > 0 && breakMinutes > 0) {
            const long breaks =
                static_cast<long>((driven + leg.minutes) / between) - static_cast<long>(driven / between);
            f.minutes += static_cast<double>(breaks * breakMinutes);
        }
        driven += leg.minutes;
        for (size_t j = 1; j < leg.jurisdictions.size(); ++j)
            if (leg.jurisdictions[j].country != leg.jurisdictions[j - 1].country)
                f.minutes += borderWait;
        for (const auto& j : leg.jurisdictions)
            f.toll += j.toll / k * TollCentsPerMile(j.code, truck, 0);
        f.cost =
            f.distance * t.Option(15) / 100.0 + f.minutes / 60.0 * t.Option(16) / 100.0 + t.stops[l + 1].options[0];
        (void)data;
    }
}

routing::RouteOptions OptionsOf(const Trip& t) {
    routing::RouteOptions o;
    if (t.Option(0) == 1)
        o.type = routing::RouteType::Shortest;
    else if (t.Option(23))
        o.type = routing::RouteType::NationalNetwork;
    else if (t.Option(24))
        o.type = routing::RouteType::Trailer53;
    else if (t.Option(22))
        o.type = routing::RouteType::TollDiscouraged;
    o.bordersOpen = t.Option(19, 1) != 0;
    o.avoidTolls = t.Option(30) == 1;
    o.unit = t.Option(6) == 1 ? routing::DistanceUnit::Kilometers : routing::DistanceUnit::Miles;
    return o;
}

constexpr double kUnreachedMiles = 1e9;

// The trip's stops as the route engine takes them.
std::vector<routing::RouteStop> RouteStopsOf(const Trip& t, const routing::RoutingData& data) {
    std::vector<routing::RouteStop> stops;
    stops.reserve(t.stops.size());
    for (const TripStop& s : t.stops) {
        routing::RouteStop r;
        r.pos = PositionOf(s.info);
        const std::string state = Narrow(s.info.state, 4);
        r.jurisdiction = state.empty() ? -1 : data.Jurisdictions().Find(state);
        r.label = DisplayName(s.info);
        // A place or a postal code joins the roads through its town; a position (even one named after the town
        // nearest to it) joins its nearest roads alone.
        if (s.info.kind == 2) {
            const routing::Place* town = data.Places().FindCity(Narrow(s.info.city, 32), state);
            if (town && routing::NearMiles(town->pos, r.pos) < 0.01)
                r.townMiles = routing::TownMiles(town->population);
            else if (!Narrow(s.info.postalCode, 12).empty())
                r.townMiles = routing::TownMiles(0);
        }
        stops.push_back(std::move(r));
    }
    return stops;
}

int RunTrip(Trip& t, QuorvCallback* progress) {
    t.Invalidate();
    const routing::RoutingData* data = Data();
    if (!data || t.stops.size() < 2)
        return -1;
    if (CB_Call(progress, 0) != 0)
        return -2;
    const std::vector<routing::RouteStop> stops = RouteStopsOf(t, *data);
    routing::RouteOptions options = OptionsOf(t);
    const auto preferences = ActiveLinkPreferences();
    options.links = preferences.get();
    routing::RouteResult result = data->Engine().Run(stops, options);
    if (!result.ok)
        return result.failedLeg >= 0 ? -(100 * (result.failedLeg + 1) + 50) : -1;
    t.result = std::move(result);
    ComputeLegs(t);
    t.run = true;
    if (CB_Call(progress, 100) != 0) {
        t.Invalidate();
        return -2;
    }
    return 0;
}

// Cumulative figures through leg `leg`.
LegFigures Through(const Trip& t, int leg) {
    LegFigures sum;
    for (int i = 0; i <= leg; ++i) {
        sum.distance += t.legs[static_cast<size_t>(i)].distance;
        sum.minutes += t.legs[static_cast<size_t>(i)].minutes;
        sum.cost += t.legs[static_cast<size_t>(i)].cost;
        sum.toll += t.legs[static_cast<size_t>(i)].toll;
    }
    return sum;
}

int LegTime(int trip, int leg, bool arrival, uint16_t* y, uint16_t* mo, uint16_t* d, uint16_t* h, uint16_t* mi,
            uint16_t* s) {
    return WithTrip(trip, [&](Trip& t) {
        if (!t.run || leg < 0 || leg >= static_cast<int>(t.legs.size()))
            return -1;
        double total = 0;
        for (const LegFigures& f : t.legs)
            total += f.minutes;
        long long start = t.timeSet ? t.timeStamp : 0;
        if (t.timeSet && !t.departure)
            start -= static_cast<long long>(std::lround(total * 60));
        double before = 0;
        for (int i = 0; i < leg; ++i)
            before += t.legs[static_cast<size_t>(i)].minutes;
        if (arrival)
            before += t.legs[static_cast<size_t>(leg)].minutes;
        uint16_t out[6];
        CivilFromStamp(start + static_cast<long long>(std::lround(before * 60)), out);
        uint16_t* dest[6] = {y, mo, d, h, mi, s};
        for (int i = 0; i < 6; ++i)
            if (dest[i])
                *dest[i] = out[i];
        return 0;
    });
}

struct Profile {
    const char* name;
    int length, width, height, weight, axles, truck; // inches, pounds
};
constexpr Profile kProfiles[] = {{"Truck 53", 780, 102, 162, 80000, 5, 1},
                                 {"Truck 48", 720, 102, 162, 80000, 5, 1},
                                 {"Straight Truck", 360, 96, 150, 33000, 2, 1},
                                 {"Light Vehicle", 200, 80, 70, 5000, 2, 0}};

const Profile* FindProfile(const char* name) {
    if (!name)
        return nullptr;
    for (const Profile& p : kProfiles)
        if (SameText(p.name, Trim(name)))
            return &p;
    return nullptr;
}

} // namespace

std::optional<int32_t> Whole(double value) {
    const double rounded = std::round(value);
    if (!(rounded >= INT32_MIN && rounded <= INT32_MAX))
        return std::nullopt;
    return static_cast<int32_t>(rounded);
}

std::optional<int32_t> Thousandths(double value) {
    return Whole(value * 1000.0);
}

HeldTrip HoldTrip(int handle) {
    return HeldTrip(Trips().Hold(handle));
}

std::shared_ptr<Trip> ShareTrip(int handle) {
    return Trips().Hold(handle);
}

std::string HoursText(double minutes) {
    const long total = std::lround(minutes);
    char text[32];
    std::snprintf(text, sizeof text, "%ld:%02ld", total / 60, total % 60);
    return text;
}

} // namespace quorv

using namespace quorv;

QUORV_EXTERN_C int Trip_Version(void) {
    return QUORV_VERSION_MAJOR;
}

QUORV_EXTERN_C void Stop_Reset(QuorvStopInfo* stop) {
    if (stop)
        ResetStop(*stop);
}

QUORV_EXTERN_C int Trip_New(void) {
    return Guard(-1, [] { return NewTrip(); });
}

QUORV_EXTERN_C int Trip_GetDefaultID(const char* regionCode) {
    return Guard(-1, [&] {
        const int region = regionCode ? RegionIndex(regionCode) : RegionIndex("NA");
        if (region < 0)
            return -1;
        const std::string code = Regions()[static_cast<size_t>(region)].code;
        std::lock_guard hold(defaultsMutex);
        auto found = defaultTrips.find(code);
        if (found != defaultTrips.end())
            return found->second;
        const int id = NewTrip(code);
        if (id < 0)
            return -1;
        defaultTrips.emplace(code, id);
        return id;
    });
}

QUORV_EXTERN_C int Trip_Copy(int target, int source, const char*) {
    return Guard(-1, [&] {
        const std::shared_ptr<Trip> to = ShareTrip(target);
        const std::shared_ptr<Trip> from = ShareTrip(source);
        if (!to || !from)
            return -1;
        if (to == from)
            return 1;
        // Both held at once, in an order that two copies the other way round cannot deadlock on.
        std::scoped_lock hold(to->mutex, from->mutex);
        to->options = from->options;
        to->stopDefaults = from->stopDefaults;
        to->timeSet = from->timeSet;
        to->departure = from->departure;
        to->timeStamp = from->timeStamp;
        return 1;
    });
}

QUORV_EXTERN_C int Trip_Delete(int trip) {
    return WithTrip(trip, [&](Trip& t) {
        if (!t.defaultRegion.empty())
            return 0;
        return Trips().Remove(trip) ? 1 : -1;
    });
}

QUORV_EXTERN_C int Trip_GetDefTripNameW(int trip, quorv_char16* buffer, int length) {
    if (!buffer || length < 1)
        return -1;
    return WithTrip(trip, [&](Trip& t) {
        Widen(t.defaultRegion, buffer, static_cast<size_t>(length));
        return static_cast<int>(std::min<size_t>(t.defaultRegion.size(), static_cast<size_t>(length - 1)));
    });
}

QUORV_EXTERN_C int Trip_StopAdd(int trip, const QuorvStopInfo* stop) {
    if (!stop)
        return -1;
    return WithTrip(trip, [&](Trip& t) {
        t.stops.push_back(StopOf(t, *stop));
        t.Invalidate();
        return static_cast<int>(t.stops.size());
    });
}

QUORV_EXTERN_C int Trip_StopInsert(int trip, int index, const QuorvStopInfo* stop) {
    if (!stop)
        return -1;
    return WithTrip(trip, [&](Trip& t) {
        if (index < 0 || index > static_cast<int>(t.stops.size()))
            return -1;
        t.stops.insert(t.stops.begin() + index, StopOf(t, *stop));
        t.Invalidate();
        return static_cast<int>(t.stops.size());
    });
}

QUORV_EXTERN_C int Trip_StopReplace(int trip, int index, const QuorvStopInfo* stop) {
    if (!stop)
        return -1;
    return WithTrip(trip, [&](Trip& t) {
        if (!ValidIndex(t, index))
            return -1;
        t.stops[static_cast<size_t>(index)].info = *stop;
        t.Invalidate();
        return 1;
    });
}

QUORV_EXTERN_C int Trip_StopDelete(int trip, int index) {
    return WithTrip(trip, [&](Trip& t) {
        if (!ValidIndex(t, index))
            return -1;
        t.stops.erase(t.stops.begin() + index);
        t.Invalidate();
        return 1;
    });
}

QUORV_EXTERN_C int Trip_StopDeleteAll(int trip) {
    return WithTrip(trip, [&](Trip& t) {
        t.stops.clear();
        t.Invalidate();
        return 1;
    });
}

QUORV_EXTERN_C int Trip_StopCount(int trip) {
    return WithTrip(trip, [](Trip& t) { return static_cast<int>(t.stops.size()); });
}

QUORV_EXTERN_C int Trip_StopGet(int trip, int index, QuorvStopInfo* stop) {
    if (!stop)
        return -1;
    return WithTrip(trip, [&](Trip& t) {
        if (!ValidIndex(t, index))
            return -1;
        *stop = t.stops[static_cast<size_t>(index)].info;
        return 1;
    });
}

QUORV_EXTERN_C int Trip_SetOption(int trip, int option, int value) {
    return Guard(0, [&] {
        HeldTrip t = HoldTrip(trip);
        if (!t)
            return 0;
        t->options[option] = value;
        return 1;
    });
}

QUORV_EXTERN_C int Trip_GetOption(int trip, int option) {
    return Guard(0, [&] {
        HeldTrip t = HoldTrip(trip);
        return t ? t->Option(option) : 0;
    });
}

QUORV_EXTERN_C int Trip_GetOptionInternal(int trip, int, int) {
    return WithTrip(trip, [](Trip&) { return 0; });
}

QUORV_EXTERN_C int Trip_StopSetOption(int trip, int index, int option, int value) {
    if (option < 0 || option > 3)
        return -1;
    if (trip == -1 && index == -1) {
        std::lock_guard hold(stopDefaultsMutex);
        libraryStopDefaults[static_cast<size_t>(option)] = value;
        return 1;
    }
    return WithTrip(trip, [&](Trip& t) {
        if (index == -1) {
            t.stopDefaults[static_cast<size_t>(option)] = value;
            return 1;
        }
        if (!ValidIndex(t, index))
            return -1;
        t.stops[static_cast<size_t>(index)].options[static_cast<size_t>(option)] = value;
        return 1;
    });
}

QUORV_EXTERN_C int Trip_StopGetOption(int trip, int index, int option) {
    if (option < 0 || option > 3)
        return -1;
    if (trip == -1 && index == -1) {
        std::lock_guard hold(stopDefaultsMutex);
        return libraryStopDefaults[static_cast<size_t>(option)];
    }
    return WithTrip(trip, [&](Trip& t) {
        if (index == -1)
            return t.stopDefaults[static_cast<size_t>(option)];
        if (!ValidIndex(t, index))
            return -1;
        return t.stops[static_cast<size_t>(index)].options[static_cast<size_t>(option)];
    });
}

QUORV_EXTERN_C int Trip_SetTimeOfTrip(int trip, int departure, int setting, int year, int month, int day, int hour,
                                      int minute, int second, int weekday) {
    return WithTrip(trip, [&](Trip& t) {
        if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 60)
            return -1;
        long long days = 0;
        if (setting == 3) {
            if (weekday < 0 || weekday > 6)
                return -1;
            days = DaysFromCivil(2001, 1, 7) + weekday; // a week that begins on a Sunday
        } else {
            // A day the month does not have (29 February of a common year, 31 April) is refused as month 13 is,
            // never carried into the next month.
            static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
            const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
            if (year < 1900 || year > 2999 || month < 1 || month > 12 || day < 1 ||
                day > kDays[month - 1] + (month == 2 && leap ? 1 : 0))
                return -1;
            days = DaysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day));
        }
        t.timeSet = true;
        t.departure = departure != 0;
        t.timeStamp = days * 86400 + hour * 3600 + minute * 60 + second;
        return 1;
    });
}

QUORV_EXTERN_C int Trip_GetLegETA(int trip, int leg, uint16_t* year, uint16_t* month, uint16_t* day, uint16_t* hour,
                                  uint16_t* minute, uint16_t* second) {
    return LegTime(trip, leg, true, year, month, day, hour, minute, second);
}

QUORV_EXTERN_C int Trip_GetLegETD(int trip, int leg, uint16_t* year, uint16_t* month, uint16_t* day, uint16_t* hour,
                                  uint16_t* minute, uint16_t* second) {
    return LegTime(trip, leg, false, year, month, day, hour, minute, second);
}

QUORV_EXTERN_C int Trip_Run(int trip, QuorvCallback* progress, int, int) {
    return WithTrip(trip, [&](Trip& t) { return RunTrip(t, progress); });
}

QUORV_EXTERN_C int Trip_Optimize(int trip, QuorvCallback* progress) {
    return WithTrip(trip, [&](Trip& t) {
        if (t.stops.size() < 3)
            return 0;
        const bool keepLast = t.Option(4, 1) == 1;
        if (keepLast && t.stops.size() < 4)
            return RunTrip(t, progress) == 0 ? 1 : 0;
        const routing::RoutingData* data = Data();
        if (!data)
            return -1;
        // The road miles from each stop to every other, by the trip's own route type and options; a stop no road
        // reaches from another counts as very far from it.
        const std::vector<routing::RouteStop> stops = RouteStopsOf(t, *data);
        routing::RouteOptions options = OptionsOf(t);
        const auto preferences = ActiveLinkPreferences();
        options.links = preferences.get();
        options.unit = routing::DistanceUnit::Miles;
        std::vector<std::vector<double>> miles;
        for (const routing::RouteStop& from : stops) {
            std::vector<double>& row = miles.emplace_back();
            for (const auto& reach : data->Engine().DistancesFrom(from, stops, options))
                row.push_back(reach.ok ? reach.distance : kUnreachedMiles);
        }
        const std::vector<size_t> order = ShortOrder(miles, keepLast);
        std::vector<TripStop> sorted;
        for (size_t i : order)
            sorted.push_back(t.stops[i]);
        t.stops = std::move(sorted);
        return RunTrip(t, progress) == 0 ? 1 : 0;
    });
}

// Whether a ping can be a position of a truck on the network: in a state or province, or on water within reach of
// its places (a lake, a ferry). A receiver without a fix reports 0,0 and a device carried abroad reports where it
// is: no road is within a route's reach of such a ping, so as a stop it would fail the whole trip's run. It is left
// out as a position that cannot be read is. The reach is the farthest the route engine joins a stop to a road.
constexpr double kPingReachMiles = 600.0;
static bool OnTheMap(const routing::RoutingData& data, routing::LatLon p) {
    if (data.Jurisdictions().Locate(p) >= 0)
        return true;
    const std::optional<routing::PlaceMatch> nearest = data.Places().Nearest(p);
    return nearest && routing::GreatCircleMiles(p, nearest->pos) <= kPingReachMiles;
}

QUORV_EXTERN_C int Trip_Reduce(int trip, const int32_t* pings, int count, double tolerance, int reduce) {
    if (!pings || count < 2)
        return -1;
    return WithTrip(trip, [&](Trip& t) {
        const routing::RoutingData* data = Data();
        if (!data)
            return -1;
        std::vector<routing::LatLon> points;
        points.reserve(static_cast<size_t>(count));
        for (int i = 0; i < count; ++i) {
            const routing::LatLon p{pings[2 * i] / 1e6, pings[2 * i + 1] / 1e6};
            if (std::abs(p.lat) > 90 || std::abs(p.lon) > 180)
                return -1;
            if (!OnTheMap(*data, p))
                continue;
            points.push_back(p);
        }
        if (points.size() < 2) {
            // No route is left to run: the stops of an earlier reduction go too, or a run after this failure would
            // answer their distance as this one's.
            t.stops.clear();
            return -1;
        }
        if (reduce)
            points = routing::ReducePings(points, tolerance > 0 ? tolerance : 0.5);
        t.stops.clear();
        for (const routing::LatLon& p : points) {
            TripStop s{};
            ResetStop(s.info);
            s.options = t.stopDefaults;
            s.info.longitude = Millionths(p.lon);
            s.info.latitude = Millionths(p.lat);
            s.info.kind = 3;
            const int j = data->Jurisdictions().Locate(p);
            if (j >= 0) {
                Widen(data->Jurisdictions().At(j).code, s.info.state, 4);
            } else {
                // A ping on a lake or the sea (a ferry, a pier the map counts as water) takes the state of the
                // place that names it, as a ping on land has its own: its stop is then named in the same form as
                // every other reduced stop ("Shorewood, WI, WI"), and a state-mileage header reads its places alike.
                routing::PlaceMatch named;
                named.kind = routing::MatchKind::LatLong;
                named.pos = p;
                data->Places().NamePosition(named);
                if (!named.city.empty() && data->Jurisdictions().Find(named.state) >= 0)
                    Widen(named.state, s.info.state, 4);
            }
            t.stops.push_back(s);
        }
        t.Invalidate();
        return 0;
    });
}

QUORV_EXTERN_C int Trip_GetDistance(int trip) {
    return WithTrip(trip, [](Trip& t) {
        if (!t.run)
            return 0;
        return Thousandths(t.result.distance / UnitFactor(t)).value_or(-1);
    });
}

QUORV_EXTERN_C int Trip_RptGetLegData(int trip, int leg, int32_t* legDistance, int32_t* totalDistance, int32_t* legCost,
                                      int32_t* totalCost, int32_t* legTime, int32_t* totalTime, int32_t* reserved,
                                      int32_t* toll) {
    return WithTrip(trip, [&](Trip& t) {
        if (!t.run || leg < 0 || leg >= static_cast<int>(t.legs.size()))
            return -1;
        const LegFigures& f = t.legs[static_cast<size_t>(leg)];
        const LegFigures sum = Through(t, leg);
        // Every figure is checked before any is written: a figure too large for 32 bits fails the call.
        const std::optional<int32_t> figures[] = {
            Thousandths(f.distance),       Thousandths(sum.distance),       Whole(f.cost), Whole(sum.cost),
            Thousandths(f.minutes / 60.0), Thousandths(sum.minutes / 60.0), int32_t{0},    Whole(sum.toll)};
        for (const auto& figure : figures)
            if (!figure)
                return -1;
        int32_t* outs[] = {legDistance, totalDistance, legCost, totalCost, legTime, totalTime, reserved, toll};
        for (size_t i = 0; i < std::size(outs); ++i)
            if (outs[i])
                *outs[i] = *figures[i];
        return 0;
    });
}

QUORV_EXTERN_C void Trip_ConvertDuration(int32_t time, int32_t* hours, int32_t* minutes) {
    const long long total = std::llround(static_cast<double>(time) * 60.0 / 1000.0); // minutes
    if (hours)
        *hours = static_cast<int32_t>(total / 60);
    if (minutes)
        *minutes = static_cast<int32_t>(total % 60);
}

QUORV_EXTERN_C int Trip_GetTollForDiscountProgram(int trip, int program, const char*) {
    if (program < 0 || program >= kTollPrograms)
        return -1;
    return WithTrip(trip, [&](Trip& t) {
        if (!t.run)
            return 0;
        const bool truck = t.Option(1, 1) != 0 && t.Option(11, 1) != 0;
        const double k = UnitFactor(t);
        double cents = 0;
        for (const auto& j : t.result.jurisdictions)
            cents += j.toll / k * TollCentsPerMile(j.code, truck, program);
        return static_cast<int>(std::lround(cents));
    });
}

QUORV_EXTERN_C int Trip_LoadVehicleProfile(const char* name, const char*, int trip) {
    const Profile* p = FindProfile(name);
    if (!p)
        return 0;
    return Guard(0, [&] {
        HeldTrip t = HoldTrip(trip);
        if (!t)
            return 0;
        t->options[32] = p->length;
        t->options[33] = p->width;
        t->options[34] = p->height;
        t->options[35] = p->weight;
        t->options[45] = p->axles;
        t->options[11] = p->truck;
        t->options[1] = p->truck;
        return 1;
    });
}

QUORV_EXTERN_C int Trip_GetVehicleProfile(const char* name, const char*, int, int32_t* length, int32_t* width,
                                          int32_t* height, int32_t* weight, int32_t* axles, int32_t* hazmat,
                                          int32_t* truck, int32_t* r1, int32_t* r2, int32_t* r3, int32_t* r4,
                                          int32_t* r5, int32_t* r6, int32_t* r7, int32_t* r8, int32_t* r9) {
    const Profile* p = FindProfile(name);
    if (!p)
        return 0;
    const int32_t values[] = {p->length, p->width, p->height, p->weight, p->axles, 0, p->truck, 0,
                              0,         0,        0,         0,         0,        0, 0,        0};
    int32_t* outs[] = {length, width, height, weight, axles, hazmat, truck, r1, r2, r3, r4, r5, r6, r7, r8, r9};
    for (size_t i = 0; i < std::size(outs); ++i)
        if (outs[i])
            *outs[i] = values[i];
    return 1;
}

QUORV_EXTERN_C int Trip_DistanceToLeg(int trip, int leg, int32_t longitude, int32_t latitude, int32_t* nearLongitude,
                                      int32_t* nearLatitude) {
    return WithTrip(trip, [&](Trip& t) {
        if (!t.run)
            return -1;
        routing::LatLon nearest;
        const auto miles = routing::DistanceToLeg(t.result, leg, {latitude / 1e6, longitude / 1e6}, &nearest);
        const std::optional<int32_t> thousandths = miles ? Thousandths(*miles) : std::nullopt;
        if (!thousandths)
            return -1;
        if (nearLongitude)
            *nearLongitude = Millionths(nearest.lon);
        if (nearLatitude)
            *nearLatitude = Millionths(nearest.lat);
        return *thousandths;
    });
}

QUORV_EXTERN_C int Trip_GetLatLongsEnRoute(int trip, int32_t* points, int count) {
    return WithTrip(trip, [&](Trip& t) {
        if (!t.run)
            return 0;
        const auto& shape = t.result.shape;
        if (points)
            for (size_t i = 0; i < shape.size() && static_cast<int>(i) < count; ++i) {
                points[2 * i] = Millionths(shape[i].lon);
                points[2 * i + 1] = Millionths(shape[i].lat);
            }
        return static_cast<int>(shape.size());
    });
}
