#include "refdata/RefDataCommands.h"

#include "refdata/DV_EqpInfoDlg.h"
#include "refdata/DV_FleetDlg.h"
#include "refdata/DV_JurisdictionsDlg.h"
#include "refdata/DV_ManualMPGDlg.h"
#include "refdata/DV_OneRowDlg.h"
#include "refdata/DV_TaxPeriodsDlg.h"
#include "refdata/DV_TrailInfoDlg.h"
#include "refdata/DV_TaxRatesDlg.h"
#include "refdata/dbmaint/DV_DbMaintenanceDlg.h"
#include "shell/DV_Application.h"
#include "shell/DV_MainMenu.h"
#include "shell/DV_MainWindow.h"
#include "shell/MainWinMDIClient.h"
#include "foundation/db/DB_Record.h"

namespace {

// Builds the dialog over the main window, runs it modally and destroys it.
template <class Dialog, class... Args>
void RunDialog(DV_MainWindow& window, Args&&... args) {
    Dialog dialog(&window, std::forward<Args>(args)...);
    dialog.Execute();
}

// Whether the trip sheets take distances ("D") or odometers ("O"), as stored.
std::string TripSheetEntry() {
    DB_Record settings("SystemSettings", "*");
    std::string value;
    if (settings.Read())
        settings.GetString("TSDistOrOdom", value);
    return value;
}

} // namespace

DV_CommandModule RefDataCommandModule() {
    return [](DV_Application& app, DV_MainWindow& window, MainWinMDIClient& client) -> std::shared_ptr<void> {
        auto& table = window.Commands();
        const auto enabled = [&app](platform::CommandState& s) { s.enabled = app.CommandsEnabled(); };
        table.Add(cm::kEquipment, [&app, &window, &client] {
            // A truck typed into an open trip sheet and not saved yet belongs to that trip: the dialog counts it as
            // used by trips. The sheets write nothing first, since the dialog's commit would store what they hold.
            RunDialog<DV_EqpInfoDlg>(window, client.TripSheetUnits());
            app.CheckActiveUnits();
        }, enabled);
        table.Add(cm::kFleets, [&window, &client] {
            RunDialog<DV_FleetDlg>(window);
            // A fleet renamed here is renamed in every stored trip too: a trip sheet that kept the old name would
            // write it back over the new one at its next save, naming a fleet that no longer exists.
            client.ShowTripsAgain();
        }, enabled);
        table.Add(cm::kJurisdictions, [&window] { RunDialog<DV_JurisdictionsDlg>(window); }, enabled);
        table.Add(cm::kTrailers, [&window, &client] {
            // As for the equipment: a trailer typed into a trip sheet is in use.
            RunDialog<DV_TrailInfoDlg>(window, client.TripSheetTrailers());
        }, enabled);
        table.Add(cm::kCompany, [&app, &window] {
            RunDialog<DV_CompanyDlg>(window);
            app.ChoosePaper();
        }, enabled);
        table.Add(cm::kPreparer, [&window] { RunDialog<DV_PreparerDlg>(window); }, enabled);
        table.Add(cm::kTaxPeriods, [&window] { RunDialog<DV_TaxPeriodsDlg>(window); }, enabled);
        table.Add(cm::kSystemSettings, [&window, &client] {
            // A switch between distance and odometer entry reaches the open trip sheets at once.
            const std::string before = TripSheetEntry();
            RunDialog<DV_SystemDlg>(window);
            if (TripSheetEntry() != before)
                client.ReloadTripSheets();
        }, enabled);
        table.Add(cm::kManualMPG, [&app, &window] {
            DV_ManualMPGDlg dialog(&app.Settings().manualMPG, &window);
            dialog.Execute();
        }, enabled);
        table.Add(cm::kTaxRates, [&window] { RunDialog<DV_TaxRatesDlg>(window); }, enabled);
        table.Add(cm::kDbMaintenance, [&window, &client] {
            // Archiving takes trips out of the main database, restoring brings them back: the open trip sheets and
            // stops windows show what is stored afterwards, and never write back a trip that is now archived.
            const std::map<std::string, bool> stored = client.StoredShownTrips();
            RunDialog<DV_DbMaintenanceDlg>(window);
            client.ShowTripsAfterMaintenance(stored);
        }, enabled);
        return nullptr;
    };
}
