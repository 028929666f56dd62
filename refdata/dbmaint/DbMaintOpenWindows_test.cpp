// Database maintenance run from the main window while a trip sheet, or the stops window over it, shows a trip that
// the maintenance moves: once the maintenance sheet closes, the windows show what is stored, a trip that went to
// an archive is never written back into the main database (which would count it twice), and a restored trip is not
// written over by a new trip of the same number that was never saved. Both engines.
#include "refdata/dbmaint/DbMaintWindowFixture.h"

#include <functional>
#include <string>
#include <vector>

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>

#include "foundation/util/DbLookups.h"
#include "platform/sql/FaultInjection.h"
#include "platform/window/CommandTable.h"
#include "shell/DV_FuelAndStopsSheet.h"
#include "shell/DV_StopSheet.h"
#include "shell/DV_TripList.h"
#include "shell/DV_TripListSheet.h"
#include "shell/DV_TripSheetID.h"
#include "shell/DV_TripSheetLayout.h"
#include "shell/MainWinMDIChild.h"
#include "shell/MainWinMDIClient.h"
#include "shell/testing/WindowTesting.h"

using namespace refdata::test;
using namespace dbmaint::test;

namespace {

class DbMaintOpenWindowsTest : public DbMaintWindowTest {
protected:
    DbMaintOpenWindowsTest() { tripSheets_ = TRIPSHEET_TEMPLATE_DIR; }

    MainWinMDIClient& Client() { return *windows_.MDIClient(); }

    // Edit > Trip Sheets, then the trip typed into its TripID cell.
    DV_TripSheetID& OpenTrip(const std::string& number) {
        EXPECT_TRUE(ChooseMenu(*windows_.MainWindow(), "&Edit", "&Trip Sheets..."));
        shelltest::Settle();
        EXPECT_EQ(Client().TripSheetChildren().size(), 1u);
        DV_TripSheetID& header = *Client().TripSheetChildren().front()->GetTripSheetLayout()->GetHeaderPane();
        EXPECT_TRUE(shelltest::TypeNamed(header, "TripID", number));
        EXPECT_EQ(header.GetTripNumber(), number);
        return header;
    }

    DV_FuelAndStopsSheet* StopsWindow() {
        for (QMdiSubWindow* sub : Client().Area()->subWindowList())
            if (auto* stops = dynamic_cast<DV_FuelAndStopsSheet*>(sub); stops && !stops->isHidden())
                return stops;
        return nullptr;
    }

    void ArchiveQuarter4() {
        WithSheet([&](DV_DbMaintenanceDlg& sheet) {
            Choose(sheet.MainDataPage()->QuarterList(), "2024 -- 4th Quarter");
            sheet.MainDataPage()->Dispatch(DV_DbMntnnceTab2Dlg::kArchive);
        });
        shelltest::Settle();
    }

    // File > Close on the trip sheet: its trip saved and committed.
    void CloseTripSheet() {
        ASSERT_TRUE(ChooseMenu(*windows_.MainWindow(), "&File", "&Close"));
        shelltest::Settle();
        EXPECT_TRUE(Client().TripSheetChildren().empty());
    }

    // The boxes that name the trips the maintenance took from the sheets.
    long MovedMessages(const std::string& number) const {
        return std::count_if(boxes.Shown().begin(), boxes.Shown().end(), [&](const platform::BoxRequest& box) {
            return box.text.rfind("Database maintenance moved trip " + number + " ", 0) == 0;
        });
    }

