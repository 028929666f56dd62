// The workbook recalculates only what depends on a change and tells its observer; formulas and defined names
// keep pointing at their cells when rows and columns are inserted or deleted.
#include "platform/spreadsheet/Workbook.h"

#include <gtest/gtest.h>

using namespace platform::ss;

TEST(WorkbookRecalc, OnlyDependentsAreEvaluatedAndTheObserverIsTold) {
    Workbook book;
    // Two independent chains: A1 -> B1 -> C1, and A2 -> B2 (a range) -> C2.
    book.SetNumber(0, 1, 1, 1);
    book.SetFormula(0, 1, 2, "=A1*2");
    book.SetFormula(0, 1, 3, "=B1+A1");
    book.SetNumber(0, 2, 1, 5);
    book.SetFormula(0, 2, 2, "=SUM(A2:A100)");
    book.SetFormula(0, 2, 3, "=B2/2");
    std::vector<bool> calls;
    book.SetRecalcObserver([&](bool start) { calls.push_back(start); });

    book.SetNumber(0, 1, 1, 10);
    EXPECT_EQ(book.GetValue(0, 1, 2), Value::Number(20));
    EXPECT_EQ(book.GetValue(0, 1, 3), Value::Number(30));
    EXPECT_EQ(book.LastRecalcCount(), 2u); // B1 and C1, not the other chain
    EXPECT_EQ(calls, (std::vector<bool>{true, false}));

    book.SetNumber(0, 50, 1, 1); // inside the SUM range
    EXPECT_EQ(book.GetValue(0, 2, 3), Value::Number(3));
    EXPECT_EQ(book.LastRecalcCount(), 2u);

    book.SetNumber(0, 7, 7, 1); // nothing reads it, yet the change still tells the observer
    EXPECT_EQ(book.LastRecalcCount(), 0u);
    EXPECT_EQ(calls.size(), 6u);

    // A formula replaced by a constant stops being recalculated from its old inputs.
    book.SetNumber(0, 1, 2, 7);
    book.SetNumber(0, 1, 1, 1);
    EXPECT_EQ(book.GetValue(0, 1, 2), Value::Number(7));
    EXPECT_EQ(book.GetValue(0, 1, 3), Value::Number(8));
}

TEST(WorkbookRecalc, LongChainsEvaluateInOrderWithoutRecursion) {
    Workbook book;
    book.SetNumber(0, 1, 1, 1);
    {
        Workbook::UpdateScope batch(book);
        for (int r = 2; r <= 20000; ++r)
            book.SetFormula(0, r, 1, "=A" + std::to_string(r - 1) + "+1");
    }
    EXPECT_EQ(book.GetValue(0, 20000, 1), Value::Number(20000));
    book.SetNumber(0, 1, 1, 101);
    EXPECT_EQ(book.GetValue(0, 20000, 1), Value::Number(20100));
}

TEST(WorkbookNames, NameFollowsItsCellAcrossRowInsertsAndDeletes) {
    Workbook book;
    book.SetNumber(0, 5, 2, 42);
    ASSERT_TRUE(book.DefineName("TaxRate", "$B$5"));
    ASSERT_TRUE(book.DefineName("Block", "$B$4:$C$8"));
    book.SetFormula(0, 1, 1, "=TaxRate*2");
    book.SetFormula(0, 2, 1, "=SUM(B4:B8)");

    book.InsertRows(0, 3, 2); // above the name: it moves down
    EXPECT_EQ(book.NameReference("TaxRate"), "$B$7");
    EXPECT_EQ(book.NameReference("Block"), "$B$6:$C$10");
    EXPECT_EQ(book.GetFormula(0, 2, 1), "SUM(B6:B10)");
    EXPECT_EQ(book.GetValue(0, 1, 1), Value::Number(84));

    book.InsertRows(0, 8, 1); // inside the block, below the name: the block grows, the name stays
    EXPECT_EQ(book.NameReference("TaxRate"), "$B$7");
    EXPECT_EQ(book.NameReference("Block"), "$B$6:$C$11");

    book.DeleteRows(0, 1, 2); // rows 1-2 hold the formulas themselves
    EXPECT_EQ(book.NameReference("TaxRate"), "$B$5");
    EXPECT_EQ(book.GetValue(0, 5, 2), Value::Number(42));

    book.DeleteRows(0, 5, 1); // the named cell itself goes
    EXPECT_EQ(book.NameReference("TaxRate"), "#REF!");
    EXPECT_EQ(book.NameReference("Block"), "$B$4:$C$8");
    int sheet;
    RangeRef range;
    EXPECT_FALSE(book.ResolveName("TaxRate", sheet, range));
    EXPECT_EQ(book.NameReference("Missing"), "");
}

