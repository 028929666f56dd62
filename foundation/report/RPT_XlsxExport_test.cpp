// Spreadsheet export written straight from the model: one worksheet for all continuation parts, numbers as
// numbers, formats, frozen headings, print titles, breaks, header and footer; failures are reported.
#include "foundation/report/RPT_XlsxExport.h"
#include "foundation/report/RPT_TestFiles.h"
#include "foundation/report/RPT_TestReports.h"

#include "testsupport/FileSizeLimit.h"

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

// The element of cell `ref` in a worksheet's XML, from "<c " to its end; "" when the cell is not there.
std::string CellXml(const std::string& sheet, const std::string& ref) {
    const auto start = sheet.find("<c r=\"" + ref + "\"");
    if (start == std::string::npos) return {};
    const auto open = sheet.find('>', start);
    if (sheet[open - 1] == '/') return sheet.substr(start, open + 1 - start);
    return sheet.substr(start, sheet.find("</c>", start) + 4 - start);
}

// Dates and times under a date or time format are the day numbers other programs count with; other texts, a trip
// number that reads like a date among them, stay as written.
TEST(RPT_XlsxExport, DatesAndTimesUnderADateFormatAreDayNumbers) {
    auto list = MakeStyles();
    list->Add(std::make_unique<RPT_RWFStyle>("ColDate", nullptr, RPT_AlignLeft, 0, "mmm dd, yyyy"));
    list->Add(std::make_unique<RPT_RWFStyle>("ColTime", nullptr, RPT_AlignRight, 0, "h\":\"mm"));
    RPT_RptWFtrs report(list.get(), "Default");
    report.Title().AddRow("Trips of Montr\xC3\xA9" "al");
    report.ColumnHeadings().AddRow("Trip\tDate\tTime\tNote");
    report.AddRow("10-12\t2003-12-25\t13:45\tCaf\xC3\xA9 & <Co>");
    report.AddRow("007\t2011-04-02 08:00:00 pm\t08:00:00 am\t2003-12-25");
    report.AddRow("Total\tnone\t\t");
    report.SetColumnStyle("ColDate", 1);
    report.SetColumnStyle("ColTime", 2);
    const RPT_RptWFtrs* parts[] = {&report};
    TempDir dir;
    const std::string path = dir / "dates.xlsx";
    std::string error;
    ASSERT_EQ(RPT_XlsxExport::Export(path, parts, {}, error), 1) << error;
    const std::string sheet = ReadMember(path, "xl/worksheets/sheet1.xml");
    ASSERT_FALSE(sheet.empty());

    struct Case {
        const char* ref;
        const char* holds;
    };
    for (const Case& c : {Case{"B3", "<v>37980</v>"},                  // 25 December 2003
                          Case{"C3", "<v>0.5729166666666"},            // 13:45
                          Case{"B4", "<v>40635.8333333"},              // 2 April 2011, 8 in the evening
                          Case{"C4", "<v>0.3333333333333"},            // 8 in the morning
                          Case{"B5", "<t>none</t>"},                   // no date: text
                          Case{"A3", "<t>10-12</t>"},                  // no date format: text
                          Case{"A4", "<t>007</t>"},
                          Case{"D4", "<t>2003-12-25</t>"},
                          Case{"D3", "<t>Caf\xC3\xA9 &amp; &lt;Co&gt;</t>"},
                          Case{"A1", "<t>Trips of Montr\xC3\xA9" "al</t>"}}) {
        const std::string cell = CellXml(sheet, c.ref);
        EXPECT_NE(cell.find(c.holds), std::string::npos) << c.ref << ": " << cell;
        EXPECT_EQ(cell.find("t=\"inlineStr\"") == std::string::npos, c.holds[1] == 'v') << c.ref << ": " << cell;
    }
    // The date cells keep the date format, which the workbook's styles carry.
    const std::string styles = ReadMember(path, "xl/styles.xml");
    EXPECT_NE(styles.find("formatCode=\"mmm dd, yyyy\""), std::string::npos);
}

