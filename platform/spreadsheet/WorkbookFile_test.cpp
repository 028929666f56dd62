// The workbook text format keeps everything a template carries, reads back what it wrote, and refuses damaged
// files with the line at fault.
#include "platform/spreadsheet/WorkbookFile.h"

#include <gtest/gtest.h>

#include <cmath>
#include <iterator>

using namespace platform::ss;

TEST(WorkbookFile, RoundTripKeepsCellsFormatsNamesAndSettings) {
    Workbook book;
    book.SetNumber(0, 2, 2, 12.5);
    book.SetText(0, 3, 2, "line \"one\"\nline two\\");
    book.SetFormula(0, 4, 2, "=SUM(B2:B3)*Rate");
    book.SetValue(0, 5, 2, Value::Bool(true));
    book.SetValue(0, 6, 2, Value::Error(ErrorCode::NA));
    book.SetNumber(0, 1, 1, 0.1);
    book.DefineName("Rate", "$A$1");
    book.DefineName("Jurisdiction1", "$A$12:$C$12");
    CellFormat f;
    f.numberFormat = "$#,##0.00;[Red]($#,##0.00)";
    f.hAlign = kHRight;
    f.font.bold = true;
    f.font.color = Rgb(255, 0, 0);
    f.pattern = 1;
    f.patternFg = Rgb(192, 192, 192);
    f.bottom = {kLineDouble, Rgb(0, 0, 255)};
    f.locked = false;
    book.SetFormat(0, 4, 2, f);
    CellFormat formatOnly;
    formatOnly.numberFormat = "m/d/yy";
    book.SetFormat(0, 9, 9, formatOnly);
    Sheet& s = book.GetSheet(0);
    s.maxRow = 60;
    s.maxCol = 11;
    s.colWidths[2] = 3072;
    s.rowHeights[4] = 400;
    s.protection = true;
    s.view.showZeroValues = false;
    s.view.fixedRows = 2;
    s.print.area = "$A$1:$K$60";
    s.print.header = "&L&\"Arial\"&10Company\n&RPage &P of &N";
    s.print.fitToPage = true;
    s.print.pagesTall = 999;
    s.print.rowBreaks = {20};
    s.selection = {RangeRef{2, 2, 3, 3}};
    s.active = {2, 2};
    CellFormat defaults;
    defaults.font.name = "Courier New";
    defaults.font.sizeTwips = 180;
    book.Formats().SetDefault(defaults);
    int second = book.AddSheet("Rates table");
    book.SetFormula(second, 1, 1, "=Sheet1!B2*2");

    std::string text = WriteWorkbookText(book);
    std::string error;
    auto back = ReadWorkbookText(text, error);
    ASSERT_TRUE(back) << error;
    EXPECT_EQ(WriteWorkbookText(*back), text); // stable: writing what was read changes nothing

    EXPECT_EQ(back->GetValue(0, 4, 2), Value::Number(1.25));
    EXPECT_EQ(back->GetFormula(0, 4, 2), "SUM(B2:B3)*Rate");
    EXPECT_EQ(back->GetValue(0, 3, 2), Value::Text("line \"one\"\nline two\\"));
    EXPECT_EQ(back->GetValue(0, 5, 2), Value::Bool(true));
    EXPECT_EQ(back->GetValue(0, 6, 2), Value::Error(ErrorCode::NA));
    EXPECT_EQ(back->GetFormat(0, 4, 2), f);
    EXPECT_EQ(back->GetFormat(0, 9, 9).numberFormat, "m/d/yy");
    EXPECT_EQ(back->GetFormat(0, 30, 30).font.name, "Courier New"); // an empty cell shows the default
    EXPECT_EQ(back->NameReference("jurisdiction1"), "$A$12:$C$12");
    EXPECT_EQ(back->GetValue(1, 1, 1), Value::Number(25));
    const Sheet& t = back->GetSheet(0);
    EXPECT_EQ(t.maxRow, 60);
    EXPECT_EQ(t.colWidths.at(2), 3072);
    EXPECT_TRUE(t.protection);
    EXPECT_FALSE(t.view.showZeroValues);
    EXPECT_EQ(t.print.header, s.print.header);
    EXPECT_EQ(t.print.rowBreaks, s.print.rowBreaks);
    EXPECT_EQ(t.selection, s.selection);
    EXPECT_EQ(back->GetSheet(1).Name(), "Rates table");
}

