// Number formats of the templates and reports shown as a spreadsheet shows them, and typed entries parsed.
#include "platform/spreadsheet/NumberFormat.h"

#include <gtest/gtest.h>

#include <cstdio>

using namespace platform::ss;

namespace {

struct FormatCase {
    double value;
    const char* format;
    const char* expected;
};

class NumberFormatCases : public ::testing::TestWithParam<FormatCase> {};

TEST_P(NumberFormatCases, Shows) {
    const FormatCase& c = GetParam();
    EXPECT_EQ(FormatValue(Value::Number(c.value), c.format).text, c.expected) << c.format << " of " << c.value;
}

INSTANTIATE_TEST_SUITE_P(
    Table, NumberFormatCases,
    ::testing::Values(FormatCase{1234.5678, "General", "1234.5678"}, FormatCase{0.1 + 0.2, "General", "0.3"},
                      FormatCase{1e12, "General", "1E+12"}, FormatCase{-5, "General", "-5"},
                      FormatCase{1234.5, "#,##0.00", "1,234.50"}, FormatCase{-1234.5, "#,##0.00", "-1,234.50"},
                      FormatCase{0.285, "$#.00##", "$.285"}, FormatCase{1.5, "$#.00##", "$1.50"},
                      FormatCase{0.2857, "#.0000", ".2857"}, FormatCase{7, "000", "007"},
                      FormatCase{37001, "00000", "37001"}, FormatCase{2.345, "0.00", "2.35"},
                      FormatCase{1234567, "#,###,###", "1,234,567"},
                      FormatCase{-1234, "#,###,##0;(#,###,##0)", "(1,234)"},
                      FormatCase{-12.5, "[Red]$#,###,###.00;[Color10]($#,###,###.00)", "($12.50)"},
                      FormatCase{0, "#,##0.0;-#,##0.0;.", "."}, FormatCase{12.34, "#,##0.0;-#,##0.0;.", "12.3"},
                      FormatCase{1.5, "#,##0.000_);(#,##0.000);.", "1.500 "},
                      FormatCase{0.12345, "#,##0.0000%;-#,##0.0000%;.", "12.3450%"},
                      FormatCase{37623, "m/d/yy", "1/2/03"}, FormatCase{37623, "mmm dd, yyyy", "Jan 02, 2003"},
                      FormatCase{37623.5625, "h\":\"mm", "13:30"}, FormatCase{0.5625, "h:mm AM/PM", "1:30 PM"},
                      FormatCase{-0.001, "0.00", "0.00"}, FormatCase{5, "$#0.0000;[RED]$#0.0000;[BLUE] ", "$5.0000"},
                      FormatCase{0, "$#0.0000;[RED]$#0.0000;[BLUE] ", " "}, FormatCase{3, "#", "3"},
                      FormatCase{0, "#", ""},
                      // A negative date, or one beyond 9999, is no date.
                      FormatCase{-1, "m/d/yy", "###########"}, FormatCase{-0.5, "h:mm AM/PM", "###########"},
                      FormatCase{2958466, "m/d/yyyy", "###########"}, FormatCase{0.5, "h:mm AM/PM", "12:00 PM"},
                      FormatCase{5, "[Color99999999999999999999]0", "5"}));

// A figure is shown as ROUND would make it: halves away from zero, on the value as its decimal digits read (2.675 is
// held a hair below 2.675, 10.25 exactly), in every section and with the report styles' formats.
INSTANTIATE_TEST_SUITE_P(
    Halves, NumberFormatCases,
    ::testing::Values(FormatCase{2.5, "0", "3"}, FormatCase{0.5, "0", "1"}, FormatCase{3.5, "0", "4"},
                      FormatCase{-2.5, "0", "-3"}, FormatCase{0.125, "0.00", "0.13"},
                      FormatCase{2.675, "0.00", "2.68"}, FormatCase{1.005, "$#,##0.00;-$#,##0.00;.", "$1.01"},
                      FormatCase{-1.005, "$#,##0.00;-$#,##0.00;.", "-$1.01"},
                      FormatCase{10.25, "#,##0.0;-#,##0.0;.", "10.3"}, FormatCase{10.35, "#,##0.0;-#,##0.0;.", "10.4"},
                      FormatCase{-10.25, "#,##0.0;-#,##0.0;.", "-10.3"},
                      FormatCase{1234.5, "#,##_);(#,##);.", "1,235 "}, FormatCase{-1234.5, "#,##_);(#,##);.", "(1,235)"},
                      FormatCase{0.2465, "#.000", ".247"}, FormatCase{12.0005, "#,##0.000_);(#,##0.000);.", "12.001 "},
                      FormatCase{0.12345, "0.00%", "12.35%"}, FormatCase{9.995, "0.00", "10.00"},
                      // Under a half stays down, however close: no rounding twice.
                      FormatCase{2.4449, "0.00", "2.44"}, FormatCase{0.4999, "0", "0"}, FormatCase{10.2499, "0.0", "10.2"}));

TEST(NumberFormat, TheLargestNumberKeepsItsDigits) {
    // Scaled by a hundred to be rounded it would be infinite: it is shown with its own digits all the same.
    const double largest = 1.7976931348623157e308;
    char digits[400];
    std::snprintf(digits, sizeof digits, "%.2f", largest);
    EXPECT_EQ(FormatValue(Value::Number(largest), "0.00").text, digits);
}

TEST(NumberFormat, SectionsCarryTheirColour) {
    auto red = FormatValue(Value::Number(-1), "0;[Red]-0");
    EXPECT_EQ(red.text, "-1");
    ASSERT_TRUE(red.color.has_value());
    EXPECT_EQ(*red.color, Rgb(255, 0, 0));
    EXPECT_FALSE(FormatValue(Value::Number(1), "0;[Red]-0").color.has_value());
}

TEST(NumberFormat, TextsLogicalsAndErrors) {
    EXPECT_EQ(FormatValue(Value::Text("abc"), "0.00").text, "abc");
    EXPECT_EQ(FormatValue(Value::Text("abc"), "0;0;0;\"<\"@\">\"").text, "<abc>");
    EXPECT_EQ(FormatValue(Value::Bool(true), "0.00").text, "TRUE");
    EXPECT_EQ(FormatValue(Value::Error(ErrorCode::Div0), "0.00").text, "#DIV/0!");
    EXPECT_EQ(FormatValue(Value(), "0.00").text, "");
}

TEST(NumberEntry, ParsesNumbersDatesAndTimes) {
    struct {
        const char* text;
        std::optional<double> value;
    } cases[] = {{"12", 12.0},         {" -3.5 ", -3.5},       {"1,234", 1234.0},   {"1,23", std::nullopt},
                 {"$1,234.50", 1234.5}, {"(12)", -12.0},       {"25%", 0.25},       {"1e3", 1000.0},
                 {"1/2/03", 37623.0},   {"01/02/2003", 37623.0}, {"2003-01-02", 37623.0}, {"1/2/1980", 29222.0},
                 {"2/30/2003", std::nullopt}, {"13/1/2003", std::nullopt}, {"1 /2", std::nullopt},
                 {"3:15 pm", (15 * 60 + 15) / 1440.0}, {"12:00 am", 0.0}, {"25:00", std::nullopt},
                 {"abc", std::nullopt}, {"", std::nullopt}, {"Jan 2, 2003", 37623.0},
                 // Absurd numbers are refused, never overflowed into some other value.
                 {"2147483659:00 pm", std::nullopt}, {"10:99999999999", std::nullopt}, {"1:2:3:4", std::nullopt},
                 {"Jan 2147483648, 2003", std::nullopt}, {"Jan 2, 99999999999", std::nullopt},
                 {"Jan 2, 20031", std::nullopt}};
    for (const auto& c : cases) {
        auto got = ParseNumberText(c.text);
        ASSERT_EQ(got.has_value(), c.value.has_value()) << c.text;
        if (got) {
            EXPECT_NEAR(*got, *c.value, 1e-9) << c.text;
        }
    }
}

} // namespace
