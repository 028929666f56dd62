// Route utilities through the loaded library with the scripted fake adapter: what each function hands the adapter's
// plain functions, how distances come back in tenths, and which failures store a code.
#include "routeserver/TKVSApi.h"
#include "routeserver/tests/TripTestSupport.h"

#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>

using namespace tkvs::test;

namespace {

// A trip of two stops, not calculated.
std::int32_t TwoStopTrip(OpenServer& s) {
    TKVS_BIND(s.library, TKVSNewTrip);
    TKVS_BIND(s.library, TKVSAddStop);
    std::int32_t trip = TKVSNewTrip(10000);
    TKVSAddStop(trip, "Boston, MA");
    TKVSAddStop(trip, "Albany, NY");
    return trip;
}

} // namespace

// The adapter's distance in whole units becomes tenths, (d + 0.05) x 10 truncated; its negative failure value comes
// back truncated toward zero and stores no code.
TEST(RouteUtilitiesApi, DistancesToTheRouteInTenths) {
    WithServer([](OpenServer& s) {
        TKVS_BIND(s.library, TKVSCalcDistToRoute);
        TKVS_BIND(s.library, TKVSAirDistToRte);
        TKVS_BIND(s.library, TKVSAirDistToRte2);
        const std::int32_t trip = TwoStopTrip(s);
        char direction[3] = {};
        const struct {
            float distance;
            std::int32_t tenths;
        } cases[] = {{0.0f, 0}, {0.04f, 0}, {0.05f, 1}, {0.96f, 10}, {12.34f, 123}, {-1.0f, -1}, {-2.7f, -2}};
        for (const auto& c : cases) {
            s.script.distToRoute = c.distance;
            EXPECT_EQ(TKVSCalcDistToRoute(trip + 1, "Worcester, MA"), -1);
            ASSERT_EQ(s.api.GetError(), 107);
            EXPECT_EQ(TKVSCalcDistToRoute(trip, "Worcester, MA"), c.tenths) << c.distance;
            EXPECT_EQ(TKVSAirDistToRte(trip, "Worcester, MA", 0), c.tenths) << c.distance;
            EXPECT_EQ(TKVSAirDistToRte2(trip, "Worcester, MA", 0, direction, 0), c.tenths) << c.distance;
            EXPECT_EQ(s.api.GetError(), 107) << c.distance << ": a missing distance is no failure of the call";
        }

        // Each failure below follows a 107 of an unknown trip.
        auto missing = [&](const char* name, std::int32_t result) {
            EXPECT_EQ(result, -1) << name;
            EXPECT_EQ(s.api.GetError(), 101) << name;
            TKVSCalcDistToRoute(trip + 1, "x");
        };
        for (const char* place : {"", static_cast<const char*>(nullptr)}) {
            missing("CalcDistToRoute", TKVSCalcDistToRoute(trip, place));
            missing("AirDistToRte", TKVSAirDistToRte(trip, place, 0));
            missing("AirDistToRte2", TKVSAirDistToRte2(trip, place, 0, direction, 1));
        }
        missing("no direction buffer", TKVSAirDistToRte2(trip, "Worcester, MA", 0, nullptr, 1));
    });
}

// The short form passes no direction buffer and a clear flag; the long form passes its buffer, the leg as given and
// any non-zero flag as 1.
TEST(RouteUtilitiesApi, AirDistanceArgumentsReachTheAdapter) {
    WithServer([](OpenServer& s) {
        TKVS_BIND(s.library, TKVSAirDistToRte);
        TKVS_BIND(s.library, TKVSAirDistToRte2);
        const std::int32_t trip = TwoStopTrip(s);
        s.script.distToRoute = 2.0f;
        EXPECT_EQ(TKVSAirDistToRte(trip, "Worcester, MA", 3), 20);
        EXPECT_EQ(s.script.airLeg, 3);
        EXPECT_FALSE(s.script.airDirection);
        EXPECT_EQ(s.script.airFlag, 0);
        char direction[3] = "xx";
        for (auto [flag, passed] : {std::pair{7, 1}, std::pair{-1, 1}, std::pair{0, 0}}) {
            EXPECT_EQ(TKVSAirDistToRte2(trip, "Worcester, MA", 1, direction, flag), 20);
            EXPECT_TRUE(s.script.airDirection);
            EXPECT_EQ(s.script.airFlag, passed) << flag;
            EXPECT_EQ(s.script.airLeg, 1);
            EXPECT_STREQ(direction, "NE");
        }
    });
}

