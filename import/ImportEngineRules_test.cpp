// The import engine's own rules on both engines: the numeric field parsers and the status words, the history of an
// import that adds no amount, how the status object finds a unit's trip and answers a trip's state, the stops a
// routed trip looks up (and the ones it does not), the line its state report is read from, and how the multi-stop
// import stores volumes and stop sequences.
#include <cmath>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <vector>

#include <gtest/gtest.h>

#include "foundation/db/DB_Record.h"
#include "import/DV_ImportFP.h"
#include "import/DV_ImportMStop.h"
#include "import/DV_ImportTrailer.h"
#include "import/ImportFormat.h"
#include "import/ImportTestSupport.h"
#include "shell/DV_TKVServer.h"
#include "testsupport/TestDatabase.h"

namespace fs = std::filesystem;
using importtest::ScriptedProgress;

namespace {

// The report sits beside the input file, named after it with its extension (from the name's last '.') replaced.
TEST(ImportReportPath, ReplacesTheExtensionOfTheFileNameOnly) {
    const struct {
        const char* input;
        const char* report;
    } cases[] = {
        {"/imports/may.csv", "/imports/may.log"},
        {"/imports/run.2/may.csv", "/imports/run.2/may.log"},
        {"/imports/may", "/imports/may.log"},
        {"/imports/run.2/may", "/imports/run.2/may.log"},
        {"may.trp", "may.log"},
    };
    for (const auto& c : cases) EXPECT_EQ(ImportReportPath(c.input), c.report) << c.input;
}

class ImportEngineRulesTest : public testsupport::DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        if (IsSkipped()) return;
        ImportFormat::ResetSystemDefaults();
        Exec("insert into Units (ID, ActiveUnit) values ('U1', 'Y')");
        Exec("insert into Units (ID, ActiveUnit) values ('U2', 'Y')");
        gDatabase.CommitWork();
    }
    static long Count(const std::string& table, const std::string& where = "") {
        return DBCountRows(table.c_str(), where.empty() ? nullptr : where.c_str());
    }
    fs::path WriteFile(const std::string& name, const std::vector<std::string>& lines) {
        return importtest::WriteLines(Database().Folder() / name, lines);
    }
    static std::string Read(const fs::path& path) { return importtest::ReadText(path); }
    // A multi-stop format of comma-separated values placing only the given fields, each at its column.
    static ImportFormat Columns(std::initializer_list<std::pair<int, short>> placed, int kind = 1) {
        ImportFormat format("Default", kind);
        for (auto& field : format.Fields) field.ColumnNumber = 0;
        for (const auto& [field, column] : placed) format.Fields[static_cast<size_t>(field)].ColumnNumber = column;
        format.CommaSeparated = true;
        return format;
    }
    // The stops of a trip in sequence: "sequence type units gallons;".
    static std::string Stops(const std::string& trip) {
        DB_Query stops("TripStops", "StopSequence, StopType, VolumeUnits, Gallons",
                       ("TripNumber = '" + trip + "'").c_str(), nullptr, nullptr, "StopSequence");
        std::string text;
        if (!stops.RunSelect()) return "?";
        while (stops.FetchNext()) {
            short sequence = 0;
            std::string type, units;
            double gallons = 0;
            stops.GetShort(0, sequence);
            stops.GetString(1, type);
            stops.GetString(2, units);
            stops.GetDouble(3, gallons);
            text += FormatText("%d %s %s %.3f;", sequence, type, units, gallons);
        }
        return text;
    }
};

// The trailer importer with the engine's parsers and status words in reach.
class EngineProbe : public DV_ImportTrailer {
public:
    using DV_ImportTrailer::DV_ImportTrailer;
    using DV_ImportTrailer::ParseDecimalField;
    using DV_ImportTrailer::ParseIntField;
    using DV_ImportTrailer::ParseLongField;
    using DV_ImportTrailer::SetStatus;
    using DV_ImportTrailer::TestStatus;
};