// A text longer than a cell holds (32,767 characters) is cut to that many characters, never left out of the file;
// accented letters count as one character each and are not split.
TEST(RPT_XlsxExport, ATextLongerThanACellHoldsIsCutNotLeftOut) {
    auto list = MakeStyles();
    RPT_RptWFtrs report(list.get(), "Default");
    report.ColumnHeadings().AddRow("Unit\tNote");
    const std::string e = "\xC3\xA9"; // é
    std::string accents;
    for (int i = 0; i < 40000; ++i) accents += e;
    const struct {
        std::string text;
        std::string kept;
    } cases[] = {{std::string(32767, 'x'), std::string(32767, 'x')},
                 {std::string(40000, 'y'), std::string(32767, 'y')},
                 {accents, accents.substr(0, 2 * 32767)}};
    for (const auto& c : cases) report.AddRow("U1\t" + c.text);
    const RPT_RptWFtrs* parts[] = {&report};
    TempDir dir;
    const std::string path = dir / "notes.xlsx";
    std::string error;
    ASSERT_EQ(RPT_XlsxExport::Export(path, parts, {}, error), 1) << error;
    const std::string sheet = ReadMember(path, "xl/worksheets/sheet1.xml");
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const std::string ref = "B" + std::to_string(i + 2);
        const std::string cell = CellXml(sheet, ref);
        EXPECT_NE(cell.find("<t>" + cases[i].kept + "</t>"), std::string::npos) << ref << " holds " << cell.size();
    }
}

// A report wider than a sheet (16,384 columns; a longer one, past 1,048,576 rows, is refused the same way) is not
// saved: a sheet without the cells past its edge would pass for the whole report.
TEST(RPT_XlsxExport, AReportLargerThanASheetIsRefusedAndLeavesNoFile) {
    auto list = MakeStyles();
    for (const std::size_t cells : {std::size_t{16384}, std::size_t{16385}}) {
        SCOPED_TRACE(cells);
        RPT_RptWFtrs report(list.get(), "Default");
        std::string row = "U1";
        for (std::size_t i = 1; i < cells; ++i) row += "\t" + std::to_string(i);
        report.AddRow(row);
        const RPT_RptWFtrs* parts[] = {&report};
        TempDir dir;
        const std::string path = dir / "wide.xlsx";
        std::string error;
        if (cells == 16384) {
            EXPECT_EQ(RPT_XlsxExport::Export(path, parts, {}, error), 1) << error;
            EXPECT_NE(ReadMember(path, "xl/worksheets/sheet1.xml").find("<c r=\"XFD1\""), std::string::npos);
        } else {
            EXPECT_EQ(RPT_XlsxExport::Export(path, parts, {}, error), 0);
            EXPECT_EQ(error, "The report could not be written to \"" + path +
                                 "\": the report has more rows or columns than a spreadsheet holds (1048576 rows, "
                                 "16384 columns).");
            EXPECT_TRUE(std::filesystem::is_empty(dir.Path()));
        }
    }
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

// The disk fills while the rows are written to the writer's own working file, which is larger than the packed
// spreadsheet: the export fails and leaves no file, rather than a packed sheet that ends where the room ran out.
TEST(RPT_XlsxExport, AFullDiskUnderTheWorkingFileLeavesNoFile) {
    auto list = MakeStyles();
    auto report = MakeReport(*list, 1, 4000);
    const RPT_RptWFtrs* parts[] = {report.get()};
    TempDir dir;
    const std::string path = dir / "fuel.xlsx";
    std::string error;
    ASSERT_EQ(RPT_XlsxExport::Export(path, parts, {}, error), 1) << error;
    const auto packed = std::filesystem::file_size(path);
    const auto rows = ReadMember(path, "xl/worksheets/sheet1.xml").size();
    ASSERT_GT(rows, 2 * packed) << "the working file must be the larger for this case";
    std::filesystem::remove(path);
    {
        testsupport::FileSizeLimit full(packed + (rows - packed) / 2);
        EXPECT_EQ(RPT_XlsxExport::Export(path, parts, {}, error), 0)
            << "saved with " << Count(ReadMember(path, "xl/worksheets/sheet1.xml"), "<row ") << " rows";
    }
    EXPECT_NE(error.find("could not be written"), std::string::npos) << error;
    EXPECT_TRUE(std::filesystem::is_empty(dir.Path()));
}

} // namespace
