// The custom mileage importer on both engines: records grouped into trips with their legs (Massachusetts' toll
// miles apart), the end of each trip set after saving from its last record (which only marks the end when it has
// no miles), trips that stood before refused, unknown units refused, and records without trip numbers grouped by
// unit.
#include <filesystem>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "foundation/db/DB_Record.h"
#include "foundation/util/UnitFleetHistory.h"
#include "import/DV_ImportMIL.h"
#include "import/ImportFormat.h"
#include "import/ImportTestSupport.h"
#include "testsupport/TestDatabase.h"

namespace fs = std::filesystem;
using importtest::ScriptedProgress;

namespace {

// The shipped format: trip 1-10, unit 11-20, jurisdiction 21-22, date 23-32, time 33-40, toll 41-48, non-toll 49-56.
std::string Mil(const char* trip, const char* unit, const char* code, const char* date, const char* time,
                const char* toll, const char* nonToll) {
    return FormatText("%-10s%-10s%-2s%-10s%-8s%8s%8s", trip, unit, code, date, time, toll, nonToll);
}

class CustomMileageTest : public testsupport::DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        if (IsSkipped()) return;
        ImportFormat::ResetSystemDefaults();
        Exec("insert into Units (ID, ActiveUnit, Driver) values ('U1', 'Y', 'Sam')");
        Exec("insert into Units (ID, ActiveUnit) values ('U2', 'Y')");
        Exec("insert into Trips (Number, UnitID, EndDate) values ('TAKEN', 'U1', '2026-01-01 08:00:00')");
        gDatabase.CommitWork();
    }
    // A bad line is the report's business: no import here may raise a database error (the end of each trip
    // read its last leg's sequence by the wrong type, a box for every trip).
    void TearDown() override {
        for (const auto& box : boxes.Shown()) ADD_FAILURE() << box.title << ": " << box.text;
        DbTest::TearDown();
    }
    static std::vector<std::string> Legs(const std::string& trip) {
        DB_Query legs("TripLegs", "LegSequence, Jurisdiction, NonTollMiles, TollMiles, Taxable, ExitOdometer",
                      ("TripNumber = '" + trip + "'").c_str(), nullptr, nullptr, "LegSequence");
        std::vector<std::string> rows;
        if (!legs.RunSelect()) return rows;
        while (legs.FetchNext()) {
            short sequence = 0;
            std::string code, taxable;
            double free = 0, toll = 0, exit = 0;
            legs.GetShort(0, sequence);
            legs.GetString(1, code);
            legs.GetDouble(2, free);
            legs.GetDouble(3, toll);
            legs.GetString(4, taxable);
            legs.GetDouble(5, exit);
            rows.push_back(FormatText("%d %s %.0f/%.0f %s %.0f", sequence, code, free, toll, taxable, exit));
        }
        return rows;
    }
    static std::string Text(const char* column, const std::string& trip) {
        DB_Record row("Trips", column, ("Number = '" + trip + "'").c_str());
        std::string value = "none";
        if (row.Read()) row.GetString(column, value);
        return value;
    }
    fs::path WriteFile(const std::string& name, const std::vector<std::string>& lines) {
        return importtest::WriteLines(Database().Folder() / name, lines);
    }
    static std::string Read(const fs::path& path) { return importtest::ReadText(path); }
};

