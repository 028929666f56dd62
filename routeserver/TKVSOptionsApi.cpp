// Trip options of the C interface: one setter per option (each on a copy of the trip's options, applied in one
// step), the option bit set, the readers, the region's defaults and the loaded flag of a stop.
#include "routeserver/ServerErrorCode.h"
#include "routeserver/TKVSApi.h"
#include "routeserver/TripSupport.h"

#include <memory>
#include <string>
#include <vector>

using namespace tkvs;
using Values = std::vector<std::string>;

namespace {

std::string Int(std::int64_t value) {
    return ApiTraceLog::Int(value);
}

// The frame of a setter: entry line, trip, the change on a copy, exit line without a value.
template <typename Show, typename Change>
void SetOption(const char* name, std::int32_t tripId, Show&& show, Change&& change, bool codeForCopy = true) {
    CallFrame frame(name, show);
    frame.GuardPlain([&] {
        if (IRoute* route = FindRoute(tripId))
            ChangeOptions(*route, change, codeForCopy);
        frame.ExitPlain();
    });
}

template <typename Show, typename T>
void SetOneOption(const char* name, std::int32_t tripId, Show&& show, std::int32_t key, T value,
                  bool codeForCopy = true) {
    SetOption(
        name, tripId, show, [&](IOptions& options) { WriteOption(options, key, value); }, codeForCopy);
}

std::uint8_t Flag(std::int32_t value) {
    return value != 0 ? 1 : 0;
}
// The lowest byte of a 32-bit argument, as a one-byte option takes it.
std::uint8_t LowByte(std::int32_t value) {
    return static_cast<std::uint8_t>(value & 0xFF);
}
float Hours(std::int32_t minutes) {
    return static_cast<float>(minutes / 60.0);
}

// The frame of a reader: trip, the route's own options (115 when missing), `read` on them.
template <typename Show, typename Read>
std::int32_t ReadOptions(const char* name, std::int32_t tripId, Show&& show, Read&& read) {
    CallFrame frame(name, show);
    return frame.Guard(-1, [&] {
        IRoute* route = FindRoute(tripId);
        if (!route)
            return frame.Exit(-1);
        IOptions* options = route->GetOptions();
        if (!options)
            return frame.Exit(frame.Fail(kOptimizationFailed, -1));
        return frame.Exit(read(*options));
    });
}

} // namespace

TKVS_API void TKVSSetCalcType(std::int32_t tripId, std::int16_t routeType) {
    SetOneOption(
        "TKVSSetCalcType", tripId,
        [&] {
            return Values{Int(tripId), Int(routeType)};
        },
        kKeyRouteType, routeType);
}

TKVS_API void TKVSSetCalcTypeEx(std::int32_t tripId, std::int32_t base, std::int32_t modifiers, std::int32_t third) {
    SetOneOption(
        "TKVSSetCalcTypeEx", tripId,
        [&] {
            return Values{Int(tripId), Int(base), Int(modifiers), Int(third)};
        },
        kKeyRouteFlags, static_cast<std::int32_t>(base | modifiers | third));
}

TKVS_API void TKVSSetBordersOpen(std::int32_t tripId, std::int32_t open) {
    SetOneOption(
        "TKVSSetBordersOpen", tripId,
        [&] {
            return Values{Int(tripId), Int(open)};
        },
        kKeyBordersOpen, static_cast<std::int32_t>(open != 0 ? 1 : 0));
}

TKVS_API void TKVSSetShowFerryMiles(std::int32_t tripId, std::int32_t flag) {
    SetOneOption(
        "TKVSSetShowFerryMiles", tripId,
        [&] {
            return Values{Int(tripId), Int(flag)};
        },
        kKeyFerryMiles, LowByte(flag));
}

TKVS_API void TKVSSetKilometers(std::int32_t tripId) {
    SetOneOption(
        "TKVSSetKilometers", tripId, [&] { return Values{Int(tripId)}; }, kKeyUnits, std::int32_t{1});
}

TKVS_API void TKVSSetMiles(std::int32_t tripId) {
    SetOneOption(
        "TKVSSetMiles", tripId, [&] { return Values{Int(tripId)}; }, kKeyUnits, std::int32_t{0});
}

TKVS_API void TKVSSetHubMode(std::int32_t tripId, std::int32_t flag) {
    SetOneOption(
        "TKVSSetHubMode", tripId,
        [&] {
            return Values{Int(tripId), Int(flag)};
        },
        kKeyHubMode, LowByte(flag));
}

TKVS_API void TKVSSetResequence(std::int32_t tripId, std::int32_t mayChangeDestination) {
    SetOneOption(
        "TKVSSetResequence", tripId,
        [&] {
            return Values{Int(tripId), Int(mayChangeDestination)};
        },
        kKeyKeepDestination, static_cast<std::int32_t>(mayChangeDestination == 0 ? 1 : 0));
}

