// TRO, IJC, FPS and BFU from the running program's main window, on both engines: the odometer threshold typed into
// its dialog (in kilometres over odometers kept in miles) and cancelled; the legs in unknown jurisdictions with the
// boxes that end the report without a window; the fuel purchases per jurisdiction at the rate typed into the
// conversion-rate dialog, which refuses texts that are not rates.
#include "reports/DV_Report.h"
#include "reports/DV_ReportDialog.h"
#include "reports/DV_ReportPageDlg.h"
#include "reports/DisplayReportDialog.h"
#include "reports/DistanceThresholdDialog.h"
#include "reports/ConversionRateDialog.h"
#include "reports/ReportCommands.h"
#include "reports/ReportFixture.h"
#include "reports/ReportWindowFixture.h"
#include "reports/ReportWorkTables.h"

#include "foundation/db/DB_General.h"
#include "foundation/report/RPT_RptWFtrs.h"
#include "foundation/report/RPT_Style.h"
#include "foundation/report/RPT_Win.h"
#include "foundation/ui/DB_DialogCore.h"
#include "platform/window/Application.h"
#include "platform/window/ModalScript.h"
#include "shell/DV_Application.h"
#include "shell/DV_GeneralDatabase.h"
#include "shell/DV_MainWindow.h"
#include "shell/DV_QtAppWindows.h"
#include "shell/MainWinMDIChild.h"
#include "shell/MainWinMDIClient.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMenuBar>
#include <QProcess>

#include <algorithm>
#include <fstream>
#include <gtest/gtest.h>

using namespace reports::test;

namespace {

class OdometerWindowTest : public ReportWindowTest {
protected:
    // Generate > Reports..., the report picked by its title, Generate with the criteria answered OK and then the
    // report's own dialog played by `own` (when given), and Close.
    void Run(const std::string& title, std::function<void(QDialog&)> own = {}) {
        platform::ScriptedModals modals;
        modals.OnDialog([&](QDialog& d) {
            auto& sheet = dynamic_cast<DV_ReportDialog&>(d);
            auto* list = sheet.ReportPage(0)->ControlAs<QComboBox>(DV_ReportPageDlg::kReportList);
            const int index = list->findText(QString::fromStdString(title));
            ASSERT_GE(index, 0) << title;
            list->setCurrentIndex(index);
            emit list->activated(index);
            modals.OnDialog([](QDialog& criteria) {
                dynamic_cast<DisplayReportDialog&>(criteria).Dispatch(platform::IDOK);
            });
            if (own) modals.OnDialog(own);
            sheet.Dispatch(DV_ReportDialog::kGenerate);
            sheet.Dispatch(DB_DialogCore::kClose);
        });
        Window().show();
        Window().activateWindow();
        QApplication::processEvents();
        for (QAction* top : Window().menuBar()->actions()) {
            if (top->text() != "&Generate" || !top->menu()) continue;
            emit top->menu()->aboutToShow();
            for (QAction* action : top->menu()->actions()) {
                if (action->text().section('\t', 0, 0) == "&Reports...") action->trigger();
            }
        }
    }
    // The body rows of the report windows of that title, one list per window.
    std::vector<std::vector<std::string>> Shown(const std::string& title) {
        std::vector<std::vector<std::string>> windows;
        for (MainWinMDIChild* child : app_->GetMDIClient()->ReportChildren()) {
            if (child->windowTitle().toStdString() != title) continue;
            const RPT_Report& report = *child->GetRptWin()->GetReport();
            std::vector<std::string> rows;
            for (unsigned row = 0; row < report.GetRowCount(); ++row) rows.push_back(*report.GetRowText(row));
            windows.push_back(rows);
        }
        return windows;
    }
    static std::function<void(QDialog&)> Threshold(const std::string& text) {
        return [text](QDialog& d) {
            auto& dialog = dynamic_cast<DistanceThresholdDialog&>(d);
            auto* edit = dialog.ControlAs<QLineEdit>(DistanceThresholdDialog::kThreshold);
            ASSERT_NE(edit, nullptr);
            edit->setText(QString::fromStdString(text));
            edit->setModified(true);
            dialog.Dispatch(platform::IDOK);
        };
    }

