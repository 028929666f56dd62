// The distance and fuel by jurisdiction reports over the fixture quarter, the work tables, the dispatch's
// messages and Close Month, on both engines.
#include "reports/DV_Report.h"
#include "reports/DV_ReportDialog.h"
#include "reports/DisplayLateDataDialog.h"
#include "reports/ReportTexts.h"
#include "reports/ReportFixture.h"

#include "foundation/db/DB_General.h"
#include "foundation/db/DB_Record.h"
#include "foundation/db/DBTrace.h"
#include "platform/sql/FaultInjection.h"
#include "platform/window/Application.h"
#include "platform/window/Dialog.h"
#include "platform/window/ModalScript.h"

#include <QCheckBox>
#include <QDialog>
#include <gtest/gtest.h>
#include <algorithm>
#include <fstream>
#include <functional>
#include <set>

using namespace reports::test;

namespace {

class ReportGeneratorsTest : public testsupport::DbTest {
protected:
    static void SetUpTestSuite() { platform::Application::Ensure(); }
    void SetUp() override {
        DbTest::SetUp();
        if (IsSkipped()) return;
        InsertQuarterFixture(*this);
    }
    std::map<std::string, std::vector<double>> Generate(const char* code, std::map<std::string, std::string>* names =
                                                                              nullptr) {
        report_ = std::make_unique<DV_Report>(code, 1);
        report_->Generate();
        EXPECT_TRUE(report_->success);
        return JurisdictionLines(*report_, names);
    }
    std::unique_ptr<DV_Report> report_;
};

// toll, non-toll, total, diesel, gasoline, propane, gasohol, natural gas
using Line = std::vector<double>;

TEST_P(ReportGeneratorsTest, TxdCountsQualifiedUnitsByLegAndStopDates) {
    SetQuarterOptions(*this, "TXD", 2, 2026, true);
    std::map<std::string, std::string> names;
    auto lines = Generate("TXD", &names);
    EXPECT_EQ(lines["OH"], (Line{10, 90, 100, 50, 0, 0, 0, 0}));   // U2 on the boundary and July's leg left out
    EXPECT_EQ(lines["PA"], (Line{0, 260, 260, 0, 15, 0, 0, 0}));   // T4 entered PA after midnight, gasoline
    EXPECT_EQ(lines["QC"], (Line{0, 50, 50, 20, 0, 0, 0, 0}));     // recorded as PQ
    EXPECT_EQ(lines["NL"], (Line{0, 30, 30, 10, 0, 0, 0, 0}));     // NF, in the last minute of the quarter
    EXPECT_EQ(lines["XX"], (Line{0, 5, 5, 0, 0, 0, 0, 0}));
    EXPECT_EQ(names["XX"], "Unknown");
    EXPECT_EQ(lines.count("PQ") + lines.count("NF"), 0u);
    EXPECT_EQ(lines["Total"], (Line{10, 435, 445, 80, 15, 0, 0, 0}));
    EXPECT_EQ(lines["ON"], (Line{0, 0, 0, 0, 0, 0, 0, 0}));  // every jurisdiction has its line

    const DV_Report& r = *report_;
    const unsigned rows = r.GetRowCount();
    EXPECT_EQ(Cells(r, rows - 1)[0], "Total");
    EXPECT_EQ(Cells(r, rows - 2)[0], "XX");  // the unknown code after the named ones, before the total
    EXPECT_NE(r.GetRowStyle(rows - 1), nullptr);
    EXPECT_EQ(r.GetRowStyle(rows - 1)->GetName(), "Total");
    EXPECT_EQ(r.GetCellStyle(rows - 1, 9)->GetName(), "RightBottomLine");
    EXPECT_EQ(r.GetColumnStyle(2)->GetName(), "ColDist");
    EXPECT_EQ(r.ColumnHeadings().GetRowCount(), 2u);
    EXPECT_EQ(Cells(r.ColumnHeadings() , 0).at(3), "Miles");
    EXPECT_EQ(r.ColumnHeadings().GetRowStyle(0)->GetName(), "HeaderSection");

    // One more pound makes U2 count.
    Exec("update Units set GWeight=26001 where ID='U2'");
    EXPECT_EQ(Generate("TXD")["OH"], (Line{10, 1090, 1100, 150, 0, 0, 0, 0}));
    Exec("update Units set GWeight=26000, AxleCount=3 where ID='U2'");
    EXPECT_EQ(Generate("TXD")["OH"][1], 1090);
}

TEST_P(ReportGeneratorsTest, JsmCountsAllUnitsByTripStart) {
    SetQuarterOptions(*this, "JSM", 2, 2026, true);
    auto lines = Generate("JSM");
    EXPECT_EQ(lines["OH"], (Line{10, 1130, 1140, 157, 0, 0, 0, 0}));  // T3's July leg and fuel count
    EXPECT_EQ(lines["PA"], (Line{0, 200, 200, 0, 0, 0, 0, 0}));       // T4 started in March
    EXPECT_EQ(lines["QC"], (Line{0, 50, 50, 20, 0, 0, 0, 0}));
    EXPECT_EQ(lines["NL"], (Line{0, 30, 30, 10, 0, 0, 0, 0}));
    EXPECT_EQ(lines["Total"][2], 1425);
    const auto& title = report_->Title();
    ASSERT_EQ(title.GetRowCount(), 10u);
    EXPECT_EQ(*title.GetRowText(7), "This is an operations report.");
    EXPECT_EQ(*title.GetRowText(8), "It includes data for all trips.");

    // The whole company, in kilometres and litres.
    SetQuarterOptions(*this, "JSM", 2, 2026, false);
    Exec("update SelectionOptions set DistUnitsReport='K', FuelUnitsReport='L' where SelectionCode='JSM'");
    lines = Generate("JSM");
    EXPECT_NEAR(lines["OH"][2], 1640 * 1.609344, 1e-4);
    EXPECT_NEAR(lines["OH"][3], 237 * 3.7854118, 1e-4);
    EXPECT_EQ(Cells(report_->ColumnHeadings(), 0).at(6), "Liters");
}

TEST_P(ReportGeneratorsTest, AQuarterWithoutTripsStillListsEveryJurisdiction) {
    SetQuarterOptions(*this, "TXD", 1, 2020, false);
    auto lines = Generate("TXD");
    EXPECT_GT(lines.size(), 90u);
    EXPECT_EQ(lines["Total"], (Line{0, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(report_->GetRowStyle(report_->GetRowCount() - 1)->GetName(), "Total");
}

TEST_P(ReportGeneratorsTest, WithoutADateBoundEveryRowCounts) {
    // No date term: the qualified-unit term stands alone and every trip of the qualified units counts.
    Exec("update SelectionOptions set RestrictByDate='' where SelectionCode='TXD'");
    auto lines = Generate("TXD");
    EXPECT_EQ(lines["OH"][2], 100 + 40 + 500);
    ASSERT_TRUE(report_->FillTripFuel(true, true));
    EXPECT_EQ(DBCountRows("TempTripFuel"), 6);  // the stops of T1 (OH, PQ), T3 (NF, OH), T4 and T5
}

TEST_P(ReportGeneratorsTest, TripFuelGroupsStopsPerTripAndJurisdiction) {
    SetQuarterOptions(*this, "TSM", 2, 2026, false);
    DV_Report report("TSM", 1);
    ASSERT_TRUE(report.FillTripFuel(false, false));
    DB_Record oh("TempTripFuel", "*", "TripNumber='T1' and Jurisdiction='OH'");
    ASSERT_TRUE(oh.Read());
    double gallons = 0;
    oh.GetDouble("Gallons", gallons);
    EXPECT_EQ(gallons, 50);  // two stops, one row
    Exec("update TripStops set TaxPaid='N' where TripNumber='T1' and StopSequence=2");
    ASSERT_TRUE(report.FillTripFuel(false, false));
    EXPECT_EQ(DBCountRows("TempTripFuel", "TripNumber='T1' and Jurisdiction='OH'"), 2);
    EXPECT_EQ(DBCountRows("TempTripFuel"), 7);  // T4 started in March

    // The distances per unit, with the gallons of the unit's trips in each jurisdiction.
    ASSERT_TRUE(report.FillTruckDistances());
    ASSERT_TRUE(report.FillTruckGallons());
    DB_Record u1("TempTripFuelDist", "*", "UnitID='U1' and Jurisdiction='OH'");
    ASSERT_TRUE(u1.Read());
    u1.GetDouble("Gallons", gallons);
    EXPECT_EQ(gallons, 50);
    u1.GetDouble("NonTollMiles", gallons);
    EXPECT_EQ(gallons, 90);
}

// Another clerk's trip saved at any moment of a distance and fuel report (an import or a trip sheet committing)
// counts with its miles and its fuel, or not at all.
TEST_P(ReportGeneratorsTest, ATripSavedDuringAReportCountsWholeOrNotAtAll) {
    ASSERT_TRUE(gDatabase.CommitWork());
    DB_General other;
    Database().Configure(other);
    ASSERT_TRUE(other.OpenDB());
    const auto runOn = [&other](const std::string& sql) {
        DB_Query q;
        q.UseDatabase(other);
        q.SetStatement(sql);
        return q.RunStatement() && DBSqlCode() >= 0;
    };
    // The other clerk's commit may meet this report's momentary read lock (held by this thread, which cannot let it
    // go while the commit waits): it fails soon, and the trip is then not saved at all.
    const platform::sql::MomentaryLockWaitFor lockWait(10);
    // The distance and the fuel a report shows in all: TXD's Wyoming line, the total lines of TSM and EQP.
    const auto totalLine = [this](unsigned distanceCell, unsigned fuelCell) {
        return [this, distanceCell, fuelCell]() -> std::pair<double, double> {
            for (unsigned row = 0; row < report_->GetRowCount(); ++row) {
                const auto cells = Cells(*report_, row);
                if (cells.size() > fuelCell && (cells[0] == "Total" || cells[0] == " Total")) {
                    return {std::stod(cells[distanceCell]), std::stod(cells[fuelCell])};
                }
            }
            ADD_FAILURE() << "no total line";
            return {0, 0};
        };
    };
    struct Case {
        const char* code;
        std::function<std::pair<double, double>()> distanceAndFuel;
    };
    // JSM reads its sums through the same select as TXD.
    const Case cases[] = {
        {"TXD", [this] {
             const Line wy = JurisdictionLines(*report_)["WY"];
             return wy.size() >= 4 ? std::pair{wy[2], wy[3]} : std::pair{-1.0, -1.0};
         }},
        {"TSM", totalLine(7, 8)},
        {"EQP", totalLine(4, 5)},
    };
    for (const Case& c : cases) {
        const char* code = c.code;
        SCOPED_TRACE(code);
        SetQuarterOptions(*this, code, 2, 2026, false);
        ASSERT_TRUE(gDatabase.CommitWork());
        const long before = platform::sql::EngineCalls();
        Generate(code);
        const long calls = platform::sql::EngineCalls() - before;
        const auto [baseDistance, baseFuel] = c.distanceAndFuel();
        gDatabase.RollbackWork();
        ASSERT_GT(calls, 0);
        for (long step = 1; step <= calls; ++step) {
            const std::string trip = std::string(code) + "-S" + std::to_string(step);
            // 300 miles and 60 gallons in Wyoming, by the qualified truck U1.
            platform::sql::InjectAction(step, [&] {
                const bool saved =
                    runOn("insert into Trips (Number, UnitID, FleetID, StartDate) values ('" + trip +
                          "', 'U1', 'North', '2026-05-12 08:00:00')") &&
                    runOn("insert into TripLegs (TripNumber, LegSequence, Jurisdiction, EnterDate, TollMiles, "
                          "NonTollMiles) values ('" + trip + "', 1, 'WY', '2026-05-12 08:00:00', 0, 300)") &&
                    runOn("insert into TripStops (TripNumber, StopSequence, Jurisdiction, StopDate, Gallons, "
                          "TaxPaid) values ('" + trip + "', 1, 'WY', '2026-05-12 09:00:00', 60, 'Y')");
                if (!saved || !other.CommitWork()) other.RollbackWork();
            });
            Generate(code);
            platform::sql::InjectFault(0);
            const auto [distance, fuel] = c.distanceAndFuel();
            ASSERT_GE(distance, baseDistance) << "step " << step;
            EXPECT_EQ((distance - baseDistance) / 300, (fuel - baseFuel) / 60)
                << "step " << step << ": trips by the miles, and by the fuel";
            // A trip's line in the trip summary is the trip's whole line, with its unit and its start.
            for (unsigned row = 0; std::string(code) == "TSM" && row < report_->GetRowCount(); ++row) {
                const auto cells = Cells(*report_, row);
                if (cells.size() < 4 || cells[0] != " " + trip) continue;
                EXPECT_EQ(cells[1], " U1") << "step " << step;
                EXPECT_EQ(cells[3], "2026-05-12 08:00:00 am") << "step " << step;
            }
            gDatabase.RollbackWork();
        }
    }
    other.CloseDB();
}

TEST_P(ReportGeneratorsTest, WorkTablesArePrivateToTheConnection) {
    SetQuarterOptions(*this, "JSM", 2, 2026, false);
    DV_Report report("JSM", 1);
    ASSERT_TRUE(report.FillTripFuel(false, false));
    EXPECT_GT(DBCountRows("TempTripFuel"), 0);
    gDatabase.CommitWork();
    DB_General other;
    Database().Configure(other);
    ASSERT_TRUE(other.OpenDB());
    DB_Query count("TempTripFuel", "COUNT(*)");
    count.UseDatabase(other);
    ASSERT_TRUE(count.RunSelect());
    ASSERT_TRUE(count.FetchNext());
    long rows = -1;
    count.GetLong(0, rows);
    EXPECT_EQ(rows, 0);
}

// Codes are matched exactly; the owner-operator codes belong to report classes of their own, so a plain report of
// either is as unknown as a made-up code.
TEST_P(ReportGeneratorsTest, DispatchRefusesUnknownCodes) {
    struct Case {
        const char* code;
        std::string text;
    } cases[] = {{"XYZ", "Invalid report code: 'XYZ'"},
                 {"txd", "Invalid report code: 'txd'"},
                 {"TXD ", "Invalid report code: 'TXD '"},
                 {"OOR", "Invalid report code: 'OOR'"},
                 {"OVU", "Invalid report code: 'OVU'"}};
    for (const Case& c : cases) {
        boxes.Clear();
        DV_Report report(c.code, 1);
        report.Generate();
        EXPECT_FALSE(report.success) << c.code;
        EXPECT_EQ(report.GetRowCount(), 0u) << c.code;
        ASSERT_EQ(boxes.Shown().size(), 1u) << c.code;
        EXPECT_EQ(boxes.Shown()[0].title, "Report generation");
        EXPECT_EQ(boxes.Shown()[0].text, c.text);
        EXPECT_EQ(boxes.Shown()[0].icon, platform::BoxIcon::Warning) << c.code;
        EXPECT_EQ(boxes.Shown()[0].buttons, platform::BoxButtons::Ok);
    }
}

// Both conflict reports say that nothing was found under the one title, without an icon; a conflict found shows
// no box.
TEST_P(ReportGeneratorsTest, ConflictReportsWithoutConflictsSaySoUnderOneTitle) {
    struct Case {
        const char* code;
        int year;
        bool found;
        const char* text;
    } cases[] = {{"TCN", 2011, false, "No trip conflicts found in the database."},
                 {"FCN", 2011, false, "No fuel conflicts found in the database."},
                 {"FCN", 2026, true, nullptr}};
    Exec("insert into TripStops (TripNumber, StopSequence, Jurisdiction, StopDate, Gallons, TaxPaid) values "
         "('T1', 9, 'ZZ', '2026-04-05 10:00:00', 10, 'Y')");
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.code) + " " + std::to_string(c.year));
        SetQuarterOptions(*this, c.code, 2, c.year, false);
        boxes.Clear();
        DV_Report report(c.code, 1);
        report.Generate();
        EXPECT_EQ(report.success, c.found);
        if (c.found) {
            EXPECT_TRUE(boxes.Shown().empty());
            continue;
        }
        ASSERT_EQ(boxes.Shown().size(), 1u);
        EXPECT_EQ(boxes.Shown()[0].title, "Trip Conflict Report");
        EXPECT_EQ(boxes.Shown()[0].text, c.text);
        EXPECT_EQ(boxes.Shown()[0].icon, platform::BoxIcon::None);
        EXPECT_EQ(boxes.Shown()[0].buttons, platform::BoxButtons::Ok);
    }
}

// The late data report asks for its sections first and runs with the flags as the dialog left them: a cancelled
// dialog stores nothing and leaves all three sections on, whatever its boxes showed.
TEST_P(ReportGeneratorsTest, LateDataRunsWithTheSectionsTheDialogLeft) {
    struct Case {
        int button;
        std::vector<std::string> rows;
        const char* stored;
    } cases[] = {
        {platform::IDCANCEL,
         {"", reports::Text(325), reports::Text(326), "No data\t\t\t\t\t\t", "", reports::Text(327),
          reports::Text(338), "No late data\t\t\t\t\t\t", "", reports::Text(329), reports::Text(330),
          "No late data\t\t\t\t\t\t"},
         "N"},
        {platform::IDOK, {"", reports::Text(327), reports::Text(338), "No late data\t\t\t\t\t\t"}, "Y"},
    };
    SetQuarterOptions(*this, "LAT", 4, 2011, false);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        Exec("update SelectionOptions set LateData1='N', LateData2='N', LateData3='N' where SelectionCode='LAT'");
        gDatabase.CommitWork();
        platform::ScriptedModals modals;
        modals.OnDialog([&](QDialog& d) {
            auto& dialog = dynamic_cast<platform::Dialog&>(d);
            dialog.ControlAs<QCheckBox>(DisplayLateDataDialog::kNotFiled)->setChecked(true);
            dialog.Dispatch(c.button);
        });
        DV_Report report("LAT", 1);
        report.Generate();
        EXPECT_TRUE(report.success);
        std::vector<std::string> rows;
        for (unsigned row = 0; row < report.GetRowCount(); ++row) rows.push_back(*report.GetRowText(row));
        EXPECT_EQ(rows, c.rows);
        EXPECT_EQ(DBCountRows("SelectionOptions", "SelectionCode='LAT' and LateData1='N' and LateData3='N'"), 1);
        EXPECT_EQ(DBCountRows("SelectionOptions",
                              (std::string("SelectionCode='LAT' and LateData2='") + c.stored + "'").c_str()),
                  1);
    }
}

