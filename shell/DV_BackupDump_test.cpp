// Tests of the server's dump, the copy a server's backups and daily copy are made from: made in a private folder,
// connected as the program is, the database's name only a name, the password only in pg_dump's environment, flushed
// before it takes its name, and each failure told with its cause.
#include "shell/DV_BackupTestFixture.h"

namespace {

using namespace backup_test;

// The same fixture under a name of its own (each test program instantiates a suite once).
class BackupDumpTest : public BackupTest {};

// The server's daily copy is flushed to disk before it takes its name: a flush that fails is reported and leaves
// no copy and no dump behind.
TEST_P(BackupDumpTest, TheServersDailyCopyIsFlushedBeforeItTakesItsName) {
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

TEST_P(BackupDumpTest, TheServerDumpIsMadeInAPrivateFolderAndFollowsNoPlantedLink) {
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

TEST_P(BackupDumpTest, TheServerDumpConnectsWithTheProgramsTlsSettings) {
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
TEST_P(BackupDumpTest, TheServerDumpTakesTheDatabaseNameAsANameOnly) {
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
TEST_P(BackupDumpTest, TheServerDumpWithoutASettingsPasswordUsesTheOneTheProgramConnectsWith) {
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
TEST_P(BackupDumpTest, TheServerDumpReadsABracketedHostAsTheProgramDoes) {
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
TEST_P(BackupDumpTest, AMissingTemporaryFolderOrPgDumpIsToldAndNothingIsPacked) {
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
TEST_P(BackupDumpTest, AFailedDumpIsToldWithPgDumpsReason) {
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
TEST_P(BackupDumpTest, TheServersDailyCopyThatFailsIsToldWithItsCauseAndTheEarlierCopyStays) {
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
TEST_P(BackupDumpTest, TheServerDumpGetsThePasswordOnlyThroughItsEnvironment) {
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

DERVANE_DB_TEST_SUITE(BackupDumpTest);

} // namespace
