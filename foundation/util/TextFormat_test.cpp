// printf-style composition that cannot overrun: conversions, mismatched and missing arguments, long texts.
#include "foundation/util/TextFormat.h"

#include <gtest/gtest.h>

TEST(FormatText, ConversionsAsPrintfWritesThem) {
    EXPECT_EQ(FormatText("%ld/%ld/%ld", 12L, 25L, 2003L), "12/25/2003");
    EXPECT_EQ(FormatText("%02d/%02d/%4d", 3, 4, 2005), "03/04/2005");
    EXPECT_EQ(FormatText("%s-S/C\t%f", "NY", 1.5), "NY-S/C\t1.500000");
    EXPECT_EQ(FormatText("= %6.4f", 3.14159265), "= 3.1416");
    EXPECT_EQ(FormatText("%08lx", 0x040904e4u), "040904e4");
    EXPECT_EQ(FormatText("%lu", 4294967295u), "4294967295");
    EXPECT_EQ(FormatText("%-5s|%5s|", "ab", "cd"), "ab   |   cd|");
    EXPECT_EQ(FormatText("%*d|%.*f", 4, 7, 2, 1.005), "   7|1.00");
    EXPECT_EQ(FormatText("100%% %c", 'x'), "100% x");
    EXPECT_EQ(FormatText("%s", std::string("a string")), "a string");
    EXPECT_EQ(FormatText("no conversions", 1, "extra"), "no conversions");
}

TEST(FormatText, MismatchedOrMissingArgumentsAreSafe) {
    EXPECT_EQ(FormatText("%s and %s", "one"), "one and ");
    EXPECT_EQ(FormatText("%d", "text"), "text");
    EXPECT_EQ(FormatText("%s", 42), "42");
    EXPECT_EQ(FormatText("%d", 2.9), "2");
    EXPECT_EQ(FormatText("%f", 2), "2.000000");
    EXPECT_EQ(FormatText("%s", static_cast<const char*>(nullptr)), "(null)");
    EXPECT_EQ(FormatText("%n%s", "x", "y"), "y") << "%n never writes";
    EXPECT_EQ(FormatText("50%"), "50%");
    EXPECT_EQ(FormatText("%y", 1), "%y");
}

TEST(FormatText, LongTextsAreComposedWhole) {
    const std::string path(5000, 'p');
    EXPECT_EQ(FormatText("File: '%s' does not exist!!", path).size(), path.size() + 25);
    EXPECT_EQ(FormatText("%999999999d", 1).size(), 4096u) << "widths are bounded";
}
