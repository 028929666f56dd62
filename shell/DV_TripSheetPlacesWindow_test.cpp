// Places as a clerk types them into the trip sheet of the running program, with the routing server library of the
// build: what the Origin cell shows once a place is found, that Run Route routes from what it shows, and that the
// trip saved and shown again still finds the same place.
#include "foundation/db/DB_General.h"
#include "platform/window/ModalScript.h"
#include "shell/DV_SpellHelp.h"
#include "shell/DV_TKVServer.h"
#include "shell/testing/RoutedProgram.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

using namespace shelltest;

namespace {

class TripSheetPlacesTest : public SheetWindowTest {};

// Each typed place is found (shown black), Run Route routes from it to Dallas about as far as the road miles say, and
// the trip saved and opened again shows the place black with the same name.
TEST_P(TripSheetPlacesTest, ATypedPlaceIsRoutedAndFoundAgainAsItIsShown) {
    if (IsPostgres())
        GTEST_SKIP() << "routing is the same on both engines";
    Exec("insert into Units (ID, OdometerRecords) values ('M1', 'M')");
    gDatabase.CommitWork();
    platform::ScriptedBoxes boxes;
    platform::ScriptedModals modals;
    int picks = 0;
    modals.OnDialog([&](QDialog& dialog) {
        ++picks;
        dialog.reject();
    });
    RoutedProgram program;
    ASSERT_NE(program.app->TKVServer(), nullptr);
    DV_TripSheetLayout* layout = program.OpenTripSheet();
    ASSERT_NE(layout, nullptr);
    DV_TripSheetID* header = layout->GetHeaderPane();
    const std::string trip = header->GetTripNumber();
    ASSERT_TRUE(TypeNamed(*header, "StartOdometer", "5000"));
    ASSERT_TRUE(TypeNamed(*header, "Destination", "Dallas, TX"));

    struct Case {
        const char* typed;
        double miles; // road miles to Dallas, TX
    };
    const Case cases[] = {
        {"K1A 0B1", 1640},        // Ottawa's postal code, with its blank
        {"K1A0B1", 1640},         // and without
        {"h3a 0g4", 1735},        // Montreal's, in small letters
        {"75201", 1},             // a ZIP code of Dallas itself
        {"Montréal, QC", 1735},
        {"Coeur d'Alene, ID", 1925},
        {"Levis, Quebec", 1890},  // the province's name without its accent
        {"42.3150N,83.0400W", 1177}, // a position in Windsor, across the river from Detroit
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        boxes.Clear();
        ASSERT_TRUE(TypeNamed(*header, "Origin", c.typed));
        const std::string shown = NamedText(*header, "Origin");
        EXPECT_EQ(CellColor(*header, "Origin"), 0u) << shown;
        EXPECT_EQ(picks, 0);

        ASSERT_TRUE(platform::RouteCommand(tripmenu::kRunRoute, layout));
        Settle();
        EXPECT_TRUE(boxes.Shown().empty()) << boxes.Shown()[0].text;
        EXPECT_TRUE(header->IsRouteRun()) << shown;
        const double miles = program.app->TKVServer()->TKVSCalculate(program.app->GetTKVTrip()) / 10.0;
        EXPECT_NEAR(miles, c.miles, std::max(5.0, c.miles * 0.04)) << shown;

        ASSERT_TRUE(platform::RouteCommand(cm::kSave, program.windows.MainWindow()));
        header->OpenTrip(trip);
        EXPECT_EQ(NamedText(*header, "Origin"), shown);
        EXPECT_EQ(CellColor(*header, "Origin"), 0u) << shown;
        EXPECT_EQ(StoredText("select Origin from Trips where Number = " + DBQuote(trip)), shown);
    }
    EXPECT_EQ(picks, 0);
}

DERVANE_DB_TEST_SUITE(TripSheetPlacesTest);

} // namespace