TEST_P(ImportEngineRulesTest, NumericFieldsReadAsTheTextAndTheFieldsDecimalPlacesSay) {
    ImportFormat format("Default", 7);
    format.Fields[2].FormatString = "2";
    format.Fields[3].FormatString = "1";
    format.Fields[4].FormatString = "";
    format.Fields[5].FormatString = "x";
    ScriptedProgress progress;
    EngineProbe probe(progress, "unused.tra", false, nullptr, format);
    const std::string manyNines(400, '9');
    const struct {
        const char* text;
        int field;
        bool ok;
        double value;
    } decimals[] = {
        {"1,234.5", 4, true, 1234.5},  // commas are dropped
        {"995", 2, true, 9.95},        // no point: the field's places are implied
        {"12.5", 2, true, 12.5},       // a point: read as written
        {"500", 3, true, 50.0},
        {"500", 4, true, 500.0},       // no places given
        {"500", 5, true, 500.0},       // places that are no number count as none
        {"1.2.3", 4, true, 1.2},       // reading stops at the second point
        {"-5", 4, false, 0.0},
        {"12a", 4, false, 0.0},
        {"1 2", 4, false, 0.0},
        {manyNines.c_str(), 4, false, 0.0},  // beyond any double: no amount, not infinity
    };
    for (const auto& c : decimals) {
        double value = -1;
        EXPECT_EQ(probe.ParseDecimalField(value, c.text, c.field), c.ok) << c.text;
        EXPECT_NEAR(value, c.value, 1e-9) << c.text;
    }
    const struct {
        const char* text;
        bool ok;
        long value;
    } wholes[] = {
        {"2019", true, 2019}, {"", true, 0},     {"0042", true, 42}, {"20 19", false, 0},
        {"-1", false, 0},     {"19.5", false, 0}, {"1e3", false, 0},
        // The 32-bit range counts the value, not the digits: leading zeros do not take a number out of it.
        {"000000002019", true, 2019}, {"0000000000000", true, 0}, {"002147483647", true, 2147483647},
        {"2147483648", false, 0},     {"12345678901", false, 0},  {"99999999999999999999999", false, 0},
    };
    for (const auto& c : wholes) {
        int whole = -1;
        long wide = -1;
        EXPECT_EQ(probe.ParseIntField(whole, c.text, 2), c.ok) << c.text;
        EXPECT_EQ(whole, c.value) << c.text;
        EXPECT_EQ(probe.ParseLongField(wide, c.text, 2), c.ok) << c.text;
        EXPECT_EQ(wide, c.value) << c.text;
    }
}

TEST_P(ImportEngineRulesTest, StatusWordsAreAssignedOrOredAndTestedForAnyBitOrEquality) {
    const ImportFormat format("Default", 7);
    ScriptedProgress progress;
    EngineProbe probe(progress, "unused.tra", false, nullptr, format);
    probe.SetStatus(1, 0x5, "=");
    probe.SetStatus(1, 0x2, "|");
    EXPECT_EQ(probe.StatusWord(1), 0x7u);
    EXPECT_TRUE(probe.TestStatus(1, 0x4, "&"));
    EXPECT_FALSE(probe.TestStatus(1, 0x8, "&"));
    EXPECT_FALSE(probe.TestStatus(1, 0x4, "==")) << "equality, not a shared bit";
    EXPECT_TRUE(probe.TestStatus(1, 0x7, "=="));
    probe.SetStatus(1, 0x10, "=");
    EXPECT_EQ(probe.StatusWord(1), 0x10u) << "\"=\" replaces the word";
    EXPECT_EQ(probe.StatusWord(0), 0u) << "the other words stay";
}

// A trailer import adds neither gallons nor miles: its history is the header line alone; Don't Save adds the line
// that says so.
TEST_P(ImportEngineRulesTest, AnImportThatAddsNoAmountWritesOnlyItsHistoryHeader) {
    ImportFormat format("Default", 7);
    for (int i = 0; i < format.FieldCount(); ++i) format.Fields[static_cast<size_t>(i)].ColumnNumber = static_cast<short>(i + 1);
    format.CommaSeparated = true;
    const fs::path file = WriteFile("yard.tra", {"H1,Acme,2019,N,S1,1,Flatbed,2020,P1,1"});
    ImportContext context;
    context.historyFile = (Database().Folder() / "DERVAPPIM.TXT").string();
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    const std::string header = file.string() + " was imported on " +
                               FormatText("%4d/%02d/%02d", local.tm_year + 1900, local.tm_mon + 1, local.tm_mday) +
                               ". \n";
    for (const int decision : {0, -1}) {
        Exec("delete from Trailers");
        gDatabase.CommitWork();
        fs::remove(context.historyFile);
        ScriptedProgress progress;
        progress.decision = decision;
        {
            DV_ImportTrailer importer(progress, file.string(), false, &context, format);
            EXPECT_EQ(importer.Run(), decision == 0 ? 1 : 0);
            EXPECT_EQ(importer.GoodCount(), 1);
        }
        gDatabase.RollbackWork();
        EXPECT_FALSE(progress.fuel);
        EXPECT_DOUBLE_EQ(progress.lastTotal, -1.0) << "a running total is shown for fuel only";
        EXPECT_EQ(Read(context.historyFile),
                  decision == 0 ? header : header + "You chose NOT to save the results to the database. \n");
    }
}

