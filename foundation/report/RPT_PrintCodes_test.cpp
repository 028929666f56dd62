// The printed header and footer codes of a framed report.
#include "foundation/report/RPT_PrintCodes.h"
#include "foundation/report/RPT_TestReports.h"
#include "platform/spreadsheet/HeaderFooter.h"

#include <gtest/gtest.h>

namespace {

struct FooterCase {
    std::uint32_t alignment;
    const char* expected;
};

class RPT_PrintCodesFooter : public ::testing::TestWithParam<FooterCase> {};

TEST_P(RPT_PrintCodesFooter, RightPartFollowsTheFooterBits) {
    RPT_StyleList list;
    auto style = std::make_unique<RPT_RWFStyle>("PageFooter", nullptr, GetParam().alignment);
    style->SetFont("Arial", RPT_Bold | RPT_Underline, 8);
    list.Add(std::move(style));
    RPT_RptWFtrs report(&list);
    report.PageFooter().SetDefaultStyle("PageFooter");
    report.PageFooter().AddRow("First");
    report.PageFooter().AddRow("Second");
    EXPECT_EQ(RPT_PrintCodes::Footer(report, 3, 7, 2026), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Bits, RPT_PrintCodesFooter,
    ::testing::Values(
        FooterCase{0, "&L&\"Arial\"&08&U&BFirst\nSecond"},
        FooterCase{0x2000, "&L&\"Arial\"&08&U&BFirst&R&\"Arial\"&09  Page &P of &N\nSecond"},
        FooterCase{0x6000, "&L&\"Arial\"&08&U&BFirst&R&\"Arial\"&093/7/2026    Page &P of &N\nSecond"},
        FooterCase{0x4000, "&L&\"Arial\"&08&U&BFirst&R&\"Arial\"&093/7/2026\nSecond"},
        FooterCase{0xE000, "&L&\"Arial\"&08&U&BFirst&R&\"Arial\"&093/7/2026  &T    Page &P of &N\nSecond"},
        FooterCase{0x8008, "&L&\"Arial\"&08&U&BFirst&R&\"Arial\"&09&T\nSecond"}));

TEST(RPT_PrintCodes, FooterWithoutRowsHasNoRightPart) {
    auto list = rpt_test::MakeStyles();
    RPT_RptWFtrs report(list.get());
    report.PageFooter().SetDefaultStyle("PageFooter"); // asks for page and date
    EXPECT_EQ(RPT_PrintCodes::Footer(report, 1, 2, 2026), "&L");
}

TEST(RPT_PrintCodes, HeaderCodesThenRows) {
    auto list = rpt_test::MakeStyles();
    auto report = rpt_test::MakeReport(*list, 1, 0);
    report->PageHeader().AddRow("Fleet 7");
    EXPECT_EQ(RPT_PrintCodes::Header(*report), "&L&B&\"DejaVu Sans\"&8Acme Trucking\nFleet 7");

    RPT_RptWFtrs bare;
    bare.PageHeader().AddRow("Only text");
    EXPECT_EQ(RPT_PrintCodes::Header(bare), "&LOnly text");
    auto* style = dynamic_cast<RPT_RWFStyle*>(list->Find("PageHeader"));
    style->SetFontStyle(RPT_Underline);
    style->SetFontSize(0);
    EXPECT_EQ(RPT_PrintCodes::Header(*report), "&L&U&\"DejaVu Sans\"Acme Trucking\nFleet 7");
}

// A company, title or fleet name is printed as typed: its "&" is no header code ("&B" bold, "&P" the page number,
// "&N" the page count, "& " dropped).
TEST(RPT_PrintCodes, AmpersandsOfRowsPrintAsThemselves) {
    auto list = rpt_test::MakeStyles();
    RPT_RptWFtrs report(list.get());
    report.PageHeader().SetDefaultStyle("PageHeader");
    report.PageHeader().AddRow("A&B Trucking & Sons   Fuel &P&N");
    report.PageHeader().AddRow("Fleet: R&D");
    report.PageFooter().SetDefaultStyle("PageFooter");  // date and page number on the right
    report.PageFooter().AddRow("M&M Haulage &&");

    platform::ss::HeaderContext context;
    context.page = 3;
    context.pages = 9;
    const auto header = platform::ss::ResolveHeaderFooter(RPT_PrintCodes::Header(report), context);
    EXPECT_EQ(platform::ss::HeaderSections::Text(header.left), "A&B Trucking & Sons   Fuel &P&N\nFleet: R&D");
    for (const auto& run : header.left) EXPECT_EQ(run.bold, header.left.front().bold) << run.text;

    const auto footer = platform::ss::ResolveHeaderFooter(RPT_PrintCodes::Footer(report, 3, 7, 2026), context);
    EXPECT_EQ(platform::ss::HeaderSections::Text(footer.left), "M&M Haulage &&");
    EXPECT_EQ(platform::ss::HeaderSections::Text(footer.right), "3/7/2026    Page 3 of 9");
}

} // namespace
