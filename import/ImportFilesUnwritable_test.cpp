// An import whose history or report cannot be written tells the user so, once per file, and goes on: what the
// lines hold is stored and the trips are routed all the same (both engines). A data file named as its report is
// never written.
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "import/DV_ImportMStop.h"
#include "import/DV_ImportTrailer.h"
#include "import/ImportFormat.h"
#include "import/ImportTestSupport.h"
#include "shell/DV_TKVServer.h"
#include "testsupport/TestDatabase.h"

namespace fs = std::filesystem;
using importtest::ScriptedProgress;

namespace {

class ImportFilesUnwritableTest : public testsupport::DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        if (IsSkipped()) return;
        ImportFormat::ResetSystemDefaults();
        Exec("insert into Units (ID, ActiveUnit) values ('U1', 'Y')");
        gDatabase.CommitWork();
    }
    // An import context whose trips are routed on the server (its routing trip 7).
    static ImportContext RoutedContext(DV_TKVServer& server) {
        ImportContext context;
        context.server = &server;
        context.serverId = 1;
        context.routingTrip = [] { return 7; };
        return context;
    }
    // A multi-stop format of comma-separated trip, unit, city, jurisdiction, date and time.
    static ImportFormat StopsFormat() {
        ImportFormat format("Default", 1);
        for (auto& field : format.Fields) field.ColumnNumber = 0;
        const int columns[] = {fpfield::kTrip, fpfield::kUnit, fpfield::kCity, fpfield::kJurisdiction, fpfield::kDate,
                               fpfield::kTime};
        short column = 0;
        for (const int field : columns) format.Fields[static_cast<size_t>(field)].ColumnNumber = ++column;
        format.CommaSeparated = true;
        return format;
    }
    // A history file in a folder that is not there: it cannot be opened.
    std::string LostHistory() { return (Database().Folder() / "no such folder" / "DERVAPPIM.TXT").string(); }
    // The texts of the boxes shown that name the file.
    std::vector<std::string> BoxesNaming(const std::string& file) const {
        std::vector<std::string> texts;
        for (const auto& box : boxes.Shown())
            if (box.text.find(file) != std::string::npos) texts.push_back(box.text);
        return texts;
    }
};

TEST_P(ImportFilesUnwritableTest, AHistoryThatCannotBeWrittenIsToldAndTheImportGoesOn) {
    ImportFormat format("Default", 7);
    for (int i = 0; i < format.FieldCount(); ++i)
        format.Fields[static_cast<size_t>(i)].ColumnNumber = static_cast<short>(i + 1);
    format.CommaSeparated = true;
    const fs::path file =
        importtest::WriteLines(Database().Folder() / "yard.tra", {"H1,Acme,2019,N,S1,1,Flatbed,2020,P1,1"});
    ImportContext context;
    context.historyFile = LostHistory();
    ScriptedProgress progress;
    {
        DV_ImportTrailer importer(progress, file.string(), false, &context, format);
        EXPECT_EQ(importer.Run(), 1);
        EXPECT_EQ(importer.GoodCount(), 1);
    }
    EXPECT_EQ(DBCountRows("Trailers", "Number = 'H1'"), 1) << "saved all the same";
    const auto told = BoxesNaming(context.historyFile);
    ASSERT_EQ(told.size(), 1u) << "told once, not per line";
    EXPECT_NE(told[0].find("could not be written"), std::string::npos) << told[0];
}