    // The second quarter of 2027 of two owners: Adams with A1 (New York toll and non-toll, Quebec under QC and
    // PQ, Ohio) and A2 (Kentucky, with a surcharge rate), Baker with B1 (Ohio); rates of its own (US$ per gallon)
    // and weight-distance classes of which only New York's laden class at 58,001-60,000 lb (0.0308 per mile) is met.
    void AddOwnerOperatorQuarter() {
        Exec("insert into TaxRates (Year, Quarter, Jurisdiction, FuelAbbrev, Surcharge, TaxRate) values "
             "(2027, 2, 'NY', 'D', 'N', 0.30), (2027, 2, 'QC', 'D', 'N', 0.50), (2027, 2, 'PQ', 'D', 'N', 0.50), "
             "(2027, 2, 'KY', 'D', 'N', 0.25), (2027, 2, 'KY', 'D', 'Y', 0.10), (2027, 2, 'OH', 'D', 'N', 0.40)");
        Exec("delete from WeightDistRates");
        Exec("update Jurisdictions set TaxCalcMethod='GWM' where Abbreviation='NY'");
        Exec("insert into WeightDistRates (Year, Quarter, Jurisdiction, LoLimit, HiLimit, Special, Equip, Loaded, FuelType,"
             " Toll, Rate) values (2027, 1, 'NY', 58001, 60000, 'GWM', NULL, 'Y', NULL, 'N', 0.0308), "
             "(2027, 1, 'KY', 1, 2, NULL, NULL, NULL, NULL, 'N', 0.1), (2027, 1, 'NM', 1, 2, NULL, NULL, NULL, NULL, 'N', 0.1), "
             "(2027, 1, 'OR', 1, 2, NULL, NULL, NULL, NULL, 'N', 0.1)");
        Exec("insert into Units (ID, Driver, FuelType, GWeight, CGWeight, AxleCount, UWeight, UnitType) values "
             "('A1', 'Adams', 'Diesel', 60000, 60000, 5, 29000, 'Tractor'), "
             "('A2', 'Adams', 'Diesel', 60000, 60000, 5, 29000, 'Tractor'), "
             "('B1', 'Baker', 'Diesel', 60000, 60000, 5, 29000, 'Tractor')");
        Exec("insert into Trips (Number, UnitID, StartDate) values ('A1T', 'A1', '2027-04-10 08:00:00'), "
             "('A2T', 'A2', '2027-04-15 08:00:00'), ('B1T', 'B1', '2027-04-20 08:00:00')");
        Exec("insert into TripLegs (TripNumber, LegSequence, Jurisdiction, EnterDate, TollMiles, NonTollMiles) values "
             "('A1T', 1, 'NY', '2027-04-10 08:00:00', 40, 160), ('A1T', 2, 'QC', '2027-04-11 08:00:00', 0, 100), "
             "('A1T', 3, 'PQ', '2027-04-12 08:00:00', 0, 50), ('A1T', 4, 'OH', '2027-04-13 08:00:00', 0, 200), "
             "('A2T', 1, 'KY', '2027-04-15 08:00:00', 0, 300), ('B1T', 1, 'OH', '2027-04-20 08:00:00', 0, 900)");
        Exec("insert into TripStops (TripNumber, StopSequence, Jurisdiction, StopDate, Gallons) values "
             "('A1T', 1, 'NY', '2027-04-10 09:00:00', 30), ('A1T', 2, 'OH', '2027-04-13 09:00:00', 70), "
             "('A1T', 3, 'QC', '2027-04-11 09:00:00', 10), ('A2T', 1, 'KY', '2027-04-15 09:00:00', 60), "
             "('B1T', 1, 'OH', '2027-04-20 09:00:00', 100)");
    }

};

TEST_P(OdometerWindowTest, UnitsOverAThresholdInKilometresAreFoundOverOdometersInMiles) {
    // Highest readings of the quarter: U1 700 mi (1,126.5408 km), U2 650 mi (1,046.0736 km), U5 500 mi; U3's
    // 2,000 mi are of July.
    Exec("update TripLegs set ExitOdometer=600 where TripNumber='T1' and LegSequence=1");
    Exec("update TripLegs set ExitOdometer=700 where TripNumber='T1' and LegSequence=2");
    Exec("update TripLegs set ExitOdometer=650 where TripNumber='T2'");
    Exec("update TripLegs set ExitOdometer=500 where TripNumber='T5'");
    Exec("update TripLegs set ExitOdometer=2000 where TripNumber='T3' and LegSequence=3");
    SetQuarterOptions(*this, "TRO", 2, 2026, false);
    Exec("update SelectionOptions set DistUnitsReport='K' where SelectionCode='TRO'");
    gDatabase.CommitWork();

    const std::string title = "Units over an Odometer Distance";
    Run(title, Threshold("1000"));
    auto shown = Shown(title);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0], (std::vector<std::string>{" U1\t1126.540800", " U2\t1046.073600"}));
    for (MainWinMDIChild* child : app_->GetMDIClient()->ReportChildren()) {
        const RPT_Report& report = *child->GetRptWin()->GetReport();
        EXPECT_EQ(*dynamic_cast<const RPT_RptWFtrs&>(report).ColumnHeadings().GetRowText(0), "Unit ID\tDistance (Kilometers)");
        EXPECT_EQ(report.GetRowStyle(report.GetRowCount() - 1)->GetName(), "BottomLine");
        child->close();
    }
    QApplication::processEvents();

    // A higher threshold leaves U2 out; the threshold was kept with the options.
    Run(title, Threshold("1100"));
    shown = Shown(title);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0], (std::vector<std::string>{" U1\t1126.540800"}));
}

TEST_P(OdometerWindowTest, NoUnitOverTheThresholdSaysSoAndCancelWritesTheCancelRow) {
    SetQuarterOptions(*this, "TRO", 2, 2026, false);
    gDatabase.CommitWork();
    const std::string title = "Units over an Odometer Distance";
    boxes.Clear();
    Run(title, Threshold("5"));
    ASSERT_FALSE(boxes.Shown().empty());
    EXPECT_EQ(boxes.Shown().back().title, "NO DATA");
    EXPECT_EQ(boxes.Shown().back().text,
              "There is no data available in the database for the specified date range and odometer reading.");

    for (MainWinMDIChild* child : app_->GetMDIClient()->ReportChildren()) child->close();
    QApplication::processEvents();
    Run(title, [](QDialog& d) { dynamic_cast<platform::Dialog&>(d).Dispatch(platform::IDCANCEL); });
    const auto shown = Shown(title);
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.back(), std::vector<std::string>{"The user cancelled report generation"});
}

TEST_P(OdometerWindowTest, LegsInUnknownJurisdictionsAreListedAndCleanQuartersOpenNoWindow) {
    Exec("insert into TripLegs (TripNumber, LegSequence, Jurisdiction, EnterDate, TollMiles, NonTollMiles) values "
         "('T1', 4, 'qc', '2026-04-06 12:00:00', 0, 1), ('T1', 5, 'Q', '2026-04-06 13:00:00', 0, 1), "
         "('T1', 7, 'NU', '2026-04-06 15:00:00', 0, 1), "
         "('T5', 2, 'TM', '2026-04-10 09:00:00', 0, 1)");
    SetQuarterOptions(*this, "IJC", 2, 2026, false);
    gDatabase.CommitWork();
    const std::string title = "Legs in Unknown Jurisdictions";
    Run(title);
    auto shown = Shown(title);
    ASSERT_EQ(shown.size(), 1u);
    // By trip, then jurisdiction: the old codes PQ and NF are not known codes; qc and TM are.
    EXPECT_EQ(shown[0], (std::vector<std::string>{
                            "NU \tT1 \t2026-04-06 03:00:00 pm", "PQ \tT1 \t2026-04-06 10:00:00 am",
                            "Q \tT1 \t2026-04-06 01:00:00 pm",
                            "NF \tT3 \t2026-06-30 11:59:30 pm", "XX \tT3 \t2026-06-30 11:00:00 pm"}));
    // Saved as a spreadsheet, the dates are the day numbers that another program reads as dates under the date
    // column's format, not texts.
    for (MainWinMDIChild* child : app_->GetMDIClient()->ReportChildren()) {
        const std::string xlsx = (Database().Folder() / "ijc.xlsx").string();
        ASSERT_EQ(child->GetRptWin()->Export(xlsx, RPT_Win::kExportSheet, 0), 1);
        QProcess unzip;
        unzip.start("unzip", {"-p", QString::fromStdString(xlsx), "xl/worksheets/sheet1.xml"});
        ASSERT_TRUE(unzip.waitForFinished(30000));
        const std::string sheet = unzip.readAllStandardOutput().toStdString();
        EXPECT_NE(sheet.find("<v>46118.625</v>"), std::string::npos) << sheet;       // 6 April 2026, 3 pm
        EXPECT_NE(sheet.find("<v>46203.99965277778</v>"), std::string::npos) << sheet; // 30 June, 11:59:30 pm
        EXPECT_EQ(sheet.find(">2026-"), std::string::npos) << sheet;
    }
    for (MainWinMDIChild* child : app_->GetMDIClient()->ReportChildren()) child->close();
    QApplication::processEvents();

    // Every code known: a box, no window.
    Exec("delete from TripLegs where Jurisdiction in ('NU', 'PQ', 'Q', 'NF', 'XX')");
    gDatabase.CommitWork();
    boxes.Clear();
    Run(title);
    EXPECT_TRUE(Shown(title).empty());
    ASSERT_FALSE(boxes.Shown().empty());
    EXPECT_EQ(boxes.Shown().back().title, "ALL OK");
    EXPECT_EQ(boxes.Shown().back().text, "All Trips have valid jurisdiction abbreviations");

    // No legs in the quarter.
    SetQuarterOptions(*this, "IJC", 1, 2025, false);
    gDatabase.CommitWork();
    boxes.Clear();
    Run(title);
    EXPECT_TRUE(Shown(title).empty());
    ASSERT_FALSE(boxes.Shown().empty());
    EXPECT_EQ(boxes.Shown().back().title, "INFORMATION");
    EXPECT_EQ(boxes.Shown().back().text, "No Trips found in Year and Quarter selected");
}

