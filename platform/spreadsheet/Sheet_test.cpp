// A sheet's cells, made in any order, in dense rows or far to the right: walked in row order, found by range, the
// last used row and column, erased and moved.
#include "platform/spreadsheet/Sheet.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

using namespace platform::ss;

namespace {

struct Place {
    int row, col;
    bool operator==(const Place&) const = default;
};

// Cells in several blocks of rows, beside each other, far right (past the dense columns) and at the sheet's end,
// made out of order.
const std::vector<Place> kPlaces{{70, 3}, {1, 1}, {5, 2000}, {1, 1500}, {5, 2}, {1048576, 16384}, {64, 1}, {65, 1},
                                 {5, 1}, {200, 40}};

std::unique_ptr<Sheet> Filled() {
    auto sheet = std::make_unique<Sheet>("S");
    for (const Place& p : kPlaces)
        sheet->At(p.row, p.col).value = Value::Number(p.row * 100000.0 + p.col);
    return sheet;
}

std::vector<Place> Sorted(std::vector<Place> places) {
    std::sort(places.begin(), places.end(),
              [](const Place& a, const Place& b) { return a.row != b.row ? a.row < b.row : a.col < b.col; });
    return places;
}

} // namespace

TEST(SheetCells, AreWalkedInRowOrderAndFoundByRange) {
    const auto filled = Filled();
    const Sheet& sheet = *filled;
    std::vector<Place> walked;
    sheet.ForEachStored([&](std::uint64_t key, const Cell& cell) {
        walked.push_back({Sheet::RowOf(key), Sheet::ColOf(key)});
        EXPECT_EQ(cell.value, Value::Number(Sheet::RowOf(key) * 100000.0 + Sheet::ColOf(key)));
    });
    EXPECT_EQ(walked, Sorted(kPlaces));

    const RangeRef ranges[] = {{1, 1, 1048576, 16384}, {5, 1, 5, 2000}, {5, 2, 70, 1999}, {64, 1, 65, 1},
                               {2, 2, 4, 16384},       {71, 1, 199, 16384}};
    for (const RangeRef& range : ranges) {
        std::vector<Place> expected, found;
        for (const Place& p : Sorted(kPlaces))
            if (range.Contains(p.row, p.col))
                expected.push_back(p);
        sheet.ForEach(range, [&](int row, int col, const Cell&) { found.push_back({row, col}); });
        EXPECT_EQ(found, expected) << FormatRange(range);
    }
}

TEST(SheetCells, LastUsedRowAndColumnFollowErasesAndFormats) {
    const auto filled = Filled();
    Sheet& sheet = *filled;
    EXPECT_EQ(sheet.LastUsedRow(), 1048576);
    EXPECT_EQ(sheet.LastUsedCol(), 16384);
    sheet.Erase(1048576, 16384);
    EXPECT_EQ(sheet.LastUsedRow(), 200);
    EXPECT_EQ(sheet.LastUsedCol(), 2000);
    sheet.Erase(5, 2000);
    sheet.Erase(1, 1500);
    EXPECT_EQ(sheet.LastUsedCol(), 40);
    sheet.At(300, 7); // made but holding nothing: no use
    EXPECT_EQ(sheet.LastUsedRow(), 200);
    sheet.At(300, 7).format = 3;
    EXPECT_EQ(sheet.LastUsedRow(), 300);

    // A row emptied cell by cell holds nothing, and a cell made again in it starts empty.
    sheet.Erase(5, 1);
    sheet.Erase(5, 2);
    EXPECT_EQ(sheet.Find(5, 2), nullptr);
    EXPECT_EQ(sheet.At(5, 2).value, Value());
}

TEST(SheetCells, MoveToTheirNewPlacesOrGo) {
    const auto filled = Filled();
    Sheet& sheet = *filled;
    // Down one row; the cells of row 64 go.
    sheet.MoveCells([](int& row, int&) {
        if (row == 64)
            return false;
        ++row;
        return row <= 1048576;
    });
    std::vector<Place> expected;
    for (const Place& p : Sorted(kPlaces))
        if (p.row != 64 && p.row < 1048576)
            expected.push_back({p.row + 1, p.col});
    std::vector<Place> walked;
    sheet.ForEachStored([&](std::uint64_t key, const Cell& cell) {
        walked.push_back({Sheet::RowOf(key), Sheet::ColOf(key)});
        EXPECT_EQ(cell.value, Value::Number((Sheet::RowOf(key) - 1) * 100000.0 + Sheet::ColOf(key)));
    });
    EXPECT_EQ(walked, expected);
    EXPECT_EQ(sheet.Find(1, 1), nullptr);
    ASSERT_NE(sheet.Find(6, 2000), nullptr);
}

// A cell keeps its flags and format beside its value: no value written over it, nor a copy, loses them, and a
// copied cell keeps its program when the cell it came from lets go of it.
TEST(SheetCells, KeepTheirFlagsFormatAndProgramThroughValuesAndCopies) {
    const std::vector<Value> values = {
        Value::Text(std::string(100, 'x')), Value::Text("ab"), Value::Number(-2.5), Value::Bool(true),
        Value::Error(ErrorCode::NA), Value(), Value::Text(std::string(40, 'y')),
    };
    Sheet sheet("S");
    Cell& cell = sheet.At(3, 2);
    cell.format = 0xFFFFFFFEu;
    cell.memo = true;
    cell.formulaRows = -(1 << 21);
    ParseResult parsed = ParseFormula("=A1*2+B1");
    ASSERT_TRUE(parsed);
    cell.formula = std::shared_ptr<Node>(std::move(parsed.root));
    cell.program = FormulaProgram::Compile(*cell.formula);
    ASSERT_TRUE(cell.program);
    for (const Value& v : values) {
        cell.value = v;
        const Cell copy = cell;
        for (const Cell* c : {static_cast<const Cell*>(&cell), &copy}) {
            EXPECT_TRUE(c->value == v);
            EXPECT_TRUE(c->stored);
            EXPECT_TRUE(c->memo);
            EXPECT_EQ(c->format, 0xFFFFFFFEu);
            EXPECT_EQ(c->formulaRows, -(1 << 21));
        }
    }
    EXPECT_EQ(sheet.Find(3, 2), &cell);

    sheet.At(1, 1).value = Value::Number(4);
    sheet.At(1, 2).value = Value::Number(1);
    Cell copy = cell;
    cell.program.reset();
    cell.formula.reset();
    double out = 0;
    ASSERT_TRUE(copy.program);
    EXPECT_EQ(copy.program->Root(), copy.formula.get());
    ASSERT_TRUE(copy.program->Run(sheet, out));
    EXPECT_EQ(out, 9);
}
