// Imports run from the main window while a trip sheet, or the stops window over it, shows a trip the import
// changes: once the import dialog closes, the windows show the trip as stored and hold it again, so that a later
// save from them neither writes an older value back over what the import stored nor loses a trip the import's
// rollback took with it. Both engines.
#include "import/ImportWindowFixture.h"

#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>

#include "foundation/db/DBTrace.h"
#include "foundation/ui/TInputDialog.h"
#include "platform/window/CommandTable.h"
#include "shell/DV_FuelAndStopsSheet.h"
#include "shell/DV_NewTripDlg.h"
#include "shell/DV_StopSheet.h"
#include "shell/DV_TripList.h"
#include "shell/DV_TripSheetBody.h"
#include "shell/DV_TripSheetID.h"
#include "shell/DV_TripSheetLayout.h"
#include "shell/MainWinMDIChild.h"
#include "shell/MainWinMDIClient.h"
#include "shell/TripLeg.h"
#include "shell/testing/WindowTesting.h"

namespace fs = std::filesystem;

namespace {
using namespace importwindow;

class ImportOpenWindowsTest : public ImportWindowTest {
protected:
    ImportOpenWindowsTest() { tripSheets_ = TRIPSHEET_TEMPLATE_DIR; }

    MainWinMDIClient& Client() { return *windows_.MDIClient(); }

    // Edit > Trip Sheets: the sheet's header pane, showing the last trip.
    DV_TripSheetID& OpenTripSheet() {
        EXPECT_TRUE(ChooseMenu(Window(), "&Edit", "&Trip Sheets..."));
        shelltest::Settle();
        EXPECT_EQ(Client().TripSheetChildren().size(), 1u);
        return *Client().TripSheetChildren().front()->GetTripSheetLayout()->GetHeaderPane();
    }

    DV_FuelAndStopsSheet* StopsWindow() {
        for (QMdiSubWindow* sub : Client().Area()->subWindowList())
            if (auto* stops = dynamic_cast<DV_FuelAndStopsSheet*>(sub)) return stops;
        return nullptr;
    }

    // File > Close on the trip sheet: its trip saved and committed.
    void CloseTripSheet() {
        ASSERT_TRUE(ChooseMenu(Window(), "&File", "&Close"));
        shelltest::Settle();
        EXPECT_TRUE(Client().TripSheetChildren().empty());
    }

    // Whether another user, on a second connection, finds the trip held (as a trip sheet holds its trip).
    bool HeldForOthers(const std::string& number) {
        DB_General other;
        Database().Configure(other);
        if (!other.OpenDB()) {
            ADD_FAILURE() << "no second connection";
            return false;
        }
        std::string where;
        DB_Query::MakeCondition(where, "Number", number);
        DB_Record trip("Trips", "*", where.c_str());
        trip.UseDatabase(other);
        other.SetTempIsolation2();
        bool locked = false;
        {
            DBQuietLocks quiet; // a held trip is the answer here, not an error to show
            trip.Read(&locked);
        }
        other.SetTempIsolation0();
        other.RollbackWork();
        other.CloseDB();
        return locked;
    }