    // What the windows do around database maintenance (StoredShownTrips before, ShowTripsAfterMaintenance after)
    // when one engine call of either fails, each call in turn; `kept` checks the windows after each run. No message
    // may say that a trip was moved or restored.
    void FailEachLookAround(const std::function<void(const std::string&)>& kept) {
        const size_t shownBefore = boxes.Shown().size();
        long start = platform::sql::EngineCalls();
        auto stored = Client().StoredShownTrips();
        const long lookBefore = platform::sql::EngineCalls() - start;
        start = platform::sql::EngineCalls();
        Client().ShowTripsAfterMaintenance(stored);
        const long lookAfter = platform::sql::EngineCalls() - start;
        kept("a run without a failure");
        ASSERT_GT(lookBefore, 0);
        ASSERT_GT(lookAfter, 0);
        for (long step = 1; step <= lookBefore; ++step) {
            platform::sql::InjectFault(step);
            stored = Client().StoredShownTrips();
            const bool delivered = platform::sql::FaultDelivered();
            platform::sql::InjectFault(0);
            ASSERT_TRUE(delivered) << "step " << step;
            Client().ShowTripsAfterMaintenance(stored);
            kept("the look before failed at step " + std::to_string(step));
        }
        for (long step = 1; step <= lookAfter; ++step) {
            stored = Client().StoredShownTrips();
            platform::sql::InjectFault(step);
            Client().ShowTripsAfterMaintenance(stored);
            platform::sql::InjectFault(0);
            kept("the look after failed at step " + std::to_string(step));
        }
        const long told = std::count_if(boxes.Shown().begin() + static_cast<long>(shownBefore), boxes.Shown().end(),
                                        [](const platform::BoxRequest& box) {
                                            return box.text.rfind("Database maintenance ", 0) == 0;
                                        });
        EXPECT_EQ(told, 0);
    }

