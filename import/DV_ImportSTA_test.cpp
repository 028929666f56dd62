// The origin/destination and state-mileage importer on both engines: header and jurisdiction lines told apart by
// length (fixed columns) or by their count of values (comma-separated), the legs with Massachusetts' toll miles
// apart and running odometers, refused units, trip numbers and lines, the places' comma, and origin/destination
// trips routed after saving.
#include <filesystem>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "foundation/db/DB_Record.h"
#include "import/DV_ImportSTA.h"
#include "import/ImportFormat.h"
#include "import/ImportTestSupport.h"
#include "testsupport/TestDatabase.h"

namespace fs = std::filesystem;
using importtest::ScriptedProgress;

namespace {

// The shipped state-mileage format (fixed columns): a header of trip 1-10, unit 11-20, origin 21-50, destination
// 51-80, start 81-90, end 91-100; a jurisdiction line has its code at 101, toll miles at 103 and non-toll at 111.
std::string Header(const std::string& trip, const std::string& unit, const std::string& origin,
                   const std::string& destination, const std::string& start, const std::string& end) {
    return FormatText("%-10s%-10s%-30s%-30s%-10s%-10s", trip, unit, origin, destination, start, end);
}
// The shipped origin/destination format adds the start time at 101 and the end time at 109.
std::string Pair(const std::string& trip, const std::string& unit, const std::string& origin,
                 const std::string& destination, const std::string& start, const std::string& end) {
    return Header(trip, unit, origin, destination, start, end) + FormatText("%-8s%-8s", "0800AM", "0500PM");
}
std::string State(const std::string& code, const std::string& toll, const std::string& nonToll) {
    return std::string(100, ' ') + FormatText("%-2s%8s%8s", code, toll, nonToll);
}

class StateMileageTest : public testsupport::DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        if (IsSkipped()) return;
        ImportFormat::ResetSystemDefaults();
        Exec("insert into Units (ID, ActiveUnit, Driver) values ('U1', 'Y', 'Sam')");
        Exec("insert into Units (ID, ActiveUnit) values ('OLD', 'N')");
        Exec("insert into Trips (Number, UnitID) values ('TAKEN', 'U1')");
        gDatabase.CommitWork();
    }
    static long Count(const std::string& table, const std::string& where = "") {
        return DBCountRows(table.c_str(), where.empty() ? nullptr : where.c_str());
    }
    static std::string Text(const char* table, const char* column, const std::string& where) {
        DB_Record row(table, column, where.c_str());
        std::string value = "?";
        if (row.Read()) row.GetString(column, value);
        return value;
    }
    fs::path WriteFile(const std::string& name, const std::vector<std::string>& lines) {
        return importtest::WriteLines(Database().Folder() / name, lines);
    }
    static std::string Read(const fs::path& path) { return importtest::ReadText(path); }
    // Each leg of the trip: jurisdiction, non-toll and toll miles, taxable, exit odometer, enter date.
    static std::vector<std::string> Legs(const std::string& trip) {
        DB_Query legs("TripLegs", "Jurisdiction, NonTollMiles, TollMiles, Taxable, ExitOdometer, EnterDate, Loaded",
                      ("TripNumber = '" + trip + "'").c_str(), nullptr, nullptr, "LegSequence");
        std::vector<std::string> rows;
        if (!legs.RunSelect()) return rows;
        while (legs.FetchNext()) {
            std::string code, taxable, enter, loaded;
            double free = 0, toll = 0, exit = 0;
            legs.GetString(0, code);
            legs.GetDouble(1, free);
            legs.GetDouble(2, toll);
            legs.GetString(3, taxable);
            legs.GetDouble(4, exit);
            legs.GetString(5, enter);
            legs.GetString(6, loaded);
            rows.push_back(FormatText("%s %.1f %.1f %s %.1f %s %s", code, free, toll, taxable, exit,
                                      enter.substr(0, 10), loaded));
        }
        return rows;
    }
};

TEST_P(StateMileageTest, TwoTripsWithTheirLegsAndMassachusettsTollMilesApart) {
    const fs::path file = WriteFile("batch.sta", {
        Header("S1", "U1", "Chicago, IL", "Boston, MA", "03/02/2026", "03/04/2026"),
        State("IL", "0", "150.5"),
        State("ma", "12", "30"),
        Header("S2", "U1", "Boston, MA", "Albany, NY", "03/05/2026", "03/05/2026"),
        State("NY", "20", "80"),
        State("MA", "5", "0"),
    });
    ScriptedProgress progress;
    const ImportFormat format("Default", 2);
    DV_ImportSTA importer(progress, file.string(), false, nullptr, format);
    EXPECT_EQ(importer.Run(), 1);
    gDatabase.CommitWork();
    EXPECT_EQ(importer.GoodCount(), 6);
    EXPECT_EQ(importer.BadCount(), 0) << Read(Database().Folder() / "batch.log");
    EXPECT_EQ(Legs("S1"), (std::vector<std::string>{"IL 150.5 0.0 Y 150.5 2026-03-02 Y", "MA 30.0 0.0 Y 180.5 2026-03-02 Y",
                                                    "MA 0.0 12.0 N 192.5 2026-03-02 Y"}));
    EXPECT_EQ(Legs("S2"), (std::vector<std::string>{"NY 80.0 20.0 Y 292.5 2026-03-05 Y", "MA 0.0 5.0 N 297.5 2026-03-05 Y"}));
    EXPECT_EQ(Text("Trips", "Origin", "Number = 'S1'"), "Chicago, IL");
    EXPECT_EQ(Text("Trips", "TripSource", "Number = 'S1'"), "M");
    EXPECT_EQ(Text("Trips", "UseTrakvel", "Number = 'S1'"), "N");
    EXPECT_EQ(Text("Trips", "Driver", "Number = 'S2'"), "Sam");
    DB_Record s2("Trips", "StartOdometer", "Number = 'S2'");
    ASSERT_TRUE(s2.Read());
    double start = 0;
    s2.GetDouble("StartOdometer", start);
    EXPECT_DOUBLE_EQ(start, 192.5) << "runs on from the unit's trip before";
    EXPECT_FALSE(progress.fuel);
    const std::string report = Read(Database().Folder() / "batch.log");
    EXPECT_NE(report.find("Line 3\t : " + FormatText("%40s", " was created successfully")), std::string::npos) << report;
}