TEST_P(ImportFilesUnwritableTest, AReportOrHistoryThatCannotBeAppendedWhileRoutingIsToldAndTheLegsAreWritten) {
    DV_TKVServer server(0, "");
    fakeroute::Install(server);
    ImportContext context = RoutedContext(server);
    const ImportFormat format = StopsFormat();
    const fs::path file = importtest::WriteLines(
        Database().Folder() / "run.trp", {"W1,U1,Boston,MA,03/05/2026,0700AM", "W1,U1,Hartford,CT,03/05/2026,1200PM"});
    ScriptedProgress progress;
    progress.decision = 1;
    DV_ImportMStop importer(progress, file.string(), true, &context, format);
    ASSERT_EQ(importer.Import(), 2);
    // The report is now a folder, and the history's folder is gone: neither takes the routing's lines.
    const fs::path report = Database().Folder() / "run.log";
    ASSERT_TRUE(fs::remove(report));
    ASSERT_TRUE(fs::create_directory(report));
    context.historyFile = LostHistory();
    boxes.Clear();
    EXPECT_EQ(importer.RunTrips(), 1);
    gDatabase.CommitWork();
    EXPECT_EQ(DBCountRows("TripLegs", "TripNumber = 'W1'"), 3) << "the scripted report's MA (free, toll) and CT";
    EXPECT_EQ(BoxesNaming(report.string()).size(), 1u);
    EXPECT_EQ(BoxesNaming(context.historyFile).size(), 1u);
}

// A report (of a bad line) and a history that open but fill the disk as they are written (both lead to /dev/full):
// each is told once, and what the good lines hold is stored all the same.
TEST_P(ImportFilesUnwritableTest, AReportOrHistoryCutShortByAFullDiskIsTold) {
    ImportFormat format("Default", 7);
    for (int i = 0; i < format.FieldCount(); ++i)
        format.Fields[static_cast<size_t>(i)].ColumnNumber = static_cast<short>(i + 1);
    format.CommaSeparated = true;
    const fs::path file = importtest::WriteLines(Database().Folder() / "full.tra",
                                                 {"F1,Acme,2019,N,S1,1,Flatbed,2020,P1,1",
                                                  "F2,Acme,2019,N,S2,1,Flatbed,2020,P2,1",
                                                  "F3,Acme,2019,N,S3,12a,Flatbed,2020,P3,1"}); // reported
    const fs::path report = Database().Folder() / "full.log";
    fs::create_symlink("/dev/full", report);
    ImportContext context;
    context.historyFile = "/dev/full";
    ScriptedProgress progress;
    {
        DV_ImportTrailer importer(progress, file.string(), false, &context, format);
        EXPECT_EQ(importer.Run(), 1);
        EXPECT_EQ(importer.GoodCount(), 2);
        EXPECT_EQ(importer.BadCount(), 1);
    }
    EXPECT_EQ(DBCountRows("Trailers", "Number in ('F1', 'F2')"), 2) << "saved all the same";
    const auto reportTold = BoxesNaming(report.string());
    ASSERT_EQ(reportTold.size(), 1u);
    EXPECT_NE(reportTold[0].find("could not be written"), std::string::npos) << reportTold[0];
    const auto historyTold = BoxesNaming("'/dev/full'");
    ASSERT_EQ(historyTold.size(), 1u) << "told once, not per line";
    EXPECT_NE(historyTold[0].find("could not be written"), std::string::npos) << historyTold[0];
}

// The routing's lines (the place not found) that fill the disk as they are appended to the report are told too,
// and the routed trip's legs are written.
TEST_P(ImportFilesUnwritableTest, ARoutingReportCutShortByAFullDiskIsToldAndTheLegsAreWritten) {
    DV_TKVServer server(0, "");
    fakeroute::Install(server);
    ImportContext context = RoutedContext(server);
    const ImportFormat format = StopsFormat();
    const fs::path file = importtest::WriteLines(
        Database().Folder() / "cut.trp", {"C1,U1,Boston,MA,03/05/2026,0700AM", "C1,U1,Hartford,CT,03/05/2026,1200PM",
                                          "C2,U1,Boston,MA,03/06/2026,0700AM", "C2,U1,Nowhere,CT,03/06/2026,1200PM"});
    ScriptedProgress progress;
    progress.decision = 1;
    DV_ImportMStop importer(progress, file.string(), true, &context, format);
    ASSERT_EQ(importer.Import(), 2);
    const fs::path report = Database().Folder() / "cut.log";
    ASSERT_TRUE(fs::remove(report));
    fs::create_symlink("/dev/full", report);
    boxes.Clear();
    EXPECT_EQ(importer.RunTrips(), 1);
    gDatabase.CommitWork();
    EXPECT_EQ(DBCountRows("TripLegs", "TripNumber = 'C1'"), 3) << "the scripted report's MA (free, toll) and CT";
    EXPECT_EQ(BoxesNaming(report.string()).size(), 1u);
}

