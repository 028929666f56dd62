// The running program when the database refuses a commit or another program holds it: File > Save, File > Close
// and the stops window's Close report nothing saved that is not (a full disk among the causes), tell the failure
// once and keep what was typed;
// a second program meeting the first one's open work gets one message; a duplicate or an overwriting rename
// discards the tax computation once it is committed, and only then, as does a save of typed legs, stops or truck.
// "Trip saved" goes after its second even when the clock is put back meanwhile. An entry still being typed when the
// program closes is taken into its window first, and kept there when the commit fails.
#include "foundation/db/DBTrace.h"
#include "foundation/ui/TInputDialog.h"
#include "foundation/db/DB_General.h"
#include "foundation/db/DB_Record.h"
#include "foundation/sheet/SheetHelpers.h"
#include "foundation/ui/StatusPopup.h"
#include "platform/os/MessageBox.h"
#include "platform/spreadsheet/Book.h"
#include "platform/spreadsheet/SheetView.h"
#include "platform/window/Application.h"
#include "platform/window/CommandTable.h"
#include "platform/window/ModalScript.h"
#include "shell/DV_Application.h"
#include "shell/DV_FuelAndStopsSheet.h"
#include "shell/DV_GeneralDatabase.h"
#include "shell/DV_MainMenu.h"
#include "shell/DV_MainWindow.h"
#include "shell/DV_NewTripDlg.h"
#include "shell/DV_QtAppWindows.h"
#include "shell/DV_StopSheet.h"
#include "shell/DV_TripSheetBody.h"
#include "shell/DV_TripSheetCommands.h"
#include "shell/DV_TripSheetID.h"
#include "shell/DV_TripSheetLayout.h"
#include "shell/MainWinMDIChild.h"
#include "shell/MainWinMDIClient.h"
#include "testsupport/FileSizeLimit.h"
#include "testsupport/TestDatabase.h"
#include "shell/testing/ProgramOnDatabase.h"
#include "shell/testing/WindowTesting.h"

#include <QApplication>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <tuple>

namespace fs = std::filesystem;

using namespace shelltest;

