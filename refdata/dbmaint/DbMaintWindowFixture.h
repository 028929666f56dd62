// The database maintenance sheet opened from the running program's main window, on both engines: a program with
// its main window over the fixture's database, and the sheet played from Tools > Database Maintenance....
#pragma once

#include <algorithm>
#include <cctype>
#include <chrono>
#include <fstream>
#include <iterator>
#include <memory>
#include <set>
#include <thread>

#include <gtest/gtest.h>

#include <QComboBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>

#include "foundation/db/DB_FileCopy.h"
#include "foundation/db/DB_General.h"
#include "foundation/ui/DB_DialogCore.h"
#include "platform/window/Application.h"
#include "platform/window/WindowGrab.h"
#include "platform/zip/FileArchive.h"
#include "refdata/DV_FleetDlg.h"
#include "refdata/RefDataCommands.h"
#include "refdata/RefDataHelpers.h"
#include "refdata/RefDataTestSupport.h"
#include "refdata/dbmaint/ArchiveManager.h"
#include "refdata/dbmaint/DV_DbMaintenanceDlg.h"
#include "refdata/dbmaint/DV_DbMaintenancePages.h"
#include "refdata/dbmaint/DbMaintTestSupport.h"
#include "refdata/dbmaint/DbRebuilder.h"
#include "refdata/dbmaint/MaintSql.h"
#include "refdata/dbmaint/YearArchive.h"
#include "schema/SchemaScript.h"
#include "shell/DV_Application.h"
#include "shell/DV_GeneralDatabase.h"
#include "shell/DV_MainWindow.h"
#include "shell/DV_QtAppWindows.h"
#include "shell/DV_TripSheetCommands.h"
#include "tax/DV_TaxCalcs.h"

namespace dbmaint::test {

class QuickWindows : public DV_QtAppWindows {
public:
    QuickWindows() : DV_QtAppWindows("16.3") {}
    void Wait(Clock::duration) override {}
};

class DbMaintWindowTest : public FixtureTest {
protected:
    static void SetUpTestSuite() { platform::Application::Ensure(); }

    void SetUp() override {
        FixtureTest::SetUp();
        if (IsSkipped())
            return;
        std::string databaseFile;
        gDatabase.GetDatabaseFile(databaseFile);
        const std::string file = (Database().Folder() / "dervapp.db").string();
        {
            std::ofstream ini(Database().Folder() / "dervapp.ini");
            ini << "[DataBase]\nName=" << (databaseFile.empty() ? file : databaseFile)
                << "\n[Tax Forms]\nPath=f\n[Trip Sheets]\nPath=" << tripSheets_ << "\n";
        }
        if (databaseFile.empty())
            std::ofstream(file) << "";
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
        folder_ = ArchiveManager::DatabaseFolder();
    }
    void TearDown() override {
        app_.reset();
        FixtureTest::TearDown();
    }

    // Opens the sheet from the menu and plays `action` on it, then closes it.
    void WithSheet(const std::function<void(DV_DbMaintenanceDlg&)>& action) {
        modals_.OnDialog([&](QDialog& d) {
            auto& sheet = dynamic_cast<DV_DbMaintenanceDlg&>(d);
            action(sheet);
            sheet.Dispatch(DB_DialogCore::kClose);
        });
        ASSERT_TRUE(refdata::test::ChooseMenu(*windows_.MainWindow(), "&Tools", "&Database Maintenance..."));
    }
    static std::vector<std::string> Entries(QComboBox* list) {
        std::vector<std::string> out;
        for (int i = 0; i < list->count(); ++i)
            out.push_back(list->itemText(i).toStdString());
        return out;
    }
    static void Choose(QComboBox* list, const std::string& text) {
        const int index = list->findText(QString::fromStdString(text));
        ASSERT_GE(index, 0) << text;
        list->setCurrentIndex(index);
    }
    std::string LastBoxText() const { return boxes.Shown().empty() ? std::string{} : boxes.Shown().back().text; }
    double Count(const std::string& sql) {
        double n = 0;
        dbmaint::QueryDouble(sql, n);
        dbmaint::Rollback();
        return n;
    }

    // The names of the database's indexes, in lower case (both engines take unquoted names without case).
    std::set<std::string> IndexNames() {
        std::vector<std::string> names;
        EXPECT_FALSE(dbmaint::QueryColumn(IsPostgres() ? "select lower(indexname) from pg_indexes where schemaname = "
                                                         "current_schema()"
                                                       : "select lower(name) from sqlite_master where type = 'index'",
                                          names)
                         .IsError());
        dbmaint::Rollback();
        return {names.begin(), names.end()};
    }
    static std::string Lower(std::string text) {
        for (auto& c : text)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        return text;
    }
    // A database made before the shipped indexes: every one of them dropped (committed); their names.
    std::vector<std::string> DropShippedIndexes() {
        std::vector<std::string> dropped;
        for (const auto& index : dervane::schema::IndexStatements()) {
            Exec("drop index " + index.name);
            dropped.push_back(Lower(index.name));
        }
        EXPECT_TRUE(gDatabase.CommitWork());
        return dropped;
    }

    std::string tripSheets_ = "s";  // the trip sheets' templates folder: a test that opens them sets it
    platform::ScriptedModals modals_;
    DV_GeneralDatabase database_;
    QuickWindows windows_;
    DV_AppServices services_;
    DV_IniSearch search_;
    std::unique_ptr<DV_Application> app_;
};

}  // namespace dbmaint::test
