// The trip list and the trip picking dialogs over a real database on both engines: trips sorted in natural ID
// order and by the sort cells' choices, filtered by dates, unit and driver, rows that grow and shrink, odometers in
// the system's unit, and printing in blocks of 48 rows (read back from the PDF's text).
#include "foundation/db/DBTrace.h"
#include "foundation/db/DB_General.h"
#include "foundation/db/DB_Record.h"
#include "foundation/sheet/SheetHelpers.h"
#include "platform/spreadsheet/Book.h"
#include "platform/window/Application.h"
#include "shell/DV_PickTrip.h"
#include "shell/DV_TripList.h"
#include "shell/DV_TripSheetLayout.h"
#include "testsupport/TestDatabase.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPrinter>
#include <QProcess>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace {

// The text of a PDF as pdftotext reads it, pages separated by form feeds.
std::string PdfText(const std::string& pdf) {
    QProcess run;
    run.start("pdftotext", {"-layout", QString::fromStdString(pdf), "-"});
    run.waitForFinished(30000);
    return run.readAllStandardOutput().toStdString();
}

class TripListTest : public testsupport::DbTest {
protected:
    static void SetUpTestSuite() {
        platform::Application::Ensure();
        SetTripSheetTemplateFolder(TRIPSHEET_TEMPLATE_DIR);
    }
    void SetUp() override {
        DbTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;  // no server: nothing to set up, nothing to fail
        Exec("insert into Units (ID, ActiveUnit) values ('TR12', 'Y')");
        Exec("insert into Units (ID, ActiveUnit) values ('U7', 'Y')");
        Exec("insert into Units (ID, ActiveUnit) values ('OLD', 'N')");
    }
    void Trip(const std::string& number, const std::string& start, const std::string& unit = "U7",
              const std::string& driver = "Ann", double odometer = 0) {
        Exec("insert into Trips (Number, UnitID, Driver, StartDate, EndDate, StartOdometer, Origin, Destination) "
             "values ('" + number + "', '" + unit + "', '" + driver + "', '" + start + "', '" + start + "', " +
             std::to_string(odometer) + ", 'Gary, IN', 'Joliet, IL')");
    }
    std::unique_ptr<DV_TripList> Open(const DV_TripList::Filter* filter = nullptr) {
        auto list = std::make_unique<DV_TripList>();
        EXPECT_TRUE(list->LoadTemplate(TripSheetTemplatePath("TripList")));
        list->FindCells();
        list->ShowOdometerUnit();
        list->ShowSortSettings();
        EXPECT_TRUE(list->Fill(filter));
        return list;
    }
    static std::vector<std::string> Shown(DV_TripList& list) {
        std::vector<std::string> ids;
        for (int k = 1; k <= static_cast<int>(list.Entries().size()); ++k)
            ids.push_back(list.GetBook()->GetTextRC(list.GetHeaderRow() + k, list.Column(1)));
        return ids;
    }
    static std::string Named(DV_TripList& list, const char* name) {
        std::string text;
        list.GetNamedText(name, text);
        return text;
    }
    static std::pair<int, int> Cell(DV_TripList& list, const char* name) {
        std::string ref;
        list.GetBook()->GetDefinedName(name, ref);
        ref = ref.substr(ref.rfind('!') + 1);
        return {CellRefRow(ref), CellRefColumn(ref)};
    }
    static void Click(DV_TripList& list, const char* name, bool right = false) {
        const auto [row, col] = Cell(list, name);
        right ? list.OnRClick(row, col) : list.OnClick(row, col);
    }
};

TEST_P(TripListTest, ANewListShowsTheTripsInNaturalTripIDOrder) {
    for (const char* id : {"T10", "T9", "T2", "T100", "A1", "T1"})
        Trip(id, "2026-03-01 08:00:00");
    auto list = Open();
    EXPECT_EQ(Shown(*list), (std::vector<std::string>{"A1", "T1", "T2", "T9", "T10", "T100"}));
    EXPECT_TRUE(list->IsSorted());
    EXPECT_EQ(Named(*list, "Sort1"), "Trip ID");
    EXPECT_EQ(Named(*list, "Order1"), "Ascending");
    EXPECT_EQ(Named(*list, "Sort2"), "");
    EXPECT_EQ(Named(*list, "Order2"), "");
}