TEST_P(ImportEngineRulesTest, TheStatusObjectFindsAUnitsTripWithinItsBoundsAndKnowsTheCurrentState) {
    StatusClass status;
    FuelPurchaseRecord first;
    first.unitID = "U1";
    first.date = "3/5/2026";
    first.time = "10:00 am";
    ASSERT_EQ(status.BeginTrip(first, "S1"), 0);
    FuelPurchaseRecord last = first;
    last.date = "3/6/2026";
    last.time = "2:00 pm";
    status.AddRecord(last);

    // The current unit without dates: answered from memory, nothing written.
    FuelPurchaseRecord any = first;
    any.date = "4/1/2026";
    std::string trip;
    ASSERT_TRUE(status.FindTrip(any, trip, false));
    EXPECT_EQ(trip, "S1");
    EXPECT_EQ(Count("TempTripFuel"), 0) << "the current trip is not saved to answer";

    // With dates, both bounds belong to the trip: in memory, then from the table once another trip is current.
    const struct {
        const char* date;
        const char* time;
        bool inside;
    } moments[] = {
        {"3/5/2026", "10:00 am", true}, {"3/6/2026", "2:00 pm", true},   {"3/5/2026", "11:59 pm", true},
        {"3/5/2026", "9:59 am", false}, {"3/6/2026", "2:01 pm", false},  {"3/7/2026", "10:00 am", false},
    };
    for (const bool fromTable : {false, true}) {
        for (const auto& m : moments) {
            if (fromTable) {
                FuelPurchaseRecord other = first;
                other.unitID = "U2";
                ASSERT_EQ(status.BeginTrip(other, "S2"), 0);
            }
            FuelPurchaseRecord probe = first;
            probe.date = m.date;
            probe.time = m.time;
            trip.clear();
            EXPECT_EQ(status.FindTrip(probe, trip, true), m.inside) << m.date << " " << m.time << " " << fromTable;
            if (m.inside) {
                EXPECT_EQ(trip, "S1") << m.date << " " << m.time;
            }
        }
    }

    // The current trip's letter is the one in memory, whatever its row says; a trip without a row answers with
    // the letter of the trip that stays current.
    ASSERT_TRUE(status.LoadTrip("S1"));
    ASSERT_TRUE(status.SaveTrip());
    status.SetState('C');
    EXPECT_EQ(status.TripState("S1"), 'C');
    EXPECT_EQ(Count("TempTripFuel", "TripNumber = 'S1' and OdometerRecords = 'E'"), 1);
    EXPECT_EQ(status.TripState("NOROW"), 'C');
    EXPECT_EQ(status.CurrentTrip(), "S1");
}

// A trip still missing its start or end date is never written to the work table, whether its rows are written
// at once or kept in memory until the import's end; a dated trip of the same object is.
TEST_P(ImportEngineRulesTest, AnUndatedTripIsNeverWrittenToTheWorkTable) {
    const struct {
        const char* date;
        const char* time;
        bool written;
    } cases[] = {{"", "10:00 am", false}, {"", "", false}, {"3/5/2026", "10:00 am", true}};
    for (const bool inMemory : {false, true}) {
        StatusClass status;
        if (inMemory) status.KeepRowsInMemory();
        int number = 0;
        for (const auto& c : cases) {
            FuelPurchaseRecord record;
            record.unitID = "U1";
            record.date = c.date;
            record.time = c.time;
            const std::string trip = FormatText("S%d", ++number);
            ASSERT_EQ(status.BeginTrip(record, trip), 0);
            EXPECT_TRUE(status.SaveAllTrips()) << trip << " " << inMemory;
            EXPECT_EQ(Count("TempTripFuel", "TripNumber = '" + trip + "'"), c.written ? 1 : 0)
                << "'" << c.date << "' in memory: " << inMemory;
        }
    }
}

// Every place the routing looked up (mode 2), in order.
std::vector<std::string> routedPlaces;
std::int32_t RecordingLookup(std::int32_t trip, const char* place, std::int32_t mode) {
    if (mode == 2) routedPlaces.emplace_back(place);
    return fakeroute::LookupKeep(trip, place, mode);
}

TEST_P(ImportEngineRulesTest, RoutingLooksUpEachStopByItsCityOrVendorAndPassesOverFuelPurchases) {
    // R2 stood in Trips before the import.
    Exec("insert into Trips (Number, UnitID, StartDate, EndDate) values "
         "('R2', 'U1', '2026-03-01 08:00:00', '2026-03-01 18:00:00')");
    gDatabase.CommitWork();
    DV_TKVServer server(0, "");
    fakeroute::Install(server);
    server.TKVSLookup = RecordingLookup;
    ImportContext context;
    context.server = &server;
    context.serverId = 1;
    context.routingTrip = [] { return 7; };
    // trip, unit, vendor, city, jurisdiction, stop type, date, time, volume
    const ImportFormat format = Columns({{fpfield::kTrip, 1}, {fpfield::kUnit, 2}, {fpfield::kVendor, 3},
                                         {fpfield::kCity, 4}, {fpfield::kJurisdiction, 5}, {fpfield::kStopType, 6},
                                         {fpfield::kDate, 7}, {fpfield::kTime, 8}, {fpfield::kVolume, 9}});
    const fs::path file = WriteFile("stops.trp", {
        "R1,U1,,Boston,MA,PU,03/05/2026,0700AM,",
        "R1,U1,Pilot,Worcester,MA,FP,03/05/2026,0900AM,50",
        "R1,U1,Pilot,Springfield,MA,PU,03/05/2026,1000AM,10",
        "R1,U1,,Hartford,CT,DO,03/05/2026,1200PM,",
        "R2,U1,,Boston,MA,PU,03/06/2026,0700AM,",
        "R3,U1,,Boston,MA,PU,03/07/2026,0700AM,",
        "R3,U1,Pilot,Nowhere,MA,PU,03/07/2026,0900AM,10",
        "R3,U1,,Hartford,CT,DO,03/07/2026,1200PM,",
    });
    ScriptedProgress progress;
    progress.decision = 1;
    DV_ImportMStop importer(progress, file.string(), true, &context, format);
    ASSERT_EQ(importer.Import(), 2);
    // With a routing trip, a city takes its jurisdiction only when the server finds the two together.
    EXPECT_EQ(Count("Trips", "Number = 'R1' and Origin = 'Boston,MA'"), 1);
    EXPECT_EQ(Count("TripStops", "TripNumber = 'R3' and CityZip = 'Nowhere'"), 1);
    // A stop without a city is looked up by its vendor and jurisdiction.
    Exec("update TripStops set CityZip = '' where TripNumber = 'R1' and StopSequence = 2");
    gDatabase.CommitWork();
    routedPlaces.clear();
    EXPECT_EQ(importer.RunTrips(), 1);
    gDatabase.CommitWork();
    EXPECT_EQ(routedPlaces, (std::vector<std::string>{"Boston,MA", "Pilot, MA", "Hartford,CT", "Boston,MA", "Nowhere"}))
        << "the fuel purchase at Worcester is not routed; R2 is not routed at all";
    EXPECT_EQ(progress.lastGood, 1) << "routed";
    EXPECT_EQ(progress.lastBad, 2) << "failed";
    EXPECT_GT(Count("TripLegs", "TripNumber = 'R1'"), 0);
    EXPECT_EQ(Count("TripLegs", "TripNumber in ('R2', 'R3')"), 0);
    const std::string report = Read(Database().Folder() / "stops.log");
    EXPECT_NE(report.find("Trip R1 : is good, but contains non-routable stops\n"), std::string::npos) << report;
    EXPECT_NE(report.find("Trip R2 : Trip already exists\n"), std::string::npos) << report;
    EXPECT_NE(report.find("Trip R3 : Trip was not run because of invalid Stop:\t Nowhere\n"), std::string::npos)
        << report;
}

