// Run Route from the trip sheet of the running program: the real main window and the routing server library of the
// build fill a new trip's legs, offer routed legs beside a trip's own, and look the trip's places up.
#include "foundation/db/DB_General.h"
#include "platform/spreadsheet/SheetPrinter.h"
#include "platform/window/ModalScript.h"
#include "platform/window/WindowGrab.h"
#include "shell/DV_PickTrip.h"
#include "shell/DV_SpellHelp.h"
#include "shell/DV_TKVServer.h"
#include "shell/DV_TKVTripSheet.h"
#include "shell/DV_TripList.h"
#include "shell/DV_TripListSheet.h"
#include "shell/SheetWindowSize.h"
#include "shell/testing/RoutedProgram.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPrinter>
#include <QProcess>
#include <QToolBar>

#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

namespace fs = std::filesystem;

using namespace shelltest;

namespace {

class RunRouteWindowTest : public SheetWindowTest {};

TEST_P(RunRouteWindowTest, RunRouteFillsANewTripsLegsFromTheRealRoutingLibrary) {
    if (IsPostgres())
        GTEST_SKIP() << "routing is the same on both engines";
    Exec("insert into Units (ID, OdometerRecords) values ('M1', 'M')");
    gDatabase.CommitWork();
    platform::ScriptedBoxes boxes;
    RoutedProgram program;
    DV_Application& app = *program.app;
    QuickWindows& windows = program.windows;
    ASSERT_NE(app.TKVServer(), nullptr);
    DV_TripSheetLayout* layout = program.OpenTripSheet();
    ASSERT_NE(layout, nullptr);
    DV_TripSheetID* header = layout->GetHeaderPane();
    DV_TripSheetBody* legs = header->Legs();
    ASSERT_TRUE(TypeNamed(*header, "StartOdometer", "5000"));
    ASSERT_TRUE(TypeNamed(*header, "Origin", "Chicago, IL"));
    ASSERT_EQ(legs->FirstLeg(), nullptr);
    ASSERT_TRUE(platform::QueryCommand(tripmenu::kRunRoute, layout).enabled);

    // A place the routing data does not know stops the run with its message and changes nothing.
    ASSERT_TRUE(TypeNamed(*header, "Destination", "Nowhereville, ZZ"));
    legs->SetModified(false);
    ASSERT_TRUE(platform::RouteCommand(tripmenu::kRunRoute, layout));
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_EQ(boxes.Shown()[0].text, "You must enter a valid Destination");
    EXPECT_FALSE(header->IsRouteRun());
    EXPECT_EQ(legs->FirstLeg(), nullptr);
    EXPECT_FALSE(legs->IsModified());
    boxes.Clear();

    ASSERT_TRUE(TypeNamed(*header, "Destination", "Dallas, TX"));
    ASSERT_TRUE(platform::RouteCommand(tripmenu::kRunRoute, layout));
    Settle();
    EXPECT_TRUE(boxes.Shown().empty()) << boxes.Shown()[0].text;
    EXPECT_TRUE(header->IsRouteRun());
    EXPECT_TRUE(legs->IsModified());
    std::vector<std::string> states;
    double miles = 0;
    for (short n = 1; n <= legs->LargestSequence(); ++n) {
        const TripLeg* leg = legs->FindLeg(n);
        ASSERT_NE(leg, nullptr) << n;
        states.push_back(leg->Jurisdiction);
        miles += leg->TollMiles + leg->NonTollMiles;
        EXPECT_EQ(LegText(*legs, n, DV_TripSheetBody::kJurisdiction), leg->Jurisdiction);
        EXPECT_NEAR(LegNumber(*legs, n, DV_TripSheetBody::kExitOdometer), leg->ExitOdometer, 0.001);
    }
    EXPECT_EQ(states, (std::vector<std::string>{"IL", "MO", "OK", "TX"}));
    // The legs add up to the route's total to the tenth (the state report's lines are cut from the total, not
    // rounded each on its own), and the odometer runs on from the start.
    const std::int32_t trip = app.GetTKVTrip();
    const double total = app.TKVServer()->TKVSCalculate(trip) / 10.0;
    EXPECT_GT(total, 880);
    EXPECT_NEAR(miles, total, 1e-6);
    EXPECT_NEAR(legs->FindLeg(4)->ExitOdometer, 5000 + miles, 0.001);

    // A second Run Route on the routed trip keeps the legs it has and does not route again.
    EXPECT_EQ(app.RoutedTrip(), header->GetTripNumber());
    app.TKVServer()->TKVSClearStops(trip);
    ASSERT_TRUE(platform::RouteCommand(tripmenu::kRunRoute, layout));
    EXPECT_EQ(legs->LegCount(), 4);
    EXPECT_EQ(app.TKVServer()->TKVSNumLegs(trip), -1); // no stops: not routed again
    // Once the shared routing trip holds another trip's route (as after an import), the trip is routed again.
    app.NoteRoutedTrip("another trip");
    ASSERT_TRUE(platform::RouteCommand(tripmenu::kRunRoute, layout));
    EXPECT_EQ(app.RoutedTrip(), header->GetTripNumber());
    EXPECT_EQ(app.TKVServer()->TKVSNumLegs(trip), 1);
    EXPECT_EQ(legs->LegCount(), 4);

    // The detailed report of the route: the two heading rows over thirteen laid-out columns, one body row per
    // line of the routing library's detailed report; each request opens a window of its own.
    ASSERT_TRUE(platform::QueryCommand(tripmenu::kDetailedReport, layout).enabled);
    const auto reportCount = [&] {
        size_t n = 0;
        for (MainWinMDIChild* child : windows.MDIClient()->Children())
            n += child->GetRptWin() != nullptr;
        return n;
    };
    app.NoteRoutedTrip("another trip"); // another trip's route: this one is routed again first
    app.TKVServer()->TKVSClearStops(trip);
    ASSERT_TRUE(platform::RouteCommand(tripmenu::kDetailedReport, layout));
    Settle();
    EXPECT_EQ(app.RoutedTrip(), header->GetTripNumber());
    ASSERT_EQ(reportCount(), 1u);
    std::string title;
    const RPT_RptWFtrs* report = NewestReport(*windows.MDIClient(), &title);
    ASSERT_NE(report, nullptr);
    EXPECT_EQ(title, "TRAKVEL Detailed Route Report");
    const auto lines = app.TKVServer()->TKVSNumRptLines(trip, 0);
    ASSERT_GT(lines, 3);
    ASSERT_EQ(report->GetRowCount(), std::uint32_t(lines));
    for (std::int32_t line = 0; line < lines; ++line) {
        std::array<char, 256> buffer{};
        app.TKVServer()->TKVSGetRptLine(trip, 0, line, buffer.data(), 256);
        EXPECT_EQ(*report->GetRowText(std::uint32_t(line)), buffer.data()) << line;
    }
    // The departure line's text has the empty cells after it to run on over, so it reads whole on screen.
    EXPECT_EQ(report->GetRowText(0)->rfind("Depart: Chicago, IL\t\t", 0), 0u) << *report->GetRowText(0);
    const RPT_Report& headings = report->ColumnHeadings();
    ASSERT_EQ(headings.GetRowCount(), 2u);
    EXPECT_EQ(*headings.GetRowText(1), "State\t\t\tRoute\tDist\tHours\t\tInterchange\tDist\tHours\tDist\tHours\tTolls");
    EXPECT_EQ(StyleName(headings.GetRowStyle(0)), "");
    EXPECT_EQ(StyleName(headings.GetRowStyle(1)), "BottomLine");
    const struct {
        std::uint32_t width;
        const char* style;
    } columns[] = {{5, "ColUnit"},  {2, "ColUnit"}, {2, "ColUnit"}, {9, "ColUnit"},  {6, "ColDist"},
                   {6, "ColTime"},  {2, "ColUnit"}, {15, "ColUnit"}, {6, "ColDist"}, {6, "ColTime"},
                   {6, "ColDist"},  {6, "ColTime"}, {6, "ColDollars"}};
    ASSERT_EQ(report->GetColumnCount(), 13u);
    for (std::uint32_t c = 0; c < 13; ++c) {
        SCOPED_TRACE(c);
        EXPECT_EQ(report->GetColumnWidth(c), columns[c].width);
        EXPECT_EQ(StyleName(report->GetColumnStyle(c)), columns[c].style);
        EXPECT_EQ(StyleName(headings.GetColumnStyle(c)), columns[c].style);
    }
    ASSERT_TRUE(platform::RouteCommand(tripmenu::kDetailedReport, layout));
    Settle();
    EXPECT_EQ(reportCount(), 2u);

    // Places typed as route stops: one match settles at once, several open the pick list, too short a text is
    // refused, an unknown place stays as typed and is not found.
    DV_TKVStop stops;
    stops.Insert(1, nullptr);
    TKVStopEntry* entry = stops.SetStopText(1, "Dallas, TX");
    EXPECT_EQ(entry->found, 1);
    EXPECT_EQ(entry->place, "Dallas");
    EXPECT_EQ(entry->state, "TX");
    EXPECT_EQ(entry->fullName.rfind("Dallas, TX", 0), 0u) << entry->fullName;

    platform::ScriptedModals modals;
    std::string pickedLine, countText;
    modals.OnDialog([&](QDialog& dialog) {
        auto& pick = dynamic_cast<DV_SpellHelp&>(dialog);
        auto* list = pick.ControlAs<QListWidget>(DV_SpellHelp::kList);
        ASSERT_GT(list->count(), 2);
        EXPECT_EQ(list->currentRow(), 0);
        countText = pick.ControlAs<QLabel>(DV_SpellHelp::kCount)->text().toStdString();
        list->setCurrentRow(1);
        pickedLine = list->item(1)->text().toStdString();
        pick.Dispatch(platform::IDOK);
    });
    entry = stops.SetStopText(1, "Springfield");
    EXPECT_EQ(entry->found, 1);
    EXPECT_NE(countText.find(" locations match 'Springfield'"), std::string::npos) << countText;
    ASSERT_GT(pickedLine.size(), 40u);
    EXPECT_EQ(pickedLine[7], '\t');
    EXPECT_EQ(pickedLine[37], '\t');
    EXPECT_EQ(pickedLine.substr(38, 2), entry->state) << pickedLine; // the second line's place was taken
    EXPECT_EQ(entry->place, "Springfield");

    modals.OnDialog([](QDialog& dialog) { dynamic_cast<DV_SpellHelp&>(dialog).Dispatch(platform::IDCANCEL); });
    entry = stops.SetStopText(1, "Springfield");
    EXPECT_EQ(entry->found, 0);
    EXPECT_EQ(entry->enteredText, " ");

    boxes.Clear();
    entry = stops.SetStopText(1, "Bost");
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_EQ(boxes.Shown()[0].text, "Not enough characters for spell helper...");
    EXPECT_EQ(entry->enteredText, "Bost");

    entry = stops.SetStopText(1, "Qqqqqq, QZ");
    EXPECT_EQ(entry->found, 0);
    EXPECT_EQ(entry->fullName, "Qqqqqq, QZ");
}

// The legs Run Route fills add up, to the tenth, to the distance the routing library gives the route, and the last
// leg's odometer is the start's plus that distance: Chicago to Indianapolis, whose two states' distances rounded
// each on its own would come to a tenth more than the route.
TEST_P(RunRouteWindowTest, RunRouteLegsAddUpToTheRoutesDistance) {
    if (IsPostgres())
        GTEST_SKIP() << "routing is the same on both engines";
    Exec("insert into Units (ID, OdometerRecords) values ('M1', 'M')");
    gDatabase.CommitWork();
    platform::ScriptedBoxes boxes;
    RoutedProgram program;
    DV_Application& app = *program.app;
    DV_TripSheetLayout* layout = program.OpenTripSheet();
    ASSERT_NE(layout, nullptr);
    DV_TripSheetID* header = layout->GetHeaderPane();
    DV_TripSheetBody* legs = header->Legs();
    ASSERT_TRUE(TypeNamed(*header, "StartOdometer", "1000"));
    ASSERT_TRUE(TypeNamed(*header, "Origin", "Chicago, IL"));
    ASSERT_TRUE(TypeNamed(*header, "Destination", "Indianapolis, IN"));
    ASSERT_TRUE(platform::RouteCommand(tripmenu::kRunRoute, layout));
    Settle();
    EXPECT_TRUE(boxes.Shown().empty()) << boxes.Shown()[0].text;
    ASSERT_TRUE(header->IsRouteRun());
    std::vector<std::string> states;
    double miles = 0;
    for (short n = 1; n <= legs->LargestSequence(); ++n) {
        const TripLeg* leg = legs->FindLeg(n);
        ASSERT_NE(leg, nullptr) << n;
        states.push_back(leg->Jurisdiction);
        miles += leg->TollMiles + leg->NonTollMiles;
    }
    EXPECT_EQ(states, (std::vector<std::string>{"IL", "IN"}));
    const double total = app.TKVServer()->TKVSCalculate(app.GetTKVTrip()) / 10.0;
    EXPECT_NEAR(miles, total, 1e-6);
    EXPECT_NEAR(legs->FindLeg(legs->LargestSequence())->ExitOdometer, 1000 + total, 1e-6);
}

// The routing trip sheet Run Route opened beside the trip sheet, or null.
DV_TKVTripSheet* RoutingSheet(DV_TripSheetLayout& layout) {
    return dynamic_cast<DV_TKVTripSheet*>(layout.MDIChild()->FindCompanion());
}

TEST_P(RunRouteWindowTest, RunRouteOnATripWithLegsOpensTheRoutingTripSheetToUseOrKeepTheRoutedLegs) {
    if (IsPostgres())
        GTEST_SKIP() << "routing is the same on both engines";
    Exec("insert into Units (ID, OdometerRecords) values ('M1', 'M')");
    gDatabase.CommitWork();
    platform::ScriptedBoxes boxes;
    RoutedProgram program;
    DV_Application& app = *program.app;
    MainWinMDIClient& client = *program.windows.MDIClient();
    ASSERT_NE(app.TKVServer(), nullptr);
    DV_TripSheetLayout* layout = program.OpenTripSheet();
    ASSERT_NE(layout, nullptr);
    DV_TripSheetID* header = layout->GetHeaderPane();
    DV_TripSheetBody* legs = header->Legs();
    const std::string trip = header->GetTripNumber();
    ASSERT_TRUE(TypeNamed(*header, "StartOdometer", "5000"));
    ASSERT_TRUE(TypeNamed(*header, "Origin", "Chicago, IL"));
    ASSERT_TRUE(TypeLeg(*legs, 1, DV_TripSheetBody::kJurisdiction, "IL"));
    ASSERT_TRUE(TypeLeg(*legs, 1, DV_TripSheetBody::kDistNonToll, "100"));
    ASSERT_TRUE(TypeLeg(*legs, 2, DV_TripSheetBody::kJurisdiction, "TX"));
    ASSERT_TRUE(TypeLeg(*legs, 2, DV_TripSheetBody::kDistNonToll, "200"));
    ASSERT_TRUE(platform::RouteCommand(cm::kSave, program.windows.MainWindow()));
    Settle();
    const auto typedLegs = [&] {
        EXPECT_EQ(Summarize(*legs).states, (std::vector<std::string>{"IL", "TX"}));
        EXPECT_DOUBLE_EQ(Summarize(*legs).miles, 300);
        EXPECT_DOUBLE_EQ(LegNumber(*legs, 2, DV_TripSheetBody::kExitOdometer), 5300);
    };

    // The trip details list beside the sheet, with another trip in it.
    Exec("insert into Trips (Number, UnitID, StartDate, EndDate) values ('T9', 'M1', '2026-03-01 08:00:00', "
         "'2026-03-02 08:00:00')");
    gDatabase.CommitWork();
    platform::ScriptedModals modals;
    AnswerTripListOptionsWithEveryTrip(modals);
    ASSERT_TRUE(platform::RouteCommand(tripmenu::kTripDetails, layout));
    Settle();
    MainWinMDIChild* listChild = TripListChild(client);
    ASSERT_NE(listChild, nullptr);
    DV_TripList* list = listChild->GetTripList();
    const auto selectInList = [&](const std::string& number) {
        for (int k = 1; k <= static_cast<int>(list->Entries().size()); ++k)
            if (list->GetBook()->GetTextRC(list->GetHeaderRow() + k, list->Column(1)) == number)
                list->GetBook()->SetActiveCell(list->GetHeaderRow() + k, list->Column(1));
    };

    // A route that fails opens nothing and leaves the legs as they are.
    boxes.Clear(); // the warning that Illinois and Texas share no border
    ASSERT_TRUE(TypeNamed(*header, "Destination", "Nowhereville, ZZ"));
    ASSERT_TRUE(platform::RouteCommand(tripmenu::kRunRoute, layout));
    Settle();
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_EQ(boxes.Shown()[0].text, "You must enter a valid Destination");
    EXPECT_EQ(RoutingSheet(*layout), nullptr);
    typedLegs();
    EXPECT_FALSE(legs->IsModified());
    boxes.Clear();

    // Routed: the trip keeps its legs and the routing trip sheet shows the route's beside them, the trip sheet
    // taking no input meanwhile.
    ASSERT_TRUE(TypeNamed(*header, "Destination", "Dallas, TX"));
    ASSERT_TRUE(platform::RouteCommand(tripmenu::kRunRoute, layout));
    Settle();
    EXPECT_TRUE(boxes.Shown().empty()) << boxes.Shown()[0].text;
    QPointer<DV_TKVTripSheet> sheet = RoutingSheet(*layout);
    ASSERT_FALSE(sheet.isNull());
    EXPECT_EQ(sheet->windowTitle().toStdString(), "TRAKVEL Trip Sheet for trip " + trip);
    EXPECT_FALSE(layout->isEnabled());
    EXPECT_FALSE(layout->MDIChild()->ToolBar()->isEnabled());
    typedLegs();
    EXPECT_FALSE(legs->IsModified());
    DV_TripSheetBody* routed = sheet->RoutedLegs();
    const LegSummary route = Summarize(*routed);
    EXPECT_EQ(route.states, (std::vector<std::string>{"IL", "MO", "OK", "TX"}));
    const double total = app.TKVServer()->TKVSCalculate(app.GetTKVTrip()) / 10.0;
    EXPECT_NEAR(route.miles, total, 0.05 * route.states.size());
    double shownTotal = 0;
    ASSERT_TRUE(routed->GetNamedNumber("RouteTotal", shownTotal));
    EXPECT_NEAR(shownTotal, route.miles, 1e-6);
    EXPECT_NEAR(LegNumber(*routed, 4, DV_TripSheetBody::kExitOdometer), 5000 + route.miles, 1e-6);
    EXPECT_EQ(LegText(*routed, 2, DV_TripSheetBody::kJurisdiction), "MO");
    EXPECT_EQ(NamedText(*routed, "DistLabel"), "Miles");
    // The routed legs are compared, not typed over.
    EXPECT_FALSE(TypeLeg(*routed, 1, DV_TripSheetBody::kDistNonToll, "1"));
    EXPECT_EQ(Summarize(*routed).miles, route.miles);
    // Its tool bar: Use Data, Don't Use Data and the detailed report; the window shows its whole sheet.
    std::vector<std::string> buttons;
    for (QAction* action : sheet->ToolBar()->actions())
        if (!action->isSeparator())
            buttons.push_back(action->text().toStdString());
    EXPECT_EQ(buttons, (std::vector<std::string>{"Use Data", "Don't Use Data", "TRAKVEL detailed report"}));
    const QSize extent = SheetExtent(routed);
    const QSize shown = routed->View()->viewport()->size();
    EXPECT_GE(shown.width(), extent.width());
    EXPECT_GE(shown.height(), extent.height());
    const char* grabs = std::getenv("DERVANE_GRAB_DIR");
    const fs::path pictures = grabs ? fs::path(grabs) : fs::path(program.file).parent_path();
    fs::create_directories(pictures);
    EXPECT_TRUE(platform::GrabPng(sheet, (pictures / "routing_trip_sheet.png").string()));

    // While it is open, the trip list does not put another trip into the trip sheet.
    selectInList("T9");
    boxes.Clear();
    ASSERT_TRUE(platform::RouteCommand(triplistmenu::kPickTrip, list));
    EXPECT_EQ(header->GetTripNumber(), trip);
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_EQ(boxes.Shown()[0].text, "Close the window \"TRAKVEL Trip Sheet for trip " + trip +
                                         "\" first: the trip sheet takes no other trip while it is open.");
    boxes.Clear();

    // File > Print... prints its sheet; the print commands are off while a cell of the program is being edited.
    app.DisableCommands();
    EXPECT_FALSE(platform::QueryCommand(cm::kPrint, routed).enabled);
    EXPECT_FALSE(platform::QueryCommand(cm::kPrintButton, routed).enabled);
    app.EnableCommands();
    EXPECT_TRUE(platform::QueryCommand(cm::kPrintButton, routed).enabled);
    const fs::path pdf = fs::path(program.file).parent_path() / "routed.pdf";
    auto previous = platform::ss::SetPrintDialogHook([&pdf](QPrinter& printer) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(QString::fromStdString(pdf.string()));
        return true;
    });
    ASSERT_TRUE(platform::QueryCommand(cm::kPrint, routed).enabled);
    ASSERT_TRUE(platform::RouteCommand(cm::kPrint, routed));
    platform::ss::SetPrintDialogHook(previous);
    QProcess text;
    text.start("pdftotext", {"-layout", QString::fromStdString(pdf.string()), "-"});
    text.waitForFinished(30000);
    const std::string printed = text.readAllStandardOutput().toStdString();
    EXPECT_NE(printed.find("Routed Legs"), std::string::npos) << printed;
    EXPECT_NE(printed.find("OK"), std::string::npos) << printed;

