// The owner-operator report generated on both engines without a window: fuel-only jurisdictions, a unit without
// taxable fuel, a unit left out, Newfoundland under its old and new codes, Georgia's unwritten surcharge row,
// light units, the rows left out when details are not asked for, and the owner and unit page breaks.
#include "reports/OOReport.h"
#include "reports/OUReport.h"

#include "reports/ReportFixture.h"
#include "reports/ReportWorkTables.h"
#include "tax/TaxWorkTables.h"

#include "foundation/db/DB_Record.h"
#include "foundation/report/RPT_Style.h"
#include "platform/os/MessageBox.h"
#include "platform/sql/FaultInjection.h"
#include "platform/window/Application.h"

#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>

#include <gtest/gtest.h>

using namespace reports::test;

namespace {

class OOReportTest : public testsupport::DbTest {
protected:
    static void SetUpTestSuite() { platform::Application::Ensure(); }
    void SetUp() override {
        DbTest::SetUp();
        if (IsSkipped()) return;
        Exec("insert into TaxRates (Year, Quarter, Jurisdiction, FuelAbbrev, Surcharge, TaxRate) values "
             "(2027, 2, 'GA', 'D', 'N', 0.30), (2027, 2, 'GA', 'D', 'Y', 0.05), (2027, 2, 'IN', 'D', 'N', 0.20), "
             "(2027, 2, 'NF', 'D', 'N', 0.50), (2027, 2, 'NL', 'D', 'N', 0.50), (2027, 2, 'OH', 'D', 'N', 0.40)");
        // Cole drives U1 (heavy) and U2 (light, 20,000 lb on two axles) and has U3, whose fuel is not taxable and
        // which drove nowhere; Dunn drives U4.
        Exec("insert into Units (ID, Driver, FuelType, GWeight, CGWeight, AxleCount) values "
             "('U1', 'Cole', 'Diesel', 80000, 80000, 5), ('U2', 'Cole', 'Diesel', 20000, 20000, 2), "
             "('U3', 'Cole', 'Diesel', 80000, 80000, 5), ('U4', 'Dunn', 'Diesel', 80000, 80000, 5)");
        Exec("insert into Trips (Number, UnitID) values ('T1', 'U1'), ('T2', 'U2'), ('T3', 'U3'), ('T4', 'U4')");
        Leg("T1", 1, "OH", 300, 'Y');
        Leg("T1", 2, "OH", 100, 'N');
        Leg("T1", 3, "GA", 100, 'Y');
        Leg("T1", 4, "NF", 50, 'Y');
        Leg("T1", 5, "NL", 50, 'Y');
        Stop("T1", 1, "IN", 50, 'Y');  // fuel only: a credit
        Stop("T1", 2, "OH", 30, 'Y');
        Stop("T1", 3, "GA", 40, 'Y');
        Leg("T2", 1, "OH", 200, 'Y');
        Stop("T2", 1, "OH", 10, 'N');  // tax-paid, not taxable: no average
        Stop("T3", 1, "OH", 25, 'N');
        Leg("T4", 1, "OH", 100, 'Y');
        Stop("T4", 1, "OH", 20, 'Y');
        SetQuarterOptions(*this, "OOR", 2, 2027, false);
    }
    void Leg(const char* trip, int sequence, const char* state, double miles, char loaded) {
        Exec(std::string("insert into TripLegs (TripNumber, LegSequence, Jurisdiction, EnterDate, TollMiles, "
                         "NonTollMiles, Taxable, Loaded) values ('") + trip + "', " + std::to_string(sequence) + ", '" +
             state + "', '2027-05-01 10:00:00', 0, " + std::to_string(miles) + ", 'Y', '" + loaded + "')");
    }
    void Stop(const char* trip, int sequence, const char* state, double gallons, char taxable) {
        Exec(std::string("insert into TripStops (TripNumber, StopSequence, Jurisdiction, StopDate, Gallons, Taxable, "
                         "TaxPaid) values ('") + trip + "', " + std::to_string(sequence) + ", '" + state +
             "', '2027-05-01 12:00:00', " + std::to_string(gallons) + ", '" + taxable + "', 'Y')");
    }
    // Generates the report with the two questions answered; its rows, and the page breaks as "row" texts.
    std::vector<std::string> Generate(bool details, bool ownerPages, std::vector<int>* breaks = nullptr) {
        boxes.Answer(details ? platform::BoxAnswer::Yes : platform::BoxAnswer::No);
        boxes.Answer(ownerPages ? platform::BoxAnswer::Yes : platform::BoxAnswer::No);
        OOReport report(1, "OOR");
        report.Generate();
        EXPECT_TRUE(report.success);
        EXPECT_EQ(report.next, nullptr);
        std::vector<std::string> rows;
        for (unsigned row = 0; row < report.GetRowCount(); ++row) rows.push_back(*report.GetRowText(row));
        if (breaks != nullptr) {
            for (unsigned at = 0; at < report.GetPageBreakCount(); ++at) breaks->push_back(report.GetPageBreak(at));
        }
        return rows;
    }
};

// A row of "%f" figures after its first cell.
std::string Row(const std::string& first, std::initializer_list<double> values) {
    std::string text = first;
    for (const double value : values) {
        char cell[32];
        std::snprintf(cell, sizeof cell, "\t%f", value);
        text += cell;
    }
    return text;
}

const std::vector<std::string>& Expected() {
    static const std::vector<std::string> rows{
        // U1: 600 miles on 120 taxable gallons, 5.0 MPG. Georgia: 20 used, 40 bought, -20 x 0.30; its surcharge
        // row (20 x 0.05 = 1.00) is not written but counts. Indiana, fuel only: -50 x 0.20. Newfoundland's NF and
        // NL legs in one row NL. Ohio: 300 loaded and 100 unloaded miles, 80 used, 30 bought.
        "Owner: Cole \tUnit: U1 \tTotal Miles\t600.000000\tTotal Gallons\t120.000000\tAverage MPG\t= 5.0000",
        Row("GA", {100, 100, 0, 20, 40, -20, -6, 0, -6}),
        Row("IN", {0, 0, 0, 0, 50, -50, -10, 0, -10}),
        Row("NL", {100, 100, 0, 20, 0, 20, 10, 0, 10}),
        Row("OH", {400, 300, 100, 80, 30, 50, 20, 0, 20}),
        Row("UNIT TOTAL", {600, 500, 100, 120, 120, 0, 15, 0, 15}),
        "",
        // U2, a light unit, has no taxable fuel: average 0, nothing calculated, its tax-paid fuel a credit. U3,
        // without distance or taxable fuel, is left out.
        "Owner: Cole \tUnit: U2 \tTotal Miles\t200.000000\tTotal Gallons\t0.000000\tAverage MPG\t= 0.0000",
        Row("OH", {200, 200, 0, 0, 10, -10, -4, 0, -4}),
        Row("UNIT TOTAL", {200, 200, 0, 0, 10, -10, -4, 0, -4}),
        "",
        "Owner: Cole",
        Row("OWNER TOTAL", {800, 700, 100, 120, 130, -10, 11, 0, 11}),
        "",
        "Owner: Dunn \tUnit: U4 \tTotal Miles\t100.000000\tTotal Gallons\t20.000000\tAverage MPG\t= 5.0000",
        Row("OH", {100, 100, 0, 20, 20, 0, 0, 0, 0}),
        Row("UNIT TOTAL", {100, 100, 0, 20, 20, 0, 0, 0, 0}),
        "",
        "Owner: Dunn",
        Row("OWNER TOTAL", {100, 100, 0, 20, 20, 0, 0, 0, 0}),
        "",
        Row("GRAND TOTAL", {900, 800, 100, 140, 150, -10, 11, 0, 11})};
    return rows;
}

// The report's own quarter's rates, or rates kept only up to an earlier quarter (the quarter before, or the last
// quarter of the year before: rates not yet entered for a new year's quarter): the report takes the latest, and
// says whose they are when they are not its quarter's.
TEST_P(OOReportTest, JurisdictionRowsUnitsAndOwnersWithTheirTotals) {
    struct Case {
        int year, quarter;  // of the rates
        std::vector<std::string> told;
    } const cases[] = {
        {2027, 2, {}},
        {2027, 1,
         {"There are no tax rates for the 2nd quarter of 2027: the report uses those of the 1st quarter of 2027."}},
        {2026, 4,
         {"There are no tax rates for the 2nd quarter of 2027: the report uses those of the 4th quarter of 2026."}},
    };
    std::string at = "Year=2027 and Quarter=2";
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.quarter << " " << c.year);
        const std::string to = "Year=" + std::to_string(c.year) + ", Quarter=" + std::to_string(c.quarter);
        Exec("update TaxRates set " + to + " where " + at);
        at = "Year=" + std::to_string(c.year) + " and Quarter=" + std::to_string(c.quarter);
        boxes.Clear();
        EXPECT_EQ(Generate(true, false), Expected());
        std::vector<std::string> told;
        for (const platform::BoxRequest& box : boxes.Shown())
            if (box.icon == platform::BoxIcon::Warning) told.push_back(box.text);
        EXPECT_EQ(told, c.told);
    }
}

