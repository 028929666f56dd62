// The routing server's route utilities, custom places, link sets, GPS pings, vehicle and time options, address and
// radius lookups, lists, trip cache and error texts, called through the loaded server library over the real adapter
// and routing libraries, as any C host calls them.
#include "engineadapter/tests/LoadedServer.h"
#include "routeserver/TKVSApi.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// Drives the routing server's C entry points, bound by name in each test, against one server id
// and a working folder taken from Server::Get(). Most tests build a calculated trip with the
// fixture's helper, query it, then try refused arguments and read the calling thread's error code,
// which is state shared by successive calls and so is read straight after the call in question.
// The ping tests run a longer chain: a route's points become evenly spaced positions, these become
// fixed-column text lines in a file, and the reduction of that file is compared with the route it
// came from.
class RouteServerApi : public ::testing::Test {
protected:
    // A fatal failure here makes the test framework skip the test body, so no test goes on to use
    // an id that is not positive.
    void SetUp() override { ASSERT_GT(Server::Get().id, 0); }

    // Adds the stops in order and calculates before returning, so callers can ask for reports,
    // points and distances at once. The checks are EXPECT and not ASSERT because a fatal assertion
    // can only stand in a function returning void; after a failed step the id is therefore still
    // returned and the caller's own checks run on it.
    std::int32_t Trip(std::initializer_list<const char*> places) {
        BIND(TKVSNewTrip);
        BIND(TKVSAddStop);
        BIND(TKVSCalculate);
        const std::int32_t trip = TKVSNewTrip(Server::Get().id);
        EXPECT_GT(trip, 0);
        for (const char* place : places)
            EXPECT_EQ(TKVSAddStop(trip, place), 1) << place;
        EXPECT_GT(TKVSCalculate(trip), 0);
        return trip;
    }
    static std::int32_t Error() {
        BIND(TKVSGetError);
        return TKVSGetError();
    }
    // Makes the calling thread's error code `code` (a bad call of a known kind).
    static void SetErrorTo101() {
        // The empty place is what gets refused. Callers use this to plant a known code before a
        // call that should fail without storing one: if the code still reads 101 afterwards, that
        // call left it alone.
        BIND(TKVSCalcDistToRoute);
        TKVSCalcDistToRoute(1, "");
    }
    // Miles per state of a trip's state report.
    static std::map<std::string, double> StateMiles(std::int32_t trip) {
        BIND(TKVSNumRptLines);
        BIND(TKVSGetRptLine);
        BIND(TKVSNumLegs);
        std::map<std::string, double> miles;
        const std::int32_t lines = TKVSNumRptLines(trip, 1);
        for (std::int32_t i = TKVSNumLegs(trip) + 6; i < lines - 3; ++i) {
            char line[256] = {};
            TKVSGetRptLine(trip, 1, i, line, sizeof line);
            char state[32] = {};
            double total = 0;
            // Only a line that begins with a word and then a number counts as a row. The width of
            // 31 leaves room for the terminator in the 32-byte buffer, and adding instead of
            // assigning merges rows that repeat a state.
            if (std::sscanf(line, "%31s %lf", state, &total) == 2)
                miles[state] += total;
        }
        return miles;
    }
};

TEST_F(RouteServerApi, DistancesAndPositionsAlongARoute) {
    BIND(TKVSAirDistToRte);
    BIND(TKVSAirDistToRte2);
    BIND(TKVSCalcDistToRoute);
    BIND(TKVSLatLongAtMiles);
    BIND(TKVSLatLongAtMinutes);
    BIND(TKVSLatLongsEnRoute);
    BIND(TKVSGetLocAtMinutes);
    const std::int32_t trip = Trip({"Chicago, IL", "St. Louis, MO", "Dallas, TX"});
    // Springfield lies on the first leg's way (I-55); Peoria some 60 miles off it.
    const std::int32_t onRoute = TKVSAirDistToRte(trip, "Springfield, IL", 0);
    EXPECT_GE(onRoute, 0);
    EXPECT_LT(onRoute, 100) << "within ten miles";
    // The answer is in tenths of a mile, so the bounds mean 30 to 100 miles around the roughly 60
    // expected. This form takes no leg, unlike the two air distance calls.
    const std::int32_t offRoute = TKVSCalcDistToRoute(trip, "Peoria, IL");
    EXPECT_GT(offRoute, 300);
    EXPECT_LT(offRoute, 1000);
    char direction[3] = "??";
    EXPECT_EQ(TKVSAirDistToRte2(trip, "Peoria, IL", 0, direction, 7), TKVSAirDistToRte(trip, "Peoria, IL", 0));
    EXPECT_EQ(std::strlen(direction), 2u);
    EXPECT_EQ(TKVSAirDistToRte(trip, "Peoria, IL", 5), 0) << "a leg beyond the last";
    EXPECT_EQ(TKVSAirDistToRte(trip, "", 0), -1);
    EXPECT_EQ(Error(), 101);
    EXPECT_EQ(TKVSAirDistToRte2(trip, "Peoria, IL", 0, nullptr, 1), -1);
    EXPECT_EQ(Error(), 101);

    char position[TKVS_LATLONG_TEXT_LENGTH] = {};
    ASSERT_GT(TKVSLatLongAtMiles(trip, 1000, position, 1), 0);  // 100 miles out of Chicago, on I-55
    double lat = 0, lon = 0;
    char ns = 0, ew = 0;
    // The text is latitude, hemisphere letter, comma, longitude, hemisphere letter. Four
    // conversions show that every part is there; the numbers carry no sign, so the letters have to
    // be checked separately.
    ASSERT_EQ(std::sscanf(position, "%lf%c,%lf%c", &lat, &ns, &lon, &ew), 4) << position;
    EXPECT_EQ(ns, 'n');
    EXPECT_EQ(ew, 'w');
    EXPECT_NEAR(lat, 40.8, 0.5) << position;
    ASSERT_GT(TKVSLatLongAtMinutes(trip, 60, position, 0), 0);
    char place[128] = "unchanged";
    // Adding 1000 to a fresh id gives one that no trip is expected to have. The buffer starts with
    // text in it so that the check below can tell a cleared buffer from one left untouched.
    EXPECT_EQ(TKVSGetLocAtMinutes(trip + 1000, 60, place, sizeof place), -1);
    EXPECT_EQ(Error(), 107);
    EXPECT_STREQ(place, "") << "a failed call leaves an empty text";

    // A null buffer with a count of 0 asks only for the number of points. The second call passes
    // that number of points, not of doubles: each point takes two, so 500 points need room for
    // 1000 values.
    const std::int32_t points = TKVSLatLongsEnRoute(trip, nullptr, 0, 0);
    ASSERT_GT(points, 10);
    std::vector<double> pairs(static_cast<std::size_t>(points) * 2);
    EXPECT_EQ(TKVSLatLongsEnRoute(trip, pairs.data(), points, 0), points);
    // Pairs of longitude and latitude.
    EXPECT_NEAR(pairs[1], 41.88, 0.2) << "the route starts in Chicago";
    EXPECT_NEAR(pairs[pairs.size() - 1], 32.78, 0.2) << "and ends in Dallas";
    EXPECT_NEAR(pairs[pairs.size() - 2], -96.80, 0.2);
    EXPECT_EQ(TKVSLatLongsEnRoute(trip, pairs.data(), -5, 0), -1) << "a negative count is refused";
}

