// Lines at and past the import's 511 characters, on both engines: a line that fits is stored whole, blanks padding
// a line past the limit cut nothing, and a line whose values run past the limit is refused and reported rather than
// stored with a value cut short; the lines after it are read as usual. Lines end at "\n", "\r\n" or a lone "\r".
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "foundation/db/DB_Record.h"
#include "foundation/util/TextFormat.h"
#include "import/DV_ImportMStop.h"
#include "import/DV_ImportTrailer.h"
#include "import/ImportFormat.h"
#include "import/ImportLineReader.h"
#include "import/ImportTestSupport.h"
#include "testsupport/TestDatabase.h"

namespace fs = std::filesystem;
using importtest::ScriptedProgress;

namespace {

class ImportLongLineTest : public testsupport::DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        if (IsSkipped()) return;
        ImportFormat::ResetSystemDefaults();
    }
    // The trailer's cost new as stored, or "none" when the trailer was not stored.
    static std::string CostNew(const std::string& number) {
        DB_Record row("Trailers", "*", ("Number = '" + number + "'").c_str());
        if (!row.Read()) return "none";
        std::string value;
        row.GetString("CostNew", value);
        return value;
    }
};

// A trailer line of the given length: number and owner, the owner's value padded with blanks inside its field so
// that the line's last value, the cost new 45000, ends at the given length; then `tail` more characters.
std::string TrailerLine(const std::string& number, size_t length, const std::string& tail = "") {
    const std::string head = number + ",Acme";
    const std::string rest = ",2019,N,SER1,1,Flatbed,2020,PL1,45000";
    return head + std::string(length - head.size() - rest.size(), ' ') + rest + tail;
}

TEST_P(ImportLongLineTest, ALineWhoseValuesRunPastTheLimitIsRefusedAndReported) {
    ImportFormat format("Default", 7);
    for (int i = 0; i < format.FieldCount(); ++i)
        format.Fields[static_cast<size_t>(i)].ColumnNumber = static_cast<short>(i + 1);
    format.CommaSeparated = true;
    const fs::path file = importtest::WriteLines(Database().Folder() / "long.tra", {
        TrailerLine("FITS", 511),
        TrailerLine("PADDED", 511, std::string(40, ' ')),
        TrailerLine("CUT", 515),  // cut at 511, its cost new would read 4
        TrailerLine("CUTTAB", 511, "\t,extra"),
        "AFTER,Acme,2019,N,SER4,1,Flatbed,2020,PL4,45000",
    });
    ScriptedProgress progress;
    DV_ImportTrailer importer(progress, file.string(), false, nullptr, format);
    EXPECT_EQ(importer.Run(), 1);
    gDatabase.CommitWork();

    const struct {
        const char* number;
        const char* costNew;
    } cases[] = {
        {"FITS", "45000"}, {"PADDED", "45000"}, {"CUT", "none"}, {"CUTTAB", "none"}, {"AFTER", "45000"},
    };
    for (const auto& c : cases) EXPECT_EQ(CostNew(c.number), c.costNew) << c.number;
    EXPECT_EQ(importer.GoodCount(), 3);
    EXPECT_EQ(importer.BadCount(), 2);
    EXPECT_EQ(progress.lastBad, 2) << "the dialog's counts take the refused lines";

    const std::string report = importtest::ReadText(Database().Folder() / "long.log");
    const std::string message = FormatText("%40s", "Line is longer than 511 characters");
    for (int line : {3, 4})
        EXPECT_NE(report.find(FormatText("Line %d\t : ", line) + message), std::string::npos) << line << "\n" << report;
    for (int line : {1, 2, 5})
        EXPECT_EQ(report.find(FormatText("Line %d\t : ", line)), std::string::npos) << line << "\n" << report;

    // A file that ends with such a line: the dialog's last counts, those shown when the user decides, take it too.
    const fs::path last = importtest::WriteLines(Database().Folder() / "last.tra", {
        "FIRST,Acme,2019,N,SER5,1,Flatbed,2020,PL5,45000",
        TrailerLine("LASTCUT", 515),
    });
    ScriptedProgress lastProgress;
    DV_ImportTrailer lastImporter(lastProgress, last.string(), false, nullptr, format);
    EXPECT_EQ(lastImporter.Run(), 1);
    gDatabase.CommitWork();
    EXPECT_EQ(lastImporter.BadCount(), 1);
    EXPECT_EQ(lastProgress.lastGood, 1);
    EXPECT_EQ(lastProgress.lastBad, 1);
    EXPECT_EQ(lastProgress.lastSteps, 2);
}

