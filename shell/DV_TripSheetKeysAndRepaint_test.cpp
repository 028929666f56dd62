// The running program's windows as a user meets them on a screen: every change the program makes to a sheet is
// painted at once, the trip sheet's keys act while it is active, and new windows come in front and stay there.
#include "foundation/db/DB_General.h"
#include "platform/os/MessageBox.h"
#include "platform/window/Application.h"
#include "platform/window/DialogLayouts.h"
#include "platform/window/ModalScript.h"
#include "shell/DV_AppCommands.h"
#include "shell/DV_FuelAndStopsSheet.h"
#include "shell/DV_HelpWindow.h"
#include "shell/DV_NewTripDlg.h"
#include "shell/DV_PickTrip.h"
#include "shell/DV_StopSheet.h"
#include "shell/DV_TripList.h"
#include "shell/DV_TripListSheet.h"
#include "shell/DV_TripSheetBody.h"
#include "shell/DV_TripSheetID.h"
#include "shell/testing/RoutedProgram.h"
#include "testsupport/TestDatabase.h"
#include "testsupport/TestFiles.h"

#include <QComboBox>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPrinter>
#include <QTest>

#include <filesystem>
#include <memory>
#include <set>
#include <vector>

#include <gtest/gtest.h>

using namespace shelltest;