// The legs of a routed trip from its state report: Massachusetts' toll miles alone make one leg that is not
// taxable, Massachusetts' free and toll miles make a taxable free leg followed by a toll leg that is not, another
// state's toll miles stay in its one taxable leg beside its free miles, a line of no distance makes no leg, and the
// total line ends the legs.
const char* const kTollReport[] = {"MA 7.0 7.0 0.0", "NH 30.0 12.0 18.0",    "MA 50.0 40.0 10.0",
                                   "VT 0.0 0.0 0.0", "TOTAL 87.0 59.0 28.0", "ME 5.0 0.0 5.0"};
TEST_P(ImportEngineRulesTest, RoutedLegsSplitOnlyMassachusettsTollMiles) {
    DV_TKVServer server(0, "");
    fakeroute::Install(server);
    server.TKVSNumRptLines = [](std::int32_t trip, std::int32_t) { return fakeroute::NumLegs(trip) + 6 + 6; };
    server.TKVSGetRptLine = [](std::int32_t trip, std::int32_t, std::int32_t line, char* buffer, std::int32_t length) {
        const int first = fakeroute::NumLegs(trip) + 6;
        const std::string text = line < first ? std::string("Header line") : std::string(kTollReport[line - first]);
        std::snprintf(buffer, static_cast<size_t>(length), "%s", text.c_str());
        return static_cast<std::int32_t>(text.size());
    };
    ImportContext context;
    context.server = &server;
    context.serverId = 1;
    context.routingTrip = [] { return 7; };
    const ImportFormat format = Columns({{fpfield::kTrip, 1}, {fpfield::kUnit, 2}, {fpfield::kCity, 3},
                                         {fpfield::kJurisdiction, 4}, {fpfield::kDate, 5}, {fpfield::kTime, 6}});
    const fs::path file = WriteFile("tolls.trp", {"Q1,U1,Boston,MA,03/05/2026,0700AM",
                                                  "Q1,U1,Concord,NH,03/05/2026,1200PM"});
    ScriptedProgress progress;
    progress.decision = 1;
    DV_ImportMStop importer(progress, file.string(), true, &context, format);
    ASSERT_EQ(importer.Import(), 2);
    EXPECT_EQ(importer.RunTrips(), 1);
    gDatabase.CommitWork();
    DB_Query legs("TripLegs", "LegSequence, Jurisdiction, NonTollMiles, TollMiles, Taxable", "TripNumber = 'Q1'",
                  nullptr, nullptr, "LegSequence");
    ASSERT_TRUE(legs.RunSelect());
    std::vector<std::string> rows;
    while (legs.FetchNext()) {
        std::string code, taxable;
        short sequence = 0;
        double free = 0, toll = 0;
        legs.GetShort(0, sequence);
        legs.GetString(1, code);
        legs.GetDouble(2, free);
        legs.GetDouble(3, toll);
        legs.GetString(4, taxable);
        rows.push_back(FormatText("%d %s %.1f %.1f %s", sequence, code, free, toll, taxable));
    }
    EXPECT_EQ(rows,
              (std::vector<std::string>{"1 MA 0.0 7.0 N", "2 NH 18.0 12.0 Y", "3 MA 10.0 0.0 Y", "4 MA 0.0 40.0 N"}))
        << Read(Database().Folder() / "tolls.log");
}

