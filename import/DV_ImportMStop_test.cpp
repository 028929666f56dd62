// The multi-stop importer on both engines: the conditions of a line from the parsing rules (one table), the
// jurisdiction a city names, the stored trips and stops with their destinations, the report and history, the
// decision, a second import of the same file, and the import formats' storage.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include <gtest/gtest.h>

#include "foundation/db/DB_Record.h"
#include "import/DV_ImportMStop.h"
#include "shell/DV_TKVServer.h"
#include "import/ImportFormat.h"
#include "import/ImportTestSupport.h"
#include "testsupport/TestDatabase.h"

namespace fs = std::filesystem;
using importtest::ScriptedProgress;
using importtest::TrpLine;

namespace {

class MStopTest : public testsupport::DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        if (IsSkipped()) return;
        ImportFormat::ResetSystemDefaults();
        Exec("insert into Units (ID, ActiveUnit, Driver) values ('U1', 'Y', 'Sam')");
        Exec("insert into Units (ID, ActiveUnit) values ('U2', 'Y')");
        Exec("insert into Units (ID, ActiveUnit) values ('OLD', 'N')");
        Exec("insert into Trailers (Number) values ('TR1')");
        gDatabase.CommitWork();
    }

    static long Count(const std::string& table, const std::string& where = "") {
        return DBCountRows(table.c_str(), where.empty() ? nullptr : where.c_str());
    }
    static std::string Value(const char* table, const char* column, const std::string& where) {
        DB_Record row(table, column, where.c_str());
        row.Read();
        std::string value;
        row.GetString(column, value);
        return value;
    }
    fs::path WriteFile(const std::string& name, const std::vector<std::string>& lines) {
        return importtest::WriteLines(Database().Folder() / name, lines);
    }
    static std::string Read(const fs::path& path) { return importtest::ReadText(path); }
    // Every field of the kind as the n-th comma-separated value.
    static ImportFormat AllColumns() {
        ImportFormat format("Default", 1);
        for (int i = 0; i < format.FieldCount(); ++i) format.Fields[i].ColumnNumber = static_cast<short>(i + 1);
        format.CommaSeparated = true;
        return format;
    }
};

// Raised conditions of a parsed line, by number.
std::set<int> Conditions(const DV_ImportMStop& importer) {
    std::set<int> raised;
    for (int n = 1; n <= 38; ++n)
        if (importer.Raised(n)) raised.insert(n);
    return raised;
}

struct LineCase {
    const char* line;
    std::set<int> conditions;
    bool stored;
};

// trip,unit,vendor,city,jurisdiction,stop type,date,time,volume,cost,invoice,units,receipt,taxable,tax paid,bulk,
// trailer,loaded
const LineCase kLineCases[] = {
    {"T1,U1,Pilot,Chicago,IL,FS,03/05/2026,0730PM,100,350.5,INV1,G,Y,Y,Y,N,TR1,Y", {}, true},
    {",U1,Pilot,Chicago,IL,FS,03/05/2026,0730PM,100,350.5,INV1,G,Y,Y,Y,N,TR1,Y", {1}, true},
    {"T1,,Pilot,Chicago,IL,FS,03/05/2026,0730PM,100,350.5,INV1,G,Y,Y,Y,N,TR1,Y", {2}, false},
    {"T1,U1,Pilot,Chicago,IL,FS,02/30/2026,0730PM,100,350.5,INV1,G,Y,Y,Y,N,TR1,Y", {5}, true},
    {"T1,U1,Pilot,Chicago,IL,FS,03/05/2026,25:00,100,350.5,INV1,G,Y,Y,Y,N,TR1,Y", {6}, true},
    {"T1,U1,Pilot,Chicago,IL,FS,,,100,350.5,INV1,G,Y,Y,Y,N,TR1,Y", {7, 8}, true},
    {"T1,U1,Pilot,Chicago,QQ,FS,03/05/2026,0730PM,100,350.5,INV1,G,Y,Y,Y,N,TR1,Y", {9}, false},
    {"T1,U1,Pilot,Chicago,il,FS,03/05/2026,0730PM,100,350.5,INV1,G,Y,Y,Y,N,TR1,Y", {}, true},
    {"T1,U1,Pilot,Chicago,,FS,03/05/2026,0730PM,100,350.5,INV1,G,Y,Y,Y,N,TR1,Y", {10}, false},
    {"T1,U1,Pilot,Chicago,IL,FS,03/05/2026,0730PM,12a,350.5,INV1,G,Y,Y,Y,N,TR1,Y", {11}, false},
    {"T1,U1,Pilot,Chicago,IL,FS,03/05/2026,0730PM,-5,350.5,INV1,G,Y,Y,Y,N,TR1,Y", {11}, false},
    {"T1,U1,Pilot,,IL,FS,03/05/2026,0730PM,100,350.5,INV1,G,Y,Y,Y,N,TR1,Y", {16}, false},
    {"T1,U1,Pilot,Chicago,IL,,03/05/2026,0730PM,100,350.5,INV1,G,Y,Y,Y,N,TR1,Y", {17}, true},
    {"T1,U1,Pilot,Chicago,IL,XX,03/05/2026,0730PM,100,350.5,INV1,G,Y,Y,Y,N,TR1,Y", {18}, true},
    {"T1,U1,Pilot,Chicago,IL,fs,03/05/2026,0730PM,100,350.5,INV1,G,Y,Y,Y,N,TR1,Y", {18}, true},
    {"T1,U1,Pilot,Chicago,IL,FS,03/05/2026,0730PM,100,350.5,INV1,K,Y,Y,Y,N,TR1,Y", {20}, false},
    {"T1,U1,Pilot,Chicago,IL,FS,03/05/2026,0730PM,100,350.5,INV1,,Y,Y,Y,N,TR1,Y", {21}, true},
    {"T1,U1,Pilot,Chicago,IL,FS,03/05/2026,0730PM,100,350.5,INV1,l,Q,Y,Y,N,TR1,Y", {22}, true},
    {"T1,U1,Pilot,Chicago,IL,FS,03/05/2026,0730PM,100,x,INV1,G,Y,Y,Y,N,TR1,Y", {25}, false},
    {"T1,U1,Pilot,Chicago,IL,FS,03/05/2026,0730PM,100,350.5,INV1,G,Y,Q,R,S,TR1,Y", {28, 30, 32}, true},
    {"T1,U1,Pilot,Chicago,IL,FS,03/05/2026,0730PM,100,350.5,INV1,G,Y,Y,Y,N,,Y", {37}, true},
    {"T1,U1,Pilot,Chicago,IL,FS,03/05/2026,0730PM,100,350.5,INV1,G,Y,Y,Y,N,TR1,Q", {34}, true},
    {"T1,U1,Pilot,Chicago,IL,FS,03/05/2026,0730PM,100,350.5,INV1,G,Y,Y,Y,N,TR1,", {}, true},
    // Fuel bought with every detail missing: seven conditions in the report's order, still stored.
    {"T1,U1,,Chicago,IL,FS,03/05/2026,0730PM,100,,,G,,,,,TR1,Y", {23, 24, 26, 27, 29, 31, 33}, true},
    // Without fuel the details are not asked for.
    {"T1,U1,,Chicago,IL,RV,03/05/2026,0730PM,,,,,,,,,TR1,Y", {}, true},
    // A trip number longer than a trip number holds is refused, not cut to one another number may share.
    {"T123456789012345678901,U1,Pilot,Chicago,IL,FS,03/05/2026,0730PM,100,350.5,INV1,G,Y,Y,Y,N,TR1,Y", {38}, false},
    {"T1234567890123456789,U1,Pilot,Chicago,IL,FS,03/05/2026,0730PM,100,350.5,INV1,G,Y,Y,Y,N,TR1,Y", {}, true},
};

