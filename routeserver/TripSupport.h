// Steps that many trip functions of the C interface share: finding a trip's route, reading and changing its
// options through a copy, unit conversions, report names and place texts.
#pragma once

#include "routeserver/AdapterInterfaces.h"
#include "routeserver/CallFrame.h"
#include "routeserver/DynDll.h"
#include "routeserver/ServerErrorCode.h"

#include <cstdint>
#include <cstring>
#include <string>

namespace tkvs {

// Trip option keys of the option set.
enum OptionKey : std::int32_t {
    kKeyUnits = 0,            // int32: 0 miles, 1 kilometres
    kKeyKeepDestination = 1,  // int32
    kKeyRouteType = 2,        // int16
    kKeyHubMode = 3,          // bool
    kKeyBreakHours = 7,       // float hours
    kKeyBreakWaitHours = 8,   // float hours
    kKeyBorderWaitHours = 10, // float hours
    kKeyTranslateAlias = 11,  // bool
    kKeyRouteFlags = 12,      // int32 flag word
    kKeyBordersOpen = 13,     // int32
    kKeyNotAlphabetical = 14, // int32
    kKeyCustomMode = 15,      // bool
    kKeyFerryMiles = 16,      // bool
    kKeyCost = 17,            // float per distance unit
    kKeyFavorMajorRoads = 20, // bool
    kKeyOnRoad = 21,          // bool
    kKeyHazMat = 22,          // int32
    kKeyRoadNameOnly = 24,    // bool
    kKeyTollMode = 25,        // int32
    kKeyAccessRule = 46,      // bool
    kKeyTripTimeType = 48,    // int32
};
constexpr std::int16_t kAirRouteType = 4;
constexpr std::int32_t kStopKeyLoaded = 2;

// The route engine and the route of a trip id; null stores 127 (no route engine) or 107 (no such trip).
IRoute* FindRoute(std::int32_t tripId, IRouteEngine** engine = nullptr);

// A value of the option set (its first sizeof(T) bytes), or `fallback` when the set or the key is missing.
template <typename T> T ReadOption(IOptions* options, std::int32_t key, T fallback = T{}) {
    const void* stored = options ? options->Get(key) : nullptr;
    if (!stored)
        return fallback;
    T value;
    std::memcpy(&value, stored, sizeof value);
    return value;
}

// Writes one key of a width given by T on `options`.
template <typename T> void WriteOption(IOptions& options, std::int32_t key, T value) {
    options.Set(key, &value);
}

// Changes the trip's options through a copy: `change` writes keys on it, then the route takes it in one step.
// False with code 115 when the route has no option set or no copy can be made (no code for a failed copy when
// `codeForCopy` is false).
template <typename Change> bool ChangeOptions(IRoute& route, Change&& change, bool codeForCopy = true) {
    IOptions* own = route.GetOptions();
    if (!own) {
        SetErrorCode(kOptimizationFailed);
        return false;
    }
    IOptions* copy = own->Clone();
    if (!copy) {
        if (codeForCopy)
            SetErrorCode(kOptimizationFailed);
        return false;
    }
    struct Destroy {
        IOptions* options;
        ~Destroy() { delete options; }
    } destroy{copy};
    change(*copy);
    route.SetOptions(copy);
    return true;
}

// Tenths of a distance: (distance + 0.05) x 10 in single precision, truncated.
std::int32_t DistanceTenths(double distance);
// Whole minutes of a number of hours: a negative number counts as 0; the fraction rounds to the nearest minute.
std::int32_t HoursToMinutes(float hours);
// The report name of a report type number, or null.
const char* ReportTypeName(std::int32_t type);

// UTF-16 text as UTF-8, at most `limit` characters.
std::string Narrow(const char16_t* text, std::size_t limit);
// Appends "; " and the place's street address (at most 63 characters) to a non-empty text in the buffer, within
// the room left; answers the length of the buffer's text.
std::int32_t AppendPlaceAddress(IBasePlace* place, char* buffer, std::int32_t length);
// The alias of that name in the region's alias list, or null.
IAlias* FindAlias(const char* region, const std::string& name);

// Calculates the route (the air distance for the air route type): 0 and the tenths in `tenths`, or the route's
// failure with 114 or 123 stored.
std::int32_t CalculateTripDistance(IRoute& route, float& tenths);
// The straight-line distance through the stops in tenths; -1 with 114 below two stops.
std::int32_t AirDistanceOfTrip(IRoute& route, float& tenths);

// The adapter's plain function `name` as a function pointer of type F, or null.
template <typename F> F XtraFunction(const char* name) {
    return reinterpret_cast<F>(XtraLibrary().Entry(name));
}

} // namespace tkvs
