// The fuel purchase importer on both engines: purchases matched to trips that stood before the import (which keep
// their dates, stops, legs and odometers), purchases that make trips of their own with the format's prefix and
// take the span of their purchases, refused units and purchases, and the decision.
#include <filesystem>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "foundation/db/DB_Record.h"
#include "import/DV_ImportFP.h"
#include "import/ImportFormat.h"
#include "import/ImportTestSupport.h"
#include "testsupport/TestDatabase.h"

namespace fs = std::filesystem;
using importtest::FpLine;
using importtest::ScriptedProgress;

namespace {

class FuelPurchaseTest : public testsupport::DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        if (IsSkipped()) return;
        ImportFormat::ResetSystemDefaults();
        Exec("insert into Units (ID, ActiveUnit, Driver) values ('U1', 'Y', 'Sam')");
        Exec("insert into Units (ID, ActiveUnit) values ('U2', 'Y')");
        Exec("insert into Units (ID, ActiveUnit) values ('OLD', 'N')");
        // T100: a routed trip of U1 with two stops and a leg; T200: a trip of U2 without stops or legs.
        Exec("insert into Trips (Number, UnitID, StartDate, EndDate, Origin, Destination, StartOdometer) values "
             "('T100', 'U1', '2026-03-01 08:00:00', '2026-03-10 18:00:00', 'Boston, MA', 'Hartford, CT', 5000)");
        Exec("insert into TripStops (TripNumber, StopSequence, StopType, Gallons) values ('T100', 1, 'FS', 20)");
        Exec("insert into TripStops (TripNumber, StopSequence, StopType, Gallons) values ('T100', 2, 'RV', 0)");
        Exec("insert into TripLegs (TripNumber, LegSequence, Jurisdiction, NonTollMiles, TollMiles, ExitOdometer) "
             "values ('T100', 1, 'MA', 100, 0, 5100)");
        Exec("insert into Trips (Number, UnitID, StartDate, EndDate, StartOdometer) values "
             "('T200', 'U2', '2026-03-01 08:00:00', '2026-03-10 18:00:00', 700)");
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
    static double Number(const char* table, const char* column, const std::string& where) {
        DB_Record row(table, column, where.c_str());
        double value = -1;
        if (row.Read()) row.GetDouble(column, value);
        return value;
    }
    fs::path WriteFile(const std::string& name, const std::vector<std::string>& lines) {
        return importtest::WriteLines(Database().Folder() / name, lines);
    }
    static std::string Read(const fs::path& path) { return importtest::ReadText(path); }
    // The shipped format without its trip-number field: purchases are matched or make trips of their own.
    static ImportFormat WithoutTripNumbers() {
        ImportFormat format("Default", 4);
        format.Fields[fpfield::kTrip].StartColumn = 0;
        format.Fields[fpfield::kTrip].FieldLength = 0;
        format.Fields[fpfield::kTrip].ColumnNumber = 0;
        return format;
    }
    // Imports the lines with the format and saves; answers the importer's result.
    int Import(const std::string& name, const std::vector<std::string>& lines, const ImportFormat& format) {
        const fs::path file = WriteFile(name, lines);
        ScriptedProgress progress;
        int result = 0;
        {
            DV_ImportFP importer(progress, file.string(), false, nullptr, format);
            result = importer.Run();
        }
        gDatabase.CommitWork();
        return result;
    }
    // The fuel of the trips not named in `named` (an SQL list), as "unit gallons;" by gallons.
    static std::string FuelOfOtherTrips(const std::string& named) {
        DB_Query rest("TripStops inner join Trips on Trips.Number = TripStops.TripNumber", "Trips.UnitID, Gallons",
                      ("TripStops.TripNumber not in (" + named + ")").c_str(), nullptr, nullptr, "Gallons");
        if (!rest.RunSelect()) return "?";
        std::string found;
        while (rest.FetchNext()) {
            std::string unit;
            double gallons = 0;
            rest.GetString(0, unit);
            rest.GetDouble(1, gallons);
            found += FormatText("%s %.0f;", unit, gallons);
        }
        return found;
    }
    static std::string Stops(const std::string& trip) {
        DB_Query stops("TripStops", "StopSequence, StopType, Gallons", ("TripNumber = '" + trip + "'").c_str(),
                       nullptr, nullptr, "StopSequence");
        std::string text;
        if (!stops.RunSelect()) return "?";
        while (stops.FetchNext()) {
            short sequence = 0;
            std::string type;
            double gallons = 0;
            stops.GetShort(0, sequence);
            stops.GetString(1, type);
            stops.GetDouble(2, gallons);
            text += FormatText("%d %s %.0f;", sequence, type, gallons);
        }
        return text;
    }
};