    static std::string Column(const char* table, const char* column, const std::string& where) {
        DB_Record row(table, column, where.c_str());
        std::string value = "(none)";
        if (row.Read()) row.GetString(column, value);
        return value;
    }
};

// A unit file with a fleet field moves the unit to another fleet from a date on, and its trips from that date with
// it. The trip sheet showing such a trip shows the new fleet, and a change typed afterwards is saved with it
// instead of the old fleet the sheet had read.
TEST_P(ImportOpenWindowsTest, AUnitMovedToAnotherFleetMovesTheShownTripAndTheSheetsSaveKeepsIt) {
    Exec("insert into Fleets (FleetName) values ('EAST')");
    Exec("insert into Fleets (FleetName) values ('WEST')");
    Exec("update Units set FleetID = 'EAST' where ID = 'U1'");
    Exec("insert into UnitHistory (RecordNumber, UnitID, AssignmentDate, FleetName) values (1, 'U1', '2026-01-01', "
         "'EAST')");
    Exec("insert into Trips (Number, UnitID, FleetID, Driver, StartDate, EndDate) values ('T1', 'U1', 'EAST', 'Sam', "
         "'2026-03-05 08:00:00', '2026-03-05 17:00:00')");
    ImportFormat format("Fleets", 5);
    for (ImpField& field : format.Fields) field.ColumnNumber = 0;
    format.Fields[0].ColumnNumber = 1;   // unit ID
    format.Fields[13].ColumnNumber = 2;  // fleet
    format.Fields[14].ColumnNumber = 3;  // assignment date
    format.Fields[14].FormatString = "MMDDYYYY";
    ASSERT_TRUE(format.Save());
    ASSERT_TRUE(gDatabase.CommitWork());

    DV_TripSheetID& header = OpenTripSheet();
    ASSERT_EQ(header.GetTripNumber(), "T1");
    EXPECT_EQ(shelltest::NamedText(header, "Fleet"), "EAST");
    EXPECT_TRUE(HeldForOthers("T1"));

    decisions_.decision = DV_ProcessingDlg::kSaveData;
    ImportThroughTheMenu(WriteFile("fleets.csv", {"U1,WEST,03/01/2026"}), false, 5, {}, "Fleets");
    ASSERT_EQ(decisions_.finalMessage, "Process finished. Report is in fleets.LOG file.");
    ASSERT_EQ(Column("Trips", "FleetID", "Number = 'T1'"), "WEST");
    EXPECT_EQ(header.GetTripNumber(), "T1");
    EXPECT_EQ(shelltest::NamedText(header, "Fleet"), "WEST");
    EXPECT_TRUE(HeldForOthers("T1")) << "the import's commit let go of the trip: the sheet holds it again";

    ASSERT_TRUE(shelltest::TypeNamed(header, "Driver", "Bob"));
    CloseTripSheet();
    EXPECT_EQ(Column("Trips", "Driver", "Number = 'T1'"), "Bob");
    EXPECT_EQ(Column("Trips", "FleetID", "Number = 'T1'"), "WEST");
}

// A trip typed as new on the sheet is held in the open transaction, not yet committed: an import answered with
// Don't Save rolls it back with the import's rows. The sheet writes it again, so that closing the sheet stores the
// trip (with what was typed after the import) rather than reporting saved a trip that is no longer there.
TEST_P(ImportOpenWindowsTest, DontSaveWhileTheSheetHoldsANewTripKeepsThatTrip) {
    Exec("insert into Trips (Number, UnitID, Driver, StartDate, EndDate) values ('T1', 'U1', 'Sam', "
         "'2026-03-05 08:00:00', '2026-03-05 17:00:00')");
    ASSERT_TRUE(gDatabase.CommitWork());
    DV_TripSheetID& header = OpenTripSheet();
    ASSERT_TRUE(shelltest::TypeNamed(header, "TripID", "N9"));
    ASSERT_EQ(header.GetTripNumber(), "N9");
    ASSERT_EQ(Count("Trips", "Number = 'N9'"), 1) << "held, not committed";

    decisions_.decision = DV_ProcessingDlg::kDontSave;
    ImportThroughTheMenu(WriteFile("april.trp", {importtest::TrpLine("W01", "U1", "04/01/2026", "0600AM", "Chicago, IL"),
                                                 importtest::TrpLine("W01", "U1", "04/01/2026", "0200PM", "Columbus, OH")}));
    ASSERT_EQ(decisions_.finalMessage, "Process cancelled. Report is in april.LOG file.");
    EXPECT_EQ(Count("Trips", "Number = 'W01'"), 0);
    EXPECT_EQ(Count("Trips", "Number = 'N9'"), 1) << "the shown new trip is held again";

    ASSERT_TRUE(shelltest::TypeNamed(header, "Driver", "Zed"));
    CloseTripSheet();
    EXPECT_EQ(Column("Trips", "Driver", "Number = 'N9'"), "Zed");
    EXPECT_EQ(Column("Trips", "UnitID", "Number = 'N9'"), "U1");
}

// What the user typed on the sheet before an import is written back with the trip once the import is done, but
// only in the open transaction: it stays a change to save. A second import answered with Don't Save rolls it back
// too, and the sheet must still show it and store it when closed, not load the trip as stored over it.
TEST_P(ImportOpenWindowsTest, ATypedChangeOutlivesTwoImportsRolledBackAndIsSavedWithTheSheet) {
    Exec("insert into Trips (Number, UnitID, Driver, StartDate, EndDate) values ('T1', 'U1', 'Sam', "
         "'2026-03-05 08:00:00', '2026-03-05 17:00:00')");
    Exec("insert into TripLegs (TripNumber, LegSequence, Jurisdiction, ExitOdometer, NonTollMiles, TollMiles) values "
         "('T1', 1, 'IL', 100, 100, 0)");
    ASSERT_TRUE(gDatabase.CommitWork());
    DV_TripSheetID& header = OpenTripSheet();
    ASSERT_EQ(header.GetTripNumber(), "T1");
    DV_TripSheetBody& legs = *header.Legs();
    ASSERT_NE(legs.FindLeg(1), nullptr);
    ASSERT_TRUE(shelltest::TypeNamed(header, "Driver", "Bob"));
    ASSERT_TRUE(shelltest::Type(legs, legs.GetHeaderRow() + 1, legs.GetColumn(DV_TripSheetBody::kPermitNumber), "P-77"));

    const fs::path file = WriteFile("april.trp", {importtest::TrpLine("W01", "U1", "04/01/2026", "0600AM", "Chicago, IL"),
                                                  importtest::TrpLine("W01", "U1", "04/01/2026", "0200PM", "Columbus, OH")});
    for (int run = 1; run <= 2; ++run) {
        SCOPED_TRACE(run);
        decisions_ = Decisions{};
        decisions_.decision = DV_ProcessingDlg::kDontSave;
        ImportThroughTheMenu(file);
        ASSERT_EQ(decisions_.finalMessage, "Process cancelled. Report is in april.LOG file.");
        EXPECT_EQ(header.GetTripNumber(), "T1");
        EXPECT_EQ(shelltest::NamedText(header, "Driver"), "Bob");
        ASSERT_NE(legs.FindLeg(1), nullptr);
        EXPECT_EQ(legs.FindLeg(1)->PermitNumber, "P-77");
        EXPECT_TRUE(HeldForOthers("T1"));
    }
    EXPECT_EQ(Count("Trips", "Number = 'W01'"), 0);

    CloseTripSheet();
    EXPECT_EQ(Column("Trips", "Driver", "Number = 'T1'"), "Bob");
    EXPECT_EQ(Count("TripLegs", "TripNumber = 'T1' and LegSequence = 1 and PermitNumber = 'P-77'"), 1);
}

// A fuel purchase imported into the trip whose stops window is open: the window shows it once the import is
// done, and a stop changed there afterwards is saved beside it instead of the window's older list replacing the
// trip's stops.
TEST_P(ImportOpenWindowsTest, AFuelPurchaseImportedIntoTheTripOfTheOpenStopsWindowSurvivesItsSave) {
    Exec("insert into Trips (Number, UnitID, StartDate, EndDate, Origin, Destination) values "
         "('T100', 'U1', '2026-03-01 08:00:00', '2026-03-10 18:00:00', 'Boston, MA', 'Hartford, CT')");
    Exec("insert into TripStops (TripNumber, StopSequence, StopType, Jurisdiction) values ('T100', 1, 'RV', 'MA')");
    ASSERT_TRUE(gDatabase.CommitWork());
    DV_TripSheetID& header = OpenTripSheet();
    ASSERT_EQ(header.GetTripNumber(), "T100");
    DV_TripSheetLayout* layout = Client().TripSheetChildren().front()->GetTripSheetLayout();
    ASSERT_TRUE(platform::RouteCommand(tripmenu::kFuelStops, layout));
    shelltest::Settle();
    DV_FuelAndStopsSheet* window = StopsWindow();
    ASSERT_NE(window, nullptr);
    DV_StopSheet& pane = *window->StopSheet();
    ASSERT_NE(pane.FindStop(1), nullptr);
    ASSERT_EQ(pane.FindStop(2), nullptr);

    decisions_.decision = DV_ProcessingDlg::kSaveData;
    ImportThroughTheMenu(
        WriteFile("march.fp", {importtest::FpLine("T100", "U1", "03/05/2026", "1000AM", "Albany, NY", "100", "350")}),
        false, 4);
    ASSERT_EQ(Count("TripStops", "TripNumber = 'T100' and StopSequence = 2 and StopType = 'FP' and Gallons = 100"), 1);
    ASSERT_EQ(StopsWindow(), window);
    ASSERT_NE(pane.FindStop(2), nullptr) << "the window shows the imported purchase";
    EXPECT_EQ(pane.FindStop(2)->StopType, "FP");

    ASSERT_TRUE(shelltest::Type(pane, pane.GetHeaderRow() + 1, pane.GetColumn(DV_StopSheet::kCost), "12.50"));
    ASSERT_TRUE(platform::RouteCommand(stopmenu::kClose, &pane));
    shelltest::Settle();
    EXPECT_EQ(StopsWindow(), nullptr);
    EXPECT_EQ(Count("TripStops", "TripNumber = 'T100' and StopSequence = 1 and Cost = 12.5"), 1);
    EXPECT_EQ(Count("TripStops", "TripNumber = 'T100' and StopSequence = 2 and StopType = 'FP' and Gallons = 100"), 1);
}

// A toll file merges a trip's New York legs into one and closes up the legs after it. The trip sheet showing that
// trip shows the merged legs once the import is done, so that a leg changed there afterwards saves them instead
// of writing the legs it had read back over the merge.
TEST_P(ImportOpenWindowsTest, ATollImportMergesTheLegsOfTheShownTripAndTheSheetsSaveKeepsThem) {
    Exec("insert into Units (ID, ActiveUnit) values ('101', 'Y')");
    Exec("insert into Units (ID, ActiveUnit) values ('102', 'Y')");
    ASSERT_TRUE(gDatabase.CommitWork());
    decisions_.decision = DV_ProcessingDlg::kSaveData;
    ImportThroughTheMenu(ShippedSample(Database().Folder(), "sample.sta"), false, 2);
    // The toll file's first purchase falls inside trip 3001 once the trip starts before it (see the toll sample's
    // own test).
    Exec("update Trips set StartDate = '2026-05-11 08:00:00' where Number = '3001'");
    ASSERT_TRUE(gDatabase.CommitWork());
    const auto legs = [] {
        DB_Query rows("TripLegs", "LegSequence, Jurisdiction, NonTollMiles, TollMiles", "TripNumber = '3001'", nullptr,
                      nullptr, "LegSequence");
        std::string all;
        rows.RunSelect();
        while (rows.FetchNext()) {
            short sequence = 0;
            std::string state;
            double free = 0, toll = 0;
            rows.GetShort(0, sequence);
            rows.GetString(1, state);
            rows.GetDouble(2, free);
            rows.GetDouble(3, toll);
            all += FormatText("%d %s %.1f/%.1f\n", sequence, state, free, toll);
        }
        return all;
    };
    const std::string imported = legs();

    DV_TripSheetID& header = OpenTripSheet();
    ASSERT_TRUE(shelltest::TypeNamed(header, "TripID", "3001"));
    ASSERT_EQ(header.GetTripNumber(), "3001");
    DV_TripSheetBody& sheetLegs = *header.Legs();
    // The legs as the sheet holds them (its truck counts in miles).
    const auto shown = [&sheetLegs] {
        std::string all;
        for (short sequence = 1; sequence <= sheetLegs.LegCount(); ++sequence)
            if (const TripLeg* leg = sheetLegs.FindLeg(sequence))
                all += FormatText("%d %s %.1f/%.1f\n", sequence, leg->Jurisdiction, leg->NonTollMiles, leg->TollMiles);
        return all;
    };
    ASSERT_EQ(shown(), imported);

    decisions_ = Decisions{};
    decisions_.decision = DV_ProcessingDlg::kSaveData;
    ImportThroughTheMenu(ShippedSample(Database().Folder(), "sample.nyt"), false, 6, [](QDialog& d) {
        auto& dialog = dynamic_cast<GetMonthYearDlg&>(d);
        dialog.ControlAs<QComboBox>(GetMonthYearDlg::kMonth)->setCurrentIndex(4);
        dialog.ControlAs<QLineEdit>(GetMonthYearDlg::kYear)->setText("2026");
        dialog.Dispatch(platform::IDOK);
    });
    const std::string merged = legs();
    ASSERT_NE(merged, imported) << "the toll file merged New York legs of trip 3001";
    EXPECT_EQ(shown(), merged);

    const int row = sheetLegs.GetHeaderRow() + 1;
    ASSERT_TRUE(shelltest::Type(sheetLegs, row, sheetLegs.GetColumn(DV_TripSheetBody::kPermitNumber), "P-77"));
    CloseTripSheet();
    EXPECT_EQ(legs(), merged);
    EXPECT_EQ(Count("TripLegs", "TripNumber = '3001' and LegSequence = 1 and PermitNumber = 'P-77'"), 1);
}

// The trip list (Trip Details, every trip) is open beside the trip sheet. A trip deleted from the sheet leaves the
// list (picking it would start a new, empty trip of its number), and a trip an import adds joins it; the trip the
// clerk had chosen in the list stays chosen through both.
TEST_P(ImportOpenWindowsTest, AnOpenTripListFollowsADeleteFromTheSheetAndAnImport) {
    for (const char* number : {"T1", "T2", "T3"})
        Exec(std::string("insert into Trips (Number, UnitID, Driver, StartDate, EndDate) values ('") + number +
             "', 'U1', 'Sam', '2026-03-05 08:00:00', '2026-03-05 17:00:00')");
    ASSERT_TRUE(gDatabase.CommitWork());
    DV_TripSheetID& header = OpenTripSheet();
    DV_TripSheetLayout& layout = *Client().TripSheetChildren().front()->GetTripSheetLayout();
    header.OpenTrip("T2");
    shelltest::Settle();
    ASSERT_EQ(header.GetTripNumber(), "T2");
    {
        platform::ScriptedModals modals;
        shelltest::AnswerTripListOptionsWithEveryTrip(modals);
        ASSERT_TRUE(platform::RouteCommand(tripmenu::kTripDetails, &layout));
        shelltest::Settle();
    }
    MainWinMDIChild* child = shelltest::TripListChild(Client());
    ASSERT_NE(child, nullptr);
    DV_TripList& list = *child->GetTripList();
    const auto offered = [&list] { return shelltest::OfferedTrips(list); };
    const auto shown = [&list] { return shelltest::ShownTrips(list); };
    const auto chosen = [&list] {
        std::string number;
        list.GetSelectedTrip(number);
        return number;
    };
    ASSERT_EQ(offered(), (std::vector<std::string>{"T1", "T2", "T3"}));
    list.GetBook()->SetActiveCell(list.GetHeaderRow() + 3, list.Column(1));
    ASSERT_EQ(chosen(), "T3");

    boxes.Answer(platform::BoxAnswer::Yes);
    ASSERT_TRUE(platform::RouteCommand(tripmenu::kDeleteTrip, &layout));
    shelltest::Settle();
    ASSERT_EQ(Count("Trips", "Number = 'T2'"), 0);
    EXPECT_EQ(offered(), (std::vector<std::string>{"T1", "T3"}));
    EXPECT_EQ(shown(), (std::vector<std::string>{"T1", "T3"}));
    EXPECT_EQ(chosen(), "T3");

    decisions_.decision = DV_ProcessingDlg::kSaveData;
    ImportThroughTheMenu(WriteFile("april.trp", {importtest::TrpLine("W01", "U1", "04/01/2026", "0600AM", "Chicago, IL"),
                                                 importtest::TrpLine("W01", "U1", "04/01/2026", "0200PM", "Columbus, OH")}));
    ASSERT_EQ(decisions_.finalMessage, "Process finished. Report is in april.LOG file.");
    ASSERT_EQ(Count("Trips", "Number = 'W01'"), 1);
    EXPECT_EQ(offered(), (std::vector<std::string>{"T1", "T3", "W01"}));
    EXPECT_EQ(shown(), (std::vector<std::string>{"T1", "T3", "W01"}));
    EXPECT_EQ(chosen(), "T3");
}

// The trip list is open beside the trip sheet. A new trip saved from the sheet joins it, a trip given another
// number by Change Trip ID is listed under its new number only (picking the old one would start a new, empty trip),
// and a copy made by Duplicate Trip joins it; the trip the clerk had chosen in the list stays chosen.
TEST_P(ImportOpenWindowsTest, AnOpenTripListFollowsANewTripSavedAndATripRenamedOnTheSheet) {
    for (const char* number : {"T1", "T2", "T3"})
        Exec(std::string("insert into Trips (Number, UnitID, Driver, StartDate, EndDate) values ('") + number +
             "', 'U1', 'Sam', '2026-03-05 08:00:00', '2026-03-05 17:00:00')");
    ASSERT_TRUE(gDatabase.CommitWork());
    DV_TripSheetID& header = OpenTripSheet();
    DV_TripSheetLayout& layout = *Client().TripSheetChildren().front()->GetTripSheetLayout();
    platform::ScriptedModals modals;
    shelltest::AnswerTripListOptionsWithEveryTrip(modals);
    ASSERT_TRUE(platform::RouteCommand(tripmenu::kTripDetails, &layout));
    shelltest::Settle();
    MainWinMDIChild* child = shelltest::TripListChild(Client());
    ASSERT_NE(child, nullptr);
    DV_TripList& list = *child->GetTripList();
    const auto chosen = [&list] {
        std::string number;
        list.GetSelectedTrip(number);
        return number;
    };
    ASSERT_EQ(shelltest::OfferedTrips(list), (std::vector<std::string>{"T1", "T2", "T3"}));
    list.GetBook()->SetActiveCell(list.GetHeaderRow() + 3, list.Column(1));
    ASSERT_EQ(chosen(), "T3");

    // A new trip, typed into and saved with File > Save.
    header.OpenTrip("T5");
    shelltest::Settle();
    ASSERT_EQ(header.GetTripNumber(), "T5");
    ASSERT_TRUE(shelltest::TypeNamed(header, "Origin", "Chicago, IL"));
    ASSERT_TRUE(ChooseMenu(Window(), "&File", "&Save"));
    shelltest::Settle();
    ASSERT_EQ(Count("Trips", "Number = 'T5'"), 1);
    EXPECT_EQ(shelltest::OfferedTrips(list), (std::vector<std::string>{"T1", "T2", "T3", "T5"}));
    EXPECT_EQ(shelltest::ShownTrips(list), (std::vector<std::string>{"T1", "T2", "T3", "T5"}));
    EXPECT_EQ(chosen(), "T3");

    // A stored trip renamed through Change Trip ID.
    header.OpenTrip("T2");
    shelltest::Settle();
    modals.OnDialog([](QDialog& shown) {
        auto& input = dynamic_cast<platform::Dialog&>(shown);
        input.ControlAs<QLineEdit>(TInputDialog::kEdit)->setText("T7");
        input.Dispatch(platform::IDOK);
    });
    ASSERT_TRUE(platform::RouteCommand(tripmenu::kChangeTripID, &layout));
    shelltest::Settle();
    ASSERT_EQ(header.GetTripNumber(), "T7");
    ASSERT_EQ(Count("Trips", "Number = 'T2'"), 0);
    EXPECT_EQ(shelltest::OfferedTrips(list), (std::vector<std::string>{"T1", "T3", "T5", "T7"}));
    EXPECT_EQ(shelltest::ShownTrips(list), (std::vector<std::string>{"T1", "T3", "T5", "T7"}));
    EXPECT_EQ(chosen(), "T3");

    // A stored trip copied through Duplicate Trip: the copy is listed beside it.
    modals.OnDialog([](QDialog& shown) {
        auto& dialog = dynamic_cast<DV_NewTripDlg&>(shown);
        dialog.ControlAs<QLineEdit>(DV_NewTripDlg::kTripIdEdit)->setText("T9");
        dialog.Dispatch(platform::IDOK);
    });
    ASSERT_TRUE(platform::RouteCommand(tripmenu::kDuplicateTrip, &layout));
    shelltest::Settle();
    ASSERT_EQ(header.GetTripNumber(), "T9");
    ASSERT_EQ(Count("Trips", "Number = 'T9'"), 1);
    EXPECT_EQ(shelltest::OfferedTrips(list), (std::vector<std::string>{"T1", "T3", "T5", "T7", "T9"}));
    EXPECT_EQ(shelltest::ShownTrips(list), (std::vector<std::string>{"T1", "T3", "T5", "T7", "T9"}));
    EXPECT_EQ(chosen(), "T3");
}

DERVANE_DB_TEST_SUITE(ImportOpenWindowsTest);

} // namespace
