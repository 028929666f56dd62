// Trips, stops and calculation through the loaded library, with the scripted fake adapter: results, codes and the
// cases where no code is stored.
#include "routeserver/TKVSApi.h"
#include "routeserver/tests/TripTestSupport.h"

#include <cstring>

using namespace tkvs::test;

TEST(TripApi, NewTripCodesAndTheOptionsOfTheSettingsFile) {
    WithServer(
        [](OpenServer& s) {
            TKVS_BIND(s.library, TKVSNewTripWithRegion);
            TKVS_BIND(s.library, TKVSNewTrip);
            EXPECT_EQ(TKVSNewTripWithRegion(10000, "XX"), 0);
            EXPECT_EQ(s.api.GetError(), 125);
            std::int32_t trip = TKVSNewTrip(10000);
            ASSERT_GT(trip, 0);
            EXPECT_EQ(s.Option(trip, 21, 1), 1) << "OnRoad=true";
            EXPECT_EQ(s.Option(trip, 20, 1), 0);
            EXPECT_EQ(s.Option(trip, 24, 1), 0);
            EXPECT_EQ(s.Option(trip, 48), 0);
            EXPECT_NE(TKVSNewTripWithRegion(10000, "EU"), trip) << "each trip its own id";
            EXPECT_EQ(s.api.CloseServer(10000), 1);
            EXPECT_EQ(TKVSNewTrip(10000), -1) << "no route engine once the last server is closed";
            EXPECT_EQ(s.api.GetError(), 0) << "the slot went with the last close";
        },
        "[Options]\nOnRoad=true\n");
}

TEST(TripApi, StopsTheirTextsAndTypes) {
    WithServer([](OpenServer& s) {
        TKVS_BIND(s.library, TKVSNewTrip);
        TKVS_BIND(s.library, TKVSAddStop);
        TKVS_BIND(s.library, TKVSNumStops);
        TKVS_BIND(s.library, TKVSDeleteStop);
        TKVS_BIND(s.library, TKVSGetStop);
        TKVS_BIND(s.library, TKVSGetStopType);
        TKVS_BIND(s.library, TKVSTranslateAlias);
        std::int32_t trip = TKVSNewTrip(10000);
        struct Failure {
            const char* place;
            std::int32_t scripted;
            int code;
        };
        for (Failure f : {Failure{"", 0, 101}, Failure{nullptr, 0, 101}, Failure{"Atlantis", 0, 113},
                          Failure{"Far Island", -15, 124}, Failure{"Boston, MA", -7, 113}}) {
            s.script.addStopResult = f.scripted;
            EXPECT_EQ(TKVSAddStop(trip, f.place), -1);
            EXPECT_EQ(s.api.GetError(), f.code) << (f.place ? f.place : "null");
        }
        s.script.addStopResult = 0;
        EXPECT_EQ(TKVSNumStops(trip), 0) << "a failed append adds nothing";
        for (const char* place : {"Acme Depot", "Yard 7", "North Pole"})
            EXPECT_EQ(TKVSAddStop(trip, place), 1);
        EXPECT_EQ(TKVSAddStop(trip + 999, "Boston, MA"), -1);
        EXPECT_EQ(s.api.GetError(), 107);

        char text[64];
        EXPECT_EQ(TKVSGetStop(trip, 0, text, sizeof text), 36);
        EXPECT_STREQ(text, "02110 Boston, MA, Suffolk; 1 Main St");
        EXPECT_EQ(TKVSGetStop(trip, 0, text, 10), 9) << "the description cut, no address";
        EXPECT_STREQ(text, "02110 Bos");
        EXPECT_EQ(TKVSGetStop(trip, 1, text, sizeof text), 22);
        EXPECT_STREQ(text, "Yard 7, MA; 12 Dock St");
        TKVSTranslateAlias(trip, 1);
        EXPECT_GT(TKVSGetStop(trip, 1, text, sizeof text), 0);
        EXPECT_STREQ(text, "01608 Worcester, MA, Worcester") << "the alias's own place";
        s.api.Anglicize(text, nullptr); // leaves 101 in the slot
        EXPECT_EQ(TKVSGetStop(trip, 3, text, sizeof text), -1);
        EXPECT_EQ(TKVSGetStop(trip, 0, text, 0), -1);
        EXPECT_EQ(s.api.GetError(), 101) << "index and length errors store no code";
        EXPECT_EQ(TKVSGetStop(trip, 0, nullptr, 8), -1);

        struct Type {
            std::int32_t index;
            std::int32_t result;
            std::int32_t type;
        };
        for (Type t : {Type{0, 0, 1}, Type{1, 0, 0}, Type{2, -1, 99}, Type{7, -1, 99}}) {
            std::int32_t type = 99;
            EXPECT_EQ(TKVSGetStopType(trip, t.index, &type), t.result) << t.index;
            EXPECT_EQ(type, t.type) << "flags 17, 2, 64 only, no stop";
        }
        EXPECT_EQ(TKVSDeleteStop(trip, 3), 0) << "index equal to the count";
        EXPECT_EQ(s.api.GetError(), 101);
        EXPECT_EQ(TKVSDeleteStop(trip, 0), 1);
        EXPECT_EQ(TKVSNumStops(trip), 2);
    });
}