TEST_P(ReportGeneratorsTest, CloseMonthStampsTheMonthsUnstampedLegsOnce) {
    Exec("update TripLegs set CloseOutWDMonth=3, CloseOutWDYear=2026 where TripNumber='T4'");
    Exec("insert into Trips (Number, UnitID, StartDate) values ('T6', 'U1', '2026-06-01 08:00:00')");
    Exec("insert into TripLegs (TripNumber, LegSequence, Jurisdiction, EnterDate, CloseOutWDMonth) values "
         "('T6', 1, 'OH', '2026-06-30 23:59:59', 0), ('T6', 2, 'OH', '2026-06-01 00:00:00', NULL), "
         "('T6', 3, 'OH', '2026-07-01 00:00:00', NULL), ('T6', 4, 'OH', '2026-05-31 23:59:59', NULL)");
    ASSERT_TRUE(StampCloseOutWDMonth("TripLegs", 2026, 6, "EnterDate", "2026-06-01", "2026-06-30"));
    EXPECT_EQ(DBCountRows("TripLegs", "CloseOutWDMonth=6 and CloseOutWDYear=2026"), 4);  // T3's two June legs too
    EXPECT_EQ(DBCountRows("TripLegs", "TripNumber='T6' and LegSequence in (1, 2) and CloseOutWDMonth=6"), 2);
    EXPECT_EQ(DBCountRows("TripLegs", "TripNumber='T4' and CloseOutWDMonth=3"), 1);
    // Again: nothing new; a leg stamped for another month keeps its stamp.
    Exec("update TripLegs set CloseOutWDMonth=5 where TripNumber='T6' and LegSequence=2");
    ASSERT_TRUE(StampCloseOutWDMonth("TripLegs", 2026, 6, "EnterDate", "2026-06-01", "2026-06-30"));
    EXPECT_EQ(DBCountRows("TripLegs", "CloseOutWDMonth=6"), 3);
    EXPECT_FALSE(StampCloseOutWDMonth("TripLegs", 2026, 0, "EnterDate", "2026-06-01", "2026-06-30"));
    EXPECT_FALSE(StampCloseOutWDMonth("TripLegs", 2026, 13, "EnterDate", "2026-06-01", "2026-06-30"));
}