// The state report starts after the trip's legs and four lines more when the routing library was loaded under its
// second file name, six more under its first: the lines before are no jurisdictions (here they read like one, so a
// wrong start would write them as legs). Each leg is loaded, entered at the trip's start and imported today.
bool reportUnderSecondName = false;
std::int32_t ReportFirstLine(std::int32_t trip) { return fakeroute::NumLegs(trip) + (reportUnderSecondName ? 4 : 6); }
TEST_P(ImportEngineRulesTest, TheStateReportIsReadFromTheLineItsLibrarysNameSays) {
    DV_TKVServer server(0, "");
    fakeroute::Install(server);
    server.TKVSNumRptLines = [](std::int32_t trip, std::int32_t) { return ReportFirstLine(trip) + 2; };
    server.TKVSGetRptLine = [](std::int32_t trip, std::int32_t, std::int32_t line, char* buffer, std::int32_t length) {
        const int first = ReportFirstLine(trip);
        const char* text = line < first ? "ZZ 99.0 0.0 99.0" : line == first ? "NH 30.0 12.0 18.0" : "TOTAL 30.0";
        std::snprintf(buffer, static_cast<size_t>(length), "%s", text);
        return static_cast<std::int32_t>(std::strlen(text));
    };
    const ImportFormat format = Columns({{fpfield::kTrip, 1}, {fpfield::kUnit, 2}, {fpfield::kCity, 3},
                                         {fpfield::kJurisdiction, 4}, {fpfield::kDate, 5}, {fpfield::kTime, 6}});
    const fs::path file = WriteFile("second.trp", {"N1,U1,Boston,MA,03/05/2026,0700AM",
                                                   "N1,U1,Concord,NH,03/05/2026,1200PM"});
    for (const bool secondName : {false, true}) {
        Exec("delete from Trips");
        gDatabase.CommitWork();
        reportUnderSecondName = secondName;
        ImportContext context;
        context.server = &server;
        context.serverId = 1;
        context.routingTrip = [] { return 7; };
        context.secondName = secondName;
        ScriptedProgress progress;
        progress.decision = 1;
        {
            DV_ImportMStop importer(progress, file.string(), true, &context, format);
            EXPECT_EQ(importer.Run(), 1);
        }
        gDatabase.CommitWork();
        EXPECT_EQ(Count("TripLegs", "TripNumber = 'N1'"), 1) << "second name: " << secondName;
        EXPECT_EQ(Count("TripLegs", "TripNumber = 'N1' and Jurisdiction = 'NH' and NonTollMiles = 18 and "
                                    "TollMiles = 12 and Loaded = 'Y' and Taxable = 'Y'"),
                  1)
            << "second name: " << secondName;
        DB_Record leg("TripLegs", "EnterDate, DateImport", "TripNumber = 'N1'");
        ASSERT_TRUE(leg.Read());
        std::string entered, imported;
        leg.GetString("EnterDate", entered);
        leg.GetString("DateImport", imported);
        EXPECT_EQ(entered, "2026-03-05 07:00:00 am") << "the trip's start";
        const std::time_t now = std::time(nullptr);
        std::tm local{};
        localtime_r(&now, &local);
        EXPECT_EQ(imported.substr(0, 10),
                  FormatText("%4d-%02d-%02d", local.tm_year + 1900, local.tm_mon + 1, local.tm_mday));
    }
    reportUnderSecondName = false;
}

// Volumes in litres are stored in gallons with their letter; lines of two trips mixed in one file give each trip
// its own run of stop sequences, beginning with a first line that carries fuel; without a stop-type field a stop
// with fuel is "FS" and one without "RV".
TEST_P(ImportEngineRulesTest, StopsKeepTheirTripsSequencesAndStoreLitresAsGallons) {
    const ImportFormat format = Columns({{fpfield::kTrip, 1}, {fpfield::kUnit, 2}, {fpfield::kCity, 3},
                                         {fpfield::kJurisdiction, 4}, {fpfield::kDate, 5}, {fpfield::kTime, 6},
                                         {fpfield::kVolume, 7}, {fpfield::kVolumeUnits, 8}});
    const fs::path file = WriteFile("litres.trp", {
        "V1,U1,Chicago,IL,03/05/2026,0700AM,100,L",
        "V2,U2,Boston,MA,03/05/2026,0700AM,,",
        "V1,U1,Gary,IN,03/05/2026,0900AM,100,l",
        "V2,U2,Albany,NY,03/05/2026,1000AM,20,G",
        "V1,U1,Toledo,OH,03/05/2026,1100AM,50,g",
        "V1,U1,Fremont,OH,03/05/2026,1130AM,,",
        "V2,U2,Hartford,CT,03/05/2026,0100PM,30,G",
        "V1,U1,Erie,PA,03/05/2026,0300PM,,",
    });
    ScriptedProgress progress;
    {
        DV_ImportMStop importer(progress, file.string(), true, nullptr, format);
        EXPECT_EQ(importer.Import(), 1);
        EXPECT_EQ(importer.BadCount(), 0) << Read(Database().Folder() / "litres.log");
    }
    // The running fuel total (and the history's "added ... gallons") counts the gallons stored, not the litres read.
    EXPECT_TRUE(progress.fuel);
    EXPECT_NEAR(progress.lastTotal, 2 * 26.417 + 50 + 20 + 30, 0.01);
    gDatabase.CommitWork();
    // An empty units value leaves the format's default units ("G").
    EXPECT_EQ(Stops("V1"), "1 FS L 26.417;2 FS L 26.417;3 FS G 50.000;4 RV G 0.000;")
        << "the last line without fuel ends the trip and is no stop";
    EXPECT_EQ(Stops("V2"), "1 FS G 20.000;2 FS G 30.000;") << "a last line with fuel stays a stop";
    DB_Record v1("Trips", "Destination", "Number = 'V1'");
    ASSERT_TRUE(v1.Read());
    std::string destination;
    v1.GetString("Destination", destination);
    EXPECT_EQ(destination, "Erie,PA");
}