TEST_P(MStopTest, EachLineRaisesTheConditionsOfItsFields) {
    ImportFormat format = AllColumns();
    ScriptedProgress progress;
    DV_ImportMStop importer(progress, "unused.trp", true, nullptr, format);
    for (const LineCase& c : kLineCases) {
        FuelPurchaseRecord record;
        EXPECT_EQ(importer.ParseLine(c.line, record), c.stored) << c.line;
        EXPECT_EQ(Conditions(importer), c.conditions) << c.line;
    }
    FuelPurchaseRecord record;
    ASSERT_TRUE(importer.ParseLine(kLineCases[0].line, record));
    EXPECT_EQ(record.date, "3/5/2026");
    EXPECT_EQ(record.time, "7:30 PM");
    EXPECT_DOUBLE_EQ(record.volume, 100);
    EXPECT_DOUBLE_EQ(record.cost, 350.5);
    EXPECT_EQ(record.city, "Chicago,IL") << "without a routing trip the jurisdiction is joined at once";
    ASSERT_TRUE(importer.ParseLine("T1,U1,Pilot,Chicago,il,FS,3-5-26,19:30,1,1,I,G,Y,Y,Y,N,TR1,Y", record));
    EXPECT_EQ(record.jurisdiction, "IL");
    EXPECT_EQ(record.time, "7:30 pm");
    // A date that does not read leaves the format's default date, normalised.
    importer.ParseLine(kLineCases[3].line, record);
    std::string today = format.DefaultValue(fpfield::kDate);
    ASSERT_TRUE(NormalizeImportDate(today, "YYYYMMDD"));
    EXPECT_EQ(record.date, today);
}

TEST_P(MStopTest, ACityNamesItsJurisdictionAfterTheComma) {
    // Trip, unit and city placed; no jurisdiction field and no default jurisdiction.
    ImportFormat format("Default", 1);
    format.CommaSeparated = true;
    format.Fields[fpfield::kTrip].ColumnNumber = 1;
    format.Fields[fpfield::kUnit].ColumnNumber = 2;
    format.Fields[fpfield::kCity].ColumnNumber = 3;
    ScriptedProgress progress;
    DV_ImportMStop importer(progress, "unused.trp", true, nullptr, format);
    const struct {
        const char* city;
        const char* jurisdiction;
        bool invalid;
    } cases[] = {
        {"\"Springfield, IL\"", "IL", false}, {"\"Springfield,il\"", "IL", false},
        {"Springfield", "", false},           {"\"Springfield, 62701\"", "", false},
        {"\"Springfield, 62701, IL\"", "IL", false}, {"\"Springfield,62701\"", "", false},
        // After a postal code only a two-letter text is a jurisdiction; a longer one is left to the routing.
        {"\"Springfield, 62701, USA\"", "", false}, {"\"Springfield, 62701, Ill\"", "", false},
        {"\"Springfield, Q1\"", "", true},    {"X", "", true},
        {"XY", "", false},  // two characters are a city without a comma, one is too short to be one
    };
    for (const auto& c : cases) {
        FuelPurchaseRecord record;
        const std::string line = std::string("T1,U1,") + c.city;
        EXPECT_EQ(importer.ParseLine(line, record), !c.invalid) << line;
        EXPECT_EQ(record.jurisdiction, c.jurisdiction) << line;
        EXPECT_EQ(importer.Raised(DV_ImportMStop::kInvalidJurisdiction), c.invalid) << line;
    }
    FuelPurchaseRecord record;
    importer.ParseLine("T1,U1,\"Springfield, IL\"", record);
    EXPECT_EQ(record.city, "Springfield, IL") << "the city text stays whole";
}

// Ten trips of three lines: origin, a fuel stop, destination.
std::vector<std::string> TenTrips() {
    std::vector<std::string> lines;
    for (int t = 1; t <= 10; ++t) {
        const std::string trip = FormatText("M%d", t);
        const std::string day = FormatText("03/%02d/2026", t);
        lines.push_back(TrpLine(trip, "U1", day, "0700AM", "Chicago, IL"));
        lines.push_back(TrpLine(trip, "U1", day, "1000AM", "Indianapolis, IN", "120.5"));
        lines.push_back(TrpLine(trip, "U1", day, "0300PM", "Columbus, OH"));
    }
    return lines;
}

