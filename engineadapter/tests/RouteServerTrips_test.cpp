// Trips, stops, calculation, place lookups and trip options of the routing server, called through the loaded server
// library over the real adapter and routing libraries: the answers, codes and texts a C host sees.
#include "engineadapter/tests/LoadedServer.h"
#include "routeserver/TKVSApi.h"

#include <cstring>
#include <functional>
#include <string>

namespace {

class RouteServerTrips : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_GT(Server::Get().id, 0); }

    static std::int32_t NewTrip(std::initializer_list<const char*> places = {}) {
        BIND(TKVSNewTrip);
        BIND(TKVSAddStop);
        const std::int32_t trip = TKVSNewTrip(Server::Get().id);
        EXPECT_GT(trip, 0);
        for (const char* place : places)
            EXPECT_EQ(TKVSAddStop(trip, place), 1) << place;
        return trip;
    }
    static std::int32_t Error() {
        BIND(TKVSGetError);
        return TKVSGetError();
    }
    // Leaves code 101 in the calling thread's slot, so that a call that stores no code shows it.
    static void SetErrorTo101() {
        BIND(TKVSAddStop);
        TKVSAddStop(1, "");
    }
};

TEST_F(RouteServerTrips, StopsTheirTextsTypesAndRegions) {
    BIND(TKVSAddStop);
    BIND(TKVSNumStops);
    BIND(TKVSGetStop);
    BIND(TKVSGetStopType);
    BIND(TKVSDeleteStop);
    BIND(TKVSClearStops);
    BIND(TKVSNewTripWithRegion);
    BIND(TKVSNumRegions);
    BIND(TKVSGetRegionName);
    BIND(TKVSDeleteTrip);
    const std::int16_t id = Server::Get().id;
    EXPECT_EQ(TKVSNewTripWithRegion(id, "Atlantis"), 0);
    EXPECT_EQ(Error(), 125);

    const std::int32_t trip = NewTrip({"Chicago, IL", "Peoria, IL"});
    EXPECT_EQ(TKVSAddStop(trip, ""), -1);
    EXPECT_EQ(Error(), 101);
    EXPECT_EQ(TKVSAddStop(trip, "Qwzxv, IL"), -1);
    EXPECT_EQ(Error(), 113);
    EXPECT_EQ(TKVSNumStops(trip), 2) << "failed appends add nothing";

    char text[128];
    const std::int32_t length = TKVSGetStop(trip, 0, text, sizeof text);
    EXPECT_EQ(length, static_cast<std::int32_t>(std::strlen(text)));
    EXPECT_NE(std::string(text).find("Chicago, IL"), std::string::npos) << text;
    const std::string whole = text;
    EXPECT_EQ(whole, "Chicago, IL, Cook") << "city, state and county; the place data has no street addresses";
    EXPECT_EQ(TKVSGetStop(trip, 0, text, 6), 5);
    EXPECT_EQ(std::string(text), whole.substr(0, 5));
    SetErrorTo101();
    EXPECT_EQ(TKVSGetStop(trip, 2, text, sizeof text), -1);
    EXPECT_EQ(TKVSGetStop(trip, -1, text, sizeof text), -1);
    EXPECT_EQ(TKVSGetStop(trip, 0, text, 0), -1);
    std::int32_t type = 99;
    EXPECT_EQ(TKVSGetStopType(trip, 1, &type), 0);
    EXPECT_EQ(type, 0) << "a city";
    type = 99;
    EXPECT_EQ(TKVSGetStopType(trip, 2, &type), -1);
    EXPECT_EQ(type, 99);
    EXPECT_EQ(TKVSDeleteStop(trip, 2), 0) << "an index equal to the count";
    EXPECT_EQ(Error(), 101) << "index errors store no code";
    EXPECT_EQ(TKVSGetStopType(trip, 0, nullptr), -1);
    EXPECT_EQ(Error(), 101);

    EXPECT_EQ(TKVSDeleteStop(trip, 0), 1);
    EXPECT_EQ(TKVSNumStops(trip), 1);
    EXPECT_GT(TKVSGetStop(trip, 0, text, sizeof text), 0);
    EXPECT_NE(std::string(text).find("Peoria"), std::string::npos) << text;
    TKVSClearStops(trip);
    EXPECT_EQ(TKVSNumStops(trip), 0);

    const std::int32_t regions = TKVSNumRegions(id);
    ASSERT_GT(regions, 0);
    char name[32];
    EXPECT_EQ(TKVSGetRegionName(id, 0, name, sizeof name), 0);
    EXPECT_GT(std::strlen(name), 0u);
    SetErrorTo101();
    EXPECT_EQ(TKVSGetRegionName(id, regions, name, sizeof name), -1);
    EXPECT_EQ(Error(), 101);
    TKVSDeleteTrip(trip);
    EXPECT_EQ(TKVSNumStops(trip), -1);
    EXPECT_EQ(Error(), 107);
}