// The body rows of a report but the summary lines of jurisdictions without distance.
std::vector<std::string> IrpRows(const DV_Report& report) {
    std::vector<std::string> rows;
    for (unsigned row = 0; row < report.GetRowCount(); ++row) {
        const std::string& text = *report.GetRowText(row);
        if (text.find("\t0.00\t0.0000") == std::string::npos) rows.push_back(text);
    }
    return rows;
}

TEST_P(ReportGeneratorsTest, IrpForSelectedUnitsAndForTheCompany) {
    InsertRulesFixture(*this);
    SetQuarterOptions(*this, "IRP", 2, 2026, false);
    Exec("update SelectionOptions set RestrictByUnits='Y' where SelectionCode='IRP'");
    Exec("insert into SelectedUnits (SelectionCode, UnitID) values ('IRP', 'U8'), ('IRP', 'U9')");
    DV_Report units("IRP", 1);
    units.Generate();
    EXPECT_EQ(IrpRows(units), (std::vector<std::string>{"", "Unit: U8\t\t\t", "ON\t300.00\t60.0000",
                                                        "QC\t200.00\t40.0000", "Total\t500.00\t100.00\t", "",
                                                        "Unit: U9\t\t\t", "QC\t80.00\t100.0000",
                                                        "Total\t80.00\t100.00\t"}));
    EXPECT_EQ(*units.Title().GetRowText(units.Title().GetRowCount() - 1), "Report for selected units.");
    EXPECT_EQ(units.GetPageBreakCount(), 0u);

    // A page per unit from the second on: the break at U9's empty row.
    Exec("update SelectionOptions set UnitPageBreak='Y' where SelectionCode='IRP'");
    DV_Report pages("IRP", 1);
    pages.Generate();
    ASSERT_EQ(pages.GetPageBreakCount(), 1u);
    const std::int32_t at = pages.GetPageBreak(0);
    ASSERT_GE(at, 1);
    EXPECT_EQ(*pages.GetRowText(at), "");
    EXPECT_EQ(*pages.GetRowText(at + 1), "Unit: U9\t\t\t");
    Exec("update SelectionOptions set UnitPageBreak='N' where SelectionCode='IRP'");

    // Ontario only: its share of all the unit's distance; a unit without Ontario lists it at 0.
    Exec("update SelectionOptions set RestrictByJuris='Y' where SelectionCode='IRP'");
    Exec("insert into SelectedStates (SelectionCode, Jurisdiction) values ('IRP', 'ON')");
    DV_Report ontario("IRP", 1);
    ontario.Generate();
    EXPECT_EQ(*ontario.GetRowText(2), "ON\t300.00\t60.0000");
    EXPECT_EQ(*ontario.GetRowText(3), "Total\t300.00\t60.00\t");
    EXPECT_EQ(*ontario.GetRowText(6), "ON\t0.00\t0.0000");

    // The whole company: old codes under the current ones, unknown codes left out of the units' details.
    Exec("update SelectionOptions set RestrictByUnits='N', RestrictByJuris='N' where SelectionCode='IRP'");
    DV_Report company("IRP", 1);
    company.Generate();
    EXPECT_EQ(*company.Title().GetRowText(company.Title().GetRowCount() - 1), "Report for entire company.");
    const auto rows = IrpRows(company);
    auto after = [&](const std::string& heading, const std::string& line) {
        const auto at = std::find(rows.begin(), rows.end(), heading);
        return at != rows.end() && std::find(at, rows.end(), line) != rows.end();
    };
    EXPECT_TRUE(after("Unit: U1\t\t", "QC\t50.00\t14.2857"));
    EXPECT_TRUE(after("Unit: U3\t\t", "NL\t30.00\t100.0000"));
    for (const std::string& row : rows) {
        EXPECT_NE(row.substr(0, 3), "PQ\t");
        EXPECT_NE(row.substr(0, 3), "NF\t");
        EXPECT_NE(row.substr(0, 3), "XX\t");
    }
}

