// One varied quarter, the fourth of 2025, of the whole company: fleets South and West, a unit whose odometer counts
// kilometres, a retired unit, a light unit (not a qualified vehicle), trips that start before the quarter and run
// past its end, a fuel-purchase trip without legs, purchases in gallons and litres (held in gallons), in U.S. and
// Canadian dollars, one not taxable, one not tax-paid, one dated after its trip's end, one drawn from bulk, and
// legs and fuel in the District of Columbia, which has no rate. Each figure that two outputs of the main window
// show is read from both: the reports generated from the selection sheet and the returns filled through Tax Forms.
// Where two figures differ on purpose (trip start dates against leg and stop dates, qualified vehicles only,
// tax-paid against taxable fuel) the difference is the one the quarter's rows make. On both engines.
#include "reports/ReportWindowFixture.h"

#include "platform/spreadsheet/Book.h"
#include "tax/BookFormSheet.h"
#include "tax/DV_TaxCalcs.h"
#include "tax/DV_TaxFormWindow.h"
#include "tax/DV_TaxFormsDlg.h"
#include "tax/TaxCommands.h"
#include "tax/TaxFormsDialogFixture.h"

#include <cmath>
#include <cstdlib>
#include <ostream>
#include <map>
#include <set>

namespace reports::test {
namespace {

std::vector<std::string> Split(const std::string& row) {
    std::vector<std::string> cells;
    size_t at = 0;
    for (size_t tab; (tab = row.find('\t', at)) != std::string::npos; at = tab + 1) cells.push_back(row.substr(at, tab - at));
    cells.push_back(row.substr(at));
    return cells;
}
double Number(const std::string& cell) { return std::atof(cell.c_str()); }

class QuarterCrossCheckTest : public ReportWindowTest {
protected:
    void SetUp() override {
        ReportWindowTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        ReopenMainWindowWith(TaxCommandModule(), TAXFORM_DIR);
        InsertQuarter();
        gDatabase.CommitWork();
    }
    void InsertQuarter() {
        Exec("update Company set Address1='1 Main', City='Toledo', Jurisdiction='OH'");
        Exec("insert into Fleets (FleetName) values ('West')");
        // K1 counts kilometres on its odometer; K2 is retired; K3 is light (not a qualified vehicle).
        Exec("insert into Units (ID, FleetID, FuelType, GWeight, CGWeight, AxleCount, OdometerRecords, ActiveUnit) "
             "values ('K1', 'South', 'Diesel', 80000, 80000, 5, 'K', 'Y'), "
             "('K2', 'West', 'Diesel', 80000, 80000, 5, 'M', 'N'), ('K3', 'West', 'Diesel', 20000, 20000, 2, 'M', 'Y')");
        Exec("insert into Trips (Number, UnitID, FleetID, StartDate, EndDate) values "
             "('X0', 'K1', 'South', '2025-09-30 22:00:00', '2025-10-01 05:00:00'), "
             "('X1', 'K1', 'South', '2025-10-10 08:00:00', '2025-10-11 18:00:00'), "
             "('X2', 'K1', 'South', '2025-12-31 20:00:00', '2026-01-01 06:00:00'), "
             "('X3', 'K2', 'West', '2025-11-01 08:00:00', '2025-11-02 18:00:00'), "
             "('X4', 'K3', 'West', '2025-11-05 08:00:00', '2025-11-05 18:00:00'), "
             "('XF', 'K2', 'West', '2025-11-20 10:00:00', '2025-11-20 10:00:00')");
        Exec("insert into TripLegs (TripNumber, LegSequence, Jurisdiction, EnterDate, TollMiles, NonTollMiles, Taxable) "
             "values ('X0', 1, 'IN', '2025-09-30 22:00:00', 0, 50, 'Y'), ('X0', 2, 'OH', '2025-10-01 01:00:00', 0, 60, 'Y'), "
             "('X1', 1, 'OH', '2025-10-10 08:00:00', 20, 280, 'Y'), ('X1', 2, 'PA', '2025-10-10 14:00:00', 0, 200, 'Y'), "
             "('X1', 3, 'ON', '2025-10-11 08:00:00', 0, 150, 'Y'), "
             "('X2', 1, 'NY', '2025-12-31 20:00:00', 30, 70, 'Y'), ('X2', 2, 'ON', '2026-01-01 01:00:00', 0, 80, 'Y'), "
             "('X3', 1, 'DC', '2025-11-01 08:00:00', 0, 40, 'Y'), ('X3', 2, 'VA', '2025-11-01 10:00:00', 0, 160, 'Y'), "
             "('X3', 3, 'MD', '2025-11-02 08:00:00', 0, 90, 'N'), "
             "('X4', 1, 'VA', '2025-11-05 08:00:00', 0, 120, 'Y')");
        // Gallons are held in U.S. gallons whatever the unit the clerk typed them in.
        Exec("insert into TripStops (TripNumber, StopSequence, Jurisdiction, StopDate, Gallons, Cost, VolumeUnits, "
             "Currency, Taxable, TaxPaid, Bulk) values "
             "('X0', 1, 'OH', '2025-10-01 02:00:00', 15, 45, 'G', 'US', 'Y', 'Y', 'N'), "
             "('X1', 1, 'OH', '2025-10-10 09:00:00', 100, 300, 'G', 'US', 'Y', 'Y', 'N'), "
             "('X1', 2, 'ON', '2025-10-11 09:00:00', 20, 120, 'L', 'CDN', 'Y', 'Y', 'N'), "
             "('X1', 3, 'PA', '2025-10-12 09:00:00', 30, 90, 'G', 'US', 'Y', 'Y', 'N'), "
             "('X1', 4, 'OH', '2025-10-10 20:00:00', 40, 100, 'G', 'US', 'Y', 'Y', 'Y'), "
             "('X2', 1, 'NY', '2025-12-31 21:00:00', 25, 80, 'G', 'US', 'Y', 'Y', 'N'), "
             "('X2', 2, 'ON', '2026-01-01 02:00:00', 30, 150, 'L', 'CDN', 'Y', 'Y', 'N'), "
             "('X3', 1, 'DC', '2025-11-01 09:00:00', 10, 35, 'G', 'US', 'Y', 'Y', 'N'), "
             "('X3', 2, 'VA', '2025-11-01 11:00:00', 50, 150, 'G', 'US', 'Y', 'N', 'N'), "
             "('X3', 3, 'VA', '2025-11-01 12:00:00', 5, 15, 'G', 'US', 'N', 'Y', 'N'), "
             "('X4', 1, 'VA', '2025-11-05 09:00:00', 12, 36, 'G', 'US', 'Y', 'Y', 'N'), "
             "('XF', 1, 'MD', '2025-11-20 10:00:00', 25, 75, 'G', 'US', 'Y', 'Y', 'N')");
    }
    // Generates the report of that title for the fourth quarter of 2025 and the whole company from the selection
    // sheet, as the user does; the body rows of all its parts.
    std::vector<std::string> Rows(const std::string& title) {
        platform::ScriptedModals modals;
        // The fuel purchase reports ask for the Canadian dollar's rate: the one offered is taken.
        platform::ScriptedModals::DialogAction rate;
        if (title == "Fuel Purchase Summary" || title == "Bulk Fuel Purchases") {
            rate = [](QDialog& d) { dynamic_cast<platform::Dialog&>(d).Dispatch(platform::IDOK); };
        }
        modals.OnDialog([&](QDialog& d) {
            auto& sheet = dynamic_cast<DV_ReportDialog&>(d);
            PickReport(sheet, 0, title);
            auto& dates = *sheet.ReportPage(0);
            Click(dates, DV_ReportPage1Dlg::kTaxPeriod);
            auto* periods = dates.ControlAs<QComboBox>(DV_ReportPage1Dlg::kQuarter);
            periods->setCurrentIndex(3);
            emit periods->activated(3);
            Type(dates, DV_ReportPage1Dlg::kYear, "2025");
            Click(*sheet.ReportPage(1), DV_ReportPage2Dlg::kEntireCompany);
            Generate(modals, sheet, nullptr, true, rate);
            sheet.Dispatch(DB_DialogCore::kClose);
        });
        EXPECT_TRUE(ChooseReports());
        std::vector<std::string> rows;
        const auto windows = ReportWindows(title);
        if (windows.empty()) return rows;
        for (const RPT_Report* part = windows.back()->GetReport(); part != nullptr;) {
            for (unsigned row = 0; row < part->GetRowCount(); ++row) rows.push_back(*part->GetRowText(row));
            const auto* report = dynamic_cast<const DV_Report*>(part);
            part = report == nullptr ? nullptr : report->next;
        }
        return rows;
    }
    // "&Tax Forms..." for the fourth quarter of 2025, the whole company: the base data generated and the forms of
    // these jurisdictions opened.
    void OpenForms(std::initializer_list<const char*> jurisdictions) {
        platform::ScriptedModals modals;
        modals.OnDialog([&](QDialog& window) {
            auto& dialog = dynamic_cast<DV_TaxFormsDlg&>(window);
            dialog.ControlAs<QComboBox>(DV_TaxFormsDlg::kQuarter)->setCurrentIndex(3);
            dialog.ControlAs<QLineEdit>(DV_TaxFormsDlg::kYear)->setText("2025");
            dialog.Dispatch(DV_TaxFormsDlg::kGenerate);
            auto* list = dialog.ControlAs<QListWidget>(DV_TaxFormsDlg::kJurisdictions);
            for (const char* code : jurisdictions)
                list->findItems(QString(code) + ":", Qt::MatchStartsWith).front()->setSelected(true);
            if (jurisdictions.size() != 0) dialog.Dispatch(DV_TaxFormsDlg::kOpen);
            dialog.Dispatch(1);
        });
        ASSERT_TRUE(platform::RouteCommand(cm::kTaxForms, &Window()));
    }
    platform::ss::Book* Form(const char* name) { return taxtest::FormBook(Client(), name); }
};

// Figures keyed by name: distance and fuel.
struct Figures {
    double distance = 0;
    double fuel = 0;
    bool operator==(const Figures& o) const {
        return std::abs(distance - o.distance) < 1e-6 && std::abs(fuel - o.fuel) < 1e-6;
    }
};
std::ostream& operator<<(std::ostream& out, const Figures& f) { return out << f.distance << " mi, " << f.fuel << " gal"; }
using Table = std::map<std::string, Figures>;

std::string Trimmed(const std::string& text) {
    const size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// Rows of a report whose first cell names a line: that cell (trimmed) and the two figures of the columns given;
// the lines without distance or fuel are left out (the jurisdictions' lists name every jurisdiction).
Table Lines(const std::vector<std::string>& rows, size_t distance, size_t fuel, size_t name = 0) {
    Table table;
    for (const std::string& row : rows) {
        const auto cells = Split(row);
        if (cells.size() <= std::max(distance, fuel)) continue;
        const Figures f{Number(cells[distance]), Number(cells[fuel])};
        if (f.distance == 0 && f.fuel == 0) continue;
        table[Trimmed(cells[name])] = f;
    }
    return table;
}

// The trips that start in the quarter: X1 (OH 300 with 20 toll, PA 200, ON 150; OH 100 gal, ON 20 in litres, PA 30
// dated after the trip's end), X2 (NY 100 with 30 toll; ON 80 in January; NY 25, ON 30 in January), X3 (DC 40, VA
// 160, MD 90 not taxable; DC 10, VA 50 not tax-paid, VA 5 not taxable), X4 (VA 120, VA 12) and the purchase trip XF
// (MD 25). X0, started in September, is in none of these reports.
TEST_P(QuarterCrossCheckTest, ReportsOfTheTripsStartedInTheQuarterShowTheSameMilesAndFuel) {
    // Jurisdiction summary: per jurisdiction, distance column 4, diesel column 5.
    const Table jurisdictions = Lines(Rows("Jurisdiction Summary"), 4, 5);
    const Table expected{{"DC", {40, 10}},  {"MD", {90, 25}},  {"NY", {100, 25}},   {"OH", {300, 140}},
                         {"ON", {230, 50}}, {"PA", {200, 30}}, {"VA", {280, 67}},   {"Total", {1240, 347}}};
    EXPECT_EQ(jurisdictions, expected);

    // Distance by jurisdiction and truck: each jurisdiction's total line, total distance and all fuel.
    Table byTruck;
    std::map<std::string, Figures> trucks;
    for (const std::string& row : Rows("Distance by Jurisdiction and Truck")) {
        const auto cells = Split(row);
        if (cells.size() < 10) continue;
        const std::string name = Trimmed(cells[0]);
        const Figures f{Number(cells[7]), Number(cells[9])};
        if (name.rfind("Total for ", 0) == 0) byTruck[name.substr(10)] = f;
        else if (name == "Total") byTruck[name] = f;
        else {
            trucks[name].distance += f.distance;
            trucks[name].fuel += f.fuel;
        }
    }
    EXPECT_EQ(byTruck, expected);

    // Trip summary (distance 7, fuel 8) and trip details (distance 10 on each leg): one line per trip.
    const Table trips = Lines(Rows("Trip Summary"), 7, 8);
    const Table tripsExpected{{"X1", {650, 190}}, {"X2", {180, 55}}, {"X3", {290, 65}},
                              {"X4", {120, 12}},  {"XF", {0, 25}},   {"Total", {1240, 347}}};
    EXPECT_EQ(trips, tripsExpected);
    Figures details;
    for (const std::string& row : Rows("Trip Details")) {
        const auto cells = Split(row);
        if (cells.size() >= 11 && Trimmed(cells[0]) != "Total") details.distance += Number(cells[10]);
    }
    EXPECT_EQ(details.distance, trips.at("Total").distance);

    // Unit summary (distance 4, fuel 5) against the trips of each unit and the trucks of the report by truck.
    const Table units = Lines(Rows("Unit Summary"), 4, 5);
    const Table unitsExpected{{"K1", {830, 245}}, {"K2", {290, 90}}, {"K3", {120, 12}}, {"Total", {1240, 347}}};
    EXPECT_EQ(units, unitsExpected);
    for (const char* unit : {"K1", "K2", "K3"}) EXPECT_EQ(trucks[unit], units.at(unit)) << unit;

    // Fuel details: one line per purchase of those trips, the volume in column 7.
    double purchased = 0;
    for (const std::string& row : Rows("Fuel Purchase Details")) {
        const auto cells = Split(row);
        if (cells.size() >= 8 && Trimmed(cells[0]) != "Total") purchased += Number(cells[7]);
    }
    EXPECT_DOUBLE_EQ(purchased, jurisdictions.at("Total").fuel);
}

// The legs and purchases dated in the quarter (X0's October leg and fuel in, X2's January leg and fuel out), as
// the returns take them and the reports that select by those dates: the tax data by jurisdiction, the over/under,
// the IRP percentages and the owner-operator report, and the IFTA and New York returns filed from Ohio.
TEST_P(QuarterCrossCheckTest, ReportsByLegAndStopDatesAgreeWithTheReturns) {
    // Tax data by jurisdiction, qualified vehicles only (K3 is light): every fuel bought, tax-paid or not.
    const Table taxData = Lines(Rows("Tax Data by Jurisdiction"), 4, 5);
    const Table taxDataExpected{{"DC", {40, 10}},  {"MD", {90, 25}},  {"NY", {100, 25}}, {"OH", {360, 155}},
                                {"ON", {150, 20}}, {"PA", {200, 30}}, {"VA", {160, 55}}, {"Total", {1100, 320}}};
    EXPECT_EQ(taxData, taxDataExpected);

    // Over/under: every unit, tax-paid fuel on the jurisdictions' lines, taxable fuel on the totals lines.
    Table overUnder, overUnderUnits;
    for (const std::string& row : Rows("Over/Under Report")) {
        const auto cells = Split(row);
        if (cells.size() < 4 || cells[0].empty() || cells[0] == " ") continue;
        const Figures f{Number(cells[2]), Number(cells[3])};
        if (cells[0] == "Totals for") {
            overUnderUnits[Trimmed(cells[1])] = f;
        } else if (cells[1] == "Entire Company") {
            overUnder[cells[0]] = f;
        }
    }
    const Table overUnderExpected{{"DC", {40, 10}},  {"MD", {90, 25}},  {"NY", {100, 25}}, {"OH", {360, 155}},
                                  {"ON", {150, 20}}, {"PA", {200, 30}}, {"VA", {280, 17}}};
    EXPECT_EQ(overUnder, overUnderExpected);
    EXPECT_EQ(overUnderUnits.at("Fleet"), (Figures{1220, 327}));

    // IRP percentages, the company's section: the same distance per jurisdiction as the over/under.
    Table irp;
    std::string section;
    Table irpUnits;
    for (const std::string& row : Rows("IRP Distance Percentages")) {
        const auto cells = Split(row);
        if (cells[0].rfind("Unit: ", 0) == 0) section = Trimmed(cells[0].substr(6));
        if (cells.size() < 2 || Number(cells[1]) == 0) continue;
        if (section.empty()) irp[cells[0]] = {Number(cells[1]), 0};
        else if (cells[0] == "Total") irpUnits[section] = {Number(cells[1]), 0};
    }
    for (const auto& [code, f] : overUnder) EXPECT_EQ(irp[code].distance, f.distance) << code;
    EXPECT_EQ(irp["Total"].distance, overUnderUnits.at("Fleet").distance);

    // Owner-operator report: each unit's total miles and gallons, as the over/under's totals for the unit.
    Table owner;
    for (const std::string& row : Rows("Owner-Operator Report")) {
        const auto cells = Split(row);
        if (cells.size() >= 6 && cells[2] == "Total Miles")
            owner[Trimmed(Trimmed(cells[1]).substr(6))] = {Number(cells[3]), Number(cells[5])};
    }
    const Table unitsExpected{{"K1", {810, 230}}, {"K2", {290, 85}}, {"K3", {120, 12}}};
    EXPECT_EQ(owner, unitsExpected);
    for (const auto& [unit, f] : unitsExpected) {
        EXPECT_EQ(overUnderUnits[unit], f) << unit;
        EXPECT_EQ(irpUnits[unit].distance, f.distance) << unit;
    }

    // Bulk fuel: X1's 40 gallons drawn in Ohio.
    double bulk = -1;
    for (const std::string& row : Rows("Bulk Fuel Purchases")) {
        const auto cells = Split(row);
        if (cells.size() >= 7 && cells[0] == "Grand Total") bulk = Number(cells[6]);
    }
    EXPECT_EQ(bulk, 40);
    // New York's miles on the weight-distance report.
    double wdtMiles = -1, wdtTax = -1;
    for (const std::string& row : Rows("Weight-Distance Tax")) {
        const auto cells = Split(row);
        if (cells.size() >= 6 && cells[0] == "Total for NY:") {
            wdtMiles = Number(cells[2]);
            wdtTax = Number(cells[5]);
        }
    }

    OpenForms({"OH", "NY"});
    platform::ss::Book* book = Form("Ohio IFTA Quarterly Fuel Tax Return");
    ASSERT_NE(book, nullptr);
    BookFormSheet ifta(*book);
    // The fleet summary: the tax data's distance and its taxable fuel (the untaxed 5 gallons in Virginia are not
    // fuel the fleet used on the road), the District of Columbia outside the agreement.
    EXPECT_DOUBLE_EQ(ifta.Number("FleetDist1"), taxData.at("Total").distance);
    EXPECT_DOUBLE_EQ(ifta.Number("FleetFuel1"), taxData.at("Total").fuel - 5);
    EXPECT_DOUBLE_EQ(ifta.Number("AvgDPF1"), 3.49);  // 1,100 / 315
    EXPECT_DOUBLE_EQ(ifta.Number("TotalOtherDist"), taxData.at("DC").distance);
    // Its active vehicles: the units the equipment report lists (the company's, K2 retired).
    std::set<std::string> equipment;
    for (const std::string& row : Rows("Equipment Information")) {
        const std::string unit = Trimmed(Split(row)[0]);
        if (!unit.empty()) equipment.insert(unit);
    }
    EXPECT_EQ(equipment.count("K2"), 0u);
    EXPECT_EQ(equipment.count("K3"), 1u);
    EXPECT_EQ(equipment.size(), 7u);  // with the five units of the fixture's other quarter
    EXPECT_DOUBLE_EQ(ifta.Number("NumVehicles"), static_cast<double>(equipment.size()));
    // The base data under the return: Ohio's bulk fuel that of the bulk fuel report.
    DB_Query base("TaxData", "BulkFuel", "State='OH' AND FuelType='D' AND Surcharge='N'");
    double baseBulk = -1;
    ASSERT_TRUE(base.RunSelect() && base.FetchNext());
    base.GetDouble(0, baseBulk);
    base.CloseTable();
    EXPECT_DOUBLE_EQ(baseBulk, bulk);
    // The schedule: every jurisdiction with a rate, its total miles those of the tax data, its tax-paid gallons
    // those of the over/under (K3's 12 gallons in Virginia aside: K3 is not a qualified vehicle).
    int head = 0;
    for (int r = 1; r <= book->GetLastRow() && head == 0; ++r)
        if (book->GetTextRC(r, 1) == "Juris-diction") head = r;
    ASSERT_NE(head, 0);
    int distance = 0, paid = 0;
    for (int c = 1; c <= book->GetLastCol(); ++c) {
        if (book->GetTextRC(head, c) == "Total miles") distance = c;
        if (book->GetTextRC(head, c) == "Tax-paid gallons") paid = c;
    }
    Table schedule;
    for (int r = head + 1; r <= book->GetLastRow(); ++r) {
        const std::string code = book->GetTextRC(r, 1);
        if (code.size() != 2 || book->GetTextRC(r, 2) != "D" || book->GetTextRC(r, distance) == "Surcharge") continue;
        schedule[code] = {book->GetNumberRC(r, distance), book->GetNumberRC(r, paid)};
    }
    Table scheduleExpected = overUnderExpected;
    scheduleExpected.erase("DC");
    scheduleExpected["VA"] = {taxData.at("VA").distance, overUnder.at("VA").fuel - 12};
    EXPECT_EQ(schedule, scheduleExpected);

    // New York's highway use tax: all its miles those of the tax data, the taxable ones and the tax the report's.
    platform::ss::Book* hut = Form("New York Highway Use Tax Return (MT-903)");
    ASSERT_NE(hut, nullptr);
    BookFormSheet ny(*hut);
    EXPECT_DOUBLE_EQ(ny.Number("StateDist1"), taxData.at("NY").distance);
    EXPECT_DOUBLE_EQ(ny.Number("TaxableMiles"), wdtMiles);
    EXPECT_DOUBLE_EQ(ny.Number("TaxableMiles"), 70);  // the 30 Thruway miles are not taxed
    EXPECT_DOUBLE_EQ(ny.Number("Schedule1Tax"), wdtTax);
}

DERVANE_DB_TEST_SUITE(QuarterCrossCheckTest);

}  // namespace
}  // namespace reports::test
