// The trip sheet in the running program: the real main window, its Edit > Trip Sheets command and the File menu,
// over a local database, typed into cell by cell as a user does.
#include "foundation/db/DBTrace.h"
#include "foundation/db/DB_General.h"
#include "foundation/ui/TipControlBar.h"
#include "foundation/util/DateText.h"
#include "foundation/util/TimeText.h"
#include "platform/window/ModalScript.h"
#include "platform/window/WindowGrab.h"
#include "shell/DV_Application.h"
#include "shell/DV_RouteReports.h"
#include "shell/DV_GeneralDatabase.h"
#include "shell/DV_MainMenu.h"
#include "shell/DV_MainWindow.h"
#include "shell/DV_PickTrip.h"
#include "shell/DV_TripSheetCommands.h"
#include "shell/DV_TripSheetLayout.h"
#include "shell/DV_TripSheetText.h"
#include "shell/SheetWindowSize.h"
#include "shell/TripSheetMDIChild.h"
#include "shell/testing/WindowTesting.h"
#include "testsupport/TestFiles.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QMenuBar>
#include <QPointer>
#include <QPrinter>
#include <QToolBar>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <vector>

namespace fs = std::filesystem;

using namespace shelltest;

namespace {

// The program started on the test's local database file with the trip sheet's command module.
struct Program {
    fs::path folder = [] {
        std::string file;
        gDatabase.GetDatabaseFile(file);
        const fs::path folder = fs::path(file).parent_path();
        std::ofstream ini(folder / "dervapp.ini");
        ini << "[DataBase]\nName=" << file << "\n[Tax Forms]\nPath=f\n[Trip Sheets]\nPath=" << TRIPSHEET_TEMPLATE_DIR
            << "\n";
        return folder;
    }();
    DV_GeneralDatabase database;
    QuickWindows windows;
    DV_AppServices services = [this] {
        windows.AddCommandModule(DV_TripSheetCommands());
        DV_AppServices services;
        services.database = &database;
        services.windows = &windows;
        services.programFolder = folder.string();
        services.programVersion =
            std::to_string(DERVANE_VERSION_MAJOR) + "." + std::to_string(DERVANE_VERSION_MINOR);
        return services;
    }();
    DV_IniSearch search = [this] {
        DV_IniSearch search;
        search.currentFolder = folder.string();
        return search;
    }();
    DV_Application app{search, services};

