// The weight-distance section of the WDT report on both engines (New York's laden and unladen groups, the totals
// in whole cents, kilometres and Canadian dollars each on its own, continuation parts), its title and total texts,
// and the known jurisdiction codes.
#include "reports/DV_Report.h"
#include "reports/DV_ReportContinuation.h"
#include "reports/DV_ReportWDSection.h"
#include "reports/KnownJurisdictionCodes.h"
#include "reports/ReportFixture.h"

#include "foundation/report/RPT_Style.h"
#include "platform/window/Application.h"

#include <gtest/gtest.h>

using namespace reports::test;

namespace {

TEST(WDSectionTexts, TotalLinesWriteWholeCentsAsDollarsAndTwoDigits) {
    struct Case {
        long cents;
        double distance;
        const char* text;
    };
    for (const Case& c : std::vector<Case>{{5, 12, "Total for OR:\t\t12\t\t\t0.05"},
                                           {1205, 1234.5, "Total for OR:\t\t1234.5\t\t\t12.05"},
                                           {0, 0, "Total for OR:\t\t0\t\t\t0.00"},
                                           {100, 1234567, "Total for OR:\t\t1.23457e+06\t\t\t1.00"},
                                           {-7, 3, "Total for OR:\t\t3\t\t\t-0.07"}}) {
        std::string text;
        FormatWDTotalLine(text, "OR", c.distance, c.cents);
        EXPECT_EQ(text, c.text) << c.cents;
    }
}

TEST(WDSectionTexts, TitlesNameTheMethodAsEachJurisdictionCallsIt) {
    struct Case {
        const char* jurisdiction;
        const char* method;
        bool laden;
        const char* title;
    };
    for (const Case& c : std::vector<Case>{
             {"OR", "CWM", true, "Jurisdiction: OR (Calc. Method: CWM)"},
             {"NY", "GWM", true, "Jurisdiction: NY (Calc. Method: GWM; Laden)"},
             {"NY", "GWM", false, "Jurisdiction: NY (Calc. Method: GWM; Unladen)"},
             {"NY", "UWM", true, "Jurisdiction: NY (Calc. Method: UWM)"},
             {"KY", "REG", true, "Jurisdiction: KY (Calc. Method: Full Rate)"},
             {"NM", "RED", true, "Jurisdiction: NM (Calc. Method: Reduced Rate)"},
             {"ID", "", true, "Jurisdiction: ID"}}) {
        std::string title;
        FormatWDSectionTitle(title, c.jurisdiction, c.method, c.laden);
        EXPECT_EQ(title, c.title);
    }
}

TEST(KnownJurisdictionCodes, AreTwoLettersOfTheKnownListInAnyCase) {
    for (const char* known : {"OH", "qc", "Nx", "TM", "MX", "ZT", "AB"}) EXPECT_TRUE(IsKnownJurisdictionCode(known)) << known;
    for (const char* unknown : {"NU", "PQ", "NF", "Q", "QUE", "", "O ", "XX"}) {
        EXPECT_FALSE(IsKnownJurisdictionCode(unknown)) << unknown;
    }
}

class WDSectionTest : public testsupport::DbTest {
protected:
    static void SetUpTestSuite() { platform::Application::Ensure(); }
    void SetUp() override {
        DbTest::SetUp();
        if (IsSkipped()) return;
        Exec("delete from WeightDistRates");
        Exec("update Jurisdictions set TaxCalcMethod='GWM' where Abbreviation='NY'");
        // New York's gross-weight classes of the first quarter of 2024: laden by gross weight, unladen by unloaded
        // weight and the type of the vehicle (a tractor pulling a trailer, else a truck).
        AddClass("NY", 58001, 60000, 0.0308, "'GWM'", "NULL", "'Y'");
        AddClass("NY", 28001, 30000, 0.0140, "'GWM'", "'Tractor'", "'N'");
        AddClass("NY", 28001, 30000, 0.0200, "'GWM'", "'Straight Truck'", "'N'");
        Exec("insert into Units (ID, GWeight, CGWeight, AxleCount, FuelType, UWeight, UnitType) values "
             "('U1', 60000, 60000, 5, 'Diesel', 29000, 'Tractor'), ('U2', 60000, 60000, 5, 'Diesel', 29000, "
             "'Tractor')");
        Exec("insert into Trips (Number, UnitID, Trailer) values ('T1', 'U1', 'TR1'), ('T2', 'U2', ''), "
             "('T3', 'U2', 'TR1')");
        Leg("T1", 1, "2024-05-01", 12, 28, 'Y');   // toll distance is not taxed
        Leg("T1", 2, "2024-05-02", 0, 15, 'N');    // unladen tractor with its trailer: 0.014
        Leg("T2", 3, "2024-05-04", 0, 7, 'N');     // unladen without a trailer: the truck class, 0.02
        Leg("T3", 4, "2024-06-30", 0, 100, 'Y');   // the quarter's last day
        Leg("T3", 5, "2024-07-01", 0, 900, 'Y');   // the next quarter
        SetQuarterOptions(*this, "WDT", 2, 2024, false);
    }
    void AddClass(const char* jurisdiction, int lo, int hi, double rate, const char* special, const char* equip,
                  const char* loaded) {
        Exec("insert into WeightDistRates (Year, Quarter, Jurisdiction, LoLimit, HiLimit, Special, Equip, Loaded,"
             " FuelType, Toll, Rate) values (2024, 1, '" + std::string(jurisdiction) + "', " + std::to_string(lo) +
             ", " + std::to_string(hi) + ", " + special + ", " + equip + ", " + loaded + ", NULL, 'N', " +
             std::to_string(rate) + ")");
    }
    void Leg(const char* trip, int sequence, const char* date, double toll, double nonToll, char loaded) {
        Exec("insert into TripLegs (TripNumber, LegSequence, Jurisdiction, EnterDate, TollMiles, NonTollMiles, "
             "Taxable, Loaded) values ('" + std::string(trip) + "', " + std::to_string(sequence) + ", 'NY', '" + date +
             " 10:00:00', " + std::to_string(toll) + ", " + std::to_string(nonToll) + ", 'Y', '" + loaded + "')");
    }
    // The section's rows as texts, the "Total" rows marked with a leading "*".
    static std::vector<std::string> Rows(const DV_Report& part) {
        std::vector<std::string> rows;
        for (unsigned row = 0; row < part.GetRowCount(); ++row) {
            const RPT_Style* style = part.GetRowStyle(row);
            rows.push_back((style != nullptr && style->GetName() == "Total" ? "*" : "") + *part.GetRowText(row));
        }
        return rows;
    }
    // The section written through a continuation rule as the WDT report's, whose steps are recorded: the row
    // counts of the parts given headings and of those finished.
    std::vector<std::string> Section(const std::string& jurisdiction, unsigned limit = 16000) {
        if (report_) report_->DeleteNextParts();
        report_ = std::make_unique<DV_Report>("WDT", 1);
        headed_.clear();
        finished_.clear();
        DV_ReportContinuation rule(
            *report_, limit, [this](DV_Report& part) { headed_.push_back(part.GetRowCount()); },
            [this](DV_Report& part) { finished_.push_back(part.GetRowCount()); });
        DV_Report::WDSection(*report_, jurisdiction, rule);
        parts_ = rule.PartCount();
        return Rows(*report_);
    }
    void TearDown() override {
        if (report_) report_->DeleteNextParts();
        DbTest::TearDown();
    }