// With a trip-number field, a first line without a number reports both that and that no trip was begun yet, and
// starts a trip of a generated number (plain digits); the next line of its unit without a number joins it.
TEST_P(ImportEngineRulesTest, AFirstLineWithoutItsTripNumberStartsATripOfAGeneratedNumber) {
    const ImportFormat format = Columns({{fpfield::kTrip, 1}, {fpfield::kUnit, 2}, {fpfield::kCity, 3},
                                         {fpfield::kJurisdiction, 4}, {fpfield::kDate, 5}, {fpfield::kTime, 6},
                                         {fpfield::kVolume, 7}});
    const fs::path file = WriteFile("numberless.trp", {
        ",U1,Chicago,IL,03/05/2026,0700AM,",
        ",U1,Gary,IN,03/05/2026,0900AM,25",
        ",U1,Toledo,OH,03/05/2026,1100AM,",
    });
    ScriptedProgress progress;
    {
        DV_ImportMStop importer(progress, file.string(), true, nullptr, format);
        EXPECT_EQ(importer.Import(), 1);
        EXPECT_EQ(importer.BadCount(), 3);
    }
    gDatabase.CommitWork();
    DB_Record trip("Trips", "Number, Origin, Destination", nullptr);
    ASSERT_TRUE(trip.Read());
    std::string number, origin, destination;
    trip.GetString("Number", number);
    trip.GetString("Origin", origin);
    trip.GetString("Destination", destination);
    EXPECT_EQ(Count("Trips"), 1);
    EXPECT_FALSE(number.empty());
    EXPECT_EQ(number.find_first_not_of("0123456789"), std::string::npos) << number;
    EXPECT_EQ(origin, "Chicago,IL");
    EXPECT_EQ(destination, "Toledo,OH");
    EXPECT_EQ(Stops(number), "1 FS G 25.000;");
    const std::string report = Read(Database().Folder() / "numberless.log");
    const auto says = [&](int line, const char* message) {
        return report.find(FormatText("Line %d\t : ", line) + FormatText("%40s", message)) != std::string::npos;
    };
    EXPECT_TRUE(says(1, "Trip not specified")) << report;
    EXPECT_TRUE(says(1, "Trip was not created yet")) << report;
    EXPECT_TRUE(says(2, "Trip not specified")) << report;
    EXPECT_FALSE(says(2, "Trip was not created yet")) << report;
}

// Two trips of one unit imported later one first: the odometers run in the order of their starts, so the later
// trip starts where the earlier one's last leg exits.
TEST_P(ImportEngineRulesTest, TripsImportedOutOfOrderTakeTheirOdometersInTheOrderOfTheirStarts) {
    DV_TKVServer server(0, "");
    fakeroute::Install(server);
    ImportContext context;
    context.server = &server;
    context.serverId = 1;
    context.routingTrip = [] { return 7; };
    const ImportFormat format = Columns({{fpfield::kTrip, 1}, {fpfield::kUnit, 2}, {fpfield::kCity, 3},
                                         {fpfield::kJurisdiction, 4}, {fpfield::kDate, 5}, {fpfield::kTime, 6}});
    const fs::path file = WriteFile("order.trp", {
        "LATE,U1,Boston,MA,03/08/2026,0700AM",
        "LATE,U1,Hartford,CT,03/08/2026,1200PM",
        "EARLY,U1,Boston,MA,03/06/2026,0700AM",
        "EARLY,U1,Hartford,CT,03/06/2026,1200PM",
    });
    ScriptedProgress progress;
    progress.decision = 1;
    {
        DV_ImportMStop importer(progress, file.string(), true, &context, format);
        EXPECT_EQ(importer.Run(), 1);
    }
    gDatabase.CommitWork();
    const auto number = [](const char* table, const char* column, const std::string& where) {
        DB_Record row(table, column, where.c_str());
        double value = -1;
        if (row.Read()) row.GetDouble(column, value);
        return value;
    };
    EXPECT_DOUBLE_EQ(number("Trips", "StartOdometer", "Number = 'EARLY'"), 0.0);
    const double earlyExit = number("TripLegs", "ExitOdometer", "TripNumber = 'EARLY' and LegSequence = 3");
    EXPECT_DOUBLE_EQ(earlyExit, 1070.5);
    EXPECT_DOUBLE_EQ(number("Trips", "StartOdometer", "Number = 'LATE'"), earlyExit);
    EXPECT_DOUBLE_EQ(number("TripLegs", "ExitOdometer", "TripNumber = 'LATE' and LegSequence = 3"), 2141.0);
}

