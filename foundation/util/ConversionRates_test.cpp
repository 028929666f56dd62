// The quarter's Canadian dollar rate from ConversionRates, with its fallbacks, on both engines.
#include "foundation/util/ConversionRates.h"

#include "testsupport/TestDatabase.h"

class ConversionRatesTest : public testsupport::DbTest {
protected:
    // The tests' own rates stand alone: the rates shipped with the database are taken out.
    void SetUp() override {
        testsupport::DbTest::SetUp();
        if (!IsSkipped() && !HasFatalFailure()) Exec("delete from ConversionRates");
    }
    // No database error box may come up in these tests: each would be a statement the engines refused.
    void TearDown() override {
        for (const auto& box : boxes.Shown()) {
            ADD_FAILURE() << box.title << ": " << box.text;
        }
        testsupport::DbTest::TearDown();
    }
};

TEST_P(ConversionRatesTest, EmptyTableFallsBackToOne) {
    EXPECT_DOUBLE_EQ(GetConversionRate(3, 2005), 1.0);
    EXPECT_DOUBLE_EQ(GetLatestConversionRate(), 1.0);
    int quarter = 3, year = 2005;
    EXPECT_FALSE(FindConversionRatePeriod(quarter, year));
    EXPECT_EQ(quarter, 0);
    EXPECT_EQ(year, 0);
}

TEST_P(ConversionRatesTest, RatesOfAQuarterAndTheLatest) {
    Exec("insert into ConversionRates (Year, Quarter, Rate) values (2004, 4, 0.76)");
    Exec("insert into ConversionRates (Year, Quarter, Rate) values (2005, 1, 0.81)");
    Exec("insert into ConversionRates (Year, Quarter, Rate) values (2005, 2, 0.8)");
    Exec("insert into ConversionRates (Year, Quarter, Rate) values (2003, 4, 0.7)");
    EXPECT_DOUBLE_EQ(GetConversionRate(1, 2005), 0.81);
    EXPECT_DOUBLE_EQ(GetConversionRate(4, 2004), 0.76);
    EXPECT_DOUBLE_EQ(GetConversionRate(3, 2005), 1.0);
    EXPECT_DOUBLE_EQ(GetLatestConversionRate(), 0.8) << "greatest year, then greatest quarter";

    int quarter = 1, year = 2005;
    EXPECT_TRUE(FindConversionRatePeriod(quarter, year));
    EXPECT_EQ(quarter, 1);
    EXPECT_EQ(year, 2005);

    quarter = 3, year = 2005; // no row yet: moves to the latest period
    EXPECT_FALSE(FindConversionRatePeriod(quarter, year));
    EXPECT_EQ(quarter, 2);
    EXPECT_EQ(year, 2005);
}

TEST_P(ConversionRatesTest, ZeroRateCountsAsMissing) {
    Exec("insert into ConversionRates (Year, Quarter, Rate) values (2005, 2, 0.8)");
    Exec("insert into ConversionRates (Year, Quarter, Rate) values (2005, 3, 0)");
    int quarter = 3, year = 2005;
    EXPECT_FALSE(FindConversionRatePeriod(quarter, year));
    EXPECT_EQ(quarter, 3) << "the latest row is the zero one";
    EXPECT_EQ(year, 2005);
    EXPECT_DOUBLE_EQ(GetConversionRate(3, 2005), 0.0);
}

// A quarter without its own rate converts at the latest earlier quarter's, across a year end, skipping a rate of
// 0; before the first rate there is none to take.
TEST_P(ConversionRatesTest, AQuarterWithoutItsRateTakesTheLatestBefore) {
    Exec("insert into ConversionRates (Year, Quarter, Rate) values (2004, 3, 0.74), (2004, 4, 0.76), "
         "(2005, 2, 0.8), (2005, 3, 0), (2006, 1, 0.9)");
    struct Case {
        int quarter, year;
        double rate;
        int rateQuarter, rateYear;  // the row it is of; 0 for none
    } cases[] = {{4, 2004, 0.76, 4, 2004},  // its own
                 {1, 2005, 0.76, 4, 2004},  // the last quarter of the year before
                 {2, 2005, 0.8, 2, 2005},   {3, 2005, 0.8, 2, 2005},  // a rate of 0 is none
                 {4, 2005, 0.8, 2, 2005},   // a later year's rate is not taken
                 {1, 2006, 0.9, 1, 2006},   {4, 2030, 0.9, 1, 2006},  // after the last rate entered
                 {2, 2004, 1.0, 0, 0}};     // before the first
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.quarter << " " << c.year);
        EXPECT_DOUBLE_EQ(ConversionRateAtOrBefore(c.quarter, c.year), c.rate);
        int quarter = 0, year = 0;
        double rate = 1.0;
        EXPECT_EQ(ConversionRatePeriodAtOrBefore(c.quarter, c.year, quarter, year, rate), c.rateYear != 0);
        EXPECT_EQ(quarter, c.rateQuarter);
        EXPECT_EQ(year, c.rateYear);
        EXPECT_DOUBLE_EQ(rate, c.rate);
    }
}

DERVANE_DB_TEST_SUITE(ConversionRatesTest);
