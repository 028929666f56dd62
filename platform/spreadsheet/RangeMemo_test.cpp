// A SUM over a range and a VLOOKUP take a change of one of their cells without reading the range again; what they
// give must be what a full recalculation gives, to the bit, whatever the cells hold and however many changes came.
#include "platform/spreadsheet/Workbook.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

using namespace platform::ss;

namespace {

struct Watched {
    int sheet, row, col;
};

std::string Describe(const Value& v) {
    switch (v.type()) {
    case Value::Type::Empty: return "empty";
    case Value::Type::Number: {
        char text[40];
        std::snprintf(text, sizeof text, "%.17g", v.number());
        return text;
    }
    case Value::Type::Text: return "text '" + v.text() + "'";
    case Value::Type::Bool: return v.boolean() ? "TRUE" : "FALSE";
    case Value::Type::Error: return std::string("error ") + ErrorText(v.error());
    }
    return "?";
}

bool Same(const Value& a, const Value& b) {
    if (a.IsNumber() && b.IsNumber())
        return std::bit_cast<std::uint64_t>(a.number()) == std::bit_cast<std::uint64_t>(b.number());
    return a.type() == b.type() && a == b;
}

// The watched cells as the change left them, then as a full recalculation gives them: they must agree.
void ExpectSameAsFull(Workbook& book, const std::vector<Watched>& cells, const std::string& step) {
    std::vector<Value> after;
    for (const Watched& w : cells)
        after.push_back(book.GetValue(w.sheet, w.row, w.col));
    book.RecalcAll();
    for (size_t i = 0; i < cells.size(); ++i) {
        const Value full = book.GetValue(cells[i].sheet, cells[i].row, cells[i].col);
        EXPECT_TRUE(Same(after[i], full)) << step << ": " << FormatCell(cells[i].row, cells[i].col) << " gave "
                                          << Describe(after[i]) << ", a full recalculation " << Describe(full);
    }
}

// Sheet1 A1:C20 is the table: keys in A, amounts in B, a formula reading B in C. Sheet "Totals" reads it whole.
std::unique_ptr<Workbook> MakeTable() {
    auto book = std::make_unique<Workbook>();
    book->AddSheet("Totals");
    Workbook::UpdateScope batch(*book);
    for (int r = 1; r <= 20; ++r) {
        book->SetNumber(0, r, 1, r);
        book->SetNumber(0, r, 2, r * 1.25);
        book->SetFormula(0, r, 3, "=B" + std::to_string(r) + "*2+0.01");
    }
    book->SetFormula(1, 1, 1, "=SUM(Sheet1!A1:C20)");
    book->SetFormula(1, 2, 1, "=SUM(Sheet1!B1:B20,Sheet1!A5:C8)"); // overlapping ranges count a cell twice
    book->SetFormula(1, 3, 1, "=VLOOKUP(7,Sheet1!A1:C20,2,FALSE)");
    book->SetFormula(1, 4, 1, "=VLOOKUP(B1,Sheet1!A1:C20,3,FALSE)"); // the key read from a cell
    book->SetNumber(1, 1, 2, 7);
    book->SetFormula(1, 5, 1, "=VLOOKUP(7.5,Sheet1!A1:B20,2)"); // approximate
    book->SetFormula(1, 6, 1, "=A1+A3"); // reads the totals
    return book;
}

const std::vector<Watched> kTotals{{1, 1, 1}, {1, 2, 1}, {1, 3, 1}, {1, 4, 1}, {1, 5, 1}, {1, 6, 1}};

} // namespace