TEST_P(CustomMileageTest, RecordsMakeTripsWithTheirLegsAndTheLastRecordMarksTheEnd) {
    const fs::path file = WriteFile("miles.mil", {
        Mil("7", "U1", "IL", "03/02/2026", "0800AM", "0", "30"),
        Mil("7", "U1", "MA", "03/02/2026", "1100AM", "12", "30"),
        Mil("7", "U1", "NY", "03/03/2026", "0400PM", "0", "0"),
        Mil("8", "U1", "OH", "03/05/2026", "0900AM", "0", "0"),
        Mil("TAKEN", "U1", "OH", "03/06/2026", "0900AM", "0", "10"),
        Mil("9", "NOPE", "OH", "03/06/2026", "0900AM", "0", "10"),
        Mil("9", "NOPE", "IN", "03/06/2026", "1000AM", "0", "10"),
    });
    const ImportFormat format("Default", 3);
    ScriptedProgress progress;
    DV_ImportMIL importer(progress, file.string(), false, nullptr, format);
    EXPECT_EQ(importer.Run(), 1);
    gDatabase.CommitWork();
    EXPECT_EQ(Legs("7"), (std::vector<std::string>{"1 IL 30/0 Y 30", "2 MA 30/0 Y 60", "3 MA 0/12 N 72"}))
        << "the last record without miles only marks the end";
    EXPECT_EQ(Text("EndDate", "7"), "2026-03-03 04:00:00 pm");
    EXPECT_EQ(Text("TripSource", "7"), "B");
    EXPECT_EQ(Legs("8").size(), 0u);
    EXPECT_EQ(Text("EndDate", "8"), "2026-03-05 09:00:00 am");
    EXPECT_EQ(Text("EndDate", "TAKEN"), "2026-01-01 08:00:00 am") << "a trip that stood before is not changed";
    EXPECT_EQ(Text("Number", "9"), "none");
    const std::string report = Read(Database().Folder() / "miles.log");
    const auto says = [&](int line, const std::string& message) {
        return report.find(FormatText("Line %d\t : ", line) + FormatText("%40s", message)) != std::string::npos;
    };
    EXPECT_TRUE(says(5, "Trip already exists")) << report;
    EXPECT_TRUE(says(6, "Unit does not exist"));
    EXPECT_TRUE(says(7, "Unit does not exist")) << "a record of a refused trip";
    EXPECT_EQ(importer.GoodCount(), 4);
    EXPECT_EQ(importer.BadCount(), 3);
}

TEST_P(CustomMileageTest, WithoutTripNumbersTheUnitDecides) {
    for (const bool oneTrip : {false, true}) {
        Exec("delete from Trips where Number <> 'TAKEN'");
        gDatabase.CommitWork();
        ImportFormat format("Default", 3);
        format.Fields[milfield::kTrip].StartColumn = 0;
        format.Fields[milfield::kTrip].FieldLength = 0;
        format.SameUnitOneTrip = oneTrip;
        const fs::path file = WriteFile("units.mil", {
            Mil("", "U1", "IL", "04/02/2026", "0800AM", "0", "30"),
            Mil("", "U2", "IN", "04/02/2026", "0900AM", "0", "20"),
            Mil("", "U1", "OH", "04/03/2026", "0800AM", "0", "40"),
        });
        ScriptedProgress progress;
        DV_ImportMIL importer(progress, file.string(), false, nullptr, format);
        importer.Run();
        gDatabase.CommitWork();
        EXPECT_EQ(DBCountRows("Trips", "UnitID = 'U1' and Number <> 'TAKEN'"), oneTrip ? 1 : 2) << oneTrip;
        EXPECT_EQ(DBCountRows("TripLegs", "Jurisdiction = 'OH' and LegSequence = 2"), oneTrip ? 1 : 0) << oneTrip;
        EXPECT_EQ(importer.BadCount(), 0) << Read(Database().Folder() / "units.log");
    }
}

// With the taxable and loaded fields in the file: the line's letters decide, Massachusetts' toll miles stay in the
// line's one leg, a taxable text that begins with Y or N stores that letter ("Yes" is "Y": stored without a letter,
// its miles would count as not taxable and the trip sheet could not step it back), and only E or e marks a leg
// empty.
TEST_P(CustomMileageTest, TheFilesTaxableAndLoadedLettersDecideEachLeg) {
    ImportFormat format("Default", 3);
    format.Fields[milfield::kTaxable].StartColumn = 57;
    format.Fields[milfield::kTaxable].FieldLength = 3;
    format.Fields[milfield::kLoaded].StartColumn = 60;
    format.Fields[milfield::kLoaded].FieldLength = 1;
    const auto line = [](const char* code, const char* toll, const char* nonToll, const char* taxable,
                         const char* loaded) {
        return Mil("20", "U1", code, "05/04/2026", "0800AM", toll, nonToll) + FormatText("%-3s%-1s", taxable, loaded);
    };
    const fs::path file = WriteFile("letters.mil", {
        line("MA", "12", "30", "Y", "L"),
        line("OH", "0", "10", "Yes", "E"),
        line("OH", "0", "10", "y", "e"),
        line("OH", "0", "10", "n", "Y"),
        line("IN", "0", "10", "N", "N"),
        line("IN", "0", "10", "No", "L"),
        line("IN", "0", "0", "Y", "L"),
    });
    ScriptedProgress progress;
    DV_ImportMIL importer(progress, file.string(), false, nullptr, format);
    EXPECT_EQ(importer.Run(), 1);
    gDatabase.CommitWork();
    EXPECT_EQ(Legs("20"), (std::vector<std::string>{"1 MA 30/12 Y 42", "2 OH 10/0 Y 52", "3 OH 10/0 Y 62",
                                                     "4 OH 10/0 N 72", "5 IN 10/0 N 82", "6 IN 10/0 N 92"}));
    DB_Query loaded("TripLegs", "Loaded", "TripNumber = '20'", nullptr, nullptr, "LegSequence");
    ASSERT_TRUE(loaded.RunSelect());
    std::string letters;
    while (loaded.FetchNext()) {
        std::string letter;
        loaded.GetString(0, letter);
        letters += letter;
    }
    EXPECT_EQ(letters, "YNNYYY");
    EXPECT_EQ(importer.BadCount(), 0) << Read(Database().Folder() / "letters.log");
}