TEST_F(RouteServerApi, CustomPlacesAndLinkSets) {
    BIND(TKVSAddCustomPlace);
    BIND(TKVSDeleteCustomPlace);
    BIND(TKVSAFLoad);
    BIND(TKVSAFSave);
    BIND(TKVSAFLinks);
    BIND(TKVSAFLinksClear);
    const std::int16_t id = Server::Get().id;
    // The results form a sequence, so the order matters: 0 for deleting an unknown name, 1 for a
    // new place, 2 for a replacement, 1 for a deletion, then 0 again. The last 0 shows that the
    // replacement left no second entry of the name behind.
    EXPECT_EQ(TKVSDeleteCustomPlace(id, "Dock 7 Joliet"), 0);
    EXPECT_EQ(TKVSAddCustomPlace(id, "Joliet, IL", "dock"), 1);
    EXPECT_EQ(TKVSAddCustomPlace(id, "Joliet, IL", "dock"), 2) << "replaces the one of that name";
    EXPECT_EQ(TKVSDeleteCustomPlace(id, "joliet, il"), 1) << "names compare without case";
    EXPECT_EQ(TKVSDeleteCustomPlace(id, "Joliet, IL"), 0);
    EXPECT_EQ(TKVSAddCustomPlace(id, "Joliet, IL", ""), -1);
    EXPECT_EQ(Error(), 101);

    // No link set named "Default" has been made: a file cannot be loaded into it. The routing library's own
    // active set takes the trip's links.
    const fs::path links = Server::Get().root / "links";
    fs::create_directories(links);
    EXPECT_EQ(TKVSAFLoad(id, links.c_str()), -1);
    const std::int32_t trip = Trip({"Chicago, IL", "Joliet, IL"});
    EXPECT_EQ(TKVSAFLinks(trip, 1), 1);
    EXPECT_EQ(TKVSAFLinksClear(trip), 1);
    EXPECT_EQ(TKVSAFSave(id), 1);
    EXPECT_EQ(TKVSAFLinks(trip + 1000, 0), -1);
    EXPECT_EQ(Error(), 107);
}

// The toll-discount programs and the region forms of the link-set files reach the real adapter's plain functions:
// the names the server binds are the adapter's own.
TEST_F(RouteServerApi, TollProgramsAndRegionLinkSetFilesReachTheAdapter) {
    BIND(TKVSNumTollDiscounts);
    BIND(TKVSGetTollDiscountName);
    BIND(TKVSAFLoadForRegion);
    BIND(TKVSAFSaveForRegion);
    const std::int16_t id = Server::Get().id;
    EXPECT_EQ(TKVSNumTollDiscounts(id), 32);
    struct Case {
        std::int32_t program;
        std::int32_t result;
        const char* name;
    };
    // A positive result is the length of the name copied, 8 and 6 here. With 32 programs the valid
    // numbers are 0 to 31, so 32 is the first one past the end and answers -1, while -1 answers 0;
    // both leave an empty text.
    for (const Case& c : {Case{24, 8, "BreezeBy"}, Case{8, 6, "EZPass"}, Case{32, -1, ""}, Case{-1, 0, ""}}) {
        char name[32] = {};
        EXPECT_EQ(TKVSGetTollDiscountName(id, c.program, name, sizeof name), c.result) << c.program;
        EXPECT_STREQ(name, c.name) << c.program;
    }
    // Four bytes hold three letters and the terminator, so the result is 3, the length actually
    // written and not the full length of 8.
    char cut[4] = {};
    EXPECT_EQ(TKVSGetTollDiscountName(id, 24, cut, sizeof cut), 3);
    EXPECT_STREQ(cut, "Bre");

    const fs::path links = Server::Get().root / "links";
    fs::create_directories(links);
    EXPECT_EQ(TKVSAFLoadForRegion(id, links.c_str(), "NA"), -1) << "no link set named Default";
    EXPECT_EQ(TKVSAFLoadForRegion(id, nullptr, "NA"), -1);
    EXPECT_EQ(TKVSAFSaveForRegion(id, "NA"), 1) << "the routing library's active set";
}

