// The report object on both engines: catalogue title and part numbers, date ranges, unit and currency labels,
// restriction lists and text, sort clause, title block, restriction joins; the style sheet; column sizing; the
// continuation rule.
#include "reports/DV_Report.h"
#include "reports/DV_ReportContinuation.h"
#include "reports/ReportFixture.h"

#include "foundation/db/DB_General.h"
#include "foundation/report/RPT_RWFStyle.h"
#include "foundation/report/RPT_StyleList.h"
#include "platform/os/MessageBox.h"
#include "platform/sql/FaultInjection.h"
#include "platform/window/Application.h"

#include <gtest/gtest.h>

#include <regex>

using namespace reports::test;

namespace {

class DV_ReportTest : public testsupport::DbTest {
protected:
    static void SetUpTestSuite() { platform::Application::Ensure(); }
    void Options(const std::string& code, const std::string& assignments) {
        Exec("update SelectionOptions set " + assignments + " where SelectionCode='" + code + "'");
    }
    std::vector<std::string> TitleRows(const DV_Report& report) {
        std::vector<std::string> rows;
        for (unsigned i = 0; i < report.Title().GetRowCount(); ++i) rows.push_back(*report.Title().GetRowText(i));
        return rows;
    }
};

TEST_P(DV_ReportTest, TitlesOfPartsAndMissingCatalogueRows) {
    DV_Report first("TXD", 1), third("TXD", 3);
    EXPECT_TRUE(first.success);
    EXPECT_EQ(first.title, "Tax Data by Jurisdiction");
    EXPECT_EQ(third.title, "Tax Data by Jurisdiction 3");

    DV_Report unknown("XYZ", 1);
    EXPECT_FALSE(unknown.success);
    EXPECT_EQ(unknown.title, "");

    // Without a code (and for ARC) no title block; the page header is written all the same.
    DV_Report none(nullptr, 1), archive("ARC", 1);
    EXPECT_FALSE(none.success);
    EXPECT_EQ(none.Title().GetRowCount(), 0u);
    EXPECT_EQ(archive.Title().GetRowCount(), 0u);
    EXPECT_EQ(none.PageHeader().GetRowCount(), 1u);
}

// The page header names the company, the title and the moment; a code without its options row still builds, with
// the columns' defaults, but is not to be shown.
TEST_P(DV_ReportTest, PageHeaderAndAMissingOptionsRow) {
    Exec("insert into Company (Name) values ('Acme Haulage')");
    DV_Report report("TXD", 1);
    ASSERT_EQ(report.PageHeader().GetRowCount(), 1u);
    const std::string header = *report.PageHeader().GetRowText(0);
    EXPECT_TRUE(std::regex_match(header, std::regex(R"(Acme Haulage   Tax Data by Jurisdiction   )"
                                                    R"((0[1-9]|1[0-2])/[0-3]\d/\d{4} @ [0-2]\d:[0-5]\d)")))
        << header;

    Exec("delete from SelectionOptions where SelectionCode='TXD'");
    DV_Report withoutOptions("TXD", 1);
    EXPECT_FALSE(withoutOptions.success);
    EXPECT_EQ(withoutOptions.title, "Tax Data by Jurisdiction");
    EXPECT_EQ(withoutOptions.distanceLabel, "Miles");
    EXPECT_EQ(withoutOptions.sortClause, "");
}

TEST_P(DV_ReportTest, DateRangesOfEveryRestriction) {
    struct Case {
        std::string assignments;
        std::string from, to;
    } cases[] = {
        {"RestrictByDate='Q', TaxQuarter=1, TaxYear=2011", "2011-1-01", "2011-3-31 11:59 pm"},
        {"RestrictByDate='Q', TaxQuarter=2, TaxYear=2011", "2011-4-01", "2011-6-30 11:59 pm"},
        {"RestrictByDate='Q', TaxQuarter=3, TaxYear=2011", "2011-7-01", "2011-9-30 11:59 pm"},
        {"RestrictByDate='Q', TaxQuarter=4, TaxYear=2011", "2011-10-01", "2011-12-31 11:59 pm"},
        {"RestrictByDate='N'", "1900-01-01", "2500-12-31 11:59 pm"},
        {"RestrictByDate='D', FromDate='2011-02-03', ToDate='2011-02-20'", "2011-02-03", "2011-02-20 11:59 pm"},
        {"RestrictByDate='D', FromDate='2011-02-03', ToDate='2011-02-21 14:30:00'", "2011-02-03",
         "2011-02-21 11:59 pm"},
        {"RestrictByDate='X'", "", " 11:59 pm"},
    };
    for (const Case& c : cases) {
        Options("JSM", c.assignments);
        DV_Report report("JSM", 1);
        EXPECT_EQ(report.fromDate, c.from) << c.assignments;
        EXPECT_EQ(report.toDate, c.to) << c.assignments;
        EXPECT_EQ(report.quarter, c.assignments.find("'Q'") != std::string::npos ? 1 : 0);
    }
    Options("JSM", "RestrictByDate='N'");
    DV_Report report("JSM", 1);
    EXPECT_EQ(report.restriction, "dates (between 1900-01-01 and 2500-12-31 11:59 pm) ");
    // Without a date bound no date term is made.
    Options("JSM", "RestrictByDate=''");
    EXPECT_EQ(DV_Report("JSM", 1).DateTerm("StartDate", "Trips"), "");
}

// A range's last day is taken whole in a timestamp column and a date column alike, on both engines: a year's and a
// leap year's last day, and 9999-12-31, the last day the engines store, which has no day after it.
TEST_P(DV_ReportTest, ARangesLastDayIsWholeInDateAndTimestampColumns) {
    Exec("insert into Units (ID) values ('CAL')");
    Exec("insert into Trips (Number, UnitID, StartDate) values ('YEAREND', 'CAL', '2026-12-31 23:59:59'), "
         "('NEWYEAR', 'CAL', '2027-01-01 00:00:00'), ('LEAPDAY', 'CAL', '2028-02-29 23:59:59'), "
         "('LASTDAY', 'CAL', '9999-12-31 23:59:59')");
    Exec("insert into UnitHistory (RecordNumber, UnitID, AssignmentDate) values (901, 'CAL', '2026-12-31'), "
         "(902, 'CAL', '2027-01-01'), (903, 'CAL', '2028-02-29'), (904, 'CAL', '9999-12-31')");
    struct Case {
        const char* from;
        const char* to;
        int trips, assignments;
    };
    const Case cases[] = {{"2026-12-01", "2026-12-31", 1, 1},
                          {"2028-02-01", "2028-02-29", 1, 1},
                          {"2027-01-01", "9999-12-31", 3, 3},
                          {"9999-12-31", "9999-12-31", 1, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.from) + " - " + c.to);
        Options("JSM", std::string("RestrictByDate='D', FromDate='") + c.from + "', ToDate='" + c.to + "'");
        DV_Report report("JSM", 1);
        const std::string trips = report.DateTerm("StartDate", "Trips");
        const std::string assignments = report.DateTerm("AssignmentDate", "UnitHistory");
        EXPECT_EQ(DBCountRows("Trips", (trips + " and UnitID='CAL'").c_str()),
                  c.trips)
            << trips;
        EXPECT_EQ(DBCountRows("UnitHistory", (assignments + " and UnitID='CAL'").c_str()), c.assignments)
            << assignments;
    }
}

