#include "reports/ReportFixture.h"

#include "platform/window/Application.h"

#include "foundation/report/RPT_Report.h"

#include <cstdlib>
#include <functional>
#include <sstream>

namespace reports::test {

namespace {

std::function<void(const std::string&)> ExecOf(testsupport::DbTest& test) {
    return [&test](const std::string& sql) {
        struct Access : testsupport::DbTest {
            using DbTest::Exec;
        };
        (test.*(&Access::Exec))(sql);
    };
}

} // namespace

void InsertQuarterFixture(testsupport::DbTest& test) { InsertQuarterFixture(ExecOf(test)); }

void InsertRulesFixture(testsupport::DbTest& test) { InsertRulesFixture(ExecOf(test)); }

void InsertQuarterFixture(const std::function<void(const std::string&)>& exec) {
    exec("insert into Company (Name) values ('Acme Haulage')");
    exec("insert into Fleets (FleetName) values ('North'), ('NorthEast'), ('NorthDeep'), ('South')");
    exec("insert into FleetFamilies (FleetID, ParentFleetID) values ('NorthEast', 'North'), "
         "('NorthDeep', 'NorthEast')");
    // U1 qualifies by weight, U2 stands on the boundary and does not, U3 one pound above, U4 by its third axle.
    exec("insert into Units (ID, FleetID, FuelType, GWeight, CGWeight, AxleCount) values "
         "('U1', 'North', 'Diesel', 80000, 80000, 3), ('U2', 'North', 'Diesel', 26000, 26000, 2), "
         "('U3', 'NorthEast', 'Diesel', 26001, 0, 2), ('U4', 'NorthDeep', 'gasoline', 0, 0, 3), "
         "('U5', 'South', 'Diesel', 80000, 80000, 5)");
    exec("insert into Trips (Number, UnitID, FleetID, StartDate, EndDate) values "
         "('T1', 'U1', 'North', '2026-04-05 08:00:00', '2026-04-06 18:00:00'), "
         "('T2', 'U2', 'North', '2026-05-01 08:00:00', '2026-05-02 08:00:00'), "
         "('T3', 'U3', 'NorthEast', '2026-06-30 22:00:00', '2026-07-01 04:00:00'), "
         "('T4', 'U4', 'NorthDeep', '2026-03-31 20:00:00', '2026-04-01 02:00:00'), "
         "('T5', 'U5', 'South', '2026-04-10 08:00:00', '2026-04-11 08:00:00')");
    exec("insert into TripLegs (TripNumber, LegSequence, Jurisdiction, EnterDate, TollMiles, NonTollMiles) values "
         "('T1', 1, 'OH', '2026-04-05 08:00:00', 10, 90), ('T1', 2, 'PA', '2026-04-05 12:00:00', 0, 200), "
         "('T1', 3, 'PQ', '2026-04-06 10:00:00', 0, 50), "
         "('T2', 1, 'OH', '2026-05-01 08:00:00', 0, 1000), "
         "('T3', 1, 'XX', '2026-06-30 23:00:00', 0, 5), ('T3', 2, 'NF', '2026-06-30 23:59:30', 0, 30), "
         "('T3', 3, 'OH', '2026-07-01 01:00:00', 0, 40), "
         "('T4', 1, 'PA', '2026-04-01 00:30:00', 0, 60), "
         "('T5', 1, 'OH', '2026-04-10 08:00:00', 0, 500)");
    exec("insert into TripStops (TripNumber, StopSequence, Jurisdiction, StopDate, Gallons) values "
         "('T1', 1, 'OH', '2026-04-05 09:00:00', 30), ('T1', 2, 'OH', '2026-04-05 10:00:00', 20), "
         "('T1', 3, 'PQ', '2026-04-06 11:00:00', 20), "
         "('T2', 1, 'OH', '2026-05-01 09:00:00', 100), "
         "('T3', 1, 'NF', '2026-06-30 23:59:40', 10), ('T3', 2, 'OH', '2026-07-01 02:00:00', 7), "
         "('T4', 1, 'PA', '2026-04-01 01:00:00', 15), "
         "('T5', 1, 'OH', '2026-04-10 09:00:00', 80)");
}

void InsertRulesFixture(const std::function<void(const std::string&)>& exec) {
    // Trip details: U1's purchase data and T1's driver on the trip's first leg.
    exec("update Units set PurchasePrice=120000, YearAcquired=2020, Age='Y' where ID='U1'");
    exec("update Trips set Driver='Dana' where Number='T1'");
    // Fuel details: a purchase with its cost, and Canadian dollar rates without one for the second quarter of 2026.
    exec("update TripStops set Vendor='Fuel Stop', CityZip='Toledo', Cost=90, InvoiceNumber='INV1' "
         "where TripNumber='T1' and StopSequence=1");
    exec("delete from ConversionRates");
    exec("insert into ConversionRates (Year, Quarter, Rate) values (2026, 1, 0.75), (2025, 4, 0.5)");

    // Conflicts, in the third quarter: U6's trips C1-C4 follow each other, C1 ends 2.95 miles before C2 starts
    // (a gap; its odometers are 0.05 off its legs, within the tolerance), C2 ends 3 miles after C3 starts (an
    // overlap), C3 has a negative toll leg and ends while C4 is under way (a date conflict); U7's C5 ends 0.2
    // miles beyond its legs.
    exec("insert into Units (ID, FleetID, FuelType, GWeight, CGWeight, AxleCount) values "
         "('U6', 'North', 'Diesel', 80000, 80000, 3), ('U7', 'North', 'Diesel', 80000, 80000, 3)");
    exec("insert into Trips (Number, UnitID, FleetID, StartDate, EndDate, StartOdometer) values "
         "('C1', 'U6', 'North', '2026-07-05 08:00:00', '2026-07-05 18:00:00', 1000), "
         "('C2', 'U6', 'North', '2026-07-06 08:00:00', '2026-07-06 18:00:00', 1253), "
         "('C3', 'U6', 'North', '2026-07-07 08:00:00', '2026-07-08 18:00:00', 1350), "
         "('C4', 'U6', 'North', '2026-07-08 08:00:00', '2026-07-08 20:00:00', 1450), "
         "('C5', 'U7', 'North', '2026-08-01 08:00:00', '2026-08-01 18:00:00', 5000), "
         "('C6', 'U6', 'North', '2027-01-10 08:00:00', '2027-01-10 18:00:00', 9999)");  // C4's next, outside
    exec("insert into TripLegs (TripNumber, LegSequence, Jurisdiction, EnterDate, TollMiles, NonTollMiles, "
         "ExitOdometer) values "
         "('C1', 1, 'OH', '2026-07-05 08:00:00', 0, 100, 1100), ('C1', 2, 'PA', '2026-07-05 12:00:00', 0, 150, "
         "1250.05), ('C2', 1, 'OH', '2026-07-06 08:00:00', 0, 100, 1353), "
         "('C3', 1, 'OH', '2026-07-07 08:00:00', -5, 105, 1450), "
         "('C4', 1, 'OH', '2026-07-08 08:00:00', 0, 50, 1500), ('C4', 2, 'PQ', '2026-07-08 19:00:00', 0, 10, 1510), "
         "('C5', 1, 'OH', '2026-08-01 08:00:00', 0, 250, 5250.2)");
    // Purchases: in ON where C1 has no leg (taxable written "y"), in OH where it has one, in NL where C2 has no
    // leg, in QC where C4 has a PQ leg, in ZZ that no jurisdiction has, and one of 0 gallons.
    exec("insert into TripStops (TripNumber, StopSequence, Jurisdiction, StopDate, Gallons, Taxable) values "
         "('C1', 1, 'ON', '2026-07-05 09:00:00', 40, 'y'), ('C1', 2, 'OH', '2026-07-05 10:00:00', 30, 'Y'), "
         "('C2', 1, 'NL', '2026-07-06 09:00:00', 15, 'N'), ('C4', 1, 'QC', '2026-07-08 19:30:00', 25, 'Y'), "
         "('C5', 1, 'ZZ', '2026-08-01 09:00:00', 10, 'Y'), ('C5', 2, 'PA', '2026-08-01 10:00:00', 0, 'Y')");
    // A permit on C1's Ohio leg, a cost without a permit number on C2's; C1 runs empty through PA, C5 is not
    // taxable; trailer TR1 goes through OH, PA and PQ on C1 and C4, TR2 through OH on C5.
    exec("update TripLegs set PermitNumber='P-77', PermitCost=45 where TripNumber='C1' and LegSequence=1");
    exec("update TripLegs set PermitCost=20 where TripNumber='C2'");
    exec("update TripLegs set Loaded='N' where TripNumber='C1' and LegSequence=2");
    exec("update TripLegs set Taxable='N' where TripNumber='C5'");
    exec("insert into Trailers (Number) values ('TR1'), ('TR2')");
    exec("update Trips set Trailer='TR1' where Number in ('C1', 'C4')");
    exec("update Trips set Trailer='TR2' where Number='C5'");
    // Late data: C1's July legs went with the second quarter's return, its Ontario purchase with the third's;
    // C2's leg went with July's weight-distance return.
    exec("update TripLegs set CloseOutQuarter=2, CloseOutYear=2026 where TripNumber='C1'");
    exec("update TripStops set CloseOutQuarter=3, CloseOutYear=2026 where TripNumber='C1' and Jurisdiction='ON'");
    exec("update TripLegs set CloseOutWDMonth=7, CloseOutWDYear=2026 where TripNumber='C2'");

    // IRP: fleet East in the second quarter, U8 through ON and Quebec under both codes, U9 under PQ only.
    exec("insert into Fleets (FleetName) values ('East')");
    exec("insert into Units (ID, FleetID, FuelType, GWeight, CGWeight, AxleCount) values "
         "('U8', 'East', 'Diesel', 80000, 80000, 3), ('U9', 'East', 'Diesel', 80000, 80000, 3)");
    exec("insert into Trips (Number, UnitID, FleetID, StartDate, EndDate) values "
         "('E1', 'U8', 'East', '2026-05-10 08:00:00', '2026-05-11 18:00:00'), "
         "('E2', 'U9', 'East', '2026-05-12 08:00:00', '2026-05-12 18:00:00')");
    exec("insert into TripLegs (TripNumber, LegSequence, Jurisdiction, EnterDate, TollMiles, NonTollMiles) values "
         "('E1', 1, 'ON', '2026-05-10 08:00:00', 20, 280), ('E1', 2, 'PQ', '2026-05-10 16:00:00', 0, 100), "
         "('E1', 3, 'QC', '2026-05-11 08:00:00', 0, 100), ('E2', 1, 'PQ', '2026-05-12 08:00:00', 0, 80)");

    // Unit history in the second quarter: U8 assigned to East, moved to North and removed; U9 left South, which
    // it had joined in March, in May.
    exec("insert into UnitHistory (RecordNumber, UnitID, AssignmentDate, FleetName) values "
         "(100, 'U9', '2026-03-01', 'South'), (101, 'U8', '2026-04-02', 'East'), "
         "(103, 'U8', '2026-05-01', 'North'), (104, 'U8', '2026-06-01', NULL), (105, 'U9', '2026-05-20', NULL)");
}

void SetQuarterOptions(testsupport::DbTest& test, const std::string& code, int quarter, int year, bool northOnly) {
    struct Access : testsupport::DbTest {
        using DbTest::Exec;
    };
    auto exec = [&](const std::string& sql) { (test.*(&Access::Exec))(sql); };
    exec("update SelectionOptions set RestrictByDate='Q', TaxQuarter=" + std::to_string(quarter) +
         ", TaxYear=" + std::to_string(year) + ", RestrictByFleets='" + (northOnly ? "Y" : "N") +
         "' where SelectionCode='" + code + "'");
    exec("delete from SelectedFleets where SelectionCode='" + code + "'");
    if (northOnly) {
        exec("insert into SelectedFleets (SelectionCode, FleetID, MainFleet) values ('" + code +
             "', 'North', 'Y'), ('" + code + "', 'NorthEast', 'N'), ('" + code + "', 'NorthDeep', 'N')");
    }
}

std::vector<std::string> Cells(const RPT_Report& report, unsigned row) {
    std::vector<std::string> cells;
    const std::string* text = report.GetRowText(row);
    if (text == nullptr) return cells;
    std::stringstream in(*text);
    std::string cell;
    while (std::getline(in, cell, '\t')) cells.push_back(cell);
    if (!text->empty() && text->back() == '\t') cells.emplace_back();
    return cells;
}

std::map<std::string, std::vector<double>> JurisdictionLines(const RPT_Report& report,
                                                             std::map<std::string, std::string>* names) {
    std::map<std::string, std::vector<double>> lines;
    for (unsigned row = 0; row < report.GetRowCount(); ++row) {
        const auto cells = Cells(report, row);
        if (cells.size() < 10) continue;
        std::vector<double> amounts;
        for (std::size_t i = 2; i < 10; ++i) amounts.push_back(std::atof(cells[i].c_str()));
        lines[cells[0]] = amounts;
        if (names != nullptr) (*names)[cells[0]] = cells[1];
    }
    return lines;
}

void RulesTest::SetUpTestSuite() { platform::Application::Ensure(); }

void RulesTest::SetUp() {
    DbTest::SetUp();
    if (IsSkipped()) return;
    InsertQuarterFixture(*this);
    InsertRulesFixture(*this);
}

void RulesTest::Options(const std::string& code, const std::string& assignments) {
    Exec("update SelectionOptions set " + assignments + " where SelectionCode='" + code + "'");
}

} // namespace reports::test