TEST_P(ReportGeneratorsTest, FuelConflictsOfSelectedUnitsOnlyAndOfEveryFleet) {
    InsertRulesFixture(*this);
    SetQuarterOptions(*this, "FCN", 3, 2026, true);
    Exec("update SelectionOptions set RestrictByFleets='Y', RestrictByUnits='Y' where SelectionCode='FCN'");
    Exec("delete from SelectedFleets where SelectionCode='FCN'");
    Exec("insert into SelectedFleets (SelectionCode, FleetID, MainFleet) values ('FCN', 'South', 'Y')");
    Exec("insert into SelectedUnits (SelectionCode, UnitID) values ('FCN', 'U7')");
    DV_Report report("FCN", 1);
    report.Generate();
    EXPECT_TRUE(report.success);
    ASSERT_EQ(report.GetRowCount(), 7u);  // both sections hold U7's ZZ purchase; the fleet does not restrict
    EXPECT_EQ(Cells(report, 3)[2], "ZZ");
    EXPECT_EQ(*report.GetRowText(5), "Fuel purchases by trucks in invalid states");
    EXPECT_EQ(Cells(report, 6)[0], " C5");

    // A unit without conflicts: nothing to show.
    Exec("update SelectedUnits set UnitID='U1' where SelectionCode='FCN'");
    boxes.Clear();
    DV_Report none("FCN", 1);
    none.Generate();
    EXPECT_FALSE(none.success);
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_EQ(boxes.Shown()[0].text, "No fuel conflicts found in the database.");
}