namespace {

using Program = ProgramOnDatabase;

// A file that may not grow makes write() fail with EFBIG, which SQLite reports as an I/O error; a disk with no room
// left (ENOSPC) reads "database or disk is full". Both take the same way through the program.
const char* const kWriteRefused = "disk I/O error";

class SaveFailureWindowTest : public testsupport::DbTest {
protected:
    static void SetUpTestSuite() { platform::Application::Ensure(); }
    void SetUp() override {
        DbTest::SetUp();
        LastTripStartDate().clear();
        popups_ = 0;
        StatusPopup::SetClock([this] {
            static std::time_t now = 0;
            ++popups_; // each "Trip saved" pop-up asks the clock as it starts
            return now += 2;
        });
        if (const char* password = std::getenv("DERVANE_PG_PASSWORD"))
            setenv("PGPASSWORD", password, 1); // server mode takes the password from libpq's own sources
        Exec("insert into Units (ID, OdometerRecords) values ('U1', 'M')");
        Exec("insert into Trips (Number, UnitID, StartDate, EndDate) values "
             "('T1', 'U1', '2026-03-01 08:00:00', '2026-03-01 08:00:00')");
        Exec("insert into TripLegs (TripNumber, LegSequence, Jurisdiction, EnterDate, NonTollMiles, ExitOdometer) "
             "values ('T1', 1, 'IL', '2026-03-01 08:00:00', 10, 10)");
        gDatabase.CommitWork();
    }
    void TearDown() override {
        DBFailCommits(0);
        StatusPopup::SetClock({});
        DbTest::TearDown();
    }
    std::unique_ptr<Program> Start() { return std::make_unique<Program>(Database()); }
    // What a second program reads: committed rows only.
    long Committed(const char* table, const char* where) {
        DB_General reader;
        Database().Configure(reader);
        if (!reader.OpenDB())
            return -1;
        DB_Record count(table, "COUNT(*)", where);
        count.UseDatabase(reader);
        long n = -1;
        if (count.Read())
            count.GetLong("COUNT(*)", n);
        reader.CloseDB();
        return n;
    }
    int popups_ = 0;
};

TEST_P(SaveFailureWindowTest, FileSaveAndCloseWhoseCommitFailsSayNothingSavedAndKeepTheTypedTrip) {
    auto program = Start();
    DV_TripSheetLayout* layout = program->OpenTripSheet();
    ASSERT_NE(layout, nullptr);
    DV_TripSheetBody* legs = layout->GetHeaderPane()->Legs();
    ASSERT_TRUE(Type(*legs, legs->GetHeaderRow() + 1, legs->GetColumn(DV_TripSheetBody::kDistNonToll), "44"));

    DBFailCommits(1);
    popups_ = 0;
    ASSERT_TRUE(platform::RouteCommand(cm::kSave, &program->Main()));
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_NE(boxes.Shown()[0].text.find("disk I/O error"), std::string::npos);
    EXPECT_EQ(popups_, 0) << "no \"Trip saved\" for a trip that is not";
    EXPECT_EQ(Committed("TripLegs", "TripNumber = 'T1' and NonTollMiles = 44"), 0);
    EXPECT_DOUBLE_EQ(legs->FindLeg(1)->NonTollMiles, 44);
    EXPECT_TRUE(legs->IsModified());

    // File > Close with the commit failing again asks before the typed trip is given up; No keeps the sheet.
    DBFailCommits(1);
    boxes.Clear();
    boxes.Answer(platform::BoxAnswer::Ok);
    boxes.Answer(platform::BoxAnswer::No);
    ASSERT_TRUE(platform::RouteCommand(cm::kClose, &program->Main()));
    Settle();
    ASSERT_EQ(boxes.Shown().size(), 2u);
    EXPECT_EQ(boxes.Shown()[1].title, "Trip not saved");
    ASSERT_EQ(program->Client().TripSheetChildren().size(), 1u);
    EXPECT_DOUBLE_EQ(legs->FindLeg(1)->NonTollMiles, 44);

    // The commit works again: File > Save stores the trip and says so.
    boxes.Clear();
    ASSERT_TRUE(platform::RouteCommand(cm::kSave, &program->Main()));
    EXPECT_TRUE(boxes.Shown().empty());
    EXPECT_GT(popups_, 0);
    EXPECT_EQ(Committed("TripLegs", "TripNumber = 'T1' and NonTollMiles = 44"), 1);
    ASSERT_TRUE(platform::RouteCommand(cm::kClose, &program->Main()));
    Settle();
    EXPECT_TRUE(program->Client().TripSheetChildren().empty());
}

TEST_P(SaveFailureWindowTest, FileSaveOnAFullDiskSaysNothingSavedKeepsTheTypedTripAndStoresItOnceThereIsRoom) {
    if (IsPostgres())
        GTEST_SKIP() << "the server's disk is not this program's to fill";
    auto program = Start();
    DV_TripSheetLayout* layout = program->OpenTripSheet();
    ASSERT_NE(layout, nullptr);
    DV_TripSheetBody* legs = layout->GetHeaderPane()->Legs();
    ASSERT_TRUE(Type(*legs, legs->GetHeaderRow() + 1, legs->GetColumn(DV_TripSheetBody::kDistNonToll), "44"));
    const fs::path file = Database().Folder() / "dervane.db";
    const auto sizeBefore = fs::file_size(file);

    // The disk is full: no file grows past a few KB, so neither the journal the save needs nor the database can.
    popups_ = 0;
    {
        testsupport::FileSizeLimit full(2048);
        ASSERT_TRUE(platform::RouteCommand(cm::kSave, &program->Main()));
    }
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_NE(boxes.Shown()[0].text.find(kWriteRefused), std::string::npos) << boxes.Shown()[0].text;
    EXPECT_EQ(popups_, 0) << "no \"Trip saved\" for a trip that is not";
    EXPECT_EQ(Committed("TripLegs", "TripNumber = 'T1' and NonTollMiles = 10"), 1);
    EXPECT_EQ(fs::file_size(file), sizeBefore);
    EXPECT_DOUBLE_EQ(legs->FindLeg(1)->NonTollMiles, 44);
    EXPECT_TRUE(legs->IsModified());

    // Room is made: the same window's File > Save stores what was typed.
    boxes.Clear();
    ASSERT_TRUE(platform::RouteCommand(cm::kSave, &program->Main()));
    EXPECT_TRUE(boxes.Shown().empty()) << boxes.Shown()[0].text;
    EXPECT_GT(popups_, 0);
    EXPECT_EQ(Committed("TripLegs", "TripNumber = 'T1' and NonTollMiles = 44"), 1);
    EXPECT_FALSE(legs->IsModified());
}

TEST_P(SaveFailureWindowTest, FileSaveWhileTheClockIsPutBackAnHourSaysTripSavedWithoutHoldingTheProgram) {
    // The machine's clock is put back an hour (a time correction) while "Trip saved" stays up: the pop-up goes
    // after its second by the new time, not once the clock has come back to where it stood.
    auto program = Start();
    DV_TripSheetLayout* layout = program->OpenTripSheet();
    ASSERT_NE(layout, nullptr);
    DV_TripSheetBody* legs = layout->GetHeaderPane()->Legs();
    ASSERT_TRUE(Type(*legs, legs->GetHeaderRow() + 1, legs->GetColumn(DV_TripSheetBody::kDistNonToll), "44"));
    int reads = 0;
    StatusPopup::SetClock([&reads]() -> std::time_t {
        ++reads;
        if (reads <= 2) return 36000; // the pop-up is made and started
        if (reads > 20) return 36001; // ends a wait that would otherwise last the hour
        return 32400 + (reads - 3);   // an hour earlier, then a second a reading
    });
    ASSERT_TRUE(platform::RouteCommand(cm::kSave, &program->Main()));
    EXPECT_TRUE(boxes.Shown().empty());
    EXPECT_LT(reads, 10) << "the program waited until the clock came back to the pop-up's start";
    EXPECT_EQ(Committed("TripLegs", "TripNumber = 'T1' and NonTollMiles = 44"), 1);
}

TEST_P(SaveFailureWindowTest, TheStopsWindowsCloseWhoseCommitFailsStaysOpenWithTheTypedStops) {
    auto program = Start();
    DV_TripSheetLayout* layout = program->OpenTripSheet();
    ASSERT_NE(layout, nullptr);
    ASSERT_TRUE(platform::RouteCommand(tripmenu::kFuelStops, layout));
    Settle();
    QPointer<DV_FuelAndStopsSheet> window = program->StopsWindow();
    ASSERT_FALSE(window.isNull());
    DV_StopSheet* pane = window->StopSheet();
    ASSERT_TRUE(Type(*pane, pane->GetHeaderRow() + 1, pane->GetColumn(DV_StopSheet::kCityZip), "Gary, IN"));

    DBFailCommits(1);
    ASSERT_TRUE(platform::RouteCommand(stopmenu::kClose, pane));
    Settle();
    ASSERT_FALSE(window.isNull()) << "the window keeps what could not be saved";
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_NE(boxes.Shown()[0].text.find("disk I/O error"), std::string::npos);
    EXPECT_TRUE(pane->IsModified());
    EXPECT_EQ(Committed("TripStops", "TripNumber = 'T1'"), 0);

    ASSERT_TRUE(platform::RouteCommand(stopmenu::kClose, pane));
    Settle();
    EXPECT_TRUE(window.isNull());
    EXPECT_EQ(Committed("TripStops", "TripNumber = 'T1' and CityZip = 'Gary, IN'"), 1);
    EXPECT_EQ(Committed("Trips", "Number = 'T1'"), 1);
    EXPECT_EQ(boxes.Shown().size(), 1u);
}

TEST_P(SaveFailureWindowTest, TheStopsWindowsCloseOnAFullDiskStaysOpenWithTheTypedStopsAndStoresThemOnceThereIsRoom) {
    if (IsPostgres())
        GTEST_SKIP() << "the server's disk is not this program's to fill";
    auto program = Start();
    DV_TripSheetLayout* layout = program->OpenTripSheet();
    ASSERT_NE(layout, nullptr);
    ASSERT_TRUE(platform::RouteCommand(tripmenu::kFuelStops, layout));
    Settle();
    QPointer<DV_FuelAndStopsSheet> window = program->StopsWindow();
    ASSERT_FALSE(window.isNull());
    DV_StopSheet* pane = window->StopSheet();
    ASSERT_TRUE(Type(*pane, pane->GetHeaderRow() + 1, pane->GetColumn(DV_StopSheet::kCityZip), "Gary, IN"));

    {
        testsupport::FileSizeLimit full(2048);
        ASSERT_TRUE(platform::RouteCommand(stopmenu::kClose, pane));
        Settle();
    }
    ASSERT_FALSE(window.isNull()) << "the window keeps what could not be saved";
    // The database layer reports the write it could not make, then the window says what became of the trip.
    ASSERT_EQ(boxes.Shown().size(), 2u);
    EXPECT_NE(boxes.Shown()[0].text.find(kWriteRefused), std::string::npos) << boxes.Shown()[0].text;
    EXPECT_EQ(boxes.Shown()[1].text, "The stops could not be saved, so nothing of this trip was changed.\n"
                                     "What you typed is still in the window: correct it and close again, or cancel.");
    EXPECT_TRUE(pane->IsModified());
    EXPECT_EQ(Committed("TripStops", "TripNumber = 'T1'"), 0);

    ASSERT_TRUE(platform::RouteCommand(stopmenu::kClose, pane));
    Settle();
    EXPECT_TRUE(window.isNull());
    EXPECT_EQ(Committed("TripStops", "TripNumber = 'T1' and CityZip = 'Gary, IN'"), 1);
    EXPECT_EQ(boxes.Shown().size(), 2u);
}

// A stop inserted above a closed-out one moves it down; when that save's commit fails the rollback takes the
// renumbered rows back, and the next Close stores the stops with the stamp on its own stop.
TEST_P(SaveFailureWindowTest, AStopsSaveAfterAFailedCommitKeepsAClosedOutStopMovedDownByAnInsert) {
    Exec("insert into TripStops (TripNumber, StopSequence, Jurisdiction, CityZip, StopDate, CloseOutQuarter, "
         "CloseOutYear) values ('T1', 1, 'IL', 'Joliet, IL', '2026-03-01 08:00:00', 1, 2026)");
    gDatabase.CommitWork();
    auto program = Start();
    DV_TripSheetLayout* layout = program->OpenTripSheet();
    ASSERT_NE(layout, nullptr);
    ASSERT_TRUE(platform::RouteCommand(tripmenu::kFuelStops, layout));
    Settle();
    QPointer<DV_FuelAndStopsSheet> window = program->StopsWindow();
    ASSERT_FALSE(window.isNull());
    DV_StopSheet* pane = window->StopSheet();
    pane->GetBook()->SetActiveCell(pane->GetHeaderRow() + 1, pane->GetColumn(DV_StopSheet::kCityZip));
    ASSERT_TRUE(platform::RouteCommand(stopmenu::kInsertStop, pane));
    Settle();
    ASSERT_TRUE(Type(*pane, pane->GetHeaderRow() + 1, pane->GetColumn(DV_StopSheet::kCityZip), "Gary, IN"));

    DBFailCommits(1);
    ASSERT_TRUE(platform::RouteCommand(stopmenu::kClose, pane));
    Settle();
    ASSERT_FALSE(window.isNull());
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_EQ(Committed("TripStops", "TripNumber = 'T1' and StopSequence = 1 and CloseOutQuarter = 1"), 1);

    ASSERT_TRUE(platform::RouteCommand(stopmenu::kClose, pane));
    Settle();
    EXPECT_TRUE(window.isNull());
    EXPECT_EQ(boxes.Shown().size(), 1u) << boxes.Shown().back().text;
    EXPECT_EQ(Committed("TripStops", "TripNumber = 'T1'"), 2);
    EXPECT_EQ(Committed("TripStops", "TripNumber = 'T1' and StopSequence = 1 and CityZip = 'Gary, IN' and "
                                     "CloseOutQuarter is null"), 1);
    EXPECT_EQ(Committed("TripStops", "TripNumber = 'T1' and StopSequence = 2 and Jurisdiction = 'IL' and "
                                     "CloseOutQuarter = 1 and CloseOutYear = 2026"), 1);
}

// Closing the trip sheet closes its stops window first; when that window stays open because its stops could not
// be saved, the trip sheet stays open too, and both close once the stops are saved.
TEST_P(SaveFailureWindowTest, ATripSheetStaysOpenWhileItsStopsWindowKeepsUnsavedStops) {
    auto program = Start();
    DV_TripSheetLayout* layout = program->OpenTripSheet();
    ASSERT_NE(layout, nullptr);
    ASSERT_TRUE(platform::RouteCommand(tripmenu::kFuelStops, layout));
    Settle();
    QPointer<DV_FuelAndStopsSheet> window = program->StopsWindow();
    ASSERT_FALSE(window.isNull());
    DV_StopSheet* pane = window->StopSheet();
    ASSERT_TRUE(Type(*pane, pane->GetHeaderRow() + 1, pane->GetColumn(DV_StopSheet::kCityZip), "Gary, IN"));
    QPointer<MainWinMDIChild> sheet = program->Client().TripSheetChildren().front();

    boxes.Answer(platform::BoxAnswer::Yes); // save the changes
    DBFailCommits(1);
    sheet->close();
    Settle();
    ASSERT_FALSE(window.isNull()) << "the stops window keeps what could not be saved";
    ASSERT_FALSE(sheet.isNull()) << "and its trip sheet stays with it";
    EXPECT_EQ(Committed("TripStops", "TripNumber = 'T1'"), 0);

    boxes.Answer(platform::BoxAnswer::Yes);
    sheet->close();
    Settle();
    EXPECT_TRUE(window.isNull());
    EXPECT_TRUE(sheet.isNull());
    EXPECT_EQ(Committed("TripStops", "TripNumber = 'T1' and CityZip = 'Gary, IN'"), 1);
}

// Closing the program, or Close All, with typed stops in the stops window asks about them once, as the window's own
// close box does: Yes stores them, and a save that fails keeps the program and both windows open with the stops.
TEST_P(SaveFailureWindowTest, ClosingTheProgramOrAllWindowsAsksAboutTheStopsWindowsTypedStops) {
    auto program = Start();
    DV_TripSheetLayout* layout = program->OpenTripSheet();
    ASSERT_NE(layout, nullptr);
    const auto openStops = [&](const char* city) -> QPointer<DV_FuelAndStopsSheet> {
        EXPECT_TRUE(platform::RouteCommand(tripmenu::kFuelStops, layout));
        Settle();
        QPointer<DV_FuelAndStopsSheet> window = program->StopsWindow();
        if (window.isNull())
            return window;
        DV_StopSheet* pane = window->StopSheet();
        EXPECT_TRUE(Type(*pane, pane->GetHeaderRow() + 1, pane->GetColumn(DV_StopSheet::kCityZip), city));
        return window;
    };
    QPointer<MainWinMDIChild> sheet = program->Client().TripSheetChildren().front();

    // The program's close: the save fails, so the program stays open with the typed stop.
    QPointer<DV_FuelAndStopsSheet> window = openStops("Gary, IN");
    ASSERT_FALSE(window.isNull());
    boxes.Clear();
    boxes.Answer(platform::BoxAnswer::Yes);
    DBFailCommits(1);
    EXPECT_FALSE(program->app->CanClose());
    Settle();
    ASSERT_FALSE(boxes.Shown().empty());
    EXPECT_EQ(boxes.Shown()[0].text, "Do you wish to save changes?");
    ASSERT_FALSE(window.isNull());
    EXPECT_TRUE(window->StopSheet()->IsModified());
    EXPECT_EQ(Committed("TripStops", "TripNumber = 'T1'"), 0);

    // Again with the commit working: one question, the stop stored, the program may close.
    boxes.Clear();
    boxes.Answer(platform::BoxAnswer::Yes);
    EXPECT_TRUE(program->app->CanClose());
    Settle();
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_EQ(boxes.Shown()[0].text, "Do you wish to save changes?");
    EXPECT_EQ(Committed("TripStops", "TripNumber = 'T1' and CityZip = 'Gary, IN'"), 1);
    window->close();
    Settle();
    ASSERT_TRUE(window.isNull());

    // Close All: one question for the stops, whatever the answer, then every window closes.
    for (const auto answer : {platform::BoxAnswer::No, platform::BoxAnswer::Yes}) {
        if (sheet.isNull()) {
            layout = program->OpenTripSheet();
            ASSERT_NE(layout, nullptr);
            sheet = program->Client().TripSheetChildren().front();
        }
        window = openStops("Joliet, IL");
        ASSERT_FALSE(window.isNull());
        boxes.Clear();
        boxes.Answer(answer);
        ASSERT_TRUE(platform::RouteCommand(cm::kCloseAll, &program->Main()));
        Settle();
        ASSERT_EQ(boxes.Shown().size(), 1u);
        EXPECT_EQ(boxes.Shown()[0].text, "Do you wish to save changes?");
        EXPECT_TRUE(window.isNull());
        EXPECT_TRUE(sheet.isNull());
        EXPECT_EQ(Committed("TripStops", "TripNumber = 'T1' and CityZip = 'Joliet, IL'"),
                  answer == platform::BoxAnswer::Yes ? 1 : 0);
    }
}

// Fuel Stops saves the trip and loads it again before its stops open: with any read or write of that failing in
// turn, a stops window opens only for the trip the sheet holds again, and the stored trip stays as it was.
TEST_P(SaveFailureWindowTest, FuelStopsOpensOnlyForTheTripTheSheetHoldsAgain) {
    auto program = Start();
    DV_TripSheetLayout* layout = program->OpenTripSheet();
    ASSERT_NE(layout, nullptr);
    DV_TripSheetID& header = *layout->GetHeaderPane();
    ASSERT_EQ(header.GetTripNumber(), "T1");
    const long stored = Committed("Trips", "Number = 'T1' and UnitID = 'U1' and StartDate = '2026-03-01 08:00:00'");
    ASSERT_EQ(stored, 1);
    int step = 0;
    for (;; ++step) {
        ASSERT_LT(step, 200);
        SCOPED_TRACE("engine call " + std::to_string(step));
        DBFailEngineCalls(1, step);
        ASSERT_TRUE(platform::RouteCommand(tripmenu::kFuelStops, layout));
        const int left = DBEngineFaultsLeft();
        DBFailEngineCalls(0);
        Settle();
        QPointer<DV_FuelAndStopsSheet> window = program->StopsWindow();
        const bool opened = !window.isNull();
        if (opened) {
            EXPECT_FALSE(header.IsReadOnly());
            EXPECT_EQ(header.GetTripNumber(), "T1");
            window->close();
            Settle();
        }
        EXPECT_EQ(Committed("Trips", "Number = 'T1' and UnitID = 'U1' and StartDate = '2026-03-01 08:00:00'"),
                  stored);
        if (header.IsReadOnly() || header.GetTripNumber() != "T1")
            header.OpenTrip("T1");
        if (left == 1) {
            EXPECT_TRUE(opened) << "without a failure the stops open";
            break;
        }
    }
    EXPECT_GT(step, 3);
}

// The stops window's own set-up reads the trip's stops: with any read of that failing in turn, a window that opens
// holds every stored stop, so that its Close (which rewrites the trip's stops) cannot drop the ones not read.
TEST_P(SaveFailureWindowTest, AStopsWindowOpensOnlyWithEveryStoredStop) {
    for (int sequence = 1; sequence <= 3; ++sequence)
        Exec(("insert into TripStops (TripNumber, StopSequence, Jurisdiction, CityZip, StopType, Gallons, "
              "VolumeUnits, Cost, Currency) values ('T1', " +
              std::to_string(sequence) + ", 'IL', 'Gary, IN', 'F', 10, 'G', 30, 'USD')")
                 .c_str());
    gDatabase.CommitWork();
    auto program = Start();
    DV_TripSheetLayout* layout = program->OpenTripSheet();
    ASSERT_NE(layout, nullptr);
    DV_TripSheetID& header = *layout->GetHeaderPane();
    int step = 0;
    for (;; ++step) {
        ASSERT_LT(step, 300);
        SCOPED_TRACE("engine call " + std::to_string(step));
        DBFailEngineCalls(1, step);
        ASSERT_TRUE(platform::RouteCommand(tripmenu::kFuelStops, layout));
        const int left = DBEngineFaultsLeft();
        DBFailEngineCalls(0);
        Settle();
        QPointer<DV_FuelAndStopsSheet> window = program->StopsWindow();
        const bool opened = !window.isNull();
        if (opened) {
            DV_StopSheet* pane = window->StopSheet();
            EXPECT_EQ(pane->HighestStop(), 3);
            for (short sequence = 1; sequence <= 3; ++sequence)
                EXPECT_NE(pane->FindStop(sequence), nullptr) << "stop " << sequence;
            pane->SetModified(true);
            ASSERT_TRUE(platform::RouteCommand(stopmenu::kClose, pane));
            Settle();
            if (!window.isNull()) {
                window->StopSheet()->SetModified(false);
                window->close();
                Settle();
            }
        }
        EXPECT_EQ(Committed("TripStops", "TripNumber = 'T1' and Gallons = 10"), 3);
        if (header.IsReadOnly() || header.GetTripNumber() != "T1")
            header.OpenTrip("T1");
        if (left == 1) {
            EXPECT_TRUE(opened) << "without a failure the stops open";
            break;
        }
    }
    EXPECT_GT(step, 3);
}

TEST_P(SaveFailureWindowTest, ASecondProgramMeetingTheFirstOnesOpenWorkGetsOneMessage) {
    if (IsPostgres())
        GTEST_SKIP() << "a local database is held whole; a server's held trip is named in shell_server_test";
    // The first program has a trip open: its work holds the local database.
    DB_General first;
    Database().Configure(first);
    ASSERT_TRUE(first.OpenDB());
    {
        DB_Query write;
        write.UseDatabase(first);
        write.SetStatement("update Trips set Driver = 'Pat' where Number = 'T1'");
        ASSERT_TRUE(write.RunStatement());
    }
    auto program = Start();
    boxes.Clear();
    DV_TripSheetLayout* layout = program->OpenTripSheet();
    ASSERT_NE(layout, nullptr);
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_EQ(boxes.Shown()[0].text.rfind("Another user holds the database", 0), 0u) << boxes.Shown()[0].text;
    EXPECT_TRUE(layout->GetHeaderPane()->IsReadOnly());
    // File > Save tries the trip again and says the same once more; closing writes and says nothing.
    ASSERT_TRUE(platform::RouteCommand(cm::kSave, &program->Main()));
    ASSERT_EQ(boxes.Shown().size(), 2u);
    EXPECT_EQ(boxes.Shown()[1].text, boxes.Shown()[0].text);
    ASSERT_TRUE(platform::RouteCommand(cm::kClose, &program->Main()));
    Settle();
    EXPECT_EQ(boxes.Shown().size(), 2u);
    ASSERT_TRUE(first.CommitWork());
    first.CloseDB();
    EXPECT_EQ(Committed("Trips", "Number = 'T1' and Driver = 'Pat'"), 1);
    EXPECT_EQ(Committed("Trips", "Number like 'TEMP%'"), 0);
}

// A trip sheet whose trip cannot be saved asks once whether to give the typed trip up, whichever command closes
// it: Yes closes it with nothing stored, No keeps it open with what was typed.
TEST_P(SaveFailureWindowTest, ATripSheetThatCannotBeSavedAsksOnceBeforeItCloses) {
    auto program = Start();
    RefuseWrites("TripLegs", "insert");
    auto answer = platform::BoxAnswer::No;
    int questions = 0;
    // The question gets the answer of the case, the database's error boxes their OK.
    const auto previous = platform::SetMessageBoxHandler([&](const platform::BoxRequest& box) {
        if (box.title != "Trip not saved")
            return platform::BoxAnswer::Ok;
        ++questions;
        return answer;
    });
    for (const int command : {cm::kClose, cm::kCloseAll}) {
        for (const auto given : {platform::BoxAnswer::No, platform::BoxAnswer::Yes}) {
            SCOPED_TRACE(std::to_string(command) + (given == platform::BoxAnswer::Yes ? " Yes" : " No"));
            if (program->Client().TripSheetChildren().empty()) {
                ASSERT_NE(program->OpenTripSheet(), nullptr);
            }
            QPointer<MainWinMDIChild> sheet = program->Client().TripSheetChildren().front();
            DV_TripSheetBody* legs = sheet->GetTripSheetLayout()->GetHeaderPane()->Legs();
            ASSERT_TRUE(Type(*legs, legs->GetHeaderRow() + 1, legs->GetColumn(DV_TripSheetBody::kDistNonToll), "44"));
            answer = given;
            questions = 0;
            ASSERT_TRUE(platform::RouteCommand(command, &program->Main()));
            Settle();
            EXPECT_EQ(questions, 1);
            EXPECT_EQ(sheet.isNull(), given == platform::BoxAnswer::Yes);
            if (!sheet.isNull()) {
                EXPECT_DOUBLE_EQ(legs->FindLeg(1)->NonTollMiles, 44);
            }
            EXPECT_EQ(Committed("TripLegs", "TripNumber = 'T1' and NonTollMiles = 44"), 0);
        }
    }
    platform::SetMessageBoxHandler(previous);
}

// An entry still being typed (its cell's editor open) when the main window is closed is taken into its window
// first: saved with the trip, or asked about with the stops (Yes saves). A commit that fails keeps the program and
// the window open with the entry, and the next close stores it.
TEST_P(SaveFailureWindowTest, AnEntryStillBeingTypedWhenTheProgramClosesIsKeptThenSaved) {
    Exec("update SystemSettings set BackUpReminder = 'N'");
    gDatabase.CommitWork();
    enum class Pane { Header, Legs, Stops };
    struct Case {
        Pane pane;
        const char* typed;
        const char* table;
        const char* where;
    };
    const Case cases[] = {
        {Pane::Header, "Zed", "Trips", "Number = 'T1' and Driver = 'Zed'"},
        {Pane::Legs, "45", "TripLegs", "TripNumber = 'T1' and NonTollMiles = 45"},
        {Pane::Stops, "Gary, IN", "TripStops", "TripNumber = 'T1' and CityZip = 'Gary, IN'"},
    };
    // "Save changes?" of the stops is answered Yes, "Trip not saved ... lose it?" No, the database's boxes OK.
    std::vector<std::string> asked;
    const auto previous = platform::SetMessageBoxHandler([&](const platform::BoxRequest& box) {
        asked.push_back(box.title == "Trip not saved" || box.title.empty() ? box.text.substr(0, 28) : "error");
        if (box.text == "Do you wish to save changes?")
            return platform::BoxAnswer::Yes;
        return box.title == "Trip not saved" ? platform::BoxAnswer::No : platform::BoxAnswer::Ok;
    });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        auto program = Start();
        program->Main().SetCanClose([&app = *program->app] { return app.CanClose(); });
        DV_TripSheetLayout* layout = program->OpenTripSheet();
        ASSERT_NE(layout, nullptr);
        DV_TripSheetID* header = layout->GetHeaderPane();
        DV_TripSheetBody* legs = header->Legs();
        QPointer<MainWinMDIChild> sheet = program->Client().TripSheetChildren().front();
        QPointer<DV_FuelAndStopsSheet> stops;
        DV_BaseSS* pane = nullptr;
        int row = 0, col = 0;
        switch (c.pane) {
        case Pane::Header:
            pane = header;
            std::tie(row, col) = NamedCell(*header, "Driver");
            break;
        case Pane::Legs:
            pane = legs;
            row = legs->GetHeaderRow() + 1;
            col = legs->GetColumn(DV_TripSheetBody::kDistNonToll);
            break;
        case Pane::Stops:
            ASSERT_TRUE(platform::RouteCommand(tripmenu::kFuelStops, layout));
            Settle();
            stops = program->StopsWindow();
            ASSERT_FALSE(stops.isNull());
            pane = stops->StopSheet();
            row = stops->StopSheet()->GetHeaderRow() + 1;
            col = stops->StopSheet()->GetColumn(DV_StopSheet::kCityZip);
            break;
        }
        pane->GetBook()->SetSelection(row, col, row, col);
        pane->GetBook()->SetActiveCell(row, col);
        const QString typed = QString::fromUtf8(c.typed);
        ASSERT_TRUE(pane->View()->StartEdit(&typed));

        asked.clear();
        DBFailCommits(1);
        EXPECT_FALSE(program->Main().close());
        DBFailCommits(0);
        Settle();
        const std::vector<std::string> refused =
            c.pane == Pane::Stops ? std::vector<std::string>{"Do you wish to save changes?", "error"}
                                  : std::vector<std::string>{"error", "Trip T1 could not be saved, "};
        EXPECT_EQ(asked, refused);
        EXPECT_EQ(Committed(c.table, c.where), 0);
        ASSERT_FALSE(sheet.isNull()) << "the trip sheet stays open";
        switch (c.pane) {
        case Pane::Header: EXPECT_EQ(NamedText(*header, "Driver"), c.typed); break;
        case Pane::Legs: EXPECT_DOUBLE_EQ(legs->FindLeg(1)->NonTollMiles, 45); break;
        case Pane::Stops:
            ASSERT_FALSE(stops.isNull()) << "the stops window stays open";
            ASSERT_NE(stops->StopSheet()->FindStop(1), nullptr);
            EXPECT_EQ(stops->StopSheet()->FindStop(1)->CityZip, c.typed);
            break;
        }

        asked.clear();
        EXPECT_TRUE(program->Main().close());
        Settle();
        EXPECT_EQ(Committed(c.table, c.where), 1);
        const std::vector<std::string> stored =
            c.pane == Pane::Stops ? std::vector<std::string>{"Do you wish to save changes?"} : std::vector<std::string>{};
        EXPECT_EQ(asked, stored);
    }
    platform::SetMessageBoxHandler(previous);
}

