// A quarter's returns done again after they were produced and the quarter closed out, from the real main window on
// both engines: a leg corrected and a purchase added later; the returns opened again show the data as it stands
// now, the legs and purchases filed the first time keep the quarter that took them, the purchase that came later
// is named not filed until the close-out is done again, which then takes it in and records the new moment.
#include "shell/DV_Application.h"
#include "tax/BookFormSheet.h"
#include "tax/DV_TaxCalcs.h"
#include "tax/TaxFixture.h"
#include "tax/TaxFormsDialogFixture.h"

#include <gmock/gmock.h>

#include <QCoreApplication>
#include <QEvent>
#include <QPointer>

#include <string>
#include <vector>

namespace {

class RefiledReturnsTest : public taxtest::TaxFormsDialogTest {
protected:
    // "Update Late Data" (or "Re-update Late Data") of the dialog's quarter at that moment.
    void CloseOut(DV_TaxFormsDlg& dialog, const char* moment) {
        modals_.OnDialog([moment](QDialog& ask) {
            auto& box = dynamic_cast<platform::Dialog&>(ask);
            box.ControlAs<QLineEdit>(100)->setText(moment);
            box.Dispatch(1);
        });
        dialog.Dispatch(DV_TaxFormsDlg::kCloseOut);
    }
    // Kentucky's returns of the first quarter of 2026, from base data generated anew.
    void OpenKentucky() {
        RunTaxForms([](DV_TaxFormsDlg& dialog) {
            Choose(dialog, 0, "2026");
            dialog.Dispatch(DV_TaxFormsDlg::kGenerate);
            dialog.ControlAs<QListWidget>(DV_TaxFormsDlg::kJurisdictions)
                ->findItems("KY:", Qt::MatchStartsWith)
                .front()
                ->setSelected(true);
            dialog.Dispatch(DV_TaxFormsDlg::kOpen);
        });
    }
    // The clerk closes every return window (none was typed into, so none asks).
    void CloseReturns() {
        std::vector<QPointer<MainWinMDIChild>> open;
        for (MainWinMDIChild* child : windows_.MDIClient()->TaxFormChildren()) open.emplace_back(child);
        for (auto& child : open)
            if (!child.isNull()) child->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ASSERT_TRUE(windows_.MDIClient()->TaxFormChildren().empty());
    }
    // Kentucky's weight-distance figures: the fleet's miles, Kentucky's miles, the fleet's gallons, the tax.
    std::vector<double> KentuckyFigures() {
        platform::ss::Book* kyu =
            taxtest::FormBook(*windows_.MDIClient(), "Kentucky Weight Distance Tax Return (KYU)");
        if (kyu == nullptr) return {};
        BookFormSheet sheet(*kyu);
        return {sheet.Number("OWFleetDist1"), sheet.Number("OWStateDist1"), sheet.Number("OWFleetFuel1"),
                sheet.Number("TotalDue")};
    }
};

TEST_P(RefiledReturnsTest, AQuarterDoneAgainAfterItsCloseOutShowsTheDataAsItStandsNow) {
    UseShippedTaxForms();
    DV_Application app(search_, services_);
    app.SetUpMainWindow();

    // The first returns: 800 Kentucky miles of both trucks, 50 gallons, at 0.0285 a mile; then the close-out.
    OpenKentucky();
    EXPECT_THAT(KentuckyFigures(), ::testing::ElementsAre(800, 800, 50, 22.80));
    RunTaxForms([&](DV_TaxFormsDlg& dialog) {
        Choose(dialog, 0, "2026");
        dialog.ShowCloseOutState();
        CloseOut(dialog, "04/15/26 9:05:03 am");
    });
    EXPECT_THAT(Rows("TripLegs", "TripNumber, CloseOutQuarter, CloseOutYear", "", "TripNumber"),
                ::testing::ElementsAre("T1|1|2026", "T2|1|2026"));
    EXPECT_THAT(Rows("TripStops", "TripNumber, CloseOutQuarter, CloseOutYear", "", "TripNumber"),
                ::testing::ElementsAre("T1|1|2026"));

    // Later: T2's Kentucky leg was 700 miles, not 500, and a purchase of 70 gallons of T2's comes in.
    Exec("update TripLegs set NonTollMiles = 700 where TripNumber = 'T2'");
    AddStop({.trip = "T2", .jurisdiction = "KY", .date = "2026-03-01", .gallons = 70});
    gDatabase.CommitWork();

    // The returns done again: every figure is of the data as it stands now.
    CloseReturns();
    OpenKentucky();
    EXPECT_THAT(KentuckyFigures(), ::testing::ElementsAre(1000, 1000, 120, 28.50));
    ASSERT_NE(app.CurrentTaxCalcs(), nullptr);
    const FuelTypeTotals* diesel = DV_TaxCalcs::FindFuelTotals("D", app.CurrentTaxCalcs()->FuelTotals);
    ASSERT_NE(diesel, nullptr);
    EXPECT_DOUBLE_EQ(diesel->NonTollDist, 1000);
    EXPECT_DOUBLE_EQ(diesel->BulkFuel + diesel->RetailFuel, 120);

    // The corrected leg keeps the quarter it was filed in; the late purchase is not filed until the close-out is
    // done again, which takes it in, keeps the others' stamps and records the new moment in place of the first.
    EXPECT_THAT(Rows("TripStops", "TripNumber, CloseOutQuarter", "", "TripNumber"),
                ::testing::ElementsAre("T1|1", "T2|NULL"));
    RunTaxForms([&](DV_TaxFormsDlg& dialog) {
        Choose(dialog, 0, "2026");
        dialog.ShowCloseOutState();
        EXPECT_EQ(dialog.ControlAs<QAbstractButton>(DV_TaxFormsDlg::kCloseOut)->text().toStdString(),
                  "Re-update Late Data");
        CloseOut(dialog, "07/20/26 10:00:00 am");
        EXPECT_EQ(dialog.ControlAs<QLabel>(DV_TaxFormsDlg::kCloseOutState)->text().toStdString(),
                  "Late Data was updated on\n07/20/2026 10:00:00 am");
    });
    EXPECT_THAT(Rows("TripLegs", "TripNumber, CloseOutQuarter, CloseOutYear", "", "TripNumber"),
                ::testing::ElementsAre("T1|1|2026", "T2|1|2026"));
    EXPECT_THAT(Rows("TripStops", "TripNumber, CloseOutQuarter, CloseOutYear", "", "TripNumber"),
                ::testing::ElementsAre("T1|1|2026", "T2|1|2026"));
    EXPECT_THAT(Rows("CloseOutDates", "Year, Quarter"), ::testing::ElementsAre("2026|1"));
    EXPECT_TRUE(boxes.Shown().empty());
}

DERVANE_DB_TEST_SUITE(RefiledReturnsTest);

}  // namespace
