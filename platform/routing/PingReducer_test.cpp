// Tests of GPS pings to per-jurisdiction distance, of reading ping texts and of reducing pings to stops.
#include "platform/routing/PingReducer.h"

#include <gtest/gtest.h>

#include <sstream>

#include "platform/routing/RoutingData.h"
#include "platform/routing/RoutingTestWorld.h"

namespace routing {
namespace {

TEST(PingReducer, SplitsTheWayBetweenPingsAtTheBorder) {
    JurisdictionMap map;
    test::BuildTestMap(map);
    // Pings every 0.013 degrees along 40.2N from 99.5W to 98.5W: the border at 99W falls between two pings.
    PingReducer r(map);
    for (double lon = -99.5; lon <= -98.5 + 1e-9; lon += 0.013) r.Add({40.2, lon});
    const auto totals = r.Totals();
    ASSERT_EQ(totals.size(), 2u);
    EXPECT_EQ(totals[0].code, "AA");
    EXPECT_EQ(totals[1].code, "BB");
    const double half = GreatCircleMiles({40.2, -99.5}, {40.2, -99.0});
    EXPECT_NEAR(totals[0].total, half, 0.06);
    EXPECT_NEAR(totals[0].total + totals[1].total, r.TotalMiles(), 1e-6);
    EXPECT_EQ(totals[0].toll, 0.0);
    EXPECT_NEAR(r.Totals(DistanceUnit::Kilometers)[0].total, totals[0].total * kKmPerMile, 1e-9);
}

TEST(PingReducer, PingsOnTheLakeCountForTheShoreBefore) {
    JurisdictionMap map;
    test::BuildTestMap(map);
    PingReducer r(map);
    r.Add({40.5, -98.95});  // BB
    r.Add({40.5, -98.7});   // on the lake
    r.Add({40.5, -98.5});   // BB again
    const auto totals = r.Totals();
    ASSERT_EQ(totals.size(), 1u);
    EXPECT_EQ(totals[0].code, "BB");
    EXPECT_NEAR(totals[0].total, r.TotalMiles(), 1e-9);
}

TEST(PingReducer, FewPingsGiveNothing) {
    JurisdictionMap map;
    test::BuildTestMap(map);
    PingReducer r(map);
    EXPECT_TRUE(r.Totals().empty());
    r.Add({40.5, -99.5});
    EXPECT_TRUE(r.Totals().empty());
    EXPECT_EQ(r.Count(), 1u);
}

TEST(PingReducer, ChicagoToGaryCrossesIntoIndiana) {
    std::string error;
    const RoutingData* d = RoutingData::Shared(&error);
    ASSERT_TRUE(d) << error;
    PingReducer r(d->Jurisdictions());
    const LatLon chicago{41.75, -87.70}, gary{41.60, -87.34};
    for (int i = 0; i <= 200; ++i) r.Add(Interpolate(chicago, gary, i / 200.0));
    const auto totals = r.Totals();
    ASSERT_EQ(totals.size(), 2u);
    EXPECT_EQ(totals[0].code, "IL");
    EXPECT_EQ(totals[1].code, "IN");
    EXPECT_NEAR(totals[0].total + totals[1].total, GreatCircleMiles(chicago, gary), 0.05);
}

TEST(ReadPings, ReadsPositionsAndRefusesOtherLines) {
    std::vector<LatLon> pings;
    std::string error;
    std::istringstream good("41.0,-87.0\n\n# a note\n41.1N,87.1W\r\n");
    ASSERT_TRUE(ReadPings(good, pings, error)) << error;
    ASSERT_EQ(pings.size(), 2u);
    EXPECT_DOUBLE_EQ(pings[1].lon, -87.1);

    std::istringstream bad("41.0,-87.0\nTRUCK1 12:00\n");
    pings.clear();
    EXPECT_FALSE(ReadPings(bad, pings, error));
    EXPECT_EQ(error, "line 2: not a latitude/longitude: \"TRUCK1 12:00\"");

    std::istringstream empty("");
    pings.clear();
    EXPECT_TRUE(ReadPings(empty, pings, error));
    EXPECT_TRUE(pings.empty());
}

TEST(ReadPings, MissingFileIsAClearFault) {
    std::vector<LatLon> pings;
    std::string error;
    EXPECT_FALSE(ReadPingFile("/nonexistent/pings.txt", pings, error));
    EXPECT_EQ(error, "Cannot open the ping file /nonexistent/pings.txt");
}

TEST(ReducePings, KeepsTheEndsAndTheBends) {
    // An L: east along 40N, then north; the corner is the one ping that must stay.
    std::vector<LatLon> pings;
    for (int i = 0; i <= 10; ++i) pings.push_back({40.0, -90.0 + i * 0.1});
    for (int i = 1; i <= 10; ++i) pings.push_back({40.0 + i * 0.1, -89.0});
    const auto kept = ReducePings(pings, 0.5);
    ASSERT_EQ(kept.size(), 3u);
    EXPECT_DOUBLE_EQ(kept[1].lat, 40.0);
    EXPECT_DOUBLE_EQ(kept[1].lon, -89.0);
    EXPECT_EQ(ReducePings(pings, 500).size(), 2u);
    EXPECT_EQ(ReducePings({pings[0]}, 0.5).size(), 1u);
    EXPECT_TRUE(ReducePings({}, 0.5).empty());
}

}  // namespace
}  // namespace routing
