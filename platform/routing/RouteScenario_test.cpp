// Route scenarios on the shipped network of North America: from, to, road miles within 3% and the jurisdictions
// passed, in order.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/routing/RoutingData.h"
#include "platform/routing/tools/CorridorCheck.h"
#include "platform/routing/tools/StateMilesCheck.h"

namespace routing {
namespace {

const RoutingData& Data() {
    std::string error;
    const RoutingData* d = RoutingData::Shared(&error);
    if (!d) ADD_FAILURE() << error;
    return *d;
}

RouteStop StopAt(const char* place) {
    const LookupResult r = Data().Places().Lookup(place);
    EXPECT_FALSE(r.matches.empty()) << place << ": " << r.error;
    return r.matches.empty() ? RouteStop{} : Data().StopFor(r.matches.front());
}

std::string Codes(const std::vector<JurisdictionDistance>& list) {
    std::string s;
    for (const auto& j : list) s += (s.empty() ? "" : " ") + j.code;
    return s;
}

struct Scenario {
    const char* from;
    const char* to;
    double miles;              // real road miles of the usual truck route
    const char* jurisdictions; // in order of first entry
};

class RouteScenarios : public ::testing::TestWithParam<Scenario> {};

TEST_P(RouteScenarios, DistanceAndJurisdictions) {
    const Scenario& s = GetParam();
    const RouteResult r = Data().Engine().Run({StopAt(s.from), StopAt(s.to)}, {});
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_NEAR(r.distance, s.miles, s.miles * 0.03) << s.from << " -> " << s.to;
    EXPECT_EQ(Codes(r.jurisdictions), s.jurisdictions) << s.from << " -> " << s.to;
    double sum = 0;
    for (const auto& j : r.jurisdictions) sum += j.total;
    EXPECT_NEAR(sum, r.distance, 0.01);
}

INSTANTIATE_TEST_SUITE_P(
    NorthAmerica, RouteScenarios,
    ::testing::Values(Scenario{"Chicago, IL", "Dallas, TX", 925, "IL MO OK TX"},
                      Scenario{"Boston, MA", "Albany, NY", 170, "MA NY"},
                      Scenario{"Los Angeles, CA", "New York, NY", 2790, "CA AZ NM TX OK MO IL IN OH WV PA NJ NY"},
                      Scenario{"Chicago, IL", "St. Louis, MO", 297, "IL MO"},
                      Scenario{"Chicago, IL", "Detroit, MI", 283, "IL IN MI"},  // round the lake, not across
                      Scenario{"Dallas, TX", "Houston, TX", 239, "TX"},
                      Scenario{"Salt Lake City, UT", "Las Vegas, NV", 420, "UT AZ NV"},
                      Scenario{"Seattle, WA", "Portland, OR", 174, "WA OR"},
                      Scenario{"Atlanta, GA", "Jacksonville, FL", 346, "GA FL"},
                      Scenario{"Denver, CO", "Kansas City, MO", 605, "CO KS MO"},
                      Scenario{"Toronto, ON", "Montreal, QC", 335, "ON QC"},
                      Scenario{"Calgary, AB", "Edmonton, AB", 186, "AB"},
                      Scenario{"Seattle, WA", "Vancouver, BC", 142, "WA BC"}));

// Whole Interstates, freight lanes and toll roads against their published miles per state, and lanes with their
// published totals (tools/interstate_miles.txt and the tables of tools/lanes/, which the probe checks too): nine
// routes in ten right in total and six states in seven, none entering a state its road does not.
TEST(RouteScenario, WholeInterstatesAndLanesRunTheirPublishedMiles) {
    const std::filesystem::path tools = std::filesystem::path(DERVANE_ROUTING_DATA_DIR) / ".." / "tools";
    std::vector<std::string> files{(tools / "interstate_miles.txt").string()};
    std::vector<std::string> lanes;
    for (const auto& entry : std::filesystem::directory_iterator(tools / "lanes"))
        if (entry.path().extension() == ".txt") lanes.push_back(entry.path().string());
    std::sort(lanes.begin(), lanes.end());
    files.insert(files.end(), lanes.begin(), lanes.end());
    std::vector<StateMilesCase> cases;
    std::string error;
    ASSERT_TRUE(ReadStateMilesTables(files, cases, error)) << error;
    ASSERT_GE(cases.size(), 20u);
    const StateMilesScore score = ScoreStateMiles(Data(), cases);
    EXPECT_GE(score.routesOk, score.routes * 0.9) << score.report;
    EXPECT_GE(score.statesOk, score.states * 0.85) << score.report;
    EXPECT_EQ(score.strays, 0) << score.report;
}

// Whole two-lane U.S., state and provincial highways against their published lengths (tools/highway_lengths.txt,
// which the probe checks too): the 32 of 33 roads and states the network reaches, none entering another state.
TEST(RouteScenario, WholeTwoLaneHighwaysRunTheirPublishedLengths) {
    const std::filesystem::path tools = std::filesystem::path(DERVANE_ROUTING_DATA_DIR) / ".." / "tools";
    std::vector<StateMilesCase> cases;
    std::string error;
    ASSERT_TRUE(ReadStateMilesTables({(tools / "highway_lengths.txt").string()}, cases, error)) << error;
    ASSERT_EQ(cases.size(), 33u);
    const StateMilesScore score = ScoreStateMiles(Data(), cases);
    EXPECT_GE(score.routesOk, 32) << score.report;
    EXPECT_GE(score.statesOk, 32) << score.report;
    EXPECT_EQ(score.strays, 0) << score.report;
}

std::string ReferenceTable(const char* name) {
    std::ifstream in(std::string(DERVANE_ROUTING_DATA_DIR) + "/../tools/" + name);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Every Interstate, every named toll road and freight highway of tools/corridors.txt is one road from end to end
// (or the pieces the table gives) reaching its published end towns, the quickest route between its junctions keeps
// to it, and freeways that cross or end beside each other are joined.
TEST(RouteScenario, EveryInterstateAndFreightHighwayIsWholeAndJoined) {
    std::vector<CorridorCase> table;
    std::string error;
    ASSERT_TRUE(ReadCorridorTable(ReferenceTable("corridors.txt"), table, error)) << error;
    ASSERT_GE(table.size(), 30u);
    const CorridorScore score =
        CheckCorridors(Data().Network(), Data().Engine(), table, [](const std::string& town) -> std::optional<LatLon> {
            const LookupResult r = Data().Places().Lookup(town);
            if (r.matches.empty()) return std::nullopt;
            return r.matches.front().pos;
        });
    EXPECT_GE(score.roads, 130);
    EXPECT_GE(score.ends, 120);
    EXPECT_GE(score.routes, 500);
    EXPECT_TRUE(score.faults.empty()) << score.report;
}

TEST(RouteScenario, StateMilesTableFaultsNameTheLine) {
    const struct {
        const char* text;
        const char* error;
    } cases[] = {
        {"# note\nDallas, TX; Austin, TX|TX=x\n", "line 2: bad state miles \"TX=x\""},
        {"Dallas, TX|TX=195\n", "line 1: expected \"Stop; Stop|ST=miles ...\" or \"Stop; Stop|total=miles\""},
        {"Dallas, TX; Austin, TX\n", "line 1: expected \"Stop; Stop|ST=miles ...\" or \"Stop; Stop|total=miles\""},
        {"Dallas, TX; Austin, TX|TX=195 total=195\n",
         "line 1: expected \"Stop; Stop|ST=miles ...\" or \"Stop; Stop|total=miles\""},
        {"Dallas, TX; Austin, TX|total=0\n", "line 1: bad state miles \"total=0\""},
        {"Dallas, TX; Austin, TX|=5\n", "line 1: bad state miles \"=5\""},
    };
    for (const auto& c : cases) {
        std::vector<StateMilesCase> out;
        std::string error;
        EXPECT_FALSE(ReadStateMilesTable(c.text, out, error)) << c.text;
        EXPECT_EQ(error, c.error);
    }
}

// Toll miles fall on toll roads only, in both directions: none on free corridors, and a turnpike's miles in its
// state where the route runs its length.
TEST(RouteScenario, TollMilesOnlyOnTollRoads) {
    const struct {
        const char* from;
        const char* to;
        const char* state;
        double tollMin, tollMax;
    } cases[] = {
        {"Dallas, TX", "Houston, TX", "TX", 0, 0},
        {"Denver, CO", "Salt Lake City, UT", "WY", 0, 0},
        {"Seattle, WA", "Spokane, WA", "WA", 0, 0},
        {"Chicago, IL", "Madison, WI", "WI", 0, 0},         // the Illinois Tollway ends at the line
        {"Wichita Falls, TX", "Lawton, OK", "TX", 0, 0},    // turnpikes tolled from their state's line only
        {"Oklahoma City, OK", "Wichita, KS", "OK", 0, 0},
        {"Boston, MA", "Portsmouth, NH", "MA", 0, 0},
        {"Chicago, IL", "Cleveland, OH", "IN", 140, 160},   // the Indiana Toll Road, line to line
        {"Chicago, IL", "Cleveland, OH", "OH", 135, 155},   // the Ohio Turnpike to Elyria, then free I-90
        {"Boston, MA", "Albany, NY", "MA", 130, 140},       // the Massachusetts Turnpike
        {"Albany, NY", "Buffalo, NY", "NY", 270, 300},      // the Thruway
        {"Charleston, WV", "Princeton, WV", "WV", 85, 95},  // the West Virginia Turnpike, Charleston to Princeton
        {"Bluefield, WV", "Princeton, WV", "WV", 0, 0},     // ... which begins at Princeton
        // The Oklahoma turnpikes by their published lengths: the H. E. Bailey (25.0 + 61.4 miles, free through
        // Lawton), the Turner (86.5) from I-35, the Will Rogers (88.5) to the Missouri line.
        {"Wichita Falls, TX", "Oklahoma City, OK", "OK", 82, 91},
        {"Oklahoma City, OK", "Tulsa, OK", "OK", 80, 89},
        {"Tulsa, OK", "Joplin, MO", "OK", 84, 91},
        {"Tulsa, OK", "Joplin, MO", "MO", 0, 0},
        {"Buffalo, NY", "Erie, PA", "NY", 60, 70},          // the Thruway from Lackawanna, free round Buffalo
        {"Miami, FL", "Naples, FL", "FL", 76, 88},          // Alligator Alley, not I-75 into Miami
        {"Norfolk, VA", "Salisbury, MD", "VA", 15, 22},     // the Chesapeake Bay Bridge-Tunnel only
        {"Moncton, NB", "Charlottetown, PE", "NB", 5, 10},  // the Confederation Bridge only
        {"Chicago, IL", "Sterling, IL", "IL", 92, 104},     // the Reagan Tollway from Hillside to Sterling
        {"Toronto, ON", "Oshawa, ON", "ON", 0, 0},          // Highway 401, not the 407 ETR
    };
    for (const auto& c : cases) {
        // Both directions: a toll road is tolled whichever way it is driven.
        for (const bool back : {false, true}) {
            const char* from = back ? c.to : c.from;
            const char* to = back ? c.from : c.to;
            SCOPED_TRACE(std::string(from) + " -> " + to + " in " + c.state);
            const RouteResult r = Data().Engine().Run({StopAt(from), StopAt(to)}, {});
            ASSERT_TRUE(r.ok) << r.error;
            double toll = -1;
            for (const auto& j : r.jurisdictions)
                if (j.code == c.state) toll = j.toll;
            EXPECT_GE(toll, c.tollMin);
            EXPECT_LE(toll, c.tollMax);
        }
    }
}

// A route between places of one country stays in it where its own roads reach, and never runs through Mexico.
TEST(RouteScenario, DomesticRoutesStayInTheirCountry) {
    const struct {
        const char* from;
        const char* to;
        const char* jurisdictions;
    } cases[] = {
        {"Windsor, ON", "London, ON", "ON"},            // Highway 401, not through Michigan
        {"Laredo, TX", "Brownsville, TX", "TX"},        // along the Rio Grande
        {"El Paso, TX", "Dallas, TX", "TX"},            // I-10 to I-20 east of Kent
        {"San Ysidro, CA", "Yuma, AZ", "CA AZ"},        // I-8 beside the border
        {"Nogales, AZ", "Douglas, AZ", "AZ"},
        {"Montreal, QC", "Fredericton, NB", "QC NB"},   // through Quebec, not Maine
        {"St. Louis, MO", "Cape Girardeau, MO", "MO"},  // I-55 on its own side of the Mississippi
    };
    for (const auto& c : cases) {
        const RouteResult r = Data().Engine().Run({StopAt(c.from), StopAt(c.to)}, {});
        ASSERT_TRUE(r.ok) << r.error;
        EXPECT_EQ(Codes(r.jurisdictions), c.jurisdictions) << c.from << " -> " << c.to;
    }
}

TEST(RouteScenario, MassachusettsTurnpikeIsTollMiles) {
    const RouteResult r = Data().Engine().Run({StopAt("Boston, MA"), StopAt("Albany, NY")}, {});
    ASSERT_TRUE(r.ok);
    ASSERT_EQ(r.jurisdictions[0].code, "MA");
    EXPECT_GT(r.jurisdictions[0].toll, 130);
    EXPECT_NEAR(r.jurisdictions[0].toll + r.jurisdictions[0].free, r.jurisdictions[0].total, 1e-9);
    bool turnpike = false;
    for (const auto& s : r.segments) turnpike |= s.state == "MA" && s.road == "I-90" && s.toll;
    EXPECT_TRUE(turnpike);
}

TEST(RouteScenario, AvoidingTollsLeavesTheKansasTurnpike) {
    RouteOptions noToll;
    noToll.avoidTolls = true;
    const std::vector<RouteStop> stops{StopAt("Wichita, KS"), StopAt("Kansas City, MO")};
    const RouteResult turnpike = Data().Engine().Run(stops, {});
    const RouteResult free = Data().Engine().Run(stops, noToll);
    ASSERT_TRUE(turnpike.ok && free.ok);
    EXPECT_GT(turnpike.jurisdictions[0].toll, 50);
    for (const auto& j : free.jurisdictions) EXPECT_EQ(j.toll, 0.0) << j.code;
    EXPECT_GT(free.distance, turnpike.distance);
}

TEST(RouteScenario, EveryRouteTypeReachesDallas) {
    const std::vector<RouteStop> stops{StopAt("Chicago, IL"), StopAt("Dallas, TX")};
    double shortest = 0;
    for (const RouteType type : {RouteType::Shortest, RouteType::Practical, RouteType::NationalNetwork,
                                 RouteType::TollDiscouraged, RouteType::Trailer53}) {
        RouteOptions o;
        o.type = type;
        const RouteResult r = Data().Engine().Run(stops, o);
        ASSERT_TRUE(r.ok) << static_cast<int>(type);
        if (type == RouteType::Shortest) shortest = r.distance;
        EXPECT_GE(r.distance, shortest - 0.01) << "no route type is shorter than the shortest";
        EXPECT_LT(r.distance, shortest * 1.1) << static_cast<int>(type);
    }
}

TEST(RouteScenario, ClosedBordersKeepDetroitToBuffaloInTheStates) {
    RouteOptions closed;
    closed.bordersOpen = false;
    const RouteResult open = Data().Engine().Run({StopAt("Detroit, MI"), StopAt("Buffalo, NY")}, {});
    const RouteResult kept = Data().Engine().Run({StopAt("Detroit, MI"), StopAt("Buffalo, NY")}, closed);
    ASSERT_TRUE(open.ok && kept.ok);
    EXPECT_EQ(Codes(open.jurisdictions), "MI ON NY");
    EXPECT_EQ(Codes(kept.jurisdictions), "MI OH PA NY");
    EXPECT_GT(kept.distance, open.distance);
}

// Alaska's roads meet the other states' only through Yukon and British Columbia: the Alaska Highway is routed
// with closed borders as with open ones, with Yukon's and British Columbia's miles, not refused.
TEST(RouteScenario, ClosedBordersStillTakeAlaskaThroughCanada) {
    RouteOptions closed;
    closed.bordersOpen = false;
    const RouteResult open = Data().Engine().Run({StopAt("Anchorage, AK"), StopAt("Seattle, WA")}, {});
    const RouteResult kept = Data().Engine().Run({StopAt("Anchorage, AK"), StopAt("Seattle, WA")}, closed);
    ASSERT_TRUE(open.ok) << open.error;
    ASSERT_TRUE(kept.ok) << kept.error;
    EXPECT_EQ(Codes(kept.jurisdictions), "AK YT BC WA");
    EXPECT_NEAR(kept.distance, open.distance, 1e-6);
    EXPECT_NEAR(kept.distance, 2260, 2260 * 0.03);
}

// A trip that must cross on one leg still keeps its other legs in the States: Detroit to Buffalo after a run from
// Anchorage goes through Ohio and Pennsylvania as it does alone, not through Ontario.
TEST(RouteScenario, ClosedBordersCrossOnlyOnTheLegThatHasNoOtherWay) {
    RouteOptions closed;
    closed.bordersOpen = false;
    const RouteResult alone = Data().Engine().Run({StopAt("Detroit, MI"), StopAt("Buffalo, NY")}, closed);
    const RouteResult trip = Data().Engine().Run(
        {StopAt("Anchorage, AK"), StopAt("Seattle, WA"), StopAt("Detroit, MI"), StopAt("Buffalo, NY")}, closed);
    ASSERT_TRUE(alone.ok) << alone.error;
    ASSERT_TRUE(trip.ok) << trip.error;
    ASSERT_EQ(trip.legs.size(), 3u);
    EXPECT_EQ(Codes(trip.legs[0].jurisdictions), "AK YT BC WA");
    EXPECT_EQ(Codes(trip.legs[2].jurisdictions), "MI OH PA NY");
    EXPECT_NEAR(trip.legs[2].distance, alone.distance, 1e-6);
}

TEST(RouteScenario, MultiStopTripHasOneLegPerPair) {
    RouteOptions km;
    km.unit = DistanceUnit::Kilometers;
    const RouteResult r =
        Data().Engine().Run({StopAt("Chicago, IL"), StopAt("St. Louis, MO"), StopAt("Dallas, TX")}, km);
    ASSERT_TRUE(r.ok);
    ASSERT_EQ(r.legs.size(), 2u);
    EXPECT_NEAR(r.legs[0].distance, 297 * kKmPerMile, 297 * kKmPerMile * 0.03);
    EXPECT_EQ(Codes(r.legs[0].jurisdictions), "IL MO");
    EXPECT_NEAR(r.distance, r.legs[0].distance + r.legs[1].distance, 1e-6);
    EXPECT_GT(r.minutes, 12 * 60);
    EXPECT_LT(r.minutes, 18 * 60);
    for (const auto& s : r.segments) {
        EXPECT_FALSE(s.state.empty());
        EXPECT_FALSE(s.road.empty());
        EXPECT_FALSE(s.interchange.empty());
    }
}

TEST(RouteScenario, PlacesOffTheNetworkAreJoinedToIt) {
    // Two small towns on no listed road: the way from each to the network counts in its own state.
    const RouteResult r = Data().Engine().Run({StopAt("Dallas Center, IA"), StopAt("Dallastown, PA")}, {});
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.jurisdictions.front().code, "IA");
    EXPECT_EQ(r.jurisdictions.back().code, "PA");
}

}  // namespace
}  // namespace routing
