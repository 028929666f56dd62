// The reports from the running program's main window, on both engines: Reports... (menu and tool bar), TXD and
// JSM for a quarter and one fleet with its sub-fleets, shown, printed to PDF, exported and copied; continuation
// parts in windows of their own; stored options per report; Close Month; the report font.
#include "reports/ReportWindowFixture.h"

#include "platform/spreadsheet/SheetView.h"
#include "platform/window/Clipboard.h"
#include "platform/window/CommandTable.h"
#include "platform/window/DialogLayouts.h"
#include "testsupport/FileSizeLimit.h"
#include "reports/DV_PickListDlg.h"
#include "tax/DV_TFSelFleetDlg.h"
#include "testsupport/DeskLocale.h"

#include <QKeyEvent>
#include <QListWidget>
#include <QLocale>
#include <QMdiArea>
#include <QPlainTextEdit>

#include <filesystem>

using namespace reports::test;

namespace {

std::string PdfText(const std::string& pdf) {
    QProcess run;
    run.start("pdftotext", {"-layout", QString::fromStdString(pdf), "-"});
    run.waitForFinished(30000);
    return run.readAllStandardOutput().toStdString();
}

using Line = std::vector<double>;

TEST_P(ReportWindowTest, TxdAndJsmForAQuarterAndOneFleetOpenPrintAndExport) {
    platform::ScriptedModals modals;
    std::vector<std::string> criteria;
    modals.OnDialog([&](QDialog& d) {
        auto& sheet = dynamic_cast<DV_ReportDialog&>(d);
        PickReport(sheet, 0, "Tax Data by Jurisdiction");
        ChooseQuarterAndNorth(sheet, 2, "2026");
        Generate(modals, sheet, &criteria);
        PickReport(sheet, 4, "Jurisdiction Summary");
        ChooseQuarterAndNorth(sheet, 2, "2026");
        Generate(modals, sheet, nullptr);
        sheet.Dispatch(DB_DialogCore::kClose);
    });
    ASSERT_TRUE(ChooseReports());
    EXPECT_EQ(criteria, (std::vector<std::string>{"Yes", "No", "No", "No", "No"}));
    EXPECT_EQ(RPT_Win::GetLandscape(), 0);

    // What the sheet stored: the quarter and the fleet with both levels of its sub-fleets.
    EXPECT_EQ(Option("TXD", "RestrictByFleets"), "Y");
    EXPECT_EQ(Option("TXD", "TaxQuarter"), "2");
    EXPECT_EQ(DBCountRows("SelectedFleets", "SelectionCode='TXD' and MainFleet='Y' and FleetID='North'"), 1);
    EXPECT_EQ(DBCountRows("SelectedFleets", "SelectionCode='TXD' and MainFleet='N'"), 2);

    const auto txd = ReportWindows("Tax Data by Jurisdiction");
    ASSERT_EQ(txd.size(), 1u);
    std::map<std::string, std::string> names;
    auto lines = JurisdictionLines(*txd[0]->GetReport(), &names);
    EXPECT_EQ(lines["OH"], (Line{10, 90, 100, 50, 0, 0, 0, 0}));
    EXPECT_EQ(lines["PA"], (Line{0, 260, 260, 0, 15, 0, 0, 0}));
    EXPECT_EQ(lines["QC"], (Line{0, 50, 50, 20, 0, 0, 0, 0}));
    EXPECT_EQ(lines["NL"], (Line{0, 30, 30, 10, 0, 0, 0, 0}));
    EXPECT_EQ(names["XX"], "Unknown");
    EXPECT_EQ(lines["Total"], (Line{10, 435, 445, 80, 15, 0, 0, 0}));

    const auto jsm = ReportWindows("Jurisdiction Summary");
    ASSERT_EQ(jsm.size(), 1u);
    lines = JurisdictionLines(*jsm[0]->GetReport());
    EXPECT_EQ(lines["OH"], (Line{10, 1130, 1140, 157, 0, 0, 0, 0}));
    EXPECT_EQ(lines["PA"], (Line{0, 200, 200, 0, 0, 0, 0, 0}));

    // Printed to PDF and exported as a spreadsheet.
    const std::string pdf = (Database().Folder() / "txd.pdf").string();
    RPT_Win::SetPrintFile(pdf);
    ASSERT_EQ(txd[0]->Print(false, true), 1);
    const std::string text = PdfText(pdf);
    EXPECT_NE(text.find("Tax Data by Jurisdiction"), std::string::npos);
    EXPECT_NE(text.find("Ohio"), std::string::npos);
    EXPECT_NE(text.find("Unknown"), std::string::npos);
    EXPECT_NE(text.find("Total"), std::string::npos);
    const std::string xlsx = (Database().Folder() / "jsm.xlsx").string();
    ASSERT_EQ(jsm[0]->Export(xlsx, RPT_Win::kExportSheet, 0), 1);
    std::ifstream in(xlsx, std::ios::binary);
    char magic[2] = {};
    in.read(magic, 2);
    EXPECT_EQ(std::string(magic, 2), "PK");
    in.close();
    // Saved again onto a full disk: the clerk is told and the spreadsheet saved before is kept.
    const auto saved = std::filesystem::file_size(xlsx);
    boxes.Clear();
    {
        testsupport::FileSizeLimit full(1024);
        EXPECT_EQ(jsm[0]->Export(xlsx, RPT_Win::kExportSheet, 0), 0);
    }
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_EQ(boxes.Shown()[0].title, "Save");
    EXPECT_EQ(boxes.Shown()[0].text.rfind("The report could not be written to \"" + xlsx + "\"", 0), 0u)
        << boxes.Shown()[0].text;
    EXPECT_EQ(std::filesystem::file_size(xlsx), saved);
    boxes.Clear();

    // Ctrl+C typed into the report's sheet puts the whole report, title and headings first, on the clipboard.
    platform::SetClipboardText("the clerk's own text");
    QKeyEvent copy(QEvent::KeyPress, Qt::Key_C, Qt::ControlModifier, QString(QChar(3)));
    QApplication::sendEvent(txd[0]->View(), &copy);
    const std::string copied = platform::ClipboardText();
    EXPECT_EQ(copied.rfind("TRAKVEL|Dervane\t", 0), 0u) << copied;
    EXPECT_LT(copied.find("\tJurisdiction\t"), copied.find("\tOhio\t")) << copied;
    EXPECT_NE(copied.find("\tUnknown\t"), std::string::npos) << copied;
    EXPECT_NE(copied.find("Total"), std::string::npos) << copied;
}

TEST_P(ReportWindowTest, TheToolBarButtonOpensTheSheetAndCancelStoresNothing) {
    platform::ScriptedModals modals;
    bool opened = false;
    modals.OnDialog([&](QDialog& d) {
        auto& sheet = dynamic_cast<DV_ReportDialog&>(d);
        opened = true;
        EXPECT_EQ(sheet.windowTitle(), "Report Selection");
        // The sheet's buttons stand beside the pages, none under them, and every page shows its controls whole
        // (Undo, Help and Close Month lay under the pages, and the pages' right-hand side was cut off).
        const QRect strip = sheet.TabStrip()->geometry();
        for (int id : {DV_ReportDialog::kGenerate, platform::IDOK, DV_ReportDialog::kUndo, 9,
                       DV_ReportDialog::kCloseMonth}) {
            QWidget* button = sheet.Control(id);
            ASSERT_NE(button, nullptr) << id;
            EXPECT_TRUE(sheet.rect().contains(button->geometry())) << id;
            EXPECT_FALSE(strip.intersects(button->geometry())) << id;
        }
        for (int index = 0; index < sheet.PageCount(); ++index) {
            DV_ReportPageDlg& page = *sheet.ReportPage(index);
            for (QWidget* control : page.findChildren<QWidget*>()) {
                if (platform::ControlIdOf(control) < 0 && !control->objectName().startsWith("label") &&
                    !control->objectName().startsWith("group"))
                    continue;
                EXPECT_TRUE(page.rect().contains(QRect(control->mapTo(&page, QPoint()), control->size())))
                    << "page " << index << " " << control->objectName().toStdString();
            }
        }
        PickReport(sheet, 0, "Tax Data by Jurisdiction");
        ChooseQuarterAndNorth(sheet, 3, "2025");
        sheet.Dispatch(platform::IDCANCEL);
    });
    QAction* button = nullptr;
    for (QAction* action : Window().ToolBar()->actions()) {
        if (action->data().toInt() == cm::kReports) button = action;
    }
    ASSERT_NE(button, nullptr);
    Window().RefreshToolBar();
    ASSERT_TRUE(button->isEnabled());
    button->trigger();
    EXPECT_TRUE(opened);
    EXPECT_EQ(Option("TXD", "TaxQuarter"), "1");
    EXPECT_EQ(Option("TXD", "RestrictByFleets"), "N");
}

// Reports... first shows "readme.txt" of the working folder, when there is one, and opens the selection sheet only
// after it has been closed; without one the sheet opens at once.
TEST_P(ReportWindowTest, ReportsShowsTheWorkingFoldersReadmeBeforeTheSheet) {
    const std::filesystem::path before = std::filesystem::current_path();
    const std::filesystem::path folder = Database().Folder() / "working";
    std::filesystem::create_directories(folder);
    std::filesystem::current_path(folder);
    struct Back {
        std::filesystem::path to;
        ~Back() { std::filesystem::current_path(to); }
    } back{before};

    for (const bool readme : {true, false}) {
        SCOPED_TRACE(readme ? "with readme.txt" : "without readme.txt");
        if (readme) std::ofstream(folder / "readme.txt") << "Reports need the quarter's rates.\n";
        else std::filesystem::remove(folder / "readme.txt");
        platform::ScriptedModals modals;
        std::vector<std::string> seen;
        auto step = [&](QDialog& d) {
            if (auto* sheet = dynamic_cast<DV_ReportDialog*>(&d)) {
                seen.push_back("sheet");
                sheet->Dispatch(platform::IDCANCEL);
                return;
            }
            auto texts = d.findChildren<QPlainTextEdit*>();
            seen.push_back(d.windowTitle().toStdString() + ": " +
                           (texts.size() == 1 ? texts.front()->toPlainText().toStdString() : std::string("?")));
            d.reject();
        };
        modals.OnDialog(step);
        modals.OnDialog(step);
        ASSERT_TRUE(ChooseReports());
        if (readme) {
            EXPECT_EQ(seen, (std::vector<std::string>{"readme.txt: Reports need the quarter's rates.\n", "sheet"}));
        } else {
            EXPECT_EQ(seen, (std::vector<std::string>{"sheet"}));
        }
    }
}

TEST_P(ReportWindowTest, OptionsAreStoredPerReportAndShownAgain) {
    platform::ScriptedModals modals;
    modals.OnDialog([&](QDialog& d) {
        auto& sheet = dynamic_cast<DV_ReportDialog&>(d);
        PickReport(sheet, 2, "Tax Data by Jurisdiction");
        auto& misc = *sheet.ReportPage(4);
        Click(misc, DV_ReportPage5Dlg::kKilometers);
        Click(misc, DV_ReportPage5Dlg::kLiters);
        Click(misc, DV_ReportPage5Dlg::kCanadianDollars);
        auto& dates = *sheet.ReportPage(0);
        Click(dates, DV_ReportPage1Dlg::kRange);
        Type(dates, DV_ReportPage1Dlg::kFrom, "2025-02-01");
        Type(dates, DV_ReportPage1Dlg::kTo, "2025-03-15");
        // Changes made for another report and not stored are dropped when the report changes.
        PickReport(sheet, 0, "Trip Summary");
        Click(*sheet.ReportPage(4), DV_ReportPage5Dlg::kKilometers);
        PickReport(sheet, 0, "Jurisdiction Summary");
        sheet.Dispatch(DB_DialogCore::kClose);
    });
    ASSERT_TRUE(ChooseReports());
    // TXD's changes were dropped by the change of report; JSM was stored as shown.
    EXPECT_EQ(Option("TXD", "DistUnitsReport"), "M");
    EXPECT_EQ(Option("TSM", "DistUnitsReport"), "M");

    modals.OnDialog([&](QDialog& d) {
        auto& sheet = dynamic_cast<DV_ReportDialog&>(d);
        PickReport(sheet, 0, "Tax Data by Jurisdiction");
        Click(*sheet.ReportPage(4), DV_ReportPage5Dlg::kKilometers);
        Click(*sheet.ReportPage(4), DV_ReportPage5Dlg::kLiters);
        Click(*sheet.ReportPage(4), DV_ReportPage5Dlg::kCanadianDollars);
        Click(*sheet.ReportPage(0), DV_ReportPage1Dlg::kRange);
        Type(*sheet.ReportPage(0), DV_ReportPage1Dlg::kFrom, "2025-02-01");
        Type(*sheet.ReportPage(0), DV_ReportPage1Dlg::kTo, "2025-03-15");
        sheet.Dispatch(DB_DialogCore::kClose);
    });
    ASSERT_TRUE(ChooseReports());
    EXPECT_EQ(Option("TXD", "DistUnitsReport"), "K");
    EXPECT_EQ(Option("TXD", "FuelUnitsReport"), "L");
    EXPECT_EQ(Option("TXD", "CurrencyUnitsRpt"), "CDN");
    EXPECT_EQ(Option("TXD", "RestrictByDate"), "D");
    EXPECT_EQ(Option("TXD", "FromDate"), "2025-02-01");
    EXPECT_EQ(Option("JSM", "DistUnitsReport"), "M");

    modals.OnDialog([&](QDialog& d) {
        auto& sheet = dynamic_cast<DV_ReportDialog&>(d);
        PickReport(sheet, 0, "Tax Data by Jurisdiction");
        auto& misc = *sheet.ReportPage(4);
        EXPECT_TRUE(misc.ControlAs<QRadioButton>(DV_ReportPage5Dlg::kKilometers)->isChecked());
        EXPECT_TRUE(misc.ControlAs<QRadioButton>(DV_ReportPage5Dlg::kCanadianDollars)->isChecked());
        EXPECT_TRUE(misc.ControlAs<QRadioButton>(DV_ReportPage5Dlg::kJurisdiction)->isEnabled());
        EXPECT_FALSE(misc.ControlAs<QRadioButton>(DV_ReportPage5Dlg::kDate)->isEnabled());
        auto& dates = *sheet.ReportPage(0);
        EXPECT_EQ(dates.ControlAs<QLineEdit>(DV_ReportPage1Dlg::kTo)->text(), "2025-03-15");
        EXPECT_TRUE(dates.ControlAs<QLineEdit>(DV_ReportPage1Dlg::kFrom)->isEnabled());
        EXPECT_FALSE(dates.ControlAs<QComboBox>(DV_ReportPage1Dlg::kQuarter)->isEnabled());
        EXPECT_TRUE(dates.Control(DV_ReportPage1Dlg::kGvwNote)->isVisibleTo(&dates));  // "Tax ..."
        PickReport(sheet, 0, "Jurisdiction Summary");
        EXPECT_TRUE(misc.ControlAs<QRadioButton>(DV_ReportPage5Dlg::kMiles)->isChecked());
        EXPECT_FALSE(dates.Control(DV_ReportPage1Dlg::kGvwNote)->isVisibleTo(&dates));
        sheet.Dispatch(platform::IDCANCEL);
    });
    ASSERT_TRUE(ChooseReports());
}

TEST_P(ReportWindowTest, TripAndJurisdictionPagesStoreTheirListsAndUndoReloads) {
    Exec("insert into SelectedTrips (SelectionCode, TripNumber) values ('TDT', 'T2')");
    platform::ScriptedModals modals;
    modals.OnDialog([&](QDialog& d) {
        auto& sheet = dynamic_cast<DV_ReportDialog&>(d);
        PickReport(sheet, 0, "Trip Details");
        sheet.SelectPage(2);  // the trip list is filled when the page is first shown
        auto& trips = *sheet.ReportPage(2);
        auto* list = trips.ControlAs<QListWidget>(DV_ReportPage3Dlg::kTrips);
        ASSERT_EQ(list->count(), 5);
        EXPECT_TRUE(list->item(1)->isSelected());  // T2, the report's trip
        Click(trips, DV_ReportPage3Dlg::kSelectedTrips);
        EXPECT_TRUE(list->isEnabled());
        list->item(1)->setSelected(false);
        list->item(0)->setSelected(true);
        list->item(2)->setSelected(true);
        auto& states = *sheet.ReportPage(3);
        Click(states, DV_ReportPage4Dlg::kSelectedJurisdictions);
        auto* codes = states.ControlAs<QListWidget>(DV_ReportPage4Dlg::kJurisdictions);
        EXPECT_TRUE(codes->findItems("PQ", Qt::MatchExactly).isEmpty());
        codes->setCurrentItem(codes->findItems("OH", Qt::MatchExactly).front());
        // Undo shows the stored options again; the lists' marks stay until the page is loaded for a report.
        Click(*sheet.ReportPage(4), DV_ReportPage5Dlg::kUnit);
        sheet.Dispatch(DV_ReportDialog::kUndo);
        EXPECT_TRUE(sheet.ReportPage(4)->ControlAs<QRadioButton>(DV_ReportPage5Dlg::kDate)->isChecked());
        Click(trips, DV_ReportPage3Dlg::kSelectedTrips);
        list->clearSelection();
        list->item(0)->setSelected(true);
        list->item(2)->setSelected(true);
        Click(states, DV_ReportPage4Dlg::kSelectedJurisdictions);
        codes->setCurrentItem(codes->findItems("OH", Qt::MatchExactly).front());
        sheet.Dispatch(DB_DialogCore::kClose);
    });
    ASSERT_TRUE(ChooseReports());
    EXPECT_EQ(Option("TDT", "RestrictByTrips"), "Y");
    EXPECT_EQ(DBCountRows("SelectedTrips", "SelectionCode='TDT'"), 2);
    EXPECT_EQ(DBCountRows("SelectedTrips", "SelectionCode='TDT' and TripNumber in ('T1', 'T3')"), 2);
    EXPECT_EQ(Option("TDT", "RestrictByJuris"), "Y");
    EXPECT_EQ(DBCountRows("SelectedStates", "SelectionCode='TDT' and Jurisdiction='OH'"), 1);

    // Closing again without showing the trips page keeps the report's trips.
    modals.OnDialog([&](QDialog& d) {
        auto& sheet = dynamic_cast<DV_ReportDialog&>(d);
        PickReport(sheet, 0, "Trip Details");
        sheet.Dispatch(DB_DialogCore::kClose);
    });
    ASSERT_TRUE(ChooseReports());
    EXPECT_EQ(DBCountRows("SelectedTrips", "SelectionCode='TDT'"), 2);
}

TEST_P(ReportWindowTest, PagesEnableWhatEachReportTakes) {
    Exec("update SelectionOptions set RestrictByDate='D' where SelectionCode='LAT'");
    struct Case {
        const char* title;
        bool dateOptions, fleetOptions, unitOptions, trailerOptions, pageBreak, tripOptions, jurisdictionOptions;
        std::vector<int> sorts;
    } cases[] = {
        {"Tax Data by Jurisdiction", true, true, true, false, false, true, false, {DV_ReportPage5Dlg::kJurisdiction}},
        {"Equipment Information", false, true, false, false, false, false, false, {DV_ReportPage5Dlg::kUnit}},
        {"Distance by Jurisdiction and Trailer", true, false, false, true, false, true, true, {}},
        {"IRP Distance Percentages", true, true, true, false, true, false, true, {DV_ReportPage5Dlg::kJurisdiction}},
        {"Trip Conflicts", true, false, true, false, false, true, false,
         {DV_ReportPage5Dlg::kDate, DV_ReportPage5Dlg::kTrip, DV_ReportPage5Dlg::kUnit}},
    };
    platform::ScriptedModals modals;
    modals.OnDialog([&](QDialog& d) {
        auto& sheet = dynamic_cast<DV_ReportDialog&>(d);
        auto enabled = [&](int page, int id) { return sheet.ReportPage(page)->Control(id)->isEnabled(); };
        for (const Case& c : cases) {
            PickReport(sheet, 3, c.title);
            EXPECT_EQ(enabled(0, DV_ReportPage1Dlg::kTaxPeriod), c.dateOptions) << c.title;
            EXPECT_EQ(enabled(1, DV_ReportPage2Dlg::kSelectedFleet), c.fleetOptions) << c.title;
            EXPECT_EQ(enabled(1, DV_ReportPage2Dlg::kSelectedUnits), c.unitOptions) << c.title;
            EXPECT_EQ(enabled(1, DV_ReportPage2Dlg::kSelectedTrailers), c.trailerOptions) << c.title;
            EXPECT_EQ(enabled(1, DV_ReportPage2Dlg::kUnitPageBreak), c.pageBreak) << c.title;
            EXPECT_EQ(enabled(2, DV_ReportPage3Dlg::kSelectedTrips), c.tripOptions) << c.title;
            EXPECT_EQ(enabled(3, DV_ReportPage4Dlg::kSelectedJurisdictions), c.jurisdictionOptions) << c.title;
            for (int id : {DV_ReportPage5Dlg::kDate, DV_ReportPage5Dlg::kTrip, DV_ReportPage5Dlg::kUnit,
                           DV_ReportPage5Dlg::kJurisdiction}) {
                const bool expected = std::find(c.sorts.begin(), c.sorts.end(), id) != c.sorts.end();
                EXPECT_EQ(enabled(4, id), expected) << c.title << " sort " << id;
            }
        }
        // A selected fleet takes the place of selected units.
        PickReport(sheet, 0, "Trip Summary");
        Click(*sheet.ReportPage(1), DV_ReportPage2Dlg::kSelectedUnits);
        EXPECT_TRUE(enabled(1, DV_ReportPage2Dlg::kUnit));
        Click(*sheet.ReportPage(1), DV_ReportPage2Dlg::kSelectedFleet);
        EXPECT_TRUE(sheet.ReportPage(1)->ControlAs<QRadioButton>(DV_ReportPage2Dlg::kAllUnits)->isChecked());
        EXPECT_FALSE(enabled(1, DV_ReportPage2Dlg::kAllUnits));
        EXPECT_FALSE(enabled(1, DV_ReportPage2Dlg::kUnit));
        // The late data report always takes a tax period, and storing writes it.
        PickReport(sheet, 0, "Late Data");
        auto& dates = *sheet.ReportPage(0);
        EXPECT_TRUE(dates.ControlAs<QRadioButton>(DV_ReportPage1Dlg::kTaxPeriod)->isChecked());
        EXPECT_FALSE(enabled(0, DV_ReportPage1Dlg::kRange));
        EXPECT_TRUE(enabled(0, DV_ReportPage1Dlg::kQuarter));
        sheet.Dispatch(DB_DialogCore::kClose);
    });
    ASSERT_TRUE(ChooseReports());
    EXPECT_EQ(Option("LAT", "RestrictByDate"), "Q");
}

TEST_P(ReportWindowTest, PickedUnitsReplaceTheReportsUnitsAndAreCommittedWithThePage) {
    Exec("insert into SelectedUnits (SelectionCode, UnitID) values ('TSM', 'U5')");
    Exec("update Units set ActiveUnit='N' where ID='U4'");
    platform::ScriptedModals modals;
    modals.OnDialog([&](QDialog& d) {
        auto& sheet = dynamic_cast<DV_ReportDialog&>(d);
        PickReport(sheet, 0, "Trip Summary");
        auto& page = *sheet.ReportPage(1);
        Click(page, DV_ReportPage2Dlg::kSelectedUnits);
        Type(page, DV_ReportPage2Dlg::kUnit, "U2");
        modals.OnDialog([](QDialog& p) {
            auto& pick = dynamic_cast<DV_PickUnitDlg&>(p);
            auto* list = pick.ControlAs<QListWidget>(DV_PickListDlg::kList);
            ASSERT_EQ(list->count(), 4);  // the active units
            EXPECT_TRUE(list->item(3)->isSelected());  // U5, the report's unit
            list->item(3)->setSelected(false);
            list->item(0)->setSelected(true);
            list->item(2)->setSelected(true);
            pick.Dispatch(platform::IDOK);
        });
        page.Dispatch(DV_ReportPage2Dlg::kPickUnits);
        EXPECT_EQ(page.ControlAs<QLineEdit>(DV_ReportPage2Dlg::kUnit)->text(), "");
        sheet.Dispatch(DB_DialogCore::kClose);
    });
    ASSERT_TRUE(ChooseReports());
    gDatabase.RollbackWork();  // what the sheet stored was committed
    EXPECT_EQ(DBCountRows("SelectedUnits", "SelectionCode='TSM'"), 2);
    EXPECT_EQ(DBCountRows("SelectedUnits", "SelectionCode='TSM' and UnitID in ('U1', 'U3')"), 2);
    DV_Report report("TSM", 1);
    EXPECT_EQ(report.units.size(), 2u);
    EXPECT_NE(report.restriction.find(", units: U1, U3"), std::string::npos);
}

// The pick list marks exactly the report's stored units, apart from one another in the list: a stored text that is
// no unit's, or a unit's ID in other letters, marks nothing. OK with the marks as shown stores the same units.
TEST_P(ReportWindowTest, APickListMarksExactlyTheStoredUnits) {
    Exec("insert into SelectedUnits (SelectionCode, UnitID) values ('TSM', 'U5'), ('TSM', 'U1'), ('TSM', 'u2'), "
         "('TSM', 'U9'), ('TSM', 'U3')");
    Exec("update SelectionOptions set RestrictByUnits='Y' where SelectionCode='TSM'");
    gDatabase.CommitWork();
    platform::ScriptedModals modals;
    std::vector<std::string> marked;
    modals.OnDialog([&](QDialog& d) {
        auto& sheet = dynamic_cast<DV_ReportDialog&>(d);
        PickReport(sheet, 0, "Trip Summary");
        auto& page = *sheet.ReportPage(1);
        modals.OnDialog([&](QDialog& p) {
            auto& pick = dynamic_cast<DV_PickUnitDlg&>(p);
            auto* list = pick.ControlAs<QListWidget>(DV_PickListDlg::kList);
            for (int i = 0; i < list->count(); ++i)
                marked.push_back(list->item(i)->text().toStdString() + (list->item(i)->isSelected() ? "*" : ""));
            pick.Dispatch(platform::IDOK);
        });
        page.Dispatch(DV_ReportPage2Dlg::kPickUnits);
        sheet.Dispatch(platform::IDCANCEL);
    });
    ASSERT_TRUE(ChooseReports());
    EXPECT_EQ(marked, (std::vector<std::string>{"U1*", "U2", "U3*", "U4", "U5*"}));
    gDatabase.RollbackWork();  // the pick list committed its rows
    EXPECT_EQ(DBCountRows("SelectedUnits", "SelectionCode='TSM'"), 3);
    EXPECT_EQ(DBCountRows("SelectedUnits", "SelectionCode='TSM' and UnitID in ('U1', 'U3', 'U5')"), 3);
}

// What a pick list lists and marks, and what OK stores: the active units (every trailer), the stored choice marked
// when the report restricts by it or the page's "Selected" option is on, a stored unit that is no longer active
// dropped by OK, and Clear All with OK leaving the code no row.
struct PickCase {
    const char* name;
    DV_PickListDlg::Kind kind;
    const char* code;
    const char* option;  // the report's restriction by this list
    bool selectedChecked;
    std::vector<std::string> listed;
    std::vector<std::string> marked;
    long keptByOk;  // the code's rows after OK with the marks as found
};

TEST_P(ReportWindowTest, APickListMarksTheStoredChoiceAndOkReplacesIt) {
    Exec("update Units set ActiveUnit='N' where ID='U4'");
    Exec("insert into SelectedUnits (SelectionCode, UnitID) values ('TSM', 'U4'), ('TSM', 'U2')");
    Exec("insert into SelectedTrailers (SelectionCode, TrailerNumber) values ('JTL', 'TR2')");
    Exec("insert into Trailers (Number) values ('TR2'), ('TR0')");
    gDatabase.CommitWork();
    const std::vector<PickCase> cases = {
        {"units restricted", DV_PickListDlg::kUnits, "TSM", "Y", false, {"U1", "U2", "U3", "U5"}, {"U2"}, 1},
        {"units option on", DV_PickListDlg::kUnits, "TSM", "N", true, {"U1", "U2", "U3", "U5"}, {"U2"}, 1},
        {"units not chosen", DV_PickListDlg::kUnits, "TSM", "N", false, {"U1", "U2", "U3", "U5"}, {}, 0},
        {"trailers restricted", DV_PickListDlg::kTrailers, "JTL", "Y", false, {"TR0", "TR2"}, {"TR2"}, 1},
        {"trailers option on", DV_PickListDlg::kTrailers, "JTL", "N", true, {"TR0", "TR2"}, {"TR2"}, 1},
    };
    for (const PickCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string code = c.code;
        const bool units = c.kind == DV_PickListDlg::kUnits;
        const char* table = units ? "SelectedUnits" : "SelectedTrailers";
        const std::string where = "SelectionCode='" + code + "'";
        DB_Record title("SelectionTitle", "*", ("Code='" + code + "'").c_str());
        ASSERT_TRUE(title.Read());
        DB_Record options("SelectionOptions", "*", where.c_str());
        ASSERT_TRUE(options.Read());
        options.SetString(units ? "RestrictByUnits" : "RestrictByTrailers", c.option);
        const auto run = [&](bool clearAll) {
            platform::ScriptedModals modals;
            std::vector<std::string> listed, marked;
            modals.OnDialog([&](QDialog& d) {
                auto& pick = dynamic_cast<DV_PickListDlg&>(d);
                auto* list = pick.ControlAs<QListWidget>(DV_PickListDlg::kList);
                for (int i = 0; i < list->count(); ++i) {
                    listed.push_back(list->item(i)->text().toStdString());
                    if (list->item(i)->isSelected()) marked.push_back(listed.back());
                }
                if (clearAll) pick.Dispatch(DV_PickListDlg::kClearAll);
                pick.Dispatch(platform::IDOK);
            });
            DV_PickListDlg pick(nullptr, c.kind, title, options, c.selectedChecked);
            EXPECT_EQ(pick.Execute(), platform::IDOK);
            EXPECT_EQ(pick.StoredAny(), !clearAll && !marked.empty());
            return std::make_pair(listed, marked);
        };
        const auto [listed, marked] = run(false);
        EXPECT_EQ(listed, c.listed);
        EXPECT_EQ(marked, c.marked);
        EXPECT_EQ(DBCountRows(table, where.c_str()), c.keptByOk);
        run(true);
        EXPECT_EQ(DBCountRows(table, where.c_str()), 0);
        // The next case starts from the stored choice again.
        Exec(units ? "insert into SelectedUnits (SelectionCode, UnitID) values ('TSM', 'U4'), ('TSM', 'U2')"
                   : "insert into SelectedTrailers (SelectionCode, TrailerNumber) values ('JTL', 'TR2')");
        gDatabase.CommitWork();
    }
}

// The pick lists of fleets, jurisdictions, units and trailers show their keys in the database's order (their
// bytes) on every desk: their layouts ask the list to keep itself sorted, and its own sort follows the desk's
// language, which on a German desk passes over marks, case and punctuation ("aber" before "Zoll", "O'Hare__ Côté"
// before "O'Hare_% D'Ami").
TEST_P(ReportWindowTest, PickListsKeepTheDatabasesOrderOnAGermanDesk) {
    const testsupport::DeskLocale desk(QLocale(QLocale::German, QLocale::Germany));
    const std::vector<std::string> keys = {"aber", "Zoll", "O'Hare__ C\xc3\xb4t\xc3\xa9", "O'Hare_% D'Ami"};
    for (const std::string& key : keys) {
        const std::string quoted = DBQuote(key);
        Exec("insert into Fleets (FleetName, Active) values (" + quoted + ", 'Y')");
        Exec("insert into Units (ID, ActiveUnit) values (" + quoted + ", 'Y')");
        Exec("insert into Trailers (Number) values (" + quoted + ")");
    }
    Exec("insert into Jurisdictions (Abbreviation, Name) values ('Ab', 'Ab'), ('AC', 'AC')");
    gDatabase.CommitWork();
    const auto lines = [](const QListWidget* list) {
        std::vector<std::string> shown;
        for (int i = 0; list != nullptr && i < list->count(); ++i) shown.push_back(list->item(i)->text().toStdString());
        return shown;
    };
    std::map<std::string, std::vector<std::string>> shown;
    platform::ScriptedModals modals;
    modals.OnDialog([&](QDialog& d) {
        auto& sheet = dynamic_cast<DV_ReportDialog&>(d);
        PickReport(sheet, 0, "Trip Summary");
        shown["report fleets"] = lines(sheet.ReportPage(1)->ControlAs<QListWidget>(DV_ReportPage2Dlg::kFleets));
        shown["report jurisdictions"] =
            lines(sheet.ReportPage(3)->ControlAs<QListWidget>(DV_ReportPage4Dlg::kJurisdictions));
        sheet.Dispatch(DB_DialogCore::kClose);
    });
    ASSERT_TRUE(ChooseReports());
    const auto pick = [&](platform::Dialog& dialog, int list, const char* name) {
        modals.OnDialog([&, list, name](QDialog& d) {
            shown[name] = lines(dynamic_cast<platform::Dialog&>(d).ControlAs<QListWidget>(list));
        });
        dialog.Execute();
    };
    DB_Record options("SelectionOptions", "*", "SelectionCode='TSM'");
    ASSERT_TRUE(options.Read());
    DB_Record title("SelectionTitle", "*", "Code='TSM'");
    ASSERT_TRUE(title.Read());
    DV_PickListDlg units(nullptr, DV_PickListDlg::kUnits, title, options, false);
    pick(units, DV_PickListDlg::kList, "pick units");
    DV_PickListDlg trailers(nullptr, DV_PickListDlg::kTrailers, title, options, false);
    pick(trailers, DV_PickListDlg::kList, "pick trailers");
    DB_Record returns("SelectionOptions", "*", "SelectionCode='RET'");
    ASSERT_TRUE(returns.Read());
    DV_TFSelFleetDlg fleets(nullptr, returns);
    pick(fleets, DV_TFSelFleetDlg::kFleetList, "tax return fleets");

    const struct {
        const char* list;
        std::vector<std::string> among;
    } cases[] = {
        {"report fleets", keys},  {"report jurisdictions", {"AC", "Ab"}}, {"pick units", keys},
        {"pick trailers", keys},  {"tax return fleets", keys},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.list);
        const std::vector<std::string>& list = shown[c.list];
        EXPECT_TRUE(std::is_sorted(list.begin(), list.end())) << ::testing::PrintToString(list);
        for (const std::string& key : c.among)
            EXPECT_NE(std::find(list.begin(), list.end(), key), list.end()) << key;
    }
}