TEST_F(RouteServerTrips, OptimizeFailuresNameTheirReason) {
    BIND(TKVSOptimize);
    BIND(TKVSSetHubMode);
    BIND(TKVSSetResequence);
    BIND(TKVSNumStops);
    struct Case {
        std::initializer_list<const char*> places;
        std::int32_t hub, mayChangeDestination, code;
    };
    for (const Case& c : {Case{{"Chicago, IL", "Peoria, IL", "Joliet, IL"}, 1, 1, 116},
                          Case{{"Chicago, IL", "Peoria, IL"}, 0, 1, 117},
                          Case{{"Chicago, IL", "Peoria, IL", "Joliet, IL"}, 0, 0, 118}}) {
        const std::int32_t trip = NewTrip(c.places);
        TKVSSetHubMode(trip, c.hub);
        TKVSSetResequence(trip, c.mayChangeDestination);
        EXPECT_EQ(TKVSOptimize(trip), -1) << c.code;
        EXPECT_EQ(Error(), c.code);
        EXPECT_EQ(TKVSNumStops(trip), static_cast<std::int32_t>(c.places.size()));
    }
    const std::int32_t trip = NewTrip({"Chicago, IL", "Peoria, IL", "Joliet, IL", "Aurora, IL"});
    TKVSSetResequence(trip, 1);
    EXPECT_EQ(TKVSOptimize(trip), 1);
    EXPECT_EQ(TKVSNumStops(trip), 4);
}

TEST_F(RouteServerTrips, CalculationsDistancesAndTheAirRouteType) {
    BIND(TKVSCalculate);
    BIND(TKVSCalcTrip);
    BIND(TKVSCalcDistance);
    BIND(TKVSCalcDistance3);
    BIND(TKVSNumStops);
    BIND(TKVSSetCalcType);
    BIND(TKVSSetKilometers);
    BIND(TKVSGetDuration);
    BIND(TKVSSetCost);
    BIND(TKVSGetCost);
    const std::int16_t id = Server::Get().id;
    const std::int32_t single = NewTrip({"Chicago, IL"});
    EXPECT_EQ(TKVSCalculate(single), -1);
    EXPECT_EQ(Error(), 114);
    TKVSSetCalcType(single, 4);
    EXPECT_EQ(TKVSCalculate(single), -1);
    EXPECT_EQ(Error(), 114);

    const std::int32_t trip = NewTrip({"Chicago, IL", "Peoria, IL"});
    const std::int32_t road = TKVSCalculate(trip);
    ASSERT_GT(road, 0);
    EXPECT_EQ(TKVSCalcDistance(id, "Chicago, IL", "Peoria, IL"), road) << "the default region's practical route";
    std::int32_t minutes = -1;
    EXPECT_EQ(TKVSCalcDistance3(id, "Chicago, IL", "Peoria, IL", 0, &minutes), road);
    EXPECT_EQ(minutes, TKVSGetDuration(trip));
    EXPECT_GT(minutes, 0);

    TKVSSetCalcType(trip, 4);
    const std::int32_t air = TKVSCalculate(trip);
    EXPECT_GT(air, 0);
    EXPECT_LT(air, road) << "a straight line is shorter than the road";
    EXPECT_EQ(TKVSCalcDistance3(id, "Chicago, IL", "Peoria, IL", 4, &minutes), air);
    EXPECT_EQ(minutes, 0) << "no driving time on the air route type";
    TKVSSetKilometers(trip);
    const std::int32_t kilometres = TKVSCalculate(trip);
    EXPECT_NEAR(kilometres, air * 1.609344, 2.0);

    const std::int32_t other = NewTrip({"Dallas, TX"});
    EXPECT_EQ(TKVSCalcTrip(other, "Chicago, IL", "Qwzxv, IL"), -1);
    EXPECT_EQ(Error(), 113);
    EXPECT_EQ(TKVSNumStops(other), 0) << "the trip is left without stops";
    EXPECT_EQ(TKVSCalcTrip(other, "Chicago, IL", "Peoria, IL"), road);
    EXPECT_EQ(TKVSNumStops(other), 2);

    for (auto [cents, read] : {std::pair{125, 125}, std::pair{129, 128}, std::pair{0, 0}}) {
        TKVSSetCost(other, cents);
        EXPECT_EQ(TKVSGetCost(other), read) << cents;
    }
}

