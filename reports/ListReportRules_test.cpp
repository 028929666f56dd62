// The list reports at their rules, generated without the window on both engines: the fleet a unit left in the unit
// history and where its parts end, the permits of trip legs, Prince Edward Island's tax by age, distance share and
// licence period, the odometer threshold, equipment without a fleet, bulk purchases without a currency, converted
// costs to the cent, and the parts of long odometer and trailer lists.
#include "reports/DV_Report.h"
#include "reports/DistanceThresholdDialog.h"
#include "reports/ConversionRateDialog.h"
#include "reports/ReportFixture.h"

#include "foundation/db/DB_Record.h"
#include "foundation/report/RPT_Style.h"
#include "foundation/ui/DialogResources.h"
#include "platform/os/MessageBox.h"
#include "platform/window/Application.h"
#include "platform/window/ModalScript.h"

#include <QLineEdit>

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace reports::test;

namespace {

std::vector<std::string> Rows(const RPT_Report& report) {
    std::vector<std::string> rows;
    for (unsigned row = 0; row < report.GetRowCount(); ++row) rows.push_back(*report.GetRowText(row));
    return rows;
}

std::string RowStyle(const RPT_Report& report, unsigned row) {
    const RPT_Style* style = report.GetRowStyle(row);
    return style == nullptr ? "" : style->GetName();
}

std::string ColumnStyle(const RPT_Report& report, unsigned column) {
    const RPT_Style* style = report.GetColumnStyle(column);
    return style == nullptr ? "" : style->GetName();
}

std::vector<const DV_Report*> Parts(const DV_Report& first) {
    std::vector<const DV_Report*> parts;
    for (const DV_Report* part = &first; part != nullptr; part = part->next) parts.push_back(part);
    return parts;
}

// "WITH RECURSIVE n(i) ..." counting 1 to count, to put before an INSERT ... SELECT.
std::string Numbers(int count) {
    return "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " + std::to_string(count) +
           ") ";
}

class ListReportRulesTest : public testsupport::DbTest {
protected:
    static void SetUpTestSuite() {
        platform::Application::Ensure();
    }
    void Options(const std::string& code, const std::string& assignments) {
        Exec("update SelectionOptions set " + assignments + " where SelectionCode='" + code + "'");
    }
    // Generates the report of `code`, its own dialog (threshold or rate) answered with `answer` when given.
    std::unique_ptr<DV_Report> Generate(const char* code, const std::string& answer = {}) {
        platform::ScriptedModals modals;
        if (!answer.empty()) {
            modals.OnDialog([answer](QDialog& d) {
                auto& dialog = dynamic_cast<platform::Dialog&>(d);
                const int id = dynamic_cast<DistanceThresholdDialog*>(&d) != nullptr
                                   ? DistanceThresholdDialog::kThreshold
                                   : ConversionRateDialog::kRate;
                auto* edit = dialog.ControlAs<QLineEdit>(id);
                ASSERT_NE(edit, nullptr);
                edit->setText(QString::fromStdString(answer));
                edit->setModified(true);
                dialog.Dispatch(platform::IDOK);
            });
        }
        auto report = std::make_unique<DV_Report>(code, 1);
        report->Generate();
        return report;
    }
    platform::ScriptedBoxes boxes;
};

// Units 101 to 103 in the second quarter of 2011: 101 joins East (record 7), 102 West, 101 leaves East (record 12)
// and leaves again (record 13, the search walks past record 12's empty fleet); 103 joined North before the quarter
// (record 5) and leaves it within (record 9). Sorted by date.
TEST_P(ListReportRulesTest, UnitHistoryNamesTheFleetALeavingUnitJoinedWithinTheRange) {
    Exec("insert into UnitHistory (RecordNumber, UnitID, AssignmentDate, FleetName) values "
         "(5, '103', '2011-03-15', 'North'), (7, '101', '2011-04-01', 'East'), (8, '102', '2011-04-05', 'West'), "
         "(9, '103', '2011-04-20', NULL), (12, '101', '2011-05-02', NULL), (13, '101', '2011-05-10', NULL)");
    struct Case {
        const char* what;
        const char* options;
        const char* selection;  // an insert into a Selected table, or ""
        std::vector<std::string> rows;
    } cases[] = {
        {"everything", "RestrictByDate='Q', TaxQuarter=2, TaxYear=2011", "",
         {"101\tEast\t2011-04-01", "102\tWest\t2011-04-05", "101\tRemoved from East\t2011-05-02",
          "101\tRemoved from East\t2011-05-10"}},
        {"fleet East: its assignment, no removal, no other fleet", "RestrictByFleets='Y'",
         "insert into SelectedFleets (SelectionCode, FleetID, MainFleet) values ('UHY', 'East', 'Y')",
         {"101\tEast\t2011-04-01"}},
        {"unit 102 alone", "RestrictByFleets='N', RestrictByUnits='Y'",
         "insert into SelectedUnits (SelectionCode, UnitID) values ('UHY', '102')", {"102\tWest\t2011-04-05"}},
        {"a quarter without history", "RestrictByUnits='N', TaxQuarter=3", "", {"No Data\t\t"}},
    };
    Options("UHY", "SortCode='DTE'");
    for (const Case& c : cases) {
        Options("UHY", c.options);
        if (*c.selection) Exec(c.selection);
        const auto report = Generate("UHY");
        EXPECT_EQ(Rows(*report), c.rows) << c.what;
        EXPECT_EQ(report->next, nullptr) << c.what;
        EXPECT_EQ(RowStyle(*report, report->GetRowCount() - 1), c.rows[0] == "No Data\t\t" ? "" : "BottomLine")
            << c.what;
        EXPECT_EQ(ColumnStyle(*report, 1), "ColFuel") << c.what;
    }
}

// 16,000 lines fill the first part; the rows after them open the second part before they are looked at, so a row
// that is left out still leaves a part of headings alone.
TEST_P(ListReportRulesTest, UnitHistoryOpensTheNextPartBeforeARowIsLookedAt) {
    Exec("insert into UnitHistory (RecordNumber, UnitID, AssignmentDate, FleetName) values "
         "(0, 'A', '2011-04-01', 'East')");
    Exec(Numbers(16000) + "INSERT INTO UnitHistory (RecordNumber, UnitID, AssignmentDate, FleetName) "
                          "SELECT n.i, h.UnitID, h.AssignmentDate, h.FleetName FROM n, UnitHistory h "
                          "WHERE h.RecordNumber = 0");
    Exec("delete from UnitHistory where RecordNumber = 0");
    // Z leaves a fleet it joined before the quarter: left out.
    Exec("insert into UnitHistory (RecordNumber, UnitID, AssignmentDate, FleetName) values "
         "(20000, 'Z', '2011-04-02', NULL)");
    Options("UHY", "RestrictByDate='Q', TaxQuarter=2, TaxYear=2011, SortCode='UNT'");

    auto report = Generate("UHY");
    auto parts = Parts(*report);
    ASSERT_EQ(parts.size(), 2u);
    EXPECT_EQ(parts[0]->GetRowCount(), 16000u);
    EXPECT_EQ(RowStyle(*parts[0], 15999), "");
    EXPECT_EQ(parts[1]->GetRowCount(), 0u);
    EXPECT_EQ(*parts[1]->ColumnHeadings().GetRowText(0), "Unit ID\tFleet Name\tAssignment Date");
    EXPECT_EQ(parts[1]->title, parts[0]->title + " 2");
    report->DeleteNextParts();

    // Z joined East within the quarter too: both its lines go on in the second part.
    Exec("insert into UnitHistory (RecordNumber, UnitID, AssignmentDate, FleetName) values "
         "(19999, 'Z', '2011-04-01', 'East')");
    report = Generate("UHY");
    parts = Parts(*report);
    ASSERT_EQ(parts.size(), 2u);
    EXPECT_EQ(Rows(*parts[1]), (std::vector<std::string>{"Z\tEast\t2011-04-01", "Z\tRemoved from East\t2011-04-02"}));
    EXPECT_EQ(RowStyle(*parts[1], 1), "BottomLine");
    report->DeleteNextParts();
}

TEST_P(ListReportRulesTest, PermitsAreTheLegsWithAPermitNumberWhateverTheirCost) {
    Exec("insert into Units (ID) values ('U1')");
    Exec("insert into Trips (Number, UnitID, StartDate) values ('P0', 'U1', '2011-04-02 08:00:00')");
    Exec("insert into TripLegs (TripNumber, LegSequence, Jurisdiction, EnterDate, PermitNumber, PermitCost) values "
         "('P0', 1, 'OH', '2011-04-02 08:00:00', 'A-1', 0), ('P0', 2, 'PA', '2011-04-02 12:00:00', '', 30)");
    Options("TPM", "RestrictByDate='Q', TaxQuarter=2, TaxYear=2011, SortCode='TRP'");
    auto report = Generate("TPM");
    ASSERT_EQ(report->GetRowCount(), 3u);
    EXPECT_EQ(Rows(*report)[0], " ");
    EXPECT_EQ(Rows(*report)[1], "\t\t\tAll Trip Permits");
    EXPECT_EQ(RowStyle(*report, 1), "HeaderSection");
    EXPECT_EQ(Rows(report->ColumnHeadings()), (std::vector<std::string>{"Trip\t\t\t\tPermit\tPermit",
                                                                       "Number\tTruck\tJurisdiction\tDate\tNumber\tCost"}));
    EXPECT_EQ(RowStyle(report->ColumnHeadings(), 1), "BottomLine");
    const auto cells = Cells(*report, 2);
    ASSERT_EQ(cells.size(), 6u);
    EXPECT_EQ((std::vector<std::string>{cells[0], cells[1], cells[2], cells[4], cells[5]}),
              (std::vector<std::string>{"P0", "U1", "OH", "A-1", "0.000000"}));

    // No permit number at all: the section title and "No data".
    Exec("update TripLegs set PermitNumber='' where TripNumber='P0'");
    report = Generate("TPM");
    EXPECT_EQ(Rows(*report), (std::vector<std::string>{" ", "\t\t\tAll Trip Permits", "No data\t\t\t\t\t"}));
}

// The blank line, the title and 15,998 permits fill the first part; the 15,999th opens the second, which has its
// headings and no section title.
TEST_P(ListReportRulesTest, PermitsGoOnInASecondPartWithoutTheSectionTitle) {
    Exec("insert into Units (ID) values ('U1')");
    Exec("insert into Trips (Number, UnitID, StartDate) values ('P0', 'U1', '2011-04-02 08:00:00')");
    Exec(Numbers(15999) + "INSERT INTO Trips (Number, UnitID, StartDate) SELECT 'Q' || (100000 + n.i), t.UnitID, "
                          "t.StartDate FROM n, Trips t WHERE t.Number = 'P0'");
    Exec("INSERT INTO TripLegs (TripNumber, LegSequence, Jurisdiction, EnterDate, PermitNumber, PermitCost) "
         "SELECT Number, 1, 'OH', StartDate, 'X', 1 FROM Trips WHERE Number LIKE 'Q%'");
    Options("TPM", "RestrictByDate='Q', TaxQuarter=2, TaxYear=2011, SortCode='TRP'");
    const auto report = Generate("TPM");
    const auto parts = Parts(*report);
    ASSERT_EQ(parts.size(), 2u);
    EXPECT_EQ(parts[0]->GetRowCount(), 16000u);
    EXPECT_EQ(Cells(*parts[0], 2)[0], "Q100001");
    ASSERT_EQ(parts[1]->GetRowCount(), 1u);
    EXPECT_EQ(Cells(*parts[1], 0)[0], "Q115999");
    EXPECT_EQ(parts[1]->ColumnHeadings().GetRowCount(), 2u);
    EXPECT_EQ(ColumnStyle(*parts[0], 5), "ColDollars");
    report->DeleteNextParts();
}

// Rates by age 1 to 10 are age / 100. A: age 1, 100 of its 500 miles in PE (100 of them before the quarter: the
// share is of all its legs), a licence year of 12 months. B: acquired 12 years before its effective year (age 10),
// 9 licence months. C: a licence ending in its effective year. E: PE legs of no distance.
TEST_P(ListReportRulesTest, PrinceEdwardIslandTaxByAgeShareAndLicencePeriod) {
    for (int age = 1; age <= 10; ++age) {
        Exec("insert into PEITaxRates (Age, Truck) values (" + std::to_string(age) + ", " +
             std::to_string(age / 100.0) + ")");
    }
    Exec("insert into Units (ID, PurchasePrice, YearAcquired, EffectiveDate, LicEndDate) values "
         "('A', 100000, 2010, '2010-04-01', '2011-03-31'), ('B', 50000, 1998, '2010-07-01', '2011-03-31'), "
         "('C', 20000, 2010, '2010-04-01', '2010-12-31'), ('E', 30000, 2011, '2010-04-01', '2011-03-31')");
    Exec("insert into Trips (Number, UnitID, StartDate) values ('TA', 'A', '2011-04-02 08:00:00'), "
         "('TA0', 'A', '2010-01-05 08:00:00'), ('TB', 'B', '2011-04-03 08:00:00'), "
         "('TC', 'C', '2011-04-04 08:00:00'), ('TE', 'E', '2011-04-05 08:00:00')");
    Exec("insert into TripLegs (TripNumber, LegSequence, Jurisdiction, EnterDate, TollMiles, NonTollMiles) values "
         "('TA', 1, 'PE', '2011-04-02 08:00:00', 40, 60), ('TA', 2, 'NS', '2011-04-02 12:00:00', 0, 300), "
         "('TA0', 1, 'NS', '2010-01-05 08:00:00', 0, 100), ('TB', 1, 'PE', '2011-04-03 08:00:00', 0, 50), "
         "('TC', 1, 'PE', '2011-04-04 08:00:00', 0, 10), ('TC', 2, 'NB', '2011-04-04 12:00:00', 0, 10), "
         "('TE', 1, 'PE', '2011-04-05 08:00:00', 0, 0)");
    Options("PEI", "RestrictByDate='Q', TaxQuarter=2, TaxYear=2011");
    auto report = Generate("PEI");
    EXPECT_EQ(Rows(*report), (std::vector<std::string>{"A\t100000\t0.01000\t100.00\t0.20000\t1.0000\t200.00",
                                                       "B\t50000\t0.10000\t50.00\t1.00000\t0.7500\t3750.00",
                                                       "C\t20000\t0.01000\t10.00\t0.50000\tINVALID PERIOD\t0.00",
                                                       "E\t30000\t0.01000\t0.00\tNo Miles Data\t1.0000\t0.00"}));
    EXPECT_EQ(*report->Title().GetRowText(report->Title().GetRowCount() - 1), "Report for entire company.");
    EXPECT_EQ(Rows(report->ColumnHeadings()),
              (std::vector<std::string>{"\tTaxable\tTax\tDistance\tDistance\tLicense\tProrate",
                                        "Unit\tValue\tRate\tMiles\tRatio\tPeriod Ratio\tTax"}));
    EXPECT_EQ(RowStyle(report->ColumnHeadings(), 1), "BottomLine");
    const char* styles[] = {"ColUnit", "ColWeight", "ColPercent", "ColDist", "ColDPF", "ColDPF", "ColDPF"};
    for (unsigned column = 0; column < 7; ++column) EXPECT_EQ(ColumnStyle(*report, column), styles[column]);

    // The chosen trips give the PE distance; the share is still of all the unit's legs.
    Options("PEI", "RestrictByTrips='Y'");
    Exec("insert into SelectedTrips (SelectionCode, TripNumber) values ('PEI', 'TA'), ('PEI', 'TA0')");
    report = Generate("PEI");
    EXPECT_EQ(Rows(*report), std::vector<std::string>{"A\t100000\t0.01000\t100.00\t0.20000\t1.0000\t200.00"});
    Options("PEI", "RestrictByTrips='N'");

    // In kilometres the distance converts; the share and the tax stay.
    Options("PEI", "DistUnitsReport='K'");
    report = Generate("PEI");
    ASSERT_EQ(report->GetRowCount(), 4u);
    EXPECT_EQ(Cells(*report, 0)[3], "160.93");
    EXPECT_EQ(Cells(*report, 0)[6], "200.00");
    EXPECT_EQ(Cells(report->ColumnHeadings(), 1)[3], "KMs");

    // A quarter without PE legs: nothing but the headings, and no message.
    Options("PEI", "TaxQuarter=3");
    report = Generate("PEI");
    EXPECT_EQ(report->GetRowCount(), 0u);
    EXPECT_TRUE(boxes.Shown().empty());
}

TEST_P(ListReportRulesTest, OdometerThresholdOfNothingListsUnitsWithoutLegsAndKilometresCompareExactly) {
    Exec("insert into Units (ID) values ('A'), ('B')");
    Exec("insert into Trips (Number, UnitID, StartDate) values ('TA', 'A', '2011-04-02 08:00:00')");
    Exec("insert into TripLegs (TripNumber, LegSequence, Jurisdiction, EnterDate, NonTollMiles, ExitOdometer) "
         "values ('TA', 1, 'OH', '2011-04-02 08:00:00', 10, 500), ('TA', 2, 'OH', '2011-04-02 09:00:00', 10, 450)");
    Options("TRO", "RestrictByDate='Q', TaxQuarter=2, TaxYear=2011");
    auto report = Generate("TRO", "0");
    EXPECT_EQ(Rows(*report), (std::vector<std::string>{" A\t500.000000", " B\t0.000000"}));
    EXPECT_EQ(*report->ColumnHeadings().GetRowText(0), "Unit ID\tDistance (Miles)");

    // In kilometres a reading a ten-millionth of a mile above 102 km (63.3798616... miles) reaches 102 km, although
    // the threshold in miles to six decimals reads 63.379862; one a little under it does not.
    Exec("update TripLegs set ExitOdometer=63.3798617 where LegSequence=1");
    Exec("update TripLegs set ExitOdometer=63.3798615 where LegSequence=2");
    Options("TRO", "DistUnitsReport='K'");
    report = Generate("TRO", "102");
    EXPECT_EQ(Rows(*report), std::vector<std::string>{" A\t102.000000"});
    Exec("update TripLegs set ExitOdometer=63.3798615 where LegSequence=1");
    report = Generate("TRO", "102");
    EXPECT_EQ(report->GetRowCount(), 0u);
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_EQ(boxes.Shown()[0].title, "NO DATA");
    Options("TRO", "DistUnitsReport='M'");

    // The chosen units alone.
    Options("TRO", "RestrictByUnits='Y'");
    Exec("insert into SelectedUnits (SelectionCode, UnitID) values ('TRO', 'B')");
    report = Generate("TRO", "0");
    EXPECT_EQ(Rows(*report), std::vector<std::string>{" B\t0.000000"});
}

// A threshold typed with decimals is the threshold: a reading between the whole number and the typed value does not
// reach it, and the dialog shows the typed value again next time.
TEST_P(ListReportRulesTest, OdometerThresholdKeepsItsDecimals) {
    Exec("insert into Units (ID) values ('A'), ('B')");
    Exec("insert into Trips (Number, UnitID, StartDate) values ('TA', 'A', '2011-04-02 08:00:00'), "
         "('TB', 'B', '2011-04-03 08:00:00')");
    Exec("insert into TripLegs (TripNumber, LegSequence, Jurisdiction, EnterDate, NonTollMiles, ExitOdometer) "
         "values ('TA', 1, 'OH', '2011-04-02 08:00:00', 10, 500.2), ('TB', 1, 'OH', '2011-04-03 08:00:00', 10, 500.7)");
    Options("TRO", "RestrictByDate='Q', TaxQuarter=2, TaxYear=2011");
    auto report = Generate("TRO", "500.5");
    EXPECT_EQ(Rows(*report), std::vector<std::string>{" B\t500.700000"}) << "A's 500.2 is below 500.5";
    DB_Record options("SelectionOptions", "Mileage", "SelectionCode='TRO'");
    ASSERT_TRUE(options.Read());
    double stored = 0;
    options.GetDouble("Mileage", stored);
    EXPECT_DOUBLE_EQ(stored, 500.5);
}

TEST_P(ListReportRulesTest, EquipmentOfAUnitWithoutFleetEndsInAnEmptyCell) {
    Exec("insert into Units (ID, UnitMake, ModelYear, VehicleID, AxleCount, FuelType, Driver) values "
         "('A', 'Volvo', 2019, 'VIN9', 3, 'Diesel', 'Lee')");
    Exec("insert into Units (ID, ActiveUnit) values ('B', 'N')");
    Options("EQI", "SortCode='UNT'");
    auto report = Generate("EQI");
    EXPECT_EQ(Rows(*report), std::vector<std::string>{" A\tVolvo\t2019\tVIN9 \t3\t0\tDiesel\t0\t0\t0\tLee\t"});
    EXPECT_EQ(RowStyle(*report, 0), "BottomLine");
    EXPECT_EQ(Rows(report->ColumnHeadings()),
              (std::vector<std::string>{
                  "Unit\t\tModel\tVehicle Identification\t\t\t\tUnLaden WT.\tGross WT.\tComb. GW.\tOwner",
                  "ID\tMake\tYear\tNO.\tAxles\tCost New\tFuel Type\tlbs\tlbs\tlbs\tName\tFleet"}));
    EXPECT_EQ(ColumnStyle(*report, 11), "ColFuelType");

    // No active unit: the "NO DATA" box, and the headings alone.
    Exec("update Units set ActiveUnit='N'");
    report = Generate("EQI");
    EXPECT_EQ(report->GetRowCount(), 0u);
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_EQ(boxes.Shown()[0].title, "NO DATA");
    EXPECT_EQ(boxes.Shown()[0].text, "There is no equipment data available in the database for the selected fleets.");
}

// Legs whose jurisdiction is not a known code, in any letter case; a quarter whose codes are all known, or that has
// no legs, clears the success flag so that no window opens.
TEST_P(ListReportRulesTest, UnknownJurisdictionCodesOfTheQuarterAreListed) {
    Exec("insert into Units (ID) values ('A')");
    Exec("insert into Trips (Number, UnitID, StartDate) values ('T1', 'A', '2011-04-02 08:00:00'), "
         "('T2', 'A', '2011-04-03 08:00:00')");
    Exec("insert into TripLegs (TripNumber, LegSequence, Jurisdiction, EnterDate) values "
         "('T1', 1, 'qc', '2011-04-02 08:00:00'), ('T1', 2, 'Q', '2011-04-02 09:00:00'), "
         "('T1', 3, '', '2011-04-02 10:00:00'), ('T2', 1, 'nx', '2011-04-03 08:00:00'), "
         "('T2', 2, 'NU', '2011-04-03 09:00:00')");
    Options("IJC", "RestrictByDate='Q', TaxQuarter=2, TaxYear=2011");
    auto report = Generate("IJC");
    EXPECT_TRUE(report->success);
    const auto rows = Rows(*report);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].substr(0, 6), " \tT1 \t");
    EXPECT_EQ(rows[1].substr(0, 7), "Q \tT1 \t");
    EXPECT_EQ(rows[2].substr(0, 8), "NU \tT2 \t");
    EXPECT_EQ(RowStyle(*report, 2), "BottomLine");
    EXPECT_EQ(Rows(report->ColumnHeadings()),
              (std::vector<std::string>{"Jurisdiction\tTrip\tTrip Leg", "\tID\tEntry Date"}));
    const char* styles[] = {"ColTrip", "ColJurisAbbrev", "ColDate"};
    for (unsigned column = 0; column < 3; ++column) {
        EXPECT_EQ(ColumnStyle(*report, column), styles[column]);
        EXPECT_EQ(ColumnStyle(report->ColumnHeadings(), column), styles[column]);
    }
    EXPECT_TRUE(boxes.Shown().empty());

    Exec("delete from TripLegs where Jurisdiction in ('Q', '', 'NU')");
    report = Generate("IJC");
    EXPECT_FALSE(report->success);
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_EQ(boxes.Shown()[0].title, "ALL OK");

    Options("IJC", "TaxQuarter=3");
    report = Generate("IJC");
    EXPECT_FALSE(report->success);
    ASSERT_EQ(boxes.Shown().size(), 2u);
    EXPECT_EQ(boxes.Shown()[1].title, "INFORMATION");
    EXPECT_EQ(boxes.Shown()[1].text, "No Trips found in Year and Quarter selected");
}