// A leg the database refuses leaves no mark, and a Massachusetts line whose toll leg is refused keeps not its free
// miles' leg either: the line counts bad, and the legs stored are those of the lines counted good, their exit
// odometers running on from the last leg written.
TEST_P(StateMileageTest, ALineWhoseLegTheDatabaseRefusesLeavesNoLegAndNoMiles) {
    RefuseWrites("TripLegs", "insert", "NEW.Jurisdiction = 'OH' or (NEW.Jurisdiction = 'MA' and NEW.TollMiles > 0)");
    const fs::path file = WriteFile("refused.sta", {
        Header("S9", "U1", "Chicago, IL", "Louisville, KY", "03/02/2026", "03/03/2026"),
        State("IL", "0", "30"),
        State("OH", "0", "10"),
        State("MA", "12", "20"),
        State("KY", "0", "5"),
    });
    ScriptedProgress progress;
    const ImportFormat format("Default", 2);
    DV_ImportSTA importer(progress, file.string(), false, nullptr, format);
    EXPECT_EQ(importer.Run(), 1);
    gDatabase.CommitWork();
    AllowWrites("TripLegs", "insert");
    EXPECT_FALSE(boxes.Shown().empty()) << "the database's refusals are shown";
    boxes.Clear();
    EXPECT_EQ(Legs("S9"), (std::vector<std::string>{"IL 30.0 0.0 Y 30.0 2026-03-02 Y", "KY 5.0 0.0 Y 35.0 2026-03-02 Y"}));
    EXPECT_EQ(importer.GoodCount(), 3);
    EXPECT_EQ(importer.BadCount(), 2);
}

TEST_P(StateMileageTest, RefusedHeadersRefuseTheirLinesAndEachBadLineIsReported) {
    const fs::path file = WriteFile("bad.sta", {
        Header("B1", "NOPE", "Chicago, IL", "Boston, MA", "03/02/2026", "03/04/2026"),
        State("IL", "0", "10"),
        Header("B2", "OLD", "Chicago, IL", "Boston, MA", "03/02/2026", "03/04/2026"),
        Header("TAKEN", "U1", "Chicago, IL", "Boston, MA", "03/02/2026", "03/04/2026"),
        State("IL", "0", "10"),
        Header("B3", "U1", "Chicago, IL", "Boston, MA", "03/06/2026", "03/04/2026"),
        State("QQ", "0", "10"),
        State("IN", "x", "10"),
        State("OH", "", "10"),
        State("PA", "0", "20"),
    });
    ScriptedProgress progress;
    const ImportFormat format("Default", 2);
    DV_ImportSTA importer(progress, file.string(), false, nullptr, format);
    importer.Run();
    gDatabase.CommitWork();
    const std::string report = Read(Database().Folder() / "bad.log");
    const auto says = [&](int line, const std::string& message) {
        return report.find(FormatText("Line %d\t : ", line) + FormatText("%40s", message)) != std::string::npos;
    };
    EXPECT_TRUE(says(1, "Unit does not exist")) << report;
    EXPECT_TRUE(says(2, "Unit does not exist")) << "a line under a refused header";
    EXPECT_NE(report.find("Line 3\t : Unit has been deleted."), std::string::npos) << report;
    EXPECT_TRUE(says(4, "Trip already exists"));
    EXPECT_TRUE(says(5, "Unit does not exist")) << "a line under a refused trip number";
    EXPECT_TRUE(says(6, "Date is out of range")) << "stored all the same";
    EXPECT_TRUE(says(7, "Invalid jurisdiction")) << report;
    EXPECT_TRUE(says(8, "Invalid toll miles"));
    EXPECT_TRUE(says(9, "Toll miles not specified")) << "stored with no toll miles";
    EXPECT_EQ(Count("Trips", "Number in ('B1', 'B2')"), 0);
    EXPECT_EQ(Legs("B3"), (std::vector<std::string>{"OH 10.0 0.0 Y 10.0 2026-03-06 Y", "PA 20.0 0.0 Y 30.0 2026-03-06 Y"}));
    EXPECT_EQ(importer.GoodCount(), 1);
    EXPECT_EQ(importer.BadCount(), 9);
}