TEST_F(RouteServerApi, VehicleCostAndTimeOptions) {
    BIND(TKVSSetVehicleConfig);
    BIND(TKVSSetCostOptions);
    BIND(TKVSSetRoadSpeedType);
    BIND(TKVSSetDepartureTime);
    BIND(TKVSSetArrivalTime);
    BIND(TKVSGetETA);
    BIND(TKVSGetETD);
    BIND(TKVSSetVehicleType);
    BIND(TKVSSetExchRate);
    BIND(TKVSSetRouteLevel);
    BIND(TKVSNumStops);
    BIND(TKVSSetProfileName);
    BIND(TKVSSetExactLevel);
    BIND(TKVSGetExactLevel);
    BIND(TKVSGetTrustLevel);
    BIND(TKVSSetNLAbbreviation);
    BIND(TKVSCalculate);
    const std::int32_t trip = Trip({"Chicago, IL", "Indianapolis, IN"});
    SetErrorTo101();
    // Heights are in inches when the second argument is 0: 13 feet 6 inches is 13 * 12 + 6 = 162,
    // so 163 is the first whole inch refused and 162 is accepted just below. With 1 the call is
    // metric, and the weight argument is accepted as 30 tonnes but refused as 60000 kilograms.
    EXPECT_EQ(TKVSSetVehicleConfig(trip, 0, 0, 163, -1, -1, -1, -1, 0), -1) << "over 13 feet 6 inches";
    EXPECT_EQ(Error(), 101) << "a limit sets no code";
    EXPECT_EQ(TKVSSetVehicleConfig(trip, 0, 0, 162, 102, 53, 80000, 1, 0), 0);
    EXPECT_EQ(TKVSSetVehicleConfig(trip, 1, 0, -1, -1, -1, 30, -1, -1), 0) << "30 tonnes";
    EXPECT_EQ(TKVSSetVehicleConfig(trip, 1, 0, -1, -1, -1, 60000, -1, -1), -1) << "over 59,874 kg";
    EXPECT_EQ(TKVSSetCostOptions(trip, -1, -1, -1, -1, -1, -1, -1, -1, -1), 0);
    EXPECT_EQ(TKVSSetCostOptions(trip, 150, 250, 300, 10, 20, 30, 40, 50, 60), 0);
    EXPECT_EQ(TKVSSetRoadSpeedType(trip, 2), -1);
    EXPECT_EQ(Error(), 101) << "an out-of-range type sets no code";
    EXPECT_EQ(TKVSSetRoadSpeedType(trip, 1), 0);
    TKVSSetVehicleType(trip, 1);
    TKVSSetExchRate(trip, 135);

    EXPECT_EQ(TKVSSetDepartureTime(trip, 4, 0, 2026, 12, 15, 8, 0, 0, 0), -1) << "no such time kind";
    EXPECT_EQ(TKVSSetDepartureTime(trip, 1, 0, 2026, 13, 15, 8, 0, 0, 0), -1) << "month 13";
    EXPECT_EQ(TKVSSetDepartureTime(trip, 1, 0, 2026, 12, 15, 8, 0, 0, 0), 0);
    EXPECT_GT(TKVSCalculate(trip), 0);
    std::int32_t t[6] = {};
    // Only one end of the trip's time can be asked for at once. After a departure time is set the
    // arrival is answered and asking for the departure gives -1; once an arrival time is set
    // below, asking for the arrival gives -1 instead. The trip is recalculated between setting the
    // departure and reading the arrival.
    EXPECT_EQ(TKVSGetETA(trip, 0, &t[0], &t[1], &t[2], &t[3], &t[4], &t[5]), 0);
    EXPECT_EQ(TKVSGetETD(trip, 0, &t[0], &t[1], &t[2], &t[3], &t[4], &t[5]), -1) << "a departure time was set";
    EXPECT_EQ(TKVSSetArrivalTime(trip, 3, 0, 0, 0, 0, 17, 30, 0, 2), 0);
    EXPECT_EQ(TKVSGetETA(trip, 0, &t[0], &t[1], &t[2], &t[3], &t[4], &t[5]), -1);
    EXPECT_EQ(TKVSGetETA(trip, 0, nullptr, &t[1], &t[2], &t[3], &t[4], &t[5]), -1);
    EXPECT_EQ(Error(), 101);

    TKVSSetRouteLevel(trip, 1);
    EXPECT_EQ(TKVSNumStops(trip), 2) << "the stops are looked up again";
    TKVSSetRouteLevel(trip, 0);
    // Changing the route level twice must leave a trip that can still be routed, which the stop
    // count above alone would not show.
    EXPECT_GT(TKVSCalculate(trip), 0);
    EXPECT_EQ(TKVSSetProfileName(trip, nullptr), -1);
    EXPECT_EQ(Error(), 101);
    TKVSSetExactLevel(Server::Get().id, 2);
    EXPECT_EQ(TKVSGetExactLevel(Server::Get().id), 2);
    EXPECT_GE(TKVSGetTrustLevel(Server::Get().id), 0);
    EXPECT_EQ(TKVSSetNLAbbreviation(trip, "MX"), 0);
}

