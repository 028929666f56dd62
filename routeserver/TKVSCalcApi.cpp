// Calculation, distances between places, duration, cost and tolls of the C interface.
#include "routeserver/OutputString.h"
#include "routeserver/ServerErrorCode.h"
#include "routeserver/TKVSApi.h"
#include "routeserver/TripSupport.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

using namespace tkvs;
using Values = std::vector<std::string>;

namespace {

std::string Int(std::int64_t value) {
    return ApiTraceLog::Int(value);
}
std::string Text(const char* text) {
    return ApiTraceLog::Get().Text(text);
}

bool Missing(const char* text) {
    return !text || !*text;
}

// Appends both places as stops; false with 124 or 113 stored.
bool AddBothStops(IRoute& route, IGeoCode* geocoder, const char* origin, const char* destination) {
    for (const char* place : {origin, destination}) {
        std::int32_t result = route.AddStopByName(place, geocoder, 1);
        if (result != 0) {
            SetErrorCode(result == -15 ? kTruckInaccessibleStop : kInvalidPlaceName);
            return false;
        }
    }
    return true;
}

// The three distance functions: a temporary route of the default region, of the route type when one is given.
std::int32_t DistanceThroughTemporaryRoute(CallFrame& frame, const char* origin, const char* destination,
                                           const std::int32_t* routeType, std::int32_t* minutes) {
    IRouteEngine* engine = frame.RouteEngine();
    if (!engine)
        return -1;
    std::unique_ptr<IRoute> route(engine->NewRoute(nullptr));
    if (!route)
        return frame.Fail(kInvalidTripId, -1);
    IGeoCode* geocoder = engine->GetGeoCoder(route->GetRegion(), 0);
    if (!geocoder)
        return frame.Fail(kLocationDatabase, -1);
    if (!AddBothStops(*route, geocoder, origin, destination))
        return -1;
    if (routeType) {
        auto type = static_cast<std::int16_t>(*routeType);
        if (!ChangeOptions(*route, [&](IOptions& options) { WriteOption(options, kKeyRouteType, type); }))
            return -1;
    }
    float tenths = -1;
    if (CalculateTripDistance(*route, tenths) != 0)
        return -1;
    if (minutes) {
        bool air = ReadOption<std::int16_t>(route->GetOptions(), kKeyRouteType) == kAirRouteType;
        *minutes = air ? 0 : HoursToMinutes(route->GetDuration());
    }
    return static_cast<std::int32_t>(tenths);
}

} // namespace

TKVS_API std::int32_t TKVSCalculate(std::int32_t tripId) {
    CallFrame frame("TKVSCalculate", [&] { return Values{Int(tripId)}; });
    return frame.Guard(-1, [&] {
        IRoute* route = FindRoute(tripId);
        if (!route)
            return frame.Exit(-1);
        float tenths = -1;
        if (CalculateTripDistance(*route, tenths) != 0)
            return frame.Exit(-1);
        return frame.Exit(static_cast<std::int32_t>(tenths));
    });
}

TKVS_API std::int32_t TKVSCalcTrip(std::int32_t tripId, const char* origin, const char* destination) {
    CallFrame frame("TKVSCalcTrip", [&] { return Values{Int(tripId), Text(origin), Text(destination)}; });
    return frame.Guard(-1, [&] {
        if (Missing(origin) || Missing(destination))
            return frame.Exit(frame.Fail(kInvalidPointer, -1));
        IRouteEngine* engine = nullptr;
        IRoute* route = FindRoute(tripId, &engine);
        if (!route)
            return frame.Exit(-1);
        IGeoCode* geocoder = engine->GetGeoCoder(route->GetRegion(), 0);
        if (!geocoder)
            return frame.Exit(frame.Fail(kLocationDatabase, -1));
        route->ClearStops();
        if (!AddBothStops(*route, geocoder, origin, destination)) {
            route->ClearStops();
            return frame.Exit(-1);
        }
        float tenths = -1;
        if (CalculateTripDistance(*route, tenths) != 0)
            return frame.Exit(-1);
        return frame.Exit(static_cast<std::int32_t>(tenths));
    });
}

TKVS_API std::int32_t TKVSCalcDistance(std::int16_t serverId, const char* origin, const char* destination) {
    CallFrame frame("TKVSCalcDistance", [&] { return Values{Int(serverId), Text(origin), Text(destination)}; });
    return frame.Guard(-1, [&] {
        if (Missing(origin) || Missing(destination))
            return frame.Exit(frame.Fail(kInvalidPointer, -1));
        return frame.Exit(DistanceThroughTemporaryRoute(frame, origin, destination, nullptr, nullptr));
    });
}

TKVS_API std::int32_t TKVSCalcDistance2(std::int16_t serverId, const char* origin, const char* destination,
                                        std::int32_t routeType) {
    CallFrame frame("TKVSCalcDistance2", [&] {
        return Values{Int(serverId), Text(origin), Text(destination), Int(routeType)};
    });
    return frame.Guard(-1, [&] {
        if (Missing(origin) || Missing(destination))
            return frame.Exit(frame.Fail(kInvalidPointer, -1));
        auto cached = XtraFunction<GetCachedDistanceFn>("GetCachedDistance");
        if (cached) {
            std::int32_t known = cached(origin, destination, routeType);
            if (known >= 0)
                return frame.Exit(known);
        }
        std::int32_t distance = DistanceThroughTemporaryRoute(frame, origin, destination, &routeType, nullptr);
        // A failure is stored too (as -1, which the next look-up takes as absent).
        if (auto put = XtraFunction<PutCachedDistanceFn>("PutCachedDistance"))
            put(origin, destination, routeType, distance);
        return frame.Exit(distance);
    });
}