TEST_P(FuelPurchaseTest, AMatchedTripKeepsItsDatesLegsAndOdometersAndOnlyCreatedTripsAreRun) {
    const fs::path file = WriteFile("march.fp", {
        FpLine("", "U1", "03/05/2026", "1000AM", "Chicago, IL", "100", "350"),
        FpLine("", "U2", "03/04/2026", "0900AM", "Gary, IN", "50", "170"),
        FpLine("", "U1", "03/20/2026", "0900AM", "Toledo, OH", "80", "280"),
        FpLine("", "NOPE", "03/05/2026", "1000AM", "Toledo, OH", "80", "280"),
        FpLine("", "OLD", "03/05/2026", "1000AM", "Toledo, OH", "80", "280"),
    });
    DV_TKVServer server(0, "");
    fakeroute::Install(server);
    fakeroute::stops.clear();
    ImportContext context;
    context.server = &server;
    context.serverId = 1;
    context.routingTrip = [] { return 7; };
    const ImportFormat format = WithoutTripNumbers();
    ScriptedProgress progress;
    progress.decision = 1;
    {
        DV_ImportFP importer(progress, file.string(), true, &context, format);
        EXPECT_EQ(importer.Run(), 1);
        EXPECT_EQ(importer.GoodCount(), 3);
        EXPECT_EQ(importer.BadCount(), 2);
    }
    gDatabase.CommitWork();
    // The purchase inside T100 continues its stops; U2's purchase goes to T200, which had none.
    EXPECT_EQ(Stops("T100"), "1 FS 20;2 RV 0;3 FP 100;");
    EXPECT_EQ(Stops("T200"), "1 FP 50;");
    // Neither trip is re-dated, routed again or given new odometers.
    for (const char* trip : {"T100", "T200"}) {
        const std::string where = std::string("Number = '") + trip + "'";
        EXPECT_EQ(Value("Trips", "StartDate", where), "2026-03-01 08:00:00 am") << trip;
        EXPECT_EQ(Value("Trips", "EndDate", where), "2026-03-10 06:00:00 pm") << trip;
    }
    EXPECT_EQ(Count("TripLegs", "TripNumber = 'T100'"), 1);
    EXPECT_EQ(Count("TripLegs", "TripNumber = 'T200'"), 0);
    EXPECT_DOUBLE_EQ(Number("TripLegs", "ExitOdometer", "TripNumber = 'T100'"), 5100);
    EXPECT_DOUBLE_EQ(Number("Trips", "StartOdometer", "Number = 'T100'"), 5000);
    EXPECT_DOUBLE_EQ(Number("Trips", "StartOdometer", "Number = 'T200'"), 700);
    // The purchase after T100 made a trip of its own, numbered with the format's prefix, of U1 with its driver.
    EXPECT_EQ(Value("Trips", "UnitID", "Number = 'FP-1'"), "U1");
    EXPECT_EQ(Value("Trips", "Driver", "Number = 'FP-1'"), "Sam");
    EXPECT_EQ(Value("Trips", "TripSource", "Number = 'FP-1'"), "B");
    EXPECT_EQ(Stops("FP-1"), "1 FS 80;");
    EXPECT_EQ(Count("Trips"), 3);
    const std::string report = Read(Database().Folder() / "march.log");
    EXPECT_NE(report.find("Trip FP-1 was created successfully"), std::string::npos) << report;
    EXPECT_NE(report.find("Line 4\t : "), std::string::npos) << report;
    EXPECT_NE(report.find("Unit does not exist : " + FpLine("", "NOPE", "03/05/2026", "1000AM", "Toledo, OH", "80",
                                                            "280")),
              std::string::npos)
        << report;
    EXPECT_NE(report.find("Unit has been deleted."), std::string::npos) << report;
    EXPECT_NE(report.find("Trip T100 : Trip already has stops"), std::string::npos) << "never run: " << report;
    EXPECT_NE(report.find("Trip T200 : Trip already has stops"), std::string::npos) << "never run: " << report;
    for (const std::string& stop : fakeroute::stops) EXPECT_EQ(stop.find("Chicago"), std::string::npos) << stop;
}

TEST_P(FuelPurchaseTest, PurchasesOfAlternatingUnitsFindTheirTripsAndContinueTheirStops) {
    // Two trips a unit; the purchases hop between the units and back to trips met before, touch a trip's first and
    // last minute, and meet again a trip the import created.
    Exec("insert into Trips (Number, UnitID, StartDate, EndDate) values "
         "('T101', 'U1', '2026-03-11 00:00:00', '2026-03-20 23:59:00')");
    Exec("insert into Trips (Number, UnitID, StartDate, EndDate) values "
         "('T201', 'U2', '2026-03-11 00:00:00', '2026-03-20 23:59:00')");
    gDatabase.CommitWork();
    const fs::path file = WriteFile("alternating.fp", {
        FpLine("", "U1", "03/05/2026", "1000AM", "Chicago, IL", "11"),
        FpLine("", "U2", "03/05/2026", "1000AM", "Gary, IN", "21"),
        FpLine("", "U1", "03/12/2026", "1000AM", "Erie, PA", "12"),
        FpLine("", "U2", "03/04/2026", "0900AM", "Gary, IN", "22"),
        FpLine("", "U1", "03/06/2026", "1100AM", "Toledo, OH", "13"),
        FpLine("", "U2", "03/15/2026", "1200AM", "Gary, IN", "23"),
        FpLine("", "U1", "03/25/2026", "1000AM", "Albany, NY", "14"),
        FpLine("", "U2", "03/06/2026", "0800AM", "Gary, IN", "24"),
        FpLine("", "U1", "03/25/2026", "1000AM", "Albany, NY", "15"),
        FpLine("", "U1", "03/10/2026", "0600PM", "Toledo, OH", "16"),
        FpLine("", "U2", "03/10/2026", "0601PM", "Gary, IN", "25"),
        FpLine("", "U1", "03/01/2026", "0800AM", "Chicago, IL", "17"),
    });
    const ImportFormat format = WithoutTripNumbers();
    ScriptedProgress progress;
    {
        DV_ImportFP importer(progress, file.string(), false, nullptr, format);
        EXPECT_EQ(importer.Run(), 1);
        EXPECT_EQ(importer.GoodCount(), 12);
        EXPECT_EQ(importer.BadCount(), 0);
        // Saved without running, the work table holds the trips the import created ('E', with their counts of
        // purchases); the matched ones join it only when the trips are run (the first test reports them).
        EXPECT_EQ(Count("TempTripFuel"), 2);
        EXPECT_EQ(Value("TempTripFuel", "OdometerRecords", "TripNumber = 'FP-1'"), "E");
        EXPECT_DOUBLE_EQ(Number("TempTripFuel", "Gallons", "TripNumber = 'FP-1'"), 2);
        EXPECT_EQ(Value("TempTripFuel", "OdometerRecords", "TripNumber = 'FP-2'"), "E");
    }
    gDatabase.CommitWork();
    EXPECT_EQ(Stops("T100"), "1 FS 20;2 RV 0;3 FP 11;4 FP 13;5 FP 16;6 FP 17;");
    EXPECT_EQ(Stops("T101"), "1 FP 12;");
    // Reading a trip's highest stop raised no database error on either engine.
    for (const auto& box : boxes.Shown()) ADD_FAILURE() << box.title << ": " << box.text;
    EXPECT_EQ(Stops("T200"), "1 FP 21;2 FP 22;3 FP 24;");
    EXPECT_EQ(Stops("T201"), "1 FP 23;");
    // U1's purchase after its trips made FP-1, which its purchase of the same minute joins; U2's purchase a minute
    // after T200 ended made FP-2.
    EXPECT_EQ(Stops("FP-1"), "1 FS 14;2 FS 15;");
    EXPECT_EQ(Stops("FP-2"), "1 FS 25;");
    EXPECT_EQ(Value("Trips", "UnitID", "Number = 'FP-2'"), "U2");
    EXPECT_EQ(Value("Trips", "StartDate", "Number = 'FP-1'"), "2026-03-25 10:00:00 am");
    EXPECT_EQ(Value("Trips", "EndDate", "Number = 'FP-1'"), "2026-03-25 10:00:00 am");
    EXPECT_EQ(Value("Trips", "EndDate", "Number = 'T200'"), "2026-03-10 06:00:00 pm");
    EXPECT_EQ(Count("Trips"), 6);
}

