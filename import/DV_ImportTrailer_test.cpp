// The trailer importer on both engines: new trailers are stored with what was read, a known number is refused,
// each flaw has its report line, and only a missing number keeps a line out.
#include <filesystem>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "foundation/db/DB_Record.h"
#include "import/DV_ImportTrailer.h"
#include "import/ImportFormat.h"
#include "import/ImportTestSupport.h"
#include "testsupport/TestDatabase.h"

namespace fs = std::filesystem;
using importtest::ScriptedProgress;

namespace {

class TrailerImportTest : public testsupport::DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        if (IsSkipped()) return;
        ImportFormat::ResetSystemDefaults();
        Exec("insert into Trailers (Number, Owner) values ('KNOWN', 'Us')");
        gDatabase.CommitWork();
    }
    static std::string Row(const std::string& number) {
        DB_Record row("Trailers", "*", ("Number = '" + number + "'").c_str());
        if (!row.Read()) return "none";
        std::string out;
        for (const char* column : {"Owner", "ModelYear", "Age", "SerialNumber", "PurchasePrice", "TrailerType",
                                   "YearAcquired", "LicensePlate", "CostNew"}) {
            std::string value;
            row.GetString(column, value);
            out += value + "|";
        }
        return out;
    }
    fs::path WriteFile(const std::string& name, const std::vector<std::string>& lines) {
        return importtest::WriteLines(Database().Folder() / name, lines);
    }
    static std::string Read(const fs::path& path) { return importtest::ReadText(path); }
};

TEST_P(TrailerImportTest, EachLineIsStoredWithWhatWasReadAndEveryFlawReported) {
    // Every field as its comma-separated value: number, owner, model year, age, serial, price, type, year
    // acquired, plate, cost new.
    ImportFormat format("Default", 7);
    for (int i = 0; i < format.FieldCount(); ++i) format.Fields[static_cast<size_t>(i)].ColumnNumber = static_cast<short>(i + 1);
    format.CommaSeparated = true;
    const fs::path file = WriteFile("trailers.tra", {
        "T1,Acme,2019,u,SER1,30000,flatbed,2020,PL1,45000",
        "T2,,20x9,Q,SER2,30000,van,2020,PL2,45000",
        "KNOWN,Acme,2019,N,SER3,1,Flatbed,2020,PL3,1",
        ",Acme,2019,N,SER4,1,Flatbed,2020,PL4,1",
        "T3,Acme,2019,N,SER5,1,Hovercraft,2020,PL5,",
        "TRAILER-0000000000001,Acme,2019,N,SER6,1,Flatbed,2020,PL6,1",
    });
    ScriptedProgress progress;
    DV_ImportTrailer importer(progress, file.string(), false, nullptr, format);
    EXPECT_EQ(importer.Run(), 1);
    gDatabase.CommitWork();
    EXPECT_EQ(Row("T1"), "Acme|2019|u|SER1|30000|flatbed|2020|PL1|45000|");
    EXPECT_EQ(Row("T2"), "|0|N|SER2|30000|van|2020|PL2|45000|") << "a part of \"Dry Van\" is a trailer type";
    EXPECT_EQ(Row("KNOWN"), "Us|0|N||0||0||0|");
    EXPECT_EQ(Row("T3"), "Acme|2019|N|SER5|1|Dry Bulk|2020|PL5|0|");
    EXPECT_EQ(DBCountRows("Trailers"), 4);
    EXPECT_EQ(importer.GoodCount(), 1);
    EXPECT_EQ(importer.BadCount(), 5);
    const std::string report = Read(Database().Folder() / "trailers.log");
    const auto says = [&](int line, const std::string& message) {
        return report.find(FormatText("Line %d\t : ", line) + FormatText("%40s", message)) != std::string::npos;
    };
    EXPECT_TRUE(says(2, "Owner is not specified")) << report;
    EXPECT_TRUE(says(2, "Invalid model year"));
    EXPECT_TRUE(says(2, "An invalid age value"));
    EXPECT_TRUE(says(3, "Trailer already exists"));
    EXPECT_TRUE(says(4, "Trailer number is not specified"));
    EXPECT_TRUE(says(5, "An invalid trailer type"));
    EXPECT_TRUE(says(5, "Cost new is not specified"));
    EXPECT_TRUE(says(6, "Trailer number is longer than 20 characters")) << "refused, not cut to 20";
}