TEST_P(MStopTest, SavedTripsHoldTheirStopsAndDestinationsAndASecondImportIsRefused) {
    const fs::path file = WriteFile("march.trp", TenTrips());
    ImportFormat format("Default", 1);
    ScriptedProgress progress;
    ImportContext context;
    context.historyFile = (Database().Folder() / "DERVAPPIM.TXT").string();
    {
        DV_ImportMStop importer(progress, file.string(), true, &context, format);
        EXPECT_EQ(importer.Run(), 1);
        EXPECT_EQ(importer.GoodCount(), 30);
        EXPECT_EQ(importer.BadCount(), 0);
    }
    gDatabase.CommitWork();
    EXPECT_TRUE(progress.fuel);
    EXPECT_DOUBLE_EQ(progress.lastTotal, 1205.0);
    EXPECT_EQ(Count("Trips"), 10);
    EXPECT_EQ(Count("Trips", "TripSource = 'B' and UseTrakvel = 'N'"), 10);
    // The origin carries no fuel and is no stop; the destination without fuel is the trip's end, not a stop.
    EXPECT_EQ(Count("TripStops"), 10);
    EXPECT_EQ(Count("TripStops", "StopSequence = 1 and StopType = 'FS' and Gallons = 120.5"), 10);
    EXPECT_EQ(Value("Trips", "Origin", "Number = 'M3'"), "Chicago, IL");
    EXPECT_EQ(Value("Trips", "Destination", "Number = 'M3'"), "Columbus, OH");
    EXPECT_EQ(Value("Trips", "Driver", "Number = 'M3'"), "Sam");
    EXPECT_EQ(Value("Trips", "EndDate", "Number = 'M3'").substr(0, 16), "2026-03-03 03:00");
    EXPECT_EQ(Value("TripStops", "Jurisdiction", "TripNumber = 'M3'"), "IN");
    EXPECT_EQ(Count("TempTripFuel"), 10);
    const std::string history = Read(context.historyFile);
    EXPECT_NE(history.find(file.string() + " was imported on "), std::string::npos) << history;
    EXPECT_NE(history.find("The above importing process added 1205.0 gallons to the database. "), std::string::npos);
    EXPECT_TRUE(fs::exists(Database().Folder() / "march.log"));

    // The same file again: every line belongs to a trip that stands in Trips, and is refused.
    ScriptedProgress again;
    {
        DV_ImportMStop importer(again, file.string(), true, &context, format);
        EXPECT_EQ(importer.Run(), 1);
        EXPECT_EQ(importer.GoodCount(), 0);
        EXPECT_EQ(importer.BadCount(), 30);
    }
    gDatabase.CommitWork();
    EXPECT_EQ(Count("Trips"), 10);
    EXPECT_EQ(Count("TripStops"), 10);
    const std::string report = Read(Database().Folder() / "march.log");
    EXPECT_NE(report.find("Line 1\t : " + FormatText("%40s", "Trip already exists") + " : " + TenTrips()[0]),
              std::string::npos) << report;
    EXPECT_NE(report.find("Line 30\t : "), std::string::npos);
}

TEST_P(MStopTest, DontSaveLeavesTheDatabaseAsItWas) {
    const fs::path file = WriteFile("march.trp", TenTrips());
    ImportFormat format("Default", 1);
    ScriptedProgress progress;
    progress.decision = -1;
    ImportContext context;
    context.historyFile = (Database().Folder() / "DERVAPPIM.TXT").string();
    {
        DV_ImportMStop importer(progress, file.string(), true, &context, format);
        EXPECT_EQ(importer.Run(), 0);
    }
    gDatabase.RollbackWork();
    EXPECT_EQ(Count("Trips"), 0);
    EXPECT_EQ(Count("TripStops"), 0);
    EXPECT_NE(Read(context.historyFile).find("You chose NOT to save the results to the database. "), std::string::npos);
}

TEST_P(MStopTest, BadLinesAreReportedEachWithItsMessagesAndEmptyLinesAreNot) {
    const fs::path file = WriteFile("mixed.v2.trp", {
        TrpLine("B1", "U1", "03/05/2026", "0700AM", "Chicago, IL"),
        "",
        TrpLine("B1", "NOPE", "03/05/2026", "0800AM", "Gary, IN", "10"),
        TrpLine("B2", "OLD", "03/06/2026", "0800AM", "Gary, IN"),
        TrpLine("B2", "OLD", "03/06/2026", "0900AM", "Toledo, OH"),
        TrpLine("B3", "U2", "13/45/2026", "0700AM", "Chicago, IL"),
        TrpLine("B3", "U2", "03/07/2026", "0900AM", "Nowhere, QQ"),
        TrpLine("B3", "U2", "03/07/2026", "1000AM", "Toledo, OH"),
    });
    ImportFormat format("Default", 1);
    ScriptedProgress progress;
    DV_ImportMStop importer(progress, file.string(), true, nullptr, format);
    EXPECT_EQ(importer.Import(), 1);
    gDatabase.CommitWork();
    // The report sits beside the file, named after it with its extension replaced.
    const fs::path reportPath = Database().Folder() / "mixed.v2.log";
    ASSERT_TRUE(fs::exists(reportPath));
    EXPECT_EQ(importer.ReportPath(), reportPath.string());
    const std::string report = Read(reportPath);
    const auto line = [&](int n, const char* message, const std::string& text) {
        return "Line " + std::to_string(n) + "\t : " + FormatText("%40s", message) + " : " + text + "\n";
    };
    EXPECT_NE(report.find(line(3, "Another unit in trip",
                               TrpLine("B1", "NOPE", "03/05/2026", "0800AM", "Gary, IN", "10"))),
              std::string::npos) << report;
    EXPECT_NE(report.find(line(4, "Unit has been deleted.  You have to re-activate this unit manually through "
                                  "equipment information dialog",
                               TrpLine("B2", "OLD", "03/06/2026", "0800AM", "Gary, IN"))),
              std::string::npos) << report;
    EXPECT_NE(report.find(line(5, "Unit does not exist", TrpLine("B2", "OLD", "03/06/2026", "0900AM", "Toledo, OH"))),
              std::string::npos) << report;
    EXPECT_NE(report.find(line(6, "Invalid date", TrpLine("B3", "U2", "13/45/2026", "0700AM", "Chicago, IL"))),
              std::string::npos) << report;
    EXPECT_NE(report.find(line(7, "Invalid jurisdiction", TrpLine("B3", "U2", "03/07/2026", "0900AM", "Nowhere, QQ"))),
              std::string::npos) << report;
    EXPECT_EQ(report.find("Line 2\t"), std::string::npos);
    EXPECT_EQ(report.find("Line 1\t"), std::string::npos);
    EXPECT_EQ(importer.GoodCount(), 2);
    EXPECT_EQ(importer.BadCount(), 5);
    EXPECT_EQ(Count("Trips", "Number = 'B2'"), 0);
    EXPECT_EQ(Count("Trips", "Number in ('B1', 'B3')"), 2);
}