TEST_P(OOReportTest, WithoutDetailsOnlyTheJurisdictionRowsAreLeftOut) {
    std::vector<std::string> expected;
    for (const std::string& row : Expected()) {
        if (row.empty() || row.rfind("Owner: ", 0) == 0 || row.find("TOTAL") != std::string::npos) {
            expected.push_back(row);
        }
    }
    EXPECT_EQ(Generate(false, false), expected);
}

TEST_P(OOReportTest, PageBreaksFallBeforeTheNextOwnerAndTheNextUnit) {
    // An owner's page break follows the owner's total; a unit's page break takes the place of the empty row
    // before the next unit.
    struct Case {
        bool ownerPages;
        const char* unitPages;
        std::vector<int> breaks;
        std::size_t rows;
    };
    const std::size_t all = Expected().size();
    for (const Case& c : std::vector<Case>{{false, "N", {}, all},
                                           {true, "N", {13}, all},
                                           {false, "Y", {6, 12}, all - 2},
                                           {true, "Y", {6, 12, 12}, all - 2}}) {
        Exec(std::string("update SelectionOptions set UnitPageBreak='") + c.unitPages + "' where SelectionCode='OOR'");
        std::vector<int> breaks;
        const auto rows = Generate(true, c.ownerPages, &breaks);
        EXPECT_EQ(breaks, c.breaks) << c.ownerPages << c.unitPages;
        EXPECT_EQ(rows.size(), c.rows) << c.ownerPages << c.unitPages;
    }
}