namespace {

// Counts the paint events of a sheet's cells.
class PaintCounter : public QObject {
public:
    explicit PaintCounter(DV_BaseSS& pane) : viewport_(pane.View()->viewport()) { viewport_->installEventFilter(this); }
    ~PaintCounter() override {
        if (viewport_)
            viewport_->removeEventFilter(this);
    }
    // Lets what is pending be painted, then starts counting afresh.
    void Reset() {
        Settle();
        count_ = 0;
    }
    // Whether the cells were painted since the last reset (after the event loop ran).
    bool Painted() {
        Settle();
        return count_ > 0;
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        count_ += event->type() == QEvent::Paint;
        return false;
    }

private:
    QPointer<QWidget> viewport_;
    int count_ = 0;
};

DV_FuelAndStopsSheet* StopsWindow(MainWinMDIClient& client) {
    for (QMdiSubWindow* sub : client.Area()->subWindowList())
        if (auto* window = dynamic_cast<DV_FuelAndStopsSheet*>(sub))
            return window;
    return nullptr;
}

// The main window shown and active, as on a screen.
void ShowActive(QWidget& main) {
    main.show();
    QApplication::setActiveWindow(&main);
    Settle();
}

class SheetWindowsTest : public SheetWindowTest {
protected:
    void SetUp() override {
        SheetWindowTest::SetUp();
        Exec("insert into Units (ID, OdometerRecords) values ('U1', 'M')");
        Exec("insert into Vendors (ID) values ('PILOT')");
        for (const char* number : {"T1", "T2", "T3"})
            Exec(std::string("insert into Trips (Number, UnitID, Driver, StartDate, EndDate) values ('") + number +
                 "', 'U1', 'Ann', '2026-03-01 08:00:00', '2026-03-01 18:00:00')");
        gDatabase.CommitWork();
    }
};

TEST_P(SheetWindowsTest, EveryChangeTheProgramMakesToASheetIsPaintedAtOnce) {
    platform::ScriptedBoxes boxes;
    RoutedProgram program;
    ShowActive(*program.windows.MainWindow());
    DV_TripSheetLayout* layout = program.OpenTripSheet();
    ASSERT_NE(layout, nullptr);
    DV_TripSheetID* header = layout->GetHeaderPane();
    DV_TripSheetBody* legs = header->Legs();
    PaintCounter headerPaints(*header), legPaints(*legs);

    // Next and previous trip, a new trip from its dialog.
    const struct {
        const char* what;
        int command;
    } steps[] = {{"previous trip", tripmenu::kPreviousTrip}, {"next trip", tripmenu::kNextTrip}};
    for (const auto& step : steps) {
        const std::string before = header->GetTripNumber();
        headerPaints.Reset();
        ASSERT_TRUE(platform::RouteCommand(step.command, layout)) << step.what;
        ASSERT_NE(header->GetTripNumber(), before) << step.what;
        EXPECT_TRUE(headerPaints.Painted()) << step.what;
    }
    platform::ScriptedModals modals;
    modals.OnDialog([](QDialog& dialog) {
        auto& newTrip = dynamic_cast<DV_NewTripDlg&>(dialog);
        newTrip.ControlAs<QLineEdit>(DV_NewTripDlg::kTripIdEdit)->setText("T7");
        newTrip.Dispatch(platform::IDOK);
    });
    headerPaints.Reset();
    ASSERT_TRUE(platform::RouteCommand(tripmenu::kNewTrip, layout));
    ASSERT_EQ(header->GetTripNumber(), "T7");
    EXPECT_TRUE(headerPaints.Painted()) << "new trip";

    // Run Route: the legs of the route.
    ASSERT_TRUE(TypeNamed(*header, "Origin", "Chicago, IL"));
    ASSERT_TRUE(TypeNamed(*header, "Destination", "Dallas, TX"));
    legPaints.Reset();
    ASSERT_TRUE(platform::RouteCommand(tripmenu::kRunRoute, layout));
    ASSERT_NE(legs->FirstLeg(), nullptr) << (boxes.Shown().empty() ? "" : boxes.Shown()[0].text);
    EXPECT_TRUE(legPaints.Painted()) << "run route";

    // A vendor picked into the stops sheet.
    ASSERT_TRUE(platform::RouteCommand(tripmenu::kFuelStops, layout));
    Settle();
    QPointer<DV_FuelAndStopsSheet> stops = StopsWindow(*program.windows.MDIClient());
    ASSERT_FALSE(stops.isNull());
    DV_StopSheet* pane = stops->StopSheet();
    DV_StopSheet::SetVendorPicker([](QWidget*) { return std::string("PILOT"); });
    pane->GetBook()->SetActiveCell(pane->GetHeaderRow() + 1, pane->GetColumn(DV_StopSheet::kCityZip));
    PaintCounter stopPaints(*pane);
    stopPaints.Reset();
    ASSERT_TRUE(platform::RouteCommand(stopmenu::kPickVendor, pane));
    DV_StopSheet::SetVendorPicker({});
    ASSERT_NE(pane->FindStop(1), nullptr);
    EXPECT_EQ(pane->FindStop(1)->Vendor, "PILOT");
    EXPECT_TRUE(stopPaints.Painted()) << "vendor picked";
    ASSERT_TRUE(platform::RouteCommand(stopmenu::kCancel, pane));
    Settle();

    // The trip list sorted.
    AnswerTripListOptionsWithEveryTrip(modals);
    ASSERT_TRUE(platform::RouteCommand(tripmenu::kTripDetails, layout));
    Settle();
    MainWinMDIChild* listChild = TripListChild(*program.windows.MDIClient());
    ASSERT_NE(listChild, nullptr);
    DV_TripList* list = listChild->GetTripList();
    const auto [sortRow, sortCol] = NamedCell(*list, "Order1");
    list->OnClick(sortRow, sortCol);
    PaintCounter listPaints(*list);
    listPaints.Reset();
    ASSERT_TRUE(platform::RouteCommand(triplistmenu::kSort, list));
    EXPECT_TRUE(listPaints.Painted()) << "sorted";
}

TEST_P(SheetWindowsTest, TheTripSheetsKeysActWhileItIsActiveAndTheMainMenuStaysReachable) {
    platform::ScriptedBoxes boxes;
    RoutedProgram program(false);
    QWidget& main = *program.windows.MainWindow();
    ShowActive(main);
    DV_TripSheetLayout* layout = program.OpenTripSheet();
    ASSERT_NE(layout, nullptr);
    DV_TripSheetID* header = layout->GetHeaderPane();
    header->View()->setFocus();
    Settle();
    ASSERT_EQ(QApplication::focusWidget(), header->View());
    const auto press = [&](Qt::Key key) {
        QWidget* focus = QApplication::focusWidget();
        ASSERT_NE(focus, nullptr) << char(key);
        QTest::keyClick(focus, key, Qt::AltModifier);
        Settle();
        // A dialog that came and went: the window manager activates the main window again.
        if (!QApplication::activeWindow())
            QApplication::setActiveWindow(&main);
        Settle();
    };

    // Alt+W: New Trip (its dialog), Alt+T: Trip IDs (the pick list): the keys the main menu's mnemonics share.
    platform::ScriptedModals modals;
    std::vector<std::string> asked;
    const auto answer = [&](QDialog& dialog) {
        asked.push_back(dynamic_cast<DV_NewTripDlg*>(&dialog)  ? "new trip"
                        : dynamic_cast<DV_PickTrip*>(&dialog) ? "trip IDs"
                                                               : "other");
        dynamic_cast<platform::Dialog&>(dialog).Dispatch(platform::IDCANCEL);
    };
    modals.OnDialog(answer);
    press(Qt::Key_W);
    modals.OnDialog(answer);
    press(Qt::Key_T);
    EXPECT_EQ(asked, (std::vector<std::string>{"new trip", "trip IDs"}));

    // Alt+E: Delete Trip asks first (answered No: the trip stays).
    const std::string trip = header->GetTripNumber();
    boxes.Answer(platform::BoxAnswer::No);
    press(Qt::Key_E);
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_EQ(boxes.Shown()[0].text, "Are you sure you want to delete this trip?");
    EXPECT_EQ(header->GetTripNumber(), trip);

    // Alt+F: Fuel Stops opens the stops window in front, holding the focus.
    QPointer<QWidget> focusBefore = QApplication::focusWidget();
    ASSERT_FALSE(focusBefore.isNull());
    press(Qt::Key_F);
    QPointer<DV_FuelAndStopsSheet> stops = StopsWindow(*program.windows.MDIClient());
    ASSERT_FALSE(stops.isNull());
    EXPECT_EQ(program.windows.MDIClient()->Area()->activeSubWindow(), stops.data());
    // Its grid takes the keys at once: no click is needed before typing into it.
    EXPECT_EQ(QApplication::focusWidget(), stops->StopSheet()->View());
    // Its own keys act there: Alt+O closes it.
    ASSERT_TRUE(stops->isAncestorOf(QApplication::focusWidget()));
    press(Qt::Key_O);
    EXPECT_TRUE(stops.isNull());
    // The focus goes back to the grid it was in, so typing goes on there.
    EXPECT_EQ(QApplication::focusWidget(), focusBefore.data());
    EXPECT_EQ(QApplication::focusWidget(), header->View());
    // Alt+S: the legs' grid takes the keys.
    press(Qt::Key_S);
    EXPECT_EQ(QApplication::focusWidget(), header->Legs()->View());

    // F10 opens the main menu from the trip sheet.
    header->View()->setFocus();
    Settle();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F10);
    QWidget* popup = QApplication::activePopupWidget();
    ASSERT_NE(popup, nullptr);
    EXPECT_TRUE(popup->inherits("QMenu"));
    popup->close();
    Settle();