TEST_P(OdometerWindowTest, FuelPurchasesPerJurisdictionAtTheTypedRate) {
    // Costs: US dollars, Canadian dollars (converted at the typed 0.75) and none (the "Undefined" columns).
    Exec("update TripStops set Cost=120, Taxable='N' where TripNumber='T1' and StopSequence=1");
    Exec("update TripStops set Cost=90, Currency=NULL where TripNumber='T1' and StopSequence=2");
    Exec("update TripStops set Cost=100, Currency='CDN', TaxPaid='N' where TripNumber='T1' and StopSequence=3");
    Exec("update TripStops set Cost=400, Bulk='Y' where TripNumber='T2'");
    Exec("update TripStops set Cost=50, Currency='CDN', Bulk='Y' where TripNumber='T3' and StopSequence=1");
    Exec("update TripStops set Cost=60 where TripNumber='T4'");
    Exec("update TripStops set Cost=320 where TripNumber='T5'");
    Exec("insert into ConversionRates (Year, Quarter, Rate) values (2099, 4, 0.8)");
    SetQuarterOptions(*this, "FPS", 2, 2026, false);
    SetQuarterOptions(*this, "BFU", 2, 2026, false);
    Exec("update SelectionOptions set CurrencyUnitsRpt='CDN', FuelUnitsReport='L' where SelectionCode='BFU'");
    gDatabase.CommitWork();

    std::string preset;
    auto rate = [&](QDialog& d) {
        auto& dialog = dynamic_cast<ConversionRateDialog&>(d);
        auto* edit = dialog.ControlAs<QLineEdit>(ConversionRateDialog::kRate);
        ASSERT_NE(edit, nullptr);
        preset = edit->text().toStdString();
        edit->setText("1");  // refused: the dialog stays open
        dialog.Dispatch(platform::IDOK);
        EXPECT_TRUE(dialog.isVisible());
        edit->setText(" 0.75");  // refused too: no leading blank
        dialog.Dispatch(platform::IDOK);
        edit->setText("0.000");  // a rate of 0 would turn every converted cost into 0.00
        dialog.Dispatch(platform::IDOK);
        EXPECT_TRUE(dialog.isVisible());
        edit->setText("0.75");
        dialog.Dispatch(platform::IDOK);
    };
    boxes.Clear();
    Run("Fuel Purchase Summary", rate);
    EXPECT_EQ(preset, "0.800000");  // the latest quarter's rate
    ASSERT_GE(boxes.Shown().size(), 3u);
    EXPECT_EQ(boxes.Shown()[0].text, "Invalid rate format!");
    EXPECT_EQ(boxes.Shown()[1].text, "Invalid rate format!");
    EXPECT_EQ(boxes.Shown()[2].text, "The conversion rate must be more than 0.");
    auto shown = Shown("Fuel Purchase Summary");
    ASSERT_EQ(shown.size(), 1u);
    const auto& fps = shown[0];
    std::vector<std::string> states;
    for (const auto& row : fps) {
        if (row.rfind("State: ", 0) == 0) states.push_back(row);
    }
    // Quebec's PQ and Newfoundland's NF count in QC and NL; nothing of July.
    EXPECT_EQ(states, (std::vector<std::string>{"State: NL", "State: OH", "State: PA", "State: QC"}));
    auto has = [&](const std::string& row) { return std::find(fps.begin(), fps.end(), row) != fps.end(); };
    // A non-taxable purchase shows its volume as non-taxable and purchased; one without currency as undefined.
    EXPECT_TRUE(has(" T1\t U1\t2026-04-05 09:00:00 am\t\t\tDiesel\t30.000\t\t30.000\t120.00\t4.000000\t\t\t "));
    EXPECT_TRUE(has(" T1\t U1\t2026-04-05 10:00:00 am\t\t\tDiesel\t\t\t20.000\t\t\t90.00\t4.500000\t "));
    EXPECT_TRUE(has(" T1\t U1\t2026-04-06 11:00:00 am\t\t\tDiesel\t\t20.000\t20.000\t75.00\t3.750000\t\t\t "));
    EXPECT_TRUE(has("Total\t\t\t\t\t\t30.000\t\t230.000\t840.00\t4.000000\t90.00\t4.500000"));
    EXPECT_TRUE(has("Total\t\t\t\t\t\t\t\t15.000\t60.00\t4.000000\t0.00"));
    EXPECT_EQ(fps.back(), "Grand Total\t\t\t\t\t\t30.000\t20.000\t275.000\t1012.50\t3.970588\t90.00\t4.500000");

    // BFU: bulk purchases alone, in litres and Canadian dollars (US$ 400 at 0.75 is C$ 533.33, to the cent, and the
    // price per litre is that of the cents shown).
    Run("Bulk Fuel Purchases", [](QDialog& d) {
        auto& dialog = dynamic_cast<ConversionRateDialog&>(d);
        dialog.ControlAs<QLineEdit>(ConversionRateDialog::kRate)->setText("0.75");
        dialog.Dispatch(platform::IDOK);
    });
    shown = Shown("Bulk Fuel Purchases");
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].back(), "Grand Total\t\t\t\t\t\t416.395\t583.33\t1.400904\t0.00");
    EXPECT_EQ(std::count_if(shown[0].begin(), shown[0].end(),
                            [](const std::string& row) { return row.rfind("State: ", 0) == 0; }),
              2);

    // Cancel writes the cancel row alone.
    for (MainWinMDIChild* child : app_->GetMDIClient()->ReportChildren()) child->close();
    QApplication::processEvents();
    Run("Bulk Fuel Purchases", [](QDialog& d) { dynamic_cast<platform::Dialog&>(d).Dispatch(platform::IDCANCEL); });
    shown = Shown("Bulk Fuel Purchases");
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0], std::vector<std::string>{"The user cancelled report generation"});
}