// A trip-number field in the format but empty on the first line: the line is reported twice as without a trip
// (no number, and no trip to join), and stored under a number of its own.
TEST_P(CustomMileageTest, AnEmptyTripNumberOnTheFirstLineIsReportedAndStoredUnderANewNumber) {
    const fs::path file = WriteFile("empty.mil", {
        Mil("", "U1", "IL", "06/01/2026", "0800AM", "0", "25"),
    });
    const ImportFormat format("Default", 3);
    ScriptedProgress progress;
    DV_ImportMIL importer(progress, file.string(), false, nullptr, format);
    EXPECT_EQ(importer.Run(), 1);
    gDatabase.CommitWork();
    const std::string report = Read(Database().Folder() / "empty.log");
    const std::string message = FormatText("Line %d\t : ", 1) + FormatText("%40s", "Trip not specified");
    const size_t first = report.find(message);
    ASSERT_NE(first, std::string::npos) << report;
    EXPECT_NE(report.find(message, first + 1), std::string::npos) << report;
    EXPECT_EQ(DBCountRows("Trips", "UnitID = 'U1' and Number <> 'TAKEN'"), 1);
    EXPECT_EQ(DBCountRows("TripLegs", "Jurisdiction = 'IL' and NonTollMiles = 25"), 1);
}

// A retired unit's record is reported as deleted and writes no trip; the later records of its trip are refused as of
// no unit. A record of another unit in a numbered trip is stored in it and reported.
TEST_P(CustomMileageTest, RetiredUnitsAndAnotherUnitInATrip) {
    Exec("insert into Units (ID, ActiveUnit) values ('OLD', 'N')");
    gDatabase.CommitWork();
    const fs::path file = WriteFile("units.mil", {
        Mil("30", "OLD", "IL", "07/01/2026", "0800AM", "0", "10"),
        Mil("30", "OLD", "IN", "07/01/2026", "0900AM", "0", "10"),
        Mil("40", "U1", "IL", "07/02/2026", "0800AM", "0", "10"),
        Mil("40", "U2", "OH", "07/02/2026", "0900AM", "0", "20"),
    });
    const ImportFormat format("Default", 3);
    ScriptedProgress progress;
    DV_ImportMIL importer(progress, file.string(), false, nullptr, format);
    EXPECT_EQ(importer.Run(), 1);
    gDatabase.CommitWork();
    const std::string report = Read(Database().Folder() / "units.log");
    const auto says = [&](int line, const std::string& message) {
        return report.find(FormatText("Line %d\t : ", line) + FormatText("%40s", message)) != std::string::npos;
    };
    EXPECT_NE(report.find("Line 1\t : Unit has been deleted."), std::string::npos) << report;
    EXPECT_TRUE(says(2, "Unit does not exist")) << report;
    EXPECT_EQ(Text("Number", "30"), "none");
    EXPECT_EQ(Legs("40"), (std::vector<std::string>{"1 IL 10/0 Y 10", "2 OH 20/0 Y 30"}));
    EXPECT_TRUE(says(4, "Another unit in trip")) << report;
    EXPECT_FALSE(says(3, "Another unit in trip")) << report;
    EXPECT_EQ(importer.GoodCount(), 1);
    EXPECT_EQ(importer.BadCount(), 3);
}