// In Canadian dollars the rates convert at the rate period's exchange rate; the database brings none for a
// quarter after its last (the third of 2026), and the latest before stands in, which the user is told. With the
// quarter's own rate nothing is said.
TEST_P(OOReportTest, InCanadianDollarsAQuarterWithoutItsExchangeRateSaysWhoseIsUsed) {
    Exec("update SelectionOptions set CurrencyUnitsRpt='CDN' where SelectionCode='OOR'");
    ASSERT_EQ(DBCountRows("ConversionRates", "Year >= 2027"), 0);
    const std::vector<std::vector<std::string>> expected = {
        {"There is no U.S./Canada exchange rate for the 2nd quarter of 2027 in the database: the report converts its "
         "rates at the rate of the 3rd quarter of 2026 (0.7151 U.S. dollars for one Canadian dollar)."},
        {}};
    for (const auto& told : expected) {
        if (told.empty()) Exec("insert into ConversionRates (Year, Quarter, Rate) values (2027, 2, 0.8)");
        boxes.Clear();
        Generate(true, false);
        std::vector<std::string> shown;
        for (const platform::BoxRequest& box : boxes.Shown())
            if (box.icon == platform::BoxIcon::Warning) shown.push_back(box.text);
        EXPECT_EQ(shown, told);
    }
}

TEST_P(OOReportTest, AJurisdictionRowIsConvertedRoundedAndTaxedInTheReportsUnits) {
    // Ohio's row as read (miles, gallons, US$ per gallon), computed at the unit's average; Canadian dollars at 0.80
    // US$ each. A rate per gallon becomes one per the report's own volume unit, so that the fuel and its rate agree.
    struct Case {
        const char* distance;
        const char* fuel;
        const char* currency;
        double taxable, loaded, unloaded, taxPaid, rate;
        bool surcharge;
        double mileage, average;
        const char* computed;  // taxable|loaded|unloaded|calculated|tax-paid|net|rate|fuel tax|total
    };
    for (const Case& c : std::vector<Case>{
             // Whole distances and fuel; 123 / 5 = 24.6 gallons used, 25.
             {"M", "G", "US", 123.4, 100.4, 23.0, 20.6, 0.40, false, 2.5, 5, "123|100|23|25|21|4|0.4|1.6|4.1"},
             // Average 0: nothing calculated, the purchase a credit.
             {"M", "G", "US", 100, 100, 0, 10, 0.40, false, 0, 0, "100|100|0|0|10|-10|0.4|-4|-4"},
             // A surcharge row counts no tax-paid fuel.
             {"M", "G", "US", 100, 100, 0, 30, 0.05, true, 0, 4, "100|100|0|25|0|25|0.05|1.25|1.25"},
             // Litres: 10 gallons are 37.85 litres, 38; 0.40 US$ a gallon is 0.1057 a litre.
             {"M", "L", "US", 100, 100, 0, 10, 0.40, false, 0, 2, "100|100|0|50|38|12|0.1057|1.27|1.27"},
             // Canadian dollars per gallon: 0.50.
             {"M", "G", "CDN", 100, 100, 0, 10, 0.40, false, 0, 2, "100|100|0|50|10|40|0.5|20|20"},
             // Kilometres, litres and Canadian dollars: 161 km, 80.5 litres used (81); 0.40 US$ a gallon is 0.1057
             // US$ a litre, 0.1321 C$.
             {"K", "L", "CDN", 100, 100, 0, 10, 0.40, false, 0, 2, "161|161|0|81|38|43|0.1321|5.68|5.68"}}) {
        Exec(std::string("update SelectionOptions set DistUnitsReport='") + c.distance + "', FuelUnitsReport='" +
             c.fuel + "', CurrencyUnitsRpt='" + c.currency + "' where SelectionCode='OOR'");
        OOReport report(1, "OOR");
        report.conversionRate = 0.8;
        OOStateRow row;
        row.state = "OH";
        row.taxable = c.taxable;
        row.loaded = c.loaded;
        row.unloaded = c.unloaded;
        row.taxPaid = c.taxPaid;
        row.rate = c.rate;
        row.surcharge = c.surcharge;
        row.mileageTax = c.mileage;
        report.ComputeStateRow(row, c.average);
        char computed[200];
        std::snprintf(computed, sizeof computed, "%g|%g|%g|%g|%g|%g|%g|%g|%g", row.taxable, row.loaded, row.unloaded,
                      row.calculated, row.taxPaid, row.net, row.rate, row.fuelTax, row.total);
        EXPECT_STREQ(computed, c.computed) << c.distance << c.fuel << c.currency << " " << c.taxable;
    }
}

TEST_P(OOReportTest, MileageTaxRoundsNewYorksRowsOneByOneAndSumsTheOthersPerRate) {
    // Two weight-distance rows of 100.5 miles each in New York (0.0308 per mile) and in Kentucky (0.0285): New
    // York taxes each row's whole miles (101 x 0.0308 = 3.11, twice), Kentucky their sum per rate (201 x 0.0285 =
    // 5.73). In kilometres a New York row is 162 km, Kentucky's sum 323 km, at the rate per kilometre (New York's
    // 0.0191382 US$, 0.0239228 C$ at 0.80 US$).
    ASSERT_TRUE(PrepareTaxWorkTables());
    ASSERT_TRUE(EmptyTaxWorkTable("WDTaxData"));
    Exec("insert into WDTaxData (UnitID, State, Miles, Rate) values ('U1', 'NY', 100.5, 0.0308), "
         "('U1', 'NY', 100.5, 0.0308), ('U1', 'KY', 100.5, 0.0285), ('U1', 'KY', 100.5, 0.0285), "
         "('U2', 'NY', 1000, 0.0308)");
    struct Case {
        const char* distance;
        const char* currency;
        double newYork, kentucky;
    };
    for (const Case& c : std::vector<Case>{{"M", "US", 6.22, 5.73},
                                           {"K", "US", 6.20, 5.72},
                                           {"M", "CDN", 7.78, 7.16},
                                           {"K", "CDN", 7.76, 7.15}}) {
        Exec(std::string("update SelectionOptions set DistUnitsReport='") + c.distance + "', CurrencyUnitsRpt='" +
             c.currency + "' where SelectionCode='OOR'");
        OOReport report(1, "OOR");
        report.conversionRate = 0.8;
        for (const auto& [state, tax] : {std::pair{"NY", c.newYork}, std::pair{"KY", c.kentucky}}) {
            OOStateRow row;
            row.state = state;
            row.mileageTax = 1;  // the tax adds to what the row holds
            report.AddMileageTax(row, "U1");
            EXPECT_NEAR(row.mileageTax, 1 + tax, 1e-9) << c.distance << c.currency << " " << state;
        }
    }
}