// The same five multi-stop lines (two trips, two fuel stops) with each kind of line end. Read by "\n" alone, the
// file of lone carriage returns was one line of 384 characters: its first stop made a trip, the four other lines
// were lost, and the import counted one good line and no bad one.
TEST_P(ImportLongLineTest, EveryKindOfLineEndImportsEveryLine) {
    using importtest::TrpLine;
    const std::vector<std::string> lines = {
        TrpLine("1001", "101", "05/04/2026", "0600AM", "Chicago, IL"),
        TrpLine("1001", "101", "05/04/2026", "1030AM", "Indianapolis, IN", "95.5"),
        TrpLine("1001", "101", "05/04/2026", "0230PM", "Columbus, OH"),
        TrpLine("1002", "101", "05/05/2026", "0700AM", "Columbus, OH"),
        TrpLine("1002", "101", "05/05/2026", "1100AM", "Pittsburgh, PA", "110"),
    };
    Exec("insert into Units (ID, ActiveUnit) values ('101', 'Y')");
    gDatabase.CommitWork();
    const struct {
        const char* name;
        const char* end;
    } ends[] = {{"newline", "\n"}, {"carriage return and newline", "\r\n"}, {"carriage return", "\r"},
                {"carriage return, last line without", "\r"}};
    for (const auto& e : ends) {
        std::string text;
        for (const auto& line : lines) text += line + e.end;
        if (std::string_view(e.name).ends_with("without")) text.pop_back();
        const fs::path file = Database().Folder() / "ends.trp";
        std::ofstream(file, std::ios::binary) << text;
        ScriptedProgress progress;
        const ImportFormat format("Default", 1);
        DV_ImportMStop importer(progress, file.string(), false, nullptr, format);
        EXPECT_EQ(importer.Run(), 1) << e.name;
        EXPECT_EQ(importer.GoodCount(), 5) << e.name << "\n" << importtest::ReadText(Database().Folder() / "ends.log");
        EXPECT_EQ(importer.BadCount(), 0) << e.name;
        EXPECT_EQ(DBCountRows("Trips"), 2) << e.name;
        EXPECT_EQ(DBCountRows("TripStops", "StopType = 'FS'"), 2) << e.name;
        EXPECT_EQ(DBCountRows("TripStops", "CityZip = 'Pittsburgh, PA'"), 1) << e.name;
        Exec("delete from TripStops; delete from TripLegs; delete from Trips");
        gDatabase.CommitWork();
    }
}

DERVANE_DB_TEST_SUITE(ImportLongLineTest);

// The reader every part of the import takes lines from: where lines end, what is kept of a long one and whether
// more than blanks was cut, including a "\r\n" split between two of its blocks (64 KiB).
TEST(ImportLineReader, EndsLinesAtEveryLineEndAndKeepsTheFirstBytesOfALongLine) {
    const std::string longLine(65535, 'x');
    const struct {
        std::string text;
        std::size_t limit;
        std::vector<std::string> lines;
        std::vector<bool> cut;
    } cases[] = {
        {"", 10, {}, {}},
        {"a\nb\r\nc\rd", 10, {"a", "b", "c", "d"}, {false, false, false, false}},
        {"a\r\r\nb\n\n", 10, {"a", "", "b", ""}, {false, false, false, false}},
        {"\r\n\r\n", 10, {"", ""}, {false, false}},
        {"abcdef\nxy", 3, {"abc", "xy"}, {true, false}},
        {"abc \t \r  z", 3, {"abc", "  z"}, {false, false}},
        {"abc \tq\n", 3, {"abc"}, {true}},
        {longLine + "\r\nnext", 511, {std::string(511, 'x'), "next"}, {true, false}},
        {longLine + "\r", 70000, {longLine}, {false}},
        {longLine + "yz\r\n", 70000, {longLine + "yz"}, {false}},
    };
    for (const auto& c : cases) {
        std::istringstream input(c.text);
        ImportLineReader reader(input, c.limit);
        std::vector<std::string> lines;
        std::vector<bool> cut;
        for (std::string line; reader.Next(line);) {
            lines.push_back(line);
            cut.push_back(reader.Cut());
        }
        EXPECT_EQ(lines, c.lines) << c.text.substr(0, 40);
        EXPECT_EQ(cut, c.cut) << c.text.substr(0, 40);
    }
}

// A file of UTF-16 text (its mark first, either byte order) gives the lines of the same text in UTF-8, a character
// split between two blocks included; a unit that is half of no pair is U+FFFD. Without the mark the bytes are read
// as they stand.
TEST(ImportLineReader, ReadsAUnicodeFileAsUtf8) {
    const auto wide = [](const std::u16string& units, bool little) {
        std::string bytes = little ? "\xFF\xFE" : "\xFE\xFF";
        for (const char16_t unit : units) {
            const char low = static_cast<char>(unit & 0xFF), high = static_cast<char>(unit >> 8);
            bytes += little ? std::string{low, high} : std::string{high, low};
        }
        return bytes;
    };
    // The first block is 65,536 bytes: after the mark, 32,766 units and the first half of the truck's pair.
    const std::u16string before(32766, u'x');
    const struct {
        std::string bytes;
        std::vector<std::string> lines;
    } cases[] = {
        {wide(u"T1,Caf\u00e9\r\nT2\rT3\n", true), {"T1,Caf\u00e9", "T2", "T3"}},
        {wide(u"T1,Caf\u00e9\r\nT2\rT3\n", false), {"T1,Caf\u00e9", "T2", "T3"}},
        {wide(before + u"\U0001F69A\nz", true), {std::string(32766, 'x') + "\U0001F69A", "z"}},
        {wide(u"a\xD83D" u"b\n\xDE9A", true), {"a\uFFFDb", "\uFFFD"}},
        {wide(u"", true), {}},
        {"\xFF\xFE\x41", {}},
        {"\xFFx\n", {"\xFFx"}},
        {"\xFE", {"\xFE"}},
    };
    for (const auto& c : cases) {
        std::istringstream input(c.bytes);
        ImportLineReader reader(input, 70000);
        std::vector<std::string> lines;
        for (std::string line; reader.Next(line);) lines.push_back(line);
        EXPECT_TRUE(lines == c.lines) << c.bytes.substr(0, 12) << " gave " << lines.size() << " lines: "
                                      << (lines.empty() ? "" : lines.back().substr(0, 40));
    }
}

} // namespace