TEST_P(TripListTest, TheSortCellsChooseUpToThreeColumnsAndTheListKeepsTheChoiceUntilSorted) {
    Trip("T1", "2026-03-03 08:00:00", "U7", "Bob");
    Trip("T2", "2026-03-01 08:00:00", "U7", "Ann");
    Trip("T3", "2026-03-02 08:00:00", "TR12", "Bob");
    Trip("T10", "2026-03-02 08:00:00", "U7", "Ann");
    auto list = Open();
    Click(*list, "Sort1"); // Trip ID -> Start date
    EXPECT_EQ(Named(*list, "Sort1"), "Start date");
    EXPECT_FALSE(list->IsSorted());
    EXPECT_EQ(Shown(*list), (std::vector<std::string>{"T1", "T2", "T3", "T10"})); // not sorted until Sort
    Click(*list, "Sort2", true); // none -> Destination, the last column
    EXPECT_EQ(Named(*list, "Sort2"), "Destination");
    EXPECT_EQ(Named(*list, "Order2"), "Ascending");
    for (int i = 0; i < 5; ++i)
        Click(*list, "Sort2"); // Destination -> none -> Trip ID -> Start date -> Truck -> Fleet
    Click(*list, "Sort2", true);
    EXPECT_EQ(Named(*list, "Sort2"), "Truck");
    Click(*list, "Order2"); // Ascending -> Descending
    EXPECT_EQ(Named(*list, "Order2"), "Descending");
    list->Sort();
    EXPECT_TRUE(list->IsSorted());
    // Start date ascending; on one day trucks descending: U7 before TR12.
    EXPECT_EQ(Shown(*list), (std::vector<std::string>{"T2", "T10", "T3", "T1"}));
    // The choice stays with the list: the cells still show it, and a second Sort changes nothing.
    EXPECT_EQ(Named(*list, "Sort1"), "Start date");
    EXPECT_EQ(DV_TripList::Sorting().columns[1], 3);
    // Sort on a sorted list does nothing: the rows are not written again and the cursor stays where it is.
    list->GetBook()->SetTextRC(list->GetHeaderRow() + 4, list->Column(1), "mark");
    list->GetBook()->SetActiveCell(list->GetHeaderRow() + 3, list->Column(5));
    list->Sort();
    EXPECT_EQ(Shown(*list), (std::vector<std::string>{"T2", "T10", "T3", "mark"}));
    int row = 0, col = 0;
    list->GetBook()->GetActiveCell(row, col);
    EXPECT_EQ(std::make_pair(row, col), std::make_pair(list->GetHeaderRow() + 3, list->Column(5)));
    // A sort column of none empties its order cell, and clicking that order cell changes nothing.
    Click(*list, "Sort3", true);
    Click(*list, "Sort3");
    EXPECT_EQ(Named(*list, "Sort3"), "");
    EXPECT_EQ(Named(*list, "Order3"), "");
    Click(*list, "Order3");
    EXPECT_EQ(Named(*list, "Order3"), "");
    // A new list starts again from trip ID ascending.
    auto fresh = Open();
    EXPECT_EQ(Shown(*fresh), (std::vector<std::string>{"T1", "T2", "T3", "T10"}));
}

TEST_P(TripListTest, StartDatesSortInTheOrderTheTripsStarted) {
    Trip("PM", "2026-03-01 13:00:00");
    Trip("AM", "2026-03-01 08:00:00");
    Trip("NIGHT", "2026-03-01 00:30:00");
    Trip("EVE", "2026-02-28 23:00:00");
    auto list = Open();
    Click(*list, "Sort1"); // Trip ID -> Start date
    ASSERT_EQ(Named(*list, "Sort1"), "Start date");
    list->Sort();
    EXPECT_EQ(Shown(*list), (std::vector<std::string>{"EVE", "NIGHT", "AM", "PM"}));
    Click(*list, "Order1");
    ASSERT_EQ(Named(*list, "Order1"), "Descending");
    list->Sort();
    EXPECT_EQ(Shown(*list), (std::vector<std::string>{"PM", "AM", "NIGHT", "EVE"}));
}