    Program() {
        app.SetUpMainWindow();
        Main().resize(1600, 1000); // a screen wide enough for the whole sheet
    }
    DV_MainWindow& Main() { return *windows.MainWindow(); }
    MainWinMDIClient& Client() { return *windows.MDIClient(); }
};

class TripSheetWindowTest : public SheetWindowTest {};

TEST_P(TripSheetWindowTest, TripsAreTypedSavedReopenedAndDeletedThroughTheMainWindow) {
    if (IsPostgres())
        GTEST_SKIP() << "the program is started on a local database file; the sheet's database work runs on both "
                        "engines in shell_tripsheet_test";
    Program program;
    const fs::path& folder = program.folder;
    DV_Application& app = program.app;
    DV_MainWindow& main = program.Main();
    MainWinMDIClient& client = program.Client();
    auto menuTitles = [&main] {
        std::vector<std::string> titles;
        for (QAction* action : main.menuBar()->actions())
            titles.push_back(action->text().toStdString());
        return titles;
    };

    // No truck yet: the command explains and opens nothing.
    ASSERT_TRUE(platform::QueryCommand(cm::kTripSheets, &main).enabled);
    ASSERT_TRUE(platform::RouteCommand(cm::kTripSheets, &main));
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_EQ(boxes.Shown()[0].text, "You must enter a truck before you can create trips");
    EXPECT_TRUE(client.TripSheetChildren().empty());

    Exec("insert into Units (ID, OdometerRecords) values ('K1', 'K')");
    Exec("insert into Units (ID, OdometerRecords, LicenseNumber) values ('M1', 'M', 'IL 4471')");
    Exec("insert into Company (Name) values ('Prairie Freight Lines')");
    gDatabase.CommitWork();

    ASSERT_TRUE(platform::RouteCommand(cm::kTripSheets, &main));
    Settle();
    ASSERT_EQ(client.TripSheetChildren().size(), 1u);
    MainWinMDIChild* child = client.TripSheetChildren().front();
    DV_TripSheetLayout* layout = child->GetTripSheetLayout();
    DV_TripSheetID* header = layout->GetHeaderPane();
    DV_TripSheetBody* legs = header->Legs();
    ASSERT_TRUE(header->View() && legs->View());
    const auto titles = menuTitles();
    const auto trip = std::find(titles.begin(), titles.end(), "&Trip");
    ASSERT_NE(trip, titles.end());
    EXPECT_EQ(*(trip + 1), "&Window");
    EXPECT_EQ(*(trip - 1), "&Tools");
    // A second Edit > Trip Sheets brings the same sheet forward.
    ASSERT_TRUE(platform::RouteCommand(cm::kTripSheets, &main));
    EXPECT_EQ(client.TripSheetChildren().size(), 1u);

    // Trip 1 on the kilometre truck (the first active unit), typed in kilometres.
    EXPECT_EQ(header->GetTripNumber(), "1");
    EXPECT_EQ(header->GetUnitID(), "K1");
    ASSERT_TRUE(TypeNamed(*header, "StartOdometer", "1000"));
    ASSERT_TRUE(TypeLeg(*legs, 1, DV_TripSheetBody::kJurisdiction, "il"));
    ASSERT_TRUE(TypeLeg(*legs, 1, DV_TripSheetBody::kDistNonToll, "160.9344"));
    ASSERT_TRUE(TypeLeg(*legs, 2, DV_TripSheetBody::kJurisdiction, "IN"));
    ASSERT_TRUE(TypeLeg(*legs, 2, DV_TripSheetBody::kDistNonToll, "80.5"));
    ASSERT_TRUE(TypeLeg(*legs, 2, DV_TripSheetBody::kDistToll, "12"));
    EXPECT_EQ(LegText(*legs, 1, DV_TripSheetBody::kJurisdiction), "IL");
    EXPECT_DOUBLE_EQ(LegNumber(*legs, 2, DV_TripSheetBody::kExitOdometer), 1000 + 160.9344 + 80.5 + 12);

    // Jurisdiction checks: the old Quebec code and unknown codes are refused and leave no leg behind; a code that
    // does not border the leg before is taken with a warning.
    boxes.Clear();
    EXPECT_FALSE(TypeLeg(*legs, 3, DV_TripSheetBody::kJurisdiction, "pq"));
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_EQ(boxes.Shown()[0].title, "Quebec Information");
    EXPECT_EQ(boxes.Shown()[0].text, "Abbreviation for Quebec is \"QC\"                 (Not \"PQ\")");
    EXPECT_FALSE(TypeLeg(*legs, 3, DV_TripSheetBody::kJurisdiction, "ZZ"));
    EXPECT_FALSE(TypeLeg(*legs, 3, DV_TripSheetBody::kDistNonToll, "12 miles")); // no number: the beep alone
    EXPECT_EQ(legs->LegCount(), 2);
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_TRUE(TypeLeg(*legs, 3, DV_TripSheetBody::kJurisdiction, "CA"));
    ASSERT_EQ(boxes.Shown().size(), 2u);
    EXPECT_EQ(boxes.Shown()[1].title, "Not contiguous states");
    EXPECT_EQ(boxes.Shown()[1].text, "CA and IN do not share a border");
    EXPECT_EQ(legs->LegCount(), 3);
    legs->GetBook()->SetActiveCell(legs->GetHeaderRow() + 3, legs->GetJurisdictionColumn());
    ASSERT_TRUE(platform::RouteCommand(tripmenu::kDeleteLeg, layout));
    EXPECT_EQ(legs->LegCount(), 2);

    // Trip 2: a new trip ID typed into the header, moved to the miles truck, typed in miles.
    ASSERT_TRUE(TypeNamed(*header, "TripID", "2"));
    EXPECT_EQ(header->GetTripNumber(), "2");
    EXPECT_EQ(legs->LegCount(), 0);
    boxes.Clear();
    EXPECT_TRUE(TypeNamed(*header, "TripID", "A/7")); // told, and the cell shows the trip's ID again
    EXPECT_EQ(NamedText(*header, "TripID"), "2");
    EXPECT_TRUE(TypeNamed(*header, "Truck", "Z9"));
    ASSERT_EQ(boxes.Shown().size(), 2u);
    EXPECT_EQ(boxes.Shown()[0].title, "Invalid Trip ID");
    EXPECT_EQ(boxes.Shown()[0].text, "The trip ID is invalid.\nIt contains an apostrofy, a dash, or a forward slash");
    EXPECT_EQ(boxes.Shown()[1].title, "Invalid Truck ID");
    EXPECT_EQ(boxes.Shown()[1].text, "The unit ID is invalid.");
    EXPECT_EQ(header->GetTripNumber(), "2");
    ASSERT_TRUE(TypeNamed(*header, "Truck", "m1")); // the unit's own spelling is kept
    EXPECT_EQ(header->GetUnitID(), "M1");
    EXPECT_EQ(NamedText(*header, "Truck"), "M1");
    EXPECT_EQ(NamedText(*header, "LicensePlate"), "IL 4471");
    ASSERT_TRUE(TypeNamed(*header, "Origin", "Chicago, IL"));
    ASSERT_TRUE(TypeNamed(*header, "Destination", "Columbus, OH"));
    ASSERT_TRUE(TypeNamed(*header, "StartOdometer", "52310"));
    const struct {
        const char* jurisdiction;
        const char* nonToll;
        const char* toll;
    } miles[] = {{"IL", "38.2", "0"}, {"IN", "121.4", "31.6"}, {"OH", "143.9", "0"}};
    for (int n = 0; n < 3; ++n) {
        ASSERT_TRUE(TypeLeg(*legs, n + 1, DV_TripSheetBody::kJurisdiction, miles[n].jurisdiction));
        ASSERT_TRUE(TypeLeg(*legs, n + 1, DV_TripSheetBody::kDistNonToll, miles[n].nonToll));
        ASSERT_TRUE(TypeLeg(*legs, n + 1, DV_TripSheetBody::kDistToll, miles[n].toll));
        ASSERT_TRUE(TypeLeg(*legs, n + 1, DV_TripSheetBody::kMajorHighways, n == 1 ? "I-65, I-70" : "I-70"));
    }
    ASSERT_TRUE(TypeLeg(*legs, 2, DV_TripSheetBody::kPermitNumber, "TP-5531"));
    // A permit number longer than a leg holds is refused with a word; the leg keeps the one typed before.
    boxes.Clear();
    EXPECT_FALSE(TypeLeg(*legs, 2, DV_TripSheetBody::kPermitNumber, "TP-5531-2026-ROUNDTRIP"));
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_EQ(boxes.Shown()[0].title, "Too long");
    EXPECT_EQ(legs->FindLeg(2)->PermitNumber, "TP-5531");
    ASSERT_TRUE(TypeLeg(*legs, 2, DV_TripSheetBody::kPermitCost, "45"));
    legs->OnClick(legs->GetHeaderRow() + 3, legs->GetColumn(DV_TripSheetBody::kLoaded)); // Yes -> No
    EXPECT_EQ(LegText(*legs, 3, DV_TripSheetBody::kLoaded), "No");

    // File > Save, then a picture of the filled sheet.
    ASSERT_TRUE(platform::QueryCommand(cm::kSave, &main).enabled);
    ASSERT_TRUE(platform::RouteCommand(cm::kSave, &main));
    EXPECT_DOUBLE_EQ(Stored("select NonTollMiles from TripLegs where TripNumber = '2' and LegSequence = 2"), 121.4);
    EXPECT_NEAR(Stored("select NonTollMiles from TripLegs where TripNumber = '1' and LegSequence = 1"), 100, 1e-9);
    main.activateWindow(); // the pop-up took the focus; a window manager gives it back
    Settle();
    const char* grabs = std::getenv("DERVANE_GRAB_DIR");
    const fs::path png = fs::path(grabs ? grabs : folder.string()) / "trip_sheet.png";
    fs::create_directories(png.parent_path());
    ASSERT_TRUE(platform::GrabPng(child, png.string()));
    EXPECT_GT(fs::file_size(png), 5000u);

    // File > Close saves; Edit > Trip Sheets shows the last trip again with the same values.
    ASSERT_TRUE(platform::RouteCommand(cm::kClose, &main));
    Settle();
    ASSERT_TRUE(client.TripSheetChildren().empty());
    const auto afterClose = menuTitles();
    EXPECT_EQ(std::count(afterClose.begin(), afterClose.end(), "&Trip"), 0);
    ASSERT_TRUE(platform::RouteCommand(cm::kTripSheets, &main));
    Settle();
    ASSERT_EQ(client.TripSheetChildren().size(), 1u);
    layout = client.TripSheetChildren().front()->GetTripSheetLayout();
    header = layout->GetHeaderPane();
    legs = header->Legs();
    EXPECT_EQ(header->GetTripNumber(), "2");
    EXPECT_EQ(NamedText(*legs, "DistLabel"), "Miles");
    EXPECT_EQ(NamedText(*header, "Origin"), "Chicago, IL");
    EXPECT_EQ(NamedText(*header, "Company"), "Prairie Freight Lines");
    for (int n = 0; n < 3; ++n) {
        EXPECT_EQ(LegText(*legs, n + 1, DV_TripSheetBody::kJurisdiction), miles[n].jurisdiction);
        EXPECT_DOUBLE_EQ(LegNumber(*legs, n + 1, DV_TripSheetBody::kDistNonToll), std::stod(miles[n].nonToll));
        EXPECT_DOUBLE_EQ(LegNumber(*legs, n + 1, DV_TripSheetBody::kDistToll), std::stod(miles[n].toll));
    }
    EXPECT_EQ(LegText(*legs, 3, DV_TripSheetBody::kLoaded), "No");
    EXPECT_EQ(LegText(*legs, 2, DV_TripSheetBody::kPermitNumber), "TP-5531");
    EXPECT_DOUBLE_EQ(LegNumber(*legs, 3, DV_TripSheetBody::kExitOdometer), 52310 + 38.2 + 121.4 + 31.6 + 143.9);

    // The tool bar's Print prints the sheet with the client's printer set-up, here into a file.
    const fs::path pdf = folder / "trip.pdf";
    client.PrinterSetup().setOutputFormat(QPrinter::PdfFormat);
    client.PrinterSetup().setOutputFileName(QString::fromStdString(pdf.string()));
    ASSERT_TRUE(platform::RouteCommand(cm::kPrintButton, &main));
    EXPECT_EQ(testsupport::ReadAll(pdf).rfind("%PDF", 0), 0u);
    // A machine without printers gives a fresh set-up that is a PDF one naming no file: no printer chosen, so
    // Print says what is missing instead of failing to print.
    const auto printerCheck = MainWinMDIClient::PrinterCheck();
    MainWinMDIClient::PrinterCheck() = [] { return false; };
    client.PrinterSetup().setOutputFileName(QString());
    client.PrinterSetup().setOutputFormat(QPrinter::PdfFormat);
    boxes.Clear();
    ASSERT_TRUE(platform::RouteCommand(cm::kPrintButton, &main));
    MainWinMDIClient::PrinterCheck() = printerCheck;
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_NE(boxes.Shown()[0].text.find("No printer is set up"), std::string::npos) << boxes.Shown()[0].text;
    boxes.Clear();

    // Changing the system settings to odometer entry reloads the open sheet with its other legs template.
    Exec("update SystemSettings set TSDistOrOdom = 'O'");
    client.ReloadTripSheets();
    EXPECT_FALSE(legs->IsOdometerComputed());
    EXPECT_EQ(header->GetTripNumber(), "2");
    EXPECT_DOUBLE_EQ(LegNumber(*legs, 3, DV_TripSheetBody::kExitOdometer), 52310 + 38.2 + 121.4 + 31.6 + 143.9);
    // Odometers are typed now: one below the leg before is refused as negative miles.
    boxes.Clear();
    EXPECT_FALSE(TypeLeg(*legs, 3, DV_TripSheetBody::kExitOdometer, "52400"));
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_EQ(boxes.Shown()[0].title, "Negative miles");
    EXPECT_EQ(boxes.Shown()[0].text, "You are trying to enter negative miles into the database.");
    EXPECT_TRUE(TypeLeg(*legs, 3, DV_TripSheetBody::kExitOdometer, "52650.5"));
    EXPECT_DOUBLE_EQ(legs->FindLeg(3)->ExitOdometer, 52650.5);
    Exec("update SystemSettings set TSDistOrOdom = 'D'");
    client.ReloadTripSheets();
    EXPECT_TRUE(legs->IsOdometerComputed());

    // Previous trip: trip 1, still in kilometres as typed.
    ASSERT_TRUE(platform::QueryCommand(tripmenu::kPreviousTrip, layout).enabled);
    ASSERT_TRUE(platform::RouteCommand(tripmenu::kPreviousTrip, layout));
    EXPECT_EQ(header->GetTripNumber(), "1");
    EXPECT_EQ(NamedText(*legs, "DistLabel"), "KMs");
    EXPECT_NEAR(LegNumber(*legs, 1, DV_TripSheetBody::kDistNonToll), 160.9344, 1e-9);
    EXPECT_NEAR(LegNumber(*legs, 2, DV_TripSheetBody::kDistToll), 12, 1e-9);

    // Delete Trip, answered No: the trip stays, shown and stored, with its legs.
    boxes.Clear();
    boxes.Answer(platform::BoxAnswer::No);
    ASSERT_TRUE(platform::RouteCommand(tripmenu::kDeleteTrip, layout));
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_EQ(boxes.Shown()[0].title, "Confirm Delete");
    EXPECT_EQ(header->GetTripNumber(), "1");
    EXPECT_EQ(DBCountRows("Trips", "Number = '1'"), 1);
    EXPECT_EQ(DBCountRows("TripLegs", "TripNumber = '1'"), 2);

    // Delete Trip, confirmed: the legs go with it and the sheet shows the trip before (none: the last one left).
    boxes.Clear();
    boxes.Answer(platform::BoxAnswer::Yes);
    ASSERT_TRUE(platform::RouteCommand(tripmenu::kDeleteTrip, layout));
    ASSERT_FALSE(boxes.Shown().empty());
    EXPECT_EQ(boxes.Shown()[0].title, "Confirm Delete");
    EXPECT_EQ(header->GetTripNumber(), "2");
    EXPECT_EQ(DBCountRows("TripLegs", "TripNumber = '1'"), 0);
    EXPECT_EQ(DBCountRows("Trips", "Number = '1'"), 0);

    // While a cell is edited the trip menu is off.
    const auto [row, col] = NamedCell(*header, "Driver");
    header->GetBook()->SetActiveCell(row, col);
    ASSERT_TRUE(header->View()->StartEdit());
    const int tripCommands[] = {tripmenu::kRunRoute,       tripmenu::kDetailedReport, tripmenu::kFuelStops,
                                tripmenu::kNewTrip,        tripmenu::kDuplicateTrip,  tripmenu::kTripIDs,
                                tripmenu::kTripDetails,    tripmenu::kNextTrip,       tripmenu::kPreviousTrip,
                                tripmenu::kInsertLeg,      tripmenu::kDeleteLeg,      tripmenu::kDeleteTrip,
                                tripmenu::kJurisdictionList, tripmenu::kChangeTripID};
    for (int command : tripCommands)
        EXPECT_FALSE(platform::QueryCommand(command, layout).enabled) << command;
    header->View()->CancelEdit();
    EXPECT_TRUE(platform::QueryCommand(tripmenu::kNextTrip, layout).enabled);
    // Without a routing server the two routing commands stay off, in the menu and on the sheet's tool bar, once the
    // bar has been brought up to date (Fuel Stops comes on beside them).
    auto buttonEnabled = [&](int command) {
        for (QAction* action : client.TripSheetChildren().front()->ToolBar()->actions())
            if (!action->isSeparator() && action->data().toInt() == command)
                return action->isEnabled();
        ADD_FAILURE() << "no button " << command;
        return false;
    };
    QElapsedTimer refresh;
    refresh.start();
    while (!buttonEnabled(tripmenu::kFuelStops) && refresh.elapsed() < 2000)
        QApplication::processEvents(QEventLoop::AllEvents, 50);
    ASSERT_TRUE(buttonEnabled(tripmenu::kFuelStops));
    for (int command : {tripmenu::kRunRoute, tripmenu::kDetailedReport}) {
        EXPECT_FALSE(platform::QueryCommand(command, layout).enabled) << command;
        EXPECT_FALSE(buttonEnabled(command)) << command;
    }

    // A window opened for the trip keeps the sheet from taking input while it is open, and closes with it.
    MainWinMDIChild* sheetChild = client.TripSheetChildren().front();
    auto openCompanion = [&] {
        auto* companion = new TripSheetMDIChild(client.Area(), "Stops", new QLabel("stops"), sheetChild);
        client.Area()->addSubWindow(companion);
        companion->show();
        return QPointer<TripSheetMDIChild>(companion);
    };
    QPointer<TripSheetMDIChild> companion = openCompanion();
    EXPECT_EQ(sheetChild->FindCompanion(), companion.data());
    EXPECT_FALSE(layout->isEnabled());
    // Clicking the trip sheet brings the window opened for it to the front.
    client.Area()->setActiveSubWindow(sheetChild);
    Settle();
    EXPECT_EQ(client.Area()->subWindowList(QMdiArea::StackingOrder).back(), companion.data());
    companion->close();
    Settle();
    EXPECT_TRUE(companion.isNull());
    EXPECT_TRUE(layout->isEnabled());
    companion = openCompanion();
    sheetChild->close();
    Settle();
    EXPECT_TRUE(companion.isNull());
    EXPECT_TRUE(client.TripSheetChildren().empty());

    ASSERT_TRUE(app.CanClose());
}

TEST_P(TripSheetWindowTest, WithoutRoutingOriginAndDestinationAreKeptAsTyped) {
    if (IsPostgres())
        GTEST_SKIP() << "the program is started on a local database file";
    Exec("insert into Units (ID, OdometerRecords) values ('U1', 'M')");
    gDatabase.CommitWork();
    platform::ScriptedBoxes boxes;
    Program program;
    ASSERT_TRUE(platform::RouteCommand(cm::kTripSheets, &program.Main()));
    Settle();
    ASSERT_EQ(program.Client().TripSheetChildren().size(), 1u);
    DV_TripSheetID* header = program.Client().TripSheetChildren().front()->GetTripSheetLayout()->GetHeaderPane();
    for (const char* cell : {"Origin", "Destination"}) {
        for (const std::string typed : {"dallas, tx", "Springfield", "Qqqqqq, QZ"}) {
            ASSERT_TRUE(TypeNamed(*header, cell, typed));
            EXPECT_EQ(NamedText(*header, cell), typed) << cell;
            EXPECT_EQ(CellColor(*header, cell), 0u) << cell << " " << typed;
        }
    }
    EXPECT_TRUE(boxes.Shown().empty());
}

DERVANE_DB_TEST_SUITE(TripSheetWindowTest);

} // namespace

