#include "shell/DV_Backup.h"

#include "foundation/db/DB_FileCopy.h"
#include "foundation/db/DBTrace.h"
#include "foundation/db/DB_General.h"
#include "foundation/db/DB_Query.h"
#include "foundation/db/DB_Record.h"
#include "foundation/util/Messages.h"
#include "foundation/util/TextScan.h"
#include "platform/os/MessageBox.h"
#include "platform/os/ReplacingFile.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>

namespace fs = std::filesystem;
using platform::zip::PackStatus;

namespace {

// Whether the file is a regular file that begins as every database file of the local engine does (a named pipe is
// never opened: it would wait for a writer).
bool IsDatabaseFile(const std::string& path) {
    static constexpr char kHeader[] = "SQLite format 3"; // and its terminating zero: 16 bytes
    std::error_code ec;
    if (!fs::is_regular_file(path, ec))
        return false;
    char first[sizeof kHeader] = {};
    std::ifstream in(path, std::ios::binary);
    return in.read(first, sizeof first) && std::equal(first, first + sizeof first, kHeader);
}

const char* const kUnableToBackup = "Unable to backup files";
const char* const kDiskFull = "Could not perform write operation: disk is full";

const DV_FileFilters kZipFilters = {{"Zip files (*.zip)", "*.zip"}};

// The dump's file name: the database's name, never a path.
std::string DumpName(const std::string& database) {
    std::string name = database.empty() ? std::string("database") : database;
    for (char& c : name)
        if (c == '/' || c == '\\')
            c = '_';
    return name + ".dump";
}

// True when the file exists, is not empty and was written today (local time).
bool WrittenToday(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0 || st.st_size == 0)
        return false;
    const std::time_t now = std::time(nullptr);
    std::tm then {}, today {};
    ::localtime_r(&st.st_mtime, &then);
    ::localtime_r(&now, &today);
    return then.tm_year == today.tm_year && then.tm_yday == today.tm_yday;
}

// pg_dump reads a --dbname holding "=", or beginning "postgresql://" or "postgres://", as a connection string
// whose keywords replace the host, port and user given beside it. The name goes in as the one keyword of such a
// string, quoted, so that it only ever names the database the program itself is connected to.
// An empty name stays empty, for pg_dump's default as for the program's connection.
std::string DumpDatabaseArgument(const std::string& database) {
    if (database.empty())
        return "--dbname=";
    std::string argument = "--dbname=dbname='";
    for (const char c : database) {
        if (c == '\'' || c == '\\')
            argument += '\\';
        argument += c;
    }
    return argument + "'";
}

} // namespace

std::string DV_MakePrivateFolder(const std::string& parent, const std::string& prefix) {
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(parent, ec)) {
        const std::string name = entry.path().filename().string();
        struct stat st {};
        if (name.compare(0, prefix.size(), prefix) != 0 || ::lstat(entry.path().c_str(), &st) != 0 ||
            !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid())
            continue;
        // "<pid>-XXXXXX": the folder of a run that is still going (another process of this user, such as a second
        // copy of the program starting while this one dumps) stays; "XXXXXX" alone is an older run's.
        const std::string rest = name.substr(prefix.size());
        const size_t dash = rest.find('-');
        bool stale = rest.size() == 6 && dash == std::string::npos;
        if (dash != std::string::npos && dash > 0 && dash < 10 && rest.size() == dash + 7 &&
            rest.find_first_not_of("0123456789") == dash) {
            const pid_t pid = static_cast<pid_t>(std::stol(rest.substr(0, dash)));
            stale = ::kill(pid, 0) != 0 && errno == ESRCH;
        }
        if (stale)
            fs::remove_all(entry.path(), ec);
    }
    std::string folder = (fs::path(parent) / (prefix + std::to_string(::getpid()) + "-XXXXXX")).string();
    if (!::mkdtemp(folder.data())) { // mode 0700: no other user can enter, list or plant anything in it
        const int why = errno;
        folder.clear();
        errno = why;
        return folder;
    }
    return folder;
}

bool DV_BackupReminderDue(const std::string& reminder, int weekDay, int today, bool todaysCopyExists) {
    if (todaysCopyExists || reminder.empty())
        return false;
    return reminder[0] == 'A' || (reminder[0] == 'W' && weekDay == today);
}