TEST_P(OdometerWindowTest, OwnerOperatorReportPerOwnerUnitAndJurisdiction) {
    AddOwnerOperatorQuarter();
    SetQuarterOptions(*this, "OOR", 2, 2027, false);
    gDatabase.CommitWork();
    // Manual MPG between 4 and 5, bounds included, else 6: B1's 9.0 becomes 6.0; A1's and A2's 5.0 stay.
    app_->Settings().manualMPG = {true, 4.0, 5.0, 6.0};

    boxes.Clear();
    boxes.Answer(platform::BoxAnswer::Yes);  // details
    boxes.Answer(platform::BoxAnswer::No);   // no page per owner
    Run("Owner-Operator Report");
    ASSERT_GE(boxes.Shown().size(), 2u);
    EXPECT_EQ(boxes.Shown()[0].text, "Generate details for each unit?");
    EXPECT_EQ(boxes.Shown()[1].text, "Start every owner on a new page?");
    const auto shown = Shown("Owner-Operator Report");
    ASSERT_EQ(shown.size(), 1u);
    // A1: 550 miles on 110 gallons, 5.0 MPG. New York's non-toll 160 miles: 32 gallons used, 30 bought, 2 x 0.30 =
    // 0.60 and 160 x 0.0308 = 4.93 weight-distance tax; its toll 40 miles: 8 gallons, 2.40, no weight-distance
    // tax; Ohio: 40 used, 70 bought, -30 x 0.40 = -12.00; Quebec, under QC and PQ: 150 miles, 30 used, 10 bought,
    // 10.00. A2: Kentucky 300 miles on 60 gallons, even; its surcharge on all 60 gallons, 6.00. B1: Ohio 900
    // miles on 100 gallons at the manual 6.0: 150 used, 50 x 0.40 = 20.00.
    EXPECT_EQ(shown[0], (std::vector<std::string>{
        "Owner: Adams \tUnit: A1 \tTotal Miles\t550.000000\tTotal Gallons\t110.000000\tAverage MPG\t= 5.0000",
        "NY-NonTolls\t160.000000\t160.000000\t0.000000\t32.000000\t30.000000\t2.000000\t0.600000\t4.930000\t5.530000",
        "NY-Tolls\t40.000000\t40.000000\t0.000000\t8.000000\t0.000000\t8.000000\t2.400000\t0.000000\t2.400000",
        "OH\t200.000000\t200.000000\t0.000000\t40.000000\t70.000000\t-30.000000\t-12.000000\t0.000000\t-12.000000",
        "QC\t150.000000\t150.000000\t0.000000\t30.000000\t10.000000\t20.000000\t10.000000\t0.000000\t10.000000",
        "UNIT TOTAL\t550.000000\t550.000000\t0.000000\t110.000000\t110.000000\t0.000000\t1.000000\t4.930000\t5.930000",
        "",
        "Owner: Adams \tUnit: A2 \tTotal Miles\t300.000000\tTotal Gallons\t60.000000\tAverage MPG\t= 5.0000",
        "KY\t300.000000\t300.000000\t0.000000\t60.000000\t60.000000\t0.000000\t0.000000\t0.000000\t0.000000",
        "KY-S/C\t\t\t\t60.000000\t\t60.000000\t6.000000\t\t6.000000",
        "UNIT TOTAL\t300.000000\t300.000000\t0.000000\t60.000000\t60.000000\t0.000000\t6.000000\t0.000000\t6.000000",
        "",
        "Owner: Adams",
        "OWNER TOTAL\t850.000000\t850.000000\t0.000000\t170.000000\t170.000000\t0.000000\t7.000000\t4.930000\t11.930000",
        "",
        "Owner: Baker \tUnit: B1 \tTotal Miles\t900.000000\tTotal Gallons\t100.000000\tAverage MPG\t= 6.0000",
        "OH\t900.000000\t900.000000\t0.000000\t150.000000\t100.000000\t50.000000\t20.000000\t0.000000\t20.000000",
        "UNIT TOTAL\t900.000000\t900.000000\t0.000000\t150.000000\t100.000000\t50.000000\t20.000000\t0.000000\t20.000000",
        "",
        "Owner: Baker",
        "OWNER TOTAL\t900.000000\t900.000000\t0.000000\t150.000000\t100.000000\t50.000000\t20.000000\t0.000000\t20.000000",
        "",
        "GRAND TOTAL\t1750.000000\t1750.000000\t0.000000\t320.000000\t270.000000\t50.000000\t27.000000\t4.930000\t31.930000"}));

    // Restricted to Quebec: A1's heading keeps its whole distance and fuel, its one row counts QC and PQ together;
    // the other units show their headings and empty totals.
    for (MainWinMDIChild* child : app_->GetMDIClient()->ReportChildren()) child->close();
    QApplication::processEvents();
    Exec("update SelectionOptions set RestrictByJuris='Y' where SelectionCode='OOR'");
    Exec("insert into SelectedStates (SelectionCode, Jurisdiction) values ('OOR', 'QC')");
    gDatabase.CommitWork();
    boxes.Answer(platform::BoxAnswer::Yes);
    boxes.Answer(platform::BoxAnswer::No);
    Run("Owner-Operator Report");
    const auto quebec = Shown("Owner-Operator Report");
    ASSERT_EQ(quebec.size(), 1u);
    const std::string quebecRow =
        "QC\t150.000000\t150.000000\t0.000000\t30.000000\t10.000000\t20.000000\t10.000000\t0.000000\t10.000000";
    const std::string zeros = "\t0.000000\t0.000000\t0.000000\t0.000000\t0.000000\t0.000000\t0.000000\t0.000000"
                              "\t0.000000";
    EXPECT_EQ(quebec[0], (std::vector<std::string>{
        "Owner: Adams \tUnit: A1 \tTotal Miles\t550.000000\tTotal Gallons\t110.000000\tAverage MPG\t= 5.0000",
        quebecRow, "UNIT TOTAL" + quebecRow.substr(2), "",
        "Owner: Adams \tUnit: A2 \tTotal Miles\t300.000000\tTotal Gallons\t60.000000\tAverage MPG\t= 5.0000",
        "UNIT TOTAL" + zeros, "", "Owner: Adams", "OWNER TOTAL" + quebecRow.substr(2), "",
        "Owner: Baker \tUnit: B1 \tTotal Miles\t900.000000\tTotal Gallons\t100.000000\tAverage MPG\t= 6.0000",
        "UNIT TOTAL" + zeros, "", "Owner: Baker", "OWNER TOTAL" + zeros, "", "GRAND TOTAL" + quebecRow.substr(2)}));
    Exec("delete from SelectedStates where SelectionCode='OOR'");
    Exec("update SelectionOptions set RestrictByJuris='N' where SelectionCode='OOR'");

    // In Canadian dollars per gallon at the quarter's rate (0.80 US$ per C$): B1's Ohio tax is 50 x 0.50 = 25.00.
    for (MainWinMDIChild* child : app_->GetMDIClient()->ReportChildren()) child->close();
    QApplication::processEvents();
    Exec("insert into ConversionRates (Year, Quarter, Rate) values (2027, 2, 0.8)");
    Exec("update SelectionOptions set CurrencyUnitsRpt='CDN' where SelectionCode='OOR'");
    gDatabase.CommitWork();
    boxes.Answer(platform::BoxAnswer::Yes);
    boxes.Answer(platform::BoxAnswer::No);
    Run("Owner-Operator Report");
    const auto canadian = Shown("Owner-Operator Report");
    ASSERT_EQ(canadian.size(), 1u);
    EXPECT_NE(std::find(canadian[0].begin(), canadian[0].end(),
                        "OH\t900.000000\t900.000000\t0.000000\t150.000000\t100.000000\t50.000000\t25.000000\t0.000000"
                        "\t25.000000"),
              canadian[0].end());
}