// The conditions that keep a line out differ between the two kinds that read stop lines: a missing city or a cost
// that is no number stops a multi-stop line but not a fuel purchase; an empty volume is reported for a fuel
// purchase, and for either kind a fuel stop whose volume is not in the format.
TEST_P(ImportEngineRulesTest, StopLinesAreKeptOutOrReportedByTheirKind) {
    // trip, unit, city, jurisdiction, stop type, date, time, cost, then the volume unless left out
    const auto format = [](int kind, bool volume) {
        ImportFormat f = Columns({{fpfield::kTrip, 1}, {fpfield::kUnit, 2}, {fpfield::kCity, 3},
                                  {fpfield::kJurisdiction, 4}, {fpfield::kStopType, 5}, {fpfield::kDate, 6},
                                  {fpfield::kTime, 7}, {fpfield::kCost, 8}},
                                 kind);
        if (volume) f.Fields[fpfield::kVolume].ColumnNumber = 9;
        return f;
    };
    const struct {
        int kind;
        bool volume;
        const char* line;
        bool stored;
        std::vector<int> conditions;
    } cases[] = {
        {1, true, "T1,U1,,IL,FS,03/05/2026,0700AM,1,5", false, {DV_ImportMStop::kCityNotSpecified}},
        {4, true, "T1,U1,,IL,FS,03/05/2026,0700AM,1,5", true, {DV_ImportMStop::kCityNotSpecified}},
        {1, true, "T1,U1,Gary,IN,FS,03/05/2026,0700AM,x,5", false, {DV_ImportMStop::kBadCost}},
        {4, true, "T1,U1,Gary,IN,FS,03/05/2026,0700AM,x,5", true, {DV_ImportMStop::kBadCost}},
        {1, true, "T1,U1,Gary,IN,FS,03/05/2026,0700AM,1,", true, {}},
        {4, true, "T1,U1,Gary,IN,FS,03/05/2026,0700AM,1,", true, {DV_ImportMStop::kVolumeNotSpecified}},
        {1, false, "T1,U1,Gary,IN,FS,03/05/2026,0700AM,1", true, {DV_ImportMStop::kVolumeNotSpecified}},
        {4, false, "T1,U1,Gary,IN,FS,03/05/2026,0700AM,1", true, {DV_ImportMStop::kVolumeNotSpecified}},
        {1, false, "T1,U1,Gary,IN,PU,03/05/2026,0700AM,1", true, {}},
        {4, false, "T1,U1,Gary,IN,PU,03/05/2026,0700AM,1", true, {}},
        {4, true, "T1,U1,Gary,QQ,FS,03/05/2026,0700AM,1,5", false, {DV_ImportMStop::kInvalidJurisdiction}},
        {4, true, "T1,U1,Gary,IN,FS,03/05/2026,0700AM,1,5x", false, {DV_ImportMStop::kBadVolume}},
    };
    for (const auto& c : cases) {
        const ImportFormat f = format(c.kind, c.volume);
        ScriptedProgress progress;
        std::unique_ptr<DV_ImportMStop> importer =
            c.kind == 4 ? std::make_unique<DV_ImportFP>(progress, "unused.fp", false, nullptr, f)
                        : std::make_unique<DV_ImportMStop>(progress, "unused.trp", false, nullptr, f);
        FuelPurchaseRecord record;
        EXPECT_EQ(importer->ParseLine(c.line, record), c.stored) << c.kind << " " << c.line;
        std::vector<int> raised;
        for (int n = 1; n <= 38; ++n)
            if (importer->Raised(n)) raised.push_back(n);
        EXPECT_EQ(raised, c.conditions) << c.kind << " " << c.line;
    }
}

// Without a jurisdiction field the format's default jurisdiction is the stop's, and its city names it after a
// comma; with no default either, the city's own text after its comma gives it.
TEST_P(ImportEngineRulesTest, ACityTakesTheDefaultJurisdictionWhenTheFormatPlacesNone) {
    for (const char* fallback : {"IN", ""}) {
        ImportFormat format = Columns({{fpfield::kTrip, 1}, {fpfield::kUnit, 2}, {fpfield::kCity, 3}});
        format.Fields[fpfield::kJurisdiction].DefaultValue = fallback;
        ScriptedProgress progress;
        DV_ImportMStop importer(progress, "unused.trp", false, nullptr, format);
        FuelPurchaseRecord record;
        ASSERT_TRUE(importer.ParseLine("T1,U1,\"Gary, OH\"", record)) << fallback;
        EXPECT_EQ(importer.StatusWord(0), 0u) << fallback;
        EXPECT_EQ(record.jurisdiction, *fallback ? "IN" : "OH");
        EXPECT_EQ(record.city, *fallback ? "Gary, OH,IN" : "Gary, OH");
    }
}

