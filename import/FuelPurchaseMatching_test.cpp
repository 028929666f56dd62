// Which trip a fuel purchase of a card file lands in, on both engines: only a trip whose stored start and end
// embrace the purchase takes an unnamed purchase, whatever lines of the file came before it.
#include <filesystem>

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

class FuelPurchaseMatchingTest : public testsupport::DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        if (IsSkipped()) return;
        ImportFormat::ResetSystemDefaults();
        Exec("insert into Units (ID, ActiveUnit) values ('U1', 'Y')");
        Exec("insert into Units (ID, ActiveUnit) values ('U2', 'Y')");
        // T100 of U1 with one stop; T200 of U2 without stops.
        Exec("insert into Trips (Number, UnitID, StartDate, EndDate) values "
             "('T100', 'U1', '2026-03-01 08:00:00', '2026-03-10 18:00:00')");
        Exec("insert into TripStops (TripNumber, StopSequence, StopType, Gallons) values ('T100', 1, 'FS', 20)");
        Exec("insert into Trips (Number, UnitID, StartDate, EndDate) values "
             "('T200', 'U2', '2026-03-01 08:00:00', '2026-03-10 18:00:00')");
        gDatabase.CommitWork();
    }

    // Each stop of a trip as "sequence type gallons;", in sequence.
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
    static std::string Value(const char* table, const char* column, const std::string& where) {
        DB_Record row(table, column, where.c_str());
        row.Read();
        std::string value;
        row.GetString(column, value);
        return value;
    }
    // Imports the lines with the format and saves; answers the importer's result.
    int Import(const std::string& name, const std::vector<std::string>& lines, const ImportFormat& format) {
        const fs::path file = importtest::WriteLines(Database().Folder() / name, lines);
        ScriptedProgress progress;
        int result = 0;
        {
            DV_ImportFP importer(progress, file.string(), false, nullptr, format);
            result = importer.Run();
        }
        gDatabase.CommitWork();
        return result;
    }
};

// A line that names a trip puts its purchase there even past the trip's end; the unnamed purchases after it are
// matched against the trip's stored dates, not against the span of the purchases it took, so a purchase after
// the trip's end makes a trip of its own rather than being counted in a trip that does not cover it.
TEST_P(FuelPurchaseMatchingTest, APurchaseNamingATripDoesNotStretchItForTheUnnamedOnesAfterIt) {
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
    EXPECT_EQ(Stops("T100"), "1 FS 20;2 FP 25;3 FP 5;");
    EXPECT_EQ(Stops("T200"), "1 FP 30;");
    // The trips keep their dates.
    EXPECT_EQ(Value("Trips", "EndDate", "Number = 'T100'").substr(0, 10), "2026-03-10");
    EXPECT_EQ(Value("Trips", "EndDate", "Number = 'T200'").substr(0, 10), "2026-03-10");
    // The purchases after the trips' ends are in trips of their own, under their own units.
    DB_Query rest("TripStops inner join Trips on Trips.Number = TripStops.TripNumber", "Trips.UnitID, Gallons",
                  "TripStops.TripNumber not in ('T100', 'T200')", nullptr, nullptr, "Gallons");
    ASSERT_TRUE(rest.RunSelect());
    std::string found;
    while (rest.FetchNext()) {
        std::string unit;
        double gallons = 0;
        rest.GetString(0, unit);
        rest.GetDouble(1, gallons);
        found += FormatText("%s %.0f;", unit, gallons);
    }
    EXPECT_EQ(found, "U1 15;U1 16;U2 22;");
}

// Two trips of a unit on one day and a trip whose end is still blank: a purchase at a trip's first or last minute
// goes to that trip, one in the hour between the two trips and one after the start of the trip without an end
// go to trips of their own; each purchase is stored once.
TEST_P(FuelPurchaseMatchingTest, PurchasesAtTheEdgesOfTripsOnOneDay) {
    Exec("insert into Trips (Number, UnitID, StartDate, EndDate) values "
         "('A', 'U1', '2026-04-01 06:00:00', '2026-04-01 12:00:00')");
    Exec("insert into Trips (Number, UnitID, StartDate, EndDate) values "
         "('B', 'U1', '2026-04-01 13:00:00', '2026-04-01 20:00:00')");
    Exec("insert into Trips (Number, UnitID, StartDate) values ('C', 'U2', '2026-04-01 06:00:00')");
    gDatabase.CommitWork();
    ImportFormat format("Default", 4);
    format.Fields[fpfield::kTrip].StartColumn = 0;
    format.Fields[fpfield::kTrip].FieldLength = 0;
    format.Fields[fpfield::kTrip].ColumnNumber = 0;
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
    DB_Query rest("TripStops inner join Trips on Trips.Number = TripStops.TripNumber", "Trips.UnitID, Gallons",
                  "TripStops.TripNumber not in ('T100', 'A', 'B', 'C')", nullptr, nullptr, "Gallons");
    ASSERT_TRUE(rest.RunSelect());
    std::string found;
    while (rest.FetchNext()) {
        std::string unit;
        double gallons = 0;
        rest.GetString(0, unit);
        rest.GetDouble(1, gallons);
        found += FormatText("%s %.0f;", unit, gallons);
    }
    EXPECT_EQ(found, "U1 2;U2 4;U1 7;");
    EXPECT_EQ(DBCountRows("TripStops", nullptr), 8);
}

} // namespace

DERVANE_DB_TEST_SUITE(FuelPurchaseMatchingTest);