namespace {

int LegDay(DV_TripSheetBody& legs, int sequence) {
    const TripLeg* leg = legs.FindLeg(static_cast<short>(sequence));
    return leg ? ParseDate(DatePart(leg->EnterDate)) : -1;
}

TEST_P(TripSheetWindowTest, JurisdictionListOpensFromTheTripMenuWithoutTheOldCodes) {
    if (IsPostgres())
        GTEST_SKIP() << "the program is started on a local database file";
    Exec("insert into Units (ID, OdometerRecords) values ('U1', 'M')");
    Exec("insert into Trips (Number, UnitID) values ('T1', 'U1')");
    gDatabase.CommitWork();
    Program program;
    ASSERT_TRUE(platform::RouteCommand(cm::kTripSheets, &program.Main()));
    Settle();
    ASSERT_EQ(program.Client().TripSheetChildren().size(), 1u);
    DV_TripSheetLayout* layout = program.Client().TripSheetChildren().front()->GetTripSheetLayout();
    // No routing here: the detailed report stays off, the list is on.
    EXPECT_FALSE(platform::QueryCommand(tripmenu::kDetailedReport, layout).enabled);
    ASSERT_TRUE(platform::QueryCommand(tripmenu::kJurisdictionList, layout).enabled);
    ASSERT_TRUE(platform::RouteCommand(tripmenu::kJurisdictionList, layout));
    Settle();
    std::string title;
    const RPT_RptWFtrs* report = NewestReport(program.Client(), &title);
    ASSERT_NE(report, nullptr);
    EXPECT_EQ(title, "List of Jurisdictions");
    ASSERT_EQ(report->ColumnHeadings().GetRowCount(), 1u);
    EXPECT_EQ(*report->ColumnHeadings().GetRowText(0), "Abbreviation\tName");
    EXPECT_EQ(StyleName(report->ColumnHeadings().GetRowStyle(0)), "BottomLine");

    // Every jurisdiction but the old codes, by name, each as its code, a tab and its name.
    std::vector<std::string> expected;
    DB_Query q("Jurisdictions", "Abbreviation, Name", "Abbreviation not in ('PQ', 'NF')", nullptr, nullptr, "Name");
    ASSERT_TRUE(q.RunSelect());
    std::string code, name;
    while (q.FetchNext()) {
        q.GetString(0, code);
        q.GetString(1, name);
        expected.push_back(code + "\t" + name);
    }
    q.CloseTable();
    ASSERT_GT(expected.size(), 60u);
    std::vector<std::string> rows;
    for (std::uint32_t r = 0; r < report->GetRowCount(); ++r) {
        rows.push_back(*report->GetRowText(r));
        EXPECT_EQ(report->GetRow(r) ? StyleName(report->GetRowStyle(r)) : "", "");
    }
    EXPECT_EQ(rows, expected);
    EXPECT_NE(std::find(rows.begin(), rows.end(), "QC\tQuebec"), rows.end());
    EXPECT_EQ(Stored("select count(*) from Jurisdictions where Abbreviation in ('PQ', 'NF')"), 2);
    for (const auto& row : rows)
        EXPECT_TRUE(row.rfind("PQ\t", 0) != 0 && row.rfind("NF\t", 0) != 0) << row;
    for (const auto& [column, width, style] :
         {std::tuple{0u, 5u, "ColJurisAbbrev"}, std::tuple{1u, 25u, "ColJurisName"}}) {
        EXPECT_EQ(report->GetColumnWidth(column), width);
        EXPECT_EQ(StyleName(report->GetColumnStyle(column)), style);
        EXPECT_EQ(StyleName(report->ColumnHeadings().GetColumnStyle(column)), style);
    }
    // With any read of the list failing in turn, the list is either whole or not built at all.
    for (int step = 0;; ++step) {
        ASSERT_LT(step, 200);
        SCOPED_TRACE("engine call " + std::to_string(step));
        DBFailEngineCalls(1, step);
        const auto again = BuildJurisdictionList();
        const int left = DBEngineFaultsLeft();
        DBFailEngineCalls(0);
        if (again) {
            std::vector<std::string> shown;
            for (std::uint32_t r = 0; r < again->GetRowCount(); ++r)
                shown.push_back(*again->GetRowText(r));
            EXPECT_EQ(shown, expected);
        }
        if (left == 1) {
            EXPECT_NE(again, nullptr) << "without a failure the list is built";
            EXPECT_GT(step, 3);
            break;
        }
    }
    // Asking again opens a second list beside the first.
    const std::size_t lists = program.Client().ReportChildren().size();
    ASSERT_TRUE(platform::RouteCommand(tripmenu::kJurisdictionList, layout));
    Settle();
    EXPECT_EQ(program.Client().ReportChildren().size(), lists + 1);
    EXPECT_NE(NewestReport(program.Client(), &title), report);
}

TEST_P(TripSheetWindowTest, HeaderAndLegCellsCheckDatesOdometersTrailersAndSplitMassachusettsTolls) {
    if (IsPostgres())
        GTEST_SKIP() << "the program is started on a local database file";
    Exec("insert into Units (ID, OdometerRecords) values ('U1', 'M')");
    Exec("insert into Trailers (Number) values ('TR1')");
    Exec("insert into Trips (Number, UnitID, StartDate, EndDate, StartOdometer) values ('T1', 'U1', "
         "'2026-03-01 08:00:00', '2026-03-03 17:00:00', 1000)");
    const struct {
        int sequence;
        const char* jurisdiction;
        double nonToll, exit;
    } legRows[] = {{1, "NY", 100, 1100}, {2, "MA", 0, 1100}, {3, "NH", 50, 1150}};
    for (const auto& leg : legRows)
        Exec("insert into TripLegs (TripNumber, LegSequence, Jurisdiction, EnterDate, NonTollMiles, ExitOdometer) "
             "values ('T1', " + std::to_string(leg.sequence) + ", '" + leg.jurisdiction +
             "', '2026-03-01 08:00:00', " + std::to_string(leg.nonToll) + ", " + std::to_string(leg.exit) + ")");
    gDatabase.CommitWork();
    Program program;
    ASSERT_TRUE(platform::RouteCommand(cm::kTripSheets, &program.Main()));
    Settle();
    ASSERT_EQ(program.Client().TripSheetChildren().size(), 1u);
    DV_TripSheetLayout* layout = program.Client().TripSheetChildren().front()->GetTripSheetLayout();
    DV_TripSheetID& header = *layout->GetHeaderPane();
    DV_TripSheetBody& legs = *header.Legs();
    ASSERT_EQ(header.GetTripNumber(), "T1");
    const auto save = [&] { ASSERT_TRUE(platform::RouteCommand(cm::kSave, &program.Main())); };
    const auto stored = [](const char* column) {
        return StoredText(std::string("select ") + column + " from Trips where Number = 'T1'");
    };

    // Header cells: refusals with their messages; nothing refused reaches the stored trip.
    const struct {
        const char* cell;
        const char* typed;
        bool accepted;
        const char* title; // nullptr: no message
        const char* text;
    } refusals[] = {
        {"Trailer", "ZZ", true, "Invalid Trailer Number", "The trailer Number is invalid."}, // the stored one again
        {"EndDate", "2/28/2026", false, nullptr, nullptr},          // before the start
        {"StartDate", "13/45/2026", true, "WARNING",
         "An invalid date has been specified.  TRAKVEL|Dervane is going to revert to the last date that was entered "
         "in this cell."},
        {"StartTime", "13:75 pm", false, nullptr, nullptr},
        {"StartOdometer", "10OO", false, nullptr, nullptr},          // a letter: the beep alone
    };
    const std::string before = stored("StartDate") + stored("EndDate") + stored("Trailer");
    for (const auto& c : refusals) {
        SCOPED_TRACE(std::string(c.cell) + " " + c.typed);
        boxes.Clear();
        EXPECT_EQ(TypeNamed(header, c.cell, c.typed), c.accepted);
        if (c.title) {
            ASSERT_EQ(boxes.Shown().size(), 1u);
            EXPECT_EQ(boxes.Shown()[0].title, c.title);
            EXPECT_EQ(boxes.Shown()[0].text, c.text);
        } else {
            EXPECT_TRUE(boxes.Shown().empty());
        }
    }
    save();
    EXPECT_EQ(stored("StartDate") + stored("EndDate") + stored("Trailer"), before);
    EXPECT_EQ(Stored("select StartOdometer from Trips where Number = 'T1'"), 1000);

    // Accepted: an empty trailer, a start odometer with thousands commas.
    EXPECT_TRUE(TypeNamed(header, "Trailer", "tr1")); // the trailer's own spelling is kept
    EXPECT_EQ(NamedText(header, "Trailer"), "TR1");
    save();
    EXPECT_EQ(stored("Trailer"), "TR1");
    EXPECT_TRUE(TypeNamed(header, "Trailer", ""));
    EXPECT_TRUE(TypeNamed(header, "StartOdometer", "1,000"));

    // Legs: a date outside the trip is warned about and not taken; inside it, later legs dated before it follow.
    boxes.Clear();
    EXPECT_TRUE(TypeLeg(legs, 2, DV_TripSheetBody::kStartDate, "3/9/2026"));
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_EQ(boxes.Shown()[0].title, "WARNING");
    EXPECT_EQ(boxes.Shown()[0].text, "The leg date that you entered falls out of range.  TRAKVEL|Dervane is going to "
                                     "revert to the last date that was entered in this cell.");
    EXPECT_EQ(LegDay(legs, 2), ParseDate("3/1/2026"));
    EXPECT_TRUE(TypeLeg(legs, 2, DV_TripSheetBody::kStartDate, "3/2/2026"));
    EXPECT_EQ(LegDay(legs, 1), ParseDate("3/1/2026"));
    EXPECT_EQ(LegDay(legs, 2), ParseDate("3/2/2026"));
    EXPECT_EQ(LegDay(legs, 3), ParseDate("3/2/2026"));
    EXPECT_EQ(legs.GetBook()->GetNumberRC(legs.GetHeaderRow() + 3, legs.GetColumn(DV_TripSheetBody::kStartDate)),
              ParseDate("3/2/2026"));

    // A later trip start moves the end with it and every leg dated before it.
    EXPECT_TRUE(TypeNamed(header, "StartDate", "3/5/2026"));
    save();
    EXPECT_EQ(ParseDate(DatePart(stored("StartDate"))), ParseDate("3/5/2026"));
    EXPECT_EQ(ParseDate(DatePart(stored("EndDate"))), ParseDate("3/5/2026"));
    for (int n = 1; n <= 3; ++n)
        EXPECT_EQ(LegDay(legs, n), ParseDate("3/5/2026")) << n;
    // A one-day trip now: an end time before the start time is refused, a start time after the end moves it.
    EXPECT_FALSE(TypeNamed(header, "EndTime", "7:00 am"));
    EXPECT_TRUE(TypeNamed(header, "StartTime", "6:00 pm"));
    save();
    EXPECT_EQ(TimePart(stored("EndDate")), TimePart(stored("StartDate")));
    // ... and the legs timed before it; a leg time outside the day's start and end is refused.
    for (int n = 1; n <= 3; ++n)
        EXPECT_EQ(ParseTime(TimePart(legs.FindLeg(static_cast<short>(n))->EnterDate)), 18 * 60) << n;
    EXPECT_FALSE(TypeLeg(legs, 1, DV_TripSheetBody::kStartTime, "5:00 pm"));
    EXPECT_EQ(ParseTime(TimePart(legs.FindLeg(1)->EnterDate)), 18 * 60);

    // Massachusetts: toll miles on a taxable leg that has non-toll miles split it in two.
    ASSERT_TRUE(TypeLeg(legs, 2, DV_TripSheetBody::kDistNonToll, "70"));
    ASSERT_TRUE(TypeLeg(legs, 2, DV_TripSheetBody::kDistToll, "30"));
    ASSERT_EQ(legs.LegCount(), 4);
    const struct {
        int sequence;
        const char* jurisdiction;
        double nonToll, toll;
        const char* taxable;
    } split[] = {{1, "NY", 100, 0, "Y"}, {2, "MA", 0, 30, "N"}, {3, "MA", 70, 0, "Y"}, {4, "NH", 50, 0, "Y"}};
    for (const auto& want : split) {
        const TripLeg* leg = legs.FindLeg(static_cast<short>(want.sequence));
        ASSERT_NE(leg, nullptr) << want.sequence;
        EXPECT_EQ(leg->Jurisdiction, want.jurisdiction) << want.sequence;
        EXPECT_DOUBLE_EQ(leg->NonTollMiles, want.nonToll) << want.sequence;
        EXPECT_DOUBLE_EQ(leg->TollMiles, want.toll) << want.sequence;
        EXPECT_EQ(leg->Taxable, want.taxable) << want.sequence;
        EXPECT_EQ(LegText(legs, want.sequence, DV_TripSheetBody::kJurisdiction), want.jurisdiction);
    }
    // Toll miles alone only make the leg not taxable.
    ASSERT_TRUE(TypeLeg(legs, 5, DV_TripSheetBody::kJurisdiction, "MA"));
    ASSERT_TRUE(TypeLeg(legs, 5, DV_TripSheetBody::kDistToll, "12"));
    EXPECT_EQ(legs.LegCount(), 5);
    EXPECT_EQ(legs.FindLeg(5)->Taxable, "N");
    save();
    EXPECT_EQ(Stored("select count(*) from TripLegs where TripNumber = 'T1' and Taxable = 'N'"), 2);

    // The trip menu from the main window: Duplicate Trip asks for the ID and unit, then shows the copy.
    platform::ScriptedModals modals;
    modals.OnDialog([](QDialog& dialog) {
        auto& box = dynamic_cast<platform::Dialog&>(dialog);
        box.ControlAs<QLineEdit>(2502)->setText("T2");
        box.Dispatch(platform::IDOK);
    });
    QAction* duplicate = nullptr;
    for (QAction* menu : program.Main().menuBar()->actions())
        if (menu->text() == QStringLiteral("&Trip") && menu->menu())
            for (QAction* item : menu->menu()->actions())
                if (item->text().section('\t', 0, 0) == QStringLiteral("D&uplicate Trip"))
                    duplicate = item;
    ASSERT_NE(duplicate, nullptr);
    duplicate->trigger();
    EXPECT_EQ(header.GetTripNumber(), "T2");
    EXPECT_EQ(legs.LegCount(), 5);
    EXPECT_EQ(Stored("select count(*) from TripLegs where TripNumber = 'T2' and Taxable = 'N'"), 2);
    // The copy, a trip of now, starts where its truck's last trip (T1) ended; each leg keeps its distance.
    const double sourceEnd = Stored("select max(ExitOdometer) from TripLegs where TripNumber = 'T1'");
    const double sourceStart = Stored("select StartOdometer from Trips where Number = 'T1'");
    EXPECT_NEAR(Stored("select StartOdometer from Trips where Number = 'T2'"), sourceEnd, 1e-9);
    for (int sequence = 1; sequence <= 5; ++sequence) {
        const std::string leg = " from TripLegs where LegSequence = " + std::to_string(sequence) + " and TripNumber = ";
        EXPECT_NEAR(Stored("select ExitOdometer" + leg + "'T2'") - sourceEnd,
                    Stored("select ExitOdometer" + leg + "'T1'") - sourceStart, 1e-9)
            << sequence;
    }
    ASSERT_TRUE(program.app.CanClose());
}

// A typed jurisdiction is checked against the leg before it, or the leg after it when the one before is missing or
// in the same jurisdiction; a code without neighbours on file, or the check switched off, says nothing. The code is
// kept in every case.
TEST_P(TripSheetWindowTest, ATypedJurisdictionIsCheckedForABorderWithTheLegBeforeElseTheLegAfter) {
    if (IsPostgres())
        GTEST_SKIP() << "the program is started on a local database file";
    Exec("insert into Units (ID, OdometerRecords) values ('U1', 'M')");
    Exec("insert into Trips (Number, UnitID, StartDate, EndDate) values ('T1', 'U1', '2026-03-01 08:00:00', "
         "'2026-03-03 17:00:00')");
    int sequence = 0;
    for (const char* code : {"NY", "PA", "CA"})
        Exec("insert into TripLegs (TripNumber, LegSequence, Jurisdiction, EnterDate) values ('T1', " +
             std::to_string(++sequence) + ", '" + code + "', '2026-03-01 08:00:00')");
    // A border list filled to its last column: MO's eight, then two more ending in NY.
    Exec("update BorderStates set Border9='ON', Border10='NY' where Abbreviation='MO'");
    gDatabase.CommitWork();
    Program program;
    ASSERT_TRUE(platform::RouteCommand(cm::kTripSheets, &program.Main()));
    Settle();
    ASSERT_EQ(program.Client().TripSheetChildren().size(), 1u);
    DV_TripSheetLayout* layout = program.Client().TripSheetChildren().front()->GetTripSheetLayout();
    DV_TripSheetBody& legs = *layout->GetHeaderPane()->Legs();
    ASSERT_EQ(legs.LegCount(), 3);
    ASSERT_TRUE(program.app.Settings().checkContiguousStates);
    const struct {
        int leg;
        const char* typed;
        bool checkOn;
        const char* message; // "" for none
    } cases[] = {
        {2, "ON", true, ""},                                // ON borders NY (leg 1)
        {2, "NY", true, "NY and CA do not share a border"}, // same as leg 1: leg 3 is the neighbour
        {2, "CA", true, "CA and NY do not share a border"},
        {1, "CA", true, ""},                                // no leg before and the leg after the same
        {1, "TX", true, "TX and CA do not share a border"}, // no leg before: leg 2 is the neighbour
        {2, "MX", true, ""},                                // no border list on file for MX
        {2, "FL", false, ""},                               // the check switched off
        {1, "NY", false, ""},
        {2, "MO", true, ""},                                // NY in MO's tenth border column
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.leg) + " " + c.typed);
        program.app.Settings().checkContiguousStates = c.checkOn;
        boxes.Clear();
        EXPECT_TRUE(TypeLeg(legs, c.leg, DV_TripSheetBody::kJurisdiction, c.typed));
        EXPECT_EQ(legs.FindLeg(static_cast<short>(c.leg))->Jurisdiction, c.typed);
        if (*c.message) {
            ASSERT_EQ(boxes.Shown().size(), 1u);
            EXPECT_EQ(boxes.Shown()[0].title, "Not contiguous states");
            EXPECT_EQ(boxes.Shown()[0].text, c.message);
        } else {
            EXPECT_TRUE(boxes.Shown().empty()) << boxes.Shown()[0].text;
        }
    }
    ASSERT_TRUE(program.app.CanClose());
}

