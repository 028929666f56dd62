// Route utilities of the C interface that the fuel-tax program binds: the distance from a place to a calculated
// route and the place at a distance or driving time along it. Each calls one of the adapter's plain functions.
#include "routeserver/ServerErrorCode.h"
#include "routeserver/TKVSApi.h"
#include "routeserver/TripSupport.h"

#include <algorithm>
#include <string>
#include <vector>

using namespace tkvs;
using Values = std::vector<std::string>;

namespace {

std::string Int(std::int64_t value) {
    return ApiTraceLog::Int(value);
}

// A distance of the adapter in tenths; a negative one (the adapter's failure) truncated as it is.
std::int32_t ExportTenths(float distance) {
    return distance < 0 ? static_cast<std::int32_t>(distance) : DistanceTenths(distance);
}

std::int32_t LocationAlongRoute(CallFrame& frame, const char* exportName, std::int32_t tripId, std::int32_t at,
                                char* buffer, std::int32_t length, bool emptyFirst) {
    auto leave = [&](std::int32_t result) { return frame.ExitWithText(result, buffer, std::max(length, 0)); };
    if (!buffer)
        return leave(frame.Fail(kInvalidPointer, -1));
    if (emptyFirst)
        buffer[0] = '\0';
    IRoute* route = FindRoute(tripId);
    if (!route)
        return leave(-1);
    auto locate = XtraFunction<GetLocAtFn>(exportName);
    if (!locate)
        return leave(frame.Fail(kDataServerMissing, -1));
    return leave(locate(route, at, buffer, length));
}

} // namespace

TKVS_API std::int32_t TKVSCalcDistToRoute(std::int32_t tripId, const char* place) {
    CallFrame frame("TKVSCalcDistToRoute", [&] { return Values{Int(tripId), ApiTraceLog::Get().Text(place)}; });
    return frame.Guard(-1, [&] {
        if (!place || !*place)
            return frame.Exit(frame.Fail(kInvalidPointer, -1));
        IRoute* route = FindRoute(tripId);
        if (!route)
            return frame.Exit(-1);
        auto distance = XtraFunction<CalcDistToRouteFn>("CalcDistToRoute");
        if (!distance)
            return frame.Exit(frame.Fail(kDataServerMissing, -1));
        return frame.Exit(ExportTenths(distance(route, place)));
    });
}

TKVS_API std::int32_t TKVSGetLocAtMiles(std::int32_t tripId, std::int32_t tenths, char* buffer, std::int32_t length) {
    CallFrame frame("TKVSGetLocAtMiles", [&] {
        return Values{Int(tripId), Int(tenths), ApiTraceLog::Get().Text(buffer, std::max(length, 0)), Int(length)};
    });
    return frame.Guard(
        -1, [&] { return LocationAlongRoute(frame, "GetLocAtMiles", tripId, tenths, buffer, length, false); });
}

TKVS_API std::int32_t TKVSGetLocAtMinutes(std::int32_t tripId, std::int32_t minutes, char* buffer,
                                          std::int32_t length) {
    CallFrame frame("TKVSGetLocAtMinutes", [&] {
        return Values{Int(tripId), Int(minutes), ApiTraceLog::Get().Text(buffer, std::max(length, 0)), Int(length)};
    });
    return frame.Guard(
        -1, [&] { return LocationAlongRoute(frame, "GetLocAtMinutes", tripId, minutes, buffer, length, true); });
}

TKVS_API void TKVSConvertLLToPlace(std::int32_t first, std::int32_t second) {
    CallFrame frame("TKVSConvertLLToPlace", [&] { return Values{Int(first), Int(second)}; });
    frame.ExitPlain();
}