// Permit number, permit cost and major highways go to every leg; each missing or unreadable one is reported and the
// leg is stored all the same.
TEST_P(CustomMileageTest, PermitsAndHighwaysGoToTheLegsAndTheirFlawsAreReported) {
    ImportFormat format("Default", 3);
    const std::pair<int, std::pair<short, short>> placed[] = {
        {milfield::kPermit, {57, 6}}, {milfield::kPermitCost, {63, 6}}, {milfield::kHighways, {69, 10}}};
    for (const auto& [field, at] : placed) {
        format.Fields[static_cast<size_t>(field)].StartColumn = at.first;
        format.Fields[static_cast<size_t>(field)].FieldLength = at.second;
    }
    const auto line = [](const char* permit, const char* cost, const char* highways) {
        return Mil("50", "U1", "IL", "08/01/2026", "0800AM", "0", "10") + FormatText("%-6s%6s%-10s", permit, cost, highways);
    };
    const struct {
        const char* permit;
        const char* cost;
        const char* highways;
        const char* stored;   // permit, cost, highways of the leg
        const char* message;  // reported, or null
    } cases[] = {
        {"P-1", "12.50", "I-80", "P-1 12.50 I-80", nullptr},
        {"", "3", "I-90", " 3.00 I-90", "Permit number not specified"},
        {"P-3", "", "I-94", "P-3 0.00 I-94", "Cost is not specified"},
        {"P-4", "x", "I-55", "P-4 0.00 I-55", "Cost could not be processed"},
        {"P-5", "4", "", "P-5 4.00 ", "Major highways not specified"},
    };
    std::vector<std::string> lines;
    for (const auto& c : cases) lines.push_back(line(c.permit, c.cost, c.highways));
    const fs::path file = WriteFile("permits.mil", lines);
    ScriptedProgress progress;
    DV_ImportMIL importer(progress, file.string(), false, nullptr, format);
    EXPECT_EQ(importer.Run(), 1);
    gDatabase.CommitWork();
    const std::string report = Read(Database().Folder() / "permits.log");
    DB_Query legs("TripLegs", "PermitNumber, PermitCost, MajorHighways", "TripNumber = '50'", nullptr, nullptr,
                  "LegSequence");
    ASSERT_TRUE(legs.RunSelect());
    int n = 0;
    for (const auto& c : cases) {
        ++n;
        ASSERT_TRUE(legs.FetchNext()) << c.stored;
        std::string permit, highways;
        double cost = -1;
        legs.GetString(0, permit);
        legs.GetDouble(1, cost);
        legs.GetString(2, highways);
        EXPECT_EQ(FormatText("%s %.2f %s", permit, cost, highways), c.stored);
        const std::string prefix = FormatText("Line %d\t : ", n);
        if (c.message) {
            EXPECT_NE(report.find(prefix + FormatText("%40s", c.message)), std::string::npos) << report;
        } else {
            EXPECT_EQ(report.find(prefix), std::string::npos) << report;
        }
    }
    EXPECT_EQ(importer.BadCount(), 4);
}

// Without the taxable field the format's default decides: Massachusetts' toll miles go apart only when it is Y.
TEST_P(CustomMileageTest, TheDefaultTaxableLetterDecidesTheMassachusettsSplit) {
    for (const char* taxable : {"Y", "N"}) {
        Exec("delete from TripLegs");
        Exec("delete from Trips where Number <> 'TAKEN'");
        gDatabase.CommitWork();
        ImportFormat format("Default", 3);
        ASSERT_FALSE(format.IsMapped(milfield::kTaxable));
        format.Fields[milfield::kTaxable].DefaultValue = taxable;
        const fs::path file = WriteFile("ma.mil", {Mil("60", "U1", "MA", "09/01/2026", "0800AM", "12", "30")});
        ScriptedProgress progress;
        DV_ImportMIL importer(progress, file.string(), false, nullptr, format);
        EXPECT_EQ(importer.Run(), 1);
        gDatabase.CommitWork();
        EXPECT_EQ(Legs("60"), std::string(taxable) == "Y"
                                  ? (std::vector<std::string>{"1 MA 30/0 Y 30", "2 MA 0/12 N 42"})
                                  : (std::vector<std::string>{"1 MA 30/12 N 42"}))
            << taxable;
    }
}