// Three of the four location functions empty the buffer before anything can fail; the one with a length leaves it.
TEST(RouteUtilitiesApi, LocationsAlongTheRoute) {
    WithServer([](OpenServer& s) {
        TKVS_BIND(s.library, TKVSGetLocAtMiles);
        TKVS_BIND(s.library, TKVSGetLocAtMinutes);
        TKVS_BIND(s.library, TKVSLatLongAtMiles);
        TKVS_BIND(s.library, TKVSLatLongAtMinutes);
        const std::int32_t trip = TwoStopTrip(s);
        char text[TKVS_LATLONG_TEXT_LENGTH + 8];
        EXPECT_EQ(TKVSGetLocAtMiles(trip, 105, text, sizeof text), 8);
        EXPECT_STREQ(text, "Mile 105") << "the distance in tenths is passed on unchanged";
        EXPECT_EQ(TKVSGetLocAtMinutes(trip, 61, text, sizeof text), 9);
        EXPECT_STREQ(text, "Minute 61");

        const struct {
            const char* name;
            std::function<std::int32_t(char*)> call;
            bool emptied;
        } cases[] = {
            {"GetLocAtMiles", [&](char* b) { return TKVSGetLocAtMiles(trip + 1, 10, b, 16); }, false},
            {"GetLocAtMinutes", [&](char* b) { return TKVSGetLocAtMinutes(trip + 1, 10, b, 16); }, true},
            {"LatLongAtMiles", [&](char* b) { return TKVSLatLongAtMiles(trip + 1, 10, b, 1); }, true},
            {"LatLongAtMinutes", [&](char* b) { return TKVSLatLongAtMinutes(trip + 1, 10, b, 0); }, true},
        };
        for (const auto& c : cases) {
            std::strcpy(text, "before");
            EXPECT_EQ(c.call(text), -1) << c.name;
            EXPECT_EQ(s.api.GetError(), 107) << c.name;
            EXPECT_STREQ(text, c.emptied ? "" : "before") << c.name;
            EXPECT_EQ(c.call(nullptr), -1) << c.name;
            EXPECT_EQ(s.api.GetError(), 101) << c.name;
        }
    });
}

// With no array the adapter only counts; the count asked for reaches it as given.
TEST(RouteUtilitiesApi, PositionsAlongTheRoute) {
    WithServer([](OpenServer& s) {
        TKVS_BIND(s.library, TKVSLatLongsEnRoute);
        const std::int32_t trip = TwoStopTrip(s);
        TKVSLatLongsEnRoute(trip + 1, nullptr, 0, 0);
        ASSERT_EQ(s.api.GetError(), 107);
        EXPECT_EQ(TKVSLatLongsEnRoute(trip, nullptr, 3, 0), 7);
        EXPECT_EQ(s.api.GetError(), 107) << "counting stores no code";
        EXPECT_FALSE(s.script.enRouteArray);
        EXPECT_EQ(s.script.enRouteCount, 3);
        double pairs[6] = {};
        EXPECT_EQ(TKVSLatLongsEnRoute(trip, pairs, 2, 1), 7);
        EXPECT_TRUE(s.script.enRouteArray);
        EXPECT_EQ(s.script.enRouteCount, 2);
        EXPECT_EQ(pairs[2], 43.0);
        EXPECT_EQ(pairs[4], 0.0) << "no more than asked for";
    });
}

// Custom places need both texts and a route of the default region that lives only for the call; the link-set
// functions calculate the trip first and pass its failure on.
TEST(RouteUtilitiesApi, CustomPlacesAndLinkSets) {
    WithServer([](OpenServer& s) {
        TKVS_BIND(s.library, TKVSAddCustomPlace);
        TKVS_BIND(s.library, TKVSDeleteCustomPlace);
        TKVS_BIND(s.library, TKVSAFLinks);
        TKVS_BIND(s.library, TKVSAFLinksClear);
        TKVS_BIND(s.library, TKVSNewTrip);
        TKVS_BIND(s.library, TKVSConvertLLToPlace);
        const std::int32_t routes = s.script.liveRoutes;
        EXPECT_EQ(TKVSAddCustomPlace(10000, "Worcester, MA", "dock"), 0);
        EXPECT_EQ(TKVSDeleteCustomPlace(10000, "Worcester, MA"), 0);
        EXPECT_EQ(s.script.liveRoutes, routes) << "the temporary routes are gone";
        const struct {
            const char *place, *second;
        } missing[] = {{"", "dock"}, {nullptr, "dock"}, {"Worcester, MA", ""}, {"Worcester, MA", nullptr}};
        TKVS_BIND(s.library, TKVSGetNumSegments);
        for (const auto& m : missing) {
            TKVSGetNumSegments(0); // 107 in the slot
            EXPECT_EQ(TKVSAddCustomPlace(10000, m.place, m.second), -1);
            EXPECT_EQ(s.api.GetError(), 101);
        }
        for (const char* name : {"", static_cast<const char*>(nullptr)}) {
            TKVSGetNumSegments(0);
            EXPECT_EQ(TKVSDeleteCustomPlace(10000, name), -1);
            EXPECT_EQ(s.api.GetError(), 101);
        }

        const std::int32_t empty = TKVSNewTrip(10000);
        const auto runs = s.script.runs.load();
        EXPECT_EQ(TKVSAFLinks(empty, 1), -1);
        EXPECT_EQ(s.api.GetError(), 114) << "a trip without stops cannot be calculated";
        EXPECT_EQ(TKVSAFLinksClear(empty), -1);
        EXPECT_EQ(s.script.runs.load(), runs + 2);
        const std::int32_t trip = TwoStopTrip(s);
        EXPECT_EQ(TKVSAFLinks(trip, 1), 0);
        EXPECT_EQ(TKVSAFLinksClear(trip), 0);
        EXPECT_EQ(s.script.runs.load(), runs + 4);
        EXPECT_EQ(TKVSAFLinks(trip + 1, 0), -1);
        EXPECT_EQ(s.api.GetError(), 107);
        TKVSConvertLLToPlace(1, 2);
        EXPECT_EQ(s.api.GetError(), 107) << "changes nothing, stores nothing";
    });
}