    // With the focus outside any trip sheet, Alt+F is the main menu's File again (no trip command runs).
    boxes.Clear();
    asked.clear();
    modals.OnDialog(answer);
    main.setFocus();
    QTest::keyClick(&main, Qt::Key_W, Qt::AltModifier);
    Settle();
    EXPECT_TRUE(asked.empty());
}

TEST_P(SheetWindowsTest, ANewWindowComesInFrontAndStaysThereWhenTheMainWindowIsActivatedAgain) {
    platform::ScriptedBoxes boxes;
    RoutedProgram program(false);
    QWidget& main = *program.windows.MainWindow();
    ShowActive(main);
    DV_TripSheetLayout* layout = program.OpenTripSheet();
    ASSERT_NE(layout, nullptr);
    layout->GetHeaderPane()->View()->setFocus();
    platform::ScriptedModals modals;
    AnswerTripListOptionsWithEveryTrip(modals);
    ASSERT_TRUE(platform::RouteCommand(tripmenu::kTripDetails, layout));
    Settle();
    MainWinMDIChild* list = TripListChild(*program.windows.MDIClient());
    ASSERT_NE(list, nullptr);
    QMdiArea& area = *program.windows.MDIClient()->Area();
    EXPECT_EQ(area.activeSubWindow(), list);
    // The window manager takes the activation away and gives it back (as after a dialog): the list stays in front.
    QApplication::setActiveWindow(nullptr);
    Settle();
    QApplication::setActiveWindow(&main);
    Settle();
    EXPECT_EQ(area.activeSubWindow(), list);
    EXPECT_TRUE(list->isAncestorOf(QApplication::focusWidget()));
}


// Types a text into a sheet's cell from the keyboard: the first key opens the cell's editor, the others go to it.
void TypeKeys(DV_BaseSS& pane, int row, int col, const char* text) {
    pane.View()->setFocus();
    pane.GetBook()->SetSelection(row, col, row, col);
    QTest::keyClick(pane.View(), text[0]);
    QTest::keyClicks(QApplication::focusWidget(), QString::fromLatin1(text + 1));
}

// A refused entry left open by a failed test must not keep the program's later sheets from taking input.
struct EditAcceptedAgain {
    ~EditAcceptedAgain() { DV_BaseSS::EditAccepted = true; }
};