// Without the age and trailer-type fields every trailer is new ("N") and of the first type, "Dry Bulk"; a line
// whose number alone is missing reports that alone.
TEST_P(TrailerImportTest, WithoutAgeAndTypeFieldsEveryTrailerTakesTheDefaults) {
    ImportFormat format("Default", 7);
    for (int i = 0; i < format.FieldCount(); ++i) format.Fields[static_cast<size_t>(i)].ColumnNumber = static_cast<short>(i + 1);
    format.Fields[3].ColumnNumber = 0;  // age
    format.Fields[6].ColumnNumber = 0;  // trailer type
    format.CommaSeparated = true;
    const fs::path file = WriteFile("plain.tra", {
        "P1,Acme,2019,u,SER1,30000,flatbed,2020,PL1,45000",
        ",Acme,2019,u,SER2,30000,flatbed,2020,PL2,45000",
    });
    ScriptedProgress progress;
    DV_ImportTrailer importer(progress, file.string(), false, nullptr, format);
    EXPECT_EQ(importer.Run(), 1);
    gDatabase.CommitWork();
    EXPECT_EQ(Row("P1"), "Acme|2019|N|SER1|30000|Dry Bulk|2020|PL1|45000|");
    EXPECT_EQ(importer.GoodCount(), 1);
    EXPECT_EQ(importer.BadCount(), 1);
    const std::string report = Read(Database().Folder() / "plain.log");
    size_t lines = 0;
    for (size_t at = report.find("Line 2\t : "); at != std::string::npos; at = report.find("Line 2\t : ", at + 1)) ++lines;
    EXPECT_EQ(lines, 1u) << report;
    EXPECT_NE(report.find("Line 2\t : " + FormatText("%40s", "Trailer number is not specified")), std::string::npos)
        << report;
}

TEST_P(TrailerImportTest, TheShippedSampleImportsAsItStands) {
    const fs::path file = Database().Folder() / "sample.tra";
    fs::copy_file(fs::path(IMPORT_SAMPLE_DIR) / "sample.tra", file);
    const ImportFormat format("Default", 7);
    ScriptedProgress progress;
    DV_ImportTrailer importer(progress, file.string(), false, nullptr, format);
    importer.Run();
    gDatabase.CommitWork();
    EXPECT_EQ(importer.GoodCount(), 2) << Read(Database().Folder() / "sample.log");
    EXPECT_EQ(Row("T-501"), "Keller Transport LLC|2018|U|1GRAA0621JB701234|0|Dry Bulk|0|IL-TR-5501|0|");
}

// A year is stored in a 16-bit column: a larger number is no valid year (stored as 0, not as the number the column
// would wrap it to); leading zeros do not count.
TEST_P(TrailerImportTest, AYearTheColumnCannotHoldIsInvalidAndStoredAsZero) {
    ImportFormat format("Default", 7);
    for (int i = 0; i < format.FieldCount(); ++i) format.Fields[static_cast<size_t>(i)].ColumnNumber = static_cast<short>(i + 1);
    format.CommaSeparated = true;
    const fs::path file = WriteFile("years.tra", {
        "Y1,Acme,40000,N,S1,1,Flatbed,2020,P1,1",
        "Y2,Acme,2019,N,S2,1,Flatbed,70000,P2,1",
        "Y3,Acme,32767,N,S3,1,Flatbed,0000002020,P3,1",
    });
    ScriptedProgress progress;
    DV_ImportTrailer importer(progress, file.string(), false, nullptr, format);
    EXPECT_EQ(importer.Run(), 1);
    EXPECT_EQ(Row("Y1"), "Acme|0|N|S1|1|Flatbed|2020|P1|1|");
    EXPECT_EQ(Row("Y2"), "Acme|2019|N|S2|1|Flatbed|0|P2|1|");
    EXPECT_EQ(Row("Y3"), "Acme|32767|N|S3|1|Flatbed|2020|P3|1|");
    EXPECT_EQ(importer.GoodCount(), 1);
    EXPECT_EQ(importer.BadCount(), 2);
    const std::string report = Read(Database().Folder() / "years.log");
    EXPECT_NE(report.find("Line 1\t : " + FormatText("%40s", "Invalid model year")), std::string::npos) << report;
    EXPECT_NE(report.find("Line 2\t : " + FormatText("%40s", "An invalid year acquired value")), std::string::npos)
        << report;
}

