// The reports when the database fails them part way: every engine call of a good run is failed in turn, for the
// list reports TRO, PEI, EQI, TRA, IJC, UHY, BFU and FPS, for TDT, FDT, TCN, FCN and WDT, and for JTR and JTL. The
// database layer's box tells; the report then holds the rows of the good run up to where the read broke off, or
// the report's own answer to a statement that failed ("No Data", a section's "Error", or the threshold and rate
// dialogs ended without OK), never a figure made from part of the rows (a unit's reading of 0, "No Miles Data" for
// a distance not read, a total of part of a jurisdiction, a grand total without one) nor a box or row saying there
// is no data or no conflict.
#include "reports/ConversionRateDialog.h"
#include "reports/DV_Report.h"
#include "reports/DistanceThresholdDialog.h"
#include "reports/ReportFixture.h"

#include "foundation/db/DB_General.h"
#include "platform/os/MessageBox.h"
#include "platform/sql/FaultInjection.h"
#include "platform/window/Application.h"
#include "platform/window/ModalScript.h"

#include <QLineEdit>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

using namespace reports::test;

namespace {

std::vector<std::string> Rows(const RPT_Report& report) {
    std::vector<std::string> rows;
    for (unsigned row = 0; row < report.GetRowCount(); ++row) rows.push_back(*report.GetRowText(row));
    return rows;
}

class ListReportReadFaultsTest : public testsupport::DbTest {
protected:
    static void SetUpTestSuite() { platform::Application::Ensure(); }
    void Options(const std::string& code, const std::string& assignments) {
        Exec("update SelectionOptions set " + assignments + " where SelectionCode='" + code + "'");
    }
    platform::ScriptedBoxes boxes;
};

// Answers the threshold or rate dialog of the run with `answer`.
void Answer(platform::ScriptedModals& modals, const std::string& answer) {
    modals.OnDialog([answer](QDialog& d) {
        auto& dialog = dynamic_cast<platform::Dialog&>(d);
        const int id = dynamic_cast<DistanceThresholdDialog*>(&d) != nullptr ? DistanceThresholdDialog::kThreshold
                                                                               : ConversionRateDialog::kRate;
        auto* edit = dialog.ControlAs<QLineEdit>(id);
        ASSERT_NE(edit, nullptr);
        edit->setText(QString::fromStdString(answer));
        edit->setModified(true);
        dialog.Dispatch(platform::IDOK);
    });
}

TEST_P(ListReportReadFaultsTest, AReadThatBreaksOffLeavesNoFigureOfPartOfTheRows) {
    for (int age = 1; age <= 10; ++age) {
        Exec("insert into PEITaxRates (Age, Truck) values (" + std::to_string(age) + ", 0.01)");
    }
    Exec("insert into Units (ID, FuelType, PurchasePrice, YearAcquired, EffectiveDate, LicEndDate) values "
         "('A', 'Diesel', 100000, 2010, '2010-04-01', '2011-03-31'), "
         "('B', 'Diesel', 50000, 2009, '2010-04-01', '2011-03-31'), "
         "('C', 'Diesel', 20000, 2010, '2010-04-01', '2011-03-31')");
    Exec("insert into Trailers (Number, Owner) values ('T1', 'Own'), ('T2', 'Own')");
    Exec("insert into Trips (Number, UnitID, Trailer, StartDate) values "
         "('TA', 'A', 'T1', '2011-04-02 08:00:00'), ('TB', 'B', 'T2', '2011-04-03 08:00:00'), "
         "('TC', 'C', 'T1', '2011-04-04 08:00:00')");
    Exec("insert into TripLegs (TripNumber, LegSequence, Jurisdiction, EnterDate, NonTollMiles, ExitOdometer) "
         "values ('TA', 1, 'PE', '2011-04-02 08:00:00', 100, 500), ('TA', 2, 'NS', '2011-04-02 12:00:00', 300, 800), "
         "('TB', 1, 'PE', '2011-04-03 08:00:00', 50, 900), ('TB', 2, 'XX', '2011-04-03 12:00:00', 50, 950), "
         "('TC', 1, 'PE', '2011-04-04 08:00:00', 10, 70), ('TC', 2, 'Q', '2011-04-04 09:00:00', 10, 80)");
    Exec("insert into TripStops (TripNumber, StopSequence, Jurisdiction, StopDate, Gallons, Cost, Currency, Bulk, "
         "Taxable) values ('TA', 1, 'OH', '2011-04-02 09:00:00', 10, 40, 'US', 'Y', 'N'), "
         "('TA', 2, 'PQ', '2011-04-02 10:00:00', 20, 60, NULL, 'Y', 'Y'), "
         "('TB', 1, 'OH', '2011-04-03 09:00:00', 30, 90, 'CDN', 'Y', 'Y'), "
         "('TC', 1, 'QC', '2011-04-04 09:00:00', 5, 20, 'US', 'Y', 'N')");
    Exec("insert into UnitHistory (RecordNumber, UnitID, AssignmentDate, FleetName) values "
         "(1, 'A', '2011-04-01', 'East'), (2, 'B', '2011-04-05', 'West'), (3, 'A', '2011-05-02', NULL)");
    for (const char* code : {"TRO", "PEI", "EQI", "TRA", "IJC", "UHY", "BFU", "FPS"}) {
        SetQuarterOptions(*this, code, 2, 2011, false);
    }
    Options("EQI", "SortCode='UNT'");
    Options("TRA", "SortCode='UNT'");
    // Two sections (OH, and QC with PQ's purchase) rather than a statement for each of the hundred jurisdictions.
    for (const char* code : {"BFU", "FPS"}) {
        Options(code, "SortCode='TRP', RestrictByJuris='Y'");
        Exec(std::string("insert into SelectedStates (SelectionCode, Jurisdiction) values ('") + code + "', 'OH'), ('" +
             code + "', 'QC')");
    }
    gDatabase.CommitWork();

    struct Case {
        const char* code;
        const char* answer;  // the dialog's answer, or ""
        std::vector<std::string> answersToAFailure;  // whole reports a failed statement may give instead
        std::size_t wholeRows;  // rows of the good run (the fixture's check)
    } cases[] = {
        {"TRO", "0", {"The user cancelled report generation"}, 3},
        {"PEI", "", {}, 3},
        {"EQI", "", {}, 3},
        {"TRA", "", {}, 2},
        {"IJC", "", {}, 2},
        {"UHY", "", {"No Data\t\t"}, 3},
        {"BFU", "0.75", {"No Data", "The user cancelled report generation"}, 14},
        {"FPS", "0.75", {"No Data", "The user cancelled report generation"}, 14},
    };
    for (const Case& c : cases) {
        std::vector<std::string> whole;
        long calls = 0;
        boxes.Clear();
        {
            platform::ScriptedModals modals;
            if (*c.answer) Answer(modals, c.answer);
            DV_Report report(c.code, 1);
            const long before = platform::sql::EngineCalls();
            report.Generate();
            calls = platform::sql::EngineCalls() - before;
            whole = Rows(report);
            report.DeleteNextParts();
            gDatabase.RollbackWork();
        }
        ASSERT_EQ(whole.size(), c.wholeRows) << c.code << ": " << ::testing::PrintToString(whole);
        ASSERT_TRUE(boxes.Shown().empty()) << c.code;
        ASSERT_GT(calls, 2) << c.code;
        for (long step = 1; step <= calls; ++step) {
            platform::ScriptedModals modals;
            if (*c.answer) Answer(modals, c.answer);
            DV_Report report(c.code, 1);
            boxes.Clear();
            platform::sql::InjectFault(step);
            report.Generate();
            const bool delivered = platform::sql::FaultDelivered();
            platform::sql::InjectFault(0);
            ASSERT_TRUE(delivered) << c.code << ", step " << step;
            EXPECT_FALSE(boxes.Shown().empty()) << c.code << ", step " << step;
            for (const auto& box : boxes.Shown()) {
                EXPECT_TRUE(box.title != "NO DATA" && box.title != "INFORMATION" && box.title != "ALL OK")
                    << c.code << ", step " << step << ": " << box.title;
            }
            const std::vector<std::string> rows = Rows(report);
            const bool partOfTheWhole =
                rows.size() <= whole.size() && std::equal(rows.begin(), rows.end(), whole.begin());
            const bool answer = rows.size() == 1 && std::find(c.answersToAFailure.begin(), c.answersToAFailure.end(),
                                                              rows[0]) != c.answersToAFailure.end();
            EXPECT_TRUE(partOfTheWhole || answer)
                << c.code << ", step " << step << ": " << ::testing::PrintToString(rows);
            report.DeleteNextParts();
            gDatabase.RollbackWork();
        }
    }
}

// The trip and fuel details, the conflict reports and the weight-distance report, each engine call of a good run
// failed in turn: the report holds the rows of the good run up to where the read broke off (a weight-distance
// section whose builder failed, its "Error" row), never a total of part of the rows, a "No Data" row for rows that
// were not read, or a conflict report that says there is no conflict.
TEST_P(ListReportReadFaultsTest, DetailConflictAndWeightDistanceReportsKeepNoTotalOfPartOfTheRows) {
    // A and B, both 60,000 lb, in the second quarter of 2011. TA: Ohio and Indiana, its odometers agree, and A's
    // next trip TC starts 10 miles further (a gap); TB's odometers disagree with its distance. TC: New York,
    // laden, as is TB's second leg. Fuel in Ohio (where TA drove), in Pennsylvania (where it did not) and under a
    // code no jurisdiction has.
    Exec("insert into Units (ID, FuelType, GWeight, CGWeight, AxleCount) values "
         "('A', 'Diesel', 60000, 60000, 5), ('B', 'Diesel', 60000, 60000, 5)");
    Exec("insert into Trips (Number, UnitID, StartDate, EndDate, StartOdometer) values "
         "('TA', 'A', '2011-04-02 08:00:00', '2011-04-02 20:00:00', 0), "
         "('TB', 'B', '2011-04-03 08:00:00', '2011-04-03 20:00:00', 0), "
         "('TC', 'A', '2011-04-05 08:00:00', '2011-04-05 20:00:00', 310)");
    Exec("insert into TripLegs (TripNumber, LegSequence, Jurisdiction, EnterDate, TollMiles, NonTollMiles, "
         "ExitOdometer, Taxable, Loaded) values "
         "('TA', 1, 'OH', '2011-04-02 08:00:00', 0, 100, 100, 'Y', 'Y'), "
         "('TA', 2, 'IN', '2011-04-02 12:00:00', 0, 200, 300, 'Y', 'Y'), "
         "('TB', 1, 'OH', '2011-04-03 08:00:00', 0, 50, 60, 'Y', 'Y'), "
         "('TB', 2, 'NY', '2011-04-03 12:00:00', 0, 70, 130, 'Y', 'Y'), "
         "('TC', 1, 'NY', '2011-04-05 08:00:00', 0, 40, 350, 'Y', 'Y')");
    Exec("insert into TripStops (TripNumber, StopSequence, Jurisdiction, StopDate, Gallons, Cost, Taxable) values "
         "('TA', 1, 'OH', '2011-04-02 09:00:00', 10, 40, 'Y'), ('TA', 2, 'PA', '2011-04-02 13:00:00', 20, 70, 'Y'), "
         "('TB', 1, 'ZZ', '2011-04-03 09:00:00', 5, 20, 'N')");
    Exec("update Jurisdictions set TaxCalcMethod='GWM' where Abbreviation='NY'");
    Exec("insert into WeightDistRates (Year, Quarter, Jurisdiction, LoLimit, HiLimit, Special, Equip, Loaded, "
         "FuelType, Toll, Rate) values (2011, 1, 'NY', 58001, 60000, 'GWM', NULL, 'Y', NULL, 'N', 0.0308)");
    for (const char* code : {"TDT", "FDT", "TCN", "FCN", "WDT"}) {
        SetQuarterOptions(*this, code, 2, 2011, false);
        Options(code, "SortCode='DTE'");
    }
    Options("WDT", "RestrictByJuris='Y'");
    Exec("insert into SelectedStates (SelectionCode, Jurisdiction) values ('WDT', 'NY')");
    gDatabase.CommitWork();

    struct Case {
        const char* code;
        std::vector<std::string> answersToAFailure;  // whole reports a failed step may give instead
        std::size_t wholeRows;                       // rows of the good run (the fixture's check)
        const char* change = nullptr;                // a change of the fixture kept from this case on
    } cases[] = {
        {"TDT", {}, 6},         // five legs and the total
        {"FDT", {}, 4},         // three purchases and the total
        {"TCN", {}, 2},         // TA's gap, TB's odometers
        {"FCN", {}, 8},         // two sections of titles; PA and ZZ, then ZZ
        {"WDT", {"Error"}, 7},  // the title rows, A and B laden, the laden total and New York's
        // Without the purchase in the unknown code, the first section's PA is the one conflict: a read of it that
        // breaks off must not pass for a selection without conflicts.
        {"FCN", {}, 6, "delete from TripStops where Jurisdiction='ZZ'"},
    };
    for (const Case& c : cases) {
        if (c.change != nullptr) {
            Exec(c.change);
            gDatabase.CommitWork();
        }
        std::vector<std::string> whole;
        long calls = 0;
        boxes.Clear();
        {
            DV_Report report(c.code, 1);
            const long before = platform::sql::EngineCalls();
            report.Generate();
            calls = platform::sql::EngineCalls() - before;
            whole = Rows(report);
            EXPECT_TRUE(report.success) << c.code;
            EXPECT_EQ(report.next, nullptr) << c.code;
            gDatabase.RollbackWork();
        }
        ASSERT_EQ(whole.size(), c.wholeRows) << c.code << ": " << ::testing::PrintToString(whole);
        ASSERT_TRUE(boxes.Shown().empty()) << c.code;
        ASSERT_GT(calls, 2) << c.code;
        for (long step = 1; step <= calls; ++step) {
            DV_Report report(c.code, 1);
            boxes.Clear();
            platform::sql::InjectFault(step);
            report.Generate();
            const bool delivered = platform::sql::FaultDelivered();
            platform::sql::InjectFault(0);
            ASSERT_TRUE(delivered) << c.code << ", step " << step;
            // The conflict reports keep the flag they had: what they read is shown, never "no conflicts found".
            EXPECT_TRUE(report.success) << c.code << ", step " << step;
            for (const auto& box : boxes.Shown()) {
                EXPECT_NE(box.title, "Trip Conflict Report") << c.code << ", step " << step << ": " << box.text;
            }
            const std::vector<std::string> rows = Rows(report);
            const bool partOfTheWhole =
                rows.size() <= whole.size() && std::equal(rows.begin(), rows.end(), whole.begin());
            const bool answer = rows.size() == 1 && std::find(c.answersToAFailure.begin(), c.answersToAFailure.end(),
                                                              rows[0]) != c.answersToAFailure.end();
            EXPECT_TRUE(partOfTheWhole || answer)
                << c.code << ", step " << step << ": " << ::testing::PrintToString(rows);
            // A failure that changed what the report shows is told (a planner setting the server could not take
            // changes nothing).
            if (rows != whole) {
                EXPECT_FALSE(boxes.Shown().empty()) << c.code << ", step " << step;
            }
            report.DeleteNextParts();
            gDatabase.RollbackWork();
        }
    }
}

// The truck and trailer reports, each engine call of a good run failed in turn: they keep the lines read before
// the break and end there, as when their select cannot be run, never with a subtotal or a grand total of part of
// the rows nor "No data" for rows that were never read. No fuel is bought, so the truck report's fuel read, which a
// failure leaves without fuel as the work table's update would, changes none of its lines.
TEST_P(ListReportReadFaultsTest, TruckAndTrailerReportsKeepNoTotalOfPartOfTheRows) {
    Exec("insert into Units (ID, FuelType) values ('A', 'Diesel'), ('B', 'Diesel')");
    Exec("insert into Trailers (Number) values ('R1'), ('R2')");
    Exec("insert into Trips (Number, UnitID, Trailer, StartDate) values "
         "('TA', 'A', 'R1', '2011-04-02 08:00:00'), ('TB', 'B', 'R2', '2011-04-03 08:00:00')");
    Exec("insert into TripLegs (TripNumber, LegSequence, Jurisdiction, EnterDate, TollMiles, NonTollMiles) values "
         "('TA', 1, 'OH', '2011-04-02 08:00:00', 0, 10), ('TA', 2, 'PA', '2011-04-02 09:00:00', 0, 20), "
         "('TB', 1, 'OH', '2011-04-03 08:00:00', 0, 30), ('TB', 2, 'PA', '2011-04-03 09:00:00', 5, 40)");
    for (const char* code : {"JTR", "JTL"}) SetQuarterOptions(*this, code, 2, 2011, false);
    gDatabase.CommitWork();

    for (const char* code : {"JTR", "JTL"}) {
        std::vector<std::string> whole;
        long calls = 0;
        boxes.Clear();
        {
            DV_Report report(code, 1);
            const long before = platform::sql::EngineCalls();
            report.Generate();
            calls = platform::sql::EngineCalls() - before;
            whole = Rows(report);
            gDatabase.RollbackWork();
        }
        // Two blocks (a title between empty lines, two vehicles, the subtotal), the empty line closing the first,
        // and the grand total.
        ASSERT_EQ(whole.size(), 14u) << code << ": " << ::testing::PrintToString(whole);
        ASSERT_EQ(whole.back().substr(0, 6), "Total\t") << code;
        ASSERT_TRUE(boxes.Shown().empty()) << code;
        ASSERT_GT(calls, 2) << code;
        for (long step = 1; step <= calls; ++step) {
            DV_Report report(code, 1);
            boxes.Clear();
            platform::sql::InjectFault(step);
            report.Generate();
            const bool delivered = platform::sql::FaultDelivered();
            platform::sql::InjectFault(0);
            ASSERT_TRUE(delivered) << code << ", step " << step;
            const std::vector<std::string> rows = Rows(report);
            EXPECT_TRUE(rows.size() <= whole.size() && std::equal(rows.begin(), rows.end(), whole.begin()))
                << code << ", step " << step << ": " << ::testing::PrintToString(rows);
            if (rows != whole) {
                EXPECT_FALSE(boxes.Shown().empty()) << code << ", step " << step;
            }
            report.DeleteNextParts();
            gDatabase.RollbackWork();
        }
    }
}

} // namespace

DERVANE_DB_TEST_SUITE(ListReportReadFaultsTest);