// Quebec's rates kept under QC alone, as the shipped rates keep them: A1's 50 miles driven under PQ still count in
// its one Quebec row, as the return counts them, and the owner's and report's totals are those of the rates kept
// under both codes.
TEST_P(OdometerWindowTest, OwnerOperatorCountsQuebecsOldCodeWithTheRatesUnderTodaysCode) {
    AddOwnerOperatorQuarter();
    Exec("delete from TaxRates where Jurisdiction='PQ'");
    SetQuarterOptions(*this, "OOR", 2, 2027, false);
    gDatabase.CommitWork();
    app_->Settings().manualMPG = {false, 4.0, 8.0, 6.0};
    boxes.Clear();
    boxes.Answer(platform::BoxAnswer::Yes);  // details
    boxes.Answer(platform::BoxAnswer::No);   // no page per owner
    Run("Owner-Operator Report");
    const auto shown = Shown("Owner-Operator Report");
    ASSERT_EQ(shown.size(), 1u);
    const auto& rows = shown[0];
    auto has = [&](const std::string& row) { return std::find(rows.begin(), rows.end(), row) != rows.end(); };
    EXPECT_TRUE(has("QC\t150.000000\t150.000000\t0.000000\t30.000000\t10.000000\t20.000000\t10.000000\t0.000000"
                    "\t10.000000"));
    EXPECT_TRUE(has("UNIT TOTAL\t550.000000\t550.000000\t0.000000\t110.000000\t110.000000\t0.000000\t1.000000"
                    "\t4.930000\t5.930000"));
    EXPECT_TRUE(has("OWNER TOTAL\t850.000000\t850.000000\t0.000000\t170.000000\t170.000000\t0.000000\t7.000000"
                    "\t4.930000\t11.930000"));
}

// A quarter whose rates are not entered yet, from the main window: the second quarter of 2027 with the rates kept
// only for the fourth quarter of 2026. The report is made with those rates, and says whose they are.
TEST_P(OdometerWindowTest, OwnerOperatorReportOfAQuarterWithoutItsRatesSaysWhoseItUses) {
    AddOwnerOperatorQuarter();
    Exec("update TaxRates set Year=2026, Quarter=4 where Year=2027 and Quarter=2");
    SetQuarterOptions(*this, "OOR", 2, 2027, false);
    gDatabase.CommitWork();
    app_->Settings().manualMPG = {false, 4.0, 8.0, 6.0};
    boxes.Clear();
    boxes.Answer(platform::BoxAnswer::Yes);  // details
    boxes.Answer(platform::BoxAnswer::No);   // no page per owner
    Run("Owner-Operator Report");
    ASSERT_EQ(boxes.Shown().size(), 3u);
    EXPECT_EQ(boxes.Shown()[2].text,
              "There are no tax rates for the 2nd quarter of 2027: the report uses those of the 4th quarter of 2026.");
    EXPECT_EQ(boxes.Shown()[2].icon, platform::BoxIcon::Warning);
    const auto shown = Shown("Owner-Operator Report");
    ASSERT_EQ(shown.size(), 1u);
    const auto& rows = shown[0];
    EXPECT_NE(std::find(rows.begin(), rows.end(),
                        "OH\t200.000000\t200.000000\t0.000000\t40.000000\t70.000000\t-30.000000\t-12.000000\t0.000000"
                        "\t-12.000000"),
              rows.end());
}