// OK with nothing marked leaves the unit typed on the page as it was.
TEST_P(ReportWindowTest, PickingNoUnitKeepsTheUnitTypedOnThePage) {
    Exec("insert into SelectedUnits (SelectionCode, UnitID) values ('TSM', 'U5')");
    gDatabase.CommitWork();
    platform::ScriptedModals modals;
    modals.OnDialog([&](QDialog& d) {
        auto& sheet = dynamic_cast<DV_ReportDialog&>(d);
        PickReport(sheet, 0, "Trip Summary");
        auto& page = *sheet.ReportPage(1);
        Click(page, DV_ReportPage2Dlg::kSelectedUnits);
        Type(page, DV_ReportPage2Dlg::kUnit, "U2");
        modals.OnDialog([](QDialog& p) {
            auto& pick = dynamic_cast<DV_PickUnitDlg&>(p);
            pick.Dispatch(DV_PickListDlg::kClearAll);
            pick.Dispatch(platform::IDOK);
        });
        page.Dispatch(DV_ReportPage2Dlg::kPickUnits);
        EXPECT_EQ(page.ControlAs<QLineEdit>(DV_ReportPage2Dlg::kUnit)->text(), "U2");
        sheet.Dispatch(platform::IDCANCEL);
    });
    ASSERT_TRUE(ChooseReports());
    gDatabase.RollbackWork();  // the pick list committed its rows
    EXPECT_EQ(DBCountRows("SelectedUnits", "SelectionCode='TSM'"), 0);
}

