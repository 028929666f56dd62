// The trip sheet's header cells over a real database on both engines: what each cell shows of the stored trip
// (company, start odometer in the truck's unit, fleet on the start date, route type letters), the route type and
// borders choices stepped by clicks and keys and never typed into, and the cells no entry may change.
#include "foundation/db/DB_General.h"
#include "platform/spreadsheet/Book.h"
#include "platform/window/Application.h"
#include "shell/DV_TripSheetBody.h"
#include "shell/DV_TripSheetID.h"
#include "shell/DV_TripSheetLayout.h"
#include "shell/testing/WindowTesting.h"
#include "testsupport/TestDatabase.h"

#include <QApplication>
#include <QKeyEvent>

#include <gtest/gtest.h>

#include <memory>

using shelltest::NamedCell;
using shelltest::NamedText;
using shelltest::Stored;
using shelltest::StoredText;
using shelltest::TypeNamed;

namespace {

struct HeaderSheet {
    std::unique_ptr<DV_TripSheetLayout> layout = std::make_unique<DV_TripSheetLayout>();
    DV_TripSheetBody* legs = new DV_TripSheetBody(layout.get());
    DV_TripSheetID* header = new DV_TripSheetID(layout.get(), legs);

    std::string Cell(const char* name) { return NamedText(*header, name); }
    void Click(const char* name, bool right = false) {
        const auto [row, col] = NamedCell(*header, name);
        right ? header->OnRClick(row, col) : header->OnClick(row, col);
    }
};

class TripSheetHeaderTest : public testsupport::DbTest {
protected:
    static void SetUpTestSuite() {
        platform::Application::Ensure();
        SetTripSheetTemplateFolder(TRIPSHEET_TEMPLATE_DIR);
    }
    void SetUp() override {
        DbTest::SetUp();
        LastTripStartDate().clear();
    }
    std::unique_ptr<HeaderSheet> Open(const std::string& trip) {
        auto sheet = std::make_unique<HeaderSheet>();
        sheet->layout->SetHeaderPane(sheet->header);
        EXPECT_TRUE(sheet->layout->LoadLegsTemplate("D"));
        EXPECT_TRUE(sheet->layout->LoadHeaderTemplate(trip));
        sheet->layout->show(); // the panes' views, as in the program (offscreen)
        return sheet;
    }
    void Unit(const std::string& id, char odometer = 'M', const char* active = "Y") {
        Exec("insert into Units (ID, ActiveUnit, Driver, OdometerRecords) values ('" + id + "', '" + active +
             "', 'Driver of " + id + "', '" + std::string(1, odometer) + "')");
    }
    void Trip(const std::string& number, const std::string& start, const std::string& end,
              const std::string& unit = "U1", const std::string& more = {}) {
        Exec("insert into Trips (Number, UnitID, StartDate, EndDate) values ('" + number + "', '" + unit + "', '" +
             start + "', '" + end + "')");
        if (!more.empty())
            Exec("update Trips set " + more + " where Number = '" + number + "'");
    }
};

TEST_P(TripSheetHeaderTest, RouteTypeAndBordersStepOnClicksAndKeysAndAreNeverTypedInto) {
    Unit("U1");
    Trip("T1", "2026-03-01 08:00:00", "2026-03-01 17:00:00", "U1", "CostFormula = 'P', BordersOpen = 'Y'");
    gDatabase.CommitWork();
    auto sheet = Open("T1");
    ASSERT_EQ(sheet->header->GetTripNumber(), "T1");
    // Clicks step forward through the route types and wrap; a right click steps back, from the first to the last.
    const struct {
        bool right;
        const char* shown;
        const char* key;
    } steps[] = {{false, "Shortest", "S"},   {false, "Toll Discouraged", "T"}, {false, "National Network", "N"},
                 {false, "53' Trailer", "F"}, {false, "Practical", "P"},        {true, "53' Trailer", "F"},
                 {true, "National Network", "N"}};
    for (const auto& step : steps) {
        sheet->header->SetRouteRun(true);
        sheet->Click("RouteType", step.right);
        EXPECT_EQ(sheet->Cell("RouteType"), step.shown);
        std::string key;
        sheet->header->Record().GetString("CostFormula", key);
        EXPECT_EQ(key, step.key) << step.shown;
        EXPECT_FALSE(sheet->header->IsRouteRun()) << "another route type is another route";
    }
    // A key on the route type keeps the choice (the route is still to be run again); the typed text never lands.
    sheet->header->SetRouteRun(true);
    EXPECT_FALSE(TypeNamed(*sheet->header, "RouteType", "S"));
    EXPECT_EQ(sheet->Cell("RouteType"), "National Network");
    EXPECT_FALSE(sheet->header->IsRouteRun());
    // A key on the borders toggles them, as a click does; a right click toggles back.
    enum How { kKey, kClick, kRightClick };
    const struct {
        How how;
        const char* shown;
    } toggles[] = {{kKey, "Closed"}, {kKey, "Open"}, {kClick, "Closed"}, {kRightClick, "Open"}, {kKey, "Closed"}};
    for (const auto& toggle : toggles) {
        sheet->header->SetRouteRun(true);
        if (toggle.how == kKey)
            EXPECT_FALSE(TypeNamed(*sheet->header, "BordersOpen", "x"));
        else
            sheet->Click("BordersOpen", toggle.how == kRightClick);
        EXPECT_EQ(sheet->Cell("BordersOpen"), toggle.shown);
        EXPECT_FALSE(sheet->header->IsRouteRun());
    }
    // While a refused entry is still being edited, a click steps nothing.
    {
        const auto [row, col] = NamedCell(*sheet->header, "StartTime");
        sheet->header->GetBook()->SetActiveCell(row, col);
        const QString typed = QStringLiteral("13:75 pm");
        ASSERT_TRUE(sheet->header->View()->StartEdit(&typed));
        ASSERT_FALSE(sheet->header->View()->CommitEdit());
        sheet->Click("RouteType");
        sheet->Click("BordersOpen");
        sheet->header->View()->CancelEdit();
        EXPECT_EQ(sheet->Cell("RouteType"), "National Network");
        EXPECT_EQ(sheet->Cell("BordersOpen"), "Closed");
    }
    // Delete steps nothing and empties neither cell.
    for (const char* name : {"RouteType", "BordersOpen"}) {
        const auto [row, col] = NamedCell(*sheet->header, name);
        sheet->header->GetBook()->SetActiveCell(row, col);
        QKeyEvent del(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
        QApplication::sendEvent(sheet->header->View(), &del);
    }
    EXPECT_EQ(sheet->Cell("RouteType"), "National Network");
    EXPECT_EQ(sheet->Cell("BordersOpen"), "Closed");
    // The choices are the trip's: saved with it.
    ASSERT_TRUE(sheet->header->SaveTrip(true, true));
    EXPECT_EQ(StoredText("select CostFormula from Trips where Number = 'T1'"), "N");
    EXPECT_EQ(StoredText("select BordersOpen from Trips where Number = 'T1'"), "N");
    EXPECT_TRUE(boxes.Shown().empty());
}

TEST_P(TripSheetHeaderTest, ARouteTypeOutsideTheListShowsItsLetterAndAKeyKeepsIt) {
    Unit("U1");
    Trip("T1", "2026-03-01 08:00:00", "2026-03-01 17:00:00", "U1", "CostFormula = 'X'");
    gDatabase.CommitWork();
    auto sheet = Open("T1");
    EXPECT_EQ(sheet->Cell("RouteType"), "X");
    EXPECT_FALSE(TypeNamed(*sheet->header, "RouteType", "P"));
    EXPECT_EQ(sheet->Cell("RouteType"), "X");
    sheet->header->SaveTrip(true, true);
    EXPECT_EQ(StoredText("select CostFormula from Trips where Number = 'T1'"), "X");
    // A click is never stuck on it: it steps to the first route type.
    sheet->Click("RouteType");
    EXPECT_EQ(sheet->Cell("RouteType"), "Practical");
    std::string key;
    sheet->header->Record().GetString("CostFormula", key);
    EXPECT_EQ(key, "P");
}

TEST_P(TripSheetHeaderTest, CellsThatShowOnlyWhatTheTripHoldsTakeNoEntry) {
    Unit("U1");
    Exec("update Units set LicenseNumber = 'PL-1' where ID = 'U1'");
    Trip("T1", "2026-03-01 08:00:00", "2026-03-01 17:00:00");
    gDatabase.CommitWork();
    auto sheet = Open("T1");
    for (const char* name : {"Company", "Fleet", "LicensePlate", "EndOdometer"}) {
        const std::string before = sheet->Cell(name);
        EXPECT_FALSE(TypeNamed(*sheet->header, name, "typed")) << name;
        EXPECT_EQ(sheet->Cell(name), before) << name;
    }
    EXPECT_EQ(sheet->Cell("LicensePlate"), "PL-1");
}

TEST_P(TripSheetHeaderTest, StartOdometerShowsInTheTrucksUnitAndANewTripStartsWhereTheLastEnded) {
    Unit("M1", 'M');
    Unit("K1", 'K');
    // A stored trip shows its own start odometer, converted to its truck's unit.
    Trip("K-OLD", "2026-03-01 08:00:00", "2026-03-01 17:00:00", "K1", "StartOdometer = 62.1371192237334");
    Trip("M-OLD", "2026-03-01 08:00:00", "2026-03-01 17:00:00", "M1", "StartOdometer = 500");
    Exec("insert into TripLegs (TripNumber, LegSequence, Jurisdiction, EnterDate, NonTollMiles, TollMiles, "
         "ExitOdometer) values ('M-OLD', 1, 'IL', '2026-03-01 08:00:00', 250, 0, 750)");
    gDatabase.CommitWork();
    auto sheet = Open("K-OLD");
    double shown = 0;
    ASSERT_TRUE(sheet->header->GetNamedNumber("StartOdometer", shown));
    EXPECT_NEAR(shown, 100, 1e-9);
    double end = -1; // a trip without legs ends at 0, not at its start
    ASSERT_TRUE(sheet->header->GetNamedNumber("EndOdometer", end));
    EXPECT_EQ(end, 0);
    // 100 typed on the kilometre truck is stored in miles and shown as typed.
    Exec("update Trips set StartOdometer = 0 where Number = 'K-OLD'");
    gDatabase.CommitWork();
    sheet->header->OpenTrip("K-OLD");
    ASSERT_TRUE(TypeNamed(*sheet->header, "StartOdometer", "100"));
    ASSERT_TRUE(sheet->header->SaveTrip(true, true));
    EXPECT_NEAR(Stored("select StartOdometer from Trips where Number = 'K-OLD'"), 62.1371192237334, 1e-9);
    ASSERT_TRUE(sheet->header->GetNamedNumber("StartOdometer", shown));
    EXPECT_NEAR(shown, 100, 1e-9);
    // A trip typed in, not stored yet, starts at the end odometer of its truck's trip before it.
    ASSERT_TRUE(TypeNamed(*sheet->header, "TripID", "M-NEW"));
    ASSERT_TRUE(TypeNamed(*sheet->header, "Truck", "m1"));
    EXPECT_EQ(sheet->header->GetUnitID(), "M1"); // the unit's own spelling
    ASSERT_TRUE(sheet->header->GetNamedNumber("StartOdometer", shown));
    EXPECT_NEAR(shown, 750, 1e-9);
    ASSERT_TRUE(sheet->header->SaveTrip(true, true));
    EXPECT_NEAR(Stored("select StartOdometer from Trips where Number = 'M-NEW'"), 750, 1e-9);
    EXPECT_EQ(StoredText("select UnitID from Trips where Number = 'M-NEW'"), "M1");
    // An inactive truck is refused, whatever its spelling.
    Unit("OLD", 'M', "N");
    gDatabase.CommitWork();
    boxes.Clear();
    TypeNamed(*sheet->header, "Truck", "old");
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_EQ(boxes.Shown()[0].title, "Invalid Truck ID");
    EXPECT_EQ(boxes.Shown()[0].text, "The unit ID is invalid.");
    EXPECT_EQ(sheet->header->GetUnitID(), "M1");
}

// A trip without legs starts where its truck's last trip before its start ended: a new start date or time looks
// that trip up again at the new start, overriding the odometer stored or typed. A trip with legs keeps its own.
TEST_P(TripSheetHeaderTest, ANewStartOfATripWithoutLegsTakesTheStartOdometerFromTheTrucksTripBefore) {
    Unit("U1");
    Trip("EARLY", "2026-03-01 08:00:00", "2026-03-01 17:00:00", "U1", "StartOdometer = 100");
    Trip("MID", "2026-03-05 06:00:00", "2026-03-05 07:00:00", "U1", "StartOdometer = 400");
    Trip("X", "2026-03-10 08:00:00", "2026-03-10 17:00:00", "U1", "StartOdometer = 7");
    Trip("Y", "2026-03-12 08:00:00", "2026-03-12 17:00:00", "U1", "StartOdometer = 50");
    for (const auto& [trip, exit] : {std::pair{"EARLY", 400}, {"MID", 900}, {"Y", 80}})
        Exec(std::string("insert into TripLegs (TripNumber, LegSequence, Jurisdiction, EnterDate, NonTollMiles, "
                         "TollMiles, ExitOdometer) values ('") +
             trip + "', 1, 'IL', '2026-03-01 08:00:00', 1, 0, " + std::to_string(exit) + ")");
    gDatabase.CommitWork();
    auto sheet = Open("X");
    ASSERT_EQ(sheet->header->GetTripNumber(), "X");
    double shown = 0;
    ASSERT_TRUE(sheet->header->GetNamedNumber("StartOdometer", shown));
    EXPECT_EQ(shown, 7); // a stored trip shows its own until its start changes
    const struct {
        const char* cell;
        const char* typed;
        double odometer; // where the truck's trip that ended last before the new start ended
    } starts[] = {
        {"StartDate", "3/3/2026", 400},  // 8:00 am on 3 March: EARLY
        {"StartDate", "3/5/2026", 900},  // 8:00 am on 5 March: MID ended at 7:00 am
        {"StartTime", "6:30 am", 400},   // MID has not ended yet: EARLY again
        {"StartTime", "11:00 am", 900},
    };
    for (const auto& s : starts) {
        SCOPED_TRACE(std::string(s.cell) + " " + s.typed);
        ASSERT_TRUE(TypeNamed(*sheet->header, s.cell, s.typed));
        ASSERT_TRUE(sheet->header->GetNamedNumber("StartOdometer", shown));
        EXPECT_EQ(shown, s.odometer);
        ASSERT_TRUE(sheet->header->SaveTrip(true, true));
        EXPECT_EQ(Stored("select StartOdometer from Trips where Number = 'X'"), s.odometer);
    }
    // With legs the stored start odometer stays, wherever the start moves.
    sheet->header->OpenTrip("Y");
    ASSERT_EQ(sheet->header->GetTripNumber(), "Y");
    ASSERT_TRUE(TypeNamed(*sheet->header, "StartDate", "3/11/2026"));
    ASSERT_TRUE(TypeNamed(*sheet->header, "StartTime", "6:00 am"));
    ASSERT_TRUE(sheet->header->GetNamedNumber("StartOdometer", shown));
    EXPECT_EQ(shown, 50);
    ASSERT_TRUE(sheet->header->SaveTrip(true, true));
    EXPECT_EQ(Stored("select StartOdometer from Trips where Number = 'Y'"), 50);
}

TEST_P(TripSheetHeaderTest, FleetIsTheTrucksOnTheStartDateOrNone) {
    Unit("U1");
    Exec("insert into UnitHistory (RecordNumber, UnitID, AssignmentDate, FleetName) values (1, 'U1', "
         "'2026-02-01', 'North')");
    Exec("insert into UnitHistory (RecordNumber, UnitID, AssignmentDate, FleetName) values (2, 'U1', "
         "'2026-04-01', 'South')");
    const struct {
        const char* trip;
        const char* start;
        const char* fleet; // nullptr: no fleet, stored as NULL
    } cases[] = {{"JAN", "2026-01-15 08:00:00", nullptr},
                 {"MAR", "2026-03-15 08:00:00", "North"},
                 {"MAY", "2026-05-15 08:00:00", "South"}};
    for (const auto& c : cases)
        Trip(c.trip, c.start, c.start, "U1", "FleetID = 'Stale'");
    gDatabase.CommitWork();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.trip);
        auto sheet = Open(c.trip);
        ASSERT_EQ(sheet->header->GetTripNumber(), c.trip);
        EXPECT_EQ(sheet->Cell("Fleet"), c.fleet ? c.fleet : "");
        sheet->header->SaveTrip(true, true);
        const std::string is = std::string("Number = '") + c.trip + "'";
        EXPECT_EQ(DBCountRows("Trips", (is + (c.fleet ? std::string(" and FleetID = '") + c.fleet + "'"
                                                      : std::string(" and FleetID is null")))
                                           .c_str()),
                  1);
    }
}

