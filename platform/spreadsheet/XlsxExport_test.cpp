// An exported .xlsx holds the same values, formulas, names and page set-up: read back by unzipping its XML.
#include "platform/spreadsheet/XlsxExport.h"

#include "platform/spreadsheet/Book.h"
#include "platform/spreadsheet/WorkbookFile.h"
#include "platform/os/ReplacingFile.h"
#include "testsupport/FileSizeLimit.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <memory>
#include <string_view>

using namespace platform::ss;
namespace fs = std::filesystem;

namespace {

std::string Unzip(const fs::path& archive, const char* member) {
    std::string cmd = "unzip -p '" + archive.string() + "' '" + member + "'";
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(cmd.c_str(), "r"), pclose);
    std::string out;
    std::array<char, 4096> buf;
    size_t n;
    while (pipe && (n = fread(buf.data(), 1, buf.size(), pipe.get())) > 0)
        out.append(buf.data(), n);
    return out;
}

} // namespace

TEST(XlsxExport, ValuesFormulasNamesAndPageSetUpArrive) {
    Book book;
    book.SetTextRC(1, 1, "Jurisdiction");
    book.SetTextRC(2, 1, "KY");
    book.SetNumberRC(2, 2, 1234.5);
    book.SetNumberRC(2, 3, 0.285);
    book.SetFormulaRC(2, 4, "=ROUND(B2*C2,2)");
    book.SetFormulaRC(3, 4, "=IF(D2>0,\"due\",\"none\")");
    book.SetDefinedName("TaxRate", "$C$2");
    book.SetSelection(2, 3, 2, 3);
    book.SetNumberFormat("$#.00##");
    book.SetEnableProtection(true);
    book.Print().header = "&LCompany&RPage &P of &N";
    book.Print().area = "$A$1:$D$3";
    book.SetColWidth(1, 1, 20 * 256);

    fs::path path = fs::temp_directory_path() / ("export-" + std::to_string(::getpid()) + ".xlsx");
    ASSERT_EQ(book.Write(path.string(), kFileXlsx), kSSOk);

    std::string sheet = Unzip(path, "xl/worksheets/sheet1.xml");
    std::string wb = Unzip(path, "xl/workbook.xml");
    std::string strings = Unzip(path, "xl/sharedStrings.xml");
    std::string styles = Unzip(path, "xl/styles.xml");
    fs::remove(path);
    ASSERT_FALSE(sheet.empty());
    EXPECT_NE(sheet.find("<f>ROUND(B2*C2,2)</f><v>351.83</v>"), std::string::npos) << sheet;
    EXPECT_NE(sheet.find("<v>1234.5</v>"), std::string::npos);
    EXPECT_NE(sheet.find("<v>due</v>"), std::string::npos);
    EXPECT_NE(sheet.find("<sheetProtection"), std::string::npos);
    EXPECT_NE(sheet.find("<oddHeader>&amp;LCompany&amp;RPage &amp;P of &amp;N</oddHeader>"), std::string::npos);
    EXPECT_NE(wb.find("<definedName name=\"TaxRate\">Sheet1!$C$2</definedName>"), std::string::npos) << wb;
    EXPECT_NE(wb.find("_xlnm.Print_Area"), std::string::npos);
    EXPECT_NE(strings.find("Jurisdiction"), std::string::npos);
    EXPECT_NE(styles.find("formatCode=\"$#.00##\""), std::string::npos);
}

TEST(XlsxExport, UnwritablePathFailsWithAReason) {
    Workbook book;
    std::string error;
    EXPECT_FALSE(ExportXlsx(book, 0, "/nonexistent-folder/x.xlsx", error));
    EXPECT_NE(error.find("x.xlsx"), std::string::npos);
    EXPECT_FALSE(ExportXlsx(book, 3, "/tmp/x.xlsx", error));
}

