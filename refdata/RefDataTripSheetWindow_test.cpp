// The reference-data dialogs run from the main window while a trip sheet is open: what they change reaches the
// sheet, and a save of the sheet never writes an older value over it. Both engines.
#include <gtest/gtest.h>

#include <QListWidget>
#include <QRadioButton>

#include "foundation/db/DB_General.h"
#include "foundation/db/DB_Record.h"
#include "foundation/ui/DB_DialogCore.h"
#include "platform/sql/FaultInjection.h"
#include "platform/window/ModalScript.h"
#include "refdata/DV_EqpInfoDlg.h"
#include "refdata/DV_FleetDlg.h"
#include "refdata/DV_TrailInfoDlg.h"
#include "refdata/DV_OneRowDlg.h"
#include "refdata/RefDataTestSupport.h"
#include "refdata/RefDataWindowFixture.h"
#include "shell/DV_TripSheetBody.h"
#include "shell/DV_TripSheetID.h"
#include "shell/DV_TripSheetLayout.h"
#include "shell/MainWinMDIChild.h"
#include "shell/MainWinMDIClient.h"
#include "shell/testing/WindowTesting.h"

using namespace refdata::test;

namespace {

// Fleet Alpha, its unit U1 and the unit's trip T1 (driver Ann).
const char* const kAlphaTrip[] = {
    "insert into Fleets (FleetName) values ('Alpha')",
    "insert into Units (ID, FleetID) values ('U1', 'Alpha')",
    "insert into UnitHistory (RecordNumber, UnitID, AssignmentDate, FleetName) values (1, 'U1', '2026-01-01', 'Alpha')",
    "insert into Trips (Number, UnitID, FleetID, Driver, StartDate, EndDate) values ('T1', 'U1', 'Alpha', 'Ann', "
    "'2026-01-05 08:00:00', '2026-01-05 17:00:00')"};

// Switching the trip sheets between distances and odometers in the system settings reloads the open sheets once
// the dialog closes; a change of the fuel unit alone leaves them as they were.
TEST_P(RefDataTripSheetTest, OdometerEntryChosenInTheSystemSettingsReloadsTheOpenTripSheets)
{
    Exec("update SystemSettings set TSDistOrOdom = 'D'");
    Exec("insert into Units (ID) values ('K1')");
    Exec("insert into Company (Name) values ('Prairie Freight Lines')");
    ASSERT_TRUE(gDatabase.CommitWork());
    ASSERT_TRUE(ChooseMenu(Window(), "&Edit", "&Trip Sheets..."));
    Settle();
    MainWinMDIClient& client = *windows_.MDIClient();
    ASSERT_EQ(client.TripSheetChildren().size(), 1u);
    DV_TripSheetBody* legs = client.TripSheetChildren().front()->GetTripSheetLayout()->GetHeaderPane()->Legs();
    ASSERT_TRUE(legs->IsOdometerComputed());

    platform::ScriptedModals modals;
    const auto settings = [&](int radio) {
        modals.OnDialog([radio](QDialog& d) {
            auto& dialog = dynamic_cast<DV_SystemDlg&>(d);
            dialog.ControlAs<QRadioButton>(radio)->click();
            dialog.Dispatch(DB_DialogCore::kClose);
        });
        ASSERT_TRUE(ChooseMenu(Window(), "&Tools", "&System Settings..."));
        Settle();
    };
    settings(511);  // odometers
    EXPECT_EQ(Column("SystemSettings", "TSDistOrOdom", "1 = 1"), "O");
    EXPECT_FALSE(legs->IsOdometerComputed());
    // Distances stored behind the dialog's back, then only the fuel unit changed: the sheet is not reloaded.
    Exec("update SystemSettings set TSDistOrOdom = 'D'");
    ASSERT_TRUE(gDatabase.CommitWork());
    settings(1202);  // litres
    EXPECT_EQ(Column("SystemSettings", "FuelUnitsDefault", "1 = 1"), "L");
    EXPECT_FALSE(legs->IsOdometerComputed());
}

// A fleet renamed in the fleet dialog while a trip sheet shows one of its trips: the sheet shows the new name, and
// a later save of the trip, with a change typed after the rename, keeps the new name instead of writing the old
// one back (which would name a fleet that no longer exists).
TEST_P(RefDataTripSheetTest, AFleetRenamedWhileATripSheetShowsItsTripKeepsTheNewNameThroughTheSheetsSave)
{
    for (const char* sql : kAlphaTrip)
        Exec(sql);
    ASSERT_TRUE(gDatabase.CommitWork());
    ASSERT_TRUE(ChooseMenu(Window(), "&Edit", "&Trip Sheets..."));
    Settle();
    MainWinMDIClient& client = *windows_.MDIClient();
    ASSERT_EQ(client.TripSheetChildren().size(), 1u);
    DV_TripSheetID& header = *client.TripSheetChildren().front()->GetTripSheetLayout()->GetHeaderPane();
    ASSERT_EQ(header.GetTripNumber(), "T1");
    EXPECT_EQ(shelltest::NamedText(header, "Fleet"), "Alpha");

    platform::ScriptedModals modals;
    modals.OnDialog([&](QDialog& d) {
        auto& dialog = dynamic_cast<DV_FleetDlg&>(d);
        ASSERT_EQ(dialog.CurrentFleet(), "Alpha");
        AnswerInput(modals, "Beta");
        dialog.Dispatch(DV_FleetDlg::kChangeName);
        dialog.Dispatch(DB_DialogCore::kClose);
    });
    ASSERT_TRUE(ChooseMenu(Window(), "&Edit", "&Fleet Information..."));
    Settle();
    ASSERT_EQ(Column("Trips", "FleetID", "Number = 'T1'"), "Beta");
    EXPECT_EQ(shelltest::NamedText(header, "Fleet"), "Beta");

    ASSERT_TRUE(shelltest::TypeNamed(header, "Driver", "Bob"));
    ASSERT_TRUE(ChooseMenu(Window(), "&File", "&Close"));
    Settle();
    EXPECT_TRUE(client.TripSheetChildren().empty());
    EXPECT_EQ(Column("Trips", "Driver", "Number = 'T1'"), "Bob");
    EXPECT_EQ(Column("Trips", "FleetID", "Number = 'T1'"), "Beta");
    EXPECT_EQ(DBCountRows("Trips", "FleetID = 'Alpha'"), 0);
}

// After the fleet dialog (or an import) the open trip sheets show their trips again, which starts with reading
// whether the trip is stored. When that read fails, nothing is known of the trip: the sheet writes nothing on a
// guess (a stored trip taken for a new one was inserted a second time, refused on its key with a box of its own and
// the connection's work rolled back), keeps what it holds marked as a change to save, and the only box is the read's
// own. Each engine call of the look fails in turn; a trip typed on and one nobody typed on.
TEST_P(RefDataTripSheetTest, AFailedReadWhenTheTripSheetShowsItsTripAgainWritesNothingOnAGuess)
{
    Exec("insert into Units (ID) values ('U1')");
    Exec("insert into Trips (Number, UnitID, Driver, StartDate, EndDate) values ('T1', 'U1', 'Ann', "
         "'2026-01-05 08:00:00', '2026-01-05 17:00:00')");
    ASSERT_TRUE(gDatabase.CommitWork());
    ASSERT_TRUE(ChooseMenu(Window(), "&Edit", "&Trip Sheets..."));
    Settle();
    MainWinMDIClient& client = *windows_.MDIClient();
    ASSERT_EQ(client.TripSheetChildren().size(), 1u);
    DV_TripSheetID& header = *client.TripSheetChildren().front()->GetTripSheetLayout()->GetHeaderPane();
    ASSERT_EQ(header.GetTripNumber(), "T1");

    for (const char* typed : {"", "Bob"}) {
        SCOPED_TRACE(*typed ? "a driver typed" : "nothing typed");
        if (*typed) {
            ASSERT_TRUE(shelltest::TypeNamed(header, "Driver", typed));
        }
        const std::string driver = *typed ? typed : "Ann";
        // The read is the look's first statement: it fails at its first engine calls.
        for (long step = 1; step <= 2; ++step) {
            const size_t shownBefore = boxes.Shown().size();
            platform::sql::InjectFault(step);
            client.ShowTripsAgain();
            const bool delivered = platform::sql::FaultDelivered();
            platform::sql::InjectFault(0);
            Settle();
            if (!delivered)
                continue;
            SCOPED_TRACE("step " + std::to_string(step));
            ASSERT_EQ(boxes.Shown().size(), shownBefore + 1);
            EXPECT_NE(boxes.Shown().back().text.find("Injected failure"), std::string::npos)
                << boxes.Shown().back().text;
            EXPECT_EQ(header.GetTripNumber(), "T1");
            EXPECT_EQ(shelltest::NamedText(header, "Driver"), driver);
            EXPECT_FALSE(header.SaveFailed());
            EXPECT_EQ(header.Record().IsModified(), *typed != '\0');
        }
    }
    ASSERT_TRUE(ChooseMenu(Window(), "&File", "&Close"));
    Settle();
    EXPECT_TRUE(client.TripSheetChildren().empty());
    EXPECT_EQ(Column("Trips", "Driver", "Number = 'T1'"), "Bob");
    EXPECT_EQ(DBCountRows("Trips", nullptr), 1);
}

// A fleet renamed (its trips with it) while a trip sheet nobody typed on shows one of its trips, and the read of
// whether the trip is stored fails when the sheet is shown again: the sheet, which read the old name, is not made a
// change to save, so leaving it writes nothing and the trip keeps the new name.
TEST_P(RefDataTripSheetTest, AFailedReadAfterAFleetRenameWritesNoOldNameOverTheNewOne)
{
    for (const char* sql : kAlphaTrip)
        Exec(sql);
    ASSERT_TRUE(gDatabase.CommitWork());
    ASSERT_TRUE(ChooseMenu(Window(), "&Edit", "&Trip Sheets..."));
    Settle();
    MainWinMDIClient& client = *windows_.MDIClient();
    ASSERT_EQ(client.TripSheetChildren().size(), 1u);
    DV_TripSheetID& header = *client.TripSheetChildren().front()->GetTripSheetLayout()->GetHeaderPane();
    ASSERT_EQ(header.GetTripNumber(), "T1");
    ASSERT_EQ(shelltest::NamedText(header, "Fleet"), "Alpha");

    // The rename as the fleet dialog stores it.
    Exec("insert into Fleets (FleetName) values ('Beta')");
    for (const char* table : {"Units", "Trips"})
        Exec(std::string("update ") + table + " set FleetID = 'Beta' where FleetID = 'Alpha'");
    Exec("update UnitHistory set FleetName = 'Beta' where FleetName = 'Alpha'");
    Exec("delete from Fleets where FleetName = 'Alpha'");
    ASSERT_TRUE(gDatabase.CommitWork());
    bool failed = false;
    for (long step = 1; step <= 2; ++step) {
        platform::sql::InjectFault(step);
        client.ShowTripsAgain();
        failed = platform::sql::FaultDelivered() || failed;
        platform::sql::InjectFault(0);
        Settle();
        EXPECT_FALSE(header.Record().IsModified()) << "step " << step;
        EXPECT_EQ(header.GetTripNumber(), "T1") << "step " << step;
    }
    ASSERT_TRUE(failed);
    ASSERT_TRUE(ChooseMenu(Window(), "&File", "&Close"));
    Settle();
    EXPECT_TRUE(client.TripSheetChildren().empty());
    EXPECT_EQ(Column("Trips", "FleetID", "Number = 'T1'"), "Beta");
    EXPECT_EQ(Column("Trips", "Driver", "Number = 'T1'"), "Ann");
}

// A truck and a trailer typed into the open trip sheet but not saved yet are the trip's all the same: the equipment
// and trailer dialogs refuse to retire or delete them (a save of the sheet afterwards would name a retired truck or
// a trailer that no longer exists), with the message they give for a truck or trailer that stored trips use. What
// was typed stays in the sheet only: the dialogs' own commits store none of it, so a rollback (the clerk giving the
// typed trip up) leaves no trip naming them, whether the sheet shows a stored trip or a new one; the sheet's own
// save stores them.
TEST_P(RefDataTripSheetTest, ATruckOrTrailerTypedIntoTheOpenTripSheetIsNotRetiredOrDeleted)
{
    for (const char* unit : {"A2", "U1", "Z9"})
        Exec("insert into Units (ID, ActiveUnit) values ('" + std::string(unit) + "', 'Y')");
    Exec("insert into Trailers (Number) values ('TA'), ('TB')");
    Exec("insert into Trips (Number, UnitID, Driver, StartDate, EndDate) values ('T1', 'U1', 'Ann', "
         "'2026-01-05 08:00:00', '2026-01-05 17:00:00')");
    ASSERT_TRUE(gDatabase.CommitWork());
    MainWinMDIClient& client = *windows_.MDIClient();
    platform::ScriptedModals modals;

    struct Case {
        const char* trip;      // the trip the sheet shows: the stored T1 or a new trip typed in
        const char* truck;     // typed, and its line in the equipment dialog's list
        int truckLine;
        const char* trailer;   // typed, and its line in the trailer dialog's list
        int trailerLine;
    };
    for (const Case& c : {Case{"T1", "A2", 0, "TA", 0}, Case{"N1", "Z9", 2, "TB", 1}}) {
        SCOPED_TRACE(c.trip);
        ASSERT_TRUE(ChooseMenu(Window(), "&Edit", "&Trip Sheets..."));
        Settle();
        ASSERT_EQ(client.TripSheetChildren().size(), 1u);
        DV_TripSheetID& header = *client.TripSheetChildren().front()->GetTripSheetLayout()->GetHeaderPane();
        ASSERT_EQ(header.GetTripNumber(), "T1");
        if (header.GetTripNumber() != c.trip) {
            ASSERT_TRUE(shelltest::TypeNamed(header, "TripID", c.trip));
            ASSERT_EQ(header.GetTripNumber(), c.trip);
        }
        ASSERT_TRUE(shelltest::TypeNamed(header, "Truck", c.truck));
        ASSERT_TRUE(shelltest::TypeNamed(header, "Trailer", c.trailer));
        ASSERT_EQ(DBCountRows("Trips", ("UnitID = '" + std::string(c.truck) + "'").c_str()), 0) << "not saved yet";

        boxes.Clear();
        modals.OnDialog([&](QDialog& d) {
            auto& dialog = dynamic_cast<DV_EqpInfoDlg&>(d);
            dialog.UnitList()->setCurrentRow(c.truckLine);
            ASSERT_EQ(dialog.UnitList()->currentItem()->text().toStdString().substr(0, 2), c.truck);
            dialog.Dispatch(DV_EqpInfoDlg::kDeleteUnit);
            EXPECT_EQ(dialog.UnitList()->count(), 3);
            dialog.Dispatch(DB_DialogCore::kClose);
        });
        ASSERT_TRUE(ChooseMenu(Window(), "&Edit", "&Equipment Information..."));
        Settle();
        modals.OnDialog([&](QDialog& d) {
            auto& dialog = dynamic_cast<DV_TrailInfoDlg&>(d);
            dialog.TrailerList()->setCurrentRow(c.trailerLine);
            ASSERT_EQ(dialog.TrailerList()->currentItem()->text().toStdString().substr(0, 2), c.trailer);
            dialog.Dispatch(DV_TrailInfoDlg::kDeleteTrailer);
            EXPECT_EQ(dialog.TrailerList()->count(), 2);
            dialog.Dispatch(DB_DialogCore::kClose);
        });
        ASSERT_TRUE(ChooseMenu(Window(), "&Edit", "T&railer Information..."));
        Settle();
        EXPECT_EQ(Column("Units", "ActiveUnit", "ID = '" + std::string(c.truck) + "'"), "Y");
        EXPECT_EQ(DBCountRows("Trailers", ("Number = '" + std::string(c.trailer) + "'").c_str()), 1);
        ASSERT_EQ(boxes.Shown().size(), 2u);
        EXPECT_EQ(boxes.Shown()[0].title, "WARNING");
        EXPECT_EQ(boxes.Shown()[0].text,
                  "The selected truck may not be deleted because it is being used by trip(s) in the database!");
        EXPECT_EQ(boxes.Shown()[1].title, "WARNING");
        EXPECT_EQ(boxes.Shown()[1].text.rfind("The selected trailer may not be deleted because it is being used by "
                                              "trip(s) in the ", 0), 0u);

        // Nothing typed was committed with the dialogs' work.
        gDatabase.RollbackWork();
        EXPECT_EQ(DBCountRows("Trips", ("UnitID = '" + std::string(c.truck) + "'").c_str()), 0);
        EXPECT_EQ(DBCountRows("Trips", ("Trailer = '" + std::string(c.trailer) + "'").c_str()), 0);
        EXPECT_EQ(Column("Trips", "UnitID", "Number = 'T1'"), c.trip == std::string("T1") ? "U1" : "A2");
        EXPECT_EQ(shelltest::NamedText(header, "Truck"), c.truck);
        EXPECT_EQ(shelltest::NamedText(header, "Trailer"), c.trailer);

        ASSERT_TRUE(ChooseMenu(Window(), "&File", "&Close"));
        Settle();
        EXPECT_TRUE(client.TripSheetChildren().empty());
        EXPECT_EQ(Column("Trips", "UnitID", "Number = '" + std::string(c.trip) + "'"), c.truck);
        EXPECT_EQ(Column("Trips", "Trailer", "Number = '" + std::string(c.trip) + "'"), c.trailer);
    }
}

DERVANE_DB_TEST_SUITE(RefDataTripSheetTest);

} // namespace
