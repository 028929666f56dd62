// Rows copied down a sheet share their source row's formula trees, each row reading them moved to itself: every
// row must show, recalculate, save, copy and follow structural edits exactly as a row given its own copy of each
// formula (copy and paste) does.
#include "platform/spreadsheet/Book.h"
#include "platform/spreadsheet/WorkbookFile.h"

#include <gtest/gtest.h>

using namespace platform::ss;

namespace {

constexpr int kSource = 3;
constexpr int kLastRow = 44;
constexpr int kLastCol = 12;

// The source row's formulas: relative, mixed and absolute references, ranges that grow or would turn over or
// leave the sheet when moved up, a chain down its own column, another sheet, and SUMs over ranges kept in a memo.
const char* const kFormulas[] = {
    "A3*2",                                        // C
    "$A3+A$1",                                     // D
    "SUM(A1:A3)",                                  // E: leaves the sheet when moved two rows up
    "SUM($A$1:$A$20)-B3",                          // F
    "IF(ISBLANK(A3),\"\",G2+A3)",                  // G: reads the row above in its own column
    "SUM(A$1:A3)",                                 // H: a running total
    "Sheet2!A3*10",                                // I
    "SUM(A4:A$3)",                                 // J: a fixed top: moved up it shrinks to one cell, then turns over
    "IF(AND(ISBLANK(A3),ISBLANK(B3)),\"\",B3/A3)", // K
};

void Fill(Book& book) {
    book.GetWorkbook().AddSheet("Sheet2");
    for (int row = 1; row <= kLastRow; ++row)
        book.GetWorkbook().SetNumber(1, row, 1, row * 3);
    book.SetNumberRC(kSource, 1, 7);
    book.SetNumberRC(kSource, 2, 70);
    for (int i = 0; i < static_cast<int>(std::size(kFormulas)); ++i)
        ASSERT_EQ(book.SetFormulaRC(kSource, 3 + i, kFormulas[i]), kSSOk) << kFormulas[i];
}

// Gives each row its own inputs, in both books alike.
void SetInputs(Book& book) {
    Workbook::UpdateScope batch(book.GetWorkbook());
    for (int row = 1; row <= 40; ++row) {
        book.SetNumberRC(row, 1, row);
        book.SetNumberRC(row, 2, row * 10 + 1);
    }
}

// Same formula texts, values and saved text (with the same selection) in both books.
void ExpectSame(Book& shared, Book& pasted, const std::string& when) {
    for (int row = 1; row <= kLastRow; ++row)
        for (int col = 1; col <= kLastCol; ++col) {
            EXPECT_EQ(shared.GetFormulaRC(row, col), pasted.GetFormulaRC(row, col))
                << when << ": " << FormatCell(row, col);
            EXPECT_EQ(shared.GetTextRC(row, col), pasted.GetTextRC(row, col)) << when << ": " << FormatCell(row, col);
        }
    shared.SetSelection(1, 1, 1, 1);
    pasted.SetSelection(1, 1, 1, 1);
    EXPECT_TRUE(WriteWorkbookText(shared.GetWorkbook()) == WriteWorkbookText(pasted.GetWorkbook()))
        << when << ": the saved texts differ";
}

// The source row copied to rows 1-2 and 5-40 in one book, pasted there in the other.
struct CopiedRows : ::testing::Test {
    Book shared, pasted;
    void SetUp() override {
        Fill(shared);
        Fill(pasted);
        ASSERT_EQ(shared.CopyRowTo(kSource, 5, 40), kSSOk);
        ASSERT_EQ(shared.CopyRowTo(kSource, 1, 2), kSSOk);
        pasted.SetSelection(kSource, -1, kSource, -1);
        ASSERT_EQ(pasted.EditCopy(), kSSOk);
        pasted.SetSelection(5, -1, 40, -1);
        ASSERT_EQ(pasted.EditPaste(), kSSOk);
        pasted.SetSelection(1, -1, 2, -1);
        ASSERT_EQ(pasted.EditPaste(), kSSOk);
        SetInputs(shared);
        SetInputs(pasted);
    }
    const Node* Tree(int row, int col) const {
        const Cell* cell = shared.Current().Find(row, col);
        return cell ? cell->formula.get() : nullptr;
    }
};

} // namespace