// Manual MPG replaces an average outside its bounds (both included) and stands for the average of a unit without
// taxable fuel; without manual MPG such a unit averages 0 and uses no fuel. A1 averages 5.0, B1 9.0, and A2's 300
// Kentucky miles come without taxable fuel (its 60 gallons tax-paid only).
TEST_P(OdometerWindowTest, OwnerOperatorAveragesOutsideTheManualBoundsOrWithoutFuelTakeTheManualValue) {
    AddOwnerOperatorQuarter();
    Exec("update TripStops set Taxable='N' where TripNumber='A2T'");
    SetQuarterOptions(*this, "OOR", 2, 2027, false);
    gDatabase.CommitWork();
    struct Case {
        ManualMPGSettings mpg;
        const char *a1, *a2, *b1; // the unit headings' averages
        const char* kentucky;     // A2's Kentucky row up to the fuel it used
    } cases[] = {
        {{true, 4.0, 8.0, 6.0}, "5.0000", "6.0000", "6.0000", "KY\t300.000000\t300.000000\t0.000000\t50.000000"},
        {{true, 5.5, 9.0, 7.5}, "7.5000", "7.5000", "9.0000", "KY\t300.000000\t300.000000\t0.000000\t40.000000"},
        {{false, 4.0, 8.0, 6.0}, "5.0000", "0.0000", "9.0000", "KY\t300.000000\t300.000000\t0.000000\t0.000000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mpg.useManual ? c.mpg.lower : 0.0);
        for (MainWinMDIChild* child : app_->GetMDIClient()->ReportChildren())
            child->close();
        QApplication::processEvents();
        app_->Settings().manualMPG = c.mpg;
        boxes.Clear();
        boxes.Answer(platform::BoxAnswer::Yes); // details
        boxes.Answer(platform::BoxAnswer::No);  // no page per owner
        Run("Owner-Operator Report");
        const auto shown = Shown("Owner-Operator Report");
        ASSERT_EQ(shown.size(), 1u);
        const auto& rows = shown[0];
        auto has = [&](const std::string& row) { return std::find(rows.begin(), rows.end(), row) != rows.end(); };
        EXPECT_TRUE(has(std::string("Owner: Adams \tUnit: A1 \tTotal Miles\t550.000000\tTotal Gallons\t110.000000"
                                    "\tAverage MPG\t= ") +
                        c.a1));
        EXPECT_TRUE(has(std::string("Owner: Adams \tUnit: A2 \tTotal Miles\t300.000000\tTotal Gallons\t0.000000"
                                    "\tAverage MPG\t= ") +
                        c.a2));
        EXPECT_TRUE(has(std::string("Owner: Baker \tUnit: B1 \tTotal Miles\t900.000000\tTotal Gallons\t100.000000"
                                    "\tAverage MPG\t= ") +
                        c.b1));
        EXPECT_TRUE(std::any_of(rows.begin(), rows.end(), [&](const std::string& row) {
            return row.rfind(c.kentucky, 0) == 0;
        })) << c.kentucky;
    }
}

TEST_P(OdometerWindowTest, OverUnderComparesBoughtFuelWithTheSelectionsAndTheUnitsAverage) {
    AddOwnerOperatorQuarter();
    SetQuarterOptions(*this, "OVU", 2, 2027, false);
    gDatabase.CommitWork();
    app_->Settings().manualMPG = {true, 4.0, 8.0, 6.0};  // not applied by this report
    boxes.Clear();
    Run("Over/Under Report");
    EXPECT_TRUE(boxes.Shown().empty());  // no questions
    const auto shown = Shown("Over/Under Report");
    ASSERT_EQ(shown.size(), 1u);
    const auto& rows = shown[0];
    auto has = [&](const std::string& row) { return std::find(rows.begin(), rows.end(), row) != rows.end(); };
    // The selection: 1,750 miles on 270 taxable gallons, 6.481481 MPG.
    EXPECT_TRUE(has("Totals for\tFleet\t1750.000000\t270.000000\t6.481481\tMPG\t\t"));
    // New York's toll and non-toll rows together: 200 miles take 30.857143 gallons; 30 bought.
    EXPECT_TRUE(has("NY\tEntire Company\t200.000000\t30.000000\t30.857143\t-0.857143"));
    EXPECT_TRUE(has("KY\tEntire Company\t300.000000\t60.000000\t46.285714\t13.714286"));
    // A1 at its own 5.0 MPG: New York's non-toll 160 miles take 32 gallons, 30 bought; the toll row bought none.
    EXPECT_TRUE(has("Totals for\t A1\t550.000000\t110.000000\t5.000000\tMPG\t\t"));
    EXPECT_TRUE(has("NY\t A1\t160.000000\t30.000000\t24.685714\t5.314286\t32.000000\t-2.000000"));
    EXPECT_TRUE(has("NY\t A1\t40.000000\t0.000000\t6.171429\t-6.171429\t8.000000\t-8.000000"));
    // B1 at its own 9.0 MPG (the manual MPG does not apply): even.
    EXPECT_TRUE(has("OH\t B1\t900.000000\t100.000000\t138.857143\t-38.857143\t100.000000\t0.000000"));
}

// Rows an earlier run left in the work table would be counted again: a table that cannot be emptied stops the
// report.
TEST_P(OdometerWindowTest, OverUnderStopsWhenItsWorkTableCannotBeEmptied) {
    AddOwnerOperatorQuarter();
    SetQuarterOptions(*this, "OVU", 2, 2027, false);
    ASSERT_TRUE(PrepareReportWorkTables());
    Exec("insert into OOTaxData (Unit, State, TollMiles, TotalMiles, TaxableMiles, TaxableGallons) values "
         "('A1', 'NY', 'N', 999, 999, 99)");
    gDatabase.CommitWork();
    RefuseWrites("OOTaxData", "delete");
    boxes.Clear();
    Run("Over/Under Report");
    EXPECT_TRUE(Shown("Over/Under Report").empty());
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_NE(boxes.Shown()[0].text.find("refused by the test"), std::string::npos) << boxes.Shown()[0].text;
    boxes.Clear();
}

TEST_P(OdometerWindowTest, OverUnderInKilometresAndLitresWithoutTheRowsOfUnknownFuelTypes) {
    AddOwnerOperatorQuarter();
    Exec("update Units set FuelType='Biodiesel' where ID='B1'");
    SetQuarterOptions(*this, "OVU", 2, 2027, false);
    Exec("update SelectionOptions set DistUnitsReport='K', FuelUnitsReport='L' where SelectionCode='OVU'");
    gDatabase.CommitWork();
    Run("Over/Under Report");
    auto shown = Shown("Over/Under Report");
    ASSERT_EQ(shown.size(), 1u);
    auto has = [&](const std::string& row) {
        return std::find(shown[0].begin(), shown[0].end(), row) != shown[0].end();
    };
    // 1,750 miles are 2,816.4 km (one decimal), 270 gallons 1,022 litres (whole): B1 counts in the totals.
    EXPECT_TRUE(has("Totals for\tFleet\t2816.400000\t1022.000000\t2.755773\tKPL\t\t"));
    // Ohio's selection row holds A1's 200 miles and 70 gallons only: B1's fuel type is not a known one.
    EXPECT_TRUE(has("OH\tEntire Company\t321.900000\t265.000000\t116.809331\t148.190669"));
    // B1 keeps its totals row, and has no jurisdiction rows.
    EXPECT_TRUE(has("Totals for\t B1\t1448.400000\t379.000000\t3.821636\tKPL\t\t"));
    for (const std::string& row : shown[0]) EXPECT_NE(row.rfind("OH\t B1", 0), 0u) << row;
    for (MainWinMDIChild* child : app_->GetMDIClient()->ReportChildren()) child->close();
    QApplication::processEvents();

    // A quarter without trips: an empty row and "No data".
    SetQuarterOptions(*this, "OVU", 3, 2027, false);
    gDatabase.CommitWork();
    Run("Over/Under Report");
    shown = Shown("Over/Under Report");
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0], (std::vector<std::string>{" ", "No data"}));
}