TEST_P(ReportWindowTest, CancelledCriteriaKeepTheStoredOptionsAndShowNothing) {
    platform::ScriptedModals modals;
    std::vector<std::string> criteria;
    modals.OnDialog([&](QDialog& d) {
        auto& sheet = dynamic_cast<DV_ReportDialog&>(d);
        PickReport(sheet, 0, "Trip Summary");
        Click(*sheet.ReportPage(1), DV_ReportPage2Dlg::kSelectedUnits);  // with no unit chosen: still "Yes"
        Click(*sheet.ReportPage(4), DV_ReportPage5Dlg::kTrip);
        Generate(modals, sheet, &criteria, false);
        // "Selected trips" with no trip marked is "Yes" as well.
        sheet.SelectPage(2);
        Click(*sheet.ReportPage(2), DV_ReportPage3Dlg::kSelectedTrips);
        sheet.ReportPage(2)->ControlAs<QListWidget>(DV_ReportPage3Dlg::kTrips)->clearSelection();
        Generate(modals, sheet, &criteria, false);
        sheet.Dispatch(platform::IDCANCEL);
    });
    ASSERT_TRUE(ChooseReports());
    EXPECT_EQ(criteria, (std::vector<std::string>{"No", "Yes", "No", "No", "No", "No", "Yes", "No", "Yes", "No"}));
    EXPECT_EQ(Option("TSM", "SortCode"), "TRP");
    EXPECT_EQ(Option("TSM", "RestrictByUnits"), "Y");
    EXPECT_TRUE(Client().ReportChildren().empty());
}

