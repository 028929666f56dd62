// The IFTA return's figures against a return computed by hand from the public rules, the exact rounding of cents
// and miles per gallon, months late, and the inputs collected from a computed quarter on both engines.
#include "tax/IftaReturn.h"

#include "tax/DV_TaxCalcs.h"
#include "tax/TaxFixture.h"

#include <gmock/gmock.h>

using taxtest::Leg;
using taxtest::Stop;
using taxtest::Unit;

namespace {

// Diesel fleet of 10,000 miles on 1,862 gallons: 5.37056... miles per gallon, used as 5.37.
const std::vector<IftaFuelSummary> kFleet = {{"D", 10000, 1862, 0}};
const std::vector<IftaLineInput> kLines = {
    {"KY", "D", 3000, 3000, 400, 0.22, 0.105},  // 559 taxable gallons; surcharge 58.695 is 58.70
    {"TX", "D", 4000, 4000, 900, 0.20, 0},      // 745 taxable gallons, 155 paid beyond them: a credit
    {"OH", "D", 2500, 2500, 300, 0.47, 0},      // 466
    {"VA", "D", 500, 500, 0, 0.327, 0.143},     // 93
};

std::vector<std::string> LineTexts(const IftaReturnFigures& figures) {
    std::vector<std::string> out;
    for (const IftaLine& l : figures.lines) {
        out.push_back(l.input.jurisdiction + " " + std::to_string(l.taxableGallons) + " " +
                      std::to_string(l.netTaxableGallons) + " " + CentsText(l.taxCents) + " " +
                      CentsText(l.surchargeCents) + " " + CentsText(l.interestCents));
    }
    return out;
}

TEST(IftaReturn, FiguresOfAReturnFiledOnTime) {
    IftaReturnFigures figures = ComputeIftaReturn(kFleet, kLines, 0, 7500);
    EXPECT_EQ(figures.fuels[0].mpgHundredths, 537);
    EXPECT_THAT(LineTexts(figures), ::testing::ElementsAre("KY 559 159 34.98 58.70 0.00", "TX 745 -155 -31.00 0.00 0.00",
                                                           "OH 466 166 78.02 0.00 0.00", "VA 93 93 30.41 13.30 0.00"));
    EXPECT_EQ(CentsText(figures.taxCents), "184.41");
    EXPECT_EQ(figures.penaltyCents, 0);
    EXPECT_EQ(CentsText(figures.TotalDueCents()), "184.41");
}

TEST(IftaReturn, LateReturnOwesInterestPerJurisdictionOwedAndThePenalty) {
    IftaReturnFigures figures = ComputeIftaReturn(kFleet, kLines, 2, 7500);
    // Two months at 0.75%: KY 93.68 -> 1.41, OH 78.02 -> 1.17, VA 43.71 -> 0.66; the credit earns none.
    std::vector<std::string> interest;
    for (const IftaLine& l : figures.lines) interest.push_back(CentsText(l.interestCents));
    EXPECT_THAT(interest, ::testing::ElementsAre("1.41", "0.00", "1.17", "0.66"));
    EXPECT_EQ(CentsText(figures.interestCents), "3.24");
    EXPECT_EQ(CentsText(figures.penaltyCents), "50.00");  // 10% of 184.41 is less than $50
    EXPECT_EQ(CentsText(figures.TotalDueCents()), "237.65");
    std::vector<IftaLineInput> big = {{"OH", "D", 100000, 100000, 0, 0.47, 0}};
    // 20,000 taxable gallons at $0.47: $9,400.00 of tax, so 10% is more than $50.
    EXPECT_EQ(CentsText(ComputeIftaReturn({{"D", 100000, 20000, 0}}, big, 1, 7500).penaltyCents), "940.00");
}

TEST(IftaReturn, RoundingIsExactDecimalHalfUp) {
    struct Case {
        int64_t numerator, denominator, quotient;
    };
    // A negative denominator turns the sign of the quotient, and its halves still round away from zero.
    const Case cases[] = {{6005, 1000, 6}, {6500, 1000, 7}, {-6500, 1000, -7}, {-6499, 1000, -6}, {1, 3, 0},
                          {2, 3, 1},       {7, -2, -4},     {-7, -2, 4},      {5, -3, -2}};
    for (const Case& c : cases) EXPECT_EQ(DivideHalfUp(c.numerator, c.denominator), c.quotient) << c.numerator;
    // 1,001 gallons at $0.006005 is $6.011005; 1 gallon at 6.005 dollars stays 6.01 (never 6.00 from drift).
    EXPECT_EQ(CentsText(ComputeIftaReturn({{"D", 100, 100, 0}}, {{"X", "D", 1, 1, 0, 6.005, 0}}, 0, 0).taxCents), "6.01");
    EXPECT_EQ(CentsText(ComputeIftaReturn({{"D", 100, 100, 0}}, {{"X", "D", 1, 1, 2, 1.005, 0}}, 0, 0).taxCents), "-1.01");
    EXPECT_EQ(ToScaled(0.0285, 6), 28500);
    EXPECT_EQ(ToScaled(0.00734, 6), 7340);
    // No fuel: no miles per gallon and no taxable gallons, never a division by zero.
    auto empty = ComputeIftaReturn({{"D", 100, 0, 0}}, {{"X", "D", 100, 100, 0, 0.2, 0}}, 0, 0);
    EXPECT_EQ(empty.lines[0].taxableGallons, 0);
}

TEST(IftaReturn, MonthsLateCountEachMonthOrPartOfOne) {
    struct Case {
        const char *due, *filed;
        int months;
    };
    const Case cases[] = {{"2026-04-30", "2026-04-30", 0}, {"2026-04-30", "2026-05-01", 1},
                          {"2026-04-30", "2026-05-31", 1}, {"2026-04-30", "2026-06-01", 2},
                          {"2026-04-30", "2027-04-30", 12}, {"2026-01-31", "2026-02-28", 1},
                          {"2026-01-31", "2026-03-01", 2},  {"2026-04-30", "2026-03-01", 0}};
    for (const Case& c : cases) EXPECT_EQ(MonthsLate(c.due, c.filed), c.months) << c.due << " " << c.filed;
}

class IftaInputsTest : public taxtest::TaxTest {};

TEST_P(IftaInputsTest, InputsComeFromTheComputedQuarter) {
    AddUnit({.id = "U1"});
    AddTrip("T1", "U1");
    AddLeg({.trip = "T1", .jurisdiction = "KY", .date = "2024-05-01", .toll = 10, .nonToll = 2990});
    AddLeg({.trip = "T1", .jurisdiction = "TX", .date = "2024-05-01", .nonToll = 4000});
    AddLeg({.trip = "T1", .jurisdiction = "AK", .date = "2024-05-01", .nonToll = 3000});  // not a member: no line
    AddStop({.trip = "T1", .jurisdiction = "KY", .date = "2024-05-01", .gallons = 399.6});
    AddStop({.trip = "T1", .jurisdiction = "TX", .date = "2024-05-01", .gallons = 1462.4, .bulk = 'Y'});
    AddRate(2024, 2, "KY", "D", 0.22);
    AddRate(2024, 2, "KY", "D", 0.105, 'Y');
    AddRate(2024, 2, "TX", "D", 0.20);
    AddRate(2024, 2, "OH", "D", 0.47);  // no distance or fuel there: no line
    DV_TaxCalcs calcs(2, 2024, true);
    std::vector<IftaFuelSummary> fuels;
    std::vector<IftaLineInput> lines;
    CollectIftaInputs(calcs, fuels, lines);
    ASSERT_EQ(fuels.size(), 1u);
    EXPECT_EQ(fuels[0].totalMiles, 10000);
    EXPECT_EQ(fuels[0].totalGallons, 1862);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].jurisdiction, "KY");
    EXPECT_EQ(lines[0].taxableMiles, 3000);
    EXPECT_EQ(lines[0].taxPaidGallons, 400);
    EXPECT_DOUBLE_EQ(lines[0].surchargeRate, 0.105);
    EXPECT_EQ(lines[1].jurisdiction, "TX");
    EXPECT_EQ(lines[1].taxPaidGallons, 1462);
    IftaReturnFigures figures = ComputeIftaReturn(fuels, lines, 0, 0);
    // KY 34.98 + 58.70; TX 745 - 1462 = -717 gallons at $0.20 = -143.40.
    EXPECT_EQ(CentsText(figures.taxCents), "-49.72");
}

