// What the imports write after the user saved, on both engines, when the database refuses it: the end step of the
// custom mileage, multi-stop and fuel purchase imports, the legs of a routed trip, the read of the routed trips'
// stops and the odometer update. The trip is named in the import report, the other trips are finished, a route is
// stored whole or not at all, and no leg or stop is left without its trip.
#include <filesystem>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "foundation/db/DBTrace.h"
#include "foundation/db/DB_Record.h"
#include "import/DV_ImportFP.h"
#include "import/DV_ImportMIL.h"
#include "import/DV_ImportMStop.h"
#include "import/ImportFormat.h"
#include "import/ImportTestSupport.h"
#include "import/ImportWorkTable.h"
#include "testsupport/TestDatabase.h"

namespace fs = std::filesystem;
using importtest::FpLine;
using importtest::ScriptedProgress;
using importtest::TrpLine;

namespace {

const char* const kUnfinished = "End of trip not saved in full";

// One refusal the database makes during the end step.
struct Refusal {
    const char* table;
    const char* event;
    const char* when;
};

class ImportTripEndsTest : public testsupport::DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        if (IsSkipped()) return;
        ImportFormat::ResetSystemDefaults();
        Exec("insert into Units (ID, ActiveUnit) values ('U1', 'Y')");
        gDatabase.CommitWork();
    }
    fs::path WriteFile(const std::string& name, const std::vector<std::string>& lines) {
        return importtest::WriteLines(Database().Folder() / name, lines);
    }
    static std::string Read(const fs::path& path) { return importtest::ReadText(path); }
    static std::string Value(const char* table, const char* column, const std::string& where) {
        DB_Record row(table, column, where.c_str());
        std::string value = "none";
        if (row.Read()) row.GetString(column, value);
        return value;
    }
    // The refusal reached the user through the layer's error box, with the engine's words.
    void ExpectRefusalShown() {
        bool shown = false;
        for (const auto& box : boxes.Shown()) shown = shown || box.text.find("refused by the test") != std::string::npos;
        EXPECT_TRUE(shown);
    }
    void ExpectNoOrphans() {
        EXPECT_EQ(DBCountRows("TripLegs", "TripNumber not in (select Number from Trips)"), 0);
        EXPECT_EQ(DBCountRows("TripStops", "TripNumber not in (select Number from Trips)"), 0);
    }
};

// The shipped custom mileage format: trip 1-10, unit 11-20, jurisdiction 21-22, date 23-32, time 33-40, toll 41-48,
// non-toll 49-56.
std::string Mil(const char* trip, const char* code, const char* date, const char* time, const char* nonToll) {
    return FormatText("%-10s%-10s%-2s%-10s%-8s%8s%8s", trip, "U1", code, date, time, "0", nonToll);
}

TEST_P(ImportTripEndsTest, ACustomMileageTripWhoseEndIsRefusedIsReportedAndKeepsItsLegs) {
    // Trip 7 ends with a record without miles; trip 8 is finished as usual.
    const std::vector<std::string> lines = {
        Mil("7", "IL", "03/02/2026", "0800AM", "30"), Mil("7", "IN", "03/02/2026", "1100AM", "40"),
        Mil("7", "OH", "03/03/2026", "0400PM", "0"),  Mil("8", "MI", "03/05/2026", "0900AM", "10"),
        Mil("8", "MI", "03/05/2026", "1100AM", "0"),
    };
    struct Case {
        Refusal refusal;
        const char* endOf7;
    };
    const Case cases[] = {
        // The end is refused: the trip stays as imported, its end at its start.
        {{"Trips", "update", "NEW.Number = '7'"}, "2026-03-02 08:00:00 am"},
        // The end is set, but the record that only marks it cannot go.
        {{"TripLegs", "delete", "OLD.TripNumber = '7'"}, "2026-03-03 04:00:00 pm"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.refusal.table);
        Exec("delete from TripLegs");
        Exec("delete from Trips");
        gDatabase.CommitWork();
        RefuseWrites(c.refusal.table, c.refusal.event, c.refusal.when);
        boxes.Clear();
        const fs::path file = WriteFile("miles.mil", lines);
        const ImportFormat format("Default", 3);
        ScriptedProgress progress;
        DV_ImportMIL importer(progress, file.string(), false, nullptr, format);
        EXPECT_EQ(importer.Run(), 1);
        gDatabase.CommitWork();
        EXPECT_EQ(importer.UnfinishedTrips(), 1);
        const std::string report = Read(Database().Folder() / "miles.log");
        EXPECT_NE(report.find(std::string("Trip 7 : ") + kUnfinished), std::string::npos) << report;
        EXPECT_EQ(report.find("Trip 8 : "), std::string::npos) << report;
        ExpectRefusalShown();
        EXPECT_EQ(DBCountRows("TripLegs", "TripNumber = '7'"), 3) << "the mileless record stays";
        EXPECT_EQ(Value("Trips", "EndDate", "Number = '7'"), c.endOf7);
        EXPECT_EQ(DBCountRows("TripLegs", "TripNumber = '8'"), 1);
        EXPECT_EQ(Value("Trips", "EndDate", "Number = '8'"), "2026-03-05 11:00:00 am");
        ExpectNoOrphans();
        AllowWrites(c.refusal.table, c.refusal.event);
    }
}