TEST_P(SheetWindowsTest, AValueTypedIntoACellIsKeptWhicheverWayTheCellIsLeft) {
    platform::ScriptedBoxes boxes;
    RoutedProgram program(false);
    ShowActive(*program.windows.MainWindow());
    DV_TripSheetLayout* layout = program.OpenTripSheet();
    ASSERT_NE(layout, nullptr);
    DV_TripSheetID* header = layout->GetHeaderPane();
    DV_TripSheetBody* legs = header->Legs();
    ASSERT_EQ(header->GetTripNumber(), "T3");
    const int leg1 = legs->GetHeaderRow() + 1;

    // Down from a typed leg cell: the value goes into the leg it was typed for, not the one below.
    TypeKeys(*legs, leg1, legs->GetColumn(DV_TripSheetBody::kPermitCost), "12");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    ASSERT_NE(legs->FindLeg(1), nullptr);
    EXPECT_EQ(legs->FindLeg(1)->PermitCost, 12);
    EXPECT_EQ(legs->FindLeg(2), nullptr);
    // Up from the cell below: its value is checked there too (a letter is refused and the cell stays).
    TypeKeys(*legs, leg1 + 1, legs->GetColumn(DV_TripSheetBody::kPermitCost), "3x");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Up);
    EXPECT_TRUE(legs->View()->IsEditing());
    EXPECT_EQ(legs->FindLeg(2), nullptr);
    EXPECT_EQ(legs->FindLeg(1)->PermitCost, 12);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);

    // Shift+Tab from the driver: stored.
    const auto [driverRow, driverCol] = NamedCell(*header, "Driver");
    TypeKeys(*header, driverRow, driverCol, "Bob");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
    std::string driver;
    header->Record().GetString("Driver", driver);
    EXPECT_EQ(driver, "Bob");
    EXPECT_FALSE(header->View()->IsEditing());

    // A click into the legs below: stored too, and the click lands in the legs.
    TypeKeys(*header, driverRow, driverCol, "Cy");
    const QRect cell = legs->View()->CellRect(leg1, legs->GetColumn(DV_TripSheetBody::kPermitNumber));
    QTest::mouseClick(legs->View()->viewport(), Qt::LeftButton, {}, cell.center());
    header->Record().GetString("Driver", driver);
    EXPECT_EQ(driver, "Cy");
    EXPECT_FALSE(header->View()->IsEditing());
    EXPECT_EQ(QApplication::focusWidget(), legs->View());

    // Closed from the keyboard: what was typed is in the database.
    QPointer<QMdiSubWindow> child = program.windows.MDIClient()->Area()->activeSubWindow();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F4, Qt::ControlModifier);
    Settle();
    EXPECT_TRUE(child.isNull());
    EXPECT_EQ(StoredText("select Driver from Trips where Number = 'T3'"), "Cy");
    EXPECT_EQ(Stored("select PermitCost from TripLegs where TripNumber = 'T3' and LegSequence = 1"), 12);
    EXPECT_EQ(Stored("select count(*) from TripLegs where TripNumber = 'T3'"), 1);
}

// The stops window's commands that act on the active row (Alt+V's vendor pick, Insert stop) end a pending entry
// first: it is kept in the cell it was typed into, not written into the cell the command moves to.
TEST_P(SheetWindowsTest, TheStopsCommandsEndAPendingEntryFirst) {
    platform::ScriptedBoxes boxes;
    RoutedProgram program(false);
    ShowActive(*program.windows.MainWindow());
    DV_TripSheetLayout* layout = program.OpenTripSheet();
    ASSERT_NE(layout, nullptr);
    ASSERT_TRUE(platform::RouteCommand(tripmenu::kFuelStops, layout));
    Settle();
    QPointer<DV_FuelAndStopsSheet> stops = StopsWindow(*program.windows.MDIClient());
    ASSERT_FALSE(stops.isNull());
    DV_StopSheet* pane = stops->StopSheet();
    const int stop1 = pane->GetHeaderRow() + 1;

    DV_StopSheet::SetVendorPicker([](QWidget*) { return std::string("PILOT"); });
    TypeKeys(*pane, stop1, pane->GetColumn(DV_StopSheet::kInvoice), "INV9");
    ASSERT_TRUE(pane->View()->IsEditing());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_V, Qt::AltModifier);
    Settle();
    DV_StopSheet::SetVendorPicker({});
    EXPECT_FALSE(pane->View()->IsEditing());
    ASSERT_NE(pane->FindStop(1), nullptr);
    EXPECT_EQ(pane->FindStop(1)->InvoiceNumber, "INV9");
    EXPECT_EQ(pane->FindStop(1)->Vendor, "PILOT");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_EQ(pane->FindStop(1)->Vendor, "PILOT");

    // Typed into stop 1's volume, then Insert stop on that row: the volume stays with the stop, now stop 2.
    TypeKeys(*pane, stop1, pane->GetColumn(DV_StopSheet::kVolume), "55");
    ASSERT_TRUE(platform::RouteCommand(stopmenu::kInsertStop, pane));
    EXPECT_FALSE(pane->View()->IsEditing());
    ASSERT_NE(pane->FindStop(2), nullptr);
    EXPECT_EQ(pane->FindStop(2)->InvoiceNumber, "INV9");
    EXPECT_EQ(pane->FindStop(2)->Volume, 55);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_O, Qt::AltModifier);
    Settle();
    EXPECT_TRUE(stops.isNull());
    EXPECT_EQ(Stored("select Gallons from TripStops where TripNumber = 'T3' and InvoiceNumber = 'INV9'"), 55);
}

