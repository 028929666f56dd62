// Formulas evaluate as a spreadsheet user expects: a table of formulas over a small fixture sheet, with
// precedence, ranges, names, coercions and error values; and the text a formula prints back.
#include "platform/spreadsheet/Formula.h"
#include "platform/spreadsheet/FormulaCaseTable.h"
#include "platform/spreadsheet/Workbook.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>

using namespace platform::ss;
using namespace platform::ss::testcases;

namespace {

// A1..A4 = 1, 2, 3, 4; B1 = "x"; B2 = "5" (text); B3 = TRUE; C1 = 0; D1:E3 a lookup table; F1 = 1/2/2003 serial.
class FormulaFixture {
public:
    FormulaFixture() {
        for (int r = 1; r <= 4; ++r)
            book.SetNumber(0, r, 1, r);
        book.SetText(0, 1, 2, "x");
        book.SetText(0, 2, 2, "5");
        book.SetValue(0, 3, 2, Value::Bool(true));
        book.SetNumber(0, 1, 3, 0);
        book.SetText(0, 1, 4, "AZ");
        book.SetNumber(0, 1, 5, 0.26);
        book.SetText(0, 2, 4, "KY");
        book.SetNumber(0, 2, 5, 0.285);
        book.SetText(0, 3, 4, "NV");
        book.SetNumber(0, 3, 5, 0.27);
        book.SetNumber(0, 1, 6, 37623);
        book.DefineName("Rates", "$D$1:$E$3");
        book.DefineName("Two", "$A$2");
    }
    Value Eval(const std::string& formula) {
        std::string error;
        if (!book.SetFormula(0, 20, 20, formula, &error))
            return Value::Text("parse error: " + error);
        return book.GetValue(0, 20, 20);
    }
    Workbook book;
};

class FormulaCases : public ::testing::TestWithParam<Case> {};

TEST_P(FormulaCases, Evaluates) {
    FormulaFixture f;
    const Case& c = GetParam();
    ExpectCase(f.Eval(c.formula), c);
}

INSTANTIATE_TEST_SUITE_P(
    Table, FormulaCases,
    ::testing::Values(
        // precedence and operators
        Case{"=1+2*3", N(7)}, Case{"=(1+2)*3", N(9)}, Case{"=2^3^2", N(64)}, Case{"=-2^2", N(4)},
        Case{"=10-4-3", N(3)}, Case{"=2*50%", N(1)}, Case{"=1+2&\"a\"", T("3a")}, Case{"=1+1=2", B(true)},
        Case{"=3>2+2", B(false)}, Case{"=\"abc\"<\"ABD\"", B(true)}, Case{"=1<>1", B(false)},
        Case{"= 1 +  A2 * 3 ", N(7)},
        // references, absolute parts, ranges, names
        Case{"=A1+$A$2+A$3+$A4", N(10)}, Case{"=SUM(A1:A4)", N(10)}, Case{"=SUM(A4:A1)", N(10)},
        Case{"=SUM(A1:A4,10,B2)", N(20)}, Case{"=SUM(A1:A4,10,\"5\")", N(25)}, Case{"=SUM(A1:B4)", N(10)}, Case{"=Two*10", N(20)},
        Case{"=SUM(Rates)", N(0.815)}, Case{"=A9", N(0)}, Case{"=A9&\"\"", T("")},
        // coercion
        Case{"=B2+1", N(6)}, Case{"=B3+1", N(2)}, Case{"=B1+1", E(ErrorCode::Value)},
        // errors
        Case{"=1/0", E(ErrorCode::Div0)}, Case{"=1/C1", E(ErrorCode::Div0)}, Case{"=Nowhere+1", E(ErrorCode::Name)},
        Case{"=NOSUCHFN(1)", E(ErrorCode::Name)}, Case{"=SUM(1/0,2)", E(ErrorCode::Div0)},
        Case{"=A1:A2", E(ErrorCode::Value)}, Case{"=IFERROR(1/0,-1)", N(-1)}, Case{"=#N/A", E(ErrorCode::NA)},
        Case{"=ROUND(1)", E(ErrorCode::Value)},
        // rounding
        Case{"=ROUND(2.675,2)", N(2.68)}, Case{"=ROUND(-2.5,0)", N(-3)}, Case{"=ROUND(1234.5,-2)", N(1200)},
        Case{"=ROUNDUP(1.201,2)", N(1.21)}, Case{"=ROUNDUP(-1.201,2)", N(-1.21)},
        Case{"=ROUNDDOWN(1.299,2)", N(1.29)}, Case{"=INT(-1.5)", N(-2)}, Case{"=INT(1.9)", N(1)},
        Case{"=ABS(-3)", N(3)}, Case{"=ROUND(0.1+0.2,10)=0.3", B(true)},
        // aggregates and logic
        Case{"=MIN(A1:A4,0.5)", N(0.5)}, Case{"=MAX(A1:A4)", N(4)}, Case{"=MAX(B1)", N(0)},
        Case{"=IF(A1>0,\"pos\",\"neg\")", T("pos")}, Case{"=IF(A1>5,1)", B(false)}, Case{"=IF(0,1/0,2)", N(2)},
        Case{"=AND(A1>0,A2>1)", B(true)}, Case{"=OR(A1>5,B3)", B(true)}, Case{"=NOT(A1)", B(false)},
        Case{"=AND(\"x\")", E(ErrorCode::Value)}, Case{"=ISBLANK(A9)", B(true)}, Case{"=ISBLANK(A1)", B(false)},
        // lookups and texts
        Case{"=VLOOKUP(\"KY\",D1:E3,2,FALSE)", N(0.285)}, Case{"=VLOOKUP(\"ky\",Rates,2,0)", N(0.285)},
        Case{"=VLOOKUP(\"TX\",D1:E3,2,FALSE)", E(ErrorCode::NA)}, Case{"=VLOOKUP(\"KZ\",D1:E3,2)", N(0.285)},
        Case{"=VLOOKUP(\"KY\",D1:E3,3,FALSE)", E(ErrorCode::Ref)},
        Case{"=TEXT(1234.5,\"#,##0.00\")", T("1,234.50")}, Case{"=TEXT(F1,\"mm/dd/yyyy\")", T("01/02/2003")},
        Case{"=CONCATENATE(\"a\",1,TRUE)", T("a1TRUE")}, Case{"=\"say \"\"hi\"\"\"", T("say \"hi\"")},
        // dates
        Case{"=DATE(2003,1,2)", N(37623)}, Case{"=DATE(1980,1,1)", N(29221)}, Case{"=DATE(2003,13,1)", N(37987)},
        Case{"=YEAR(F1)", N(2003)}, Case{"=MONTH(F1)", N(1)}, Case{"=DAY(F1)", N(2)},
        Case{"=DAY(DATE(2004,3,0))", N(29)},
        // absurd numbers give errors, never an overflowed value
        Case{"=DATE(1E+308,1,1)", E(ErrorCode::Num)}, Case{"=DATE(2003,-3E+9,1)", E(ErrorCode::Num)},
        Case{"=DATE(2003,1,4294967296)", E(ErrorCode::Num)}, Case{"=ROUND(2.5,1E+300)", E(ErrorCode::Num)},
        Case{"=ROUNDUP(2.5,-1E+300)", E(ErrorCode::Num)}, Case{"=VLOOKUP(1,A1:B2,1E+300)", E(ErrorCode::Ref)},
        Case{"=LEFT(\"abc\",1E+20)", T("abc")}, Case{"=RIGHT(\"abc\",1E+20)", T("abc")},
        Case{"=MID(\"abc\",2,1E+20)", T("bc")}, Case{"=MID(\"abc\",1E+20,1)", T("")}));

TEST(FormulaText, PrintsBackCanonically) {
    Workbook book;
    struct {
        const char* in;
        const char* out;
    } cases[] = {{"=sum( a1 : $b$2 ) + 1", "SUM(A1:$B$2)+1"},
                 {"=-(A1+2)*3%", "-(A1+2)*3%"},
                 {"=\"a\"\"b\"&Total", "\"a\"\"b\"&Total"},
                 {"=IF(A1<=2,A1>=1,A1<>0)", "IF(A1<=2,A1>=1,A1<>0)"},
                 {"=ROUND(0.1,2)", "ROUND(0.1,2)"},
                 {"='My Sheet'!A1", "'My Sheet'!A1"}};
    for (const auto& c : cases) {
        ASSERT_TRUE(book.SetFormula(0, 1, 1, c.in)) << c.in;
        EXPECT_EQ(book.GetFormula(0, 1, 1), c.out);
    }
}

TEST(FormulaText, CopiesMovedInOnePassMatchACopyMovedAfterwards) {
    // Relative, absolute and mixed parts, ranges turned round, references falling off the sheet, names and
    // other sheets: a copy moved while it is made is the copy of the tree moved afterwards.
    struct {
        const char* formula;
        int rows, cols;
        const char* moved;
    } cases[] = {{"IF(AND(ISBLANK(F3),ISBLANK(G3)),\"\",P3)", 5, 0, "IF(AND(ISBLANK(F8),ISBLANK(G8)),\"\",P8)"},
                 {"SUM(StartOdometer,$F3,G$3,$H$3)", 2, 1, "SUM(StartOdometer,$F5,H$3,$H$3)"},
                 {"SUM(A1:A$5)", 6, 0, "SUM(A$5:A7)"},
                 {"SUM(A1:A$5)", 2, 0, "SUM(A3:A$5)"},
                 {"B2+Sheet2!C2", -1, -1, "A1+Sheet2!B1"},
                 {"A2+B2", -2, 0, "#REF!+#REF!"},
                 {"-(C3*2)%", 0, 16381, "-(XFD3*2)%"}, {"-(C3*2)%", 0, 16382, "-(#REF!*2)%"}};
    for (const auto& c : cases) {
        ParseResult parsed = ParseFormula(c.formula);
        ASSERT_TRUE(parsed) << c.formula;
        NodePtr later = CloneNode(*parsed.root);
        OffsetRelative(*later, c.rows, c.cols);
        NodePtr once = CloneOffset(*parsed.root, c.rows, c.cols);
        EXPECT_EQ(PrintFormula(*once), c.moved) << c.formula;
        EXPECT_EQ(PrintFormula(*later), c.moved) << c.formula;
        EXPECT_EQ(PrintFormula(*parsed.root), c.formula) << "the source is left as it was";
    }
}

TEST(FormulaText, SyntaxErrorsLeaveTheCellAsItWas) {
    Workbook book;
    book.SetNumber(0, 1, 1, 5);
    for (const char* bad : {"=1+", "=SUM(1,2", "=\"open", "=A1:", "=1 2", "=)", "=$A"}) {
        std::string error;
        EXPECT_FALSE(book.SetFormula(0, 1, 1, bad, &error)) << bad;
        EXPECT_FALSE(error.empty());
        EXPECT_EQ(book.GetValue(0, 1, 1), Value::Number(5)) << bad;
    }
}

TEST(FormulaRecalc, CircularReferencesShowAnErrorAndDoNotHang) {
    Workbook book;
    book.SetFormula(0, 1, 1, "=B1+1");
    book.SetFormula(0, 1, 2, "=A1+1");
    book.SetFormula(0, 1, 3, "=A1*2"); // downstream of the loop
    book.SetFormula(0, 2, 1, "=A2");   // refers to itself
    EXPECT_EQ(book.GetValue(0, 1, 1), Value::Error(ErrorCode::Ref));
    EXPECT_EQ(book.GetValue(0, 1, 2), Value::Error(ErrorCode::Ref));
    EXPECT_EQ(book.GetValue(0, 1, 3), Value::Error(ErrorCode::Ref));
    EXPECT_EQ(book.GetValue(0, 2, 1), Value::Error(ErrorCode::Ref));
    // Breaking the loop brings the values back.
    book.SetNumber(0, 1, 2, 10);
    EXPECT_EQ(book.GetValue(0, 1, 1), Value::Number(11));
    EXPECT_EQ(book.GetValue(0, 1, 3), Value::Number(22));
}

} // namespace