    std::unique_ptr<DV_Report> report_;
    int parts_ = 0;
    std::vector<unsigned> headed_, finished_;
};

TEST_P(WDSectionTest, NewYorkShowsItsLadenGroupThenItsUnladenGroupAndTheirSum) {
    const auto rows = Section("NY");
    // Laden: U1 28 x 0.0308 = 0.8624 -> 0.86; U2 100 x 0.0308 = 3.08. Unladen: U1 15 x 0.014 = 0.21, U2 7 x 0.02
    // = 0.14. New York: 143 miles, 4.29.
    EXPECT_EQ(rows, (std::vector<std::string>{"",
                                              "Jurisdiction: NY (Calc. Method: GWM; Laden)",
                                              "",
                                              "U1 \t60000\t28\tY\t0.0308\t0.86",
                                              "U2 \t60000\t100\tY\t0.0308\t3.08",
                                              "*Total for NY Laden:\t\t128\t\t\t3.94",
                                              "",
                                              "Jurisdiction: NY (Calc. Method: GWM; Unladen)",
                                              "",
                                              "U1 \t29000\t15\tN\t0.014\t0.21",
                                              "U2 \t29000\t7\tN\t0.02\t0.14",
                                              "*Total for NY Unladen:\t\t22\t\t\t0.35",
                                              "*Total for NY:\t\t150\t\t\t4.29"}));
    EXPECT_EQ(parts_, 1);
}

TEST_P(WDSectionTest, OnlyLadenRowsGiveTheLadenTotalAndTheSameFiguresForNewYork) {
    Exec("delete from TripLegs where Loaded='N'");
    const auto rows = Section("NY");
    ASSERT_GE(rows.size(), 2u);
    EXPECT_EQ(rows[rows.size() - 2], "*Total for NY Laden:\t\t128\t\t\t3.94");
    EXPECT_EQ(rows.back(), "*Total for NY:\t\t128\t\t\t3.94");
}

TEST_P(WDSectionTest, AJurisdictionWithoutTaxedRowsShowsItsTitleAndAZeroTotal) {
    AddClass("OR", 1, 2, 0.1, "NULL", "NULL", "NULL");
    const auto rows = Section("OR");
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[0], "");
    EXPECT_EQ(rows[1].rfind("Jurisdiction: OR", 0), 0u);
    EXPECT_EQ(rows[3], "*Total for OR:\t\t0\t\t\t0.00");
}

