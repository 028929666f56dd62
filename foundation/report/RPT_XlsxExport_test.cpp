// Spreadsheet export written straight from the model: one worksheet for all continuation parts, numbers as
// numbers, formats, frozen headings, print titles, breaks, header and footer; failures are reported.
#include "foundation/report/RPT_XlsxExport.h"
#include "foundation/report/RPT_TestFiles.h"
#include "foundation/report/RPT_TestReports.h"

#include <gtest/gtest.h>

#include <zip.h>

namespace {

using namespace rpt_test;

// One member of a zip archive, or "" when the archive or member is missing.
std::string ReadMember(const std::string& path, const char* name) {
    int err = 0;
    zip_t* archive = zip_open(path.c_str(), ZIP_RDONLY, &err);
    if (!archive) return {};
    std::string out;
    zip_stat_t st;
    if (zip_stat(archive, name, 0, &st) == 0) {
        if (zip_file_t* file = zip_fopen(archive, name, 0)) {
            out.resize(st.size);
            out.resize(static_cast<std::size_t>(std::max<zip_int64_t>(0, zip_fread(file, out.data(), st.size))));
            zip_fclose(file);
        }
    }
    zip_close(archive);
    return out;
}

TEST(RPT_XlsxExport, PlainNumbers) {
    for (const char* yes : {"0", "12", "-3.5", "0.25", "1234567.891", ".5"}) EXPECT_TRUE(RPT_XlsxExport::IsPlainNumber(yes)) << yes;
    for (const char* no : {"", "-", ".", "007", "1,234", "1e5", " 12", "12 ", "1.2.3", "OH", "--1", "123456789012345678"})
        EXPECT_FALSE(RPT_XlsxExport::IsPlainNumber(no)) << no;
}

TEST(RPT_XlsxExport, ContinuationPartsGoIntoOneSheetWithOneTitle) {
    auto list = MakeStyles();
    auto p1 = MakeReport(*list, 1, 3), p2 = MakeReport(*list, 2, 2), p3 = MakeReport(*list, 3, 2);
    p1->AddPageBreak(2);
    const RPT_RptWFtrs* parts[] = {p1.get(), p2.get(), p3.get()};
    TempDir dir;
    const std::string path = dir / "fuel.xlsx";
    std::string error;
    ASSERT_EQ(RPT_XlsxExport::Export(path, parts, {false, 3, 7, 2026}, error), 1) << error;

    const std::string sheet = ReadMember(path, "xl/worksheets/sheet1.xml");
    ASSERT_FALSE(sheet.empty());
    EXPECT_EQ(Count(sheet, ">Fuel by jurisdiction<"), 1u);
    EXPECT_EQ(Count(sheet, ">Unit<"), 1u);
    EXPECT_EQ(Count(sheet, "<row "), 3u + 3 + 2 + 2);
    // The last body row of part three is sheet row 10, its dollars a number.
    EXPECT_NE(sheet.find("<c r=\"A10\""), std::string::npos);
    EXPECT_NE(sheet.find(">U3-1<"), std::string::npos);
    EXPECT_NE(sheet.find("<c r=\"D10\" s=\""), std::string::npos);
    EXPECT_NE(sheet.find("<v>1.5</v>"), std::string::npos);
    // Headings frozen below row 3, a break before body row 2 (sheet row 6), no grid lines, fit to one page wide.
    EXPECT_NE(sheet.find("topLeftCell=\"A4\""), std::string::npos);
    EXPECT_NE(sheet.find("<brk id=\"5\""), std::string::npos);
    EXPECT_NE(sheet.find("showGridLines=\"0\""), std::string::npos);
    EXPECT_NE(sheet.find("fitToHeight=\"0\""), std::string::npos);
    EXPECT_NE(sheet.find("<oddFooter>&amp;L"), std::string::npos);
    EXPECT_NE(sheet.find("3/7/2026    Page &amp;P of &amp;N"), std::string::npos);
    EXPECT_NE(sheet.find("<oddHeader>&amp;L&amp;B&amp;\"DejaVu Sans\"&amp;8Acme Trucking"), std::string::npos);
    // Column widths: "Dollars" (7) + 2.
    EXPECT_NE(sheet.find("<col min=\"4\" max=\"4\" width=\"9"), std::string::npos);

    const std::string workbook = ReadMember(path, "xl/workbook.xml");
    EXPECT_NE(workbook.find("_xlnm.Print_Titles"), std::string::npos);
    const std::string styles = ReadMember(path, "xl/styles.xml");
    EXPECT_NE(styles.find("#,##0.00"), std::string::npos);
    EXPECT_NE(styles.find("FFC0C0C0"), std::string::npos); // the heading's grey shading
    EXPECT_NE(styles.find("DejaVu Sans"), std::string::npos);
}

TEST(RPT_XlsxExport, FailureIsReportedAndLeavesNoFile) {
    auto list = MakeStyles();
    auto p1 = MakeReport(*list, 1, 1);
    const RPT_RptWFtrs* parts[] = {p1.get()};
    TempDir dir;
    std::string error;
    const std::string missing = dir / "no/such/folder/fuel.xlsx";
    EXPECT_EQ(RPT_XlsxExport::Export(missing, parts, {}, error), 0);
    EXPECT_EQ(error, "The report could not be written to \"" + missing + "\": No such file or directory.");
    EXPECT_EQ(RPT_XlsxExport::Export(dir / "x.xlsx", {}, {}, error), 0);
    EXPECT_NE(error.find("there is no report"), std::string::npos);
    EXPECT_TRUE(std::filesystem::is_empty(dir.Path()));
}

} // namespace