// Trips alike in the sort columns come by trip ID, in either order and with no sort column at all, whatever order
// they were written or last changed in (an engine reads changed rows in an order of its own).
TEST_P(TripListTest, TripsAlikeInTheSortComeByTripID) {
    for (const char* id : {"T10", "T9", "T1"})
        Trip(id, "2026-03-01 08:00:00");
    Trip("T2", "2026-03-01 08:00:00", "TR12");
    Exec("update Trips set Driver='Bo' where Number='T9'");
    auto list = Open();
    Click(*list, "Sort1"); // Trip ID -> Start date: every trip alike
    list->Sort();
    EXPECT_EQ(Shown(*list), (std::vector<std::string>{"T1", "T2", "T9", "T10"}));
    Click(*list, "Sort1"); // -> Truck
    ASSERT_EQ(Named(*list, "Sort1"), "Truck");
    list->Sort();
    EXPECT_EQ(Shown(*list), (std::vector<std::string>{"T2", "T1", "T9", "T10"}));
    Click(*list, "Order1");
    list->Sort();
    EXPECT_EQ(Shown(*list), (std::vector<std::string>{"T1", "T9", "T10", "T2"}));
    Click(*list, "Sort1", true);
    Click(*list, "Sort1", true);
    Click(*list, "Sort1", true); // Truck -> Start date -> Trip ID -> none
    ASSERT_EQ(Named(*list, "Sort1"), "");
    list->Sort();
    EXPECT_EQ(Shown(*list), (std::vector<std::string>{"T1", "T2", "T9", "T10"}));
}

// With any read of the list failing in turn, the list is either every trip or refused (the opener then says so):
// a fetch that fails part way is never taken for the end of the trips.
TEST_P(TripListTest, AListWhoseReadFailsIsRefusedNotShownInPart) {
    Trip("T1", "2026-02-01 08:00:00");
    Trip("T2", "2026-02-02 08:00:00");
    Trip("T3", "2026-02-03 08:00:00");
    auto list = std::make_unique<DV_TripList>();
    ASSERT_TRUE(list->LoadTemplate(TripSheetTemplatePath("TripList")));
    list->FindCells();
    int step = 0;
    for (;; ++step) {
        ASSERT_LT(step, 50);
        SCOPED_TRACE("engine call " + std::to_string(step));
        DBFailEngineCalls(1, step);
        const bool filled = list->Fill(nullptr);
        const int left = DBEngineFaultsLeft();
        DBFailEngineCalls(0);
        if (filled)
            EXPECT_EQ(Shown(*list), (std::vector<std::string>{"T1", "T2", "T3"}));
        else
            EXPECT_TRUE(list->Entries().empty());
        if (left == 1) {
            EXPECT_TRUE(filled) << "without a failure the list fills";
            break;
        }
    }
    EXPECT_GT(step, 3) << "the statement and every fetch were failed in turn";
}

