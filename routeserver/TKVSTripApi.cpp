// Trips and stops of the C interface: creating and deleting trips, appending, deleting and reading stops,
// re-sequencing, and the data server's regions.
#include "routeserver/LibraryGlobals.h"
#include "routeserver/LookupResultRegistry.h"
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
std::string Text(const char* text) {
    return ApiTraceLog::Get().Text(text);
}

// The stop at `index`, or null (no code) when the index is outside the trip's stops.
IBaseStop* StopAt(IRoute& route, std::int32_t index) {
    if (index < 0 || index >= route.NumStops())
        return nullptr;
    return route.GetStop(index);
}

std::int32_t AddStopCode(std::int32_t result) {
    return result == -15 ? kTruckInaccessibleStop : kInvalidPlaceName;
}

} // namespace

TKVS_API std::int32_t TKVSNewTrip(std::int16_t serverId) {
    CallFrame frame("TKVSNewTrip", [&] { return Values{Int(serverId)}; });
    return frame.Guard(-1, [&] { return frame.Exit(TKVSNewTripWithRegion(serverId, nullptr)); });
}

TKVS_API std::int32_t TKVSNewTripWithRegion(std::int16_t serverId, const char* region) {
    CallFrame frame("TKVSNewTripWithRegion", [&] { return Values{Int(serverId), Text(region)}; });
    return frame.Guard(-1, [&] {
        IRouteEngine* engine = frame.RouteEngine();
        if (!engine)
            return frame.Exit(-1);
        std::int32_t tripId = engine->CreateRoute(region);
        if (tripId == 0)
            return frame.Exit(frame.Fail(kInvalidRegionId, 0));
        IRoute* route = engine->GetRoute(tripId);
        if (!route)
            return frame.Exit(frame.Fail(kInvalidTripId, -1));
        const LibraryGlobals& globals = Globals();
        ChangeOptions(*route, [&](IOptions& options) {
            WriteOption<std::uint8_t>(options, kKeyFavorMajorRoads, globals.favorMajorRoads ? 1 : 0);
            WriteOption<std::uint8_t>(options, kKeyOnRoad, globals.onRoad ? 1 : 0);
            WriteOption<std::uint8_t>(options, kKeyRoadNameOnly, globals.matchRoadNameOnly ? 1 : 0);
            WriteOption<std::int32_t>(options, kKeyTripTimeType, 0);
        });
        return frame.Exit(tripId);
    });
}

TKVS_API void TKVSDeleteTrip(std::int32_t tripId) {
    CallFrame frame("TKVSDeleteTrip", [&] { return Values{Int(tripId)}; });
    frame.GuardPlain([&] {
        IRouteEngine* engine = frame.RouteEngine();
        if (engine) {
            if (!engine->DeleteRoute(tripId))
                SetErrorCode(kInvalidTripId);
            // Also after 107: a kept lookup of an id that names no trip any more goes too.
            LookupResultRegistry::Get().Remove(tripId);
        }
        frame.ExitPlain();
    });
}

TKVS_API std::int32_t TKVSAddStop(std::int32_t tripId, const char* place) {
    CallFrame frame("TKVSAddStop", [&] { return Values{Int(tripId), Text(place)}; });
    return frame.Guard(-1, [&] {
        if (!place || !*place)
            return frame.Exit(frame.Fail(kInvalidPointer, -1));
        IRouteEngine* engine = nullptr;
        IRoute* route = FindRoute(tripId, &engine);
        if (!route)
            return frame.Exit(-1);
        IGeoCode* geocoder = engine->GetGeoCoder(route->GetRegion(), 0);
        if (!geocoder)
            return frame.Exit(frame.Fail(kLocationDatabase, -1));
        std::int32_t result = route->AddStopByName(place, geocoder, 1);
        if (result != 0)
            return frame.Exit(frame.Fail(AddStopCode(result), -1));
        return frame.Exit(1);
    });
}

TKVS_API std::int32_t TKVSDeleteStop(std::int32_t tripId, std::int32_t index) {
    CallFrame frame("TKVSDeleteStop", [&] { return Values{Int(tripId), Int(index)}; });
    return frame.Guard(-1, [&] {
        IRoute* route = FindRoute(tripId);
        if (!route)
            return frame.Exit(-1);
        if (index < 0 || index >= route->NumStops())
            return frame.Exit(0);
        return frame.Exit(route->DeleteStop(index) != 0 ? 1 : 0);
    });
}

TKVS_API void TKVSClearStops(std::int32_t tripId) {
    CallFrame frame("TKVSClearStops", [&] { return Values{Int(tripId)}; });
    frame.GuardPlain([&] {
        if (IRoute* route = FindRoute(tripId))
            route->ClearStops();
        frame.ExitPlain();
    });
}