    // Don't Use Data: the window goes, the trip keeps its legs and takes input again.
    ASSERT_TRUE(platform::RouteCommand(tkvmenu::kDontUseData, routed));
    Settle();
    EXPECT_TRUE(sheet.isNull());
    EXPECT_TRUE(layout->isEnabled());
    EXPECT_TRUE(layout->MDIChild()->ToolBar()->isEnabled());
    typedLegs();
    EXPECT_FALSE(legs->IsModified());

    // Run Route again (nothing changed: not routed again) opens it again; its detailed report is of this trip's
    // route, calculated again when the shared routing trip holds another trip's route by now.
    ASSERT_TRUE(platform::RouteCommand(tripmenu::kRunRoute, layout));
    Settle();
    sheet = RoutingSheet(*layout);
    ASSERT_FALSE(sheet.isNull());
    routed = sheet->RoutedLegs();
    EXPECT_EQ(Summarize(*routed).states, route.states);
    app.NoteRoutedTrip("another trip");
    app.TKVServer()->TKVSClearStops(app.GetTKVTrip());
    ASSERT_TRUE(platform::RouteCommand(tkvmenu::kDetailedReport, routed));
    Settle();
    EXPECT_EQ(app.RoutedTrip(), trip);
    EXPECT_EQ(app.TKVServer()->TKVSNumLegs(app.GetTKVTrip()), 1);
    std::string title;
    const RPT_RptWFtrs* report = NewestReport(client, &title);
    ASSERT_NE(report, nullptr);
    EXPECT_EQ(title, "TRAKVEL Detailed Route Report");
    EXPECT_EQ(report->GetColumnCount(), 13u);
    EXPECT_NE(report->GetRowText(0)->find("Chicago"), std::string::npos);
    MainWinMDIChild* reportChild = nullptr;
    for (MainWinMDIChild* child : client.Children())
        if (child->GetRptWin())
            reportChild = child;
    ASSERT_NE(reportChild, nullptr);
    EXPECT_GE(reportChild->widget()->width(), reportChild->GetRptWin()->ExtentWidth()); // all 13 columns shown
    // Hours show as hours and minutes of driving, as the routing library writes them, never as times of day.
    {
        platform::ss::Book* shownReport = reportChild->GetRptWin()->Sheet().Handle();
        ASSERT_NE(shownReport, nullptr);
        int timed = 0;
        for (int r = 1; r <= shownReport->GetMaxRow(); ++r)
            for (int c : {6, 10, 12}) {
                const std::string shown =
                    shownReport->GetWorkbook().GetDisplayText(shownReport->CurrentSheet(), r, c);
                EXPECT_EQ(shown.find('M'), std::string::npos) << r << " " << c << " " << shown;
                timed += shown.find(':') != std::string::npos;
            }
        EXPECT_GT(timed, 10);
    }
    EXPECT_TRUE(platform::GrabPng(reportChild, (pictures / "detailed_route_report.png").string()));
    reportChild->close();
    Settle();

