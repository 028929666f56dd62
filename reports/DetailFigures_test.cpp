// The figures of the fuel details, the fuel conflicts and the trip fuel work table, on both engines, over the
// fixture quarters: the Canadian dollar rate of the end date's quarter or else of the latest quarter, one line per
// purchase with its own texts, the work table's rows for each pair of flags, and volumes in litres.
#include "reports/DV_Report.h"
#include "reports/ReportFixture.h"

#include "foundation/db/DB_Query.h"
#include "platform/window/Application.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <string>
#include <tuple>
#include <vector>

using namespace reports::test;

namespace {

class DetailFiguresTest : public RulesTest {
protected:
    static double Number(const std::string& cell) { return std::atof(cell.c_str()); }
};

// Costs turn into Canadian dollars at the rate of the end date's quarter; without a rate for it, at the rate of
// the latest quarter by year and then quarter (2026's first, not 2025's fourth), and the user is told whose. The total line's price is its
// cost over its volume (T1, T2 and T3 of fleet North bought 187 gallons; T1's first 30 gallons cost US$ 90).
TEST_P(DetailFiguresTest, FuelDetailCostsInCanadianDollarsAtTheEndQuartersRateOrTheLatest) {
    SetQuarterOptions(*this, "FDT", 2, 2026, true);  // rates of the fixture: 2026 Q1 0.75, 2025 Q4 0.5
    // The user is told when the costs were converted at another quarter's rate.
    const auto told = [](const char* quarter, const char* rate) {
        return std::string("There is no U.S./Canada exchange rate for the 2nd quarter of 2026 in the database: the "
                           "report converts costs at the rate of ") +
               quarter + " (" + rate + " U.S. dollars for one Canadian dollar).";
    };
    struct Case {
        const char* name;
        const char* currency;
        const char* rate;  // an added ConversionRates row, or none
        double cost;
        std::vector<std::string> told;
    } cases[] = {
        {"US dollars", "US", nullptr, 90, {}},  // nothing converted
        {"no rate for the quarter: the latest", "CDN", nullptr, 120, {told("the 1st quarter of 2026", "0.7500")}},
        {"the quarter's own rate", "CDN", "(2026, 2, 0.6)", 150, {}},
        {"a later quarter is the latest", "CDN", "(2027, 1, 0.9)", 100, {told("the 1st quarter of 2027", "0.9000")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Exec("delete from ConversionRates where not (Year = 2026 and Quarter = 1) and not (Year = 2025 and "
             "Quarter = 4)");
        if (c.rate != nullptr) Exec(std::string("insert into ConversionRates (Year, Quarter, Rate) values ") + c.rate);
        Options("FDT", std::string("CurrencyUnitsRpt='") + c.currency + "'");
        boxes.Clear();
        DV_Report report("FDT", 1);
        report.Generate();
        std::vector<std::string> shown;
        for (const platform::BoxRequest& box : boxes.Shown()) shown.push_back(box.text);
        EXPECT_EQ(shown, c.told);
        ASSERT_EQ(report.GetRowCount(), 7u);  // six purchases and the total
        unsigned priced = 0;
        for (unsigned row = 0; row + 1 < report.GetRowCount(); ++row) {
            const auto cells = Cells(report, row);
            if (cells[10] != " INV1") continue;
            ++priced;
            EXPECT_NEAR(Number(cells[8]), c.cost, 1e-6);
            EXPECT_NEAR(Number(cells[9]), c.cost / 30, 1e-6);
        }
        EXPECT_EQ(priced, 1u);
        const auto total = Cells(report, report.GetRowCount() - 1);
        EXPECT_EQ(total[0], "Total");
        EXPECT_NEAR(Number(total[7]), 187, 1e-9);
        EXPECT_NEAR(Number(total[8]), c.cost, 1e-6);
        EXPECT_NEAR(Number(total[9]), c.cost / 187, 1e-6);
    }
}

// A purchase paid in Canadian dollars keeps its cost in a report in Canadian dollars and is converted to U.S.
// dollars in one in U.S. dollars; a U.S.-dollar purchase goes the other way, and one of unknown currency counts
// as U.S. dollars (the quarter's rate: 2026 Q2 0.8). The total adds the converted costs.
TEST_P(DetailFiguresTest, FuelDetailCostsConvertFromTheCurrencyTheyWerePaidIn) {
    SetQuarterOptions(*this, "FDT", 2, 2026, true);
    Exec("insert into ConversionRates (Year, Quarter, Rate) values (2026, 2, 0.8)");
    Exec("update TripStops set Currency='US' where TripNumber='T1' and StopSequence=1");  // US$ 90, INV1
    Exec("update TripStops set Cost=200, Currency='CDN', InvoiceNumber='INV2' "
         "where TripNumber='T1' and StopSequence=3");  // Quebec, C$ 200
    Exec("update TripStops set Cost=40, InvoiceNumber='INV3' where TripNumber='T2' and StopSequence=1");  // unknown
    struct Case {
        const char* currency;
        double us, cdn, unknown;
    } cases[] = {
        {"US", 90, 160, 40},
        {"CDN", 112.5, 200, 50},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.currency);
        Options("FDT", std::string("CurrencyUnitsRpt='") + c.currency + "'");
        DV_Report report("FDT", 1);
        report.Generate();
        ASSERT_EQ(report.GetRowCount(), 7u);
        std::set<std::string> seen;
        for (unsigned row = 0; row + 1 < report.GetRowCount(); ++row) {
            const auto cells = Cells(report, row);
            const double cost = Number(cells[8]);
            const double expected = cells[10] == " INV1"   ? c.us
                                     : cells[10] == " INV2" ? c.cdn
                                     : cells[10] == " INV3" ? c.unknown
                                                            : cost;
            EXPECT_NEAR(cost, expected, 1e-6) << cells[10];
            seen.insert(cells[10]);
        }
        EXPECT_EQ(seen.count(" INV1") + seen.count(" INV2") + seen.count(" INV3"), 3u);
        EXPECT_NEAR(Number(Cells(report, report.GetRowCount() - 1)[8]), c.us + c.cdn + c.unknown, 1e-6);
    }
}

// A converted cost is an amount of the report's currency to the cent, a half cent up, so the total line adds the
// cents its lines show: US$ 10.00 at 0.7265 is C$ 13.76 (13.7646...), twice C$ 27.52 (not 27.53); C$ 10.00 at 0.7265
// is US$ 7.27 (7.265 exactly half a cent), twice US$ 14.54.
TEST_P(DetailFiguresTest, FuelDetailConvertedCostsAreCentsAndTheTotalAddsTheLines) {
    SetQuarterOptions(*this, "FDT", 2, 2026, true);
    Exec("insert into ConversionRates (Year, Quarter, Rate) values (2026, 2, 0.7265)");
    struct Case {
        const char* currency;  // of the report
        const char* paidIn;    // of the two priced purchases
        const char* line;
        const char* total;
    } cases[] = {
        {"CDN", "US", "13.760000", "27.520000"},
        {"US", "CDN", "7.270000", "14.540000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.currency);
        Exec("update TripStops set Cost=0");
        Exec(std::string("update TripStops set Cost=10, Currency='") + c.paidIn +
             "' where TripNumber='T1' and StopSequence in (1, 3)");
        Options("FDT", std::string("CurrencyUnitsRpt='") + c.currency + "'");
        DV_Report report("FDT", 1);
        report.Generate();
        ASSERT_EQ(report.GetRowCount(), 7u);
        unsigned priced = 0;
        for (unsigned row = 0; row + 1 < report.GetRowCount(); ++row) {
            const auto cells = Cells(report, row);
            if (Number(cells[8]) == 0) continue;
            ++priced;
            EXPECT_EQ(cells[8], c.line);
        }
        EXPECT_EQ(priced, 2u);
        EXPECT_EQ(Cells(report, report.GetRowCount() - 1)[8], c.total);
    }
}

// A tax year typed with two digits (26) reads the quarter's purchases of 2026, as the database reads the range's
// days, and so takes the rate of 2026's quarter, not the latest one's.
TEST_P(DetailFiguresTest, FuelDetailOfATwoDigitTaxYearTakesTheRateOfThatYearsQuarter) {
    SetQuarterOptions(*this, "FDT", 2, 26, true);
    Exec("insert into ConversionRates (Year, Quarter, Rate) values (2026, 2, 0.6), (2027, 1, 0.9)");
    Options("FDT", "CurrencyUnitsRpt='CDN'");
    DV_Report report("FDT", 1);
    report.Generate();
    ASSERT_EQ(report.GetRowCount(), 7u);  // the quarter's six purchases and the total
    const auto total = Cells(report, report.GetRowCount() - 1);
    EXPECT_NEAR(Number(total[7]), 187, 1e-9);
    EXPECT_NEAR(Number(total[8]), 150, 1e-6);  // US$ 90 at 0.6
}

// Two purchases of one trip in one jurisdiction are two lines, each with its own date, vendor, city and invoice:
// a purchase without a date or a vendor shows none rather than the line before it.
TEST_P(DetailFiguresTest, FuelDetailsListEveryPurchaseWithItsOwnTexts) {
    SetQuarterOptions(*this, "FDT", 2, 2026, true);
    Options("FDT", "CurrencyUnitsRpt='US', SortCode='DTE'");
    Exec("update TripStops set StopDate=NULL where TripNumber='T1' and StopSequence=2");
    DV_Report report("FDT", 1);
    report.Generate();
    std::vector<std::vector<std::string>> ohio;
    for (unsigned row = 0; row + 1 < report.GetRowCount(); ++row) {
        auto cells = Cells(report, row);
        if (cells[0] == "OH" && cells[1] == "T1") ohio.push_back(cells);
    }
    ASSERT_EQ(ohio.size(), 2u);
    if (ohio[0][10] != " INV1") std::swap(ohio[0], ohio[1]);
    EXPECT_EQ(ohio[0][5], "Fuel Stop");
    EXPECT_EQ(ohio[0][6], "Toledo");
    EXPECT_EQ(ohio[0][7], "30.000000");
    EXPECT_FALSE(ohio[0][4].empty());
    EXPECT_EQ(ohio[1], (std::vector<std::string>{"OH", "T1", "U1", "Diesel", "", "", "", "20.000000", "0.000000",
                                                 "0.000000", " "}));
}

// The trip fuel work table for each pair of flags over the second quarter of 2026, all fleets: by the stops' own
// dates (the whole last day: T3's purchase at 23:59:40) or by the trips' start (T3's July purchase too, T4's
// April one not), of every unit or of the qualified ones only (U2 at 26,000 lb and two axles is not). Stops of a
// trip in one jurisdiction with the same flags are one row with their sum; the old codes stay as stored.
TEST_P(DetailFiguresTest, TripFuelWorkTableRowsFollowTheDateAndQualificationFlags) {
    SetQuarterOptions(*this, "TXD", 2, 2026, false);
    using Row = std::tuple<std::string, std::string, double>;
    struct Case {
        bool stopDate, qualified;
        std::multiset<Row> rows;
    } cases[] = {
        {true, true, {{"T1", "OH", 50}, {"T1", "PQ", 20}, {"T3", "NF", 10}, {"T4", "PA", 15}, {"T5", "OH", 80}}},
        {false, false,
         {{"T1", "OH", 50}, {"T1", "PQ", 20}, {"T2", "OH", 100}, {"T3", "NF", 10}, {"T3", "OH", 7}, {"T5", "OH", 80}}},
        {true, false,
         {{"T1", "OH", 50}, {"T1", "PQ", 20}, {"T2", "OH", 100}, {"T3", "NF", 10}, {"T4", "PA", 15},
          {"T5", "OH", 80}}},
        {false, true, {{"T1", "OH", 50}, {"T1", "PQ", 20}, {"T3", "NF", 10}, {"T3", "OH", 7}, {"T5", "OH", 80}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("stop dates ") + (c.stopDate ? "yes" : "no") + ", qualified " +
                     (c.qualified ? "yes" : "no"));
        DV_Report report("TXD", 1);
        ASSERT_TRUE(report.FillTripFuel(c.stopDate, c.qualified));
        DB_Query query("TempTripFuel", "TripNumber, Jurisdiction, Gallons, FuelType, VolumeUnits, UnitID");
        ASSERT_TRUE(query.RunSelect());
        std::multiset<Row> rows;
        std::string trip, jurisdiction, fuelType, volumeUnits, unit;
        double gallons = 0;
        while (query.FetchNext()) {
            query.GetString(0, trip);
            query.GetString(1, jurisdiction);
            query.GetDouble(2, gallons);
            query.GetString(3, fuelType);
            query.GetString(4, volumeUnits);
            query.GetString(5, unit);
            rows.emplace(trip, jurisdiction, gallons);
            EXPECT_EQ(volumeUnits, "G");
            EXPECT_EQ(fuelType, unit == "U4" ? "gasoline" : "Diesel");  // the unit's, as stored
        }
        EXPECT_EQ(rows, c.rows);
    }
}

// The fuel conflicts' volumes enter in the report's unit: litres at 3.7854118 to the gallon, the taxable column
// only for purchases marked taxable in either letter case.
TEST_P(DetailFiguresTest, FuelConflictVolumesInLitres) {
    SetQuarterOptions(*this, "FCN", 3, 2026, false);
    Options("FCN", "FuelUnitsReport='L'");
    DV_Report report("FCN", 1);
    report.Generate();
    ASSERT_TRUE(report.success);
    ASSERT_EQ(report.GetRowCount(), 9u);
    EXPECT_EQ(Cells(report.ColumnHeadings(), 1), (std::vector<std::string>{"Number", "ID", "Jurisdiction", "Liters",
                                                                           "Liters"}));
    struct Line {
        unsigned row;
        const char* jurisdiction;
        double taxable, total;
    } lines[] = {{3, "ON", 40, 40}, {4, "NL", 0, 15}, {5, "ZZ", 10, 10}, {8, "ZZ", 10, 10}};
    for (const Line& line : lines) {
        const auto cells = Cells(report, line.row);
        ASSERT_EQ(cells.size(), 5u) << line.row;
        EXPECT_EQ(cells[2], line.jurisdiction) << line.row;
        EXPECT_NEAR(Number(cells[3]), line.taxable * 3.7854118, 1e-6) << line.row;
        EXPECT_NEAR(Number(cells[4]), line.total * 3.7854118, 1e-6) << line.row;
    }
}

// A trip that starts at the very time the unit's trip before it ends is its next trip and no date conflict; one
// that starts a minute before is the date conflict, and the next trip is the one after it (C1 ends at 18:00 on
// July 5th with its odometer at 1250.05; C2 starts at 1253, C3 at 1350).
TEST_P(DetailFiguresTest, ATripStartingAsTheOneBeforeEndsFollowsItWithoutADateConflict) {
    SetQuarterOptions(*this, "TCN", 3, 2026, false);
    using Conflict = std::tuple<std::string, std::string>;
    struct Case {
        const char* start;  // C2's
        std::vector<Conflict> lines;  // C1's (other trip, reason)
    } cases[] = {
        {"2026-07-05 18:00:00", {{"C2", "Gap in odometer readings"}}},
        {"2026-07-05 17:59:00", {{"C3", "Gap in odometer readings"}, {"C2", "Date conflict"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.start);
        Exec(std::string("update Trips set StartDate='") + c.start + "' where Number='C2'");
        DV_Report report("TCN", 1);
        report.Generate();
        EXPECT_TRUE(report.success);
        std::vector<Conflict> lines;
        for (unsigned row = 0; row < report.GetRowCount(); ++row) {
            const auto cells = Cells(report, row);
            if (cells.size() == 13 && cells[1] == "C1") lines.emplace_back(cells[7], cells[12]);
        }
        EXPECT_EQ(lines, c.lines);
    }
}

DERVANE_DB_TEST_SUITE(DetailFiguresTest);

} // namespace