TEST_P(ReportWindowTest, ATypedUnitThatIsGoneStopsGenerate) {
    Exec("update Units set ActiveUnit='N' where ID='U2'");
    platform::ScriptedModals modals;
    modals.OnDialog([&](QDialog& d) {
        auto& sheet = dynamic_cast<DV_ReportDialog&>(d);
        PickReport(sheet, 0, "Trip Summary");
        Click(*sheet.ReportPage(1), DV_ReportPage2Dlg::kSelectedUnits);
        Type(*sheet.ReportPage(1), DV_ReportPage2Dlg::kUnit, " U2 ");
        sheet.Dispatch(DV_ReportDialog::kGenerate);  // refused before anything is stored
        Type(*sheet.ReportPage(1), DV_ReportPage2Dlg::kUnit, "NOPE");
        sheet.Dispatch(DV_ReportDialog::kGenerate);
        sheet.Dispatch(platform::IDCANCEL);
    });
    ASSERT_TRUE(ChooseReports());
    ASSERT_EQ(boxes.Shown().size(), 2u);
    EXPECT_EQ(boxes.Shown()[0].text, "Unit U2 has been deleted!");
    EXPECT_EQ(boxes.Shown()[1].text, "Unit NOPE does not exist!");
    EXPECT_EQ(Option("TSM", "RestrictByUnits"), "N");
    EXPECT_TRUE(Client().ReportChildren().empty());
}

