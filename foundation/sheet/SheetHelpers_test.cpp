// Cell references to rows and columns and back, the whole-sheet print area, and MatchesMask.
#include "foundation/sheet/SheetHelpers.h"

#include "platform/spreadsheet/Book.h"

#include <gtest/gtest.h>

TEST(SheetHelpers, CellReferencesReadBothWays) {
    struct {
        const char* ref;
        int row, col;
    } cases[] = {{"$B$12", 12, 2}, {"B12", 12, 2}, {"b12", 12, 2}, {"Z9", 9, 26},
                 {"AA9", 9, 27},   {"$IV$3", 3, 256}, {"", 0, 0}};
    for (const auto& c : cases) {
        EXPECT_EQ(CellRefRow(c.ref), c.row) << c.ref;
        EXPECT_EQ(CellRefColumn(c.ref), c.col) << c.ref;
    }
    EXPECT_EQ(MakeCellRef(12, 2), "B12");
    EXPECT_EQ(MakeCellRef(5, 28), "AB5");
    EXPECT_EQ(MakeCellRef(1, 26), "Z1");
    EXPECT_EQ(MakeCellRef(1, 27), "AA1");
    EXPECT_EQ(MakeCellRef(300, 256), "IV300");
    for (int col : {1, 26, 27, 52, 53, 256})
        for (int row : {1, 9, 10, 65536}) {
            EXPECT_EQ(CellRefColumn(MakeCellRef(row, col)), col);
            EXPECT_EQ(CellRefRow(MakeCellRef(row, col)), row);
        }
}

TEST(SheetHelpers, PrintAreaCoversTheSheetsSize) {
    platform::ss::Book sheet;
    sheet.SetMaxCol(25);
    sheet.SetMaxRow(100);
    sheet.SetTextRC(3, 3, "only C3 is used");
    SetSheetPrintArea(sheet);
    EXPECT_EQ(sheet.GetPrintArea(), "$A$1:$Y$100");
}

TEST(SheetHelpers, MatchesMaskIgnoresDollarSigns) {
    EXPECT_TRUE(MatchesMask(nullptr, "B3", "$B$3"));
    EXPECT_TRUE(MatchesMask(nullptr, "$B$3", "B3"));
    EXPECT_TRUE(MatchesMask(nullptr, "B3", "B3"));
    EXPECT_FALSE(MatchesMask(nullptr, "B31", "$B$3"));
    EXPECT_FALSE(MatchesMask(nullptr, "B", "$B$3"));
    EXPECT_FALSE(MatchesMask(nullptr, "C3", "$B$3"));
}

TEST(SheetHelpers, PrintNoColorIsTheApplicationsSetting) {
    EXPECT_FALSE(GetPrintNoColor());
    SetPrintNoColor(true);
    EXPECT_TRUE(GetPrintNoColor(nullptr));
    SetPrintNoColor(false);
}