TEST_P(StateMileageTest, TheLinesOfATripNotStoredJoinNoOtherTrip) {
    // Each trip after G1 is refused at its header: by its unit left blank, by an end date that does not read (the
    // end then has no date). Their legs belong to no trip, and never to the trip before them.
    const fs::path file = WriteFile("refused.sta", {
        Header("G1", "U1", "Chicago, IL", "Gary, IN", "03/02/2026", "03/02/2026"),
        State("IL", "0", "10"),
        Header("G2", "", "Chicago, IL", "Gary, IN", "03/03/2026", "03/03/2026"),
        State("IN", "0", "20"),
        Header("G3", "U1", "Chicago, IL", "Gary, IN", "03/05/2026", "13/45/2026"),
        State("OH", "0", "40"),
    });
    ScriptedProgress progress;
    const ImportFormat format("Default", 2);
    DV_ImportSTA importer(progress, file.string(), false, nullptr, format);
    importer.Run();
    gDatabase.CommitWork();
    const std::string report = Read(Database().Folder() / "refused.log");
    EXPECT_EQ(Legs("G1"), (std::vector<std::string>{"IL 10.0 0.0 Y 10.0 2026-03-02 Y"})) << report;
    EXPECT_EQ(Count("Trips", "Number in ('G2', 'G3')"), 0);
    EXPECT_EQ(Count("TripLegs"), 1);
    EXPECT_NE(report.find("Line 5\t : " + FormatText("%40s", "Invalid date")), std::string::npos) << report;
    EXPECT_TRUE(boxes.Shown().empty()) << boxes.Shown().front().text;
}

// A start date that is missing or does not read leaves the format's default date, today's, on which the trip is
// stored with its legs (and reported); a format without a start date stores every trip on it without a word.
TEST_P(StateMileageTest, AStartDateMissingOrUnreadableTakesTheFormatsDefault) {
    const struct {
        const char* start;  // the header's start date; none: the format has no start date field
        const char* message;
    } cases[] = {
        {"", "Date is not specified"},
        {"13/45/2026", "Invalid date"},
        {nullptr, nullptr},
    };
    int n = 0;
    for (const auto& c : cases) {
        ++n;
        ImportFormat format("Default", 2);
        if (!c.start) {
            format.Fields[stafield::kStartDate].StartColumn = 0;
            format.Fields[stafield::kStartDate].FieldLength = 0;
        }
        // Today as the import reads it: "2026/05/04" is stored as "2026-05-04".
        std::string today = format.DefaultValue(stafield::kStartDate);
        for (char& ch : today) ch = ch == '/' ? '-' : ch;
        const std::string trip = FormatText("D%d", n);
        const std::string name = FormatText("default%d.sta", n);
        // No end date: the trip ends where it starts.
        const fs::path file = WriteFile(name, {
            Header(trip, "U1", "Chicago, IL", "Gary, IN", c.start ? c.start : "03/02/2026", ""),
            State("IL", "0", "10"),
        });
        ScriptedProgress progress;
        DV_ImportSTA importer(progress, file.string(), false, nullptr, format);
        importer.Run();
        gDatabase.CommitWork();
        const std::string report = Read(Database().Folder() / FormatText("default%d.log", n));
        const std::string where = "Number = '" + trip + "'";
        EXPECT_EQ(Text("Trips", "StartDate", where).substr(0, 10), today) << n << "\n" << report;
        EXPECT_EQ(Text("Trips", "EndDate", where).substr(0, 10), today) << n;
        EXPECT_EQ(Legs(trip), (std::vector<std::string>{"IL 10.0 0.0 Y 10.0 " + today + " Y"})) << n;
        if (c.message) {
            EXPECT_NE(report.find("Line 1\t : " + FormatText("%40s", c.message)), std::string::npos) << report;
        }
        EXPECT_EQ(report.find("Date is out of range"), std::string::npos) << report;
        EXPECT_TRUE(boxes.Shown().empty()) << boxes.Shown().front().text;
    }
}

// Header lines are told by the first line's length: after an empty first line only blank lines would be headers, so
// every line is read as a jurisdiction line, and none has a trip to join.
TEST_P(StateMileageTest, AfterAnEmptyFirstLineNoLineBeginsATrip) {
    const fs::path file = WriteFile("empty.sta", {
        "",
        Header("E1", "U1", "Chicago, IL", "Gary, IN", "03/02/2026", "03/02/2026"),
        State("IL", "0", "10"),
    });
    ScriptedProgress progress;
    const ImportFormat format("Default", 2);
    DV_ImportSTA importer(progress, file.string(), false, nullptr, format);
    importer.Run();
    gDatabase.CommitWork();
    const std::string report = Read(Database().Folder() / "empty.log");
    // The header, read as a jurisdiction line, lacks a jurisdiction and miles; the jurisdiction line has no trip.
    EXPECT_NE(report.find("Line 2\t : " + FormatText("%40s", "Jurisdiction is not specified")), std::string::npos)
        << report;
    EXPECT_NE(report.find("Line 3\t : " + FormatText("%40s", "Unit does not exist")), std::string::npos) << report;
    EXPECT_EQ(Count("Trips", "Number <> 'TAKEN'"), 0);
    EXPECT_EQ(Count("TripLegs"), 0);
    EXPECT_EQ(importer.GoodCount(), 0);
}

// A line as long as the first line once its trailing blanks are gone is a header, whatever it holds: a jurisdiction
// line of that length begins no leg, while a shorter one is the trip's leg.
TEST_P(StateMileageTest, ALineAsLongAsTheFirstIsAHeader) {
    const std::string header = Header("H1", "U1", "Chicago, IL", "Gary, IN", "03/02/2026", "03/02/2026");
    const fs::path file = WriteFile("lengths.sta", {
        header + FormatText("%18s", "x"),                        // 118 characters: the header length
        std::string(100, ' ') + "IL" + FormatText("%8s", "0") + "10",  // 112: a jurisdiction line
        State("IN", "0", "20"),                                  // 118: read as a header
    });
    ScriptedProgress progress;
    const ImportFormat format("Default", 2);
    DV_ImportSTA importer(progress, file.string(), false, nullptr, format);
    importer.Run();
    gDatabase.CommitWork();
    const std::string report = Read(Database().Folder() / "lengths.log");
    EXPECT_EQ(Legs("H1"), (std::vector<std::string>{"IL 10.0 0.0 Y 10.0 2026-03-02 Y"})) << report;
    EXPECT_EQ(Count("TripLegs", "Jurisdiction = 'IN'"), 0);
    // Read as a header, its blank trip, unit and date fields are what is wrong with it.
    EXPECT_NE(report.find("Line 3\t : " + FormatText("%40s", "Unit is not specified")), std::string::npos) << report;
    EXPECT_EQ(importer.GoodCount(), 2) << report;
    EXPECT_EQ(importer.BadCount(), 1);
}