    // Use Data: the route's legs replace the trip's, marked modified, the first leg's jurisdiction active; the
    // save writes them.
    ASSERT_FALSE(sheet.isNull());
    ASSERT_TRUE(platform::RouteCommand(tkvmenu::kUseData, sheet->RoutedLegs()));
    Settle();
    EXPECT_TRUE(sheet.isNull());
    EXPECT_TRUE(layout->isEnabled());
    EXPECT_EQ(Summarize(*legs).states, route.states);
    EXPECT_NEAR(Summarize(*legs).miles, route.miles, 1e-9);
    EXPECT_TRUE(legs->IsModified());
    int row = 0, col = 0;
    legs->GetBook()->GetActiveCell(row, col);
    EXPECT_EQ(row, legs->GetHeaderRow() + 1);
    EXPECT_EQ(col, legs->GetJurisdictionColumn());
    EXPECT_NEAR(LegNumber(*legs, 4, DV_TripSheetBody::kExitOdometer), 5000 + route.miles, 1e-6);
    ASSERT_TRUE(platform::RouteCommand(cm::kSave, program.windows.MainWindow()));
    Settle();
    EXPECT_EQ(DBCountRows("TripLegs", ("TripNumber = " + DBQuote(trip)).c_str()), 4);
    EXPECT_NEAR(Stored("select sum(NonTollMiles + TollMiles) from TripLegs where TripNumber = " + DBQuote(trip)),
                route.miles, 1e-6);
    // With the window gone, the list's pick loads the trip again.
    selectInList("T9");
    ASSERT_TRUE(platform::RouteCommand(triplistmenu::kPickTrip, list));
    EXPECT_EQ(header->GetTripNumber(), "T9");
    EXPECT_EQ(DBCountRows("TripLegs", ("TripNumber = " + DBQuote(trip)).c_str()), 4);
    selectInList(trip);
    ASSERT_TRUE(platform::RouteCommand(triplistmenu::kPickTrip, list));
    ASSERT_EQ(header->GetTripNumber(), trip);

