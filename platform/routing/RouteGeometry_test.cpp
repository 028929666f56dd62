// Tests of positions along a route and of the distance from a place to a leg, on the test world.
#include "platform/routing/RouteGeometry.h"

#include <gtest/gtest.h>

#include "platform/routing/RouteEngine.h"
#include "platform/routing/RoutingTestWorld.h"

namespace routing {
namespace {

class RouteGeometryTest : public ::testing::Test {
protected:
    void SetUp() override {
        world_ = test::MakeTestWorld();
        ASSERT_TRUE(world_);
        RouteOptions o;
        o.bordersOpen = false;  // I-1 straight along 40.5N
        route_ = RouteEngine(*world_->network)
                     .Run({{{40.5, -99.9}, -1, "West"}, {{40.5, -98.5}, -1, "East"}, {{40.5, -98.1}, -1, "Far"}}, o);
        ASSERT_TRUE(route_.ok);
    }
    std::unique_ptr<test::TestWorld> world_;
    RouteResult route_;
};

TEST_F(RouteGeometryTest, PositionsAlongTheRoute) {
    const double westToMiddle = GreatCircleMiles({40.5, -99.9}, {40.5, -99.5});
    auto p = PositionAtMiles(route_, westToMiddle / 2);
    ASSERT_TRUE(p);
    EXPECT_NEAR(p->lon, -99.7, 1e-3);
    EXPECT_NEAR(PositionAtMiles(route_, -5)->lon, -99.9, 1e-9);
    EXPECT_NEAR(PositionAtMiles(route_, 1e6)->lon, -98.1, 1e-9);
    // 30 mph: an hour takes the truck 30 miles.
    EXPECT_NEAR(GreatCircleMiles(*PositionAtMinutes(route_, 60), {40.5, -99.9}), 30, 0.05);
    EXPECT_FALSE(PositionAtMiles(RouteResult{}, 10));
}

TEST_F(RouteGeometryTest, DistanceToEachLeg) {
    LatLon nearest;
    // 0.1 degree north of the first leg: 6.9 miles, nearest point straight below.
    const auto d0 = DistanceToLeg(route_, 0, {40.6, -99.0}, &nearest);
    ASSERT_TRUE(d0);
    EXPECT_NEAR(*d0, 6.9, 0.05);
    EXPECT_NEAR(nearest.lon, -99.0, 1e-3);
    // The same place is farther from the second leg, whose nearest point is its start at East.
    const auto d1 = DistanceToLeg(route_, 1, {40.6, -99.0}, &nearest);
    ASSERT_TRUE(d1);
    EXPECT_GT(*d1, *d0);
    EXPECT_NEAR(nearest.lon, -98.5, 1e-3);
    EXPECT_FALSE(DistanceToLeg(route_, 2, {40.6, -99.0}));
    EXPECT_FALSE(DistanceToLeg(route_, -1, {40.6, -99.0}));
}

}  // namespace
}  // namespace routing
