// The trip sheet on both engines when other users hold trips: the shown trip is held until the sheet leaves it;
// a trip another user holds sends the sheet to an earlier free trip or a free scratch trip, and with every scratch
// trip held the sheet is read-only; renaming a trip onto another replaces it, and a failed rename keeps both; a
// cancelled New or Duplicate Trip holds the shown trip again.
#include "shell/TripSheetTestFixture.h"

using shelltest::StoredText;
using shelltest::TypeNamed;

namespace {

// The held-trip cases run under a suite of their own name.
class TripSheetHeldTest : public TripSheetTest {};

TEST_P(TripSheetHeldTest, TheShownTripIsHeldUntilTheSheetLeavesIt) {
    Unit("U1");
    Trip("T1", "2026-03-01 08:00:00");
    Trip("T2", "2026-03-02 08:00:00");
    gDatabase.CommitWork();
    OtherUser other(Database());
    ASSERT_TRUE(other.Ok());
    auto sheet = Open("T1");
    EXPECT_TRUE(other.FindsLocked("T1"));
    sheet->header->CmNextTrip();
    EXPECT_EQ(sheet->header->GetTripNumber(), "T2");
    // A server holds rows, so T1 is free now; a local database holds the whole file for the shown trip.
    EXPECT_EQ(other.FindsLocked("T1"), !IsPostgres());
    EXPECT_TRUE(other.FindsLocked("T2"));
    ASSERT_TRUE(sheet->layout->CanClose());
    sheet.reset();
    EXPECT_FALSE(other.FindsLocked("T2"));
}

TEST_P(TripSheetHeldTest, ATripAnotherUserHoldsSendsTheUserToAnEarlierFreeTrip) {
    Unit("U1");
    Trip("T1", "2026-03-01 08:00:00");
    Trip("T2", "2026-03-02 08:00:00");
    Trip("T3", "2026-03-03 08:00:00");
    gDatabase.CommitWork();
    OtherUser other(Database());
    ASSERT_TRUE(other.Ok());
    ASSERT_TRUE(other.Hold("T3"));
    ASSERT_TRUE(other.Hold("T2"));
    auto sheet = Open("T3");
    // One message, in the user's words: which trip another user has open (a server holds rows), or that another
    // user holds the whole local database; never the engine's lock error beside it.
    const auto texts = BoxTexts();
    ASSERT_EQ(texts.size(), 1u);
    if (IsPostgres())
        EXPECT_EQ(texts[0], std::string("Another user has trip T3 open.  ") + kLocked);
    else
        EXPECT_EQ(texts[0].rfind("Another user holds the database", 0), 0u) << texts[0];
    if (IsPostgres()) {
        EXPECT_EQ(sheet->header->GetTripNumber(), "T1");
        EXPECT_FALSE(sheet->header->IsReadOnly());
    } else {
        // The other user's open work holds the whole local database: no trip, not even a scratch trip, is free.
        EXPECT_TRUE(sheet->header->IsReadOnly());
        EXPECT_EQ(sheet->header->GetTripNumber(), "");
    }
    other.Commit(); // the other user's work is theirs to keep
    ASSERT_TRUE(sheet->layout->CanClose());
    EXPECT_EQ(DBCountRows("Trips"), 3);
}

TEST_P(TripSheetHeldTest, WhenEveryScratchTripIsHeldTheSheetIsReadOnlyAndWritesNothing) {
    Unit("U1");
    Trip("T1", "2026-03-01 08:00:00");
    for (int n = 1; n <= 10; ++n)
        Trip("TEMP" + std::to_string(n), "2026-02-01 08:00:00");
    gDatabase.CommitWork();
    OtherUser other(Database());
    ASSERT_TRUE(other.Ok());
    ASSERT_TRUE(other.Hold("T1"));
    for (int n = 1; n <= 10; ++n)
        ASSERT_TRUE(IsPostgres() ? other.Hold("TEMP" + std::to_string(n)) : true);
    const std::string before = Dump("T1");
    auto sheet = Open("T1");
    EXPECT_TRUE(sheet->header->IsReadOnly());
    EXPECT_EQ(sheet->Cell("TripID"), "");
    const auto texts = BoxTexts();
    ASSERT_EQ(texts.size(), IsPostgres() ? 2u : 1u) // the held trip, then the held scratch trips
        << ::testing::PrintToString(texts);
    EXPECT_NE(texts.back().find(IsPostgres() ? "TEMP1 to TEMP10" : "Another user holds the database"),
              std::string::npos);
    // Nothing is written while the sheet shows no trip it holds.
    sheet->header->Record().SetModified(true);
    EXPECT_FALSE(sheet->header->SaveTrip(true, true));
    EXPECT_FALSE(sheet->legs->InsertLeg(1) && sheet->legs->IsModified());
    other.Commit();
    EXPECT_EQ(Dump("T1"), before);
    EXPECT_EQ(DBCountRows("Trips"), 11);
    // Once the other user is done, the sheet can show the trip again.
    sheet->header->OpenTrip("T1");
    EXPECT_FALSE(sheet->header->IsReadOnly());
    EXPECT_EQ(sheet->header->GetTripNumber(), "T1");
}

TEST_P(TripSheetHeldTest, AFreeScratchTripIsUsedWhenNoEarlierTripIsFree) {
    if (!IsPostgres())
        GTEST_SKIP() << "a local database is held whole: the read-only case covers it";
    Unit("U1");
    Trip("T1", "2026-03-01 08:00:00");
    Trip("TEMP1", "2026-02-01 08:00:00");
    gDatabase.CommitWork();
    OtherUser other(Database());
    ASSERT_TRUE(other.Hold("T1"));
    ASSERT_TRUE(other.Hold("TEMP1"));
    auto sheet = Open("T1");
    EXPECT_EQ(sheet->header->GetTripNumber(), "TEMP2"); // a new scratch trip
    EXPECT_FALSE(sheet->header->IsReadOnly());
    EXPECT_EQ(sheet->Cell("Truck"), "U1");
}

TEST_P(TripSheetHeldTest, ChangingATripIDOntoAnotherTripReplacesItWithLegsAndStopsFollowing) {
    Unit("U1");
    Trip("T1", "2026-03-01 08:00:00");
    Trip("T2", "2026-03-02 08:00:00");
    Leg("T1", 1, "IL", 10, 110);
    Exec("insert into TripStops (TripNumber, StopSequence) values ('T1', 1)");
    Leg("T2", 1, "WI", 5, 5);
    auto sheet = Open("T1");
    EXPECT_FALSE(sheet->header->ChangeTripID("T2", false)); // not to overwrite: nothing changes
    EXPECT_EQ(DBCountRows("Trips"), 2);
    EXPECT_FALSE(sheet->header->ChangeTripID("T/2", true));
    ASSERT_FALSE(boxes.Shown().empty());
    EXPECT_EQ(boxes.Shown().back().title, "Invalid Trip ID");
    EXPECT_TRUE(sheet->header->ChangeTripID(" T2 ", true));
    EXPECT_EQ(sheet->header->GetTripNumber(), "T2");
    EXPECT_EQ(sheet->legs->FindLeg(1)->Jurisdiction, "IL");
    sheet->header->SaveTrip(true, true);
    EXPECT_EQ(DBCountRows("Trips"), 1);
    EXPECT_EQ(DBCountRows("TripLegs", "TripNumber = 'T2' and Jurisdiction = 'IL'"), 1);
    EXPECT_EQ(DBCountRows("TripLegs", "Jurisdiction = 'WI'"), 0);
    EXPECT_EQ(DBCountRows("TripStops", "TripNumber = 'T2'"), 1);
}

TEST_P(TripSheetHeldTest, AFailedRenameKeepsBothTripsAsTheyWere) {
    if (!IsPostgres())
        GTEST_SKIP() << "a held leg row is a server's lock; a local database is held whole";
    Unit("U1");
    Trip("T1", "2026-03-01 08:00:00");
    Trip("T2", "2026-03-02 08:00:00");
    Leg("T1", 1, "IL", 10, 110);
    Leg("T2", 1, "WI", 5, 5);
    gDatabase.CommitWork();
    const std::string before = Dump("T1") + Dump("T2");
    auto sheet = Open("T1");
    // Another user holds a leg of the trip being renamed: its cascade cannot move it, so the rename fails.
    OtherUser other(Database());
    ASSERT_TRUE(other.HoldLeg("T1"));
    EXPECT_FALSE(sheet->header->ChangeTripID("T2", true));
    other.Commit();
    EXPECT_EQ(sheet->header->GetTripNumber(), "T1");
    sheet->header->SaveTrip(true, true);
    EXPECT_EQ(Dump("T1") + Dump("T2"), before);
}

// A new scratch trip nobody typed into is stored by Change Trip ID under its new number, with commit; the sheet
// that goes on showing it holds it again, as it holds every trip it shows.
TEST_P(TripSheetHeldTest, ARenamedScratchTripIsHeldUnderItsNewNumber) {
    if (!IsPostgres())
        GTEST_SKIP() << "a local database is held whole: the read-only case covers it";
    Unit("U1");
    Trip("T1", "2026-03-01 08:00:00");
    Trip("TEMP1", "2026-02-01 08:00:00");
    gDatabase.CommitWork();
    OtherUser other(Database());
    ASSERT_TRUE(other.Hold("T1"));
    ASSERT_TRUE(other.Hold("TEMP1"));
    auto sheet = Open("T1");
    ASSERT_EQ(sheet->header->GetTripNumber(), "TEMP2"); // a new scratch trip, not stored
    ASSERT_EQ(DBCountRows("Trips", "Number = 'TEMP2'"), 0);
    ASSERT_TRUE(sheet->header->ChangeTripID("T5", false));
    EXPECT_EQ(sheet->header->GetTripNumber(), "T5");
    EXPECT_EQ(sheet->Cell("Truck"), "U1");
    EXPECT_EQ(DBCountRows("Trips", "Number = 'T5'"), 1);
    EXPECT_TRUE(other.FindsLocked("T5"));
    ASSERT_TRUE(sheet->layout->CanClose());
    sheet.reset();
    EXPECT_FALSE(other.FindsLocked("T5"));
}

// New Trip with the ID of a trip another user holds: the sheet moves to a trip that is free, and the unit, route
// type and borders of the held trip are not put onto it.
TEST_P(TripSheetHeldTest, NewTripOnAHeldTripChangesNothingOfTheTripShownInstead) {
    if (!IsPostgres())
        GTEST_SKIP() << "the open sheet holds a local database whole: no other user can hold a trip meanwhile";
    Unit("U1");
    Unit("U2");
    Trip("T1", "2026-03-01 08:00:00");
    Trip("T2", "2026-03-02 08:00:00", "U2");
    Exec("update Trips set Driver = 'Pat', CostFormula = 'P', BordersOpen = 'Y' where Number = 'T1'");
    Exec("update Trips set CostFormula = 'S', BordersOpen = 'N' where Number = 'T2'");
    gDatabase.CommitWork();
    const std::string before = Dump("T1") + Dump("T2");
    auto sheet = Open("T1");
    OtherUser other(Database());
    ASSERT_TRUE(other.Ok());
    ASSERT_TRUE(other.Hold("T2"));
    platform::ScriptedModals modals;
    modals.OnDialog([](QDialog& shown) {
        auto& dialog = dynamic_cast<DV_NewTripDlg&>(shown);
        dialog.ControlAs<QLineEdit>(DV_NewTripDlg::kTripIdEdit)->setText("T2");
        dialog.ControlAs<QComboBox>(DV_NewTripDlg::kUnitCombo)->setEditText("U1");
        dialog.Dispatch(platform::IDOK);
    });
    ASSERT_TRUE(platform::RouteCommand(tripmenu::kNewTrip, sheet->layout.get()));
    ASSERT_EQ(sheet->header->GetTripNumber(), "T1");
    EXPECT_EQ(sheet->Cell("Truck"), "U1");
    EXPECT_EQ(sheet->Cell("Driver"), "Pat");
    EXPECT_EQ(sheet->Cell("RouteType"), "Practical");
    EXPECT_EQ(sheet->Cell("BordersOpen"), "Open");
    ASSERT_TRUE(sheet->layout->CanClose());
    sheet.reset();
    other.Commit();
    EXPECT_EQ(Dump("T1") + Dump("T2"), before);
}

// New Trip and Duplicate Trip save the shown trip with commit before they ask for the new one; cancelled, they leave
// the sheet on that trip, which is held again: another user can neither hold it nor change it under the sheet.
TEST_P(TripSheetHeldTest, ACancelledNewOrDuplicateTripHoldsTheShownTripAgain) {
    Unit("U1");
    Trip("T1", "2026-03-01 08:00:00");
    Leg("T1", 1, "IL", 10, 10);
    gDatabase.CommitWork();
    auto sheet = Open("T1");
    sheet->layout->show(); // typed into as a user does
    OtherUser other(Database());
    ASSERT_TRUE(other.Ok());
    platform::ScriptedModals modals;
    for (const int command : {tripmenu::kNewTrip, tripmenu::kDuplicateTrip}) {
        SCOPED_TRACE(command);
        ASSERT_TRUE(TypeNamed(*sheet->header, "Driver", "Pat " + std::to_string(command)));
        modals.OnDialog([](QDialog& shown) { shown.reject(); });
        ASSERT_TRUE(platform::RouteCommand(command, sheet->layout.get()));
        EXPECT_EQ(sheet->header->GetTripNumber(), "T1");
        EXPECT_EQ(sheet->Cell("Driver"), "Pat " + std::to_string(command));
        EXPECT_EQ(sheet->legs->LegCount(), 1);
        EXPECT_TRUE(other.FindsLocked("T1"));
        EXPECT_EQ(DBCountRows("Trips"), 1);
    }
    ASSERT_TRUE(sheet->layout->CanClose());
    sheet.reset();
    EXPECT_FALSE(other.FindsLocked("T1"));
    EXPECT_EQ(StoredText("select Driver from Trips where Number = 'T1'"),
              "Pat " + std::to_string(tripmenu::kDuplicateTrip));
}

// Two clerks ask for a new trip at once on a server: the other clerk's sheet has written its new trip back, not
// committed, when this sheet's New Trip proposes the same next number. This sheet never writes over that trip: its
// write-back and, once the other clerk committed, its save are refused and told, and what was typed stays in the
// sheet to be saved under another number.
TEST_P(TripSheetHeldTest, TwoNewTripsAtOnceNeverWriteOverTheOtherClerksTrip) {
    if (!IsPostgres())
        GTEST_SKIP() << "the open sheet holds a local database whole: no other user writes a trip meanwhile";
    Unit("U1");
    Trip("5", "2026-03-01 08:00:00");
    gDatabase.CommitWork();
    auto sheet = Open("5");
    sheet->layout->show(); // typed into as a user does
    OtherUser other(Database());
    ASSERT_TRUE(other.Ok());
    ASSERT_TRUE(other.Exec("insert into Trips (Number, UnitID, Driver) values ('6', 'U1', 'Other')"));
    std::string proposed;
    platform::ScriptedModals modals;
    modals.OnDialog([&](QDialog& shown) {
        auto& dialog = dynamic_cast<DV_NewTripDlg&>(shown);
        proposed = dialog.ControlAs<QLineEdit>(DV_NewTripDlg::kTripIdEdit)->text().toStdString();
        dialog.ControlAs<QComboBox>(DV_NewTripDlg::kUnitCombo)->setEditText("U1");
        dialog.Dispatch(platform::IDOK);
    });
    ASSERT_TRUE(platform::RouteCommand(tripmenu::kNewTrip, sheet->layout.get()));
    EXPECT_EQ(proposed, "6");
    ASSERT_EQ(BoxTexts().size(), 1u);
    EXPECT_EQ(BoxTexts()[0].rfind("Another user is changing what this needs", 0), 0u) << BoxTexts()[0];
    other.Commit();
    ASSERT_TRUE(TypeNamed(*sheet->header, "Driver", "Pat"));
    EXPECT_FALSE(sheet->header->SaveTrip(true, true));
    EXPECT_GT(BoxTexts().size(), 1u);
    EXPECT_EQ(sheet->Cell("Driver"), "Pat");
    EXPECT_EQ(DBCountRows("Trips"), 2);
    EXPECT_EQ(StoredText("select Driver from Trips where Number = '6'"), "Other");
}

DERVANE_DB_TEST_SUITE(TripSheetHeldTest);

} // namespace