TEST_P(WDSectionTest, KilometresAndCanadianDollarsConvertEachOnItsOwn) {
    Exec("delete from TripLegs where Loaded='N' or TripNumber='T3'");  // U1's 28 laden miles alone
    Exec("insert into ConversionRates (Year, Quarter, Rate) values (2024, 1, 0.8)");
    struct Case {
        const char* distance;
        const char* currency;
        const char* row;
    };
    // 28 mi = 45.0616 km; 0.0308 US$/mi = 0.0191382 US$/km = 0.0385 C$/mi (at 0.80 US$ per C$).
    for (const Case& c : std::vector<Case>{{"M", "US", "U1 \t60000\t28\tY\t0.0308\t0.86"},
                                           {"K", "US", "U1 \t60000\t45.0616\tY\t0.0191382\t0.86"},
                                           {"M", "CDN", "U1 \t60000\t28\tY\t0.0385\t1.08"},
                                           {"K", "CDN", "U1 \t60000\t45.0616\tY\t0.0239228\t1.08"}}) {
        Exec(std::string("update SelectionOptions set DistUnitsReport='") + c.distance + "', CurrencyUnitsRpt='" +
             c.currency + "' where SelectionCode='WDT'");
        const auto rows = Section("NY");
        ASSERT_GE(rows.size(), 4u);
        EXPECT_EQ(rows[3], c.row) << c.distance << " " << c.currency;
    }
}

// Canadian dollars convert at the exchange rate of the report's quarter (the second of 2024), not at that of the
// classes' rate period (the first, when they took effect): the shipped classes date from before any shipped
// exchange rate, which converted at par. A quarter without its own rate converts at the latest earlier one, never
// at a later quarter's, and the report says so once, for all its sections.
TEST_P(WDSectionTest, CanadianDollarsConvertAtTheReportQuartersExchangeRate) {
    Exec("delete from TripLegs where Loaded='N' or TripNumber='T3'");
    Exec("update SelectionOptions set DistUnitsReport='M', CurrencyUnitsRpt='CDN' where SelectionCode='WDT'");
    struct Case {
        const char* rates;
        const char* row;  // 0.0308 US$ a mile in C$ at the rate, and 28 miles' tax
        std::vector<std::string> told;
    } const cases[] = {
        {"(2024, 1, 0.5), (2024, 2, 0.8)", "U1 \t60000\t28\tY\t0.0385\t1.08", {}},
        {"(2023, 4, 0.8), (2024, 1, 0.5), (2024, 3, 0.4)", "U1 \t60000\t28\tY\t0.0616\t1.72",
         {"There is no U.S./Canada exchange rate for the 2nd quarter of 2024 in the database: the weight-distance tax "
          "converts at the rate of the 1st quarter of 2024 (0.5000 U.S. dollars for one Canadian dollar)."}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rates);
        Exec("delete from ConversionRates where Year < 2025");
        Exec(std::string("insert into ConversionRates (Year, Quarter, Rate) values ") + c.rates);
        boxes.Clear();
        const auto rows = Section("NY");
        ASSERT_GE(rows.size(), 4u);
        EXPECT_EQ(rows[3], c.row);
        std::vector<std::string> told;
        for (const platform::BoxRequest& box : boxes.Shown()) told.push_back(box.text);
        EXPECT_EQ(told, c.told);
    }
}