TEST_F(RouteServerApi, AddressesRadiusLookupsAndLists) {
    BIND(TKVSAddressToLatLong);
    BIND(TKVSLatLongToAddress);
    BIND(TKVSLookup);
    BIND(TKVSGetFmtMatch2);
    BIND(TKVSLocRadLookup);
    BIND(TKVSGetLocRadItem);
    BIND(TKVSNumPOICategories);
    BIND(TKVSPOICategoryName);
    BIND(TKVSStateList);
    BIND(TKVSStateListItem);
    BIND(TKVSCountryList);
    BIND(TKVSCountryListItem);
    BIND(TKVSNewTrip);
    const std::int16_t id = Server::Get().id;
    char text[128] = {};
    EXPECT_GT(TKVSAddressToLatLong(id, "Springfield, IL", text, sizeof text), 0);
    // Plants a known code first, because the two refusals that follow differ: a length of 0 fails
    // and leaves 101 in place, while an address that cannot be found fails and replaces it with
    // 113.
    SetErrorTo101();
    EXPECT_EQ(TKVSAddressToLatLong(id, "Springfield, IL", text, 0), -1);
    EXPECT_EQ(Error(), 101) << "a length of 0 stores no code";
    EXPECT_EQ(TKVSAddressToLatLong(id, "1600 Nowhere Lane, Springfield, IL", text, sizeof text), -1)
        << "no street addresses in the place data";
    EXPECT_EQ(Error(), 113);
    EXPECT_GT(TKVSLatLongToAddress(id, "39.80N,89.65W", text, sizeof text), 0);
    EXPECT_NE(std::string(text).find("IL"), std::string::npos) << text;

    const std::int32_t trip = TKVSNewTrip(id);
    ASSERT_GT(TKVSLookup(trip, "Dallas, TX", 0), 0);
    char address[64], city[64], zip[16], county[64], state[8] = "-";
    // Buffers and lengths come in pairs, in the order address, city, state, zip, county. Here the
    // state pair is null and 0; the second call below drops the other fields and asks for the
    // state and a shortened city.
    ASSERT_EQ(TKVSGetFmtMatch2(trip, 0, address, sizeof address, city, sizeof city, nullptr, 0, zip, sizeof zip,
                               county, sizeof county),
              1);
    EXPECT_STREQ(city, "Dallas");
    EXPECT_STREQ(state, "-") << "a null buffer leaves its field out";
    char small[4] = "xxx";
    EXPECT_EQ(TKVSGetFmtMatch2(trip, 0, nullptr, 0, small, sizeof small, state, sizeof state, nullptr, 0, nullptr, 0), 1);
    EXPECT_STREQ(small, "Dal") << "bounded by the caller's length";
    EXPECT_STREQ(state, "TX");

    const std::int32_t found = TKVSLocRadLookup(trip, "Dallas, TX", 25, 1, 0, 0, 0, 0);
    ASSERT_GT(found, 1) << "towns within 25 miles of Dallas";
    char item[128] = {};
    ASSERT_GT(TKVSGetLocRadItem(trip, 0, item, sizeof item), 0);
    double distance = -1;
    EXPECT_EQ(std::sscanf(item, "%lf", &distance), 1) << item;
    EXPECT_LE(distance, 25.0);
    EXPECT_EQ(TKVSLocRadLookup(trip, "", 25, 1, 0, 0, 0, 0), -1);
    EXPECT_EQ(Error(), 101);

    const std::int32_t categories = TKVSNumPOICategories(id);
    EXPECT_GE(categories, 0);
    // The number of categories depends on the place data and may be 0, in which case index 0 would
    // not exist, so a name is read only when there is one.
    if (categories > 0) {
        EXPECT_GT(TKVSPOICategoryName(id, 0, text, sizeof text), 0);
    }
    const std::int32_t states = TKVSStateList(id);
    EXPECT_GE(states, 60) << "the states, provinces and Mexico's states";
    EXPECT_GT(TKVSStateListItem(id, 0, text, sizeof text, 1), 0);
    const std::int32_t countries = TKVSCountryList(id, "NA");
    EXPECT_GE(countries, 3);
    EXPECT_GT(TKVSCountryListItem(id, "NA", 0, text, sizeof text), 0);
}

TEST_F(RouteServerApi, TripCacheErrorTextsAndStubs) {
    BIND(TKVSTripCacheSave);
    BIND(TKVSTripCacheLoad);
    BIND(TKVSGetErrorEx);
    BIND(TKVSNewTrip);
    BIND(TKVSAddStop);
    BIND(TKVSCalculate);
    BIND(TKVSAirDistToLinks);
    BIND(TKVSGetRouteInfo);
    BIND(TKVSGetNumRouteLinks);
    BIND(TKVSUpdateRouteInfo);
    BIND(TKVSFuelOptimize);
    const std::int16_t id = Server::Get().id;
    const fs::path cache = Server::Get().root / "trips.cache";
    // The id is not needed: the trip is made so that the server holds a calculated one when the
    // cache is saved. The load then reads the very file the save wrote.
    Trip({"Chicago, IL", "Peoria, IL"});
    EXPECT_GE(TKVSTripCacheSave(id, cache.c_str()), 0);
    EXPECT_GE(TKVSTripCacheLoad(id, cache.c_str()), 0);

    const std::int32_t trip = TKVSNewTrip(id);
    char text[64] = "unchanged";
    EXPECT_EQ(TKVSGetErrorEx(trip, text, sizeof text), 0) << "never run";
    EXPECT_STREQ(text, "");
    ASSERT_EQ(TKVSAddStop(trip, "Chicago, IL"), 1);
    EXPECT_EQ(TKVSCalculate(trip), -1) << "one stop";
    char cut[8] = {};
    // The result has to equal the length of the text as cut to the buffer, so at most 7 characters
    // with the terminator in the eighth byte. A caller cannot take it as the length of the whole
    // message.
    const std::int32_t n = TKVSGetErrorEx(trip, cut, sizeof cut);
    EXPECT_EQ(n, static_cast<std::int32_t>(std::strlen(cut)));
    EXPECT_LE(n, 7);

    // The arguments of the next four calls are arbitrary numbers, not ids of anything made here.
    // Each call has its fixed answer, 0 for the route information and -1 for the others, and the
    // planted 101 shows that none of them stores a code.
    SetErrorTo101();
    EXPECT_EQ(TKVSAirDistToLinks(1, 2, 3, 4, 5), -1);
    EXPECT_EQ(TKVSGetRouteInfo(1, 2, 3), 0);
    EXPECT_EQ(TKVSGetNumRouteLinks(1, 2), -1);
    EXPECT_EQ(TKVSUpdateRouteInfo(1, 2, 3, 4), -1);
    EXPECT_EQ(Error(), 101) << "the stubs leave the code";
    char status[256] = {};
    EXPECT_EQ(TKVSFuelOptimize(trip + 1000, "truck", "150", "0.5", "6.5", status, sizeof status), -1);
    EXPECT_EQ(Error(), 107);
}

