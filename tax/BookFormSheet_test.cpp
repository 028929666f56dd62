// A form's real workbook filled through its defined names: the template's own formulas then compute the line to
// the cent, equal to the return computed by the rules.
#include "tax/BookFormSheet.h"

#include "platform/spreadsheet/Book.h"
#include "tax/IftaReturn.h"
#include "tax/TaxFixture.h"

#include <gmock/gmock.h>

using taxtest::Leg;
using taxtest::Stop;
using taxtest::Unit;

namespace {

// One jurisdiction's line of a diesel return: the fleet's miles per gallon rounded to two decimals, taxable
// gallons rounded to whole gallons, tax on the net gallons and surcharge on the taxable gallons, each to the cent.
const char* kLineTemplate = R"vts(dervane-workbook 1
defaultstyle font "Arial" 200
sheet "Return"
size 10 10
cell A1 t "D"
cell B1 t "D"
cell C1 f "ROUND(FleetDist1/FleetFuel1,2)"
cell A2 t "D"
cell B2 t "D"
cell C2 t "D"
cell D2 t "D"
cell E2 f "ROUND(StateNetDist1/AvgDPF1,0)"
cell F2 f "E2-StateFuel1"
cell G2 f "ROUND(F2*TaxRate1,2)"
cell H2 f "ROUND(E2*SurchargeRate1,2)"
cell I2 f "G2+H2"
name "FleetDist1" "Return!$A$1"
name "FleetFuel1" "Return!$B$1"
name "AvgDPF1" "Return!$C$1"
name "StateNetDist1" "Return!$A$2"
name "StateFuel1" "Return!$B$2"
name "TaxRate1" "Return!$C$2"
name "SurchargeRate1" "Return!$D$2"
)vts";

class BookFormSheetTest : public taxtest::TaxTest {};

TEST_P(BookFormSheetTest, TheTemplatesFormulasComputeTheLineToTheCent) {
    // 10,000 miles on 1,862 gallons (5.37 per gallon); Kentucky: 3,000 miles, 400 gallons bought there.
    AddUnit({.id = "U1"});
    AddTrip("T1", "U1");
    AddLeg({.trip = "T1", .jurisdiction = "KY", .date = "2026-02-01", .nonToll = 3000});
    AddLeg({.trip = "T1", .jurisdiction = "TX", .date = "2026-02-02", .nonToll = 7000});
    AddStop({.trip = "T1", .jurisdiction = "KY", .date = "2026-02-01", .gallons = 400});
    AddStop({.trip = "T1", .jurisdiction = "TX", .date = "2026-02-02", .gallons = 1462});
    DV_TaxCalcs calcs(1, 2026, true);
    platform::ss::Book book;
    std::string error;
    ASSERT_EQ(book.ReadText(kLineTemplate, &error), platform::ss::kSSOk) << error;
    BookFormSheet sheet(book);
    TaxForm form;
    form.FormID = "kyifta01";
    TaxFormFill fill(calcs, form, "D", false, "03/15/2026");
    ASSERT_TRUE(fill.Fill(sheet, "KY"));
    EXPECT_TRUE(fill.HasData());
    EXPECT_DOUBLE_EQ(sheet.Number("AvgDPF1"), 5.37);
    EXPECT_EQ(book.GetTextRC(2, 3), ".220");  // Kentucky's rates show three decimals, every member of the series
    EXPECT_DOUBLE_EQ(book.GetNumberRC(2, 5), 559);
    // 559 gallons at the surcharge of $0.105 is 58.695: half-up, 58.70.
    EXPECT_DOUBLE_EQ(book.GetNumberRC(2, 7), 34.98);
    EXPECT_DOUBLE_EQ(book.GetNumberRC(2, 8), 58.70);
    std::vector<IftaFuelSummary> fuels;
    std::vector<IftaLineInput> lines;
    CollectIftaInputs(calcs, fuels, lines);
    const IftaReturnFigures figures = ComputeIftaReturn(fuels, lines, 0, 0);
    ASSERT_EQ(figures.lines.front().input.jurisdiction, "KY");
    EXPECT_EQ(CentsText(figures.lines.front().taxCents + figures.lines.front().surchargeCents),
              CentsText(static_cast<int64_t>(book.GetNumberRC(2, 9) * 100 + 0.5)));
    EXPECT_FALSE(sheet.HasName("StateDist1"));
    EXPECT_EQ(sheet.Text("StateDist1"), "");
}

DERVANE_DB_TEST_SUITE(BookFormSheetTest);

}  // namespace