TEST_P(MStopTest, CancelWhileReadingStillAsksAndSavesWhatWasRead) {
    const fs::path file = WriteFile("march.trp", TenTrips());
    ImportFormat format("Default", 1);
    ScriptedProgress progress;
    progress.cancelAt = 6;
    DV_ImportMStop importer(progress, file.string(), true, nullptr, format);
    EXPECT_EQ(importer.Import(), 1);
    gDatabase.CommitWork();
    EXPECT_EQ(progress.decisions, 1);
    EXPECT_EQ(Count("Trips"), 2);
    EXPECT_EQ(Value("Trips", "Destination", "Number = 'M2'"), "Columbus, OH");
}

TEST_P(MStopTest, StatusClassChecksEachRecordAgainstItsTrip) {
    StatusClass status;
    EXPECT_TRUE(boxes.Shown().empty()) << "the private work table and its index were made without an error";
    FuelPurchaseRecord first;
    first.unitID = "U1";
    first.date = "9/30/2026";
    first.time = "10:00 am";
    EXPECT_EQ(status.BeginTrip(first, "S1"), 0);
    FuelPurchaseRecord other = first;
    other.unitID = "U2";
    EXPECT_EQ(status.AddRecord(other), StatusClass::kAnotherUnit);
    FuelPurchaseRecord earlierDay = first;
    earlierDay.date = "9/29/2026";
    earlierDay.time = "11:00 pm";
    EXPECT_EQ(status.AddRecord(earlierDay), 0) << "a trip this import began moves its start back";
    EXPECT_EQ(status.StartDate(), "9/29/2026");
    FuelPurchaseRecord earlierTime = earlierDay;
    earlierTime.time = "10:00 pm";
    EXPECT_EQ(status.AddRecord(earlierTime), StatusClass::kBeforeStart);
    FuelPurchaseRecord later = first;
    later.date = "10/1/2026";
    later.time = "1:00 am";
    EXPECT_EQ(status.AddRecord(later), 0);
    EXPECT_EQ(status.EndDate(), "10/1/2026");
    EXPECT_EQ(status.TaxPaid(), 'N');
    later.volume = 5;
    status.AddRecord(later);
    EXPECT_EQ(status.TaxPaid(), 'Y');
    EXPECT_EQ(status.Count(), 5);
    ASSERT_TRUE(status.SaveTrip());
    EXPECT_EQ(DBCountRows("TempTripFuel", "TripNumber = 'S1' and OdometerRecords = 'E' and Gallons = 5"), 1);
    // Another trip, then back: the first is read from its row.
    EXPECT_EQ(status.BeginTrip(first, "S2"), 0);
    ASSERT_TRUE(status.LoadTrip("S1"));
    EXPECT_EQ(status.StartDate(), "9/29/2026");
    EXPECT_EQ(status.StartTime(), "11:00 pm");
    EXPECT_EQ(status.Count(), 5);
    // A trip that stood before the import: a record before its start is out of range.
    status.SetState('D');
    FuelPurchaseRecord before = first;
    before.date = "9/1/2026";
    EXPECT_EQ(status.AddRecord(before), StatusClass::kBeforeStart);
    // A trip whose dates are not set is never written; a second status object empties the table.
    StatusClass second;
    EXPECT_EQ(DBCountRows("TempTripFuel"), 0);
}

TEST_P(MStopTest, StatusClassMovesOnlyItsOwnTripsStartBack) {
    // A trip begun at 10:00 am on 9/30, by this import ('E') or standing before it ('D'), and one record earlier.
    const struct {
        char state;
        const char* date;
        const char* time;
        long result;
        const char* startDate;
        const char* startTime;
    } cases[] = {
        {'E', "9/29/2026", "11:00 pm", 0, "9/29/2026", "11:00 pm"},
        {'E', "9/29/2026", "9:00 am", 0, "9/29/2026", "9:00 am"},
        {'E', "9/29/2026", "12:00 am", 0, "9/29/2026", "12:00 am"},
        {'E', "9/30/2026", "9:59 am", StatusClass::kBeforeStart, "9/30/2026", "10:00 am"},
        {'D', "9/29/2026", "11:00 pm", StatusClass::kBeforeStart, "9/30/2026", "10:00 am"},
        {'D', "9/29/2026", "9:00 am", StatusClass::kBeforeStart, "9/30/2026", "10:00 am"},
        {'D', "9/30/2026", "9:59 am", StatusClass::kBeforeStart, "9/30/2026", "10:00 am"},
    };
    StatusClass status;
    for (const auto& c : cases) {
        FuelPurchaseRecord first;
        first.unitID = "U1";
        first.date = "9/30/2026";
        first.time = "10:00 am";
        ASSERT_EQ(status.BeginTrip(first, "S1"), 0);
        status.SetState(c.state);
        FuelPurchaseRecord earlier = first;
        earlier.date = c.date;
        earlier.time = c.time;
        const std::string label = std::string(1, c.state) + " " + c.date + " " + c.time;
        EXPECT_EQ(status.AddRecord(earlier), c.result) << label;
        EXPECT_EQ(status.StartDate(), c.startDate) << label;
        EXPECT_EQ(status.StartTime(), c.startTime) << label;
        EXPECT_EQ(status.EndDate(), "9/30/2026") << label;
        EXPECT_EQ(status.EndTime(), "10:00 am") << label;
    }
}

