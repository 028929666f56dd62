// Tests of how a stop joins a network that holds every highway: at the nearest points of its nearest stretches and
// on by the roads, the freeway beside a town whose own roads do not lead to it, the nearest road for a stop on
// none, the main network rather than a stray piece of road beside the stop, and a town between two other stops
// left from the road it was reached by, or met where the route between its neighbours passes it.
#include <gtest/gtest.h>

#include <tuple>

#include "platform/routing/RouteEngine.h"
#include "platform/routing/RoutingData.h"
#include "platform/routing/RoutingTestWorld.h"

namespace routing {
namespace {

struct Net {
    JurisdictionMap map;
    std::unique_ptr<RoadNetwork> n;
    Net() {
        test::BuildTestMap(map);
        n = std::make_unique<RoadNetwork>(map);
    }
    // A road through the points, each stretch as long as its straight line; roads meet where they share a point.
    void Road(const char* name, RoadClass cls, const std::vector<LatLon>& points) {
        const std::uint32_t road = n->AddRoad({name, cls, {}});
        int last = -1;
        for (const LatLon& p : points) {
            int node = -1;
            for (int i = 0; i < n->NodeCount(); ++i)
                if (n->NodePos(i).lat == p.lat && n->NodePos(i).lon == p.lon) node = i;
            if (node < 0) node = n->AddNode(p, name, map.Locate(p));
            if (last >= 0) n->AddStretch(last, node, road, GreatCircleMiles(n->NodePos(last), p), false);
            last = node;
        }
    }
};

double Miles(const RouteResult& r, const std::string& road) {
    double miles = 0;
    for (const RouteSegment& s : r.segments)
        if (s.road == road) miles += s.distance;
    return miles;
}

// A road round three sides of a square, open to the west; a stop beside its southern side and a place beside its
// northern side, too far apart for a way between them alone. The stop joins the road where it passes and drives
// round by it; the main-roads rule also lets it reach the nearest towns straight across the open side.
TEST(RouteEngineJoinsEveryHighway, AStopJoinsTheNearestStretchAndGoesOnByTheRoad) {
    const LatLon a{40.0, -99.9}, b{40.0, -99.1}, c{40.6, -99.1}, d{40.6, -99.9};
    const LatLon stop{40.04, -99.5}, place{40.63, -99.85};
    for (const bool everyHighway : {true, false}) {
        Net net;
        net.Road("AA-5", RoadClass::Highway, {a, b, c, d});
        net.n->SetHoldsEveryHighway(everyHighway);
        net.n->Build();
        const RouteEngine engine(*net.n);
        const RouteResult r = engine.Run({{stop, -1, "Stop"}, {place, -1, "Place"}}, {});
        ASSERT_TRUE(r.ok) << r.error;
        if (!everyHighway) {
            EXPECT_GT(Miles(r, "local"), 30);  // a straight way to a node far off
            continue;
        }
        const LatLon onSouth{40.0, -99.5}, onNorth{40.6, -99.85};
        const double joins = (GreatCircleMiles(stop, onSouth) + GreatCircleMiles(place, onNorth)) * 1.2;
        EXPECT_NEAR(Miles(r, "local"), joins, 0.01);
        EXPECT_NEAR(r.distance,
                    joins + GreatCircleMiles(onSouth, b) + GreatCircleMiles(b, c) + GreatCircleMiles(c, onNorth), 0.05);
        ASSERT_GE(r.segments.size(), 3u);
        EXPECT_EQ(r.segments.front().road, "local");
        EXPECT_EQ(r.segments[1].road, "AA-5");
    }
}

// A stop a fifth of a mile north of AA-1 (east and west); AA-9 begins south of the stop and runs south to the place,
// meeting AA-1 only by AA-3 far round to the west. A road within twice the nearest road's distance and two miles more
// is joined as well (a road and its neighbour across a field), and the route takes it; one beyond is not (a road far
// beyond the nearest), and the route goes round.
TEST(RouteEngineJoinsEveryHighway, AStopJoinsTheRoadsAboutAsNearAsTheNearest) {
    const LatLon stop{40.503, -99.5}, place{39.9, -99.49};
    struct Case {
        double southMiles;  // from the stop to AA-9's northern end
        bool joinsAa9;
    };
    for (const Case c : {Case{1.6, true}, Case{2.3, true}, Case{2.6, false}, Case{3.5, false}}) {
        Net net;
        const LatLon aa9North{stop.lat - c.southMiles / 69.05, -99.5};
        net.Road("AA-1", RoadClass::Highway, {{40.5, -99.1}, {40.5, -99.9}});
        net.Road("AA-3", RoadClass::Highway, {{40.5, -99.9}, {39.8, -99.9}, {39.8, -99.5}});
        net.Road("AA-9", RoadClass::Highway, {aa9North, {39.8, -99.5}});
        net.n->SetHoldsEveryHighway(true);
        net.n->Build();
        const RouteEngine engine(*net.n);
        const double nearest = GreatCircleMiles(stop, {40.5, -99.5});
        ASSERT_LT(nearest, 0.25);
        const RouteResult r = engine.Run({{stop, -1, "Stop"}, {place, -1, "Place"}}, {});
        ASSERT_TRUE(r.ok) << r.error;
        const double byAa9 = (GreatCircleMiles(stop, aa9North) + GreatCircleMiles(place, {39.9, -99.5})) * 1.2 +
                             GreatCircleMiles(aa9North, {39.9, -99.5});
        if (c.joinsAa9) {
            EXPECT_NEAR(r.distance, byAa9, 0.05) << c.southMiles;
            EXPECT_EQ(Miles(r, "AA-1"), 0) << c.southMiles;
        } else {
            EXPECT_GT(r.distance, byAa9 + 40) << c.southMiles;
            EXPECT_GT(Miles(r, "AA-3"), 60) << c.southMiles;
        }
    }
}

// A stop more than a day's walk from any road joins the nearest road at its nearest point, not at a node.
TEST(RouteEngineJoinsEveryHighway, AStopOnNoRoadJoinsTheNearestRoad) {
    Net net;
    net.Road("US-8", RoadClass::Highway, {{40.9, -99.9}, {40.9, -98.1}});
    net.n->SetHoldsEveryHighway(true);
    net.n->Build();
    const RouteEngine engine(*net.n);
    const LatLon stop{39.3, -99.5}, place{40.92, -98.2};
    const RouteResult r = engine.Run({{stop, -1, "Far"}, {place, -1, "Place"}}, {});
    ASSERT_TRUE(r.ok) << r.error;
    ASSERT_GE(r.segments.size(), 2u);
    EXPECT_EQ(r.segments[0].road, "local");
    EXPECT_NEAR(r.segments[0].distance, GreatCircleMiles(stop, {40.9, -99.5}) * 1.2, 0.5);
    EXPECT_EQ(r.segments[1].road, "US-8");
    EXPECT_NEAR(Miles(r, "US-8"), GreatCircleMiles({40.9, -99.5}, {40.9, -98.2}), 0.5);
}

// The stop's town streets (local roads) lead to the freeway only far to the west; the freeway passes two miles south
// of the stop and joins it too, so the way east takes the freeway from there.
TEST(RouteEngineJoinsEveryHighway, AStopInATownAlsoJoinsTheFreewayBesideIt) {
    Net net;
    net.Road("I-5", RoadClass::Interstate, {{40.0, -99.9}, {40.0, -99.5}, {40.0, -99.1}});
    net.Road("Main St", RoadClass::Local,
             {{40.025, -99.51}, {40.025, -99.49}, {40.035, -99.49}, {40.035, -99.51}, {40.025, -99.51}});
    net.Road("Old Road", RoadClass::Local, {{40.035, -99.51}, {40.035, -99.9}, {40.0, -99.9}});
    net.n->SetHoldsEveryHighway(true);
    net.n->Build();
    const RouteEngine engine(*net.n);
    const LatLon stop{40.03, -99.5};
    const RouteResult r = engine.Run({{stop, -1, "Town"}, {{40.0, -99.12}, -1, "East"}}, {});
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_LT(r.distance, 25);
    EXPECT_GT(Miles(r, "I-5"), 18);
    EXPECT_EQ(Miles(r, "Old Road"), 0);
}

// Beside the stop lie the stretches of a road the data leaves joined to nothing else; the stop joins the main
// network a few miles off instead, so the route can be made.
TEST(RouteEngineJoinsEveryHighway, AStopBesideAStrayPieceOfRoadJoinsTheMainNetwork) {
    Net net;
    std::vector<LatLon> main;  // the main network: more nodes than the stray piece
    for (int i = 0; i <= 16; ++i) main.push_back({40.5, -99.9 + 0.05 * i});
    net.Road("US-3", RoadClass::Highway, main);
    std::vector<LatLon> stray;
    for (int i = 0; i <= 6; ++i) stray.push_back({40.62, -99.56 + 0.02 * i});
    net.Road("AA-77", RoadClass::Highway, stray);
    net.n->SetHoldsEveryHighway(true);
    net.n->Build();
    const RouteEngine engine(*net.n);
    const LatLon stop{40.6, -99.5};
    const RouteResult r = engine.Run({{stop, -1, "Stop"}, {{40.49, -99.15}, -1, "East"}}, {});
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(Miles(r, "AA-77"), 0);
    EXPECT_GT(Miles(r, "US-3"), 5);
    EXPECT_LT(r.distance, 28);
}

// A city: the road nearest its centre (AA-16, a third of a mile north) meets the road from the south (AA-2, which
// ends four miles south of the centre and turns east) only far to the east. A stop whose streets reach as far as
// AA-2 comes in by it; one whose streets do not, or a position, joins the nearest road and drives round.
TEST(RouteEngineJoinsEveryHighway, AStopJoinsEachRoadThroughItsTown) {
    Net net;
    const LatLon centre{40.5, -99.5}, south{39.8, -99.5}, end{40.44, -99.5};
    net.Road("AA-16", RoadClass::Highway, {{40.505, -99.8}, {40.505, -99.2}});
    net.Road("AA-2", RoadClass::Highway, {south, end, {40.44, -99.2}, {40.505, -99.2}});
    net.n->SetHoldsEveryHighway(true);
    net.n->Build();
    const RouteEngine engine(*net.n);
    const double round = GreatCircleMiles(south, end) + GreatCircleMiles(end, {40.44, -99.2}) +
                         GreatCircleMiles({40.44, -99.2}, {40.505, -99.2}) +
                         GreatCircleMiles({40.505, -99.2}, {40.505, -99.5}) +
                         GreatCircleMiles(centre, {40.505, -99.5}) * 1.2;
    const double direct = GreatCircleMiles(south, end) + GreatCircleMiles(end, centre) * 1.2;
    struct Case {
        double townMiles;
        double miles;
    };
    for (const Case c : {Case{0, round}, Case{3, round}, Case{5, direct}, Case{6, direct}}) {
        RouteStop city{centre, -1, "City"};
        city.townMiles = c.townMiles;
        for (const bool toCity : {true, false}) {
            const RouteStop from{south, -1, "South"};
            const RouteResult r = toCity ? engine.Run({from, city}, {}) : engine.Run({city, from}, {});
            ASSERT_TRUE(r.ok) << r.error;
            EXPECT_NEAR(r.distance, c.miles, 0.1) << c.townMiles << (toCity ? " to" : " from") << " the city";
            EXPECT_EQ(Miles(r, "AA-16") == 0, c.miles == direct) << c.townMiles;
        }
        // The distances to many places give the same.
        const auto many = engine.DistancesFrom({south, -1, "South"}, {city}, {});
        ASSERT_TRUE(many.at(0).ok);
        EXPECT_NEAR(many[0].distance, c.miles, 0.1) << c.townMiles;
    }
}

// A road over the border, or across a lake, within the town's reach is not joined: the stop keeps to the roads of
// its own country and land, and the route to the far side goes by the crossing.
TEST(RouteEngineJoinsEveryHighway, ATownJoinsNoRoadOverTheBorderOrTheWater) {
    struct Case {
        std::vector<std::pair<const char*, std::vector<LatLon>>> roads;
        LatLon town, far;
        double townMiles;
        const char* road;  // the road it drives away on
    };
    const Case cases[] = {
        // AA-1 along the south of a US town near the line; CC-9 in Canada four miles north of the town; the two
        // meet at a crossing far to the west.
        {{{"AA-1", {{40.97, -99.2}, {40.97, -99.9}, {41.04, -99.9}}}, {"CC-9", {{41.04, -99.9}, {41.04, -99.2}}}},
         {40.98, -99.5}, {41.04, -99.3}, 6, "AA-1"},
        // BB-4 on the lake's far shore, thirteen miles east of a town on its western shore; BB-5 along the town's
        // side and round the lake's northern end.
        {{{"BB-5", {{40.3, -98.83}, {40.7, -98.83}, {40.7, -98.57}}}, {"BB-4", {{40.7, -98.57}, {40.45, -98.57}}}},
         {40.5, -98.82}, {40.46, -98.57}, 14, "BB-5"},
    };
    for (const Case& c : cases) {
        Net net;
        for (const auto& [name, points] : c.roads) net.Road(name, RoadClass::Highway, points);
        net.n->SetHoldsEveryHighway(true);
        net.n->Build();
        const RouteEngine engine(*net.n);
        RouteStop town{c.town, -1, "Town"};
        town.townMiles = c.townMiles;
        const RouteResult r = engine.Run({town, {c.far, -1, "Far"}}, {});
        ASSERT_TRUE(r.ok) << r.error;
        ASSERT_GE(r.segments.size(), 2u);
        EXPECT_EQ(r.segments[0].road, "local") << c.road;
        EXPECT_EQ(r.segments[1].road, c.road);
        EXPECT_LT(Miles(r, "local"), 1) << c.road;
    }
}

// A town in BB a third of a mile east of the line with AA: AA-9, a fast freeway, runs just across the line, and BB-7,
// a highway of the town's own state, farther east; the two meet in the south, where the trip goes. The town joins
// BB-7 when it passes within a freeway's reach (5 miles), so the trip keeps to BB; farther off, the town takes the
// road across the line.
TEST(RouteEngineJoinsEveryHighway, AStopOnAStateLineJoinsItsOwnStatesRoadWithinReach) {
    const LatLon town{40.5, -98.993}, far{39.45, -98.9};
    struct Case {
        double ownLon;  // BB-7's longitude: 3.3 or 6.6 miles east of the town
        const char* road;
    };
    for (const Case c : {Case{-98.93, "BB-7"}, Case{-98.867, "AA-9"}}) {
        Net net;
        net.Road("AA-9", RoadClass::Interstate, {{40.9, -99.001}, {39.5, -99.001}, {39.5, c.ownLon}});
        net.Road("BB-7", RoadClass::Highway, {{40.9, c.ownLon}, {39.5, c.ownLon}, {39.4, c.ownLon}});
        net.n->SetHoldsEveryHighway(true);
        net.n->Build();
        const RouteEngine engine(*net.n);
        RouteStop stop{town, net.map.Find("BB"), "Town"};
        stop.townMiles = 2;
        for (const bool fromTown : {true, false}) {
            const RouteStop other{far, -1, "Far"};
            const RouteResult r = fromTown ? engine.Run({stop, other}, {}) : engine.Run({other, stop}, {});
            ASSERT_TRUE(r.ok) << r.error;
            EXPECT_GT(Miles(r, c.road), 60) << c.road << (fromTown ? " from" : " to") << " the town";
            double inAA = 0;
            for (const auto& j : r.jurisdictions)
                if (j.code == "AA") inAA += j.total;
            EXPECT_EQ(inAA > 0, std::string(c.road) == "AA-9") << c.road << (fromTown ? " from" : " to") << " the town";
        }
    }
}

// A town between two other stops, beside the road the trip runs on (its nearest road): the route meets the town where
// the road passes and goes on from there, with no way in, as the road's miles through its towns count it. A position
// (no town), a town whose road passes beyond its streets' reach, and a town whose road runs in the next state count
// the way in and out again. The same with the hierarchy and with the search without it (a route that avoids tolls).
// A road within the reach that is not the town's nearest counts the way in once (TheTownIsMetWhereTheWholeTripIsQuickest).
TEST(RouteEngineJoinsEveryHighway, ATownBetweenTwoStopsOnItsRoadCountsNoWayIn) {
    Net net;
    const LatLon south{39.5, -99.02}, north{40.5, -99.02};  // AA-9, in AA a mile west of the line with BB
    net.Road("AA-9", RoadClass::Highway, {south, {40.0, -99.02}, north});
    net.n->SetHoldsEveryHighway(true);
    net.n->Build();
    struct Case {
        const char* what;
        LatLon town;
        double townMiles;
        int waysIn;
    };
    const Case cases[] = {
        {"a town beside the road", {40.0, -99.04}, 2, 0},
        {"a position beside the road", {40.0, -99.04}, 0, 2},
        {"a town whose road passes beyond its reach", {40.0, -99.08}, 2, 2},
        {"a town in the next state", {40.0, -98.995}, 2, 2},
    };
    for (const bool hierarchy : {false, true}) {
        RouteEngine engine(*net.n);
        if (hierarchy) engine.PrepareHierarchy();
        for (const Case& c : cases) {
            RouteStop town{c.town, -1, "Town"};
            town.townMiles = c.townMiles;
            const double way = GreatCircleMiles(c.town, {40.0, -99.02}) * 1.2;
            for (const bool avoidTolls : {false, true}) {
                RouteOptions o;
                o.avoidTolls = avoidTolls;
                const RouteResult r = engine.Run({{south, -1, "South"}, town, {north, -1, "North"}}, o);
                ASSERT_TRUE(r.ok) << r.error;
                EXPECT_NEAR(r.distance, GreatCircleMiles(south, north) + c.waysIn * way, 0.05) << c.what;
                EXPECT_NEAR(Miles(r, "local"), c.waysIn * way, 0.05) << c.what;
                ASSERT_EQ(r.legs.size(), 2u);
                EXPECT_NEAR(r.legs[0].distance, GreatCircleMiles(south, {40.0, -99.02}) + (c.waysIn > 0 ? way : 0), 0.05)
                    << c.what;
                EXPECT_EQ(r.legs[0].to, "Town");
                ASSERT_FALSE(r.segments.empty());
                EXPECT_EQ(r.segments.back().road, "AA-9") << c.what;
            }
        }
    }
}

// A town between two stops whose nearest road is a local one (a business loop through its centre, a quarter mile
// off): the highway passing a mile off is its nearest numbered road, so the trip along the highway meets the town
// with no way in, and the loop is not taken.
TEST(RouteEngineJoinsEveryHighway, ATownOnTheWayLiesOnItsNearestNumberedRoad) {
    Net net;
    const LatLon south{39.5, -99.02}, north{40.5, -99.02};
    net.Road("AA-9", RoadClass::Highway, {south, {39.9, -99.02}, {40.1, -99.02}, north});
    net.Road("AA-9 Bus", RoadClass::Local, {{39.9, -99.02}, {39.95, -99.035}, {40.05, -99.035}, {40.1, -99.02}});
    net.n->SetHoldsEveryHighway(true);
    net.n->Build();
    RouteStop town{{40.0, -99.04}, -1, "Town"};
    town.townMiles = 2;
    for (const bool hierarchy : {false, true}) {
        RouteEngine engine(*net.n);
        if (hierarchy) engine.PrepareHierarchy();
        const RouteResult r = engine.Run({{south, -1, "South"}, town, {north, -1, "North"}}, {});
        ASSERT_TRUE(r.ok) << r.error;
        EXPECT_NEAR(r.distance, GreatCircleMiles(south, north), 0.05) << hierarchy;
        EXPECT_NEAR(Miles(r, "AA-9"), GreatCircleMiles(south, north), 0.05) << hierarchy;
        EXPECT_LT(Miles(r, "local") + Miles(r, "AA-9 Bus"), 0.01) << hierarchy;
    }
}

// A town between two stops with two roads within its reach: AA-9 from the south passes a mile west of it, AA-20
// towards the next stop a mile and a half south. The trip goes by the crossing onto AA-20 and into the town from
// it, though the town lies nearer AA-9 for the way from the first stop alone: the point is chosen for the whole trip.
// (The freeway I-5 is the way between the two other stops alone, so the town does not lie on that way.)
TEST(RouteEngineJoinsEveryHighway, TheTownIsMetWhereTheWholeTripIsQuickest) {
    Net net;
    const LatLon south{39.5, -99.5}, crossing{40.0, -99.5}, east{40.0, -99.1};
    net.Road("AA-9", RoadClass::Highway, {south, crossing, {40.5, -99.5}});
    net.Road("AA-20", RoadClass::Highway, {crossing, east});
    net.Road("I-5", RoadClass::Interstate, {south, east});
    net.n->SetHoldsEveryHighway(true);
    net.n->Build();
    const LatLon centre{40.02, -99.48};
    RouteStop town{centre, -1, "Town"};
    town.townMiles = 2;
    const double way = GreatCircleMiles(centre, {40.0, -99.48}) * 1.2;
    for (const bool hierarchy : {false, true}) {
        RouteEngine engine(*net.n);
        if (hierarchy) engine.PrepareHierarchy();
        const RouteResult r = engine.Run({{south, -1, "South"}, town, {east, -1, "East"}}, {});
        ASSERT_TRUE(r.ok) << r.error;
        EXPECT_NEAR(Miles(r, "local"), way, 0.05);
        EXPECT_NEAR(r.distance, GreatCircleMiles(south, crossing) + GreatCircleMiles(crossing, east) + way, 0.1);
        EXPECT_NEAR(Miles(r, "AA-9"), GreatCircleMiles(south, crossing), 0.05);
    }
}

// A town between two stops where the route between those two alone passes within its reach: it lies on that road,
// and the trip meets it there with no way in. AA-20 passes a mile and a half south of the town (AA-9, a mile west,
// is its nearest road). Only a route kept to the stops' own states counts: the freeway I-7 between South and North
// runs through BB save for a stretch four miles east of the town, and the trip keeps to AA-11 through the town
// (slower than I-7 alone, quicker than I-7 and the way in to the town).
TEST(RouteEngineJoinsEveryHighway, ATownOnTheWayBetweenItsNeighboursLiesOnIt) {
    struct Case {
        const char* what;
        std::vector<std::tuple<const char*, RoadClass, std::vector<LatLon>>> roads;
        LatLon from, town, to;
        double townMiles;
        const char* road;  // the road the trip keeps to past the town
        std::vector<LatLon> way;
    };
    const LatLon south{39.5, -99.5}, crossing{40.0, -99.5}, east{40.0, -99.1};
    const LatLon s{39.5, -99.1}, n{40.5, -99.1}, y{40.0, -99.1};
    const Case cases[] = {
        {"the road between its neighbours",
         {{"AA-9", RoadClass::Highway, {south, crossing, {40.5, -99.5}}}, {"AA-20", RoadClass::Highway, {crossing, east}}},
         south, {40.02, -99.48}, east, 2, "AA-20", {south, crossing, east}},
        {"a way between its neighbours through another state",
         {{"AA-11", RoadClass::Highway, {s, y, n}},
          {"I-7", RoadClass::Interstate, {s, {39.8, -98.95}, {39.95, -99.04}, {40.05, -99.04}, {40.2, -98.95}, n}}},
         s, {40.0, -99.12}, n, 5, "AA-11", {s, y, n}},
    };
    for (const Case& c : cases) {
        Net net;
        for (const auto& [name, cls, points] : c.roads) net.Road(name, cls, points);
        net.n->SetHoldsEveryHighway(true);
        net.n->Build();
        double miles = 0;
        for (size_t i = 1; i < c.way.size(); ++i) miles += GreatCircleMiles(c.way[i - 1], c.way[i]);
        RouteStop town{c.town, -1, "Town"};
        town.townMiles = c.townMiles;
        for (const bool hierarchy : {false, true}) {
            RouteEngine engine(*net.n);
            if (hierarchy) engine.PrepareHierarchy();
            for (const bool avoidTolls : {false, true}) {
                RouteOptions o;
                o.avoidTolls = avoidTolls;
                const RouteResult r = engine.Run({{c.from, -1, "From"}, town, {c.to, -1, "To"}}, o);
                ASSERT_TRUE(r.ok) << r.error;
                EXPECT_NEAR(r.distance, miles, 0.05) << c.what;
                EXPECT_LT(Miles(r, "local"), 0.01) << c.what;
                ASSERT_EQ(r.jurisdictions.size(), 1u) << c.what;
                EXPECT_EQ(r.jurisdictions[0].code, "AA") << c.what;
                ASSERT_EQ(r.legs.size(), 2u);
                EXPECT_EQ(r.legs[0].to, "Town");
                ASSERT_FALSE(r.segments.empty());
                EXPECT_EQ(r.segments.back().road, c.road) << c.what;
            }
        }
    }
}

// A town beside a bypass: a road passing within its built-up area (1.58 times its streets' reach: 3.16 miles for a
// village's two) lies on the way, and the trip keeps to it with no way in; one passing farther off is another road,
// and the trip drives in to the town and out again.
TEST(RouteEngineJoinsEveryHighway, ATownOnTheWayLiesOnABypassAtTheEdgeOfItsBuiltUpArea) {
    Net net;
    const LatLon south{39.5, -99.5}, north{40.5, -99.5};
    net.Road("AA-20", RoadClass::Highway, {south, {40.0, -99.5}, north});
    net.n->SetHoldsEveryHighway(true);
    net.n->Build();
    const double through = GreatCircleMiles(south, north);
    const double milesPerDegreeEast = GreatCircleMiles({40.0, -99.5}, {40.0, -99.4}) * 10;
    struct Case {
        double milesOff;  // from the bypass to the town's position, east
        bool onTheWay;
    };
    for (const bool hierarchy : {false, true}) {
        RouteEngine engine(*net.n);
        if (hierarchy) engine.PrepareHierarchy();
        for (const Case c : {Case{1.5, true}, Case{2.9, true}, Case{3.5, false}}) {
            RouteStop town{{40.0, -99.5 + c.milesOff / milesPerDegreeEast}, -1, "Town"};
            town.townMiles = 2;
            const RouteResult r = engine.Run({{south, -1, "South"}, town, {north, -1, "North"}}, {});
            ASSERT_TRUE(r.ok) << r.error;
            if (c.onTheWay) {
                EXPECT_NEAR(r.distance, through, 0.05) << c.milesOff;
                EXPECT_LT(Miles(r, "local"), 0.01) << c.milesOff;
            } else {
                EXPECT_GT(Miles(r, "local"), 2 * c.milesOff) << c.milesOff;
                EXPECT_GT(r.distance, through + 2 * c.milesOff) << c.milesOff;
            }
            ASSERT_EQ(r.legs.size(), 2u);
            EXPECT_EQ(r.legs[0].to, "Town");
        }
    }
}

// A trip through a town where one leg has no way (a stop by a road joined to nothing else, far from the rest): the
// route fails at that leg and names its two stops, whichever of them is the town on the way.
TEST(RouteEngineJoinsEveryHighway, ATripThroughATownSaysWhichLegHasNoWay) {
    Net net;
    const LatLon south{39.5, -99.5}, north{40.5, -99.5}, island{40.0, -98.15};
    net.Road("AA-9", RoadClass::Highway, {south, {40.0, -99.5}, north});
    net.Road("BB-77", RoadClass::Highway, {{40.0, -98.2}, {40.0, -98.1}});
    net.n->SetHoldsEveryHighway(true);
    net.n->Build();
    RouteStop town{{40.0, -99.48}, -1, "Town"};
    town.townMiles = 2;
    RouteStop far{island, -1, "Island"};
    far.townMiles = 2;
    struct Case {
        std::vector<RouteStop> stops;
        int failedLeg;
        const char* error;
    };
    const Case cases[] = {
        {{{south, -1, "South"}, town, far}, 1, "No route found from Town to Island"},
        {{{south, -1, "South"}, far, town}, 0, "No route found from South to Island"},
        {{{south, -1, "South"}, town, far, {north, -1, "North"}}, 1, "No route found from Town to Island"},
    };
    for (const bool hierarchy : {false, true}) {
        RouteEngine engine(*net.n);
        if (hierarchy) engine.PrepareHierarchy();
        for (const Case& c : cases) {
            const RouteResult r = engine.Run(c.stops, {});
            EXPECT_FALSE(r.ok) << c.error;
            EXPECT_EQ(r.failedLeg, c.failedLeg) << c.error;
            EXPECT_EQ(r.error, c.error);
            EXPECT_TRUE(r.legs.empty()) << c.error;
        }
    }
}

// How far a town's streets reach grows with its people, between a village's two miles and a city's six.
TEST(RouteEngineJoinsEveryHighway, ATownsReachGrowsWithItsPeople) {
    struct Case {
        int population;
        double miles;
    };
    for (const Case c : {Case{0, 2.0}, Case{-5, 2.0}, Case{20000, 2.0}, Case{100000, 3.57}, Case{250000, 5.64},
                         Case{700000, 6.0}})
        EXPECT_NEAR(TownMiles(c.population), c.miles, 0.01) << c.population;
}

}  // namespace
}  // namespace routing
