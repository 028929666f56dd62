// Header and footer codes as the report window and the forms write them, resolved per page.
#include "platform/spreadsheet/HeaderFooter.h"

#include <gtest/gtest.h>

using namespace platform::ss;

TEST(HeaderFooter, ReportFooterCodesResolve) {
    HeaderContext ctx;
    ctx.page = 2;
    ctx.pages = 5;
    ctx.date = "12/14/2026";
    ctx.time = "2:05 PM";
    // What the report window writes for a footer style with date, time and page number.
    auto s = ResolveHeaderFooter("&L&\"Arial\"&08&U&BPrepared by Dervane&R&\"Arial\"&0912/14/2026  &T    Page &P of &N",
                                 ctx);
    EXPECT_EQ(HeaderSections::Text(s.left), "Prepared by Dervane");
    ASSERT_FALSE(s.left.empty());
    EXPECT_TRUE(s.left.back().bold);
    EXPECT_TRUE(s.left.back().underline);
    EXPECT_EQ(s.left.back().sizePoints, 8);
    EXPECT_EQ(s.left.back().face, "Arial");
    EXPECT_EQ(HeaderSections::Text(s.right), "12/14/2026  2:05 PM    Page 2 of 5");
    EXPECT_EQ(s.right.back().sizePoints, 9);
    EXPECT_TRUE(s.center.empty());
}

TEST(HeaderFooter, PlainTextCentresAndLinesAndAmpersands) {
    HeaderContext ctx;
    ctx.sheet = "Sheet1";
    ctx.file = "kystat01.tfm";
    auto s = ResolveHeaderFooter("Fuel && tax\n&A &F&Cx&Zy", ctx);
    EXPECT_EQ(HeaderSections::Text(s.center), "Fuel & tax\nSheet1 kystat01.tfmxy"); // &Z is no code: dropped
    auto lines = ResolveHeaderFooter("&LOne\nTwo", ctx);
    EXPECT_EQ(HeaderSections::Text(lines.left), "One\nTwo");
}