// A header whose trip-number field is empty: the trip is made under the next generated number and its legs are
// stored, but the line is reported as created and as without a trip number, and counts as bad.
TEST_P(StateMileageTest, AHeaderWithoutItsTripNumberMakesAGeneratedTripAndIsReported) {
    const fs::path file = WriteFile("unnumbered.sta", {
        Header("", "U1", "Chicago, IL", "Gary, IN", "03/02/2026", "03/02/2026"),
        State("IL", "0", "10"),
    });
    ScriptedProgress progress;
    const ImportFormat format("Default", 2);
    DV_ImportSTA importer(progress, file.string(), false, nullptr, format);
    importer.Run();
    gDatabase.CommitWork();
    const std::string report = Read(Database().Folder() / "unnumbered.log");
    const size_t created = report.find("Line 1\t : " + FormatText("%40s", " was created successfully"));
    const size_t unnumbered = report.find("Line 1\t : " + FormatText("%40s", "Trip not specified"));
    ASSERT_NE(created, std::string::npos) << report;
    ASSERT_NE(unnumbered, std::string::npos) << report;
    EXPECT_LT(created, unnumbered);
    EXPECT_EQ(Count("Trips", "Number <> 'TAKEN' and UnitID = 'U1'"), 1);
    EXPECT_EQ(Count("TripLegs", "Jurisdiction = 'IL'"), 1);
    EXPECT_EQ(importer.BadCount(), 1);
    EXPECT_EQ(importer.GoodCount(), 1);
}

TEST_P(StateMileageTest, CommaSeparatedFilesTellHeadersByTheirValues) {
    // As the routing server's GPS reduction writes them: no trip numbers, dates and times in one value.
    const fs::path file = WriteFile("pings.sta", {
        "U1      , 41.59340N,87.34640W IN, 41.66390N,83.55520W OH, 04/01/2026 06:00:00, 04/01/2026 11:30:00",
        "IN,0.000000,120.250000,L",
        "OH,12.500000,60.000000,E",
        "U1      , 41.66390N,83.55520W OH, 42.12920N,80.08510W PA, 04/02/2026 07:00:00, 04/02/2026 10:00:00",
        "OH,0.000000,80.000000,L",
        "PA,0.000000,40.500000,L",
    });
    ImportFormat format("Reduced GPS", 2);
    ASSERT_TRUE(format.PlacesValuesOnly());
    format.CommaSeparated = true;
    format.CityStateComma = false;
    ScriptedProgress progress;
    DV_ImportSTA importer(progress, file.string(), false, nullptr, format);
    importer.Run();
    gDatabase.CommitWork();
    EXPECT_EQ(importer.BadCount(), 0) << Read(Database().Folder() / "pings.log");
    EXPECT_EQ(importer.GoodCount(), 6);
    DB_Query trips("Trips", "Number, Origin, Destination, StartDate, EndDate", "Number <> 'TAKEN'", nullptr, nullptr,
                   "StartDate");
    ASSERT_TRUE(trips.RunSelect());
    std::vector<std::string> rows;
    std::vector<std::string> numbers;
    while (trips.FetchNext()) {
        std::string number, origin, destination, start, end;
        trips.GetString(0, number);
        trips.GetString(1, origin);
        trips.GetString(2, destination);
        trips.GetString(3, start);
        trips.GetString(4, end);
        numbers.push_back(number);
        rows.push_back(origin + " | " + destination + " | " + start + " | " + end);
    }
    EXPECT_EQ(rows, (std::vector<std::string>{
                        "41.59340N,87.34640W IN | 41.66390N,83.55520W OH | 2026-04-01 06:00:00 am | 2026-04-01 11:30:00 am",
                        "41.66390N,83.55520W OH | 42.12920N,80.08510W PA | 2026-04-02 07:00:00 am | 2026-04-02 10:00:00 am"}));
    ASSERT_EQ(numbers.size(), 2u);
    EXPECT_EQ(Legs(numbers[0]), (std::vector<std::string>{"IN 120.2 0.0 Y 120.2 2026-04-01 Y",
                                                          "OH 60.0 12.5 Y 192.8 2026-04-01 N"}));
    EXPECT_EQ(Legs(numbers[1]).size(), 2u);
}