TEST_P(ReportGeneratorsTest, UnitHistoryAndPermitsFollowTheirUnitAndJurisdictionLists) {
    InsertRulesFixture(*this);
    auto rows = [](const DV_Report& report) {
        std::vector<std::string> texts;
        for (unsigned row = 0; row < report.GetRowCount(); ++row) texts.push_back(*report.GetRowText(row));
        return texts;
    };
    SetQuarterOptions(*this, "UHY", 2, 2026, false);
    Exec("update SelectionOptions set RestrictByUnits='Y' where SelectionCode='UHY'");
    Exec("insert into SelectedUnits (SelectionCode, UnitID) values ('UHY', 'U9')");
    DV_Report u9("UHY", 1);
    u9.Generate();
    EXPECT_EQ(rows(u9), std::vector<std::string>{"No Data\t\t"});  // its removal left South, joined in March
    Exec("update SelectedUnits set UnitID='U8' where SelectionCode='UHY'");
    DV_Report u8("UHY", 1);
    u8.Generate();
    EXPECT_EQ(rows(u8).size(), 3u);
    EXPECT_EQ(rows(u8).back(), "U8\tRemoved from North\t2026-06-01");

    // Permits of the selected jurisdiction only.
    SetQuarterOptions(*this, "TPM", 3, 2026, false);
    Exec("update SelectionOptions set RestrictByJuris='Y' where SelectionCode='TPM'");
    Exec("insert into SelectedStates (SelectionCode, Jurisdiction) values ('TPM', 'PA')");
    DV_Report pa("TPM", 1);
    pa.Generate();
    EXPECT_EQ(rows(pa), (std::vector<std::string>{" ", "\t\t\tAll Trip Permits", "No data\t\t\t\t\t"}));
    Exec("update SelectedStates set Jurisdiction='OH' where SelectionCode='TPM'");
    DV_Report oh("TPM", 1);
    oh.Generate();
    ASSERT_EQ(oh.GetRowCount(), 3u);
    EXPECT_EQ(Cells(oh, 2)[4], "P-77");
}