// Purchases whose gallons add up to a half (22.1 + 161.2 + 12.2 = 195.5) round up: added one by one in binary they
// come to 195.49999999999997, as an engine that sums them in that order finds; another order may give 195.5.
TEST_P(IftaInputsTest, GallonsThatAddUpToAHalfRoundUp) {
    AddUnit({.id = "U1"});
    AddTrip("T1", "U1");
    AddLeg({.trip = "T1", .jurisdiction = "KY", .date = "2024-05-01", .nonToll = 500});
    for (const double gallons : {22.1, 161.2, 12.2})
        AddStop({.trip = "T1", .jurisdiction = "KY", .date = "2024-05-01", .gallons = gallons});
    AddRate(2024, 2, "KY", "D", 0.22);
    DV_TaxCalcs calcs(2, 2024, true);
    std::vector<IftaFuelSummary> fuels;
    std::vector<IftaLineInput> lines;
    CollectIftaInputs(calcs, fuels, lines);
    ASSERT_EQ(fuels.size(), 1u);
    EXPECT_EQ(fuels[0].totalGallons, 196);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].taxPaidGallons, 196);
}

// Fuel bought with the tax paid where the fleet drove no mile is a line of its own, a credit; a jurisdiction
// outside the agreement has no line even where the rate table holds a rate of it.
TEST_P(IftaInputsTest, FuelBoughtWhereTheFleetDidNotDriveIsALineAndANonMemberIsNone) {
    AddUnit({.id = "U1"});
    AddTrip("T1", "U1");
    AddLeg({.trip = "T1", .jurisdiction = "KY", .date = "2024-05-01", .nonToll = 1000});
    AddLeg({.trip = "T1", .jurisdiction = "AK", .date = "2024-05-01", .nonToll = 200});
    AddStop({.trip = "T1", .jurisdiction = "KY", .date = "2024-05-01", .gallons = 100});
    AddStop({.trip = "T1", .jurisdiction = "OH", .date = "2024-05-02", .gallons = 50});
    AddRate(2024, 2, "KY", "D", 0.22);
    AddRate(2024, 2, "OH", "D", 0.47);
    AddRate(2024, 2, "AK", "D", 0.08);
    DV_TaxCalcs calcs(2, 2024, true);
    std::vector<IftaFuelSummary> fuels;
    std::vector<IftaLineInput> lines;
    CollectIftaInputs(calcs, fuels, lines);
    ASSERT_EQ(fuels.size(), 1u);
    EXPECT_EQ(fuels[0].totalMiles, 1200);
    EXPECT_EQ(fuels[0].totalGallons, 150);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].jurisdiction, "KY");
    EXPECT_EQ(lines[1].jurisdiction, "OH");
    EXPECT_EQ(lines[1].totalMiles, 0);
    EXPECT_EQ(lines[1].taxPaidGallons, 50);
    // 8.00 miles per gallon: Kentucky 125 taxable gallons less 100 paid, 25 x $0.22 = 5.50; Ohio 50 paid there,
    // a credit of 50 x $0.47 = 23.50.
    EXPECT_EQ(CentsText(ComputeIftaReturn(fuels, lines, 0, 0).taxCents), "-18.00");
}

DERVANE_DB_TEST_SUITE(IftaInputsTest);

}  // namespace