TEST(RangeMemo, ChangesInsideTheRangesGiveWhatAFullRecalculationGives) {
    auto book = MakeTable();
    ASSERT_EQ(book->GetValue(1, 3, 1), Value::Number(8.75));
    struct Change {
        const char* what;
        int sheet, row, col;
        std::string entry; // as typed
    };
    const Change changes[] = {
        {"an amount in cents", 0, 4, 2, "10.37"},
        {"a whole number", 0, 4, 2, "12"},
        {"an amount that is no whole number of cents", 0, 4, 2, "0.333333"},
        {"back to cents after it", 0, 4, 2, "0.35"},
        {"text, which the sum skips", 0, 6, 2, "abc"},
        {"a number typed over the text", 0, 6, 2, "3.1"},
        {"a logical", 0, 9, 1, "TRUE"},
        {"a blank", 0, 10, 2, ""},
        {"an error", 0, 11, 2, "#N/A"},
        {"the error cleared", 0, 11, 2, "4"},
        {"a division by zero in a formula of the range", 0, 12, 3, "=B12/0"},
        {"that formula mended", 0, 12, 3, "=B12/4"},
        {"a key before the match now matching", 0, 3, 1, "7"},
        {"the matching key changed away", 0, 3, 1, "70"},
        {"the first match changed away, a later one left", 0, 7, 1, "8"},
        {"no match left", 0, 8, 1, "80"},
        {"a match made again", 0, 15, 1, "7"},
        {"a text key that compares equal but is no number", 0, 2, 1, "'7"},
        {"the returned column of the match", 0, 15, 2, "99.99"},
        {"the lookup key read from a cell", 1, 1, 2, "15"},
        {"a key column changed under the approximate lookup", 0, 7, 1, "7.2"},
        {"a cell beside the table", 0, 21, 2, "1000"},
        {"a cell on the other sheet", 1, 10, 10, "5"},
        {"the same value again", 0, 4, 2, "0.35"},
        {"a huge number", 0, 5, 2, "1e300"},
        {"the huge number gone", 0, 5, 2, "5"},
        {"minus zero", 0, 5, 2, "=-0"},
    };
    for (const Change& c : changes) {
        ASSERT_TRUE(book->SetEntry(c.sheet, c.row, c.col, c.entry)) << c.what;
        ExpectSameAsFull(*book, kTotals, c.what);
    }
    EXPECT_EQ(book->GetValue(1, 3, 1), Value::Number(99.99)) << "the lookup found row 15";
}

// A number's hundredths are rounded to the nearest whole number, ties to even, as the maths library's nearbyint
// does: at ties, just off them, near the largest amount taken, below a cent, at zero and its sign, and at random.
TEST(RangeMemo, CentsAreWhatRoundingToTheNearestGives) {
    auto reference = [](double x, std::int64_t& cents) {
        if (!(x > -1e13 && x < 1e13))
            return false;
        const double k = std::nearbyint(x * 100);
        if (std::fabs(x - k / 100) > std::fabs(x) * 1e-15)
            return false;
        cents = static_cast<std::int64_t>(k);
        return true;
    };
    std::vector<double> numbers = {0.0,   -0.0,     0.125,    -0.125,   0.375,    0.005,    -0.005,   0.015,
                                   2.5,   -2.5,     0.07,     1.1,      -19.99,   12627.5,  1e-3,     4.9e-324,
                                   1e-10, 9.99e12,  -9.99e12, 1e13,     -1e13,    123456789012.345, 0.1 + 0.2};
    std::mt19937_64 random(7);
    for (int i = 0; i < 20000; ++i) {
        const std::int64_t cents = static_cast<std::int64_t>(random() % 2000000000000ull) - 1000000000000ll;
        numbers.push_back(static_cast<double>(cents) / 100);                       // a whole number of cents
        numbers.push_back(static_cast<double>(cents) / 100 + 0.005);               // at a tie, or near one
        numbers.push_back(std::bit_cast<double>(random() & 0x42ffffffffffffffull)); // anything below 2^48
    }
    for (const double x : numbers) {
        std::int64_t got = -1, want = -1;
        const bool gotOk = ToCents(x, got), wantOk = reference(x, want);
        ASSERT_EQ(gotOk, wantOk) << std::hexfloat << x;
        if (wantOk) {
            ASSERT_EQ(got, want) << std::hexfloat << x;
        }
    }
}

TEST(RangeMemo, ManyChangesLeaveTheExactSum) {
    // Amounts in cents, changed ten thousand times one by one: the total is the exact sum of the cents, not one
    // drifted by the binary fractions of each change.
    Workbook book;
    std::mt19937 random(41);
    std::vector<std::int64_t> cents(200);
    {
        Workbook::UpdateScope batch(book);
        for (int r = 1; r <= 200; ++r) {
            cents[r - 1] = static_cast<std::int64_t>(random() % 100000) - 20000;
            book.SetNumber(0, r, 1, static_cast<double>(cents[r - 1]) / 100);
        }
        book.SetFormula(0, 1, 3, "=SUM(A1:A200)");
    }
    for (int i = 0; i < 10000; ++i) {
        const int r = static_cast<int>(random() % 200) + 1;
        cents[r - 1] = static_cast<std::int64_t>(random() % 100000) - 20000;
        book.SetNumber(0, r, 1, static_cast<double>(cents[r - 1]) / 100);
    }
    std::int64_t total = 0;
    for (std::int64_t c : cents)
        total += c;
    EXPECT_EQ(book.GetValue(0, 1, 3), Value::Number(static_cast<double>(total) / 100));
    ExpectSameAsFull(book, {{0, 1, 3}}, "after ten thousand changes");

    // Sums of cents are the nearest number to the exact total in any order.
    book.SetNumber(0, 1, 1, 0.1);
    book.SetNumber(0, 2, 1, 0.2);
    book.SetFormula(0, 2, 3, "=SUM(A1:A2)");
    EXPECT_EQ(book.GetValue(0, 2, 3), Value::Number(0.3));
}

