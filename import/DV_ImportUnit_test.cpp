// The unit importer on both engines: new units take the line's values and the columns' defaults; an existing unit
// changes only in the columns the line gives, and a retired one given a fleet is active again; fleets are assigned
// from the assignment date on; a format without the fleet field only adds units; every flaw is reported.
#include <filesystem>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "foundation/db/DB_Record.h"
#include "foundation/util/UnitFleetHistory.h"
#include "import/DV_ImportUnit.h"
#include "import/ImportFormat.h"
#include "import/ImportTestSupport.h"
#include "testsupport/TestDatabase.h"

namespace fs = std::filesystem;
using importtest::ScriptedProgress;

namespace {

class UnitImportTest : public testsupport::DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        if (IsSkipped()) return;
        ImportFormat::ResetSystemDefaults();
        Exec("insert into Fleets (FleetName) values ('EAST')");
        Exec("insert into Units (ID, ActiveUnit, Driver, Comments, CGWeight, GWeight, OdometerRecords, UnitType) "
             "values ('U1', 'Y', 'Sam', 'keep me', 50000, 30000, 'K', 'Tractor')");
        Exec("insert into Units (ID, ActiveUnit, Driver, Comments) values ('OLD', 'N', 'Ann', 'retired 2025')");
        gDatabase.CommitWork();
    }
    static std::string Row(const std::string& id) {
        std::string where;
        DB_Query::MakeCondition(where, "ID", id);
        DB_Record row("Units", "ActiveUnit, Driver, Comments, CGWeight, GWeight, OdometerRecords, FleetID, AxleCount",
                      where.c_str());
        if (!row.Read()) return "none";
        std::string out;
        for (const char* column : {"ActiveUnit", "Driver", "Comments", "CGWeight", "GWeight", "OdometerRecords",
                                   "FleetID", "AxleCount"}) {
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
    // Comma-separated: ID, driver, G weight, odometer records, fleet, fleet date, axle count.
    static ImportFormat WithFleet() {
        ImportFormat format("Default", 5);
        for (ImpField& field : format.Fields) field.ColumnNumber = 0;
        const std::pair<int, short> columns[] = {{unitfield::kID, 1},       {unitfield::kDriver, 2},
                                                 {unitfield::kGWeight, 3},  {unitfield::kOdometer, 4},
                                                 {unitfield::kFleet, 5},    {unitfield::kAssignDate, 6},
                                                 {unitfield::kAxles, 7}};
        for (const auto& [field, column] : columns) format.Fields[static_cast<size_t>(field)].ColumnNumber = column;
        format.Fields[unitfield::kAssignDate].FormatString = "MMDDYYYY";
        format.CommaSeparated = true;
        return format;
    }
};

TEST_P(UnitImportTest, AnIdLongerThanAUnitsIdIsRefusedNotCut) {
    // Two IDs alike in their first 20 characters: cut, they would be one unit (the second a duplicate key).
    const fs::path file = WriteFile("long.unt", {
        "TRUCK-0000000000000001,Joe,33000,M,EAST,03/01/2026,3",
        "TRUCK-0000000000000002,Kim,33000,M,EAST,03/01/2026,3",
        "TRUCK-00000000000003,Ann,33000,M,EAST,03/01/2026,3",
    });
    const ImportFormat format = WithFleet();
    ScriptedProgress progress;
    DV_ImportUnit importer(progress, file.string(), false, nullptr, format);
    EXPECT_EQ(importer.Run(), 1);
    gDatabase.CommitWork();
    EXPECT_EQ(DBCountRows("Units", "ID like 'TRUCK-%'"), 1) << "the ID of 20 characters";
    const std::string report = Read(Database().Folder() / "long.log");
    for (int line : {1, 2}) {
        EXPECT_NE(report.find(FormatText("Line %d\t : ", line) + FormatText("%40s", "Unit ID is longer than 20 characters")),
                  std::string::npos) << report;
    }
    EXPECT_TRUE(boxes.Shown().empty()) << boxes.Shown().front().text;
}

// A line whose fleet history the database refuses is not counted as stored: the unit is not all the line asked.
TEST_P(UnitImportTest, ALineWhoseFleetHistoryIsRefusedIsReportedNotStored) {
    const fs::path file = WriteFile("refused.unt", {
        "N1,Joe,33000,M,EAST,03/01/2026,3",
        "N2,Kim,33000,M,EAST,03/01/2026,3",
    });
    RefuseWrites("UnitHistory", "insert", "NEW.UnitID = 'N2'");
    const ImportFormat format = WithFleet();
    ScriptedProgress progress;
    DV_ImportUnit importer(progress, file.string(), false, nullptr, format);
    EXPECT_EQ(importer.Run(), 1);
    gDatabase.CommitWork();
    EXPECT_EQ(importer.GoodCount(), 1);
    EXPECT_EQ(importer.BadCount(), 1);
    EXPECT_EQ(DBCountRows("UnitHistory", "UnitID = 'N1' and FleetName = 'EAST'"), 1);
    EXPECT_EQ(DBCountRows("UnitHistory", "UnitID = 'N2'"), 0);
    const std::string report = Read(Database().Folder() / "refused.log");
    // The refused write has no message of its own: the bare line, the database's box says why.
    EXPECT_EQ(report, "Unknown error. \n");
    ASSERT_FALSE(boxes.Shown().empty());
    EXPECT_NE(boxes.Shown().front().text.find("refused by the test"), std::string::npos);
    boxes.Clear();
}

TEST_P(UnitImportTest, NewExistingAndRetiredUnitsWithTheirFleets) {
    const fs::path file = WriteFile("units.unt", {
        "N1,Joe,33000,Miles,EAST,03/01/2026,3",
        "U1,Max,31000,,EAST,03/01/2026,",
        "OLD,Eve,29000,km,EAST,03/01/2026,2",
        "N2,Kim,28000,Q,NOWHERE,03/01/2026,3x",
        "U1,Zed,1,M,NOWHERE,03/01/2026,3",
        ",Nobody,1,M,EAST,03/01/2026,3",
    });
    const ImportFormat format = WithFleet();
    ScriptedProgress progress;
    DV_ImportUnit importer(progress, file.string(), false, nullptr, format);
    EXPECT_EQ(importer.Run(), 1);
    gDatabase.CommitWork();
    // New: the line's values, "Miles" stored empty (read as miles), the other columns their defaults.
    EXPECT_EQ(Row("N1"), "Y|Joe||80000|33000||EAST|3|");
    // Existing: only the columns the line gives; comments, CG weight, odometer unit and axles kept.
    EXPECT_EQ(Row("U1"), "Y|Max|keep me|50000|31000|K|EAST|3|");
    // Retired: updated and active again, its comments kept, assigned to its fleet.
    EXPECT_EQ(Row("OLD"), "Y|Eve|retired 2025|0|29000|K|EAST|2|");
    EXPECT_EQ(DBCountRows("UnitHistory", "UnitID = 'OLD' and FleetName = 'EAST'"), 1);
    // A new unit whose fleet is unknown is made without one; an axle count that does not read is 0.
    EXPECT_EQ(Row("N2"), "Y|Kim||80000|28000|M||0|");
    EXPECT_EQ(DBCountRows("UnitHistory", "UnitID = 'N2'"), 0);
    EXPECT_EQ(DBCountRows("UnitHistory", "UnitID = 'N1' and FleetName = 'EAST'"), 1);
    EXPECT_EQ(DBCountRows("UnitHistory", "UnitID = 'U1' and FleetName = 'EAST'"), 1);
    EXPECT_EQ(DBCountRows("Units"), 4);

    const std::string report = Read(Database().Folder() / "units.log");
    const auto says = [&](int line, const std::string& message) {
        return report.find(FormatText("Line %d\t : ", line) + FormatText("%40s", message)) != std::string::npos;
    };
    EXPECT_FALSE(says(1, "")) << report;
    EXPECT_TRUE(says(2, "Odometer records not specified")) << report;
    EXPECT_TRUE(says(2, "Axle count not specifed")) << report;
    EXPECT_EQ(report.find("historic records"), std::string::npos) << report;
    EXPECT_TRUE(says(4, "Unknown odometer records"));
    EXPECT_TRUE(says(4, "Invalid axle count"));
    EXPECT_TRUE(says(4, "Invalid fleet id"));
    EXPECT_TRUE(says(5, "Invalid fleet id")) << "an existing unit with an unknown fleet: nothing written";
    EXPECT_TRUE(says(6, "Unit is not specified"));
    EXPECT_EQ(importer.GoodCount(), 2);
    EXPECT_EQ(importer.BadCount(), 4);
}

TEST_P(UnitImportTest, WithoutTheFleetFieldOnlyNewUnitsAreAdded) {
    // The shipped format: ID 1-10, driver 11-30, license 31-44, vehicle 45-62, model year 63-66, axles 67-68,
    // G weight 69-74.
    const auto line = [](const char* id, const char* driver) {
        return FormatText("%-10s%-20s%-14s%-18s%-4s%-2s%-6s", id, driver, "LIC-1", "VIN-1", "2020", "3", "80000");
    };
    const fs::path file = WriteFile("plain.unt", {line("N1", "Joe"), line("U1", "Max"), line("OLD", "Eve")});
    const std::string before = Row("U1") + Row("OLD");
    const ImportFormat format("Default", 5);
    ScriptedProgress progress;
    DV_ImportUnit importer(progress, file.string(), false, nullptr, format);
    importer.Run();
    gDatabase.CommitWork();
    EXPECT_EQ(Row("U1") + Row("OLD"), before);
    EXPECT_EQ(Row("N1"), "Y|Joe||80000|80000|M||3|") << Read(Database().Folder() / "plain.log");
    const std::string report = Read(Database().Folder() / "plain.log");
    EXPECT_NE(report.find("Line 2\t : " + FormatText("%40s", "Unit already exists")), std::string::npos) << report;
    EXPECT_NE(report.find("Line 3\t : Unit already exists in historic records."), std::string::npos) << report;
    EXPECT_EQ(DBCountRows("UnitHistory"), 0);
}

TEST_P(UnitImportTest, UnitsAndFleetsAreFoundWhateverTheirNamesAndFlags) {
    // A quote in an ID or a fleet's name, and an active flag left empty (an active unit): each line finds its row.
    Exec("insert into Units (ID, ActiveUnit, Driver) values ('O''NEIL', 'Y', 'Pat')");
    Exec("insert into Units (ID, ActiveUnit, Driver) values ('BLANK', '', 'Lee')");
    Exec("insert into Fleets (FleetName) values ('O''HARE')");
    gDatabase.CommitWork();
    const auto line = [](const char* id, const char* driver) {
        return FormatText("%-10s%-20s%-14s%-18s%-4s%-2s%-6s", id, driver, "LIC-1", "VIN-1", "2020", "3", "80000");
    };
    const fs::path plain = WriteFile("found.unt", {line("O'NEIL", "Joe"), line("BLANK", "Max"), line("NEW'ONE", "Eve")});
    const std::string before = Row("O'NEIL") + Row("BLANK");
    ScriptedProgress progress;
    const ImportFormat shipped("Default", 5);
    DV_ImportUnit adding(progress, plain.string(), false, nullptr, shipped);
    adding.Run();
    gDatabase.CommitWork();
    std::string report = Read(Database().Folder() / "found.log");
    for (int n : {1, 2}) {
        EXPECT_NE(report.find(FormatText("Line %d\t : ", n) + FormatText("%40s", "Unit already exists")),
                  std::string::npos) << report;
    }
    EXPECT_EQ(Row("O'NEIL") + Row("BLANK"), before);
    EXPECT_EQ(Row("NEW'ONE"), "Y|Eve||80000|80000|M||3|");

    const fs::path fleets =
        WriteFile("fleets.unt", {"N3,Joe,33000,M,O'HARE,03/01/2026,3", "BLANK,Max,31000,M,O'HARE,03/01/2026,2"});
    const ImportFormat withFleet = WithFleet();
    DV_ImportUnit assigning(progress, fleets.string(), false, nullptr, withFleet);
    EXPECT_EQ(assigning.Run(), 1);
    gDatabase.CommitWork();
    EXPECT_EQ(Row("N3"), "Y|Joe||80000|33000|M|O'HARE|3|");
    EXPECT_EQ(Row("BLANK"), "|Max||0|31000|M|O'HARE|2|") << "updated, not made again";
    EXPECT_EQ(assigning.GoodCount(), 2) << Read(Database().Folder() / "fleets.log");
    EXPECT_TRUE(boxes.Shown().empty()) << boxes.Shown().front().text;
}

// A comma-separated format that places the given fields, in this order, and no other.
ImportFormat PlacedFormat(std::initializer_list<int> fields) {
    ImportFormat format("Default", 5);
    for (ImpField& field : format.Fields) {
        field.ColumnNumber = 0;
        field.StartColumn = 0;
        field.FieldLength = 0;
    }
    short column = 0;
    for (const int field : fields) format.Fields[static_cast<size_t>(field)].ColumnNumber = ++column;
    format.CommaSeparated = true;
    return format;
}

// A new unit whose line gives no odometer unit takes the format's default one: the letter alone, any text of
// kilometres as "K" (stored empty it would read as miles), any other text empty (which reads as miles).
TEST_P(UnitImportTest, ANewUnitWithoutItsOdometerUnitTakesTheFormatsDefault) {
    const struct {
        const char* fallback;
        const char* stored;
    } cases[] = {{"K", "K"}, {"k", "K"}, {"Kilometers", "K"}, {"M", "M"}, {"m", "M"}, {"Miles", ""}, {"", ""}};
    int n = 0;
    for (const auto& c : cases) {
        ++n;
        ImportFormat format = PlacedFormat({unitfield::kID, unitfield::kDriver});
        format.Fields[unitfield::kOdometer].DefaultValue = c.fallback;
        const std::string id = FormatText("D%d", n);
        const fs::path file = WriteFile("odometer.unt", {id + ",Joe"});
        ScriptedProgress progress;
        DV_ImportUnit importer(progress, file.string(), false, nullptr, format);
        importer.Run();
        gDatabase.CommitWork();
        EXPECT_EQ(Row(id), FormatText("Y|Joe||80000|27000|%s||3|", c.stored)) << "default " << c.fallback;
    }
}

// Unit types, makes and fuel types are checked as parts of their lists' texts, in any case, and stored as the entry
// they name ("ford" as "Ford", the abbreviation "NG" as "Natural Gas"; "ruck", part of two types, as written); a
// line with several flaws gets one report line a flaw, in a fixed order, and its unit is stored with defaults.
TEST_P(UnitImportTest, ListsAcceptPartsOfTheirTextsAndEachFlawIsReportedInOrder) {
    const ImportFormat format =
        PlacedFormat({unitfield::kID, unitfield::kDriver, unitfield::kType, unitfield::kMake, unitfield::kModelYear,
                      unitfield::kFuel, unitfield::kAge, unitfield::kEffective});
    const fs::path file = WriteFile("lists.unt", {
        "Z1,,Nope,Nope,19x,Nope,X,",
        "Z2,Joe,ruck,ford,2020,NG,u,03/01/2026",
        "Z3,Ann,Tractor,Mack,2021,Natural Gas,N,13/45/2026",
    });
    ScriptedProgress progress;
    DV_ImportUnit importer(progress, file.string(), false, nullptr, format);
    EXPECT_EQ(importer.Run(), 1);
    gDatabase.CommitWork();
    const std::string report = Read(Database().Folder() / "lists.log");
    size_t at = 0;
    for (const char* message : {"Date is not specified", "Invalid unit type", "Invalid unit make",
                                "Driver not specified", "Invalid model year", "Invalid fuel type",
                                "An invalid value for a field"}) {
        const size_t found = report.find("Line 1\t : " + FormatText("%40s", message), at);
        ASSERT_NE(found, std::string::npos) << message << " after " << at << "\n" << report;
        at = found + 1;
    }
    EXPECT_EQ(report.find("Line 2\t : "), std::string::npos) << report;
    EXPECT_NE(report.find("Line 3\t : " + FormatText("%40s", "Invalid date")), std::string::npos) << report;
    DB_Query units("Units", "ID, Driver, UnitType, UnitMake, ModelYear, FuelType, Age, EffectiveDate", "ID like 'Z%'",
                   nullptr, nullptr, "ID");
    ASSERT_TRUE(units.RunSelect());
    std::vector<std::string> rows;
    while (units.FetchNext()) {
        std::string row;
        for (int i = 0; i < 8; ++i) {
            std::string value;
            units.GetString(i, value);
            row += (i == 7 ? value.substr(0, 10) : value) + "|";
        }
        rows.push_back(row);
    }
    // Z1: the format's default type, make and fuel, model year 0, age N, no effective date.
    EXPECT_EQ(rows, (std::vector<std::string>{"Z1||Truck|Other|0|Diesel|N||", "Z2|Joe|ruck|Ford|2020|Natural Gas|U|2026-03-01|",
                                              "Z3|Ann|Tractor|Mack|2021|Natural Gas|N||"}));
    EXPECT_EQ(importer.GoodCount(), 1);
    EXPECT_EQ(importer.BadCount(), 2);
}

// The model year, axle count, year acquired and wheels are small-integer columns: a number beyond 16 bits is invalid
// and stored as 0 (a new unit) or leaves the column as it was (an existing one), never wrapped into another number.
TEST_P(UnitImportTest, ANumberItsSmallIntegerColumnCannotHoldIsInvalid) {
    Exec("update Units set ModelYear = 2019, AxleCount = 5 where ID = 'U1'");
    gDatabase.CommitWork();
    const ImportFormat format =
        PlacedFormat({unitfield::kID, unitfield::kDriver, unitfield::kModelYear, unitfield::kAxles,
                      unitfield::kYearAcquired, unitfield::kWheel1, unitfield::kWheel2, unitfield::kFleet});
    const fs::path file = WriteFile("wide.unt", {
        "W1,Joe,70000,65539,32768,32767,65536,EAST",
        "U1,Max,70000,65539,2020,1,2,EAST",
    });
    ScriptedProgress progress;
    DV_ImportUnit importer(progress, file.string(), false, nullptr, format);
    EXPECT_EQ(importer.Run(), 1);
    gDatabase.CommitWork();
    const auto numbers = [](const char* id) {
        DB_Record row("Units", "ModelYear, AxleCount, YearAcquired, Wheel1, Wheel2",
                      FormatText("ID = '%s'", id).c_str());
        if (!row.Read()) return std::string("none");
        std::string out;
        for (const char* column : {"ModelYear", "AxleCount", "YearAcquired", "Wheel1", "Wheel2"}) {
            short value = -1;
            row.GetShort(column, value);
            out += std::to_string(value) + "|";
        }
        return out;
    };
    EXPECT_EQ(numbers("W1"), "0|0|0|32767|0|");
    EXPECT_EQ(numbers("U1"), "2019|5|2020|1|2|");
    const std::string report = Read(Database().Folder() / "wide.log");
    for (int line : {1, 2}) {
        for (const char* message : {"Invalid model year", "Invalid axle count"}) {
            EXPECT_NE(report.find(FormatText("Line %d\t : ", line) + FormatText("%40s", message)), std::string::npos)
                << line << " " << message << "\n" << report;
        }
    }
    EXPECT_NE(report.find("Line 1\t : " + FormatText("%40s", "An invalid value for a field")), std::string::npos)
        << report;
    EXPECT_EQ(report.find("Line 2\t : " + FormatText("%40s", "An invalid value for a field")), std::string::npos)
        << report;
    EXPECT_TRUE(boxes.Shown().empty()) << boxes.Shown().front().text;
}

// A fleet field left empty is reported, yet the unit is written and belongs to no fleet from the assignment date on:
// its trips from that date leave their fleet.
TEST_P(UnitImportTest, AnEmptyFleetIsReportedAndTakesTheUnitOutOfItsFleet) {
    Exec("insert into UnitHistory (RecordNumber, UnitID, AssignmentDate, FleetName) values (1, 'U1', '2026-01-01', 'EAST')");
    Exec("update Units set FleetID = 'EAST' where ID = 'U1'");
    Exec("insert into Trips (Number, UnitID, StartDate, EndDate, FleetID) values "
         "('T1', 'U1', '2026-02-10 08:00:00', '2026-02-10 18:00:00', 'EAST')");
    Exec("insert into Trips (Number, UnitID, StartDate, EndDate, FleetID) values "
         "('T2', 'U1', '2026-03-05 08:00:00', '2026-03-05 18:00:00', 'EAST')");
    gDatabase.CommitWork();
    const fs::path file = WriteFile("nofleet.unt", {"U1,Max,31000,M,,03/01/2026,3"});
    const ImportFormat format = WithFleet();
    ScriptedProgress progress;
    DV_ImportUnit importer(progress, file.string(), false, nullptr, format);
    EXPECT_EQ(importer.Run(), 1);
    gDatabase.CommitWork();
    const std::string report = Read(Database().Folder() / "nofleet.log");
    EXPECT_NE(report.find("Line 1\t : " + FormatText("%40s", "Fleet not specified")), std::string::npos) << report;
    EXPECT_EQ(Row("U1"), "Y|Max|keep me|50000|31000|M||3|");
    const auto fleetOf = [](const char* trip) {
        DB_Record row("Trips", "FleetID", FormatText("Number = '%s'", trip).c_str());
        std::string fleet = "?";
        if (row.Read()) row.GetString("FleetID", fleet);
        return fleet;
    };
    EXPECT_EQ(fleetOf("T1"), "EAST");
    EXPECT_EQ(fleetOf("T2"), "");
    EXPECT_EQ(importer.BadCount(), 1);
    EXPECT_TRUE(boxes.Shown().empty()) << boxes.Shown().front().text;
}

// The tax base reaches a unit's fuel through the fuel type's name, and the weight-distance taxes tell a tractor by its
// type 'Tractor': a unit stored with its fuel type's abbreviation or another spelling would drop out of the quarter's
// tax base, a "tractor" count as a straight truck. Each text is stored as the entry it names; a fuel type that is
// part of several entries names none and is invalid, so the new unit keeps the format's default fuel.
TEST_P(UnitImportTest, FuelTypesAndUnitTypesAreStoredAsTheEntriesTheyName) {
    const struct {
        const char* fuel;
        const char* type;
        const char* storedFuel;
        const char* storedType;
        bool valid;
    } cases[] = {
        {"D", "tractor", "Diesel", "Tractor", true},        {"diesel", "TRACTOR", "Diesel", "Tractor", true},
        {"gh", "Straight Truck", "Gasohol", "Straight Truck", true}, {"g", "Bus", "Gasoline", "Bus", true},
        {"esel", "ract", "Diesel", "Tractor", true},        {"Propane", "Van", "Propane", "Van", true},
        {"as", "Van", "Diesel", "Van", false},
    };
    const ImportFormat format = PlacedFormat({unitfield::kID, unitfield::kType, unitfield::kFuel});
    std::vector<std::string> lines;
    int n = 0;
    for (const auto& c : cases) lines.push_back(FormatText("F%d,%s,%s", ++n, c.type, c.fuel));
    const fs::path file = WriteFile("fuels.unt", lines);
    ScriptedProgress progress;
    DV_ImportUnit importer(progress, file.string(), false, nullptr, format);
    EXPECT_EQ(importer.Run(), 1);
    gDatabase.CommitWork();
    const std::string report = Read(Database().Folder() / "fuels.log");
    n = 0;
    for (const auto& c : cases) {
        const std::string id = FormatText("F%d", ++n);
        std::string where;
        DB_Query::MakeCondition(where, "ID", id);
        DB_Record unit("Units", "FuelType, UnitType", where.c_str());
        ASSERT_TRUE(unit.Read()) << id;
        std::string fuel, type;
        unit.GetString("FuelType", fuel);
        unit.GetString("UnitType", type);
        EXPECT_EQ(fuel, c.storedFuel) << c.fuel;
        EXPECT_EQ(type, c.storedType) << c.type;
        // What the tax base asks: the unit reaches its fuel type by name.
        EXPECT_EQ(DBCountRows("Units JOIN FuelTypes ON Units.FuelType=FuelTypes.Name", ("Units." + where).c_str()),
                  1)
            << c.fuel;
        const std::string invalid = FormatText("Line %d\t : ", n) + FormatText("%40s", "Invalid fuel type");
        EXPECT_EQ(report.find(invalid) != std::string::npos, !c.valid) << c.fuel << "\n" << report;
    }
    EXPECT_EQ(importer.BadCount(), 1);
}

// A format without a type, make or fuel and without a default for them stores none, even where a list holds one
// entry only: an empty text names no entry.
TEST_P(UnitImportTest, AnEmptyDefaultNamesNoEntryOfAOneEntryList) {
    Exec("delete from UnitMakes where Description<>'Mack'");
    Exec("delete from UnitTypes where Description<>'Tractor'");
    Exec("delete from FuelTypes where Name<>'Diesel'");
    ImportFormat format = PlacedFormat({unitfield::kID, unitfield::kDriver});
    for (const int field : {unitfield::kType, unitfield::kMake, unitfield::kFuel}) {
        format.Fields[static_cast<size_t>(field)].DefaultValue.clear();
    }
    const fs::path file = WriteFile("onemake.unt", {"E1,Joe"});
    ScriptedProgress progress;
    DV_ImportUnit importer(progress, file.string(), false, nullptr, format);
    EXPECT_EQ(importer.Run(), 1);
    gDatabase.CommitWork();
    DB_Record unit("Units", "UnitType, UnitMake, FuelType", "ID='E1'");
    ASSERT_TRUE(unit.Read());
    std::string type, make, fuel;
    unit.GetString("UnitType", type);
    unit.GetString("UnitMake", make);
    unit.GetString("FuelType", fuel);
    EXPECT_EQ(type + "|" + make + "|" + fuel, "||");
}

DERVANE_DB_TEST_SUITE(UnitImportTest);

} // namespace

