// Rounding with 0.501, numbers with thousands separators, natural order of texts and latitude/longitude texts.
#include "foundation/util/NumberText.h"

#include <cmath>
#include <gtest/gtest.h>

TEST(RoundDecimal, AddsPoint501AwayFromZero) {
    struct Case {
        double value;
        int decimals;
        double rounded;
    } cases[] = {
        {2.25, 1, 2.3},     {1.499, 0, 2},     // .499 already rounds up: the program's 0.501 rule
        {1.4989, 0, 1},     {0.125, 2, 0.13},  {0.0049, 2, 0},      {-1.25, 1, -1.3},
        {-1.499, 0, -2},    {0, 3, 0},         {1234.56789, 4, 1234.5679}, {0.2642007926, 4, 0.2642},
        {2.5e9, 0, 2.5e9}, {-3.0e9 - 0.5, 0, -3.0e9 - 1}, // beyond 32 bits: still defined
        {1234.54, 1, 1234.5}, {1234.55, 1, 1234.6},     // totals a rebuild tells apart
    };
    for (const Case& c : cases) {
        EXPECT_DOUBLE_EQ(RoundDecimal(c.value, c.decimals), c.rounded) << c.value << " to " << c.decimals;
    }
    EXPECT_FALSE(std::signbit(RoundDecimal(-0.001, 2))) << "rounding to zero gives 0, not -0";
}

TEST(RoundHalfUp, ExactDecimalHalvesAwayFromZero) {
    struct Case {
        double value;
        int decimals;
        double rounded;
    } cases[] = {
        {6.005, 2, 6.01},   {1.005, 2, 1.01},   {8.085, 2, 8.09},     {12.495, 2, 12.5},  // halves held a hair low
        {2.4996, 0, 2},     {1.499, 0, 1},      {2.5, 0, 3},          {-2.5, 0, -3},      // no 0.501 rule
        {999.5, 0, 1000},   {0.005, 2, 0.01},   {0.0049, 2, 0},       {0.0004, 2, 0},     // carries, tiny values
        {51.405, 2, 51.41}, {0.1 + 0.2, 2, 0.3}, {1234.56789, 4, 1234.5679}, {7, 2, 7},
        {2.5e9 + 0.5, 0, 2.5e9 + 1}, {-1.25, 1, -1.3},
    };
    for (const Case& c : cases) {
        EXPECT_DOUBLE_EQ(RoundHalfUp(c.value, c.decimals), c.rounded) << c.value << " to " << c.decimals;
    }
    EXPECT_FALSE(std::signbit(RoundHalfUp(-0.001, 2))) << "rounding to zero gives 0, not -0";
}

TEST(ParseDecimal, CommasRemovedThenTheLeadingNumber) {
    struct Case {
        const char* text;
        double value;
    } cases[] = {
        {"1,234.5", 1234.5}, {"  -2,000", -2000}, {"+3.25", 3.25}, {"12abc", 12}, {"1e3", 1000},
        {"abc", 0},          {"", 0},             {",,,", 0},      {"1,2,3", 123},
        {".5", 0.5},         {"-.5e1", -5},       {"0x1A", 0},     {"1e", 1},
        // Nothing of a decimal number: no value, rather than a second sign taken or a word read as a number.
        {"+-3", 0},          {"-+3", 0},          {"nan", 0},      {"-inf", 0},     {"infinity", 0}, {"- 5", 0},
        {".", 0},            {"-", 0},
    };
    for (const Case& c : cases) {
        EXPECT_DOUBLE_EQ(ParseDecimal(c.text), c.value) << c.text;
    }
}

// The rule the sheets' number cells, the tax-rate cells and the dialogs' number fields share: a comma is read as
// dropped, so only one between the thousands of the whole part keeps the number the clerk meant.
TEST(CommasOnlyBetweenThousands, OnlyBetweenTheThousandsOfTheWholePart) {
    struct Case {
        const char* text;
        bool passes;
    } cases[] = {
        // No comma: nothing to judge, whatever else the text holds.
        {"", true}, {"12.5", true}, {"abc", true}, {"-7", true},
        // Between thousands, with a sign, blanks or decimals around.
        {"1,234", true}, {"1,234.5", true}, {"12,345,678.25", true}, {" 52,310 ", true}, {"-1,234", true},
        {"-123,456", true}, {"$1,250.00", true}, {"1,234x", true},
        // A decimal comma, and commas out of place.
        {"12,5", false}, {"0,75", false}, {"6,5", false}, {"-12,5", false}, {"1,23", false}, {"1,2345", false},
        {"1234,567", false}, {"1,234,56", false}, {"1,234,", false}, {",500", false}, {"-,5", false},
        {"012,345", false}, {"0,000", false}, {"1.234,5", false}, {"1,234.5,6", false}, {".5,000", false},
        {"1, 234", false}, {"1 ,234", false}, {",", false}, {"abc,def", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CommasOnlyBetweenThousands(c.text), c.passes) << c.text;
    }
}

TEST(CompareNumericText, NaturalOrder) {
    struct Case {
        const char *a, *b;
        int result;
    } cases[] = {
        {"T9", "T10", -1}, {"A10", "A9", 1}, {"A10", "A10", 0}, {"A1", "A1B", -1}, {"B1", "A99", 1},
        {"007", "7", 1},   {"T12A", "T12", 1}, {"", "", 0},      {"", "A", -1},    {"T10X2", "T10X10", -1},
        {"a", "B", 1},     // characters compare by code: lower case after upper case
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CompareNumericText(c.a, c.b), c.result) << c.a << " vs " << c.b;
        EXPECT_EQ(CompareNumericText(c.b, c.a), -c.result) << c.b << " vs " << c.a;
    }
}

TEST(IsLatLongText, DigitsWithNBeforeTheCommaAndWAfter) {
    struct Case {
        const char* text;
        bool latLong;
    } cases[] = {
        {"40.7N,74.0W", true},
        {"40N,74W", true},
        {" 40.7n,74.0w ", true},       // trimmed and read in capitals
        {"4071234N,0740123W", true},   // seven digits each, no points
        {"4071234N,0740123W extra", true}, // everything after the W is ignored
        {"407123N,0740123W", false},   // long form with six digits
        {"40.7N ,74.0W", false},       // blank before the comma
        {"40.7S,74.0W", false},
        {"1234.5N,74W", false},        // four digits before the point
        {"40.1234N,74W", false},       // four after it
        {".5N,74W", false},            // point first
        {"40N,.5W", false},            // point right after the comma
        {"40N,74.5.1W", false},
        {"40N74W", false},
        {"40N,74E", false},
        {"4A0N,74W", false},
        {"40N,74", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IsLatLongText(c.text), c.latLong) << c.text;
    }
}