TEST_P(MStopTest, StatusClassOrdersTheTimesOfADayOnTheTwelveHourClock) {
    // A trip's first record, then one of the same day: before its start, the same minute, or after its end, the
    // hours of noon and midnight included, in the import's own form and in the others a time may keep.
    const struct {
        const char* first;
        const char* next;
        int order; // the next one is before (-1), at (0) or after (1) the first
    } cases[] = {
        {"12:00 pm", "11:59 am", -1}, {"11:59 am", "12:00 pm", 1},  {"12:30 am", "1:00 am", 1},
        {"1:00 am", "12:59 am", -1},  {"12:00 am", "11:59 pm", 1},  {"7:30 pm", "7:30 PM", 0},
        {"7:30 PM", "7:31 pm", 1},    {"07:30 pm", "7:29 pm", -1},  {"10:30 p.m.", "10:29 pm", -1},
        {"10:30 pm", "10:31 p.m.", 1}, {"9:05 AM", "9:05 am", 0},
    };
    StatusClass status;
    for (const auto& c : cases) {
        FuelPurchaseRecord first;
        first.unitID = "U1";
        first.date = "9/30/2026";
        first.time = c.first;
        ASSERT_EQ(status.BeginTrip(first, "S1"), 0);
        FuelPurchaseRecord next = first;
        next.time = c.next;
        EXPECT_EQ(status.AddRecord(next), c.order < 0 ? StatusClass::kBeforeStart : 0) << c.first << " " << c.next;
        EXPECT_EQ(status.EndTime(), c.order > 0 ? c.next : c.first) << c.first << " " << c.next;
    }
}

TEST_P(MStopTest, FormatsAreStoredPerKindAndKeepTheirDefaults) {
    ImportFormat shipped("Default", 1);
    ASSERT_EQ(shipped.FieldCount(), 18);
    EXPECT_EQ(shipped.Fields[fpfield::kCity].ColumnName, "City/Zip");
    EXPECT_EQ(shipped.Fields[fpfield::kCity].StartColumn, 39);
    EXPECT_EQ(shipped.Fields[fpfield::kDate].FormatString, "MMDDYYYY");
    EXPECT_TRUE(shipped.IsMapped(fpfield::kCity));
    EXPECT_FALSE(shipped.IsMapped(fpfield::kVendor));
    EXPECT_EQ(shipped.DefaultValue(fpfield::kUnit), "U1") << "the first active unit";
    EXPECT_EQ(shipped.DefaultValue(fpfield::kBulk), "N") << "the system's bulk default at position 15";
    EXPECT_EQ(shipped.DefaultValue(fpfield::kTaxable), "Y");
    EXPECT_EQ(shipped.DefaultValue(fpfield::kLoaded), "Y");
    EXPECT_EQ(shipped.DefaultValue(fpfield::kStopType), "A");
    ImportFormat units("Default", 5);
    EXPECT_EQ(units.FieldCount(), 24);

    // A new format: its rows appear at its first save, numbered from 1; a second save updates them.
    ImportFormat mine("Mine", 1);
    EXPECT_EQ(mine.FieldCount(), 18);
    EXPECT_FALSE(mine.IsMapped(fpfield::kCity));
    mine.Fields[fpfield::kCity].StartColumn = 5;
    mine.Fields[fpfield::kCity].FieldLength = 20;
    ASSERT_TRUE(mine.Store());
    EXPECT_FALSE(mine.Modified);
    EXPECT_EQ(Count("ImportFormats", "ID = 'Mine' and DescriptionID = 'TRP'"), 18);
    EXPECT_EQ(Value("ImportFormats", "FieldOrder", "ID = 'Mine' and ColumnName = 'City/Zip'"), "4");
    mine.Fields[fpfield::kCity].StartColumn = 7;
    mine.Modified = true;
    ASSERT_TRUE(mine.Store());
    EXPECT_EQ(Count("ImportFormats", "ID = 'Mine'"), 18);
    EXPECT_EQ(ImportFormat("Mine", 1).Fields[fpfield::kCity].StartColumn, 7);
    EXPECT_EQ(ImportFormat("Mine", 4).Fields[fpfield::kCity].StartColumn, 0) << "formats are kept per kind";

    // An ID that is a quote changes no SQL.
    ImportFormat quoted("O'Brien' or '1'='1", 1);
    ASSERT_TRUE(quoted.Store());
    EXPECT_EQ(Count("ImportFormats", "ID = 'O''Brien'' or ''1''=''1'"), 18);

    // A copy is not modified and keeps the options; deleting removes the rows.
    mine.SameUnitOneTrip = false;
    ImportFormat copy(mine);
    EXPECT_FALSE(copy.Modified);
    EXPECT_FALSE(copy.SameUnitOneTrip);
    ASSERT_TRUE(mine.Delete());
    gDatabase.CommitWork();
    EXPECT_EQ(Count("ImportFormats", "ID = 'Mine'"), 0);
    EXPECT_EQ(Count("ImportFormats", "ID = 'Default'"), 107);
}