TEST_P(ImportTripEndsTest, AMultiStopTripWhoseEndIsRefusedIsReportedAndKeepsItsStops) {
    const std::vector<std::string> lines = {
        TrpLine("M1", "U1", "03/02/2026", "0700AM", "Chicago, IL"),
        TrpLine("M1", "U1", "03/02/2026", "1000AM", "Indianapolis, IN", "120.5"),
        TrpLine("M1", "U1", "03/02/2026", "0300PM", "Columbus, OH"),
        TrpLine("M2", "U1", "03/04/2026", "0700AM", "Chicago, IL"),
        TrpLine("M2", "U1", "03/04/2026", "1000AM", "Gary, IN", "50"),
        TrpLine("M2", "U1", "03/04/2026", "0300PM", "Toledo, OH"),
    };
    struct Case {
        Refusal refusal;
        const char* destinationOf1;
    };
    const Case cases[] = {
        // The end is refused: the trip stays as imported, with no destination yet.
        {{"Trips", "update", "NEW.Number = 'M1'"}, ""},
        // The end is set, but the stop that only marks it cannot go.
        {{"TripStops", "delete", "OLD.TripNumber = 'M1'"}, "Columbus, OH"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.refusal.table);
        Exec("delete from TripStops");
        Exec("delete from Trips");
        gDatabase.CommitWork();
        RefuseWrites(c.refusal.table, c.refusal.event, c.refusal.when);
        boxes.Clear();
        const fs::path file = WriteFile("stops.trp", lines);
        const ImportFormat format("Default", 1);
        ScriptedProgress progress;
        DV_ImportMStop importer(progress, file.string(), false, nullptr, format);
        EXPECT_EQ(importer.Run(), 1);
        gDatabase.CommitWork();
        EXPECT_EQ(importer.UnfinishedTrips(), 1);
        const std::string report = Read(Database().Folder() / "stops.log");
        EXPECT_NE(report.find(std::string("Trip M1 : ") + kUnfinished), std::string::npos) << report;
        EXPECT_EQ(report.find("Trip M2 : "), std::string::npos) << report;
        ExpectRefusalShown();
        EXPECT_EQ(DBCountRows("TripStops", "TripNumber = 'M1'"), 2) << "the stop without fuel stays";
        EXPECT_EQ(Value("Trips", "Destination", "Number = 'M1'"), c.destinationOf1);
        EXPECT_EQ(DBCountRows("TripStops", "TripNumber = 'M2'"), 1);
        EXPECT_EQ(Value("Trips", "Destination", "Number = 'M2'"), "Toledo, OH");
        ExpectNoOrphans();
        AllowWrites(c.refusal.table, c.refusal.event);
    }
}

