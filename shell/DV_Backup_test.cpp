// Tests of the backups: the reminder's choices with and without today's copy, the Default Databases archive of
// the database and two archive databases whose names hold blanks (restored byte for byte from its volumes), the
// e-mail archive, Any File, and a reported failure in each step. The server's dump: DV_BackupDump_test.cpp.
#include "shell/DV_BackupTestFixture.h"
#include "platform/zip/ZipArchive.h"

namespace {

using namespace backup_test;

TEST(BackupReminder, DueByTheSettingTheWeekdayAndTodaysCopy) {
    struct Case {
        const char* reminder;
        int weekDay, today;
        bool copyExists, due;
    };
    const Case cases[] = {
        {"A", 1, 5, false, true},  {"A", 1, 5, true, false}, {"W", 3, 3, false, true}, {"W", 3, 4, false, false},
        {"W", 3, 3, true, false},  {"N", 3, 3, false, false}, {"", 3, 3, false, false}, {"Always", 0, 7, false, true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DV_BackupReminderDue(c.reminder, c.weekDay, c.today, c.copyExists), c.due)
            << c.reminder << " " << c.weekDay << " " << c.today << " " << c.copyExists;
}

TEST_P(BackupTest, ReminderAsksOnlyWhenDueAndCopiesOnYes) {
    Exec("UPDATE SystemSettings SET BackUpReminder = 'A'");
    DV_Backup backup(ui_, source_);
    const std::string copy = backup.DailyCopyPath();
    EXPECT_EQ(fs::path(copy).parent_path(), folder_ / "BACKUP");
    boxes.Answer(platform::BoxAnswer::No);
    backup.Reminder(1);
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_EQ(boxes.Shown()[0].title, "Confirm Backup");
    EXPECT_EQ(boxes.Shown()[0].text, "Do you wish to backup your database ?");
    EXPECT_FALSE(fs::exists(copy));

    boxes.Clear();
    boxes.Answer(platform::BoxAnswer::Yes);
    backup.Reminder(1);
    ASSERT_EQ(boxes.Shown().size(), 2u); // the question, then where the copy went
    EXPECT_EQ(boxes.Shown()[1].text, "The database has been copied\n\nCopy: " + copy);
    EXPECT_EQ(ui_.status, std::vector<std::string>{"Copying database into BACKUP directory"});
    EXPECT_EQ(ui_.closed, 1);
    if (IsPostgres()) { // the server's copy is a private dump
        EXPECT_EQ(fs::path(copy).filename(), database_ + ".dump");
        EXPECT_EQ(ReadAll(copy).substr(0, 5), "PGDMP");
        EXPECT_EQ(fs::status(copy).permissions() & (fs::perms::group_all | fs::perms::others_all), fs::perms::none);
        EXPECT_EQ(std::distance(fs::directory_iterator(folder_ / "BACKUP"), fs::directory_iterator()), 1);
    } else {
        EXPECT_EQ(ReadAll(copy), ReadAll(source_.databaseFile));
    }
    EXPECT_TRUE(gDatabase.IsOpen());

    boxes.Clear();
    backup.Reminder(1); // today's copy exists: no question
    EXPECT_TRUE(boxes.Shown().empty());

    // Weekly on another day, or never: no question even without today's copy.
    fs::permissions(copy, fs::perms::owner_write, fs::perm_options::add);
    fs::remove(copy);
    Exec("UPDATE SystemSettings SET BackUpReminder = 'W', BackUpWeekDay = 3");
    backup.Reminder(4);
    Exec("UPDATE SystemSettings SET BackUpReminder = 'N'");
    backup.Reminder(3);
    EXPECT_TRUE(boxes.Shown().empty());
}

// A database without its settings row has no reminder setting: nothing is asked and nothing is copied.
TEST_P(BackupTest, ReminderWithoutASettingsRowAsksNothing) {
    Exec("DELETE FROM SystemSettings");
    boxes.Answer(platform::BoxAnswer::Yes);
    DV_Backup backup(ui_, source_);
    for (int today = 1; today <= 7; ++today) backup.Reminder(today);
    EXPECT_TRUE(boxes.Shown().empty());
    EXPECT_FALSE(fs::exists(backup.DailyCopyPath()));
    EXPECT_TRUE(ui_.status.empty());
}

TEST_P(BackupTest, ReminderReportsAFailedCopy) {
    if (IsPostgres()) GTEST_SKIP() << "no database file in server mode";
    Exec("UPDATE SystemSettings SET BackUpReminder = 'A'");
    // The copy's place is taken by a folder: the new copy cannot take its name.
    fs::create_directories(fs::path(BackupCopyOf(source_.databaseFile)) / "x");
    boxes.Answer(platform::BoxAnswer::Yes);
    DV_Backup(ui_, source_).Reminder(1);
    ASSERT_EQ(boxes.Shown().size(), 2u);
    EXPECT_EQ(boxes.Shown()[1].text, BackupResultText(kBackupNotRenamed));
    EXPECT_TRUE(gDatabase.IsOpen());
}

TEST_P(BackupTest, DefaultDatabasesPacksTheDatabaseAndItsArchivesAndRestoresByteForByte) {
    AddArchive("Quarter 2023 Q4.db", "A", "Y");
    Exec("INSERT INTO Archives (FileName, ArchiveRestore, Active) VALUES ('Quarter 2023 Q4.db', 'A', 'Y')");
    AddArchive("Quarter 2024 Q1.db", "A", "Y");
    AddArchive("Restored quarter.db", "R", "Y");
    AddArchive("Retired quarter.db", "A", "N");  // no longer a live archive: not packed
    AddArchive("Gone quarter.db", "A", "Y", false);
    const std::string archive = (folder_ / "my backups" / "all data.zip").string();
    ui_.answers = {archive};
    DV_Backup backup(ui_, source_);
    backup.SetVolumeBytes(1024);
    backup.SetDumpFolder(folder_.string());
    backup.BackupDatabases();

    EXPECT_EQ(ui_.titles, std::vector<std::string>{"Backup to Zip file"});
    EXPECT_EQ(ui_.firstFilter, "*.zip");
    EXPECT_EQ(ui_.status, std::vector<std::string>{"Backing up..."});
    EXPECT_EQ(ui_.closed, 1);
    EXPECT_TRUE(gDatabase.IsOpen());
    const std::string gone = (folder_ / "Gone quarter.db").string();
    const auto volumes = platform::zip::VolumesOf(archive);
    ASSERT_GT(volumes.size(), 2u);
    EXPECT_EQ(ReadAll(volumes.front()).substr(0, 4), std::string("PK\7\10", 4)); // a split archive of zip tools
    for (const auto& volume : volumes)
        EXPECT_LE(fs::file_size(volume), 1024u) << volume;
    EXPECT_EQ(ErrorTexts(),
              (std::vector<std::string>{"Unable to find " + gone + ".  As a result, " + gone + " will not be zipped up",
                                        "The files have been successfully zipped\n\nArchive: " + archive + "\nwith " +
                                            std::to_string(volumes.size() - 1) +
                                            " more volumes beside it (all data.z01 ...)"}));
    std::vector<std::string> restored;
    ASSERT_TRUE(platform::zip::RestoreVolumes(archive, (folder_ / "restored").string(), &restored));
    ASSERT_EQ(restored.size(), 3u); // the database (or its dump) and each archived quarter once
    for (const auto& name : {std::string("Quarter 2023 Q4.db"), std::string("Quarter 2024 Q1.db")})
        EXPECT_EQ(ReadAll(folder_ / "restored" / name), ReadAll(folder_ / name)) << name;
    if (IsPostgres()) {
        EXPECT_EQ(ReadAll(folder_ / "restored" / (database_ + ".dump")).substr(0, 5), "PGDMP"); // pg_dump's format
        for (const auto& entry : fs::directory_iterator(folder_)) // the dump and its folder are not left behind
            EXPECT_EQ(entry.path().filename().string().find("dervane-dump-"), std::string::npos) << entry.path();
    } else {
        const std::string name = fs::path(source_.databaseFile).filename().string();
        EXPECT_EQ(ReadAll(folder_ / "restored" / name), ReadAll(source_.databaseFile));
    }
}

// With any read of the archived quarters failing in turn, Default Databases either packs every quarter's database
// or says the backup failed: a failed read never passes for "no archived quarters".
TEST_P(BackupTest, DefaultDatabasesNeverReportsABackupMissingAQuarter) {
    AddArchive("Quarter 2023 Q4.db", "A", "Y");
    AddArchive("Quarter 2024 Q1.db", "A", "Y");
    std::ofstream(folder_ / "ARCHIVE.CDB") << "old archive";
    gDatabase.CommitWork();
    for (int step = 0;; ++step) {
        ASSERT_LT(step, 50);
        SCOPED_TRACE("engine call " + std::to_string(step));
        const std::string archive = (folder_ / "my backups" / ("b" + std::to_string(step) + ".zip")).string();
        boxes.Clear();
        ui_.answers = {archive};
        DV_Backup backup(ui_, source_);
        backup.SetDumpFolder(folder_.string());
        DBFailEngineCalls(1, step);
        backup.BackupDatabases();
        const int left = DBEngineFaultsLeft();
        DBFailEngineCalls(0);
        if (!gDatabase.IsOpen()) {
            ASSERT_TRUE(gDatabase.OpenDB());
        }
        const auto texts = ErrorTexts();
        const bool packed = !texts.empty() && texts.back().rfind("The files have been successfully zipped", 0) == 0;
        if (packed) {
            std::vector<std::string> restored;
            const fs::path into = folder_ / ("r" + std::to_string(step));
            ASSERT_TRUE(platform::zip::RestoreVolumes(archive, into.string(), &restored));
            EXPECT_EQ(restored.size(), 3u);
            EXPECT_TRUE(fs::exists(into / "Quarter 2023 Q4.db"));
            EXPECT_TRUE(fs::exists(into / "Quarter 2024 Q1.db"));
        } else {
            EXPECT_FALSE(texts.empty());
            EXPECT_FALSE(fs::exists(archive));
        }
        if (left == 1) {
            EXPECT_TRUE(packed) << "without a failure the backup is made";
            break;
        }
    }
}

// The archived quarters are taken in the byte order of their names on both engines, whatever order their rows
// were written in: the archive's members and the boxes for missing files come in the same order on either.
TEST_P(BackupTest, DefaultDatabasesTakesTheArchivedQuartersInTheOrderOfTheirNames) {
    AddArchive("quarter c.db", "A", "Y");
    AddArchive("b gone.db", "A", "Y", false);
    AddArchive("Quarter B.db", "A", "Y");
    AddArchive("a gone.db", "A", "Y", false);
    AddArchive("Quarter A.db", "A", "Y");
    const std::string archive = (folder_ / "my backups" / "ordered.zip").string();
    ui_.answers = {archive};
    DV_Backup backup(ui_, source_);
    backup.SetDumpFolder(folder_.string());
    backup.BackupDatabases();
    const auto texts = ErrorTexts();
    ASSERT_EQ(texts.size(), 3u);
    for (std::size_t i = 0; i < 2; ++i) {
        const std::string gone = (folder_ / (i == 0 ? "a gone.db" : "b gone.db")).string();
        EXPECT_EQ(texts[i], "Unable to find " + gone + ".  As a result, " + gone + " will not be zipped up");
    }
    ASSERT_EQ(platform::zip::VolumesOf(archive).size(), 1u);
    const auto members = platform::zip::ListMembers(archive);
    ASSERT_EQ(members.size(), 4u);
    EXPECT_EQ(std::vector<std::string>(members.begin() + 1, members.end()),
              (std::vector<std::string>{"Quarter A.db", "Quarter B.db", "quarter c.db"}));
}

TEST_P(BackupTest, DefaultDatabasesTakesTheOldArchiveWithoutArchivedQuarters) {
    std::ofstream(folder_ / "ARCHIVE.CDB") << "old archive";
    const std::string archive = (folder_ / "my backups" / "b.zip").string();
    ui_.answers = {archive};
    DV_Backup backup(ui_, source_);
    backup.SetDumpFolder(folder_.string());
    backup.BackupDatabases();
    EXPECT_EQ(platform::zip::VolumesOf(archive).size(), 1u); // a small archive stays in one volume
    std::vector<std::string> restored;
    ASSERT_TRUE(platform::zip::RestoreVolumes(archive, (folder_ / "r").string(), &restored));
    EXPECT_EQ(restored.size(), 2u);
    EXPECT_EQ(ReadAll(folder_ / "r" / "ARCHIVE.CDB"), "old archive");
}

TEST_P(BackupTest, CancelledOrFailedBackupsAreReportedAndTheDatabaseStaysOpen) {
    DV_Backup backup(ui_, source_);
    backup.SetDumpFolder(folder_.string());
    ui_.answers = {""}; // cancelled: nothing written, nothing shown
    backup.BackupDatabases();
    EXPECT_TRUE(ui_.status.empty());
    EXPECT_TRUE(boxes.Shown().empty());

    ui_.answers = {(folder_ / "no such folder" / "b.zip").string()};
    backup.BackupDatabases();
    EXPECT_EQ(ErrorTexts(), std::vector<std::string>{"Unable to backup files"});
    EXPECT_EQ(ui_.closed, 1);
    EXPECT_TRUE(gDatabase.IsOpen());

    boxes.Clear();
    ui_.desktop.clear();
    backup.BackupZip();
    EXPECT_EQ(ErrorTexts(), std::vector<std::string>{
                                "Unable to query the value.  The process of zipping up the database has failed"});

    boxes.Clear();
    ui_.client = false;
    backup.BackupZip();
    EXPECT_EQ(ErrorTexts(), std::vector<std::string>{
                                "Unable to get the main window.  The process of zipping up the database has failed"});

    if (IsPostgres()) { // a dump that fails (wrong password) is reported and nothing is packed
        boxes.Clear();
        ui_.client = true;
        DV_BackupSource wrong = source_;
        wrong.password = "not the password";
        DV_Backup failing(ui_, wrong);
        failing.SetDumpFolder(folder_.string());
        ui_.answers = {(folder_ / "my backups" / "c.zip").string()};
        failing.BackupDatabases();
        ASSERT_EQ(boxes.Shown().size(), 1u);
        EXPECT_NE(boxes.Shown()[0].text.find("pg_dump"), std::string::npos);
        EXPECT_FALSE(fs::exists(folder_ / "my backups" / "c.zip"));
    }
}

// A pack that fails is told in the words of the command that packs: the e-mail archive names the file it could
// not open, Default Databases says only that the backup failed (whatever the pack's cause), Any File says what is
// wrong with the picked file. None is told as zipped.
TEST_P(BackupTest, EachCommandTellsAFailedPackInItsOwnWords) {
    AddArchive("Quarter 2024 Q1.db", "A", "Y");
    const std::string quarter = (folder_ / "Quarter 2024 Q1.db").string();
    const std::string archive = (folder_ / "my backups" / "b.zip").string();
    const std::string desktop = (folder_ / "Desktop").string();
    const std::string email = desktop + "/email.zip";
    struct Case {
        const char* what;
        std::function<void(DV_Backup&)> run;
        std::string text;
    };
    const std::vector<Case> cases = {
        {"Default Databases: an archive database gone while the name was asked for",
         [&](DV_Backup& backup) {
             ui_.answers = {archive};
             ui_.onAsk = [&] { fs::remove(quarter); };
             backup.BackupDatabases();
         },
         "Unable to backup files"},
        {"Zip: a folder where email.zip should be written",
         [&](DV_Backup& backup) {
             fs::create_directories(email);
             std::ofstream(email + "/kept") << "kept";
             ui_.desktop = desktop;
             backup.BackupZip();
         },
         "Unable to open a zipped file " + email},
        {"Any File: the picked file gone before it is packed",
         [&](DV_Backup& backup) {
             ui_.answers = {(folder_ / "vanished.db").string(), archive};
             backup.BackupAnyFile();
         },
         "The file that you wish to backup was not found"},
        {"Default Databases: a pack refused for a cause of its own (volumes of no size)",
         [&](DV_Backup& backup) {
             std::ofstream(quarter) << "quarter";
             ui_.answers = {archive};
             backup.SetVolumeBytes(0);
             backup.BackupDatabases();
         },
         "Unable to backup files"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        boxes.Clear();
        ui_.onAsk = nullptr;
        DV_Backup backup(ui_, source_);
        backup.SetDumpFolder(folder_.string());
        c.run(backup);
        EXPECT_EQ(ErrorTexts(), std::vector<std::string>{c.text});
        EXPECT_TRUE(gDatabase.IsOpen());
    }
    EXPECT_FALSE(fs::exists(archive));
    EXPECT_EQ(ReadAll(email + "/kept"), "kept");
}

TEST_P(BackupTest, EmailArchiveOnTheDesktopHoldsTheDatabaseInOneVolume) {
    fs::create_directories(folder_ / "Desk top");
    ui_.desktop = (folder_ / "Desk top").string();
    DV_Backup backup(ui_, source_);
    backup.SetDumpFolder(folder_.string());
    backup.BackupZip();
    const std::string archive = (folder_ / "Desk top" / "email.zip").string();
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_EQ(boxes.Shown()[0].text, "The file has been successfully zipped\n\nArchive: " + archive);
    EXPECT_EQ(boxes.Shown()[0].title, "");
    EXPECT_EQ(ui_.status, std::vector<std::string>{"Creating email.zip"});
    EXPECT_EQ(platform::zip::VolumesOf(archive).size(), 1u);
    std::vector<std::string> restored;
    ASSERT_TRUE(platform::zip::RestoreVolumes(archive, (folder_ / "r").string(), &restored));
    ASSERT_EQ(restored.size(), 1u);
    if (!IsPostgres()) {
        EXPECT_EQ(ReadAll(restored[0]), ReadAll(source_.databaseFile));
    }
    EXPECT_TRUE(gDatabase.IsOpen());
}

TEST_P(BackupTest, EmailArchiveGoesToTheHomeFolderWhenThereIsNoDesktopFolder) {
    fs::create_directories(folder_ / "home");
    ui_.desktop = (folder_ / "home" / "Desktop").string(); // named by the system, but never made
    ui_.home = (folder_ / "home").string();
    DV_Backup backup(ui_, source_);
    backup.SetDumpFolder(folder_.string());
    backup.BackupZip();
    const std::string archive = (folder_ / "home" / "email.zip").string();
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_EQ(boxes.Shown()[0].text, "The file has been successfully zipped\n\nArchive: " + archive);
    EXPECT_EQ(platform::zip::VolumesOf(archive).size(), 1u);
    EXPECT_FALSE(fs::exists(ui_.desktop));
}

TEST_P(BackupTest, AnyFileClosesTheDatabaseOnlyAroundTheWork) {
    std::ofstream(folder_ / "some file.cdb") << "compressed";
    const std::string archive = (folder_ / "my backups" / "one.zip").string();
    ui_.answers = {(folder_ / "some file.cdb").string(), archive};
    DV_Backup backup(ui_, source_);
    backup.BackupAnyFile();
    EXPECT_EQ(ui_.titles, (std::vector<std::string>{"Backup Database file", "Backup to Zip file"}));
    EXPECT_EQ(ui_.dbOpenInDialog, IsPostgres()); // a local database file is closed, so it can be picked
    EXPECT_TRUE(gDatabase.IsOpen());
    std::vector<std::string> restored;
    ASSERT_TRUE(platform::zip::RestoreVolumes(archive, (folder_ / "r").string(), &restored));
    EXPECT_EQ(ReadAll(folder_ / "r" / "some file.cdb"), "compressed");
    EXPECT_EQ(ErrorTexts(), std::vector<std::string>{"The file has been successfully zipped\n\nArchive: " + archive});
    boxes.Clear();

    ui_.answers = {""}; // cancelled
    backup.BackupAnyFile();
    EXPECT_TRUE(gDatabase.IsOpen());

    ui_.answers = {(folder_ / "vanished.db").string(), archive};
    backup.BackupAnyFile();
    EXPECT_EQ(ErrorTexts(), std::vector<std::string>{"The file that you wish to backup was not found"});
    EXPECT_TRUE(gDatabase.IsOpen());
}

DERVANE_DB_TEST_SUITE(BackupTest);

} // namespace