TEST(TripApi, OptimizeResultsRegionsAndDeletion) {
    WithServer([](OpenServer& s) {
        TKVS_BIND(s.library, TKVSNewTrip);
        TKVS_BIND(s.library, TKVSOptimize);
        TKVS_BIND(s.library, TKVSNumRegions);
        TKVS_BIND(s.library, TKVSGetRegionName);
        TKVS_BIND(s.library, TKVSDeleteTrip);
        TKVS_BIND(s.library, TKVSNumStops);
        std::int32_t trip = TKVSNewTrip(10000);
        struct Case {
            std::int32_t engine;
            std::int32_t result;
            int code;
        };
        for (Case c : {Case{0, 1, 0}, Case{-1, 0, 0}, Case{-2, -1, 117}, Case{-3, -1, 118}, Case{-4, -1, 116},
                       Case{-9, -1, 115}}) {
            s.script.optimizeResult = c.engine;
            s.api.GetErrorString(0, nullptr, 0);
            EXPECT_EQ(TKVSOptimize(trip), c.result) << c.engine;
            if (c.code) {
                EXPECT_EQ(s.api.GetError(), c.code) << c.engine;
            }
        }
        char name[8];
        EXPECT_EQ(TKVSNumRegions(10000), 3);
        EXPECT_EQ(TKVSGetRegionName(10000, 0, name, sizeof name), 0);
        EXPECT_STREQ(name, "NA");
        EXPECT_EQ(TKVSGetRegionName(10000, 3, name, sizeof name), -1);
        EXPECT_EQ(TKVSGetRegionName(10000, 0, nullptr, 8), -1);
        EXPECT_EQ(s.api.GetError(), 101);
        TKVSDeleteTrip(trip);
        EXPECT_EQ(TKVSNumStops(trip), -1);
        EXPECT_EQ(s.api.GetError(), 107);
        EXPECT_EQ(s.script.liveRoutes.load(), 0);
    });
}

TEST(CalculationApi, DistancesInTenthsAndTheirFailures) {
    WithServer([](OpenServer& s) {
        TKVS_BIND(s.library, TKVSNewTrip);
        TKVS_BIND(s.library, TKVSAddStop);
        TKVS_BIND(s.library, TKVSCalculate);
        TKVS_BIND(s.library, TKVSSetCalcType);
        TKVS_BIND(s.library, TKVSSetKilometers);
        std::int32_t trip = TKVSNewTrip(10000);
        TKVSAddStop(trip, "Boston, MA");
        EXPECT_EQ(TKVSCalculate(trip), -1) << "one stop";
        EXPECT_EQ(s.api.GetError(), 114);
        TKVSAddStop(trip, "Albany, NY");
        struct Tenths {
            float distance;
            std::int32_t tenths;
        };
        for (Tenths t : {Tenths{123.44f, 1234}, Tenths{123.45f, 1235}, Tenths{0.04f, 0}, Tenths{0.0f, 0}}) {
            s.script.distance = t.distance;
            EXPECT_EQ(TKVSCalculate(trip), t.tenths) << t.distance;
        }
        for (auto [run, code] : {std::pair{-2, 123}, std::pair{-1, 114}, std::pair{-150, 114}}) {
            s.script.runResult = run;
            EXPECT_EQ(TKVSCalculate(trip), -1);
            EXPECT_EQ(s.api.GetError(), code) << run;
        }
        s.script.runResult = 0;
        // The air route type measures straight lines through the stops and runs nothing: 186.69 miles on the
        // fake's flat map between Boston and Albany.
        TKVSSetCalcType(trip, 4);
        int runs = s.script.runs.load();
        EXPECT_EQ(TKVSCalculate(trip), 1867);
        TKVSSetKilometers(trip);
        EXPECT_EQ(TKVSCalculate(trip), 3004);
        EXPECT_EQ(s.script.runs.load(), runs);
        std::int32_t single = TKVSNewTrip(10000);
        TKVSAddStop(single, "Boston, MA");
        TKVSSetCalcType(single, 4);
        EXPECT_EQ(TKVSCalculate(single), -1);
        EXPECT_EQ(s.api.GetError(), 114);
        EXPECT_EQ(TKVSCalculate(0), -1);
        EXPECT_EQ(s.api.GetError(), 107);
    });
}

