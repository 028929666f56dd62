// The trip cache files, fuel optimisation, the text of a trip's routing error and the four route-information
// stubs, through the loaded library with the scripted fake adapter.
#include "routeserver/TKVSApi.h"
#include "routeserver/tests/TripTestSupport.h"

#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>
#include <string>

using namespace tkvs::test;

TEST(TripCacheApi, CacheFilesGoToTheAdapterWhileItsDataServerIsThere) {
    WithServer([](OpenServer& s) {
        TKVS_BIND(s.library, TKVSTripCacheSave);
        TKVS_BIND(s.library, TKVSTripCacheLoad);
        EXPECT_EQ(TKVSTripCacheSave(10000, "trips.cache"), 1);
        EXPECT_STREQ(s.script.lastCacheFile, "trips.cache");
        EXPECT_EQ(TKVSTripCacheLoad(42, "other.cache"), 2) << "the server id is not looked at";
        EXPECT_STREQ(s.script.lastCacheFile, "other.cache");
        ASSERT_EQ(s.api.CloseServer(10000), 1);
        std::memset(s.script.lastCacheFile, 0, sizeof s.script.lastCacheFile);
        EXPECT_EQ(TKVSTripCacheSave(10000, "trips.cache"), -1);
        EXPECT_EQ(TKVSTripCacheLoad(10000, "trips.cache"), -1);
        EXPECT_STREQ(s.script.lastCacheFile, "") << "nothing reached the adapter";
    });
}

TEST(TripCacheApi, WithoutAnOpenServerTheCacheAnswersMinusOne) {
    LibrarySandbox sandbox;
    std::string library = sandbox.InstallLibrary();
    sandbox.InstallRouting(Adapter::Full);
    sandbox.Write("tkvserve.ini", "[Default]\nDLLPath=" + sandbox.DllPath() + "\n");
    EXPECT_TRUE(sandbox.RunInChild([&] {
        LoadedLibrary loaded(library);
        TKVS_BIND(loaded, TKVSTripCacheSave);
        TKVS_BIND(loaded, TKVSTripCacheLoad);
        EXPECT_EQ(TKVSTripCacheSave(10000, "trips.cache"), -1);
        EXPECT_EQ(TKVSTripCacheLoad(10000, "trips.cache"), -1);
    }));
}

TEST(TripCacheApi, FuelOptimizeAnswersWhatTheRouteAnswers) {
    WithServer([](OpenServer& s) {
        TKVS_BIND(s.library, TKVSNewTrip);
        TKVS_BIND(s.library, TKVSFuelOptimize);
        std::int32_t trip = TKVSNewTrip(10000);
        char status[64] = "";
        EXPECT_EQ(TKVSFuelOptimize(trip, "truck", "150", "0.5", "6.5", status, sizeof status), -5);
        EXPECT_STREQ(status, "truck|150|0.5|6.5") << "the four texts in their order";
        EXPECT_EQ(s.api.GetError(), 0) << "the route's answer stores no code";
        EXPECT_EQ(TKVSFuelOptimize(trip + 7, "truck", "150", "0.5", "6.5", status, sizeof status), -1);
        EXPECT_EQ(s.api.GetError(), 107);
    });
}

TEST(TripCacheApi, RoutingErrorTextIsCutToTheBuffer) {
    WithServer([](OpenServer& s) {
        TKVS_BIND(s.library, TKVSNewTrip);
        TKVS_BIND(s.library, TKVSGetErrorEx);
        std::int32_t trip = TKVSNewTrip(10000);
        char text[64];
        std::memset(text, 'x', sizeof text);
        EXPECT_EQ(TKVSGetErrorEx(trip, text, sizeof text), 0) << "never run";
        EXPECT_STREQ(text, "");

        s.script.routingError = "Leg 2: no road joins the stops";
        struct Case {
            std::int32_t length;
            const char* text;
        };
        for (Case c : {Case{64, "Leg 2: no road joins the stops"}, Case{8, "Leg 2: "}, Case{1, ""}}) {
            std::memset(text, 'x', sizeof text);
            EXPECT_EQ(TKVSGetErrorEx(trip, text, c.length), static_cast<std::int32_t>(std::strlen(c.text)))
                << c.length;
            EXPECT_STREQ(text, c.text) << c.length;
        }

        EXPECT_EQ(TKVSGetErrorEx(trip + 7, text, sizeof text), -1);
        EXPECT_EQ(s.api.GetError(), 107);
        EXPECT_EQ(TKVSGetErrorEx(trip, nullptr, 8), -1);
        EXPECT_EQ(s.api.GetError(), 101);
        std::memset(text, 'x', sizeof text);
        EXPECT_EQ(TKVSGetErrorEx(trip, text, 0), -1);
        EXPECT_EQ(s.api.GetError(), 101) << "a length of 0 stores no code";
        EXPECT_EQ(text[0], 'x');
    });
}