TEST_P(OOReportTest, HeadingsNameTheReportsUnits) {
    struct Case {
        const char* distance;
        const char* fuel;
        const char* currency;
        const char* second;
        const char* third;
        const char* average;
    };
    for (const Case& c : std::vector<Case>{
             {"M", "G", "US", "\tMiles\tMiles\tMiles\tGallons\tGallons\tNet Fuel\tTax/Credit\tTax/Credit\tRefund",
              "\tDriven\tDriven\tDriven\tCalculated\tPurchased\tGallons\tUS $\tUS $\tUS $", "MPG"},
             {"K", "L", "CDN", "\tKMs\tKMs\tKMs\tLiters\tLiters\tNet Fuel\tTax/Credit\tTax/Credit\tRefund",
              "\tDriven\tDriven\tDriven\tCalculated\tPurchased\tLiters\tCanadian $\tCanadian $\tCanadian $",
              "KPL"}}) {
        Exec(std::string("update SelectionOptions set DistUnitsReport='") + c.distance + "', FuelUnitsReport='" +
             c.fuel + "', CurrencyUnitsRpt='" + c.currency + "' where SelectionCode='OOR'");
        OOReport report(1, "OOR");
        report.WriteHeadings(report);
        const RPT_Report& headings = report.ColumnHeadings();
        ASSERT_EQ(headings.GetRowCount(), 3u);
        EXPECT_EQ(*headings.GetRowText(0),
                  "State\tTaxable\tLoaded\tUnloaded\tTotal\tTax Paid\tState\tFuel\tMileage\tOwed/");
        EXPECT_EQ(*headings.GetRowText(1), c.second);
        EXPECT_EQ(*headings.GetRowText(2), c.third);
        ASSERT_NE(headings.GetRowStyle(2), nullptr);
        EXPECT_EQ(headings.GetRowStyle(2)->GetName(), "BottomLine");
        EXPECT_EQ(report.averageName, c.average);
    }
}

TEST_P(OOReportTest, QuebecUnderItsOldAndNewCodesIsOneRowAlsoWhenTheReportIsRestrictedToIt) {
    // U4 drove 60 loaded miles in Quebec under "PQ" and 40 unloaded under "QC", and bought 20 taxable gallons under
    // "PQ" and 10 others under "QC", all tax-paid: 200 miles on 40 taxable gallons, 5 MPG. One row "QC" holds both
    // codes (100 miles, 20 used, 30 bought, -10 x 0.25). Restricted to "QC" the report keeps both codes and nothing
    // else; restricted to Ohio, neither.
    Exec("insert into TaxRates (Year, Quarter, Jurisdiction, FuelAbbrev, Surcharge, TaxRate) values "
         "(2027, 2, 'PQ', 'D', 'N', 0.25), (2027, 2, 'QC', 'D', 'N', 0.25)");
    Leg("T4", 2, "PQ", 60, 'Y');
    Leg("T4", 3, "QC", 40, 'N');
    Stop("T4", 2, "PQ", 20, 'Y');
    Stop("T4", 3, "QC", 10, 'N');
    const std::string quebec = Row("QC", {100, 60, 40, 20, 30, -10, -2.5, 0, -2.5});
    const std::string ohio = Row("OH", {100, 100, 0, 20, 20, 0, 0, 0, 0});
    struct Case {
        const char* restriction;  // empty: every jurisdiction
        std::vector<std::string> rows;
    };
    for (const Case& c : std::vector<Case>{{"", {ohio, quebec}},
                                           {"QC", {quebec}},
                                           {"OH", {ohio}}}) {
        Exec("delete from SelectedStates where SelectionCode='OOR'");
        Exec(std::string("update SelectionOptions set RestrictByJuris='") + (*c.restriction ? "Y" : "N") +
             "' where SelectionCode='OOR'");
        if (*c.restriction) {
            Exec(std::string("insert into SelectedStates (SelectionCode, Jurisdiction) values ('OOR', '") +
                 c.restriction + "')");
        }
        const std::vector<std::string> rows = Generate(true, false);
        // U4's rows: between its heading and its unit total.
        const auto heading = std::find_if(rows.begin(), rows.end(), [](const std::string& row) {
            return row.rfind("Owner: Dunn \tUnit: U4 ", 0) == 0;
        });
        ASSERT_NE(heading, rows.end()) << c.restriction;
        const auto total = std::find_if(heading, rows.end(), [](const std::string& row) {
            return row.rfind("UNIT TOTAL", 0) == 0;
        });
        EXPECT_EQ(std::vector<std::string>(heading + 1, total), c.rows) << c.restriction;
    }
}

