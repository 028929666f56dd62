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

DERVANE_DB_TEST_SUITE(ConversionRatesTest);