TEST_P(TripListTest, FiltersRowsOdometersAndTheSelectedTrip) {
    for (int n = 1; n <= 30; ++n)
        Trip("T" + std::to_string(n), n <= 5 ? "2026-02-10 08:00:00" : "2026-03-10 08:00:00",
             n % 2 ? "U7" : "TR12", n <= 3 ? "Ann" : "Bob", 100);
    auto list = Open();
    EXPECT_EQ(list->RowCount(), 30);
    EXPECT_EQ(list->GetBook()->GetMaxRow(), list->GetHeaderRow() + 30);
    EXPECT_EQ(Named(*list, "StartOdometer"), "(in Miles)");
    // Five trips keep the template's 20 formatted rows, rows 6 to 20 empty.
    const DV_TripList::Filter february{"02/01/2026", "02/28/2026 11:59 pm", "", ""};
    ASSERT_TRUE(list->Fill(&february));
    EXPECT_EQ(list->Entries().size(), 5u);
    EXPECT_EQ(list->RowCount(), list->MinRows());
    EXPECT_EQ(list->MinRows(), 20);
    EXPECT_EQ(list->GetBook()->GetTextRC(list->GetHeaderRow() + 6, list->Column(1)), "");
    EXPECT_EQ(list->GetBook()->GetTextRC(list->GetHeaderRow() + 5, list->Column(1)), "T5");
    const DV_TripList::Filter unitAndDriver{"", "", "U7", "Ann"};
    ASSERT_TRUE(list->Fill(&unitAndDriver));
    EXPECT_EQ(Shown(*list), (std::vector<std::string>{"T1", "T3"}));
    // The selected trip is that of the active row; on the heading row the text stays as it was.
    std::string picked = "unchanged";
    list->GetBook()->SetActiveCell(list->GetHeaderRow(), 1);
    list->GetSelectedTrip(picked);
    EXPECT_EQ(picked, "unchanged");
    list->GetBook()->SetActiveCell(list->GetHeaderRow() + 2, 3);
    list->GetSelectedTrip(picked);
    EXPECT_EQ(picked, "T3");
    // Kilometres: the odometer converted and the heading saying so.
    Exec("update SystemSettings set DistUnitsDefault = 'K'");
    auto km = Open(&unitAndDriver);
    EXPECT_EQ(Named(*km, "StartOdometer"), "(in KMs)");
    EXPECT_NEAR(km->GetBook()->GetNumberRC(km->GetHeaderRow() + 1, km->Column(8)), 160.9344, 1e-9);
}

// A print of the trip list that cannot start, or whose file does not reach the disk whole (a device that refuses
// every write, as a full disk does), is told as the trip sheet's is: under the program's name, stop icon.
TEST_P(TripListTest, APrintThatCannotStartOrFinishIsToldUnderTheProgramsName) {
    Trip("T1", "2026-03-01 08:00:00");
    auto list = Open();
    for (const std::string& path : {(Database().Folder() / "no such folder" / "list.pdf").string(),
                                    std::string("/dev/full")}) {
        SCOPED_TRACE(path);
        QPrinter printer;
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(QString::fromStdString(path));
        boxes.Clear();
        EXPECT_FALSE(list->Print(false, printer));
        ASSERT_EQ(boxes.Shown().size(), 1u);
        EXPECT_EQ(boxes.Shown()[0].title, "TRAKVEL|Dervane");
        EXPECT_EQ(boxes.Shown()[0].text, "Error printing Trip Sheet.\nEror code: 1");
        EXPECT_EQ(boxes.Shown()[0].icon, platform::BoxIcon::Error);
    }
}

TEST_P(TripListTest, AHundredTripsPrintOnThreePagesOfAtMostFortyEightRows) {
    for (int n = 1; n <= 100; ++n)
        Trip("T" + std::to_string(n), "2026-03-01 08:00:00");
    auto list = Open();
    const auto pdf = Database().Folder() / "triplist.pdf";
    QPrinter printer;
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(QString::fromStdString(pdf.string()));
    ASSERT_TRUE(list->Print(false, printer));
    const std::string text = PdfText(pdf.string());
    ASSERT_EQ(std::count(text.begin(), text.end(), '\f'), 3) << text;
    // Rows 1-48 hold the headings and trips T1..T41, rows 49-96 T42..T89, rows 97-106 T90..T100.
    std::vector<std::string> pages;
    for (size_t at = 0, next; (next = text.find('\f', at)) != std::string::npos; at = next + 1)
        pages.push_back(text.substr(at, next - at));
    const auto on = [&](size_t page, const std::string& id) {
        const std::string& t = pages[page];
        for (size_t at = t.find(id); at != std::string::npos; at = t.find(id, at + 1))
            if ((at + id.size() == t.size() || !std::isdigit(static_cast<unsigned char>(t[at + id.size()]))))
                return true;
        return false;
    };
    EXPECT_TRUE(on(0, "Trip Details") && on(0, "T1") && on(0, "T41") && !on(0, "T42"));
    EXPECT_TRUE(on(1, "T42") && on(1, "T89") && !on(1, "T90") && !on(1, "T41"));
    EXPECT_TRUE(on(2, "T90") && pages[2].find("T100") != std::string::npos && !on(2, "T89")) << pages[2];
    const auto rows = [&](size_t page) {
        size_t n = 0;
        for (size_t at = pages[page].find("Joliet, IL"); at != std::string::npos;
             at = pages[page].find("Joliet, IL", at + 1))
            ++n;
        return n;
    };
    EXPECT_EQ(rows(0), 41u);
    EXPECT_EQ(rows(1), 48u);
    EXPECT_EQ(rows(2), 11u);
}