TEST_P(OOReportTest, ASurchargeKeptOnlyUnderQuebecsOldCodeTaxesAllOfQuebec) {
    // As above, with a surcharge of 0.05 kept under "PQ" alone: its row counts Quebec's whole 100 miles, 20 gallons
    // used, 1.00.
    Exec("insert into TaxRates (Year, Quarter, Jurisdiction, FuelAbbrev, Surcharge, TaxRate) values "
         "(2027, 2, 'PQ', 'D', 'N', 0.25), (2027, 2, 'PQ', 'D', 'Y', 0.05), (2027, 2, 'QC', 'D', 'N', 0.25)");
    Leg("T4", 2, "PQ", 60, 'Y');
    Leg("T4", 3, "QC", 40, 'N');
    Stop("T4", 2, "PQ", 20, 'Y');
    Stop("T4", 3, "QC", 10, 'N');
    const std::vector<std::string> rows = Generate(true, false);
    EXPECT_NE(std::find(rows.begin(), rows.end(), Row("QC", {100, 60, 40, 20, 30, -10, -2.5, 0, -2.5})), rows.end());
    EXPECT_NE(std::find(rows.begin(), rows.end(), "QC-S/C\t\t\t\t20.000000\t\t20.000000\t1.000000\t\t1.000000"),
              rows.end());
}

TEST_P(OOReportTest, WhenTheRatesCannotBeReadTheUnitHeadingsStillShowThisRunsFigures) {
    // The over/under report left a row of its own in the work table; the rates' select fails (a column is gone).
    // The units keep their headings, with their figures of this run, and get no rows.
    ASSERT_TRUE(PrepareReportWorkTables());
    Exec("insert into OOTaxData (Unit, State, TollMiles, TotalMiles, TaxableMiles, TaxableGallons) values "
         "('U4', 'OH', 'N', 999, 999, 99)");
    Exec("alter table TaxRates rename column Surcharge to SurchargeGone");
    std::vector<std::string> headings;
    for (const std::string& row : Generate(true, false)) {
        if (row.find("\tUnit: ") != std::string::npos) headings.push_back(row);
        EXPECT_EQ(row.rfind("OH\t", 0), std::string::npos) << row;
    }
    EXPECT_EQ(headings, (std::vector<std::string>{Expected()[0], Expected()[7], Expected()[14]}));
    Exec("alter table TaxRates rename column SurchargeGone to Surcharge");
}

TEST_P(OOReportTest, RowsPastTheLimitContinueInASecondPartUnderTheSameHeadings) {
    // 4,100 units of one owner, each 100 Ohio miles on 20 gallons: three rows for the first unit and four for each
    // further one, so the part holds 16,103 rows after the 4,026th unit, and the 4,027th starts part 2.
    Exec("delete from TripLegs");
    Exec("delete from TripStops");
    Exec("insert into Units (ID, Driver, FuelType) with recursive n(i) as (select 1 union all select i + 1 from n "
         "where i < 4100) select 'V' || i, 'Vance', 'Diesel' from n");
    Exec("insert into Trips (Number, UnitID) select 'W' || ID, ID from Units where ID like 'V%'");
    Exec("insert into TripLegs (TripNumber, LegSequence, Jurisdiction, EnterDate, TollMiles, NonTollMiles) select "
         "'W' || ID, 1, 'OH', '2027-05-02 08:00:00', 0, 100 from Units where ID like 'V%'");
    Exec("insert into TripStops (TripNumber, StopSequence, Jurisdiction, StopDate, Gallons) select 'W' || ID, 1, "
         "'OH', '2027-05-02 09:00:00', 20 from Units where ID like 'V%'");
    boxes.Answer(platform::BoxAnswer::Yes);
    boxes.Answer(platform::BoxAnswer::No);
    OOReport report(1, "OOR");
    report.Generate();
    ASSERT_NE(report.next, nullptr);
    const DV_Report& second = *report.next;
    EXPECT_EQ(second.next, nullptr);
    EXPECT_EQ(report.GetRowCount(), 16103u);
    EXPECT_EQ(second.GetRowCount(), 74u * 4 + 5);
    EXPECT_EQ(second.code, "OOR");
    EXPECT_EQ(second.title, report.title + " 2");
    ASSERT_EQ(second.ColumnHeadings().GetRowCount(), 3u);
    for (unsigned row = 0; row < 3; ++row) {
        EXPECT_EQ(*second.ColumnHeadings().GetRowText(row), *report.ColumnHeadings().GetRowText(row));
    }
    for (unsigned column = 0; column < 10; ++column) {
        const RPT_Style* first = report.GetColumnStyle(column);
        const RPT_Style* next = second.GetColumnStyle(column);
        ASSERT_NE(first, nullptr);
        ASSERT_NE(next, nullptr);
        EXPECT_EQ(next->GetName(), first->GetName()) << column;
    }
    EXPECT_EQ(*second.GetRowText(0), "");
    EXPECT_EQ(second.GetRowText(1)->rfind("Owner: Vance \tUnit: ", 0), 0u);
    EXPECT_EQ(*second.GetRowText(second.GetRowCount() - 1),
              Row("GRAND TOTAL", {410000, 410000, 0, 82000, 82000, 0, 0, 0, 0}));
    report.DeleteNextParts();
}

// The over/under report over the same quarter: U1's totals row shows its taxable fuel and its rows the tax-paid
// fuel (here the same 120 gallons); Indiana, where U1 only bought fuel, shows no distance, nothing calculated and
// the whole purchase as its comparison at either average.
TEST_P(OOReportTest, OverUnderShowsAFuelOnlyJurisdictionAsAWholePurchaseOver) {
    SetQuarterOptions(*this, "OVU", 2, 2027, false);
    OUReport report;
    report.Generate();
    EXPECT_TRUE(report.success);
    std::vector<std::string> rows;
    for (unsigned row = 0; row < report.GetRowCount(); ++row) rows.push_back(*report.GetRowText(row));
    auto has = [&](const std::string& row) { return std::find(rows.begin(), rows.end(), row) != rows.end(); };
    EXPECT_TRUE(has("Totals for\t U1\t600.000000\t120.000000\t5.000000\tMPG\t\t")) << ::testing::PrintToString(rows);
    EXPECT_TRUE(has("IN\t U1\t0.000000\t50.000000\t0.000000\t50.000000\t0.000000\t50.000000"))
        << ::testing::PrintToString(rows);
}

