// One quarter seen by the reports and by the tax base: the first quarter of 2025 of fleet North, with trips through
// Ontario, New York (toll and non-toll), Quebec and Newfoundland, whose legs and fuel were recorded partly under the
// old codes PQ and NF, and a trip that runs over the quarter's end. The over/under report and the tax data by
// jurisdiction, generated from the main window's report sheet, and the base data that Tax Forms generates for the
// returns give each jurisdiction the same miles and gallons. On both engines.
#include "reports/ReportWindowFixture.h"

#include "tax/DV_TaxCalcs.h"
#include "tax/DV_TaxFormsDlg.h"
#include "tax/TaxCommands.h"

#include <cstdlib>
#include <map>

namespace reports::test {
namespace {

class QuarterAgreementTest : public ReportWindowTest {
protected:
    void SetUp() override {
        ReportWindowTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        ReopenMainWindowWith(TaxCommandModule());
        InsertQuarter();
        gDatabase.CommitWork();
    }
    // Q1 of fleet North and Q2 of its sub-fleet NorthEast, both qualified diesel tractors; every purchase taxable
    // and tax-paid.
    void InsertQuarter() {
        Exec("insert into Units (ID, FleetID, FuelType, GWeight, CGWeight, AxleCount) values "
             "('Q1', 'North', 'Diesel', 80000, 80000, 5), ('Q2', 'NorthEast', 'Diesel', 80000, 80000, 5)");
        Exec("insert into Trips (Number, UnitID, FleetID, StartDate, EndDate) values "
             "('QA1', 'Q1', 'North', '2025-02-02 08:00:00', '2025-02-03 18:00:00'), "
             "('QA2', 'Q2', 'NorthEast', '2025-03-10 08:00:00', '2025-03-11 18:00:00'), "
             "('QA3', 'Q1', 'North', '2025-03-31 20:00:00', '2025-04-01 06:00:00')");
        // QA1's Quebec leg under PQ and its purchase under QC; QA2's leg under QC and purchase under PQ, its
        // Newfoundland leg under NF and purchase under NL; QA3's Ontario leg and Quebec purchase fall in April.
        Exec("insert into TripLegs (TripNumber, LegSequence, Jurisdiction, EnterDate, TollMiles, NonTollMiles) "
             "values ('QA1', 1, 'ON', '2025-02-02 08:00:00', 0, 200), ('QA1', 2, 'PQ', '2025-02-02 14:00:00', 0, 150), "
             "('QA1', 3, 'NY', '2025-02-03 08:00:00', 20, 80), "
             "('QA2', 1, 'QC', '2025-03-10 08:00:00', 0, 100), ('QA2', 2, 'NF', '2025-03-11 08:00:00', 0, 90), "
             "('QA3', 1, 'QC', '2025-03-31 20:00:00', 0, 50), ('QA3', 2, 'ON', '2025-04-01 01:00:00', 0, 70)");
        Exec("insert into TripStops (TripNumber, StopSequence, Jurisdiction, StopDate, Gallons) values "
             "('QA1', 1, 'QC', '2025-02-02 15:00:00', 60), ('QA1', 2, 'ON', '2025-02-02 09:00:00', 40), "
             "('QA2', 1, 'PQ', '2025-03-10 09:00:00', 25), ('QA2', 2, 'NL', '2025-03-11 09:00:00', 30), "
             "('QA3', 1, 'QC', '2025-04-01 00:30:00', 10)");
    }
    // The body rows of the report of that title generated for the first quarter of 2025 and fleet North.
    std::vector<std::string> Rows(const std::string& title) {
        std::vector<std::string> rows;
        const auto windows = GenerateForNorth(title, 1, "2025");
        if (windows.empty()) return rows;
        for (const RPT_Report* part = windows.front()->GetReport(); part != nullptr;) {
            for (unsigned row = 0; row < part->GetRowCount(); ++row) rows.push_back(*part->GetRowText(row));
            const auto* report = dynamic_cast<const DV_Report*>(part);
            part = report == nullptr ? nullptr : report->next;
        }
        return rows;
    }
    // "Generate base data" of Tax Forms for the first quarter of 2025, the whole company.
    void GenerateBaseData() {
        platform::ScriptedModals modals;
        modals.OnDialog([&](QDialog& window) {
            auto& dialog = dynamic_cast<DV_TaxFormsDlg&>(window);
            dialog.ControlAs<QComboBox>(DV_TaxFormsDlg::kQuarter)->setCurrentIndex(0);
            dialog.ControlAs<QLineEdit>(DV_TaxFormsDlg::kYear)->setText("2025");
            dialog.Dispatch(DV_TaxFormsDlg::kGenerate);
            dialog.Dispatch(1);
        });
        ASSERT_TRUE(platform::RouteCommand(cm::kTaxForms, &Window()));
    }
};

std::vector<std::string> Split(const std::string& row) {
    std::vector<std::string> cells;
    size_t at = 0;
    for (size_t tab; (tab = row.find('\t', at)) != std::string::npos; at = tab + 1) cells.push_back(row.substr(at, tab - at));
    cells.push_back(row.substr(at));
    return cells;
}

// Miles and gallons of a jurisdiction.
struct Figures {
    double miles = 0;
    double gallons = 0;
    bool operator==(const Figures&) const = default;
};
std::ostream& operator<<(std::ostream& out, const Figures& f) { return out << f.miles << " mi, " << f.gallons << " gal"; }

// The rows of the over/under report by their first two cells ("QC North", "QC  Q1"): distance and tax-paid fuel,
// each row's figures added to those of an earlier row of the same cells (New York's toll and non-toll rows).
std::map<std::string, Figures> OverUnderRows(const std::vector<std::string>& rows, int* count = nullptr) {
    std::map<std::string, Figures> figures;
    for (const std::string& row : rows) {
        const auto cells = Split(row);
        if (cells.size() < 6 || cells[0].empty() || cells[0] == "Totals for") continue;
        Figures& f = figures[cells[0] + " " + cells[1]];
        f.miles += std::atof(cells[2].c_str());
        f.gallons += std::atof(cells[3].c_str());
        if (count != nullptr) ++*count;
    }
    return figures;
}

// Legs and fuel of Quebec and Newfoundland under their old codes count under the current ones in the over/under
// report as in every other output of the quarter: one Quebec row per section with the miles and the fuel together,
// the figures that the tax data report and the tax base give Quebec. Apart, Quebec's PQ miles stood on a row of no
// fuel, far under, and its QC fuel on a row of no miles, far over.
TEST_P(QuarterAgreementTest, OverUnderCountsTheOldCodesWithTheCurrentOnesAsTheTaxBaseDoes) {
    int rowCount = 0;
    const auto overUnder = OverUnderRows(Rows("Over/Under Report"), &rowCount);
    // The selection: Quebec 150 mi (PQ) + 100 + 50 (QA3's March leg), 60 gal + 25 (PQ); Newfoundland 90 mi (NF),
    // 30 gal; Ontario 200 mi, 40 gal (QA3's April leg is not in the quarter); New York 100 mi.
    const std::map<std::string, Figures> expected{
        {"NL North", {90, 30}},   {"NY North", {100, 0}},   {"ON North", {200, 40}}, {"QC North", {300, 85}},
        {"NY  Q1", {100, 0}},     {"ON  Q1", {200, 40}},    {"QC  Q1", {200, 60}},   {"NL  Q2", {90, 30}},
        {"QC  Q2", {100, 25}},
    };
    EXPECT_EQ(overUnder, expected);
    EXPECT_EQ(rowCount, 10);  // New York's toll and non-toll rows of Q1 stay apart

    // The tax data by jurisdiction: the same Quebec and Newfoundland lines.
    std::map<std::string, Figures> byJurisdiction;
    for (const std::string& row : Rows("Tax Data by Jurisdiction")) {
        const auto cells = Split(row);
        if (cells.size() < 10) continue;
        byJurisdiction[cells[0]] = {std::atof(cells[4].c_str()), std::atof(cells[5].c_str())};
    }
    for (const char* code : {"QC", "NL", "ON", "NY"}) {
        EXPECT_EQ(byJurisdiction[code], overUnder.at(std::string(code) + " North")) << code;
    }
    EXPECT_EQ(byJurisdiction.count("PQ") + byJurisdiction.count("NF"), 0u);

    // The base data of the returns: Quebec's and Newfoundland's rows of TaxData.
    GenerateBaseData();
    ASSERT_NE(app_->CurrentTaxCalcs(), nullptr);
    DB_Query base("TaxData", "State, TollDist, NonTollDist, BulkFuel, DirectFuel", "FuelType='D' AND Surcharge='N'");
    ASSERT_TRUE(base.RunSelect());
    std::map<std::string, Figures> returns;
    std::string state;
    while (base.FetchNext()) {
        base.GetString(0, state);
        double figures[4] = {0, 0, 0, 0};
        for (int i = 0; i < 4; ++i) {
            if (!base.IsNull(i + 1)) base.GetDouble(i + 1, figures[i]);
        }
        if (figures[0] + figures[1] + figures[2] + figures[3] != 0)
            returns[state] = {figures[0] + figures[1], figures[2] + figures[3]};
    }
    base.CloseTable();
    for (const char* code : {"QC", "NL", "ON", "NY"}) {
        EXPECT_EQ(returns[code], overUnder.at(std::string(code) + " North")) << code;
    }
}

DERVANE_DB_TEST_SUITE(QuarterAgreementTest);

}  // namespace
}  // namespace reports::test