// Legs in every jurisdiction the program ships, as its routing writes them: the states of Mexico are known codes;
// only Nunavut and the old codes PQ and NF are listed.
TEST_P(ListReportRulesTest, LegsInEveryShippedJurisdictionButNunavutAndTheOldCodesAreKnown) {
    Exec("insert into Units (ID) values ('A')");
    Exec("insert into Trips (Number, UnitID, StartDate) values ('T1', 'A', '2011-04-02 08:00:00')");
    DB_Query codes("Jurisdictions", "Abbreviation", nullptr, nullptr, nullptr, "Abbreviation");
    ASSERT_TRUE(codes.RunSelect());
    std::vector<std::string> shipped;
    for (std::string code; codes.FetchNext();) {
        codes.GetString(0, code);
        shipped.push_back(code);
    }
    codes.CloseTable();
    ASSERT_GT(shipped.size(), 90u);
    for (size_t i = 0; i < shipped.size(); ++i) {
        Exec("insert into TripLegs (TripNumber, LegSequence, Jurisdiction, EnterDate) values ('T1', " +
             std::to_string(i + 1) + ", '" + shipped[i] + "', '2011-04-02 08:00:00')");
    }
    Options("IJC", "RestrictByDate='Q', TaxQuarter=2, TaxYear=2011");
    auto report = Generate("IJC");
    ASSERT_TRUE(report->success);
    std::vector<std::string> listed;
    for (const std::string& row : Rows(*report)) listed.push_back(row.substr(0, row.find(' ')));
    EXPECT_EQ(listed, (std::vector<std::string>{"NF", "NU", "PQ"}));
}

