// The functions and operators the tax forms and trip sheets use, at the edges where spreadsheets are easy to get
// wrong: each answer is what the common spreadsheets give (the OpenDocument formula rules and the spreadsheet
// manuals agree on every case below); the rule is named beside each group.
#include "platform/spreadsheet/FormulaCaseTable.h"
#include "platform/spreadsheet/NumberFormat.h"
#include "platform/spreadsheet/Workbook.h"

#include <gtest/gtest.h>

using namespace platform::ss;
using namespace platform::ss::testcases;

namespace {

// A1..A4 = 1, 2, 3, 4 (a sorted key column); B1 = "x"; B2 = "5" (a text); B3 = TRUE; B4 = #DIV/0! from a formula;
// C1:C4 = "AL", "KY", "NV", "TX" beside D1:D4 = 0.29, 0.285, empty, 0.2; column G and row 30 empty.
class RulesBook {
public:
    RulesBook() {
        for (int r = 1; r <= 4; ++r)
            book.SetNumber(0, r, 1, r);
        book.SetText(0, 1, 2, "x");
        book.SetText(0, 2, 2, "5");
        book.SetValue(0, 3, 2, Value::Bool(true));
        book.SetFormula(0, 4, 2, "=1/0");
        const char* codes[] = {"AL", "KY", "NV", "TX"};
        for (int r = 1; r <= 4; ++r)
            book.SetText(0, r, 3, codes[r - 1]);
        book.SetNumber(0, 1, 4, 0.29);
        book.SetNumber(0, 2, 4, 0.285);
        book.SetNumber(0, 4, 4, 0.2);
    }
    Value Eval(const std::string& formula) {
        std::string error;
        if (!book.SetFormula(0, 40, 20, formula, &error))
            return Value::Text("parse error: " + error);
        return book.GetValue(0, 40, 20);
    }
    Workbook book;
};

class SpreadsheetRules : public ::testing::TestWithParam<Case> {};

TEST_P(SpreadsheetRules, GiveWhatASpreadsheetGives) {
    RulesBook f;
    const Case& c = GetParam();
    ExpectCase(f.Eval(c.formula), c);
}

INSTANTIATE_TEST_SUITE_P(
    Table, SpreadsheetRules,
    ::testing::Values(
        // ROUND: halves go away from zero, on either side of zero and at negative places.
        Case{"=ROUND(0.5,0)", N(1)}, Case{"=ROUND(-0.5,0)", N(-1)}, Case{"=ROUND(2.5,0)", N(3)},
        Case{"=ROUND(-2.675,2)", N(-2.68)}, Case{"=ROUND(1.005,2)", N(1.01)}, Case{"=ROUND(-1250,-2)", N(-1300)},
        Case{"=ROUND(149.99,-2)", N(100)}, Case{"=ROUND(0.285*1000,0)", N(285)},
        // ROUNDUP goes away from zero, ROUNDDOWN toward it, whatever the sign; an exact value stays.
        Case{"=ROUNDUP(-2.1,0)", N(-3)}, Case{"=ROUNDDOWN(-2.9,0)", N(-2)}, Case{"=ROUNDUP(1201,-2)", N(1300)},
        Case{"=ROUNDDOWN(1299,-2)", N(1200)}, Case{"=ROUNDUP(2.01,0)", N(3)},
        // INT rounds down (toward minus infinity), TRUNC toward zero.
        Case{"=INT(-0.5)", N(-1)}, Case{"=INT(-2)", N(-2)}, Case{"=TRUNC(-1.9)", N(-1)}, Case{"=INT(\"2.7\")", N(2)},
        // MOD takes the divisor's sign; a zero divisor is #DIV/0!.
        Case{"=MOD(-3,2)", N(1)}, Case{"=MOD(3,-2)", N(-1)}, Case{"=MOD(-3,-2)", N(-1)}, Case{"=MOD(5.5,2)", N(1.5)},
        Case{"=MOD(5,0)", E(ErrorCode::Div0)},
        // DATE rolls months past 12 and below 1 over the year, day 0 is the month's eve, negative days count back;
        // fractions are cut off; years 0 to 1899 count from 1900.
        Case{"=DATE(2024,14,1)", N(45689)}, Case{"=DATE(2024,3,0)", N(45351)}, Case{"=DATE(2024,0,1)", N(45261)},
        Case{"=DATE(2024,1,-1)", N(45290)}, Case{"=DATE(2024,-1,1)", N(45231)}, Case{"=DATE(2024,-12,1)", N(44896)},
        Case{"=DATE(99,1,1)", N(36161)}, Case{"=DATE(2024,2,30)", N(45352)}, Case{"=DATE(2024,1.9,1.9)", N(45292)},
        Case{"=DATE(2024,\"x\",1)", E(ErrorCode::Value)}, Case{"=DATE(-1,1,1)", E(ErrorCode::Num)},
        Case{"=DATE(YEAR(DATE(2023,12,15)),MONTH(DATE(2023,12,15))+2,0)", N(45322)},
        // Days past a month's end or before its start count in serials, across the 29 February 1900 that the
        // serials hold (serial 60).
        Case{"=DATE(1900,3,0)", N(60)}, Case{"=DATE(1900,2,30)", N(61)}, Case{"=DATE(1900,2,29)", N(60)},
        Case{"=DATE(1900,1,60)", N(60)}, Case{"=DATE(1900,3,-1)", N(59)}, Case{"=DATE(1900,3,1)", N(61)},
        Case{"=DATE(1900,1,1)", N(1)}, Case{"=DATE(1900,1,0)", E(ErrorCode::Num)},
        // YEAR, MONTH and DAY of serial 0 and of the 1900 leap day; of a text date; a negative serial is #NUM!.
        Case{"=YEAR(0)", N(1900)}, Case{"=MONTH(0)", N(1)}, Case{"=DAY(0)", N(0)}, Case{"=DAY(60)", N(29)},
        Case{"=MONTH(45351.75)", N(2)}, Case{"=YEAR(\"6/30/2024\")", N(2024)}, Case{"=DAY(-1)", E(ErrorCode::Num)},
        // Comparisons: numbers sort before texts, texts before logicals; texts compare without case; a blank is
        // 0 against a number, "" against a text, FALSE against a logical; a text never equals a number.
        Case{"=\"5\"=5", B(false)}, Case{"=B2=5", B(false)}, Case{"=\"a\">5", B(true)}, Case{"=TRUE>\"a\"", B(true)},
        Case{"=G1=0", B(true)}, Case{"=G1=\"\"", B(true)}, Case{"=G1=FALSE", B(true)}, Case{"=\"\"=0", B(false)},
        Case{"=\"abc\"=\"ABC\"", B(true)}, Case{"=G1<1", B(true)}, Case{"=G1>-1", B(true)},
        // A text that reads as a number takes part in arithmetic; one that does not is #VALUE!.
        Case{"=\"1,000\"+1", N(1001)}, Case{"=\"$5\"*2", N(10)}, Case{"=\"50%\"*2", N(1)}, Case{"=\" 5 \"+1", N(6)},
        Case{"=\"(3)\"+0", N(-3)}, Case{"=-\"2\"", N(-2)}, Case{"=\"\"+1", E(ErrorCode::Value)},
        Case{"=B1*1", E(ErrorCode::Value)}, Case{"=TRUE+1", N(2)}, Case{"=G1+1", N(1)},
        // SUM skips texts and logicals in cells but takes them typed as arguments; an error in a cell spreads.
        Case{"=SUM(B1:B3)", N(0)}, Case{"=SUM(B3)", N(0)}, Case{"=SUM(TRUE,1)", N(2)}, Case{"=SUM(\"x\",1)", E(ErrorCode::Value)},
        Case{"=SUM(A1:B4)", E(ErrorCode::Div0)}, Case{"=SUM(G1:G9)", N(0)}, Case{"=SUM(A1:A4,B2)", N(10)},
        // MIN and MAX of nothing are 0; blanks and texts in cells are skipped, a typed number-text counts.
        Case{"=MIN(G1:G9)", N(0)}, Case{"=MAX(B1:B3)", N(0)}, Case{"=MIN(-1,G1)", N(-1)}, Case{"=MAX(-5,G1)", N(-5)},
        Case{"=MAX(\"3\",1)", N(3)}, Case{"=MAX(\"x\",1)", E(ErrorCode::Value)}, Case{"=MIN(A1:B4)", E(ErrorCode::Div0)},
        Case{"=MAX(0,MIN(7-1,11)-MAX(3,0)+1)", N(4)},
        // IF: no third argument gives FALSE, an empty one 0; the branch not taken is not evaluated; a condition
        // that is a text other than TRUE or FALSE is #VALUE!; a blank condition is false.
        Case{"=IF(FALSE,1)", B(false)}, Case{"=IF(TRUE,)", N(0)}, Case{"=IF(FALSE,1,)", N(0)},
        Case{"=IF(1/0,1,2)", E(ErrorCode::Div0)}, Case{"=IF(2,\"y\",\"n\")", T("y")}, Case{"=IF(G1,1,2)", N(2)},
        Case{"=IF(\"x\",1,2)", E(ErrorCode::Value)}, Case{"=IF(TRUE,G1)", N(0)}, Case{"=IF(FALSE,1/0,\"\")", T("")},
        // AND and OR: errors spread, typed texts other than TRUE/FALSE are #VALUE!, blanks in cells are skipped.
        Case{"=AND(TRUE,1/0)", E(ErrorCode::Div0)}, Case{"=AND(1,G1)", B(true)}, Case{"=OR(0,G1)", B(false)},
        Case{"=OR(\"x\",TRUE)", E(ErrorCode::Value)}, Case{"=AND(G1:G3)", E(ErrorCode::Value)},
        // The IS functions never give an error; a formula's "" is no blank.
        Case{"=ISNUMBER(1/0)", B(false)}, Case{"=ISBLANK(1/0)", B(false)}, Case{"=ISERROR(#REF!)", B(true)},
        Case{"=ISNUMBER(B2)", B(false)}, Case{"=ISNUMBER(G1)", B(false)}, Case{"=ISBLANK(\"\")", B(false)},
        Case{"=IFERROR(B4,7)", N(7)}, Case{"=IFERROR(\"\",7)", T("")},
        // VLOOKUP: exact matches ignore case and never match a text to a number; the approximate search takes the
        // last key not above the one sought, #N/A below the first; an empty found cell reads as 0; a column past
        // the table is #REF!, one below 1 #VALUE!; an error sought spreads.
        Case{"=VLOOKUP(\"ky\",C1:D4,2,FALSE)", N(0.285)}, Case{"=VLOOKUP(\"NV\",C1:D4,2,FALSE)*1", N(0)},
        Case{"=VLOOKUP(\"OH\",C1:D4,2,FALSE)", E(ErrorCode::NA)}, Case{"=VLOOKUP(\"OH\",C1:D4,2,TRUE)", N(0)},
        Case{"=VLOOKUP(\"ZZ\",C1:D4,2)", N(0.2)}, Case{"=VLOOKUP(\"AA\",C1:D4,2)", E(ErrorCode::NA)},
        Case{"=VLOOKUP(2.5,A1:A4,1)", N(2)}, Case{"=VLOOKUP(0.5,A1:A4,1)", E(ErrorCode::NA)},
        Case{"=VLOOKUP(9,A1:A4,1)", N(4)}, Case{"=VLOOKUP(\"2\",A1:A4,1,FALSE)", E(ErrorCode::NA)},
        Case{"=VLOOKUP(\"KY\",C1:D4,3,FALSE)", E(ErrorCode::Ref)}, Case{"=VLOOKUP(\"KY\",C1:D4,0,FALSE)", E(ErrorCode::Value)},
        Case{"=VLOOKUP(1/0,C1:D4,2,FALSE)", E(ErrorCode::Div0)},
        // Errors spread from the left-most operand, through functions and through texts joined.
        Case{"=1/0+#N/A", E(ErrorCode::Div0)}, Case{"=#N/A+1/0", E(ErrorCode::NA)}, Case{"=#REF!+1", E(ErrorCode::Ref)},
        Case{"=ROUND(1/0,2)", E(ErrorCode::Div0)}, Case{"=ROUND(\"x\",2)", E(ErrorCode::Value)},
        Case{"=CONCATENATE(\"a\",B4)", E(ErrorCode::Div0)}, Case{"=\"a\"&B4", E(ErrorCode::Div0)},
        Case{"=YEAR(B4)", E(ErrorCode::Div0)}, Case{"=0/0", E(ErrorCode::Div0)},
        // Precedence: negation above ^, percent above ^, ^ above * and /, those above + and -, & below those and
        // the comparisons last; & joins numbers as General shows them.
        Case{"=-2^2", N(4)}, Case{"=0-2^2", N(-4)}, Case{"=2^-1", N(0.5)}, Case{"=-2^-2", N(0.25)},
        Case{"=10%^2", N(0.01)}, Case{"=1&2+3", T("15")}, Case{"=1+2&3", T("33")}, Case{"=\"a\"&1=\"a1\"", B(true)},
        Case{"=2*3&\"\"", T("6")}, Case{"=0.1+0.2&\"\"", T("0.3")}, Case{"=-1.5&\"\"", T("-1.5")},
        Case{"=TRUE&\"\"", T("TRUE")}, Case{"=G1&\"\"", T("")}, Case{"=CONCATENATE(\"IN\",2024)", T("IN2024")}));

// Number formats at the cent's half: the shown digits are the value rounded half away from zero as its fifteen
// significant digits say, for negatives in brackets too; percent shows the value times 100.
struct FormatCase {
    double value;
    const char* format;
    const char* expected;
};

TEST(SpreadsheetRules, FormatsRoundTheShownDigitsHalfAwayFromZero) {
    const FormatCase cases[] = {
        {2.675, "#,##0.00;(#,##0.00)", "2.68"}, {-2.675, "#,##0.00;(#,##0.00)", "(2.68)"},
        {1.005, "0.00", "1.01"}, {-1.005, "0.00", "-1.01"}, {0.125, "0.00", "0.13"}, {1234.5, "#,##0;(#,##0)", "1,235"},
        {-1234.5, "#,##0;(#,##0)", "(1,235)"}, {0.5, "0", "1"}, {-0.5, "0", "-1"},
        {0.00125, "0.00%", "0.13%"}, {0.12345, "0.00%", "12.35%"}, {-0.12345, "0.00%", "-12.35%"},
        {2.675, "$#,##0.00", "$2.68"}, {1234567.125, "$#,##0.00", "$1,234,567.13"}, {0.285, "0.0000", "0.2850"},
        {0.3333333, "0.000000", "0.333333"}};
    for (const FormatCase& c : cases)
        EXPECT_EQ(FormatValue(Value::Number(c.value), c.format).text, c.expected) << c.format << " of " << c.value;
}

} // namespace