TEST_F(CopiedRows, ShareTheSourceTreesAndReadTheirOwnRows) {
    ExpectSame(shared, pasted, "after the copy");
    EXPECT_EQ(shared.GetFormulaRC(9, 5), "SUM(A7:A9)");
    EXPECT_EQ(shared.GetFormulaRC(9, 8), "SUM(A$1:A9)");
    EXPECT_EQ(shared.GetFormulaRC(9, 10), "SUM(A$3:A10)");
    EXPECT_EQ(shared.GetNumberRC(9, 8), 45);
    EXPECT_EQ(shared.GetNumberRC(9, 7), 5 + 6 + 7 + 8 + 9) << "the chain down its own column, from row 5";
    for (int col = 3; col <= 11; ++col)
        for (int row : {5, 10, 40})
            EXPECT_EQ(Tree(row, col), Tree(kSource, col)) << "one tree for " << FormatCell(row, col);
    // Moved up, references that would leave the sheet or turn over get a copy of their own.
    EXPECT_EQ(shared.GetFormulaRC(1, 5), "SUM(#REF!)");
    EXPECT_NE(Tree(1, 5), Tree(kSource, 5));
    EXPECT_EQ(shared.GetFormulaRC(2, 10), "SUM(A$3:A3)");
    EXPECT_NE(Tree(2, 10), Tree(kSource, 10));
    EXPECT_EQ(shared.GetFormulaRC(1, 10), "SUM(A2:A$3)");
    EXPECT_EQ(Tree(1, 3), Tree(kSource, 3)) << "A1*2 stays on the sheet";
}

TEST_F(CopiedRows, RecalculateFromTheCellsEachRowReads) {
    for (Book* book : {&shared, &pasted}) {
        // Rows taken out of the shared runs: in the middle, near an end, and next to each other.
        book->SetNumberRC(20, 7, 1); // the chain restarts below row 20
        ASSERT_EQ(book->SetFormulaRC(30, 3, "A30*3"), kSSOk);
        book->SetTextRC(31, 3, "");
        book->SetNumberRC(6, 11, 0);
        book->SetNumberRC(39, 4, 0);
        book->SetNumberRC(8, 1, 100);                  // every formula of row 8, the chain and the totals below it
        book->SetNumberRC(12, 2, -5);                  // row 12's F and K
        book->SetTextRC(14, 1, "");                    // row 14's IF turns blank
        book->SetNumberRC(1, 1, 0.5);                  // A$1 in every row's D
        book->GetWorkbook().SetNumber(1, 10, 1, 1000); // Sheet2!A10 for row 10
        Workbook::UpdateScope batch(book->GetWorkbook());
        for (int row = 1; row <= 40; row += 3)
            book->SetNumberRC(row, 1, row * 7 + 0.25);
    }
    ExpectSame(shared, pasted, "after changes");
    EXPECT_EQ(shared.GetNumberRC(10, 9), 10000);
    EXPECT_EQ(shared.GetNumberRC(12, 11), -5.0 / 12);
}