// A trip whose unit or trailer is refused at its first line refuses every later line of it with the same report
// line, in either kind; a trip of a known trailer is stored.
TEST_P(ImportEngineRulesTest, EveryLineOfATripWithARefusedUnitOrTrailerIsRefused) {
    Exec("insert into Trailers (Number) values ('TR1')");
    gDatabase.CommitWork();
    for (const int kind : {1, 4}) {
        Exec("delete from TripStops");
        Exec("delete from Trips");
        gDatabase.CommitWork();
        // trip, unit, city, jurisdiction, date, time, volume, trailer
        const ImportFormat format = Columns({{fpfield::kTrip, 1}, {fpfield::kUnit, 2}, {fpfield::kCity, 3},
                                             {fpfield::kJurisdiction, 4}, {fpfield::kDate, 5}, {fpfield::kTime, 6},
                                             {fpfield::kVolume, 7}, {fpfield::kTrailer, 8}},
                                            kind);
        const fs::path file = WriteFile(kind == 1 ? "refused.trp" : "refused.fp", {
            "K1,U1,Chicago,IL,03/05/2026,0700AM,10,NOPE",
            "K1,U1,Gary,IN,03/05/2026,0900AM,20,TR1",
            "K2,GHOST,Chicago,IL,03/05/2026,0700AM,10,TR1",
            "K2,U1,Gary,IN,03/05/2026,0900AM,20,TR1",
            "K3,U1,Chicago,IL,03/06/2026,0700AM,10,TR1",
            "K3,U1,Gary,IN,03/06/2026,0900AM,20,TR1",
        });
        ScriptedProgress progress;
        {
            std::unique_ptr<DV_ImportMStop> importer =
                kind == 4 ? std::make_unique<DV_ImportFP>(progress, file.string(), false, nullptr, format)
                          : std::make_unique<DV_ImportMStop>(progress, file.string(), false, nullptr, format);
            EXPECT_EQ(importer->Import(), 1);
            EXPECT_EQ(importer->GoodCount(), 2) << kind;
            EXPECT_EQ(importer->BadCount(), 4) << kind;
        }
        gDatabase.CommitWork();
        const std::string report = Read(Database().Folder() / "refused.log");
        const auto says = [&](int line, const char* message) {
            return report.find(FormatText("Line %d\t : ", line) + FormatText("%40s", message)) != std::string::npos;
        };
        EXPECT_TRUE(says(1, "Trailer does not exist")) << kind << report;
        EXPECT_TRUE(says(2, "Trailer does not exist")) << kind << report;
        EXPECT_TRUE(says(3, "Unit does not exist")) << kind << report;
        EXPECT_TRUE(says(4, "Unit does not exist")) << kind << report;
        EXPECT_EQ(Count("Trips"), 1) << kind;
        EXPECT_EQ(Count("Trips", "Number = 'K3' and Trailer = 'TR1'"), 1) << kind;
        EXPECT_EQ(Count("TripStops", "TripNumber = 'K3'"), 2) << kind;
    }
}

// A fuel purchase naming a trip number longer than a trip's number holds is refused like a multi-stop line, not
// written as a trip the database cuts or refuses; a number of the full length makes its trip.
TEST_P(ImportEngineRulesTest, AFuelPurchaseWithATooLongTripNumberIsRefused) {
    const ImportFormat format =
        Columns({{fpfield::kTrip, 1}, {fpfield::kUnit, 2}, {fpfield::kCity, 3}, {fpfield::kJurisdiction, 4},
                 {fpfield::kDate, 5}, {fpfield::kTime, 6}, {fpfield::kVolume, 7}},
                4);
    ASSERT_TRUE(format.StoreBadRecords);
    const std::string tooLong = "F12345678901234567890";
    const std::string longest = tooLong.substr(0, 20);
    const fs::path file = WriteFile("long.fp", {
        tooLong + ",U1,Chicago,IL,05/02/2026,1000AM,40",
        longest + ",U1,Chicago,IL,05/02/2026,1100AM,30",
    });
    ScriptedProgress progress;
    {
        DV_ImportFP importer(progress, file.string(), false, nullptr, format);
        EXPECT_EQ(importer.Import(), 1);
        EXPECT_EQ(importer.GoodCount(), 1);
        EXPECT_EQ(importer.BadCount(), 1);
    }
    gDatabase.CommitWork();
    EXPECT_EQ(boxes.Shown().size(), 0u) << "no database error";
    EXPECT_EQ(Count("Trips"), 1);
    EXPECT_EQ(Count("Trips", "Number = '" + longest + "'"), 1);
    EXPECT_EQ(Count("TripStops"), 1) << "the refused line's purchase joins no trip";
    EXPECT_EQ(Count("TripStops", "TripNumber = '" + longest + "' and Gallons = 30"), 1);
    const std::string report = Read(Database().Folder() / "long.log");
    EXPECT_NE(report.find("Line 1\t : " + FormatText("%40s", "Trip number is longer than 20 characters") + " : " +
                          tooLong + ","),
              std::string::npos)
        << report;
    EXPECT_NE(report.find("Line 2\t : " + FormatText("%40s", "Trip " + longest + " was created successfully")),
              std::string::npos)
        << report;
}

DERVANE_DB_TEST_SUITE(ImportEngineRulesTest);

} // namespace