// Closing a window from the keyboard while its cell holds a wrong entry: the entry is checked, refused, and the
// window stays open with it; after Escape it closes, and the program's sheets take input again.
TEST_P(SheetWindowsTest, AWindowClosedOnAWrongEntryStaysOpenWithIt) {
    EditAcceptedAgain reset;
    platform::ScriptedBoxes boxes;
    RoutedProgram program(false);
    ShowActive(*program.windows.MainWindow());
    DV_TripSheetLayout* layout = program.OpenTripSheet();
    ASSERT_NE(layout, nullptr);
    DV_TripSheetID* header = layout->GetHeaderPane();
    QPointer<QMdiSubWindow> sheet = program.windows.MDIClient()->Area()->activeSubWindow();

    // The stops window first: a volume with a letter.
    ASSERT_TRUE(platform::RouteCommand(tripmenu::kFuelStops, layout));
    Settle();
    QPointer<DV_FuelAndStopsSheet> stops = StopsWindow(*program.windows.MDIClient());
    ASSERT_FALSE(stops.isNull());
    DV_StopSheet* pane = stops->StopSheet();
    TypeKeys(*pane, pane->GetHeaderRow() + 1, pane->GetColumn(DV_StopSheet::kVolume), "5x");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F4, Qt::ControlModifier);
    Settle();
    ASSERT_FALSE(stops.isNull());
    EXPECT_TRUE(pane->View()->IsEditing());
    EXPECT_EQ(pane->View()->Editor()->text(), "5x");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    EXPECT_TRUE(DV_BaseSS::EditAccepted);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_O, Qt::AltModifier);
    Settle();
    ASSERT_TRUE(stops.isNull());

    // The trip sheet: a start odometer with a letter.
    const auto [row, col] = NamedCell(*header, "StartOdometer");
    TypeKeys(*header, row, col, "12a");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F4, Qt::ControlModifier);
    Settle();
    ASSERT_FALSE(sheet.isNull());
    EXPECT_TRUE(header->View()->IsEditing());
    EXPECT_EQ(header->View()->Editor()->text(), "12a");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F4, Qt::ControlModifier);
    Settle();
    EXPECT_TRUE(sheet.isNull());
    EXPECT_TRUE(DV_BaseSS::EditAccepted);

    // A sheet opened afterwards takes typing.
    layout = program.OpenTripSheet();
    ASSERT_NE(layout, nullptr);
    header = layout->GetHeaderPane();
    const auto [driverRow, driverCol] = NamedCell(*header, "Driver");
    TypeKeys(*header, driverRow, driverCol, "Di");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    std::string driver;
    header->Record().GetString("Driver", driver);
    EXPECT_EQ(driver, "Di");
}