TEST_P(TripListTest, PickTripListsEveryTripAndGivesTheChosenOne) {
    std::string number = "before";
    {
        DV_PickTrip empty(nullptr, number);
        empty.Create();
        EXPECT_EQ(empty.ControlAs<QLabel>(DV_PickTrip::kCount)->text().toStdString(), "There are 0 trips");
        empty.CmOk();
        EXPECT_EQ(number, "");
    }
    Trip("T2", "2026-03-01 08:00:00");
    Trip("T1", "2026-03-01 08:00:00");
    DV_PickTrip dialog(nullptr, number);
    dialog.Create();
    auto* list = dialog.ControlAs<QListWidget>(DV_PickTrip::kList);
    ASSERT_EQ(list->count(), 2);
    EXPECT_EQ(dialog.ControlAs<QLabel>(DV_PickTrip::kCount)->text().toStdString(), "There are 2 trips");
    list->setCurrentRow(1);
    dialog.CmOk();
    EXPECT_EQ(number, "T2");

    // With any read of the list failing in turn, the list holds every trip or none.
    for (int step = 0;; ++step) {
        ASSERT_LT(step, 50);
        SCOPED_TRACE("engine call " + std::to_string(step));
        DBFailEngineCalls(1, step);
        dialog.FillList();
        const int left = DBEngineFaultsLeft();
        DBFailEngineCalls(0);
        EXPECT_TRUE(list->count() == 0 || list->count() == 2) << list->count();
        if (left == 1) {
            EXPECT_EQ(list->count(), 2);
            EXPECT_GT(step, 2);
            break;
        }
    }
}

TEST_P(TripListTest, ListOptionsRefuseBadDatesAndUnknownUnits) {
    struct Case {
        const char* first;
        const char* unit;
        const char* message; // nullptr: accepted
    };
    for (const Case& c : {Case{"1/5/2004", "", "Invalid date format!"}, Case{"01/05/2004", "", nullptr},
                          Case{"01-05-04", "", nullptr}, Case{"01/05/2004", "XX", "Unit ID not in the database!"},
                          Case{"01/05/2004", "tr", nullptr}, Case{"", "U7", nullptr}}) {
        DV_TripList::Filter filter{"", "", "", ""};
        TLOptDlg dialog(nullptr, filter);
        dialog.Create();
        dialog.ControlAs<QLineEdit>(TLOptDlg::kFirstDate)->setText(c.first);
        dialog.ControlAs<QLineEdit>(TLOptDlg::kLastDate)->setText("");
        dialog.ControlAs<QComboBox>(TLOptDlg::kUnit)->setEditText(c.unit);
        boxes.Clear();
        EXPECT_EQ(dialog.CanClose(), c.message == nullptr) << c.first << " " << c.unit;
        if (c.message) {
            ASSERT_EQ(boxes.Shown().size(), 1u);
            EXPECT_EQ(boxes.Shown()[0].text, c.message);
            continue;
        }
        dialog.CmOk();
        EXPECT_EQ(filter[0], c.first);
        EXPECT_EQ(filter[1], "11:59 pm"); // no last date: the end of any day
        EXPECT_EQ(filter[2], c.unit);     // stored as typed
    }
    // Only active units are offered.
    DV_TripList::Filter filter{"", "", "U7", ""};
    TLOptDlg dialog(nullptr, filter);
    dialog.Create();
    auto* units = dialog.ControlAs<QComboBox>(TLOptDlg::kUnit);
    EXPECT_EQ(units->count(), 2);
    EXPECT_EQ(units->currentText().toStdString(), "U7");
}