// With the negative-miles check off, any number is taken as a leg's odometer; a text that is no number still is not.
TEST_P(TripSheetWindowTest, WithTheNegativeMilesCheckOffAnyNumericOdometerIsTaken) {
    if (IsPostgres())
        GTEST_SKIP() << "the program is started on a local database file";
    Exec("insert into Units (ID, OdometerRecords) values ('U1', 'M')");
    Exec("update SystemSettings set TSDistOrOdom = 'O'"); // odometers are typed
    Exec("insert into Trips (Number, UnitID, StartDate, EndDate, StartOdometer) values ('T1', 'U1', "
         "'2026-03-01 08:00:00', '2026-03-03 17:00:00', 1000)");
    Exec("insert into TripLegs (TripNumber, LegSequence, Jurisdiction, EnterDate, ExitOdometer) values "
         "('T1', 1, 'NY', '2026-03-01 08:00:00', 1100)");
    Exec("insert into TripLegs (TripNumber, LegSequence, Jurisdiction, EnterDate, ExitOdometer) values "
         "('T1', 2, 'PA', '2026-03-01 08:00:00', 1500)");
    gDatabase.CommitWork();
    Program program;
    program.app.Settings().negativeMilesCheck = 'N';
    ASSERT_TRUE(platform::RouteCommand(cm::kTripSheets, &program.Main()));
    Settle();
    ASSERT_EQ(program.Client().TripSheetChildren().size(), 1u);
    DV_TripSheetLayout* layout = program.Client().TripSheetChildren().front()->GetTripSheetLayout();
    DV_TripSheetBody& legs = *layout->GetHeaderPane()->Legs();
    ASSERT_FALSE(legs.IsOdometerComputed());
    const struct {
        const char* typed;
        bool accepted;
        double kept;
    } cases[] = {{"999", true, 999}, {"1600", true, 1600}, {"12,345.6", true, 12345.6}, {"12a", false, 12345.6}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        boxes.Clear();
        EXPECT_EQ(TypeLeg(legs, 1, DV_TripSheetBody::kExitOdometer, c.typed), c.accepted);
        DV_BaseSS::EditAccepted = true;
        EXPECT_DOUBLE_EQ(legs.FindLeg(1)->ExitOdometer, c.kept);
        for (const auto& box : boxes.Shown())
            EXPECT_NE(box.title, "Negative miles");
    }
    ASSERT_TRUE(platform::RouteCommand(cm::kSave, &program.Main()));
    EXPECT_DOUBLE_EQ(Stored("select ExitOdometer from TripLegs where LegSequence = 1"), 12345.6);
    ASSERT_TRUE(program.app.CanClose());
}