TEST_P(MStopTest, TextsOfOtherCodePagesAndLooseTimesAreStoredAsTheDatabaseKeepsThem) {
    // A vendor written by a Windows program (Windows-1252), a time whose suffix has a blank inside, a number too
    // long for a trip: each line is stored or refused, and none meets a database error.
    const fs::path file = WriteFile("loose.csv", {
        "L1,U1,Caf\xE9 \x93Nord\x94,Chicago,IL,FS,03/05/2026,7:30 p m,100,350.5,INV1,G,Y,Y,Y,N,TR1,Y",
        "L1,U1,Montr\xC3\xA9" "al Fuel,Gary,IN,FS,03/06/2026,0800AM,50,175,INV2,G,Y,Y,Y,N,TR1,Y",
        "L23456789012345678901,U1,Pilot,Gary,IN,FS,03/07/2026,0800AM,50,175,INV3,G,Y,Y,Y,N,TR1,Y",
    });
    ImportFormat format = AllColumns();
    ScriptedProgress progress;
    DV_ImportMStop importer(progress, file.string(), false, nullptr, format);
    importer.Run();
    gDatabase.CommitWork();
    const std::string report = Read(Database().Folder() / "loose.log");
    EXPECT_EQ(Value("TripStops", "Vendor", "TripNumber = 'L1' and StopSequence = 1"),
              "Caf\xC3\xA9 \xE2\x80\x9CNord\xE2\x80\x9D") << report;
    EXPECT_EQ(Value("TripStops", "Vendor", "TripNumber = 'L1' and StopSequence = 2"), "Montr\xC3\xA9" "al Fuel");
    EXPECT_EQ(Value("TripStops", "StopDate", "TripNumber = 'L1' and StopSequence = 1"), "2026-03-05 07:30:00 pm");
    EXPECT_EQ(Count("Trips", "Number like 'L2%'"), 0);
    EXPECT_NE(report.find("Line 3\t : " + FormatText("%40s", "Trip number is longer than 20 characters")),
              std::string::npos) << report;
    EXPECT_TRUE(boxes.Shown().empty()) << boxes.Shown().front().text;
}

TEST_P(MStopTest, TheShippedSamplesImportAsTheyStand) {
    Exec("insert into Units (ID, ActiveUnit) values ('101', 'Y'), ('102', 'Y')");
    gDatabase.CommitWork();
    for (const char* name : {"sample.trp", "sample.csv"}) {
        const std::string path = std::string(IMPORT_SAMPLE_DIR) + "/" + name;
        ImportFormat format("Default", 1);
        format.CommaSeparated = std::string(name).find(".csv") != std::string::npos;
        ScriptedProgress progress;
        const fs::path copy = Database().Folder() / name;
        fs::copy_file(path, copy, fs::copy_options::overwrite_existing);
        DV_ImportMStop importer(progress, copy.string(), true, nullptr, format);
        EXPECT_EQ(importer.Import(), 1) << name;
        EXPECT_EQ(importer.GoodCount(), 15) << name << "\n" << Read(Database().Folder() / "sample.log");
        EXPECT_EQ(importer.BadCount(), 0) << name;
        gDatabase.CommitWork();
    }
    EXPECT_EQ(Count("Trips"), 10);
    EXPECT_EQ(Value("Trips", "Destination", "Number = '2003'"), "Boston, MA");
    // Albany, a stop without fuel, and Boston: a last line with fuel stays a stop and is also the destination.
    EXPECT_EQ(Count("TripStops", "TripNumber = '2003' and StopSequence = 1 and StopType = 'RV'"), 1);
    EXPECT_EQ(Count("TripStops", "TripNumber = '2003' and StopSequence = 2 and StopType = 'FS'"), 1);
}

TEST_P(MStopTest, FinishIsKeptWhenTheRoutingIsCancelledAndTripNumbersChangeNoSql) {
    const fs::path file = WriteFile("quotes.trp", {
        TrpLine("O'Hare", "U1", "03/05/2026", "0700AM", "Chicago, IL"),
        TrpLine("O'Hare", "U1", "03/05/2026", "0900AM", "Gary, IN"),
        TrpLine("A' OR '1'", "U1", "03/06/2026", "0700AM", "Chicago, IL"),
        TrpLine("A' OR '1'", "U1", "03/06/2026", "0900AM", "Toledo, OH"),
    });
    ImportFormat format("Default", 1);
    ScriptedProgress progress;
    progress.decision = 1; // Save and Run; routing is not available here
    DV_ImportMStop importer(progress, file.string(), true, nullptr, format);
    EXPECT_EQ(importer.Run(), -1);
    // Whatever the routing did is rolled back, as a cancel of the routing does.
    gDatabase.RollbackWork();
    EXPECT_EQ(Value("Trips", "Destination", "Number = 'O''Hare'"), "Gary, IN");
    EXPECT_EQ(Value("Trips", "Destination", "Number = 'A'' OR ''1'''"), "Toledo, OH");
    EXPECT_EQ(Count("Trips"), 2);
}

