// The sheet window base: a rejected end-edit holds the user in the cell and keeps the window from closing, an
// Escape releases it; typed dates are tidied; dates and times are marked red when out of range.
#include "foundation/sheet/DV_BaseSS.h"

#include "platform/spreadsheet/QtTestEnvironment.h"
#include "platform/spreadsheet/SheetView.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// A pane that accepts only numeric entries, as the trip sheets check their cells.
class NumericPane : public DV_BaseSS {
public:
    int endRecalcs = 0;
    void OnEndEdit(std::string& text, int* cancel) override {
        if (!IsNumericText(text))
            *cancel = 1;
        DV_BaseSS::OnEndEdit(text, cancel);
    }
    void OnEndRecalc() override { ++endRecalcs; }
};

void Press(QWidget* w, int key) {
    QKeyEvent e(QEvent::KeyPress, key, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &e);
}

} // namespace

TEST(DV_BaseSS, RejectedEntryKeepsEditAcceptedClearAndRefusesClose) {
    NumericPane pane;
    ASSERT_TRUE(pane.Create());
    auto* view = pane.View();
    pane.GetBook()->SetSelection(2, 2, 2, 2);
    ASSERT_TRUE(view->StartEdit());
    view->Editor()->setText("12a");
    Press(view->Editor(), Qt::Key_Return);
    EXPECT_FALSE(DV_BaseSS::EditAccepted);
    EXPECT_TRUE(view->IsEditing()); // the cell stays in edit mode
    EXPECT_FALSE(pane.CanClose());
    EXPECT_TRUE(view->IsEditing()); // CanClose sent nothing to the sheet

    Press(view->Editor(), Qt::Key_Escape); // the user cancels the edit
    EXPECT_TRUE(DV_BaseSS::EditAccepted);
    EXPECT_FALSE(view->IsEditing());
    EXPECT_EQ(pane.GetBook()->GetTextRC(2, 2), "");

    // A pending good entry is committed by CanClose, as if Enter were pressed.
    pane.GetBook()->SetSelection(2, 2, 2, 2);
    ASSERT_TRUE(view->StartEdit());
    view->Editor()->setText("1,250");
    EXPECT_TRUE(pane.CanClose());
    EXPECT_FALSE(view->IsEditing());
    EXPECT_EQ(pane.GetBook()->GetNumberRC(2, 2), 1250);
    EXPECT_GT(pane.endRecalcs, 0);
    EXPECT_TRUE(DV_BaseSS::EditAccepted);

    // A pending wrong entry is refused by the check CanClose runs: the window stays open with it.
    pane.GetBook()->SetSelection(2, 2, 2, 2);
    ASSERT_TRUE(view->StartEdit());
    view->Editor()->setText("9x");
    EXPECT_FALSE(pane.CanClose());
    EXPECT_TRUE(view->IsEditing());
    EXPECT_EQ(view->Editor()->text(), "9x");
    EXPECT_EQ(pane.GetBook()->GetNumberRC(2, 2), 1250);
    Press(view->Editor(), Qt::Key_Escape);
    EXPECT_TRUE(DV_BaseSS::EditAccepted);
    EXPECT_TRUE(pane.CanClose());
}

TEST(DV_BaseSS, FormatDateEntryTidiesAndRewritesDates) {
    DV_BaseSS pane;
    ASSERT_TRUE(pane.Create());
    struct {
        const char* typed;
        const char* result;
        bool rewritten;
    } cases[] = {{" 1 2 03 ", "01/02/2003", true},   {"1/2/2003", "01/02/2003", true},
                 {"12-31-2069", "12/31/2069", true}, {"1/1/1980", "1/1/1980", false},
                 {"1/1/2070", "1/1/2070", false},    {"5//7", "5 /7", false},
                 {"hello", "hello", false},          {"3/", "3 ", false},
                 {"1e300", "1e300", false},          {"-1e300", "-1e300", false}};  // no day at all
    for (const auto& c : cases) {
        std::string text = c.typed;
        EXPECT_EQ(pane.FormatDateEntry(text), c.rewritten) << c.typed;
        EXPECT_EQ(text, c.result) << c.typed;
    }
    EXPECT_TRUE(pane.GetBook()->FireEventOn(platform::ss::kEventEndEdit)); // switched on again
}

