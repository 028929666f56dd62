// Report styles with fonts, colours, borders and number formats: the font record made on demand, the bold rule,
// and copies under a new name.
#include "foundation/report/RPT_RWFStyle.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

TEST(RPT_RWFStyle, ConstructedWithExactlyTheGivenAttributes) {
    RPT_LogFont font;
    font.height = 10;
    font.weight = 700;
    std::strcpy(font.faceName, "DejaVu Sans");
    RPT_RWFStyle style("ColDollars", &font, RPT_AlignRight, 0x42, "#,##0.00", 0x01);
    font.height = 99; // the style holds its own copy
    EXPECT_EQ(style.GetName(), "ColDollars");
    EXPECT_EQ(style.GetAlignment(), 0x0008u);
    EXPECT_EQ(style.GetBorder(), 0x42u);
    EXPECT_EQ(style.GetFontSize(), 10);
    EXPECT_STREQ(style.GetFontName(), "DejaVu Sans");
    EXPECT_EQ(style.GetFontStyle(), RPT_Bold);
    ASSERT_NE(style.GetNumberFormat(), nullptr);
    EXPECT_EQ(*style.GetNumberFormat(), "#,##0.00");
    EXPECT_EQ(style.GetFlags(), 0x01u);
    EXPECT_FALSE(style.GetPatternColor());
    EXPECT_FALSE(style.GetTextColor());

    RPT_RWFStyle bare("Plain");
    EXPECT_EQ(bare.GetFont(), nullptr);
    EXPECT_EQ(bare.GetFontName(), nullptr);
    EXPECT_EQ(bare.GetFontSize(), 0);
    EXPECT_EQ(bare.GetFontStyle(), 0);
    EXPECT_EQ(bare.GetNumberFormat(), nullptr);
}

TEST(RPT_RWFStyle, FontStyleMakesAZeroFilledRecord) {
    RPT_RWFStyle style("S");
    EXPECT_EQ(style.SetFontStyle(0), 1);
    ASSERT_NE(style.GetFont(), nullptr);
    EXPECT_EQ(style.GetFont()->weight, 400);
    EXPECT_EQ(style.GetFont()->height, 0);
    EXPECT_STREQ(style.GetFontName(), "");
    EXPECT_EQ(style.GetFontStyle(), 0);
    style.SetFontStyle(RPT_Bold | RPT_Italic | RPT_Underline);
    EXPECT_EQ(style.GetFontStyle(), RPT_Bold | RPT_Italic | RPT_Underline);
    style.SetFontStyle(RPT_Underline);
    EXPECT_EQ(style.GetFontStyle(), RPT_Underline);
}

TEST(RPT_RWFStyle, OnlyWeight700ReadsAsBold) {
    RPT_LogFont font;
    font.weight = 600;
    EXPECT_EQ(RPT_RWFStyle("S", &font).GetFontStyle(), 0);
    font.weight = 800;
    EXPECT_EQ(RPT_RWFStyle("S", &font).GetFontStyle(), 0);
}

TEST(RPT_RWFStyle, SetFontNeedsAFaceNameAndCutsItAt31Characters) {
    RPT_RWFStyle style("S");
    EXPECT_EQ(style.SetFont(std::nullopt, RPT_Bold, 12), 0);
    EXPECT_EQ(style.GetFont(), nullptr);
    EXPECT_EQ(style.SetFont("DejaVu Serif", RPT_Bold | RPT_Italic, 12), 1);
    EXPECT_STREQ(style.GetFontName(), "DejaVu Serif");
    EXPECT_EQ(style.GetFontSize(), 12);
    EXPECT_EQ(style.GetFontStyle(), RPT_Bold | RPT_Italic);
    style.SetFontName(std::string(40, 'f'));
    EXPECT_EQ(std::string(style.GetFontName()), std::string(31, 'f'));
    style.SetFontName("Ab");
    EXPECT_STREQ(style.GetFontName(), "Ab");
}

TEST(RPT_RWFStyle, ColoursAndNumberFormat) {
    RPT_RWFStyle style("S");
    style.SetPatternColor(0x00C0C0C0);
    style.SetTextColor(0x000000FF);
    EXPECT_EQ(style.GetPatternColor(), 0x00C0C0C0u);
    EXPECT_EQ(style.GetTextColor(), 0x000000FFu);
    style.SetNumberFormat("0.0");
    EXPECT_EQ(*style.GetNumberFormat(), "0.0");
    EXPECT_EQ(style.SetNumberFormat(std::nullopt), 1);
    EXPECT_EQ(style.GetNumberFormat(), nullptr);
}

TEST(RPT_RWFStyle, CopyTakesEveryAttributeUnderTheNewName) {
    RPT_RWFStyle source("Header", nullptr, RPT_AlignCenter | RPT_AlignBottom, 0x142, "0%", 0x01);
    source.SetFont("DejaVu Sans", RPT_Bold, 9);
    source.SetPatternColor(0x00FFFF00);
    source.SetTextColor(0x00800000);
    RPT_RWFStyle copy(&source, "HeaderRight");
    source.SetFontSize(20); // the copy is independent
    EXPECT_EQ(copy.GetName(), "HeaderRight");
    EXPECT_EQ(copy.GetFlags(), 0x01u);
    EXPECT_EQ(copy.GetAlignment(), source.GetAlignment());
    EXPECT_EQ(copy.GetBorder(), 0x142u);
    EXPECT_EQ(copy.GetFontSize(), 9);
    EXPECT_EQ(copy.GetFontStyle(), RPT_Bold);
    EXPECT_EQ(copy.GetPatternColor(), 0x00FFFF00u);
    EXPECT_EQ(copy.GetTextColor(), 0x00800000u);
    EXPECT_EQ(*copy.GetNumberFormat(), "0%");

    RPT_RWFStyle empty(nullptr, "Empty");
    EXPECT_EQ(empty.GetName(), "Empty");
    EXPECT_EQ(empty.GetAlignment(), 0u);
    EXPECT_EQ(empty.GetFont(), nullptr);
    EXPECT_EQ(empty.GetFlags(), 0u);
}

} // namespace
