// Stops and fuel purchases and the trip list in the running program: the real main window, the trip sheet's
// Fuel Stops, Trip IDs and Trip Details commands, typed into cell by cell as a user does.
#include "foundation/db/DB_General.h"
#include "foundation/db/DB_Record.h"
#include "foundation/sheet/SheetHelpers.h"
#include "foundation/ui/TInputDialog.h"
#include "foundation/ui/StatusPopup.h"
#include "platform/os/MessageBox.h"
#include "platform/spreadsheet/Book.h"
#include "platform/spreadsheet/SheetView.h"
#include "platform/window/Application.h"
#include "platform/window/CommandTable.h"
#include "platform/window/ModalScript.h"
#include "platform/window/WindowGrab.h"
#include "shell/DV_Application.h"
#include "shell/DV_FuelAndStopsSheet.h"
#include "shell/DV_GeneralDatabase.h"
#include "shell/DV_MainMenu.h"
#include "shell/DV_MainWindow.h"
#include "shell/DV_QtAppWindows.h"
#include "shell/DV_PickTrip.h"
#include "shell/DV_StopSheet.h"
#include "shell/DV_TripList.h"
#include "shell/DV_TripListSheet.h"
#include "shell/DV_TripSheetCommands.h"
#include "shell/DV_TripSheetID.h"
#include "shell/DV_TripSheetLayout.h"
#include "shell/MainWinMDIChild.h"
#include "shell/MainWinMDIClient.h"
#include "testsupport/TestDatabase.h"
#include "testsupport/TestFiles.h"
#include "shell/testing/ProgramOnDatabase.h"
#include "shell/testing/WindowTesting.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QMouseEvent>
#include <QPrinter>
#include <QProcess>
#include <QPointer>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

using namespace shelltest;