    // From a maximized trip sheet the routing trip sheet opens maximized; closed, it leaves the trip sheet so.
    layout->MDIChild()->showMaximized();
    header->SetRouteRun(false);
    ASSERT_TRUE(platform::RouteCommand(tripmenu::kRunRoute, layout));
    Settle();
    sheet = RoutingSheet(*layout);
    ASSERT_FALSE(sheet.isNull());
    EXPECT_TRUE(sheet->isMaximized());
    sheet->close();
    Settle();
    EXPECT_TRUE(sheet.isNull());
    EXPECT_TRUE(layout->MDIChild()->isMaximized());
    EXPECT_EQ(Summarize(*legs).states, route.states);

    // A route that gives no legs (there and back to the same place) offers nothing to use: the legs stay.
    ASSERT_TRUE(TypeNamed(*header, "Destination", "Chicago, IL"));
    boxes.Clear();
    ASSERT_TRUE(platform::RouteCommand(tripmenu::kRunRoute, layout));
    Settle();
    EXPECT_TRUE(boxes.Shown().empty());
    sheet = RoutingSheet(*layout);
    ASSERT_FALSE(sheet.isNull());
    EXPECT_EQ(sheet->RoutedLegs()->FirstLeg(), nullptr);
    legs->SetModified(false);
    ASSERT_TRUE(platform::RouteCommand(tkvmenu::kUseData, sheet->RoutedLegs()));
    Settle();
    EXPECT_TRUE(sheet.isNull());
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_EQ(boxes.Shown()[0].text, "The route gave no legs, so the trip keeps the legs it has.");
    EXPECT_EQ(Summarize(*legs).states, route.states);
    EXPECT_FALSE(legs->IsModified());
    EXPECT_TRUE(app.CanClose());
}

