// File-level work around the database file: byte copies, free space, the daily copy in the "BACKUP" folder next
// to the database, the switch of the one connection to another database file, tools started with a wait for
// their end, and emptying a folder.
#pragma once

#include "platform/sql/Engine.h"
#include "platform/sql/FileHold.h"

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

// Results of BackupDatabase.
enum BackupResult : int {
    kBackupDone = 0,          // the copy was made
    kBackupNotReopened = 1,   // the copy was made, but the database could not be opened again
    kBackupNotRenamed = 2,    // the new copy could not take the copy's name: it is kept beside it as "<name>.tmp"
                              // (unless a file has that name already), and the earlier copy as it was
    kBackupCopyFailed = 3,    // the copy failed; the earlier copy is kept as it was
    kBackupNotClosed = 4,     // the database could not be closed; nothing was copied
    kBackupNoSpace = 5,       // the database file cannot be read or the disk is too full; nothing was copied
};

// Copies every byte of source to target (created or emptied) and flushes; true when neither file reported an
// error. A missing source leaves an empty target and gives false.
[[nodiscard]] bool CopyBinaryFile(const std::string& source, const std::string& target);

// Free bytes (for an unprivileged user) of the file system that holds the path's folder; 0 when the path is
// empty, its folder does not exist or the system call fails. The current folder is never changed.
std::uint64_t GetFreeDiskBytes(const std::string& path);

// The folder "BACKUP" next to the database file, and the copy's path in it (same name and extension).
std::string BackupFolderOf(const std::string& databasePath);
std::string BackupCopyOf(const std::string& databasePath);

// True when the backup copy exists, is not empty, and carries the same weekday, month and day of month in its
// local modification time as the database file.
bool BackupOfTodayExists(const std::string& databasePath);

// While it lives, a local database file is one whole committed state that no program changes, for a copy of its
// bytes: it shares the file with the other programs (so no maintenance replaces it meanwhile) and holds the engine's
// read lock on it, under which another program's commit waits (and after the momentary wait is told it could not
// save). Taking the read lock first puts back what a program killed in the middle of a save left in the file (its
// journal is rolled back), which a copy of the bytes alone would have kept half-written. Held() is false when the
// file could not be held: another program holds it alone, or writes it out for longer than the momentary wait, or
// it is no database.
class SteadyDatabaseFile {
public:
    explicit SteadyDatabaseFile(const std::string& path);
    ~SteadyDatabaseFile();
    SteadyDatabaseFile(const SteadyDatabaseFile&) = delete;
    SteadyDatabaseFile& operator=(const SteadyDatabaseFile&) = delete;
    bool Held() const { return held_; }

private:
    std::unique_ptr<platform::sql::Connection> reader_;
    std::unique_ptr<platform::sql::Statement> read_;
    bool held_ = false;
};

// Copies the database file into its "BACKUP" folder (created when missing) as a read-only file. The copy is
// written beside the old one under a unique hidden temporary name and renamed over it only when complete, so the
// earlier copy survives every failure; what a killed backup of the same file left there is removed first (a copy
// another program is writing there at the same moment stays). When the path is gDatabase's current file the
// connection is closed around the copy and reopened, and the copy is taken under `SteadyDatabaseFile` (another
// program may have the file open; one that cannot be held is a failed copy). Unless force is set, the file must be
// readable and the disk must hold its size + 30000 bytes. Returns a BackupResult.
int BackupDatabase(const std::string& databasePath, bool force);

// The text to show for a BackupResult, empty for a full success.
std::string BackupResultText(int result);

// Closes gDatabase, deletes "DERVAPP.LOG" in the current database file's folder, opens the connection on the new
// file and deletes "ARCHIVE.WLG" in its folder. False when the close or the open failed.
[[nodiscard]] bool SwitchDatabaseFile(const std::string& newPath);

// Extra environment entries for a started tool (name, value); secrets go here, never into the arguments.
using EnvironmentEntries = std::vector<std::pair<std::string, std::string>>;

// Starts the program argv[0] (looked up on PATH) with the arguments argv[1..] and no shell, and waits without a
// time limit for it to end. True when it started; exitCode (when given) receives its exit status, or -1 when it
// died of a signal. stdoutPath and stderrPath, when not empty, receive the program's standard output and its error
// output (emptied first; a file made is readable by its owner only; the error output's is never a link followed).
bool RunProcessAndWait(const std::vector<std::string>& argv, int* exitCode = nullptr,
                       const EnvironmentEntries& environment = {}, const std::string& stdoutPath = {},
                       const std::string& stderrPath = {});

// Deletes every file of the folder by its name (folder + "/" + entry, skipping "." and ".."); subfolders and
// entries that cannot be deleted stay. False when the folder cannot be opened.
bool EmptyDirectory(const std::string& folder);
