// A file saved as UTF-8 by an editor or a spreadsheet starts with a byte order mark: it belongs to no line, so the
// first line reads as the others do, by fixed columns and by values (both engines).
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include <QString>

#include "foundation/db/DB_Record.h"
#include "import/DV_ImportSTA.h"
#include "import/DV_ImportTrailer.h"
#include "import/ImportFormat.h"
#include "platform/os/ByteOrderMark.h"
#include "import/ImportTestSupport.h"
#include "testsupport/TestDatabase.h"

namespace fs = std::filesystem;
using importtest::ScriptedProgress;

namespace {

const std::string kMark = "\xEF\xBB\xBF";

TEST(SkipByteOrderMark, PassesOverTheMarkAloneAndLeavesAnyOtherStart) {
    const struct {
        std::string text;
        const char* rest;
    } cases[] = {
        {kMark + "T1,Acme", "T1,Acme"}, {"T1,Acme", "T1,Acme"}, {kMark, ""},
        {"\xEF\xBB", "\xEF\xBB"},       {"\xEF\xBBX", "\xEF\xBBX"}, {"", ""},
        {kMark + kMark + "x", "\xEF\xBB\xBFx"},  // only one mark is the file's
    };
    for (const auto& c : cases) {
        std::istringstream input(c.text);
        platform::os::SkipByteOrderMark(input);
        std::string rest;
        std::getline(input, rest, '\0');
        EXPECT_EQ(rest, c.rest) << c.text.size();
    }
}

class ImportByteOrderMarkTest : public testsupport::DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        if (IsSkipped()) return;
        ImportFormat::ResetSystemDefaults();
        Exec("insert into Units (ID, ActiveUnit) values ('U1', 'Y')");
        gDatabase.CommitWork();
    }
    // Writes the lines with a byte order mark before the first.
    fs::path WriteMarked(const std::string& name, const std::vector<std::string>& lines) {
        const fs::path path = Database().Folder() / name;
        std::ofstream out(path, std::ios::binary);
        out << kMark;
        for (const auto& line : lines) out << line << "\r\n";
        return path;
    }
};