TEST_P(FuelPurchaseTest, APurchaseInsideOverlappingTripsGoesToTheOneThatEndsFirst) {
    // T301 lies within T300 (inserted first); a purchase inside both goes to T301 on both engines, one after T301
    // to T300. (A purchase that the current trip of its unit embraces stays with it: U2's line comes between.)
    Exec("insert into Trips (Number, UnitID, StartDate, EndDate) values "
         "('T300', 'U1', '2026-04-01 00:00:00', '2026-04-30 23:00:00')");
    Exec("insert into Trips (Number, UnitID, StartDate, EndDate) values "
         "('T301', 'U1', '2026-04-10 00:00:00', '2026-04-15 23:00:00')");
    gDatabase.CommitWork();
    const fs::path file = WriteFile("overlap.fp", {
        FpLine("", "U1", "04/12/2026", "1000AM", "Chicago, IL", "31"),
        FpLine("", "U1", "04/20/2026", "1000AM", "Erie, PA", "32"),
        FpLine("", "U2", "03/05/2026", "1000AM", "Gary, IN", "21"),
        FpLine("", "U1", "04/14/2026", "1000AM", "Erie, PA", "33"),
    });
    const ImportFormat format = WithoutTripNumbers();
    ScriptedProgress progress;
    DV_ImportFP importer(progress, file.string(), false, nullptr, format);
    EXPECT_EQ(importer.Run(), 1);
    gDatabase.CommitWork();
    EXPECT_EQ(Stops("T301"), "1 FP 31;2 FP 33;");
    EXPECT_EQ(Stops("T300"), "1 FP 32;");
    EXPECT_EQ(Stops("T200"), "1 FP 21;");
}

TEST_P(FuelPurchaseTest, TripsThatCrossMonthsAndYearsTakeThePurchasesTheyEmbrace) {
    // T400 runs from January into March (and ends before T100); T401 ends on April's first midnight; T402 starts
    // on May's; T403 crosses the new year. Each purchase goes to the trip that embraces it, whatever month the
    // trip began or ends in; the minute before T402 makes a trip of its own.
    Exec("insert into Trips (Number, UnitID, StartDate, EndDate) values "
         "('T400', 'U1', '2026-01-20 08:00:00', '2026-03-05 12:00:00')");
    Exec("insert into Trips (Number, UnitID, StartDate, EndDate) values "
         "('T401', 'U1', '2026-03-31 20:00:00', '2026-04-01 00:00:00')");
    Exec("insert into Trips (Number, UnitID, StartDate, EndDate) values "
         "('T402', 'U1', '2026-05-01 00:00:00', '2026-05-03 00:00:00')");
    Exec("insert into Trips (Number, UnitID, StartDate, EndDate) values "
         "('T403', 'U2', '2026-12-30 00:00:00', '2027-01-02 00:00:00')");
    gDatabase.CommitWork();
    const fs::path file = WriteFile("months.fp", {
        FpLine("", "U1", "03/03/2026", "1000AM", "Erie, PA", "41"),
        FpLine("", "U2", "01/01/2027", "1000AM", "Gary, IN", "46"),
        FpLine("", "U1", "02/15/2026", "1000AM", "Toledo, OH", "42"),
        FpLine("", "U1", "04/01/2026", "1200AM", "Albany, NY", "43"),
        FpLine("", "U1", "04/30/2026", "1159PM", "Albany, NY", "44"),
        FpLine("", "U1", "05/01/2026", "1200AM", "Albany, NY", "45"),
        FpLine("", "U2", "12/31/2026", "1000AM", "Gary, IN", "47"),
    });
    const ImportFormat format = WithoutTripNumbers();
    ScriptedProgress progress;
    {
        DV_ImportFP importer(progress, file.string(), false, nullptr, format);
        EXPECT_EQ(importer.Run(), 1);
        EXPECT_EQ(importer.GoodCount(), 7);
        EXPECT_EQ(importer.BadCount(), 0);
    }
    gDatabase.CommitWork();
    EXPECT_EQ(Stops("T400"), "1 FP 41;2 FP 42;");
    EXPECT_EQ(Stops("T401"), "1 FP 43;");
    EXPECT_EQ(Stops("FP-1"), "1 FS 44;");
    EXPECT_EQ(Stops("T402"), "1 FP 45;");
    EXPECT_EQ(Stops("T403"), "1 FP 46;2 FP 47;");
    EXPECT_EQ(Stops("T100"), "1 FS 20;2 RV 0;");
    EXPECT_EQ(Count("Trips"), 7);

    // The same file again, midnight purchases included, finds every purchase stored already.
    const long rows = Count("TripStops");
    {
        DV_ImportFP again(progress, file.string(), false, nullptr, format);
        EXPECT_EQ(again.Run(), 1);
        EXPECT_EQ(again.GoodCount(), 0);
        EXPECT_EQ(again.BadCount(), 7);
    }
    gDatabase.CommitWork();
    EXPECT_EQ(Count("TripStops"), rows);
    EXPECT_EQ(Count("Trips"), 7);
}

