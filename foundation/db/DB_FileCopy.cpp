#include "foundation/db/DB_FileCopy.h"

#include "foundation/db/DB_General.h"
#include "platform/os/ReplacingFile.h"

#include <dirent.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string_view>
#include <system_error>
#include <vector>

extern char** environ;

namespace fs = std::filesystem;

namespace {

// "Sun Sep 16" of a file's local modification time; empty when it cannot be read.
std::string DayText(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0)
        return {};
    std::tm local {};
    if (!::localtime_r(&st.st_mtime, &local))
        return {};
    char text[32];
    const std::size_t n = std::strftime(text, sizeof text, "%a %b %d", &local);
    return std::string(text, n);
}

void MakeWritableAndDelete(const fs::path& path) {
    std::error_code ec;
    fs::permissions(path, fs::perms::owner_write, fs::perm_options::add, ec);
    fs::remove(path, ec);
}

} // namespace

bool CopyBinaryFile(const std::string& source, const std::string& target) {
    std::ifstream in(source, std::ios::binary);
    std::ofstream out(target, std::ios::binary | std::ios::trunc);
    if (!in || !out)
        return false;
    char buffer[1 << 16];
    while (in) {
        in.read(buffer, sizeof buffer);
        const std::streamsize got = in.gcount();
        if (got > 0 && !out.write(buffer, got))
            return false;
    }
    if (in.bad())
        return false;
    out.flush();
    out.close();
    return !out.fail();
}

std::uint64_t GetFreeDiskBytes(const std::string& path) {
    if (path.empty())
        return 0;
    std::error_code ec;
    fs::path folder(path);
    if (!fs::is_directory(folder, ec))
        folder = folder.parent_path();
    if (folder.empty() || !fs::is_directory(folder, ec))
        return 0;
    struct statvfs vfs {};
    if (::statvfs(folder.c_str(), &vfs) != 0)
        return 0;
    return static_cast<std::uint64_t>(vfs.f_bavail) * static_cast<std::uint64_t>(vfs.f_frsize);
}

std::string BackupFolderOf(const std::string& databasePath) {
    return (fs::path(databasePath).parent_path() / "BACKUP").string();
}

std::string BackupCopyOf(const std::string& databasePath) {
    return (fs::path(BackupFolderOf(databasePath)) / fs::path(databasePath).filename()).string();
}

bool BackupOfTodayExists(const std::string& databasePath) {
    const std::string copy = BackupCopyOf(databasePath);
    std::error_code ec;
    const auto size = fs::file_size(copy, ec);
    if (ec || size == 0)
        return false;
    const std::string copyDay = DayText(copy);
    return !copyDay.empty() && copyDay == DayText(databasePath);
}

namespace {

// The copy is written under ".<file name>.<six random characters>.tmp" in the backup folder: a name no database
// copy has (hidden, and unique by mkstemp), so it can neither collide with another database's copy nor be taken
// for one.
std::string TempPrefix(const fs::path& copy) {
    return "." + copy.filename().string() + ".";
}

bool IsTempOf(const fs::path& copy, const std::string& name) {
    const std::string prefix = TempPrefix(copy);
    return name.size() == prefix.size() + 6 + 4 && name.compare(0, prefix.size(), prefix) == 0 &&
           name.compare(name.size() - 4, 4, ".tmp") == 0;
}

// A temporary copy being written is marked by a write lock on it (the system's lock on its open file description,
// ended with the process), from its making until it has taken the copy's name or gone: another program copying the
// same database at the same moment tells it from what a killed backup left. A file system that keeps no such locks
// marks nothing.
class TempInProgress {
public:
    // A second descriptor of the file's open description, which keeps it (and the lock) after the copy's own is
    // closed; never passed on to a program started meanwhile.
    explicit TempInProgress(const platform::os::ReplacingFile& temp)
        : fd_(temp.Ok() ? ::fcntl(temp.Fd(), F_DUPFD_CLOEXEC, 0) : -1) {
        struct flock lock {};
        lock.l_type = F_WRLCK;
        lock.l_whence = SEEK_SET;
        if (fd_ >= 0) (void)::fcntl(fd_, F_OFD_SETLK, &lock);  // a whole file, as it grows
    }
    ~TempInProgress() {
        if (fd_ >= 0) ::close(fd_);
    }
    TempInProgress(const TempInProgress&) = delete;
    TempInProgress& operator=(const TempInProgress&) = delete;