TEST(DV_BaseSS, DatesAndTimesAreMarkedRedOutsideTheirRange) {
    DV_BaseSS pane;
    ASSERT_TRUE(pane.Create());
    pane.GetBook()->SetDefinedName("StartDate", "$B$2");
    pane.GetBook()->SetDefinedName("StartTime", "$C$2");
    auto colorAt = [&](int row, int col) {
        pane.GetBook()->SetSelection(row, col, row, col);
        std::string face;
        int size;
        bool b, i, u, s, o, sh;
        platform::ss::Color color;
        pane.GetBook()->GetFont(face, size, b, i, u, s, color, o, sh);
        return color;
    };
    const int jul1 = 40725, sep30 = 40816; // 7/1/2011 and 9/30/2011
    EXPECT_TRUE(pane.SetNamedDateChecked("StartDate", "10/2/2011", jul1, sep30));
    EXPECT_EQ(colorAt(2, 2), 255u);
    EXPECT_EQ(pane.GetBook()->GetNumberRC(2, 2), 40818);
    EXPECT_TRUE(pane.SetNamedDateChecked("StartDate", "8/2/2011", jul1, sep30));
    EXPECT_EQ(colorAt(2, 2), 0u);
    EXPECT_TRUE(pane.SetNamedDateChecked("StartDate", "garbage", jul1, sep30));
    EXPECT_EQ(pane.GetBook()->GetNumberRC(2, 2), 0);

    // Over several days any time is fine; on one day it must lie in the minutes given.
    for (const char* time : {"11:50 pm", "25:99", "no time"}) {
        pane.GetBook()->SetSelection(2, 3, 2, 3);
        pane.MarkValid(false); // red before: the check must turn it black
        EXPECT_TRUE(pane.SetNamedTimeChecked("StartTime", time, jul1, jul1 + 1, 600, 700));
        EXPECT_EQ(colorAt(2, 3), 0u) << time;
    }
    EXPECT_EQ(pane.TimeCheckFirstDay(), jul1);
    EXPECT_TRUE(pane.SetNamedTimeChecked("StartTime", "11:50 pm", jul1, jul1, 600, 700));
    EXPECT_EQ(colorAt(2, 3), 255u);
    EXPECT_TRUE(pane.SetNamedTimeChecked("StartTime", "10:30 am", jul1, jul1, 600, 700));
    EXPECT_EQ(colorAt(2, 3), 0u);

    std::string place = "Chicago, IL";
    EXPECT_FALSE(pane.SetNamedTextMarked("StartTime", nullptr, true));
    EXPECT_TRUE(pane.SetNamedTextMarked("StartTime", &place, false));
    EXPECT_EQ(colorAt(2, 3), 255u);
    EXPECT_EQ(pane.GetBook()->GetTextRC(2, 3), "Chicago, IL");
}

TEST(DV_BaseSS, TimeAndNumberTextChecks) {
    struct {
        const char* text;
        bool valid;
    } times[] = {{"12:30 pm", true}, {"1:05", true}, {"0:30", false}, {"13:00", false},
                 {"9:60", false},    {"9", false},   {":30", false},  {"9:", false}};
    for (const auto& t : times)
        EXPECT_EQ(DV_BaseSS::IsValidTime12(t.text), t.valid) << t.text;
    // Commas only between thousands: a decimal comma would be read as no comma at all, "12,5" as 125; blanks only
    // around the number.
    struct {
        const char* text;
        bool numeric;
    } numbers[] = {{"", true},           {"1,234.5 ", true},  {"12,345,678", true}, {" 52,310 ", true},
                   {"0.75", true},       {"-5", false},       {"12a", false},       {"12,5", false},
                   {"0,75", false},      {"1,2345", false},   {"1,234,56", false},  {"1.234,5", false},
                   {",500", false},      {"1234,567", false}, {"1,234.5,6", false}, {"012,345", false},
                   // A number is read up to its first blank or second point: "12 5" would be stored as 12.
                   {"   ", true},         {" 12 ", true},      {"12 5", false},      {"0. 75", false},
                   {"1, 250", false},    {"1.2.3", false},    {"1,250.", true},     {".5", true}};
    for (const auto& n : numbers)
        EXPECT_EQ(DV_BaseSS::IsNumericText(n.text), n.numeric) << n.text;
}