// The rows of every part of a chain, with the part count and the headings each part repeats.
struct Chain {
    std::vector<unsigned> rows;
    std::vector<std::string> firstCells;
    bool headingsEverywhere = true;
    std::string lastStyle;
    std::string lastTitle;
};

Chain ReadChain(const DV_Report& first) {
    Chain chain;
    for (const DV_Report* part = &first; part != nullptr; part = part->next) {
        chain.rows.push_back(part->GetRowCount());
        for (unsigned row = 0; row < part->GetRowCount(); ++row) chain.firstCells.push_back(Cells(*part, row)[0]);
        chain.headingsEverywhere = chain.headingsEverywhere && part->ColumnHeadings().GetRowCount() == 2;
        const auto* style = part->GetRowStyle(part->GetRowCount() - 1);
        chain.lastStyle = style == nullptr ? "" : style->GetName();
        chain.lastTitle = part->title;
    }
    return chain;
}

TEST_P(ReportGeneratorsTest, LongTripReportsContinueInPartsWithoutLosingOrRepeatingARow) {
    // 40,000 more one-leg trips in May, made by the database in one statement each.
    Exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 40000) "
         "INSERT INTO Trips (Number, UnitID, FleetID, StartDate, EndDate) "
         "SELECT 'L' || n.i, t.UnitID, t.FleetID, t.StartDate, t.EndDate FROM n, Trips t WHERE t.Number = 'T2'");
    Exec("INSERT INTO TripLegs (TripNumber, LegSequence, Jurisdiction, EnterDate, TollMiles, NonTollMiles) "
         "SELECT Number, 1, 'OH', StartDate, 0, 10 FROM Trips WHERE Number LIKE 'L%'");
    const std::string inRange = "StartDate >= '2026-04-01' AND StartDate < '2026-07-01'";
    const long trips = DBCountRows("Trips", inRange.c_str());
    const long legs = DBCountRows("TripLegs", ("TripNumber IN (SELECT Number FROM Trips WHERE " + inRange + ")").c_str());
    ASSERT_EQ(trips, 40004);
    ASSERT_EQ(legs, 40008);

    SetQuarterOptions(*this, "TSM", 2, 2026, false);
    DV_Report tsm("TSM", 1);
    tsm.Generate();
    Chain chain = ReadChain(tsm);
    EXPECT_EQ(chain.rows, (std::vector<unsigned>{16000, 16000, 8005}));  // the trips and the total line
    std::set<std::string> numbers(chain.firstCells.begin(), chain.firstCells.end() - 1);
    EXPECT_EQ(numbers.size(), static_cast<std::size_t>(trips));
    EXPECT_EQ(chain.firstCells.back(), "Total");
    EXPECT_EQ(chain.lastStyle, "Total");
    EXPECT_EQ(chain.lastTitle, "Trip Summary 3");
    EXPECT_TRUE(chain.headingsEverywhere);
    EXPECT_EQ(tsm.next->GetColumnStyle(0)->GetName(), "ColTrip");
    tsm.DeleteNextParts();

    SetQuarterOptions(*this, "TDT", 2, 2026, false);
    DV_Report tdt("TDT", 1);
    tdt.Generate();
    chain = ReadChain(tdt);
    EXPECT_EQ(chain.rows, (std::vector<unsigned>{15100, 15100, 9809}));  // the legs and the total line
    long tripLines = 0;
    numbers.clear();
    for (const std::string& cell : chain.firstCells) {
        if (cell.empty() || cell == "Total") continue;
        ++tripLines;
        numbers.insert(cell);
    }
    EXPECT_EQ(tripLines, trips);  // each trip's cells once, on its first leg
    EXPECT_EQ(numbers.size(), static_cast<std::size_t>(trips));
    EXPECT_EQ(chain.lastStyle, "Total");
    EXPECT_TRUE(chain.headingsEverywhere);
    tdt.DeleteNextParts();
}