TEST(XlsxExport, SavesAndExportsReplaceTheTargetOnlyWhenCompleteOnDisk) {
    const fs::path dir = fs::temp_directory_path() / ("replace-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    auto read = [](const fs::path& p) {
        std::ifstream in(p, std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    };
    Workbook book;
    book.SetNumber(0, 1, 1, 1);
    std::string error;
    const fs::path vts = dir / "form.vts", xlsx = dir / "form.xlsx";
    ASSERT_TRUE(WriteWorkbookFile(book, vts.string(), error)) << error;
    ASSERT_TRUE(ExportXlsx(book, 0, xlsx.string(), error)) << error;
    const std::string oldVts = read(vts), oldXlsx = read(xlsx);

    book.SetNumber(0, 1, 1, 2);
    for (int step : {1, 2}) { // the disk fills while writing, or before the rename
        platform::os::InjectReplacingFileFault(step);
        EXPECT_FALSE(WriteWorkbookFile(book, vts.string(), error)) << step;
        EXPECT_NE(error.find("No space left"), std::string::npos) << error;
        platform::os::InjectReplacingFileFault(step);
        EXPECT_FALSE(ExportXlsx(book, 0, xlsx.string(), error)) << step;
        EXPECT_NE(error.find("form.xlsx"), std::string::npos) << error;
    }
    platform::os::InjectReplacingFileFault(0);
    EXPECT_EQ(read(vts), oldVts);
    EXPECT_EQ(read(xlsx), oldXlsx);
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 2) << "no temporary file left";

    ASSERT_TRUE(WriteWorkbookFile(book, vts.string(), error)) << error;
    EXPECT_NE(read(vts), oldVts);
    fs::remove_all(dir);
}

// The disk fills while the writer assembles the sheet in a working file of its own, which is larger than the packed
// spreadsheet: the export fails and the earlier file stays, rather than a packed sheet that ends where the room ran
// out.
TEST(XlsxExport, AFullDiskUnderTheWorkingFileKeepsTheEarlierFile) {
    const fs::path dir = fs::temp_directory_path() / ("xlsx-full-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    Workbook book;
    for (int row = 1; row <= 4000; ++row)
        for (int col = 1; col <= 3; ++col) book.SetNumber(0, row, col, row * 10 + col);
    const fs::path xlsx = dir / "rows.xlsx";
    std::string error;
    ASSERT_TRUE(ExportXlsx(book, 0, xlsx.string(), error)) << error;
    const auto packed = fs::file_size(xlsx);
    const auto rows = Unzip(xlsx, "xl/worksheets/sheet1.xml").size();
    ASSERT_GT(rows, 2 * packed) << "the working file must be the larger for this case";
    std::ifstream in(xlsx, std::ios::binary);
    const std::string earlier((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    in.close();
    book.SetNumber(0, 4000, 3, -1);
    {
        testsupport::FileSizeLimit full(packed + (rows - packed) / 2);
        EXPECT_FALSE(ExportXlsx(book, 0, xlsx.string(), error));
    }
    std::ifstream again(xlsx, std::ios::binary);
    EXPECT_EQ(std::string((std::istreambuf_iterator<char>(again)), std::istreambuf_iterator<char>()), earlier);
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1) << "no temporary file left";
    fs::remove_all(dir);
}

// A sheet whose last rows hold only a height (a form's spacing below its figures) is whole: the writer packs such a
// row as an empty element, which the check of the packed sheet takes as the last row as it takes one of cells.
TEST(XlsxExport, ASheetEndingInRowsOfOnlyAHeightIsExported) {
    const fs::path dir = fs::temp_directory_path() / ("xlsx-heights-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const struct {
        const char* name;
        std::map<int, int> heights; // row -> twips
    } cases[] = {{"below the cells", {{2, 400}, {40, 600}}},
                 {"on the last row of cells", {{3, 400}}},
                 {"only row 1, no cells", {{1, 300}}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Workbook book;
        if (std::string_view(c.name) != "only row 1, no cells")
            for (int row = 1; row <= 3; ++row) book.SetNumber(0, row, 1, row);
        for (const auto& [row, twips] : c.heights) book.GetSheet(0).rowHeights[row] = twips;
        const fs::path xlsx = dir / "form.xlsx";
        std::string error;
        ASSERT_TRUE(ExportXlsx(book, 0, xlsx.string(), error)) << error;
        EXPECT_TRUE(PackedSheetIsWhole(xlsx.string()));
        const std::string sheet = Unzip(xlsx, "xl/worksheets/sheet1.xml");
        EXPECT_NE(sheet.find("<row r=\"" + std::to_string(c.heights.rbegin()->first) + "\""), std::string::npos)
            << sheet;
        fs::remove(xlsx);
    }
    fs::remove_all(dir);
}