TKVS_API void TKVSSetAlphaOrder(std::int32_t tripId, std::int32_t alphabetical) {
    SetOneOption(
        "TKVSSetAlphaOrder", tripId,
        [&] {
            return Values{Int(tripId), Int(alphabetical)};
        },
        kKeyNotAlphabetical, static_cast<std::int32_t>(alphabetical == 0 ? 1 : 0));
}

TKVS_API void TKVSSetBreakHours(std::int32_t tripId, std::int32_t minutes) {
    SetOneOption(
        "TKVSSetBreakHours", tripId,
        [&] {
            return Values{Int(tripId), Int(minutes)};
        },
        kKeyBreakHours, Hours(minutes));
}

TKVS_API void TKVSSetBreakWaitHours(std::int32_t tripId, std::int32_t minutes) {
    SetOneOption(
        "TKVSSetBreakWaitHours", tripId,
        [&] {
            return Values{Int(tripId), Int(minutes)};
        },
        kKeyBreakWaitHours, Hours(minutes));
}

TKVS_API void TKVSSetBorderWaitHours(std::int32_t tripId, std::int32_t minutes) {
    SetOneOption(
        "TKVSSetBorderWaitHours", tripId,
        [&] {
            return Values{Int(tripId), Int(minutes)};
        },
        kKeyBorderWaitHours, Hours(minutes));
}

TKVS_API void TKVSSetOnRoad(std::int32_t tripId, std::int32_t flag) {
    SetOneOption(
        "TKVSSetOnRoad", tripId,
        [&] {
            return Values{Int(tripId), Int(flag)};
        },
        kKeyOnRoad, Flag(flag), false);
}

TKVS_API void TKVSSetRoadNameOnly(std::int32_t tripId, std::int32_t flag) {
    SetOneOption(
        "TKVSSetRoadNameOnly", tripId,
        [&] {
            return Values{Int(tripId), Int(flag)};
        },
        kKeyRoadNameOnly, Flag(flag), false);
}

TKVS_API void TKVSTranslateAlias(std::int32_t tripId, std::int32_t flag) {
    SetOneOption(
        "TKVSTranslateAlias", tripId,
        [&] {
            return Values{Int(tripId), Int(flag)};
        },
        kKeyTranslateAlias, LowByte(flag));
}

TKVS_API void TKVSSetCustomMode(std::int32_t tripId, std::int32_t flag) {
    SetOneOption(
        "TKVSSetCustomMode", tripId,
        [&] {
            return Values{Int(tripId), Int(flag)};
        },
        kKeyCustomMode, LowByte(flag));
}

TKVS_API void TKVSSetAccessRule(std::int32_t tripId, std::int32_t flag) {
    SetOneOption(
        "TKVSSetAccessRule", tripId,
        [&] {
            return Values{Int(tripId), Int(flag)};
        },
        kKeyAccessRule, LowByte(flag));
}

TKVS_API void TKVSSetHazOption(std::int32_t tripId, std::int32_t type) {
    SetOneOption(
        "TKVSSetHazOption", tripId,
        [&] {
            return Values{Int(tripId), Int(type)};
        },
        kKeyHazMat, type);
}

TKVS_API void TKVSSetOptions(std::int32_t tripId, std::int32_t bits) {
    SetOption(
        "TKVSSetOptions", tripId,
        [&] {
            return Values{Int(tripId), Int(bits)};
        },
        [&](IOptions& options) {
            WriteOption<std::int32_t>(options, kKeyUnits, (bits & 1) ? 0 : 1);
            WriteOption<std::int32_t>(options, kKeyBordersOpen, (bits & 8) ? 1 : 0);
            WriteOption<std::int32_t>(options, kKeyNotAlphabetical, (bits & 16) ? 0 : 1);
            WriteOption<std::uint8_t>(options, kKeyHubMode, (bits & 4) ? 1 : 0);
            WriteOption<std::int32_t>(options, kKeyKeepDestination, (bits & 2) ? 0 : 1);
        });
}

TKVS_API std::int32_t TKVSGetCalcType(std::int32_t tripId) {
    return ReadOptions(
        "TKVSGetCalcType", tripId, [&] { return Values{Int(tripId)}; },
        [](IOptions& options) { return static_cast<std::int32_t>(ReadOption<std::int16_t>(&options, kKeyRouteType)); });
}

TKVS_API std::int32_t TKVSGetCalcTypeEx(std::int32_t tripId, std::int32_t* base, std::int32_t* modifiers,
                                        std::int32_t* third) {
    auto shown = [&] {
        return Values{Int(tripId), ApiTraceLog::Pointer(base), ApiTraceLog::Pointer(modifiers),
                      ApiTraceLog::Pointer(third)};
    };
    return ReadOptions("TKVSGetCalcTypeEx", tripId, shown, [&](IOptions& options) {
        auto word = ReadOption<std::int32_t>(&options, kKeyRouteFlags);
        if (base)
            *base = word & 0xFF;
        if (modifiers)
            *modifiers = word & 0xFFFF00;
        if (third)
            *third = static_cast<std::int32_t>(static_cast<std::uint32_t>(word) & 0xFF000000u);
        return word;
    });
}