// A trailer is known by its number: a format that does not give it stores no trailer (none with an empty number),
// and every line says why.
TEST_P(TrailerImportTest, AFormatWithoutTheTrailerNumberStoresNoTrailer) {
    ImportFormat format("Default", 7);
    for (int i = 0; i < format.FieldCount(); ++i) format.Fields[static_cast<size_t>(i)].ColumnNumber = static_cast<short>(i + 1);
    format.Fields[0].ColumnNumber = 0;
    format.CommaSeparated = true;
    const fs::path file = WriteFile("nonumber.tra", {
        "N1,Acme,2019,N,S1,1,Flatbed,2020,P1,1",
        "N2,Acme,2018,U,S2,1,Flatbed,2020,P2,1",
    });
    ScriptedProgress progress;
    DV_ImportTrailer importer(progress, file.string(), false, nullptr, format);
    EXPECT_EQ(importer.Run(), 1);
    EXPECT_EQ(DBCountRows("Trailers"), 1) << "only KNOWN";
    EXPECT_EQ(importer.GoodCount(), 0);
    EXPECT_EQ(importer.BadCount(), 2);
    const std::string report = Read(Database().Folder() / "nonumber.log");
    for (const char* line : {"Line 1\t : ", "Line 2\t : "}) {
        EXPECT_NE(report.find(line + FormatText("%40s", "Trailer number is not specified")), std::string::npos)
            << report;
    }
    EXPECT_EQ(report.find("already exists"), std::string::npos) << report;
}

// A trailer whose insert the database refuses, with nothing else wrong, has the bare report line "Unknown error. "
// (the database's own error was shown when it refused); a line with a flaw of its own reports that flaw only.
class RefusingTrailerImport : public DV_ImportTrailer {
public:
    using DV_ImportTrailer::DV_ImportTrailer;

protected:
    // The insert of trailer "REFUSED" fails as a refused insert does.
    bool WriteTrailer(const TrailerRecord& record) override {
        if (record.Number.rfind("REFUSED", 0) != 0) return DV_ImportTrailer::WriteTrailer(record);
        SetStatus(0, 256, "|");
        return false;
    }
};

TEST_P(TrailerImportTest, AnInsertRefusedAloneIsReportedByTheBareUnknownErrorLine) {
    ImportFormat format("Default", 7);
    for (int i = 0; i < format.FieldCount(); ++i) format.Fields[static_cast<size_t>(i)].ColumnNumber = static_cast<short>(i + 1);
    format.CommaSeparated = true;
    const fs::path file = WriteFile("refused.tra", {
        "REFUSED,Acme,2019,N,S1,1,Flatbed,2020,P1,1",
        "REFUSED2,,2019,N,S2,1,Flatbed,2020,P2,1",
        "OK1,Acme,2019,N,S3,1,Flatbed,2020,P3,1",
    });
    ScriptedProgress progress;
    RefusingTrailerImport importer(progress, file.string(), false, nullptr, format);
    EXPECT_EQ(importer.Run(), 1);
    EXPECT_EQ(importer.GoodCount(), 1);
    EXPECT_EQ(importer.BadCount(), 2);
    EXPECT_EQ(Row("REFUSED"), "none");
    const std::string report = Read(Database().Folder() / "refused.log");
    EXPECT_EQ(report, "Unknown error. \nLine 2\t : " + FormatText("%40s", "Owner is not specified") +
                          " : REFUSED2,,2019,N,S2,1,Flatbed,2020,P2,1\n");
}

DERVANE_DB_TEST_SUITE(TrailerImportTest);

} // namespace
