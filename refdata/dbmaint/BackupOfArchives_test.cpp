// The backup of the databases (Tools > Backup > Default Databases...) after a quarter was archived by database
// maintenance, from the running program's main window, on both engines: the backup finds each archived quarter
// where the archive put it (a year's archive file beside a local database, a schema of the server's database) and
// packs it without a word of anything missing.
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>

#include <gtest/gtest.h>

#include <QApplication>
#include <QMenu>
#include <QMenuBar>

#include "foundation/db/DB_General.h"
#include "platform/window/Application.h"
#include "platform/window/ModalScript.h"
#include "platform/zip/FileArchive.h"
#include "refdata/RefDataCommands.h"
#include "refdata/dbmaint/ArchiveManager.h"
#include "refdata/dbmaint/DbMaintTestSupport.h"
#include "refdata/dbmaint/DbMaintWindowFixture.h"
#include "refdata/dbmaint/YearArchive.h"
#include "shell/DV_Application.h"
#include "shell/DV_GeneralDatabase.h"
#include "shell/DV_MainWindow.h"
#include "shell/DV_QtAppWindows.h"
#include "shell/MainWinMDIClient.h"

namespace fs = std::filesystem;
using namespace dbmaint::test;

namespace {

class BackupOfArchivesTest : public FixtureTest {
protected:
    static void SetUpTestSuite() { platform::Application::Ensure(); }

    void SetUp() override {
        FixtureTest::SetUp();
        if (IsSkipped())
            return;
        const fs::path folder = Database().Folder();
        const fs::path ini = folder / "dervapp.ini";
        {
            std::ofstream out(ini);
            out << "[DataBase]\n" << Database().SettingsKeys();
            if (IsPostgres())
                out << "Password=" << std::getenv("DERVANE_PG_PASSWORD") << "\n";
            out << "[Tax Forms]\nPath=f\n[Trip Sheets]\nPath=s\n";
        }
        fs::permissions(ini, fs::perms::owner_read | fs::perms::owner_write);
        services_.database = &database_;
        services_.windows = &windows_;
        services_.programFolder = folder.string();
        services_.programVersion = "16.3";
        search_.currentFolder = folder.string();
        windows_.AddCommandModule(RefDataCommandModule());
        app_ = std::make_unique<DV_Application>(search_, services_);
        app_->SetUpMainWindow();
        // The save dialog answers with the archive's name.
        app_->GetMDIClient()->SetFileDialogs(
            {}, [this](const std::string& title, const DV_FileFilters&, std::string& path) {
                asked_.push_back(title);
                path = zip_;
                return 1;
            });
        zip_ = (folder / "all data.zip").string();
    }
    void TearDown() override {
        app_.reset();
        FixtureTest::TearDown();
    }

    // Tools > Backup > Default Databases..., chosen as the user chooses it.
    bool ChooseDefaultDatabases() {
        DV_MainWindow& window = *windows_.MainWindow();
        window.show();
        window.activateWindow();
        QApplication::processEvents();
        for (QAction* top : window.menuBar()->actions()) {
            if (top->text() != "&Tools" || !top->menu())
                continue;
            emit top->menu()->aboutToShow();
            for (QAction* item : top->menu()->actions()) {
                if (item->text() != "&Backup" || !item->menu())
                    continue;
                emit item->menu()->aboutToShow();
                for (QAction* command : item->menu()->actions()) {
                    if (command->text().section('\t', 0, 0) == "&Default Databases..." && command->isEnabled()) {
                        command->trigger();
                        return true;
                    }
                }
            }
        }
        return false;
    }

    std::vector<std::string> BoxTexts() const {
        std::vector<std::string> texts;
        for (const auto& box : boxes.Shown())
            texts.push_back(box.text);
        return texts;
    }

    // The table of contents of a server dump, as pg_restore lists it.
    static std::string DumpContents(const fs::path& dump) {
        const fs::path list = dump.parent_path() / "contents.txt";
        const std::string command = "pg_restore --list \"" + dump.string() + "\" > \"" + list.string() + "\"";
        EXPECT_EQ(std::system(command.c_str()), 0) << command;
        std::ifstream in(list);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    platform::ScriptedModals modals_;
    DV_GeneralDatabase database_;
    QuickWindows windows_;
    DV_AppServices services_;
    DV_IniSearch search_;
    std::unique_ptr<DV_Application> app_;
    std::vector<std::string> asked_;
    std::string zip_;
};

TEST_P(BackupOfArchivesTest, DefaultDatabasesPacksAnArchivedQuarterWhereTheArchiveKeepsIt) {
    ASSERT_EQ(ArchiveManager(folder_).Archive(2024, 4).error, 0);
    ASSERT_TRUE(gDatabase.CommitWork());
    boxes.Clear();

    ASSERT_TRUE(ChooseDefaultDatabases());

    EXPECT_EQ(asked_, std::vector<std::string>{"Backup to Zip file"});
    // Nothing is said to be left out: the one box is the success (on a server, of the one dump).
    const std::string packed = IsPostgres() ? "The file has" : "The files have";
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{packed + " been successfully zipped\n\nArchive: " + zip_});
    EXPECT_TRUE(gDatabase.IsOpen());
    const fs::path into = Database().Folder() / "restored";
    std::vector<std::string> restored;
    ASSERT_TRUE(platform::zip::RestoreVolumes(zip_, into.string(), &restored));
    if (IsPostgres()) {
        // One dump of the server's database, the year's archive schema with its trips in it.
        ASSERT_EQ(restored.size(), 1u);
        const std::string contents = DumpContents(restored[0]);
        EXPECT_NE(contents.find("SCHEMA - arch2024"), std::string::npos) << contents;
        EXPECT_NE(contents.find("TABLE DATA arch2024 trips"), std::string::npos) << contents;
    } else {
        // The database and the year's archive file, each as it is.
        ASSERT_EQ(restored.size(), 2u);
        const std::string year = YearArchive(folder_, 2024).Path();
        std::ifstream kept(year, std::ios::binary), packed(into / fs::path(year).filename(), std::ios::binary);
        std::stringstream a, b;
        a << kept.rdbuf();
        b << packed.rdbuf();
        EXPECT_FALSE(a.str().empty());
        EXPECT_EQ(a.str(), b.str());
    }
}

} // namespace

DERVANE_DB_TEST_SUITE(BackupOfArchivesTest);