TKVS_API std::int32_t TKVSGetOptions(std::int32_t tripId) {
    return ReadOptions(
        "TKVSGetOptions", tripId, [&] { return Values{Int(tripId)}; },
        [](IOptions& options) {
            std::int32_t bits = 0;
            if (ReadOption<std::int32_t>(&options, kKeyUnits) == 0)
                bits |= 1;
            if (ReadOption<std::int32_t>(&options, kKeyKeepDestination) == 0)
                bits |= 2;
            if (ReadOption<std::uint8_t>(&options, kKeyHubMode) != 0)
                bits |= 4;
            if (ReadOption<std::int32_t>(&options, kKeyBordersOpen) == 1)
                bits |= 8;
            if (ReadOption<std::int32_t>(&options, kKeyNotAlphabetical) == 0)
                bits |= 16;
            return bits;
        });
}

TKVS_API std::int32_t TKVSGetBreakHours(std::int32_t tripId) {
    return ReadOptions(
        "TKVSGetBreakHours", tripId, [&] { return Values{Int(tripId)}; },
        [](IOptions& options) { return HoursToMinutes(ReadOption<float>(&options, kKeyBreakHours)); });
}

TKVS_API std::int32_t TKVSGetBreakWaitHours(std::int32_t tripId) {
    return ReadOptions(
        "TKVSGetBreakWaitHours", tripId, [&] { return Values{Int(tripId)}; },
        [](IOptions& options) { return HoursToMinutes(ReadOption<float>(&options, kKeyBreakWaitHours)); });
}

TKVS_API std::int32_t TKVSGetBorderWaitHours(std::int32_t tripId) {
    return ReadOptions(
        "TKVSGetBorderWaitHours", tripId, [&] { return Values{Int(tripId)}; },
        [](IOptions& options) { return HoursToMinutes(ReadOption<float>(&options, kKeyBorderWaitHours)); });
}

TKVS_API std::int32_t TKVSNumLegs(std::int32_t tripId) {
    CallFrame frame("TKVSNumLegs", [&] { return Values{Int(tripId)}; });
    return frame.Guard(-1, [&] {
        IRoute* route = FindRoute(tripId);
        return frame.Exit(route ? route->NumStops() - 1 : -1);
    });
}

TKVS_API void TKVSDefaults(std::int32_t tripId) {
    CallFrame frame("TKVSDefaults", [&] { return Values{Int(tripId)}; });
    frame.GuardPlain([&] {
        IDataServer* data = frame.DataServer();
        IRoute* route = data ? FindRoute(tripId) : nullptr;
        if (route) {
            IRegionData* region = data->FindRegion(route->GetRegion());
            IOptions* defaults = region ? region->GetDefaultOptions() : nullptr;
            if (!region)
                SetErrorCode(kInvalidRegionId);
            else if (!defaults)
                SetErrorCode(kOptimizationFailed);
            else
                route->SetOptions(defaults);
        }
        frame.ExitPlain();
    });
}

TKVS_API std::int32_t TKVSSetLoaded(std::int32_t tripId, std::int32_t index, std::int32_t loaded) {
    CallFrame frame("TKVSSetLoaded", [&] { return Values{Int(tripId), Int(index), Int(loaded)}; });
    return frame.Guard(-1, [&] {
        IRoute* route = FindRoute(tripId);
        if (!route)
            return frame.Exit(-1);
        if (index < 0 || index >= route->NumStops())
            return frame.Exit(-1);
        IBaseStop* stop = route->GetStop(index);
        if (!stop)
            return frame.Exit(-1);
        IOptions* own = stop->GetOptions();
        IOptions* copy = own ? own->Clone() : nullptr;
        if (!copy)
            return frame.Exit(frame.Fail(kOptimizationFailed, -1));
        std::unique_ptr<IOptions> destroy(copy);
        WriteOption(*copy, kStopKeyLoaded, LowByte(loaded));
        stop->SetStopOption(copy);
        return frame.Exit(0);
    });
}

TKVS_API void TKVSSetUseShapePts(std::int32_t tripId, std::int32_t flag) {
    CallFrame frame("TKVSSetUseShapePts", [&] { return Values{Int(tripId), Int(flag)}; });
    frame.ExitPlain();
}

TKVS_API void TKVSSetOldMode(std::int32_t first, std::int32_t second) {
    CallFrame frame("TKVSSetOldMode", [&] { return Values{Int(first), Int(second)}; });
    frame.ExitPlain();
}

TKVS_API std::int32_t TKVSSetOldModeForRegion(std::int16_t serverId, const char* region, std::int32_t flag) {
    CallFrame frame("TKVSSetOldModeForRegion", [&] {
        return Values{Int(serverId), ApiTraceLog::Get().Text(region), Int(flag)};
    });
    return frame.Exit(0);
}
