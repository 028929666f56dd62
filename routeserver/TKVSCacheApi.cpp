// The trip cache, fuel optimisation, the routing error text and the route-information stubs of the C interface.
#include "routeserver/OutputString.h"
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

std::int32_t CacheFile(const char* name, const char* exportName, std::int16_t serverId, const char* file) {
    CallFrame frame(name, [&] { return Values{Int(serverId), ApiTraceLog::Get().Text(file)}; });
    return frame.Guard(-1, [&] {
        if (!frame.DataServer())
            return frame.Exit(-1);
        auto call = XtraFunction<TripCacheFileFn>(exportName);
        return frame.Exit(call ? call(file) : frame.Fail(kDataServerMissing, -1));
    });
}

// A stub writes its name alone on entry and its fixed answer on exit.
std::int32_t Stub(const char* name, std::int32_t answer) {
    CallFrame frame(name);
    return frame.Guard(answer, [&] { return frame.Exit(answer); });
}

} // namespace

TKVS_API std::int32_t TKVSTripCacheSave(std::int16_t serverId, const char* file) {
    return CacheFile("TKVSTripCacheSave", "TripCacheSave", serverId, file);
}

TKVS_API std::int32_t TKVSTripCacheLoad(std::int16_t serverId, const char* file) {
    return CacheFile("TKVSTripCacheLoad", "TripCacheLoad", serverId, file);
}

TKVS_API std::int32_t TKVSFuelOptimize(std::int32_t tripId, const char* vehicle, const char* capacity,
                                       const char* level, const char* mpg, char* buffer, std::int32_t length) {
    CallFrame frame("TKVSFuelOptimize", [&] {
        auto& trace = ApiTraceLog::Get();
        return Values{Int(tripId),     trace.Text(vehicle),  trace.Text(capacity), trace.Text(level),
                      trace.Text(mpg), trace.Text(buffer, std::max(length, 0)), Int(length)};
    });
    // The exit line shows the status report the route wrote, within the caller's length.
    auto leave = [&](std::int32_t result) { return frame.ExitWithText(result, buffer, std::max(length, 0)); };
    return frame.Guard(-1, [&] {
        IRouteEngine* engine = nullptr;
        IRoute* route = FindRoute(tripId, &engine);
        if (!route)
            return leave(-1);
        IGeoCode* geocoder = engine->GetGeoCoder(route->GetRegion(), 0);
        if (!geocoder)
            return leave(frame.Fail(kLocationDatabase, -1));
        return leave(route->FuelOptimize(geocoder, vehicle, capacity, level, mpg, buffer, length));
    });
}

TKVS_API std::int32_t TKVSGetErrorEx(std::int32_t tripId, char* buffer, std::int32_t length) {
    CallFrame frame("TKVSGetErrorEx", [&] {
        return Values{Int(tripId), ApiTraceLog::Get().Text(buffer, std::max(length, 0)), Int(length)};
    });
    auto leave = [&](std::int32_t result) { return frame.ExitWithText(result, buffer, std::max(length, 0)); };
    return frame.Guard(-1, [&] {
        if (!buffer)
            return leave(frame.Fail(kInvalidPointer, -1));
        if (length <= 0)
            return leave(-1);
        buffer[0] = '\0';
        IRoute* route = FindRoute(tripId);
        if (!route)
            return leave(-1);
        IRoutingError* error = route->GetRoutingError();
        const char* text = error ? error->GetText() : nullptr;
        return leave(CopyOutputString(text ? text : "", buffer, length));
    });
}

TKVS_API std::int32_t TKVSAirDistToLinks(std::int32_t, std::int32_t, std::int32_t, std::int32_t, std::int32_t) {
    return Stub("TKVSAirDistToLinks", -1);
}

TKVS_API std::int32_t TKVSGetRouteInfo(std::int32_t, std::int32_t, std::int32_t) {
    return Stub("TKVSGetRouteInfo", 0);
}

TKVS_API std::int32_t TKVSGetNumRouteLinks(std::int32_t, std::int32_t) {
    return Stub("TKVSGetNumRouteLinks", -1);
}

TKVS_API std::int32_t TKVSUpdateRouteInfo(std::int32_t, std::int32_t, std::int32_t, std::int32_t) {
    return Stub("TKVSUpdateRouteInfo", -1);
}