TEST_P(FuelPurchaseTest, UnmatchedPurchasesOfAUnitMakeOneTripThatSpansThem) {
    Exec("insert into Trips (Number, UnitID) values ('FP-7', 'U2')");
    gDatabase.CommitWork();
    ImportFormat format = WithoutTripNumbers();
    format.MatchExistingTrips = false;
    format.SameUnitOneTrip = false;
    const fs::path file = WriteFile("april.fp", {
        FpLine("", "U1", "04/05/2026", "1000AM", "Chicago, IL", "100"),
        FpLine("", "U1", "04/07/2026", "0300PM", "Gary, IN", "50"),
        FpLine("", "U2", "04/06/2026", "0800AM", "Toledo, OH", "30"),
        FpLine("", "U1", "04/06/2026", "0900AM", "Erie, PA", "10"),
    });
    ScriptedProgress progress;
    DV_ImportFP importer(progress, file.string(), false, nullptr, format);
    EXPECT_EQ(importer.Run(), 1);
    gDatabase.CommitWork();
    EXPECT_EQ(importer.GoodCount(), 4);
    EXPECT_EQ(Stops("FP-8"), "1 FS 100;2 FS 50;3 FS 10;");
    EXPECT_EQ(Stops("FP-9"), "1 FS 30;");
    EXPECT_EQ(Value("Trips", "StartDate", "Number = 'FP-8'"), "2026-04-05 10:00:00 am");
    EXPECT_EQ(Value("Trips", "EndDate", "Number = 'FP-8'"), "2026-04-07 03:00:00 pm");
    EXPECT_EQ(Value("Trips", "UnitID", "Number = 'FP-9'"), "U2");
    EXPECT_TRUE(progress.fuel);
    EXPECT_DOUBLE_EQ(progress.lastTotal, 190);
}

TEST_P(FuelPurchaseTest, NamedTripsAndRefusedPurchases) {
    // The shipped format with its trip-number field: a named trip that is new is created under its number; a
    // named trip that stood before takes the purchase; an empty volume is reported and stored as no fuel.
    const fs::path file = WriteFile("named.fp", {
        FpLine("X1", "U1", "05/02/2026", "1000AM", "Chicago, IL", "40"),
        FpLine("T100", "U1", "03/02/2026", "1000AM", "Albany, NY", "25"),
        FpLine("X1", "U1", "05/03/2026", "1000AM", "Gary, IN", ""),
    });
    const ImportFormat format("Default", 4);
    ScriptedProgress progress;
    {
        DV_ImportFP importer(progress, file.string(), false, nullptr, format);
        EXPECT_EQ(importer.Run(), 1);
        EXPECT_EQ(importer.GoodCount(), 2);
        EXPECT_EQ(importer.BadCount(), 1);
    }
    gDatabase.CommitWork();
    EXPECT_EQ(Stops("X1"), "1 FS 40;2 RV 0;");
    EXPECT_EQ(Stops("T100"), "1 FS 20;2 RV 0;3 FP 25;");
    EXPECT_EQ(Value("Trips", "EndDate", "Number = 'X1'").substr(0, 10), "2026-05-03");
    EXPECT_EQ(Value("Trips", "EndDate", "Number = 'T100'").substr(0, 10), "2026-03-10");
    const std::string report = Read(Database().Folder() / "named.log");
    EXPECT_NE(report.find("Line 3\t : "), std::string::npos) << report;
    EXPECT_NE(report.find("Volume is not specified"), std::string::npos) << report;

    // Without "Store bad records" a purchase that matches no trip is refused; Don't Save keeps the database.
    const long trips = Count("Trips"), stops = Count("TripStops");
    ImportFormat strict = WithoutTripNumbers();
    strict.StoreBadRecords = false;
    const fs::path refused = WriteFile("refused.fp", {
        FpLine("", "U1", "06/05/2026", "1000AM", "Chicago, IL", "100"),
        FpLine("", "U2", "03/05/2026", "1000AM", "Gary, IN", "60"),
    });
    ScriptedProgress dontSave;
    dontSave.decision = -1;
    {
        DV_ImportFP importer(dontSave, refused.string(), false, nullptr, strict);
        EXPECT_EQ(importer.Run(), 0);
        EXPECT_EQ(importer.GoodCount(), 1);
        EXPECT_EQ(importer.BadCount(), 1);
    }
    gDatabase.RollbackWork();
    EXPECT_EQ(Count("Trips"), trips);
    EXPECT_EQ(Count("TripStops"), stops);
    EXPECT_NE(Read(Database().Folder() / "refused.log").find("Trip was not created yet"), std::string::npos);
}

TEST_P(FuelPurchaseTest, TheShippedSampleImportsAsItStands) {
    Exec("insert into Units (ID, ActiveUnit) values ('101', 'Y')");
    Exec("insert into Units (ID, ActiveUnit) values ('102', 'Y')");
    gDatabase.CommitWork();
    const fs::path file = Database().Folder() / "sample.fp";
    fs::copy_file(fs::path(IMPORT_SAMPLE_DIR) / "sample.fp", file);
    const ImportFormat format("Default", 4);
    ScriptedProgress progress;
    DV_ImportFP importer(progress, file.string(), false, nullptr, format);
    EXPECT_EQ(importer.Run(), 1);
    gDatabase.CommitWork();
    EXPECT_EQ(importer.GoodCount(), 4) << Read(Database().Folder() / "sample.log");
    EXPECT_EQ(Stops("1001"), "1 FS 96;2 FS 40;");
    EXPECT_EQ(Stops("2001"), "1 FS 120;2 FS 88;");
    EXPECT_EQ(Value("Trips", "EndDate", "Number = '2001'"), "2026-05-06 05:45:00 pm");
}

