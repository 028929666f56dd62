// Tests of reading and writing latitude/longitude texts.
#include "platform/routing/LatLongText.h"

#include <gtest/gtest.h>

namespace routing {
namespace {

struct TextCase {
    const char* text;
    bool ok;
    double lat, lon;
};

class LatLongTextRead : public ::testing::TestWithParam<TextCase> {};

TEST_P(LatLongTextRead, ReadsOrRefuses) {
    const TextCase& c = GetParam();
    const auto p = ParseLatLongText(c.text);
    ASSERT_EQ(p.has_value(), c.ok) << c.text;
    if (!c.ok) return;
    EXPECT_NEAR(p->lat, c.lat, 1e-6) << c.text;
    EXPECT_NEAR(p->lon, c.lon, 1e-6) << c.text;
}

INSTANTIATE_TEST_SUITE_P(
    Forms, LatLongTextRead,
    ::testing::Values(TextCase{"41.8781N,87.6298W", true, 41.8781, -87.6298},
                      TextCase{"41.8781, -87.6298", true, 41.8781, -87.6298},
                      TextCase{"87.6298W 41.8781N", true, 41.8781, -87.6298},  // marked: order does not matter
                      TextCase{"41.8781 N 87.6298 W", true, 41.8781, -87.6298},
                      TextCase{"0403000N,0741500W", true, 40.5, -74.25},        // degrees, minutes, seconds
                      TextCase{"-33.5,151.25", true, -33.5, 151.25},
                      TextCase{"41.8N,42.1N", false, 0, 0},                     // two latitudes
                      TextCase{"95.0,10.0", false, 0, 0},                       // off the globe
                      TextCase{"nan,nan", false, 0, 0},                         // not a number at all
                      TextCase{"41.8,1e999", false, 0, 0},
                      TextCase{"Chicago, IL", false, 0, 0},
                      TextCase{"60601", false, 0, 0},
                      TextCase{"41.8,-87.6,12", false, 0, 0},
                      TextCase{"", false, 0, 0}));

TEST(LatLongText, FormatReadsBack) {
    EXPECT_EQ(FormatLatLong({41.8781, -87.6298}), "41.878100N,87.629800W");
    EXPECT_EQ(FormatLatLong({-33.5, 151.25}), "33.500000S,151.250000E");
    const auto p = ParseLatLongText(FormatLatLong({32.7767, -96.797}));
    ASSERT_TRUE(p);
    EXPECT_NEAR(p->lat, 32.7767, 1e-6);
    EXPECT_NEAR(p->lon, -96.797, 1e-6);
}

}  // namespace
}  // namespace routing
