// The trip sheet's results in the running program with the real routing library: the route type and borders
// choose the routing trip's calculation, a truck change keeps the trip's route choices and routes again in the new
// truck's unit, an Alaska trip with borders closed still goes through Canada, a refused leg odometer is kept out of the
// leg, and the stops sheet looks its places up and routes them, meeting a town the route passes at the edge of its
// built-up area there.
#include "foundation/db/DB_General.h"
#include "foundation/db/DBHelpers.h"
#include "foundation/db/DBTrace.h"
#include "foundation/util/DbLookups.h"
#include "platform/os/MessageBox.h"
#include "platform/window/Application.h"
#include "platform/window/ModalScript.h"
#include "shell/DV_FuelAndStopsSheet.h"
#include "shell/DV_SpellHelp.h"
#include "shell/DV_StopSheet.h"
#include "shell/DV_TKVServer.h"
#include "shell/DV_TKVTripSheet.h"
#include "shell/DV_TripSheetBody.h"
#include "shell/DV_TripSheetID.h"
#include "shell/TripSheetMDIChild.h"
#include "shell/testing/RoutedProgram.h"
#include "testsupport/TestDatabase.h"

#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>

#include <gtest/gtest.h>

#include <algorithm>

using namespace shelltest;

namespace {

DV_FuelAndStopsSheet* StopsWindow(MainWinMDIClient& client) {
    for (QMdiSubWindow* sub : client.Area()->subWindowList())
        if (auto* window = dynamic_cast<DV_FuelAndStopsSheet*>(sub))
            return window;
    return nullptr;
}

// What the trip sheet set on the routing trip, seen on the way to the real library.
TKVSSetCalcTypeFn gRealSetCalcType = nullptr;
TKVSTripFlagFn gRealSetBordersOpen = nullptr;
int gCalcType = -1;
int gBordersOpen = -1;
TKVSLookupFn gRealLookup = nullptr;
std::vector<std::string> gLookedUp;

// Window tests start the program on a local database file; the sheets' database work runs on both engines in
// the shell's database tests.
class TripSheetRoutingTest : public SheetWindowTest {};

TEST_P(TripSheetRoutingTest, ATruckChangeKeepsTheRouteChoicesAndRoutesAgainInTheNewTrucksUnit) {
    Exec("insert into Units (ID, OdometerRecords) values ('A1', 'M')");
    Exec("insert into Units (ID, OdometerRecords) values ('B1', 'K')");
    gDatabase.CommitWork();
    platform::ScriptedBoxes boxes;
    RoutedProgram program;
    ASSERT_NE(program.app->TKVServer(), nullptr);
    DV_TripSheetLayout* layout = program.OpenTripSheet();
    ASSERT_NE(layout, nullptr);
    DV_TripSheetID* header = layout->GetHeaderPane();
    DV_TripSheetBody* legs = header->Legs();
    ASSERT_EQ(header->GetUnitID(), "A1");
    // Shortest route, borders closed: clicked away from the defaults.
    const auto [typeRow, typeCol] = NamedCell(*header, "RouteType");
    header->OnClick(typeRow, typeCol);
    const auto [bordersRow, bordersCol] = NamedCell(*header, "BordersOpen");
    header->OnClick(bordersRow, bordersCol);
    ASSERT_EQ(NamedText(*header, "RouteType"), "Shortest");
    ASSERT_EQ(NamedText(*header, "BordersOpen"), "Closed");
    ASSERT_TRUE(TypeNamed(*header, "StartOdometer", "1000"));
    ASSERT_TRUE(TypeNamed(*header, "Origin", "Chicago, IL"));
    ASSERT_TRUE(TypeNamed(*header, "Destination", "Dallas, TX"));
    ASSERT_TRUE(platform::RouteCommand(tripmenu::kRunRoute, layout));
    Settle();
    ASSERT_TRUE(boxes.Shown().empty()) << boxes.Shown()[0].text;
    const LegSummary inMiles = Summarize(*legs);
    ASSERT_GT(inMiles.miles, 850);
    ASSERT_TRUE(header->IsRouteRun());

    // The kilometre truck: the route type and borders stay, the route is to be run again.
    ASSERT_TRUE(TypeNamed(*header, "Truck", "b1"));
    EXPECT_EQ(header->GetUnitID(), "B1");
    EXPECT_EQ(NamedText(*header, "RouteType"), "Shortest");
    EXPECT_EQ(NamedText(*header, "BordersOpen"), "Closed");
    EXPECT_FALSE(header->IsRouteRun());
    EXPECT_NEAR(Summarize(*legs).miles, inMiles.miles * 1.609344, 0.01); // the typed legs, converted

    // Run Route calculates afresh in kilometres; Use Data keeps the trip's miles.
    ASSERT_TRUE(platform::RouteCommand(tripmenu::kRunRoute, layout));
    Settle();
    ASSERT_TRUE(boxes.Shown().empty()) << boxes.Shown()[0].text;
    QPointer<DV_TKVTripSheet> sheet = dynamic_cast<DV_TKVTripSheet*>(layout->MDIChild()->FindCompanion());
    ASSERT_FALSE(sheet.isNull());
    const LegSummary inKilometres = Summarize(*sheet->RoutedLegs());
    EXPECT_EQ(inKilometres.states, inMiles.states);
    EXPECT_NEAR(inKilometres.miles, inMiles.miles * 1.609344, 0.005 * inKilometres.miles);
    EXPECT_EQ(NamedText(*sheet->RoutedLegs(), "DistLabel"), "KMs");
    ASSERT_TRUE(platform::RouteCommand(tkvmenu::kUseData, sheet->RoutedLegs()));
    Settle();
    ASSERT_TRUE(platform::RouteCommand(cm::kSave, program.windows.MainWindow()));
    Settle();
    const std::string trip = DBQuote(header->GetTripNumber());
    EXPECT_NEAR(Stored("select sum(NonTollMiles + TollMiles) from TripLegs where TripNumber = " + trip),
                inMiles.miles, 0.005 * inMiles.miles);
    EXPECT_EQ(StoredText("select CostFormula from Trips where Number = " + trip), "S");
    EXPECT_EQ(StoredText("select BordersOpen from Trips where Number = " + trip), "N");
    EXPECT_EQ(StoredText("select UnitID from Trips where Number = " + trip), "B1");
}

// An Alaska trip with borders closed: the only road to the other states runs through Yukon and British Columbia,
// and Run Route fills the trip's legs with their miles instead of refusing the route.
TEST_P(TripSheetRoutingTest, ClosedBordersStillRouteAlaskaThroughCanada) {
    Exec("insert into Units (ID, OdometerRecords) values ('A1', 'M')");
    gDatabase.CommitWork();
    platform::ScriptedBoxes boxes;
    RoutedProgram program;
    ASSERT_NE(program.app->TKVServer(), nullptr);
    DV_TripSheetLayout* layout = program.OpenTripSheet();
    ASSERT_NE(layout, nullptr);
    DV_TripSheetID* header = layout->GetHeaderPane();
    DV_TripSheetBody* legs = header->Legs();
    const auto [bordersRow, bordersCol] = NamedCell(*header, "BordersOpen");
    header->OnClick(bordersRow, bordersCol);
    ASSERT_EQ(NamedText(*header, "BordersOpen"), "Closed");
    ASSERT_TRUE(TypeNamed(*header, "StartOdometer", "1000"));
    ASSERT_TRUE(TypeNamed(*header, "Origin", "Anchorage, AK"));
    ASSERT_TRUE(TypeNamed(*header, "Destination", "Seattle, WA"));
    ASSERT_TRUE(platform::RouteCommand(tripmenu::kRunRoute, layout));
    Settle();
    ASSERT_TRUE(boxes.Shown().empty()) << boxes.Shown()[0].text;
    ASSERT_TRUE(header->IsRouteRun());
    const LegSummary routed = Summarize(*legs);
    EXPECT_EQ(routed.states, (std::vector<std::string>{"AK", "YT", "BC", "WA"}));
    EXPECT_NEAR(routed.miles, 2260, 2260 * 0.03);

    program.windows.MDIClient()->Area()->setActiveSubWindow(layout->MDIChild());
    ASSERT_TRUE(platform::RouteCommand(cm::kSave, program.windows.MainWindow()));
    Settle();
    ASSERT_TRUE(boxes.Shown().empty()) << boxes.Shown()[0].text;
    const std::string trip = DBQuote(header->GetTripNumber());
    EXPECT_NEAR(Stored("select sum(NonTollMiles + TollMiles) from TripLegs where TripNumber = " + trip), routed.miles,
                0.05);
    EXPECT_GT(Stored("select sum(NonTollMiles) from TripLegs where Jurisdiction = 'YT' and TripNumber = " + trip), 400);
    EXPECT_EQ(StoredText("select BordersOpen from Trips where Number = " + trip), "N");
}

TEST_P(TripSheetRoutingTest, TheRouteTypeAndBordersChooseTheRoutingTripsCalculation) {
    Exec("insert into Units (ID, OdometerRecords) values ('A1', 'M')");
    gDatabase.CommitWork();
    platform::ScriptedBoxes boxes;
    RoutedProgram program;
    DV_TKVServer* server = program.app->TKVServer();
    ASSERT_NE(server, nullptr);
    DV_TripSheetLayout* layout = program.OpenTripSheet();
    ASSERT_NE(layout, nullptr);
    DV_TripSheetID* header = layout->GetHeaderPane();
    ASSERT_TRUE(TypeNamed(*header, "Origin", "Chicago, IL"));
    ASSERT_TRUE(TypeNamed(*header, "Destination", "Dallas, TX"));
    gRealSetCalcType = server->TKVSSetCalcType;
    gRealSetBordersOpen = server->TKVSSetBordersOpen;
    server->TKVSSetCalcType = [](std::int32_t trip, std::int16_t type) {
        gCalcType = type;
        gRealSetCalcType(trip, type);
    };
    server->TKVSSetBordersOpen = [](std::int32_t trip, std::int32_t open) {
        gBordersOpen = open;
        gRealSetBordersOpen(trip, open);
    };
    const struct {
        const char* routeType;
        const char* borders;
        int calcType, bordersOpen;
    } cases[] = {{"P", "Y", 0, 1}, {"S", "N", 1, 0}, {"T", "Y", 3, 1},
                 {"N", "N", 2, 0}, {"F", "Y", 6, 1}, {"X", "N", 0, 0}}; // a letter outside the list: practical
    for (const auto& c : cases) {
        SCOPED_TRACE(c.routeType);
        header->Record().SetString("CostFormula", c.routeType);
        header->Record().SetString("BordersOpen", c.borders);
        header->SetRouteRun(false);
        gCalcType = gBordersOpen = -1;
        header->RunRoute();
        EXPECT_EQ(gCalcType, c.calcType);
        EXPECT_EQ(gBordersOpen, c.bordersOpen);
        EXPECT_TRUE(header->IsRouteRun());
    }
    server->TKVSSetCalcType = gRealSetCalcType;
    server->TKVSSetBordersOpen = gRealSetBordersOpen;
    EXPECT_TRUE(boxes.Shown().empty()) << boxes.Shown()[0].text;
}

TEST_P(TripSheetRoutingTest, TheFirstPlaceWithoutAMatchStopsTheRunAndIsNamed) {
    Exec("insert into Units (ID, OdometerRecords) values ('A1', 'M')");
    gDatabase.CommitWork();
    platform::ScriptedBoxes boxes;
    RoutedProgram program;
    DV_TKVServer* server = program.app->TKVServer();
    ASSERT_NE(server, nullptr);
    DV_TripSheetLayout* layout = program.OpenTripSheet();
    ASSERT_NE(layout, nullptr);
    DV_TripSheetID* header = layout->GetHeaderPane();
    Exec("insert into TripStops (TripNumber, StopSequence, CityZip, StopType) values (" +
         DBQuote(header->GetTripNumber()) + ", 1, 'Dayton, OH', 'ST')");
    gRealLookup = server->TKVSLookup;
    const struct {
        const char* origin;
        const char* destination;
        const char* message;
        bool stopAndDestinationSent; // else only the origin went to the routing library
    } cases[] = {
        {"Nowhereville, ZZ", "Nowhereville, YY", "You must enter a valid Origin", false},
        {"Chicago, IL", "Nowhereville, YY", "You must enter a valid Destination", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        ASSERT_TRUE(TypeNamed(*header, "Origin", c.origin));
        ASSERT_TRUE(TypeNamed(*header, "Destination", c.destination));
        boxes.Clear();
        gLookedUp.clear();
        server->TKVSLookup = [](std::int32_t trip, const char* text, std::int32_t mode) {
            gLookedUp.push_back(text);
            return gRealLookup(trip, text, mode);
        };
        header->RunRoute();
        server->TKVSLookup = gRealLookup;
        ASSERT_EQ(boxes.Shown().size(), 1u);
        EXPECT_EQ(boxes.Shown()[0].text, c.message);
        EXPECT_FALSE(header->IsRouteRun());
        // Without a good origin nothing else is read or sent; with one, the stop goes before the destination.
        const bool stopSent = std::any_of(gLookedUp.begin(), gLookedUp.end(), [](const std::string& looked) {
            return looked.find("Dayton") != std::string::npos;
        });
        EXPECT_EQ(stopSent, c.stopAndDestinationSent);
        EXPECT_EQ(gLookedUp.size() > 1, c.stopAndDestinationSent);
        if (c.stopAndDestinationSent) {
            EXPECT_EQ(gLookedUp.back().find("Dayton"), std::string::npos); // the destination came last
        }
    }
}

// A read of the trip's stops that fails at any step stops the run and is shown: the route is never calculated
// without the stops (its legs would give their miles to the wrong states).
TEST_P(TripSheetRoutingTest, AFailedReadOfTheStopsStopsTheRunInsteadOfRoutingWithoutThem) {
    Exec("insert into Units (ID, OdometerRecords) values ('A1', 'M')");
    gDatabase.CommitWork();
    platform::ScriptedBoxes boxes;
    RoutedProgram program;
    DV_TKVServer* server = program.app->TKVServer();
    ASSERT_NE(server, nullptr);
    DV_TripSheetLayout* layout = program.OpenTripSheet();
    ASSERT_NE(layout, nullptr);
    DV_TripSheetID* header = layout->GetHeaderPane();
    const std::string trip = DBQuote(header->GetTripNumber());
    Exec("insert into TripStops (TripNumber, StopSequence, CityZip, StopType) values (" + trip +
         ", 1, 'Dayton, OH', 'ST'), (" + trip + ", 2, 'Columbus, OH', 'ST')");
    ASSERT_TRUE(TypeNamed(*header, "Origin", "Chicago, IL"));
    ASSERT_TRUE(TypeNamed(*header, "Destination", "Pittsburgh, PA"));
    header->RunRoute();
    ASSERT_TRUE(header->IsRouteRun());
    ASSERT_TRUE(boxes.Shown().empty());

    gRealLookup = server->TKVSLookup;
    int failedSteps = 0;
    for (int step = 0;; ++step) {
        SCOPED_TRACE("step " + std::to_string(step));
        // Typing the origin again makes the trip one to route again.
        ASSERT_TRUE(TypeNamed(*header, "Origin", "Chicago, IL"));
        ASSERT_FALSE(header->IsRouteRun());
        boxes.Clear();
        gLookedUp.clear();
        server->TKVSLookup = [](std::int32_t t, const char* text, std::int32_t mode) {
            gLookedUp.push_back(text);
            return gRealLookup(t, text, mode);
        };
        DBFailEngineCalls(1, step);
        header->RunRoute();
        const bool delivered = DBEngineFaultsLeft() == 0;
        DBFailEngineCalls(0);
        server->TKVSLookup = gRealLookup;
        gDatabase.RollbackWork();
        if (!delivered) {
            EXPECT_TRUE(header->IsRouteRun());
            break;
        }
        ++failedSteps;
        const bool bothStopsSent =
            std::count_if(gLookedUp.begin(), gLookedUp.end(), [](const std::string& looked) {
                return looked.find("Dayton") != std::string::npos || looked.find("Columbus") != std::string::npos;
            }) == 2;
        // A run that went through sent both stops; one that did not is told.
        if (header->IsRouteRun()) {
            EXPECT_TRUE(bothStopsSent);
        } else {
            EXPECT_FALSE(boxes.Shown().empty());
        }
        EXPECT_EQ(boxes.Shown().empty(), header->IsRouteRun());
    }
    EXPECT_GT(failedSteps, 0);
}

TEST_P(TripSheetRoutingTest, ARefusedLegOdometerStaysOutOfTheLegAndOfTheNextLegsBound) {
    Exec("insert into Units (ID, OdometerRecords) values ('A1', 'M')");
    Exec("update SystemSettings set TSDistOrOdom = 'O'"); // odometers are typed
    gDatabase.CommitWork();
    platform::ScriptedBoxes boxes;
    RoutedProgram program(false);
    program.app->Settings().negativeMilesCheck = 'Y';
    DV_TripSheetLayout* layout = program.OpenTripSheet();
    ASSERT_NE(layout, nullptr);
    DV_TripSheetID* header = layout->GetHeaderPane();
    DV_TripSheetBody& legs = *header->Legs();
    ASSERT_TRUE(TypeNamed(*header, "StartOdometer", "1000"));
    ASSERT_TRUE(TypeLeg(legs, 1, DV_TripSheetBody::kJurisdiction, "IL"));
    ASSERT_TRUE(TypeLeg(legs, 1, DV_TripSheetBody::kExitOdometer, "1100"));
    ASSERT_TRUE(TypeLeg(legs, 2, DV_TripSheetBody::kJurisdiction, "IN"));
    ASSERT_TRUE(TypeLeg(legs, 2, DV_TripSheetBody::kExitOdometer, "1200"));
    ASSERT_TRUE(boxes.Shown().empty());

    // Below the first leg's odometer: refused with its message, and the leg keeps 1200.
    EXPECT_FALSE(TypeLeg(legs, 2, DV_TripSheetBody::kExitOdometer, "1050"));
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_EQ(boxes.Shown()[0].title, "Negative miles");
    EXPECT_EQ(legs.FindLeg(2)->ExitOdometer, 1200);
    // The next edit shows the kept value, and the third leg is still bounded by it.
    ASSERT_TRUE(TypeLeg(legs, 3, DV_TripSheetBody::kJurisdiction, "OH"));
    EXPECT_EQ(LegNumber(legs, 2, DV_TripSheetBody::kExitOdometer), 1200);
    boxes.Clear();
    EXPECT_FALSE(TypeLeg(legs, 3, DV_TripSheetBody::kExitOdometer, "1150"));
    EXPECT_EQ(boxes.Shown().size(), 1u);
    ASSERT_TRUE(TypeLeg(legs, 3, DV_TripSheetBody::kExitOdometer, "1300"));
    ASSERT_TRUE(platform::RouteCommand(cm::kSave, program.windows.MainWindow()));
    Settle();
    const std::string trip = DBQuote(header->GetTripNumber());
    EXPECT_EQ(Stored("select ExitOdometer from TripLegs where LegSequence = 2 and TripNumber = " + trip), 1200);
    EXPECT_EQ(DBCountRows("TripLegs", ("ExitOdometer = 1050 and TripNumber = " + trip).c_str()), 0);
}

TEST_P(TripSheetRoutingTest, StopsAreLookedUpTakeTheirPlacesStateAndAreRoutedByTheirLookupText) {
    Exec("insert into Units (ID, OdometerRecords) values ('A1', 'M')");
    Exec("update SystemSettings set FuelUnitsDefault = 'G'");
    gDatabase.CommitWork();
    platform::ScriptedBoxes boxes;
    RoutedProgram program;
    ASSERT_NE(program.app->TKVServer(), nullptr);
    MainWinMDIClient& client = *program.windows.MDIClient();
    DV_TripSheetLayout* layout = program.OpenTripSheet();
    ASSERT_NE(layout, nullptr);
    DV_TripSheetID* header = layout->GetHeaderPane();
    ASSERT_TRUE(TypeNamed(*header, "Origin", "Chicago, IL"));
    ASSERT_TRUE(TypeNamed(*header, "Destination", "Dallas, TX"));
    ASSERT_TRUE(platform::RouteCommand(tripmenu::kFuelStops, layout));
    Settle();
    QPointer<DV_FuelAndStopsSheet> window = StopsWindow(client);
    ASSERT_FALSE(window.isNull());
    DV_StopSheet* pane = window->StopSheet();
    const int cityCol = pane->GetColumn(DV_StopSheet::kCityZip);

    // One match: the place's display name, its state as the stop's jurisdiction, shown black.
    ASSERT_TRUE(TypeStop(*pane, 1, DV_StopSheet::kCityZip, "denver, co"));
    EXPECT_EQ(StopText(*pane, 1, DV_StopSheet::kCityZip).rfind("Denver, CO", 0), 0u)
        << StopText(*pane, 1, DV_StopSheet::kCityZip);
    EXPECT_EQ(StopText(*pane, 1, DV_StopSheet::kJurisdiction), "CO");
    EXPECT_EQ(CellColor(*pane, pane->GetHeaderRow() + 1, cityCol), 0u);

    // Several matches: the pick list; the chosen line's state becomes the jurisdiction.
    platform::ScriptedModals modals;
    std::string pickedState;
    modals.OnDialog([&](QDialog& dialog) {
        auto& pick = dynamic_cast<DV_SpellHelp&>(dialog);
        auto* list = pick.ControlAs<QListWidget>(DV_SpellHelp::kList);
        ASSERT_GT(list->count(), 2);
        list->setCurrentRow(1);
        pickedState = list->item(1)->text().toStdString().substr(38, 2);
        pick.Dispatch(platform::IDOK);
    });
    ASSERT_TRUE(TypeStop(*pane, 2, DV_StopSheet::kCityZip, "Springfield"));
    ASSERT_EQ(pickedState.size(), 2u);
    EXPECT_EQ(StopText(*pane, 2, DV_StopSheet::kJurisdiction), pickedState);
    EXPECT_NE(StopText(*pane, 2, DV_StopSheet::kCityZip).find("Springfield"), std::string::npos);

    // A place the data does not know stays as typed, red, and its jurisdiction is left alone.
    ASSERT_TRUE(TypeStop(*pane, 3, DV_StopSheet::kCityZip, "Qqqqqq, QZ"));
    EXPECT_EQ(StopText(*pane, 3, DV_StopSheet::kCityZip), "Qqqqqq, QZ");
    EXPECT_EQ(StopText(*pane, 3, DV_StopSheet::kJurisdiction), "");
    EXPECT_EQ(CellColor(*pane, pane->GetHeaderRow() + 3, cityCol), 255u);

    // Fuel bought at a looked-up Canadian place (a fuel receipt: no stop of the route) takes its province.
    ASSERT_TRUE(TypeStop(*pane, 4, DV_StopSheet::kCityZip, "Windsor, ON"));
    EXPECT_EQ(pane->FindStop(4)->Jurisdiction, "ON");
    for (int click = 0; click < 4; ++click)
        pane->OnClick(pane->GetHeaderRow() + 4, pane->GetColumn(DV_StopSheet::kStopType));
    ASSERT_EQ(pane->FindStop(4)->StopType, "FP");
    ASSERT_TRUE(platform::RouteCommand(stopmenu::kClose, pane));
    Settle();
    ASSERT_TRUE(window.isNull());
    const std::string trip = DBQuote(header->GetTripNumber());
    EXPECT_EQ(StoredText("select Jurisdiction from TripStops where StopSequence = 1 and TripNumber = " + trip), "CO");
    EXPECT_EQ(StoredText("select Jurisdiction from TripStops where StopSequence = 4 and TripNumber = " + trip), "ON");

    // Opened again, the unknown place is still red; the known ones are black.
    ASSERT_TRUE(platform::RouteCommand(tripmenu::kFuelStops, layout));
    Settle();
    window = StopsWindow(client);
    ASSERT_FALSE(window.isNull());
    pane = window->StopSheet();
    EXPECT_EQ(CellColor(*pane, pane->GetHeaderRow() + 1, cityCol), 0u);
    EXPECT_EQ(CellColor(*pane, pane->GetHeaderRow() + 3, cityCol), 255u);
    // The unknown stop stops the route at the stops.
    ASSERT_TRUE(platform::RouteCommand(stopmenu::kCancel, pane));
    Settle();
    boxes.Clear();
    ASSERT_TRUE(platform::RouteCommand(tripmenu::kRunRoute, layout));
    Settle();
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_EQ(boxes.Shown()[0].text, "You must enter a valid Stop");

    // Without it, and with Denver stored as an import writes it ("denver, co"), the route runs by Colorado: each
    // stop goes to the routing library as the lookup text of what its place was found to be.
    Exec("delete from TripStops where StopSequence in (2, 3) and TripNumber = " + trip);
    Exec("update TripStops set CityZip = 'denver, co' where StopSequence = 1 and TripNumber = " + trip);
    gDatabase.CommitWork();
    boxes.Clear();
    ASSERT_TRUE(platform::RouteCommand(tripmenu::kRunRoute, layout));
    Settle();
    ASSERT_TRUE(boxes.Shown().empty()) << boxes.Shown()[0].text;
    const LegSummary route = Summarize(*header->Legs());
    EXPECT_NE(std::find(route.states.begin(), route.states.end(), "CO"), route.states.end());
    EXPECT_EQ(route.states.front(), "IL");
    EXPECT_EQ(route.states.back(), "TX");
}

// A town between two stops that the route between them passes at the edge of its built-up area is met there: Rockford
// to Wausau through Madison keeps to I-39 six miles east of Madison's centre (the route without the stop runs 207.7
// miles), not in to the centre by US-12 and out by US-151 (14 miles more).
TEST_P(TripSheetRoutingTest, ATownTheRoutePassesAtTheEdgeOfItsBuiltUpAreaIsMetThere) {
    Exec("insert into Units (ID, OdometerRecords) values ('A1', 'M')");
    gDatabase.CommitWork();
    platform::ScriptedBoxes boxes;
    RoutedProgram program;
    ASSERT_NE(program.app->TKVServer(), nullptr);
    DV_TripSheetLayout* layout = program.OpenTripSheet();
    ASSERT_NE(layout, nullptr);
    DV_TripSheetID* header = layout->GetHeaderPane();
    ASSERT_TRUE(TypeNamed(*header, "Origin", "Rockford, IL"));
    ASSERT_TRUE(TypeNamed(*header, "Destination", "Wausau, WI"));
    ASSERT_TRUE(platform::RouteCommand(tripmenu::kFuelStops, layout));
    Settle();
    QPointer<DV_FuelAndStopsSheet> window = StopsWindow(*program.windows.MDIClient());
    ASSERT_FALSE(window.isNull());
    DV_StopSheet* pane = window->StopSheet();
    ASSERT_TRUE(TypeStop(*pane, 1, DV_StopSheet::kCityZip, "Madison, WI"));
    ASSERT_TRUE(platform::RouteCommand(stopmenu::kClose, pane));
    Settle();
    ASSERT_TRUE(window.isNull());
    ASSERT_TRUE(platform::RouteCommand(tripmenu::kRunRoute, layout));
    Settle();
    ASSERT_TRUE(boxes.Shown().empty()) << boxes.Shown()[0].text;
    ASSERT_TRUE(header->IsRouteRun());
    const LegSummary route = Summarize(*header->Legs());
    EXPECT_EQ(program.app->TKVServer()->TKVSNumLegs(program.app->GetTKVTrip()), 2);  // Madison a stop of the route
    EXPECT_EQ(route.states, (std::vector<std::string>{"IL", "WI"}));
    EXPECT_GT(route.miles, 200.0);
    EXPECT_LT(route.miles, 212.0);
}

// What a cell cannot hold is refused with a word, the cell keeping the user in it: a place longer than its column,
// letters in an odometer or distance.
TEST_P(TripSheetRoutingTest, ATextTooLongAndLettersInNumberCellsAreRefusedWithAWord) {
    Exec("insert into Units (ID, OdometerRecords) values ('A1', 'M')");
    Exec("update SystemSettings set TSDistOrOdom = 'O'");
    gDatabase.CommitWork();
    platform::ScriptedBoxes boxes;
    RoutedProgram program(false);
    DV_TripSheetLayout* layout = program.OpenTripSheet();
    ASSERT_NE(layout, nullptr);
    DV_TripSheetID* header = layout->GetHeaderPane();
    DV_TripSheetBody& legs = *header->Legs();

    const std::string place(61, 'x');
    EXPECT_FALSE(TypeNamed(*header, "Destination", place));
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_EQ(boxes.Shown()[0].text,
              "The Destination holds at most 60 characters; 61 were typed. Shorten it, or press Escape to keep the one "
              "stored.");
    EXPECT_TRUE(TypeNamed(*header, "Destination", place.substr(0, 60)));
    ASSERT_TRUE(platform::RouteCommand(cm::kSave, program.windows.MainWindow()));
    EXPECT_EQ(StoredText("select Destination from Trips where Number = " + DBQuote(header->GetTripNumber())),
              place.substr(0, 60));

    const struct {
        const char* cell;
        int leg;  // 0: the header's cell
        DV_TripSheetBody::Column column;
    } cells[] = {{"StartOdometer", 0, DV_TripSheetBody::kColumnCount},
                 {"ExitOdometer", 1, DV_TripSheetBody::kExitOdometer},
                 {"DistToll", 1, DV_TripSheetBody::kDistToll}};
    ASSERT_TRUE(TypeLeg(legs, 1, DV_TripSheetBody::kJurisdiction, "IL"));
    for (const auto& c : cells) {
        boxes.Clear();
        const bool accepted = c.leg ? TypeLeg(legs, c.leg, c.column, "12a") : TypeNamed(*header, c.cell, "12a");
        EXPECT_FALSE(accepted) << c.cell;
        EXPECT_TRUE(boxes.Shown().empty()) << c.cell << ": refused with the beep alone";
    }
    EXPECT_EQ(legs.FindLeg(1)->ExitOdometer, 0);
}

INSTANTIATE_TEST_SUITE_P(Engines, TripSheetRoutingTest, ::testing::Values(testsupport::Engine::SQLite),
                         [](const ::testing::TestParamInfo<testsupport::Engine>& info) {
                             return testsupport::EngineName(info.param);
                         });

} // namespace
