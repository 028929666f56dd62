// Tests of GPS pings to per-jurisdiction distance, of reading ping texts and of reducing pings to stops.
#include "platform/routing/PingReducer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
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
    r.Add({40.5, -98.75});  // on the lake
    r.Add({40.5, -98.65});  // on the lake still: the way between two pings on the water is not lost either
    r.Add({40.5, -98.5});   // BB again
    const auto totals = r.Totals();
    ASSERT_EQ(totals.size(), 1u);
    EXPECT_EQ(totals[0].code, "BB");
    EXPECT_NEAR(totals[0].total, r.TotalMiles(), 1e-9);
}

TEST(PingReducer, PingsFarApartInOneStateFindTheNarrowStateBetween) {
    // AA in two pieces with a strip of BB some five miles wide between them; a unit silent for forty miles pings on
    // either side of the strip.
    auto square = [](double lat0, double lon0, double lat1, double lon1) {
        return PolygonIndex::Ring{{lat0, lon0}, {lat0, lon1}, {lat1, lon1}, {lat1, lon0}};
    };
    JurisdictionMap map;
    map.Add({"AA", "US", "State A"}, {square(39, -100, 41, -99.45), square(39, -99.35, 41, -99)});
    map.Add({"BB", "US", "State B"}, {square(39, -99.45, 41, -99.35)});
    map.Build();
    PingReducer r(map);
    r.Add({40.0, -99.9});
    r.Add({40.0, -99.1});
    const auto totals = r.Totals();
    ASSERT_EQ(totals.size(), 2u);
    EXPECT_EQ(totals[0].code, "AA");
    EXPECT_EQ(totals[1].code, "BB");
    EXPECT_NEAR(totals[1].total, GreatCircleMiles({40.0, -99.45}, {40.0, -99.35}), 0.1);
    EXPECT_NEAR(totals[0].total + totals[1].total, r.TotalMiles(), 1e-9);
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

// The reduction as first written: every ping's distance by std::hypot. The faster loop must keep the same pings.
std::vector<LatLon> PlainReducePings(const std::vector<LatLon>& pings, double toleranceMiles) {
    if (pings.size() <= 2) return pings;
    std::vector<char> keep(pings.size(), 0);
    keep.front() = keep.back() = 1;
    std::vector<std::pair<size_t, size_t>> stack{{0, pings.size() - 1}};
    while (!stack.empty()) {
        const auto [a, b] = stack.back();
        stack.pop_back();
        const double kx = 69.17 * std::cos(pings[a].lat * 3.14159265358979 / 180), ky = 69.0;
        const double bx = (pings[b].lon - pings[a].lon) * kx, by = (pings[b].lat - pings[a].lat) * ky;
        const double len2 = bx * bx + by * by;
        double worst = -1;
        size_t at = a;
        for (size_t i = a + 1; i < b; ++i) {
            const double px = (pings[i].lon - pings[a].lon) * kx, py = (pings[i].lat - pings[a].lat) * ky;
            double t = len2 > 0 ? (px * bx + py * by) / len2 : 0;
            t = std::clamp(t, 0.0, 1.0);
            const double d = std::hypot(px - t * bx, py - t * by);
            if (d > worst) {
                worst = d;
                at = i;
            }
        }
        if (worst > toleranceMiles) {
            keep[at] = 1;
            stack.push_back({a, at});
            stack.push_back({at, b});
        }
    }
    std::vector<LatLon> out;
    for (size_t i = 0; i < pings.size(); ++i)
        if (keep[i]) out.push_back(pings[i]);
    return out;
}

TEST(ReducePings, KeepsTheSamePingsAsThePlainReduction) {
    std::mt19937 random(37);
    std::normal_distribution<double> jitter(0, 1e-5);
    std::uniform_real_distribution<double> turn(-0.6, 0.6);
    struct Drive {
        const char* what;
        std::vector<LatLon> pings;
    };
    std::vector<Drive> drives;
    // One ping a second at 60 mph along winding roads, with and without GPS noise.
    for (const double noise : {0.0, 1.0}) {
        Drive d{noise > 0 ? "winding, noisy" : "winding", {}};
        double lat = 38.0, lon = -95.0, heading = 0.3;
        for (int i = 0; i < 20000; ++i) {
            if (i % 120 == 0) heading += turn(random);
            lat += std::cos(heading) / 3600 / 69.0;
            lon += std::sin(heading) / 3600 / 53.0;
            d.pings.push_back({lat + noise * jitter(random), lon + noise * jitter(random)});
        }
        drives.push_back(std::move(d));
    }
    // Ties: a straight line, a truck parked (every ping equal), a square loop back to its start, and a zigzag whose
    // bends are all equally far from the chord.
    Drive line{"straight", {}}, parked{"parked", {}}, loop{"loop", {}}, zigzag{"zigzag", {}};
    for (int i = 0; i <= 3000; ++i) {
        line.pings.push_back({40.0, -100.0 + i * 0.0003});
        parked.pings.push_back({41.5, -87.6});
        const int side = i / 750, step = i % 750;
        const double f = step * 0.002;
        const LatLon corner[] = {{40, -90}, {40, -88.5}, {41.5, -88.5}, {41.5, -90}};
        loop.pings.push_back({corner[side % 4].lat + (side == 1 ? f : side == 3 ? -f : 0),
                              corner[side % 4].lon + (side == 0 ? f : side == 2 ? -f : 0)});
        zigzag.pings.push_back({35.0 + (i % 2) * 0.01, -110.0 + i * 0.001});
    }
    drives.push_back(std::move(line));
    drives.push_back(std::move(parked));
    drives.push_back(std::move(loop));
    drives.push_back(std::move(zigzag));
    for (const auto& d : drives)
        for (const double tolerance : {0.0, 0.001, 0.05, 0.5, 5.0}) {
            const auto fast = ReducePings(d.pings, tolerance);
            const auto plain = PlainReducePings(d.pings, tolerance);
            ASSERT_EQ(fast.size(), plain.size()) << d.what << " at " << tolerance;
            for (size_t i = 0; i < fast.size(); ++i) {
                ASSERT_EQ(fast[i].lat, plain[i].lat) << d.what << " at " << tolerance << ", ping " << i;
                ASSERT_EQ(fast[i].lon, plain[i].lon) << d.what << " at " << tolerance << ", ping " << i;
            }
        }
}

}  // namespace
}  // namespace routing