// A click into the legs while the header's entry is too long: the entry is told once, the user stays in its cell
// and the legs keep their active cell; after Escape the click goes through.
TEST_P(SheetWindowsTest, AClickIntoTheLegsTellsARefusedEntryOnce) {
    EditAcceptedAgain reset;
    platform::ScriptedBoxes boxes;
    RoutedProgram program(false);
    ShowActive(*program.windows.MainWindow());
    DV_TripSheetLayout* layout = program.OpenTripSheet();
    ASSERT_NE(layout, nullptr);
    DV_TripSheetID* header = layout->GetHeaderPane();
    DV_TripSheetBody* legs = header->Legs();
    const int leg1 = legs->GetHeaderRow() + 1;
    const int permit = legs->GetColumn(DV_TripSheetBody::kPermitNumber);
    int legsRow = 0, legsCol = 0;
    legs->GetBook()->GetActiveCell(legsRow, legsCol);
    ASSERT_FALSE(legsRow == leg1 && legsCol == permit);

    const auto [driverRow, driverCol] = NamedCell(*header, "Driver");
    TypeKeys(*header, driverRow, driverCol, std::string(80, 'D').c_str());
    boxes.Clear();
    const QPoint cell = legs->View()->CellRect(leg1, permit).center();
    QTest::mouseClick(legs->View()->viewport(), Qt::LeftButton, {}, cell);
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_EQ(boxes.Shown()[0].title, "Too long");
    EXPECT_TRUE(header->View()->IsEditing());
    EXPECT_EQ(QApplication::focusWidget(), header->View()->Editor());
    int row = 0, col = 0;
    legs->GetBook()->GetActiveCell(row, col);
    EXPECT_EQ(row, legsRow);
    EXPECT_EQ(col, legsCol);

    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    QTest::mouseClick(legs->View()->viewport(), Qt::LeftButton, {}, cell);
    EXPECT_EQ(boxes.Shown().size(), 1u);
    EXPECT_FALSE(header->View()->IsEditing());
    EXPECT_EQ(QApplication::focusWidget(), legs->View());
    legs->GetBook()->GetActiveCell(row, col);
    EXPECT_EQ(row, leg1);
    EXPECT_EQ(col, permit);
}

// What a key did in the running program: the dialogs it ran (each cancelled), the boxes it showed (each answered
// No), the windows it opened or closed, the help page it showed, and the trip and legs the trip sheet holds.
class KeyOutcome {
public:
    KeyOutcome(RoutedProgram& program, DV_TripSheetID& header) : program_(program), header_(header) { Mark(); }
    // From now on.
    void Mark() {
        windows_ = Windows();
        trip_ = header_.GetTripNumber();
        legs_ = header_.Legs()->LegCount();
        help_ = HelpPage();
        modals_.reset(); // the scripts nest: the old one ends before the new one answers
        boxes_.reset();
        modals_ = std::make_unique<platform::ScriptedModals>();
        boxes_ = std::make_unique<platform::ScriptedBoxes>();
        for (int i = 0; i < 4; ++i) {
            modals_->OnDialog([](QDialog& dialog) {
                if (auto* ours = dynamic_cast<platform::Dialog*>(&dialog))
                    ours->Dispatch(platform::IDCANCEL);
                else
                    dialog.reject();
            });
            boxes_->Answer(platform::BoxAnswer::No);
        }
    }
    // What happened since the mark, in a few words.
    std::string Since() {
        std::string said;
        const auto add = [&](const std::string& what) { said += (said.empty() ? "" : "; ") + what; };
        for (const std::string& asked : modals_->Asked())
            add(asked);
        for (const auto& box : boxes_->Shown())
            add("box " + box.text);
        const std::set<std::string> now = Windows();
        for (const std::string& title : now)
            if (!windows_.count(title))
                add("opened " + title);
        for (const std::string& title : windows_)
            if (!now.count(title))
                add("closed " + title);
        if (HelpPage() != help_)
            add("help " + HelpPage());
        if (header_.GetTripNumber() != trip_)
            add("trip " + header_.GetTripNumber());
        if (header_.Legs()->LegCount() != legs_)
            add("legs " + std::to_string(header_.Legs()->LegCount()));
        Mark();
        return said;
    }

private:
    std::set<std::string> Windows() const {
        std::set<std::string> titles;
        for (QMdiSubWindow* sub : program_.windows.MDIClient()->Area()->subWindowList())
            titles.insert(sub->windowTitle().toStdString());
        return titles;
    }
    std::string HelpPage() const {
        const DV_HelpWindow* help = program_.windows.Commands()->HelpWindow();
        return help && help->isVisible() ? help->CurrentPage().section('/', -1).toStdString() : std::string();
    }

    RoutedProgram& program_;
    DV_TripSheetID& header_;
    std::set<std::string> windows_;
    std::string trip_;
    int legs_ = 0;
    std::string help_;
    std::unique_ptr<platform::ScriptedModals> modals_;
    std::unique_ptr<platform::ScriptedBoxes> boxes_;
};