TEST(WorkbookFile, DamagedTextIsRefusedWithItsLine) {
    struct {
        const char* text;
        const char* error;
    } cases[] = {{"", "Not a workbook file"},
                 {"something else\n", "Line 1: not a workbook file"},
                 {"dervane-workbook 1\ncell A1 n 1\n", "Line 2: 'cell' before the first sheet"},
                 {"dervane-workbook 1\nsheet \"S\"\ncell A1 n x\n", "Line 3: bad cell line"},
                 {"dervane-workbook 1\nsheet \"S\"\ncell A1 f \"1+\"\n", "Line 3: bad formula"},
                 {"dervane-workbook 1\nsheet \"S\"\ncell A1 s4 n 1\n", "Line 3: unknown style s4"},
                 {"dervane-workbook 1\nsheet \"S\"\ncell A1 t \"open\n", "Line 3: unterminated string"},
                 {"dervane-workbook 1\nsheet \"S\"\nfrobnicate\n", "Line 3: unknown directive frobnicate"},
                 {"dervane-workbook 1\nsheet \"S\"\nname \"N\" \"Nowhere!A1\"\n", "Bad defined name N"},
                 // Numbers too large for any workbook are refused, not cut into other values.
                 {"dervane-workbook 1\nsheet \"S\"\nsize 99999999999999999999 5\n", "Line 3: "},
                 {"dervane-workbook 1\nsheet \"S\"\nsize 4294967297 5\n", "Line 3: "}};
    for (const auto& c : cases) {
        std::string error;
        EXPECT_EQ(ReadWorkbookText(c.text, error), nullptr) << c.text;
        EXPECT_EQ(error.substr(0, std::string(c.error).size()), c.error) << c.text;
    }
}

// A saved form whose formula nests some thousands deep (brackets, signs, functions, or a chain of operators) is
// refused with a message; it never takes the stack down. Modest nesting still reads and computes.
TEST(WorkbookFile, FormulasNestedTooDeeplyAreRefused) {
    const auto repeat = [](const std::string& part, int times) {
        std::string out;
        for (int i = 0; i < times; ++i) out += part;
        return out;
    };
    const auto file = [](const std::string& formula) {
        return "dervane-workbook 1\nsheet \"S\"\ncell A1 n 2\ncell B1 f \"" + formula + "\"\n";
    };
    struct Case {
        std::string formula;
        bool taken;
        double value;
    };
    const Case cases[] = {
        {repeat("(", 5000) + "1" + repeat(")", 5000), false, 0},
        {repeat("-", 20000) + "1", false, 0},
        {repeat("ABS(", 5000) + "A1" + repeat(")", 5000), false, 0},
        {"1" + repeat("+1", 100000), false, 0},
        {"A1" + repeat("&A1", 50000), false, 0},
        {repeat("(", 90) + "A1" + repeat(")", 90), true, 2},
        {repeat("-", 60) + "A1", true, 2},
        {"0" + repeat("+A1", 900), true, 1800},
        {repeat("ABS(", 40) + "-A1" + repeat(")", 40), true, 2},
    };
    for (const Case& c : cases) {
        std::string error;
        auto book = ReadWorkbookText(file(c.formula), error);
        const std::string head = c.formula.substr(0, 12);
        if (!c.taken) {
            EXPECT_EQ(book, nullptr) << head;
            EXPECT_EQ(error.substr(0, 46), "Line 4: bad formula: Formula nested too deeply") << head << ": " << error;
            continue;
        }
        ASSERT_NE(book, nullptr) << head << ": " << error;
        EXPECT_EQ(book->GetValue(0, 1, 2).number(), c.value) << head;
    }
}