    // Whether another backup is writing the temporary file now.
    static bool Marked(const fs::path& path) {
        const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);  // never waits on a pipe
        if (fd < 0)
            return false;
        struct flock lock {};
        lock.l_type = F_RDLCK;
        lock.l_whence = SEEK_SET;
        const bool marked = ::fcntl(fd, F_OFD_SETLK, &lock) != 0 && (errno == EAGAIN || errno == EACCES);
        ::close(fd);
        return marked;
    }

private:
    int fd_;
};

// Temporary copies that a killed backup of the same database left; a copy another program is writing now stays.
void RemoveStaleTemps(const fs::path& copy) {
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(copy.parent_path(), ec))
        if (IsTempOf(copy, entry.path().filename().string()) && !TempInProgress::Marked(entry.path()))
            MakeWritableAndDelete(entry.path());
}

// Copies the database into the new copy's temporary file, and makes it read-only; false on a failed read or
// write.
bool CopyInto(const std::string& source, platform::os::ReplacingFile& copy) {
    std::ifstream in(source, std::ios::binary);
    if (!in || !copy.Ok())
        return false;
    std::vector<char> buffer(1 << 16);
    while (in) {
        in.read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
        const std::streamsize got = in.gcount();
        if (got > 0 && !copy.Write(std::string_view(buffer.data(), static_cast<size_t>(got))))
            return false;
    }
    if (in.bad())
        return false;
    struct stat st {};
    return ::fstat(copy.Fd(), &st) == 0 && ::fchmod(copy.Fd(), st.st_mode & ~mode_t{0222}) == 0;
}

} // namespace

SteadyDatabaseFile::SteadyDatabaseFile(const std::string& path) {
    platform::sql::ConnectParams params;
    params.engine = platform::sql::EngineKind::SQLite;
    params.file = path;
    platform::sql::Result result;
    reader_ = platform::sql::Connection::Open(params, result);
    // A read left in progress keeps the file's read lock until it is ended.
    held_ = reader_ && !reader_->Prepare("select count(*) from sqlite_master", read_).IsError() &&
            !read_->Open(false).IsError() && read_->Fetch().code == platform::sql::code::kOk;
}

SteadyDatabaseFile::~SteadyDatabaseFile() {
    read_.reset();
    reader_.reset();
}