// Times in values of their own, written with a blank before am or pm: each is read whole as the time, never
// split as a date and time in one value would be.
TEST_P(StateMileageTest, TimesOfTheirOwnWithABlankBeforeTheSuffixAreReadWhole) {
    const fs::path file = WriteFile("times.sta", {
        "U1, 41.59340N,87.34640W IN, 41.66390N,83.55520W OH, 04/01/2026, 04/01/2026, 6:00 am, 11:30 am",
        "IN,0,120,L",
        "U1, 41.66390N,83.55520W OH, 42.12920N,80.08510W PA, 04/02/2026, 04/02/2026, 7:30 pm, 11:45 PM",
        "OH,0,80,L",
    });
    ImportFormat format("Reduced GPS", 2);
    format.CommaSeparated = true;
    format.CityStateComma = false;
    format.Fields[stafield::kStartTime].ColumnNumber = 8;
    format.Fields[stafield::kEndTime].ColumnNumber = 9;
    ScriptedProgress progress;
    DV_ImportSTA importer(progress, file.string(), false, nullptr, format);
    importer.Run();
    ASSERT_TRUE(gDatabase.CommitWork());
    EXPECT_EQ(importer.BadCount(), 0) << Read(Database().Folder() / "times.log");
    DB_Query trips("Trips", "StartDate, EndDate", "Number <> 'TAKEN'", nullptr, nullptr, "StartDate");
    ASSERT_TRUE(trips.RunSelect());
    std::vector<std::string> rows;
    while (trips.FetchNext()) {
        std::string start, end;
        trips.GetString(0, start);
        trips.GetString(1, end);
        rows.push_back(start + " | " + end);
    }
    EXPECT_EQ(rows, (std::vector<std::string>{"2026-04-01 06:00:00 am | 2026-04-01 11:30:00 am",
                                              "2026-04-02 07:30:00 pm | 2026-04-02 11:45:00 pm"}));
}

// A header whose values run past the 511 characters the import reads is refused unread; the jurisdiction lines
// under it are its own, so they are refused too and never join the trip before it.
TEST_P(StateMileageTest, TheLinesUnderAHeaderTooLongToReadJoinNoOtherTrip) {
    const fs::path file = WriteFile("long.sta", {
        "U1      , 41.59340N,87.34640W IN, 41.66390N,83.55520W OH, 04/01/2026 06:00:00, 04/01/2026 11:30:00",
        "IN,0.000000,120.250000,L",
        "U1" + std::string(520, ' ') + ", 41.66390N,83.55520W OH, 42.12920N,80.08510W PA, 04/02/2026 07:00:00, "
                                       "04/02/2026 10:00:00",
        "OH,0.000000,80.000000,L",
        "PA,0.000000,40.500000,L",
    });
    ImportFormat format("Reduced GPS", 2);
    format.CommaSeparated = true;
    format.CityStateComma = false;
    ScriptedProgress progress;
    DV_ImportSTA importer(progress, file.string(), false, nullptr, format);
    importer.Run();
    gDatabase.CommitWork();
    const std::string report = Read(Database().Folder() / "long.log");
    EXPECT_EQ(Count("Trips", "Number <> 'TAKEN'"), 1);
    EXPECT_EQ(Count("TripLegs"), 1) << report;
    EXPECT_EQ(importer.GoodCount(), 2);
    EXPECT_EQ(importer.BadCount(), 3) << report;
    EXPECT_NE(report.find("Line 3\t : " + FormatText("%40s", "Line is longer than 511 characters")), std::string::npos)
        << report;
}

// The longitude of a place written as a position is read from the line past the field reader; its bytes are read
// as every field's are (a degree sign of Windows-1252 is UTF-8's), not stored as they stand, which PostgreSQL
// refused with a database error and SQLite kept as a text that is no UTF-8.
TEST_P(StateMileageTest, APositionsLongitudeIsReadAsTheOtherFieldsAre) {
    const fs::path file = WriteFile("pings.sta", {
        "U1      , 41.59340N,87.34640W IN, 41.66390N,83.55520\xB0W OH, 04/01/2026 06:00:00, 04/01/2026 11:30:00",
        "IN,0.000000,120.250000,L",
    });
    ImportFormat format("Reduced GPS", 2);
    format.CommaSeparated = true;
    format.CityStateComma = false;
    ScriptedProgress progress;
    boxes.Clear();
    DV_ImportSTA importer(progress, file.string(), false, nullptr, format);
    importer.Run();
    ASSERT_TRUE(gDatabase.CommitWork());
    for (const auto& box : boxes.Shown()) ADD_FAILURE() << box.title << ": " << box.text;
    EXPECT_EQ(importer.GoodCount(), 2) << Read(Database().Folder() / "pings.log");
    DB_Query trips("Trips", "Destination", "Number <> 'TAKEN'");
    ASSERT_TRUE(trips.RunSelect());
    ASSERT_TRUE(trips.FetchNext());
    std::string destination;
    trips.GetString(0, destination);
    EXPECT_EQ(destination, "41.66390N,83.55520\xC2\xB0W OH");
}