    static std::string Column(const char* table, const char* column, const std::string& where) {
        DB_Record row(table, column, where.c_str());
        std::string value = "(none)";
        if (row.Read())
            row.GetString(column, value);
        return value;
    }
};

// The sheet shows trip T202 with a change typed and not saved when its quarter is archived: the sheet moves to the
// trip before it (as after a delete) with one message, and neither the typed change nor a later save puts T202
// back into the main database.
TEST_P(DbMaintOpenWindowsTest, ATripArchivedUnderItsTripSheetIsNotWrittenBack) {
    DV_TripSheetID& header = OpenTrip("T202");
    ASSERT_TRUE(shelltest::TypeNamed(header, "Driver", "Bob"));

    ArchiveQuarter4();
    ASSERT_EQ(ArchivedTrips(folder_, 2024, 4), 3);
    EXPECT_EQ(MovedMessages("T202"), 1);
    EXPECT_EQ(header.GetTripNumber(), "T100") << "the trip before T202 that is still in the main database";
    EXPECT_EQ(shelltest::NamedText(header, "Driver"), "Pat O'Neil");

    ASSERT_TRUE(shelltest::TypeNamed(header, "Driver", "Zed"));
    CloseTripSheet();
    EXPECT_FALSE(TripNumberExists("T202"));
    EXPECT_EQ(TotalsEverywhere(folder_).trips, 5) << "every trip in one place";
    EXPECT_EQ(Column("Trips", "Driver", "Number = 'T100'"), "Zed");
}

// The stops window of T202 is open, a stop changed in it, when the quarter is archived: the window closes without
// saving (its stops would belong to no trip in the main database) and the trip sheet under it moves on.
TEST_P(DbMaintOpenWindowsTest, TheStopsWindowOfAnArchivedTripClosesWithoutSaving) {
    DV_TripSheetID& header = OpenTrip("T202");
    ASSERT_TRUE(platform::RouteCommand(tripmenu::kFuelStops, Client().TripSheetChildren().front()->GetTripSheetLayout()));
    shelltest::Settle();
    DV_FuelAndStopsSheet* window = StopsWindow();
    ASSERT_NE(window, nullptr);
    DV_StopSheet& pane = *window->StopSheet();
    ASSERT_NE(pane.FindStop(1), nullptr);
    ASSERT_TRUE(shelltest::Type(pane, pane.GetHeaderRow() + 1, pane.GetColumn(DV_StopSheet::kCost), "12.50"));

    ArchiveQuarter4();
    EXPECT_EQ(StopsWindow(), nullptr);
    EXPECT_EQ(MovedMessages("T202"), 1);
    EXPECT_EQ(header.GetTripNumber(), "T100");
    EXPECT_EQ(Count("select count(*) from TripStops where TripNumber = 'T202'"), 0);

    CloseTripSheet();
    EXPECT_FALSE(TripNumberExists("T202"));
    EXPECT_EQ(TotalsEverywhere(folder_).trips, 5);
}

// A new trip typed on the sheet is held, not committed, and the maintenance sheet rolls it back as it opens. With
// nothing moved it is held again and stored when the sheet closes; when a restore brings back an archived trip of
// the same number, the sheet shows that trip and its save leaves the restored trip as it was.
TEST_P(DbMaintOpenWindowsTest, ANewTripNotYetSavedOutlivesTheSheetOrGivesWayToARestoredTripOfItsNumber) {
    {
        DV_TripSheetID& header = OpenTrip("N1");
        ASSERT_TRUE(shelltest::TypeNamed(header, "Driver", "Neu"));
        WithSheet([&](DV_DbMaintenanceDlg& sheet) { sheet.MaintenancePage()->Dispatch(DV_DbMntnnceTab1Dlg::kValidate); });
        shelltest::Settle();
        EXPECT_EQ(header.GetTripNumber(), "N1");
        EXPECT_EQ(shelltest::NamedText(header, "Driver"), "Neu");
        CloseTripSheet();
        EXPECT_EQ(Column("Trips", "Driver", "Number = 'N1'"), "Neu");
    }

    ASSERT_EQ(ArchiveManager(folder_).Archive(2024, 4).error, 0);
    ASSERT_FALSE(TripNumberExists("T201"));
    DV_TripSheetID& header = OpenTrip("T201");
    ASSERT_TRUE(shelltest::TypeNamed(header, "Driver", "Neu"));
    const size_t shownBefore = boxes.Shown().size();
    WithSheet([&](DV_DbMaintenanceDlg& sheet) { sheet.ArchivesPage()->Dispatch(DV_DbMntnnceTab3Dlg::kRestore); });
    shelltest::Settle();
    ASSERT_EQ(Count("select count(*) from Trips where Number in ('T200', 'T201', 'T202')"), 3);
    const long restoredMessages = std::count_if(
        boxes.Shown().begin() + static_cast<long>(shownBefore), boxes.Shown().end(), [](const platform::BoxRequest& box) {
            return box.text.rfind("Database maintenance restored trip T201,", 0) == 0;
        });
    EXPECT_EQ(restoredMessages, 1);
    EXPECT_EQ(header.GetTripNumber(), "T201");
    EXPECT_EQ(shelltest::NamedText(header, "Driver"), "Pat O'Neil");
    CloseTripSheet();
    EXPECT_EQ(Column("Trips", "Driver", "Number = 'T201'"), "Pat O'Neil");
    EXPECT_EQ(Column("Trips", "UnitID", "Number = 'T201'"), "U2");
    EXPECT_EQ(TotalsEverywhere(folder_).trips, 6);
}

// Where a shown trip is cannot always be read. A read that fails before the maintenance or after it (told by its own
// box) is no trip that left the main database and none that a restore brought in: whichever engine call of those
// looks fails, the trip sheet keeps its trip and the driver typed on it, and a save stores that driver.
TEST_P(DbMaintOpenWindowsTest, AFailedReadOfWhereTheTripIsKeepsWhatTheTripSheetHolds) {
    DV_TripSheetID& header = OpenTrip("T202");
    ASSERT_TRUE(shelltest::TypeNamed(header, "Driver", "Bob"));
    FailEachLookAround([&](const std::string& when) {
        shelltest::Settle();
        EXPECT_EQ(header.GetTripNumber(), "T202") << when;
        EXPECT_EQ(shelltest::NamedText(header, "Driver"), "Bob") << when;
    });
    CloseTripSheet();
    EXPECT_EQ(Column("Trips", "Driver", "Number = 'T202'"), "Bob");
}

// The same with the stops window of the trip open and a stop's cost changed in it: the window stays open with the
// change, which is not taken for the stops of a trip that left. The trip sheet, nobody having typed on it, loads its
// trip again once the look has answered; a failed read of that load shows no trip, as every failed load does, and
// writes nothing: the trip stays stored, and the sheet is opened on it again for the next step.
TEST_P(DbMaintOpenWindowsTest, AFailedReadOfWhereTheTripKeepsItsStopsWindowOpen) {
    DV_TripSheetID& header = OpenTrip("T202");
    ASSERT_TRUE(platform::RouteCommand(tripmenu::kFuelStops, Client().TripSheetChildren().front()->GetTripSheetLayout()));
    shelltest::Settle();
    const QPointer<DV_FuelAndStopsSheet> window = StopsWindow();
    ASSERT_NE(window, nullptr);
    DV_StopSheet& pane = *window->StopSheet();
    ASSERT_TRUE(shelltest::Type(pane, pane.GetHeaderRow() + 1, pane.GetColumn(DV_StopSheet::kCost), "12.50"));
    FailEachLookAround([&](const std::string& when) {
        shelltest::Settle();
        ASSERT_TRUE(window && StopsWindow() == window.data()) << when;
        EXPECT_TRUE(window->StopSheet()->IsModified()) << when;
        ASSERT_NE(window->StopSheet()->FindStop(1), nullptr) << when;
        EXPECT_EQ(window->StopSheet()->FindStop(1)->Cost, 12.5) << when;
        if (header.GetTripNumber().empty()) {
            EXPECT_TRUE(header.IsReadOnly()) << when;
            EXPECT_EQ(Count("select count(*) from Trips where Number = 'T202'"), 1) << when;
            header.OpenTrip("T202");
            shelltest::Settle();
        }
        EXPECT_EQ(header.GetTripNumber(), "T202") << when;
    });
}

// The trip list beside the trip sheet (Trip Details, every trip) was read before the maintenance. Once the quarter
// is archived it offers only the trips still stored, in its rows as in what Pick trip takes (a trip that left,
// picked, would start a new trip of its number in the main database); once the quarter is restored it offers the
// restored trips again.
TEST_P(DbMaintOpenWindowsTest, AnOpenTripListOffersTheTripsStoredAfterAnArchiveAndARestore) {
    DV_TripSheetID& header = OpenTrip("T100");
    shelltest::AnswerTripListOptionsWithEveryTrip(modals_);
    ASSERT_TRUE(platform::RouteCommand(tripmenu::kTripDetails, Client().TripSheetChildren().front()->GetTripSheetLayout()));
    shelltest::Settle();
    MainWinMDIChild* child = shelltest::TripListChild(Client());
    ASSERT_NE(child, nullptr);
    DV_TripList& list = *child->GetTripList();
    const auto offered = [&list] { return shelltest::OfferedTrips(list); };
    const auto shown = [&list] { return shelltest::ShownTrips(list); };
    const std::vector<std::string> everyTrip = {"T100", "T200", "T201", "T202", "T300"};
    ASSERT_EQ(offered(), everyTrip);

    ArchiveQuarter4();
    ASSERT_EQ(ArchivedTrips(folder_, 2024, 4), 3);
    EXPECT_EQ(offered(), (std::vector<std::string>{"T100", "T300"}));
    EXPECT_EQ(shown(), (std::vector<std::string>{"T100", "T300"}));
    // The rows below the trips pick nothing: the sheet keeps T100, and no trip T202 is started.
    const auto pick = [&](int row) {
        list.GetBook()->SetActiveCell(row, list.Column(1));
        return platform::RouteCommand(triplistmenu::kPickTrip, child);
    };
    for (int row = list.GetHeaderRow() + 3; row <= list.GetHeaderRow() + 5; ++row) {
        ASSERT_TRUE(pick(row));
        EXPECT_EQ(header.GetTripNumber(), "T100") << "row " << row;
    }
    ASSERT_TRUE(pick(list.GetHeaderRow() + 2));
    EXPECT_EQ(header.GetTripNumber(), "T300");

    WithSheet([&](DV_DbMaintenanceDlg& sheet) { sheet.ArchivesPage()->Dispatch(DV_DbMntnnceTab3Dlg::kRestore); });
    shelltest::Settle();
    EXPECT_EQ(offered(), everyTrip);
    EXPECT_EQ(shown(), everyTrip);
    ASSERT_TRUE(pick(list.GetHeaderRow() + 4));
    EXPECT_EQ(header.GetTripNumber(), "T202");
    EXPECT_EQ(shelltest::NamedText(header, "Driver"), "Pat O'Neil") << "the restored trip, not a new one";
}

DERVANE_DB_TEST_SUITE(DbMaintOpenWindowsTest);

} // namespace
