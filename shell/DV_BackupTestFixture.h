// What the backup tests share: a scripted stand-in for the main window's dialogs and status pop-up, and a test
// database (both engines) with the source the backups copy from, a folder for them and the archives' rows.
#pragma once

#include "shell/DV_Backup.h"

#include "foundation/db/DBTrace.h"
#include "foundation/db/DB_FileCopy.h"
#include "foundation/db/DB_General.h"
#include "foundation/db/DB_Query.h"
#include "platform/os/ReplacingFile.h"
#include "platform/zip/ZipVolumes.h"
#include "testsupport/TestDatabase.h"
#include "testsupport/TestFiles.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <deque>
#include <functional>
#include <optional>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace backup_test {

namespace fs = std::filesystem;
using testsupport::ReadAll;

// The dialogs answer from a queue (an empty answer cancels); the status pop-up is recorded.
class ScriptedBackupUi : public DV_BackupUi {
public:
    bool AskSaveFile(const std::string& title, const DV_FileFilters& filters, std::string& path) override {
        return Next(title, filters, path);
    }
    bool AskOpenFile(const std::string& title, const DV_FileFilters& filters, std::string& path) override {
        return Next(title, filters, path);
    }
    std::string DesktopFolder() override { return desktop; }
    std::string HomeFolder() override { return home; }
    void ShowStatus(const std::string& text) override {
        status.push_back(text);
        dbOpenWhileStatus = gDatabase.IsOpen();
    }
    void CloseStatus() override { ++closed; }
    bool HasClient() override { return client; }

    bool Next(const std::string& title, const DV_FileFilters& filters, std::string& path) {
        titles.push_back(title);
        if (onAsk) onAsk();
        firstFilter = filters.empty() ? std::string() : filters.front().second;
        dbOpenInDialog = gDatabase.IsOpen();
        if (answers.empty() || answers.front().empty()) {
            if (!answers.empty()) answers.pop_front();
            return false;
        }
        path = answers.front();
        answers.pop_front();
        return true;
    }

    std::deque<std::string> answers;
    std::function<void()> onAsk; // what happens on the disk while a dialog is open
    std::vector<std::string> titles;
    std::vector<std::string> status;
    std::string firstFilter;
    std::string desktop;
    std::string home;
    int closed = 0;
    bool client = true;
    bool dbOpenInDialog = true;
    bool dbOpenWhileStatus = true;
};

class BackupTest : public testsupport::DbTest {
protected:
    void SetUp() override {
        testsupport::DbTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        folder_ = Database().Folder();
        source_.serverMode = IsPostgres();
        if (IsPostgres()) {
            source_.host = std::string(std::getenv("DERVANE_PG_HOST")) + ":" + std::getenv("DERVANE_PG_PORT");
            source_.user = std::getenv("DERVANE_PG_USER");
            source_.password = std::getenv("DERVANE_PG_PASSWORD");
            database_ = ServerDatabaseName();
            source_.database = database_;
            // The settings' database file names the folder of the archive databases and of "BACKUP".
            source_.databaseFile = (folder_ / "dervane.db").string();
        } else {
            gDatabase.GetDatabaseFile(source_.databaseFile);
        }
        fs::create_directories(folder_ / "my backups");
    }

    // The PostgreSQL test database's name: the one current_database() answers.
    std::string ServerDatabaseName() {
        DB_Query q;
        q.SetStatement("SELECT current_database()");
        std::string name;
        if (q.Prepare() && q.Declare() && q.OpenTable() && q.DescribeAlloc() && q.FetchNext()) q.GetString(0, name);
        q.CloseTable();
        return name;
    }

    void AddArchive(const std::string& name, const char* restore, const char* active, bool onDisk = true) {
        Exec("INSERT INTO Archives (FileName, ArchiveRestore, Active) VALUES ('" + name + "', '" + restore + "', '" +
             active + "')");
        if (onDisk) std::ofstream(folder_ / name, std::ios::binary) << "archived rows of " << name;
    }

    std::vector<std::string> ErrorTexts() {
        std::vector<std::string> texts;
        for (const auto& box : boxes.Shown()) texts.push_back(box.text);
        return texts;
    }

    fs::path folder_;
    std::string database_;
    DV_BackupSource source_;
    ScriptedBackupUi ui_;
};

} // namespace backup_test