// A reduced GPS file (its trips without numbers) imported again, by mistake or after the program was stopped once
// the import was saved, adds no trip twice: a trip of the unit that starts and ends at the same moments is refused
// with its legs; a trip of the unit at other moments, or of another unit at the same ones, is new.
TEST_P(StateMileageTest, AnUnnumberedTripStoredAlreadyIsRefusedSoNoMileIsCountedTwice) {
    Exec("insert into Units (ID, ActiveUnit) values ('U2', 'Y')");
    gDatabase.CommitWork();
    const std::vector<std::string> first = {
        "U1      , 41.59340N,87.34640W IN, 41.66390N,83.55520W OH, 04/01/2026 06:00:00, 04/01/2026 11:30:00",
        "IN,0.000000,120.250000,L",
        "OH,12.500000,60.000000,E",
    };
    ImportFormat format("Reduced GPS", 2);
    format.CommaSeparated = true;
    format.CityStateComma = false;
    const auto import = [&](const std::string& name, const std::vector<std::string>& lines) {
        ScriptedProgress progress;
        DV_ImportSTA importer(progress, WriteFile(name, lines).string(), false, nullptr, format);
        importer.Run();
        EXPECT_TRUE(gDatabase.CommitWork());
        return std::make_pair(importer.GoodCount(), importer.BadCount());
    };
    EXPECT_EQ(import("once.sta", first), std::make_pair(3L, 0L));
    EXPECT_EQ(import("again.sta", first), std::make_pair(0L, 3L));
    EXPECT_EQ(Count("Trips", "UnitID = 'U1' and Number <> 'TAKEN'"), 1);
    EXPECT_EQ(Count("TripLegs"), 2);
    const std::string report = Read(Database().Folder() / "again.log");
    EXPECT_NE(report.find("Line 1\t : " + FormatText("%40s", "Trip already exists")), std::string::npos) << report;

    // Another moment of the same unit, and the same moments of another unit, are other trips.
    std::vector<std::string> other = first;
    other[0] = "U1      , 41.59340N,87.34640W IN, 41.66390N,83.55520W OH, 04/01/2026 06:00:00, 04/01/2026 11:31:00";
    EXPECT_EQ(import("later.sta", other), std::make_pair(3L, 0L));
    other[0] = "U2      , 41.59340N,87.34640W IN, 41.66390N,83.55520W OH, 04/01/2026 06:00:00, 04/01/2026 11:30:00";
    EXPECT_EQ(import("other.sta", other), std::make_pair(3L, 0L));
    EXPECT_EQ(Count("Trips", "Number <> 'TAKEN'"), 3);
    EXPECT_EQ(Count("TripLegs"), 6);
}

// Each trip of a file starts where the unit's trip that ended last before it ended, whether the import wrote that
// trip or it was stored before (with legs or without), and belongs to the unit's fleet of its end day.
TEST_P(StateMileageTest, TripsStartWhereTheUnitsLastTripEndedStoredOrImported) {
    Exec("insert into Trips (Number, UnitID, StartDate, EndDate, StartOdometer) values "
         "('X', 'U1', '2026-03-03 08:00:00', '2026-03-03 18:00:00', 400)");
    Exec("insert into TripLegs (TripNumber, LegSequence, ExitOdometer) values ('X', 1, 520)");
    Exec("insert into TripLegs (TripNumber, LegSequence, ExitOdometer) values ('X', 2, 500)");
    Exec("insert into Trips (Number, UnitID, StartDate, EndDate, StartOdometer) values "
         "('Y', 'U1', '2026-03-10 08:00:00', '2026-03-10 18:00:00', 700)");
    Exec("insert into UnitHistory (RecordNumber, UnitID, AssignmentDate, FleetName) values (1, 'U1', '2026-03-04', 'North')");
    gDatabase.CommitWork();
    const fs::path file = WriteFile("between.sta", {
        Header("S1", "U1", "Chicago, IL", "Gary, IN", "03/02/2026", "03/02/2026"),
        State("IL", "0", "10"),
        Header("S2", "U1", "Gary, IN", "Toledo, OH", "03/05/2026", "03/05/2026"),
        State("OH", "0", "20"),
        Header("S3", "U1", "Toledo, OH", "Erie, PA", "03/11/2026", "03/11/2026"),
        State("PA", "0", "30"),
        // Before every other trip of the unit, written last.
        Header("S0", "U1", "Peoria, IL", "Chicago, IL", "03/01/2026", "03/01/2026"),
        State("IL", "0", "5"),
    });
    ScriptedProgress progress;
    const ImportFormat format("Default", 2);
    DV_ImportSTA importer(progress, file.string(), false, nullptr, format);
    EXPECT_EQ(importer.Run(), 1);
    gDatabase.CommitWork();
    EXPECT_EQ(importer.BadCount(), 0) << Read(Database().Folder() / "between.log");
    EXPECT_TRUE(boxes.Shown().empty()) << boxes.Shown().front().text;
    struct Expected {
        const char* trip;
        double start;
        const char* leg;
        const char* fleet;
    } const expected[] = {
        // S1 comes before S0 in the file: nothing of the unit ended before it when it was written.
        {"S0", 0, "IL 5.0 0.0 Y 5.0 2026-03-01 Y", ""},
        {"S1", 0, "IL 10.0 0.0 Y 10.0 2026-03-02 Y", ""},
        // X's last leg by its sequence, not its highest exit.
        {"S2", 500, "OH 20.0 0.0 Y 520.0 2026-03-05 Y", "North"},
        // Y has no legs: its start odometer.
        {"S3", 700, "PA 30.0 0.0 Y 730.0 2026-03-11 Y", "North"},
    };
    for (const Expected& e : expected) {
        DB_Record trip("Trips", "StartOdometer", FormatText("Number = '%s'", e.trip).c_str());
        ASSERT_TRUE(trip.Read()) << e.trip;
        double start = -1;
        trip.GetDouble("StartOdometer", start);
        EXPECT_DOUBLE_EQ(start, e.start) << e.trip;
        EXPECT_EQ(Legs(e.trip), std::vector<std::string>{e.leg}) << e.trip;
        EXPECT_EQ(Text("Trips", "FleetID", FormatText("Number = '%s'", e.trip)), e.fleet) << e.trip;
    }
}