TEST(WorkbookNames, FormulasUsingANameFollowItsRedefinition) {
    Workbook book;
    book.SetNumber(0, 1, 1, 3);
    book.SetNumber(0, 2, 1, 4);
    book.SetFormula(0, 1, 2, "=Rate*10");
    EXPECT_EQ(book.GetValue(0, 1, 2), Value::Error(ErrorCode::Name));
    ASSERT_TRUE(book.DefineName("rate", "A1"));
    EXPECT_EQ(book.GetValue(0, 1, 2), Value::Number(30));
    book.SetNumber(0, 1, 1, 5);
    EXPECT_EQ(book.GetValue(0, 1, 2), Value::Number(50));
    ASSERT_TRUE(book.DefineName("RATE", "A2")); // names ignore case: this replaces it
    EXPECT_EQ(book.GetValue(0, 1, 2), Value::Number(40));
    EXPECT_FALSE(book.DefineName("B2", "A1"));  // a cell reference is no name
    EXPECT_FALSE(book.DefineName("Ok", "ZZZZ1"));
}

TEST(WorkbookStructure, FormulasFollowColumnEditsAndLoseDeletedCells) {
    Workbook book;
    book.SetNumber(0, 1, 3, 2);
    book.SetFormula(0, 1, 1, "=C1*2+SUM($C$1:D1)");
    book.InsertCols(0, 2, 1);
    EXPECT_EQ(book.GetFormula(0, 1, 1), "D1*2+SUM($D$1:E1)");
    EXPECT_EQ(book.GetValue(0, 1, 1), Value::Number(6));
    book.DeleteCols(0, 4, 1);
    EXPECT_EQ(book.GetFormula(0, 1, 1), "#REF!*2+SUM($D$1:D1)");
    EXPECT_EQ(book.GetValue(0, 1, 1), Value::Error(ErrorCode::Ref));
}

TEST(WorkbookStructure, PrintSettingsAndSizesFollowRows) {
    Workbook book;
    Sheet& s = book.GetSheet(0);
    s.print.area = "$A$1:$K$60";
    s.print.rowBreaks = {20, 40};
    s.rowHeights[30] = 500;
    book.InsertRows(0, 25, 3);
    EXPECT_EQ(s.print.area, "$A$1:$K$63");
    EXPECT_EQ(s.print.rowBreaks, (std::set<int>{20, 43}));
    EXPECT_EQ(s.rowHeights.count(33), 1u);
    book.DeleteRows(0, 20, 1);
    EXPECT_EQ(s.print.rowBreaks, (std::set<int>{42}));
}

TEST(WorkbookEntry, TypedTextBecomesWhatItLooksLike) {
    Workbook book;
    book.SetEntry(0, 1, 1, "1,234.5");
    EXPECT_EQ(book.GetValue(0, 1, 1), Value::Number(1234.5));
    book.SetEntry(0, 2, 1, "1/2/03");
    EXPECT_EQ(book.GetValue(0, 2, 1), Value::Number(37623));
    EXPECT_EQ(book.GetDisplayText(0, 2, 1), "1/2/2003");
    book.SetEntry(0, 3, 1, "007"); // a code keeps its zeros
    EXPECT_EQ(book.GetValue(0, 3, 1), Value::Text("007"));
    book.SetEntry(0, 4, 1, "=A1+1");
    EXPECT_EQ(book.GetValue(0, 4, 1), Value::Number(1235.5));
    EXPECT_EQ(book.GetEditText(0, 4, 1), "=A1+1");
    book.SetEntry(0, 5, 1, "50%");
    EXPECT_EQ(book.GetDisplayText(0, 5, 1), "50%");
    CellFormat text;
    text.numberFormat = "@";
    book.SetFormat(0, 6, 1, text);
    book.SetEntry(0, 6, 1, "12");
    EXPECT_EQ(book.GetValue(0, 6, 1), Value::Text("12"));
    EXPECT_FALSE(book.SetEntry(0, 7, 1, "=1+"));
}