TKVS_API std::int32_t TKVSGetStop(std::int32_t tripId, std::int32_t index, char* buffer, std::int32_t length) {
    CallFrame frame("TKVSGetStop", [&] {
        return Values{Int(tripId), Int(index), ApiTraceLog::Get().Text(buffer, std::max(length, 0)), Int(length)};
    });
    auto leave = [&](std::int32_t result) { return frame.ExitWithText(result, buffer, std::max(length, 0)); };
    return frame.Guard(-1, [&] {
        if (!buffer)
            return leave(frame.Fail(kInvalidPointer, -1));
        if (length <= 0)
            return leave(-1);
        IRoute* route = FindRoute(tripId);
        if (!route)
            return leave(-1);
        IBaseStop* stop = StopAt(*route, index);
        if (!stop)
            return leave(-1);
        IBasePlace* addressOf = stop;
        bool translated = false;
        if ((stop->GetType() & (2 | 32)) != 0 && ReadOption<std::uint8_t>(route->GetOptions(), kKeyTranslateAlias)) {
            IAlias* alias = FindAlias(route->GetRegion(), Narrow(stop->GetName(), 255));
            if (IBasePlace* place = alias ? alias->GetPlace() : nullptr) {
                std::string name(256, '\0');
                place->GetDisplayName(name.data(), static_cast<std::int32_t>(name.size()));
                CopyOutputString(name.c_str(), buffer, length);
                addressOf = place;
                translated = true;
            }
        }
        if (!translated) {
            std::string description(kStopDescriptionLength, '\0');
            stop->GetDescription(description.data());
            CopyOutputString(description.c_str(), buffer, length);
        }
        return leave(AppendPlaceAddress(addressOf, buffer, length));
    });
}

TKVS_API std::int32_t TKVSNumStops(std::int32_t tripId) {
    CallFrame frame("TKVSNumStops", [&] { return Values{Int(tripId)}; });
    return frame.Guard(-1, [&] {
        IRoute* route = FindRoute(tripId);
        return frame.Exit(route ? route->NumStops() : -1);
    });
}

TKVS_API std::int32_t TKVSGetStopType(std::int32_t tripId, std::int32_t index, std::int32_t* type) {
    CallFrame frame("TKVSGetStopType", [&] { return Values{Int(tripId), Int(index), ApiTraceLog::Pointer(type)}; });
    return frame.Guard(-1, [&] {
        if (!type)
            return frame.Exit(frame.Fail(kInvalidPointer, -1));
        IRoute* route = FindRoute(tripId);
        if (!route)
            return frame.Exit(-1);
        IBaseStop* stop = StopAt(*route, index);
        if (!stop)
            return frame.Exit(-1);
        std::int32_t flags = stop->GetType();
        std::int32_t code = -1;
        if (flags & 8)
            code = 2;
        else if (flags & (16 | 4))
            code = 1;
        else if (flags & (1 | 2))
            code = 0;
        if (code < 0)
            return frame.Exit(-1);
        *type = code;
        return frame.Exit(0);
    });
}

TKVS_API std::int32_t TKVSOptimize(std::int32_t tripId) {
    CallFrame frame("TKVSOptimize", [&] { return Values{Int(tripId)}; });
    return frame.Guard(-1, [&] {
        IRoute* route = FindRoute(tripId);
        if (!route)
            return frame.Exit(-1);
        switch (route->Optimize()) {
        case 0:
            return frame.Exit(1);
        case -1:
            return frame.Exit(0);
        case -2:
            return frame.Exit(frame.Fail(kOptimizeTooFewStops, -1));
        case -3:
            return frame.Exit(frame.Fail(kOptimizeFixedDestination, -1));
        case -4:
            return frame.Exit(frame.Fail(kOptimizeHubMode, -1));
        default:
            return frame.Exit(frame.Fail(kOptimizationFailed, -1));
        }
    });
}

TKVS_API std::int32_t TKVSNumRegions(std::int16_t serverId) {
    CallFrame frame("TKVSNumRegions", [&] { return Values{Int(serverId)}; });
    return frame.Guard(-1, [&] {
        IDataServer* data = frame.DataServer();
        return frame.Exit(data ? static_cast<std::int32_t>(data->NumRegions()) : -1);
    });
}

TKVS_API std::int32_t TKVSGetRegionName(std::int16_t serverId, std::int32_t index, char* buffer, std::int32_t length) {
    CallFrame frame("TKVSGetRegionName", [&] {
        return Values{Int(serverId), Int(index), ApiTraceLog::Get().Text(buffer, std::max(length, 0)), Int(length)};
    });
    auto leave = [&](std::int32_t result) { return frame.ExitWithText(result, buffer, std::max(length, 0)); };
    return frame.Guard(-1, [&] {
        if (!buffer)
            return leave(frame.Fail(kInvalidPointer, -1));
        if (length <= 0)
            return leave(-1);
        IDataServer* data = frame.DataServer();
        if (!data)
            return leave(-1);
        // The data server takes a 16-bit index: a wider one names no region.
        const char* name =
            index >= INT16_MIN && index <= INT16_MAX ? data->GetRegionName(static_cast<std::int16_t>(index)) : nullptr;
        if (!name)
            return leave(-1);
        CopyOutputString(name, buffer, length);
        return leave(0);
    });
}