// A tax year typed with two digits is the year the database reads ("27-4-01" is 2027): the weight-distance
// jurisdictions are those of 2027 (no Arizona or Idaho, which have no rates and would stop the report), and both
// reports show what the four-digit year shows.
TEST_P(OOReportTest, ATaxYearOfTwoDigitsIsTheYearItsRowsAreOf) {
    SetQuarterOptions(*this, "OOR", 2, 27, false);
    EXPECT_EQ(Generate(true, false), Expected());
    EXPECT_EQ(boxes.Shown().size(), 2u);  // the two questions, no error
    const auto overUnder = [&](int year) {
        SetQuarterOptions(*this, "OVU", 2, year, false);
        OUReport report;
        report.Generate();
        EXPECT_TRUE(report.success) << year;
        std::vector<std::string> rows;
        for (unsigned row = 0; row < report.GetRowCount(); ++row) rows.push_back(*report.GetRowText(row));
        return rows;
    };
    const std::vector<std::string> twoDigits = overUnder(27);
    EXPECT_FALSE(twoDigits.empty());
    EXPECT_EQ(twoDigits, overUnder(2027));
}

// A jurisdiction's distance in the over/under report is every mile driven there, laden or empty: U1's 300 loaded
// and 100 unloaded Ohio miles at the fleet's 900 miles per 140 gallons use 62.222222 gallons (30 bought: 32.222222
// under), at U1's own 600 / 120 = 5 miles per gallon 80 (50 under).
TEST_P(OOReportTest, OverUnderCountsLoadedAndUnloadedMiles) {
    SetQuarterOptions(*this, "OVU", 2, 2027, false);
    OUReport report;
    report.Generate();
    ASSERT_TRUE(report.success);
    std::vector<std::string> rows;
    for (unsigned row = 0; row < report.GetRowCount(); ++row) rows.push_back(*report.GetRowText(row));
    const std::string ohio = "OH\t U1\t400.000000\t30.000000\t62.222222\t-32.222222\t80.000000\t-50.000000";
    EXPECT_NE(std::find(rows.begin(), rows.end(), ohio), rows.end()) << ::testing::PrintToString(rows);
}

// The over/under report with several units: each unit's jurisdiction rows stand under its own totals row, in the
// order of the jurisdictions, and none of another unit's; the unit without data (U3) has no section. U1's legs under
// NF and NL make one row NL, as in the owner-operator report.
TEST_P(OOReportTest, OverUnderListsEachUnitsRowsUnderItsOwnTotals) {
    SetQuarterOptions(*this, "OVU", 2, 2027, false);
    OUReport report;
    report.Generate();
    ASSERT_TRUE(report.success);
    std::vector<std::string> sections;  // "U1: GA IN ..." per unit, in the report's order
    for (unsigned row = 0; row < report.GetRowCount(); ++row) {
        const std::string& text = *report.GetRowText(row);
        if (text.rfind("Totals for\t ", 0) == 0) {
            sections.push_back(text.substr(12, text.find('\t', 12) - 12) + ":");
        } else if (!sections.empty() && text.size() > 4 && text[2] == '\t') {
            const std::string unit = text.substr(4, text.find('\t', 4) - 4);
            EXPECT_EQ(sections.back().substr(0, unit.size() + 1), unit + ":") << text;
            sections.back() += " " + text.substr(0, 2);
        }
    }
    EXPECT_EQ(sections, (std::vector<std::string>{"U1: GA IN NL OH", "U2: OH", "U4: OH"}));
}

// The over/under report reads every unit's rows of OOTaxData in one pass. Each engine call of that read failed in
// turn: the read answers false and keeps no rows, so that no unit passes for one without rows; read again, whole,
// it gives each unit's rows in the order of the jurisdictions and the toll flag.
TEST_P(OOReportTest, AUnitRowsReadThatBreaksOffKeepsNoRows) {
    ASSERT_TRUE(PrepareReportWorkTables());
    Exec("delete from OOTaxData");
    Exec("insert into OOTaxData (Unit, State, TollMiles, TotalMiles, TaxableMiles, LoadedMiles, TaxPaidGallons) "
         "values ('U4', 'OH', 'N', 400, 400, 300, 80), ('U1', 'OH', 'N', 100, 100, 50, 20), "
         "('U4', 'NY', 'Y', 30, 30, 30, 0), ('U4', 'IN', 'N', 50, 50, 0, NULL), ('U4', 'NY', 'N', 70, 70, 0, 5)");
    const auto text = [](const std::unordered_map<std::string, std::vector<OOStateRow>>& rows) {
        std::string all;
        for (const char* unit : {"U1", "U2", "U4"}) {
            const auto found = rows.find(unit);
            if (found == rows.end()) continue;
            all += std::string(unit) + ":";
            for (const OOStateRow& row : found->second) {
                char cell[96];
                std::snprintf(cell, sizeof cell, " %s %g/%g/%g/%g", row.state.c_str(), row.loaded, row.unloaded,
                              row.taxable, row.taxPaid);
                all += cell;
            }
            all += ";";
        }
        return all;
    };
    const std::string whole = "U1: OH 50/50/100/20;U4: IN 0/50/50/0 NY 0/70/70/5 NY 30/0/30/0 OH 300/100/400/80;";
    long calls = 0;
    {
        OUReport report;
        std::unordered_map<std::string, std::vector<OOStateRow>> rows;
        const long before = platform::sql::EngineCalls();
        ASSERT_TRUE(report.ReadUnitRows(rows));
        calls = platform::sql::EngineCalls() - before;
        EXPECT_EQ(text(rows), whole);
    }
    ASSERT_GT(calls, 3);
    for (long step = 1; step <= calls; ++step) {
        OUReport report;
        std::unordered_map<std::string, std::vector<OOStateRow>> rows;
        platform::sql::InjectFault(step);
        const bool read = report.ReadUnitRows(rows);
        const bool delivered = platform::sql::FaultDelivered();
        platform::sql::InjectFault(0);
        ASSERT_TRUE(delivered) << "step " << step;
        EXPECT_FALSE(read) << "step " << step;
        EXPECT_TRUE(rows.empty()) << "step " << step;
        ASSERT_TRUE(report.ReadUnitRows(rows)) << "step " << step;
        EXPECT_EQ(text(rows), whole) << "step " << step;
    }
}

