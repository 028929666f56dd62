// The program's windows over a real database: the backup reminder that closing the main window offers copies the
// database into its BACKUP folder and is not offered again the same day.
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "foundation/db/DB_FileCopy.h"
#include "foundation/db/DB_General.h"
#include "platform/os/MessageBox.h"
#include "platform/window/Application.h"
#include "shell/DV_Application.h"
#include "shell/DV_GeneralDatabase.h"
#include "shell/DV_QtAppWindows.h"
#include "testsupport/TestDatabase.h"

namespace fs = std::filesystem;

namespace {

// The program's windows without the splash's minimum time.
class QuickWindows : public DV_QtAppWindows {
public:
    QuickWindows() : DV_QtAppWindows("16.3") {}
    void Wait(Clock::duration) override {}
};

class ProgramTest : public testsupport::DbTest {
protected:
    static void SetUpTestSuite() { platform::Application::Ensure(); }
};

TEST_P(ProgramTest, ClosingOffersTheBackupOnceADayAndTheCopyIsMade)
{
    if (IsPostgres()) {
        GTEST_SKIP() << "the reminder copies the database file of local mode";
    }
    std::string file;
    gDatabase.GetDatabaseFile(file);
    const fs::path folder = fs::path(file).parent_path();
    {
        std::ofstream ini(folder / "dervapp.ini");
        ini << "[DataBase]\nName=" << file << "\n[Tax Forms]\nPath=f\n[Trip Sheets]\nPath=s\n";
    }
    Exec("update SystemSettings set BackUpReminder = 'A'");
    DV_GeneralDatabase database;
    QuickWindows windows;
    DV_AppServices services;
    services.database = &database;
    services.windows = &windows;
    services.programFolder = folder.string();
    services.programVersion = std::to_string(DERVANE_VERSION_MAJOR) + "." + std::to_string(DERVANE_VERSION_MINOR);
    DV_IniSearch search;
    search.currentFolder = folder.string();

    platform::ScriptedBoxes boxes;
    boxes.Answer(platform::BoxAnswer::Yes);
    DV_Application app(search, services);
    app.SetUpMainWindow();
    ASSERT_TRUE(app.CanClose());
    ASSERT_EQ(boxes.Shown().size(), 2u);
    EXPECT_EQ(boxes.Shown()[0].title, "Confirm Backup");
    EXPECT_EQ(boxes.Shown()[0].text, "Do you wish to backup your database ?");
    const fs::path copy = folder / "BACKUP" / fs::path(file).filename();
    EXPECT_EQ(boxes.Shown()[1].text, "The database has been copied\n\nCopy: " + copy.string());
    ASSERT_TRUE(fs::exists(copy));
    EXPECT_EQ((fs::status(copy).permissions() & fs::perms::owner_write), fs::perms::none); // read-only
    EXPECT_TRUE(BackupOfTodayExists(file));
    EXPECT_TRUE(gDatabase.IsOpen()); // reopened after the copy

    ASSERT_TRUE(app.CanClose()); // today's copy exists: no second question
    EXPECT_EQ(boxes.Shown().size(), 2u);
}

TEST_P(ProgramTest, AFileThatIsNoDatabaseIsNamedBeforeAnyMainWindowShows)
{
    if (IsPostgres()) {
        GTEST_SKIP() << "the database file is looked at in local mode";
    }
    std::string original;
    gDatabase.GetDatabaseFile(original);
    const fs::path folder = fs::path(original).parent_path();
    struct Case {
        std::string name, bytes, reason;
    };
    for (const Case& c : {Case{"empty.db", "", " is not a Dervane database: the file is empty"},
                          Case{"garbage.db", std::string(4096, 'g'), " is not a Dervane database"},
                          Case{"short.db", "SQLite", " is not a Dervane database"}}) {
        SCOPED_TRACE(c.name);
        const fs::path file = folder / c.name;
        std::ofstream(file, std::ios::binary) << c.bytes;
        std::ofstream(folder / "dervapp.ini") << "[DataBase]\nName=" << file.string()
                                              << "\n[Tax Forms]\nPath=f\n[Trip Sheets]\nPath=s\n";
        DV_GeneralDatabase database;
        QuickWindows windows;
        DV_AppServices services{&database, &windows, folder.string(), "16.3"};
        DV_IniSearch search;
        search.currentFolder = folder.string();
        std::vector<std::string> texts;
        bool mainWindowShown = false;
        auto previous = platform::SetMessageBoxHandler([&](const platform::BoxRequest& box) {
            texts.push_back(box.text);
            mainWindowShown = windows.MainWindow() != nullptr;
            return platform::BoxAnswer::Ok;
        });
        EXPECT_EQ(DV_RunProgram(search, services, [] { return false; }), -1);
        platform::SetMessageBoxHandler(previous);
        EXPECT_EQ(texts, std::vector<std::string>{"Database could not be opened\n\n" + file.string() + c.reason});
        EXPECT_FALSE(mainWindowShown);
        EXPECT_EQ(fs::file_size(file), c.bytes.size()); // looked at, never written to
        gDatabase.SetDatabaseFile(original);
    }
    EXPECT_TRUE(gDatabase.IsOpen());
}

DERVANE_DB_TEST_SUITE(ProgramTest);

} // namespace