// Fuel optimisation through the C interface over the real fuel-optimisation library: Chicago to Los Angeles with a
// 150-gallon tank, half full, at 6 miles a gallon; a broken request leaves the trip as it was.
TEST_F(RouteServerApi, FuelOptimizeReplacesTheStopsWithThePlanAndAnswersItsCount) {
    BIND(TKVSFuelOptimize);
    BIND(TKVSNumStops);
    BIND(TKVSGetStop);
    // Writes each byte as two lower-case hex digits, so "FS" becomes 4653. Going through unsigned
    // char matters: a negative char would widen to a value such as ffffffe9, and the three-byte
    // buffer would keep only its leading ff.
    auto hex = [](const std::string& text) {
        std::string out;
        char pair[3];
        for (unsigned char c : text) {
            std::snprintf(pair, sizeof pair, "%02x", c);
            out += pair;
        }
        return out;
    };
    const fs::path store = Server::Get().root / "data" / "quorv.ini";
    // Appends to the settings file, so what it already holds stays. The leading newline puts the
    // section name on a line of its own even if the file did not end with one. The stream is a
    // temporary that closes at the end of the statement, so the whole text is on disk before the
    // permissions are changed and the optimiser is called.
    std::ofstream(store, std::ios::app) << "\n[User Settings]\n"
                                        << hex("FSURL") << "=" << hex("https://fuel.example/plan") << "\n"
                                        << hex("FSUID") << "=" << hex("dispatch") << "\n";
    fs::permissions(store, fs::perms::owner_read | fs::perms::owner_write);
    auto stops = [&](std::int32_t trip) {
        std::vector<std::string> out;
        for (int i = 0; i < TKVSNumStops(trip); ++i) {
            char text[128] = {};
            TKVSGetStop(trip, i, text, sizeof text);
            out.push_back(text);
        }
        return out;
    };

    const std::int32_t trip = Trip({"Chicago, IL", "Los Angeles, CA"});
    const std::vector<std::string> before = stops(trip);
    char status[4096] = {};
    // The two refusals, an empty mileage and a mileage of 0, both answer -3. The stops are read
    // again after each to show that a failed request has not partly replaced them.
    EXPECT_EQ(TKVSFuelOptimize(trip, "", "150", "75", "", status, sizeof status), -3);
    EXPECT_EQ(stops(trip), before);
    EXPECT_EQ(TKVSFuelOptimize(trip, "", "150", "75", "0", status, sizeof status), -3) << "the library refuses";
    EXPECT_EQ(stops(trip), before);

    const std::int32_t count = TKVSFuelOptimize(trip, "", "150", "75", "6", status, sizeof status);
    // Half a tank is 75 gallons, or 450 miles at 6 miles a gallon, and a full tank gives 900. With
    // one stop the truck could reach at most 1350 miles, well short of Los Angeles, so a plan
    // needs at least two.
    ASSERT_GE(count, 2) << status;
    const std::vector<std::string> after = stops(trip);
    // The count covers the fuel stops alone. The trip also keeps its origin and destination, so a
    // plan of 3 stops gives 5, with the fuel stops at indexes 1 to 3, the range the loop below
    // walks.
    ASSERT_EQ(after.size(), static_cast<std::size_t>(count) + 2);
    EXPECT_EQ(after.front(), before.front());
    EXPECT_EQ(after.back(), before.back());
    const std::string report = status;
    EXPECT_EQ(report.rfind("Fuel plan: " + std::to_string(count) + " fuel stops", 0), 0u) << report;
    EXPECT_NE(report.find("Fuel Stop Name\tAddress\tCity\tState\tPurchase\tCost\tFill\n"), std::string::npos);
    for (int i = 1; i <= count; ++i) { // no fuel bought in the two dearest states of the way
        EXPECT_EQ(after[static_cast<std::size_t>(i)].find(", IL"), std::string::npos) << after[static_cast<std::size_t>(i)];
        EXPECT_EQ(after[static_cast<std::size_t>(i)].find(", CA"), std::string::npos) << after[static_cast<std::size_t>(i)];
    }
}

// Positions (latitude, longitude) every `step` miles along the polyline of a route's points (pairs of longitude
// and latitude in degrees).
std::vector<std::pair<double, double>> Drive(const std::vector<double>& pairs, double step) {
    std::vector<std::pair<double, double>> out;
    // Great-circle distance by the haversine formula, with degrees turned into radians by k and an
    // Earth radius of 3958.8 miles.
    auto miles = [](double lat1, double lon1, double lat2, double lon2) {
        const double k = 3.14159265358979 / 180;
        const double dlat = (lat2 - lat1) * k, dlon = (lon2 - lon1) * k;
        const double a = std::sin(dlat / 2) * std::sin(dlat / 2) +
                         std::cos(lat1 * k) * std::cos(lat2 * k) * std::sin(dlon / 2) * std::sin(dlon / 2);
        return 3958.8 * 2 * std::atan2(std::sqrt(a), std::sqrt(1 - a));
    };
    // Distance driven since the last position put out, kept across segments so that the spacing
    // does not restart at each bend. With a step of 1 and segments of 2.5 and 0.7 miles, positions
    // fall at 1 and 2, 0.5 is carried over, and the next falls 0.5 into the second segment,
    // leaving 0.2. It stays below the step, so a segment of zero length never enters the inner
    // loop and is never divided by.
    double carried = 0;
    // The input has longitude first and the output latitude first, hence the swapped indexes. The
    // input must hold at least one point, as this reads it without a check.
    out.emplace_back(pairs[1], pairs[0]);
    for (std::size_t i = 2; i + 1 < pairs.size(); i += 2) {
        const double lon1 = pairs[i - 2], lat1 = pairs[i - 1], lon2 = pairs[i], lat2 = pairs[i + 1];
        const double length = miles(lat1, lon1, lat2, lon2);
        double at = step - carried;
        for (; at <= length; at += step) {
            const double f = at / length;
            out.emplace_back(lat1 + (lat2 - lat1) * f, lon1 + (lon2 - lon1) * f);
        }
        carried = length - (at - step);
    }
    // The end of the route is added whatever distance is left over, so the last gap may be shorter
    // than the step but the drive does reach its destination.
    out.emplace_back(pairs.back(), pairs[pairs.size() - 2]);
    return out;
}

