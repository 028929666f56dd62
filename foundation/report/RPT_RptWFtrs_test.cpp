// The framed report: sections built with the body's style list and default style, and body rows whose style
// keeps the first, last or middle column at its width.
#include "foundation/report/RPT_RptWFtrs.h"
#include "foundation/report/RPT_RWFStyle.h"
#include "foundation/report/RPT_StyleList.h"

#include <gtest/gtest.h>

namespace {

class RPT_RptWFtrsTest : public ::testing::Test {
protected:
    RPT_RptWFtrsTest() {
        list.Add(std::make_unique<RPT_RWFStyle>("Default"));
        list.Add(std::make_unique<RPT_RWFStyle>("KeepFirst", nullptr, RPT_KeepFirstColumn));
        list.Add(std::make_unique<RPT_RWFStyle>("KeepLast", nullptr, RPT_KeepLastColumn));
        list.Add(std::make_unique<RPT_RWFStyle>("KeepMiddle", nullptr, RPT_KeepMiddleColumn));
        list.Add(std::make_unique<RPT_RWFStyle>("Right", nullptr, RPT_AlignRight));
        // First beats last beats middle.
        list.Add(std::make_unique<RPT_RWFStyle>("FirstAndLast", nullptr, RPT_KeepFirstColumn | RPT_KeepLastColumn));
        list.Add(std::make_unique<RPT_Style>("Plain"));
    }
    RPT_StyleList list;
};

TEST_F(RPT_RptWFtrsTest, SectionsShareTheStyleListAndDefaultName) {
    RPT_RptWFtrs report(&list, "Default");
    const RPT_Style* d = list.Find("Default");
    for (RPT_Report* section : {static_cast<RPT_Report*>(&report), &report.PageHeader(), &report.Title(),
                                &report.ColumnHeadings(), &report.PageFooter()}) {
        EXPECT_EQ(section->GetStyleList(), &list);
        EXPECT_EQ(section->GetDefaultStyle(), d);
        EXPECT_EQ(section->GetRowCount(), 0u);
    }
    report.Title().AddRow("Fuel summary");
    report.AddRow("x");
    EXPECT_EQ(report.Title().GetRowCount(), 1u);
    EXPECT_EQ(report.GetRowCount(), 1u);
}

struct GuardCase {
    const char* style;
    std::vector<std::uint32_t> widths; // after "aaaaaa" in every one of five columns
};

class RPT_RptWFtrsGuard : public RPT_RptWFtrsTest, public ::testing::WithParamInterface<GuardCase> {};

TEST_P(RPT_RptWFtrsGuard, StyledRowLeavesItsColumnWidthAlone) {
    RPT_RptWFtrs report(&list, "Default");
    report.AddRow("a\tbb\tccc\tdddd\te");
    ASSERT_EQ(report.AddRow("aaaaaa\taaaaaa\taaaaaa\taaaaaa\taaaaaa", GetParam().style), 1);
    std::vector<std::uint32_t> widths;
    for (std::uint32_t i = 0; i < report.GetColumnCount(); ++i) widths.push_back(report.GetColumnWidth(i));
    EXPECT_EQ(widths, GetParam().widths);
}

INSTANTIATE_TEST_SUITE_P(Styles, RPT_RptWFtrsGuard,
                         ::testing::Values(GuardCase{"KeepFirst", {1, 6, 6, 6, 6}},
                                           GuardCase{"KeepLast", {6, 6, 6, 6, 1}},
                                           GuardCase{"KeepMiddle", {6, 6, 3, 6, 6}},
                                           GuardCase{"FirstAndLast", {1, 6, 6, 6, 6}},
                                           GuardCase{"Right", {6, 6, 6, 6, 6}},
                                           GuardCase{"Plain", {6, 6, 6, 6, 6}},
                                           GuardCase{"Unknown", {6, 6, 6, 6, 6}}));

TEST_F(RPT_RptWFtrsTest, GuardOnEmptyReportUsesTheCountBeforeTheRow) {
    // First or middle: column 0 did not exist, its remembered width 0 is set back after the row made it.
    for (const char* style : {"KeepFirst", "KeepMiddle"}) {
        RPT_RptWFtrs report(&list);
        report.AddRow("abc\tde", style);
        EXPECT_EQ(report.GetColumnWidth(0), 0u) << style;
        EXPECT_EQ(report.GetColumnWidth(1), 2u) << style;
    }
    // Last: no column exists, so none is guarded.
    RPT_RptWFtrs report(&list);
    report.AddRow("abc\tde", "KeepLast");
    EXPECT_EQ(report.GetColumnWidth(0), 3u);
    EXPECT_EQ(report.GetColumnWidth(1), 2u);
    EXPECT_EQ(report.AddRow(std::nullopt, "KeepFirst"), 0);
}

TEST_F(RPT_RptWFtrsTest, SectionRowsAreNotGuarded) {
    // Only the body's AddRow guards; a section is a plain report.
    RPT_RptWFtrs report(&list);
    report.ColumnHeadings().AddRow("a");
    report.ColumnHeadings().AddRow("abcdef", "KeepFirst");
    EXPECT_EQ(report.ColumnHeadings().GetColumnWidth(0), 6u);
}

} // namespace