TEST_P(DV_ReportTest, UnitAndCurrencyLabelsGoByTheExactCodes) {
    struct Case {
        const char* dist;
        const char* fuel;
        const char* currency;
        const char* distLabel;
        const char* fuelLabel;
        const char* currencyLabel;
    } cases[] = {
        {"K", "L", "CDN", "KMs", "Liters", "Canadian Dollars"},
        {"M", "G", "US", "Miles", "Gallons", "US Dollars"},
        {"k", "l", "Cdn", "Miles", "Gallons", "US Dollars"},
    };
    for (const Case& c : cases) {
        Options("TXD", std::string("DistUnitsReport='") + c.dist + "', FuelUnitsReport='" + c.fuel +
                           "', CurrencyUnitsRpt='" + c.currency + "'");
        DV_Report report("TXD", 1);
        EXPECT_EQ(report.distanceLabel, c.distLabel);
        EXPECT_EQ(report.fuelLabel, c.fuelLabel);
        EXPECT_EQ(report.currencyLabel, c.currencyLabel);
        EXPECT_EQ(report.distanceUnitCode, c.dist);
        const auto rows = TitleRows(report);
        ASSERT_EQ(rows.size(), 7u);
        EXPECT_EQ(rows[3], std::string("Distance in ") + c.distLabel);
        EXPECT_EQ(rows[5], std::string("Currency in ") + c.currencyLabel);
    }
}