TEST_P(ReportWindowTest, CloseMonthStampsThePickedMonthOnceAndRefusesNoMonth) {
    Exec("update TripLegs set CloseOutWDMonth=5, CloseOutWDYear=2026 where TripNumber='T2'");
    platform::ScriptedModals modals;
    auto answer = [&](int month, const char* year) {
        modals.OnDialog([month, year](QDialog& d) {
            auto& dialog = dynamic_cast<GetMonthYearDlg&>(d);
            auto* months = dialog.ControlAs<QComboBox>(GetMonthYearDlg::kMonth);
            EXPECT_EQ(months->count(), 12);
            if (month > 0) {
                months->setCurrentIndex(month - 1);
            } else {
                months->setEditText("Smarch");
            }
            dialog.ControlAs<QLineEdit>(GetMonthYearDlg::kYear)->setText(year);
            dialog.Dispatch(platform::IDOK);
        });
    };
    modals.OnDialog([&](QDialog& d) {
        auto& sheet = dynamic_cast<DV_ReportDialog&>(d);
        EXPECT_FALSE(sheet.Control(DV_ReportDialog::kCloseMonth)->isEnabled());
        PickReport(sheet, 0, "Weight-Distance Tax");
        EXPECT_TRUE(sheet.Control(DV_ReportDialog::kCloseMonth)->isEnabled());
        answer(6, "2026");
        sheet.Dispatch(DV_ReportDialog::kCloseMonth);
        answer(6, "2026");
        sheet.Dispatch(DV_ReportDialog::kCloseMonth);  // again: nothing more
        answer(0, "2026");
        sheet.Dispatch(DV_ReportDialog::kCloseMonth);  // no month of the list: refused
        answer(7, "-100");
        sheet.Dispatch(DV_ReportDialog::kCloseMonth);  // no year: refused in the dialog, which is then cancelled
        sheet.Dispatch(DB_DialogCore::kClose);
    });
    ASSERT_TRUE(ChooseReports());
    EXPECT_EQ(DBCountRows("TripLegs", "CloseOutWDMonth=6 and CloseOutWDYear=2026"), 2);  // T3's June legs
    EXPECT_EQ(DBCountRows("TripLegs", "CloseOutWDMonth=5"), 1);
    ASSERT_EQ(boxes.Shown().size(), 2u);
    EXPECT_EQ(boxes.Shown()[0].text, "Please choose a month from the list.");
    EXPECT_EQ(boxes.Shown()[1].text, "Year must contain 4 digits!");
}

