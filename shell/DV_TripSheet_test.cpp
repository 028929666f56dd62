// The trip sheet over a real database on both engines: trips start, load, save, move and delete as the users of
// several connections expect; distances keep their precision; a failed save leaves the database as it was (trips
// other users hold: DV_TripSheetHeld_test.cpp). The panes run with their real templates, without a window.
#include "shell/TripSheetTestFixture.h"

namespace {

TEST_P(TripSheetTest, EmptyDatabaseStartsTripOneWithTheFirstActiveUnitAndKeepsItWhenLeft) {
    Unit("U9");
    Unit("U0", 'M', "N"); // retired: never a new trip's unit
    Unit("U5");
    auto sheet = Open();
    EXPECT_EQ(sheet->header->GetTripNumber(), "1");
    EXPECT_EQ(sheet->Cell("TripID"), "1");
    EXPECT_EQ(sheet->Cell("Truck"), "U5");
    EXPECT_EQ(sheet->Cell("Driver"), "Driver of U5");
    EXPECT_EQ(sheet->Cell("LicensePlate"), "PL-U5");
    EXPECT_EQ(sheet->Cell("RouteType"), "Practical");
    EXPECT_EQ(sheet->Cell("BordersOpen"), "Open");
    EXPECT_EQ(sheet->legs->LegCount(), 0);
    EXPECT_EQ(sheet->legs->RowsShown(), sheet->legs->MinRows());
    EXPECT_TRUE(sheet->layout->CanClose()); // leaving the new trip commits it
    sheet.reset();
    gDatabase.RollbackWork();
    EXPECT_EQ(DBCountRows("Trips"), 1);
    EXPECT_TRUE(boxes.Shown().empty()) << BoxTexts().front();
}

// Legs typed in the unit's odometer unit come back the same, and are stored in miles.
struct UnitCase {
    char odometer;
    double typedNonToll, typedToll, storedNonToll;
    const char* label;
};


TEST_P(TripSheetTest, LegsInMilesAndKilometresComeBackAsTyped) {
    for (const UnitCase& c : {UnitCase{'M', 120.5, 7.25, 120.5, "Miles"},
                              UnitCase{'K', 100.0, 12.0, 62.137119223733397, "KMs"}}) {
        SCOPED_TRACE(std::string(1, c.odometer));
        const std::string unit = std::string("U") + c.odometer, trip = std::string("T") + c.odometer;
        Unit(unit, c.odometer);
        Trip(trip, "2026-03-01 08:00:00", unit);
        Exec("update Trips set StartOdometer = 1000 where Number = '" + trip + "'");
        {
            auto sheet = Open(trip);
            EXPECT_EQ(Sheet::Text(*sheet->legs, "DistLabel"), c.label);
            ASSERT_TRUE(sheet->legs->InsertLeg(1));
            ASSERT_TRUE(sheet->legs->InsertLeg(2));
            TripLeg* first = sheet->legs->FindLeg(1);
            TripLeg* second = sheet->legs->FindLeg(2);
            first->Jurisdiction = "IL";
            first->NonTollMiles = c.typedNonToll;
            first->TollMiles = c.typedToll;
            second->Jurisdiction = "IN";
            second->NonTollMiles = 50;
            sheet->legs->SetModified(true);
            sheet->legs->ShowLegs(1);
            ASSERT_TRUE(sheet->header->SaveTrip(true, true));
        }
        EXPECT_NEAR(Stored("select NonTollMiles from TripLegs where TripNumber = '" + trip + "' and LegSequence = 1"),
                    c.storedNonToll, 1e-9);
        auto again = Open(trip);
        const TripLeg* first = again->legs->FindLeg(1);
        ASSERT_NE(first, nullptr);
        EXPECT_EQ(first->Jurisdiction, "IL");
        EXPECT_NEAR(first->NonTollMiles, c.typedNonToll, 1e-9);
        EXPECT_NEAR(first->TollMiles, c.typedToll, 1e-9);
        // The distance-entry sheet computes the odometers from the start odometer, in the unit shown.
        const double start = c.odometer == 'K' ? 1609.344 : 1000;
        EXPECT_NEAR(again->legs->CellNumber(DV_TripSheetBody::kExitOdometer, 2), start + c.typedNonToll + c.typedToll + 50,
                    1e-6);
        EXPECT_NEAR(again->header->GetBook()->GetNumberRC(4, 4), start + c.typedNonToll + c.typedToll + 50, 1e-6);
        again->header->SaveTrip(true, true);
    }
}

TEST_P(TripSheetTest, DistancesKeepFullPrecisionAndOnlyTheCellRoundsThem) {
    Unit("UK", 'K');
    Trip("T1", "2026-03-01 08:00:00", "UK");
    Leg("T1", 1, "IL", 10.26, 1010.26);
    Leg("T1", 2, "IN", 0.04, 1010.3, 1.0 / 3);
    {
        auto sheet = Open("T1");
        // 16.512 km shown to one decimal; the odometer keeps its digits in memory too.
        const platform::ss::Book& book = *sheet->legs->GetBook();
        const int row = sheet->legs->GetHeaderRow() + 1, col = sheet->legs->GetColumn(DV_TripSheetBody::kDistNonToll);
        const auto& workbook = book.GetWorkbook();
        EXPECT_EQ(platform::ss::FormatValue(workbook.GetValue(book.CurrentSheet(), row, col),
                                            workbook.GetFormat(book.CurrentSheet(), row, col).numberFormat)
                      .text,
                  "16.5");
        EXPECT_DOUBLE_EQ(sheet->legs->FindLeg(1)->NonTollMiles, 10.26 * 1.609344);
        EXPECT_DOUBLE_EQ(sheet->legs->FindLeg(2)->NonTollMiles, 0.04 * 1.609344); // not 0.1
        sheet->legs->SetModified(true); // a save that changes nothing of the legs
        ASSERT_TRUE(sheet->header->SaveTrip(true, true));
    }
    // Written back exactly as read: the tax base does not drift with each save.
    EXPECT_EQ(Stored("select NonTollMiles from TripLegs where LegSequence = 1"), 10.26);
    EXPECT_EQ(Stored("select NonTollMiles from TripLegs where LegSequence = 2"), 0.04);
    EXPECT_EQ(Stored("select TollMiles from TripLegs where LegSequence = 2"), 1.0 / 3);
    EXPECT_EQ(Stored("select ExitOdometer from TripLegs where LegSequence = 2"), 1010.3);
}

TEST_P(TripSheetTest, OdometerEntryStoresTheComputedDistance) {
    Unit("U1");
    Trip("T1", "2026-03-01 08:00:00");
    Exec("update Trips set StartOdometer = 500");
    {
        auto sheet = Open("T1", "O");
        EXPECT_FALSE(sheet->legs->IsOdometerComputed());
        ASSERT_TRUE(sheet->legs->InsertLeg(1));
        TripLeg* leg = sheet->legs->FindLeg(1);
        leg->Jurisdiction = "OH";
        leg->ExitOdometer = 620.5;
        leg->TollMiles = 99; // odometer entry has no toll column: stored as 0
        sheet->legs->SetModified(true);
        sheet->legs->ShowLegs(1);
        ASSERT_TRUE(sheet->header->SaveTrip(true, true));
    }
    EXPECT_DOUBLE_EQ(Stored("select NonTollMiles from TripLegs"), 120.5);
    EXPECT_EQ(Stored("select TollMiles from TripLegs"), 0);
    EXPECT_DOUBLE_EQ(Stored("select ExitOdometer from TripLegs"), 620.5);
}

TEST_P(TripSheetTest, NavigationFollowsStartDateThenNumber) {
    Unit("U1");
    Trip("T1", "2026-03-01 08:00:00");
    Trip("T3", "2026-03-02 08:00:00");
    Trip("T2", "2026-03-02 08:00:00");
    struct Step {
        const char* direction;
        const char* from;
        const char* date;
        bool stopAtEnd;
        bool result;
        const char* to;
    };
    auto check = [](const std::vector<Step>& steps) {
        for (const Step& s : steps) {
            std::string trip = s.from, date = s.date;
            EXPECT_EQ(FindAdjacentTrip(s.direction, trip, &date, s.stopAtEnd), s.result) << s.direction << s.from;
            EXPECT_EQ(trip, s.to) << s.direction << s.from;
        }
    };
    check({
        {">", "T1", "2026-03-01 08:00:00", false, true, "T2"}, // the smallest number of the next day
        {">", "T2", "2026-03-02 08:00:00", false, true, "T3"},
        {">", "T3", "2026-03-02 08:00:00", false, true, "T3"}, // the last trip stays
        {">", "T3", "2026-03-02 08:00:00", true, false, "T3"},
        {"<", "T2", "2026-03-02 08:00:00", false, true, "T1"}, // the largest number of the day before
        {"<", "T1", "2026-03-01 08:00:00", false, true, "T1"},
        {">", "", "", false, true, "T3"}, // no trip given: the latest trip
        {"<", "", "", false, true, "T1"},
    });
    Exec("delete from Trips where Number = 'T2'");
    check({
        {"<", "T2", "2026-03-02 08:00:00", false, true, "T1"}, // a deleted trip's date still finds its neighbours
        {">", "T2", "2026-03-02 08:00:00", false, true, "T3"},
    });
    Exec("delete from Trips");
    std::string trip = "T1";
    EXPECT_FALSE(FindAdjacentTrip(">", trip, nullptr, false));
    EXPECT_EQ(trip, "");
}

TEST_P(TripSheetTest, NextAndPreviousMoveThroughTheTripsFromTheSheet) {
    Unit("U1");
    Trip("T1", "2026-03-01 08:00:00");
    Trip("T2", "2026-03-02 08:00:00");
    Trip("T3", "2026-03-02 08:00:00");
    auto sheet = Open();
    EXPECT_EQ(sheet->header->GetTripNumber(), "T3"); // the last trip
    std::vector<std::string> seen;
    for (int i = 0; i < 3; ++i) {
        sheet->header->CmPreviousTrip();
        seen.push_back(sheet->header->GetTripNumber());
    }
    sheet->header->CmNextTrip();
    seen.push_back(sheet->header->GetTripNumber());
    EXPECT_EQ(seen, (std::vector<std::string>{"T2", "T1", "T1", "T2"}));
    EXPECT_EQ(DBCountRows("Trips"), 3); // moving creates nothing
}

TEST_P(TripSheetTest, DeleteRemovesTheLegsAndStopsAndShowsThePreviousTrip) {
    Unit("U1");
    Trip("T1", "2026-03-01 08:00:00");
    Trip("T2", "2026-03-02 08:00:00");
    Leg("T2", 1, "IL", 10, 10);
    Exec("insert into TripStops (TripNumber, StopSequence) values ('T2', 1)");
    Leg("T1", 1, "WI", 5, 5);
    auto sheet = Open("T2");
    sheet->header->DeleteTrip();
    EXPECT_EQ(sheet->header->GetTripNumber(), "T1");
    EXPECT_EQ(sheet->legs->FindLeg(1)->Jurisdiction, "WI");
    sheet->header->SaveTrip(true, true);
    EXPECT_EQ(DBCountRows("Trips", "Number = 'T2'"), 0);
    EXPECT_EQ(DBCountRows("TripLegs", "TripNumber = 'T2'"), 0);
    EXPECT_EQ(DBCountRows("TripStops", "TripNumber = 'T2'"), 0);
    EXPECT_EQ(DBCountRows("TripLegs", "TripNumber = 'T1'"), 1);
}

TEST_P(TripSheetTest, AFailedLegInsertLeavesTheDatabaseAsItWasAndKeepsWhatWasTyped) {
    Unit("U1");
    Trip("T1", "2026-03-01 08:00:00");
    Leg("T1", 1, "IL", 10, 110);
    Leg("T1", 2, "IN", 20, 130);
    gDatabase.CommitWork();
    const std::string before = Dump("T1");
    auto sheet = Open("T1");
    sheet->header->Record().SetString("Driver", "Changed driver");
    sheet->header->Record().SetModified(true);
    sheet->legs->FindLeg(1)->NonTollMiles = 999;
    // Two legs with one sequence: the second insert breaks the key, on either engine.
    TripLeg* twin = sheet->legs->NewLeg(true);
    twin->LegSequence = 2;
    twin->Jurisdiction = "OH";
    sheet->legs->SetModified(true);
    EXPECT_FALSE(sheet->header->SaveTrip(true, true));
    EXPECT_EQ(Dump("T1"), before);
    EXPECT_TRUE(sheet->legs->IsModified());
    EXPECT_TRUE(sheet->header->Record().IsModified());
    EXPECT_EQ(sheet->legs->FindLeg(1)->NonTollMiles, 999); // nothing typed is lost
    // Once the fault is gone the same sheet saves everything.
    twin->LegSequence = 3;
    EXPECT_TRUE(sheet->header->SaveTrip(true, true));
    EXPECT_EQ(DBCountRows("TripLegs", "TripNumber = 'T1'"), 3);
    EXPECT_EQ(DBCountRows("Trips", "Driver = 'Changed driver'"), 1);
}

TEST_P(TripSheetTest, SavingWhenOnlyTheLegsChangedWritesThemAndNothingElse) {
    Unit("U1");
    Trip("T1", "2026-03-01 08:00:00");
    Leg("T1", 1, "IL", 10, 110);
    auto sheet = Open("T1");
    EXPECT_FALSE(sheet->header->SaveTrip(true, true)); // nothing changed: nothing written
    EXPECT_TRUE(sheet->legs->DeleteLeg(1));
    sheet->legs->SetModified(true);
    EXPECT_TRUE(sheet->header->SaveTrip(true, true));
    EXPECT_EQ(DBCountRows("TripLegs"), 0);
    EXPECT_EQ(DBCountRows("Trips"), 1);
}

// A leg still being typed when another trip ID is typed into the header belongs to the trip left: it is saved
// with it, not lost with the legs the next trip brings.
TEST_P(TripSheetTest, ALegBeingTypedIsSavedWhenATripIDIsTypedIntoTheHeader) {
    Unit("U1");
    Trip("T1", "2026-03-01 08:00:00");
    Trip("T2", "2026-03-02 08:00:00");
    Leg("T1", 1, "IL", 10, 110);
    auto sheet = Open("T1");
    sheet->layout->show();
    DV_TripSheetBody& legs = *sheet->legs;
    legs.GetBook()->SetActiveCell(legs.GetHeaderRow() + 1, legs.GetColumn(DV_TripSheetBody::kDistNonToll));
    const QString typed = QStringLiteral("44");
    ASSERT_TRUE(legs.View()->StartEdit(&typed));
    ASSERT_TRUE(shelltest::TypeNamed(*sheet->header, "TripID", "T2"));
    EXPECT_EQ(sheet->header->GetTripNumber(), "T2");
    EXPECT_FALSE(legs.View()->IsEditing());
    EXPECT_EQ(Stored("select NonTollMiles from TripLegs where TripNumber = 'T1' and LegSequence = 1"), 44);
    EXPECT_EQ(legs.LegCount(), 0);
}

// A typed trip ID that no trip has starts that trip now, on the first active unit, and leaving keeps it; a load
// that names a unit takes that unit's fleet, driver and the default route choices even for a stored trip.
TEST_P(TripSheetTest, AnUnknownIDStartsThatTripAndAGivenUnitResetsItsFleetAndDriver) {
    Unit("U1");
    Unit("U2");
    Exec("update Units set FleetID = 'West' where ID = 'U2'");
    Trip("T1", "2026-03-01 08:00:00");
    Exec("update Trips set Driver = 'Someone', FleetID = 'Old', CostFormula = 'S', BordersOpen = 'N' "
         "where Number = 'T1'");
    gDatabase.CommitWork();
    auto sheet = Open("T1");
    EXPECT_EQ(sheet->Cell("Driver"), "Someone");

    std::string today;
    GetDateStringYMD(today, false);
    sheet->header->OpenTrip("Q-77");
    EXPECT_EQ(sheet->header->GetTripNumber(), "Q-77");
    EXPECT_EQ(sheet->Cell("Truck"), "U1");
    EXPECT_EQ(sheet->Cell("Driver"), "Driver of U1");
    EXPECT_EQ(shelltest::StoredText("select StartDate from Trips where Number = 'Q-77'").substr(0, 10),
              today.substr(0, 10));
    sheet->header->OpenTrip("T1"); // leaving the new trip commits it
    EXPECT_EQ(sheet->Cell("Driver"), "Someone");
    gDatabase.RollbackWork();
    EXPECT_EQ(DBCountRows("Trips", "Number = 'Q-77' and UnitID = 'U1'"), 1);

    sheet->header->LoadTrip("T1", 0, "U2");
    EXPECT_EQ(sheet->header->GetTripNumber(), "T1");
    EXPECT_EQ(sheet->Cell("Truck"), "U2");
    EXPECT_EQ(sheet->Cell("Driver"), "Driver of U2");
    EXPECT_EQ(sheet->Cell("RouteType"), "Practical");
    EXPECT_EQ(sheet->Cell("BordersOpen"), "Open");
    sheet->header->SaveTrip(true, true);
    EXPECT_EQ(DBCountRows("Trips", "Number = 'T1' and UnitID = 'U2' and Driver = 'Driver of U2' and "
                                   "CostFormula = 'P' and BordersOpen = 'Y'"),
              1);
}

TEST_P(TripSheetTest, LegRowsGrowWithTheLegsAndNeverShrinkBelowTheTemplate) {
    Unit("U1");
    Trip("T1", "2026-03-01 08:00:00");
    auto sheet = Open("T1");
    DV_TripSheetBody& legs = *sheet->legs;
    const int minimum = legs.MinRows();
    ASSERT_EQ(minimum, 20);
    for (short n = 1; n <= minimum; ++n)
        ASSERT_TRUE(legs.InsertLeg(n));
    EXPECT_EQ(legs.RowsShown(), minimum + 1); // one empty row after the last leg
    // Copied rows carry the template's formulas, moved to their row.
    legs.FindLeg(static_cast<short>(minimum))->NonTollMiles = 7;
    legs.ShowLegs(1);
    EXPECT_EQ(legs.GetBook()->GetFormulaRC(legs.GetHeaderRow() + minimum + 1, legs.GetExitOdometerColumn()).empty(),
              false);
    EXPECT_TRUE(legs.DeleteLeg(static_cast<short>(minimum)));
    EXPECT_EQ(legs.RowsShown(), minimum);
    EXPECT_TRUE(legs.DeleteLeg(1));
    EXPECT_EQ(legs.RowsShown(), minimum);
    EXPECT_FALSE(legs.DeleteLeg(40)); // nothing there, nothing renumbered
}

TEST_P(TripSheetTest, ALongTripGrowsANewSheetWithItsOdometersAndAShortOneTrimsIt) {
    Unit("U1");
    Trip("T1", "2026-03-01 08:00:00");
    Trip("T2", "2026-03-02 08:00:00");
    Exec("update Trips set StartOdometer = 1000 where Number in ('T1', 'T2')");
    const char* const states[] = {"IL", "IN", "OH"};
    for (int n = 1; n <= 30; ++n)
        Leg("T1", n, states[n % 3], n, 0, n % 2 ? 0.5 : 0);
    for (int n = 1; n <= 3; ++n)
        Leg("T2", n, states[n % 3], 100 * n, 0);
    auto sheet = Open("T1");
    DV_TripSheetBody& legs = *sheet->legs;
    // Each exit odometer is the start odometer plus every distance so far, the last one the trip's end odometer,
    // the grid a row longer than the legs, every row with its formulas.
    auto expectOdometers = [&](int count, auto distance) {
        ASSERT_EQ(legs.LegCount(), count);
        EXPECT_EQ(legs.RowsShown(), std::max(count + 1, legs.MinRows()));
        double odometer = 1000;
        for (short n = 1; n <= count; ++n) {
            odometer += distance(n);
            EXPECT_NEAR(legs.CellNumber(DV_TripSheetBody::kExitOdometer, n), odometer, 1e-9) << "leg " << n;
            EXPECT_FALSE(
                legs.GetBook()->GetFormulaRC(legs.GetHeaderRow() + n, legs.GetExitOdometerColumn()).empty());
        }
        double end = 0;
        EXPECT_TRUE(sheet->header->GetNamedNumber("EndOdometer", end));
        EXPECT_NEAR(end, odometer, 1e-9);
    };
    auto longTrip = [](short n) { return n + (n % 2 ? 0.5 : 0); };
    auto shortTrip = [](short n) { return 100.0 * n; };
    expectOdometers(30, longTrip);
    sheet->header->LoadTrip("T2", 0);
    expectOdometers(3, shortTrip);
    EXPECT_TRUE(legs.GetBook()->GetTextRC(legs.GetHeaderRow() + 4, legs.GetExitOdometerColumn()).empty())
        << "no leg, no odometer";
    sheet->header->LoadTrip("T1", 0);
    expectOdometers(30, longTrip);
    EXPECT_TRUE(BoxTexts().empty());
}

TEST_P(TripSheetTest, InsertingFirstTakesTheDateOfTheLegThatWasFirst) {
    Unit("U1");
    Trip("T1", "2026-03-01 08:00:00");
    Leg("T1", 1, "IL", 10, 110);
    Exec("update TripLegs set EnterDate = '2026-03-01 09:30:00'");
    auto sheet = Open("T1");
    ASSERT_TRUE(sheet->legs->InsertLeg(1));
    EXPECT_EQ(sheet->legs->FindLeg(2)->Jurisdiction, "IL");
    EXPECT_EQ(sheet->legs->FindLeg(1)->EnterDate, sheet->legs->FindLeg(2)->EnterDate);
    EXPECT_EQ(sheet->legs->LegCount(), 2);
}

// Fills the New Trip ID dialog and presses OK; the dialog stays open when OK is refused.
void FillNewTrip(DV_NewTripDlg& dialog, const std::string& trip, const std::string& unit) {
    dialog.ControlAs<QLineEdit>(DV_NewTripDlg::kTripIdEdit)->setText(QString::fromStdString(trip));
    dialog.ControlAs<QComboBox>(DV_NewTripDlg::kUnitCombo)->setEditText(QString::fromStdString(unit));
    dialog.Dispatch(platform::IDOK);
}

TEST_P(TripSheetTest, NewTripDialogProposesTheNextNumberOffersActiveUnitsAndRefusesBadEntries) {
    Unit("U1");
    Unit("U2");
    Unit("U0", 'M', "N");
    Trip("98", "2026-03-01 08:00:00");
    Trip("99", "2026-03-02 08:00:00");
    Trip("A7", "2026-03-03 08:00:00");
    auto sheet = Open("99");
    const struct {
        const char* trip;
        const char* unit;
        const char* message; // nullptr: accepted
    } cases[] = {
        {"O'Hare", "U0'", "Apostrophe is not allowed in trip ID!"},  // the trip ID is checked before the unit
        {"12/3", "U1", "Forward slash is not allowed in trip ID!"},
        {"12", "U'1", "Apostrophe is not allowed in unit ID!"},
        {"12", "U0", "Invalid unit ID!"},                             // exists, but retired
        {"12", "U7", "Invalid unit ID!"},
        {"  T12  ", "U2", nullptr},
    };
    platform::ScriptedModals modals;
    std::string proposedTrip, proposedUnit;
    std::vector<std::string> offered;
    std::vector<std::string> refusals;
    bool closed = false;
    modals.OnDialog([&](QDialog& shown) {
        auto& dialog = dynamic_cast<DV_NewTripDlg&>(shown);
        EXPECT_EQ(dialog.windowTitle().toStdString(), "New Trip ID");
        proposedTrip = dialog.ControlAs<QLineEdit>(DV_NewTripDlg::kTripIdEdit)->text().toStdString();
        auto* combo = dialog.ControlAs<QComboBox>(DV_NewTripDlg::kUnitCombo);
        proposedUnit = combo->currentText().toStdString();
        for (int i = 0; i < combo->count(); ++i)
            offered.push_back(combo->itemText(i).toStdString());
        for (const auto& c : cases) {
            boxes.Clear();
            FillNewTrip(dialog, c.trip, c.unit);
            refusals.push_back(boxes.Shown().empty() ? std::string() : boxes.Shown()[0].text);
        }
        closed = dialog.result() == platform::IDOK;
    });
    ASSERT_TRUE(platform::RouteCommand(tripmenu::kNewTrip, sheet->layout.get()));
    EXPECT_EQ(proposedTrip, "100");
    EXPECT_EQ(proposedUnit, "U1");
    EXPECT_EQ(offered, (std::vector<std::string>{"U1", "U2"}));
    ASSERT_EQ(refusals.size(), std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(refusals[i], cases[i].message ? cases[i].message : "") << cases[i].trip << " / " << cases[i].unit;
    EXPECT_TRUE(closed);
    // The new trip, trimmed, on the chosen unit with its driver; stored when it is left.
    EXPECT_EQ(sheet->header->GetTripNumber(), "T12");
    EXPECT_EQ(sheet->Cell("Truck"), "U2");
    EXPECT_EQ(sheet->Cell("Driver"), "Driver of U2");
    EXPECT_EQ(sheet->legs->LegCount(), 0);
    sheet->header->SaveTrip(true, true);
    EXPECT_EQ(DBCountRows("Trips", "Number = 'T12' and UnitID = 'U2'"), 1);
}

TEST_P(TripSheetTest, NewTripWithAnExistingIDOpensThatTripAndCancelChangesNothing) {
    Unit("U1");
    Unit("U2");
    Trip("T1", "2026-03-01 08:00:00");
    Trip("T2", "2026-03-02 08:00:00", "U2");
    Leg("T2", 1, "WI", 5, 5);
    gDatabase.CommitWork();
    auto sheet = Open("T1");
    platform::ScriptedModals modals;
    modals.OnDialog([](QDialog& shown) { shown.reject(); });
    ASSERT_TRUE(platform::RouteCommand(tripmenu::kNewTrip, sheet->layout.get()));
    EXPECT_EQ(sheet->header->GetTripNumber(), "T1");
    modals.OnDialog([](QDialog& shown) { FillNewTrip(dynamic_cast<DV_NewTripDlg&>(shown), "T2", "U1"); });
    ASSERT_TRUE(platform::RouteCommand(tripmenu::kNewTrip, sheet->layout.get()));
    EXPECT_EQ(sheet->header->GetTripNumber(), "T2");
    EXPECT_EQ(sheet->Cell("Truck"), "U2"); // its own unit, not the one chosen
    EXPECT_EQ(sheet->Cell("Driver"), "Driver of U2");
    EXPECT_EQ(sheet->legs->LegCount(), 1);
    sheet->header->SaveTrip(true, true);
    EXPECT_EQ(DBCountRows("Trips"), 2);
    EXPECT_EQ(DBCountRows("TripLegs", "TripNumber = 'T2'"), 1);
}

TEST_P(TripSheetTest, DuplicateCopiesTheTripWithItsLegsAndStopsUnderTheNewNumberDatedNow) {
    Unit("U1");
    Unit("U2");
    Trip("T1", "2026-03-01 08:00:00");
    Exec("update Trips set CostFormula = 'S', BordersOpen = 'N', Trailer = 'TR9', Origin = 'Chicago, IL', "
         "Destination = 'Columbus, OH', Driver = 'Pat', StartOdometer = 1000 where Number = 'T1'");
    Leg("T1", 1, "IL", 38.2, 1038.2);
    Leg("T1", 2, "IN", 121.4, 1191.2, 31.6);
    Exec("insert into TripStops (TripNumber, StopSequence, Vendor, CityZip, Jurisdiction, StopType, StopDate, "
         "Gallons, Cost) values ('T1', 1, 'Pilot', 'Gary, IN', 'IN', 'FP', '2026-03-01 10:00:00', 120.5, 410.25)");
    Exec("insert into TripStops (TripNumber, StopSequence, CityZip, StopType) values ('T1', 2, 'Dayton, OH', 'ST')");
    Trip("T3", "2026-03-05 08:00:00");
    Exec("update Trips set StartOdometer = 1500 where Number = 'T3'"); // U1's last trip: no legs, ends at 1500
    gDatabase.CommitWork();
    const std::string source = Dump("T1");
    auto sheet = Open("T1");
    const auto duplicate = [&](const char* trip, const char* unit) {
        platform::ScriptedModals modals;
        modals.OnDialog([=](QDialog& shown) {
            auto& dialog = dynamic_cast<DV_NewTripDlg&>(shown);
            EXPECT_EQ(dialog.ControlAs<QComboBox>(DV_NewTripDlg::kUnitCombo)->currentText().toStdString(), "U1");
            FillNewTrip(dialog, trip, unit);
        });
        return platform::RouteCommand(tripmenu::kDuplicateTrip, sheet->layout.get());
    };
    // The same unit keeps the trip's driver; another unit brings its own. A copy is a new trip of now: it starts
    // where its truck's last trip ended (U1's T3 at 1500; U2 has none), and its legs keep their distances.
    ASSERT_TRUE(duplicate("T5", "U1"));
    EXPECT_EQ(sheet->header->GetTripNumber(), "T5");
    EXPECT_EQ(sheet->Cell("Driver"), "Pat");
    double shown = -1;
    ASSERT_TRUE(sheet->header->GetNamedNumber("StartOdometer", shown));
    EXPECT_NEAR(shown, 1500, 1e-9);
    sheet->header->OpenTrip("T1");
    ASSERT_TRUE(duplicate("T6", "U2"));
    EXPECT_EQ(sheet->header->GetTripNumber(), "T6");
    EXPECT_EQ(sheet->Cell("Truck"), "U2");
    EXPECT_EQ(sheet->Cell("Driver"), "Driver of U2");
    EXPECT_EQ(sheet->legs->LegCount(), 2);
    ASSERT_TRUE(sheet->header->GetNamedNumber("StartOdometer", shown));
    EXPECT_EQ(shown, 0);
    sheet->header->SaveTrip(true, true);
    const struct {
        const char* copy;
        double start;
    } starts[] = {{"T5", 1500}, {"T6", 0}};
    for (const auto& [copy, start] : starts) {
        SCOPED_TRACE(copy);
        const std::string legOf = std::string("select ExitOdometer from TripLegs where TripNumber = '") + copy +
                                  "' and LegSequence = ";
        EXPECT_NEAR(Stored(std::string("select StartOdometer from Trips where Number = '") + copy + "'"), start,
                    1e-9);
        EXPECT_NEAR(Stored(legOf + "1"), start + 38.2, 1e-9);
        EXPECT_NEAR(Stored(legOf + "2"), start + 191.2, 1e-9);
        const std::string is = std::string("Number = '") + copy + "'";
        EXPECT_EQ(DBCountRows("Trips", (is + " and CostFormula = 'S' and BordersOpen = 'N' and Trailer = 'TR9' and "
                                        "Origin = 'Chicago, IL' and Destination = 'Columbus, OH'").c_str()), 1);
        EXPECT_EQ(DBCountRows("Trips", (is + " and StartDate > '2026-12-01'").c_str()), 1); // dated now
        const std::string of = std::string("TripNumber = '") + copy + "'";
        EXPECT_EQ(DBCountRows("TripLegs", (of + " and LegSequence = 1 and Jurisdiction = 'IL' and NonTollMiles = "
                                                "38.2").c_str()), 1);
        EXPECT_EQ(DBCountRows("TripLegs", (of + " and LegSequence = 2 and Jurisdiction = 'IN' and TollMiles = 31.6 "
                                                "and EnterDate > '2026-12-01'").c_str()), 1);
        EXPECT_EQ(DBCountRows("TripStops", (of + " and StopSequence = 1 and Vendor = 'Pilot' and StopType = 'FP' "
                                                 "and Gallons = 120.5 and Cost = 410.25 and StopDate > '2026-12-01'")
                                                .c_str()), 1);
        EXPECT_EQ(DBCountRows("TripStops", (of + " and StopSequence = 2 and CityZip = 'Dayton, OH'").c_str()), 1);
    }
    EXPECT_EQ(Dump("T1"), source);
    EXPECT_EQ(DBCountRows("TripStops", "TripNumber = 'T1' and StopDate = '2026-03-01 10:00:00'"), 1);
    // An existing ID opens that trip instead of copying onto it.
    sheet->header->OpenTrip("T1");
    ASSERT_TRUE(duplicate("T3", "U2"));
    EXPECT_EQ(sheet->header->GetTripNumber(), "T3");
    EXPECT_EQ(sheet->legs->LegCount(), 0);
    sheet->header->SaveTrip(true, true);
    EXPECT_EQ(DBCountRows("TripLegs", "TripNumber = 'T3'"), 0);
    EXPECT_EQ(Dump("T1"), source);
}

TEST_P(TripSheetTest, ChangeTripIDAsksBeforeOverwritingAndIgnoresTheSameID) {
    Unit("U1");
    Trip("7", "2026-03-01 08:00:00");
    Trip("T2", "2026-03-02 08:00:00");
    Leg("7", 1, "IL", 10, 110);
    Leg("T2", 1, "WI", 5, 5);
    gDatabase.CommitWork();
    auto sheet = Open("7");
    platform::ScriptedModals modals;
    std::string proposal;
    const auto change = [&](const std::string& typed) {
        modals.OnDialog([&, typed](QDialog& shown) {
            auto& input = dynamic_cast<platform::Dialog&>(shown);
            EXPECT_EQ(input.windowTitle().toStdString(), "Change Trip ID");
            auto* edit = input.ControlAs<QLineEdit>(TInputDialog::kEdit);
            proposal = edit->text().toStdString();
            edit->setText(QString::fromStdString(typed));
            input.Dispatch(platform::IDOK);
        });
        boxes.Clear();
        return platform::RouteCommand(tripmenu::kChangeTripID, sheet->layout.get());
    };
    ASSERT_TRUE(change("7"));
    EXPECT_EQ(proposal, "8");
    EXPECT_TRUE(boxes.Shown().empty());
    ASSERT_TRUE(change("T'2"));
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_EQ(boxes.Shown()[0].title, "Invalid Trip ID");
    boxes.Answer(platform::BoxAnswer::No);
    ASSERT_TRUE(change("T2"));
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_EQ(boxes.Shown()[0].title, "WARNING");
    EXPECT_EQ(boxes.Shown()[0].text, "Trip T2 already exists!\nWould you like to overwrite it?");
    EXPECT_EQ(sheet->header->GetTripNumber(), "7");
    EXPECT_EQ(DBCountRows("TripLegs", "TripNumber = 'T2' and Jurisdiction = 'WI'"), 1);
    boxes.Answer(platform::BoxAnswer::Yes);
    ASSERT_TRUE(change(" T2 "));
    EXPECT_EQ(sheet->header->GetTripNumber(), "T2");
    sheet->header->SaveTrip(true, true);
    EXPECT_EQ(DBCountRows("Trips"), 1);
    EXPECT_EQ(DBCountRows("TripLegs", "TripNumber = 'T2' and Jurisdiction = 'IL'"), 1);
}

TEST_P(TripSheetTest, PrintingPutsFortyEightLegRowsOnAPage) {
    Unit("U1");
    Trip("T1", "2026-03-01 08:00:00");
    for (int n = 1; n <= 60; ++n)
        Leg("T1", n, "IL", n, 1000 + n);
    auto sheet = Open("T1");
    ASSERT_EQ(sheet->legs->RowsShown(), 61);
    const auto pdf = Database().Folder() / "trip.pdf";
    QPrinter printer;
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(QString::fromStdString(pdf.string()));
    ASSERT_TRUE(sheet->layout->Print(false, printer));
    const std::string bytes = testsupport::ReadAll(pdf);
    size_t pages = 0;
    for (size_t at = bytes.find("/Type /Page"); at != std::string::npos; at = bytes.find("/Type /Page", at + 1))
        if (bytes.compare(at, 12, "/Type /Pages") != 0)
            ++pages;
    EXPECT_EQ(pages, 2u); // 63 rows: 48, then 15
}

TEST_P(TripSheetTest, APrintThatCannotStartIsToldUnderTheProgramsName) {
    Unit("U1");
    Trip("T1", "2026-03-01 08:00:00");
    auto sheet = Open("T1");
    QPrinter printer;
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(QString::fromStdString((Database().Folder() / "no such folder" / "trip.pdf").string()));
    boxes.Clear();
    EXPECT_FALSE(sheet->layout->Print(false, printer));
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_EQ(boxes.Shown()[0].title, "TRAKVEL|Dervane");
    EXPECT_EQ(boxes.Shown()[0].text, "Error printing Trip Sheet.\nEror code: 1");
    EXPECT_EQ(boxes.Shown()[0].icon, platform::BoxIcon::Error);
}

// Change Trip ID's box takes thirty characters; a new ID longer than a trip's number holds is told before anything
// is saved, deleted or renamed, on both engines (one of which would store it, the other refuse it mid-rename).
TEST_P(TripSheetTest, ChangeTripIDRefusesAnIDLongerThanATripsNumberHolds) {
    Unit("U1");
    Trip("T1", "2026-03-01 08:00:00");
    Leg("T1", 1, "IL", 10, 110);
    gDatabase.CommitWork();
    const std::string before = Dump("T1");
    auto sheet = Open("T1");
    platform::ScriptedModals modals;
    int limit = 0;
    const auto change = [&](const std::string& typed) {
        modals.OnDialog([&, typed](QDialog& shown) {
            auto& input = dynamic_cast<platform::Dialog&>(shown);
            auto* edit = input.ControlAs<QLineEdit>(TInputDialog::kEdit);
            limit = edit->maxLength();
            edit->setText(QString::fromStdString(typed));
            input.Dispatch(platform::IDOK);
        });
        boxes.Clear();
        return platform::RouteCommand(tripmenu::kChangeTripID, sheet->layout.get());
    };
    const std::string longest(20, 'N');
    const struct {
        std::string typed;
        bool renamed; // else refused with the box
    } cases[] = {{std::string(30, 'N'), false}, {std::string(21, 'N'), false}, {" " + longest + " ", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        ASSERT_TRUE(change(c.typed));
        EXPECT_EQ(limit, 30);
        if (!c.renamed) {
            ASSERT_EQ(boxes.Shown().size(), 1u);
            EXPECT_EQ(boxes.Shown()[0].title, "Too long");
            EXPECT_EQ(boxes.Shown()[0].text, "The trip ID holds at most 20 characters; " +
                                                 std::to_string(c.typed.size()) + " were typed.");
            EXPECT_EQ(sheet->header->GetTripNumber(), "T1");
            EXPECT_EQ(Dump("T1"), before);
            EXPECT_EQ(DBCountRows("Trips"), 1);
        } else {
            EXPECT_TRUE(boxes.Shown().empty());
            EXPECT_EQ(sheet->header->GetTripNumber(), longest);
        }
    }
    ASSERT_TRUE(sheet->layout->CanClose());
    EXPECT_EQ(DBCountRows("TripLegs", ("TripNumber = '" + longest + "' and Jurisdiction = 'IL'").c_str()), 1);
    EXPECT_EQ(DBCountRows("Trips"), 1);
}

TEST_P(TripSheetTest, BorderStatesListEveryJurisdictionsRealNeighbours) {
    struct Pair {
        const char* code;
        const char* neighbour;
        bool shares;
    } pairs[] = {{"NY", "ON", true},  {"NY", "PA", true},  {"QC", "NB", true},  {"PQ", "ON", true},
                 {"TX", "NM", true},  {"TX", "CH", true},  {"MI", "WI", true},  {"WA", "BC", true},
                 {"DE", "NJ", true},  {"NJ", "DE", true},  {"GJ", "ZT", true},  // across the Delaware; in Mexico
                 {"AZ", "CO", false}, {"NM", "UT", false}, {"CA", "TX", false}, {"HI", "AK", false}};
    for (const Pair& p : pairs) {
        std::string where;
        DB_Query::MakeCondition(where, "Abbreviation", p.code);
        DB_Record row("BorderStates", "*", where.c_str());
        ASSERT_TRUE(row.Read()) << p.code;
        bool found = false;
        for (int i = 1; i <= 10 && !found; ++i) {
            std::string border;
            const std::string column = "Border" + std::to_string(i);
            if (row.IsNull(column))
                break;
            row.GetString(column, border);
            found = border == p.neighbour;
        }
        EXPECT_EQ(found, p.shares) << p.code << " " << p.neighbour;
    }
    EXPECT_EQ(DBCountRows("Jurisdictions", "Country <> 'Mexico' and Abbreviation not in (select Abbreviation from "
                                           "BorderStates) and Abbreviation <> 'MX'"),
              0);
}

DERVANE_DB_TEST_SUITE(TripSheetTest);

} // namespace