// A data file named as its own report ("yard.log") is read, not emptied: the report is not written over it, the
// user is told, and the routing's lines are not appended to it either.
TEST_P(ImportFilesUnwritableTest, AFileNamedAsItsReportIsImportedAndLeftAsItWas) {
    DV_TKVServer server(0, "");
    fakeroute::Install(server);
    ImportContext context = RoutedContext(server);
    const ImportFormat format = StopsFormat();
    const std::vector<std::string> lines = {"L1,U1,Boston,MA,03/05/2026,0700AM", "L1,U1,Nowhere,CT,03/05/2026,1200PM",
                                            "L2,XX,Boston,MA,03/06/2026,0700AM"};
    const fs::path file = importtest::WriteLines(Database().Folder() / "yard.log", lines);
    const std::string before = importtest::ReadText(file);
    ScriptedProgress progress;
    progress.decision = 1;
    {
        DV_ImportMStop importer(progress, file.string(), true, &context, format);
        ASSERT_EQ(importer.ReportPath(), file.string());
        EXPECT_EQ(importer.Run(), 1);
        EXPECT_EQ(importer.GoodCount(), 2);
        EXPECT_EQ(importer.BadCount(), 1) << "the unknown unit";
    }
    gDatabase.CommitWork();
    EXPECT_EQ(importtest::ReadText(file), before) << "the data file is neither emptied nor appended to";
    EXPECT_EQ(DBCountRows("Trips", "Number = 'L1'"), 1);
    const auto told = BoxesNaming(file.string());
    EXPECT_FALSE(told.empty()) << "the user is told that no report is written";
    for (const std::string& text : told)
        EXPECT_NE(text.find("would be written over the file being imported"), std::string::npos)
            << "no report was opened, so none was cut short: " << text;
}

// A report that cannot be opened (its name is taken by a folder) is told once, when it is opened: the lines then
// written to nowhere are not told again as a report cut short, and the import goes on.
TEST_P(ImportFilesUnwritableTest, AReportThatCannotBeOpenedIsToldOnce) {
    ImportFormat format("Default", 7);
    for (int i = 0; i < format.FieldCount(); ++i)
        format.Fields[static_cast<size_t>(i)].ColumnNumber = static_cast<short>(i + 1);
    format.CommaSeparated = true;
    const fs::path file = importtest::WriteLines(Database().Folder() / "shut.tra",
                                                 {"S1,Acme,2019,N,S1,1,Flatbed,2020,P1,1",
                                                  "S2,Acme,2019,N,S2,1,Flatbed,2020,P2,1"});
    const fs::path report = Database().Folder() / "shut.log";
    ASSERT_TRUE(fs::create_directory(report));
    ScriptedProgress progress;
    {
        DV_ImportTrailer importer(progress, file.string(), false, nullptr, format);
        EXPECT_EQ(importer.Run(), 1);
        EXPECT_EQ(importer.GoodCount(), 2);
    }
    EXPECT_EQ(DBCountRows("Trailers", "Number in ('S1', 'S2')"), 2) << "saved all the same";
    const auto told = BoxesNaming(report.string());
    ASSERT_EQ(told.size(), 1u) << "told when it was opened, not again when it was closed";
    EXPECT_NE(told[0].find("could not be written"), std::string::npos) << told[0];
}

DERVANE_DB_TEST_SUITE(ImportFilesUnwritableTest);

} // namespace