bool DV_DumpServerDatabase(const DV_BackupSource& source, const std::string& outPath, std::string* reason) {
    if (reason)
        reason->clear();
    // The dump is made new and private (owner only) before pg_dump writes into it; a name that exists already,
    // or a link planted there, is refused rather than followed.
    const int fd = ::open(outPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
        if (reason)
            *reason = "The file " + outPath + " cannot be made: " + std::strerror(errno);
        return false;
    }
    ::close(fd);
    std::vector<std::string> argv = {"pg_dump", "--format=custom", "--no-password", "--file", outPath};
    // The host is read as the program's connection reads it.
    std::string host, port;
    SplitServerHost(source.host, host, port);
    if (!host.empty())
        argv.insert(argv.end(), {"--host", host});
    if (!port.empty())
        argv.insert(argv.end(), {"--port", port});
    if (!source.user.empty())
        argv.insert(argv.end(), {"--username", source.user});
    argv.push_back(DumpDatabaseArgument(source.database));
    // The dump connects as protected as the program's own connection, and with the same password: the settings'
    // one, or without it what libpq finds for the program (the environment's PGPASSWORD, then the password file),
    // which an empty PGPASSWORD given to pg_dump would hide.
    EnvironmentEntries environment;
    if (!source.password.empty())
        environment.emplace_back("PGPASSWORD", source.password);
    if (!source.sslMode.empty())
        environment.emplace_back("PGSSLMODE", source.sslMode);
    if (!source.sslRootCert.empty())
        environment.emplace_back("PGSSLROOTCERT", source.sslRootCert);
    // pg_dump's error output goes beside the dump, in the same private folder, to be told with the failure.
    const std::string errors = outPath + ".errors";
    int code = -1;
    const bool started = RunProcessAndWait(argv, &code, environment, {}, errors);
    const bool dumped = started && code == 0;
    if (!dumped && reason) {
        std::ifstream in(errors, std::ios::binary);
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        *reason = std::string(textscan::Trimmed(text));
        // Without words of its own: pg_dump is missing (or cannot run), or it was stopped before it finished.
        if (reason->empty())
            *reason = !started ? "pg_dump could not be started" : "pg_dump ended before the copy was complete";
    }
    std::error_code ec;
    fs::remove(errors, ec);
    return dumped;
}

namespace {

// A failure's text with pg_dump's own words after it, when it gave any.
std::string WithDumpReason(std::string text, const std::string& reason) {
    if (!reason.empty())
        text += "\n\n" + reason;
    return text;
}

} // namespace

std::string DV_Backup::DailyCopyPath() const {
    // A server setup may name no database file: "BACKUP" is then the working folder's, where the settings'
    // relative paths are read from too. The path is made full, so that the user is told where the copy went.
    const std::string copy = source_.serverMode
                                 ? (fs::path(BackupFolderOf(source_.databaseFile)) / DumpName(source_.database)).string()
                                 : BackupCopyOf(source_.databaseFile);
    std::error_code ec;
    const fs::path full = fs::absolute(copy, ec);
    return ec ? copy : full.string();
}

void DV_Backup::Reminder(int today) {
    if (!gDatabase.IsOpen())
        return; // without a connection there is no reminder setting to read, and no database to copy
    DB_Record settings("SystemSettings", "*");
    std::string reminder = "N";
    short weekDay = 0;
    if (settings.Read()) {
        settings.GetString("BackUpReminder", reminder);
        settings.GetShort("BackUpWeekDay", weekDay);
    }
    const std::string& file = source_.databaseFile;
    // Today's copy is looked for where the reminder would write it.
    const bool todaysCopy = source_.serverMode ? WrittenToday(DailyCopyPath()) : BackupOfTodayExists(file);
    if (!DV_BackupReminderDue(reminder, weekDay, today, todaysCopy))
        return;
    platform::BoxRequest question;
    question.title = "Confirm Backup";
    question.text = "Do you wish to backup your database ?";
    question.buttons = platform::BoxButtons::YesNo;
    question.icon = platform::BoxIcon::Question;
    if (platform::ShowMessageBox(question) != platform::BoxAnswer::Yes)
        return;
    ui_.ShowStatus("Copying database into BACKUP directory");
    const int result = source_.serverMode ? ServerDailyCopy() : BackupDatabase(file, false);
    ui_.CloseStatus();
    if (result != kBackupDone) {
        ShowWarningText(WithDumpReason(BackupResultText(result), result == kBackupCopyFailed ? dumpFailure_ : ""));
        return;
    }
    platform::BoxRequest done;
    done.text = "The database has been copied\n\nCopy: " + DailyCopyPath();
    done.icon = platform::BoxIcon::Information;
    platform::ShowMessageBox(done);
}

