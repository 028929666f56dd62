// The reference-data dialogs' layouts: every control lies inside its dialog, and inside the page area when the
// dialog is a page of a sheet, so that nothing is cut off; a picture of each dialog is written for review.
#include <gtest/gtest.h>

#include <QLabel>

#include "foundation/ui/DB_DialogCore.h"
#include "foundation/ui/TPropertyDialog.h"
#include "foundation/ui/TPropertyTab.h"
#include "foundation/ui/TQuorvPropertyPage.h"
#include "platform/window/Application.h"
#include "platform/window/WindowGrab.h"
#include "refdata/DV_EqpInfoDlg.h"
#include "refdata/DV_FleetDlg.h"
#include "refdata/DV_FuelVenDlg.h"
#include "refdata/DV_JurisdictionsDlg.h"
#include "refdata/DV_ManualMPGDlg.h"
#include "refdata/DV_OneRowDlg.h"
#include "refdata/DV_TaxPeriodsDlg.h"
#include "refdata/DV_TaxRatesDlg.h"
#include "refdata/DV_TrailInfoDlg.h"
#include "refdata/RefDataTestSupport.h"
#include "refdata/dbmaint/DV_DbMaintenanceDlg.h"
#include "shell/ManualMPGSettings.h"

using namespace refdata::test;

namespace {

// The controls of `window` (pages of a sheet apart) that reach outside `area`, by object name.
std::vector<std::string> Outside(QWidget* window, QRect area) {
    std::vector<std::string> outside;
    for (QWidget* child : window->findChildren<QWidget*>()) {
        if (!child->objectName().startsWith("id") && !child->objectName().startsWith("label") &&
            !child->objectName().startsWith("group")) {
            continue;
        }
        if (dynamic_cast<TQuorvPropertyPage*>(child->window()) != nullptr && child->window() != window) {
            continue;
        }
        const QRect rect(child->mapTo(window, QPoint(0, 0)), child->size());
        if (!area.contains(rect)) {
            outside.push_back(child->objectName().toStdString());
        }
    }
    return outside;
}

class RefDataLayoutsTest : public testsupport::DbTest {
protected:
    static void SetUpTestSuite() { platform::Application::Ensure(); }
    void SetUp() override {
        DbTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;  // no server: nothing to set up, nothing to fail
        EnsureFuelTypes(*this);
    }

    void Check(platform::Dialog& dialog, const std::string& name) {
        dialog.Create();
        dialog.show();
        EXPECT_EQ(Outside(&dialog, dialog.rect()), std::vector<std::string>{}) << name;
        if (auto* sheet = dynamic_cast<TPropertyDialog*>(&dialog)) {
            for (int i = 0; i < sheet->PageCount(); ++i) {
                TQuorvPropertyPage* page = sheet->Page(i);
                sheet->SelectPage(i);
                EXPECT_EQ(Outside(page, page->rect()), std::vector<std::string>{}) << name << " page " << i;
                EXPECT_TRUE(platform::GrabPng(&dialog, GrabPath("refdata_" + name + "_" + std::to_string(i) + ".png")));
            }
        } else {
            EXPECT_TRUE(platform::GrabPng(&dialog, GrabPath("refdata_" + name + ".png")));
        }
        dialog.hide();
    }
};

TEST_P(RefDataLayoutsTest, EveryControlLiesInsideItsDialogAndPage)
{
    { DV_EqpInfoDlg d(nullptr); Check(d, "units"); }
    { DV_FleetDlg d(nullptr); Check(d, "fleets"); }
    { DV_JurisdictionsDlg d(nullptr); Check(d, "jurisdictions"); }
    { DV_TrailInfoDlg d(nullptr); Check(d, "trailers"); }
    { DV_FuelVenDlg d(nullptr); Check(d, "vendors"); }
    { DV_CompanyDlg d(nullptr); Check(d, "company"); }
    { DV_PreparerDlg d(nullptr); Check(d, "preparer"); }
    { DV_SystemDlg d(nullptr); Check(d, "system"); }
    { DV_TaxPeriodsDlg d(nullptr); Check(d, "taxperiods"); }
    { DV_TaxRatesDlg d(nullptr); Check(d, "taxrates"); }
    ManualMPGSettings settings;
    { DV_ManualMPGDlg d(&settings, nullptr); Check(d, "manualmpg"); }
    { DV_DbMaintenanceDlg d(nullptr); Check(d, "dbmaintenance"); }
}

TEST_P(RefDataLayoutsTest, TabStripsOfUnitsJurisdictionsAndTrailersAreDrawnInLightRed)
{
    // The window library's light red is pure red; the fleets and database-maintenance sheets keep the black pen.
    const QColor lightRed(255, 0, 0);
    const QColor black(0, 0, 0);
    { DV_EqpInfoDlg d(nullptr); ASSERT_NE(d.TabStrip(), nullptr); EXPECT_EQ(d.TabStrip()->TabPen(), lightRed); }
    { DV_JurisdictionsDlg d(nullptr); ASSERT_NE(d.TabStrip(), nullptr); EXPECT_EQ(d.TabStrip()->TabPen(), lightRed); }
    { DV_TrailInfoDlg d(nullptr); ASSERT_NE(d.TabStrip(), nullptr); EXPECT_EQ(d.TabStrip()->TabPen(), lightRed); }
    { DV_FleetDlg d(nullptr); ASSERT_NE(d.TabStrip(), nullptr); EXPECT_EQ(d.TabStrip()->TabPen(), black); }
    { DV_DbMaintenanceDlg d(nullptr); ASSERT_NE(d.TabStrip(), nullptr); EXPECT_EQ(d.TabStrip()->TabPen(), black); }
}

DERVANE_DB_TEST_SUITE(RefDataLayoutsTest);

} // namespace
