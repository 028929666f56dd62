// TXD's lines on a file, joined in the program when no units, fleets or trips are selected, against the lines of
// its select, which a selection of every trip keeps: byte for byte the same over old codes, trips without a unit,
// unknown fuel types, units that do not qualify, switched-off selections and mixed volume units. On PostgreSQL both
// sides are the select.
#include "reports/DV_Report.h"
#include "reports/ReportFixture.h"

#include "foundation/db/DBTrace.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

using namespace reports::test;

namespace {

class QualifiedTotalsTest : public RulesTest {
protected:
    // Every body line of the report and its parts.
    static std::vector<std::string> Lines(const DV_Report& first) {
        std::vector<std::string> lines;
        for (const DV_Report* part = &first; part != nullptr; part = part->next) {
            for (unsigned row = 0; row < part->GetRowCount(); ++row) {
                const std::string* text = part->GetRowText(row);
                lines.push_back(text ? *text : "(none)");
            }
        }
        return lines;
    }

    std::vector<std::string> Generate(int quarter, bool everyTripSelected) {
        SetQuarterOptions(*this, "TXD", quarter, 2026, false);
        Options("TXD", everyTripSelected ? "RestrictByTrips='Y'" : "RestrictByTrips='N'");
        DV_Report report("TXD", 1);
        EXPECT_TRUE(report.success);
        report.Generate();
        EXPECT_TRUE(report.success);
        return Lines(report);
    }
};

TEST_P(QualifiedTotalsTest, LinesAreThoseOfTheSelect) {
    struct Step {
        const char* name;
        std::vector<std::string> statements;
        bool changesLines;  // the third quarter's lines differ from those of the step before
    } steps[] = {
        {"as entered: old codes PQ and NF, an unknown code, units that do not qualify", {}, true},
        {"trips without a unit or of a unit not stored, and tenths",
         {"insert into Trips (Number, UnitID, FleetID, StartDate, EndDate) values "
          "('N1', '', 'North', '2026-07-09 08:00:00', '2026-07-09 18:00:00'), "
          "('N2', 'U99', 'North', '2026-05-09 08:00:00', '2026-05-09 18:00:00'), "
          "('N3', 'U6', 'North', '2026-07-20 08:00:00', '2026-07-20 18:00:00')",
          "insert into TripLegs (TripNumber, LegSequence, Jurisdiction, EnterDate, TollMiles, NonTollMiles) values "
          "('N1', 1, 'IN', '2026-07-09 08:00:00', 3, 70), ('N2', 1, 'IN', '2026-05-09 08:00:00', 0, 80), "
          "('N3', 1, 'IN', '2026-07-20 08:00:00', 0.1, 0.7), ('N3', 2, 'OH', '2026-07-20 09:00:00', 0.2, 10.3), "
          "('N3', 3, 'NF', '2026-07-20 10:00:00', 0.3, 0.1)",
          "insert into TripStops (TripNumber, StopSequence, Jurisdiction, StopDate, Gallons) values "
          "('N1', 1, 'IN', '2026-07-09 09:00:00', 11), ('N2', 1, 'IN', '2026-05-09 09:00:00', 12), "
          "('N3', 1, 'IN', '2026-07-20 09:00:00', 0.1), ('N3', 2, 'NL', '2026-07-20 10:00:00', 0.2)"},
         true},
        {"unknown and lower-case fuel types, litres beside gallons",
         {"update Units set FuelType='Hydrogen' where ID='U7'", "update Units set FuelType='propane' where ID='U5'",
          "update TripStops set VolumeUnits='L' where TripNumber in ('C1', 'T5') and StopSequence=1"},
         true},
        {"selections of units and fleets switched off",
         {"insert into SelectedUnits (SelectionCode, UnitID) values ('TXD', 'U6')",
          "insert into SelectedFleets (SelectionCode, FleetID) values ('TXD', 'South')",
          "update SelectionOptions set RestrictByUnits='N', RestrictByFleets='N' where SelectionCode='TXD'"},
         false},
    };
    std::vector<std::string> before;
    for (const Step& step : steps) {
        for (const std::string& statement : step.statements) Exec(statement);
        Exec("delete from SelectedTrips where SelectionCode='TXD'");
        Exec("insert into SelectedTrips (SelectionCode, TripNumber) select 'TXD', Number from Trips");
        for (int quarter : {2, 3}) {
            const std::vector<std::string> joined = Generate(quarter, false);
            const std::vector<std::string> selected = Generate(quarter, true);
            EXPECT_EQ(joined, selected) << step.name << ", quarter " << quarter;
            if (quarter == 3) {
                EXPECT_EQ(joined != before, step.changesLines) << step.name;
                before = joined;
            }
        }
    }
}

// A read that fails anywhere in the join (the held read, the units, the row numbers, the rows, the trips) leaves
// the report's total without figures, as a select that fails does, never with the sums of part of the rows.
TEST_P(QualifiedTotalsTest, AReadThatFailsLeavesNoFigureOfPartOfTheRows) {
    const std::vector<std::string> whole = Generate(3, false);
    // True when a line shows a distance or a volume other than none.
    const auto hasFigures = [](const std::vector<std::string>& lines) {
        for (const std::string& line : lines) {
            std::size_t at = line.find('\t');
            at = at == std::string::npos ? at : line.find('\t', at + 1);
            while (at != std::string::npos) {
                if (std::atof(line.c_str() + at + 1) != 0) return true;
                at = line.find('\t', at + 1);
            }
        }
        return false;
    };
    ASSERT_TRUE(hasFigures(whole));
    int failed = 0;
    for (int after = 0; after < 1000; ++after) {
        DV_Report report("TXD", 1);
        DBFailEngineCalls(1, after);
        report.Generate();
        const bool hit = DBEngineFaultsLeft() == 0;
        DBFailEngineCalls(0);
        if (!hit) break;
        ++failed;
        const std::vector<std::string> lines = Lines(report);
        // A failure outside the sums (a jurisdiction's name) may leave every figure whole.
        ASSERT_FALSE(lines.empty());
        EXPECT_TRUE(lines.back() == whole.back() || !hasFigures({lines.back()}))
            << "failure after " << after << " engine calls: " << lines.back();
    }
    EXPECT_GT(failed, 5);
}

DERVANE_DB_TEST_SUITE(QualifiedTotalsTest);

} // namespace