// The server's daily copy: a dump made in a private folder inside "BACKUP", then flushed to disk and given its
// name read-only. A copy that cannot be made says why (in dumpFailure_); the copy of an earlier day stays.
int DV_Backup::ServerDailyCopy() {
    dumpFailure_.clear();
    const fs::path folder = fs::path(DailyCopyPath()).parent_path();
    std::error_code ec;
    // "BACKUP" is made when missing, but not the folders above it: a database file's folder that is not there (a
    // share that is not mounted) is no place for the copy.
    if (!fs::is_directory(folder, ec)) {
        fs::create_directory(folder, ec);
        if (!fs::is_directory(folder)) {
            dumpFailure_ = "The folder " + folder.string() + " cannot be made: " +
                           (ec ? ec.message() : std::string(std::strerror(ENOTDIR)));
            return kBackupCopyFailed;
        }
    }
    const std::string privateDir = DV_MakePrivateFolder(folder.string(), ".dump-");
    if (privateDir.empty()) {
        dumpFailure_ = "The folder " + folder.string() + " cannot be written: " + std::strerror(errno);
        return kBackupCopyFailed;
    }
    const std::string dump = (fs::path(privateDir) / DumpName(source_.database)).string();
    int result = kBackupDone;
    if (!DV_DumpServerDatabase(source_, dump, &dumpFailure_)) {
        result = kBackupCopyFailed;
    } else {
        ::chmod(dump.c_str(), 0400);
        std::string error;
        if (!platform::os::RenameDurably(dump, DailyCopyPath(), error))
            result = kBackupNotRenamed;
    }
    fs::remove_all(privateDir, ec);
    return result;
}

std::string DV_Backup::DatabaseCopy() {
    if (!source_.serverMode)
        return source_.databaseFile;
    fs::path parent = dumpFolder_;
    if (parent.empty()) {
        // A temporary folder the environment names but that is missing is told below like any other that
        // cannot take the dump; asking for it must not end the program.
        std::error_code ec;
        parent = fs::temp_directory_path(ec);
        if (ec) {
            parent = "/tmp";
            for (const char* variable : {"TMPDIR", "TMP", "TEMP", "TEMPDIR"}) // the order the library reads them
                if (const char* named = std::getenv(variable); named && *named) {
                    parent = named;
                    break;
                }
        }
    }
    DropDump();
    dumpDir_ = DV_MakePrivateFolder(parent.string(), "dervane-dump-");
    if (dumpDir_.empty()) {
        ShowErrorText("Unable to make a private folder for the copy of the database in " + parent.string());
        return {};
    }
    const std::string dump = (fs::path(dumpDir_) / DumpName(source_.database)).string();
    std::string reason;
    if (!DV_DumpServerDatabase(source_, dump, &reason)) {
        DropDump();
        ShowErrorText(WithDumpReason("Unable to make a copy of the database " + source_.database + " with pg_dump",
                                     reason));
        return {};
    }
    return dump;
}

void DV_Backup::DropDump() {
    if (dumpDir_.empty())
        return;
    std::error_code ec;
    fs::remove_all(dumpDir_, ec);
    dumpDir_.clear();
}