// A unit imported into a fleet from a date and a time: its trips from the start of that day on belong to the fleet,
// as the history, which keeps the day, tells the trip sheet and the trip importers. A trip earlier that day left in
// the old fleet was counted there by the fleet's reports and return.
TEST_P(UnitImportTest, AFleetAssignedWithATimeTakesTheTripsOfTheWholeDay) {
    Exec("insert into Fleets (FleetName) values ('WEST')");
    Exec("insert into UnitHistory (RecordNumber, UnitID, AssignmentDate, FleetName) values (1, 'U1', '2026-01-01', 'EAST')");
    Exec("update Units set FleetID = 'EAST' where ID = 'U1'");
    for (const auto& [trip, start] : {std::pair{"T0", "2026-02-14 22:00:00"}, std::pair{"T1", "2026-02-15 06:00:00"},
                                      std::pair{"T2", "2026-02-15 14:00:00"}}) {
        Exec(std::string("insert into Trips (Number, UnitID, StartDate, EndDate, FleetID) values ('") + trip +
             "', 'U1', '" + start + "', '" + start + "', 'EAST')");
    }
    gDatabase.CommitWork();
    ImportFormat format = WithFleet();
    format.Fields[unitfield::kAssignTime].ColumnNumber = 8;
    format.Fields[unitfield::kAssignTime].FormatString = "HHMM";
    const fs::path file = WriteFile("timed.unt", {"U1,Sam,30000,K,WEST,02/15/2026,3,10:30"});
    ScriptedProgress progress;
    DV_ImportUnit importer(progress, file.string(), false, nullptr, format);
    EXPECT_EQ(importer.Run(), 1);
    gDatabase.CommitWork();
    EXPECT_EQ(importer.BadCount(), 0) << Read(Database().Folder() / "timed.log");
    EXPECT_EQ(DBCountRows("UnitHistory", "UnitID = 'U1' and FleetName = 'WEST' and AssignmentDate = '2026-02-15'"), 1);
    EXPECT_EQ(DBCountRows("Trips", "FleetID = 'WEST'"), 2);
    EXPECT_EQ(DBCountRows("Trips", "FleetID = 'EAST' and Number = 'T0'"), 1);
    // Each trip's stored fleet is the one the history gives for its start.
    for (const char* trip : {"T0", "T1", "T2"}) {
        DB_Record row("Trips", "StartDate, FleetID", (std::string("Number = '") + trip + "'").c_str());
        ASSERT_TRUE(row.Read());
        std::string start, stored, onDate;
        row.GetString("StartDate", start);
        row.GetString("FleetID", stored);
        ASSERT_TRUE(GetUnitFleetOnDate("U1", onDate, start.c_str())) << trip;
        EXPECT_EQ(stored, onDate) << trip;
    }
}