TEST_P(SaveFailureWindowTest, EachCommandTellsItsDatabaseFailuresOnce) {
    auto program = Start();
    constexpr int kCommand = 29990;
    platform::ApplicationCommands().Commands().Add(kCommand, [] {
        for (int i = 0; i < 3; ++i) {
            DB_Query q;
            q.SetStatement("select * from NoSuchTable");
            q.RunStatement();
        }
    });
    boxes.Clear();
    ASSERT_TRUE(platform::RouteCommand(kCommand, &program->Main()));
    EXPECT_EQ(boxes.Shown().size(), 1u);
    ASSERT_TRUE(platform::RouteCommand(kCommand, &program->Main())); // the next command tells its own
    EXPECT_EQ(boxes.Shown().size(), 2u);
    platform::ApplicationCommands().Commands().Add(kCommand, {});
}

// The quarter's tax computation holds the legs and stops it was made from: a duplicated trip adds its copies, and a
// rename onto another trip removes that trip's; either, once committed, discards it. A duplicate whose commit
// fails changed nothing and keeps it.
TEST_P(SaveFailureWindowTest, ADuplicateOrAnOverwritingRenameDiscardsTheTaxComputationOnceCommitted) {
    auto program = Start();
    DV_TripSheetLayout* layout = program->OpenTripSheet();
    ASSERT_NE(layout, nullptr);
    DV_TripSheetID& header = *layout->GetHeaderPane();
    ASSERT_EQ(header.GetTripNumber(), "T1");
    int discarded = 0;
    static int computation; // stands for the quarter's computation; only its address is used
    const auto compute = [&] {
        program->app->SetCurrentTaxCalcs(std::shared_ptr<DV_TaxCalcs>(reinterpret_cast<DV_TaxCalcs*>(&computation),
                                                                      [&discarded](DV_TaxCalcs*) { ++discarded; }));
    };
    platform::ScriptedModals modals;
    const auto answer = [&](int edit, const char* typed) {
        modals.OnDialog([edit, typed](QDialog& shown) {
            auto& dialog = dynamic_cast<platform::Dialog&>(shown);
            dialog.ControlAs<QLineEdit>(edit)->setText(typed);
            dialog.Dispatch(platform::IDOK);
        });
    };

    compute();
    DBFailCommits(1, 1); // the save before the copy commits; the copy's own commit fails
    answer(DV_NewTripDlg::kTripIdEdit, "T2");
    ASSERT_TRUE(platform::RouteCommand(tripmenu::kDuplicateTrip, layout));
    EXPECT_EQ(Committed("Trips", "Number = 'T2'"), 0);
    EXPECT_EQ(header.GetTripNumber(), "T1");
    EXPECT_NE(program->app->CurrentTaxCalcs(), nullptr) << "nothing was copied";
    EXPECT_EQ(discarded, 0);

    DBFailCommits(0);
    answer(DV_NewTripDlg::kTripIdEdit, "T2");
    ASSERT_TRUE(platform::RouteCommand(tripmenu::kDuplicateTrip, layout));
    ASSERT_EQ(header.GetTripNumber(), "T2");
    EXPECT_EQ(Committed("TripLegs", "TripNumber = 'T2'"), 1);
    EXPECT_EQ(program->app->CurrentTaxCalcs(), nullptr);
    EXPECT_EQ(discarded, 1);

    // T2 renamed onto T1, which goes with its leg.
    compute();
    Exec("update TripLegs set NonTollMiles = 99 where TripNumber = 'T1'");
    gDatabase.CommitWork();
    answer(TInputDialog::kEdit, "T1");
    boxes.Clear();
    boxes.Answer(platform::BoxAnswer::Yes);
    ASSERT_TRUE(platform::RouteCommand(tripmenu::kChangeTripID, layout));
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_EQ(boxes.Shown()[0].title, "WARNING");
    ASSERT_EQ(header.GetTripNumber(), "T1");
    EXPECT_EQ(Committed("TripLegs", "NonTollMiles = 99"), 0);
    EXPECT_EQ(Committed("Trips", "Number = 'T2'"), 0);
    EXPECT_EQ(program->app->CurrentTaxCalcs(), nullptr);
    EXPECT_EQ(discarded, 2);
}