namespace {

// The program started on a local database with the shipped templates, its main window built.
struct RunningProgram : ProgramOnDatabase {
    RunningProgram(const fs::path& folder, const std::string& file) : ProgramOnDatabase(folder, "Name=" + file + "\n") {}
};

// Presses and releases the left mouse button over a cell of a pane's sheet, as a user's click does.
void ClickCell(DV_BaseSS& pane, int row, int col) {
    QWidget* viewport = pane.View()->viewport();
    const QPointF at = pane.View()->CellRect(row, col).center();
    const QPointF global = viewport->mapToGlobal(at);
    QMouseEvent press(QEvent::MouseButtonPress, at, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, at, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &release);
}

class StopsWindowTest : public SheetWindowTest {
protected:
    void SetUp() override {
        SheetWindowTest::SetUp();
        if (IsPostgres())
            return;
        Exec("insert into Units (ID, OdometerRecords) values ('U1', 'M')");
        Exec("update SystemSettings set FuelUnitsDefault = 'G'");
        gDatabase.CommitWork();
    }
    std::unique_ptr<RunningProgram> Start() {
        std::string file;
        gDatabase.GetDatabaseFile(file);
        return std::make_unique<RunningProgram>(fs::path(file).parent_path(), file);
    }
    void Trip(const std::string& number, const std::string& start, const std::string& driver = "Ann") {
        Exec("insert into Trips (Number, UnitID, Driver, StartDate, EndDate, Origin, Destination) values ('" +
             number + "', 'U1', '" + driver + "', '" + start + "', '" + start + "', 'Gary, IN', 'Joliet, IL')");
    }
};

TEST_P(StopsWindowTest, FuelPurchasesAreEnteredInTheirWindowAndStoredInUSGallons) {
    if (IsPostgres())
        GTEST_SKIP() << "the program is started on a local database file; the stops' database work runs on both "
                        "engines in shell_stops_test";
    Trip("T1", "2026-03-01 08:00:00");
    Exec("update Trips set EndDate = '2026-03-04 18:00:00'");
    gDatabase.CommitWork();
    auto program = Start();
    DV_TripSheetLayout* layout = program->OpenTripSheet();
    ASSERT_NE(layout, nullptr);
    ASSERT_EQ(layout->GetHeaderPane()->GetTripNumber(), "T1");

    // Trip > Fuel Stops opens the window and keeps the trip sheet from taking input.
    ASSERT_TRUE(platform::QueryCommand(tripmenu::kFuelStops, layout).enabled);
    ASSERT_TRUE(platform::RouteCommand(tripmenu::kFuelStops, layout));
    Settle();
    QPointer<DV_FuelAndStopsSheet> window = program->StopsWindow();
    ASSERT_FALSE(window.isNull());
    EXPECT_EQ(window->windowTitle().toStdString(), "Fuel Purchases and Stops for trip T1 (Truck U1)");
    EXPECT_FALSE(layout->isEnabled());
    DV_StopSheet* pane = window->StopSheet();
    ASSERT_TRUE(pane->View());
    // Every column heading shows whole ("Loaded", "Currency", "Receipt" and "Taxable" were cut at their edges).
    EXPECT_EQ(CutOffCells(*pane, pane->GetHeaderRow()), std::vector<std::string>{});

    // 100 litres at a Canadian stop: stored as US gallons, shown again as 100 litres.
    ASSERT_TRUE(TypeStop(*pane, 1, DV_StopSheet::kCityZip, "Windsor, ON"));
    ASSERT_TRUE(TypeStop(*pane, 1, DV_StopSheet::kJurisdiction, "ON"));
    pane->OnClick(pane->GetHeaderRow() + 1, pane->GetColumn(DV_StopSheet::kUnits));
    EXPECT_EQ(StopText(*pane, 1, DV_StopSheet::kUnits), "Liters");
    EXPECT_EQ(StopText(*pane, 1, DV_StopSheet::kCurrency), "CDN $");
    ASSERT_TRUE(TypeStop(*pane, 1, DV_StopSheet::kVolume, "100"));
    ASSERT_TRUE(TypeStop(*pane, 1, DV_StopSheet::kCost, "152.90"));
    // F2 steps the active choice cell; typing into a choice cell steps it only with the "Any Key" setting.
    const int stopRow = pane->GetHeaderRow() + 1, loadedCol = pane->GetColumn(DV_StopSheet::kLoaded);
    pane->GetBook()->SetActiveCell(stopRow, loadedCol);
    ASSERT_TRUE(platform::RouteCommand(stopmenu::kNextChoice, pane));
    EXPECT_EQ(StopText(*pane, 1, DV_StopSheet::kLoaded), "No");
    const QString key = QStringLiteral("x");
    EXPECT_FALSE(pane->View()->StartEdit(&key));
    EXPECT_EQ(pane->FindStop(1)->Loaded, "N");
    program->app->Settings().tripSheetsAnyKey = true;
    EXPECT_FALSE(pane->View()->StartEdit(&key));
    EXPECT_EQ(pane->FindStop(1)->Loaded, "Y");
    program->app->Settings().tripSheetsAnyKey = false;
    // A stop number the trip already has is refused as it is typed.
    boxes.Clear();
    EXPECT_FALSE(TypeStop(*pane, 2, DV_StopSheet::kStopSequence, "1"));
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_EQ(boxes.Shown()[0].text, "Stop 1 is already in this trip.\nEnter a stop number that is not used yet.");
    EXPECT_EQ(pane->FindStop(2), nullptr);
    // An invoice number longer than a stop holds is refused with a word, never cut short unseen.
    boxes.Clear();
    EXPECT_FALSE(TypeStop(*pane, 1, DV_StopSheet::kInvoice, "7700-1234-5678-9012-3456"));
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_EQ(boxes.Shown()[0].title, "Too long");
    EXPECT_EQ(pane->FindStop(1)->InvoiceNumber, "");
    // Alt+J: the list of jurisdictions in a report window of its own, the stops window staying open.
    ASSERT_TRUE(platform::RouteCommand(stopmenu::kJurisdictionList, window.data()));
    Settle();
    std::vector<std::string> reports;
    for (MainWinMDIChild* child : program->Client().Children())
        if (child->GetRptWin())
            reports.push_back(child->windowTitle().toStdString());
    EXPECT_EQ(reports, std::vector<std::string>{"List of Jurisdictions"});
    ASSERT_EQ(program->StopsWindow(), window.data());
    Settle();
    const char* grabs = std::getenv("DERVANE_GRAB_DIR");
    if (grabs) {
        fs::create_directories(grabs);
        EXPECT_TRUE(platform::GrabPng(window, (fs::path(grabs) / "fuel_and_stops.png").string()));
    }
    ASSERT_TRUE(platform::RouteCommand(stopmenu::kClose, pane));
    Settle();
    EXPECT_TRUE(window.isNull());
    EXPECT_TRUE(layout->isEnabled());
    EXPECT_NEAR(Stored("select Gallons from TripStops where TripNumber = 'T1'"), 26.4172052, 1e-7);
    EXPECT_DOUBLE_EQ(Stored("select Gallons from TripStops where TripNumber = 'T1'"), 100 / 3.7854118);
    EXPECT_EQ(DBCountRows("TripStops", "VolumeUnits = 'L' and Currency = 'CDN'"), 1);

    // Opened again: 100 litres. Cancel after a change discards it without a question.
    ASSERT_TRUE(platform::RouteCommand(tripmenu::kFuelStops, layout));
    Settle();
    window = program->StopsWindow();
    ASSERT_FALSE(window.isNull());
    pane = window->StopSheet();
    EXPECT_DOUBLE_EQ(pane->GetBook()->GetNumberRC(pane->GetHeaderRow() + 1, pane->GetColumn(DV_StopSheet::kVolume)),
                     100);
    EXPECT_EQ(StopText(*pane, 1, DV_StopSheet::kUnits), "Liters");
    ASSERT_TRUE(TypeStop(*pane, 2, DV_StopSheet::kCityZip, "Detroit, MI"));
    boxes.Clear();
    ASSERT_TRUE(platform::RouteCommand(stopmenu::kCancel, pane));
    Settle();
    EXPECT_TRUE(window.isNull());
    EXPECT_TRUE(boxes.Shown().empty());
    EXPECT_EQ(DBCountRows("TripStops"), 1);

    // The close box after a change asks; No discards, Yes stores, commits and shows the trip as stored now.
    for (const auto answer : {platform::BoxAnswer::No, platform::BoxAnswer::Yes}) {
        const bool yes = answer == platform::BoxAnswer::Yes;
        ASSERT_TRUE(platform::RouteCommand(tripmenu::kFuelStops, layout));
        Settle();
        window = program->StopsWindow();
        ASSERT_FALSE(window.isNull());
        ASSERT_TRUE(TypeStop(*window->StopSheet(), 2, DV_StopSheet::kCityZip, "Detroit, MI"));
        // The trip row changed meanwhile on the program's connection: only a reload shows it in the trip sheet.
        Exec("update Trips set Driver = 'Zoe' where Number = 'T1'");
        boxes.Clear();
        boxes.Answer(answer);
        window->close();
        Settle();
        EXPECT_TRUE(window.isNull());
        ASSERT_EQ(boxes.Shown().size(), 1u);
        EXPECT_EQ(boxes.Shown()[0].text, "Do you wish to save changes?");
        if (yes) {
            EXPECT_EQ(NamedText(*layout->GetHeaderPane(), "Driver"), "Zoe");
        }
        gDatabase.RollbackWork(); // what was committed stays
        EXPECT_EQ(DBCountRows("TripStops"), yes ? 2 : 1);
    }

    // Close without a change writes no stop, yet ends the open transaction with a commit.
    ASSERT_TRUE(platform::RouteCommand(tripmenu::kFuelStops, layout));
    Settle();
    window = program->StopsWindow();
    ASSERT_FALSE(window.isNull());
    Exec("insert into Trailers (Number) values ('TR-OPEN')"); // left open on the program's connection
    Exec("update Trips set Driver = 'Yves' where Number = 'T1'");
    boxes.Clear();
    ASSERT_TRUE(platform::RouteCommand(stopmenu::kClose, window->StopSheet()));
    Settle();
    EXPECT_TRUE(window.isNull());
    EXPECT_TRUE(boxes.Shown().empty());
    EXPECT_EQ(NamedText(*layout->GetHeaderPane(), "Driver"), "Yves"); // the trip loaded again
    gDatabase.RollbackWork();
    EXPECT_EQ(DBCountRows("Trailers", "Number = 'TR-OPEN'"), 1);
    EXPECT_EQ(DBCountRows("TripStops"), 2);

    // Close while a cell holds a refused entry: what was accepted is saved, but the window stays in the cell.
    ASSERT_TRUE(platform::RouteCommand(tripmenu::kFuelStops, layout));
    Settle();
    window = program->StopsWindow();
    ASSERT_FALSE(window.isNull());
    pane = window->StopSheet();
    ASSERT_TRUE(TypeStop(*pane, 1, DV_StopSheet::kCost, "160.10"));
    pane->GetBook()->SetActiveCell(pane->GetHeaderRow() + 1, pane->GetColumn(DV_StopSheet::kVolume));
    const QString wrong = QStringLiteral("12a");
    ASSERT_TRUE(pane->View()->StartEdit(&wrong));
    EXPECT_FALSE(pane->View()->CommitEdit());
    ASSERT_TRUE(platform::RouteCommand(stopmenu::kClose, pane));
    Settle();
    ASSERT_FALSE(window.isNull());
    EXPECT_DOUBLE_EQ(Stored("select Cost from TripStops where StopSequence = 1"), 160.10);
    pane->View()->CancelEdit();
    ASSERT_TRUE(platform::RouteCommand(stopmenu::kCancel, pane));
    Settle();
    EXPECT_TRUE(window.isNull());

    // A Close that the refused entry kept open does not count as closing: a change made once the entry is put
    // right is asked about when the window is closed with its close box, not dropped.
    ASSERT_TRUE(platform::RouteCommand(tripmenu::kFuelStops, layout));
    Settle();
    window = program->StopsWindow();
    ASSERT_FALSE(window.isNull());
    pane = window->StopSheet();
    pane->GetBook()->SetActiveCell(pane->GetHeaderRow() + 1, pane->GetColumn(DV_StopSheet::kVolume));
    ASSERT_TRUE(pane->View()->StartEdit(&wrong));
    EXPECT_FALSE(pane->View()->CommitEdit());
    ASSERT_TRUE(platform::RouteCommand(stopmenu::kClose, pane));
    Settle();
    ASSERT_FALSE(window.isNull());
    pane->View()->CancelEdit();
    ASSERT_TRUE(TypeStop(*pane, 1, DV_StopSheet::kCost, "170.20"));
    boxes.Clear();
    boxes.Answer(platform::BoxAnswer::Yes);
    window->close();
    Settle();
    EXPECT_TRUE(window.isNull());
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_EQ(boxes.Shown()[0].text, "Do you wish to save changes?");
    EXPECT_DOUBLE_EQ(Stored("select Cost from TripStops where StopSequence = 1"), 170.20);

    // A stop insert that fails (two stops with one number, forced past the sheet's own check) leaves the trip as
    // it was, says so and keeps the window open with what was typed.
    const double startOdometer = Stored("select count(*) from Trips");
    ASSERT_TRUE(platform::RouteCommand(tripmenu::kFuelStops, layout));
    Settle();
    window = program->StopsWindow();
    ASSERT_FALSE(window.isNull());
    pane = window->StopSheet();
    ASSERT_TRUE(TypeStop(*pane, 1, DV_StopSheet::kVolume, "250"));
    pane->NewStop()->StopSequence = 2;
    boxes.Clear();
    ASSERT_TRUE(platform::RouteCommand(stopmenu::kClose, pane));
    Settle();
    ASSERT_FALSE(window.isNull());
    // The database layer reports the refused insert, then the window says what became of the trip.
    ASSERT_EQ(boxes.Shown().size(), 2u);
    EXPECT_EQ(boxes.Shown()[1].text, "The stops could not be saved, so nothing of this trip was changed.\n"
                                     "What you typed is still in the window: correct it and close again, or cancel.");
    EXPECT_DOUBLE_EQ(Stored("select Gallons from TripStops where StopSequence = 1"), 100 / 3.7854118);
    EXPECT_EQ(DBCountRows("TripStops"), 2);
    EXPECT_EQ(Stored("select count(*) from Trips"), startOdometer);
    EXPECT_TRUE(pane->IsModified());
    ASSERT_TRUE(platform::RouteCommand(stopmenu::kCancel, pane));
    Settle();
    EXPECT_TRUE(window.isNull());
    EXPECT_EQ(layout->GetHeaderPane()->GetTripNumber(), "T1");
    ASSERT_TRUE(program->app->CanClose());
}

TEST_P(StopsWindowTest, TripsArePickedFromTheTripListsIntoTheTripSheet) {
    if (IsPostgres())
        GTEST_SKIP() << "the program is started on a local database file; the list's database work runs on both "
                        "engines in shell_triplist_test";
    for (int n = 1; n <= 100; ++n)
        Trip("T" + std::to_string(n), "2026-03-01 08:00:00", n == 9 ? "Zoe" : "Ann");
    gDatabase.CommitWork();
    auto program = Start();
    DV_TripSheetLayout* layout = program->OpenTripSheet();
    ASSERT_NE(layout, nullptr);
    DV_TripSheetID* header = layout->GetHeaderPane();

    // Trip IDs: the list of every trip; the chosen one opens in the sheet.
    platform::ScriptedModals modals;
    modals.OnDialog([](QDialog& dialog) {
        auto& pick = dynamic_cast<DV_PickTrip&>(dialog);
        auto* list = pick.ControlAs<QListWidget>(DV_PickTrip::kList);
        const auto found = list->findItems("T42", Qt::MatchExactly);
        ASSERT_EQ(found.size(), 1);
        list->setCurrentItem(found.front());
        pick.Dispatch(platform::IDOK);
    });
    ASSERT_TRUE(platform::RouteCommand(tripmenu::kTripIDs, layout));
    EXPECT_EQ(header->GetTripNumber(), "T42");

    // Trip Details: the options asked (no dates: every trip), then the list beside the sheet, T9 before T10.
    AnswerTripListOptionsWithEveryTrip(modals);
    ASSERT_TRUE(platform::RouteCommand(tripmenu::kTripDetails, layout));
    Settle();
    MainWinMDIChild* child = TripListChild(program->Client());
    ASSERT_NE(child, nullptr);
    EXPECT_EQ(child->windowTitle().toStdString(), "Trip Details Picklist");
    DV_TripList* list = child->GetTripList();
    ASSERT_EQ(list->Entries().size(), 100u);
    const int header0 = list->GetHeaderRow();
    const auto idAt = [&](int k) { return list->GetBook()->GetTextRC(header0 + k, list->Column(1)); };
    EXPECT_EQ(idAt(9), "T9");
    EXPECT_EQ(idAt(10), "T10");
    EXPECT_FALSE(platform::QueryCommand(triplistmenu::kSort, list).enabled);

    // Sorted by driver descending instead: the choice stays in the sheet's cells; Sort is offered until done.
    std::string ref;
    list->GetBook()->GetDefinedName("Sort1", ref);
    ref = ref.substr(ref.rfind('!') + 1);
    for (int i = 0; i < 4; ++i)
        list->OnClick(CellRefRow(ref), CellRefColumn(ref));
    list->GetBook()->GetDefinedName("Order1", ref);
    ref = ref.substr(ref.rfind('!') + 1);
    list->OnClick(CellRefRow(ref), CellRefColumn(ref));
    ASSERT_TRUE(platform::QueryCommand(triplistmenu::kSort, list).enabled);
    ASSERT_TRUE(platform::RouteCommand(triplistmenu::kSort, list));
    EXPECT_FALSE(platform::QueryCommand(triplistmenu::kSort, list).enabled);
    EXPECT_EQ(idAt(1), "T9"); // Zoe first
    std::string shown;
    list->GetNamedText("Sort1", shown);
    EXPECT_EQ(shown, "Driver");
    list->GetNamedText("Order1", shown);
    EXPECT_EQ(shown, "Descending");

    // The trip the sheet showed when the list opened counts as picked already: picking it first does nothing, even
    // after the sheet went on to another trip.
    const auto rowOf = [&](const std::string& number) {
        for (int k = 1; k <= static_cast<int>(list->Entries().size()); ++k)
            if (idAt(k) == number)
                return header0 + k;
        return 0;
    };
    ASSERT_TRUE(platform::RouteCommand(tripmenu::kPreviousTrip, layout));
    ASSERT_EQ(header->GetTripNumber(), "T41");
    list->GetBook()->SetActiveCell(rowOf("T42"), list->Column(2));
    ASSERT_TRUE(platform::RouteCommand(triplistmenu::kPickTrip, list));
    EXPECT_EQ(header->GetTripNumber(), "T41");

    // Pick trip: the trip of the active row goes into the trip sheet; the list stays open.
    list->GetBook()->SetActiveCell(header0 + 1, list->Column(2));
    ASSERT_TRUE(platform::RouteCommand(triplistmenu::kPickTrip, list));
    EXPECT_EQ(header->GetTripNumber(), "T9");
    // Once another trip was picked, the first one is loaded too.
    list->GetBook()->SetActiveCell(rowOf("T42"), list->Column(2));
    ASSERT_TRUE(platform::RouteCommand(triplistmenu::kPickTrip, list));
    EXPECT_EQ(header->GetTripNumber(), "T42");
    list->GetBook()->SetActiveCell(header0 + 1, list->Column(2));
    ASSERT_TRUE(platform::RouteCommand(triplistmenu::kPickTrip, list));
    EXPECT_EQ(header->GetTripNumber(), "T9");
    EXPECT_FALSE(program->Client().Children().empty());
    // Trip Details again only brings the open list forward.
    ASSERT_TRUE(platform::RouteCommand(tripmenu::kTripDetails, layout));
    EXPECT_EQ(modals.Asked().size(), 2u);

    // File > Print with the list active: three pages of at most 48 rows.
    std::string file;
    gDatabase.GetDatabaseFile(file);
    const fs::path pdf = fs::path(file).parent_path() / "triplist.pdf";
    program->Client().PrinterSetup().setOutputFormat(QPrinter::PdfFormat);
    program->Client().PrinterSetup().setOutputFileName(QString::fromStdString(pdf.string()));
    program->Client().Area()->setActiveSubWindow(child);
    program->Client().CmPrint(false);
    QProcess text;
    text.start("pdftotext", {"-layout", QString::fromStdString(pdf.string()), "-"});
    text.waitForFinished(30000);
    const std::string pages = text.readAllStandardOutput().toStdString();
    EXPECT_EQ(std::count(pages.begin(), pages.end(), '\f'), 3);
    if (const char* grabs = std::getenv("DERVANE_GRAB_DIR")) {
        fs::create_directories(grabs);
        EXPECT_TRUE(platform::GrabPng(child, (fs::path(grabs) / "trip_list.png").string()));
    }
    // Regenerate: new options, a new list in place of this one.
    modals.OnDialog([this](QDialog& dialog) {
        auto& options = dynamic_cast<TLOptDlg&>(dialog);
        // Every text shows whole, none under another control ("Start date between (MM/DD/YYYY):" ran under its
        // date box).
        EXPECT_EQ(CutOffTexts(options), std::vector<std::string>{});
        EXPECT_EQ(CoveredControls(options), std::vector<std::string>{});
        // The dates left empty last time are not shown as a time alone: the dialog offers this month.
        EXPECT_FALSE(options.ControlAs<QLineEdit>(TLOptDlg::kLastDate)->text().contains(':'));
        // A last date that names no day is refused, and the options stay open with it.
        auto* last = options.ControlAs<QLineEdit>(TLOptDlg::kLastDate);
        const QString offered = last->text();
        last->setText("02/29/2027");
        options.Dispatch(platform::IDOK);
        EXPECT_TRUE(options.isVisible());
        ASSERT_EQ(boxes.Shown().size(), 1u);
        EXPECT_EQ(boxes.Shown()[0].text, "Invalid date format!");
        EXPECT_EQ(last->text(), "02/29/2027");
        boxes.Clear();
        last->setText(offered);
        options.ControlAs<QLineEdit>(TLOptDlg::kFirstDate)->clear();
        options.ControlAs<QComboBox>(TLOptDlg::kDriver)->setEditText("Zoe");
        options.Dispatch(platform::IDOK);
    });
    QPointer<MainWinMDIChild> first = child;
    ASSERT_TRUE(platform::RouteCommand(triplistmenu::kRegenerate, list));
    Settle();
    EXPECT_TRUE(first.isNull());
    child = TripListChild(program->Client());
    ASSERT_NE(child, nullptr);
    ASSERT_EQ(child->GetTripList()->Entries().size(), 1u);
    EXPECT_EQ(child->GetTripList()->Entries()[0].Number, "T9");
    ASSERT_TRUE(platform::RouteCommand(triplistmenu::kCancel, child->GetTripList()));
    Settle();
    ASSERT_TRUE(program->app->CanClose());
}

// The headings of the legs and of the stops hold no leg or stop: a click there and Delete Leg or Delete stop change
// nothing. A stop whose number is typed over moves to the row of its new number and is stored under it.
TEST_P(StopsWindowTest, DeletingOnTheHeadingsChangesNothingAndARenumberedStopMovesToItsRow) {
    if (IsPostgres())
        GTEST_SKIP() << "the program is started on a local database file; the panes' database work runs on both "
                        "engines in shell_tripsheet_test and shell_stops_test";
    Trip("T1", "2026-03-01 08:00:00");
    Exec("update Trips set EndDate = '2026-03-04 18:00:00'");
    for (const char* leg : {"1, 'IL', 10", "2, 'IN', 20"})
        Exec(std::string("insert into TripLegs (TripNumber, LegSequence, Jurisdiction, NonTollMiles) values ('T1', ") +
             leg + ")");
    for (const char* stop : {"1, 'Gary, IN', 10", "2, 'Joliet, IL', 20"})
        Exec(std::string("insert into TripStops (TripNumber, StopSequence, CityZip, Gallons, VolumeUnits, StopDate) "
                         "values ('T1', ") +
             stop + ", 'G', '2026-03-02 10:00:00')");
    gDatabase.CommitWork();
    auto program = Start();
    DV_TripSheetLayout* layout = program->OpenTripSheet();
    ASSERT_NE(layout, nullptr);
    DV_TripSheetBody* legs = layout->GetHeaderPane()->Legs();
    ASSERT_TRUE(legs->View());
    ASSERT_EQ(legs->LargestSequence(), 2);

    // Trip > Delete Leg after a click on the legs' headings.
    const int legHeading = legs->GetHeaderRow(), legCol = legs->GetJurisdictionColumn();
    const std::string legHeadingText = legs->GetBook()->GetTextRC(legHeading, legCol);
    ClickCell(*legs, legHeading, legCol);
    int row = 0, col = 0;
    legs->GetBook()->GetActiveCell(row, col);
    ASSERT_EQ(row, legHeading);
    ASSERT_TRUE(platform::RouteCommand(tripmenu::kDeleteLeg, layout));
    Settle();
    EXPECT_FALSE(legs->IsModified());
    EXPECT_EQ(Summarize(*legs).states, (std::vector<std::string>{"IL", "IN"}));
    EXPECT_EQ(legs->GetBook()->GetTextRC(legHeading, legCol), legHeadingText);
    EXPECT_EQ(LegText(*legs, 1, DV_TripSheetBody::kJurisdiction), "IL");

    // Trip > Fuel Stops, then Delete stop after a click on the stops' headings.
    ASSERT_TRUE(platform::RouteCommand(tripmenu::kFuelStops, layout));
    Settle();
    QPointer<DV_FuelAndStopsSheet> window = program->StopsWindow();
    ASSERT_FALSE(window.isNull());
    DV_StopSheet* pane = window->StopSheet();
    ASSERT_TRUE(pane->View());
    const int stopHeading = pane->GetHeaderRow(), cityCol = pane->GetColumn(DV_StopSheet::kCityZip);
    ClickCell(*pane, stopHeading, cityCol);
    pane->GetBook()->GetActiveCell(row, col);
    ASSERT_EQ(row, stopHeading);
    ASSERT_TRUE(platform::RouteCommand(stopmenu::kDeleteStop, pane));
    Settle();
    EXPECT_FALSE(pane->IsModified());
    EXPECT_EQ(pane->HighestStop(), 2);
    EXPECT_EQ(pane->GetBook()->GetTextRC(stopHeading, cityCol), "City / Zip");
    EXPECT_EQ(StopText(*pane, 1, DV_StopSheet::kCityZip), "Gary, IN");

    // Stop 2 typed over as stop 7: row 2 is empty again under its own number, row 7 shows the stop.
    ASSERT_TRUE(TypeStop(*pane, 2, DV_StopSheet::kStopSequence, "7"));
    EXPECT_EQ(StopText(*pane, 2, DV_StopSheet::kStopSequence), "2");
    EXPECT_EQ(StopText(*pane, 2, DV_StopSheet::kCityZip), "");
    EXPECT_EQ(StopText(*pane, 2, DV_StopSheet::kUnits), "");
    EXPECT_EQ(StopText(*pane, 7, DV_StopSheet::kCityZip), "Joliet, IL");
    EXPECT_EQ(StopText(*pane, 7, DV_StopSheet::kUnits), "Gallons");
    ASSERT_TRUE(platform::RouteCommand(stopmenu::kClose, pane));
    Settle();
    EXPECT_TRUE(window.isNull());
    EXPECT_EQ(DBCountRows("TripStops", "TripNumber = 'T1'"), 2);
    EXPECT_EQ(DBCountRows("TripStops", "TripNumber = 'T1' and StopSequence = 7 and CityZip = 'Joliet, IL'"), 1);
    EXPECT_EQ(DBCountRows("TripLegs", "TripNumber = 'T1' and LegSequence = 1 and Jurisdiction = 'IL'"), 1);
    EXPECT_EQ(DBCountRows("TripLegs", "TripNumber = 'T1' and LegSequence = 2 and Jurisdiction = 'IN'"), 1);
    ASSERT_TRUE(program->app->CanClose());
}

// A trip given a new ID leaves the open trip list: picking its old ID would start an empty trip under it, and a
// trip overwritten by the new ID is gone too.
TEST_P(StopsWindowTest, ATripGivenANewIDIsListedUnderItOnly) {
    if (IsPostgres())
        GTEST_SKIP() << "the program is started on a local database file; the rename's database work runs on both "
                        "engines in shell_tripsheet_test";
    Trip("T1", "2026-03-01 08:00:00");
    Trip("T2", "2026-03-02 08:00:00");
    Trip("T3", "2026-03-03 08:00:00");
    gDatabase.CommitWork();
    auto program = Start();
    DV_TripSheetLayout* layout = program->OpenTripSheet();
    ASSERT_NE(layout, nullptr);
    DV_TripSheetID* header = layout->GetHeaderPane();
    platform::ScriptedModals modals;
    AnswerTripListOptionsWithEveryTrip(modals);
    ASSERT_TRUE(platform::RouteCommand(tripmenu::kTripDetails, layout));
    Settle();
    MainWinMDIChild* child = TripListChild(program->Client());
    ASSERT_NE(child, nullptr);
    DV_TripList* list = child->GetTripList();
    const auto listed = [list] {
        std::vector<std::string> numbers;
        for (const auto& entry : list->Entries())
            numbers.push_back(entry.Number);
        std::sort(numbers.begin(), numbers.end());
        return numbers;
    };
    ASSERT_EQ(listed(), (std::vector<std::string>{"T1", "T2", "T3"}));
    const auto rename = [&](const char* typed) {
        modals.OnDialog([typed](QDialog& shown) {
            auto& dialog = dynamic_cast<platform::Dialog&>(shown);
            dialog.ControlAs<QLineEdit>(TInputDialog::kEdit)->setText(typed);
            dialog.Dispatch(platform::IDOK);
        });
        return platform::RouteCommand(tripmenu::kChangeTripID, layout);
    };
    const auto pick = [&](const std::string& number) {
        const int header0 = list->GetHeaderRow();
        for (int k = 1; k <= static_cast<int>(list->Entries().size()); ++k)
            if (list->GetBook()->GetTextRC(header0 + k, list->Column(1)) == number) {
                list->GetBook()->SetActiveCell(header0 + k, list->Column(2));
                return platform::RouteCommand(triplistmenu::kPickTrip, list);
            }
        return false;
    };

    ASSERT_TRUE(pick("T3"));
    ASSERT_EQ(header->GetTripNumber(), "T3");
    ASSERT_TRUE(rename("T9"));
    ASSERT_EQ(header->GetTripNumber(), "T9");
    EXPECT_EQ(listed(), (std::vector<std::string>{"T1", "T2", "T9"}));
    EXPECT_FALSE(pick("T3"));
    EXPECT_EQ(DBCountRows("Trips", "Number = 'T3'"), 0);

    // T9 takes T1's ID over T1, which goes.
    platform::ScriptedBoxes boxes;
    boxes.Answer(platform::BoxAnswer::Yes);
    ASSERT_TRUE(rename("T1"));
    ASSERT_EQ(header->GetTripNumber(), "T1");
    EXPECT_EQ(listed(), (std::vector<std::string>{"T1", "T2"}));
    EXPECT_FALSE(pick("T9"));
    EXPECT_EQ(DBCountRows("Trips", "Number = 'T9'"), 0);
    EXPECT_EQ(DBCountRows("Trips", "Number = 'T1' and StartDate = '2026-03-03 08:00:00'"), 1);
    ASSERT_TRUE(program->app->CanClose());
}

DERVANE_DB_TEST_SUITE(StopsWindowTest);

} // namespace