// A calculation that fails after the trip's stops were changed leaves no report of the route before it: the text
// and HTML reports are those of a trip with the stops it now has that was never calculated.
TEST_F(RouteServerTrips, ReportsAfterAFailedCalculationShowNoEarlierRoute) {
    BIND(TKVSCalculate);
    BIND(TKVSCalcTrip);
    BIND(TKVSDeleteStop);
    BIND(TKVSGetRpt);
    BIND(TKVSGetHTMLRpt);
    BIND(TKVSNumHTMLRptBytes);
    BIND(TKVSDeleteTrip);
    const auto reports = [&](std::int32_t trip, std::int32_t type) {
        std::string text(20000, '\0'), html(200000, '\0');
        TKVSGetRpt(trip, type, text.data(), static_cast<std::int32_t>(text.size()));
        TKVSGetHTMLRpt(trip, type, html.data(), static_cast<std::int32_t>(html.size()));
        text.resize(std::strlen(text.c_str()));
        html.resize(std::strlen(html.c_str()));
        return std::pair{text, html};
    };
    struct Case {
        const char* what;
        std::initializer_list<const char*> left;
        std::function<std::int32_t(std::int32_t)> fail;
    } cases[] = {
        {"a destination not found", {},
         [&](std::int32_t trip) { return TKVSCalcTrip(trip, "Chicago, IL", "Qwzxv, IL"); }},
        {"one stop left", {"Chicago, IL"},
         [&](std::int32_t trip) {
             EXPECT_EQ(TKVSDeleteStop(trip, 1), 1);
             return TKVSCalculate(trip);
         }},
    };
    for (const Case& c : cases) {
        for (std::int32_t type : {0, 1, 2}) {
            const std::int32_t never = NewTrip(c.left);
            const auto expected = reports(never, type);
            TKVSDeleteTrip(never);
            const std::int32_t trip = NewTrip({"Chicago, IL", "Peoria, IL"});
            ASSERT_GT(TKVSCalculate(trip), 0);
            ASSERT_NE(reports(trip, type).second, expected.second) << c.what << " " << type;
            EXPECT_EQ(c.fail(trip), -1) << c.what;
            const auto [text, html] = reports(trip, type);
            EXPECT_EQ(text, expected.first) << c.what << " " << type;
            EXPECT_EQ(html, expected.second) << c.what << " " << type;
            EXPECT_EQ(TKVSNumHTMLRptBytes(trip, type), static_cast<std::int32_t>(html.size()) + 1) << c.what;
            TKVSDeleteTrip(trip);
        }
    }
}