TEST_P(WDSectionTest, AFullPartContinuesInTheNextWithTotalsRunningOn) {
    const auto rows = Section("NY", 4);
    // Each part holds at most four rows; every new part is given the headings (the first one too), every full
    // part its column layout; the total rows in the last part count the rows of all parts.
    EXPECT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[3], "U1 \t60000\t28\tY\t0.0308\t0.86");
    ASSERT_GT(parts_, 2);
    EXPECT_EQ(headed_, std::vector<unsigned>(parts_, 0));
    EXPECT_EQ(finished_, std::vector<unsigned>(parts_ - 1, 4));
    const DV_Report* last = report_.get();
    std::vector<std::string> all;
    while (last != nullptr) {
        EXPECT_EQ(last->code, "WDT");
        for (const auto& row : Rows(*last)) all.push_back(row);
        if (last->next == nullptr) break;
        last = last->next;
    }
    EXPECT_EQ(Rows(*last).back(), "*Total for NY:\t\t150\t\t\t4.29");
    const auto whole = Section("NY");
    EXPECT_EQ(all, whole);
}

TEST_P(WDSectionTest, ABuilderThatFailsShowsItsTextAndWritesError) {
    Exec("delete from WeightDistRates");
    const auto rows = Section("NY");
    EXPECT_EQ(rows, std::vector<std::string>{"Error"});
    ASSERT_FALSE(boxes.Shown().empty());
    EXPECT_NE(boxes.Shown().back().text.find("No tax rates for selected period"), std::string::npos);
}

TEST_P(WDSectionTest, ChosenJurisdictionsGetSectionsInTheirOrderAndOthersNotApplicable) {
    // The second quarter of 2011 restricted to Idaho and Texas: Idaho's section whatever the year (no classes
    // are kept for it: its error row), then Texas as not applicable. In miles and Canadian dollars the second
    // heading row names both.
    SetQuarterOptions(*this, "WDT", 2, 2011, false);
    Exec("update SelectionOptions set RestrictByJuris='Y', DistUnitsReport='M', CurrencyUnitsRpt='CDN' "
         "where SelectionCode='WDT'");
    Exec("delete from SelectedStates where SelectionCode='WDT'");
    Exec("insert into SelectedStates (SelectionCode, Jurisdiction) values ('WDT', 'ID'), ('WDT', 'TX')");
    report_ = std::make_unique<DV_Report>("WDT", 1);
    report_->GenerateWDT();
    EXPECT_EQ(Rows(*report_), (std::vector<std::string>{"Error", "", "Jurisdiction: TX\tN/A", ""}));
    EXPECT_EQ(*report_->ColumnHeadings().GetRowText(0), "Unit\tUnit Weight\tState Distance\tLoaded\tTax Rate\tTax");
    EXPECT_EQ(Cells(report_->ColumnHeadings(), 1),
              (std::vector<std::string>{"ID", "LBS", "Miles", "", "Canadian Dollars/Miles", "Canadian Dollars"}));
}

// Without chosen jurisdictions the year of the range's last day picks the sections: Arizona's until 1997, Idaho's
// until 2001, then Kentucky, New Mexico, New York and Oregon. No classes are kept for those years, so each section
// is its error row and the rows count the sections.
TEST_P(WDSectionTest, TheYearOfTheRangesEndPicksTheTaxingJurisdictions) {
    struct Case {
        const char* from;
        const char* to;
        std::size_t sections;
    } cases[] = {{"1997-01-01", "1997-12-31", 6},
                 {"1997-12-01", "1998-01-31", 5},
                 {"2001-01-01", "2001-12-31", 5},
                 {"2001-12-01", "2002-01-31", 4}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.from) + " .. " + c.to);
        Exec(std::string("update SelectionOptions set RestrictByDate='D', FromDate='") + c.from + "', ToDate='" +
             c.to + "' where SelectionCode='WDT'");
        boxes.Clear();
        DV_Report report("WDT", 1);
        report.GenerateWDT();
        EXPECT_EQ(Rows(report), std::vector<std::string>(c.sections, "Error"));
        EXPECT_EQ(boxes.Shown().size(), c.sections);
    }
}

// A tax year typed with two digits is the year the database reads the quarter's days in (23 is 2023, 97 is
// 1997), and that year picks the sections as it picks the rows: 2023's quarter is no Arizona or Idaho quarter.
// No classes are kept before 2024, so each section is its error row.
TEST_P(WDSectionTest, ATwoDigitTaxYearPicksTheSectionsOfTheYearItsRowsAreOf) {
    struct Case {
        int year;
        std::size_t sections;
    } cases[] = {{23, 4}, {97, 6}, {2023, 4}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.year);
        SetQuarterOptions(*this, "WDT", 1, c.year, false);
        boxes.Clear();
        DV_Report report("WDT", 1);
        report.GenerateWDT();
        EXPECT_EQ(Rows(report), std::vector<std::string>(c.sections, "Error"));
    }
}

DERVANE_DB_TEST_SUITE(WDSectionTest);

} // namespace
