// The order of the list reports' lines on both engines for rows alike in the sort option and for rows whose sort
// value is empty: rows alike come by their own key (trip and sequence, record number, unit, trailer), and an empty
// date comes first, whatever order the rows were written in and whichever engine reads them.
#include "reports/DV_Report.h"
#include "reports/ReportFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace reports::test;

namespace {

class ReportOrderTest : public RulesTest {
protected:
    // The cells at `column` of every body row of a report chain whose cell `marker` starts with `prefix`.
    static std::vector<std::string> Column(const DV_Report& first, unsigned marker, const std::string& prefix,
                                           unsigned column) {
        std::vector<std::string> values;
        for (const DV_Report* part = &first; part != nullptr; part = part->next) {
            for (unsigned row = 0; row < part->GetRowCount(); ++row) {
                const auto cells = Cells(*part, row);
                if (cells.size() > marker && cells.size() > column && cells[marker].rfind(prefix, 0) == 0) {
                    values.push_back(cells[column]);
                }
            }
        }
        return values;
    }

    // The fourth quarter of 2026: unit U1's trips "9" and "10" with four purchases and three permits on one day,
    // written in the reverse of their trips' and sequences' order, and one purchase and one leg without a date.
    void InsertTiedQuarter() {
        Exec("insert into Trips (Number, UnitID, FleetID, StartDate, EndDate) values "
             "('9', 'U1', 'North', '2026-11-02 08:00:00', '2026-11-02 18:00:00'), "
             "('10', 'U1', 'North', '2026-11-02 08:00:00', '2026-11-02 18:00:00')");
        Exec("insert into TripStops (TripNumber, StopSequence, Jurisdiction, StopDate, Gallons, InvoiceNumber) "
             "values ('9', 2, 'OH', '2026-11-02 09:00:00', 10, 'I-9-2'), "
             "('9', 1, 'OH', '2026-11-02 09:00:00', 10, 'I-9-1'), "
             "('10', 2, 'OH', '2026-11-02 09:00:00', 10, 'I-10-2'), "
             "('10', 1, 'OH', NULL, 10, 'I-10-1')");
        Exec("insert into TripLegs (TripNumber, LegSequence, Jurisdiction, EnterDate, NonTollMiles, PermitNumber) "
             "values ('9', 2, 'OH', '2026-11-02 08:00:00', 10, 'P-9-2'), "
             "('9', 1, 'OH', '2026-11-02 08:00:00', 10, 'P-9-1'), "
             "('10', 2, 'OH', '2026-11-02 08:00:00', 10, 'P-10-2'), "
             "('10', 1, 'OH', NULL, 10, 'P-10-1')");
    }
};

// Fuel details and permits in every sort option: rows alike in the sort come by trip and sequence (trip numbers
// as text: "10" before "9"), and under the date sort the row without a date comes first.
TEST_P(ReportOrderTest, PurchasesAndPermitsAlikeInTheSortComeByTripAndSequence) {
    InsertTiedQuarter();
    const std::vector<std::string> bySequence{"10-1", "10-2", "9-1", "9-2"};
    const std::vector<std::string> byDate{"10-1", "10-2", "9-1", "9-2"};  // 10-1 has no date
    struct Case {
        const char* code;
        const char* sort;
        unsigned marker, column;  // the cell that tells the report's lines, the cell read
        const char* prefix;
    } cases[] = {{"FDT", "DTE", 10, 10, " I-"}, {"FDT", "UNT", 10, 10, " I-"}, {"FDT", "TRP", 10, 10, " I-"},
                 {"FDT", "JUR", 10, 10, " I-"}, {"TPM", "DTE", 4, 4, "P-"},   {"TPM", "UNT", 4, 4, "P-"},
                 {"TPM", "TRP", 4, 4, "P-"},  {"TPM", "JUR", 4, 4, "P-"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.code) + " " + c.sort);
        SetQuarterOptions(*this, c.code, 4, 2026, false);
        Options(c.code, std::string("SortCode='") + c.sort + "'");
        DV_Report report(c.code, 1);
        report.Generate();
        std::vector<std::string> seen;
        for (std::string value : Column(report, c.marker, c.prefix, c.column)) {
            seen.push_back(value.substr(value.find('-') + 1));
        }
        EXPECT_EQ(seen, std::string(c.sort) == "DTE" ? byDate : bySequence);
    }
}

// Unit history by date: records of one unit on one day come by record number, whatever order they were written in.
TEST_P(ReportOrderTest, HistoryRecordsAlikeInTheSortComeByRecordNumber) {
    Exec("insert into UnitHistory (RecordNumber, UnitID, AssignmentDate, FleetName) values "
         "(209, 'U1', '2026-11-02', 'South'), (207, 'U1', '2026-11-02', 'North'), "
         "(208, 'U1', '2026-11-02', 'East')");
    Options("UHY", "SortCode='DTE', RestrictByFleets='N', RestrictByUnits='N'");
    SetQuarterOptions(*this, "UHY", 4, 2026, false);
    DV_Report report("UHY", 1);
    report.Generate();
    std::vector<std::string> fleets;
    for (unsigned row = 0; row < report.GetRowCount(); ++row) {
        const auto cells = Cells(report, row);
        if (cells.size() > 1) fleets.push_back(cells[1]);
    }
    EXPECT_EQ(fleets, (std::vector<std::string>{"North", "East", "South"}));
}