TEST_P(OdometerWindowTest, OverUnderWithoutTaxableFuelOrWithoutRates) {
    // No taxable fuel: the averages and the calculated fuel are 0, and the comparisons are the tax-paid fuel.
    AddOwnerOperatorQuarter();
    Exec("update TripStops set Taxable='N'");
    SetQuarterOptions(*this, "OVU", 2, 2027, false);
    gDatabase.CommitWork();
    Run("Over/Under Report");
    auto shown = Shown("Over/Under Report");
    ASSERT_EQ(shown.size(), 1u);
    auto has = [&](const std::string& row) {
        return std::find(shown[0].begin(), shown[0].end(), row) != shown[0].end();
    };
    EXPECT_TRUE(has("Totals for\tFleet\t1750.000000\t0.000000\t0.000000\tMPG\t\t"));
    EXPECT_TRUE(has("NY\tEntire Company\t200.000000\t30.000000\t0.000000\t30.000000"));
    EXPECT_TRUE(has("Totals for\t A1\t550.000000\t0.000000\t0.000000\tMPG\t\t"));
    EXPECT_TRUE(has("NY\t A1\t160.000000\t30.000000\t0.000000\t30.000000\t0.000000\t30.000000"));
    for (MainWinMDIChild* child : app_->GetMDIClient()->ReportChildren()) child->close();
    QApplication::processEvents();

    // Fleets selected: the selection is labelled with the first selected fleet, here North, whatever fleet of the
    // selection the trips are of.
    Exec("update Trips set FleetID='NorthEast' where Number in ('A1T', 'A2T', 'B1T')");
    SetQuarterOptions(*this, "OVU", 2, 2027, true);
    gDatabase.CommitWork();
    Run("Over/Under Report");
    shown = Shown("Over/Under Report");
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_TRUE(has("NY\tNorth\t200.000000\t30.000000\t0.000000\t30.000000"));
    for (MainWinMDIChild* child : app_->GetMDIClient()->ReportChildren()) child->close();
    QApplication::processEvents();

    // The fleet chosen is NorthEast, with its sub-fleet NorthDeep, whose name comes first: the label is the fleet
    // chosen.
    Exec("delete from SelectedFleets where SelectionCode='OVU'");
    Exec("insert into SelectedFleets (SelectionCode, FleetID, MainFleet) values ('OVU', 'NorthEast', 'Y'), "
         "('OVU', 'NorthDeep', 'N')");
    gDatabase.CommitWork();
    Run("Over/Under Report");
    shown = Shown("Over/Under Report");
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_TRUE(has("NY\tNorthEast\t200.000000\t30.000000\t0.000000\t30.000000"))
        << ::testing::PrintToString(shown[0]);
    for (MainWinMDIChild* child : app_->GetMDIClient()->ReportChildren()) child->close();
    QApplication::processEvents();

    // No fuel-tax rates at or before the quarter: the reason, and no report.
    SetQuarterOptions(*this, "OVU", 1, 1990, false);
    gDatabase.CommitWork();
    boxes.Clear();
    Run("Over/Under Report");
    ASSERT_FALSE(boxes.Shown().empty());
    EXPECT_EQ(boxes.Shown().back().text, "No tax rates for selected period");
    EXPECT_TRUE(Shown("Over/Under Report").empty());
}

TEST_P(OdometerWindowTest, EquipmentAndTrailersThroughTheSelectedJurisdictions) {
    // EQI: the active units of the selected fleets (North and its sub-fleets); U2 is inactive, U5 of South.
    Exec("update Units set ActiveUnit='N' where ID='U2'");
    Exec("update Units set UnitMake='Mack', ModelYear=2020, VehicleID='VIN1', CostNew=150000, UWeight=30000, "
         "Driver='Adams' where ID='U1'");
    SetQuarterOptions(*this, "EQI", 2, 2026, true);
    gDatabase.CommitWork();
    Run("Equipment Information");
    auto shown = Shown("Equipment Information");
    ASSERT_EQ(shown.size(), 1u);
    ASSERT_EQ(shown[0].size(), 3u);
    EXPECT_EQ(shown[0][0], " U1\tMack\t2020\tVIN1 \t3\t150000\tDiesel\t30000\t80000\t80000\tAdams\tNorth");
    EXPECT_EQ(shown[0][1].substr(0, 4), " U3\t");
    EXPECT_EQ(shown[0][2].substr(0, 4), " U4\t");

    // TRA: the trailers of the quarter's trips through Pennsylvania, each once.
    Exec("insert into Trailers (Number, Owner, ModelYear, TrailerType, SerialNumber, LicensePlate, YearAcquired, "
         "PurchasePrice, CostNew) values ('TR1', 'Adams', 2019, 'Van', 'S1', 'P1', 2020, 30000, 40000), "
         "('TR2', 'Baker', 2018, 'Flat', 'S2', 'P2', 2019, 20000, 25000)");
    Exec("update Trips set Trailer='TR1' where Number in ('T1', 'T4')");
    Exec("update Trips set Trailer='TR2' where Number='T5'");
    SetQuarterOptions(*this, "TRA", 2, 2026, false);
    Exec("update SelectionOptions set RestrictByJuris='Y' where SelectionCode='TRA'");
    Exec("insert into SelectedStates (SelectionCode, Jurisdiction) values ('TRA', 'PA')");
    gDatabase.CommitWork();
    Run("Trailers by Jurisdiction");
    shown = Shown("Trailers by Jurisdiction");
    ASSERT_EQ(shown.size(), 1u);
    // T4 started in March: only T1 brings TR1 through Pennsylvania; TR2's trip stayed in Ohio.
    EXPECT_EQ(shown[0], std::vector<std::string>{"TR1\tAdams\t2019\tN\tVan\tS1 \tP1 \t2020\t30000\t40000"});

    // Ohio alone: both trailers; nowhere: the "NO DATA" box and no rows.
    Exec("update SelectedStates set Jurisdiction='OH' where SelectionCode='TRA'");
    gDatabase.CommitWork();
    for (MainWinMDIChild* child : app_->GetMDIClient()->ReportChildren()) child->close();
    QApplication::processEvents();
    Run("Trailers by Jurisdiction");
    shown = Shown("Trailers by Jurisdiction");
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].size(), 2u);
    for (MainWinMDIChild* child : app_->GetMDIClient()->ReportChildren()) child->close();
    QApplication::processEvents();
    Exec("update SelectedStates set Jurisdiction='WY' where SelectionCode='TRA'");
    gDatabase.CommitWork();
    boxes.Clear();
    Run("Trailers by Jurisdiction");
    ASSERT_FALSE(boxes.Shown().empty());
    EXPECT_EQ(boxes.Shown().back().text, "There is no equipment that traveled through the selected jurisdiction(s).");
}