TKVS_API std::int32_t TKVSCalcDistance3(std::int16_t serverId, const char* origin, const char* destination,
                                        std::int32_t routeType, std::int32_t* minutes) {
    CallFrame frame("TKVSCalcDistance3", [&] {
        return Values{Int(serverId), Text(origin), Text(destination), Int(routeType), ApiTraceLog::Pointer(minutes)};
    });
    return frame.Guard(-1, [&] {
        if (Missing(origin) || Missing(destination))
            return frame.Exit(frame.Fail(kInvalidPointer, -1));
        std::int32_t distance = DistanceThroughTemporaryRoute(frame, origin, destination, &routeType, minutes);
        // The exit line shows the minutes filled in beside the distance.
        return frame.ExitShowing(distance, minutes ? Int(*minutes) : std::string("<null>"));
    });
}

TKVS_API std::int32_t TKVSGetDuration(std::int32_t tripId) {
    CallFrame frame("TKVSGetDuration", [&] { return Values{Int(tripId)}; });
    return frame.Guard(-1, [&] {
        IRoute* route = FindRoute(tripId);
        return frame.Exit(route ? HoursToMinutes(route->GetDuration()) : -1);
    });
}

TKVS_API std::int32_t TKVSGetCost(std::int32_t tripId) {
    CallFrame frame("TKVSGetCost", [&] { return Values{Int(tripId)}; });
    return frame.Guard(-1, [&] {
        IRoute* route = FindRoute(tripId);
        if (!route)
            return frame.Exit(-1);
        IOptions* options = route->GetOptions();
        if (!options)
            return frame.Exit(frame.Fail(kOptimizationFailed, -1));
        // In double precision, as callers have always had it: a stored 1.29 gives 128.
        return frame.Exit(static_cast<std::int32_t>(static_cast<double>(ReadOption<float>(options, kKeyCost)) * 100.0));
    });
}

TKVS_API void TKVSSetCost(std::int32_t tripId, std::int32_t cents) {
    CallFrame frame("TKVSSetCost", [&] { return Values{Int(tripId), Int(cents)}; });
    frame.GuardPlain([&] {
        if (IRoute* route = FindRoute(tripId)) {
            float perUnit = static_cast<float>(cents / 100.0);
            ChangeOptions(*route, [&](IOptions& options) { WriteOption(options, kKeyCost, perUnit); });
        }
        frame.ExitPlain();
    });
}

TKVS_API std::int32_t TKVSGetToll(std::int32_t tripId) {
    CallFrame frame("TKVSGetToll", [&] { return Values{Int(tripId)}; });
    return frame.Guard(-1, [&] {
        IRoute* route = FindRoute(tripId);
        return frame.Exit(route ? route->GetToll() : -1);
    });
}

TKVS_API std::int32_t TKVSNumTollDiscounts(std::int16_t serverId) {
    CallFrame frame("TKVSNumTollDiscounts", [&] { return Values{Int(serverId)}; });
    return frame.Guard(-1, [&] {
        if (!frame.DataServer())
            return frame.Exit(-1);
        auto count = XtraFunction<EnumTollDiscountProgramsFn>("EnumTollDiscountPrograms");
        return frame.Exit(count ? count() : -1);
    });
}

TKVS_API std::int32_t TKVSGetTollDiscountName(std::int16_t serverId, std::int32_t program, char* buffer,
                                              std::int32_t length) {
    CallFrame frame("TKVSGetTollDiscountName", [&] {
        return Values{Int(serverId), Int(program), ApiTraceLog::Get().Text(buffer, std::max(length, 0)), Int(length)};
    });
    auto leave = [&](std::int32_t result) { return frame.ExitWithText(result, buffer, std::max(length, 0)); };
    return frame.Guard(-1, [&] {
        if (!buffer)
            return leave(frame.Fail(kInvalidPointer, -1));
        if (length <= 0)
            return leave(-1);
        if (!frame.DataServer())
            return leave(-1);
        auto name = XtraFunction<GetTollDiscountNameFn>("GetTollDiscountName");
        if (!name)
            return leave(-1);
        return leave(name(program, buffer, length));
    });
}

TKVS_API std::int32_t TKVSGetTollBreakdown(std::int32_t tripId, std::int32_t program, const char* tag) {
    CallFrame frame("TKVSGetTollBreakdown", [&] { return Values{Int(tripId), Int(program), Text(tag)}; });
    return frame.Guard(-1, [&] {
        IRoute* route = FindRoute(tripId);
        return frame.Exit(route ? route->GetTollForDiscountProgram(program, tag) : -1);
    });
}

TKVS_API void TKVSSetTollMode(std::int32_t tripId, std::int32_t mode) {
    CallFrame frame("TKVSSetTollMode", [&] { return Values{Int(tripId), Int(mode)}; });
    frame.GuardPlain([&] {
        if (IRoute* route = FindRoute(tripId)) {
            ChangeOptions(*route, [&](IOptions& options) {
                auto value = ReadOption<std::int32_t>(&options, kKeyTollMode);
                if (mode >= 0 && mode <= 2)
                    value = mode;
                WriteOption(options, kKeyTollMode, value);
            });
        }
        frame.ExitPlain();
    });
}
