// Volume, distance and currency conversions with their error values, fuel prices and distance rates.
#include "foundation/util/Conversions.h"

#include <gtest/gtest.h>

TEST(ConvertVolume, FactorsAndErrorValues) {
    EXPECT_DOUBLE_EQ(ConvertVolume(10, 'G', 'L', false), 37.854118);
    EXPECT_DOUBLE_EQ(ConvertVolume(10, 'G', 'L', true), 37.85);
    EXPECT_DOUBLE_EQ(ConvertVolume(37.85, 'L', 'G', true), 10);
    EXPECT_DOUBLE_EQ(ConvertVolume(37.854118, 'L', 'G', false), 10);
    EXPECT_DOUBLE_EQ(ConvertVolume(5, 'G', 'G', true), 5);
    EXPECT_DOUBLE_EQ(ConvertVolume(0, 'X', 'Y', false), 0);
    EXPECT_DOUBLE_EQ(ConvertVolume(5, 'X', 'L', false), -1);
    EXPECT_DOUBLE_EQ(ConvertVolume(5, 'X', 'G', false), -2);
    EXPECT_DOUBLE_EQ(ConvertVolume(5, 'G', 'X', false), -3);
    // Units as texts: their first letters.
    EXPECT_DOUBLE_EQ(ConvertVolume(10, "Gallons", "Liters", true), 37.85);
    EXPECT_DOUBLE_EQ(ConvertVolume(10, 'G', "L", true), 37.85);
    EXPECT_DOUBLE_EQ(ConvertVolume(10, "", 'L', true), -1);
}

TEST(ConvertDistance, MilesAndKilometres) {
    EXPECT_DOUBLE_EQ(ConvertDistance(100, 'M', 'K'), 160.9344);
    EXPECT_DOUBLE_EQ(ConvertDistance(100, 'K', 'M'), 62.1371192237334);
    EXPECT_DOUBLE_EQ(ConvertDistance(100, 'M', "KMs"), 160.9344);
    EXPECT_DOUBLE_EQ(ConvertDistance(100, "Miles", "Miles"), 100);
    EXPECT_DOUBLE_EQ(ConvertDistance(5, 'X', 'K'), -1);
    EXPECT_DOUBLE_EQ(ConvertDistance(5, 'X', 'M'), -2);
    EXPECT_DOUBLE_EQ(ConvertDistance(5, 'M', 'X'), -3);
}

TEST(ConvertCurrency, RateIsOneCanadianDollarInUsDollars) {
    EXPECT_DOUBLE_EQ(ConvertCurrency(100, 'U', 'C', 0.8), 125);
    EXPECT_DOUBLE_EQ(ConvertCurrency(100, 'C', 'U', 0.8), 80);
    EXPECT_DOUBLE_EQ(ConvertCurrency(100, 'U', 'U', 0.8), 100);
    for (double rate : {0.0, -1.0}) {
        EXPECT_DOUBLE_EQ(ConvertCurrency(100, 'U', 'C', rate), 0);
        EXPECT_DOUBLE_EQ(ConvertCurrency(100, 'U', 'U', rate), 0);
    }
    EXPECT_DOUBLE_EQ(ConvertCurrency(100, 'X', 'C', 0.8), -1);
    EXPECT_DOUBLE_EQ(ConvertCurrency(100, 'X', 'U', 0.8), -2);
    EXPECT_DOUBLE_EQ(ConvertCurrency(100, 'U', 'X', 0.8), -3);
}

TEST(ConvertFuelPrice, PerGallonUsToPerLitreCanadianRoundedOutsideCanada) {
    EXPECT_DOUBLE_EQ(ConvertFuelPrice(3.785, 'U', 'C', 0.8, "Ontario"), 1.25);
    EXPECT_DOUBLE_EQ(ConvertFuelPrice(1.0, 'U', 'C', 0.8, "Canada"), 1.0 / 3.785 / 0.8);
    EXPECT_DOUBLE_EQ(ConvertFuelPrice(1.0, 'U', 'C', 0.8, "CANADA"), 1.0 / 3.785 / 0.8);
    EXPECT_DOUBLE_EQ(ConvertFuelPrice(1.0, 'U', 'C', 0.8, "USA"), 0.2642 / 0.8);
    EXPECT_DOUBLE_EQ(ConvertFuelPrice(1.25, 'C', 'U', 0.8, "USA"), 4.7313 * 0.8); // 4.73125 per gallon, rounded
    EXPECT_DOUBLE_EQ(ConvertFuelPrice(2.123456, 'U', 'U', 0.8, "USA"), 2.1235); // same currency: only rounded
}

TEST(ConvertDistanceRate, PerMileUsToPerKilometreCanadian) {
    EXPECT_DOUBLE_EQ(ConvertDistanceRate(1.0, 'U', 'C', 0.8), 1.25 * 0.621371192237334);
    EXPECT_DOUBLE_EQ(ConvertDistanceRate(1.0, 'C', 'U', 0.8), 0.8 * 1.609344);
    EXPECT_DOUBLE_EQ(ConvertDistanceRate(1.0, 'U', 'U', 0.8), 1.0);
}