// Close Month takes a month's last day whole and nothing of the next: February of a leap year to its 29th,
// December to its last second and not the new year's midnight, and December of 9999, the last month the year box
// takes.
TEST_P(ReportWindowTest, CloseMonthTakesTheLastDayOfFebruaryAndDecemberWhole) {
    Exec("insert into TripLegs (TripNumber, LegSequence, Jurisdiction, EnterDate, NonTollMiles) values "
         "('T5', 11, 'OH', '2028-02-29 23:59:59', 1), ('T5', 12, 'OH', '2028-03-01 00:00:00', 1), "
         "('T5', 13, 'OH', '2026-12-31 23:59:59', 1), ('T5', 14, 'OH', '2027-01-01 00:00:00', 1), "
         "('T5', 15, 'OH', '9999-12-01 00:00:00', 1), ('T5', 16, 'OH', '9999-12-31 23:59:59', 1)");
    platform::ScriptedModals modals;
    modals.OnDialog([&](QDialog& d) {
        auto& sheet = dynamic_cast<DV_ReportDialog&>(d);
        PickReport(sheet, 0, "Weight-Distance Tax");
        for (const auto& [month, year] : {std::pair{2, "2028"}, std::pair{12, "2026"}, std::pair{12, "9999"}}) {
            modals.OnDialog([month, year](QDialog& asked) {
                auto& dialog = dynamic_cast<GetMonthYearDlg&>(asked);
                dialog.ControlAs<QComboBox>(GetMonthYearDlg::kMonth)->setCurrentIndex(month - 1);
                dialog.ControlAs<QLineEdit>(GetMonthYearDlg::kYear)->setText(year);
                dialog.Dispatch(platform::IDOK);
            });
            sheet.Dispatch(DV_ReportDialog::kCloseMonth);
        }
        sheet.Dispatch(DB_DialogCore::kClose);
    });
    ASSERT_TRUE(ChooseReports());
    for (const auto& box : boxes.Shown()) ADD_FAILURE() << box.text;
    const std::pair<int, const char*> stamps[] = {
        {11, "CloseOutWDMonth=2 and CloseOutWDYear=2028"},  {12, "CloseOutWDMonth is null"},
        {13, "CloseOutWDMonth=12 and CloseOutWDYear=2026"}, {14, "CloseOutWDMonth is null"},
        {15, "CloseOutWDMonth=12 and CloseOutWDYear=9999"}, {16, "CloseOutWDMonth=12 and CloseOutWDYear=9999"}};
    for (const auto& [sequence, stamp] : stamps) {
        EXPECT_EQ(DBCountRows("TripLegs", ("TripNumber='T5' and LegSequence=" + std::to_string(sequence) + " and " +
                                           stamp).c_str()),
                  1)
            << sequence << ": " << stamp;
    }
}