// The quarter's tax computation is made from the stored legs and stops, so it must not outlive a save that changes
// them. Computed while the trip sheet or the stops window still holds typed changes, it is discarded when they are
// stored, not only when they were typed: kept, the tax forms opened afterwards would show figures without them,
// unlike every report of the same trips. A truck changed to another one of the same distance unit moves the
// trip's legs to that truck's fuel type and fleet, so it is such a change too. A save that stores nothing keeps
// it.
TEST_P(SaveFailureWindowTest, ASaveOfTypedLegsStopsOrTruckDiscardsATaxComputationMadeMeanwhile) {
    Exec("insert into Units (ID, OdometerRecords, FuelType) values ('U2', 'M', 'Gasoline')");
    gDatabase.CommitWork();
    auto program = Start();
    DV_TripSheetLayout* layout = program->OpenTripSheet();
    ASSERT_NE(layout, nullptr);
    DV_TripSheetID& header = *layout->GetHeaderPane();
    ASSERT_EQ(header.GetTripNumber(), "T1");
    DV_TripSheetBody* legs = header.Legs();
    int discarded = 0;
    static int computation; // stands for the quarter's computation; only its address is used
    const auto compute = [&] {
        program->app->SetCurrentTaxCalcs(std::shared_ptr<DV_TaxCalcs>(reinterpret_cast<DV_TaxCalcs*>(&computation),
                                                                      [&discarded](DV_TaxCalcs*) { ++discarded; }));
    };

    // Nothing typed: File > Save keeps the computation.
    compute();
    ASSERT_TRUE(platform::RouteCommand(cm::kSave, &program->Main()));
    EXPECT_NE(program->app->CurrentTaxCalcs(), nullptr);
    EXPECT_EQ(discarded, 0);

    // A leg typed (which discards the computation of before), the computation made again, then the save.
    ASSERT_TRUE(TypeLeg(*legs, 1, DV_TripSheetBody::kDistNonToll, "44"));
    EXPECT_EQ(discarded, 1);
    compute();
    ASSERT_TRUE(platform::RouteCommand(cm::kSave, &program->Main()));
    ASSERT_EQ(Committed("TripLegs", "TripNumber = 'T1' and NonTollMiles = 44"), 1);
    EXPECT_EQ(program->app->CurrentTaxCalcs(), nullptr);
    EXPECT_EQ(discarded, 2);

    // Another truck of the same distance unit: its legs count under that truck's fuel type.
    compute();
    ASSERT_TRUE(TypeNamed(header, "Truck", "U2"));
    ASSERT_EQ(header.GetUnitID(), "U2");
    EXPECT_EQ(program->app->CurrentTaxCalcs(), nullptr) << "the shown trip no longer is what it was made from";
    EXPECT_EQ(discarded, 3);
    compute();
    ASSERT_TRUE(platform::RouteCommand(cm::kSave, &program->Main()));
    ASSERT_EQ(Committed("Trips", "Number = 'T1' and UnitID = 'U2'"), 1);
    EXPECT_EQ(Committed("TripLegs", "TripNumber = 'T1' and NonTollMiles = 44"), 1);
    EXPECT_EQ(program->app->CurrentTaxCalcs(), nullptr);
    EXPECT_EQ(discarded, 4);

    // A stop typed in the stops window, the computation made, then Close: the stored stop discards it.
    ASSERT_TRUE(platform::RouteCommand(tripmenu::kFuelStops, layout));
    Settle();
    QPointer<DV_FuelAndStopsSheet> window = program->StopsWindow();
    ASSERT_FALSE(window.isNull());
    DV_StopSheet* pane = window->StopSheet();
    ASSERT_TRUE(TypeStop(*pane, 1, DV_StopSheet::kVolume, "50"));
    compute();
    ASSERT_TRUE(platform::RouteCommand(stopmenu::kClose, pane));
    Settle();
    ASSERT_TRUE(window.isNull());
    ASSERT_EQ(Committed("TripStops", "TripNumber = 'T1' and Gallons = 50"), 1);
    EXPECT_EQ(program->app->CurrentTaxCalcs(), nullptr);
    EXPECT_EQ(discarded, 5);
}

DERVANE_DB_TEST_SUITE(SaveFailureWindowTest);

} // namespace