// Cells that each join the one before with itself would double their text until the memory runs out: a text past
// 32,767 characters is #VALUE!, and a saved form that makes one is refused naming the first such cell.
TEST(WorkbookFile, ATextThatOutgrowsTheLimitIsCutAndItsFormIsRefused) {
    for (const char* join : {"A%d&A%d", "CONCATENATE(A%d,A%d)"}) {
        std::string text = "dervane-workbook 1\nsheet \"Doubling\"\ncell A1 t \"ab\"\n";
        for (int row = 2; row <= 60; ++row) {
            char formula[64];
            std::snprintf(formula, sizeof formula, join, row - 1, row - 1);
            text += "cell A" + std::to_string(row) + " f \"" + formula + "\"\n";
        }
        std::string error;
        EXPECT_EQ(ReadWorkbookText(text, error), nullptr) << join;
        // A14 holds 2^14 = 16,384 characters; A15 would hold 32,768.
        EXPECT_EQ(error, "Cell Doubling!A15: its formula gives a text longer than 32767 characters") << join;
    }

    Workbook book;
    book.SetText(0, 1, 1, std::string(32766, 'x'));
    book.SetFormula(0, 1, 2, "=A1&\"y\"");
    book.SetFormula(0, 1, 3, "=B1&\"z\"");
    book.SetFormula(0, 1, 4, "=LEN(B1)");
    EXPECT_EQ(book.GetValue(0, 1, 2).text().size(), 32767u) << "the longest text is taken";
    EXPECT_EQ(book.GetValue(0, 1, 3), Value::Error(ErrorCode::Value));
    EXPECT_EQ(book.GetValue(0, 1, 4).number(), 32767);
    ASSERT_TRUE(book.OverlongTextCell().has_value());
    EXPECT_EQ(*book.OverlongTextCell(), (std::array<int, 3>{0, 1, 3}));
}

// Saved forms and templates go out and come back through this text: every number at full precision (the sign of a
// zero, the smallest and largest doubles), texts with control characters, blanks at either end, leading quotes or
// equals signs and long runs, and a sheet whose name needs quoting in a defined name and in a formula.
TEST(WorkbookFile, AwkwardValuesComeBackExactly) {
    Workbook book;
    const double numbers[] = {-0.0, 5e-324, 1e-310, 1.7976931348623157e308, 0.1 + 0.2, -123456789.123456789};
    const std::string texts[] = {"\x01\x02", " blanks around ", "#hash", "\v\f", "'quoted", "=1+2",
                                 "tab\there", "cr\rx", "\xC3\xA9t\xC3\xA9", std::string(1000, 'x')};
    for (int i = 0; i < int(std::size(numbers)); ++i)
        book.SetNumber(0, i + 1, 1, numbers[i]);
    for (int i = 0; i < int(std::size(texts)); ++i)
        book.SetText(0, i + 1, 2, texts[i]);
    const int other = book.AddSheet("O'Brien's \"sheet\"");
    book.SetNumber(other, 1, 1, 7);
    ASSERT_TRUE(book.DefineName("Other", "'O''Brien''s \"sheet\"'!$A$1"));
    ASSERT_TRUE(book.SetFormula(0, 1, 3, "=Other*0.30000000000000004&\"a\"\"b\""));
    ASSERT_TRUE(book.SetFormula(0, 2, 3, "='O''Brien''s \"sheet\"'!A1+1e-300"));
    book.RecalcAll();

    const std::string text = WriteWorkbookText(book);
    std::string error;
    auto back = ReadWorkbookText(text, error);
    ASSERT_TRUE(back) << error;
    EXPECT_EQ(WriteWorkbookText(*back), text);
    for (int i = 0; i < int(std::size(numbers)); ++i) {
        const Value v = back->GetValue(0, i + 1, 1);
        EXPECT_EQ(v.number(), numbers[i]) << i;
        EXPECT_EQ(std::signbit(v.number()), std::signbit(numbers[i])) << i;
    }
    for (int i = 0; i < int(std::size(texts)); ++i)
        EXPECT_EQ(back->GetValue(0, i + 1, 2), Value::Text(texts[i])) << i;
    EXPECT_EQ(back->GetValue(0, 1, 3).type(), Value::Type::Text) << "the name reaches the quoted sheet";
    EXPECT_EQ(back->GetValue(0, 1, 3), book.GetValue(0, 1, 3));
    EXPECT_EQ(back->GetValue(0, 2, 3), Value::Number(7 + 1e-300));
    EXPECT_EQ(back->GetSheet(other).Name(), "O'Brien's \"sheet\"");
}