// Every key of the trip sheet's menu and of its stops window, and the main window's keys pressed in them, does what
// its menu entry or button says, pressed where the clerk types: in the sheet's grid.
TEST_P(SheetWindowsTest, EveryKeyOfTheTripSheetAndItsStopsWindowDoesWhatItsMenuSays) {
    for (int leg : {1, 2})
        Exec("insert into TripLegs (TripNumber, LegSequence, Jurisdiction, NonTollMiles) values ('T2', " +
             std::to_string(leg) + ", 'OH', 10)");
    Exec("insert into TripStops (TripNumber, StopSequence, StopType) values ('T2', 1, 'FS')");
    gDatabase.CommitWork();
    RoutedProgram program(true);
    QWidget& main = *program.windows.MainWindow();
    ShowActive(main);
    DV_TripSheetLayout* layout = program.OpenTripSheet();
    ASSERT_NE(layout, nullptr);
    DV_TripSheetID* header = layout->GetHeaderPane();
    ASSERT_EQ(header->GetTripNumber(), "T3");
    MainWinMDIClient& client = *program.windows.MDIClient();
    QMdiSubWindow* sheet = client.Area()->activeSubWindow();
    const std::string printed = (std::filesystem::path(program.file).parent_path() / "keys.pdf").string();
    client.PrinterSetup().setOutputFormat(QPrinter::PdfFormat);
    client.PrinterSetup().setOutputFileName(QString::fromStdString(printed));
    KeyOutcome outcome(program, *header);
    const auto press = [&](QWidget* grid, QKeyCombination key) {
        QApplication::setActiveWindow(&main); // the help window came in front: the clerk returns to the program
        grid->setFocus();
        Settle();
        outcome.Mark();
        QTest::keyClick(QApplication::focusWidget(), key.key(), key.keyboardModifiers());
        Settle();
        // A dialog that came and went: the window manager activates the main window again.
        if (!QApplication::activeWindow())
            QApplication::setActiveWindow(&main);
        Settle();
        return outcome.Since();
    };

    const struct {
        QKeyCombination key;
        const char* did;
    } tripKeys[] = {
        {Qt::ALT | Qt::Key_P, "trip T2; legs 2"},
        {Qt::ALT | Qt::Key_N, "trip T3; legs 0"},
        {Qt::ALT | Qt::Key_P, "trip T2; legs 2"},
        {Qt::ALT | Qt::Key_G, "legs 3"},
        {Qt::ALT | Qt::Key_L, "legs 2"},
        {Qt::ALT | Qt::Key_W, "dialog New Trip ID"},
        {Qt::ALT | Qt::Key_U, "dialog New Trip ID"},
        {Qt::ALT | Qt::Key_T, "dialog List of trips"},
        {Qt::ALT | Qt::Key_I, "dialog Trip Details List Options"},
        {Qt::ALT | Qt::Key_E, "box Are you sure you want to delete this trip?"},
        // The route needs an origin: the message tells that Run Route ran; Detailed Report runs the route first.
        {Qt::ALT | Qt::Key_R, "box You must enter a valid Origin"},
        {Qt::ALT | Qt::Key_D, "box You must enter a valid Origin"},
        {Qt::Key_F1, "help contents.html"},
        {Qt::CTRL | Qt::Key_P, ""}, // printed at once, into the file the print set-up names
        {Qt::ALT | Qt::Key_J, "opened List of Jurisdictions"},
    };
    for (const auto& c : tripKeys) {
        SCOPED_TRACE(QKeySequence(c.key).toString().toStdString());
        client.Area()->setActiveSubWindow(sheet);
        EXPECT_EQ(press(header->View(), c.key), c.did);
    }
    EXPECT_EQ(testsupport::ReadAll(printed).rfind("%PDF", 0), 0u);
    for (QMdiSubWindow* sub : client.Area()->subWindowList())
        if (sub != sheet)
            sub->close();
    Settle();

    // Ctrl+S saves the sheet: a driver typed and entered is stored.
    const auto [driverRow, driverCol] = NamedCell(*header, "Driver");
    TypeKeys(*header, driverRow, driverCol, "Eve");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_EQ(press(header->View(), Qt::CTRL | Qt::Key_S), "");
    EXPECT_EQ(StoredText("select Driver from Trips where Number = 'T2'"), "Eve");

    // The stops window, opened with Alt+F.
    client.Area()->setActiveSubWindow(sheet);
    EXPECT_EQ(press(header->View(), Qt::ALT | Qt::Key_F), "opened Fuel Purchases and Stops for trip T2 (Truck U1)");
    QPointer<DV_FuelAndStopsSheet> stops = StopsWindow(client);
    ASSERT_FALSE(stops.isNull());
    DV_StopSheet* pane = stops->StopSheet();
    const int stop1 = pane->GetHeaderRow() + 1;
    pane->GetBook()->SetActiveCell(stop1, pane->GetColumn(DV_StopSheet::kStopType));
    ASSERT_NE(pane->FindStop(1), nullptr);
    // F2 steps the active cell's choice: Fuel Stop -> Pick Up.
    EXPECT_EQ(press(pane->View(), QKeyCombination(Qt::Key_F2)), "");
    EXPECT_EQ(pane->FindStop(1)->StopType, "PU");
    const std::string title = stops->windowTitle().toStdString();
    const struct {
        QKeyCombination key;
        std::string did;
    } stopKeys[] = {
        {Qt::ALT | Qt::Key_V, "dialog Fuel vendors"},
        {Qt::ALT | Qt::Key_J, "opened List of Jurisdictions"},
        // Cancel: the stepped stop type is not stored.
        {Qt::ALT | Qt::Key_C, "closed " + title},
    };
    for (const auto& c : stopKeys) {
        SCOPED_TRACE(QKeySequence(c.key).toString().toStdString());
        ASSERT_FALSE(stops.isNull());
        client.Area()->setActiveSubWindow(stops);
        EXPECT_EQ(press(pane->View(), c.key), c.did);
    }
    EXPECT_TRUE(stops.isNull());
    EXPECT_EQ(StoredText("select StopType from TripStops where TripNumber = 'T2'"), "FS");
}

