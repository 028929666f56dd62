// Route utilities of the C interface: distances from a place to a calculated route, the place or position at a
// distance or driving time along it, the positions along it, custom places and the avoid/favor link sets. Each
// finds the route and calls one of the adapter's plain functions.
#include "routeserver/DynDll.h"
#include "routeserver/ServerErrorCode.h"
#include "routeserver/TKVSApi.h"
#include "routeserver/TripSupport.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

using namespace tkvs;
using Values = std::vector<std::string>;

namespace {

std::string Int(std::int64_t value) {
    return ApiTraceLog::Int(value);
}

// The compass direction of TKVSAirDistToRte2: two characters and the terminator.
constexpr std::int64_t kDirectionTextSize = 3;

// A distance of the adapter in tenths; a negative one (the adapter's failure) truncated as it is.
std::int32_t ExportTenths(float distance) {
    return distance < 0 ? static_cast<std::int32_t>(distance) : DistanceTenths(distance);
}

// Distance from a place to the route or one of its legs: the frame shared by the three distance functions.
template <typename Call>
std::int32_t DistanceToRoute(CallFrame& frame, std::int32_t tripId, const char* place, Call&& call) {
    if (!place || !*place)
        return frame.Exit(frame.Fail(kInvalidPointer, -1));
    IRoute* route = FindRoute(tripId);
    if (!route)
        return frame.Exit(-1);
    return frame.Exit(call(*route));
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

TKVS_API std::int32_t TKVSAirDistToRte(std::int32_t tripId, const char* place, std::int32_t leg) {
    CallFrame frame("TKVSAirDistToRte",
                    [&] { return Values{Int(tripId), ApiTraceLog::Get().Text(place), Int(leg)}; });
    return frame.Guard(-1, [&] {
        return DistanceToRoute(frame, tripId, place, [&](IRoute& route) {
            auto distance = XtraFunction<AirDistToRteFn>("AirDistToRte");
            return distance ? ExportTenths(distance(&route, place, leg, nullptr, 0))
                            : frame.Fail(kDataServerMissing, -1);
        });
    });
}

TKVS_API std::int32_t TKVSAirDistToRte2(std::int32_t tripId, const char* place, std::int32_t leg, char* direction,
                                        std::int32_t flag) {
    // The direction buffer is a caller's buffer of its fixed size: the trace shows its text on entry and on exit,
    // never reading past it.
    CallFrame frame("TKVSAirDistToRte2", [&] {
        return Values{Int(tripId), ApiTraceLog::Get().Text(place), Int(leg),
                      ApiTraceLog::Get().Text(direction, kDirectionTextSize), Int(flag)};
    });
    return frame.Guard(-1, [&] {
        if (!direction)
            return frame.Exit(frame.Fail(kInvalidPointer, -1));
        std::int32_t result = -1;
        if (!place || !*place) {
            result = frame.Fail(kInvalidPointer, -1);
        } else if (IRoute* route = FindRoute(tripId)) {
            auto distance = XtraFunction<AirDistToRteFn>("AirDistToRte");
            result = distance ? ExportTenths(distance(route, place, leg, direction, flag != 0 ? 1 : 0))
                              : frame.Fail(kDataServerMissing, -1);
        }
        return frame.ExitWithText(result, direction, kDirectionTextSize);
    });
}

namespace {

// The position at a distance or time along the route. The adapter writes at most TKVS_LATLONG_TEXT_LENGTH characters.
std::int32_t PositionAlongRoute(CallFrame& frame, const char* exportName, std::int32_t tripId, std::int32_t at,
                                char* buffer, std::int32_t flag) {
    auto leave = [&](std::int32_t result) { return frame.ExitWithText(result, buffer); };
    if (!buffer)
        return leave(frame.Fail(kInvalidPointer, -1));
    buffer[0] = '\0';
    IRoute* route = FindRoute(tripId);
    if (!route)
        return leave(-1);
    auto locate = XtraFunction<LatLongAtFn>(exportName);
    if (!locate)
        return leave(frame.Fail(kDataServerMissing, -1));
    // The adapter's text goes through a buffer of its own size first, so the caller's buffer of the documented
    // size is never written past.
    char text[64] = {};
    const std::int32_t result = locate(route, at, text, flag != 0 ? 1 : 0);
    text[sizeof text - 1] = '\0';
    std::size_t n = std::min<std::size_t>(std::strlen(text), TKVS_LATLONG_TEXT_LENGTH - 1);
    std::memcpy(buffer, text, n);
    buffer[n] = '\0';
    return leave(result);
}

// The call of an export on a route that makes for the caller: the default region's temporary route, destroyed
// when the call returns.
template <typename Call>
std::int32_t WithTemporaryRoute(CallFrame& frame, Call&& call) {
    IRouteEngine* engine = frame.RouteEngine();
    if (!engine)
        return -1;
    std::unique_ptr<IRoute> route(engine->NewRoute(nullptr));
    if (!route)
        return frame.Fail(kInvalidTripId, -1);
    return call(route.get());
}

// The avoid/favor link set functions of a route: the route is calculated first.
template <typename Call>
std::int32_t OnCalculatedRoute(CallFrame& frame, std::int32_t tripId, Call&& call) {
    IRoute* route = FindRoute(tripId);
    if (!route)
        return frame.Exit(-1);
    float tenths = -1.0f;
    if (CalculateTripDistance(*route, tenths) != 0)
        return frame.Exit(-1);
    return frame.Exit(call(route));
}

} // namespace

TKVS_API std::int32_t TKVSLatLongAtMiles(std::int32_t tripId, std::int32_t tenths, char* buffer, std::int32_t flag) {
    CallFrame frame("TKVSLatLongAtMiles",
                    [&] { return Values{Int(tripId), Int(tenths), ApiTraceLog::Pointer(buffer), Int(flag)}; });
    return frame.Guard(-1, [&] { return PositionAlongRoute(frame, "LatLongAtMiles", tripId, tenths, buffer, flag); });
}

TKVS_API std::int32_t TKVSLatLongAtMinutes(std::int32_t tripId, std::int32_t minutes, char* buffer,
                                           std::int32_t flag) {
    CallFrame frame("TKVSLatLongAtMinutes",
                    [&] { return Values{Int(tripId), Int(minutes), ApiTraceLog::Pointer(buffer), Int(flag)}; });
    return frame.Guard(-1,
                       [&] { return PositionAlongRoute(frame, "LatLongAtMinutes", tripId, minutes, buffer, flag); });
}

TKVS_API std::int32_t TKVSLatLongsEnRoute(std::int32_t tripId, double* pairs, std::int32_t count, std::int32_t flag) {
    CallFrame frame("TKVSLatLongsEnRoute",
                    [&] { return Values{Int(tripId), ApiTraceLog::Pointer(pairs), Int(count), Int(flag)}; });
    return frame.Guard(-1, [&] {
        // A negative count would make the adapter size its work array from it.
        if (pairs && count < 0)
            return frame.Exit(-1);
        IRoute* route = FindRoute(tripId);
        if (!route)
            return frame.Exit(-1);
        auto positions = XtraFunction<LatLongsEnRouteFn>("LatLongsEnRoute");
        if (!positions)
            return frame.Exit(frame.Fail(kDataServerMissing, -1));
        return frame.Exit(positions(route, pairs, count, flag != 0 ? 1 : 0));
    });
}

TKVS_API std::int32_t TKVSAddCustomPlace(std::int16_t serverId, const char* place, const char* second) {
    CallFrame frame("TKVSAddCustomPlace", [&] {
        return Values{Int(serverId), ApiTraceLog::Get().Text(place), ApiTraceLog::Get().Text(second)};
    });
    return frame.Guard(-1, [&] {
        if (!place || !*place || !second || !*second)
            return frame.Exit(frame.Fail(kInvalidPointer, -1));
        return frame.Exit(WithTemporaryRoute(frame, [&](IRoute* route) {
            auto add = XtraFunction<AddCustomPlaceFn>("AddCustomPlace");
            return add ? add(route, place, 0) : frame.Fail(kDataServerMissing, -1);
        }));
    });
}

TKVS_API std::int32_t TKVSDeleteCustomPlace(std::int16_t serverId, const char* name) {
    CallFrame frame("TKVSDeleteCustomPlace",
                    [&] { return Values{Int(serverId), ApiTraceLog::Get().Text(name)}; });
    return frame.Guard(-1, [&] {
        if (!name || !*name)
            return frame.Exit(frame.Fail(kInvalidPointer, -1));
        return frame.Exit(WithTemporaryRoute(frame, [&](IRoute*) {
            auto remove = XtraFunction<DeleteCustomPlaceFn>("DeleteCustomPlace");
            return remove ? remove(0, name) : frame.Fail(kDataServerMissing, -1);
        }));
    });
}

TKVS_API std::int32_t TKVSAFLinks(std::int32_t tripId, std::int32_t flag) {
    CallFrame frame("TKVSAFLinks", [&] { return Values{Int(tripId), Int(flag)}; });
    return frame.Guard(-1, [&] {
        return OnCalculatedRoute(frame, tripId, [&](IRoute* route) {
            auto mark = XtraFunction<AFLinksFn>("AFLinks");
            return mark ? mark(route, flag) : frame.Fail(kDataServerMissing, -1);
        });
    });
}

TKVS_API std::int32_t TKVSAFLinksClear(std::int32_t tripId) {
    CallFrame frame("TKVSAFLinksClear", [&] { return Values{Int(tripId)}; });
    return frame.Guard(-1, [&] {
        return OnCalculatedRoute(frame, tripId, [&](IRoute* route) {
            auto clear = XtraFunction<AFLinksClearFn>("AFLinksClear");
            return clear ? clear(route) : frame.Fail(kDataServerMissing, -1);
        });
    });
}

// The link set files need the adapter's exports, which are bound only while a server connection is open: without
// one they answer -1 with code 127, as the route functions do. After the last close the exports stay bound (the
// adapter stays mapped) but its route engine is gone: the same answer then.
namespace {
bool ServerIsOpen() {
    return RouteEngineLibrary().GetRouteEngine() != nullptr;
}
} // namespace

TKVS_API std::int32_t TKVSAFLoadForRegion(std::int16_t serverId, const char* file, const char* region) {
    CallFrame frame("TKVSAFLoadForRegion", [&] {
        return Values{Int(serverId), ApiTraceLog::Get().Text(file), ApiTraceLog::Get().Text(region)};
    });
    return frame.Guard(-1, [&] {
        auto load = XtraFunction<AFLoadForRegionFn>("AFLoadForRegion");
        if (!load || !ServerIsOpen())
            return frame.Exit(frame.Fail(kRouteEngineMissing, -1));
        return frame.Exit(load(file, 0));
    });
}

TKVS_API std::int32_t TKVSAFLoad(std::int16_t serverId, const char* file) {
    CallFrame frame("TKVSAFLoad", [&] { return Values{Int(serverId), ApiTraceLog::Get().Text(file)}; });
    return frame.Guard(-1, [&] { return frame.Exit(TKVSAFLoadForRegion(serverId, file, nullptr)); });
}

TKVS_API std::int32_t TKVSAFSaveForRegion(std::int16_t serverId, const char* region) {
    CallFrame frame("TKVSAFSaveForRegion",
                    [&] { return Values{Int(serverId), ApiTraceLog::Get().Text(region)}; });
    return frame.Guard(-1, [&] {
        auto save = XtraFunction<AFSaveForRegionFn>("AFSaveForRegion");
        if (!save || !ServerIsOpen())
            return frame.Exit(frame.Fail(kRouteEngineMissing, -1));
        return frame.Exit(save(0));
    });
}

TKVS_API std::int32_t TKVSAFSave(std::int16_t serverId) {
    CallFrame frame("TKVSAFSave", [&] { return Values{Int(serverId)}; });
    return frame.Guard(-1, [&] { return frame.Exit(TKVSAFSaveForRegion(serverId, nullptr)); });
}