// Bulk purchases without a currency fill the undefined columns (Quebec's old code PQ is listed under QC); a
// currency other than US and Canadian dollars is taken as it is.
TEST_P(ListReportRulesTest, BulkPurchasesWithoutCurrencyLeaveTheKnownCostPerVolumeEmpty) {
    Exec("insert into Units (ID, FuelType) values ('A', 'Diesel')");
    Exec("insert into Trips (Number, UnitID, StartDate) values ('TA', 'A', '2011-04-02 08:00:00')");
    Exec("insert into TripStops (TripNumber, StopSequence, Jurisdiction, StopDate, Gallons, Cost, Currency, Bulk, "
         "InvoiceNumber) values ('TA', 1, 'PQ', '2011-04-02 09:00:00', 10, 40, NULL, 'Y', 'I1'), "
         "('TA', 2, 'PQ', '2011-04-02 10:00:00', 20, 60, 'US', 'N', 'I2'), "
         "('TA', 3, 'OH', '2011-04-02 11:00:00', 5, 50, 'EUR', 'Y', 'I3')");
    // A purchase whose bulk mark was left blank (an import line without one) is no bulk purchase.
    Exec("insert into TripStops (TripNumber, StopSequence, Jurisdiction, StopDate, Gallons, Cost, Currency, Bulk, "
         "InvoiceNumber) values ('TA', 4, 'OH', '2011-04-02 12:00:00', 7, 70, 'US', '', 'I4')");
    Options("BFU", "RestrictByDate='Q', TaxQuarter=2, TaxYear=2011");
    const auto report = Generate("BFU", "0.75");
    const auto rows = Rows(*report);
    ASSERT_EQ(rows.size(), 12u);
    EXPECT_EQ(std::vector<std::string>(rows.begin(), rows.begin() + 3),
              (std::vector<std::string>{"", "State: OH", ""}));
    const auto other = Cells(*report, 3);
    ASSERT_EQ(other.size(), 12u);
    EXPECT_EQ(std::vector<std::string>(other.begin() + 6, other.end()),
              (std::vector<std::string>{"5.000", "50.00", "10.000000", "", "", " I3"}));
    EXPECT_EQ(rows[4], "Total\t\t\t\t\t\t5.000\t50.00\t10.000000\t0.00");
    EXPECT_EQ(std::vector<std::string>(rows.begin() + 5, rows.begin() + 8),
              (std::vector<std::string>{"", "State: QC", ""}));
    const auto purchase = Cells(*report, 8);
    ASSERT_EQ(purchase.size(), 12u);
    EXPECT_EQ(std::vector<std::string>(purchase.begin() + 5, purchase.end()),
              (std::vector<std::string>{"Diesel", "10.000", "", "", "40.00", "4.000000", " I1"}));
    EXPECT_EQ(rows[9], "Total\t\t\t\t\t\t10.000\t0.00\t\t40.00\t4.000000");
    EXPECT_EQ(RowStyle(*report, 9), "Total");
    EXPECT_EQ(rows[11], "Grand Total\t\t\t\t\t\t15.000\t50.00\t10.000000\t40.00\t4.000000");
    EXPECT_EQ(RowStyle(*report, 11), "Total");

    EXPECT_EQ(Rows(report->ColumnHeadings()),
              (std::vector<std::string>{
                  "Trip\t\t\t\t\t Fuel\t Bulk\t Total\t US Dollars/\t Total\t Undefined/",
                  "Number\tUnit ID\tDate\tVendor\tAddress\t Type\t Gallons\tCost\tGallons\tCost\tGallons\t Invoice",
                  "\t\t\t\t\t\t\t US Dollars\t\t Undefined"}));
    EXPECT_EQ(RowStyle(report->ColumnHeadings(), 2), "BottomLine");
    EXPECT_EQ(ColumnStyle(*report, 11), "ColInvoice");
    EXPECT_EQ(ColumnStyle(report->ColumnHeadings(), 11), "ColFuelType");

    // FPS takes every purchase, with its non-taxable and non-tax-paid volumes, under its own headings.
    Exec("delete from TripStops where StopSequence = 4");
    Options("FPS", "RestrictByDate='Q', TaxQuarter=2, TaxYear=2011, FuelUnitsReport='L', CurrencyUnitsRpt='CDN'");
    const auto all = Generate("FPS", "0.75");
    EXPECT_EQ(Rows(all->ColumnHeadings()),
              (std::vector<std::string>{
                  "Trip\t\t\t\t\t Fuel\t Non-\t Non-\t Purchased\t Total\t Canadian Dollars/\t Total\t Undefined/",
                  "Number\tUnit ID\tDate\tVendor\tAddress\t Type\t Taxable\tTax Paid\tLiters\tCost\tLiters\tCost\t"
                  "Liters\t Invoice",
                  "\t\t\t\t\t\t Liters\tLiters\t\tCanadian Dollars\t\t Undefined"}));
    EXPECT_EQ(ColumnStyle(*all, 13), "ColInvoice");
    EXPECT_EQ(ColumnStyle(all->ColumnHeadings(), 13), "ColFuelType");
    EXPECT_EQ(Rows(*all).back(), "Grand Total\t\t\t\t\t\t\t\t132.489\t130.00\t1.373695\t40.00\t1.056688");
}