TEST_P(TripSheetWindowTest, BalloonHelpSwitchesTheOpenTripSheetsToolBarWithTheMainOne) {
    if (IsPostgres())
        GTEST_SKIP() << "the program is started on a local database file";
    Exec("insert into Units (ID, OdometerRecords) values ('U1', 'M')");
    gDatabase.CommitWork();
    platform::ScriptedBoxes boxes;
    Program program;
    DV_MainWindow& main = program.Main();
    ASSERT_TRUE(platform::RouteCommand(cm::kTripSheets, &main));
    Settle();
    ASSERT_EQ(program.Client().TripSheetChildren().size(), 1u);
    auto* sheetBar = dynamic_cast<TipControlBar*>(program.Client().TripSheetChildren().front()->ToolBar());
    ASSERT_NE(sheetBar, nullptr);
    EXPECT_EQ(sheetBar->balloonEnabled, main.ToolBar()->balloonEnabled) << "the sheet opens with the main setting";
    for (bool expected : {false, true, false}) {
        ASSERT_TRUE(platform::RouteCommand(cm::kBalloonHelp, &main));
        EXPECT_EQ(main.ToolBar()->balloonEnabled, expected);
        EXPECT_EQ(sheetBar->balloonEnabled, expected);
    }
    EXPECT_TRUE(boxes.Shown().empty());
}

} // namespace

