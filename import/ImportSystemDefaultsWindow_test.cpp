// The system settings' fuel defaults from the main window, on both engines: a fuel purchase import whose file gives
// no volume unit and no bulk flag stores its purchases with the defaults the system settings hold when it runs,
// also after an earlier import of the same run read the defaults before the clerk changed them.
#include "import/ImportWindowFixture.h"

#include "import/ImportKinds.h"

namespace {
using namespace importwindow;

class ImportSystemDefaultsWindowTest : public ImportWindowTest {
protected:
    // One purchase of 100 (in the default unit) by U1, through Tools > Import Data..., saved.
    void ImportPurchase(const std::string& name, const std::string& date) {
        const fs::path file = WriteFile(name, {importtest::FpLine("", "U1", date, "0900AM", "Toledo, OH", "100")});
        decisions_ = Decisions{};
        decisions_.decision = DV_ProcessingDlg::kSaveData;
        ImportThroughTheMenu(file, false, importkind::kFuelPurchases);
        ASSERT_EQ(decisions_.finalMessage.rfind("Process finished.", 0), 0u) << decisions_.finalMessage;
    }
    static std::string Stop(const std::string& date) {
        DB_Record stop("TripStops", "VolumeUnits, Bulk, TaxPaid, Gallons",
                       ("StopDate >= '" + date + "' and StopDate < '" + date + " 23:59:59'").c_str());
        if (!stop.Read()) return "no stop";
        std::string units, bulk, taxPaid;
        double gallons = 0;
        stop.GetString("VolumeUnits", units);
        stop.GetString("Bulk", bulk);
        stop.GetString("TaxPaid", taxPaid);
        stop.GetDouble("Gallons", gallons);
        return units + " " + bulk + " " + taxPaid + " " + FormatText("%.3f", gallons);
    }
};

TEST_P(ImportSystemDefaultsWindowTest, APurchaseTakesTheFuelDefaultsTheSettingsHoldWhenItIsImported) {
    Exec("update SystemSettings set FuelUnitsDefault = 'G', BulkFuelDefault = 'N'");
    gDatabase.CommitWork();
    ImportPurchase("first.fp", "03/20/2026");
    EXPECT_EQ(Stop("2026-03-20"), "G N Y 100.000");

    // The clerk's system settings now say litres and bulk fuel (as the System Settings dialog stores them).
    Exec("update SystemSettings set FuelUnitsDefault = 'L', BulkFuelDefault = 'Y'");
    gDatabase.CommitWork();
    ImportPurchase("second.fp", "03/25/2026");
    // 100 litres are 26.417 gallons, drawn from the bulk tank: counted as tax-paid bulk fuel, not as 100 gallons
    // bought at the pump.
    EXPECT_EQ(Stop("2026-03-25"), "L Y Y 26.417");
    EXPECT_EQ(Stop("2026-03-20"), "G N Y 100.000") << "the first purchase stays as it was stored";
}

DERVANE_DB_TEST_SUITE(ImportSystemDefaultsWindowTest);

} // namespace
