// Reading back the latitude/longitude texts that the adapter writes for places.
#include "engineadapter/PositionText.h"
#include "testsupport/DecimalCommaLocale.h"

#include <gtest/gtest.h>
#include <cstdio>
#include <string>
#include <utility>

namespace adapter {
namespace {

// A host program under a decimal-comma locale (a Java VM on a German desk): positions and radii are still read, and
// position texts written, with a decimal point.
TEST(PositionText, NumbersKeepTheDecimalPointUnderADecimalCommaLocale) {
    testsupport::DecimalCommaLocale comma;
    if (!comma.CLibraryUsesComma())
        GTEST_SKIP() << "no German locale can be made on this machine";
    double latitude = 0, longitude = 0;
    ASSERT_TRUE(ReadPositionText("40.500000N,74.250000W", latitude, longitude));
    EXPECT_DOUBLE_EQ(latitude, 40.5);
    EXPECT_DOUBLE_EQ(longitude, -74.25);
    struct Case {
        const char* text;
        double value;
    } numbers[] = {{"12.5", 12.5}, {" 7.25 miles", 7.25}, {"+3.5", 3.5}, {"-0.5", -0.5}, {"1e2", 100},
                   {"abc", 0},     {"", 0},              {"+-1", 0}};
    for (const Case& c : numbers)
        EXPECT_DOUBLE_EQ(LeadingNumber(c.text), c.value) << c.text;
    EXPECT_EQ(LeadingNumber(nullptr), 0);
    EXPECT_EQ(FixedDecimal(40.5, 6), "40.500000");
    // Rounded as printf rounds: by the binary value (74.2505 lies just above the half), an exact half to even.
    char printed[32];
    for (const auto& [value, decimals] : {std::pair{74.2505, 3}, {0.125, 2}, {0.375, 2}, {1e-7, 6}}) {
        std::snprintf(printed, sizeof printed, "%.*f", decimals, value);
        EXPECT_EQ(FixedDecimal(value, decimals), std::string(printed).replace(std::string(printed).find(','), 1, "."))
            << value;
    }
}

TEST(PositionText, TokensAreDecimalOrDegreesMinutesSecondsAndTheirLettersPlaceThem) {
    struct Case {
        const char* text;
        bool read;
        double latitude, longitude;
    } cases[] = {
        // The two forms the adapter writes.
        {"0403000N,0741500W", true, 40.5, -74.25},
        {"40.500000N,74.250000W", true, 40.5, -74.25},
        {"0335960S,1511230E", true, -(33 + 59 / 60.0 + 60 / 3600.0), 151 + 12 / 60.0 + 30 / 3600.0},
        // Marks put the latitude first; unmarked values keep their order; two alike keep theirs.
        {"74.25W 40.5N", true, 40.5, -74.25},
        {"0741500W/0403000N", true, 40.5, -74.25},
        {"12.5, 40.5N", true, 40.5, 12.5},
        {"40.5;74.25", true, 40.5, 74.25},
        {"40.5N:41.5S", true, 40.5, -41.5},
        // A minus is a separator, not a sign.
        {"40.5,-74.25", true, 40.5, 74.25},
        // Eight characters with a point, or another length, are decimal degrees; eight without one are not.
        {"40.5000N,074.2500W", true, 40.5, -74.25},
        {"40N,074W", true, 40, -74},
        {"4030000N,0741500W", true, 403, -74.25},
        // One token: a longitude alone, or else a latitude.
        {"74.25W", true, 0, -74.25},
        {"40.5", true, 40.5, 0},
        // Only the first two tokens and the first 50 characters count.
        {"1.5N 2.5E 3.5N", true, 1.5, 2.5},
        {"                                                  40.5N", false, 0, 0},
        // Texts that cannot be read.
        {"", false, 0, 0},
        {" ,;", false, 0, 0},
        {"north,74W", false, 0, 0},
        {"040300XN,0741500W", false, 0, 0},
        {"Chicago, IL", false, 0, 0},
    };
    for (const Case& c : cases) {
        double latitude = 99, longitude = 99;
        EXPECT_EQ(ReadPositionText(c.text, latitude, longitude), c.read) << c.text;
        EXPECT_DOUBLE_EQ(latitude, c.latitude) << c.text;
        EXPECT_DOUBLE_EQ(longitude, c.longitude) << c.text;
    }
    double latitude = 99, longitude = 99;
    EXPECT_FALSE(ReadPositionText(nullptr, latitude, longitude));
    EXPECT_EQ(latitude, 0);
    EXPECT_EQ(longitude, 0);
}

} // namespace
} // namespace adapter