// A sheet window sized to its sheet: the extent is capped at 30000 pixels, and the window stays inside the client
// area (moved left and up when it must) while a small sheet is shown whole.
TEST(SheetWindowSize, ExtentIsCappedAndTheWindowFitsItsSheetInsideTheClientArea) {
    platform::Application::Ensure();
    QMdiArea area;
    area.resize(900, 700);
    area.show();
    auto* sheet = new DV_BaseSS(nullptr, "Sheet");
    ASSERT_TRUE(sheet->Create());
    platform::ss::Book* book = sheet->GetBook();
    book->SetTextRC(1, 4, "last column");
    ASSERT_EQ(book->SetMaxRow(40000), platform::ss::kSSOk);
    int width = 0, height = 0;
    book->RangeToTwips(1, 1, 40000, 4, width, height);
    ASSERT_GT(height / 20.0 * 96 / 72, 30000); // more than 30000 pixels at any screen resolution here
    const QSize large = SheetExtent(sheet);
    EXPECT_EQ(large.height(), 30000);
    EXPECT_GT(large.width(), 0);
    EXPECT_LT(large.width(), 30000);
    EXPECT_EQ(SheetExtent(static_cast<const TSSWindow*>(nullptr)), QSize());

    auto* child = new TDecoratedMDIChild(&area, "Sheet", sheet);
    area.addSubWindow(child);
    child->show();
    child->move(600, 400);
    ASSERT_TRUE(SizeWindowToSheet(*child, *sheet, 0, 0));
    EXPECT_EQ(child->geometry().top(), 0); // moved up: the whole height of the area is not enough
    EXPECT_LE(child->geometry().right(), area.viewport()->width() - 1);
    EXPECT_EQ(child->geometry().bottom(), area.viewport()->height() - 1);

    ASSERT_EQ(book->SetMaxRow(5), platform::ss::kSSOk);
    const int scrollBar = child->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    ASSERT_TRUE(SizeWindowToSheet(*child, *sheet, scrollBar, scrollBar));
    QApplication::processEvents();
    const QSize small = SheetExtent(sheet);
    EXPECT_GE(sheet->View()->viewport()->width(), small.width());
    EXPECT_GE(sheet->View()->viewport()->height(), small.height());
    EXPECT_LT(child->width(), small.width() + scrollBar + 40); // and not much more
}