// A file imported again (by mistake, or run again after the program was stopped once the import was saved) adds no
// purchase twice, whether a line names its trip, falls inside a trip or made a trip of its own; a purchase that
// differs in volume, invoice or moment is still new, and every refused line says why.
TEST_P(FuelPurchaseTest, APurchaseTheDatabaseHoldsAlreadyIsRefusedSoNoFuelIsCountedTwice) {
    const std::vector<std::string> lines = {
        FpLine("T100", "U1", "03/05/2026", "1000AM", "Albany, NY", "100", "350", "Pilot", "A1"),
        FpLine("", "U2", "03/04/2026", "0900AM", "Gary, IN", "50", "170", "TA", "A2"),
        FpLine("", "U1", "03/20/2026", "0900AM", "Toledo, OH", "80", "280", "Pilot", ""),
        FpLine("", "U1", "03/21/2026", "0900AM", "Erie, PA", "30", "90", "Pilot", "A4"),
    };
    const fs::path file = WriteFile("twice.fp", lines);
    const ImportFormat format = WithoutTripNumbers();
    const auto import = [&](const fs::path& path) {
        ScriptedProgress progress;
        DV_ImportFP importer(progress, path.string(), false, nullptr, format);
        EXPECT_EQ(importer.Run(), 1);
        EXPECT_TRUE(gDatabase.CommitWork());
        return std::make_pair(importer.GoodCount(), importer.BadCount());
    };
    // The purchase without an invoice is stored and reported.
    EXPECT_EQ(import(file), std::make_pair(3L, 1L)) << Read(Database().Folder() / "twice.log");
    const std::string stops = Stops("T100") + Stops("T200") + Stops("FP-1");
    const long trips = Count("Trips"), rows = Count("TripStops");

    EXPECT_EQ(import(file), std::make_pair(0L, 4L));
    EXPECT_EQ(Stops("T100") + Stops("T200") + Stops("FP-1"), stops);
    EXPECT_EQ(Count("Trips"), trips);
    EXPECT_EQ(Count("TripStops"), rows);
    const std::string report = Read(Database().Folder() / "twice.log");
    for (int line = 1; line <= 4; ++line) {
        EXPECT_NE(report.find("Line " + std::to_string(line) + "\t : " +
                              FormatText("%40s", DV_ImportFP::kAlreadyStored)),
                  std::string::npos)
            << report;
    }

    // Another volume, invoice or minute is another purchase.
    const fs::path others = WriteFile("others.fp", {
        FpLine("T100", "U1", "03/05/2026", "1000AM", "Albany, NY", "101", "350", "Pilot", "A1"),
        FpLine("", "U2", "03/04/2026", "0900AM", "Gary, IN", "50", "170", "TA", "A9"),
        FpLine("", "U1", "03/20/2026", "0901AM", "Toledo, OH", "80", "280", "Pilot", ""),
    });
    EXPECT_EQ(import(others), std::make_pair(2L, 1L)) << Read(Database().Folder() / "others.log");
    EXPECT_EQ(Count("TripStops"), rows + 3);

    // A purchase in litres is looked for by the gallons its stop holds: imported twice, it is stored once.
    ImportFormat inLitres = WithoutTripNumbers();
    ImpField& units = inLitres.Fields[fpfield::kVolumeUnits];
    units.StartColumn = units.FieldLength = units.ColumnNumber = 0;
    units.DefaultValue = "L";
    const fs::path litres = WriteFile("litres.fp", {FpLine("", "U2", "03/06/2026", "0900AM", "Gary, IN", "100",
                                                           "170", "TA", "L1")});
    for (int run = 0; run < 2; ++run) {
        ScriptedProgress progress;
        DV_ImportFP importer(progress, litres.string(), false, nullptr, inLitres);
        EXPECT_EQ(importer.Run(), 1);
        EXPECT_TRUE(gDatabase.CommitWork());
    }
    EXPECT_EQ(Count("TripStops"), rows + 4) << Read(Database().Folder() / "litres.log");
    EXPECT_NEAR(Number("TripStops", "Gallons", "InvoiceNumber = 'L1'"), 26.417, 1e-3);
}

// A fuel card's comma-separated file may carry transaction numbers longer than the 20 characters a stop's invoice
// holds: a purchase is still known again by the invoice as it was stored, on both engines, whether the database
// or the same file holds it, and the stop keeps the number's first 20 characters.
TEST_P(FuelPurchaseTest, APurchaseWithAnInvoiceLongerThanItsColumnIsKnownAgain) {
    ImportFormat format = WithoutTripNumbers();
    format.CommaSeparated = true;
    const std::string invoice = "FLEETCARD-0001234567-8901";  // 25 characters
    const std::string accented = "\xC3\x89" + std::string(19, 'T') + "-XYZ";  // "É" and 22 more
    const std::vector<std::string> lines = {
        ",U2,03/04/2026,0900AM,TA,\"Gary, IN\",50,170," + invoice,
        ",U2,03/05/2026,0900AM,TA,\"Gary, IN\",60,200," + accented,
        ",U2,03/05/2026,0900AM,TA,\"Gary, IN\",60,200," + accented,  // the line before, again in the file
    };
    const auto import = [&]() {
        const fs::path file = WriteFile("card.csv", lines);
        ScriptedProgress progress;
        DV_ImportFP importer(progress, file.string(), false, nullptr, format);
        EXPECT_EQ(importer.Run(), 1);
        EXPECT_TRUE(gDatabase.CommitWork());
        return std::make_pair(importer.GoodCount(), importer.BadCount());
    };
    EXPECT_EQ(import(), std::make_pair(2L, 1L)) << Read(Database().Folder() / "card.log");
    EXPECT_EQ(Stops("T200"), "1 FP 50;2 FP 60;");
    EXPECT_EQ(Value("TripStops", "InvoiceNumber", "Gallons = 50"), invoice.substr(0, 20));
    EXPECT_EQ(Value("TripStops", "InvoiceNumber", "Gallons = 60"), accented.substr(0, 21));  // 20 characters
    // Imported again: every line is refused as stored already, no fuel is counted twice.
    EXPECT_EQ(import(), std::make_pair(0L, 3L)) << Read(Database().Folder() / "card.log");
    EXPECT_EQ(Stops("T200"), "1 FP 50;2 FP 60;");
    const std::string report = Read(Database().Folder() / "card.log");
    for (int line = 1; line <= 3; ++line) {
        EXPECT_NE(report.find("Line " + std::to_string(line) + "\t : " +
                              FormatText("%40s", DV_ImportFP::kAlreadyStored)),
                  std::string::npos)
            << report;
    }
}