// One ping line: vehicle in columns 1-8, date 10-19, time 21-28, position from 30.
std::string PingLine(const std::string& vehicle, int day, int second, double lat, double lon) {
    char line[128];
    // The padding to eight characters keeps the later columns in place; a longer vehicle name
    // would shift them all. The hour wraps at 24, so second 86400 prints as 00:00:00 and the
    // caller has to advance the day itself. The month is fixed at 12.
    std::snprintf(line, sizeof line, "%-8s %02d/%02d/2026 %02d:%02d:%02d %.5f,%.5f\n", vehicle.c_str(), 12, day,
                  second / 3600 % 24, second / 60 % 60, second % 60, lat, lon);
    return line;
}

TEST_F(RouteServerApi, PingsOfADriveGiveTheStateMilesOfItsRoute) {
    BIND(TKVSLatLongsEnRoute);
    BIND(TKVSReduceTrip);
    BIND(TKVSAddPing);
    BIND(TKVSReduceCalculate);
    BIND(TKVSNewTrip);
    BIND(TKVSCalculate);
    const std::int32_t routed = Trip({"Chicago, IL", "St. Louis, MO", "Tulsa, OK"});
    const std::map<std::string, double> expected = StateMiles(routed);
    std::vector<double> pairs(static_cast<std::size_t>(TKVSLatLongsEnRoute(routed, nullptr, 0, 0)) * 2);
    TKVSLatLongsEnRoute(routed, pairs.data(), static_cast<std::int32_t>(pairs.size() / 2), 0);
    // One second of driving at 48 mph apart: more pings than a 16-bit count holds.
    const auto drive = Drive(pairs, 1.0 / 75);
    // A signed 16-bit count ends at 32767. At 48 miles an hour a second covers 48 / 3600 = 1/75
    // mile, so 40000 pings stand for about 533 miles, which this route exceeds.
    ASSERT_GT(drive.size(), 40000u);

    const fs::path file = Server::Get().root / "december.pings.txt";
    {
        std::ofstream out(file);
        // A first truck drives the route; a second one's short drive (Chicago to Joliet in an hour) follows in the
        // same file.
        for (std::size_t i = 0; i < drive.size(); ++i)
            out << PingLine("TRUCK1", 1 + static_cast<int>(i / 86400), static_cast<int>(i % 86400), drive[i].first,
                            drive[i].second);
        // The third ping repeats the second position a minute later. It adds no distance but moves
        // the end of the trip from 01:00:00 to 01:01:00, the time looked for in the second truck's
        // line.
        out << PingLine("TRUCK2", 3, 0, 41.88, -87.63) << PingLine("TRUCK2", 3, 3600, 41.52, -88.08)
            << PingLine("TRUCK2", 3, 3660, 41.52, -88.08);
    }
    const fs::path sta = Server::Get().root / "december.pings.sta";
    // The numbers after the first 1 are start column and width, matching the ping lines: vehicle
    // at 1 for 8, time at 21 for 8, date at 10 for 10, position from 30. A change to the line
    // format must be made here and in the other reductions too.
    ASSERT_EQ(TKVSReduceTrip(Server::Get().id, file.c_str(), 1, 8, 21, 8, 10, 10, 30, 40, 48, 0.05, 1), 1);
    std::ifstream in(sta);
    ASSERT_TRUE(in) << "the extension of the file name alone is replaced";
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    ASSERT_FALSE(lines.empty());
    // Vehicle, origin and destination (the position of each place, and its state), first and last ping.
    EXPECT_TRUE(std::regex_match(lines[0], std::regex("TRUCK1  , 41\\.\\d+N,87\\.\\d+W IL, 36\\.\\d+N,95\\.\\d+W OK, "
                                                      "12/01/2026 00:00:00, 12/01/2026 \\d\\d:\\d\\d:\\d\\d")))
        << lines[0];
    std::map<std::string, double> reduced;
    std::size_t at = 1;
    // A trip's heading has a comma followed by a space, while its state rows have bare commas, so
    // the loop ends at the next truck's heading and leaves its index for the checks further down.
    for (; at < lines.size() && lines[at].find(", ") == std::string::npos; ++at) {
        char state[8] = {};
        double toll = 0, nonToll = 0;
        char loaded = 0;
        ASSERT_EQ(std::sscanf(lines[at].c_str(), "%7[^,],%lf,%lf,%c", state, &toll, &nonToll, &loaded), 4) << lines[at];
        EXPECT_EQ(loaded, 'L');
        reduced[state] = toll + nonToll;
    }
    ASSERT_EQ(reduced.size(), expected.size());
    for (const auto& [state, miles] : expected) {
        // The margin is half a percent plus half a mile, so 200 miles may differ by 1.5. A state
        // absent from the reduction reads as 0 and fails here by its miles.
        EXPECT_NEAR(reduced[state], miles, miles * 0.005 + 0.5) << state;
    }
    ASSERT_LT(at, lines.size()) << "the second truck's trip follows";
    EXPECT_EQ(lines[at].rfind("TRUCK2  , ", 0), 0u) << lines[at];
    EXPECT_NE(lines[at].find(" IL, 12/03/2026 00:00:00, 12/03/2026 01:01:00"), std::string::npos) << lines[at];

    // A file that is no state-mileage file is never replaced, and a missing input is an error.
    const fs::path mine = Server::Get().root / "notes.sta";
    std::ofstream(mine) << "my own notes\n";
    // The output takes the input's name with another extension, so reducing notes.txt would write
    // to notes.sta, which already holds other text.
    std::ofstream(Server::Get().root / "notes.txt") << PingLine("T", 1, 0, 41.88, -87.63);
    EXPECT_EQ(TKVSReduceTrip(Server::Get().id, (Server::Get().root / "notes.txt").c_str(), 1, 8, 21, 8, 10, 10, 30,
                             40, 48, 0.05, 1),
              -1);
    EXPECT_EQ(Error(), 138);
    std::ifstream kept(mine);
    std::string first;
    std::getline(kept, first);
    EXPECT_EQ(first, "my own notes");
    EXPECT_EQ(TKVSReduceTrip(Server::Get().id, (Server::Get().root / "none.txt").c_str(), 1, 8, 21, 8, 10, 10, 30,
                             40, 48, 0.05, 1),
              -1);
    EXPECT_EQ(Error(), 139);

    // The same drive's pings added to a trip one by one.
    const std::int32_t trip = TKVSNewTrip(Server::Get().id);
    // A text without a position is accepted with 1, while an empty one is refused. The odd ping
    // stays in the trip, and the distance compared below must come out right in spite of it.
    EXPECT_EQ(TKVSAddPing(trip, "no position"), 1);
    EXPECT_EQ(TKVSAddPing(trip, ""), -1);
    EXPECT_EQ(Error(), 101);
    for (const auto& [lat, lon] : drive) {
        char text[64];
        std::snprintf(text, sizeof text, "%.5f,%.5f", lat, lon);
        TKVSAddPing(trip, text);
    }
    // These pings carry positions only, with no vehicle or time. Both figures are in tenths of a
    // mile, so for a route of 6000 tenths the margin of half a percent is 30, or 3 miles.
    const std::int32_t tenths = TKVSReduceCalculate(trip, 0.05, 1);
    const std::int32_t routeTenths = TKVSCalculate(routed);
    EXPECT_NEAR(tenths, routeTenths, routeTenths * 0.005);
}

