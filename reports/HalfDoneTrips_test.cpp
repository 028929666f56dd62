// Trips left half done beside the fixture quarter: a trip with fuel and no legs, a trip without an end date, one
// whose end lies before its start, one without any date. Every report runs over them on both engines.
#include "reports/DV_Report.h"
#include "reports/ReportFixture.h"

#include "foundation/report/RPT_Report.h"
#include "platform/os/MessageBox.h"
#include "platform/window/Application.h"
#include "platform/window/ModalScript.h"

#include <QDialog>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

using namespace reports::test;

namespace {

class HalfDoneTripsTest : public RulesTest {
protected:
    void SetUp() override {
        RulesTest::SetUp();
        if (IsSkipped()) return;
        Exec("insert into Trips (Number, UnitID, FleetID, StartDate, EndDate) values "
             "('H1', 'U1', 'North', '2026-05-10 08:00:00', '2026-05-10 18:00:00'), "
             "('H2', 'U1', 'North', '2026-05-12 08:00:00', NULL), "
             "('H3', 'U5', 'South', '2026-05-14 08:00:00', '2026-05-13 08:00:00'), "
             "('H4', 'U5', 'South', NULL, NULL)");
        Exec("insert into TripStops (TripNumber, StopSequence, Jurisdiction, StopDate, Gallons) values "
             "('H1', 1, 'IN', '2026-05-10 09:00:00', 40), ('H2', 1, 'IN', '2026-05-12 09:00:00', 5), "
             "('H3', 1, 'IN', '2026-05-14 09:00:00', 6), ('H4', 1, 'IN', NULL, 7)");
        Exec("insert into TripLegs (TripNumber, LegSequence, Jurisdiction, EnterDate, TollMiles, NonTollMiles) values "
             "('H2', 1, 'IN', '2026-05-12 08:00:00', 0, 70), ('H3', 1, 'IN', '2026-05-14 08:00:00', 0, 80), "
             "('H4', 1, 'IN', NULL, 0, 90)");
    }
};

// Every line of a report and its continuation parts.
std::vector<std::string> Lines(const DV_Report& first) {
    std::vector<std::string> lines;
    for (const DV_Report* part = &first; part != nullptr; part = part->next)
        for (unsigned row = 0; row < part->GetRowCount(); ++row) lines.push_back(*part->GetRowText(row));
    return lines;
}

std::unique_ptr<DV_Report> Generate(const char* code) {
    platform::ScriptedBoxes boxes;
    platform::ScriptedModals modals;
    modals.OnDialog([](QDialog& d) { d.reject(); });  // a threshold or rate asked for is not given
    auto report = std::make_unique<DV_Report>(code, 1);
    report->Generate();
    return report;
}

// The first line whose cells, trimmed, begin with `first`.
std::vector<std::string> LineOf(const std::vector<std::string>& lines, const std::vector<std::string>& first) {
    for (const std::string& line : lines) {
        std::vector<std::string> cells;
        std::size_t from = 0;
        for (;;) {
            const std::size_t tab = line.find('\t', from);
            std::string cell = line.substr(from, tab == std::string::npos ? std::string::npos : tab - from);
            cell.erase(0, cell.find_first_not_of(' '));
            cell.erase(cell.find_last_not_of(' ') + 1);
            cells.push_back(cell);
            if (tab == std::string::npos) break;
            from = tab + 1;
        }
        if (cells.size() >= first.size() && std::equal(first.begin(), first.end(), cells.begin())) return cells;
    }
    return {};
}

TEST_P(HalfDoneTripsTest, EveryReportRunsOverThem) {
    for (const char* code : {"ARC", "BFU", "EQI", "EQP", "FCN", "FDT", "FPS", "IJC", "IRP", "JSM", "JTL", "JTR", "LAT",
                             "PEI", "TCN", "TDT", "TPM", "TRA", "TRO", "TSM", "TXD", "UHY", "WDT"}) {
        SCOPED_TRACE(code);
        Options(code, "RestrictByDate='Q', TaxQuarter=2, TaxYear=2026");
        auto report = Generate(code);
        report->DeleteNextParts();
    }
}

// The fuel of a trip without legs stays in the jurisdiction totals and is named among the fuel conflicts; the trip
// summary lists it with no distance, and the trip without an end date with a blank one.
TEST_P(HalfDoneTripsTest, FuelOfATripWithoutLegsIsCountedAndNamed) {
    for (const char* code : {"TXD", "JSM"}) {
        SCOPED_TRACE(code);
        Options(code, "RestrictByDate='Q', TaxQuarter=2, TaxYear=2026");
        auto report = Generate(code);
        const auto line = LineOf(Lines(*report), {"IN", "Indiana"});
        ASSERT_GE(line.size(), 6u);
        EXPECT_DOUBLE_EQ(std::atof(line[4].c_str()), 150);
        EXPECT_DOUBLE_EQ(std::atof(line[5].c_str()), 51);  // 40 of them bought on the trip without legs
        report->DeleteNextParts();
    }
    Options("FCN", "RestrictByDate='Q', TaxQuarter=2, TaxYear=2026");
    auto conflicts = Generate("FCN");
    const auto named = LineOf(Lines(*conflicts), {"H1", "U1", "IN"});
    ASSERT_GE(named.size(), 4u);
    EXPECT_DOUBLE_EQ(std::atof(named[3].c_str()), 40);
    EXPECT_TRUE(LineOf(Lines(*conflicts), {"H2"}).empty());  // its fuel was bought where it drove
    conflicts->DeleteNextParts();

    Options("TSM", "RestrictByDate='Q', TaxQuarter=2, TaxYear=2026");
    auto summary = Generate("TSM");
    const auto lines = Lines(*summary);
    const auto noLegs = LineOf(lines, {"H1", "U1", "Diesel"});
    ASSERT_EQ(noLegs.size(), 9u);
    EXPECT_DOUBLE_EQ(std::atof(noLegs[7].c_str()), 0);
    EXPECT_DOUBLE_EQ(std::atof(noLegs[8].c_str()), 40);
    const auto noEnd = LineOf(lines, {"H2", "U1", "Diesel"});
    ASSERT_EQ(noEnd.size(), 9u);
    EXPECT_EQ(noEnd[4], "");
    EXPECT_DOUBLE_EQ(std::atof(noEnd[7].c_str()), 70);
    EXPECT_TRUE(LineOf(lines, {"H4"}).empty());  // no start date: in no quarter
    summary->DeleteNextParts();
}

DERVANE_DB_TEST_SUITE(HalfDoneTripsTest);

} // namespace