TEST_F(CopiedRows, FollowStructuralEditsAndOverwritesLikeTheirOwnCopies) {
    for (Book* book : {&shared, &pasted}) {
        ASSERT_EQ(book->DeleteRange(35, -1, 44, -1, kShiftRows), kSSOk); // below the rows that stay
        ASSERT_EQ(book->InsertRange(6, -1, 7, -1, kShiftRows), kSSOk);
        ASSERT_EQ(book->DeleteRange(11, -1, 11, -1, kShiftRows), kSSOk);
        book->SetNumberRC(9, 3, 5); // one row's formula becomes a value
        ASSERT_EQ(book->SetFormulaRC(13, 5, "A13-1"), kSSOk);
        book->SetNumberRC(15, 1, 42);
    }
    ExpectSame(shared, pasted, "after inserting, deleting and overwriting");
    EXPECT_EQ(Tree(5, 3), Tree(kSource, 3)) << "a row the edits leave alone keeps sharing its tree";
    for (Book* book : {&shared, &pasted}) {
        ASSERT_EQ(book->InsertRange(-1, 2, -1, 2, kShiftCols), kSSOk); // every reference to column B on moves
        book->SetNumberRC(20, 3, 2.5);
    }
    ExpectSame(shared, pasted, "after inserting a column");
    ASSERT_EQ(shared.CopyRowTo(kSource, 20, 22), kSSOk) << "a row copied again after the edits";
    pasted.SetSelection(kSource, -1, kSource, -1);
    ASSERT_EQ(pasted.EditCopy(), kSSOk);
    pasted.SetSelection(20, -1, 22, -1);
    ASSERT_EQ(pasted.EditPaste(), kSSOk);
    ExpectSame(shared, pasted, "after copying again");
}

TEST_F(CopiedRows, CopyAndPasteOfASharedRowAndAFileReadBackKeepTheirFormulas) {
    for (Book* book : {&shared, &pasted}) {
        book->SetSelection(9, -1, 10, -1);
        ASSERT_EQ(book->EditCopy(), kSSOk);
        book->SetSelection(18, -1, 19, -1);
        ASSERT_EQ(book->EditPaste(), kSSOk);
    }
    ExpectSame(shared, pasted, "after pasting shared rows");
    EXPECT_EQ(shared.GetFormulaRC(18, 7), "IF(ISBLANK(A18),\"\",G17+A18)");
    std::string error;
    auto read = ReadWorkbookText(WriteWorkbookText(shared.GetWorkbook()), error);
    ASSERT_TRUE(read) << error;
    for (int row = 1; row <= kLastRow; ++row)
        for (int col = 1; col <= kLastCol; ++col)
            EXPECT_EQ(read->GetFormula(0, row, col), shared.GetFormulaRC(row, col)) << FormatCell(row, col);
}

TEST(SharedRowMoves, AllowOnlyMovesThatKeepEveryReferenceAsItsCopyWouldBe) {
    struct Case {
        const char* formula;
        int lowest, highest;
    } const cases[] = {
        {"A3*2", -2, kMaxRows - 3},
        {"$A$3+1", -kMaxRows, kMaxRows},
        {"SUM(A1:A3)", 0, kMaxRows - 3},
        {"SUM(A$1:A3)", -1, kMaxRows - 3}, // the moving end stays below the fixed one
        {"SUM(A4:A$9)", -3, 4},            // the moving end stays above the fixed one
        {"A$5+A5", -4, kMaxRows - 5},      // single cells keep both ends alike
        {"SUM(A$5:A5)", 0, 0},             // one row with one end fixed: any move makes it a range
        {"Sheet2!B2+C$1", -1, kMaxRows - 2},
    };
    for (const Case& c : cases) {
        ParseResult parsed = ParseFormula(c.formula);
        ASSERT_TRUE(parsed) << c.formula;
        const RowMoves moves = SharedRowMoves(*parsed.root);
        EXPECT_EQ(moves.lowest, c.lowest) << c.formula;
        EXPECT_EQ(moves.highest, c.highest) << c.formula;
        // Within the moves, the tree printed moved reads as its moved copy does.
        for (int rows : {moves.lowest, moves.highest}) {
            NodePtr copy = CloneOffset(*parsed.root, rows, 0);
            EXPECT_EQ(PrintFormula(*parsed.root, rows), PrintFormula(*copy)) << c.formula << " moved " << rows;
        }
    }
}