// A truck along Detroit's riverfront, from the foot of the Ambassador Bridge east past the Renaissance Center, never
// leaves Michigan: its pings by the river lie on the Michigan bank of the Detroit River (a coarser line put them in
// Windsor, and the reduced trip crossed the bridge there and back, with Ontario miles).
TEST_F(RouteServerApi, PingsAlongDetroitsRiverfrontStayInMichigan) {
    BIND(TKVSReduceTrip);
    const std::pair<double, double> bends[] = {
        {42.3235, -83.0600}, {42.3262, -83.0520}, {42.3290, -83.0440}, {42.3310, -83.0370}, {42.3330, -83.0300},
        {42.3380, -83.0200}};
    const fs::path file = Server::Get().root / "riverfront.pings.txt";
    {
        std::ofstream out(file);
        int second = 0;
        // Each of the five stretches gives ten pings from its start up to nine tenths of its way,
        // so no bend is written twice, and the final bend is added after the loop. That makes 51
        // pings, six seconds apart, over five minutes.
        for (std::size_t b = 0; b + 1 < std::size(bends); ++b)
            for (int i = 0; i < 10; ++i, second += 6) {
                const double f = i / 10.0;
                out << PingLine("TRUCK1", 2, second, bends[b].first + f * (bends[b + 1].first - bends[b].first),
                                bends[b].second + f * (bends[b + 1].second - bends[b].second));
            }
        out << PingLine("TRUCK1", 2, second, bends[std::size(bends) - 1].first, bends[std::size(bends) - 1].second);
    }
    ASSERT_EQ(TKVSReduceTrip(Server::Get().id, file.c_str(), 1, 8, 21, 8, 10, 10, 30, 40, 48, 0.05, 1), 1);
    std::ifstream in(Server::Get().root / "riverfront.pings.sta");
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    ASSERT_GE(lines.size(), 2u);
    EXPECT_NE(lines[0].find(" MI, "), std::string::npos) << lines[0];
    double miles = 0;
    // Every line after the first is taken as a state row, so the test also fails if the drive is
    // split into two trips: a second heading would not give the three values.
    for (std::size_t at = 1; at < lines.size(); ++at) {
        char state[8] = {};
        double toll = 0, nonToll = 0;
        ASSERT_EQ(std::sscanf(lines[at].c_str(), "%7[^,],%lf,%lf", state, &toll, &nonToll), 3) << lines[at];
        EXPECT_STREQ(state, "MI") << lines[at];
        miles += toll + nonToll;
    }
    // About 2.5 miles along the river; the way over the bridge and back would add several.
    EXPECT_GT(miles, 1.5);
    EXPECT_LT(miles, 5.0);
}