int BackupDatabase(const std::string& databasePath, bool force) {
    const fs::path folder = BackupFolderOf(databasePath);
    const fs::path copy = BackupCopyOf(databasePath);
    std::error_code ec;
    if (!fs::is_directory(folder, ec))
        fs::create_directories(folder, ec);
    // Before the space is measured: what a killed backup left is no copy and its space is free again.
    RemoveStaleTemps(copy);

    if (!force) {
        const auto size = fs::file_size(databasePath, ec);
        if (ec || GetFreeDiskBytes(folder.string()) < size + 30000)
            return kBackupNoSpace;
    }

    std::string current;
    gDatabase.GetDatabaseFile(current);
    const bool closed = gDatabase.IsOpen() && !gDatabase.IsServerMode() && current == databasePath;
    // Shared with the other programs through the close and the reopening, so that none holds it alone meanwhile.
    platform::sql::Result shared;
    platform::sql::FileHold hold = closed ? platform::sql::FileHold::Share(databasePath, shared) : platform::sql::FileHold{};
    if (closed && !gDatabase.CloseDB())
        return kBackupNotClosed;

    // The copy is written whole, read-only and flushed to disk under its temporary name before it replaces the
    // old copy in one rename (after which the folder is flushed too): a crash or a full disk leaves the old copy.
    platform::os::ReplacingFile temp(copy.string(), (copy.parent_path() / (TempPrefix(copy) + "XXXXXX.tmp")).string());
    const TempInProgress inProgress(temp);
    bool copied = false;
    {
        // Another program may have the database open: its bytes are copied as one committed state.
        std::unique_ptr<SteadyDatabaseFile> steady = closed ? std::make_unique<SteadyDatabaseFile>(databasePath) : nullptr;
        copied = (!steady || steady->Held()) && CopyInto(databasePath, temp) && temp.Close();
    }
    bool reopened = true;
    if (closed)
        reopened = gDatabase.OpenDB();
    if (!copied)
        return kBackupCopyFailed; // the temporary file goes with `temp`
    if (!temp.Commit()) {
        // The new copy is not lost: it stays beside the old one as "<name>.tmp", a name a user finds. A link, not a
        // rename, so that no file of that name (another database's copy) is ever replaced.
        const fs::path kept = copy.string() + ".tmp";
        (void)::link(temp.Name().c_str(), kept.c_str());
        return kBackupNotRenamed;
    }
    return reopened ? kBackupDone : kBackupNotReopened;
}

std::string BackupResultText(int result) {
    switch (result) {
    case kBackupDone: return {};
    case kBackupNotReopened: return "The database was copied but could not be opened again";
    case kBackupNotRenamed: return "The new backup copy could not replace the old one";
    case kBackupNoSpace: return "Not enough disk space";
    default: return "Could not make a backup";
    }
}

bool SwitchDatabaseFile(const std::string& newPath) {
    std::string current;
    gDatabase.GetDatabaseFile(current);
    const fs::path log = fs::path(current).parent_path() / "DERVAPP.LOG";
    if (gDatabase.IsOpen() && !gDatabase.CloseDB())
        return false;
    MakeWritableAndDelete(log);
    gDatabase.SetDatabaseFile(newPath);
    if (!gDatabase.OpenDB())
        return false;
    MakeWritableAndDelete(fs::path(newPath).parent_path() / "ARCHIVE.WLG");
    return true;
}

bool RunProcessAndWait(const std::vector<std::string>& argv, int* exitCode, const EnvironmentEntries& environment,
                       const std::string& stdoutPath, const std::string& stderrPath) {
    if (exitCode)
        *exitCode = -1;
    if (argv.empty() || argv[0].empty())
        return false;
    std::vector<char*> args;
    for (const auto& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);

    // The environment: the program's own, with the given entries replacing those of the same name.
    std::vector<std::string> envText;
    for (char** e = environ; e && *e; ++e) {
        std::string entry(*e);
        bool replaced = false;
        for (const auto& [name, value] : environment)
            replaced = replaced || entry.compare(0, name.size() + 1, name + "=") == 0;
        if (!replaced)
            envText.push_back(std::move(entry));
    }
    for (const auto& [name, value] : environment)
        envText.push_back(name + "=" + value);
    std::vector<char*> envp;
    for (auto& e : envText)
        envp.push_back(e.data());
    envp.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (!stdoutPath.empty())
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, stdoutPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0600);
    if (!stderrPath.empty())
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, stderrPath.c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW, 0600);
    pid_t pid = 0;
    const int rc = ::posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0)
        return false;
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR)
            return true;
    }
    if (exitCode)
        *exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    // A program that could not be executed after the fork ends with 127.
    return !(WIFEXITED(status) && WEXITSTATUS(status) == 127);
}

bool EmptyDirectory(const std::string& folder) {
    DIR* dir = ::opendir(folder.c_str());
    if (!dir)
        return false;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (name == "." || name == "..")
            continue;
        ::unlink((folder + "/" + name).c_str()); // folders stay: unlink never removes them
    }
    return ::closedir(dir) == 0;
}