TEST_P(DV_ReportTest, RestrictionListsFollowTheirOptionsOnly) {
    InsertQuarterFixture(*this);
    Exec("insert into SelectedUnits (SelectionCode, UnitID) values ('TSM', 'U2'), ('TSM', 'U1'), ('JSM', 'U3')");
    Exec("insert into SelectedTrips (SelectionCode, TripNumber) values ('TSM', 'T3'), ('TSM', 'T1')");
    Exec("insert into SelectedFleets (SelectionCode, FleetID, MainFleet) values ('TSM', 'North', 'Y'), "
         "('TSM', 'South', 'Y'), ('TSM', 'NorthEast', 'N')");
    Exec("insert into SelectedStates (SelectionCode, Jurisdiction) values ('TSM', 'OH')");

    Options("TSM", "RestrictByDate='Q', TaxQuarter=2, TaxYear=2011");
    DV_Report unrestricted("TSM", 1);
    EXPECT_TRUE(unrestricted.units.empty());
    EXPECT_TRUE(unrestricted.fleets.empty());
    EXPECT_TRUE(unrestricted.IsFleetSelected("Anything"));
    EXPECT_EQ(unrestricted.restriction, "dates (between 2011-4-01 and 2011-6-30 11:59 pm) ");

    Exec("insert into SelectedUnits (SelectionCode, UnitID) values ('TDT', '101'), ('TDT', '102')");
    Options("TDT", "RestrictByDate='Q', TaxQuarter=2, TaxYear=2011, RestrictByUnits='Y'");
    EXPECT_EQ(DV_Report("TDT", 1).restriction, "dates (between 2011-4-01 and 2011-6-30 11:59 pm) , units: 101, 102");

    Options("TSM", "RestrictByUnits='Y', RestrictByTrips='Y', RestrictByFleets='Y', RestrictByJuris='Y'");
    DV_Report report("TSM", 1);
    EXPECT_EQ(report.units.size(), 2u);
    EXPECT_EQ(report.trips, (std::vector<std::string>{"T1", "T3"}));
    ASSERT_EQ(report.fleets.size(), 2u);  // one chosen fleet (the first read), then its sub-fleet
    EXPECT_EQ(report.fleets[1], "NorthEast");
    EXPECT_EQ(report.jurisdictions, std::vector<std::string>{"OH"});
    EXPECT_TRUE(report.IsJurisdictionSelected("OH"));
    EXPECT_FALSE(report.IsJurisdictionSelected("PA"));
    EXPECT_NE(report.restriction.find(", fleets, units: "), std::string::npos);
    EXPECT_NE(report.restriction.find(", trips, jurisdictions"), std::string::npos);
    EXPECT_EQ(report.PageHeader().GetRowCount(), 2u);
    EXPECT_EQ(report.PageHeader().GetRowText(1)->substr(0, 7), "Fleet: ");
}