// The control ids that Tab walks through from the focus a dialog opens with, once round.
std::vector<int> TabWalk(QDialog& dialog) {
    std::vector<int> walked;
    QWidget* first = QApplication::focusWidget();
    EXPECT_TRUE(first && dialog.isAncestorOf(first)) << dialog.windowTitle().toStdString();
    for (QWidget* focus = first; focus && walked.size() < 20;) {
        walked.push_back(platform::ControlIdOf(focus));
        QTest::keyClick(focus, Qt::Key_Tab);
        focus = QApplication::focusWidget();
        if (focus == first)
            break;
    }
    return walked;
}

// The trip sheet's dialogs from the keyboard: Tab goes through their controls as laid out, Escape cancels and
// Enter presses the default button OK, from the field the dialog opens in.
TEST_P(SheetWindowsTest, TheTripSheetsDialogsTakeTabEnterAndEscapeAsLaidOut) {
    platform::ScriptedBoxes boxes;
    RoutedProgram program(false);
    QWidget& main = *program.windows.MainWindow();
    ShowActive(main);
    DV_TripSheetLayout* layout = program.OpenTripSheet();
    ASSERT_NE(layout, nullptr);
    const struct {
        int command;
        std::vector<int> tabs;
    } cases[] = {
        {tripmenu::kNewTrip, {2502, 2504, 1, 2}},
        {tripmenu::kDuplicateTrip, {2502, 2504, 1, 2}},
        {tripmenu::kTripIDs, {2302, 1, 2}},
        {tripmenu::kTripDetails, {101, 102, 103, 104, 1, 2}},
        {tripmenu::kChangeTripID, {4097, 1, 2}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.command);
        for (Qt::Key key : {Qt::Key_Escape, Qt::Key_Return}) {
            platform::ScriptedModals modals;
            int result = -1;
            modals.OnDialog([&](QDialog& dialog) {
                QApplication::setActiveWindow(&dialog);
                Settle();
                QWidget* first = QApplication::focusWidget();
                if (key == Qt::Key_Escape) {
                    EXPECT_EQ(TabWalk(dialog), c.tabs);
                }
                ASSERT_NE(first, nullptr);
                QTest::keyClick(first, key);
                result = dialog.isVisible() ? -1 : dialog.result();
                if (dialog.isVisible())
                    dialog.done(platform::IDCANCEL);
            });
            modals.OnDialog([](QDialog& more) { more.done(platform::IDCANCEL); }); // what the OK leads to
            ASSERT_TRUE(platform::RouteCommand(c.command, layout->GetHeaderPane()->View()));
            Settle();
            QApplication::setActiveWindow(&main);
            EXPECT_EQ(result, key == Qt::Key_Escape ? platform::IDCANCEL : platform::IDOK);
        }
    }
}

// Window tests start the program on a local database file; the sheets' database work runs on both engines in
// the shell's database tests.
INSTANTIATE_TEST_SUITE_P(Engines, SheetWindowsTest, ::testing::Values(testsupport::Engine::SQLite),
                         [](const ::testing::TestParamInfo<testsupport::Engine>& info) {
                             return testsupport::EngineName(info.param);
                         });

} // namespace