// A cost converted at the typed rate is an amount of the report's currency to the cent (a half cent up), and the
// totals add the cents the lines show: US$ 10.00 at 0.7265 is C$ 13.76 (13.7646...), twice C$ 27.52, not the 27.53
// of the unrounded sum; C$ 10.00 at 0.7265 is US$ 7.27 (7.265 exactly half a cent), twice US$ 14.54.
TEST_P(ListReportRulesTest, ConvertedCostsAreCentsAndTheTotalsAddTheLines) {
    Exec("insert into Units (ID, FuelType) values ('A', 'Diesel')");
    Exec("insert into Trips (Number, UnitID, StartDate) values ('TA', 'A', '2011-04-02 08:00:00')");
    struct Case {
        const char* code;
        const char* currency;  // of the report
        const char* paidIn;    // of both purchases
        const char* line;      // the known cost and its price per gallon
        const char* total;     // the jurisdiction's total row
    } cases[] = {
        {"BFU", "CDN", "US", "13.76\t3.440000", "Total\t\t\t\t\t\t8.000\t27.52\t3.440000\t0.00"},
        {"FPS", "US", "CDN", "7.27\t1.817500",
         "Total\t\t\t\t\t\t\t\t8.000\t14.54\t1.817500\t0.00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        Exec("delete from TripStops");
        Exec(std::string("insert into TripStops (TripNumber, StopSequence, Jurisdiction, StopDate, Gallons, Cost, "
                         "Currency, Bulk, InvoiceNumber) values ('TA', 1, 'OH', '2011-04-02 09:00:00', 4, 10, '") +
             c.paidIn + "', 'Y', 'I1'), ('TA', 2, 'OH', '2011-04-02 10:00:00', 4, 10, '" + c.paidIn + "', 'Y', 'I2')");
        Options(c.code, std::string("RestrictByDate='Q', TaxQuarter=2, TaxYear=2011, CurrencyUnitsRpt='") +
                            c.currency + "'");
        const auto report = Generate(c.code, "0.7265");
        const auto rows = Rows(*report);
        ASSERT_EQ(rows.size(), 8u);
        for (const unsigned row : {3u, 4u}) {
            EXPECT_NE(rows[row].find("\t" + std::string(c.line) + "\t"), std::string::npos) << rows[row];
        }
        EXPECT_EQ(rows[5], c.total);
        EXPECT_EQ(rows[7], "Grand " + std::string(c.total));
    }
}

// With jurisdictions chosen, the purchase reports list those alone (Pennsylvania's purchase is left out), and the
// grand total adds every listed section, the last one too.
TEST_P(ListReportRulesTest, PurchaseReportsListTheChosenJurisdictionsAndTheGrandTotalAddsEverySection) {
    Exec("insert into Units (ID, FuelType) values ('A', 'Diesel')");
    Exec("insert into Trips (Number, UnitID, StartDate) values ('TA', 'A', '2011-04-02 08:00:00')");
    Exec("insert into TripStops (TripNumber, StopSequence, Jurisdiction, StopDate, Gallons, Cost, Currency, Bulk, "
         "InvoiceNumber) values ('TA', 1, 'OH', '2011-04-02 09:00:00', 10, 40, 'US', 'Y', 'I1'), "
         "('TA', 2, 'PA', '2011-04-02 10:00:00', 5, 20, 'US', 'Y', 'I2'), "
         "('TA', 3, 'QC', '2011-04-02 11:00:00', 4, 12, 'US', 'Y', 'I3')");
    const struct {
        const char* code;
        const char* blanks;  // the columns before the total volume
    } cases[] = {{"BFU", "\t\t\t\t\t\t"}, {"FPS", "\t\t\t\t\t\t\t\t"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        Options(c.code, "RestrictByDate='Q', TaxQuarter=2, TaxYear=2011, RestrictByJuris='Y'");
        Exec(std::string("insert into SelectedStates (SelectionCode, Jurisdiction) values ('") + c.code +
             "', 'OH'), ('" + c.code + "', 'QC')");
        const auto report = Generate(c.code, "0.75");
        const auto rows = Rows(*report);
        ASSERT_EQ(rows.size(), 12u);
        EXPECT_EQ(rows[1], "State: OH");
        EXPECT_EQ(rows[4], "Total" + std::string(c.blanks) + "10.000\t40.00\t4.000000\t0.00");
        EXPECT_EQ(rows[6], "State: QC");
        EXPECT_EQ(rows[9], "Total" + std::string(c.blanks) + "4.000\t12.00\t3.000000\t0.00");
        EXPECT_EQ(rows[11], "Grand Total" + std::string(c.blanks) + "14.000\t52.00\t3.714286\t0.00");
    }
}

// 16,001 units, each with one trip pulling a trailer of its own over one Ohio leg; the last unit's odometer stays
// under the threshold.
TEST_P(ListReportRulesTest, LongOdometerAndTrailerListsGoOnInParts) {
    Exec(Numbers(16001) + "INSERT INTO Units (ID) SELECT 'V' || (100000 + n.i) FROM n");
    Exec("INSERT INTO Trailers (Number) SELECT 'R' || ID FROM Units");
    Exec("insert into Trips (Number, UnitID, StartDate) values ('W0', 'V100001', '2011-04-02 08:00:00')");
    Exec("INSERT INTO Trips (Number, UnitID, Trailer, StartDate) SELECT 'W' || u.ID, u.ID, 'R' || u.ID, t.StartDate "
         "FROM Units u, Trips t WHERE t.Number = 'W0'");
    Exec("INSERT INTO TripLegs (TripNumber, LegSequence, Jurisdiction, EnterDate, NonTollMiles, ExitOdometer) "
         "SELECT Number, 1, 'OH', StartDate, 1, 100 FROM Trips WHERE Number LIKE 'WV%'");
    Exec("update TripLegs set ExitOdometer=10 where TripNumber='WV116001'");
    Options("TRO", "RestrictByDate='Q', TaxQuarter=2, TaxYear=2011");
    Options("TRA", "RestrictByDate='Q', TaxQuarter=2, TaxYear=2011, SortCode='UNT'");

    // The last unit opens the second part before it is found under the threshold.
    auto report = Generate("TRO", "50");
    auto parts = Parts(*report);
    ASSERT_EQ(parts.size(), 2u);
    EXPECT_EQ(parts[0]->GetRowCount(), 16000u);
    EXPECT_EQ(parts[1]->GetRowCount(), 0u);
    EXPECT_EQ(*parts[1]->ColumnHeadings().GetRowText(0), "Unit ID\tDistance (Miles)");
    EXPECT_EQ(ColumnStyle(*parts[0], 1), "ColDist");
    EXPECT_TRUE(boxes.Shown().empty());
    report->DeleteNextParts();

    // Every part of the trailer list has the list's column layout.
    report = Generate("TRA");
    parts = Parts(*report);
    ASSERT_EQ(parts.size(), 2u);
    EXPECT_EQ(parts[0]->GetRowCount(), 16000u);
    EXPECT_EQ(Rows(*parts[1]), std::vector<std::string>{"RV116001\t\t0\tN\t\t \t \t0\t0\t0"});
    EXPECT_EQ(RowStyle(*parts[1], 0), "BottomLine");
    for (const DV_Report* part : parts) {
        EXPECT_EQ(Rows(part->ColumnHeadings()),
                  (std::vector<std::string>{
                      "Trailer\tTrailer\tTrailer\tAge at\tTrailer\tSerial\tLicense\tYear\tPurchase\tCost",
                      "Number\tOwner\tModel Year\tPurchase\tType\tNumber\tPlate\tAcquired\tPrice\tNew"}));
        EXPECT_EQ(ColumnStyle(*part, 5), "ColVIN");
        EXPECT_EQ(ColumnStyle(part->ColumnHeadings(), 5), "ColVIN");
        EXPECT_GE(part->GetColumnWidth(5), 20u);
    }
    report->DeleteNextParts();
}

DERVANE_DB_TEST_SUITE(ListReportRulesTest);

} // namespace
