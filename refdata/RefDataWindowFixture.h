// The program with its main window over the test database, for the tests that drive the reference-data dialogs
// through its menus; RefDataTripSheetTest adds the trip sheets' commands and templates.
#pragma once

#include <fstream>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include <QApplication>

#include "foundation/db/DB_General.h"
#include "foundation/db/DB_Record.h"
#include "platform/window/Application.h"
#include "refdata/RefDataCommands.h"
#include "refdata/RefDataTestSupport.h"
#include "shell/DV_Application.h"
#include "shell/DV_GeneralDatabase.h"
#include "shell/DV_IniSearch.h"
#include "shell/DV_MainWindow.h"
#include "shell/DV_QtAppWindows.h"
#include "shell/DV_TripSheetCommands.h"

namespace refdata::test {

class QuickWindows : public DV_QtAppWindows {
public:
    QuickWindows() : DV_QtAppWindows("16.3") {}
    void Wait(Clock::duration) override {}
};

// The program with its main window over the test database.
class RefDataWindowTest : public testsupport::DbTest {
protected:
    static void SetUpTestSuite() { platform::Application::Ensure(); }

    void SetUp() override {
        DbTest::SetUp();
        if (IsSkipped()) {
            return;
        }
        EnsureFuelTypes(*this);
        const std::string file = (Database().Folder() / "dervapp.db").string();
        std::string databaseFile;
        gDatabase.GetDatabaseFile(databaseFile);
        {
            std::ofstream ini(Database().Folder() / "dervapp.ini");
            ini << "[DataBase]\nName=" << (databaseFile.empty() ? file : databaseFile)
                << "\n[Tax Forms]\nPath=f\n[Trip Sheets]\nPath=" << tripSheets_ << "\n";
        }
        if (databaseFile.empty()) {
            std::ofstream(file) << "";
        }
        services_.database = &database_;
        services_.windows = &windows_;
        services_.programFolder = Database().Folder().string();
        services_.programVersion = "16.3";
        search_.currentFolder = Database().Folder().string();
        windows_.AddCommandModule(RefDataCommandModule());
        if (tripSheets_ != "s")
            windows_.AddCommandModule(DV_TripSheetCommands());
        app_ = std::make_unique<DV_Application>(search_, services_);
        app_->SetUpMainWindow();
    }
    void TearDown() override {
        app_.reset();
        DbTest::TearDown();
    }

    DV_MainWindow& Window() { return *windows_.MainWindow(); }

    std::string tripSheets_ = "s";  // the trip sheets' templates folder
    DV_GeneralDatabase database_;
    QuickWindows windows_;
    DV_AppServices services_;
    DV_IniSearch search_;
    std::unique_ptr<DV_Application> app_;
};

inline std::string Column(const char* table, const char* column, const std::string& where) {
    DB_Record row(table, column, where.c_str());
    row.Read();
    std::string value;
    row.GetString(column, value);
    return value;
}

inline void Settle() {
    for (int i = 0; i < 3; ++i) {
        QApplication::processEvents();
    }
}

// The program with the trip sheets' commands and templates as well.
class RefDataTripSheetTest : public RefDataWindowTest {
protected:
    RefDataTripSheetTest() { tripSheets_ = TRIPSHEET_TEMPLATE_DIR; }
};

} // namespace refdata::test
