// The program as a user starts it, for window tests on either engine: the real main window over the test's
// database (a local file, or the server in server mode) with the trip sheet's command module.
#pragma once

#include "platform/window/CommandTable.h"
#include "shell/DV_Application.h"
#include "shell/DV_FuelAndStopsSheet.h"
#include "shell/DV_GeneralDatabase.h"
#include "shell/DV_MainMenu.h"
#include "shell/DV_MainWindow.h"
#include "shell/DV_QtAppWindows.h"
#include "shell/DV_TripSheetCommands.h"
#include "shell/DV_TripSheetLayout.h"
#include "shell/MainWinMDIChild.h"
#include "shell/MainWinMDIClient.h"
#include "shell/testing/WindowTesting.h"
#include "testsupport/TestDatabase.h"

#include <QMdiArea>
#include <QMdiSubWindow>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

namespace shelltest {

struct ProgramOnDatabase {
    explicit ProgramOnDatabase(const testsupport::TestDatabase& db) : ProgramOnDatabase(db.Folder(), db.SettingsKeys()) {}
    // The program in `folder` whose settings' [DataBase] section holds `databaseKeys` (lines ending in "\n").
    ProgramOnDatabase(const std::filesystem::path& folder, const std::string& databaseKeys) {
        std::ofstream(folder / "dervapp.ini")
            << "[DataBase]\n"
            << databaseKeys << "[Tax Forms]\nPath=f\n[Trip Sheets]\nPath=" << TRIPSHEET_TEMPLATE_DIR << "\n";
        windows.AddCommandModule(DV_TripSheetCommands());
        services.database = &database;
        services.windows = &windows;
        services.programFolder = folder.string();
        services.programVersion = std::to_string(DERVANE_VERSION_MAJOR) + "." + std::to_string(DERVANE_VERSION_MINOR);
        search.currentFolder = folder.string();
        app = std::make_unique<DV_Application>(search, services);
        app->SetUpMainWindow();
        Main().resize(1600, 1000); // a screen wide enough for the whole sheet
    }
    DV_MainWindow& Main() { return *windows.MainWindow(); }
    MainWinMDIClient& Client() { return *windows.MDIClient(); }
    // Edit > Trip Sheets: the first trip sheet's layout (null when none opened).
    DV_TripSheetLayout* OpenTripSheet() {
        platform::RouteCommand(cm::kTripSheets, &Main());
        Settle();
        const auto children = Client().TripSheetChildren();
        return children.empty() ? nullptr : children.front()->GetTripSheetLayout();
    }
    // The stops window open in the client, if any.
    DV_FuelAndStopsSheet* StopsWindow() {
        for (QMdiSubWindow* sub : Client().Area()->subWindowList())
            if (auto* window = dynamic_cast<DV_FuelAndStopsSheet*>(sub))
                return window;
        return nullptr;
    }

    DV_GeneralDatabase database;
    QuickWindows windows;
    DV_AppServices services;
    DV_IniSearch search;
    std::unique_ptr<DV_Application> app;
};

} // namespace shelltest