// Lists whose sort option names nothing for them (sort by date or jurisdiction) still come in one order on every
// engine: the units by ID, the trips by number, not in the order the rows were written or last changed.
TEST_P(ReportOrderTest, ListsWithoutASortOfTheirOwnComeByTheirKey) {
    InsertTiedQuarter();
    Exec("insert into Units (ID, FleetID, FuelType, GWeight, CGWeight, AxleCount) values "
         "('A1', 'North', 'Diesel', 80000, 80000, 3)");
    Exec("update Units set Driver='Lee' where ID='U1'");
    Exec("update Trips set Driver='Lee' where Number='10'");
    struct Case {
        const char* code;
        const char* sort;
        std::vector<std::string> first;  // the first cells of the lines (those of the total left out)
    } cases[] = {
        {"EQI", "DTE", {" A1", " U1", " U2", " U3", " U4", " U5", " U6", " U7", " U8", " U9"}},
        {"EQI", "JUR", {" A1", " U1", " U2", " U3", " U4", " U5", " U6", " U7", " U8", " U9"}},
        {"TSM", "JUR", {" 10", " 9"}},
        {"TSM", "DTE", {" 10", " 9"}},  // both start at the same hour
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.code) + " " + c.sort);
        SetQuarterOptions(*this, c.code, 4, 2026, false);
        Options(c.code, std::string("SortCode='") + c.sort + "'");
        DV_Report report(c.code, 1);
        report.Generate();
        std::vector<std::string> first;
        for (unsigned row = 0; row < report.GetRowCount(); ++row) {
            const auto cells = Cells(report, row);
            if (cells.size() > 2 && !cells[0].empty() && cells[0] != "Total") first.push_back(cells[0]);
        }
        EXPECT_EQ(first, c.first);
    }
}

// Two trips of a unit that start at the same time at the same odometer: the one with the lower number is the
// earlier trip's next one, on either engine, whichever was written first.
TEST_P(ReportOrderTest, TheNextTripAmongTripsStartingAlikeIsTheLowerNumber) {
    SetQuarterOptions(*this, "TCN", 3, 2026, false);
    Exec("insert into Trips (Number, UnitID, FleetID, StartDate, EndDate, StartOdometer) values "
         "('C0', 'U6', 'North', '2026-07-06 08:00:00', '2026-07-06 18:00:00', 1253)");
    Exec("insert into TripLegs (TripNumber, LegSequence, Jurisdiction, EnterDate, TollMiles, NonTollMiles, "
         "ExitOdometer) values ('C0', 1, 'OH', '2026-07-06 08:00:00', 0, 100, 1353)");
    Exec("update Trips set Driver='Lee' where Number='C2'");
    DV_Report report("TCN", 1);
    report.Generate();
    std::vector<std::string> nextOfC1;
    for (unsigned row = 0; row < report.GetRowCount(); ++row) {
        const auto cells = Cells(report, row);
        if (cells.size() == 13 && cells[1] == "C1") nextOfC1.push_back(cells[7] + " " + cells[12]);
    }
    EXPECT_EQ(nextOfC1, (std::vector<std::string>{"C0 Gap in odometer readings"}));
}

// Codes without a jurisdiction of their own get lines at the end of the jurisdiction totals in code order, on
// either engine and whichever was met first: here every one only in the purchases.
TEST_P(ReportOrderTest, UnknownCodesOfTheTotalsComeInCodeOrder) {
    InsertTiedQuarter();
    Exec("insert into TripStops (TripNumber, StopSequence, Jurisdiction, StopDate, Gallons) values "
         "('9', 9, 'Z7', '2026-11-02 10:00:00', 5), ('9', 8, 'Q7', '2026-11-02 10:00:00', 5), "
         "('10', 9, 'K7', '2026-11-02 10:00:00', 5), ('10', 8, 'W7', '2026-11-02 10:00:00', 5), "
         "('10', 7, 'B7', '2026-11-02 10:00:00', 5)");
    Exec("update TripStops set Gallons=6 where StopSequence=8");
    // The server groups a large quarter by hashing, in no order of the codes; a small one is grouped so too here.
    if (IsPostgres()) Exec("set enable_sort = off");
    for (const char* code : {"TXD", "JSM"}) {
        SCOPED_TRACE(code);
        SetQuarterOptions(*this, code, 4, 2026, false);
        DV_Report report(code, 1);
        report.Generate();
        std::vector<std::string> unknown;
        for (unsigned row = 0; row < report.GetRowCount(); ++row) {
            const auto cells = Cells(report, row);
            if (cells.size() >= 10 && cells[1] == "Unknown") unknown.push_back(cells[0]);
        }
        EXPECT_EQ(unknown, (std::vector<std::string>{"B7", "K7", "Q7", "W7", "Z7"}));
    }
}

DERVANE_DB_TEST_SUITE(ReportOrderTest);

} // namespace