// The short forms of the link-set file functions are the long forms with no region, traced once; before any server
// was opened, or after the last close, the calls fail.
TEST(RouteUtilitiesApi, LinkSetFilesTraceOnceAndNeedAServer) {
    WithServer(
        [](OpenServer& s) {
            TKVS_BIND(s.library, TKVSAFLoad);
            TKVS_BIND(s.library, TKVSAFSave);
            TKVS_BIND(s.library, TKVSAFLoadForRegion);
            EXPECT_EQ(TKVSAFLoad(10000, "links.dat"), 0);
            EXPECT_EQ(TKVSAFSave(10000), 0);
            EXPECT_EQ(TKVSAFLoadForRegion(10000, "links.dat", "NA"), 0);
            std::ifstream file("trace.log");
            std::string trace((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
            EXPECT_NE(trace.find("+TKVSAFLoad ( 10000, \"links.dat\" )\n-TKVSAFLoad ( 0 )\n"), std::string::npos)
                << trace;
            EXPECT_NE(trace.find("+TKVSAFSave ( 10000 )\n-TKVSAFSave ( 0 )\n"), std::string::npos) << trace;
            EXPECT_EQ(trace.find("TKVSAFLoadForRegion ( 10000, \"links.dat\", <null>"), std::string::npos) << trace;
            EXPECT_NE(trace.find("+TKVSAFLoadForRegion ( 10000, \"links.dat\", \"NA\" )\n"), std::string::npos)
                << trace;
        },
        "[Logging]\nEnable=1\nFile=trace.log\n");

    // Never opened: the adapter was never loaded.
    LibrarySandbox sandbox;
    std::string library = sandbox.InstallLibrary();
    sandbox.InstallRouting(Adapter::Full);
    sandbox.Write("tkvserve.ini", "[Default]\nDLLPath=" + sandbox.DllPath() + "\n");
    EXPECT_TRUE(sandbox.RunInChild([&] {
        LoadedLibrary loaded(library);
        TKVS_BIND(loaded, TKVSAFLoad);
        TKVS_BIND(loaded, TKVSAFSaveForRegion);
        EXPECT_EQ(TKVSAFLoad(10000, "links.dat"), -1);
        EXPECT_EQ(TKVSAFSaveForRegion(10000, "NA"), -1);
        // Opened and closed again: the adapter stays mapped, but with no server the calls still fail.
        Api api(loaded);
        ASSERT_EQ(api.OpenServer(0, 0), 10000);
        EXPECT_EQ(TKVSAFLoad(10000, "links.dat"), 0);
        ASSERT_EQ(api.CloseServer(10000), 1);
        EXPECT_EQ(TKVSAFLoad(10000, "links.dat"), -1);
        EXPECT_EQ(TKVSAFSaveForRegion(10000, "NA"), -1);
    }));
}

// The direction buffer is a filled text: the trace shows what it held on entry and what the adapter wrote on exit,
// and on a failure what it still holds, read no further than its three bytes.
TEST(RouteUtilitiesApi, TheTraceShowsTheDirectionText) {
    WithServer(
        [](OpenServer& s) {
            TKVS_BIND(s.library, TKVSAirDistToRte2);
            const std::int32_t trip = TwoStopTrip(s);
            s.script.distToRoute = 2.0f;
            char direction[3] = {'x', 'y', 'z'}; // no terminator at entry
            EXPECT_EQ(TKVSAirDistToRte2(trip, "Worcester, MA", 1, direction, 1), 20);
            EXPECT_EQ(TKVSAirDistToRte2(trip + 1, "Worcester, MA", 1, direction, 1), -1);
            std::ifstream file("trace.log");
            const std::string trace((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
            const std::string id = std::to_string(trip), other = std::to_string(trip + 1);
            for (const std::string& lines :
                 {"+TKVSAirDistToRte2 ( " + id + ", \"Worcester, MA\", 1, \"xyz\", 1 )\n-TKVSAirDistToRte2 ( 20, \"NE\" )\n",
                  "+TKVSAirDistToRte2 ( " + other + ", \"Worcester, MA\", 1, \"NE\", 1 )\n#ERROR: Invalid trip ID\n"
                  "-TKVSAirDistToRte2 ( -1, \"NE\" )\n"})
                EXPECT_NE(trace.find(lines), std::string::npos) << lines << trace;
        },
        "[Logging]\nEnable=1\nFile=trace.log\n");
}