TEST_P(OdometerWindowTest, OwnerOperatorReportWithoutRatesOrWeightDistanceClassesSaysWhy) {
    // No fuel-tax rates at or before 1990: the text, and the report shown without rows.
    SetQuarterOptions(*this, "OOR", 1, 1990, false);
    gDatabase.CommitWork();
    boxes.Clear();
    Run("Owner-Operator Report");
    ASSERT_FALSE(boxes.Shown().empty());
    EXPECT_EQ(boxes.Shown().back().text, "No tax rates for selected period");
    auto shown = Shown("Owner-Operator Report");
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_TRUE(shown[0].empty());
    for (MainWinMDIChild* child : app_->GetMDIClient()->ReportChildren()) child->close();
    QApplication::processEvents();

    // No weight-distance classes for Kentucky: the builder's text, and no window.
    AddOwnerOperatorQuarter();
    Exec("delete from WeightDistRates where Jurisdiction='KY'");
    SetQuarterOptions(*this, "OOR", 2, 2027, false);
    gDatabase.CommitWork();
    boxes.Clear();
    Run("Owner-Operator Report");
    ASSERT_FALSE(boxes.Shown().empty());
    EXPECT_EQ(boxes.Shown().back().text, "No tax rates for selected period for KY");
    EXPECT_TRUE(Shown("Owner-Operator Report").empty());
}

TEST_P(OdometerWindowTest, PrinceEdwardIslandTaxByAgeDistanceShareAndLicencePeriod) {
    SetQuarterOptions(*this, "PEI", 2, 2026, false);
    gDatabase.CommitWork();
    // Fewer than ten rates: headings alone.
    Exec("insert into PEITaxRates (Age, Truck) values (1, 0.1)");
    gDatabase.CommitWork();
    Run("Prince Edward Island Tax");
    auto shown = Shown("Prince Edward Island Tax");
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_TRUE(shown[0].empty());
    for (MainWinMDIChild* child : app_->GetMDIClient()->ReportChildren()) child->close();
    QApplication::processEvents();

    Exec("insert into PEITaxRates (Age, Truck) values (2, 0.09), (3, 0.08), (4, 0.07), (5, 0.06), (6, 0.05), "
         "(7, 0.04), (8, 0.03), (9, 0.02), (10, 0.01)");
    // U1: 70 of its 420 miles in PE, age 1, a licence year of 12 months: 100,000 x 0.1 x 1/6 x 1 = 1,666.67.
    Exec("insert into TripLegs (TripNumber, LegSequence, Jurisdiction, EnterDate, TollMiles, NonTollMiles) values "
         "('T1', 4, 'PE', '2026-04-06 12:00:00', 0, 70), ('T5', 2, 'PE', '2026-04-10 12:00:00', 0, 100)");
    Exec("update Units set PurchasePrice=100000, YearAcquired=2010, EffectiveDate='2010-04-01', "
         "LicEndDate='2011-03-31' where ID='U1'");
    // U5: acquired 20 years before, so age 10; a licence ending in the same year is no period.
    Exec("update Units set PurchasePrice=50000, YearAcquired=1990, EffectiveDate='2010-04-01', "
         "LicEndDate='2010-12-31' where ID='U5'");
    gDatabase.CommitWork();
    Run("Prince Edward Island Tax");
    shown = Shown("Prince Edward Island Tax");
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0], (std::vector<std::string>{"U1\t100000\t0.10000\t70.00\t0.16667\t1.0000\t1666.67",
                                                  "U5\t50000\t0.01000\t100.00\t0.16667\tINVALID PERIOD\t0.00"}));
}

DERVANE_DB_TEST_SUITE(OdometerWindowTest);

// The rate texts the dialog accepts and those it refuses, with the message it shows.
class ConversionRateDialogTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { platform::Application::Ensure(); }
};

TEST_F(ConversionRateDialogTest, AcceptsADigitAPointAndUpToFourteenDigits) {
    struct Case {
        const char* text;
        const char* refusal;  // null: accepted
    };
    for (const Case& c : std::vector<Case>{{"0.970000", nullptr},
                                           {"1.0", nullptr},
                                           {"1.23456789012345", nullptr},
                                           {"1", "Invalid rate format!"},
                                           {".97", "Invalid rate format!"},
                                           {"12.5", "Invalid rate format!"},
                                           {"1,05", "Invalid rate format!"},
                                           {"1.234567890123456", "Invalid rate format!"},
                                           {"", "You must enter the conversion rate!"}}) {
        platform::ScriptedBoxes boxes;
        platform::ScriptedModals modals;
        std::string rate = "0.800000";
        bool stayedOpen = false;
        modals.OnDialog([&](QDialog& d) {
            auto& dialog = dynamic_cast<ConversionRateDialog&>(d);
            dialog.ControlAs<QLineEdit>(ConversionRateDialog::kRate)->setText(c.text);
            dialog.Dispatch(platform::IDOK);
            stayedOpen = dialog.isVisible();
        });
        ConversionRateDialog dialog(nullptr, rate);
        const int result = dialog.Execute();
        if (c.refusal == nullptr) {
            EXPECT_EQ(result, platform::IDOK) << c.text;
            EXPECT_EQ(rate, c.text);
            EXPECT_TRUE(boxes.Shown().empty()) << c.text;
        } else {
            EXPECT_TRUE(stayedOpen) << c.text;
            EXPECT_NE(result, platform::IDOK) << c.text;
            EXPECT_EQ(rate, "0.800000") << c.text;
            ASSERT_EQ(boxes.Shown().size(), 1u) << c.text;
            EXPECT_EQ(boxes.Shown()[0].text, c.refusal);
        }
    }
}

} // namespace