// A numbered trip taken up again after another trip's records goes on with its leg sequence, and after saving it
// ends at its own last record (which goes, having no miles); the trip between keeps its legs and its end.
TEST_P(CustomMileageTest, ATripTakenUpAgainByItsNumberGoesOnWithItsLegsAndEndsAtItsLastRecord) {
    const fs::path file = WriteFile("again.mil", {
        Mil("71", "U1", "IL", "03/02/2026", "0800AM", "0", "30"),
        Mil("72", "U2", "OH", "03/02/2026", "0900AM", "0", "20"),
        Mil("71", "U1", "IN", "03/03/2026", "1000AM", "5", "40"),
        Mil("71", "U1", "KY", "03/04/2026", "0100PM", "0", "0"),
    });
    const ImportFormat format("Default", 3);
    ScriptedProgress progress;
    DV_ImportMIL importer(progress, file.string(), false, nullptr, format);
    EXPECT_EQ(importer.Run(), 1);
    gDatabase.CommitWork();
    std::vector<std::string> legs;
    for (const std::string& leg : Legs("71")) legs.push_back(leg.substr(0, leg.rfind(' '))); // odometers aside
    EXPECT_EQ(legs, (std::vector<std::string>{"1 IL 30/0 Y", "2 IN 40/5 Y"}));
    EXPECT_EQ(Text("EndDate", "71"), "2026-03-04 01:00:00 pm");
    EXPECT_EQ(Legs("72"), (std::vector<std::string>{"1 OH 20/0 Y 20"}));
    EXPECT_EQ(Text("EndDate", "72"), "2026-03-02 09:00:00 am");
    EXPECT_EQ(importer.BadCount(), 0) << Read(Database().Folder() / "again.log");
}

// A trip taken up again after another unit's records runs on from its own last reading, not from the other unit's:
// by its number, and (without numbers, one trip a unit) by its unit; its legs' miles and its odometers agree.
TEST_P(CustomMileageTest, ATripTakenUpAgainRunsOnFromItsOwnOdometer) {
    Exec("insert into Trips (Number, UnitID, StartDate, EndDate, StartOdometer) values "
         "('PRIOR', 'U2', '2026-02-01 08:00:00', '2026-02-02 08:00:00', 900)");
    Exec("insert into TripLegs (TripNumber, LegSequence, Jurisdiction, NonTollMiles, ExitOdometer) values "
         "('PRIOR', 1, 'OH', 100, 1000)");
    gDatabase.CommitWork();
    const fs::path file = WriteFile("resume.mil", {
        Mil("71", "U1", "IL", "03/02/2026", "0800AM", "0", "30"),
        Mil("72", "U2", "OH", "03/02/2026", "0900AM", "0", "20"),
        Mil("71", "U1", "IN", "03/03/2026", "1000AM", "5", "40"),
        Mil("72", "U2", "PA", "03/03/2026", "1100AM", "0", "15"),
    });
    const ImportFormat format("Default", 3);
    ScriptedProgress progress;
    DV_ImportMIL importer(progress, file.string(), false, nullptr, format);
    EXPECT_EQ(importer.Run(), 1);
    gDatabase.CommitWork();
    EXPECT_EQ(Legs("71"), (std::vector<std::string>{"1 IL 30/0 Y 30", "2 IN 40/5 Y 75"}));
    EXPECT_EQ(Legs("72"), (std::vector<std::string>{"1 OH 20/0 Y 1020", "2 PA 15/0 Y 1035"}));

    // Without trip numbers, each unit's one trip.
    Exec("delete from TripLegs where TripNumber in ('71', '72')");
    Exec("delete from Trips where Number in ('71', '72')");
    gDatabase.CommitWork();
    ImportFormat byUnit("Default", 3);
    byUnit.Fields[milfield::kTrip].StartColumn = 0;
    byUnit.Fields[milfield::kTrip].FieldLength = 0;
    byUnit.SameUnitOneTrip = true;
    const fs::path units = WriteFile("resume-units.mil", {
        Mil("", "U2", "OH", "04/02/2026", "0800AM", "0", "20"),
        Mil("", "U1", "IL", "04/02/2026", "0900AM", "0", "30"),
        Mil("", "U2", "PA", "04/03/2026", "1000AM", "0", "15"),
    });
    DV_ImportMIL second(progress, units.string(), false, nullptr, byUnit);
    EXPECT_EQ(second.Run(), 1);
    gDatabase.CommitWork();
    DB_Query trip("Trips", "Number", "UnitID = 'U2' and Number <> 'PRIOR'");
    std::string number;
    ASSERT_TRUE(trip.RunSelect());
    ASSERT_TRUE(trip.FetchNext());
    trip.GetString("Number", number);
    trip.CloseTable();
    EXPECT_EQ(Legs(number), (std::vector<std::string>{"1 OH 20/0 Y 1020", "2 PA 15/0 Y 1035"}));
}