TEST(CloseMonthDays, FebruaryFollowsTheGregorianLeapYears) {
    struct Case {
        int year, month, days;
    } cases[] = {{2004, 2, 29}, {2003, 2, 28}, {2000, 2, 29}, {1900, 2, 28}, {2026, 4, 30}, {2026, 12, 31}};
    for (const Case& c : cases) EXPECT_EQ(DV_ReportDialog::DaysInMonth(c.year, c.month), c.days) << c.year;
}

// On a file, the conflict reports read each trip's legs from an index alone (the jurisdiction, odometer and
// distances beside the trip's number), never fetching a leg from the table: in a quarter of a thousand trucks each
// such fetch lands on a page of its own. Every plan the database trace writes for a report that reads legs
// names that index, stepping in at each trip named or at the first of a range of them.
TEST_P(ReportGeneratorsTest, TheConflictReportsReadATripsLegsFromAnIndexAlone) {
    if (IsPostgres()) GTEST_SKIP() << "the server plans by the statistics of its tables";
    InsertRulesFixture(*this);
    const std::set<std::string> byIndex{"SEARCH TripLegs USING COVERING INDEX TripLegsTrip (TripNumber=?)",
                                        "SEARCH TripLegs USING COVERING INDEX TripLegsTrip (TripNumber>? AND TripNumber<?)"};
    for (const char* code : {"TCN", "FCN"}) {
        SCOPED_TRACE(code);
        SetQuarterOptions(*this, code, 2, 2026, false);
        DBSetMessageLevel(2);
        DV_Report report(code, 1);
        report.Generate();
        DBSetMessageLevel(0);
        DBCloseTrace();
        std::ifstream trace("DB.msg");
        std::vector<std::string> reads;
        for (std::string line; std::getline(trace, line);) {
            const auto plan = line.find("Explain plan: ");
            if (plan == std::string::npos) continue;
            std::string steps = line.substr(plan + 14) + "; ";
            for (std::size_t at = 0, end; (end = steps.find("; ", at)) != std::string::npos; at = end + 2) {
                const std::string step = steps.substr(at, end - at);
                if (step.find(" TripLegs ") != std::string::npos) reads.push_back(step);
            }
        }
        ASSERT_FALSE(reads.empty()) << "no plan read the legs";
        for (const std::string& read : reads) EXPECT_TRUE(byIndex.count(read)) << read;
    }
}

DERVANE_DB_TEST_SUITE(ReportGeneratorsTest);

} // namespace