TEST(CalculationApi, TripsAndDistancesBetweenTwoPlaces) {
    WithServer([](OpenServer& s) {
        TKVS_BIND(s.library, TKVSNewTrip);
        TKVS_BIND(s.library, TKVSAddStop);
        TKVS_BIND(s.library, TKVSNumStops);
        TKVS_BIND(s.library, TKVSCalcTrip);
        TKVS_BIND(s.library, TKVSCalcDistance);
        TKVS_BIND(s.library, TKVSCalcDistance2);
        TKVS_BIND(s.library, TKVSCalcDistance3);
        std::int32_t trip = TKVSNewTrip(10000);
        TKVSAddStop(trip, "Worcester, MA");
        EXPECT_EQ(TKVSCalcTrip(trip, "Boston, MA", "Atlantis"), -1);
        EXPECT_EQ(s.api.GetError(), 113);
        EXPECT_EQ(TKVSNumStops(trip), 0) << "the trip is left without stops";
        EXPECT_EQ(TKVSCalcTrip(trip, "Boston, MA", "Albany, NY"), 1235);
        EXPECT_EQ(TKVSNumStops(trip), 2);
        EXPECT_EQ(TKVSCalcTrip(trip, "", "Albany, NY"), -1);
        EXPECT_EQ(s.api.GetError(), 101);

        int routes = s.script.liveRoutes.load();
        EXPECT_EQ(TKVSCalcDistance(10000, "Boston, MA", "Albany, NY"), 1235);
        EXPECT_EQ(TKVSCalcDistance(10000, "Boston, MA", "Atlantis"), -1);
        EXPECT_EQ(s.api.GetError(), 113);
        EXPECT_EQ(s.script.liveRoutes.load(), routes) << "no route is left behind";

        s.script.cachedDistance = 777;
        int runs = s.script.runs.load();
        EXPECT_EQ(TKVSCalcDistance2(10000, "Boston, MA", "Albany, NY", 0), 777);
        EXPECT_EQ(s.script.runs.load(), runs) << "a cached distance needs no route";
        s.script.cachedDistance = -1;
        EXPECT_EQ(TKVSCalcDistance2(10000, "Boston, MA", "Albany, NY", 0), 1235);
        EXPECT_EQ(s.script.putDistance, 1235);
        EXPECT_EQ(TKVSCalcDistance2(10000, "Boston, MA", "Atlantis", 0), -1);
        EXPECT_EQ(s.script.putDistance, -1) << "a failure is put too";

        std::int32_t minutes = -5;
        EXPECT_EQ(TKVSCalcDistance3(10000, "Boston, MA", "Albany, NY", 0, nullptr), 1235);
        EXPECT_EQ(TKVSCalcDistance3(10000, "Boston, MA", "Albany, NY", 0, &minutes), 1235);
        EXPECT_EQ(minutes, 90);
        EXPECT_EQ(TKVSCalcDistance3(10000, "Boston, MA", "Albany, NY", 4, &minutes), 1867);
        EXPECT_EQ(minutes, 0) << "no driving time on the air route type";
        EXPECT_EQ(s.script.liveRoutes.load(), routes);
    });
}

TEST(CalculationApi, DurationCostAndTolls) {
    WithServer([](OpenServer& s) {
        TKVS_BIND(s.library, TKVSNewTrip);
        TKVS_BIND(s.library, TKVSGetDuration);
        TKVS_BIND(s.library, TKVSSetCost);
        TKVS_BIND(s.library, TKVSGetCost);
        TKVS_BIND(s.library, TKVSSetTollMode);
        TKVS_BIND(s.library, TKVSGetToll);
        TKVS_BIND(s.library, TKVSGetTollBreakdown);
        TKVS_BIND(s.library, TKVSNumTollDiscounts);
        TKVS_BIND(s.library, TKVSGetTollDiscountName);
        std::int32_t trip = TKVSNewTrip(10000);
        for (auto [hours, minutes] : {std::pair{-2.0f, 0}, std::pair{2.0f, 120}, std::pair{1.5f, 90},
                                      std::pair{0.2f, 12}, std::pair{0.9917f, 60}}) {
            s.script.durationHours = hours;
            EXPECT_EQ(TKVSGetDuration(trip), minutes) << hours;
        }
        for (auto [cents, read] : {std::pair{125, 125}, std::pair{129, 128}}) {
            TKVSSetCost(trip, cents);
            EXPECT_EQ(TKVSGetCost(trip), read) << cents;
        }
        TKVSSetTollMode(trip, 2);
        EXPECT_EQ(s.Option(trip, 25), 2);
        TKVSSetTollMode(trip, 3);
        EXPECT_EQ(s.Option(trip, 25), 2) << "an unknown mode leaves the mode";
        s.script.toll = 1450;
        EXPECT_EQ(TKVSGetToll(trip), 1450);
        EXPECT_EQ(TKVSGetTollBreakdown(trip, 3, "tag"), 301);
        EXPECT_EQ(TKVSGetTollBreakdown(trip, 3, nullptr), 300);
        EXPECT_EQ(TKVSNumTollDiscounts(10000), 32);
        char name[16];
        EXPECT_EQ(TKVSGetTollDiscountName(10000, 24, name, sizeof name), 8);
        EXPECT_STREQ(name, "BreezeBy");
        EXPECT_EQ(TKVSGetTollDiscountName(10000, 24, name, 0), -1);
        EXPECT_EQ(TKVSGetToll(trip + 1), -1);
        EXPECT_EQ(s.api.GetError(), 107);
    });
}