// The trip row: the unit's driver and its fleet on the trip's first day, the odometer the unit's last earlier trip
// ended at (from which the legs run on), and the format's borders and route type.
TEST_P(CustomMileageTest, TheTripRowTakesTheUnitsDriverFleetAndOdometerAndTheFormatsOptions) {
    Exec("insert into Fleets (FleetName) values ('EAST')");
    Exec("insert into Trips (Number, UnitID, StartDate, EndDate, StartOdometer) values "
         "('PRIOR', 'U2', '2026-02-01 08:00:00', '2026-02-02 08:00:00', 900)");
    Exec("insert into TripLegs (TripNumber, LegSequence, Jurisdiction, NonTollMiles, ExitOdometer) values "
         "('PRIOR', 1, 'OH', 100, 1000)");
    gDatabase.CommitWork();
    ASSERT_TRUE(AssignUnitToFleet("U2", "1/15/2026", "EAST"));
    gDatabase.CommitWork();
    const fs::path file = WriteFile("row.mil", {
        Mil("80", "U1", "IL", "03/02/2026", "0800AM", "0", "30"),
        Mil("81", "U2", "OH", "03/05/2026", "0900AM", "2", "20"),
        Mil("81", "U2", "IN", "03/05/2026", "1100AM", "0", "10"),
    });
    ImportFormat format("Default", 3);
    format.BordersOpen = false;
    format.RouteType = 'S';
    ScriptedProgress progress;
    DV_ImportMIL importer(progress, file.string(), false, nullptr, format);
    EXPECT_EQ(importer.Run(), 1);
    gDatabase.CommitWork();
    const auto row = [](const std::string& trip) {
        std::string out;
        for (const char* column : {"Driver", "FleetID", "StartDate", "TripSource", "UseTrakvel", "BordersOpen",
                                   "CostFormula", "Origin"}) {
            out += Text(column, trip) + "|";
        }
        DB_Record row("Trips", "StartOdometer", ("Number = '" + trip + "'").c_str());
        double start = -1;
        if (row.Read()) row.GetDouble("StartOdometer", start);
        return out + FormatText("%.0f", start);
    };
    EXPECT_EQ(row("80"), "Sam||2026-03-02 08:00:00 am|B|N|N|S||0");
    EXPECT_EQ(row("81"), "|EAST|2026-03-05 09:00:00 am|B|N|N|S||1000");
    EXPECT_EQ(Legs("81"), (std::vector<std::string>{"1 OH 20/2 Y 1022", "2 IN 10/0 Y 1032"}));
}