TEST(RangeMemo, RandomChangesOfEveryKindAgreeWithAFullRecalculation) {
    auto book = MakeTable();
    std::mt19937 random(7);
    const char* const entries[] = {"1.5", "7", "-3.25", "0.1", "1e-9", "abc", "", "#DIV/0!", "FALSE", "=D1*3+1"};
    for (int i = 0; i < 400; ++i) {
        const int row = static_cast<int>(random() % 22) + 1, col = static_cast<int>(random() % 3) + 1;
        const std::string entry = entries[random() % std::size(entries)];
        ASSERT_TRUE(book->SetEntry(0, row, col, entry));
        // Not every change is checked at once, so that memos also run on from changes never followed by a full
        // recalculation.
        if (i % 5 == 4)
            ExpectSameAsFull(*book, kTotals, "change " + std::to_string(i) + " (" + FormatCell(row, col) + " = '" +
                                                 entry + "')");
    }
}

TEST(RangeMemo, EditsTheChangesDoNotDescribeMakeTheRangesReadAgain) {
    auto book = MakeTable();
    // A fill larger than the changes kept one by one.
    {
        Workbook::UpdateScope batch(*book);
        for (int i = 0; i < 1000; ++i)
            book->SetNumber(0, 1 + i % 20, 2, i * 0.5);
    }
    ExpectSameAsFull(*book, kTotals, "a fill of a thousand changes");

    // Rows inserted inside the table, then filled.
    book->InsertRows(0, 5, 2);
    book->SetNumber(0, 5, 2, 11.11);
    book->SetNumber(0, 6, 1, 7);
    ExpectSameAsFull(*book, kTotals, "rows inserted and filled");

    // A circular reference inside the range turns its cells to errors without the changes noting them.
    book->SetFormula(0, 9, 3, "=C10");
    book->SetFormula(0, 10, 3, "=C9");
    ExpectSameAsFull(*book, kTotals, "a circular reference");
    book->SetNumber(0, 10, 3, 1);
    ExpectSameAsFull(*book, kTotals, "the circle broken");

    // The sheet a range names comes into being after the formula.
    book->SetFormula(1, 7, 1, "=SUM(Later!A1:A3)");
    EXPECT_EQ(book->GetValue(1, 7, 1).type(), Value::Type::Error);
    const int later = book->AddSheet("Later");
    book->RecalcAll();
    book->SetNumber(later, 2, 1, 2.5);
    book->SetFormula(1, 7, 2, "=A7");
    ExpectSameAsFull(*book, {{1, 7, 1}}, "a sheet added after its formula");
}

// A SUM or a VLOOKUP inside the branch of an IF not taken is not evaluated while its cells change; taken again, it
// gives what a full recalculation gives, not the total it kept moved by the later changes only (a return's interest
// factor read 0 when filed late, then on time, then late again).
TEST(RangeMemo, ACallInABranchNotTakenMissesNoChangeOfItsCells) {
    auto book = MakeTable();
    // Totals!C1 switches the two calls on and off.
    book->SetNumber(1, 1, 3, 1);
    book->SetFormula(1, 2, 3, "=IF(C1=1,SUM(Sheet1!B1:B20),-1)");
    book->SetFormula(1, 3, 3, "=IF(C1=1,VLOOKUP(7,Sheet1!A1:C20,3,FALSE),-1)");
    const std::vector<Watched> switched{{1, 2, 3}, {1, 3, 3}};
    struct Change {
        const char* what;
        int row, col;
        std::string entry;
    };
    const Change changes[] = {
        {"an amount in cents", 4, 2, "10.37"},
        {"a whole number", 4, 2, "12"},
        {"the returned column of the match", 7, 2, "3.5"},
        {"the matching key changed away", 7, 1, "70"},
        {"a later match made", 15, 1, "7"},
        {"an earlier match made", 3, 1, "7"},
    };
    for (const Change& c : changes) {
        book->SetNumber(1, 1, 3, 0);
        ASSERT_TRUE(book->SetEntry(0, c.row, c.col, c.entry)) << c.what;
        book->SetNumber(1, 1, 3, 1);
        ExpectSameAsFull(*book, switched, c.what);
    }
}