// A card file without times puts every purchase of a day at its midnight: each is checked against its own unit's
// stops only, whatever the fleet bought at that moment; a line repeated further down the file is refused; a stored
// stop counts wherever its trip lies (T100's stop below is dated after its trip ended).
TEST_P(FuelPurchaseTest, PurchasesOfManyUnitsAtOneMomentAreEachCheckedAgainstTheirOwnUnit) {
    Exec("insert into Units (ID, ActiveUnit) values ('U3', 'Y')");
    Exec("insert into TripStops (TripNumber, StopSequence, StopType, Gallons, StopDate, InvoiceNumber, Jurisdiction) "
         "values ('T100', 3, 'FP', 40, '2026-03-31 00:00:00', 'C1', 'IN')");
    gDatabase.CommitWork();
    const fs::path file = WriteFile("midnight.fp", {
        FpLine("", "U1", "03/31/2026", "1200AM", "Gary, IN", "40", "1", "Pilot", "C1"),  // T100's stop: refused
        FpLine("", "U2", "03/31/2026", "1200AM", "Gary, IN", "40", "1", "Pilot", "C1"),  // another unit: new
        FpLine("", "U3", "03/31/2026", "1200AM", "Gary, IN", "40", "1", "Pilot", "C1"),
        FpLine("", "U1", "04/01/2026", "1200AM", "Gary, IN", "40", "1", "Pilot", "C1"),  // the next month: new
        FpLine("", "U2", "03/31/2026", "1200AM", "Gary, IN", "40", "1", "Pilot", "C1"),  // line 2 again: refused
        FpLine("", "U3", "03/31/2026", "1200AM", "Gary, IN", "41", "1", "Pilot", "C1"),  // another volume: new
    });
    const ImportFormat format = WithoutTripNumbers();
    const auto import = [&] {
        ScriptedProgress progress;
        DV_ImportFP importer(progress, file.string(), false, nullptr, format);
        EXPECT_EQ(importer.Run(), 1);
        EXPECT_TRUE(gDatabase.CommitWork());
        return std::make_pair(importer.GoodCount(), importer.BadCount());
    };
    EXPECT_EQ(import(), std::make_pair(4L, 2L)) << Read(Database().Folder() / "midnight.log");
    std::string report = Read(Database().Folder() / "midnight.log");
    for (int line : {1, 5}) {
        EXPECT_NE(report.find("Line " + std::to_string(line) + "\t : " +
                              FormatText("%40s", DV_ImportFP::kAlreadyStored)),
                  std::string::npos)
            << report;
    }
    EXPECT_EQ(Count("TripStops", "StopDate >= '2026-03-31' and StopDate < '2026-04-02'"), 5);
    EXPECT_EQ(Count("TripStops", "Gallons = 40 and InvoiceNumber = 'C1'"), 4);

    // The same file again finds every purchase stored.
    const long rows = Count("TripStops");
    EXPECT_EQ(import(), std::make_pair(0L, 6L));
    EXPECT_EQ(Count("TripStops"), rows);
}

// A line that names a trip of another unit is stored there with "Another unit in trip"; its stop is kept under
// the trip's unit, so the same line again, further down the file or in the file imported again, is found there
// and refused. A trip the file itself makes under one unit's line and another unit's line joins, likewise.
TEST_P(FuelPurchaseTest, APurchaseStoredInATripOfAnotherUnitIsNotStoredAgain) {
    const std::vector<std::string> lines = {
        FpLine("T200", "U1", "03/05/2026", "1000AM", "Albany, NY", "60", "210", "Pilot", "B1"),
        FpLine("NEW7", "U2", "03/12/2026", "0800AM", "Erie, PA", "45", "150", "TA", "B2"),
        FpLine("NEW7", "U1", "03/12/2026", "0900AM", "Erie, PA", "35", "120", "TA", "B3"),
        FpLine("T200", "U1", "03/05/2026", "1000AM", "Albany, NY", "60", "210", "Pilot", "B1"), // line 1 again
    };
    const fs::path file = WriteFile("other.fp", lines);
    const ImportFormat format("Default", 4);
    const auto import = [&] {
        ScriptedProgress progress;
        DV_ImportFP importer(progress, file.string(), false, nullptr, format);
        EXPECT_EQ(importer.Run(), 1);
        EXPECT_TRUE(gDatabase.CommitWork());
        return importer.GoodCount();
    };
    import();
    std::string report = Read(Database().Folder() / "other.log");
    EXPECT_NE(report.find("Line 1\t : " + FormatText("%40s", "Another unit in trip")), std::string::npos) << report;
    EXPECT_NE(report.find("Line 4\t : " + FormatText("%40s", DV_ImportFP::kAlreadyStored)), std::string::npos)
        << report;
    EXPECT_EQ(Stops("T200"), "1 FP 60;");
    EXPECT_EQ(Stops("NEW7"), "1 FS 45;2 FS 35;");
    EXPECT_EQ(Value("Trips", "UnitID", "Number = 'NEW7'"), "U2");
    const long rows = Count("TripStops");

    EXPECT_EQ(import(), 0);
    EXPECT_EQ(Count("TripStops"), rows);
    EXPECT_EQ(Stops("T200"), "1 FP 60;");
    EXPECT_EQ(Stops("NEW7"), "1 FS 45;2 FS 35;");
    report = Read(Database().Folder() / "other.log");
    for (int line = 1; line <= 4; ++line) {
        EXPECT_NE(report.find("Line " + std::to_string(line) + "\t : " +
                              FormatText("%40s", DV_ImportFP::kAlreadyStored)),
                  std::string::npos)
            << report;
    }
}