// What each flaw of a line does: the unit, the jurisdiction and unreadable miles keep the line out (its trip is not
// written); a missing or unreadable date or time, and missing miles, are reported and the line is stored with the
// format's default in their place.
TEST_P(CustomMileageTest, EachFlawOfALineIsReportedAndOnlyTheFatalOnesKeepItOut) {
    const struct {
        const char* unit;
        const char* code;
        const char* date;
        const char* time;
        const char* toll;
        const char* nonToll;
        const char* message; // null: a good line
        const char* leg;     // the trip's leg, "" none, null: no trip
    } cases[] = {
        {"U1", "il", "03/02/2026", "0800AM", "0", "30", nullptr, "1 IL 30/0 Y 30"},
        // Outside the fuel-tax agreement: Yukon, and Veracruz by the code mileage files carry for it.
        {"U1", "YT", "03/02/2026", "0800AM", "0", "30", nullptr, "1 YT 30/0 Y 30"},
        {"U1", "vz", "03/02/2026", "0800AM", "0", "30", nullptr, "1 VZ 30/0 Y 30"},
        {"U1", "ZZ", "03/02/2026", "0800AM", "0", "30", "Invalid jurisdiction", nullptr},
        {"U1", "I", "03/02/2026", "0800AM", "0", "30", "Invalid jurisdiction", nullptr},
        {"U1", "", "03/02/2026", "0800AM", "0", "30", "Jurisdiction is not specified", nullptr},
        {"", "IL", "03/02/2026", "0800AM", "0", "30", "Unit is not specified", nullptr},
        {"U1", "IL", "03/02/2026", "0800AM", "1x", "30", "Invalid toll miles", nullptr},
        {"U1", "IL", "03/02/2026", "0800AM", "0", "-3", "Invalid non-toll miles", nullptr},
        {"U1", "IL", "03/02/2026", "0800AM", "", "30", "Toll miles not specified", "1 IL 30/0 Y 30"},
        {"U1", "IL", "03/02/2026", "0800AM", "4", "", "Non-toll miles not specified", "1 IL 0/4 Y 4"},
        {"U1", "IL", "03/02/2026", "", "0", "30", "Time is not specified", "1 IL 30/0 Y 30"},
        {"U1", "IL", "03/02/2026", "2575", "0", "30", "Invalid time", "1 IL 30/0 Y 30"},
        {"U1", "IL", "", "0800AM", "0", "30", "Date is not specified", "1 IL 30/0 Y 30"},
        {"U1", "IL", "13/45/2026", "0800AM", "0", "30", "Invalid date", "1 IL 30/0 Y 30"},
    };
    for (const auto& c : cases) {
        Exec("delete from TripLegs");
        Exec("delete from Trips where Number <> 'TAKEN'");
        gDatabase.CommitWork();
        const fs::path file = WriteFile("flaw.mil", {Mil("90", c.unit, c.code, c.date, c.time, c.toll, c.nonToll)});
        const ImportFormat format("Default", 3);
        ScriptedProgress progress;
        DV_ImportMIL importer(progress, file.string(), false, nullptr, format);
        EXPECT_EQ(importer.Run(), 1) << c.code;
        gDatabase.CommitWork();
        const std::string report = Read(Database().Folder() / "flaw.log");
        const std::string context = std::string(c.unit) + "|" + c.code + "|" + c.date + "|" + c.time + "|" + c.toll +
                                    "|" + c.nonToll + "\n" + report;
        if (c.message) {
            EXPECT_NE(report.find("Line 1\t : " + FormatText("%40s", c.message)), std::string::npos) << context;
            EXPECT_EQ(importer.BadCount(), 1) << context;
        } else {
            EXPECT_EQ(report.find("Line 1"), std::string::npos) << context;
            EXPECT_EQ(importer.GoodCount(), 1) << context;
        }
        if (!c.leg) {
            EXPECT_EQ(Text("Number", "90"), "none") << context;
            continue;
        }
        EXPECT_EQ(Legs("90"), std::vector<std::string>{c.leg}) << context;
        if (std::string(c.date) == "03/02/2026" && std::string(c.time) == "0800AM") {
            EXPECT_EQ(Text("StartDate", "90"), "2026-03-02 08:00:00 am") << context;
        } else {
            EXPECT_NE(Text("StartDate", "90"), "none") << context;
        }
    }
}

// A date that does not read, or none, takes the format's default date; when that default is no date either, the line
// is refused as of an invalid date instead of writing a trip or leg whose date is no date.
TEST_P(CustomMileageTest, ALineLeftWithoutADateIsRefusedNotStored) {
    for (const char* fallback : {"", "someday"}) {
        Exec("delete from TripLegs");
        Exec("delete from Trips where Number <> 'TAKEN'");
        gDatabase.CommitWork();
        ImportFormat format("Default", 3);
        format.Fields[milfield::kDate].DefaultValue = fallback;
        const fs::path file = WriteFile("nodate.mil", {
            Mil("95", "U1", "IL", "13/45/2026", "0800AM", "0", "30"),
            Mil("95", "U1", "IN", "03/02/2026", "0900AM", "0", "20"),
            Mil("95", "U1", "OH", "", "1000AM", "0", "10"),
            Mil("95", "U1", "KY", "03/02/2026", "1100AM", "0", "5"),
        });
        ScriptedProgress progress;
        DV_ImportMIL importer(progress, file.string(), false, nullptr, format);
        EXPECT_EQ(importer.Run(), 1) << fallback;
        gDatabase.CommitWork();
        const std::string report = Read(Database().Folder() / "nodate.log");
        EXPECT_EQ(Legs("95"), (std::vector<std::string>{"1 IN 20/0 Y 20", "2 KY 5/0 Y 25"})) << fallback << "\n"
                                                                                              << report;
        EXPECT_EQ(Text("StartDate", "95"), "2026-03-02 09:00:00 am") << fallback;
        for (int line : {1, 3}) {
            EXPECT_NE(report.find(FormatText("Line %d\t : ", line) + FormatText("%40s", "Invalid date")),
                      std::string::npos)
                << fallback << "\n" << report;
        }
        EXPECT_NE(report.find("Line 3\t : " + FormatText("%40s", "Date is not specified")), std::string::npos);
        EXPECT_EQ(importer.GoodCount(), 2) << fallback;
        EXPECT_EQ(importer.BadCount(), 2) << fallback;
    }
}