TEST_P(TripSheetHeaderTest, TheCompanyIsReadOnceForTheSheet) {
    Unit("U1");
    Exec("delete from Company");
    Exec("insert into Company (Name) values ('Prairie Freight')");
    Trip("T1", "2026-03-01 08:00:00", "2026-03-01 17:00:00");
    Trip("T2", "2026-03-02 08:00:00", "2026-03-02 17:00:00");
    gDatabase.CommitWork();
    auto sheet = Open("T1");
    EXPECT_EQ(sheet->Cell("Company"), "Prairie Freight");
    Exec("update Company set Name = 'Renamed'");
    gDatabase.CommitWork();
    sheet->header->CmNextTrip();
    ASSERT_EQ(sheet->header->GetTripNumber(), "T2");
    EXPECT_EQ(sheet->Cell("Company"), "Prairie Freight");
}

// A refused trip ID, truck or trailer is told in its box, after which the cell shows the stored one again (the
// entry does not hold the cell, nothing beeps) and the trip is not changed; a trip ID longer than a trip's number
// holds keeps the cell, as a refused entry does, and starts no trip.
TEST_P(TripSheetHeaderTest, ARefusedTripIDTruckOrTrailerIsToldAndTheCellShowsTheStoredOneAgain) {
    Unit("U1");
    Unit("OLD", 'M', "N");
    Exec("insert into Trailers (Number) values ('TR1')");
    Trip("T1", "2026-03-01 08:00:00", "2026-03-01 17:00:00", "U1", "Trailer = 'TR1', Driver = 'Pat'");
    gDatabase.CommitWork();
    auto sheet = Open("T1");
    ASSERT_EQ(sheet->header->GetTripNumber(), "T1");
    const std::string longId(21, '7');
    const struct {
        const char* cell;
        std::string typed;
        bool keepsCell; // the entry holds the cell (refused), else the cell shows the stored value again
        const char* shown;
        const char* title;
        const char* text;
    } cases[] = {
        {"TripID", "A/7", false, "T1", "Invalid Trip ID",
         "The trip ID is invalid.\nIt contains an apostrofy, a dash, or a forward slash"},
        {"TripID", "O'Hare", false, "T1", "Invalid Trip ID",
         "The trip ID is invalid.\nIt contains an apostrofy, a dash, or a forward slash"},
        {"Truck", "Z9", false, "U1", "Invalid Truck ID", "The unit ID is invalid."},
        {"Truck", "old", false, "U1", "Invalid Truck ID", "The unit ID is invalid."},
        {"Trailer", "ZZ", false, "TR1", "Invalid Trailer Number", "The trailer Number is invalid."},
        {"TripID", longId, true, "T1", "Too long",
         "The trip ID holds at most 20 characters; 21 were typed. Shorten it, or press Escape to keep the one "
         "stored."},
    };
    const std::string before = StoredText("select UnitID from Trips where Number = 'T1'") +
                               StoredText("select Trailer from Trips where Number = 'T1'") +
                               StoredText("select Driver from Trips where Number = 'T1'");
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.cell) + " " + c.typed);
        boxes.Clear();
        EXPECT_EQ(TypeNamed(*sheet->header, c.cell, c.typed), !c.keepsCell);
        ASSERT_EQ(boxes.Shown().size(), 1u);
        EXPECT_EQ(boxes.Shown()[0].title, c.title);
        EXPECT_EQ(boxes.Shown()[0].text, c.text);
        EXPECT_EQ(sheet->Cell(c.cell), c.shown);
        EXPECT_EQ(sheet->header->GetTripNumber(), "T1");
        EXPECT_FALSE(sheet->header->Record().IsModified()) << "a refused entry is no change of the trip";
    }
    EXPECT_EQ(sheet->Cell("Driver"), "Pat");
    ASSERT_TRUE(sheet->layout->CanClose());
    EXPECT_EQ(DBCountRows("Trips"), 1);
    EXPECT_EQ(StoredText("select UnitID from Trips where Number = 'T1'") +
                  StoredText("select Trailer from Trips where Number = 'T1'") +
                  StoredText("select Driver from Trips where Number = 'T1'"),
              before);
}