// A card file without times: each purchase takes the format's default time, the clock's time when the format was
// read, so the same file imported again at another hour stores its purchases at other moments. Whether the format
// has no time field or the lines leave it blank, a purchase of that day with the same volume, invoice and
// jurisdiction is the one stored already; another day's is new.
TEST_P(FuelPurchaseTest, APurchaseWithoutATimeImportedAgainAtAnotherHourIsNotStoredAgain) {
    for (const bool timeField : {false, true}) {
        SCOPED_TRACE(timeField ? "time field left blank" : "no time field");
        Exec("delete from TripStops where TripNumber not in ('T100')");
        Exec("delete from Trips where Number not in ('T100', 'T200')");
        gDatabase.CommitWork();
        const fs::path file = WriteFile("card.fp", {
            FpLine("", "U1", "04/02/2026", "", "Albany, NY", "100", "350", "Pilot", "C1"),
            FpLine("", "U2", "04/02/2026", "", "Gary, IN", "50", "170", "TA", "C2"),
            FpLine("", "U1", "04/09/2026", "", "Erie, PA", "30", "90", "Pilot", ""),
        });
        ImportFormat format = WithoutTripNumbers();
        if (!timeField) {
            format.Fields[fpfield::kTime].StartColumn = 0;
            format.Fields[fpfield::kTime].FieldLength = 0;
        }
        const auto import = [&](const fs::path& path, const char* clock) {
            format.Fields[fpfield::kTime].DefaultValue = clock;
            ScriptedProgress progress;
            DV_ImportFP importer(progress, path.string(), false, nullptr, format);
            EXPECT_EQ(importer.Run(), 1);
            EXPECT_TRUE(gDatabase.CommitWork());
            return Count("TripStops");
        };
        const long before = Count("TripStops");
        EXPECT_EQ(import(file, "12:00 am"), before + 3) << Read(Database().Folder() / "card.log");
        EXPECT_EQ(import(file, " 3:15 pm"), before + 3) << Read(Database().Folder() / "card.log");
        const std::string report = Read(Database().Folder() / "card.log");
        for (int line = 1; line <= 3; ++line) {
            EXPECT_NE(report.find("Line " + std::to_string(line) + "\t : " +
                                  FormatText("%40s", DV_ImportFP::kAlreadyStored)),
                      std::string::npos)
                << report;
        }
        // The same purchase on another day, of another volume (by half a gallon too), in another jurisdiction or
        // under another invoice is another purchase; the day before ends before the midnight the purchases were
        // first stored at.
        const fs::path others = WriteFile("others.fp", {
            FpLine("", "U1", "04/03/2026", "", "Albany, NY", "100", "350", "Pilot", "C1"),
            FpLine("", "U2", "04/02/2026", "", "Gary, IN", "51", "170", "TA", "C2"),
            FpLine("", "U1", "04/01/2026", "", "Albany, NY", "100", "350", "Pilot", "C1"),
            FpLine("", "U2", "04/02/2026", "", "Gary, IN", "50.5", "170", "TA", "C2"),
            FpLine("", "U1", "04/02/2026", "", "Scranton, PA", "100", "350", "Pilot", "C1"),
            FpLine("", "U1", "04/02/2026", "", "Albany, NY", "100", "350", "Pilot", "C9"),
        });
        EXPECT_EQ(import(others, " 5:00 pm"), before + 9) << Read(Database().Folder() / "others.log");
    }
}

// The same card file first imported in the afternoon and again at any earlier or later hour of the day: each
// purchase is found on its whole day, from its midnight to its last minute, and the next day's midnight is another
// day.
TEST_P(FuelPurchaseTest, APurchaseWithoutATimeIsKnownAgainAtEveryHourOfItsDayOnly) {
    ImportFormat format = WithoutTripNumbers();
    format.Fields[fpfield::kTime].StartColumn = 0;
    format.Fields[fpfield::kTime].FieldLength = 0;
    format.Fields[fpfield::kTime].ColumnNumber = 0;
    const auto import = [&](const std::vector<std::string>& lines, const char* clock) {
        format.Fields[fpfield::kTime].DefaultValue = clock;
        EXPECT_EQ(Import("card.fp", lines, format), 1);
        return Count("TripStops");
    };
    const std::vector<std::string> card = {
        FpLine("", "U1", "04/02/2026", "", "Albany, NY", "100", "350", "Pilot", "C1"),
        FpLine("", "U2", "04/02/2026", "", "Gary, IN", "50", "170", "TA", "C2"),
    };
    const long before = Count("TripStops");
    ASSERT_EQ(import(card, " 3:15 pm"), before + 2) << Read(Database().Folder() / "card.log");
    for (const char* clock : {"12:00 am", " 9:00 am", " 3:14 pm", "11:59 pm"}) {
        EXPECT_EQ(import(card, clock), before + 2) << clock << "\n" << Read(Database().Folder() / "card.log");
    }
    // The next day's first minute, and the day before's last, are other days.
    EXPECT_EQ(import({FpLine("", "U1", "04/03/2026", "", "Albany, NY", "100", "350", "Pilot", "C1")}, "12:00 am"),
              before + 3);
    EXPECT_EQ(import({FpLine("", "U2", "04/01/2026", "", "Gary, IN", "50", "170", "TA", "C2")}, "11:59 pm"),
              before + 4);
}

// A purchase is stopped only by what makes its fuel unplaceable: a cost that is no number or a missing city is
// reported, and the fuel is still stored (its cost as none).
TEST_P(FuelPurchaseTest, ABadCostOrAMissingCityIsReportedAndTheFuelStored) {
    const fs::path file = WriteFile("loose.fp", {
        FpLine("", "U1", "05/02/2026", "1000AM", "Chicago, IL", "40", "12x"),
        FpLine("", "U1", "05/03/2026", "1000AM", "", "30"),
    });
    ImportFormat format = WithoutTripNumbers();
    format.MatchExistingTrips = false;
    ScriptedProgress progress;
    {
        DV_ImportFP importer(progress, file.string(), false, nullptr, format);
        EXPECT_EQ(importer.Run(), 1);
        EXPECT_EQ(importer.BadCount(), 2);
    }
    gDatabase.CommitWork();
    const std::string trip = Value("Trips", "Number", "UnitID = 'U1' and Number <> 'T100'");
    EXPECT_EQ(Stops(trip), "1 FS 40;2 FS 30;");
    EXPECT_EQ(Number("TripStops", "Cost", "TripNumber = '" + trip + "' and StopSequence = 1"), 0);
    const std::string report = Read(Database().Folder() / "loose.log");
    EXPECT_NE(report.find("Line 1\t : " + FormatText("%40s", "Cost could not be processed")), std::string::npos)
        << report;
    EXPECT_NE(report.find("Line 2\t : " + FormatText("%40s", "City is not specified")), std::string::npos) << report;
}