TEST_P(TripListTest, TheOptionsStartDatesBoundTheListOnlyWhenBothAreGiven) {
    Trip("JAN", "2026-01-20 08:00:00");
    Trip("FEB", "2026-02-10 08:00:00");
    Trip("MAR", "2026-03-10 08:00:00");
    const struct {
        const char* first;
        const char* last;
        std::vector<std::string> listed;
    } cases[] = {
        {"02/01/2026", "02/28/2026", {"FEB"}},
        {"02/01/2026", "", {"FEB", "JAN", "MAR"}}, // the last date left empty: no range at all
        {"", "02/28/2026", {"FEB", "JAN", "MAR"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.first) + " - " + c.last);
        DV_TripList::Filter filter{"", "", "", ""};
        TLOptDlg dialog(nullptr, filter);
        dialog.Create();
        dialog.ControlAs<QLineEdit>(TLOptDlg::kFirstDate)->setText(c.first);
        dialog.ControlAs<QLineEdit>(TLOptDlg::kLastDate)->setText(c.last);
        dialog.CmOk();
        ASSERT_EQ(dialog.result(), platform::IDOK);
        boxes.Clear();
        auto list = Open(&filter);
        EXPECT_EQ(Shown(*list), c.listed);
        EXPECT_TRUE(boxes.Shown().empty()) << boxes.Shown()[0].text;
    }
}

// The options take a date as month, day and year parted by any of / - : . and every form means the same day on
// both engines: from its first minute to 11:59 pm.
TEST_P(TripListTest, AListDateIsMonthDayAndYearWhicheverSeparatorItIsTypedWith) {
    Trip("EARLY", "2004-01-05 00:00:00");
    Trip("LATE", "2004-01-05 23:59:00");
    Trip("NEXT", "2004-01-06 00:00:00");
    Trip("APR", "2001-05-04 08:00:00"); // the same digits read year first
    for (const char* typed : {"01/05/2004", "01-05-04", "01-05-2004", "01.05.2004", "01:05:04", "01/05/04"}) {
        SCOPED_TRACE(typed);
        DV_TripList::Filter filter{"", "", "", ""};
        TLOptDlg dialog(nullptr, filter);
        dialog.Create();
        dialog.ControlAs<QLineEdit>(TLOptDlg::kFirstDate)->setText(typed);
        dialog.ControlAs<QLineEdit>(TLOptDlg::kLastDate)->setText(typed);
        dialog.CmOk();
        ASSERT_EQ(dialog.result(), platform::IDOK);
        boxes.Clear();
        auto list = Open(&filter);
        EXPECT_EQ(Shown(*list), (std::vector<std::string>{"EARLY", "LATE"}));
        EXPECT_TRUE(boxes.Shown().empty()) << boxes.Shown()[0].text;
    }
}

// The last start date is a whole day: a trip started seconds after 11:59 pm on it is listed (and counted by the
// options' check), one started at midnight after it is not.
TEST_P(TripListTest, TheLastStartDateKeepsTripsOfItsLastMinute) {
    Trip("FIRST", "2026-02-01 00:00:00");
    Trip("MINUTE", "2026-02-28 23:59:00");
    Trip("SECONDS", "2026-02-28 23:59:30");
    Trip("MARCH", "2026-03-01 00:00:00");
    Trip("JANUARY", "2026-01-31 23:59:59");
    const DV_TripList::Filter february{"02/01/2026", "02/28/2026 11:59 pm", "", ""};
    auto list = Open(&february);
    EXPECT_EQ(Shown(*list), (std::vector<std::string>{"FIRST", "MINUTE", "SECONDS"}));
    std::string where;
    DV_TripList::AddStartDateRange(where, february);
    EXPECT_EQ(DBCountRows("Trips", where.c_str()), 3);
}