TEST_P(ImportTripEndsTest, FuelPurchaseTripsWhoseSpanIsRefusedAreReported) {
    ImportFormat format("Default", 4);
    format.Fields[fpfield::kTrip].StartColumn = 0;
    format.Fields[fpfield::kTrip].FieldLength = 0;
    format.Fields[fpfield::kTrip].ColumnNumber = 0;
    const fs::path file = WriteFile("fuel.fp", {
        FpLine("", "U1", "03/25/2026", "1000AM", "Albany, NY", "14"),
        FpLine("", "U1", "03/26/2026", "0900AM", "Albany, NY", "15"),
    });
    // One statement sets the span of every trip the import made: refused for one, it is refused for all.
    RefuseWrites("Trips", "update", "NEW.Number = 'FP-1'");
    boxes.Clear();
    ScriptedProgress progress;
    DV_ImportFP importer(progress, file.string(), false, nullptr, format);
    EXPECT_EQ(importer.Run(), 1);
    gDatabase.CommitWork();
    EXPECT_EQ(importer.UnfinishedTrips(), 2);
    const std::string report = Read(Database().Folder() / "fuel.log");
    for (const char* trip : {"FP-1", "FP-2"}) {
        EXPECT_NE(report.find("Trip " + std::string(trip) + " : " + kUnfinished), std::string::npos) << report;
        EXPECT_EQ(DBCountRows("TripStops", ("TripNumber = '" + std::string(trip) + "'").c_str()), 1);
    }
    ExpectRefusalShown();
    ExpectNoOrphans();
}

TEST_P(ImportTripEndsTest, ARouteWhoseLegIsRefusedIsNotStoredAndRefusedOdometersAreReported) {
    DV_TKVServer server(0, "");
    fakeroute::Install(server);
    ImportContext context;
    context.server = &server;
    context.serverId = 1;
    context.routingTrip = [] { return 7; };
    const fs::path file = WriteFile("routes.trp", {
        TrpLine("R1", "U1", "03/05/2026", "0700AM", "Boston, MA"),
        TrpLine("R1", "U1", "03/05/2026", "1200PM", "Hartford, CT"),
        TrpLine("R4", "U1", "03/06/2026", "0700AM", "Boston, MA"),
        TrpLine("R4", "U1", "03/06/2026", "1200PM", "Hartford, CT"),
    });
    // R1's second leg is refused; R4's legs are stored, but not their odometers.
    RefuseWrites("TripLegs", "insert", "NEW.TripNumber = 'R1' and NEW.LegSequence = 2");
    RefuseWrites("TripLegs", "update", "OLD.TripNumber = 'R4'");
    boxes.Clear();
    const ImportFormat format("Default", 1);
    ScriptedProgress progress;
    progress.decision = 1;
    DV_ImportMStop importer(progress, file.string(), true, &context, format);
    EXPECT_EQ(importer.Run(), 1);
    gDatabase.CommitWork();
    EXPECT_EQ(progress.lastGood, 1) << "routed";
    EXPECT_EQ(progress.lastBad, 1) << "failed";
    EXPECT_EQ(DBCountRows("TripLegs", "TripNumber = 'R1'"), 0) << "no route in part";
    EXPECT_EQ(DBCountRows("TripLegs", "TripNumber = 'R4'"), 3);
    EXPECT_EQ(DBCountRows("TripLegs", "TripNumber = 'R4' and ExitOdometer <> 0"), 0);
    EXPECT_EQ(importer.UnfinishedTrips(), 1);
    const std::string report = Read(Database().Folder() / "routes.log");
    EXPECT_NE(report.find("Trip R1 : Route not saved\n"), std::string::npos) << report;
    EXPECT_NE(report.find("Trip R4 : Odometer readings not saved\n"), std::string::npos) << report;
    EXPECT_EQ(report.find("Trip R1 : Odometer"), std::string::npos) << report;
    ExpectRefusalShown();
    ExpectNoOrphans();
}

// The stops of the trips are read side by side with them: when that read breaks off, a trip whose stops were not
// all read is not routed along the stops that were (a shorter route, fewer miles), and neither is any trip after
// it; each is reported, and the trips routed before keep their legs.
std::int32_t aliasCalls = 0;
void BreakStopsAtSecondTrip(std::int32_t, std::int32_t) {
    // The next engine call is the read of the second trip's second stop.
    if (++aliasCalls == 2) DBFailEngineCalls(1);
}