// The stubs answer their fixed value whatever they are given, keep the thread's code and trace their name alone.
TEST(TripCacheApi, RouteInformationStubs) {
    WithServer(
        [](OpenServer& s) {
            TKVS_BIND(s.library, TKVSAirDistToLinks);
            TKVS_BIND(s.library, TKVSGetRouteInfo);
            TKVS_BIND(s.library, TKVSGetNumRouteLinks);
            TKVS_BIND(s.library, TKVSUpdateRouteInfo);
            TKVS_BIND(s.library, TKVSNumStops);
            struct Case {
                const char* name;
                std::function<std::int32_t()> call;
                std::int32_t answer;
            };
            const Case cases[] = {
                {"TKVSAirDistToLinks", [&] { return TKVSAirDistToLinks(1, -2, 3, 0, 5); }, -1},
                {"TKVSAirDistToLinks", [&] { return TKVSAirDistToLinks(0, 0, 0, 0, 0); }, -1},
                {"TKVSGetRouteInfo", [&] { return TKVSGetRouteInfo(1, 2, 3); }, 0},
                {"TKVSGetRouteInfo", [&] { return TKVSGetRouteInfo(-1, 0, 99); }, 0},
                {"TKVSGetNumRouteLinks", [&] { return TKVSGetNumRouteLinks(1, 2); }, -1},
                {"TKVSUpdateRouteInfo", [&] { return TKVSUpdateRouteInfo(1, 2, 3, 4); }, -1},
            };
            for (const Case& c : cases) {
                EXPECT_EQ(TKVSNumStops(4242), -1); // leaves 107
                EXPECT_EQ(c.call(), c.answer) << c.name;
                EXPECT_EQ(s.api.GetError(), 107) << c.name;
            }
            std::stringstream trace;
            trace << std::ifstream("trace.log").rdbuf();
            for (const Case& c : cases) {
                const std::string lines = std::string("+") + c.name + "\n-" + c.name + " ( " +
                                          std::to_string(c.answer) + " )\n";
                EXPECT_NE(trace.str().find(lines), std::string::npos) << lines << trace.str();
            }
        },
        "[Logging]\nEnable=1\nFile=trace.log\n");
}

// The status buffer is a filled text: the trace shows it on entry, within the caller's length, and as the route
// wrote it on exit.
TEST(TripCacheApi, TheTraceShowsTheFuelOptimisationStatus) {
    WithServer(
        [](OpenServer& s) {
            TKVS_BIND(s.library, TKVSNewTrip);
            TKVS_BIND(s.library, TKVSFuelOptimize);
            const std::int32_t trip = TKVSNewTrip(10000);
            char status[64] = "old";
            EXPECT_EQ(TKVSFuelOptimize(trip, "truck", "150", "0.5", "6.5", status, sizeof status), -5);
            std::ifstream file("trace.log");
            const std::string trace((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
            const std::string lines = "+TKVSFuelOptimize ( " + std::to_string(trip) +
                                      ", \"truck\", \"150\", \"0.5\", \"6.5\", \"old\", 64 )\n"
                                      "-TKVSFuelOptimize ( -5, \"truck|150|0.5|6.5\" )\n";
            EXPECT_NE(trace.find(lines), std::string::npos) << trace;
        },
        "[Logging]\nEnable=1\nFile=trace.log\n");
}