// A number the import would give a trip without one, saved by another user after the import read the trip numbers,
// is passed over.
TEST_P(StateMileageTest, ANumberSavedMeanwhileIsPassedOver) {
    ImportFormat format("Reduced GPS", 2);
    format.CommaSeparated = true;
    format.CityStateComma = false;
    const fs::path file = WriteFile("meanwhile.sta", {
        "U1      , 41.59340N,87.34640W IN, 41.66390N,83.55520W OH, 04/01/2026 06:00:00, 04/01/2026 11:30:00",
        "IN,0.000000,120.250000,L",
    });
    ScriptedProgress progress;
    DV_ImportSTA importer(progress, file.string(), false, nullptr, format);
    Exec("insert into Trips (Number, UnitID) values ('1', 'U1')");
    gDatabase.CommitWork();
    EXPECT_EQ(importer.Run(), 1);
    gDatabase.CommitWork();
    EXPECT_EQ(importer.BadCount(), 0) << Read(Database().Folder() / "meanwhile.log");
    EXPECT_TRUE(boxes.Shown().empty()) << boxes.Shown().front().text;
    EXPECT_EQ(Text("Trips", "StartDate", "Number = '2'"), "2026-04-01 06:00:00 am");
    EXPECT_EQ(Count("TripLegs", "TripNumber = '2'"), 1);
    EXPECT_EQ(Count("TripLegs", "TripNumber = '1'"), 0);
}

TEST_P(StateMileageTest, PlacesGetTheirCommaUnlessTheFormatSaysTheyHaveIt) {
    struct Case {
        const char* typed;
        const char* stored;
    } const cases[] = {{"Springfield   IL", "Springfield, IL"}, {"62701 IL", "62701 IL"},
                       {"Springfield, IL", "Springfield,, IL"}, {"IL", ", IL"}};
    std::vector<std::string> lines;
    int n = 0;
    for (const Case& c : cases) {
        ++n;
        lines.push_back(Pair(FormatText("P%d", n), "U1", c.typed, "Erie PA", FormatText("05/%02d/2026", n),
                             FormatText("05/%02d/2026", n)));
    }
    const fs::path file = WriteFile("places.ods", lines);
    ImportFormat format("Default", 0);
    format.CityStateComma = false;
    ScriptedProgress progress;
    DV_ImportSTA importer(progress, file.string(), true, nullptr, format);
    importer.Run();
    gDatabase.CommitWork();
    n = 0;
    for (const Case& c : cases) {
        ++n;
        EXPECT_EQ(Text("Trips", "Origin", FormatText("Number = 'P%d'", n)), c.stored) << c.typed;
    }
    EXPECT_EQ(Text("Trips", "Destination", "Number = 'P1'"), "Erie, PA");
}

TEST_P(StateMileageTest, OriginDestinationTripsAreRoutedAfterSaving) {
    const fs::path file = WriteFile("pairs.ods", {
        Pair("R1", "U1", "Boston, MA", "Hartford, CT", "03/05/2026", "03/05/2026"),
        Pair("", "U1", "Nowhere Town", "Hartford, CT", "03/06/2026", "03/06/2026"),
    });
    DV_TKVServer server(0, "");
    fakeroute::Install(server);
    ImportContext context;
    context.server = &server;
    context.serverId = 1;
    context.routingTrip = [] { return 7; };
    ScriptedProgress progress;
    progress.decision = 1;
    const ImportFormat format("Default", 0);
    DV_ImportSTA importer(progress, file.string(), true, &context, format);
    EXPECT_EQ(importer.Run(), 1);
    gDatabase.CommitWork();
    EXPECT_EQ(importer.GoodCount(), 1);
    EXPECT_EQ(importer.BadCount(), 1) << "the trip number is missing; the trip is made all the same";
    EXPECT_EQ(Count("Trips"), 3);
    EXPECT_EQ(Legs("R1").size(), 3u);
    EXPECT_EQ(progress.lastGood, 1) << "routed";
    EXPECT_EQ(progress.lastBad, 1) << "the place that is not found";
}

// Comma-separated, as the GPS reduction writes them: unit, origin, destination, start, end; each jurisdiction line
// code, toll miles, non-toll miles, loaded.
ImportFormat GpsFormat() {
    ImportFormat format("Reduced GPS", 2);
    format.CommaSeparated = true;
    format.CityStateComma = false;
    return format;
}
std::string GpsHeader(const std::string& unit, const std::string& start, const std::string& end) {
    return FormatText("%-8s, 41.59340N,87.34640W IN, 41.66390N,83.55520W OH, %s, %s", unit, start, end);
}

