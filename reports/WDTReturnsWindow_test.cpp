// WDT against the weight-distance returns, both from the running main window on both engines: one quarter with
// vehicles in Arizona, Idaho, Kentucky, New Mexico, New York and Oregon, the report generated through the selection
// sheet and each return filled through Tax Forms; every section's total distance and tax equal the return's to the
// cent. The distances taxed on the returns are whole miles, as the returns take them (a return rounds each line's
// miles, the report shows each vehicle's as recorded).
#include "reports/ReportWindowFixture.h"

#include "platform/spreadsheet/Book.h"
#include "tax/BookFormSheet.h"
#include "tax/DV_TaxFormWindow.h"
#include "tax/DV_TaxFormsDlg.h"
#include "tax/TaxCommands.h"
#include "tax/TaxFormsDialogFixture.h"

#include <cmath>
#include <map>

namespace reports::test {
namespace {

class WDTReturnsWindowTest : public ReportWindowTest {
protected:
    void SetUp() override {
        ReportWindowTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        ReopenMainWindowWith(TaxCommandModule(), TAXFORM_DIR);
        InsertQuarter();
        gDatabase.CommitWork();
    }
    // The first quarter of 2025, taxed at the shipped classes of 2024 (Kentucky, New Mexico, New York, Oregon) and,
    // as none are shipped for Arizona and Idaho, at one class of each of the fixture's own.
    void InsertQuarter() {
        Exec("insert into Company (Name, Address1, City, Jurisdiction) values ('Acme', '1 Main', 'Town', 'OR')");
        Exec("update Jurisdictions set TaxCalcMethod='GWM' where Abbreviation in ('AZ', 'ID')");
        Exec("insert into WeightDistRates (Year, Quarter, Jurisdiction, LoLimit, HiLimit, Special, Equip, Loaded,"
             " FuelType, Toll, Rate) values (2024, 1, 'AZ', 76001, 80000, 'REG', NULL, NULL, NULL, NULL, 0.0200), "
             "(2024, 1, 'ID', 76001, 80000, 'REG', NULL, NULL, NULL, NULL, 0.0300)");
        // Units of fleet North: a tractor of 80,000 lb on 5 axles (UWeight 20,500) that runs everywhere, a truck of
        // 55,000 lb and one of 88,000 lb on 6 axles.
        Exec("insert into Units (ID, FleetID, FuelType, GWeight, CGWeight, AxleCount, UWeight, UnitType) values "
             "('W1', 'North', 'Diesel', 80000, 80000, 5, 20500, 'Tractor'), "
             "('W2', 'North', 'Diesel', 55000, 55000, 5, 20000, 'Straight Truck'), "
             "('W3', 'North', 'Diesel', 88000, 88000, 6, 30000, 'Straight Truck')");
        Exec("insert into Trips (Number, UnitID, FleetID, Trailer, StartDate, EndDate) values "
             "('WA1', 'W1', 'North', 'TRL1', '2025-02-02 08:00:00', '2025-02-20 08:00:00'), "
             "('WA2', 'W2', 'North', '', '2025-02-02 08:00:00', '2025-02-20 08:00:00'), "
             "('WA3', 'W3', 'North', '', '2025-03-02 08:00:00', '2025-03-20 08:00:00')");
        Exec("insert into TripLegs (TripNumber, LegSequence, Jurisdiction, EnterDate, TollMiles, NonTollMiles, "
             "Taxable, Loaded, PermitNumber) values "
             "('WA1', 1, 'AZ', '2025-02-02 08:00:00', 0, 333.3, 'Y', 'Y', ''), "
             "('WA1', 2, 'ID', '2025-02-03 08:00:00', 0, 250, 'Y', 'Y', ''), "
             "('WA1', 3, 'KY', '2025-02-04 08:00:00', 0, 1234, 'Y', 'Y', ''), "
             "('WA1', 4, 'NM', '2025-02-05 08:00:00', 0, 700, 'Y', 'Y', ''), "
             "('WA1', 5, 'NY', '2025-02-06 08:00:00', 200, 1000, 'Y', 'Y', ''), "
             "('WA1', 6, 'NY', '2025-02-07 08:00:00', 0, 100, 'Y', 'N', ''), "
             "('WA1', 7, 'OR', '2025-02-08 08:00:00', 0, 1000, 'Y', 'Y', ''), "
             "('WA1', 8, 'OR', '2025-02-09 08:00:00', 0, 50, 'N', 'Y', ''), "
             "('WA1', 9, 'NM', '2025-02-10 08:00:00', 0, 200, 'Y', 'Y', 'POE-1'), "
             "('WA2', 1, 'NM', '2025-02-02 08:00:00', 0, 1131, 'Y', 'Y', ''), "
             "('WA2', 2, 'KY', '2025-02-03 08:00:00', 0, 500, 'Y', 'Y', ''), "
             "('WA3', 1, 'OR', '2025-03-02 08:00:00', 0, 500, 'Y', 'Y', ''), "
             "('WA3', 2, 'KY', '2025-03-03 08:00:00', 0, 334, 'Y', 'Y', '')");
        Exec("insert into TripStops (TripNumber, StopSequence, Jurisdiction, StopDate, Gallons) values "
             "('WA1', 1, 'KY', '2025-02-04 09:00:00', 200), ('WA3', 1, 'KY', '2025-03-03 09:00:00', 60)");
    }
    // WDT of the first quarter of 2025 for fleet North, from the sheet as the user does: every jurisdiction that
    // taxes in the year (Kentucky, New Mexico, New York and Oregon), or the one picked on the jurisdictions page.
    // The rows of the windows it opened.
    std::vector<std::string> GenerateWDT(const char* jurisdiction = nullptr) {
        const size_t before = ReportWindows("Weight-Distance Tax").size();
        platform::ScriptedModals modals;
        modals.OnDialog([&](QDialog& d) {
            auto& sheet = dynamic_cast<DV_ReportDialog&>(d);
            PickReport(sheet, 0, "Weight-Distance Tax");
            ChooseQuarterAndNorth(sheet, 1, "2025");
            auto& states = *sheet.ReportPage(3);
            if (jurisdiction != nullptr) {
                Click(states, DV_ReportPage4Dlg::kSelectedJurisdictions);
                auto* codes = states.ControlAs<QListWidget>(DV_ReportPage4Dlg::kJurisdictions);
                codes->clearSelection();
                codes->setCurrentItem(codes->findItems(jurisdiction, Qt::MatchExactly).front());
            } else {
                Click(states, DV_ReportPage4Dlg::kAllJurisdictions);
            }
            Generate(modals, sheet, nullptr);
            sheet.Dispatch(DB_DialogCore::kClose);
        });
        EXPECT_TRUE(ChooseReports());
        std::vector<std::string> rows;
        const auto windows = ReportWindows("Weight-Distance Tax");
        for (size_t w = before; w < windows.size(); ++w) {
            const RPT_Report& report = *windows[w]->GetReport();
            for (unsigned row = 0; row < report.GetRowCount(); ++row) rows.push_back(*report.GetRowText(row));
        }
        return rows;
    }
    // "&Tax Forms..." of the main window for the first quarter of 2025, the forms of the jurisdictions opened.
    void OpenForms(std::initializer_list<const char*> jurisdictions) {
        platform::ScriptedModals modals;
        modals.OnDialog([&](QDialog& window) {
            auto& dialog = dynamic_cast<DV_TaxFormsDlg&>(window);
            dialog.ControlAs<QComboBox>(DV_TaxFormsDlg::kQuarter)->setCurrentIndex(0);
            dialog.ControlAs<QLineEdit>(DV_TaxFormsDlg::kYear)->setText("2025");
            dialog.Dispatch(DV_TaxFormsDlg::kGenerate);
            auto* list = dialog.ControlAs<QListWidget>(DV_TaxFormsDlg::kJurisdictions);
            for (const char* code : jurisdictions)
                list->findItems(QString(code) + ":", Qt::MatchStartsWith).front()->setSelected(true);
            dialog.Dispatch(DV_TaxFormsDlg::kOpen);
            dialog.Dispatch(1);
        });
        ASSERT_TRUE(platform::RouteCommand(cm::kTaxForms, &Window()));
    }
    platform::ss::Book* Form(const char* name) { return taxtest::FormBook(Client(), name); }
};

// A section's total line: its distance and its tax in cents.
struct Total {
    double distance = -1;
    long cents = -1;
    bool operator==(const Total&) const = default;
};
std::ostream& operator<<(std::ostream& out, const Total& t) { return out << t.distance << " mi, " << t.cents << "c"; }

// The "Total for XX:" lines of the report by name.
std::map<std::string, Total> Totals(const std::vector<std::string>& rows) {
    std::map<std::string, Total> totals;
    for (const std::string& row : rows) {
        if (row.rfind("Total for ", 0) != 0) continue;
        const auto colon = row.find(':');
        const std::string name = row.substr(10, colon - 10);
        std::vector<std::string> cells;
        size_t at = colon + 1;
        for (size_t tab; (tab = row.find('\t', at)) != std::string::npos; at = tab + 1)
            cells.push_back(row.substr(at, tab - at));
        cells.push_back(row.substr(at));
        std::vector<std::string> filled;
        for (const auto& cell : cells)
            if (!cell.empty()) filled.push_back(cell);
        if (filled.size() != 2) continue;
        totals[name] = {std::stod(filled[0]), std::lround(std::stod(filled[1]) * 100)};
    }
    return totals;
}

long Cents(double dollars) { return std::lround(dollars * 100); }

TEST_P(WDTReturnsWindowTest, EachSectionOfTheReportAgreesWithItsReturnToTheCent) {
    auto totals = Totals(GenerateWDT());
    // Kentucky, New Mexico, Oregon, and New York's laden and unladen groups and their sum.
    EXPECT_EQ(totals.size(), 6u);
    // Arizona's and Idaho's taxes have ended: their sections are there for the jurisdiction picked on the sheet.
    totals.merge(Totals(GenerateWDT("AZ")));
    totals.merge(Totals(GenerateWDT("ID")));
    OpenForms({"KY", "NM", "NY", "OR"});

    // Hand figures. Kentucky, 0.0285 a mile at 60,000 lb and over: W1 1,234 mi 35.17 (35.169), W3 334 mi 9.52
    // (9.519); W2's 55,000 lb are under the tax. The return: 1,568 mi x 0.0285 = 44.69 (44.688).
    EXPECT_EQ(totals.at("KY"), (Total{1568, 4469}));
    // New Mexico at each vehicle's full rate (W1's 200 miles under a port-of-entry permit are paid already):
    // W1 700 mi x 0.04378 = 30.65 (30.646), W2 1,131 mi x 0.02729 = 30.86 (30.86499: a thousandth of a cent under
    // the half stays down).
    EXPECT_EQ(totals.at("NM"), (Total{1831, 6151}));
    // New York: W1 laden 1,000 non-toll mi x 0.0546 = 54.60 (the 200 Thruway miles are not taxed), unladen with
    // its trailer 100 mi x 0.0154 = 1.54.
    EXPECT_EQ(totals.at("NY"), (Total{1100, 5614}));
    // Oregon: W1 1,000 mi x 0.2512 = 251.20 (its 50 miles off the public roads are not taxed), W3 (88,000 lb,
    // 6 axles) 500 mi x 0.2520 = 126.00.
    EXPECT_EQ(totals.at("OR"), (Total{1500, 37720}));
    // The fixture's own classes: Arizona 333.3 mi x 0.02 = 6.67 (6.666), Idaho 250 mi x 0.03 = 7.50.
    EXPECT_EQ(totals.at("AZ"), (Total{333.3, 667}));
    EXPECT_EQ(totals.at("ID"), (Total{250, 750}));

    struct Return {
        const char* jurisdiction;
        const char* title;
        const char* distance;
        const char* tax;
    } const returns[] = {
        {"KY", "Kentucky Weight Distance Tax Return (KYU)", "OWStateDist1", "WeightDistanceTax"},
        {"NM", "New Mexico Weight Distance Tax Return", "TotalMiles", "WeightDistanceTax"},
        {"NY", "New York Highway Use Tax Return (MT-903)", "TaxableMiles", "Schedule1Tax"},
        {"OR", "Oregon Weight-Mile Tax Report", "StateNetDist1", "WeightMileTax"},
    };
    for (const Return& r : returns) {
        SCOPED_TRACE(r.jurisdiction);
        platform::ss::Book* book = Form(r.title);
        ASSERT_NE(book, nullptr);
        BookFormSheet sheet(*book);
        EXPECT_EQ(totals.at(r.jurisdiction), (Total{sheet.Number(r.distance), Cents(sheet.Number(r.tax))}));
    }
}

DERVANE_DB_TEST_SUITE(WDTReturnsWindowTest);

}  // namespace
}  // namespace reports::test