// An adapter that throws below any trip function: the host gets the function's failure value and goes on.
TEST(TripApi, ExceptionsFromTheAdapterEndAtTheBoundary) {
    WithServer([](OpenServer& s) {
        TKVS_BIND(s.library, TKVSNewTrip);
        TKVS_BIND(s.library, TKVSCalculate);
        TKVS_BIND(s.library, TKVSLookup);
        TKVS_BIND(s.library, TKVSGetRptLine);
        TKVS_BIND(s.library, TKVSSetMiles);
        TKVS_BIND(s.library, TKVSDeleteTrip);
        TKVS_BIND(s.library, TKVSNumLegs);
        std::int32_t trip = TKVSNewTrip(10000);
        s.script.throwing = true;
        char line[16];
        EXPECT_EQ(TKVSCalculate(trip), -1);
        EXPECT_EQ(TKVSLookup(trip, "Boston, MA", 2), -1);
        EXPECT_EQ(TKVSGetRptLine(trip, 1, 0, line, sizeof line), -1);
        EXPECT_EQ(TKVSNumLegs(trip), -1);
        TKVSSetMiles(trip);
        s.script.throwing = false;
        EXPECT_EQ(TKVSNumLegs(trip), -1) << "the library works on";
        TKVSDeleteTrip(trip);
    });
}

// The distance functions take the route type's low 16 bits for the temporary route (the cache gets the argument as
// it came); the plain one keeps the default region's options, whatever a trip was given; a failed calculation
// leaves the caller's minutes alone.
TEST(CalculationApi, RouteTypesOfTheDistanceFunctions) {
    WithServer([](OpenServer& s) {
        TKVS_BIND(s.library, TKVSNewTrip);
        TKVS_BIND(s.library, TKVSSetCalcType);
        TKVS_BIND(s.library, TKVSCalcDistance);
        TKVS_BIND(s.library, TKVSCalcDistance2);
        TKVS_BIND(s.library, TKVSCalcDistance3);
        TKVSSetCalcType(TKVSNewTrip(10000), 4);
        EXPECT_EQ(TKVSCalcDistance(10000, "Boston, MA", "Albany, NY"), 1235) << "the region's road route type";
        struct Case {
            std::int32_t type;
            std::int32_t tenths;
            std::int32_t minutes;
        };
        for (Case c : {Case{0x10004, 1867, 0}, Case{0x10000, 1235, 90}, Case{-65532, 1867, 0}}) {
            EXPECT_EQ(TKVSCalcDistance2(10000, "Boston, MA", "Albany, NY", c.type), c.tenths) << c.type;
            EXPECT_EQ(s.script.putDistance, c.tenths) << c.type;
            std::int32_t minutes = -5;
            EXPECT_EQ(TKVSCalcDistance3(10000, "Boston, MA", "Albany, NY", c.type, &minutes), c.tenths) << c.type;
            EXPECT_EQ(minutes, c.minutes) << c.type;
        }
        struct Failure {
            const char* destination;
            std::int32_t run;
            int code;
        };
        for (Failure f : {Failure{"Atlantis", 0, 113}, Failure{"Albany, NY", -2, 123}}) {
            s.script.runResult = f.run;
            std::int32_t minutes = -5;
            EXPECT_EQ(TKVSCalcDistance3(10000, "Boston, MA", f.destination, 0, &minutes), -1) << f.destination;
            EXPECT_EQ(s.api.GetError(), f.code) << f.destination;
            EXPECT_EQ(minutes, -5) << f.destination;
        }
        s.script.runResult = 0;
    });
}
