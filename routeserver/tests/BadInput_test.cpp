// Every function on a trip id answers an unknown trip with its failure value and code 107, and with no server
// open (no route engine) with code 127; buffers and lengths are checked before anything else.
#include "routeserver/TKVSApi.h"
#include "routeserver/tests/TripTestSupport.h"

#include <functional>
#include <vector>

using namespace tkvs::test;

namespace {

struct TripCall {
    const char* name;
    std::function<std::int32_t(std::int32_t trip)> call; // void functions answer 0
    std::int32_t failure;
};

#define TKVS_VOID(name, ...)                                                                                           \
    [=](std::int32_t trip) {                                                                                           \
        name(__VA_ARGS__);                                                                                             \
        return 0;                                                                                                      \
    }
#define TKVS_CALL(name, ...) [=](std::int32_t trip) { return name(__VA_ARGS__); }

std::vector<TripCall> EveryTripCall(const LoadedLibrary& library) {
    static char buffer[64];
    static TKVSSegment segment;
    static TKVSLegInfo leg;
    static std::int32_t value;
    TKVS_BIND(library, TKVSDeleteTrip);
    TKVS_BIND(library, TKVSAddStop);
    TKVS_BIND(library, TKVSDeleteStop);
    TKVS_BIND(library, TKVSClearStops);
    TKVS_BIND(library, TKVSGetStop);
    TKVS_BIND(library, TKVSNumStops);
    TKVS_BIND(library, TKVSGetStopType);
    TKVS_BIND(library, TKVSOptimize);
    TKVS_BIND(library, TKVSCalculate);
    TKVS_BIND(library, TKVSCalcTrip);
    TKVS_BIND(library, TKVSGetDuration);
    TKVS_BIND(library, TKVSGetCost);
    TKVS_BIND(library, TKVSSetCost);
    TKVS_BIND(library, TKVSGetToll);
    TKVS_BIND(library, TKVSGetTollBreakdown);
    TKVS_BIND(library, TKVSSetTollMode);
    TKVS_BIND(library, TKVSLookup);
    TKVS_BIND(library, TKVSGetMatch);
    TKVS_BIND(library, TKVSGetFmtMatch);
    TKVS_BIND(library, TKVSSetCalcType);
    TKVS_BIND(library, TKVSSetCalcTypeEx);
    TKVS_BIND(library, TKVSSetBordersOpen);
    TKVS_BIND(library, TKVSSetShowFerryMiles);
    TKVS_BIND(library, TKVSSetKilometers);
    TKVS_BIND(library, TKVSSetMiles);
    TKVS_BIND(library, TKVSSetHubMode);
    TKVS_BIND(library, TKVSSetResequence);
    TKVS_BIND(library, TKVSSetAlphaOrder);
    TKVS_BIND(library, TKVSSetBreakHours);
    TKVS_BIND(library, TKVSSetBreakWaitHours);
    TKVS_BIND(library, TKVSSetBorderWaitHours);
    TKVS_BIND(library, TKVSSetOnRoad);
    TKVS_BIND(library, TKVSSetRoadNameOnly);
    TKVS_BIND(library, TKVSTranslateAlias);
    TKVS_BIND(library, TKVSSetCustomMode);
    TKVS_BIND(library, TKVSSetAccessRule);
    TKVS_BIND(library, TKVSSetHazOption);
    TKVS_BIND(library, TKVSSetOptions);
    TKVS_BIND(library, TKVSGetCalcType);
    TKVS_BIND(library, TKVSGetCalcTypeEx);
    TKVS_BIND(library, TKVSGetOptions);
    TKVS_BIND(library, TKVSGetBreakHours);
    TKVS_BIND(library, TKVSGetBreakWaitHours);
    TKVS_BIND(library, TKVSGetBorderWaitHours);
    TKVS_BIND(library, TKVSNumLegs);
    TKVS_BIND(library, TKVSSetLoaded);
    TKVS_BIND(library, TKVSGetRpt);
    TKVS_BIND(library, TKVSGetRptLine);
    TKVS_BIND(library, TKVSNumRptLines);
    TKVS_BIND(library, TKVSNumRptBytes);
    TKVS_BIND(library, TKVSGetHTMLRpt);
    TKVS_BIND(library, TKVSNumHTMLRptBytes);
    TKVS_BIND(library, TKVSGetNumSegments);
    TKVS_BIND(library, TKVSGetSegment);
    TKVS_BIND(library, TKVSGetLegInfo);
    TKVS_BIND(library, TKVSCalcDistToRoute);
    TKVS_BIND(library, TKVSGetLocAtMiles);
    TKVS_BIND(library, TKVSGetLocAtMinutes);
    const std::int32_t size = sizeof buffer;
    return {
        {"TKVSDeleteTrip", TKVS_VOID(TKVSDeleteTrip, trip), 0},
        {"TKVSAddStop", TKVS_CALL(TKVSAddStop, trip, "Boston, MA"), -1},
        {"TKVSDeleteStop", TKVS_CALL(TKVSDeleteStop, trip, 0), -1},
        {"TKVSClearStops", TKVS_VOID(TKVSClearStops, trip), 0},
        {"TKVSGetStop", TKVS_CALL(TKVSGetStop, trip, 0, buffer, size), -1},
        {"TKVSNumStops", TKVS_CALL(TKVSNumStops, trip), -1},
        {"TKVSGetStopType", TKVS_CALL(TKVSGetStopType, trip, 0, &value), -1},
        {"TKVSOptimize", TKVS_CALL(TKVSOptimize, trip), -1},
        {"TKVSCalculate", TKVS_CALL(TKVSCalculate, trip), -1},
        {"TKVSCalcTrip", TKVS_CALL(TKVSCalcTrip, trip, "Boston, MA", "Albany, NY"), -1},
        {"TKVSGetDuration", TKVS_CALL(TKVSGetDuration, trip), -1},
        {"TKVSGetCost", TKVS_CALL(TKVSGetCost, trip), -1},
        {"TKVSSetCost", TKVS_VOID(TKVSSetCost, trip, 125), 0},
        {"TKVSGetToll", TKVS_CALL(TKVSGetToll, trip), -1},
        {"TKVSGetTollBreakdown", TKVS_CALL(TKVSGetTollBreakdown, trip, 1, nullptr), -1},
        {"TKVSSetTollMode", TKVS_VOID(TKVSSetTollMode, trip, 1), 0},
        {"TKVSLookup", TKVS_CALL(TKVSLookup, trip, "Boston, MA", 2), -1},
        {"TKVSGetMatch", TKVS_CALL(TKVSGetMatch, trip, 0, buffer, size), -1},
        {"TKVSGetFmtMatch", TKVS_CALL(TKVSGetFmtMatch, trip, 0, buffer, size, 7, 22, 4), -1},
        {"TKVSSetCalcType", TKVS_VOID(TKVSSetCalcType, trip, 1), 0},
        {"TKVSSetCalcTypeEx", TKVS_VOID(TKVSSetCalcTypeEx, trip, 1, 0, 0), 0},
        {"TKVSSetBordersOpen", TKVS_VOID(TKVSSetBordersOpen, trip, 1), 0},
        {"TKVSSetShowFerryMiles", TKVS_VOID(TKVSSetShowFerryMiles, trip, 1), 0},
        {"TKVSSetKilometers", TKVS_VOID(TKVSSetKilometers, trip), 0},
        {"TKVSSetMiles", TKVS_VOID(TKVSSetMiles, trip), 0},
        {"TKVSSetHubMode", TKVS_VOID(TKVSSetHubMode, trip, 1), 0},
        {"TKVSSetResequence", TKVS_VOID(TKVSSetResequence, trip, 1), 0},
        {"TKVSSetAlphaOrder", TKVS_VOID(TKVSSetAlphaOrder, trip, 1), 0},
        {"TKVSSetBreakHours", TKVS_VOID(TKVSSetBreakHours, trip, 60), 0},
        {"TKVSSetBreakWaitHours", TKVS_VOID(TKVSSetBreakWaitHours, trip, 60), 0},
        {"TKVSSetBorderWaitHours", TKVS_VOID(TKVSSetBorderWaitHours, trip, 60), 0},
        {"TKVSSetOnRoad", TKVS_VOID(TKVSSetOnRoad, trip, 1), 0},
        {"TKVSSetRoadNameOnly", TKVS_VOID(TKVSSetRoadNameOnly, trip, 1), 0},
        {"TKVSTranslateAlias", TKVS_VOID(TKVSTranslateAlias, trip, 1), 0},
        {"TKVSSetCustomMode", TKVS_VOID(TKVSSetCustomMode, trip, 1), 0},
        {"TKVSSetAccessRule", TKVS_VOID(TKVSSetAccessRule, trip, 1), 0},
        {"TKVSSetHazOption", TKVS_VOID(TKVSSetHazOption, trip, 1), 0},
        {"TKVSSetOptions", TKVS_VOID(TKVSSetOptions, trip, 31), 0},
        {"TKVSGetCalcType", TKVS_CALL(TKVSGetCalcType, trip), -1},
        {"TKVSGetCalcTypeEx", TKVS_CALL(TKVSGetCalcTypeEx, trip, nullptr, nullptr, nullptr), -1},
        {"TKVSGetOptions", TKVS_CALL(TKVSGetOptions, trip), -1},
        {"TKVSGetBreakHours", TKVS_CALL(TKVSGetBreakHours, trip), -1},
        {"TKVSGetBreakWaitHours", TKVS_CALL(TKVSGetBreakWaitHours, trip), -1},
        {"TKVSGetBorderWaitHours", TKVS_CALL(TKVSGetBorderWaitHours, trip), -1},
        {"TKVSNumLegs", TKVS_CALL(TKVSNumLegs, trip), -1},
        {"TKVSSetLoaded", TKVS_CALL(TKVSSetLoaded, trip, 0, 1), -1},
        {"TKVSGetRpt", TKVS_CALL(TKVSGetRpt, trip, 1, buffer, size), -1},
        {"TKVSGetRptLine", TKVS_CALL(TKVSGetRptLine, trip, 1, 0, buffer, size), -1},
        {"TKVSNumRptLines", TKVS_CALL(TKVSNumRptLines, trip, 1), -1},
        {"TKVSNumRptBytes", TKVS_CALL(TKVSNumRptBytes, trip, 1), -1},
        {"TKVSGetHTMLRpt", TKVS_CALL(TKVSGetHTMLRpt, trip, 1, buffer, size), -1},
        {"TKVSNumHTMLRptBytes", TKVS_CALL(TKVSNumHTMLRptBytes, trip, 1), -1},
        {"TKVSGetNumSegments", TKVS_CALL(TKVSGetNumSegments, trip), -1},
        {"TKVSGetSegment", TKVS_CALL(TKVSGetSegment, trip, 0, &segment), -1},
        {"TKVSGetLegInfo", TKVS_CALL(TKVSGetLegInfo, trip, 0, &leg), -1},
        {"TKVSCalcDistToRoute", TKVS_CALL(TKVSCalcDistToRoute, trip, "Boston, MA"), -1},
        {"TKVSGetLocAtMiles", TKVS_CALL(TKVSGetLocAtMiles, trip, 10, buffer, size), -1},
        {"TKVSGetLocAtMinutes", TKVS_CALL(TKVSGetLocAtMinutes, trip, 10, buffer, size), -1},
    };
}

} // namespace