// A leg the database refuses is reported and leaves no mark: the next leg takes its sequence, and the exit odometers
// run on from the last leg written.
TEST_P(CustomMileageTest, ALegTheDatabaseRefusesLeavesTheOdometerAndSequenceAsTheyWere) {
    RefuseWrites("TripLegs", "insert", "NEW.Jurisdiction = 'OH'");
    const fs::path file = WriteFile("refused.mil", {
        Mil("97", "U1", "IL", "03/02/2026", "0800AM", "0", "30"),
        Mil("97", "U1", "OH", "03/02/2026", "0900AM", "0", "10"),
        Mil("97", "U1", "KY", "03/02/2026", "1000AM", "0", "5"),
    });
    const ImportFormat format("Default", 3);
    ScriptedProgress progress;
    DV_ImportMIL importer(progress, file.string(), false, nullptr, format);
    EXPECT_EQ(importer.Run(), 1);
    gDatabase.CommitWork();
    AllowWrites("TripLegs", "insert");
    EXPECT_FALSE(boxes.Shown().empty()) << "the database's refusal is shown";
    boxes.Clear();
    EXPECT_EQ(Legs("97"), (std::vector<std::string>{"1 IL 30/0 Y 30", "2 KY 5/0 Y 35"}));
    const std::string report = Read(Database().Folder() / "refused.log");
    EXPECT_EQ(report, "Unknown error. \n"); // the bare line of a refused write
    EXPECT_EQ(importer.BadCount(), 1);
}

// A Massachusetts record whose toll leg the database refuses keeps not its free miles' leg either: the record counts
// bad and leaves no miles, and the next leg takes the sequence and odometer after the last one written.
TEST_P(CustomMileageTest, ARecordWhoseTollLegIsRefusedLeavesNoLegOfItsOwn) {
    RefuseWrites("TripLegs", "insert", "NEW.Jurisdiction = 'MA' and NEW.TollMiles > 0");
    const fs::path file = WriteFile("refusedma.mil", {
        Mil("96", "U1", "NY", "03/02/2026", "0800AM", "0", "30"),
        Mil("96", "U1", "MA", "03/02/2026", "0900AM", "12", "20"),
        Mil("96", "U1", "NH", "03/02/2026", "1000AM", "0", "5"),
    });
    const ImportFormat format("Default", 3);
    ScriptedProgress progress;
    DV_ImportMIL importer(progress, file.string(), false, nullptr, format);
    EXPECT_EQ(importer.Run(), 1);
    gDatabase.CommitWork();
    AllowWrites("TripLegs", "insert");
    EXPECT_FALSE(boxes.Shown().empty()) << "the database's refusal is shown";
    boxes.Clear();
    EXPECT_EQ(Legs("96"), (std::vector<std::string>{"1 NY 30/0 Y 30", "2 NH 5/0 Y 35"}));
    EXPECT_EQ(importer.GoodCount(), 2);
    EXPECT_EQ(importer.BadCount(), 1);
}

// A line without its time takes the format's default time, read as a line's time is ("7 pm"); a default that is no
// time refuses the line as of an invalid time.
TEST_P(CustomMileageTest, ALineWithoutItsTimeTakesTheDefaultOrIsRefused) {
    const struct {
        const char* fallback;
        const char* start; // the trip's start, or null: no trip
    } cases[] = {{"7 pm", "2026-03-02 07:00:00 pm"}, {"soon", nullptr}};
    for (const auto& c : cases) {
        Exec("delete from Trips where Number <> 'TAKEN'");
        gDatabase.CommitWork();
        ImportFormat format("Default", 3);
        format.Fields[milfield::kTime].DefaultValue = c.fallback;
        const fs::path file = WriteFile("notime.mil", {Mil("98", "U1", "IL", "03/02/2026", "", "0", "30")});
        ScriptedProgress progress;
        DV_ImportMIL importer(progress, file.string(), false, nullptr, format);
        EXPECT_EQ(importer.Run(), 1);
        gDatabase.CommitWork();
        const std::string report = Read(Database().Folder() / "notime.log");
        EXPECT_EQ(Text("StartDate", "98"), c.start ? c.start : "none") << c.fallback << "\n" << report;
        EXPECT_EQ(report.find(FormatText("%40s", "Invalid time")) != std::string::npos, c.start == nullptr)
            << c.fallback << "\n" << report;
        EXPECT_EQ(report.find("Invalid date"), std::string::npos) << report;
    }
}

DERVANE_DB_TEST_SUITE(CustomMileageTest);

} // namespace
