// Report Selection driven from the running program's main window over the awkward quarter, on both engines: the
// options chosen on the sheet's pages (period, fleet, a typed unit with an apostrophe, a jurisdiction, sort,
// kilometres, litres, Canadian dollars) are the ones the report window shows, row for row the report the same stored
// options give, and the odometer report runs on the threshold its dialog proposes.
#include "reports/DistanceThresholdDialog.h"
#include "reports/ReportOptionsMatrix.h"
#include "reports/ReportWindowFixture.h"

#include <functional>
#include <map>

namespace reports::test {
namespace {

class ReportOptionsWindowTest : public ReportWindowTest {
protected:
    void SetUp() override {
        ReportWindowTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        InsertRulesFixture(*this);
        InsertAwkwardQuarter([this](const std::string& sql) { Exec(sql); });
        gDatabase.CommitWork();
    }

    // The rows (title section and body) of a report's parts, in order.
    static std::vector<std::string> Rows(const RPT_RptWFtrs& report) {
        std::vector<std::string> rows;
        for (unsigned row = 0; row < report.Title().GetRowCount(); ++row)
            rows.push_back(*report.Title().GetRowText(row));
        for (unsigned row = 0; row < report.GetRowCount(); ++row)
            rows.push_back(*report.GetRowText(row));
        return rows;
    }
};

TEST_P(ReportOptionsWindowTest, TheSheetsOptionsAreTheReportsOptions) {
    using Pages = std::function<void(DV_ReportDialog&)>;
    struct Case {
        const char* title;
        const char* code;
        Pages choose;
        const char* stored; // a condition the code's stored options meet
        bool ownDialog;     // the report asks its own dialog (answered OK as proposed)
    };
    auto quarterTwo = [](DV_ReportDialog& sheet) {
        auto& dates = *sheet.ReportPage(0);
        Click(dates, DV_ReportPage1Dlg::kTaxPeriod);
        auto* periods = dates.ControlAs<QComboBox>(DV_ReportPage1Dlg::kQuarter);
        periods->setCurrentIndex(1);
        emit periods->activated(1);
        Type(dates, DV_ReportPage1Dlg::kYear, "2026");
        Click(*sheet.ReportPage(1), DV_ReportPage2Dlg::kEntireCompany);
    };
    const std::vector<Case> cases{
        {"Trip Details", "TDT",
         [&](DV_ReportDialog& sheet) {
             quarterTwo(sheet);
             auto& jurisdictions = *sheet.ReportPage(3);
             Click(jurisdictions, DV_ReportPage4Dlg::kSelectedJurisdictions);
             auto* list = jurisdictions.ControlAs<QListWidget>(DV_ReportPage4Dlg::kJurisdictions);
             const auto ohio = list->findItems("OH", Qt::MatchExactly);
             ASSERT_EQ(ohio.size(), 1);
             list->setCurrentItem(ohio.front());
             Click(*sheet.ReportPage(4), DV_ReportPage5Dlg::kUnit);
             Click(*sheet.ReportPage(4), DV_ReportPage5Dlg::kKilometers);
         },
         "SortCode='UNT' and DistUnitsReport='K' and RestrictByJuris='Y'", false},
        {"Fuel Purchase Details", "FDT",
         [&](DV_ReportDialog& sheet) {
             quarterTwo(sheet);
             Click(*sheet.ReportPage(1), DV_ReportPage2Dlg::kSelectedUnits);
             Type(*sheet.ReportPage(1), DV_ReportPage2Dlg::kUnit, " O'NEIL ");
             Click(*sheet.ReportPage(4), DV_ReportPage5Dlg::kTrip);
             Click(*sheet.ReportPage(4), DV_ReportPage5Dlg::kLiters);
             Click(*sheet.ReportPage(4), DV_ReportPage5Dlg::kCanadianDollars);
         },
         "SortCode='TRP' and FuelUnitsReport='L' and CurrencyUnitsRpt='CDN' and RestrictByUnits='Y'", false},
        {"IRP Distance Percentages", "IRP",
         [&](DV_ReportDialog& sheet) {
             ChooseQuarterAndNorth(sheet, 2, "2026");
             Click(*sheet.ReportPage(4), DV_ReportPage5Dlg::kKilometers);
         },
         "RestrictByFleets='Y' and DistUnitsReport='K'", false},
        {"Units over an Odometer Distance", "TRO",
         [&](DV_ReportDialog& sheet) {
             quarterTwo(sheet);
             Click(*sheet.ReportPage(4), DV_ReportPage5Dlg::kKilometers);
         },
         "DistUnitsReport='K' and Mileage=16000", true},
    };
    Exec("update SelectionOptions set Mileage=16000 where SelectionCode='TRO'");
    gDatabase.CommitWork();
    auto acceptAsProposed = [](QDialog& d) { dynamic_cast<platform::Dialog&>(d).Dispatch(platform::IDOK); };
    for (const Case& c : cases) {
        platform::ScriptedModals modals;
        modals.OnDialog([&](QDialog& d) {
            auto& sheet = dynamic_cast<DV_ReportDialog&>(d);
            PickReport(sheet, 0, c.title);
            c.choose(sheet);
            Generate(modals, sheet, nullptr, true,
                     c.ownDialog ? acceptAsProposed : platform::ScriptedModals::DialogAction{});
            sheet.Dispatch(DB_DialogCore::kClose);
        });
        ASSERT_TRUE(ChooseReports());
        EXPECT_EQ(
            DBCountRows("SelectionOptions", (std::string("SelectionCode='") + c.code + "' and " + c.stored).c_str()), 1)
            << c.code;
        const auto windows = ReportWindows(c.title);
        ASSERT_EQ(windows.size(), 1u) << c.title;
        const auto shown = Rows(*windows.front()->GetReport());

        platform::ScriptedModals again;
        if (c.ownDialog)
            again.OnDialog(acceptAsProposed);
        DV_Report report(c.code, 1);
        report.Generate();
        EXPECT_EQ(shown, Rows(report)) << c.title;
        // Every report shows data of the quarter: not a heading alone, not a cancelled run.
        ASSERT_GT(report.GetRowCount(), 0u) << c.title;
        for (const auto& row : shown) {
            EXPECT_EQ(row.find("cancelled"), std::string::npos) << c.title;
            EXPECT_EQ(row.find("No Data"), std::string::npos) << c.title;
        }
    }
    // The typed unit (with its apostrophe, trimmed) and the North fleet with its sub-fleets were stored.
    EXPECT_EQ(DBCountRows("SelectedUnits", "SelectionCode='FDT' and UnitID='O''NEIL'"), 1);
    EXPECT_EQ(DBCountRows("SelectedFleets", "SelectionCode='IRP'"), 3);
    // The odometer report in kilometres: O'NEIL's 10,482.8 miles are 16,870.4 km, above the 16,000 proposed.
    const auto tro = ReportWindows("Units over an Odometer Distance");
    ASSERT_EQ(tro.size(), 1u);
    const auto& odometers = *tro.front()->GetReport();
    ASSERT_EQ(odometers.GetRowCount(), 1u);
    EXPECT_EQ(Cells(odometers, 0).at(0), " O'NEIL");
    EXPECT_NEAR(std::atof(Cells(odometers, 0).at(1).c_str()), 10482.8 * 1.609344, 1e-3);
}

// A range of dates that ends on the last day the program takes, 9999-12-31, reports every trip from its first
// day, as a range ending on any other later day does (the day after it was no date SQLite orders after the rest).
TEST_P(ReportOptionsWindowTest, ARangeEndingOnTheCalendarsLastDayTakesEveryLaterTrip) {
    std::map<std::string, std::vector<std::string>> shown;
    for (const char* last : {"2099-12-31", "9999-12-31"}) {
        platform::ScriptedModals modals;
        modals.OnDialog([&](QDialog& d) {
            auto& sheet = dynamic_cast<DV_ReportDialog&>(d);
            PickReport(sheet, 0, "Jurisdiction Summary");
            auto& dates = *sheet.ReportPage(0);
            Click(dates, DV_ReportPage1Dlg::kRange);
            Type(dates, DV_ReportPage1Dlg::kFrom, "2026-01-01");
            Type(dates, DV_ReportPage1Dlg::kTo, last);
            Click(*sheet.ReportPage(1), DV_ReportPage2Dlg::kEntireCompany);
            Generate(modals, sheet, nullptr, true);
            sheet.Dispatch(DB_DialogCore::kClose);
        });
        ASSERT_TRUE(ChooseReports());
        EXPECT_EQ(DBCountRows("SelectionOptions", (std::string("SelectionCode='JSM' and RestrictByDate='D' and "
                                                               "ToDate='") + last + "'").c_str()),
                  1);
        const auto windows = ReportWindows("Jurisdiction Summary");
        ASSERT_FALSE(windows.empty()) << last;
        // The body's lines with a distance or fuel (the summary lists every jurisdiction); the title section
        // names the range.
        const RPT_RptWFtrs& report = *windows.back()->GetReport();
        for (unsigned row = 0; row < report.GetRowCount(); ++row) {
            const std::string line = *report.GetRowText(row);
            if (line.find_first_of("123456789", line.find('\t', line.find('\t') + 1)) != std::string::npos)
                shown[last].push_back(line);
        }
    }
    ASSERT_GT(shown["2099-12-31"].size(), 1u);
    EXPECT_EQ(shown["9999-12-31"], shown["2099-12-31"]);
}

} // namespace

DERVANE_DB_TEST_SUITE(ReportOptionsWindowTest);

} // namespace reports::test