// Every engine call of building a report with all five lists failed in turn: the report either holds the lists a
// good build reads or is not to be shown (an empty or partial unit or fleet list would report another selection).
TEST_P(DV_ReportTest, ARestrictionListReadInPartKeepsTheReportFromBeingShown) {
    InsertQuarterFixture(*this);
    Exec("insert into SelectedUnits (SelectionCode, UnitID) values ('TSM', 'U2'), ('TSM', 'U1')");
    Exec("insert into SelectedTrips (SelectionCode, TripNumber) values ('TSM', 'T3'), ('TSM', 'T1')");
    Exec("insert into SelectedTrailers (SelectionCode, TrailerNumber) values ('TSM', 'R1'), ('TSM', 'R2')");
    Exec("insert into SelectedFleets (SelectionCode, FleetID, MainFleet) values ('TSM', 'North', 'Y'), "
         "('TSM', 'NorthEast', 'N'), ('TSM', 'NorthDeep', 'N')");
    Exec("insert into SelectedStates (SelectionCode, Jurisdiction) values ('TSM', 'OH'), ('TSM', 'PA')");
    Options("TSM", "RestrictByUnits='Y', RestrictByTrips='Y', RestrictByFleets='Y', RestrictByJuris='Y', "
                   "RestrictByTrailers='Y'");
    gDatabase.CommitWork();
    using Lists = std::vector<std::vector<std::string>>;
    const auto lists = [](const DV_Report& r) {
        return Lists{r.units, r.trips, r.trailers, r.fleets, r.jurisdictions};
    };
    long calls = 0;
    Lists whole;
    {
        const long before = platform::sql::EngineCalls();
        DV_Report report("TSM", 1);
        calls = platform::sql::EngineCalls() - before;
        ASSERT_TRUE(report.success);
        whole = lists(report);
    }
    ASSERT_EQ(whole.size(), 5u);
    for (const auto& list : whole) ASSERT_EQ(list.size(), list == whole[3] ? 3u : 2u);  // in the database's order
    ASSERT_EQ(whole[3].front(), "North");
    platform::ScriptedBoxes boxes;
    for (long step = 1; step <= calls; ++step) {
        platform::sql::InjectFault(step);
        DV_Report report("TSM", 1);
        const bool delivered = platform::sql::FaultDelivered();
        platform::sql::InjectFault(0);
        ASSERT_TRUE(delivered) << "step " << step;
        EXPECT_TRUE(!report.success || lists(report) == whole)
            << "step " << step << ": " << ::testing::PrintToString(lists(report));
        gDatabase.RollbackWork();
    }
}

TEST_P(DV_ReportTest, SortClausePerSortCodeAndReport) {
    struct Case {
        const char* report;
        const char* sortCode;
        const char* clause;
    } cases[] = {
        {"TXD", "JUR", "TripLegs.Jurisdiction"},
        {"TDT", "DTE", "Trips.StartDate, TripLegs.TripNumber, TripLegs.LegSequence"},
        {"TCN", "UNT", "Trips.UnitID, Trips.Number, Trips.StartOdometer, TripLegs.LegSequence"},
        {"TSM", "JUR", ""},
        {"JSM", "DTE", ""},
    };
    for (const Case& c : cases) {
        Options(c.report, std::string("SortCode='") + c.sortCode + "'");
        DV_Report report(c.report, 1);
        EXPECT_EQ(report.sortClause, c.clause) << c.report << " " << c.sortCode;
        EXPECT_EQ(TitleRows(report)[2], std::string("Sort by ") + (*c.clause ? c.clause : "Nothing"));
    }
}