TEST_F(RouteServerTrips, LookupsKeepTheirMatchesWithTheTrip) {
    BIND(TKVSLookup);
    BIND(TKVSNumMatches);
    BIND(TKVSGetMatch);
    BIND(TKVSGetFmtMatch);
    BIND(TKVSCheckPlaceName);
    BIND(TKVSDeleteTrip);
    const std::int32_t trip = NewTrip();
    char text[256];
    EXPECT_EQ(TKVSGetMatch(trip, 0, text, sizeof text), -1) << "never looked up";
    EXPECT_EQ(Error(), 107);
    EXPECT_EQ(TKVSNumMatches(trip), -1);

    const std::int32_t all = TKVSLookup(trip, "Springfield", 0);
    ASSERT_GT(all, 1) << "Springfield names towns in several states";
    EXPECT_EQ(TKVSNumMatches(trip), all);
    EXPECT_EQ(TKVSLookup(trip, "Springfield", 1), 0) << "not unique";
    EXPECT_EQ(Error(), 113);
    EXPECT_EQ(TKVSNumMatches(trip), -1) << "a failed lookup leaves none";
    EXPECT_EQ(TKVSLookup(trip, "Springfield", 2), 1);
    EXPECT_EQ(TKVSNumMatches(trip), 1);
    EXPECT_EQ(TKVSLookup(trip, "Qwzxv", 0), 0);
    EXPECT_EQ(Error(), 113);
    EXPECT_EQ(TKVSNumMatches(trip), -1);
    EXPECT_EQ(TKVSCheckPlaceName(Server::Get().id, "Qwzxv"), 0);
    EXPECT_EQ(Error(), 113);
    EXPECT_GE(TKVSCheckPlaceName(Server::Get().id, "Peoria, IL"), 1);

    ASSERT_EQ(TKVSLookup(trip, "Peoria, IL", 1), 1);
    const std::int32_t length = TKVSGetMatch(trip, 0, text, sizeof text);
    EXPECT_EQ(length, static_cast<std::int32_t>(std::strlen(text)));
    EXPECT_NE(std::string(text).find("Peoria, IL"), std::string::npos) << text;
    for (std::int32_t outside : {1, 99, -1}) // the pick list decides; the call answers a text or 0
        EXPECT_GE(TKVSGetMatch(trip, outside, text, sizeof text), 0) << outside;

    // The match line: postal code in columns 0 to 6, the city in 8 to 29, the state from 31, then the county cut to
    // the third width; the rest of the buffer is blank and the answer is the buffer's length.
    char line[200];
    std::memset(line, 'x', sizeof line);
    ASSERT_EQ(TKVSGetFmtMatch(trip, 0, line, sizeof line, 7, 22, 4), 200);
    // The place data has no postal codes: the first field stays blank.
    EXPECT_STREQ(line, "        Peoria                 IL, Peor");
    EXPECT_EQ(line[199], ' ');
    struct Width {
        std::int32_t length, zip, city, county, result;
    };
    for (Width w : {Width{2, 0, 0, 0, -1}, Width{3, 0, 0, 0, 3}, Width{30, 7, 22, 4, -1}, Width{40, 7, 22, 4, 40}}) {
        std::memset(line, 'x', sizeof line);
        EXPECT_EQ(TKVSGetFmtMatch(trip, 0, line, w.length, w.zip, w.city, w.county), w.result) << w.length;
        if (w.length == 3) {
            EXPECT_STREQ(line, "IL") << "the state alone";
        }
    }
    TKVSDeleteTrip(trip);
    EXPECT_EQ(TKVSNumMatches(trip), -1) << "the kept lookup goes with its trip";
}

TEST_F(RouteServerTrips, PositionsOfPlacesAndPlacesOfPositions) {
    BIND(TKVSCityToLatLong);
    BIND(TKVSLatLongToCity);
    BIND(TKVSZipCodeOption);
    BIND(TKVSZipCodeUSAndMexico);
    const std::int16_t id = Server::Get().id;
    char position[64], withAddress[64], place[128];
    ASSERT_GT(TKVSCityToLatLong(id, "Peoria, IL", position, sizeof position), 0);
    EXPECT_GT(TKVSCityToLatLong(id, "Peoria, IL; 1 Main St", withAddress, sizeof withAddress), 0);
    EXPECT_STREQ(withAddress, position) << "only the part before the ';' is looked up";
    EXPECT_EQ(TKVSCityToLatLong(id, "Qwzxv, IL", position, sizeof position), -1);
    EXPECT_EQ(Error(), 113);

    ASSERT_GT(TKVSLatLongToCity(id, withAddress, place, sizeof place), 0) << withAddress;
    EXPECT_NE(std::string(place).find("Peoria"), std::string::npos) << place;
    EXPECT_EQ(TKVSLatLongToCity(id, "Peoria, IL", place, sizeof place), -1) << "a name, not a position";
    EXPECT_EQ(Error(), 113);

    EXPECT_EQ(TKVSZipCodeOption(id, 3), -1);
    EXPECT_EQ(Error(), 115);
    for (std::int32_t option : {0, 1, 2})
        EXPECT_EQ(TKVSZipCodeOption(id, option), 1) << option;
    EXPECT_EQ(TKVSZipCodeUSAndMexico(id), 1);
}