// Start dates at the calendar's edges: a year's last seconds and a new year's midnight, a leap day, and the
// last day either engine stores, 31 December 9999, which has no day after it (its trips listed, and a range that
// ends on it keeping every earlier trip).
TEST_P(TripListTest, StartDateRangesAtTheCalendarsEdges) {
    Trip("YEAREND", "2026-12-31 23:59:30");
    Trip("NEWYEAR", "2027-01-01 00:00:00");
    Trip("LEAPDAY", "2028-02-29 23:59:59");
    Trip("MARCH", "2028-03-01 00:00:00");
    Trip("LASTDAY", "9999-12-31 23:59:59");
    struct Case {
        const char* first;
        const char* last;
        std::vector<std::string> listed;
    };
    const Case cases[] = {
        {"12/01/2026", "12/31/2026 11:59 pm", {"YEAREND"}},
        {"01/01/2027", "01/01/2027 11:59 pm", {"NEWYEAR"}},
        {"02/29/2028", "02/29/2028 11:59 pm", {"LEAPDAY"}},
        {"02/01/2028", "02/28/2028 11:59 pm", {}},
        {"01/01/2027", "12/31/9999 11:59 pm", {"LASTDAY", "LEAPDAY", "MARCH", "NEWYEAR"}},
        {"12/31/9999", "12/31/9999 11:59 pm", {"LASTDAY"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.first) + " - " + c.last);
        const DV_TripList::Filter filter{c.first, c.last, "", ""};
        auto list = Open(&filter);
        std::vector<std::string> shown = Shown(*list);
        std::sort(shown.begin(), shown.end());
        EXPECT_EQ(shown, c.listed);
        std::string where;
        DV_TripList::AddStartDateRange(where, filter);
        EXPECT_EQ(DBCountRows("Trips", where.c_str()), static_cast<int>(c.listed.size())) << where;
    }
}

// A date of the options' picture that names no day (29 February of a common year, 30 February, month 13, day 00)
// is refused like a date of another form, and the options stay open: the list found no trip on SQLite and failed
// with a database error on a server. A leap year's 29 February is a day.
TEST_P(TripListTest, AnOptionsDateThatNamesNoDayIsRefused) {
    Trip("FEB28", "2027-02-28 10:00:00");
    Trip("LEAPDAY", "2028-02-29 10:00:00");
    for (const char* typed : {"02/29/2027", "02-29-27", "02/30/2028", "13/01/2027", "00/10/2027", "01/00/2027"}) {
        for (int field : {TLOptDlg::kFirstDate, TLOptDlg::kLastDate}) {
            SCOPED_TRACE(std::string(typed) + (field == TLOptDlg::kFirstDate ? " first" : " last"));
            boxes.Clear();
            DV_TripList::Filter filter{"", "", "", ""};
            TLOptDlg dialog(nullptr, filter);
            dialog.Create();
            dialog.ControlAs<QLineEdit>(TLOptDlg::kFirstDate)->setText("02/01/2027");
            dialog.ControlAs<QLineEdit>(TLOptDlg::kLastDate)->setText("03/31/2028");
            dialog.ControlAs<QLineEdit>(field)->setText(typed);
            dialog.CmOk();
            EXPECT_NE(dialog.result(), platform::IDOK);
            ASSERT_EQ(boxes.Shown().size(), 1u);
            EXPECT_EQ(boxes.Shown()[0].text, "Invalid date format!");
            EXPECT_EQ(filter, (DV_TripList::Filter{"", "", "", ""}));
        }
    }
    boxes.Clear();
    DV_TripList::Filter filter{"", "", "", ""};
    TLOptDlg dialog(nullptr, filter);
    dialog.Create();
    dialog.ControlAs<QLineEdit>(TLOptDlg::kFirstDate)->setText("02-29-28");
    dialog.ControlAs<QLineEdit>(TLOptDlg::kLastDate)->setText("02/29/2028");
    dialog.CmOk();
    ASSERT_EQ(dialog.result(), platform::IDOK);
    EXPECT_TRUE(boxes.Shown().empty());
    auto list = Open(&filter);
    EXPECT_EQ(Shown(*list), (std::vector<std::string>{"LEAPDAY"}));
}

DERVANE_DB_TEST_SUITE(TripListTest);

} // namespace
