// Packed decimals of the row storage: conversions by digit weight, sign half-byte, odd and even precision.
#include "foundation/db/DataArea.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace {

DataField Decimal(int precision, int scale) {
    std::vector<platform::sql::ColumnDesc> columns(1);
    columns[0].name = "Amount";
    columns[0].kind = platform::sql::ColumnKind::Decimal;
    columns[0].precision = precision;
    columns[0].scale = scale;
    DataArea area(columns, FILL_SQLDA);
    return area[0];
}

int SignNibble(const DataField& f) { return f.packed[f.PackedBytes() - 1] & 0x0f; }

TEST(PackedDecimal, DoublesRoundTripWithTheirSign) {
    struct Case {
        int precision, scale;
        double value;
        const char* text;
        int sign;
    };
    const Case cases[] = {
        {10, 2, 12.5, "12.50", 12},
        {10, 2, -0.05, "-0.05", 13},
        {9, 2, 12.34, "12.34", 12},     // odd precision: no leading zero half-byte
        {10, 2, 12.34, "12.34", 12},
        {10, 0, 42, "42", 12},
        {15, 4, 21474.8364, "21474.8364", 12},
    };
    for (const Case& c : cases) {
        DataField f = Decimal(c.precision, c.scale);
        EXPECT_EQ(f.length, c.precision | (c.scale << 8));
        PackedFromDouble(f, c.value);
        EXPECT_NEAR(PackedToDouble(f), c.value, 1e-9) << c.text;
        EXPECT_EQ(PackedToText(f), c.text);
        EXPECT_EQ(SignNibble(f), c.sign) << c.text;
    }
}

TEST(PackedDecimal, TheLastKeptDigitIsTruncatedNotRoundedButNoCentIsLost) {
    DataField f = Decimal(10, 2);
    PackedFromDouble(f, 1.239);
    EXPECT_EQ(PackedToText(f), "1.23");
    PackedFromDouble(f, -1.239);
    EXPECT_EQ(PackedToText(f), "-1.23");
    // Binary doubles hold these a hair below their value; cutting there would lose a cent.
    for (double cents : {1234567.89, 0.29, 4.35, 21474836.47}) {
        PackedFromDouble(f, cents);
        char text[32];
        std::snprintf(text, sizeof text, "%.2f", cents);
        EXPECT_EQ(PackedToText(f), text);
    }
}

TEST(PackedDecimal, EngineTextIsTakenExactly) {
    DataField f = Decimal(9, 2);
    PackedFromText(f, "12.34");
    // 9 digits, scale 2: 0000012.34 in five bytes, sign 12 last.
    EXPECT_EQ(f.packed[0], 0x00);
    EXPECT_EQ(f.packed[3], 0x23);
    EXPECT_EQ(f.packed[4], 0x4c);
    EXPECT_DOUBLE_EQ(PackedToDouble(f), 12.34);
    PackedFromText(f, "-7");
    EXPECT_EQ(PackedToText(f), "-7.00");
    PackedFromText(f, "-0.00");
    EXPECT_EQ(SignNibble(f), 12) << "no negative zero";
}

}  // namespace
