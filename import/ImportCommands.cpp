#include "import/ImportCommands.h"

#include "import/DV_ImportDlg.h"
#include "import/ImportFormat.h"
#include "shell/DV_Application.h"
#include "shell/DV_MainMenu.h"
#include "shell/DV_MainWindow.h"
#include "shell/MainWinMDIClient.h"

DV_CommandModule ImportCommandModule() {
    return [](DV_Application& app, DV_MainWindow& window, MainWinMDIClient& client) -> std::shared_ptr<void> {
        window.Commands().Add(
            cm::kImport,
            [&window, &client] {
                // The fuel units and bulk-fuel defaults are read again for this import: the clerk may have changed
                // them in System Settings since an earlier import of this run, and a file without a volume unit
                // would otherwise store litres as gallons, or bulk fuel as bought at the pump.
                ImportFormat::ResetSystemDefaults();
                ExecuteImportDlg(&window, &client);
                // The dialog's imports and formats committed or rolled back what the trip sheets held, and an
                // import may have changed their trips (a unit's fleet, legs, fuel purchases).
                client.ShowTripsAgain();
            },
            [&app](platform::CommandState& s) { s.enabled = app.CommandsEnabled(); });
        return nullptr;
    };
}
