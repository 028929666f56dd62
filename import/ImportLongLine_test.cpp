// Lines at and past the import's 511 characters, on both engines: a line that fits is stored whole, blanks padding
// a line past the limit cut nothing, and a line whose values run past the limit is refused and reported rather than
// stored with a value cut short; the lines after it are read as usual.
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "foundation/db/DB_Record.h"
#include "foundation/util/TextFormat.h"
#include "import/DV_ImportTrailer.h"
#include "import/ImportFormat.h"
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
}

DERVANE_DB_TEST_SUITE(ImportLongLineTest);

} // namespace