TEST(FormulaRound, RoundsAsFifteenDigitsShowTheNumberEverywhere) {
    // Rounding takes the binary noise off with the number's 15 significant digits; numbers near a half and far
    // from one, of every size, round as those digits say.
    auto byDigits = [](double x, int digits) {
        const double p = std::pow(10.0, digits);
        char text[64];
        std::snprintf(text, sizeof text, "%.15g", x * p);
        return std::round(std::strtod(text, nullptr)) / p;
    };
    std::mt19937_64 random(41);
    for (int i = 0; i < 200000; ++i) {
        const int digits = static_cast<int>(random() % 10) - 3;
        const double scale = std::pow(10.0, static_cast<int>(random() % 30) - 12);
        double x = static_cast<double>(random() % 2000000001) / 1000 - 1000000.0;
        if (i % 3 == 0) // a half at the rounding place, as typed
            x = (std::trunc(x * std::pow(10.0, digits)) + 0.5) / std::pow(10.0, digits);
        x *= i % 5 == 0 ? scale : 1;
        const double mine = RoundHalfAway(x, digits), expected = byDigits(x, digits);
        ASSERT_TRUE(mine == expected || (std::isnan(mine) && std::isnan(expected)))
            << x << " to " << digits << " digits: " << mine << ", the digits say " << expected;
    }
    EXPECT_EQ(RoundHalfAway(2.675, 2), 2.68);
    EXPECT_EQ(RoundHalfAway(-0.125, 2), -0.13);
    EXPECT_EQ(RoundHalfAway(1.005, 2), 1.01);
}