bool DV_Backup::ArchiveFiles(std::vector<std::string>& files) {
    const fs::path folder = fs::path(source_.databaseFile).parent_path();
    // On a server a year's archive is a schema of the database itself ("Arch2024" names the schema arch2024), and
    // the dump holds it: only a row naming no such schema is looked for as a file.
    std::string live = "ArchiveRestore = 'A' AND Active = 'Y'";
    if (source_.serverMode)
        live += " AND lower(FileName) NOT IN (SELECT schema_name FROM information_schema.schemata)";
    DB_Query archives("Archives", "DISTINCT(FileName)", live.c_str());
    // In the byte order of the names (the order both engines' databases compare text in): the archive's members and
    // the boxes for missing files come in one order on either engine, whatever order the rows were written in.
    archives.SetOrderBy("FileName");
    // A read that fails is no answer "no archived quarters": the backup would miss the quarters' databases.
    if (!archives.RunSelect())
        return false;
    bool anyRow = false;
    while (archives.FetchNext()) {
        anyRow = true;
        std::string name;
        archives.GetString(0, name);
        const std::string path = (folder / name).string();
        if (!fs::is_regular_file(path))
            ShowError("Unable to find %s.  As a result, %s will not be zipped up", path, path);
        else
            files.push_back(path);
    }
    const bool readAll = DBSqlCode() >= 0;
    archives.CloseTable();
    if (!readAll)
        return false;
    if (!anyRow && fs::is_regular_file(folder / "ARCHIVE.CDB"))
        files.push_back((folder / "ARCHIVE.CDB").string());
    return true;
}

void DV_Backup::ReportPacked(const std::vector<std::string>& volumes, std::size_t files) {
    platform::BoxRequest done;
    done.text = files > 1 ? "The files have been successfully zipped" : "The file has been successfully zipped";
    done.text += "\n\nArchive: " + (volumes.empty() ? std::string() : volumes.back());
    if (volumes.size() > 1)
        done.text += "\nwith " + std::to_string(volumes.size() - 1) + " more volume" +
                     (volumes.size() > 2 ? "s" : "") + " beside it (" + fs::path(volumes.front()).filename().string() +
                     (volumes.size() > 2 ? " ..." : "") + ")";
    done.icon = platform::BoxIcon::Information;
    platform::ShowMessageBox(done);
}

bool DV_Backup::CloseDatabase() {
    // A dump is consistent on its own: the server's connection stays open.
    return source_.serverMode || gDatabase.CloseDB();
}

void DV_Backup::ReopenDatabase() {
    if (!source_.serverMode && !gDatabase.IsOpen())
        gDatabase.OpenDB(); // a failure is shown by the connection's own error box
}

bool DV_Backup::Pack(const std::string& archive, const std::vector<std::string>& files, std::uint64_t volumeBytes,
                     PackFor command) {
    const platform::zip::PackResult result = platform::zip::PackFilesInVolumes(archive, files, volumeBytes);
    switch (result.status) {
    case PackStatus::Ok: packed_ = result.volumes; return true;
    case PackStatus::DiskFull: ShowErrorText(kDiskFull); break;
    case PackStatus::CannotCreate:
        // The e-mail archive names the file it could not open; the others say the backup failed.
        if (command == PackFor::Email)
            ShowError("Unable to open a zipped file %s", archive);
        else
            ShowErrorText(kUnableToBackup);
        break;
    case PackStatus::FileInUse:
        if (command == PackFor::AnyFile)
            ShowErrorText("Unable to access the file that you wish to backup: Please check if that file is in use.");
        else
            ShowErrorText(kUnableToBackup);
        break;
    case PackStatus::FileMissing:
        ShowErrorText(command == PackFor::AnyFile ? "The file that you wish to backup was not found" : kUnableToBackup);
        break;
    default: ShowErrorText(kUnableToBackup); break;
    }
    return false;
}

bool DV_Backup::PackDatabaseFile(const std::string& archive, const std::vector<std::string>& files,
                                 std::uint64_t volumeBytes, PackFor command) {
    // Shared with the other programs through the close and the reopening, so that none holds it alone meanwhile.
    platform::sql::Result shared;
    const platform::sql::FileHold hold = platform::sql::FileHold::Share(source_.databaseFile, shared);
    if (!CloseDatabase()) {
        ShowErrorText(kUnableToBackup);
        return false;
    }
    bool packed = false;
    {
        // Another program may have the database open: its bytes are packed as one committed state.
        const SteadyDatabaseFile steady(source_.databaseFile);
        if (steady.Held())
            packed = Pack(archive, files, volumeBytes, command);
        else
            ShowErrorText(kUnableToBackup);
    }
    ReopenDatabase();
    return packed;
}

