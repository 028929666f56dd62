// A trip longer than the sheet's empty rows, in the running program: the trip sheet grows to its legs when it opens,
// and every grown row computes, takes typing, loses a deleted leg and saves as the template's own rows do.
#include "foundation/db/DB_General.h"
#include "foundation/db/DB_Query.h"
#include "foundation/ui/StatusPopup.h"
#include "platform/os/MessageBox.h"
#include "platform/spreadsheet/Book.h"
#include "platform/spreadsheet/SheetView.h"
#include "platform/window/Application.h"
#include "platform/window/CommandTable.h"
#include "shell/DV_Application.h"
#include "shell/DV_GeneralDatabase.h"
#include "shell/DV_MainMenu.h"
#include "shell/DV_MainWindow.h"
#include "shell/DV_QtAppWindows.h"
#include "shell/DV_TripSheetBody.h"
#include "shell/DV_TripSheetCommands.h"
#include "shell/DV_TripSheetID.h"
#include "shell/DV_TripSheetLayout.h"
#include "shell/MainWinMDIChild.h"
#include "shell/MainWinMDIClient.h"
#include "testsupport/TestDatabase.h"
#include "shell/testing/ProgramOnDatabase.h"
#include "shell/testing/WindowTesting.h"

#include <QApplication>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <vector>

namespace fs = std::filesystem;

using namespace shelltest;

namespace {

using Program = ProgramOnDatabase;

constexpr int kLegs = 60;

class LongTripWindowTest : public SheetWindowTest {
protected:
    void SetUp() override {
        SheetWindowTest::SetUp();
        if (const char* password = std::getenv("DERVANE_PG_PASSWORD"))
            setenv("PGPASSWORD", password, 1); // server mode takes the password from libpq's own sources
        Exec("insert into Units (ID, OdometerRecords) values ('U1', 'M')");
        Exec("insert into Trips (Number, UnitID, StartDate, EndDate) values "
             "('T1', 'U1', '2026-03-01 08:00:00', '2026-03-04 08:00:00')");
        // Legs in two states turn about; each leg's distances differ, so a row reading another row's cells shows.
        double odometer = 0;
        for (int n = 1; n <= kLegs; ++n) {
            distances_.push_back({10.0 + n, static_cast<double>(n % 3)});
            odometer += distances_.back().nonToll + distances_.back().toll;
            Exec("insert into TripLegs (TripNumber, LegSequence, Jurisdiction, EnterDate, NonTollMiles, TollMiles, "
                 "ExitOdometer) values ('T1', " +
                 std::to_string(n) + ", '" + (n % 2 ? "IL" : "IN") + "', '2026-03-02 08:00:00', " +
                 std::to_string(10 + n) + ", " + std::to_string(n % 3) + ", " + std::to_string(odometer) + ")");
        }
        gDatabase.CommitWork();
    }
    // Every leg's exit odometer: the trip's start plus the distances of the legs up to it.
    void ExpectOdometers(DV_TripSheetBody& legs, const std::string& when) {
        ASSERT_EQ(legs.LegCount(), static_cast<int>(distances_.size())) << when;
        double odometer = legs.StartOdometer();
        for (size_t n = 0; n < distances_.size(); ++n) {
            odometer += distances_[n].nonToll + distances_[n].toll;
            const int leg = static_cast<int>(n) + 1;
            ASSERT_NEAR(LegNumber(legs, leg, DV_TripSheetBody::kExitOdometer), odometer, 1e-6)
                << when << ": leg " << leg;
            ASSERT_NEAR(LegNumber(legs, leg, DV_TripSheetBody::kDistNonToll), distances_[n].nonToll, 1e-9)
                << when << ": leg " << leg;
        }
    }
    double StoredNonToll(int sequence) {
        return Stored("select NonTollMiles from TripLegs where TripNumber = 'T1' and LegSequence = " +
                      std::to_string(sequence));
    }
    struct Distances {
        double nonToll, toll;
    };
    std::vector<Distances> distances_;
};

TEST_P(LongTripWindowTest, TheGrownRowsComputeTakeTypingLoseADeletedLegAndSave) {
    Program program(Database());
    DV_TripSheetLayout* layout = program.OpenTripSheet();
    ASSERT_NE(layout, nullptr);
    DV_TripSheetBody* legs = layout->GetHeaderPane()->Legs();
    ASSERT_TRUE(legs->View());
    ExpectOdometers(*legs, "as opened");

    // A distance typed into a grown row moves the odometers from that leg on, and only those.
    ASSERT_TRUE(TypeLeg(*legs, 45, DV_TripSheetBody::kDistNonToll, "100"));
    distances_[44].nonToll = 100;
    ExpectOdometers(*legs, "after typing into leg 45");

    // Trip > Delete Leg on leg 20: the legs below move up a row and their odometers follow.
    legs->GetBook()->SetActiveCell(legs->GetHeaderRow() + 20, legs->GetJurisdictionColumn());
    ASSERT_TRUE(platform::RouteCommand(tripmenu::kDeleteLeg, layout));
    distances_.erase(distances_.begin() + 19);
    ExpectOdometers(*legs, "after deleting leg 20");
    ASSERT_TRUE(TypeLeg(*legs, kLegs - 1, DV_TripSheetBody::kDistToll, "7.5"));
    distances_.back().toll = 7.5;
    ExpectOdometers(*legs, "after typing into the last leg");

    // File > Save, File > Close, and the sheet opened again shows the trip as saved.
    ASSERT_TRUE(platform::RouteCommand(cm::kSave, &program.Main()));
    EXPECT_DOUBLE_EQ(StoredNonToll(44), 100);
    EXPECT_DOUBLE_EQ(StoredNonToll(20), 10 + 21);
    EXPECT_DOUBLE_EQ(StoredNonToll(kLegs), -1) << "the last sequence went with the deleted leg";
    ASSERT_TRUE(platform::RouteCommand(cm::kClose, &program.Main()));
    Settle();
    ASSERT_TRUE(program.Client().TripSheetChildren().empty());
    layout = program.OpenTripSheet();
    ASSERT_NE(layout, nullptr);
    legs = layout->GetHeaderPane()->Legs();
    ExpectOdometers(*legs, "opened again");
}

DERVANE_DB_TEST_SUITE(LongTripWindowTest);

} // namespace