TEST_P(DV_ReportTest, RestrictionJoinsAreStandardSqlThatRuns) {
    InsertQuarterFixture(*this);
    Exec("insert into Trailers (Number) values ('TR1')");
    Exec("update Trips set Trailer='TR1' where Number in ('T1', 'T5')");
    Exec("insert into SelectedUnits (SelectionCode, UnitID) values ('JTR', 'U1'), ('JTR', 'U5')");
    Exec("insert into SelectedTrips (SelectionCode, TripNumber) values ('JTR', 'T1'), ('JTR', 'T5')");
    SetQuarterOptions(*this, "JTR", 2, 2026, true);
    Options("JTR", "RestrictByUnits='Y', RestrictByTrips='Y'");
    DV_Report report("JTR", 1);
    std::string table, where;
    report.BuildRestrictionJoin(table, where, "TripLegs");
    EXPECT_EQ(where, "SelectedUnits.SelectionCode='JTR' and SelectedFleets.SelectionCode='JTR' and "
                     "SelectedTrips.SelectionCode='JTR'");
    EXPECT_EQ(table.find("KEY JOIN"), std::string::npos);
    // Unit U5 and trip T5 are selected but outside fleet North: only T1's three legs.
    EXPECT_EQ(DBCountRows(table.c_str(), where.c_str()), 3);

    // The units kept for the report join only while their option says so: fleet North's legs of every unit.
    Options("JTR", "RestrictByUnits='N', RestrictByTrips='N'");
    DV_Report anyUnit("JTR", 1);
    table.clear();
    where.clear();
    anyUnit.BuildRestrictionJoin(table, where, "TripLegs");
    EXPECT_EQ(where, "SelectedFleets.SelectionCode='JTR'");
    EXPECT_EQ(DBCountRows(table.c_str(), where.c_str()), 8);

    std::string trailerTable, trailerWhere;
    Options("JTR", "RestrictByTrailers='N', RestrictByTrips='N'");
    DV_Report trailers("JTR", 1);
    trailers.BuildTrailerRestrictionJoin(trailerTable, trailerWhere, "TripLegs");
    EXPECT_EQ(DBCountRows(trailerTable.c_str(), trailerWhere.empty() ? nullptr : trailerWhere.c_str()), 4);
}

// Each report keeps its own units, fleets and trips: what was picked for another report (TSM) restricts nothing
// here. JTR keeps fleet North with its sub-fleets (eight legs) and, one restriction at a time, its own unit U1 or
// trip T1 (three legs).
TEST_P(DV_ReportTest, AnotherReportsPicksDoNotWidenTheRestriction) {
    InsertQuarterFixture(*this);
    SetQuarterOptions(*this, "JTR", 2, 2026, true);
    Exec("insert into SelectedUnits (SelectionCode, UnitID) values ('JTR', 'U1'), ('TSM', 'U2')");
    Exec("insert into SelectedTrips (SelectionCode, TripNumber) values ('JTR', 'T1'), ('TSM', 'T2')");
    Exec("insert into SelectedFleets (SelectionCode, FleetID, MainFleet) values ('TSM', 'South', 'Y')");
    const struct {
        const char* options;
        long legs;
    } cases[] = {
        {"RestrictByUnits='Y', RestrictByTrips='N'", 3},
        {"RestrictByUnits='N', RestrictByTrips='Y'", 3},
        {"RestrictByUnits='N', RestrictByTrips='N'", 8},  // fleet North alone: South's T5 stays out
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.options);
        Options("JTR", c.options);
        DV_Report report("JTR", 1);
        std::string table, where;
        report.BuildRestrictionJoin(table, where, "TripLegs");
        EXPECT_EQ(DBCountRows(table.c_str(), where.c_str()), c.legs);
    }
}