TEST_P(MStopTest, SaveAndRunWritesTheLegsOfTheStateReportAndReportsTripsThatCannotBeRouted) {
    DV_TKVServer server(0, "");
    server.TKVSLookup = fakeroute::LookupKeep;
    server.TKVSGetFmtMatch = fakeroute::FmtMatch;
    server.TKVSClearStops = fakeroute::ClearStops;
    server.TKVSAddStop = fakeroute::AddStop;
    server.TKVSCalculate = fakeroute::Calculate;
    server.TKVSNumLegs = fakeroute::NumLegs;
    server.TKVSNumRptLines = fakeroute::NumRptLines;
    server.TKVSGetRptLine = fakeroute::GetRptLine;
    server.TKVSSetCalcType = fakeroute::SetCalcType;
    server.TKVSSetBordersOpen = fakeroute::Flag;
    server.TKVSSetAlphaOrder = fakeroute::Flag;
    server.TKVSTranslateAlias = fakeroute::Flag;
    server.TKVSSetMiles = fakeroute::Trip;
    ImportContext context;
    context.server = &server;
    context.serverId = 1;
    context.routingTrip = [] { return 7; };
    const fs::path file = WriteFile("routes.trp", {
        TrpLine("R1", "U1", "03/05/2026", "0700AM", "Boston, MA"),
        TrpLine("R1", "U1", "03/05/2026", "0900AM", "Worcester, MA", "50"),
        TrpLine("R1", "U1", "03/05/2026", "1200PM", "Hartford, CT"),
        TrpLine("R2", "U1", "03/06/2026", "0700AM", "Boston, MA"),
        TrpLine("R2", "U1", "03/06/2026", "0900AM", "Blocked, MA"),
        TrpLine("R3", "U1", "03/07/2026", "0700AM", "Nowhere Town"),
        TrpLine("R3", "U1", "03/07/2026", "0900AM", "Hartford, CT"),
    });
    for (const char routeType : {'S', 'X'}) {
        Exec("delete from Trips");
        gDatabase.CommitWork();
        fakeroute::calcType = -1;
        ImportFormat format("Default", 1);
        format.RouteType = routeType;
        ScriptedProgress progress;
        progress.decision = 1;
        {
            DV_ImportMStop importer(progress, file.string(), true, &context, format);
            EXPECT_EQ(importer.Run(), 1);
        }
        gDatabase.CommitWork();
        EXPECT_EQ(fakeroute::calcType, routeType == 'S' ? 1 : -1) << "an unknown route type sets none";
        EXPECT_TRUE(progress.running);
        EXPECT_EQ(progress.gaugeMaximum, 3);
        EXPECT_EQ(progress.lastGood, 1) << "routed";
        EXPECT_EQ(progress.lastBad, 2) << "failed";
        EXPECT_DOUBLE_EQ(progress.lastTotal, 123.4);
    }
    // Massachusetts' free miles first, then its toll miles as a leg that is not taxable; no leg without miles;
    // nothing after the total line.
    DB_Query legs("TripLegs", "LegSequence, Jurisdiction, NonTollMiles, TollMiles, Taxable, ExitOdometer",
                  "TripNumber = 'R1'", nullptr, nullptr, "LegSequence");
    ASSERT_TRUE(legs.RunSelect());
    std::vector<std::string> rows;
    while (legs.FetchNext()) {
        std::string code, taxable;
        short sequence = 0;
        double free = 0, toll = 0, exit = 0;
        legs.GetShort(0, sequence);
        legs.GetString(1, code);
        legs.GetDouble(2, free);
        legs.GetDouble(3, toll);
        legs.GetString(4, taxable);
        legs.GetDouble(5, exit);
        rows.push_back(FormatText("%d %s %.1f %.1f %s %.1f", sequence, code, free, toll, taxable, exit));
    }
    EXPECT_EQ(rows, (std::vector<std::string>{"1 MA 10.0 0.0 Y 10.0", "2 MA 0.0 40.0 N 50.0",
                                              "3 CT 1020.5 0.0 Y 1070.5"}));
    EXPECT_EQ(fakeroute::stops.size(), 2u) << "the last trip routed: R2's origin and its blocked destination";
    EXPECT_NE(fakeroute::stops.front().find("Boston"), std::string::npos);
    EXPECT_NE(fakeroute::stops.front().find(",MA, County"), std::string::npos) << fakeroute::stops.front();
    EXPECT_EQ(Count("TripLegs", "TripNumber = 'R2'"), 0);
    EXPECT_EQ(Count("TripLegs", "TripNumber = 'R3'"), 0);
    const std::string report = Read(Database().Folder() / "routes.log");
    EXPECT_NE(report.find("Trip R3 : Trip was not run because of invalid Origin:\t Nowhere Town\n"),
              std::string::npos) << report;
    EXPECT_NE(report.find("Trip R2 : No Route found\n"), std::string::npos) << report;
    // The odometers: R1 starts at 0, R2 after it (no legs: its start is R1's end), R3 likewise.
    DB_Record r2("Trips", "StartOdometer", "Number = 'R2'");
    ASSERT_TRUE(r2.Read());
    double start = 0;
    r2.GetDouble("StartOdometer", start);
    EXPECT_DOUBLE_EQ(start, 1070.5);
}

TEST_P(MStopTest, WithoutTripNumbersTheLinesOfAUnitMakeATrip) {
    const fs::path file = WriteFile("units.trp", {
        TrpLine("", "U1", "03/05/2026", "0700AM", "Chicago, IL"),
        TrpLine("", "U1", "03/05/2026", "0900AM", "Gary, IN", "40"),
        TrpLine("", "U2", "03/05/2026", "0800AM", "Toledo, OH"),
        TrpLine("", "U2", "03/05/2026", "1100AM", "Detroit, MI"),
        TrpLine("", "U1", "03/05/2026", "0200PM", "Columbus, OH"),
    });
    for (const bool oneTrip : {true, false}) {
        Exec("delete from Trips");
        gDatabase.CommitWork();
        ImportFormat format("Default", 1);
        format.Fields[fpfield::kTrip].StartColumn = 0; // no trip-number field
        format.SameUnitOneTrip = oneTrip;
        ScriptedProgress progress;
        DV_ImportMStop importer(progress, file.string(), true, nullptr, format);
        EXPECT_EQ(importer.Import(), 1);
        gDatabase.CommitWork();
        // Generated numbers; U1's last line joins its first trip only with the option.
        EXPECT_EQ(Count("Trips"), oneTrip ? 2 : 3) << oneTrip;
        EXPECT_EQ(Count("Trips", "UnitID = 'U2' and Destination = 'Detroit, MI'"), 1) << oneTrip;
        if (oneTrip) {
            EXPECT_EQ(Count("Trips", "UnitID = 'U1' and Origin = 'Chicago, IL' and Destination = 'Columbus, OH'"), 1);
            EXPECT_EQ(Count("TripStops", "Gallons = 40 and StopSequence = 1"), 1);
        }
    }
}