TEST_P(RunRouteWindowTest, OriginAndDestinationCellsLookThePlaceUp) {
    if (IsPostgres())
        GTEST_SKIP() << "routing is the same on both engines";
    Exec("insert into Units (ID, OdometerRecords) values ('M1', 'M')");
    gDatabase.CommitWork();
    platform::ScriptedBoxes boxes;
    platform::ScriptedModals modals;
    RoutedProgram program;
    ASSERT_NE(program.app->TKVServer(), nullptr);
    DV_TripSheetLayout* layout = program.OpenTripSheet();
    ASSERT_NE(layout, nullptr);
    DV_TripSheetID* header = layout->GetHeaderPane();
    const std::string trip = header->GetTripNumber();
    // The trip as saved.
    const auto stored = [&](const char* column) {
        platform::RouteCommand(cm::kSave, program.windows.MainWindow());
        return StoredText(std::string("select ") + column + " from Trips where Number = " + DBQuote(trip));
    };

    // One match: the place is found, shown black and stored under its display name.
    ASSERT_TRUE(TypeNamed(*header, "Origin", "dallas, tx"));
    EXPECT_EQ(NamedText(*header, "Origin").rfind("Dallas, TX", 0), 0u) << NamedText(*header, "Origin");
    EXPECT_EQ(CellColor(*header, "Origin"), 0u);
    EXPECT_EQ(stored("Origin"), NamedText(*header, "Origin"));

    // Several matches open the pick list; the picked line becomes the destination.
    int picks = 0;
    modals.OnDialog([&](QDialog& dialog) {
        auto& pick = dynamic_cast<DV_SpellHelp&>(dialog);
        ++picks;
        pick.ControlAs<QListWidget>(DV_SpellHelp::kList)->setCurrentRow(0);
        pick.Dispatch(platform::IDOK);
    });
    ASSERT_TRUE(TypeNamed(*header, "Destination", "Springfield"));
    EXPECT_EQ(picks, 1);
    const std::string destination = NamedText(*header, "Destination");
    EXPECT_NE(destination.find("Springfield, "), std::string::npos) << destination;
    EXPECT_EQ(CellColor(*header, "Destination"), 0u);

    // Run Route sends the looked-up names.
    ASSERT_TRUE(platform::RouteCommand(tripmenu::kRunRoute, layout));
    Settle();
    EXPECT_TRUE(boxes.Shown().empty()) << boxes.Shown()[0].text;
    EXPECT_TRUE(header->IsRouteRun());

    // A place the routing data does not know is not refused: it stays as typed, red, and the route is to run again.
    modals.OnDialog([&](QDialog& dialog) { ++picks; dynamic_cast<DV_SpellHelp&>(dialog).Dispatch(platform::IDCANCEL); });
    ASSERT_TRUE(TypeNamed(*header, "Destination", "Qqqqqq, QZ"));
    EXPECT_EQ(NamedText(*header, "Destination"), "Qqqqqq, QZ");
    EXPECT_EQ(CellColor(*header, "Destination"), 255u);
    EXPECT_FALSE(header->IsRouteRun());
    EXPECT_EQ(stored("Destination"), "Qqqqqq, QZ");
    boxes.Clear();
    ASSERT_TRUE(platform::RouteCommand(tripmenu::kRunRoute, layout));
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_EQ(boxes.Shown()[0].text, "You must enter a valid Destination");
    EXPECT_FALSE(header->IsRouteRun());
}