// A line that names a trip puts its purchase there even past the trip's end; the unnamed purchases after it are
// matched against the trip's stored dates, not against the span of the purchases it took, so a purchase after
// the trip's end makes a trip of its own rather than being counted in a trip that does not cover it.
TEST_P(FuelPurchaseTest, APurchaseNamingATripDoesNotStretchItForTheUnnamedOnesAfterIt) {
    ImportFormat format("Default", 4);
    format.MatchExistingTrips = true;
    format.StoreBadRecords = true;
    ASSERT_EQ(Import("named.fp",
                     {
                         FpLine("T100", "U1", "03/20/2026", "1000AM", "Albany, NY", "25"),
                         FpLine("", "U1", "03/15/2026", "1000AM", "Erie, PA", "15"),
                         FpLine("", "U1", "03/05/2026", "1000AM", "Erie, PA", "5"),
                         FpLine("T200", "U2", "03/25/2026", "1000AM", "Gary, IN", "30"),
                         FpLine("", "U1", "03/16/2026", "1000AM", "Erie, PA", "16"),
                         FpLine("", "U2", "03/22/2026", "1000AM", "Gary, IN", "22"),
                     },
                     format),
              1);
    EXPECT_EQ(Stops("T100"), "1 FS 20;2 RV 0;3 FP 25;4 FP 5;");
    EXPECT_EQ(Stops("T200"), "1 FP 30;");
    // The trips keep their dates.
    EXPECT_EQ(Value("Trips", "EndDate", "Number = 'T100'").substr(0, 10), "2026-03-10");
    EXPECT_EQ(Value("Trips", "EndDate", "Number = 'T200'").substr(0, 10), "2026-03-10");
    // The purchases after the trips' ends are in trips of their own, under their own units.
    EXPECT_EQ(FuelOfOtherTrips("'T100', 'T200'"), "U1 15;U1 16;U2 22;");
}

// Two trips of a unit on one day and a trip whose end is still blank: a purchase at a trip's first or last minute
// goes to that trip, one in the hour between the two trips and one after the start of the trip without an end
// go to trips of their own; each purchase is stored once.
TEST_P(FuelPurchaseTest, PurchasesAtTheEdgesOfTripsOnOneDay) {
    Exec("insert into Trips (Number, UnitID, StartDate, EndDate) values "
         "('A', 'U1', '2026-04-01 06:00:00', '2026-04-01 12:00:00')");
    Exec("insert into Trips (Number, UnitID, StartDate, EndDate) values "
         "('B', 'U1', '2026-04-01 13:00:00', '2026-04-01 20:00:00')");
    Exec("insert into Trips (Number, UnitID, StartDate) values ('C', 'U2', '2026-04-01 06:00:00')");
    gDatabase.CommitWork();
    ImportFormat format = WithoutTripNumbers();
    format.MatchExistingTrips = true;
    format.StoreBadRecords = true;
    ASSERT_EQ(Import("day.fp",
                     {
                         FpLine("", "U1", "04/01/2026", "0600AM", "Erie, PA", "1"),
                         FpLine("", "U1", "04/01/2026", "1230PM", "Erie, PA", "2"),
                         FpLine("", "U1", "04/01/2026", "1200PM", "Erie, PA", "3"),
                         FpLine("", "U2", "04/01/2026", "1000AM", "Gary, IN", "4"),
                         FpLine("", "U1", "04/01/2026", "0100PM", "Erie, PA", "5"),
                         FpLine("", "U1", "04/01/2026", "0800PM", "Erie, PA", "6"),
                         FpLine("", "U1", "04/01/2026", "0801PM", "Erie, PA", "7"),
                     },
                     format),
              1);
    EXPECT_EQ(Stops("A"), "1 FP 1;2 FP 3;");
    EXPECT_EQ(Stops("B"), "1 FP 5;2 FP 6;");
    EXPECT_EQ(Stops("C"), "");
    EXPECT_EQ(FuelOfOtherTrips("'T100', 'A', 'B', 'C'"), "U1 2;U2 4;U1 7;");
    EXPECT_EQ(Count("TripStops"), 9);  // T100's two and the seven purchases
}

// A trip the import numbers itself is the format's prefix and the next number: at a trip number's full 20
// characters it is stored whole; one character past them the line is refused as a too long number read from the
// file is: never cut to 20 characters, which stored the purchase under another number than the report named, or
// met the trip that number names already.
TEST_P(FuelPurchaseTest, ANumberMadeOfThePrefixAndTheNextNumberIsStoredWholeOrTheLineRefused) {
    const struct {
        const char* prefix;
        const char* stored;   // the highest number of the prefix before the import
        const char* made;     // the trip the purchase makes, or "" when the line is refused
        const char* cut;      // a trip whose number is the next number cut to 20 characters, or ""
    } cases[] = {
        {"CARDFILE-2026Q1-", "CARDFILE-2026Q1-9998", "CARDFILE-2026Q1-9999", ""},
        {"CARDFILE-2026Q1", "CARDFILE-2026Q19999", "CARDFILE-2026Q110000", ""},
        {"CARDFILE-2026Q1-", "CARDFILE-2026Q1-9999", "", ""},
        {"CARDFILE-2026Q1-", "CARDFILE-2026Q1-9999", "", "CARDFILE-2026Q1-1000"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        Exec("delete from Trips where Number not in ('T100', 'T200')");
        for (const char* number : {c.stored, c.cut})
            if (*number) Exec(std::string("insert into Trips (Number, UnitID) values ('") + number + "', 'U2')");
        gDatabase.CommitWork();
        const long trips = Count("Trips");
        ImportFormat format = WithoutTripNumbers();
        format.MatchExistingTrips = false;
        format.Fields[fpfield::kTrip].DefaultValue = c.prefix;
        const fs::path file = WriteFile("prefix.fp", {FpLine("", "U1", "05/02/2026", "1000AM", "Chicago, IL", "40")});
        ScriptedProgress progress;
        {
            DV_ImportFP importer(progress, file.string(), false, nullptr, format);
            EXPECT_EQ(importer.Run(), 1);
            EXPECT_EQ(importer.GoodCount(), *c.made ? 1 : 0);
            EXPECT_EQ(importer.BadCount(), *c.made ? 0 : 1);
        }
        gDatabase.CommitWork();
        EXPECT_EQ(Count("Trips", "length(Number) > 20"), 0);
        if (*c.made) {
            EXPECT_EQ(Stops(c.made), "1 FS 40;");
            EXPECT_EQ(Count("Trips"), trips + 1);
        } else {
            EXPECT_EQ(Count("Trips"), trips);
            EXPECT_EQ(Count("TripStops", "Gallons = 40"), 0);
            EXPECT_EQ(Count("Trips", "UnitID = 'U1'"), 1) << "only T100";
            const std::string report = Read(Database().Folder() / "prefix.log");
            EXPECT_NE(report.find("Trip number is longer than 20 characters"), std::string::npos) << report;
        }
    }
}

DERVANE_DB_TEST_SUITE(FuelPurchaseTest);

} // namespace