TEST_P(ImportTripEndsTest, TripsWhoseStopsCannotBeReadAreNotRouted) {
    DV_TKVServer server(0, "");
    fakeroute::Install(server);
    server.TKVSTranslateAlias = BreakStopsAtSecondTrip;
    aliasCalls = 0;
    ImportContext context;
    context.server = &server;
    context.serverId = 1;
    context.routingTrip = [] { return 7; };
    const fs::path file = WriteFile("stops.trp", {
        TrpLine("S1", "U1", "03/05/2026", "0700AM", "Boston, MA"),
        TrpLine("S1", "U1", "03/05/2026", "0900AM", "Worcester, MA"),
        TrpLine("S1", "U1", "03/05/2026", "1200PM", "Hartford, CT"),
        TrpLine("S2", "U1", "03/06/2026", "0700AM", "Boston, MA"),
        TrpLine("S2", "U1", "03/06/2026", "0900AM", "Worcester, MA"),
        TrpLine("S2", "U1", "03/06/2026", "1000AM", "Springfield, MA"),
        TrpLine("S2", "U1", "03/06/2026", "1200PM", "Hartford, CT"),
        TrpLine("S3", "U1", "03/07/2026", "0700AM", "Boston, MA"),
        TrpLine("S3", "U1", "03/07/2026", "1200PM", "Hartford, CT"),
    });
    const ImportFormat format("Default", 1);
    ScriptedProgress progress;
    progress.decision = 1;
    DV_ImportMStop importer(progress, file.string(), true, &context, format);
    ASSERT_EQ(importer.Import(), 2);
    ASSERT_EQ(DBCountRows("TripStops", "TripNumber = 'S2'"), 2);
    boxes.Clear();
    EXPECT_EQ(importer.RunTrips(), 1);
    DBFailEngineCalls(0);
    gDatabase.CommitWork();
    EXPECT_EQ(aliasCalls, 3);
    EXPECT_EQ(DBCountRows("TripLegs", "TripNumber = 'S1'"), 3) << "routed before the read broke off";
    EXPECT_EQ(DBCountRows("TripLegs", "TripNumber in ('S2', 'S3')"), 0);
    EXPECT_EQ(progress.lastGood, 1) << "routed";
    EXPECT_EQ(progress.lastBad, 2) << "failed";
    const std::string report = Read(Database().Folder() / "stops.log");
    EXPECT_NE(report.find("Trip S2 : Route not saved\n"), std::string::npos) << report;
    EXPECT_NE(report.find("Trip S3 : Route not saved\n"), std::string::npos) << report;
    EXPECT_FALSE(boxes.Shown().empty()) << "the failed read is shown";
    ExpectNoOrphans();
}

// The work table lists the trips the end step and the routing take: one that cannot be emptied would hand them an
// earlier import's trips, so the import does not start.
TEST_P(ImportTripEndsTest, AnImportWhoseWorkTableCannotBeEmptiedDoesNotStart) {
    Exec("insert into Trips (Number, UnitID, EndDate) values ('OLD', 'U1', '2026-01-01 08:00:00')");
    Exec("insert into TripLegs (TripNumber, LegSequence, Jurisdiction, NonTollMiles, TollMiles, EnterDate) values "
         "('OLD', 1, 'OH', 10, 0, '2026-01-01 09:00:00'), ('OLD', 2, 'IN', 0, 0, '2026-01-02 10:00:00')");
    ASSERT_TRUE(PrepareImportWorkTable());
    Exec("insert into TempTripFuel (TripNumber, UnitID, OdometerRecords) values ('OLD', 'U1', 'E')");
    gDatabase.CommitWork();
    RefuseWrites("TempTripFuel", "delete");
    boxes.Clear();
    const fs::path file = WriteFile("late.mil", {Mil("9", "IL", "03/02/2026", "0800AM", "30")});
    const ImportFormat format("Default", 3);
    ScriptedProgress progress;
    DV_ImportMIL importer(progress, file.string(), false, nullptr, format);
    EXPECT_EQ(importer.Run(), -1);
    gDatabase.CommitWork();
    EXPECT_EQ(progress.decisions, 0);
    ExpectRefusalShown();
    EXPECT_EQ(Value("Trips", "Number", "Number = '9'"), "none");
    EXPECT_EQ(DBCountRows("TripLegs", "TripNumber = 'OLD'"), 2) << "an earlier import's trip is not finished again";
    EXPECT_EQ(Value("Trips", "EndDate", "Number = 'OLD'"), "2026-01-01 08:00:00 am");
}

} // namespace

DERVANE_DB_TEST_SUITE(ImportTripEndsTest);