TEST_P(ReportWindowTest, PartsOfALongReportOpenInWindowsOfTheirOwn) {
    auto* first = new DV_Report("TXD", 1);
    DV_ReportContinuation rule(*first, 16000, [](DV_Report& part) { part.ColumnHeadings().AddRow("Row"); }, nullptr);
    for (int i = 0; i < 16001; ++i) rule.AddRow(std::to_string(i));
    rule.Finish("No data", "BottomLine");
    const std::string title = first->title;
    auto children = Client().OpenReportWindows(first->TakeParts(), title, "TXD");
    ASSERT_EQ(children.size(), 2u);
    EXPECT_EQ(children[0]->GetRptWin()->GetReport()->GetRowCount(), 16000u);
    EXPECT_EQ(children[1]->GetRptWin()->GetReport()->GetRowCount(), 1u);
    EXPECT_EQ(ReportWindows(title).size(), 2u);

    // A new report font re-sizes the shared styles and the open windows show their reports again.
    RPT_LogFont font = app_->ReportFont().LogFont();
    std::snprintf(font.faceName, sizeof font.faceName, "%s", "Courier New");
    font.height = 12;
    ASSERT_TRUE(ApplyReportFont(*app_, font));
    const auto* style = dynamic_cast<const RPT_RWFStyle*>(DV_ReportStyles().Find("PageHeader"));
    EXPECT_EQ(style->GetFontSize(), 16);
    EXPECT_STREQ(style->GetFontName(), "Courier New");
    ASSERT_TRUE(ApplyReportFont(*app_, DV_InitialReportFont()));
}