void DV_Backup::BackupDatabases() {
    if (!ui_.HasClient())
        return;
    std::vector<std::string> files;
    if (!source_.serverMode)
        files.push_back(source_.databaseFile);
    if (!ArchiveFiles(files)) {
        ShowErrorText(kUnableToBackup);
        return;
    }
    std::string archive;
    if (!ui_.AskSaveFile("Backup to Zip file", kZipFilters, archive))
        return;
    ui_.ShowStatus("Backing up...");
    bool packed = false;
    if (source_.serverMode) {
        const std::string dump = DatabaseCopy();
        if (!dump.empty()) {
            files.insert(files.begin(), dump);
            packed = Pack(archive, files, volumeBytes_, PackFor::Databases);
            DropDump();
        }
    } else {
        packed = PackDatabaseFile(archive, files, volumeBytes_, PackFor::Databases);
    }
    ui_.CloseStatus();
    if (packed)
        ReportPacked(packed_, files.size());
}

void DV_Backup::BackupZip() {
    if (!ui_.HasClient()) {
        ShowErrorText("Unable to get the main window.  The process of zipping up the database has failed");
        return;
    }
    // The desktop folder the system names; a user without one gets the archive in the home folder.
    std::string desktop = ui_.DesktopFolder();
    if (desktop.empty() || !fs::is_directory(desktop))
        desktop = ui_.HomeFolder();
    if (desktop.empty() || !fs::is_directory(desktop)) {
        ShowErrorText("Unable to query the value.  The process of zipping up the database has failed");
        return;
    }
    const std::string archive = (fs::path(desktop) / "email.zip").string();
    ui_.ShowStatus("Creating email.zip");
    bool packed = false;
    if (source_.serverMode) {
        const std::string dump = DatabaseCopy();
        if (!dump.empty()) {
            packed = Pack(archive, {dump}, std::numeric_limits<std::uint64_t>::max(), PackFor::Email);
            DropDump();
        }
    } else {
        packed = PackDatabaseFile(archive, {source_.databaseFile}, std::numeric_limits<std::uint64_t>::max(),
                                  PackFor::Email);
    }
    ui_.CloseStatus();
    if (packed)
        ReportPacked(packed_, 1);
}

void DV_Backup::BackupAnyFile() {
    if (!ui_.HasClient())
        return;
    // The local database is closed while the file is picked, so that it can be picked; it stays shared with the
    // other programs meanwhile, so that none holds it alone before it is opened again.
    platform::sql::Result shared;
    const platform::sql::FileHold hold =
        source_.serverMode ? platform::sql::FileHold{} : platform::sql::FileHold::Share(source_.databaseFile, shared);
    if (!CloseDatabase())
        return;
    std::string file;
    std::string archive;
    if (ui_.AskOpenFile("Backup Database file",
                        {{"Database (*.db)", "*.db"}, {"Compressed db (*.cdb)", "*.cdb"}, {"All Files (*.*)", "*.*"}},
                        file) &&
        ui_.AskSaveFile("Backup to Zip file", kZipFilters, archive)) {
        ui_.ShowStatus("Backing up...");
        // A database, picked (the program's own or another, such as another company's file): another program may
        // have it open, and its bytes are packed as one committed state. Its first bytes are read before its read
        // lock is taken, as closing a descriptor of the file would end that lock.
        std::error_code ec;
        const bool database =
            (!source_.serverMode && fs::equivalent(file, source_.databaseFile, ec)) || IsDatabaseFile(file);
        std::unique_ptr<SteadyDatabaseFile> steady = database ? std::make_unique<SteadyDatabaseFile>(file) : nullptr;
        bool packed = false;
        if (steady && !steady->Held())
            ShowErrorText(kUnableToBackup);
        else
            packed = Pack(archive, {file}, volumeBytes_, PackFor::AnyFile);
        steady.reset();
        ui_.CloseStatus();
        ReopenDatabase();
        if (packed)
            ReportPacked(packed_, 1);
        return;
    }
    ReopenDatabase();
}