// The over/under report starts a new part at 16,000 rows, not at the owner-operator report's 16,100: three rows
// of the selection, then four per unit (4,100 units, each 100 Ohio miles on 20 gallons), so the 4,001st unit finds
// 16,003 rows and opens part 2, which gets the three heading rows.
TEST_P(OOReportTest, OverUnderRowsPastSixteenThousandContinueInASecondPart) {
    Exec("delete from TripLegs");
    Exec("delete from TripStops");
    Exec("insert into Units (ID, Driver, FuelType) with recursive n(i) as (select 1 union all select i + 1 from n "
         "where i < 4100) select 'V' || i, 'Vance', 'Diesel' from n");
    Exec("insert into Trips (Number, UnitID) select 'W' || ID, ID from Units where ID like 'V%'");
    Exec("insert into TripLegs (TripNumber, LegSequence, Jurisdiction, EnterDate, TollMiles, NonTollMiles) select "
         "'W' || ID, 1, 'OH', '2027-05-02 08:00:00', 0, 100 from Units where ID like 'V%'");
    Exec("insert into TripStops (TripNumber, StopSequence, Jurisdiction, StopDate, Gallons) select 'W' || ID, 1, "
         "'OH', '2027-05-02 09:00:00', 20 from Units where ID like 'V%'");
    SetQuarterOptions(*this, "OVU", 2, 2027, false);
    OUReport report;
    report.Generate();
    ASSERT_NE(report.next, nullptr);
    const DV_Report& second = *report.next;
    EXPECT_EQ(second.next, nullptr);
    EXPECT_EQ(report.GetRowCount(), 16003u);
    EXPECT_EQ(second.GetRowCount(), 100u * 4);
    EXPECT_EQ(second.code, "OVU");
    ASSERT_EQ(second.ColumnHeadings().GetRowCount(), 3u);
    for (unsigned row = 0; row < 3; ++row) {
        EXPECT_EQ(*second.ColumnHeadings().GetRowText(row), *report.ColumnHeadings().GetRowText(row));
    }
    EXPECT_EQ(*second.GetRowText(0), " ");
    EXPECT_EQ(second.GetRowText(1)->rfind("Totals for\t V", 0), 0u);
    report.DeleteNextParts();
}

// Every engine call of a good run failed in turn. Whatever the database layer's box then says, the report lists
// every unit or ends without its closing totals: a grand total never stands under part of the units. A unit with
// its total shows every jurisdiction row of the good run: rates read in part count as rates not read (the units
// keep their headings alone, as when the rates cannot be selected).
TEST_P(OOReportTest, AReadThatBreaksOffLeavesNoTotalOfPartOfTheUnitsOrRates) {
    // The state cells of each unit's rows, by the unit's heading, and the headings in order.
    struct Shown {
        std::vector<std::string> headings;
        std::map<std::string, std::vector<std::string>> states;
        bool grandTotal = false;
    };
    auto read = [](const std::vector<std::string>& rows) {
        Shown shown;
        std::string heading;
        for (const std::string& row : rows) {
            const std::string first = row.substr(0, row.find('\t'));
            if (row.find("\tUnit: ") != std::string::npos) {
                heading = row.substr(0, row.find("\tTotal "));
                shown.headings.push_back(heading);
            } else if (first == "UNIT TOTAL") {
                shown.states[heading].push_back(first);
            } else if (first == "GRAND TOTAL") {
                shown.grandTotal = true;
            } else if (!heading.empty() && !row.empty() && first.rfind("Owner", 0) != 0 &&
                       first.find("TOTAL") == std::string::npos) {
                shown.states[heading].push_back(first);
            }
        }
        return shown;
    };
    const std::vector<std::string> wholeRows = Generate(true, false);
    ASSERT_EQ(wholeRows, Expected());
    const Shown whole = read(wholeRows);
    long calls = 0;
    {
        boxes.Answer(platform::BoxAnswer::Yes);
        boxes.Answer(platform::BoxAnswer::No);
        OOReport report(1, "OOR");
        const long before = platform::sql::EngineCalls();
        report.Generate();
        calls = platform::sql::EngineCalls() - before;
    }
    ASSERT_GT(calls, 5);
    for (long step = 1; step <= calls; ++step) {
        boxes.Answer(platform::BoxAnswer::Yes);
        boxes.Answer(platform::BoxAnswer::No);
        OOReport report(1, "OOR");
        platform::sql::InjectFault(step);
        report.Generate();
        const bool delivered = platform::sql::FaultDelivered();
        platform::sql::InjectFault(0);
        ASSERT_TRUE(delivered) << "step " << step;
        std::vector<std::string> rows;
        for (unsigned row = 0; row < report.GetRowCount(); ++row) rows.push_back(*report.GetRowText(row));
        const Shown shown = read(rows);
        if (shown.grandTotal) {
            EXPECT_EQ(shown.headings, whole.headings) << "step " << step << ": " << ::testing::PrintToString(rows);
        }
        for (const auto& [heading, states] : shown.states) {
            const auto found = whole.states.find(heading);
            ASSERT_NE(found, whole.states.end()) << heading;
            if (states.empty() || states.back() != "UNIT TOTAL") continue;
            EXPECT_EQ(states, found->second) << "step " << step << ": " << ::testing::PrintToString(rows);
        }
        report.DeleteNextParts();
    }
}