TEST_F(RouteServerTrips, OptionsOnTheTripsOwnOptionSet) {
    BIND(TKVSSetOptions);
    BIND(TKVSGetOptions);
    BIND(TKVSSetResequence);
    BIND(TKVSSetAlphaOrder);
    BIND(TKVSSetCalcType);
    BIND(TKVSGetCalcType);
    BIND(TKVSSetCalcTypeEx);
    BIND(TKVSGetCalcTypeEx);
    BIND(TKVSSetBreakHours);
    BIND(TKVSGetBreakHours);
    BIND(TKVSSetBorderWaitHours);
    BIND(TKVSGetBorderWaitHours);
    BIND(TKVSSetKilometers);
    BIND(TKVSDefaults);
    BIND(TKVSNumLegs);
    BIND(TKVSSetLoaded);
    BIND(TKVSSetTollMode);
    const std::int32_t trip = NewTrip();
    for (auto [set, read] : {std::pair{0, 0}, std::pair{31, 31}, std::pair{64, 0}, std::pair{17, 17}}) {
        TKVSSetOptions(trip, set);
        EXPECT_EQ(TKVSGetOptions(trip), read) << set;
    }
    TKVSSetResequence(trip, 1);
    EXPECT_EQ(TKVSGetOptions(trip) & 2, 2);
    TKVSSetResequence(trip, 0);
    EXPECT_EQ(TKVSGetOptions(trip) & 2, 0);
    TKVSSetAlphaOrder(trip, 5);
    EXPECT_EQ(TKVSGetOptions(trip) & 16, 16);

    struct Type {
        std::int16_t code;
        std::int32_t word, base, modifiers;
    };
    for (Type t : {Type{4, 4, 4, 0}, Type{5, 0x100001, 1, 0x100000}, Type{2, 0x201, 1, 0x200}}) {
        TKVSSetCalcType(trip, t.code);
        std::int32_t parts[3] = {-1, -1, -1};
        EXPECT_EQ(TKVSGetCalcTypeEx(trip, &parts[0], &parts[1], &parts[2]), t.word) << t.code;
        EXPECT_EQ(parts[0], t.base);
        EXPECT_EQ(parts[1], t.modifiers);
        EXPECT_EQ(parts[2], 0);
        EXPECT_EQ(TKVSGetCalcType(trip), t.code);
    }
    TKVSSetCalcTypeEx(trip, 0x1, 0x100, 0);
    EXPECT_EQ(TKVSGetCalcType(trip), 3);
    EXPECT_EQ(TKVSGetCalcTypeEx(trip, nullptr, nullptr, nullptr), 0x101);

    for (std::int32_t minutes : {90, 7, 0}) {
        TKVSSetBreakHours(trip, minutes);
        EXPECT_EQ(TKVSGetBreakHours(trip), minutes);
        TKVSSetBorderWaitHours(trip, minutes);
        EXPECT_EQ(TKVSGetBorderWaitHours(trip), minutes);
    }

    // The settings file gives the region miles and the practical route type.
    TKVSSetKilometers(trip);
    TKVSSetCalcType(trip, 1);
    TKVSDefaults(trip);
    EXPECT_EQ(TKVSGetOptions(trip) & 1, 1);
    EXPECT_EQ(TKVSGetCalcType(trip), 0);

    EXPECT_EQ(TKVSNumLegs(trip), -1) << "no stops";
    BIND(TKVSAddStop);
    ASSERT_EQ(TKVSAddStop(trip, "Chicago, IL"), 1);
    EXPECT_EQ(TKVSNumLegs(trip), 0);
    EXPECT_EQ(TKVSSetLoaded(trip, 0, 1), 0);
    SetErrorTo101();
    EXPECT_EQ(TKVSSetLoaded(trip, 1, 1), -1) << "an index equal to the count";
    EXPECT_EQ(Error(), 101);
    TKVSSetTollMode(trip, 3);
    EXPECT_EQ(Error(), 101) << "setters that succeed leave the slot";
}

} // namespace