// A trailer typed with blanks around its number, or in other letters, is the trailer of that number; a cell of
// blanks names no trailer.
TEST_P(TripSheetHeaderTest, ATrailerTypedWithBlanksAroundItsNumberIsThatTrailer) {
    Unit("U1");
    Exec("insert into Trailers (Number) values ('TR1')");
    Exec("insert into Trailers (Number) values ('TR2')");
    Trip("T1", "2026-03-01 08:00:00", "2026-03-01 17:00:00");
    gDatabase.CommitWork();
    auto sheet = Open("T1");
    const struct {
        const char* typed;
        const char* stored;
    } cases[] = {{" TR1", "TR1"}, {"tr2\t", "TR2"}, {"   ", ""}, {" tr1 ", "TR1"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("typed \"") + c.typed + "\"");
        boxes.Clear();
        EXPECT_TRUE(TypeNamed(*sheet->header, "Trailer", c.typed));
        EXPECT_TRUE(boxes.Shown().empty());
        EXPECT_EQ(sheet->Cell("Trailer"), c.stored);
        ASSERT_TRUE(sheet->layout->CanClose());
        EXPECT_EQ(StoredText("select Trailer from Trips where Number = 'T1'"), c.stored);
    }
}

// A trip ID of twenty characters is taken; an empty one shows the last trip: the latest start and, on that day,
// the highest number.
TEST_P(TripSheetHeaderTest, AnEmptyTripIDShowsTheLastTripAndTheLongestIDIsTaken) {
    Unit("U1");
    Trip("T1", "2026-03-01 08:00:00", "2026-03-01 17:00:00");
    Trip("T2", "2026-03-02 08:00:00", "2026-03-02 17:00:00");
    Trip("T3", "2026-03-02 08:00:00", "2026-03-02 17:00:00");
    gDatabase.CommitWork();
    auto sheet = Open("T1");
    ASSERT_TRUE(TypeNamed(*sheet->header, "TripID", " "));
    EXPECT_EQ(sheet->header->GetTripNumber(), "T3");
    EXPECT_EQ(sheet->Cell("TripID"), "T3");
    const std::string longest(20, 'L');
    ASSERT_TRUE(TypeNamed(*sheet->header, "TripID", longest));
    EXPECT_EQ(sheet->header->GetTripNumber(), longest);
    ASSERT_TRUE(sheet->layout->CanClose());
    EXPECT_EQ(DBCountRows("Trips", ("Number = '" + longest + "'").c_str()), 1);
    EXPECT_TRUE(boxes.Shown().empty());
}

DERVANE_DB_TEST_SUITE(TripSheetHeaderTest);

} // namespace