// File > Save of a report window, from the main window: the dialog proposes the file name stored with that report's
// options (not another report's), the report is written where the clerk chose, and a cancelled dialog writes nothing.
TEST_P(ReportWindowTest, SaveProposesTheReportsStoredFileNameAndWritesTheChosenFile) {
    ASSERT_EQ(GenerateForNorth("Tax Data by Jurisdiction", 2, "2026").size(), 1u);
    Exec("update SelectionOptions set FileName='north fuel tax.txt' where SelectionCode='TXD'");
    Exec("update SelectionOptions set FileName='other report.txt' where SelectionCode<>'TXD'");
    gDatabase.CommitWork();
    MainWinMDIChild* child = nullptr;
    for (MainWinMDIChild* c : Client().ReportChildren())
        if (c->windowTitle().toStdString() == "Tax Data by Jurisdiction") child = c;
    ASSERT_NE(child, nullptr);

    const std::string chosen = (Database().Folder() / "saved txd.txt").string();
    std::vector<std::string> proposed;
    bool cancel = true;
    Client().SetFileDialogs({}, [&](const std::string&, const DV_FileFilters&, std::string& path) {
        proposed.push_back(path);
        if (cancel) return -1;
        path = chosen;
        return 2;  // tab delimited text
    });
    for (bool cancelled : {true, false}) {
        cancel = cancelled;
        Client().Area()->setActiveSubWindow(child);
        ASSERT_TRUE(platform::RouteCommand(cm::kSave, &Window()));
        EXPECT_EQ(std::filesystem::exists(chosen), !cancelled);
    }
    EXPECT_EQ(proposed, (std::vector<std::string>{"north fuel tax.txt", "north fuel tax.txt"}));
    std::ifstream in(chosen, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("Restrict by dates (between 2026-4-01 and 2026-6-30"), std::string::npos) << text;
    EXPECT_NE(text.find("\tOhio\t"), std::string::npos) << text;
    EXPECT_EQ(text.find("PK"), std::string::npos);  // text, as the filter chose
}

DERVANE_DB_TEST_SUITE(ReportWindowTest);

} // namespace