// The weight-distance rows and the jurisdictions' countries are read at a report's first row that needs them, each
// engine call of those reads failed in turn: the row then gets nothing (mileage) or stays as read (country), and the
// next row reads them whole, so it is computed as in a report without the failure: New York's rows counted once
// (in Canadian dollars at 0.80 US$, 101 x 0.0385 twice), Ontario's rate converted as Canada's (no rounding per
// litre before the currency).
TEST_P(OOReportTest, AMileageOrCountryReadThatFailsLeavesTheNextRowAsInAWholeRun) {
    ASSERT_TRUE(PrepareTaxWorkTables());
    ASSERT_TRUE(EmptyTaxWorkTable("WDTaxData"));
    Exec("insert into WDTaxData (UnitID, State, Miles, Rate) values ('U1', 'NY', 100.5, 0.0308), "
         "('U1', 'NY', 100.5, 0.0308), ('U1', 'KY', 100.5, 0.0285), ('U1', 'KY', 100.5, 0.0285)");
    Exec("update SelectionOptions set FuelUnitsReport='L', CurrencyUnitsRpt='CDN' where SelectionCode='OOR'");
    auto mileage = [](OOReport& report, const char* state) {
        OOStateRow row;
        row.state = state;
        report.AddMileageTax(row, "U1");
        return row.mileageTax;
    };
    // Ontario's 0.04 US$ a gallon at 0.80 US$ per C$: 0.0132 C$ a litre; rounded per litre first, as for a
    // jurisdiction of no country, 0.0133.
    auto rate = [](OOReport& report, const char* state) {
        OOStateRow row;
        row.state = state;
        row.taxable = 100;
        row.rate = 0.04;
        report.ComputeStateRow(row, 5);
        return row.rate;
    };
    {
        OOReport report(1, "OOR");
        report.conversionRate = 0.8;
        ASSERT_NEAR(mileage(report, "NY"), 7.78, 1e-9);
        ASSERT_NEAR(mileage(report, "KY"), 7.16, 1e-9);
        ASSERT_NEAR(rate(report, "ON"), 0.0132, 1e-12);
        ASSERT_NEAR(rate(report, "XX"), 0.0133, 1e-12);
    }
    struct Read {
        const char* name;
        std::function<double(OOReport&)> first, next;
        double whole;
    };
    for (const Read& read : std::vector<Read>{
             {"mileage", [&](OOReport& r) { return mileage(r, "NY"); }, [&](OOReport& r) { return mileage(r, "NY"); },
              7.78},
             {"country", [&](OOReport& r) { return rate(r, "ON"); }, [&](OOReport& r) { return rate(r, "ON"); },
              0.0132}}) {
        long calls = 0;
        {
            OOReport report(1, "OOR");
            report.conversionRate = 0.8;
            const long before = platform::sql::EngineCalls();
            read.first(report);
            calls = platform::sql::EngineCalls() - before;
        }
        ASSERT_GT(calls, 3) << read.name;
        for (long step = 1; step <= calls; ++step) {
            OOReport report(1, "OOR");
            report.conversionRate = 0.8;
            platform::sql::InjectFault(step);
            read.first(report);
            const bool delivered = platform::sql::FaultDelivered();
            platform::sql::InjectFault(0);
            ASSERT_TRUE(delivered) << read.name << ", step " << step;
            EXPECT_NEAR(read.next(report), read.whole, 1e-12) << read.name << ", step " << step;
        }
    }
}

// The over/under report reads every unit's sums of OOTaxData at its first unit. Each engine call of that read
// failed in turn: the first unit is then left out, as when its select fails, and the next unit reads the sums again,
// whole, rather than passing for a unit without data.
TEST_P(OOReportTest, AUnitSumsReadThatFailsLeavesNoLaterUnitWithoutData) {
    ASSERT_TRUE(PrepareReportWorkTables());
    Exec("delete from OOTaxData");
    Exec("insert into OOTaxData (Unit, State, TollMiles, TotalMiles, TaxableGallons) values "
         "('U1', 'OH', 'N', 100, 20), ('U2', 'OH', 'N', 200, 40), ('U3', 'OH', 'N', 300, 60), "
         "('U4', 'OH', 'N', 400, 80), ('U4', 'IN', 'N', 50, NULL)");
    long calls = 0;
    {
        OUReport report;
        OOUnitSummary summary;
        const long before = platform::sql::EngineCalls();
        ASSERT_TRUE(report.GetUnitTotals("U1", summary, true));
        calls = platform::sql::EngineCalls() - before;
    }
    ASSERT_GT(calls, 4);
    for (long step = 1; step <= calls; ++step) {
        OUReport report;
        OOUnitSummary summary;
        platform::sql::InjectFault(step);
        report.GetUnitTotals("U1", summary, true);
        const bool delivered = platform::sql::FaultDelivered();
        platform::sql::InjectFault(0);
        ASSERT_TRUE(delivered) << "step " << step;
        ASSERT_TRUE(report.GetUnitTotals("U4", summary, true)) << "step " << step;
        EXPECT_EQ(summary.distance, 450) << "step " << step;
        EXPECT_EQ(summary.fuel, 80) << "step " << step;
    }
}

DERVANE_DB_TEST_SUITE(OOReportTest);

} // namespace