TEST_P(DV_ReportTest, StyleSheetDefinesOnceAndResizesToTheReportFont) {
    RPT_StyleList& list = DV_ReportStyles();
    auto style = [&](const char* name) { return dynamic_cast<const RPT_RWFStyle*>(list.Find(name)); };
    const bool first = list.GetCount() == 0;
    DV_Report report(nullptr, 1);  // no application: Arial 8, the start font
    if (first) {
        EXPECT_EQ(style("Title")->GetFontSize(), 11);  // S+3 when first defined, S+4 after a re-size
        EXPECT_EQ(style("PageHeader")->GetFontSize(), 12);
        EXPECT_EQ(style("ColJurisAbbrev")->GetFontSize(), 0);  // bold only: face and size of the cell's default
    }
    DV_Report::BuildStyleSheet(report, "Arial", 10);
    ASSERT_EQ(list.GetCount(), 51u);
    EXPECT_EQ(style("Default")->GetFontSize(), 10);
    EXPECT_STREQ(style("Default")->GetFontName(), "Arial");
    EXPECT_EQ(style("PageHeader")->GetFontSize(), 14);
    EXPECT_EQ(style("PageHeader")->GetFontStyle(), RPT_Bold);
    EXPECT_EQ(style("Title")->GetFontSize(), 14);
    EXPECT_EQ(style("HeaderSection")->GetFontSize(), 13);
    EXPECT_EQ(style("HeaderSection")->GetFontStyle(), RPT_Bold | RPT_Italic);
    EXPECT_EQ(style("ColDistOO")->GetFontSize(), 9);

    DV_Report::BuildStyleSheet(report, "Courier New", 12);
    EXPECT_EQ(list.GetCount(), 51u);
    EXPECT_EQ(style("PageHeader")->GetFontSize(), 16);
    EXPECT_EQ(style("Title")->GetFontSize(), 16);
    EXPECT_EQ(style("HeaderSection")->GetFontSize(), 15);
    EXPECT_EQ(style("ColDistOO")->GetFontSize(), 11);
    EXPECT_EQ(style("ColJurisAbbrev")->GetFontSize(), 12);
    EXPECT_STREQ(style("ColJurisAbbrev")->GetFontName(), "Courier New");
    EXPECT_EQ(style("ColJurisAbbrev")->GetFontStyle(), RPT_Bold);
    EXPECT_EQ(style("LightShade")->GetFont(), nullptr);
    EXPECT_EQ(style("TopLine")->GetBorder(), 34u);
    EXPECT_EQ(*style("ColDist")->GetNumberFormat(), "#,##0.0;-#,##0.0;.");
    EXPECT_EQ(style("Total")->GetTextColor(), RPT_Color(16711680));
    EXPECT_EQ(style("HeaderSectionFuel")->GetAlignment(), 1024u);
    EXPECT_EQ(style("HeaderSectionFuel")->GetTextColor(), RPT_Color(16711680));
    EXPECT_EQ(report.GetDefaultStyle(), list.Find("Default"));
    EXPECT_EQ(report.ColumnHeadings().GetDefaultStyle(), list.Find("Header"));
    DV_Report::BuildStyleSheet(report, "Arial", 8);  // the program's start font again for the other tests
}

TEST(DV_ReportSizeColumn, GrowsOrSetsWidths) {
    struct Case {
        unsigned current, width;
        bool grow;
        unsigned expected;
    } cases[] = {{12, 10, true, 14}, {8, 10, true, 10}, {12, 10, false, 10}, {8, 10, false, 10}};
    for (const Case& c : cases) {
        RPT_Report report;
        report.AddRow("a\tb");
        report.SetColumnWidth(1, c.current);
        DV_Report::SizeColumn(report, 1, c.width, c.grow);
        EXPECT_EQ(report.GetColumnWidth(1), c.expected);
        DV_Report::SizeColumn(report, 5, c.width, c.grow);  // no such column: nothing happens
        EXPECT_EQ(report.GetColumnCount(), 2u);
    }
}

TEST_P(DV_ReportTest, LongReportsContinueInPartsOfTheLimit) {
    struct Case {
        int rows;
        int parts;
        unsigned lastPartRows;
    } cases[] = {{0, 1, 1}, {6, 2, 3}, {7, 3, 1}, {3, 1, 3}};
    for (const Case& c : cases) {
        auto* first = new DV_Report("UHY", 1);
        int headingsWritten = 0;
        DV_ReportContinuation rule(
            *first, 3, [&](DV_Report& part) { part.ColumnHeadings().AddRow("Unit\tFleet"); ++headingsWritten; },
            [](DV_Report& part) { DV_Report::SizeColumn(part, 0, 10, false); });
        for (int i = 0; i < c.rows; ++i) rule.AddRow("U" + std::to_string(i) + "\tNorth");
        rule.Finish("No data", "BottomLine");
        EXPECT_EQ(rule.PartCount(), c.parts);
        EXPECT_EQ(headingsWritten, c.parts);
        EXPECT_EQ(rule.Current().GetRowCount(), c.lastPartRows);
        if (c.rows > 0) {
            EXPECT_EQ(rule.Current().GetRowStyle(c.lastPartRows - 1), DV_ReportStyles().Find("BottomLine"));
        }
        if (c.parts > 1) {
            EXPECT_EQ(first->next->title, first->title + " 2");
        }
        auto parts = first->TakeParts();
        EXPECT_EQ(int(parts.size()), c.parts);
    }
}

DERVANE_DB_TEST_SUITE(DV_ReportTest);

} // namespace