// A stored trip's Origin and Destination are looked up (without a pick list) when the sheet shows the trip: a place
// stored otherwise than its display name (as an import writes it) takes that name, black, and the trip is stored
// with it; a place the routing data does not know stays as stored, red.
TEST_P(RunRouteWindowTest, AShownTripsPlacesAreLookedUpAndTakeTheirDisplayNames) {
    if (IsPostgres())
        GTEST_SKIP() << "routing is the same on both engines";
    Exec("insert into Units (ID, OdometerRecords) values ('M1', 'M')");
    Exec("insert into Trips (Number, UnitID, StartDate, EndDate, Origin, Destination) values ('T1', 'M1', "
         "'2026-03-01 08:00:00', '2026-03-01 17:00:00', 'dallas, tx', 'Qqqqqq, QZ')");
    gDatabase.CommitWork();
    platform::ScriptedBoxes boxes;
    platform::ScriptedModals modals;
    int picks = 0;
    modals.OnDialog([&](QDialog& dialog) {
        ++picks;
        dialog.reject();
    });
    RoutedProgram program;
    ASSERT_NE(program.app->TKVServer(), nullptr);
    DV_TripSheetLayout* layout = program.OpenTripSheet();
    ASSERT_NE(layout, nullptr);
    DV_TripSheetID* header = layout->GetHeaderPane();
    ASSERT_EQ(header->GetTripNumber(), "T1");
    const std::string origin = NamedText(*header, "Origin");
    EXPECT_EQ(origin.rfind("Dallas, TX", 0), 0u) << origin;
    EXPECT_EQ(CellColor(*header, "Origin"), 0u);
    EXPECT_EQ(NamedText(*header, "Destination"), "Qqqqqq, QZ");
    EXPECT_EQ(CellColor(*header, "Destination"), 255u);
    EXPECT_EQ(picks, 0);
    EXPECT_TRUE(boxes.Shown().empty()) << boxes.Shown()[0].text;

    ASSERT_TRUE(platform::RouteCommand(cm::kSave, program.windows.MainWindow()));
    EXPECT_EQ(StoredText("select Origin from Trips where Number = 'T1'"), origin);
    EXPECT_EQ(StoredText("select Destination from Trips where Number = 'T1'"), "Qqqqqq, QZ");
    // Shown again, the stored display name is what the lookup builds.
    header->OpenTrip("T1");
    EXPECT_EQ(NamedText(*header, "Origin"), origin);
    EXPECT_EQ(CellColor(*header, "Origin"), 0u);
    EXPECT_EQ(picks, 0);
}

DERVANE_DB_TEST_SUITE(RunRouteWindowTest);

} // namespace