// A file of many trips, some long and some short, is written as each trip alone is: the same lines, in the order of
// the file, however the trips' work is shared out; a trip of a single ping writes nothing.
TEST_F(RouteServerApi, PingFileTripsAreWrittenInTheirOrderAsEachAloneIs) {
    BIND(TKVSLatLongsEnRoute);
    BIND(TKVSReduceTrip);
    struct Leg {
        const char* vehicle;
        const char *from, *to;  // none: a single ping
    };
    const Leg legs[] = {
        {"LONG1", "Chicago, IL", "St. Louis, MO"},    {"SHORT1", "Joliet, IL", "Aurora, IL"},
        {"ONE", nullptr, nullptr},                    {"SHORT2", "Gary, IN", "Hammond, IN"},
        {"LONG2", "Dallas, TX", "Tulsa, OK"},         {"SHORT3", "Peoria, IL", "Pekin, IL"},
        {"SHORT4", "Springfield, IL", "Decatur, IL"}, {"LONG3", "Memphis, TN", "Little Rock, AR"},
    };
    std::vector<std::string> trips;
    for (const Leg& leg : legs) {
        std::string text;
        // A null origin marks the vehicle with a single ping. It sits between real trips, so the
        // combined file also shows that a trip writing nothing does not disturb its neighbours.
        if (!leg.from) {
            text = PingLine(leg.vehicle, 5, 0, 41.88, -87.63);
        } else {
            const std::int32_t routed = Trip({leg.from, leg.to});
            std::vector<double> pairs(static_cast<std::size_t>(TKVSLatLongsEnRoute(routed, nullptr, 0, 0)) * 2);
            TKVSLatLongsEnRoute(routed, pairs.data(), static_cast<std::int32_t>(pairs.size() / 2), 0);
            // One sixtieth of a mile a second is 60 miles an hour. The ping's index serves as its
            // second of the day, which holds for up to 86400 pings, or 1440 miles, far more than
            // any of these legs.
            const auto drive = Drive(pairs, 1.0 / 60);
            for (std::size_t i = 0; i < drive.size(); ++i)
                text += PingLine(leg.vehicle, 5, static_cast<int>(i), drive[i].first, drive[i].second);
        }
        trips.push_back(text);
    }
    // Writes the pings to a file, reduces it and returns the whole output as one text. The writing
    // stream is a temporary, so the file is closed before the server opens it. Each call uses a
    // different name, which keeps the outputs apart.
    auto reduce = [&](const std::string& name, const std::string& pings) {
        const fs::path file = Server::Get().root / (name + ".txt");
        std::ofstream(file) << pings;
        EXPECT_EQ(TKVSReduceTrip(Server::Get().id, file.c_str(), 1, 8, 21, 8, 10, 10, 30, 40, 48, 0.05, 1), 1) << name;
        std::ifstream in(Server::Get().root / (name + ".sta"));
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    };
    std::string alone, all;
    for (std::size_t i = 0; i < trips.size(); ++i) {
        alone += reduce("alone" + std::to_string(i), trips[i]);
        all += trips[i];
    }
    // Inputs and single outputs were joined in the same order, so an exact match of the texts
    // checks both the content and the order of the trips.
    EXPECT_EQ(reduce("all", all), alone);
    EXPECT_EQ(reduce("one", trips[2]), "") << "a single ping is no trip";
    // The comparison above would also hold if both texts were empty, so one known trip is looked
    // for in the output.
    EXPECT_NE(alone.find("SHORT4  , "), std::string::npos);
}

// An item past the end of a radius lookup's list reads the stop the lookup left, its centre, at no distance; once
// items have been read, the last of them. Reading the centre loses none of the list. With "NL" naming Nuevo León a
// Mexican centre is found as well.
TEST_F(RouteServerApi, ARadiusItemPastTheListReadsTheCentre) {
    BIND(TKVSNewTrip);
    BIND(TKVSLocRadLookup);
    BIND(TKVSGetLocRadItem);
    BIND(TKVSSetNLAbbreviation);
    const std::int32_t trip = TKVSNewTrip(Server::Get().id);
    char item[128] = {};
    for (const char* centre : {"Dallas, TX", "32.7767N,96.7970W"}) {
        const std::int32_t found = TKVSLocRadLookup(trip, centre, 25, 1, 0, 0, 0, 0);
        ASSERT_GT(found, 1) << centre;
        // This must come before the items are read in turn, because after that an index past the
        // list gives the last item read and no longer the centre. The second centre is given as
        // coordinates and still has to read as Dallas.
        ASSERT_GT(TKVSGetLocRadItem(trip, found + 3, item, sizeof item), 0) << centre;
        EXPECT_EQ(std::string(item).rfind("0.0 Dallas, TX", 0), 0u) << centre << ": " << item;
        double last = 0;
        for (std::int32_t i = 0; i < found; ++i) {
            ASSERT_GT(TKVSGetLocRadItem(trip, i, item, sizeof item), 0) << centre << " item " << i;
            double distance = -1;
            ASSERT_EQ(std::sscanf(item, "%lf", &distance), 1) << item;
            EXPECT_GE(distance, last) << item;
            EXPECT_LE(distance, 25.0) << item;
            last = distance;
        }
        const std::string lastItem = item;
        ASSERT_GT(TKVSGetLocRadItem(trip, -1, item, sizeof item), 0);
        // The expected text is the last item with its distance replaced: everything up to the
        // first space is dropped and 0.0 put in front, so "24.1 Town, TX" would become "0.0 Town,
        // TX".
        EXPECT_EQ(item, "0.0" + lastItem.substr(lastItem.find(' '))) << centre;
    }
    TKVSSetNLAbbreviation(trip, "MX");
    const std::int32_t found = TKVSLocRadLookup(trip, "Monterrey, NL", 25, 1, 0, 0, 0, 0);
    // The abbreviation is put back before the assertions, since a failing ASSERT leaves the test
    // at once and would skip it.
    TKVSSetNLAbbreviation(trip, "US");
    ASSERT_GT(found, 1);
    ASSERT_GT(TKVSGetLocRadItem(trip, found, item, sizeof item), 0);
    EXPECT_EQ(std::string(item).rfind("0.0 Monterrey, NL", 0), 0u) << item;
    // Index found is the first past the list and reads the centre, while found - 1 is the last
    // real item. Its distance above 0 shows that reading the centre first did not overwrite the
    // list.
    ASSERT_GT(TKVSGetLocRadItem(trip, found - 1, item, sizeof item), 0);
    double distance = -1;
    ASSERT_EQ(std::sscanf(item, "%lf", &distance), 1) << item;
    EXPECT_GT(distance, 0.0) << item;
    EXPECT_LE(distance, 25.0) << item;
}

} // namespace