// Without a unit field the format's default unit is trusted as it stands, even one no longer active; a unit read
// from a line must be an active one.
TEST_P(MStopTest, AFormatsDefaultUnitIsTakenWithoutAskingTheUnits) {
    const fs::path file = WriteFile("default.trp", {TrpLine("D1", "OLD", "03/05/2026", "0700AM", "Chicago, IL"),
                                                     TrpLine("D1", "OLD", "03/05/2026", "0900AM", "Gary, IN")});
    for (const bool unitField : {false, true}) {
        SCOPED_TRACE(unitField);
        Exec("delete from Trips");
        gDatabase.CommitWork();
        ImportFormat format("Default", 1);
        if (!unitField) format.Fields[fpfield::kUnit].StartColumn = 0;
        format.Fields[fpfield::kUnit].DefaultValue = "OLD";
        ScriptedProgress progress;
        DV_ImportMStop importer(progress, file.string(), true, nullptr, format);
        importer.Import();
        gDatabase.CommitWork();
        EXPECT_EQ(Count("Trips", "Number = 'D1' and UnitID = 'OLD'"), unitField ? 0 : 1);
    }
}

// What each stop row keeps: litres stored as gallons with their unit's letter, the yes/no letters as capitals
// whatever their case, "FS" or "RV" by fuel when the file has no stop type, and each trip of a mixed file its own
// stop sequence; a trip's last line is its end, and stays a stop only when it carries fuel.
TEST_P(MStopTest, StopsKeepTheirLettersGallonsAndSequencesPerTrip) {
    // trip,unit,vendor,city,jurisdiction,stop type,date,time,volume,cost,invoice,units,receipt,taxable,tax paid,
    // bulk,trailer,loaded
    const fs::path file = WriteFile("mixed.trp", {
        "T1,U1,,Chicago,IL,,03/05/2026,0700AM,,,,,,,,,TR1,Y",
        "T2,U2,Pilot,Toledo,OH,,03/05/2026,0800AM,50,100,I1,g,y,y,n,y,TR1,n",
        "T1,U1,Pilot,Gary,IN,,03/05/2026,0900AM,378.54118,500,I2,l,N,N,Y,N,TR1,Y",
        "T1,U1,,Toledo,OH,,03/05/2026,1100AM,0,,,,,,,,TR1,Y",
        "T2,U2,Love,Detroit,MI,,03/05/2026,1200PM,20,40,I3,G,Y,Y,Y,N,TR1,X",
        "T1,U1,,Columbus,OH,,03/05/2026,0300PM,,,,,,,,,TR1,",
    });
    ImportFormat format = AllColumns();
    format.Fields[fpfield::kStopType].ColumnNumber = 0;
    ScriptedProgress progress;
    {
        DV_ImportMStop importer(progress, file.string(), true, nullptr, format);
        EXPECT_EQ(importer.Run(), 1);
        // Only the loaded text that is no Y/N is reported; the line is stored as loaded.
        EXPECT_EQ(importer.BadCount(), 1);
        EXPECT_EQ(Read(Database().Folder() / "mixed.log"),
                  "Line 5\t : " + FormatText("%40s", "Unknown Loaded Y/N") + " : " +
                      "T2,U2,Love,Detroit,MI,,03/05/2026,1200PM,20,40,I3,G,Y,Y,Y,N,TR1,X\n");
    }
    gDatabase.CommitWork();
    DB_Query stops("TripStops", "TripNumber, StopSequence, Gallons, VolumeUnits, ValidReceipt, Loaded, StopType, CityZip, "
                   "Taxable, TaxPaid, Bulk",
                   nullptr, nullptr, nullptr, "TripNumber, StopSequence");
    ASSERT_TRUE(stops.RunSelect());
    std::vector<std::string> rows;
    while (stops.FetchNext()) {
        std::string trip, units, receipt, loaded, type, city, taxable, taxPaid, bulk;
        short sequence = 0;
        double gallons = 0;
        stops.GetString(0, trip);
        stops.GetShort(1, sequence);
        stops.GetDouble(2, gallons);
        stops.GetString(3, units);
        stops.GetString(4, receipt);
        stops.GetString(5, loaded);
        stops.GetString(6, type);
        stops.GetString(7, city);
        stops.GetString(8, taxable);
        stops.GetString(9, taxPaid);
        stops.GetString(10, bulk);
        rows.push_back(FormatText("%s %d %.4f [%s] [%s] %s %s %s %s%s%s", trip, sequence, gallons, units, receipt,
                                  loaded, type, city, taxable, taxPaid, bulk));
    }
    const std::vector<std::string> expected = {
        "T1 1 100.0000 [L] [N] Y FS Gary,IN NYN",  // taxable, tax paid and bulk each from its own column
        "T1 2 0.0000 [G] [Y] Y RV Toledo,OH YYN", // empty fields keep the format's defaults
        "T2 1 50.0000 [G] [Y] N FS Toledo,OH YNY", // small letters stored as capitals
        "T2 2 20.0000 [G] [Y] Y FS Detroit,MI YYN",
    };
    EXPECT_EQ(rows, expected);
    EXPECT_EQ(Value("Trips", "Origin", "Number = 'T1'"), "Chicago,IL");
    EXPECT_EQ(Value("Trips", "Destination", "Number = 'T1'"), "Columbus,OH");
    EXPECT_EQ(Value("Trips", "EndDate", "Number = 'T1'"), "2026-03-05 03:00:00 pm");
    EXPECT_EQ(Value("Trips", "Origin", "Number = 'T2'"), "Toledo,OH");
    EXPECT_EQ(Value("Trips", "Destination", "Number = 'T2'"), "Detroit,MI");
    EXPECT_EQ(Value("Trips", "EndDate", "Number = 'T2'"), "2026-03-05 12:00:00 pm");
}

DERVANE_DB_TEST_SUITE(MStopTest);

} // namespace