// Every named-cell operation on a name the workbook lacks answers false and changes nothing: no cell, no
// selection, no remembered day range.
TEST(DV_BaseSS, UndefinedNamesChangeNothing) {
    DV_BaseSS pane;
    ASSERT_TRUE(pane.Create());
    pane.GetBook()->SetDefinedName("Miles", "$B$2");
    ASSERT_TRUE(pane.SetNamedTimeChecked("Miles", "1:00 pm", 100, 200, 0, 1439));
    pane.GetBook()->SetSelection(4, 4, 4, 4);
    const std::string before = pane.GetBook()->GetSelection();
    const std::string cellBefore = pane.GetBook()->GetTextRC(2, 2);
    DV_ScrollEntry list;
    list.Append(1L, "One");
    std::string text = "kept";
    double number = 7;
    const std::string place = "Toledo, OH";
    const bool results[] = {
        pane.SetNamedText("Nope", "x"),
        pane.SetNamedText("Nope", "x", 0, 0, &list),
        pane.SetNamedNumber("Nope", 1L, 0, 0, &list),
        pane.SetNamedNumber("Nope", 1L),
        pane.SetNamedNumber("Nope", 1.5),
        pane.GetNamedText("Nope", text, 0, 0, &list),
        pane.GetNamedNumber("Nope", number),
        pane.SetNamedTextMarked("Nope", &place, true),
        pane.SetNamedDateChecked("Nope", "1/2/2011", 1, 99999),
        pane.SetNamedTimeChecked("Nope", "1:00 pm", 5, 5, 0, 1439),
    };
    for (size_t i = 0; i < std::size(results); ++i)
        EXPECT_FALSE(results[i]) << "operation " << i;
    EXPECT_EQ(pane.GetBook()->GetSelection(), before);
    EXPECT_EQ(text, "kept");
    EXPECT_EQ(number, 7);
    EXPECT_EQ(pane.TimeCheckFirstDay(), 100);
    EXPECT_EQ(pane.TimeCheckLastDay(), 200);
    EXPECT_EQ(pane.GetBook()->GetTextRC(2, 2), cellBefore);
    EXPECT_EQ(pane.GetBook()->GetTextRC(4, 4), "");
}

// Lists translate only what they hold: an id they lack is set as a number; a read gives at most 255 characters;
// a found place is black again after a red one.
TEST(DV_BaseSS, ListsNumbersLongTextsAndFoundPlaces) {
    DV_BaseSS pane;
    ASSERT_TRUE(pane.Create());
    pane.GetBook()->SetDefinedName("Unit", "$C$3");
    DV_ScrollEntry units;
    units.Append(1L, "Miles");
    ASSERT_TRUE(pane.SetNamedNumber("Unit", 2L, 0, 0, &units));
    EXPECT_EQ(pane.GetBook()->GetNumberRC(3, 3), 2);
    ASSERT_TRUE(pane.SetNamedNumber("Unit", 1L, 1, 1, &units)); // moved one row down, one column right: D4
    EXPECT_EQ(pane.GetBook()->GetTextRC(4, 4), "Miles");

    ASSERT_TRUE(pane.SetNamedText("Unit", std::string(300, 'w')));
    std::string text;
    ASSERT_TRUE(pane.GetNamedText("Unit", text));
    EXPECT_EQ(text, std::string(255, 'w'));

    auto color = [&] {
        std::string face;
        int size;
        bool b, i, u, s, o, sh;
        platform::ss::Color c;
        pane.GetBook()->GetFont(face, size, b, i, u, s, c, o, sh);
        return c;
    };
    const std::string place = "Toledo, OH";
    ASSERT_TRUE(pane.SetNamedTextMarked("Unit", &place, false));
    EXPECT_EQ(color(), 255u);
    ASSERT_TRUE(pane.SetNamedTextMarked("Unit", &place, true));
    EXPECT_EQ(color(), 0u);
    EXPECT_EQ(pane.GetBook()->GetTextRC(3, 3), "Toledo, OH");
}

// The keyboard focus given to a sheet window lands on its grid, so the next key typed edits the current cell;
// while a rejected entry is pending RestoreFocus leaves the focus where it is.
TEST(DV_BaseSS, RestoreFocusPutsTheKeysOnTheGrid) {
    DV_BaseSS pane;
    ASSERT_TRUE(pane.Create());
    pane.resize(400, 200);
    pane.show();
    pane.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&pane));
    pane.GetBook()->SetSelection(2, 2, 2, 2);

    DV_BaseSS::EditAccepted = false;
    pane.View()->clearFocus();
    pane.RestoreFocus();
    EXPECT_FALSE(pane.View()->hasFocus());

    DV_BaseSS::EditAccepted = true;
    pane.RestoreFocus();
    ASSERT_EQ(QApplication::focusWidget(), pane.View());
    for (Qt::Key key : {Qt::Key_4, Qt::Key_2, Qt::Key_Return})
        QTest::keyClick(QApplication::focusWidget(), key);
    EXPECT_EQ(pane.GetBook()->GetNumberRC(2, 2), 42);
}