// Each jurisdiction line's leg: Massachusetts' toll miles a leg of their own (not taxable) after its free miles,
// only "E" and "N" an empty leg, a code of three letters refused.
TEST_P(StateMileageTest, EachJurisdictionLineGivesItsLegs) {
    const struct {
        const char* line;
        std::vector<std::string> legs; // jurisdiction, non-toll, toll, taxable, loaded; none: refused
    } cases[] = {
        {"MA,12,30,L", {"MA 30 0 Y Y", "MA 0 12 N Y"}},
        {"MA,12,0,L", {"MA 0 12 N Y"}},
        {"MA,0,30,L", {"MA 30 0 Y Y"}},
        {"NY,5,30,L", {"NY 30 5 Y Y"}},
        {"IL,0,10,Y", {"IL 10 0 Y Y"}},
        {"IL,0,10,E", {"IL 10 0 Y N"}},
        {"IL,0,10,N", {"IL 10 0 Y N"}},
        {"IL,0,10,X", {"IL 10 0 Y Y"}},
        {"IL,0,10,", {"IL 10 0 Y Y"}},
        {"IL,0,10,e", {"IL 10 0 Y Y"}},
        {"IL,0,10,Empty", {"IL 10 0 Y Y"}},
        {"ILL,0,10,L", {}},
    };
    const ImportFormat format = GpsFormat();
    int day = 0;
    for (const auto& c : cases) {
        ++day;
        Exec("delete from TripLegs");
        Exec("delete from Trips where Number <> 'TAKEN'");
        gDatabase.CommitWork();
        const std::string date = FormatText("04/%02d/2026", day);
        const fs::path file = WriteFile(FormatText("legs%d.sta", day),
                                        {GpsHeader("U1", date + " 06:00:00", date + " 11:30:00"), c.line});
        ScriptedProgress progress;
        DV_ImportSTA importer(progress, file.string(), false, nullptr, format);
        importer.Run();
        gDatabase.CommitWork();
        const std::string report = Read(Database().Folder() / FormatText("legs%d.log", day));
        DB_Query legs("TripLegs", "Jurisdiction, NonTollMiles, TollMiles, Taxable, Loaded, LegSequence", nullptr,
                      nullptr, nullptr, "LegSequence");
        ASSERT_TRUE(legs.RunSelect());
        std::vector<std::string> rows;
        short expectedSequence = 0;
        while (legs.FetchNext()) {
            std::string code, taxable, loaded;
            double free = 0, toll = 0;
            short sequence = 0;
            legs.GetString(0, code);
            legs.GetDouble(1, free);
            legs.GetDouble(2, toll);
            legs.GetString(3, taxable);
            legs.GetString(4, loaded);
            legs.GetShort(5, sequence);
            EXPECT_EQ(sequence, ++expectedSequence) << c.line;
            rows.push_back(FormatText("%s %.0f %.0f %s %s", code, free, toll, taxable, loaded));
        }
        EXPECT_EQ(rows, c.legs) << c.line << "\n" << report;
        const bool refused = c.legs.empty();
        EXPECT_EQ(report.find("Line 2\t : " + FormatText("%40s", "Invalid jurisdiction")) != std::string::npos,
                  refused) << c.line << "\n" << report;
        EXPECT_EQ(importer.BadCount(), refused ? 1 : 0) << c.line;
    }
}

// The end of a trip before its start is reported ("Date is out of range") and the trip is stored all the same; an
// end later on another day is no fault, whatever its time of day.
TEST_P(StateMileageTest, AnEndBeforeTheStartIsReportedAndStored) {
    const struct {
        const char* start;
        const char* end;
        bool outOfRange;
    } cases[] = {
        {"04/01/2026 11:00:00", "04/01/2026 06:00:00", true},
        {"04/02/2026 11:00:00", "04/01/2026 12:00:00", true},
        {"04/03/2026 11:00:00", "04/04/2026 06:00:00", false},
        {"04/05/2026 11:00:00", "04/05/2026 11:00:00", false},
    };
    std::vector<std::string> lines;
    for (const auto& c : cases) {
        lines.push_back(GpsHeader("U1", c.start, c.end));
        lines.push_back("IL,0,10,L");
    }
    const fs::path file = WriteFile("ends.sta", lines);
    const ImportFormat format = GpsFormat();
    ScriptedProgress progress;
    DV_ImportSTA importer(progress, file.string(), false, nullptr, format);
    importer.Run();
    gDatabase.CommitWork();
    const std::string report = Read(Database().Folder() / "ends.log");
    int line = 1;
    for (const auto& c : cases) {
        EXPECT_EQ(report.find(FormatText("Line %d\t : ", line) + FormatText("%40s", "Date is out of range")) !=
                      std::string::npos,
                  c.outOfRange)
            << c.start << " - " << c.end << "\n" << report;
        line += 2;
    }
    EXPECT_EQ(Count("Trips", "UnitID = 'U1' and Number <> 'TAKEN'"), 4);
    EXPECT_EQ(Count("TripLegs"), 4);
    EXPECT_EQ(importer.BadCount(), 2);
}

// A header of a retired unit is reported as deleted and its lines as of no unit; the unit's next header is refused
// as of no unit until a header of another unit is written.
TEST_P(StateMileageTest, ARetiredUnitsHeadersAndLinesAreRefusedUntilAnotherUnit) {
    const fs::path file = WriteFile("retired.sta", {
        Header("R1", "OLD", "Chicago, IL", "Gary, IN", "03/02/2026", "03/02/2026"),
        State("IL", "0", "10"),
        Header("R2", "OLD", "Gary, IN", "Toledo, OH", "03/03/2026", "03/03/2026"),
        State("OH", "0", "20"),
        Header("R3", "U1", "Toledo, OH", "Erie, PA", "03/04/2026", "03/04/2026"),
        State("PA", "0", "30"),
    });
    ScriptedProgress progress;
    const ImportFormat format("Default", 2);
    DV_ImportSTA importer(progress, file.string(), false, nullptr, format);
    importer.Run();
    gDatabase.CommitWork();
    const std::string report = Read(Database().Folder() / "retired.log");
    const auto says = [&](int line, const std::string& message) {
        return report.find(FormatText("Line %d\t : ", line) + FormatText("%40s", message)) != std::string::npos;
    };
    EXPECT_NE(report.find("Line 1\t : Unit has been deleted."), std::string::npos) << report;
    EXPECT_FALSE(says(1, "Unit does not exist")) << report;
    for (int line : {2, 3, 4}) EXPECT_TRUE(says(line, "Unit does not exist")) << line << "\n" << report;
    EXPECT_EQ(report.find("Line 3\t : Unit has been deleted."), std::string::npos) << report;
    EXPECT_EQ(Count("Trips", "Number in ('R1', 'R2')"), 0);
    EXPECT_EQ(Legs("R3"), (std::vector<std::string>{"PA 30.0 0.0 Y 30.0 2026-03-04 Y"}));
    EXPECT_EQ(importer.GoodCount(), 2);
    EXPECT_EQ(importer.BadCount(), 4);
}

DERVANE_DB_TEST_SUITE(StateMileageTest);

} // namespace