TEST_P(ImportByteOrderMarkTest, TheFirstTrailerOfAMarkedFileKeepsItsNumberAndColumns) {
    // Comma-separated: the first value is the number without the mark.
    ImportFormat values("Default", 7);
    for (int i = 0; i < values.FieldCount(); ++i)
        values.Fields[static_cast<size_t>(i)].ColumnNumber = static_cast<short>(i + 1);
    values.CommaSeparated = true;
    const fs::path csv = WriteMarked("marked.tra", {"M1,Acme,2019,N,S1,1,Flatbed,2020,P1,1"});
    // Fixed columns: the shipped sample, whose first line's every column would move by three.
    std::ifstream sample(fs::path(IMPORT_SAMPLE_DIR) / "sample.tra");
    std::vector<std::string> lines;
    for (std::string line; std::getline(sample, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
    }
    const fs::path fixed = WriteMarked("sample.tra", lines);
    const ImportFormat columns("Default", 7);
    using Case = std::pair<fs::path, const ImportFormat*>;
    for (const auto& [file, format] : {Case{csv, &values}, Case{fixed, &columns}}) {
        ScriptedProgress progress;
        DV_ImportTrailer importer(progress, file.string(), false, nullptr, *format);
        EXPECT_EQ(importer.Run(), 1);
        EXPECT_EQ(importer.BadCount(), 0) << importtest::ReadText(fs::path(file).replace_extension(".log"));
    }
    EXPECT_EQ(DBCountRows("Trailers", "Number = 'M1' and Owner = 'Acme' and ModelYear = 2019"), 1);
    EXPECT_EQ(DBCountRows("Trailers", "Number = 'T-501' and Owner = 'Keller Transport LLC' and ModelYear = 2018"), 1);
}

// A file saved as "Unicode" text (UTF-16, as Windows editors and spreadsheets write it, little- or big-endian, with
// its mark) reads as the same text saved as UTF-8: every line, every field and every column.
TEST_P(ImportByteOrderMarkTest, AUnicodeFileReadsAsItsText) {
    const auto utf16 = [](const std::string& text, bool little) {
        std::string bytes = little ? "\xFF\xFE" : "\xFE\xFF";
        const std::u16string units = QString::fromStdString(text).toStdU16String();
        for (const char16_t unit : units) {
            const char low = static_cast<char>(unit & 0xFF), high = static_cast<char>(unit >> 8);
            bytes += little ? std::string{low, high} : std::string{high, low};
        }
        return bytes;
    };
    ImportFormat values("Default", 7);
    for (int i = 0; i < values.FieldCount(); ++i)
        values.Fields[static_cast<size_t>(i)].ColumnNumber = static_cast<short>(i + 1);
    values.CommaSeparated = true;
    std::ifstream sample(fs::path(IMPORT_SAMPLE_DIR) / "sample.tra");
    std::stringstream fixedText;
    fixedText << sample.rdbuf();
    const ImportFormat columns("Default", 7);
    struct Case {
        const char* name;
        std::string text;
        bool little;
        const ImportFormat* format;
    };
    const Case cases[] = {
        {"le.csv", "L1,Caf\u00e9 Fr\u00e8res,2019,N,S1,1,Flatbed,2020,P1,1\r\n"
                   "L2,\U0001F69A Haulers,2018,U,S2,1,Van,2020,P2,1\r\n", true, &values},
        {"be.csv", "B1,Acme,2019,N,S3,1,Van,2020,P3,1\nB2,Acme,2017,U,S4,1,Van,2020,P4,1", false, &values},
        {"sample.tra", fixedText.str(), true, &columns},
    };
    for (const Case& c : cases) {
        const fs::path file = Database().Folder() / c.name;
        std::ofstream(file, std::ios::binary) << utf16(c.text, c.little);
        ScriptedProgress progress;
        DV_ImportTrailer importer(progress, file.string(), false, nullptr, *c.format);
        EXPECT_EQ(importer.Run(), 1) << c.name;
        EXPECT_EQ(importer.BadCount(), 0) << c.name << "\n" << importtest::ReadText(fs::path(file).replace_extension(".log"));
    }
    EXPECT_EQ(DBCountRows("Trailers", "Number = 'L1' and Owner = 'Caf\u00e9 Fr\u00e8res' and ModelYear = 2019"), 1);
    EXPECT_EQ(DBCountRows("Trailers", "Number = 'L2' and Owner = '\U0001F69A Haulers'"), 1);
    EXPECT_EQ(DBCountRows("Trailers", "Number in ('B1', 'B2') and Owner = 'Acme'"), 2);
    EXPECT_EQ(DBCountRows("Trailers", "Number = 'T-501' and Owner = 'Keller Transport LLC' and ModelYear = 2018"), 1);
    EXPECT_EQ(DBCountRows("Trailers"), 6) << "no line of the marks or the zero bytes of the wide characters";
}

// A state-mileage batch tells its header lines by the first line's length: the mark does not make the first
// header longer than the others.
TEST_P(ImportByteOrderMarkTest, AMarkedStateMileageBatchTellsEveryHeader) {
    const auto header = [](const char* trip, const char* start) {
        return FormatText("%-10s%-10s%-30s%-30s%-10s%-10s", trip, "U1", "Chicago, IL", "Gary, IN", start, start);
    };
    const auto state = [](const char* code, const char* miles) {
        return std::string(100, ' ') + FormatText("%-2s%8s%8s", code, "0", miles);
    };
    const fs::path file = WriteMarked("marked.sta", {header("B1", "03/02/2026"), state("IL", "20"),
                                                     header("B2", "03/03/2026"), state("IN", "15")});
    const ImportFormat format("Default", 2);
    ScriptedProgress progress;
    DV_ImportSTA importer(progress, file.string(), false, nullptr, format);
    EXPECT_EQ(importer.Run(), 1);
    EXPECT_EQ(importer.BadCount(), 0) << importtest::ReadText(Database().Folder() / "marked.log");
    EXPECT_EQ(DBCountRows("Trips", "Number in ('B1', 'B2')"), 2);
    EXPECT_EQ(DBCountRows("TripLegs", "TripNumber = 'B1' and Jurisdiction = 'IL'"), 1);
    EXPECT_EQ(DBCountRows("TripLegs", "TripNumber = 'B2' and Jurisdiction = 'IN'"), 1);
}

DERVANE_DB_TEST_SUITE(ImportByteOrderMarkTest);

} // namespace
