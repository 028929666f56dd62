// Tests of the route engine on the small test world: route types, options, per-jurisdiction totals, segments and
// the answers to routes that cannot be made.
#include "platform/routing/RouteEngine.h"

#include <gtest/gtest.h>

#include "platform/routing/RoadNetwork.h"
#include "platform/routing/RoutingTestWorld.h"

namespace routing {
namespace {

class RouteEngineTest : public ::testing::Test {
protected:
    void SetUp() override {
        world_ = test::MakeTestWorld();
        ASSERT_TRUE(world_);
        engine_ = std::make_unique<RouteEngine>(*world_->network);
    }
    RouteStop Stop(double lat, double lon, const char* label) const { return {{lat, lon}, -1, label}; }
    RouteResult Run(const RouteOptions& o) const {
        return engine_->Run({Stop(40.5, -99.9, "West"), Stop(40.5, -98.1, "Far")}, o);
    }
    static std::string Codes(const std::vector<JurisdictionDistance>& list) {
        std::string s;
        for (const auto& j : list) s += j.code + " ";
        return s;
    }
    static std::string Roads(const RouteResult& r) {
        std::string s;
        for (const auto& seg : r.segments) s += seg.road + " ";
        return s;
    }

    std::unique_ptr<test::TestWorld> world_;
    std::unique_ptr<RouteEngine> engine_;
};

TEST_F(RouteEngineTest, PracticalTakesTheQuickRoadThroughAnotherCountry) {
    const RouteResult r = Run({});
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(Roads(r), "CA-3 CA-3 CA-3 ");
    EXPECT_EQ(Codes(r.jurisdictions), "AA CC BB ");
    double sum = 0;
    for (const auto& j : r.jurisdictions) sum += j.total;
    EXPECT_NEAR(sum, r.distance, 1e-4);  // edges keep single-precision lengths
    EXPECT_NEAR(r.distance, 165, 2);
    EXPECT_NEAR(r.minutes, r.distance / 90 * 60, 0.01);  // driving time: the trip adds its own border waits
}

TEST_F(RouteEngineTest, ClosedBordersAndShortestKeepToTheTollRoad) {
    RouteOptions closed;
    closed.bordersOpen = false;
    RouteOptions shortest;
    shortest.type = RouteType::Shortest;
    for (const RouteOptions& o : {closed, shortest}) {
        const RouteResult r = Run(o);
        ASSERT_TRUE(r.ok) << r.error;
        EXPECT_EQ(Codes(r.jurisdictions), "AA BB ");
        // West-Middle and East-Far are free, Middle-East is toll and split at 99W.
        const double west = GreatCircleMiles({40.5, -99.9}, {40.5, -99.5});
        const double toll = GreatCircleMiles({40.5, -99.5}, {40.5, -98.5});
        EXPECT_NEAR(r.distance, 2 * west + toll, 0.01);
        EXPECT_NEAR(r.jurisdictions[0].toll, toll / 2, 0.1);
        EXPECT_NEAR(r.jurisdictions[0].free, west, 0.1);
        EXPECT_NEAR(r.jurisdictions[1].toll, toll / 2, 0.1);
        EXPECT_NEAR(r.jurisdictions[1].free, west, 0.1);
    }
}

TEST_F(RouteEngineTest, SegmentsEndAtJunctionsStateLinesAndTollPlazas) {
    RouteOptions o;
    o.bordersOpen = false;
    const RouteResult r = Run(o);
    ASSERT_TRUE(r.ok);
    ASSERT_EQ(r.segments.size(), 4u);
    const struct {
        const char* state;
        bool toll;
        const char* interchange;
    } want[] = {{"AA", false, "Middle, AA"}, {"AA", true, "AA/BB Line"}, {"BB", true, "East, BB"}, {"BB", false, "Far, BB"}};
    double minutes = 0;
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(r.segments[i].state, want[i].state) << i;
        EXPECT_EQ(r.segments[i].road, "I-1") << i;
        EXPECT_EQ(r.segments[i].toll, want[i].toll) << i;
        EXPECT_EQ(r.segments[i].interchange, want[i].interchange) << i;
        EXPECT_EQ(r.segments[i].direction, "E") << i;
        minutes += r.segments[i].minutes;
    }
    EXPECT_NEAR(minutes, r.minutes, 1e-4);
}

TEST_F(RouteEngineTest, AvoidTollsTakesTheWayRound) {
    RouteOptions o;
    o.bordersOpen = false;
    o.avoidTolls = true;
    const RouteResult r = Run(o);
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(Roads(r), "I-1 US-2 US-2 I-1 ");
    for (const auto& j : r.jurisdictions) EXPECT_EQ(j.toll, 0.0) << j.code;
}

TEST_F(RouteEngineTest, KilometersScaleEveryDistance) {
    RouteOptions miles;
    miles.bordersOpen = false;
    RouteOptions km = miles;
    km.unit = DistanceUnit::Kilometers;
    const RouteResult a = Run(miles), b = Run(km);
    ASSERT_TRUE(a.ok && b.ok);
    EXPECT_EQ(b.unit, DistanceUnit::Kilometers);
    EXPECT_NEAR(b.distance, a.distance * kKmPerMile, 1e-6);
    EXPECT_DOUBLE_EQ(b.minutes, a.minutes);
    // The trip's and each leg's jurisdictions (the trip library prices a leg's tolls from its own), and every
    // segment.
    auto sameScaled = [](const std::vector<JurisdictionDistance>& miles, const std::vector<JurisdictionDistance>& km) {
        ASSERT_EQ(km.size(), miles.size());
        for (size_t j = 0; j < miles.size(); ++j) {
            EXPECT_NEAR(km[j].total, miles[j].total * kKmPerMile, 1e-6) << miles[j].code;
            EXPECT_NEAR(km[j].toll, miles[j].toll * kKmPerMile, 1e-6) << miles[j].code;
            EXPECT_NEAR(km[j].free, miles[j].free * kKmPerMile, 1e-6) << miles[j].code;
        }
    };
    sameScaled(a.jurisdictions, b.jurisdictions);
    ASSERT_EQ(b.legs.size(), a.legs.size());
    for (size_t l = 0; l < a.legs.size(); ++l) {
        EXPECT_NEAR(b.legs[l].distance, a.legs[l].distance * kKmPerMile, 1e-6) << l;
        sameScaled(a.legs[l].jurisdictions, b.legs[l].jurisdictions);
    }
    ASSERT_EQ(b.segments.size(), a.segments.size());
    for (size_t s = 0; s < a.segments.size(); ++s)
        EXPECT_NEAR(b.segments[s].distance, a.segments[s].distance * kKmPerMile, 1e-6) << s;
}

TEST_F(RouteEngineTest, LegsFollowTheStops) {
    RouteOptions o;
    o.bordersOpen = false;
    const RouteResult r =
        engine_->Run({Stop(40.5, -99.9, "West"), Stop(40.5, -98.5, "East"), Stop(40.5, -98.1, "Far")}, o);
    ASSERT_TRUE(r.ok);
    ASSERT_EQ(r.legs.size(), 2u);
    EXPECT_EQ(r.legs[0].from, "West");
    EXPECT_EQ(r.legs[0].to, "East");
    EXPECT_EQ(Codes(r.legs[0].jurisdictions), "AA BB ");
    EXPECT_EQ(Codes(r.legs[1].jurisdictions), "BB ");
    EXPECT_NEAR(r.legs[0].distance + r.legs[1].distance, r.distance, 1e-9);
    EXPECT_EQ(r.segments.back().leg, 1);
    ASSERT_EQ(r.legShapeStart.size(), 2u);
}

TEST_F(RouteEngineTest, RoutesThatCannotBeMadeSayWhy) {
    const RouteResult one = engine_->Run({Stop(40.5, -99.9, "West")}, {});
    EXPECT_FALSE(one.ok);
    EXPECT_EQ(one.error, "A route needs at least two stops");

    const RouteResult far = engine_->Run({Stop(40.5, -99.9, "West"), Stop(40.5, -98.1, "Far"), Stop(10, 10, "Nowhere")}, {});
    EXPECT_FALSE(far.ok);
    EXPECT_EQ(far.failedLeg, 1);
    EXPECT_EQ(far.error, "No route found from Far to Nowhere");
    EXPECT_TRUE(far.legs.empty());
    EXPECT_EQ(far.distance, 0.0);
}

TEST_F(RouteEngineTest, ClosedBordersStillReachAStopAcrossTheBorder) {
    // A stop in CC opens its country: the route may then cross.
    RouteOptions o;
    o.bordersOpen = false;
    const RouteResult r = engine_->Run({Stop(40.5, -99.9, "West"), Stop(41.2, -99.5, "North")}, o);
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(Codes(r.jurisdictions), "AA CC ");
}

TEST_F(RouteEngineTest, AStopBesideAStretchJoinsItThereNotAtTheNextTown) {
    // Beside the toll stretch Middle-East, 0.3 degrees east of Middle: the way joins I-1 a mile and a half away and
    // drives on, instead of going back to Middle or across country to East (I-1 is slow: the shortest route).
    RouteOptions o;
    o.type = RouteType::Shortest;
    const LatLon beside{40.52, -99.2};
    const RouteResult r = engine_->Run({Stop(beside.lat, beside.lon, "Beside"), Stop(40.5, -98.1, "Far")}, o);
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(Roads(r), "local I-1 I-1 I-1 ");
    const double link = GreatCircleMiles(beside, {40.5, -99.2}) * 1.2;
    EXPECT_NEAR(r.distance, link + GreatCircleMiles({40.5, -99.2}, {40.5, -98.1}), 0.05);
    ASSERT_EQ(Codes(r.jurisdictions), "AA BB ");
    // Toll miles only on the toll stretch: from the joining point to the line, and the line to East.
    EXPECT_NEAR(r.jurisdictions[0].toll, GreatCircleMiles({40.5, -99.2}, {40.5, -99.0}), 0.1);
    EXPECT_NEAR(r.jurisdictions[0].free, link, 0.01);
    EXPECT_NEAR(r.jurisdictions[1].toll, GreatCircleMiles({40.5, -99.0}, {40.5, -98.5}), 0.1);
    EXPECT_EQ(r.segments[0].interchange, "I-1");

    // Two stops beside one stretch: the way runs along it between them.
    const RouteResult along = engine_->Run({Stop(40.51, -99.4, "A"), Stop(40.51, -99.1, "B")}, o);
    ASSERT_TRUE(along.ok) << along.error;
    EXPECT_EQ(Roads(along), "local I-1 local ");
    EXPECT_NEAR(along.jurisdictions[0].toll, GreatCircleMiles({40.5, -99.4}, {40.5, -99.1}), 0.05);
}

// The way between a stop and the network keeps to land and to the stop's country: two stops facing each other
// across the border, or across the lake, drive round by the bridge or the road round the lake, not straight over.
// US-7 runs far south of the lake, in reach of a stop on it.
TEST(RouteEngineJoins, AStopJoinsTheNetworkOnLandAndInItsCountry) {
    JurisdictionMap map;
    test::BuildTestMap(map);
    RoadNetwork net(map);
    std::string error;
    ASSERT_TRUE(net.AddRoads("road US-1\nfactor 1.0\nWest, AA @40.9N,99.9W\nEast, BB @40.9N,98.1W\n"
                             "road CA-1\nfactor 1.0\nOuest, CC @41.1N,99.9W\nEst, CC @41.1N,98.1W\n"
                             "road Bridge\nfactor 1.0\nWest, AA\nOuest, CC\n"
                             "road US-5\nfactor 1.0\nLakeview, BB @40.65N,98.95W\nShore, BB @40.35N,98.95W\n"
                             "road US-7\nfactor 1.0\nSouthwest, AA @39.85N,99.5W\nSoutheast, BB @39.85N,98.1W\n",
                             "test", nullptr, error))
        << error;
    net.Build();
    const RouteEngine engine(net);
    auto overLake = [](LatLon a, LatLon b) {
        for (int i = 0; i <= 100; ++i) {
            const LatLon p{a.lat + (b.lat - a.lat) * i / 100, a.lon + (b.lon - a.lon) * i / 100};
            if (p.lat > 40.4 && p.lat < 40.6 && p.lon > -98.8 && p.lon < -98.6) return true;
        }
        return false;
    };
    for (const RouteType type : {RouteType::Practical, RouteType::Shortest}) {
        RouteOptions o;
        o.type = type;
        const RouteResult border = engine.Run({{{41.05, -98.5}, -1, "Nord"}, {{40.95, -98.5}, -1, "South"}}, o);
        ASSERT_TRUE(border.ok) << border.error;
        std::string roads;
        for (const auto& seg : border.segments) roads += seg.road + " ";
        EXPECT_NE(roads.find("Bridge"), std::string::npos) << roads;
        EXPECT_GT(border.distance, 2 * GreatCircleMiles({41.1, -98.5}, {41.1, -99.9}));

        const RouteResult lake = engine.Run({{{40.65, -98.7}, -1, "North"}, {{40.35, -98.7}, -1, "South"}}, o);
        ASSERT_TRUE(lake.ok) << lake.error;
        for (size_t i = 1; i < lake.shape.size(); ++i) EXPECT_FALSE(overLake(lake.shape[i - 1], lake.shape[i])) << i;
        std::string lakeRoads;
        for (const auto& seg : lake.segments) lakeRoads += seg.road + " ";
        EXPECT_NE(lakeRoads.find("US-5"), std::string::npos) << lakeRoads;

        // A stop on an island too small for the map stands in the lake: the water round it is its own, and it
        // joins the road across the channel, not one far off with less water on the way.
        const RouteResult island = engine.Run({{{40.45, -98.7}, -1, "Island"}, {{40.35, -98.95}, -1, "Shore"}}, o);
        ASSERT_TRUE(island.ok) << island.error;
        std::string islandRoads;
        for (const auto& seg : island.segments) islandRoads += seg.road + " ";
        EXPECT_EQ(islandRoads.find("US-7"), std::string::npos) << islandRoads;
        EXPECT_LT(island.distance, 30);
    }
}

// A long freeway between two far towns passes a stop closer than the towns of a side road round it: the stop joins
// the freeway where it passes, though neither of its ends is among the nodes nearest the stop.
TEST(RouteEngineJoins, AStopJoinsALongStretchPassingNearerThanTheTowns) {
    JurisdictionMap map;
    test::BuildTestMap(map);
    RoadNetwork net(map);
    std::string roads = "road I-9\nclass interstate\nfactor 1.0\nStart, AA @40.5N,99.95W\nEnd, BB @40.5N,98.05W\n"
                        "road US-9\nfactor 1.0\n";
    for (int i = 0; i < 14; ++i)  // a side road of small towns about 25 miles north of the stop
        roads += "Town" + std::to_string(i) + ", AA @40.9N," + std::to_string(99.6 - 0.05 * i) + "W\n";
    std::string error;
    ASSERT_TRUE(net.AddRoads(roads, "test", nullptr, error)) << error;
    net.Build();
    const LatLon stop{40.55, -99.2};
    ASSERT_EQ(net.NearNodes(stop, 12, 60).size(), 12u);
    for (const int u : net.NearNodes(stop, 12, 60)) EXPECT_EQ(net.NodeName(u).rfind("Town", 0), 0u);

    const RouteEngine engine(net);
    const RouteResult r = engine.Run({{stop, -1, "Stop"}, {{40.5, -98.05}, -1, "End"}}, {});
    ASSERT_TRUE(r.ok) << r.error;
    ASSERT_GE(r.segments.size(), 2u);
    EXPECT_EQ(r.segments[0].road, "local");
    EXPECT_EQ(r.segments[1].road, "I-9");
    EXPECT_NEAR(r.distance, GreatCircleMiles(stop, {40.5, -99.2}) * 1.2 + GreatCircleMiles({40.5, -99.2}, {40.5, -98.05}),
                0.1);
}

TEST_F(RouteEngineTest, APartOfAStretchKeepsItsLinkAndItsPreference) {
    const RoadNetwork& net = *world_->network;
    const int middle = net.NearNodes({40.5, -99.5}, 1, 1)[0];
    std::uint32_t link = 0;
    const auto edges = net.EdgesFrom(middle);
    for (size_t i = 0; i < edges.size(); ++i)
        if (net.NodeName(static_cast<int>(edges[i].to)) == "East, BB") link = LinkId(middle, i);
    RouteOptions o;
    o.type = RouteType::Shortest;
    const std::vector<RouteStop> stops{Stop(40.52, -99.2, "Beside"), Stop(40.5, -98.1, "Far")};
    const RouteResult r = engine_->Run(stops, o);
    ASSERT_TRUE(r.ok) << r.error;
    ASSERT_GE(r.shapeLink.size(), 3u);
    EXPECT_EQ(r.shapeLink[1], -1);  // the way from the stop to the road
    EXPECT_EQ(r.shapeLink[2], static_cast<std::int64_t>(link));

    // Avoiding that link leaves it: the way goes round it, longer.
    struct Avoid : ILinkPreferences {
        std::uint32_t link;
        double Factor(std::uint32_t l) const override { return l == link ? 100.0 : 1.0; }
    } avoid;
    avoid.link = link;
    o.links = &avoid;
    const RouteResult round = engine_->Run(stops, o);
    ASSERT_TRUE(round.ok) << round.error;
    EXPECT_GT(round.distance, r.distance + 1) << Roads(round);
    for (const auto id : round.shapeLink) EXPECT_NE(id, static_cast<std::int64_t>(link));
}

// A toll freeway and a free highway between the same two towns, the highway nine minutes slower: the route types
// that do not mind tolls take the freeway, the toll-discouraged type (tolls x1.5) and avoiding tolls the highway.
TEST(RouteEngineWeights, EachRouteTypeWeighsTheTollRoadItsOwnWay) {
    JurisdictionMap map;
    test::BuildTestMap(map);
    RoadNetwork net(map);
    std::string error;
    ASSERT_TRUE(net.AddRoads(R"(
road I-5
class interstate
speed 65
factor 1.0
West, AA @40.2N,99.9W
toll
East, AA @40.2N,99.1W
road US-6
speed 55
factor 1.0
West, AA
Bend, AA @40.3N,99.5W
East, AA
)", "t.txt", nullptr, error)) << error;
    net.Build();
    const RouteEngine engine(net);
    const struct {
        RouteType type;
        bool avoidTolls;
        const char* road;
    } cases[] = {{RouteType::Practical, false, "I-5"},       {RouteType::Shortest, false, "I-5"},
                 {RouteType::NationalNetwork, false, "I-5"}, {RouteType::TollDiscouraged, false, "US-6"},
                 {RouteType::Practical, true, "US-6"}};
    for (const auto& c : cases) {
        RouteOptions o;
        o.type = c.type;
        o.avoidTolls = c.avoidTolls;
        const RouteResult r = engine.Run({{{40.2, -99.9}, -1, "West"}, {{40.2, -99.1}, -1, "East"}}, o);
        ASSERT_TRUE(r.ok) << r.error;
        std::string roads;
        for (const auto& seg : r.segments) roads += seg.road + " ";
        SCOPED_TRACE(static_cast<int>(c.type));
        EXPECT_NE(roads.find(c.road), std::string::npos) << roads;
        ASSERT_EQ(r.jurisdictions.size(), 1u);
        EXPECT_EQ(r.jurisdictions[0].toll > 0, std::string(c.road) == "I-5") << roads;
    }
}

// A world with a fast road through Mexico between two places of the United States.
// Sarnia to Windsor: a quicker road through the other country saves less than the customs waits, so the trip keeps
// to its own; a trip that must cross still goes, and its minutes are the driving time.
TEST(RouteEngineBorders, ACrossingWaitsAtCustoms) {
    JurisdictionMap map;
    test::BuildTestMap(map);
    RoadNetwork net(map);
    std::string error;
    ASSERT_TRUE(net.AddRoads(R"(
road A-9
class interstate
speed 60
factor 1.0
West, AA @40.5N,99.9W
Far, BB @40.5N,98.1W
road CA-9
class interstate
speed 90
factor 1.0
West, AA
North, CC @41.1N,99.0W
Far, BB
)", "t.txt", nullptr, error)) << error;
    net.Build();
    const RouteEngine engine(net);
    const RouteStop west{{40.5, -99.9}, -1, "West"}, far{{40.5, -98.1}, -1, "Far"}, north{{41.1, -99.0}, -1, "North"};
    const RouteResult home = engine.Run({west, far}, {});
    ASSERT_TRUE(home.ok) << home.error;
    EXPECT_EQ(home.segments.front().road, "A-9");
    EXPECT_EQ(home.jurisdictions.size(), 2u);  // AA and BB: CC's 84 minutes plus two waits lose to A-9's 95
    const RouteResult abroad = engine.Run({west, north}, {});
    ASSERT_TRUE(abroad.ok) << abroad.error;
    EXPECT_EQ(abroad.jurisdictions.back().code, "CC");
    EXPECT_NEAR(abroad.minutes, abroad.distance / 90 * 60, 0.01);
}

TEST(RouteEngineBorders, MexicoOnlyWithAStopThere) {
    JurisdictionMap map;
    auto square = [](double lat0, double lon0, double lat1, double lon1) {
        return std::vector<PolygonIndex::Ring>{{{lat0, lon0}, {lat0, lon1}, {lat1, lon1}, {lat1, lon0}}};
    };
    map.Add({"AA", "US", "State A"}, square(39, -100, 41, -98));
    map.Add({"MM", "MX", "Estado M"}, square(37, -100, 39, -98));
    map.Build();
    RoadNetwork net(map);
    std::string error;
    ASSERT_TRUE(net.AddRoads(R"(
road US-1
West, AA @40.0N,99.9W
East, AA @40.0N,98.1W
road MX-1
class interstate
speed 85
West, AA
Sur, MM @38.5N,99.0W
East, AA
)", "t.txt", nullptr, error)) << error;
    net.Build();
    const RouteEngine engine(net);
    const RouteStop west{{40.0, -99.9}, -1, "West"}, east{{40.0, -98.1}, -1, "East"}, sur{{38.5, -99.0}, -1, "Sur"};
    for (const bool open : {true, false}) {
        RouteOptions o;
        o.bordersOpen = open;
        const RouteResult r = engine.Run({west, east}, o);
        ASSERT_TRUE(r.ok) << r.error;
        ASSERT_EQ(r.jurisdictions.size(), 1u) << open;
        EXPECT_EQ(r.jurisdictions[0].code, "AA");
        // With a stop in Mexico its roads are open again.
        const RouteResult via = engine.Run({west, sur, east}, o);
        ASSERT_TRUE(via.ok) << via.error;
        EXPECT_EQ(via.segments[0].road, "MX-1");
    }
}

// Two states of one country whose only road between them runs through another (Alaska's to the other states,
// through Yukon and British Columbia): closed borders still route the trip, across, with every jurisdiction's miles;
// where a way within the country exists, they keep to it. Distances to many places agree.
TEST(RouteEngineBorders, ClosedBordersCrossWhereTheOnlyWayLiesAbroad) {
    JurisdictionMap map;
    test::BuildTestMap(map);
    RoadNetwork net(map);
    std::string error;
    ASSERT_TRUE(net.AddRoads(R"(
road H-1
class interstate
speed 60
factor 1.0
West, AA @40.5N,99.9W
North, CC @41.5N,99.5W
Northeast, CC @41.5N,98.5W
Far, BB @40.5N,98.1W

road H-2
speed 50
factor 1.0
Far, BB
East, BB @40.0N,98.5W
)", "t.txt", nullptr, error)) << error;
    net.Build();
    const RouteEngine engine(net);
    const RouteStop west{{40.5, -99.9}, -1, "West"}, far{{40.5, -98.1}, -1, "Far"}, east{{40.0, -98.5}, -1, "East"};
    RouteOptions closed;
    closed.bordersOpen = false;
    const RouteResult open = engine.Run({west, far}, {});
    const RouteResult r = engine.Run({west, far}, closed);
    ASSERT_TRUE(open.ok) << open.error;
    ASSERT_TRUE(r.ok) << r.error;
    ASSERT_EQ(r.jurisdictions.size(), 3u);
    EXPECT_EQ(r.jurisdictions[0].code, "AA");
    EXPECT_EQ(r.jurisdictions[1].code, "CC");
    EXPECT_EQ(r.jurisdictions[2].code, "BB");
    EXPECT_GT(r.jurisdictions[1].total, 60);
    EXPECT_NEAR(r.distance, open.distance, 1e-9);

    // Far to East has a way of its own country: closed borders keep to it, also on a trip that crosses elsewhere.
    const RouteResult home = engine.Run({far, east}, closed);
    ASSERT_TRUE(home.ok) << home.error;
    ASSERT_EQ(home.jurisdictions.size(), 1u);
    EXPECT_EQ(home.jurisdictions[0].code, "BB");

    const auto many = engine.DistancesFrom(west, {far, east}, closed);
    ASSERT_EQ(many.size(), 2u);
    EXPECT_TRUE(many[0].ok);
    EXPECT_NEAR(many[0].distance, r.distance, 1e-6);
    const RouteResult toEast = engine.Run({west, east}, closed);
    ASSERT_TRUE(toEast.ok) << toEast.error;
    EXPECT_TRUE(many[1].ok);
    EXPECT_NEAR(many[1].distance, toEast.distance, 1e-6);

    // A place with no road at all still has no route, with or without borders.
    const RouteResult nowhere = engine.Run({west, {{10, 10}, -1, "Nowhere"}}, closed);
    EXPECT_FALSE(nowhere.ok);
    EXPECT_EQ(nowhere.error, "No route found from West to Nowhere");
}

// The hierarchy gives the usual route exactly what A* gives (the same miles, minutes, jurisdictions, toll miles and
// segments), and leaves every other kind of route to A*: a network of roads on a grid over AA, BB and CC, with a
// toll road, stops between its nodes and routes across the lake and the border.
TEST(RouteEngineHierarchy, SameRoutesAndReportsAsTheSearchWithout) {
    JurisdictionMap map;
    test::BuildTestMap(map);
    RoadNetwork n(map);
    const std::uint32_t freeway = n.AddRoad({"I-9", RoadClass::Interstate, {}});
    const std::uint32_t highway = n.AddRoad({"US-7", RoadClass::Highway, {}});
    const int side = 12;
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            const LatLon p{39.2 + y * 0.22, -99.95 + x * 0.17};
            n.AddNode(p, "N" + std::to_string(y * side + x), map.Locate(p) >= 0 ? map.Locate(p) : map.Find("BB"));
        }
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            const int v = y * side + x;
            const double bend = 1.0 + 0.03 * ((x * 7 + y * 3) % 5);
            if (x + 1 < side) {
                const double miles = GreatCircleMiles(n.NodePos(v), n.NodePos(v + 1)) * bend;
                n.AddStretch(v, v + 1, y % 4 == 1 ? freeway : highway, miles, y == 5 && x > 3 && x < 8);
            }
            if (y + 1 < side)
                n.AddStretch(v, v + side, x % 5 == 2 ? freeway : highway,
                             GreatCircleMiles(n.NodePos(v), n.NodePos(v + side)) * bend, false);
        }
    n.Build();
    const RouteEngine plain(n);
    RouteEngine fast(n);
    fast.PrepareHierarchy();
    ASSERT_TRUE(fast.HasHierarchy());
    EXPECT_FALSE(plain.HasHierarchy());

    RouteOptions shortest, noTolls, closed;
    shortest.type = RouteType::Shortest;
    noTolls.avoidTolls = true;
    closed.bordersOpen = false;
    const std::vector<LatLon> places{{39.25, -99.93}, {41.6, -98.2}, {40.51, -98.05}, {39.9, -99.5},
                                     {41.9, -99.9}, {40.45, -99.02}, {39.3, -98.2}};
    for (size_t i = 0; i < places.size(); ++i)
        for (size_t j = 0; j < places.size(); ++j) {
            if (i == j) continue;
            const std::vector<RouteStop> stops{{places[i], -1, "A"}, {places[j], -1, "B"}};
            for (const RouteOptions& o : {RouteOptions{}, shortest, noTolls, closed}) {
                const RouteResult a = plain.Run(stops, o), b = fast.Run(stops, o);
                ASSERT_EQ(a.ok, b.ok);
                EXPECT_NEAR(a.distance, b.distance, 1e-6) << i << " " << j;
                EXPECT_NEAR(a.minutes, b.minutes, 1e-6) << i << " " << j;
                ASSERT_EQ(a.jurisdictions.size(), b.jurisdictions.size());
                for (size_t k = 0; k < a.jurisdictions.size(); ++k) {
                    EXPECT_EQ(a.jurisdictions[k].code, b.jurisdictions[k].code);
                    EXPECT_NEAR(a.jurisdictions[k].toll, b.jurisdictions[k].toll, 1e-6);
                }
                ASSERT_EQ(a.segments.size(), b.segments.size()) << i << " " << j;
                for (size_t k = 0; k < a.segments.size(); ++k) {
                    EXPECT_EQ(a.segments[k].road, b.segments[k].road);
                    EXPECT_EQ(a.segments[k].interchange, b.segments[k].interchange);
                }
                EXPECT_EQ(a.shapeLink, b.shapeLink);
            }
        }
}

}  // namespace
}  // namespace routing