TEST(BadInput, UnknownTripsStoreCode107) {
    WithServer([](OpenServer& s) {
        std::vector<TripCall> calls = EveryTripCall(s.library);
        for (std::int32_t trip : {0, -1, 987654}) {
            for (const TripCall& c : calls) {
                s.api.Anglicize(nullptr, nullptr); // 101: the slot must change
                EXPECT_EQ(c.call(trip), c.failure) << c.name << " " << trip;
                EXPECT_EQ(s.api.GetError(), 107) << c.name << " " << trip;
            }
        }
    });
}

// An adapter without a route engine: the open fails with 127 and leaves the slot to every later call.
TEST(BadInput, NoRouteEngineStoresCode127) {
    LibrarySandbox sandbox;
    std::string library = sandbox.InstallLibrary();
    sandbox.InstallRouting(Adapter::NoRouteEngine);
    sandbox.Write("tkvserve.ini", "[Default]\nDLLPath=" + sandbox.DllPath() + "\n");
    EXPECT_TRUE(sandbox.RunInChild([&] {
        LoadedLibrary loaded(library);
        Api api(loaded);
        ASSERT_EQ(api.OpenServer(0, 0), 0);
        for (const TripCall& c : EveryTripCall(loaded)) {
            api.Anglicize(nullptr, nullptr);
            EXPECT_EQ(c.call(1001), c.failure) << c.name;
            EXPECT_EQ(api.GetError(), 127) << c.name;
        }
        TKVS_BIND(loaded, TKVSNewTrip);
        TKVS_BIND(loaded, TKVSCalcDistance);
        TKVS_BIND(loaded, TKVSNumMatches);
        EXPECT_EQ(TKVSNewTrip(10000), -1);
        EXPECT_EQ(api.GetError(), 127);
        EXPECT_EQ(TKVSCalcDistance(10000, "Boston, MA", "Albany, NY"), -1);
        EXPECT_EQ(api.GetError(), 127);
        api.Anglicize(nullptr, nullptr);
        EXPECT_EQ(TKVSNumMatches(1001), -1) << "no kept lookup, and no code";
        EXPECT_EQ(api.GetError(), 101);
    }));
}
