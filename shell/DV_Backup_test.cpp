// Tests of the backups: the reminder's choices with and without today's copy, the Default Databases archive of
// the database and two archive databases whose names hold blanks (restored byte for byte from its volumes), the
// e-mail archive, Any File, the server's dump, and a reported failure in each step.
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

namespace fs = std::filesystem;

namespace {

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

// The server's daily copy is flushed to disk before it takes its name: a flush that fails is reported and leaves
// no copy and no dump behind.
TEST_P(BackupTest, TheServersDailyCopyIsFlushedBeforeItTakesItsName) {
    if (!IsPostgres()) GTEST_SKIP() << "the local copy is BackupDatabase's (DB_FileCopy tests)";
    Exec("UPDATE SystemSettings SET BackUpReminder = 'A'");
    DV_Backup backup(ui_, source_);
    boxes.Answer(platform::BoxAnswer::Yes);
    platform::os::InjectReplacingFileFault(1);
    backup.Reminder(1);
    platform::os::InjectReplacingFileFault(0);
    ASSERT_EQ(boxes.Shown().size(), 2u);
    EXPECT_EQ(boxes.Shown()[1].text, BackupResultText(kBackupNotRenamed));
    EXPECT_FALSE(fs::exists(backup.DailyCopyPath()));
    EXPECT_EQ(std::distance(fs::directory_iterator(folder_ / "BACKUP"), fs::directory_iterator()), 0);

    boxes.Clear();
    boxes.Answer(platform::BoxAnswer::Yes);
    backup.Reminder(1);
    EXPECT_EQ(ReadAll(backup.DailyCopyPath()).substr(0, 5), "PGDMP");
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

TEST_P(BackupTest, TheServerDumpIsMadeInAPrivateFolderAndFollowsNoPlantedLink) {
    // What another user could plant in a shared folder: a link where a fixed dump name would be, and a folder
    // named like a dump folder of ours left by a killed run.
    const fs::path victim = folder_ / "victim.txt";
    std::ofstream(victim) << "keep me";
    fs::create_symlink(victim, folder_ / "planted.dump");
    if (IsPostgres()) // where a dump of a fixed name would go
        fs::create_symlink(victim, folder_ / (database_ + ".dump"));
    fs::create_directories(folder_ / "dervane-dump-Ab12Cd" / "inside");
    EXPECT_FALSE(DV_DumpServerDatabase(source_, (folder_ / "planted.dump").string())); // an existing name is refused
    EXPECT_EQ(ReadAll(victim), "keep me");

    const std::string made = DV_MakePrivateFolder(folder_.string(), "dervane-dump-");
    ASSERT_FALSE(made.empty());
    EXPECT_EQ(fs::status(made).permissions() & fs::perms::all, fs::perms::owner_all);
    EXPECT_FALSE(fs::exists(folder_ / "dervane-dump-Ab12Cd")); // the killed run's folder went
    // The folder of a run still going stays (another process of the user dumping at the same time); that of a run
    // that has ended goes.
    const pid_t ended = ::fork();
    if (ended == 0)
        ::_exit(0);
    ASSERT_GT(ended, 0);
    ASSERT_EQ(::waitpid(ended, nullptr, 0), ended);
    const fs::path endedRun = folder_ / ("dervane-dump-" + std::to_string(ended) + "-Ef34Gh");
    const fs::path runningRun = folder_ / ("dervane-dump-" + std::to_string(::getppid()) + "-Ij56Kl");
    fs::create_directories(endedRun / "inside");
    fs::create_directories(runningRun / "inside");
    const std::string second = DV_MakePrivateFolder(folder_.string(), "dervane-dump-");
    ASSERT_FALSE(second.empty());
    EXPECT_FALSE(fs::exists(endedRun));
    EXPECT_TRUE(fs::exists(runningRun / "inside"));
    EXPECT_TRUE(fs::exists(made)) << "this process's own folder, still in use";
    fs::remove_all(second);
    fs::remove_all(runningRun);
    fs::remove_all(made);
    if (!IsPostgres())
        return;
    const std::string archive = (folder_ / "my backups" / "server.zip").string();
    ui_.answers = {archive};
    DV_Backup backup(ui_, source_);
    backup.SetDumpFolder(folder_.string());
    backup.BackupDatabases();
    EXPECT_EQ(ReadAll(victim), "keep me");
    std::vector<std::string> restored;
    ASSERT_TRUE(platform::zip::RestoreVolumes(archive, (folder_ / "r").string(), &restored));
    EXPECT_EQ(ReadAll(folder_ / "r" / (database_ + ".dump")).substr(0, 5), "PGDMP");
}

TEST_P(BackupTest, TheServerDumpConnectsWithTheProgramsTlsSettings) {
    if (!IsPostgres())
        GTEST_SKIP() << "a local database is copied, not dumped";
    // The test server speaks no TLS: a dump that must use it fails, one that must not succeeds; and a root
    // certificate file that does not exist fails a dump that checks the server's certificate.
    struct Case {
        const char* mode;
        const char* rootCert;
        bool made;
    };
    const Case cases[] = {
        {"require", "", false},
        {"verify-full", "/nonexistent/root.crt", false},
        {"disable", "", true},
        {"", "", true},
    };
    int n = 0;
    for (const auto& c : cases) {
        DV_BackupSource source = source_;
        source.sslMode = c.mode;
        source.sslRootCert = c.rootCert;
        const std::string dump = (folder_ / ("tls" + std::to_string(++n) + ".dump")).string();
        EXPECT_EQ(DV_DumpServerDatabase(source, dump), c.made) << c.mode;
        if (c.made) {
            EXPECT_EQ(ReadAll(dump).substr(0, 5), "PGDMP") << c.mode;
        }
    }
}

// The database's name from the settings is only ever a name to pg_dump: one holding "=", a quote, a backslash or a
// blank is dumped as it stands, and one that reads as a connection string ("dbname=" and another database) dumps
// the database of that name, never the other.
TEST_P(BackupTest, TheServerDumpTakesTheDatabaseNameAsANameOnly) {
    if (!IsPostgres())
        GTEST_SKIP() << "a local database is copied, not dumped";
    const std::string host = std::getenv("DERVANE_PG_HOST"), port = std::getenv("DERVANE_PG_PORT");
    const EnvironmentEntries password = {{"PGPASSWORD", source_.password}};
    auto onCluster = [&](const char* program, const std::string& name) {
        int code = -1;
        return RunProcessAndWait({program, "--no-password", "--host", host, "--port", port, "--username", source_.user,
                                  name},
                                 &code, password) &&
               code == 0;
    };
    const std::string names[] = {"dv o'k\\a=b " + std::to_string(getpid()), "dbname=" + database_};
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(onCluster("createdb", name));
        {
            DB_General odd; // a table only that database holds
            odd.SetServerMode(1);
            odd.SetHost(source_.host);
            odd.SetServerName(name);
            odd.SetUser(source_.user);
            odd.SetPassword(source_.password);
            ASSERT_TRUE(odd.OpenDB());
            DB_Query create;
            create.UseDatabase(odd);
            create.SetStatement("create table dump_marker_table (x integer)");
            EXPECT_TRUE(create.RunStatement() && odd.CommitWork());
            odd.CloseDB();
        }
        DV_BackupSource source = source_;
        source.database = name;
        const std::string dump = (folder_ / ("odd" + std::to_string(&name - names) + ".dump")).string();
        EXPECT_TRUE(DV_DumpServerDatabase(source, dump));
        const std::string bytes = ReadAll(dump);
        EXPECT_EQ(bytes.substr(0, 5), "PGDMP");
        EXPECT_NE(bytes.find("dump_marker_table"), std::string::npos) << "the dump is not of the named database";
        EXPECT_TRUE(onCluster("dropdb", name));
    }
}

// Settings without a password: the program connects with the one libpq finds in the environment, and so does the
// dump.
TEST_P(BackupTest, TheServerDumpWithoutASettingsPasswordUsesTheOneTheProgramConnectsWith) {
    if (!IsPostgres())
        GTEST_SKIP() << "a local database is copied, not dumped";
    ASSERT_FALSE(source_.password.empty()) << "the test server asks for a password";
    const char* const saved = std::getenv("PGPASSWORD");
    const std::string before = saved ? saved : "";
    ::setenv("PGPASSWORD", source_.password.c_str(), 1);
    DV_BackupSource source = source_;
    source.password.clear();
    {
        DB_General program;
        program.SetServerMode(1);
        program.SetHost(source.host);
        program.SetServerName(source.database);
        program.SetUser(source.user);
        EXPECT_TRUE(program.OpenDB());
        program.CloseDB();
    }
    const std::string dump = (folder_ / "from-environment.dump").string();
    EXPECT_TRUE(DV_DumpServerDatabase(source, dump));
    EXPECT_EQ(ReadAll(dump).substr(0, 5), "PGDMP");
    if (saved)
        ::setenv("PGPASSWORD", before.c_str(), 1);
    else
        ::unsetenv("PGPASSWORD");
}

// A host written with its address in brackets and the port after them ("[address]:port", the form an IPv6 address
// takes): the program connects to that address and port, and so does the dump.
TEST_P(BackupTest, TheServerDumpReadsABracketedHostAsTheProgramDoes) {
    if (!IsPostgres())
        GTEST_SKIP() << "a local database is copied, not dumped";
    DV_BackupSource source = source_;
    source.host = "[" + std::string(std::getenv("DERVANE_PG_HOST")) + "]:" + std::getenv("DERVANE_PG_PORT");
    {
        DB_General program;
        program.SetServerMode(1);
        program.SetHost(source.host);
        program.SetServerName(source.database);
        program.SetUser(source.user);
        program.SetPassword(source.password);
        ASSERT_TRUE(program.OpenDB()) << "the program connects to " << source.host;
        program.CloseDB();
    }
    const std::string dump = (folder_ / "bracketed-host.dump").string();
    EXPECT_TRUE(DV_DumpServerDatabase(source, dump));
    EXPECT_EQ(ReadAll(dump).substr(0, 5), "PGDMP");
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

// An environment variable set for one scope and put back as it was afterwards.
class ScopedVariable {
public:
    ScopedVariable(const char* name, const std::string& value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        ::setenv(name, value.c_str(), 1);
    }
    ~ScopedVariable() {
        if (old_) ::setenv(name_, old_->c_str(), 1);
        else ::unsetenv(name_);
    }

private:
    const char* name_;
    std::optional<std::string> old_;
};

// What the server's dump needs from the machine, taken away: a temporary folder the environment names but that is
// missing, and no pg_dump on the PATH. Each is told in a box, nothing is packed and the program goes on; a local
// database is copied without either.
TEST_P(BackupTest, AMissingTemporaryFolderOrPgDumpIsToldAndNothingIsPacked) {
    fs::create_directories(folder_ / "Desktop");
    fs::create_directories(folder_ / "empty bin");
    ui_.desktop = (folder_ / "Desktop").string();
    const std::string email = (folder_ / "Desktop" / "email.zip").string();
    const std::string missing = (folder_ / "no such tmp").string();
    struct Case {
        const char* variable;
        std::string value;
        std::string serverText;
    };
    const Case cases[] = {
        {"TMPDIR", missing, "Unable to make a private folder for the copy of the database in " + missing},
        {"PATH", (folder_ / "empty bin").string(),
         "Unable to make a copy of the database " + database_ + " with pg_dump\n\npg_dump could not be started"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.variable);
        boxes.Clear();
        fs::remove(email);
        ScopedVariable variable(c.variable, c.value);
        DV_Backup backup(ui_, source_); // no dump folder of its own: the temporary folder is asked for
        backup.BackupZip();
        if (IsPostgres()) {
            EXPECT_EQ(ErrorTexts(), std::vector<std::string>{c.serverText});
            EXPECT_FALSE(fs::exists(email));
        } else {
            EXPECT_EQ(ErrorTexts(), std::vector<std::string>{"The file has been successfully zipped\n\nArchive: " + email});
        }
        EXPECT_TRUE(gDatabase.IsOpen());
    }
}

// A dump the server refuses is told with pg_dump's own reason (here a refused password), in the daily copy's
// warning as in a pack's error; the password itself is in neither.
TEST_P(BackupTest, AFailedDumpIsToldWithPgDumpsReason) {
    if (!IsPostgres()) GTEST_SKIP() << "a local database is copied, not dumped";
    Exec("UPDATE SystemSettings SET BackUpReminder = 'A'");
    gDatabase.CommitWork();
    DV_BackupSource wrong = source_;
    wrong.password = "not the password";
    DV_Backup backup(ui_, wrong);
    backup.SetDumpFolder(folder_.string());
    boxes.Answer(platform::BoxAnswer::Yes);
    backup.Reminder(1);
    ui_.answers = {(folder_ / "my backups" / "c.zip").string()};
    backup.BackupDatabases();
    const std::vector<std::string> texts = ErrorTexts();
    ASSERT_EQ(texts.size(), 3u); // the question, the daily copy's warning, the pack's error
    const std::string reason = "password authentication failed";
    EXPECT_EQ(texts[1].rfind(BackupResultText(kBackupCopyFailed) + "\n\n", 0), 0u) << texts[1];
    EXPECT_EQ(texts[2].rfind("Unable to make a copy of the database " + database_ + " with pg_dump\n\n", 0), 0u)
        << texts[2];
    for (const std::string& text : {texts[1], texts[2]}) {
        EXPECT_NE(text.find(reason), std::string::npos) << text;
        EXPECT_EQ(text.find(wrong.password), std::string::npos) << text;
    }
    EXPECT_FALSE(fs::exists(backup.DailyCopyPath()));
    EXPECT_FALSE(fs::exists(folder_ / "my backups" / "c.zip"));
    // Nothing of the failed dumps is left beside the database or in the dump folder.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder_ / "BACKUP"), fs::directory_iterator()), 0);
    for (const auto& entry : fs::directory_iterator(folder_))
        EXPECT_EQ(entry.path().filename().string().rfind("dervane-dump-", 0), std::string::npos) << entry.path();
}

// The server's daily copy that cannot be made is told with its cause, never as a copy made: "BACKUP" cannot be
// made (a file holds its name; the database file's folder is not there, and is not made either), pg_dump is not
// installed, the server asks for a password the program does not have, the disk takes no more. The copy of an
// earlier day stays as it was, nothing else is left in "BACKUP", and the next exit asks again.
TEST_P(BackupTest, TheServersDailyCopyThatFailsIsToldWithItsCauseAndTheEarlierCopyStays) {
    if (!IsPostgres()) GTEST_SKIP() << "the local copy's failures are BackupDatabase's (DB_FileCopy tests)";
    Exec("UPDATE SystemSettings SET BackUpReminder = 'A'");
    gDatabase.CommitWork();
    const fs::path earlier = folder_ / "BACKUP" / (database_ + ".dump");
    fs::create_directories(earlier.parent_path());
    std::ofstream(earlier) << "PGDMP of an earlier day";
    fs::last_write_time(earlier, fs::last_write_time(earlier) - std::chrono::hours(48));
    fs::create_directories(folder_ / "plain");
    std::ofstream(folder_ / "plain" / "BACKUP") << "a file, not a folder";
    fs::create_directories(folder_ / "empty bin");
    struct Case {
        const char* name;
        fs::path databaseFile; // empty: the test's own, beside the earlier copy
        const char* variable;  // set for the case, with value
        std::string value;
        bool diskFull;         // every file pg_dump writes stops at 4096 bytes
        std::string cause;
    };
    const Case cases[] = {
        {"a file holds the name BACKUP", folder_ / "plain" / "dervane.db", nullptr, "", false,
         "The folder " + (folder_ / "plain" / "BACKUP").string() + " cannot be made: "},
        {"the database file's folder is missing", folder_ / "unmounted" / "dervane.db", nullptr, "", false,
         "The folder " + (folder_ / "unmounted" / "BACKUP").string() + " cannot be made: No such file or directory"},
        {"no pg_dump", {}, "PATH", (folder_ / "empty bin").string(), false, "pg_dump could not be started"},
        {"no password", {}, "PGPASSFILE", (folder_ / "no such passfile").string(), false, "no password supplied"},
        {"the disk takes no more", {}, nullptr, "", true, "File too large"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DV_BackupSource source = source_;
        if (!c.databaseFile.empty()) source.databaseFile = c.databaseFile.string();
        std::optional<ScopedVariable> variable, password;
        if (c.variable) variable.emplace(c.variable, c.value);
        if (c.variable && std::string(c.variable) == "PGPASSFILE") { // neither the settings nor libpq's sources have one
            source.password.clear();
            password.emplace("PGPASSWORD", "");
        }
        rlimit before {};
        ::getrlimit(RLIMIT_FSIZE, &before);
        if (c.diskFull) {
            rlimit small = before;
            small.rlim_cur = 4096; // a write past it fails as on a full disk (the signal it raises is ignored)
            ::signal(SIGXFSZ, SIG_IGN);
            ::setrlimit(RLIMIT_FSIZE, &small);
        }
        boxes.Clear();
        boxes.Answer(platform::BoxAnswer::Yes);
        DV_Backup(ui_, source).Reminder(1);
        ::setrlimit(RLIMIT_FSIZE, &before);
        ::signal(SIGXFSZ, SIG_DFL);

        const std::vector<std::string> texts = ErrorTexts();
        ASSERT_EQ(texts.size(), 2u) << (texts.empty() ? "" : texts.back()); // the question, then the failure
        EXPECT_EQ(texts[0], "Do you wish to backup your database ?");
        EXPECT_EQ(texts[1].rfind(BackupResultText(kBackupCopyFailed) + "\n\n", 0), 0u) << texts[1];
        EXPECT_NE(texts[1].find(c.cause), std::string::npos) << texts[1];
        EXPECT_EQ(texts[1].find(source_.password), std::string::npos) << texts[1];
        EXPECT_EQ(ReadAll(earlier), "PGDMP of an earlier day");
        EXPECT_EQ(std::distance(fs::directory_iterator(earlier.parent_path()), fs::directory_iterator()), 1);
        EXPECT_TRUE(gDatabase.IsOpen());
    }
    EXPECT_FALSE(fs::exists(folder_ / "unmounted"));
    EXPECT_TRUE(fs::is_regular_file(folder_ / "plain" / "BACKUP"));
}

// The password reaches pg_dump only through its environment: never among its arguments, which every user of the
// machine can read, and in no file that the backups leave. A stand-in pg_dump records what it was given.
TEST_P(BackupTest, TheServerDumpGetsThePasswordOnlyThroughItsEnvironment) {
    if (!IsPostgres()) GTEST_SKIP() << "a local database is copied, not dumped";
    ASSERT_GE(source_.password.size(), 8u);
    const fs::path bin = folder_ / "stand-in bin", record = folder_ / "stand-in record";
    fs::create_directories(bin);
    std::ofstream(bin / "pg_dump")
        << "#!/bin/sh\n"
        << "printf 'argument %s\\n' \"$@\" >> '" << record.string() << "'\n"
        << "printf 'PGPASSWORD %s\\n' \"$PGPASSWORD\" >> '" << record.string() << "'\n"
        << "while [ $# -gt 0 ]; do [ \"$1\" = --file ] && printf 'PGDMP stand-in' > \"$2\"; shift; done\n";
    fs::permissions(bin / "pg_dump", fs::perms::owner_all);
    ScopedVariable path("PATH", bin.string() + ":" + std::getenv("PATH"));
    Exec("UPDATE SystemSettings SET BackUpReminder = 'A'");
    gDatabase.CommitWork();
    fs::create_directories(folder_ / "Desktop");
    ui_.desktop = (folder_ / "Desktop").string();
    DV_Backup backup(ui_, source_);
    backup.SetDumpFolder(folder_.string());
    boxes.Answer(platform::BoxAnswer::Yes);
    backup.Reminder(1); // the daily copy
    backup.BackupZip(); // a dump packed
    EXPECT_EQ(ReadAll(backup.DailyCopyPath()), "PGDMP stand-in");

    std::istringstream lines(ReadAll(record));
    int arguments = 0, passwords = 0;
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("argument ", 0) == 0) {
            ++arguments;
            EXPECT_EQ(line.find(source_.password), std::string::npos) << line;
        } else {
            EXPECT_EQ(line, "PGPASSWORD " + source_.password);
            ++passwords;
        }
    }
    EXPECT_GT(arguments, 0);
    EXPECT_EQ(passwords, 2);
    for (const auto& entry : fs::recursive_directory_iterator(folder_)) {
        if (entry.is_regular_file() && entry.path() != record) {
            EXPECT_EQ(ReadAll(entry.path()).find(source_.password), std::string::npos) << entry.path();
        }
    }
}

DERVANE_DB_TEST_SUITE(BackupTest);

} // namespace
