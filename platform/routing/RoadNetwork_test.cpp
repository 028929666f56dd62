// Tests of reading road files into the graph: points, directives, border splitting of edges and faults.
#include "platform/routing/RoadNetwork.h"

#include <gtest/gtest.h>

#include "platform/routing/RoutingTestWorld.h"

namespace routing {
namespace {

TEST(RoadNetwork, BuildsNodesEdgesAndShares) {
    auto w = test::MakeTestWorld();
    ASSERT_TRUE(w);
    const RoadNetwork& n = *w->network;
    EXPECT_EQ(n.NodeCount(), 7);  // West, Middle, East, Far, South, North, Northeast
    EXPECT_EQ(n.RoadCount(), 3);
    EXPECT_EQ(n.EdgeCount(), 2 * 8);

    // Middle (AA) to East (BB) on I-1: toll, length by great circle, split at 99W in travel order both ways.
    const int middle = n.NearNodes({40.5, -99.5}, 1, 1)[0];
    ASSERT_EQ(n.NodeName(middle), "Middle, AA");
    const RoadEdge* toEast = nullptr;
    for (const auto& e : n.EdgesFrom(middle))
        if (n.NodeName(static_cast<int>(e.to)) == "East, BB" && n.RoadOf(e).name == "I-1") toEast = &e;
    ASSERT_NE(toEast, nullptr);
    EXPECT_TRUE(toEast->toll);
    EXPECT_NEAR(toEast->miles, GreatCircleMiles({40.5, -99.5}, {40.5, -98.5}), 1e-3);
    EXPECT_NEAR(toEast->minutes, toEast->miles * 2, 1e-3);  // 30 mph
    const auto shares = n.Shares(*toEast);
    ASSERT_EQ(shares.size(), 2u);
    EXPECT_EQ(w->map.At(shares[0].jurisdiction).code, "AA");
    EXPECT_NEAR(shares[0].miles, toEast->miles / 2, 0.1);
    const int east = static_cast<int>(toEast->to);
    for (const auto& e : n.EdgesFrom(east)) {
        if (static_cast<int>(e.to) == middle && n.RoadOf(e).name == "I-1") {
            EXPECT_EQ(w->map.At(n.Shares(e)[0].jurisdiction).code, "BB");
        }
    }
}

TEST(RoadNetwork, NearNodesNearestFirstWithinReach) {
    auto w = test::MakeTestWorld();
    ASSERT_TRUE(w);
    const auto near = w->network->NearNodes({40.5, -99.45}, 3, 40);
    ASSERT_EQ(near.size(), 2u);  // Middle, then West; the rest lie beyond 40 miles
    EXPECT_EQ(w->network->NodeName(near[0]), "Middle, AA");
    EXPECT_EQ(w->network->NodeName(near[1]), "West, AA");
    EXPECT_TRUE(w->network->NearNodes({10, 10}, 3, 40).empty());
}

TEST(RoadNetwork, FaultsNameTheFileAndLine) {
    JurisdictionMap map;
    test::BuildTestMap(map);
    auto resolver = [](const std::string& town, const std::string&) -> std::optional<LatLon> {
        if (town == "Known") return LatLon{40.5, -99.5};
        return std::nullopt;
    };
    const struct {
        const char* text;
        const char* error;
    } cases[] = {
        {"West, AA @40.5N,99.9W\n", "f.txt:1: expected \"road NAME\""},
        {"road I-9\nUnknown, AA\n", "f.txt:2: unknown place \"Unknown, AA\""},
        {"road I-9\nKnown, ZZ\n", "f.txt:2: unknown state in \"Known, ZZ\""},
        {"road I-9\nNo state here\n", "f.txt:2: a point must be \"Town, ST\": \"No state here\""},
        {"road I-9\n# note\nspeed fast\n", "f.txt:3: bad speed \"fast\""},
        {"road I-9\nfactor 0.5\n", "f.txt:2: bad factor \"0.5\""},
        {"road I-9\nclass dirt\n", "f.txt:2: unknown class \"dirt\""},
        {"road I-9\nWest, AA @95N,99W\n", "f.txt:2: bad position in \"West, AA @95N,99W\""},
    };
    for (const auto& c : cases) {
        RoadNetwork n(map);
        std::string error;
        EXPECT_FALSE(n.AddRoads(c.text, "f.txt", resolver, error)) << c.text;
        EXPECT_EQ(error, c.error);
    }
    RoadNetwork ok(map);
    std::string error;
    EXPECT_TRUE(ok.AddRoads("road I-9\nKnown, AA\nOther, BB @40.5N,98.5W  # comment\n", "f.txt", resolver, error))
        << error;
    EXPECT_EQ(ok.NodeCount(), 2);
}

TEST(RoadNetwork, MissingFolderIsAClearFault) {
    JurisdictionMap map;
    test::BuildTestMap(map);
    RoadNetwork n(map);
    std::string error;
    EXPECT_FALSE(n.LoadFolder("/nonexistent/roads", nullptr, error));
    EXPECT_EQ(error, "No road files in /nonexistent/roads");
}

}  // namespace
}  // namespace routing
